// The built program on a real X server, on a paper project with a red square: the key "b" chooses the main panel's
// cut-brush entry (the rectangle cut with the brush grab tool), a drag over the square's corner takes that rectangle
// into the custom brush (a copy: the square stays), and the freehand line then paints with it: a click on the paper
// stamps the red brush of the rectangle's size, which Ctrl+Z takes away again. The pictures are kept as test artefacts
// ("test-artefacts/brush_grab_xvfb_*.png" in the build tree). The flood cut entry does the same with a click.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kGrabRed = 0xdc1e1e;
// The red square, clip pixels 100-219 x 60-179.
constexpr int32_t kSquareLeft = 100;
constexpr int32_t kSquareTop = 60;
constexpr int32_t kSquareSide = 120;

class BrushGrabXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The window's point of a clip pixel: the canvas box holds the whole clip at the view's scale.
    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
    // The project of a red square of the side at (left, top) on the paper, without the brush preview under the
    // pointer and with the tools panel closed, so that nothing covers the probes.
    bool WriteSquareProject(int32_t left, int32_t top, int32_t side) {
        if (!WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"))
            return false;
        mProject = WriteOneClipProject(mBase + "/square.crvp", kClipWidth, kClipHeight, [=](int32_t x, int32_t y) {
            const bool inside = x >= left && x < left + side && y >= top && y < top + side;
            return inside ? kGrabRed : kPaper;
        });
        return true;
    }
};

TEST_F(BrushGrabXvfb, TheRectangleGrabTakesTheRedSquaresCornerAsTheBrushThatPaintsIt) {
    ASSERT_TRUE(WriteSquareProject(kSquareLeft, kSquareTop, kSquareSide));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    ASSERT_GE(mCanvas.Width(), kClipWidth / 2);

    // The rectangle over the square's lower right quarter, 60 x 60 clip pixels, taken as a copy: the square stays.
    const cProbe from = Pixel(160, 120);
    const cProbe to = Pixel(220, 180);
    MoveTo(from.first, from.second);
    PressKey(XK_b);
    TakeInput(std::chrono::milliseconds(500));
    Drag(from, {to}, 12, 50);
    MoveTo(to.first, 4);

    const std::vector<cProbe> square = {Pixel(110, 70), Pixel(165, 125), Pixel(190, 150), Pixel(215, 175),
                                        Pixel(130, 170)};
    cWindowPicture picture;
    const auto red = [](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == kGrabRed; };
    EXPECT_TRUE(WaitForProbes(square, red, picture, "brush_grab_xvfb_copy.png")) << "err: " << run->Err();

    // The custom brush paints: one click on the paper stamps the red brush (61 x 61: the drag's last column and row are
    // taken whole) centred on it.
    const cProbe stamp = Pixel(360, 150);
    Click(stamp.first, stamp.second);
    MoveTo(stamp.first, 4);
    const std::vector<cProbe> stamped = {Pixel(360, 150), Pixel(335, 125), Pixel(384, 175)};
    const std::vector<cProbe> around = {Pixel(360, 110), Pixel(360, 190), Pixel(320, 150), Pixel(400, 150)};
    EXPECT_TRUE(WaitForProbes(stamped, red, picture, "brush_grab_xvfb_stamp.png")) << "err: " << run->Err();
    for (const auto& [x, y] : around)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;

    // Undo takes the stamp away; the square stays.
    EXPECT_TRUE(UndoUntil(stamped, IsPaper, picture, "brush_grab_xvfb_undo.png")) << "err: " << run->Err();
    for (const auto& [x, y] : square)
        EXPECT_EQ(picture.At(x, y), kGrabRed) << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The main panel's flood cut entry (the brush grab tool in its flood variant): a click inside a smaller square takes
// the region of its colour (with anti-aliased edges, one pixel more on each side) as a copy, and the freehand line
// that follows paints it: a click on the paper stamps the red square, which Ctrl+Z takes away again.
TEST_F(BrushGrabXvfb, TheFloodCutEntryTakesTheClickedColourRegion) {
    ASSERT_TRUE(WriteSquareProject(100, 60, 60));
    auto run = StartOnPaper({"cmd=cv_setactiveshape cutflood"});
    if (!Going())
        return;
    const cProbe inside = Pixel(130, 90);
    Click(inside.first, inside.second);
    MoveTo(inside.first, 4);
    TakeInput(std::chrono::milliseconds(500));

    const cProbe stamp = Pixel(330, 150);
    Click(stamp.first, stamp.second);
    MoveTo(stamp.first, 4);
    const std::vector<cProbe> stamped = {Pixel(330, 150), Pixel(303, 123), Pixel(357, 177)};
    const std::vector<cProbe> around = {Pixel(330, 110), Pixel(330, 190), Pixel(290, 150), Pixel(370, 150)};
    cWindowPicture picture;
    const auto red = [](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == kGrabRed; };
    EXPECT_TRUE(WaitForProbes(stamped, red, picture, "brush_grab_xvfb_flood.png")) << "err: " << run->Err();
    for (const auto& [x, y] : around)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    // A copy: the square stays.
    const cProbe square = Pixel(105, 65);
    EXPECT_EQ(picture.At(square.first, square.second), kGrabRed);

    EXPECT_TRUE(UndoUntil(stamped, IsPaper, picture, "brush_grab_xvfb_flood_undo.png")) << "err: " << run->Err();
    EXPECT_EQ(picture.At(square.first, square.second), kGrabRed);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace

namespace {

using namespace nCanvasStrokeXvfbTest;

class BrushCutXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
    // A drag with the second (right) button, in steps the program sees one by one.
    void RightDrag(cProbe from, cProbe to, int32_t steps) const {
        MoveTo(from.first, from.second);
        XTestFakeButtonEvent(mPeer, 3, True, 0);
        XFlush(mPeer);
        Pause(150);
        for (int32_t i = 1; i <= steps; ++i) {
            MoveTo(from.first + (to.first - from.first) * i / steps,
                   from.second + (to.second - from.second) * i / steps);
            Pause(50);
        }
        XTestFakeButtonEvent(mPeer, 3, False, 0);
        XFlush(mPeer);
        Pause(200);
    }
};

// The second button cuts: the rectangle leaves the square (the paper's layer shows through), and the brush it became
// paints red on the paper.
TEST_F(BrushCutXvfb, TheSecondButtonCutsTheRectangleOutOfTheSquare) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"));
    mProject = WriteOneClipProject(mBase + "/square.crvp", kClipWidth, kClipHeight, [](int32_t x, int32_t y) {
        const bool inside =
            x >= kSquareLeft && x < kSquareLeft + kSquareSide && y >= kSquareTop && y < kSquareTop + kSquareSide;
        return inside ? kGrabRed : kPaper;
    });
    auto run = StartOnPaper({});
    if (!Going())
        return;
    const cProbe from = Pixel(160, 120);
    const cProbe to = Pixel(220, 180);
    MoveTo(from.first, from.second);
    PressKey(XK_b);
    TakeInput(std::chrono::milliseconds(500));
    RightDrag(from, to, 12);
    MoveTo(to.first, 4);
    const std::vector<cProbe> cut = {Pixel(165, 125), Pixel(190, 150), Pixel(215, 175)};
    const std::vector<cProbe> kept = {Pixel(110, 70), Pixel(150, 150), Pixel(190, 110), Pixel(130, 170)};
    cWindowPicture picture;
    const auto notRed = [](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) != kGrabRed; };
    const auto red = [](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == kGrabRed; };
    EXPECT_TRUE(WaitForProbes(cut, notRed, picture, "brush_grab_xvfb_cut.png")) << "err: " << run->Err();
    for (const auto& [x, y] : kept)
        EXPECT_EQ(picture.At(x, y), kGrabRed) << x << "," << y;
    const cProbe stamp = Pixel(360, 150);
    Click(stamp.first, stamp.second);
    MoveTo(stamp.first, 4);
    const std::vector<cProbe> stamped = {Pixel(360, 150), Pixel(335, 125), Pixel(384, 175)};
    EXPECT_TRUE(WaitForProbes(stamped, red, picture, "brush_grab_xvfb_cut_stamp.png")) << "err: " << run->Err();
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
