// The built program on a real X server, on a clip whose layer belongs to colour group 3: a key bound to
// "OpenColorGroupPanel" opens the colour groups panel with the row of group 0; its used-groups button (bottom right)
// lists group 3 instead; that row's display button hides the group's layer, so the drawing leaves the canvas.
// A key bound to "ToggleColorGroupPanel" closes the panel. The pictures are kept as test artefacts
// ("test-artefacts/color_group_panel_xvfb*.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "document/color_groups.h"
#include "document/layer.h"

namespace nColorGroupPanelXvfbTests {
namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kGroupInk = 0x203040;
constexpr uint32_t kGroupThree = 0xd6b716; // colour group 3, "Yellow", of a new clip

class ColorGroupPanelXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(double x, double y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
    // The panel: the changed pixels left of the canvas.
    cBox Panel(const cWindowPicture& before, const cWindowPicture& now) const {
        return BoxWhere(now.width, 40, now.height, [&](int32_t x, int32_t y) {
            return x >= 100 && x < 440 && y < mCanvas.top + 10 && before.At(x, y) != now.At(x, y);
        });
    }
};

TEST_F(ColorGroupPanelXvfb, TheUsedGroupsButtonListsGroupThreeWhoseDisplayButtonHidesItsLayers) {
    mProject = WriteNewClipProject(mBase + "/groups.crvp", kClipWidth, kClipHeight, [](cMultiProject* clip) {
        cLayer* layer = clip->mCurrentLayer;
        if (layer == nullptr)
            return false;
        cRGBABlock image(kClipWidth, kClipHeight);
        for (int32_t y = 0; y < kClipHeight; ++y)
            for (int32_t x = 0; x < kClipWidth; ++x)
                image.At(x, y) =
                    ArgbPixel(0xff000000u | (x > 100 && x < 200 && y > 100 && y < 200 ? kGroupInk : kPaper));
        layer->mColorGroup = 3;
        return layer->SetImage(image, 0, nullptr) == 1;
    });
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nTolvexCanWriteFileDisplayPopup=0\n[ToolsReq]\nDisplay=OFF\n"
                                               "[Keyboard]\nF5=OpenColorGroupPanel\nF6=ToggleColorGroupPanel\n"));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    const cProbe ink = Pixel(150, 150);
    cWindowPicture picture;
    ASSERT_TRUE(WaitForProbes(
        {ink}, [](const cWindowPicture& p, int32_t x, int32_t y) { return IsWithinStep(p.At(x, y), kGroupInk, 4); },
        picture, "color_group_panel_xvfb_drawing.png"))
        << run->Err();

    MoveTo(1200, 1000);
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    cBox panel;
    ASSERT_TRUE(WaitFor(
        [&] {
            picture = Settled(8);
            panel = Panel(before, picture);
            return panel.Width() > 150 && panel.Height() > 50;
        },
        std::chrono::seconds(30)))
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("color_group_panel_xvfb_open.png"), picture));
    EXPECT_LE(panel.Width(), 260);

    // The used-groups button: the bottom row's last place.
    Click(panel.right - 14, panel.bottom - 12);
    MoveTo(1200, 1000);
    TakeInput(std::chrono::milliseconds(500));
    picture = Settled(8);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("color_group_panel_xvfb_used.png"), picture));
    // Group 0 gives way to group 3: its row's field in the group's colour (yellow in a new clip).
    const cBox field = BoxWhere(picture.width, panel.top, panel.bottom + 1, [&](int32_t x, int32_t y) {
        return x >= panel.left && x <= panel.right && IsWithinStep(picture.At(x, y), kGroupThree, 12);
    });
    ASSERT_GT(field.Width(), 40) << "no row of group 3";
    EXPECT_LE(field.Height(), 20);

    // The row's display button, at its right end, hides the group's layer: the drawing goes.
    Click(panel.right - 14, (field.top + field.bottom) / 2);
    MoveTo(1200, 1000);
    EXPECT_TRUE(WaitForProbes(
        {ink}, [](const cWindowPicture& p, int32_t x, int32_t y) { return !IsWithinStep(p.At(x, y), kGroupInk, 4); },
        picture, "color_group_panel_xvfb_hidden.png"))
        << run->Err();

    PressKey(XK_F6);
    EXPECT_TRUE(WaitFor([&] { return Panel(before, Settled(8)).Height() < 20; }, std::chrono::seconds(10)));
}

} // namespace
} // namespace nColorGroupPanelXvfbTests
