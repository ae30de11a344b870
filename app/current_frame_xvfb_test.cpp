// The built program on a real X server (1920 x 1080, so that the info bar's text shows whole), given the 48-frame
// playback clip with the timeline docked below it: what shows the current frame follows it. A click on a frame of the
// layer's row puts that frame into the info bar's text at once (a second click on the same frame changes nothing
// there); Escape ends playback with the timeline's two lines back at the first frame; paused playback shows both lines
// at the paused frame, and a key that is no transport key ends it and does its own work (R: the rectangle tool becomes
// current), the window's title showing the frame playback stopped on and then the frame a step goes to. The pictures are
// kept as test artefacts ("test-artefacts/current_frame_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/playback_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/document.h"
#include "document/multi_project.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nPlaybackXvfbTest;

class CurrentFrameXvfb : public cPlaybackXvfbTest {
protected:
    // The program on the playback clip with the timeline docked, once the canvas shows frame 0 and the timeline its
    // lines; the lines give frame 0's left edge and the frame width. Check Going() after it.
    void Start(const std::string& project = std::string()) {
        if (!mServer.Start("1920x1080x24"))
            GTEST_SKIP() << "Xvfb is not available";
        LaunchWithTheLayerPanel(&mRun, project.empty() ? WritePlaybackProject(mBase + "/frames.crvp") : project);
        if (!Going())
            return;
        const bool shown = WaitForWindow(*mRun, [&] {
            const cWindowPicture picture = Shoot();
            return PlaybackFrameShown(picture) == 0 && RedColumns(picture, 100).size() == 2;
        });
        const cWindowPicture picture = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("current_frame_xvfb.png"), picture));
        ASSERT_TRUE(shown) << "err: " << mRun->Err();
        const std::vector<cLineColumn> lines = RedColumns(picture, 100);
        ASSERT_EQ(lines.size(), 2u);
        mX0 = lines.front().x;
        mWidth = lines.back().x - mX0;
        ASSERT_GE(mWidth, 10);
        mClip = FindColour(picture, PlaybackFrameColour(0), lines.front().top);
        ASSERT_GT(mClip.count, 1000);
        // The layer's row below the panel's top: the header's band in the names column; its bar line lies 49 below.
        const int32_t panelTop = lines.front().top;
        const uint32_t panel = picture.At(150, panelTop + 1);
        int32_t rowTop = panelTop + 1;
        while (rowTop < picture.height && picture.At(150, rowTop) == panel)
            ++rowTop;
        // The rows' window begins with its line of buttons (17 units) above the first row.
        rowTop += 17;
        ASSERT_LT(rowTop + 49, picture.height);
        mBarLineY = rowTop + 49;
    }

    // The pixels above the canvas (the window's title among them), the pointer's column aside.
    std::vector<uint32_t> AboveTheCanvas(const cWindowPicture& picture, int32_t pointerX) const {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < mClip.top - 2; ++y)
            for (int32_t x = 0; x < picture.width; ++x)
                if (std::abs(x - pointerX) > 12)
                    pixels.push_back(picture.At(x, y));
        return pixels;
    }

    int32_t FrameX(int32_t frame) const { return mX0 + frame * mWidth + mWidth / 2; }

    // Whether the timeline shows exactly the two lines at the frame's edges, waiting up to 10 s for it. A frame is
    // mWidth to mWidth + 1 pixels wide (its edges are rounded down), so frame f's left edge lies within f pixels
    // right of x0 + f * mWidth.
    bool LinesAt(int32_t frame, std::vector<cLineColumn>* lines) {
        return WaitFor(
            [&] {
                *lines = RedColumns(Shoot(), 100);
                if (lines->size() != 2)
                    return false;
                const int32_t left = (*lines)[0].x - mX0 - frame * mWidth, gap = (*lines)[1].x - (*lines)[0].x;
                return left >= 0 && left <= frame && gap >= mWidth && gap <= mWidth + 1;
            },
            std::chrono::seconds(10));
    }

    static std::string Columns(const std::vector<cLineColumn>& lines) {
        std::string text;
        for (const cLineColumn& line : lines)
            text += std::to_string(line.x) + " ";
        return text;
    }

    std::unique_ptr<cProgramRun> mRun;
    int32_t mX0 = 0;
    int32_t mWidth = 0;
    int32_t mBarLineY = 0;
    cBox mClip;
};

TEST_F(CurrentFrameXvfb, AClickOnAFrameShowsThatFrameInTheInfoBar) {
    Start();
    if (!Going())
        return;
    // From frame 0 to frame 12; the info bar's text, read with the pointer left where it clicked, is that of a click
    // on frame 12 made when frame 12 was already current.
    Click(FrameX(12), mBarLineY);
    ASSERT_TRUE(WaitFor([&] { return PlaybackFrameShown(Shoot()) == 12; }, std::chrono::seconds(10)));
    Pause(400);
    const std::vector<uint32_t> moved = InfoBand(FrameX(12), mBarLineY);
    Click(FrameX(12), mBarLineY);
    TakeInput(std::chrono::milliseconds(400));
    const std::vector<uint32_t> again = InfoBand(FrameX(12), mBarLineY);
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("current_frame_xvfb_click.png"), Shoot()));
    EXPECT_TRUE(moved == again) << "the info bar named another frame than the current one";
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

TEST_F(CurrentFrameXvfb, EscapeEndsPlaybackWithTheLinesBackAtTheFirstFrame) {
    Start();
    if (!Going())
        return;
    MoveTo(mClip.CentreX(), mClip.CentreY());
    PressKey(XK_space);
    if (ExpectPlaybackAdvances("current_frame_xvfb_escape", *mRun) < 0)
        return;
    PressKey(XK_Escape);
    ExpectBackOnTheFirstFrame("current_frame_xvfb_escape");
    std::vector<cLineColumn> lines;
    EXPECT_TRUE(LinesAt(0, &lines)) << "lines at " << Columns(lines) << "for " << mX0 << " and " << mX0 + mWidth;
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

TEST_F(CurrentFrameXvfb, AKeyAfterAPauseEndsPlaybackAndDoesItsOwnWork) {
    Start();
    if (!Going())
        return;
    const int32_t pointerX = mClip.CentreX(), pointerY = mClip.CentreY();
    MoveTo(pointerX, pointerY);
    PressKey(XK_space);
    if (ExpectPlaybackAdvances("current_frame_xvfb_pause", *mRun) < 0)
        return;
    PressKey(XK_space);
    // Paused: the canvas holds a frame, and the timeline shows both lines at its edges. The clip loops, so the pause
    // may hold the first frame, which the checks below cannot tell from a stop, or the last, which has no frame after
    // it to step to: then playback goes on and pauses again.
    int32_t paused = -1;
    const auto usable = [&] { return paused > 0 && paused < kPlaybackFrames - 1; };
    for (int32_t attempt = 0; attempt < 3 && !usable(); ++attempt) {
        if (attempt > 0) {
            PressKey(XK_space);
            if (ExpectPlaybackAdvances("current_frame_xvfb_pause_again", *mRun) < 0)
                return;
            PressKey(XK_space);
        }
        ASSERT_TRUE(WaitFor(
            [&] {
                const int32_t before = PlaybackFrameShown(Shoot());
                Pause(400);
                paused = PlaybackFrameShown(Shoot());
                return paused >= 0 && paused == before;
            },
            std::chrono::seconds(10)));
    }
    ASSERT_GT(paused, 0);
    ASSERT_LT(paused, kPlaybackFrames - 1);
    std::vector<cLineColumn> lines;
    EXPECT_TRUE(LinesAt(paused, &lines)) << "paused on " << paused << ", lines at " << Columns(lines);
    // A step while paused shows the next frame, and the title names it; a step back returns to the paused frame.
    const cWindowPicture held = Settled();
    PressKey(XK_Right);
    ASSERT_TRUE(WaitFor([&] { return PlaybackFrameShown(Shoot()) == paused + 1; }, std::chrono::seconds(10)));
    const cWindowPicture pausedStep = Settled();
    EXPECT_TRUE(
        nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("current_frame_xvfb_paused_step.png"), pausedStep));
    EXPECT_FALSE(AboveTheCanvas(held, pointerX) == AboveTheCanvas(pausedStep, pointerX))
        << "the title still names the frame paused on";
    PressKey(XK_Left);
    ASSERT_TRUE(WaitFor([&] { return PlaybackFrameShown(Shoot()) == paused; }, std::chrono::seconds(10)));

    // R ends playback on the paused frame and makes the rectangle tool current: the tool buttons of the main panel,
    // docked left of the canvas, show another tool chosen.
    auto toolButtons = [&](const cWindowPicture& picture) {
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < mClip.top; ++y)
            for (int32_t x = 0; x < 180; ++x)
                pixels.push_back(picture.At(x, y));
        return pixels;
    };
    const std::vector<uint32_t> before = toolButtons(Shoot());
    PressKey(XK_r);
    const bool chosen = WaitFor([&] { return toolButtons(Shoot()) != before; }, std::chrono::seconds(10));
    const cWindowPicture stopped = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("current_frame_xvfb_key.png"), stopped));
    EXPECT_TRUE(chosen) << "the key that ended the paused playback was lost";
    EXPECT_EQ(PlaybackFrameShown(stopped), paused);

    // The window's title names the frame playback stopped on: a step there and back changes nothing above the canvas
    // (the pointer's column aside).
    auto aboveTheCanvas = [&](const cWindowPicture& picture) { return AboveTheCanvas(picture, pointerX); };
    PressKey(XK_Right);
    ASSERT_TRUE(WaitFor([&] { return PlaybackFrameShown(Shoot()) == paused + 1; }, std::chrono::seconds(10)));
    // The title follows the step: it names the next frame.
    const cWindowPicture stepped = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("current_frame_xvfb_step.png"), stepped));
    EXPECT_FALSE(aboveTheCanvas(stopped) == aboveTheCanvas(stepped)) << "the title still names the paused frame";
    PressKey(XK_Left);
    ASSERT_TRUE(WaitFor([&] { return PlaybackFrameShown(Shoot()) == paused; }, std::chrono::seconds(10)));
    const cWindowPicture back = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("current_frame_xvfb_back.png"), back));
    EXPECT_TRUE(aboveTheCanvas(stopped) == aboveTheCanvas(back)) << "the title did not name the frame stopped on";
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace

// A script handed over while playback is paused runs: the paused playback ends as it does for a key that is no
// transport key, on the frame it held.
TEST_F(CurrentFrameXvfb, AScriptHandedOverWhilePausedRuns) {
    Start();
    if (!Going())
        return;
    MoveTo(mClip.CentreX(), mClip.CentreY());
    PressKey(XK_space);
    if (ExpectPlaybackAdvances("current_frame_xvfb_pause_script", *mRun) < 0)
        return;
    PressKey(XK_space);
    int32_t paused = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            const int32_t before = PlaybackFrameShown(Shoot());
            Pause(400);
            paused = PlaybackFrameShown(Shoot());
            return paused >= 0 && paused == before;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(AskByHandOver(*mRun, "answer=\"taken\"\n"), "taken");
    EXPECT_EQ(PlaybackFrameShown(Settled()), paused);
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}
