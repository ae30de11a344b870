// The built program on a real X server, given a project of one clip of 48 frames, each of one flat colour: Space
// plays the clip from the current frame, so that two pictures of the window taken some time apart show two
// different frames on the canvas; Escape ends playback on the frame where it began. With "ShowTC" of the preview
// settings on, the frames played carry their time code at the bottom. The pictures are kept as test artefacts
// ("test-artefacts/playback_xvfb_*.png" in the build tree).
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
    std::unique_ptr<nProgramRunTest::cProgramRun> run;
    cWindowPicture picture;
    StartOnTheFirstFrame(&run, &picture);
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

namespace {

// Dark and light pixels of the picture inside a rectangle given in the clip's pixels (600 x 480), mapped onto the
// clip's box on the screen.
struct cInk {
    int32_t dark = 0;
    int32_t light = 0;
};
cInk InkIn(const nWindowPicture::cWindowPicture& picture, const cBox& clip, int32_t x0, int32_t y0, int32_t x1,
           int32_t y1) {
    cInk ink;
    const int32_t left = clip.left + x0 * clip.Width() / 600, right = clip.left + x1 * clip.Width() / 600;
    const int32_t top = clip.top + y0 * clip.Height() / 480, bottom = clip.top + y1 * clip.Height() / 480;
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            const uint32_t c = picture.At(x, y);
            const int32_t r = int32_t((c >> 16) & 0xff), g = int32_t((c >> 8) & 0xff), b = int32_t(c & 0xff);
            ink.dark += r < 60 && g < 60 && b < 60;
            ink.light += r > 190 && g > 190 && b > 190;
        }
    }
    return ink;
}

// Pixels of the frame's colour (within a few steps, as its preview is JPEG-coded) in a square around a point.
int32_t FrameColoursAround(const nWindowPicture::cWindowPicture& picture, int32_t frame, int32_t cx, int32_t cy) {
    const uint32_t colour = PlaybackFrameColour(frame);
    int32_t count = 0;
    for (int32_t y = cy - 8; y <= cy + 8; ++y) {
        for (int32_t x = cx - 8; x <= cx + 8; ++x) {
            bool near = true;
            for (int32_t shift : {0, 8, 16})
                near = near &&
                       std::abs(int32_t((picture.At(x, y) >> shift) & 0xff) - int32_t((colour >> shift) & 0xff)) <= 6;
            count += near;
        }
    }
    return count;
}

} // namespace

// A clip 480 pixels high takes the time code at its digits' own size (480 / 15 / 30 = 1): two digits on a black box
// 34 x 30 pixels, centred, its bottom 30 pixels above the frame's. The timeline notes shown in the playback preview
// (mode 5: a strip across the middle of the view) cover the clip's centre. The stopped first frame has neither.
TEST_F(PlaybackXvfb, WithShowTCAndTheNotesPreviewTheFramesPlayedCarryTimeCodeAndStrip) {
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[PreviewSet]\nShowTC=1\n[TimelineNotes]\nDisplayPreview=1\n"
                                               "PlayerDisplayMode=5\n"));
    const std::string project =
        WriteFramesProject(mBase + "/tall.crvp", 600, 480, kPlaybackFrames, -1, 0, PlaybackFrameColour);
    std::unique_ptr<nProgramRunTest::cProgramRun> run;
    cWindowPicture picture;
    StartOnTheFirstFrame(project, &run, &picture);
    if (IsSkipped() || HasFatalFailure())
        return;
    const cBox clip = FindColour(picture, PlaybackFrameColour(0));
    ASSERT_GT(clip.Width(), 100);
    // The time code's box in the clip: x 283 to 316, y 420 to 449 (a single digit leaves 290 to 309).
    const cInk before = InkIn(picture, clip, 292, 424, 308, 446);
    EXPECT_EQ(before.dark + before.light, 0);
    EXPECT_EQ(FrameColoursAround(picture, 0, clip.CentreX(), clip.CentreY()), 17 * 17);
    MoveTo(clip.CentreX(), clip.CentreY());

    PressKey(XK_space);
    int32_t frame = -1, centre = -1;
    cInk ink;
    const bool drawn = WaitFor(
        [&] {
            picture = Shoot();
            frame = PlaybackFrameShown(picture);
            ink = InkIn(picture, clip, 292, 424, 308, 446);
            centre = frame >= 0 ? FrameColoursAround(picture, frame, clip.CentreX(), clip.CentreY()) : -1;
            return frame > 0 && ink.dark > 4 && ink.light > 4 && centre == 0;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("playback_xvfb_overlays.png"), picture));
    EXPECT_TRUE(drawn) << "frame " << frame << ", dark " << ink.dark << ", light " << ink.light << ", centre " << centre
                       << "\n"
                       << run->Err();
    // Above the time code's box the frame's own colour stays (compared with the frame's colour: some frames' own
    // grey is light enough to count as ink).
    const int32_t aboveX = clip.left + 300 * clip.Width() / 600, aboveY = clip.top + 395 * clip.Height() / 480;
    EXPECT_EQ(FrameColoursAround(picture, frame, aboveX, aboveY), 17 * 17) << "frame " << frame;
    PressKey(XK_Escape);
    ExpectBackOnTheFirstFrame("playback_xvfb_overlays");
}
