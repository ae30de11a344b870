// The built program on a real X server: every button of the docked menu panel under the main menu's strip shows its
// icon, in the light theme's ink, rather than the short text label it falls back to when the icon set lacks it. The
// picture is kept as a test artefact ("test-artefacts/menu_panel_xvfb.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/xvfb_program_test_support.h"
#include "platform/testing/xvfb_server.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

// The centre line of the docked menu panel's buttons, and the centre of its first (new project) button; the buttons
// are 25 wide, in groups of three (files), two (undo and redo) and eleven (the panels), the groups 17 apart.
constexpr int32_t kMenuPanelButtonsY = 34;
constexpr int32_t kMenuPanelFirstButtonX = 26;
constexpr int32_t kMenuPanelButtonPitch = 25;
constexpr int32_t kMenuPanelGroupGap = 17;

using MenuPanelXvfb = cXvfbProgramTest;

TEST_F(MenuPanelXvfb, EveryButtonOfTheMenuPanelShowsItsIcon) {
    std::unique_ptr<cProgramRun> run;
    StartOnServer(&run);
    if (IsSkipped() || HasFatalFailure())
        return;
    const cWindowPicture shot = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("menu_panel_xvfb.png"), shot));

    struct cButton {
        const char* what;
        int32_t group; // 0 files, 1 undo and redo, 2 the panels
        int32_t index; // within the group
    };
    const cButton buttons[] = {
        {"new project", 0, 0}, {"open project", 0, 1},  {"save project", 0, 2}, {"undo", 1, 0},
        {"redo", 1, 1},        {"main panel", 2, 0},    {"palette", 2, 1},      {"tools", 2, 2},
        {"layers", 2, 3},      {"light table", 2, 4},   {"remote", 2, 5},       {"navigator", 2, 6},
        {"effects", 2, 7},     {"image library", 2, 8}, {"guidelines", 2, 9},   {"share services", 2, 10},
    };
    const int32_t groupStart[] = {0, 3, 5};
    for (const cButton& button : buttons) {
        const int32_t x = kMenuPanelFirstButtonX + (groupStart[button.group] + button.index) * kMenuPanelButtonPitch +
                          button.group * kMenuPanelGroupGap;
        // A drawn icon inks far more of its square than the one or two letters of the text label.
        EXPECT_GE(IconInkPixels(shot, x, kMenuPanelButtonsY), 25) << "the " << button.what << " button at x " << x;
    }
}

} // namespace
