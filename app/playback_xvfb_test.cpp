// The built program on a real X server, given a project of one clip of 48 frames, each of one flat colour: Space
// plays the clip from the current frame, so that two pictures of the window taken some time apart show two
// different frames on the canvas; Escape ends playback on the frame where it began. The pictures are kept as test
// artefacts ("test-artefacts/playback_xvfb_*.ppm" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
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

class PlaybackXvfb : public cPlaybackXvfbTest {};

} // namespace

TEST_F(PlaybackXvfb, SpacePlaysTheClipOnTheCanvasAndEscapeReturnsToTheFirstFrame) {
    const std::string project = WritePlaybackProject(mBase + "/frames.crvp");
    if (!mServer.Start("1280x1024x24"))
        GTEST_SKIP() << "Xvfb is not available";
    auto run = Start({mProgram, project}, DisplayEnvironment(mServer.DisplayName()));
    mPeer = XOpenDisplay(mServer.DisplayName().c_str());
    ASSERT_NE(mPeer, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(mPeer, &event, &error, &major, &minor))
        GTEST_SKIP() << "the server has no XTest";

    cWindowPicture picture;
    const bool shown = WaitFor(
        [&] {
            mWindow = nWindowPicture::FindProgramWindow(mPeer);
            if (mWindow == 0 || run->Out().find("LINUX64") == std::string::npos)
                return false;
            picture = Shoot();
            return PlaybackFrameShown(picture) == 0;
        },
        kPatience);
    ASSERT_TRUE(shown) << "err: " << run->Err();
    picture = Settled();
    ASSERT_EQ(PlaybackFrameShown(picture), 0);
    const cBox canvas = FindColour(picture, PlaybackFrameColour(0));
    MoveTo((canvas.left + canvas.right) / 2, (canvas.top + canvas.bottom) / 2);

    // Space plays; two pictures some time apart show two frames of the clip, the later one further on.
    PressKey(XK_space);
    if (ExpectPlaybackAdvances("playback_xvfb", *run) < 0)
        return;

    // Escape ends playback on the frame where it began.
    PressKey(XK_Escape);
    ExpectBackOnTheFirstFrame("playback_xvfb");
}
