// The built program on a real X server, given a project of one clip of 48 frames (320 x 200), each of one flat
// colour, the transport's loop off: F11 (the key of "ShowPage") shows the page view, the clip alone at its own size
// centred on black with the progress bar along the bottom edge and ("ShowTC" on) the frame's number over it, played
// from the current frame to the last, where it waits; a space plays it again from the first frame; the arrow keys step
// it (Ctrl to the first or last frame, Left from the first frame round to the last); Escape ends it and the interface
// comes back on the frame where it began. The pictures are kept as test artefacts
// ("test-artefacts/show_page_xvfb_*.png").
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

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nPlaybackXvfbTest;

class ShowPageXvfb : public cPlaybackXvfbTest {
protected:
    // The frame the page view shows: the page is the clip at its own size in the middle of the window on black, so
    // its middle holds the frame's colour and a point left of the picture is black. -1 for anything else.
    static int32_t PageFrame(const cWindowPicture& picture) {
        if (picture.width < 400 || picture.At(20, picture.height / 2) != 0)
            return -1;
        const uint32_t middle = picture.At(picture.width / 2, picture.height / 2);
        for (int32_t f = 0; f < kPlaybackFrames; ++f)
            if (Near(middle, PlaybackFrameColour(f)))
                return f;
        return -1;
    }

    // Waits until the page shows the frame; the picture is kept as "show_page_xvfb_<name>.png".
    bool ExpectPage(int32_t frame, const std::string& name, cWindowPicture* shown = nullptr) {
        cWindowPicture picture;
        const bool seen = WaitFor(
            [&] {
                picture = Shoot();
                return PageFrame(picture) == frame;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(
            nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("show_page_xvfb_" + name + ".png"), picture));
        EXPECT_TRUE(seen) << name << ": the page shows frame " << PageFrame(picture) << ", not " << frame;
        if (shown != nullptr)
            *shown = picture;
        return seen;
    }
};

} // namespace

TEST_F(ShowPageXvfb, F11ShowsThePageArrowsStepItAndEscapeEndsIt) {
    std::unique_ptr<nProgramRunTest::cProgramRun> run;
    cWindowPicture picture;
    WriteSettings({{u"Loop", u"0"}}, u"Remote");
    WriteSettings({{u"ShowTC", u"1"}}, u"PreviewSet");
    StartOnTheFirstFrame(&run, &picture);
    if (IsSkipped() || HasFatalFailure())
        return;
    const cBox canvas = FindColour(picture, PlaybackFrameColour(0));
    MoveTo(canvas.CentreX(), canvas.CentreY());
    const uint32_t corner = picture.At(2, 2);
    ASSERT_NE(corner, 0u) << "the menu strip is not black";

    // F11 shows the page and plays it from the clip's current frame; without the loop it stops on the last frame.
    PressKey(XK_F11);
    bool between = false;
    ASSERT_TRUE(WaitFor(
        [&] {
            const int32_t frame = PageFrame(Shoot());
            between = between || (frame > 0 && frame < kPlaybackFrames - 1);
            return frame == kPlaybackFrames - 1;
        },
        std::chrono::seconds(30)))
        << "the page view did not play to the last frame\n"
        << run->Err();
    EXPECT_TRUE(between) << "no frame between the first and the last was shown";
    Pause(600);
    EXPECT_EQ(PageFrame(Shoot()), kPlaybackFrames - 1) << "playback went on past the last frame";

    // A space plays it again from the first frame; Ctrl+Left pauses it on the first frame.
    PressKey(XK_space);
    EXPECT_TRUE(WaitFor(
        [&] {
            const int32_t frame = PageFrame(Shoot());
            return frame >= 0 && frame < kPlaybackFrames - 1;
        },
        std::chrono::seconds(20)))
        << "a space did not play the page again";
    PressKeyWith(XK_Control_L, XK_Left);
    cWindowPicture page;
    ASSERT_TRUE(ExpectPage(0, "first", &page)) << run->Err();
    // The picture keeps its own size (the window is larger): 320 columns of the frame's colour around the middle.
    const int32_t middleY = page.height / 2;
    int32_t left = page.width / 2;
    while (left > 0 && Near(page.At(left - 1, middleY), PlaybackFrameColour(0)))
        --left;
    int32_t right = page.width / 2;
    while (right + 1 < page.width && Near(page.At(right + 1, middleY), PlaybackFrameColour(0)))
        ++right;
    EXPECT_EQ(right - left + 1, 320);
    EXPECT_NEAR(left, (page.width - 320) / 2, 1);
    EXPECT_EQ(page.At(2, 2), 0u) << "the interface shows around the page";

    // Right steps one frame; the progress bar then is white at its left end and black at its right.
    PressKey(XK_Right);
    ASSERT_TRUE(ExpectPage(1, "second", &page));
    // With "ShowTC" on, the frame's number is drawn over the picture's middle, 30 pixels above its bottom.
    const int32_t middleX = page.width / 2;
    int32_t bottom = middleY;
    while (bottom + 1 < page.height && Near(page.At(left + 2, bottom + 1), PlaybackFrameColour(1)))
        ++bottom;
    int32_t marked = 0;
    for (int32_t y = bottom - 60; y < bottom - 30; ++y)
        for (int32_t x = middleX - 20; x < middleX + 20; ++x)
            marked += Near(page.At(x, y), PlaybackFrameColour(1)) ? 0 : 1;
    EXPECT_GT(marked, 20) << "no frame number above the picture's bottom at row " << bottom;
    const int32_t barRow = page.height - 3;
    EXPECT_EQ(page.At(5, barRow), 0xffffffu);
    EXPECT_EQ(page.At(page.width - 5, barRow), 0u);

    // Ctrl+Right goes to the last frame, where the bar is white to the right end.
    PressKeyWith(XK_Control_L, XK_Right);
    ASSERT_TRUE(ExpectPage(kPlaybackFrames - 1, "last", &page));
    EXPECT_EQ(page.At(page.width - 5, barRow), 0xffffffu);

    // Left from the first frame wraps round to the last.
    PressKeyWith(XK_Control_L, XK_Left);
    ASSERT_TRUE(ExpectPage(0, "first_again"));
    PressKey(XK_Left);
    ASSERT_TRUE(ExpectPage(kPlaybackFrames - 1, "wrapped"));

    // Escape ends the view: the interface is back, its canvas on the clip's first frame, where the view began.
    PressKey(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return Shoot().At(2, 2) == corner; }, std::chrono::seconds(20)))
        << "the interface did not come back";
    ExpectBackOnTheFirstFrame("show_page_xvfb");
}
