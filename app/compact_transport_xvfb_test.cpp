// The built program on a real X server, given a project of one clip of 48 frames of 480 x 300, each of one flat
// colour: the project window carries the compact transport strip below its bottom row; a click on the strip's Play
// button plays the clip, so that two pictures taken some time apart show two different frames on the canvas; a right
// click on its Stop button ends playback on the frame where it began. The pictures are kept as test artefacts
// ("test-artefacts/compact_transport_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/playback_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "playback/simple_remote.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nPlaybackXvfbTest;

class CompactTransportXvfb : public cPlaybackXvfbTest {};

constexpr int32_t kCompactTransportClipWidth = 480;
constexpr int32_t kCompactTransportClipHeight = 300;

} // namespace

TEST_F(CompactTransportXvfb, PlayInTheWindowsStripAdvancesTheCanvasAndARightClickOnStopGoesBack) {
    const std::string project =
        WriteFramesProject(mBase + "/frames.crvp", kCompactTransportClipWidth, kCompactTransportClipHeight,
                           kPlaybackFrames, -1, 0, PlaybackFrameColour);
    // A window that goes away is reported by the checks below, with the program's output, not by Xlib's exit.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::unique_ptr<cProgramRun> run;
    LaunchOnServer(&run, {project});
    if (!Going())
        return;

    cWindowPicture picture;
    cBox box;
    const bool shown = WaitForWindow(*run, [&] {
        picture = Shoot();
        box = FindColour(picture, PlaybackFrameColour(0));
        return box.Width() == kCompactTransportClipWidth && box.Height() == kCompactTransportClipHeight;
    });
    ASSERT_TRUE(shown) << "err: " << run->Err();
    picture = Settled();
    box = FindColour(picture, PlaybackFrameColour(0));

    // The canvas around the picture runs down to the window's bottom row and right to its right column; the inner
    // left edge is the canvas's, found along its last row, clear of the panels that float over its left part.
    const int32_t middleX = box.CentreX();
    const int32_t middleY = box.CentreY();
    const uint32_t canvas = picture.At(box.right + 1, middleY);
    int32_t column = box.right + 1;
    while (column < picture.width && picture.At(column, middleY) == canvas)
        ++column;
    int32_t row = box.bottom + 1;
    while (row < picture.height && picture.At(middleX, row) == canvas)
        ++row;
    int32_t left = box.left - 1;
    while (left > 0 && picture.At(left - 1, row - 1) == canvas)
        --left;
    ASSERT_LT(row, picture.height);
    // The strip lies 2 below the bottom row of 17, as wide as the window's inner area; its first row centres the
    // groups that fit between the marks' buttons (88 in from the left, 89 from the right). Play is the second
    // button of the group after the switches (57), a gap, the rate field (85) and a gap; stop follows it.
    const int32_t width = column + 17 - left;
    const int32_t middle = width - 88 - 89;
    ASSERT_GE(cSimpleRemoteUI::MiddleWidth(middle), 250) << "the window is too narrow for the play button";
    const int32_t groups = left + 88 + (middle - cSimpleRemoteUI::MiddleWidth(middle)) / 2;
    const int32_t buttonY = row + 17 + 2 + 8;
    const int32_t playX = groups + 57 + 3 + 85 + 3 + 34 + 17;
    const int32_t stopX = playX + 34;
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("compact_transport_xvfb_open.png"), picture));
    // The play button draws its image over the strip's background.
    int32_t marked = 0;
    for (int32_t y = buttonY - 8; y < buttonY + 9; ++y)
        for (int32_t x = playX - 17; x < playX + 17; ++x)
            marked += picture.At(x, y) != picture.At(playX - 17, buttonY - 8) ? 1 : 0;
    ASSERT_GT(marked, 10) << "no play button in the strip below the bottom row";

    // Play: two pictures some time apart show two frames of the clip.
    MoveTo(middleX, middleY);
    Click(playX, buttonY);
    if (ExpectPlaybackAdvances("compact_transport_xvfb", *run) < 0)
        return;

    // A right click on Stop ends playback on the frame where it began.
    Click(stopX, buttonY, 3);
    ExpectBackOnTheFirstFrame("compact_transport_xvfb");
}
