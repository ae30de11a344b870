// The built program on a real X server, on a project whose clip shows a dark square on paper: the "panning" shape
// (the main panel's "Pan") chosen, a drag to the right moves the picture by the drag and leaves the square's old left
// part as paper; Ctrl+Z puts the square back; "+" moves it a pixel to the left at each press. With a rectangle selected
// round the square's left half the drag moves only that half. The pictures are kept as test artefacts
// ("offset_tool_xvfb_*.png").
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kOffsetSquare = 0x283c50;
constexpr int32_t kSquareLeft = 100;
constexpr int32_t kSquareTop = 100;
constexpr int32_t kSquareSide = 80;

class OffsetToolXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(double x, double y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
    // The project the program opens: the dark square on paper.
    void WriteSquareProject() {
        mProject = WriteOneClipProject(mBase + "/square.crvp", kClipWidth, kClipHeight, [](int32_t x, int32_t y) {
            const bool inside = x >= kSquareLeft && x < kSquareLeft + kSquareSide && y >= kSquareTop &&
                                y < kSquareTop + kSquareSide;
            return inside ? kOffsetSquare : kPaper;
        });
    }
};

TEST_F(OffsetToolXvfb, APanDragMovesThePictureAndUndoPutsItBack) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"));
    WriteSquareProject();
    auto run = StartOnPaper({"cmd=cv_setactiveshape panning"});
    if (!Going())
        return;
    ASSERT_GE(mCanvas.Width(), kClipWidth / 2);

    // A drag of 100 clip pixels to the right, well inside the canvas.
    const cProbe from = Pixel(240, 250);
    const cProbe to = Pixel(340, 250);
    DragAtEase(from, {to});
    MoveTo(to.first, 4);

    // The square now stands from about 200 to 280: its old left part is paper, its new right part dark.
    const std::vector<cProbe> moved = {Pixel(230, 140), Pixel(270, 110), Pixel(270, 170)};
    const std::vector<cProbe> left = {Pixel(110, 140), Pixel(150, 110), Pixel(150, 170)};
    const auto is = [](uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == colour; };
    };
    cWindowPicture picture;
    EXPECT_TRUE(WaitForProbes(moved, is(kOffsetSquare), picture, "offset_tool_xvfb_moved.png")) << "err: " << run->Err();
    for (const auto& [x, y] : left)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;

    // Undo: the square is back where it was.
    EXPECT_TRUE(UndoUntil(left, is(kOffsetSquare), picture, "offset_tool_xvfb_undone.png")) << "err: " << run->Err();
    for (const auto& [x, y] : moved)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;

    // "+" (IncreaseToolsSize) moves the picture one pixel to the left at each press: 40 presses, 40 pixels.
    for (int32_t i = 0; i < 40; ++i)
        PressKeyWith(XK_Shift_L, XK_plus);
    const std::vector<cProbe> nudged = {Pixel(65, 140), Pixel(135, 140)};
    const std::vector<cProbe> freed = {Pixel(145, 140), Pixel(175, 140)};
    EXPECT_TRUE(WaitForProbes(nudged, is(kOffsetSquare), picture, "offset_tool_xvfb_nudged.png")) << "err: " << run->Err();
    for (const auto& [x, y] : freed)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// A rectangle selected round the square's left half, then a pan drag to the right: only the selected pixels move (the
// square's right half stays where it was), not the whole picture.
TEST_F(OffsetToolXvfb, APanDragWithASelectionMovesOnlyTheSelectedPixels) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n"));
    WriteSquareProject();
    auto run = StartOnPaper({"cmd=cv_setactiveshape selectrect"});
    if (!Going())
        return;
    DragAtEase(Pixel(90, 90), {Pixel(139, 190)});
    MoveTo(600, 4);
    ASSERT_EQ(AskByHandOver(*run, "cv_setactiveshape panning\nanswer=\"panning\"\n"), "panning");

    DragAtEase(Pixel(240, 250), {Pixel(340, 250)});
    MoveTo(600, 4);
    const auto is = [](uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == colour; };
    };
    // The selected half now stands from 200 to 240; the right half is still from 140 to 180.
    const std::vector<cProbe> square = {Pixel(220, 140), Pixel(160, 140), Pixel(170, 120)};
    const std::vector<cProbe> paper = {Pixel(260, 140), Pixel(270, 120)};
    cWindowPicture picture;
    EXPECT_TRUE(WaitForProbes(square, is(kOffsetSquare), picture, "offset_tool_xvfb_selection.png"))
        << "err: " << run->Err();
    for (const auto& [x, y] : paper)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

// The main panel's zoom-in entry: a click on the square zooms the view in a step there, so the square shows larger;
// the secondary button zooms back out.
TEST_F(OffsetToolXvfb, AZoomInClickShowsTheSquareLarger) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"));
    mProject = WriteOneClipProject(mBase + "/zoom.crvp", kClipWidth, kClipHeight, [](int32_t x, int32_t y) {
        const bool inside = x >= kSquareLeft && x < kSquareLeft + kSquareSide && y >= kSquareTop &&
                            y < kSquareTop + kSquareSide;
        return inside ? kOffsetSquare : kPaper;
    });
    auto run = StartOnPaper({"cmd=cv_setactiveshape zoomin"});
    if (!Going())
        return;
    const cBox before = FindColour(Settled(), kOffsetSquare);
    ASSERT_GT(before.Width(), 10);
    const cProbe centre = Pixel(kSquareLeft + kSquareSide / 2, kSquareTop + kSquareSide / 2);
    Click(centre.first, centre.second);
    MoveTo(centre.first, 4);
    cBox after;
    const bool larger = WaitFor(
        [&] {
            after = FindColour(Shoot(), kOffsetSquare);
            return after.Width() > before.Width() * 5 / 4;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(larger) << before.Width() << " then " << after.Width() << " err: " << run->Err();
    const cWindowPicture zoomed = Settled(12);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("offset_tool_xvfb_zoomed.png"), zoomed));
    // The clicked point stays on the square.
    EXPECT_EQ(zoomed.At(centre.first, centre.second), kOffsetSquare);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
