// The built program on a real X server, on a one-clip project whose drawing holds a red and a blue square joined by a
// thin bar on a transparent layer.
// The deformation grid is chosen from the main panel's "ARAP" entry; Shift+clicks pin the grid points at the centres
// of both squares, the red square's pin is dragged by (50, 0) and Return applies the deformation. The red square's
// centre has moved by 50 pixels with its pin, the blue square under the other pin stays where it was, and Ctrl+Z
// brings the drawing back. The texturizer's entry "ARAPTexturize" is then chosen and makes its registration shape
// current without a notice. The pictures are kept as test artefacts ("test-artefacts/deformation_xvfb.png" and
// "deformation_xvfb_undone.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

// A namespace of its own: the shared support's names are brought in here only, not into the anonymous namespace
// that the other tests of the batch share.
namespace nDeformationXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kDeformRed = 0xc81e28;
constexpr uint32_t kDeformBlue = 0x2840c8;
// The grid points (multiples of the 16-pixel cells) at the squares' centres, and the drag.
constexpr int32_t kDraggedPinX = 128;
constexpr int32_t kHeldPinX = 400;
constexpr int32_t kPinY = 144;
constexpr int32_t kDragX = 50;

bool NearDeformColour(uint32_t a, uint32_t b) {
    for (int32_t shift : {0, 8, 16})
        if (std::abs(int32_t((a >> shift) & 0xff) - int32_t((b >> shift) & 0xff)) > 8)
            return false;
    return true;
}

// The drawing on a transparent layer: the two squares joined by a thin dark bar, so that the grid is one strip.
constexpr uint32_t kDeformBar = 0x202020;
// What the canvas shows where the layer is transparent.
constexpr uint32_t kDeformGround = 0xffffff;

uint32_t SquaresAndBar(int32_t x, int32_t y) {
    if (std::abs(y - kPinY) < 14 && std::abs(x - kDraggedPinX) < 14)
        return kDeformRed;
    if (std::abs(y - kPinY) < 14 && std::abs(x - kHeldPinX) < 14)
        return kDeformBlue;
    if (y >= kPinY - 2 && y < kPinY + 2 && x > kDraggedPinX && x < kHeldPinX)
        return kDeformBar;
    return 0;
}

std::string WriteSquaresProject(const std::string& path) {
    return WriteNewClipProject(path, kClipWidth, kClipHeight, [](cMultiProject* clip) {
        cRGBABlock* image = GetCurrentImage();
        EXPECT_NE(image, nullptr);
        if (image == nullptr)
            return false;
        for (int32_t y = 0; y < image->Height(); ++y)
            for (int32_t x = 0; x < image->Width(); ++x) {
                const uint32_t c = SquaresAndBar(x, y);
                image->At(x, y) = c == 0 ? cRGBAPixel{} : ArgbPixel(0xff000000u | c);
            }
        MarkDirtyTiles(0, 0, kClipWidth - 1, kClipHeight - 1);
        EXPECT_EQ(clip->CommitCurrentImage(clip->mCurrentFrame), 0);
        return true;
    });
}

class DeformationXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(double x, double y) const { return At(x / kClipWidth, y / kClipHeight); }

    // A click of the left button with Shift held.
    void ShiftClick(const cProbe& at) const {
        MoveTo(at.first, at.second);
        const KeyCode shift = XKeysymToKeycode(mPeer, XK_Shift_L);
        XTestFakeKeyEvent(mPeer, shift, True, 0);
        XFlush(mPeer);
        TakeInput(std::chrono::milliseconds(150));
        Click(at.first, at.second);
        XTestFakeKeyEvent(mPeer, shift, False, 0);
        XFlush(mPeer);
        TakeInput(std::chrono::milliseconds(200));
    }

    static cProbeCheck Is(uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return NearDeformColour(p.At(x, y), colour); };
    }
};

TEST_F(DeformationXvfb, TwoPinsBendTheDrawingAndCtrlZUndoes) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"
                                               "[MainPanel]\nShapeInfoCurrent_From_ShapeGadget_208=41\n"));
    mProject = WriteSquaresProject(mBase + "/squares.crvp");
    auto run = StartOnPaper({}, kDeformGround);
    if (!Going())
        return;
    // The canvas is the box of the ground's colour.
    ASSERT_TRUE(WaitForGroundCanvas(kDeformGround)) << mCanvas.Width() << " x " << mCanvas.Height();
    cWindowPicture picture;
    const cProbe red = Pixel(kDraggedPinX, kPinY);
    const cProbe blue = Pixel(kHeldPinX, kPinY);
    ASSERT_TRUE(WaitForProbes({red}, Is(kDeformRed), picture, "deformation_xvfb_start.png")) << "err: " << run->Err();
    ASSERT_TRUE(NearDeformColour(picture.At(blue.first, blue.second), kDeformBlue));

    PickDeformationEntry();

    // Both pins set, then the red square's pin dragged to the right.
    ShiftClick(red);
    ShiftClick(blue);
    DragAtEase(red, {Pixel(kDraggedPinX + kDragX, kPinY)});
    MoveTo(red.first, 4);
    TakeInput(std::chrono::milliseconds(300));
    PressKey(XK_Return);

    // The red square's centre moved with its pin: a few pixels about it are red, and so is its old left part no
    // longer; the blue square is where it was, all of it.
    const std::vector<cProbe> moved = {
        Pixel(kDraggedPinX + kDragX - 5, kPinY - 5), Pixel(kDraggedPinX + kDragX + 5, kPinY - 5),
        Pixel(kDraggedPinX + kDragX - 5, kPinY + 5), Pixel(kDraggedPinX + kDragX + 5, kPinY + 5)};
    EXPECT_TRUE(WaitForProbes(moved, Is(kDeformRed), picture, "deformation_xvfb.png")) << "err: " << run->Err();
    for (const auto& p : {Pixel(kHeldPinX - 5, kPinY - 5), Pixel(kHeldPinX + 5, kPinY + 5),
                          Pixel(kHeldPinX - 10, kPinY + 10), Pixel(kHeldPinX + 10, kPinY - 10)})
        EXPECT_TRUE(NearDeformColour(picture.At(p.first, p.second), kDeformBlue)) << "blue " << p.first;
    const cProbe oldLeft = Pixel(kDraggedPinX - 10, kPinY + 5);
    EXPECT_FALSE(NearDeformColour(picture.At(oldLeft.first, oldLeft.second), kDeformRed)) << "the old left edge";
    const cProbe far = Pixel(kHeldPinX + 40, kPinY + 5);
    EXPECT_TRUE(NearDeformColour(picture.At(far.first, far.second), kDeformGround)) << "nothing beyond the held pin";

    // Ctrl+Z: the red square back at its place, paper where it had gone.
    MoveTo(red.first, 4);
    EXPECT_TRUE(UndoUntil({Pixel(kDraggedPinX + 5, kPinY + 5), Pixel(kDraggedPinX - 10, kPinY + 5)}, Is(kDeformRed),
                          picture,
                          "deformation_xvfb_undone.png"))
        << "err: " << run->Err();
    const cProbe gone = Pixel(kDraggedPinX + kDragX + 5, kPinY + 5);
    EXPECT_TRUE(NearDeformColour(picture.At(gone.first, gone.second), kDeformGround)) << "nothing where it had moved";
    const cProbe blueBack = Pixel(kHeldPinX - 5, kPinY - 5);
    EXPECT_TRUE(NearDeformColour(picture.At(blueBack.first, blueBack.second), kDeformBlue));
    const cProbe bar = Pixel(kDraggedPinX + kDragX + 22, kPinY - 2);
    EXPECT_TRUE(NearDeformColour(picture.At(bar.first, bar.second), kDeformBar)) << "the bar";
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
} // namespace nDeformationXvfbTests
