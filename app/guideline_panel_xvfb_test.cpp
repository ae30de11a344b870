// The built program on a real X server, on a paper project: the guideline panel opened by its key, a circle chosen
// from its add menu and placed by two clicks on the canvas, drawn there, with its row in the panel. The picture is
// kept as a test artefact ("test-artefacts/guideline_panel_xvfb.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class GuidelinePanelXvfb : public cCanvasStrokeXvfbTest {};

TEST_F(GuidelinePanelXvfb, ACircleChosenFromThePanelsMenuIsPlacedAndDrawn) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\n[ToolsReq]\nDisplay=OFF\n[Keyboard]\n"
                                               "F11=OpenGuidelinePanel\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    const cWindowPicture before = Settled();
    PressKey(XK_F11);
    // The panel opens at the left, its add field at the top: the field's menu lists the kinds, the circle third
    // (its name right of its icon).
    const cProbe addField{254, 157};
    const cProbe circleItem{222, 213};
    ASSERT_TRUE(WaitFor([&] { return Shoot().At(addField.first, addField.second) !=
                                     before.At(addField.first, addField.second); },
                        std::chrono::seconds(30)))
        << "err: " << run->Err();
    const cWindowPicture opened = Settled();
    Click(addField.first, addField.second);
    // The menu covers the panel's list: its rows, each with its kind's icon.
    ASSERT_TRUE(WaitFor([&] { return nProjectWindowXvfbTest::Difference(opened, Shoot(), 170, 260).count > 300; },
                        std::chrono::seconds(30)))
        << "err: " << run->Err();
    TakeInput(std::chrono::milliseconds(300));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("guideline_panel_menu_xvfb.png"), Settled()));
    Click(circleItem.first, circleItem.second);
    TakeInput(std::chrono::milliseconds(300));
    // The centre, then a point of the outline, 60 pixels below.
    auto canvas = [this](int32_t x, int32_t y) -> cProbe { return {mCanvas.left + x, mCanvas.top + y}; };
    Click(canvas(300, 200).first, canvas(300, 200).second);
    Click(canvas(300, 260).first, canvas(300, 260).second);
    MoveTo(mCanvas.left + mCanvas.Width() / 2, 4);
    cWindowPicture picture;
    const std::vector<cProbe> outline = {canvas(360, 200), canvas(240, 200), canvas(300, 140)};
    auto tinted = [](const cWindowPicture& p, int32_t x, int32_t y) {
        for (int32_t d = -2; d <= 2; ++d)
            if (p.At(x, y + d) != kPaper || p.At(x + d, y) != kPaper)
                return true;
        return false;
    };
    EXPECT_TRUE(WaitForProbes(outline, tinted, picture, "guideline_panel_xvfb.png")) << "err: " << run->Err();
    EXPECT_EQ(picture.At(canvas(330, 230).first, canvas(330, 230).second), kPaper);
    // The circle's row fills the top of the panel's list, empty before.
    int32_t changed = 0;
    for (int32_t y = 195; y < 215; ++y)
        for (int32_t x = 165; x < 330; ++x)
            changed += picture.At(x, y) != opened.At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 100);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
