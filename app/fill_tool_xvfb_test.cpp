// The built program on a real X server, given a project of one light clip with a closed black square drawn on it: the
// flood shape is chosen by script on the command line and a click inside the square fills it with the A pen's
// colour, leaving the square's lines and everything outside as they were; Ctrl+Z gives the paper back. The pictures
// are kept as test artefacts ("test-artefacts/fill_tool_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kFill = 0xc81e28;
// The square's lines, in clip pixels: 4 wide, from 160 to 320 across and 80 to 220 down.
constexpr int32_t kLeft = 160;
constexpr int32_t kRight = 320;
constexpr int32_t kTop = 80;
constexpr int32_t kBottom = 220;
constexpr int32_t kLine = 4;

uint32_t SquareOnPaper(int32_t x, int32_t y) {
    const bool across = x >= kLeft && x < kRight && y >= kTop && y < kBottom;
    const bool inner = x >= kLeft + kLine && x < kRight - kLine && y >= kTop + kLine && y < kBottom - kLine;
    return across && !inner ? kInk : kPaper;
}

class FillToolXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The window's point of a clip pixel: the canvas box holds the whole clip at the view's scale.
    cProbe Pixel(int32_t x, int32_t y) const {
        return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight);
    }
    std::vector<cProbe> Inside() const {
        return {Pixel(240, 150), Pixel(170, 90), Pixel(310, 210), Pixel(200, 120), Pixel(300, 100)};
    }
    std::vector<cProbe> Outside() const {
        return {Pixel(100, 150), Pixel(400, 150), Pixel(240, 40), Pixel(240, 260), Pixel(10, 10), Pixel(470, 290)};
    }
    std::vector<cProbe> Lines() const {
        return {Pixel(kLeft + 1, 150), Pixel(kRight - 2, 150), Pixel(240, kTop + 1), Pixel(240, kBottom - 2)};
    }
};

TEST_F(FillToolXvfb, AClickInsideADrawnSquareFillsItAndUndoGivesItBack) {
    mProject = WriteOneClipProject(mBase + "/square.crvp", kClipWidth, kClipHeight, SquareOnPaper);
    // No brush preview under the pointer, and the tools panel closed, so that nothing covers the probes.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"));
    auto run = StartOnPaper({"cmd=cv_setapen 200 30 40", "cmd=cv_setactiveshape flood"});
    if (!Going())
        return;
    cWindowPicture picture;
    const auto is = [](uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == colour; };
    };
    ASSERT_TRUE(WaitForProbes(Lines(), is(kInk), picture, "fill_tool_xvfb.png"));
    ASSERT_GE(mCanvas.Width(), kClipWidth / 2);

    const auto [x, y] = Pixel(240, 150);
    Click(x, y);
    TakeInput(std::chrono::milliseconds(200));
    MoveTo(x, 4);
    EXPECT_TRUE(WaitForProbes(Inside(), is(kFill), picture, "fill_tool_xvfb_filled.png"));
    for (const auto& [px, py] : Outside())
        EXPECT_EQ(picture.At(px, py), kPaper) << px << "," << py;
    for (const auto& [px, py] : Lines())
        EXPECT_EQ(picture.At(px, py), kInk) << px << "," << py;

    EXPECT_TRUE(UndoUntil(Inside(), is(kPaper), picture, "fill_tool_xvfb_undone.png"));
    for (const auto& [px, py] : Lines())
        EXPECT_EQ(picture.At(px, py), kInk) << px << "," << py;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
