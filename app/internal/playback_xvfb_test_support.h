#pragma once
// What the program tests that play the 48-frame clip share: once the test has started playback, the canvas moves on
// from the first frame and shows another frame some time later; once it has stopped playback with a return home, the
// first frame again. The pictures are kept as test artefacts "<name>_first.png", "<name>_second.png" and
// "<name>_home.png".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"

namespace nPlaybackXvfbTest {

class cPlaybackXvfbTest : public nXvfbProgramTest::cXvfbProgramTest {
protected:
    // The program started with the project on a fresh 1280 x 1024 server, once its canvas shows the clip's first
    // frame; picture is then the settled screen. Skips the test when the server or its XTest extension is missing;
    // the caller returns when the test is skipped or has failed.
    void StartOnTheFirstFrame(const std::string& project, std::unique_ptr<nProgramRunTest::cProgramRun>* run,
                              nWindowPicture::cWindowPicture* picture) {
        using nProjectWindowXvfbTest::PlaybackFrameShown;
        LaunchOnServer(run, {project});
        if (!Going())
            return;
        const bool shown = WaitForWindow(**run, [&] {
            *picture = Shoot();
            return PlaybackFrameShown(*picture) == 0;
        });
        ASSERT_TRUE(shown) << "err: " << (*run)->Err();
        *picture = Settled();
        ASSERT_EQ(PlaybackFrameShown(*picture), 0);
    }

    // The same with the 48-frame playback clip written for the test.
    void StartOnTheFirstFrame(std::unique_ptr<nProgramRunTest::cProgramRun>* run,
                              nWindowPicture::cWindowPicture* picture) {
        StartOnTheFirstFrame(nProjectWindowXvfbTest::WritePlaybackProject(mBase + "/frames.crvp"), run, picture);
    }

    // Waits for a frame past the first, then for another one (a loaded machine may hold a frame longer than its
    // period). The first frame seen, or -1 after a failure that carries the program's output.
    int32_t ExpectPlaybackAdvances(const std::string& name, nProgramRunTest::cProgramRun& run) {
        using nProjectWindowXvfbTest::PlaybackFrameShown;
        nWindowPicture::cWindowPicture picture;
        int32_t first = -1;
        const bool advanced = nProgramRunTest::WaitFor(
            [&] {
                mWindow = nWindowPicture::FindProgramWindow(mPeer);
                picture = Shoot();
                first = PlaybackFrameShown(picture);
                return first > 0;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(name + "_first.png"), picture));
        if (!advanced) {
            run.WaitForExit(std::chrono::seconds(30));
            ADD_FAILURE() << "playback did not start\n" << run.Err();
            return -1;
        }
        nXvfbProgramTest::Pause(400);
        int32_t second = -1;
        nProgramRunTest::WaitFor(
            [&] {
                picture = Shoot();
                second = PlaybackFrameShown(picture);
                return second != -1 && second != first;
            },
            std::chrono::seconds(10));
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(name + "_second.png"), picture));
        EXPECT_NE(second, -1);
        EXPECT_NE(second, first);
        return first;
    }

    // Waits for the first frame on the canvas after the test stopped playback, and checks that it stays.
    void ExpectBackOnTheFirstFrame(const std::string& name) {
        using nProjectWindowXvfbTest::PlaybackFrameShown;
        nWindowPicture::cWindowPicture picture;
        const bool home = nProgramRunTest::WaitFor(
            [&] {
                picture = Shoot();
                return PlaybackFrameShown(picture) == 0;
            },
            std::chrono::seconds(20));
        picture = Settled();
        EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath(name + "_home.png"), picture));
        EXPECT_TRUE(home);
        EXPECT_EQ(PlaybackFrameShown(picture), 0);
        nXvfbProgramTest::Pause(600);
        EXPECT_EQ(PlaybackFrameShown(Shoot()), 0) << "playback went on after the stop";
    }
};

} // namespace nPlaybackXvfbTest
