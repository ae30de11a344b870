// The built program on a real X server, on a paper project: Shift+R chooses the filled rectangle, a mouse drag across
// the canvas fills the rectangle between its corners with the A pen's colour and leaves the paper around it as it
// was. The picture is kept as a test artefact ("test-artefacts/filled_rectangle_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kFilledRectanglePen = 0xc81e28;

class FilledRectangleXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The window's point of a clip pixel: the canvas box holds the whole clip at the view's scale.
    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
};

TEST_F(FilledRectangleXvfb, ShiftRAndADragFillTheRectangleWithThePen) {
    // No brush preview under the pointer, and the tools panel closed, so that nothing covers the probes.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"));
    auto run = StartOnPaper({"cmd=cv_setapen 200 30 40"});
    if (!Going())
        return;
    ASSERT_GE(mCanvas.Width(), kClipWidth / 2);

    const cProbe from = Pixel(120, 80);
    const cProbe to = Pixel(360, 220);
    MoveTo(from.first, from.second);
    PressKeyWith(XK_Shift_L, XK_r);
    TakeInput(std::chrono::milliseconds(500));
    DragAtEase(from, {to});
    MoveTo(to.first, 4);

    const std::vector<cProbe> inside = {Pixel(130, 90), Pixel(240, 150), Pixel(350, 210), Pixel(130, 210),
                                        Pixel(350, 90)};
    const std::vector<cProbe> outside = {Pixel(100, 150), Pixel(380, 150), Pixel(240, 60), Pixel(240, 240),
                                         Pixel(10, 10), Pixel(470, 290)};
    cWindowPicture picture;
    const auto is = [](uint32_t colour) {
        return [colour](const cWindowPicture& p, int32_t x, int32_t y) { return p.At(x, y) == colour; };
    };
    EXPECT_TRUE(WaitForProbes(inside, is(kFilledRectanglePen), picture, "filled_rectangle_xvfb.png"))
        << "err: " << run->Err();
    for (const auto& [x, y] : inside)
        EXPECT_EQ(picture.At(x, y), kFilledRectanglePen) << x << "," << y;
    for (const auto& [x, y] : outside)
        EXPECT_EQ(picture.At(x, y), kPaper) << x << "," << y;
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
