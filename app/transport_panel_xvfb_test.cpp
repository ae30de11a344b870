// The built program on a real X server, given a project of one clip of 48 frames, each of one flat colour:
// the menu panel's transport button runs the action that opens the main transport panel; a click on its Play button
// plays the clip, so that two pictures taken some time apart show two different frames on the canvas; a right click
// on its Stop button ends playback on the frame where it began. The pictures are kept as test artefacts
// ("test-artefacts/transport_panel_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/playback_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/frame_commands.h"
#include "document/layer.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nPlaybackXvfbTest;

class TransportPanelXvfb : public cPlaybackXvfbTest {};

} // namespace

namespace {
// The panel's inner area opens at (200, 200) of the window; its buttons lie in rows 17 pixels high, 2 apart: the
// third row holds previous, play, next and stop, each a quarter of the 191 pixels.
constexpr int32_t kTransportPanelPanelX = 200;
// The menu panel's transport button ("R" while its icon is not installed) in the bar below the main menu.
constexpr int32_t kRemoteButtonX = 309;
constexpr int32_t kRemoteButtonY = 33;
constexpr int32_t kTransportPanelPanelY = 200;
constexpr int32_t kButtonRowY = kTransportPanelPanelY + 2 * 19 + 8;
constexpr int32_t kPlayX = kTransportPanelPanelX + 48 + 24;
constexpr int32_t kStopX = kTransportPanelPanelX + 3 * 48 + 23;
} // namespace

TEST_F(TransportPanelXvfb, PlayInTheTransportPanelAdvancesTheCanvasAndARightClickOnStopGoesBack) {
    // A window that goes away is reported by the checks below, with the program's output, not by Xlib's exit.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::unique_ptr<cProgramRun> run;
    cWindowPicture picture;
    StartOnTheFirstFrame(&run, &picture);
    if (!Going())
        return;
    const cBox canvas = FindColour(picture, PlaybackFrameColour(0));
    MoveTo((canvas.left + canvas.right) / 2, (canvas.top + canvas.bottom) / 2);

    // The menu panel's transport button runs the toggle, whose opening action opens the panel: its buttons change
    // the pixels where it stands.
    const cWindowPicture before = picture;
    Click(kRemoteButtonX, kRemoteButtonY);
    TakeInput(std::chrono::milliseconds(500));
    ASSERT_TRUE(run->IsRunning()) << run->Err();
    picture = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("transport_panel_xvfb_open.png"), picture));
    ASSERT_NE(picture.At(kPlayX, kButtonRowY), before.At(kPlayX, kButtonRowY)) << "the panel did not open";

    // Play: two pictures some time apart show two frames of the clip.
    Click(kPlayX, kButtonRowY);
    if (ExpectPlaybackAdvances("transport_panel_xvfb", *run) < 0)
        return;

    // A right click on Stop ends playback on the frame where it began.
    Click(kStopX, kButtonRowY, 3);
    ExpectBackOnTheFirstFrame("transport_panel_xvfb");
}
