// The built program on a real X server, on a project of one paper-coloured clip: Shift+P ("ChangePanto") starts the
// pantograph pick, and one drag on the canvas sets the offset to the drag's vector instead of painting; the offset is
// kept in section "ShapeSettings" when the program ends. The pictures are kept as test artefacts
// ("test-artefacts/shape_settings_xvfb*.png").
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class ShapeSettingsXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(ShapeSettingsXvfb, APantoPickDragSetsTheOffsetAndTheNextStartKeepsIt) {
    auto run = StartOnPaper({"cmd=cv_pantoset 0 0"});
    if (!Going())
        return;
    const auto [x0, y0] = At(0.3, 0.5);
    MoveTo(x0, y0);
    PressKeyWith(XK_Shift_L, XK_p);
    TakeInput(std::chrono::milliseconds(300));
    const int32_t dx = 90;
    const int32_t dy = -30;
    Drag({x0, y0}, {{x0 + dx, y0 + dy}}, 10, 60);
    MoveTo(x0, 4);
    cWindowPicture picture;
    // The drag picked the offset: nothing was painted along it.
    EXPECT_TRUE(
        WaitForProbes({{x0 + dx / 2, y0 + dy / 2}, {x0 + dx, y0 + dy}}, IsPaper, picture, "shape_settings_xvfb.png"));
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    // Window pixels to clip pixels: the canvas shows the whole clip.
    const double scale = double(kClipWidth) / mCanvas.Width();
    const int32_t x = std::atoi(ReadSetting(u"ShapeSettings", u"PantoX").c_str());
    const int32_t y = std::atoi(ReadSetting(u"ShapeSettings", u"PantoY").c_str());
    EXPECT_NEAR(x, dx * scale, 1.5) << ReadSetting(u"ShapeSettings", u"PantoX");
    EXPECT_NEAR(y, dy * scale, 1.5) << ReadSetting(u"ShapeSettings", u"PantoY");
}

} // namespace
