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

class PlaybackXvfb : public cPlaybackXvfbTest {};

} // namespace

TEST_F(PlaybackXvfb, SpacePlaysTheClipOnTheCanvasAndEscapeReturnsToTheFirstFrame) {
    const std::string project = WritePlaybackProject(mBase + "/frames.crvp");
    std::unique_ptr<nProgramRunTest::cProgramRun> run;
    cWindowPicture picture;
    StartOnTheFirstFrame(project, &run, &picture);
    if (IsSkipped() || HasFatalFailure())
        return;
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
