// The built program on a real X server, driven with XTest input: Ctrl+K opens the Keyboard Shortcuts window; a click
// on a key row and on Remove unbinds that key in the window's copy; a click on Cancel closes the window and drops the
// change, a click on OK closes it and applies the change. The key is "p", which toggles the colour panel.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <memory>

#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using cPicture = cWindowPicture;

// Places on the 1280 x 1024 server (the main window's client coordinates), with the window centred on it: the key
// row "P", the Remove, OK and Cancel buttons, and a point of the key list's empty left part.
constexpr int32_t kRowPX = 321;
constexpr int32_t kRowPY = 520;
constexpr int32_t kRemoveX = 324;
constexpr int32_t kRemoveY = 804;
constexpr int32_t kOkX = 995;
constexpr int32_t kCancelX = 1072;
constexpr int32_t kButtonsY = 828;
constexpr int32_t kListX = 200;
constexpr int32_t kListY = 650;
constexpr uint32_t kListColour = 0x3E5252;
// The colour panel's A and B swatches, docked in the left bin.
constexpr int32_t kShortcutPanelASwatchX = 49;
constexpr int32_t kShortcutPanelBSwatchX = 139;
constexpr int32_t kShortcutPanelSwatchY = 167;
constexpr int32_t kShortcutPanelRestX = 900;
constexpr int32_t kShortcutPanelRestY = 600;

class ShortcutPanelXvfb : public cXvfbProgramTest {
protected:
    bool WindowShown() const { return Near(Shoot().At(kListX, kListY), kListColour); }
    bool ColourPanelOpen() const {
        MoveTo(kShortcutPanelRestX, kShortcutPanelRestY);
        const cPicture shot = Shoot();
        return Near(shot.At(kShortcutPanelASwatchX, kShortcutPanelSwatchY), 0x000000) &&
               Near(shot.At(kShortcutPanelBSwatchX, kShortcutPanelSwatchY), 0xFFFFFF);
    }
    // Opens the window with Ctrl+K, unbinds "P" in it and closes it with the button at x.
    void UnbindPAndClose(int32_t buttonX, const cProgramRun& run) {
        MoveTo(kShortcutPanelRestX, kShortcutPanelRestY);
        PressKey(XK_k, true);
        ASSERT_TRUE(WaitFor([&] { return WindowShown(); }, std::chrono::seconds(30))) << "Ctrl+K opens it" << run.Err();
        Click(kRowPX, kRowPY);
        Click(kRemoveX, kRemoveY);
        Click(buttonX, kButtonsY);
        ASSERT_TRUE(WaitFor([&] { return !WindowShown(); }, std::chrono::seconds(30)))
            << "the click on the button closes it" << run.Err();
    }
};

TEST_F(ShortcutPanelXvfb, OkAndCancelCloseTheWindowAndKeepOrDropTheChange) {
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (!Going())
        return;
    ASSERT_TRUE(WaitFor([&] { return ColourPanelOpen(); }, std::chrono::seconds(30))) << run->Err();

    // Cancel: "p" still toggles the colour panel.
    ASSERT_NO_FATAL_FAILURE(UnbindPAndClose(kCancelX, *run));
    PressKey(XK_p, false);
    ASSERT_TRUE(WaitFor([&] { return !ColourPanelOpen(); }, std::chrono::seconds(30)))
        << "the binding of \"p\" was kept" << run->Err();
    PressKey(XK_p, false);
    ASSERT_TRUE(WaitFor([&] { return ColourPanelOpen(); }, std::chrono::seconds(30))) << run->Err();

    // OK: "p" is unbound.
    ASSERT_NO_FATAL_FAILURE(UnbindPAndClose(kOkX, *run));
    PressKey(XK_p, false);
    TakeInput(std::chrono::milliseconds(2000));
    EXPECT_TRUE(ColourPanelOpen()) << "\"p\" no longer toggles the panel";

    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
