// The built program on a real X server, given the 48-frame clip: with the stopwatch open, Space plays the clip, and a
// click on the stopwatch's mark button while the clip plays takes a mark (a row in the mark list) without stopping
// playback; the canvas still moves on afterwards. The pictures are kept as test artefacts
// ("test-artefacts/chrono_playback_xvfb*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/playback_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace nChronoPlaybackXvfbTests {
namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nPlaybackXvfbTest;

class ChronoPlaybackXvfb : public cPlaybackXvfbTest {};

TEST_F(ChronoPlaybackXvfb, AMarkTakenWhileTheClipPlaysLeavesPlaybackRunning) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Keyboard]\nF5=OpenChronoPanel\n"));
    std::unique_ptr<cProgramRun> run;
    cWindowPicture picture;
    StartOnTheFirstFrame(&run, &picture);
    if (IsSkipped() || HasFatalFailure())
        return;
    const cBox canvas = FindColour(picture, PlaybackFrameColour(0));
    MoveTo(canvas.CentreX(), canvas.CentreY());
    const cWindowPicture before = Settled(8);
    PressKey(XK_F5);
    cBox panel;
    // The stopwatch opens left of the canvas: only the columns there count (the menu panel changes too).
    ASSERT_TRUE(WaitFor(
        [&] {
            picture = Settled(8);
            panel = BoxWhere(picture.width, 40, picture.height, [&](int32_t x, int32_t y) {
                return x >= 100 && x < std::min(420, canvas.left) && before.At(x, y) != picture.At(x, y);
            });
            return panel.Width() > 150 && panel.Height() > 400;
        },
        std::chrono::seconds(30)))
        << run->Err();
    const int32_t listTop = panel.top + 360, listBottom = panel.bottom - 8;

    MoveTo(canvas.CentreX(), canvas.CentreY());
    PressKey(XK_space);
    if (ExpectPlaybackAdvances("chrono_playback_xvfb", *run) < 0)
        return;
    const cWindowPicture unmarked = Shoot();
    // The mark button: the 50-unit button at the left of the top row.
    Click(panel.left + 25, panel.top + 38);
    cWindowPicture marked;
    EXPECT_TRUE(WaitFor(
        [&] {
            marked = Shoot();
            return ChangedPixels(unmarked, marked, panel, listTop, listBottom) > 20;
        },
        std::chrono::seconds(10)))
        << "the click during playback took no mark\n"
        << run->Err();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("chrono_playback_xvfb_marked.png"), marked));

    // Playback went on: the canvas still shows frame after frame.
    int32_t first = -1;
    int32_t later = -1;
    EXPECT_TRUE(WaitFor(
        [&] {
            first = PlaybackFrameShown(Shoot());
            return first > 0;
        },
        std::chrono::seconds(10)));
    TakeInput(std::chrono::milliseconds(500));
    EXPECT_TRUE(WaitFor(
        [&] {
            later = PlaybackFrameShown(Shoot());
            return later >= 0 && later != first;
        },
        std::chrono::seconds(10)))
        << "playback stopped at the click (frame " << first << ")";
    PressKey(XK_Escape);
    ExpectBackOnTheFirstFrame("chrono_playback_xvfb");
}

} // namespace
} // namespace nChronoPlaybackXvfbTests
