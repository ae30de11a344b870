// The built program on a real X server: the text tool chosen from the tools panel shows its own panel there (the
// window grows to the panel's height), a text typed into the panel's text field becomes the tool's text, which the
// end of the session writes to the settings file with the bigger text window's place in [BiggerText]. The pictures
// are kept as test artefacts ("test-artefacts/text_panel_xvfb*.ppm" in the build tree).
#include <gtest/gtest.h>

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
    auto run = StartOnPaper({"cmd=cv_texttool font \"DejaVu Sans\" letter 0 size 40 string HIL", "cmd=cv_airbrush 5"});
    if (!Going())
        return;
    const cBox airbrushPanel = ToolsPanel();
    ASSERT_GT(airbrushPanel.count, 1000);
    const int32_t buttonsLeft = airbrushPanel.left + (airbrushPanel.Width() - kButtonBlockWidth) / 2;
    const int32_t buttonsTop = airbrushPanel.top + kPanelTitle + 2;
    Click(buttonsLeft + 3 * kButtonStep + kButtonSize / 2, buttonsTop + kButtonStep + kButtonSize / 2);
    const cBox textPanel = ToolsPanel();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("text_panel_xvfb.ppm"), Settled()));
    // The window holds the frame and the text tool's own area, taller than the airbrush's.
    EXPECT_GE(textPanel.Height(), kPanelTitle + kPanelFrame + kLetteringPanelHeight - 4) << "the text tool's panel shows";
    EXPECT_GT(textPanel.Height(), airbrushPanel.Height());

    // The text field: a click, the whole text replaced by what is typed, Return ends the edit.
    const int32_t fieldX = textPanel.left + kTextFieldX;
    const int32_t fieldY = textPanel.top + kPanelTitle + kPanelFrame + kTextFieldY;
    Click(fieldX, fieldY);
    Pause(200);
    PressKey(XK_End);
    for (int32_t i = 0; i < 3; ++i)
        PressKey(XK_BackSpace);
    TypeText("Typed");
    PressKey(XK_Return);
    MoveTo(600, 4);
    Settled();
    EXPECT_EQ(run->Stop(), 0) << run->Err();

    const std::string settings = ReadTestFile(ConfigSetFile());
    const size_t typed = settings.find("=Typed");
    ASSERT_NE(typed, std::string::npos) << "the tool's text is saved";
    EXPECT_TRUE(settings[typed + 6] == '\n' || settings[typed + 6] == '\r') << settings.substr(typed, 20);
    EXPECT_EQ(ReadSetting(u"BiggerText", u"SIZE"), "191");
    EXPECT_NE(ReadSetting(u"BiggerText", u"WIN_X"), "<absent>");
    EXPECT_NE(ReadSetting(u"BiggerText", u"WIN_Y"), "<absent>");
}

} // namespace
