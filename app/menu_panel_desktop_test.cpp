// The built program on a real X server: the menu panel is docked across the top of the window with a tab for the
// open document, and the desktop shows below it. The picture is kept as a test artefact
// ("test-artefacts/menu_panel_xvfb.png" in the build folder).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "platform/testing/xvfb_server.h"

namespace {

using namespace nProgramRunTest;

constexpr uint32_t kDesktop = 0x484848; // the default scheme's desktop colour

using nWindowPicture::cWindowPicture;
using nWindowPicture::ReadProgramWindow;

using MenuPanelDesktop = nXvfbProgramTest::cXvfbProgramTest;

TEST_F(MenuPanelDesktop, TheDockedBarShowsItsButtonsAndTheDocumentsTab) {
    cXvfbServer server;
    if (!server.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    auto run = Start({mProgram}, DisplayEnvironment(server.DisplayName()));
    Display* peer = XOpenDisplay(server.DisplayName().c_str());
    ASSERT_NE(peer, nullptr);
    // At interface scale 1 the bar is 34 pixels high, under the main menu's strip of 17: the grip at the left, the
    // buttons from x 14, the tab from the end of the buttons (x 467) to the right edge, 19 pixels high with its bottom
    // 2 pixels above the bar's.
    constexpr int32_t kTop = 17;
    cWindowPicture shown;
    const bool drawn = WaitFor(
        [&] {
            shown = ReadProgramWindow(peer);
            return !shown.pixels.empty() && shown.At(520, kTop + 18) != kDesktop && shown.At(300, 100) == kDesktop;
        },
        kPatience);
    XCloseDisplay(peer);
    ASSERT_TRUE(drawn) << "err: " << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("menu_panel_xvfb.png"), shown));

    // The grip is drawn left of the buttons; the tab's face runs along the bar and ends at the bar's bottom rows.
    bool grip = false;
    for (int32_t y = kTop + 5; y < kTop + 30 && !grip; ++y)
        for (int32_t x = 6; x < 11 && !grip; ++x)
            grip = shown.At(x, y) != kDesktop;
    EXPECT_TRUE(grip) << "grip";
    EXPECT_EQ(shown.At(520, kTop + 18), shown.At(560, kTop + 18)) << "the tab's face";
    EXPECT_EQ(shown.At(520, kTop + 5), kDesktop) << "above the tab";
    EXPECT_EQ(shown.At(300, 100), kDesktop) << "below the bar";
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
