// The built program on a real X server: the text tool chosen from the tools panel shows its own panel there (the
// window grows to the panel's height), a text typed into the panel's text field becomes the tool's text, the panel's
// "Bigger" button opens the bigger text window at the place and width [BiggerText] of the settings file gave it, and
// the end of the session writes the text and that place back; the panel's font chooser button opens the font chooser,
// whose Cancel button at its bottom right closes it and which draws none of its texts (long family names among them)
// cut by its gadget. The pictures are kept as test artefacts ("test-artefacts/text_panel_xvfb*.png" in the build
// tree).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/internal/canvas_stroke_xvfb_test_support.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

// The tools panel at scale 1: its title bar, the button frame above a tool's own area, the text tool's button (the
// fourth of the second row of five), and the text field at the top left of the text tool's area.
constexpr int32_t kPanelTitle = 24;
constexpr int32_t kPanelFrame = 105;
constexpr int32_t kButtonSize = 25;
constexpr int32_t kButtonStep = 28;
constexpr int32_t kButtonBlockWidth = 137;
constexpr int32_t kToolBarBottom = 60;
constexpr int32_t kStatusBarHeight = 40;
constexpr int32_t kTextFieldX = 30;
constexpr int32_t kTextFieldY = 10;
constexpr int32_t kLetteringPanelHeight = 409;
// The "Bigger" button right of the text field, and the place and width the settings give the bigger text window.
constexpr int32_t kBiggerButtonX = 165;
constexpr int32_t kBiggerPlaceX = 420;
constexpr int32_t kBiggerPlaceY = 300;
constexpr int32_t kBiggerPlaceWidth = 360;
// The font chooser button on the font row of the text tool's area, and the chooser's Cancel button: 75 units wide,
// the last of the buttons along the bottom of the window, 2 units inside its edges.
constexpr int32_t kChooserButtonX = 163;
constexpr int32_t kChooserButtonY = 32;
constexpr int32_t kChooserCancelFromRight = 40;
constexpr int32_t kChooserCancelFromBottom = 12;
constexpr int32_t kChooserX = 160;
constexpr int32_t kChooserY = 200;
constexpr int32_t kChooserWidth = 573;
constexpr int32_t kChooserHeight = 382;

class TextPanelXvfb : public nCanvasStrokeXvfbTest::cCanvasStrokeXvfbTest {
protected:
    // The tools panel's box: what goes when Shift+A hides it; shown again before the answer.
    cBox ToolsPanel() {
        MoveTo(600, 4);
        const cWindowPicture withPanel = Settled();
        PressKeyWith(XK_Shift_L, XK_a);
        cWindowPicture withoutPanel;
        EXPECT_TRUE(WaitFor(
            [&] {
                withoutPanel = Shoot();
                return Difference(withPanel, withoutPanel).count > 1000;
            },
            std::chrono::seconds(20)));
        withoutPanel = Settled();
        const cBox panel = Difference(withPanel, withoutPanel, kToolBarBottom, withPanel.height - kStatusBarHeight);
        PressKeyWith(XK_Shift_L, XK_a);
        EXPECT_TRUE(WaitFor([&] { return Difference(withoutPanel, Shoot(), kToolBarBottom).count >= panel.count / 2; },
                            std::chrono::seconds(20)));
        Settled();
        return panel;
    }
};

TEST_F(TextPanelXvfb, TheTextToolsPanelShowsWhenTheToolIsChosenAndItsTextFieldSetsTheText) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[BiggerText]\nWIN_X=" + std::to_string(kBiggerPlaceX) +
                                                   "\nWIN_Y=" + std::to_string(kBiggerPlaceY) +
                                                   "\nSIZE=" + std::to_string(kBiggerPlaceWidth) + "\n"));
    auto run = StartOnPaper({"cmd=cv_texttool font \"DejaVu Sans\" letter 0 size 40 string HIL", "cmd=cv_airbrush 5"});
    if (!Going())
        return;
    const cBox airbrushPanel = ToolsPanel();
    ASSERT_GT(airbrushPanel.count, 1000);
    const int32_t buttonsLeft = airbrushPanel.left + (airbrushPanel.Width() - kButtonBlockWidth) / 2;
    const int32_t buttonsTop = airbrushPanel.top + kPanelTitle + 2;
    Click(buttonsLeft + 3 * kButtonStep + kButtonSize / 2, buttonsTop + kButtonStep + kButtonSize / 2);
    const cBox textPanel = ToolsPanel();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("text_panel_xvfb.png"), Settled()));
    // The window holds the frame and the text tool's own area, taller than the airbrush's.
    EXPECT_GE(textPanel.Height(), kPanelTitle + kPanelFrame + kLetteringPanelHeight - 4) << "the text tool's panel shows";
    EXPECT_GT(textPanel.Height(), airbrushPanel.Height());

    // The text field: a click, the whole text replaced by what is typed, Return ends the edit.
    const int32_t fieldX = textPanel.left + kTextFieldX;
    const int32_t fieldY = textPanel.top + kPanelTitle + kPanelFrame + kTextFieldY;
    Click(fieldX, fieldY);
    TakeInput(std::chrono::milliseconds(200));
    PressKey(XK_End);
    for (int32_t i = 0; i < 3; ++i)
        PressKey(XK_BackSpace);
    TypeText("Typed");
    PressKey(XK_Return);
    MoveTo(600, 4);
    const cWindowPicture withText = Settled();

    // The "Bigger" button: the window opens where the settings put it, as wide as they say.
    Click(textPanel.left + kBiggerButtonX, fieldY);
    MoveTo(600, 4);
    cWindowPicture opened;
    const cBox expected{kBiggerPlaceX, kBiggerPlaceY, kBiggerPlaceX + kBiggerPlaceWidth, kBiggerPlaceY + 26};
    const bool shown = WaitFor(
        [&] {
            opened = Shoot();
            return Difference(withText, opened).count > 2000;
        },
        std::chrono::seconds(20));
    opened = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("text_panel_xvfb_bigger.png"), opened));
    ASSERT_TRUE(shown) << run->Err();
    // What changed right of the tools panel (whose button shows its own state).
    cBox window;
    for (int32_t y = 0; y < opened.height; ++y)
        for (int32_t x = textPanel.right + 20; x < opened.width; ++x)
            if (withText.At(x, y) != opened.At(x, y)) {
                window.left = std::min(window.left, x), window.right = std::max(window.right, x);
                window.top = std::min(window.top, y), window.bottom = std::max(window.bottom, y);
                ++window.count;
            }
    EXPECT_NEAR(window.left, expected.left, 12);
    EXPECT_NEAR(window.right, expected.right, 12);
    EXPECT_NEAR(window.bottom, expected.bottom, 12);
    EXPECT_LE(window.top, expected.top + 2) << "the window's title above its row";
    EXPECT_EQ(run->Stop(), 0) << run->Err();

    const std::string settings = ReadTestFile(ConfigSetFile());
    const size_t typed = settings.find("=Typed");
    ASSERT_NE(typed, std::string::npos) << "the tool's text is saved";
    EXPECT_TRUE(settings[typed + 6] == '\n' || settings[typed + 6] == '\r') << settings.substr(typed, 20);
    EXPECT_EQ(ReadSetting(u"BiggerText", u"SIZE"), std::to_string(kBiggerPlaceWidth));
    EXPECT_EQ(ReadSetting(u"BiggerText", u"WIN_X"), std::to_string(kBiggerPlaceX));
    EXPECT_EQ(ReadSetting(u"BiggerText", u"WIN_Y"), std::to_string(kBiggerPlaceY));
}

// The chooser's OK and Cancel are drawn along its bottom and take clicks: a click on Cancel closes the window, and
// the window behind it is shown undimmed again.
TEST_F(TextPanelXvfb, TheFontChoosersCancelButtonClosesIt) {
    mExtraEnvironment.push_back(kTextCheckEnvironment);
    auto run = StartOnPaper({"cmd=cv_texttool font \"DejaVu Sans\" letter 0 size 40 string HIL", "cmd=cv_airbrush 5"});
    if (!Going())
        return;
    const cBox airbrushPanel = ToolsPanel();
    ASSERT_GT(airbrushPanel.count, 1000);
    const int32_t buttonsLeft = airbrushPanel.left + (airbrushPanel.Width() - kButtonBlockWidth) / 2;
    const int32_t buttonsTop = airbrushPanel.top + kPanelTitle + 2;
    Click(buttonsLeft + 3 * kButtonStep + kButtonSize / 2, buttonsTop + kButtonStep + kButtonSize / 2);
    const cBox textPanel = ToolsPanel();
    // The chooser, 573 x 382 units inside at its first place (160, 200) on the screen: its white preview strip above
    // the buttons, counted between the tools panel and the canvas.
    const auto previewPixels = [&](const cWindowPicture& now) {
        int32_t count = 0;
        for (int32_t y = kChooserY + kChooserHeight - 80; y < kChooserY + kChooserHeight - 40; ++y)
            for (int32_t x = kChooserX + 40; x < kChooserX + 320; ++x)
                count += now.At(x, y) == 0xffffffu ? 1 : 0;
        return count;
    };
    MoveTo(1200, 1000);
    const cWindowPicture before = Settled();
    Click(textPanel.left + kChooserButtonX, textPanel.top + kPanelTitle + kPanelFrame + kChooserButtonY);
    MoveTo(1200, 1000);
    cWindowPicture opened;
    ASSERT_TRUE(WaitFor(
        [&] {
            opened = Shoot();
            return previewPixels(opened) > 280 * 40 / 2;
        },
        std::chrono::seconds(20)))
        << run->Err();
    opened = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("text_panel_xvfb_chooser.png"), opened));
    ASSERT_GT(previewPixels(opened), 280 * 40 / 2) << "the chooser's preview shows";
    Click(kChooserX + kChooserWidth - kChooserCancelFromRight, kChooserY + kChooserHeight - kChooserCancelFromBottom);
    MoveTo(1200, 1000);
    cWindowPicture after;
    EXPECT_TRUE(WaitFor(
        [&] {
            after = Shoot();
            return previewPixels(after) == 0;
        },
        std::chrono::seconds(20)))
        << "the chooser is still open after a click on its Cancel button";
    after = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("text_panel_xvfb_chooser_closed.png"), after));
    // Once it has gone the window right of the tools panel (the canvas, the bars) shows what it showed before, not
    // dimmed as it was behind the chooser.
    int64_t changed = 0;
    for (int32_t y = 0; y < after.height; ++y)
        for (int32_t x = textPanel.right + 1; x < after.width; ++x)
            changed += after.At(x, y) != before.At(x, y) ? 1 : 0;
    EXPECT_LT(changed, 200) << "pixels of the window still dimmed after the chooser closed";
    EXPECT_EQ(run->Stop(), 0) << run->Err();
    EXPECT_EQ(TextsOutsideTheirGadgets(run->Err(), {}, {"Fonts"}), "") << "texts the chooser draws outside their gadgets";
}

} // namespace
