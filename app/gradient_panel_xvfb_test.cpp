// The built program on a real X server, on a project of one paper-coloured clip, the A pen red and the B pen blue,
// the flood shape with a linear gradient chosen by script, and the gradient panel open at the start (its settings
// say so): a click in the stop band of the panel's colour strip, half way along, adds a stop of the A pen's red
// there; the fill that follows paints with the new stops: red to the middle, then the ramp to blue. The picture is
// kept as a test artefact ("test-artefacts/gradient_panel_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class GradientPanelXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
};

// The first pure red pixel from the top right of the canvas (the colour panel's A swatch, at the left, shows red
// too): the gradient panel's preview, whose first column shows the gradient's start.
bool FindPanelRed(const cWindowPicture& picture, int32_t* x, int32_t* y) {
    for (int32_t row = 0; row < picture.height; ++row)
        for (int32_t column = 890; column < picture.width; ++column)
            if (picture.At(column, row) == 0xff0000) {
                *x = column;
                *y = row;
                return true;
            }
    return false;
}

bool NearRedBlue(uint32_t colour, int32_t red, int32_t blue) {
    return std::abs(int32_t((colour >> 16) & 0xff) - red) <= 24 && ((colour >> 8) & 0xff) <= 8 &&
           std::abs(int32_t(colour & 0xff) - blue) <= 24;
}

TEST_F(GradientPanelXvfb, AStopAddedInThePanelIsPaintedByTheNextFill) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n"
                                               "[Gradient]\nDisplay=ON\nWIN_X=900\nWIN_Y=560\n"));
    auto run = StartOnPaper(
        {"cmd=cv_setapen 255 0 0", "cmd=cv_setbpen 0 0 255", "cmd=cv_setactiveshape flood map_gradient linear"});
    if (!Going())
        return;
    // The preview's first inner pixel lies one pixel into the preview, which lies 80 units below the window's top.
    int32_t redX = 0;
    int32_t redY = 0;
    cWindowPicture opened;
    const bool shown = WaitFor(
        [&] {
            opened = Shoot();
            return FindPanelRed(opened, &redX, &redY);
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("gradient_panel_xvfb_open.png"), opened));
    ASSERT_TRUE(shown) << "the gradient panel shows the A pen's red" << run->Err();
    const int32_t left = redX - 1;
    const int32_t top = redY - 1 - 80;
    // The colour strip: 99 units down, 42 high; its stop band below 25 units; half way along 286 units.
    Click(left + 1 + 142, top + 99 + 33);
    TakeInput(std::chrono::milliseconds(300));

    const auto [cx, cy] = Pixel(30, 280);
    Click(cx, cy);
    TakeInput(std::chrono::milliseconds(200));
    const auto [x0, y0] = Pixel(100, 150);
    const auto [x1, y1] = Pixel(380, 150);
    DragAtEase({x0, y0}, {{x1, y1}});
    MoveTo(x1, 4);

    // Along the vector: a quarter of the way red (the ramp alone would give three quarters red, a quarter blue), three
    // quarters the even mix of the new stop's red and the B pen's blue, past the end blue.
    const std::vector<cProbe> probes = {Pixel(170, 30), Pixel(310, 80), Pixel(420, 100)};
    cWindowPicture picture;
    EXPECT_TRUE(WaitForProbes(probes, IsNotPaper, picture, "gradient_panel_xvfb.png"));
    EXPECT_TRUE(NearRedBlue(picture.At(probes[0].first, probes[0].second), 255, 0))
        << std::hex << picture.At(probes[0].first, probes[0].second);
    EXPECT_TRUE(NearRedBlue(picture.At(probes[1].first, probes[1].second), 127, 127))
        << std::hex << picture.At(probes[1].first, probes[1].second);
    EXPECT_TRUE(NearRedBlue(picture.At(probes[2].first, probes[2].second), 0, 255))
        << std::hex << picture.At(probes[2].first, probes[2].second);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
