// The built program on a real X server: its one window shows the desktop of the current colour scheme, drawn by
// the toolkit, from the first exposure on.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "platform/testing/xvfb_server.h"

namespace {

using namespace nProgramRunTest;

struct cShownPixels {
    bool found = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> probes; // 0xRRGGBB at the probe points
};

// The program's mapped top-level window (the largest one), and its pixels at points spread over the client area
// where the desktop shows.
cShownPixels DesktopStartReadProgramWindow(Display* peer) {
    cShownPixels shown;
    const nWindowPicture::cWindowPicture picture = nWindowPicture::ReadProgramWindow(peer);
    if (picture.Empty())
        return shown;
    shown.width = picture.width;
    shown.height = picture.height;
    // The project window opened at start is maximised over the window: its canvas shows the new document's white
    // paper in the middle, and the desktop around it. The probes lie just above and just below the paper, found
    // going up and down from the window's middle, at the left (right of the pinned docking bin at the left edge), the
    // middle and the right of the window.
    const int32_t middle = shown.width / 2;
    if (picture.At(middle, shown.height / 2) != 0xffffffu)
        return shown;
    int32_t paperTop = shown.height / 2;
    while (paperTop > 0 && picture.At(middle, paperTop - 1) == 0xffffffu)
        --paperTop;
    int32_t paperBottom = shown.height / 2;
    while (paperBottom + 1 < shown.height && picture.At(middle, paperBottom + 1) == 0xffffffu)
        ++paperBottom;
    for (const double fx : {0.25, 0.5, 0.95})
        for (const int32_t y : {paperTop - 3, paperBottom + 3})
            if (y >= 0 && y < shown.height)
                shown.probes.push_back(picture.At(int32_t(shown.width * fx), y));
    shown.found = shown.probes.size() == 6;
    return shown;
}

class ProgramDesktop : public nXvfbProgramTest::cXvfbProgramTest {
protected:
    // Starts the program, waits until every probe shows `expected`, and ends it.
    void ExpectDesktop(cXvfbServer& server, uint32_t expected) {
        auto run = Start({mProgram}, DisplayEnvironment(server.DisplayName()));
        Display* peer = XOpenDisplay(server.DisplayName().c_str());
        ASSERT_NE(peer, nullptr);
        cShownPixels shown;
        const bool painted = WaitFor(
            [&] {
                shown = DesktopStartReadProgramWindow(peer);
                return shown.found && std::all_of(shown.probes.begin(), shown.probes.end(),
                                                  [&](uint32_t pixel) { return pixel == expected; });
            },
            kPatience);
        XCloseDisplay(peer);
        EXPECT_TRUE(painted) << "window found " << shown.found << " " << shown.width << "x" << shown.height
                             << ", probes " << std::hex << (shown.probes.size() > 5 ? shown.probes[0] : 0) << " "
                             << (shown.probes.size() > 5 ? shown.probes[5] : 0) << "\nerr: " << run->Err();
        EXPECT_EQ(run->Stop(), 0) << run->Err();
    }
};

TEST_F(ProgramDesktop, WindowShowsTheSchemesDesktopColour) {
    cXvfbServer server;
    if (!server.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    ExpectDesktop(server, 0x484848); // the default scheme's desktop colour

    // A desktop colour kept in the configuration set is the one shown at the next start.
    {
        cConfigFile config(cFilePath(MultiByteToWString(ConfigSetFile().c_str(), 0)));
        config.SetString(u"SysColors", u"mDesktopBackground", u"10 20 30 255");
        ASSERT_EQ(config.Save(), 0);
    }
    ExpectDesktop(server, 0x0a141e);
}

} // namespace
