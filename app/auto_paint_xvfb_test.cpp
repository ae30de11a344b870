// The built program on a real X server, on a one-clip project of two frames: a line-art layer whose frame 1 is its
// frame 0 shifted right by 30 pixels (a small square outline on paper), and above it a scribbles layer that follows it,
// whose frame 0 holds a red scribble inside the square and whose frame 1 is empty. The A pen is that red and the
// "ARAPAutoPaint" entry is chosen from the main panel's deformation group (which offers the texturizer's
// "ARAPTexturize" too): the auto-paint tool starts a pass on frame 1, which the canvas shows, and shows its panel.
// The grid is moved by (30, 0) with a Ctrl+drag and a click on the panel's Apply button carries the scribble onto
// frame 1, inside the shifted square and not where the square was; the pass then ends. Ctrl+Z takes the step back:
// the pass waits on frame 1 again, with its grid moved as it was. The pictures are kept as test
// artefacts ("test-artefacts/auto_paint_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_scribbles.h"

namespace nAutoPaintXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kCarriedRed = 0xffdc1e1eu;
constexpr uint32_t kOutline = 0xff101010u;
// The square outline of frame 0 (its inside 60 pixels wide), the shift of frame 1 and the scribble inside it (large
// enough for the grid's warp to follow the grid).
constexpr int32_t kSquareLeft = 100;
constexpr int32_t kSquareTop = 110;
constexpr int32_t kSquareSide = 64;
constexpr int32_t kShift = 30;
constexpr int32_t kScribbleLeft = 112;
constexpr int32_t kScribbleTop = 122;
constexpr int32_t kScribbleSide = 36;

bool OnOutline(int32_t x, int32_t y, int32_t left) {
    const bool across = x >= left && x < left + kSquareSide;
    const bool down = y >= kSquareTop && y < kSquareTop + kSquareSide;
    return across && down &&
           (x < left + 2 || x >= left + kSquareSide - 2 || y < kSquareTop + 2 || y >= kSquareTop + kSquareSide - 2);
}

// With `growing`, the line art's frame 1 is held over frame 2 and the scribbles layer has frame 0 alone and shows
// nothing after it.
std::string WriteAutoPaintProject(const std::string& path, bool growing = false) {
    return WriteNewClipProject(path, kClipWidth, kClipHeight, [growing](cMultiProject* clip) {
        cLayer* lines = clip->mCurrentLayer;
        EXPECT_NE(lines, nullptr);
        if (lines == nullptr)
            return false;
        EXPECT_TRUE(lines->InsertEmptyFrame(0));
        if (growing) {
            EXPECT_TRUE(lines->AddExposures(1, 1));
        }
        cRGBABlock art(kClipWidth, kClipHeight);
        for (int32_t frame : {0, 1}) {
            for (int32_t y = 0; y < kClipHeight; ++y)
                for (int32_t x = 0; x < kClipWidth; ++x)
                    art.At(x, y) = ArgbPixel(OnOutline(x, y, kSquareLeft + frame * kShift) ? kOutline
                                                                                            : 0xff000000u | kPaper);
            EXPECT_EQ(lines->SetImage(art, frame, nullptr), 1);
        }
        cLayer* scribbles = CreateLayer(clip, lines, cLayer::kTypeSequence);
        EXPECT_NE(scribbles, nullptr);
        if (scribbles == nullptr)
            return false;
        scribbles->mName = cWString(u"Scribbles");
        if (growing) {
            scribbles->mPostBehaviour = cLayer::kBehaviourNone;
        } else {
            EXPECT_TRUE(scribbles->InsertEmptyFrame(0));
        }
        cRGBABlock scribble(kClipWidth, kClipHeight);
        scribble.Clear();
        for (int32_t y = kScribbleTop; y < kScribbleTop + kScribbleSide; ++y)
            for (int32_t x = kScribbleLeft; x < kScribbleLeft + kScribbleSide; ++x)
                scribble.At(x, y) = ArgbPixel(kCarriedRed);
        EXPECT_EQ(scribbles->SetImage(scribble, 0, nullptr), 1);
        clip->mCurrentLayer = scribbles;
        EXPECT_TRUE(MakeScribblesLayer(scribbles));
        EXPECT_EQ(scribbles->mType, cLayer::kTypeScribbles);
        scribbles->AddScribblesSource(lines->mId);
        tScribblesColorList colours(1);
        colours[0].mAUID.Create();
        colours[0].mColor = kCarriedRed;
        colours[0].mName = cWString(u"Red");
        scribbles->SetScribblesColors(colours);
        clip->mCurrentFrame = 0;
        return true;
    });
}

// The canvas shows scribbles as a fine checker of a lighter and a darker shade of their colour.
bool NearCarriedRed(uint32_t colour) {
    return IsWithinStep(colour, kCarriedRed & 0xffffffu, 40);
}

class AutoPaintXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The program on the project with the A pen red and the auto-paint entry chosen from the main panel's deformation
    // group: the pass starts on frame 1, where the square has moved right (its right edge, away from the grid's
    // preview, is looked for). The picture then shown goes to `picture`. Check Going() after it.
    std::unique_ptr<cProgramRun> StartPass(const std::string& project, cWindowPicture& picture, const char* artefact) {
        EXPECT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nAPen=220 30 30\n[ToolsReq]\n"
                                                   "Display=OFF\n"));
        mProject = project;
        auto run = StartOnPaper({});
        if (!Going())
            return run;
        // The group's fifth entry, "ARAPAutoPaint".
        ChooseDeformationGroupEntry(4);
        if (HasFatalFailure())
            return run;
        EXPECT_TRUE(WaitForProbes({Pixel(kSquareLeft + kShift + kSquareSide - 1, kSquareTop + 20)},
                                  [](const cWindowPicture& p, int32_t x, int32_t y) {
                                      return IsWithinStep(p.At(x, y), kOutline & 0xffffffu, 24);
                                  },
                                  picture, artefact))
            << "the pass waits on frame 1 " << run->Err();
        return run;
    }

    // The grid moved by the shift with a Ctrl+drag, then the panel's Apply (found in the picture shown); false when
    // the panel shows no Apply button.
    bool ShiftGridAndApply(const cWindowPicture& shown) {
        cProbe apply;
        if (!FindApplyButton(shown, &apply))
            return false;
        const cProbe from = Pixel(kScribbleLeft + 8, kScribbleTop + 8);
        CtrlDrag(from, Pixel(kScribbleLeft + 8 + kShift, kScribbleTop + 8));
        MoveTo(from.first, 4);
        TakeInput(std::chrono::milliseconds(300));
        Click(apply.first, apply.second);
        MoveTo(from.first, 4);
        return true;
    }

    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }

    // The button held on the gadget of the deformation's group (the fifth of the main panel's second row) opens the
    // popup of its six entries (panning, position, wrap, deformation, auto-paint, texturizer) beside the gadget; a
    // click on the entry's row chooses it.
    void ChooseDeformationGroupEntry(int32_t entry) const {
        constexpr int32_t kGadgetX = -2 + 20 + 4 * 25 + 12;
        constexpr int32_t kGadgetY = 46 + 5 + 27 + 12;
        constexpr int32_t kEntries = 6;
        WaitUntilIdle(std::chrono::seconds(10));
        const cWindowPicture before = Settled();
        MoveTo(kGadgetX, kGadgetY);
        XTestFakeButtonEvent(mPeer, 1, True, 0);
        XFlush(mPeer);
        cBox popup;
        cWindowPicture opened;
        const bool shown = WaitFor(
            [&] {
                opened = Shoot();
                popup = BoxWhere(opened.width, kGadgetY - 30, kGadgetY + 200, [&](int32_t x, int32_t y) {
                    return x > kGadgetX + 13 && x < kGadgetX + 260 && opened.At(x, y) != before.At(x, y);
                });
                return popup.Width() > 40 && popup.Height() > 17 * kEntries;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("auto_paint_xvfb_group.png"), opened));
        if (!shown)
            XTestFakeButtonEvent(mPeer, 1, False, 0);
        ASSERT_TRUE(shown) << "the group's popup opens with its six entries";
        // The button released on the entry's row may leave the popup open with the row lit: a click there chooses it.
        const int32_t rowHeight = popup.Height() / kEntries;
        const int32_t rowX = popup.left + popup.Width() / 3;
        const int32_t rowY = popup.top + entry * rowHeight + rowHeight / 2;
        for (int32_t step = 1; step <= 4; ++step) {
            MoveTo(kGadgetX + (rowX - kGadgetX) * step / 4, kGadgetY + (rowY - kGadgetY) * step / 4);
            TakeInput(std::chrono::milliseconds(100));
        }
        XTestFakeButtonEvent(mPeer, 1, False, 0);
        XFlush(mPeer);
        TakeInput(std::chrono::milliseconds(300));
        const cWindowPicture released = Settled();
        if (ChangedPixels(opened, released, popup, popup.top, popup.bottom) < popup.Width() * popup.Height() / 4)
            Click(rowX, rowY);
        MoveTo(4, 4);
        WaitUntilIdle(std::chrono::seconds(10));
    }

    static bool IsRed(const cWindowPicture& p, int32_t x, int32_t y) { return NearCarriedRed(p.At(x, y)); }
    static bool IsNotRed(const cWindowPicture& p, int32_t x, int32_t y) { return !NearCarriedRed(p.At(x, y)); }

    // The middle of the panel's Apply button: the lowest rows of the tools panel, left of the canvas, that are button
    // face across the whole panel, up to the gap between the Skip and Reset buttons above it (the button's text
    // breaks the face in the middle, the gap is the panel's ground). False when the picture has none.
    static bool FindApplyButton(const cWindowPicture& picture, cProbe* button) {
        constexpr uint32_t kFace = 0xc0c0c0;
        constexpr uint32_t kGround = 0x484848;
        constexpr int32_t kMiddle = 94;
        for (int32_t bottom = picture.height - 1; bottom > 200; --bottom) {
            if (picture.At(10, bottom) != kFace || picture.At(kMiddle, bottom) != kFace ||
                picture.At(180, bottom) != kFace)
                continue;
            int32_t top = bottom;
            while (top > 200 && picture.At(kMiddle, top - 1) != kGround)
                --top;
            *button = {kMiddle, (top + bottom) / 2};
            return bottom - top > 8;
        }
        return false;
    }
};

TEST_F(AutoPaintXvfb, APassCarriesTheScribbleOntoTheShiftedDrawingAndCtrlZTakesItBack) {
    cWindowPicture picture;
    auto run = StartPass(WriteAutoPaintProject(mBase + "/auto paint.crvp"), picture, "auto_paint_xvfb_started.png");
    if (!Going())
        return;
    // Inside the carried scribble and right of where it was; inside where it was and left of the carried one.
    const cProbe inside = Pixel(kScribbleLeft + kShift + kScribbleSide - 6, kScribbleTop + kScribbleSide / 2);
    const cProbe left = Pixel(kScribbleLeft + 6, kScribbleTop + kScribbleSide / 2);
    EXPECT_TRUE(IsNotRed(picture, inside.first, inside.second)) << "nothing is red there yet";
    // The tools panel shows the tool's panel.
    ASSERT_TRUE(ShiftGridAndApply(picture)) << "no Apply button";

    EXPECT_TRUE(WaitForProbes({inside}, IsRed, picture, "auto_paint_xvfb_applied.png")) << "err: " << run->Err();
    EXPECT_TRUE(IsNotRed(picture, left.first, left.second)) << "nothing where the square was";

    EXPECT_TRUE(UndoUntil({inside}, IsNotRed, picture, "auto_paint_xvfb_undone.png")) << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

TEST_F(AutoPaintXvfb, TheDeformationGroupOfTheMainPanelOffersTheAutoPaintEntry) {
    EXPECT_TRUE(
        WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nAPen=220 30 30\n[ToolsReq]\nDisplay=OFF\n"));
    mProject = WriteAutoPaintProject(mBase + "/auto paint.crvp");
    auto run = StartOnPaper({});
    if (!Going())
        return;
    cWindowPicture picture = Settled();
    cProbe apply;
    ASSERT_FALSE(FindApplyButton(picture, &apply)) << "no tool panel before";
    // The group's fifth entry, "ARAPAutoPaint".
    ChooseDeformationGroupEntry(4);
    const bool shown = WaitFor(
        [&] {
            picture = Settled();
            return FindApplyButton(picture, &apply);
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("auto_paint_xvfb_chosen.png"), picture));
    EXPECT_TRUE(shown) << "the auto-paint tool's panel shows its Apply button" << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
} // namespace nAutoPaintXvfbTests

namespace nAutoPaintXvfbTests {
namespace {

// The scribbles layer has frame 0 alone and the shifted drawing is held over frames 1 and 2: the pass starts on frame
// 1, beyond the layer; Apply brings the frame into the layer and paints it, and the pass, ending, holds that drawing
// over frame 2 as the line art does. The Right key shows frame 2 with the carried scribble; back on frame 1 (Left),
// Ctrl+Z takes the step back (the pictures are kept as "test-artefacts/auto_paint_xvfb_grown*.png").
TEST_F(AutoPaintXvfb, APassBeyondTheScribblesLayerGrowsItOverTheHeldDrawing) {
    cWindowPicture picture;
    auto run = StartPass(WriteAutoPaintProject(mBase + "/auto paint growing.crvp", true), picture,
                         "auto_paint_xvfb_grown_started.png");
    if (!Going())
        return;
    const cProbe inside = Pixel(kScribbleLeft + kShift + kScribbleSide - 6, kScribbleTop + kScribbleSide / 2);
    ASSERT_TRUE(ShiftGridAndApply(picture)) << "no Apply button";
    EXPECT_TRUE(WaitForProbes({inside}, IsRed, picture, "auto_paint_xvfb_grown_applied.png")) << "err: " << run->Err();

    // Frame 2 shows the drawing of frame 1, held.
    // (The canvas looks the same on both frames: the window is let settle after the key before it is looked at.)
    PressKey(XK_Right);
    TakeInput(std::chrono::milliseconds(1500));
    picture = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("auto_paint_xvfb_grown_held.png"), picture));
    EXPECT_TRUE(IsRed(picture, inside.first, inside.second)) << "err: " << run->Err();
    // Back on frame 1 (the frame changes are selection steps of the history), Ctrl+Z takes the pass's step back.
    PressKey(XK_Left);
    TakeInput(std::chrono::milliseconds(1500));
    EXPECT_TRUE(UndoUntil({inside}, IsNotRed, picture, "auto_paint_xvfb_grown_undone.png")) << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
} // namespace nAutoPaintXvfbTests
