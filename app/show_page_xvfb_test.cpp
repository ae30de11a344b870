// The built program on a real X server, given a project of one clip of 48 frames, each of one flat colour: F11 (the
// key of "ShowPage") plays the clip in the main window made full screen, with the canvas fitted to it, so that the
// frames on screen are larger than before and move on; Escape ends playback on the frame where it began and the
// canvas gets its zoom back. The pictures are kept as test artefacts ("test-artefacts/show_page_xvfb_*.ppm").
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/internal/playback_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nPlaybackXvfbTest;

class ShowPageXvfb : public cPlaybackXvfbTest {};

// The width on screen of frame f: the pixels of its colour, within the few steps the JPEG proxies of playback may
// move a colour, from the leftmost to the rightmost (the brush outline under the pointer may cover its middle).
int32_t FrameWidth(const cWindowPicture& picture, int32_t f) {
    const uint32_t colour = PlaybackFrameColour(f);
    int32_t left = picture.width;
    int32_t right = -1;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t c = picture.At(x, y);
            bool near = true;
            for (int32_t shift = 0; shift < 24; shift += 8)
                near = near && std::abs(int32_t((c >> shift) & 0xff) - int32_t((colour >> shift) & 0xff)) <= 10;
            if (near) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right - left + 1;
}

} // namespace

TEST_F(ShowPageXvfb, F11PlaysTheClipFullScreenAndEscapeBringsTheViewBack) {
    std::unique_ptr<nProgramRunTest::cProgramRun> run;
    cWindowPicture picture;
    StartOnTheFirstFrame(&run, &picture);
    if (IsSkipped() || HasFatalFailure())
        return;
    const int32_t before = FrameWidth(picture, 0);
    ASSERT_GT(before, 0);
    const cBox canvas = FindColour(picture, PlaybackFrameColour(0));
    MoveTo(canvas.CentreX(), canvas.CentreY());

    // F11 plays the clip full screen: the window covers the screen, the frames fill the canvas and move on.
    PressKey(XK_F11);
    const int32_t first = ExpectPlaybackAdvances("show_page_xvfb", *run);
    if (first < 0)
        return;
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(mPeer, mWindow, &attributes), 0);
    EXPECT_EQ(attributes.width, 1280);
    EXPECT_EQ(attributes.height, 1024);
    const cWindowPicture playing = Shoot();
    const int32_t frame = PlaybackFrameShown(playing);
    ASSERT_GE(frame, 0);
    EXPECT_GT(FrameWidth(playing, frame), 2 * before) << "the canvas was not fitted to the full screen";

    // Escape ends playback on the first frame, at the zoom the canvas had before.
    PressKey(XK_Escape);
    ExpectBackOnTheFirstFrame("show_page_xvfb");
    EXPECT_EQ(FrameWidth(Settled(), 0), before);
}
