// The built program on a real X server: the custom brush is chosen by a click on its button in the tools panel (the
// last of the second row), after the airbrush (the first of that row) has replaced the pen the program starts with.
// The panel's title then names a tool of its own, neither the airbrush chosen before nor left as it was, which a
// button of a tool the program does not have would do ("not available yet" on the info bar); and the airbrush's
// button brings the airbrush's title back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace nCustomBrushToolXvfbTest {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// The tools panel's button frame (interface units at scale 1 under the test's server): ten square buttons in two rows
// of five, centred in the panel's width, below its title bar.
constexpr int32_t kPanelWidth = 191;
constexpr int32_t kButtonSize = 25;
constexpr int32_t kButtonStep = 28;
constexpr int32_t kButtonBlockWidth = 137;
constexpr int32_t kTitleHeight = 24;
constexpr int32_t kToolBarBottom = 60;
constexpr int32_t kStatusBarHeight = 40;
constexpr int32_t kAirbrushPlace = 0;
constexpr int32_t kCustomBrushPlace = 4;

class CustomBrushToolXvfb : public nCanvasStrokeXvfbTest::cCanvasStrokeXvfbTest {
protected:
    void ToggleToolsPanel() const { PressKeyWith(XK_Shift_L, XK_a); }

    // The pixels of the panel's title, the close box left out.
    std::vector<uint32_t> Title(const cWindowPicture& picture) const {
        std::vector<uint32_t> title;
        for (int32_t y = mPanel.top + 2; y < mPanel.top + kTitleHeight - 2; ++y)
            for (int32_t x = mPanel.left + 2; x < mPanel.left + kPanelWidth - 40; ++x)
                title.push_back(picture.At(x, y));
        return title;
    }

    // A click on a button of the panel's second row; the pointer then rests over the menu bar. The title is read
    // from the settled window once it no longer shows `shown`, the title before the click (each click here chooses
    // another tool than the one before); as it was when that does not come within 20 seconds.
    std::vector<uint32_t> ChooseAndReadTitle(int32_t place, const std::vector<uint32_t>& shown) {
        const int32_t left = mPanel.left + (mPanel.Width() - kButtonBlockWidth) / 2;
        const int32_t top = mPanel.top + kTitleHeight + 2;
        Click(left + place * kButtonStep + kButtonSize / 2, top + kButtonStep + kButtonSize / 2);
        MoveTo(600, 4);
        std::vector<uint32_t> title;
        WaitFor(
            [&] {
                title = Title(Settled());
                return title != shown;
            },
            std::chrono::seconds(20));
        return title;
    }

    cBox mPanel;
};

TEST_F(CustomBrushToolXvfb, TheToolsPanelButtonMakesTheCustomBrushCurrent) {
    auto run = StartOnPaper({});
    if (!Going())
        return;
    MoveTo(600, 4);
    const cWindowPicture withPanel = Settled();
    // Where the tools panel is: what goes when Shift+A hides it (the status bar's load meter left out).
    ToggleToolsPanel();
    cWindowPicture withoutPanel;
    ASSERT_TRUE(WaitFor(
        [&] {
            withoutPanel = Shoot();
            return Difference(withPanel, withoutPanel).count > 1000;
        },
        std::chrono::seconds(20)));
    withoutPanel = Settled();
    mPanel = Difference(withPanel, withoutPanel, kToolBarBottom, withPanel.height - kStatusBarHeight);
    ToggleToolsPanel();
    ASSERT_TRUE(WaitFor([&] { return Difference(withoutPanel, Shoot(), kToolBarBottom).count >= mPanel.count / 2; },
                        std::chrono::seconds(20)));
    ASSERT_GE(mPanel.Width(), kPanelWidth - 1);
    // The panel takes clicks once it has been drawn whole: on a loaded machine a click on the half-drawn panel
    // found no button.
    const std::vector<uint32_t> pen = Title(Settled());

    const std::vector<uint32_t> airbrush = ChooseAndReadTitle(kAirbrushPlace, pen);
    EXPECT_NE(airbrush, pen) << "the airbrush's button left the pen current";
    const std::vector<uint32_t> custom = ChooseAndReadTitle(kCustomBrushPlace, airbrush);
    EXPECT_NE(custom, airbrush) << "the custom brush's button left the airbrush current";
    EXPECT_EQ(ChooseAndReadTitle(kAirbrushPlace, custom), airbrush);
    EXPECT_EQ(ChooseAndReadTitle(kCustomBrushPlace, airbrush), custom);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("custom_brush_tool_xvfb.png"), Settled()));
}

} // namespace nCustomBrushToolXvfbTest
