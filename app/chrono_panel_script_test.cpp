// The stopwatch on the headless program with its clock injected: opened by its action, started, and marked by the
// action "StopwatchMarkTime" at 0.5, 1.0 and 1.5 seconds (the display catching up with the clock while the program's
// loop runs a handed-over script); at 24 frames a second the list shows frames 12, 24 and 36, the bookmark command
// sets bookmarks there, the metronome-track command puts a click at each of them into a new sound track of the clip,
// and the tempo command takes 12 frames a beat. Marks taken after a reset are smaller than the earlier ones: the
// bookmark walk skips them. Without the metronome sound the track commands change nothing. The metronome clicks
// while the stopwatch runs, and stops with it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/internal/headless_script_test_support.h"
#include "document/multi_project.h"
#include "mainwindow/action_table.h"
#include "panels/chrono_panel.h"
#include "sound/internal/sound_test_support.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

double gChronoNow = 1000.0;
std::atomic<int32_t> gChronoClicks{0};
void CountChronoClick() {
    ++gChronoClicks;
}
double ChronoTestClock() {
    return gChronoNow;
}

class ChronoPanelScript : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        gChronoNow = 1000.0;
        nChronoPanel::SetClock(ChronoTestClock);
        mScript = mBase + "/idle.tlx";
        ASSERT_TRUE(WriteTestFile(mScript, "cv_writeprojectstring Check idle 1\n"));
    }
    void TearDown() override {
        SaveChronoSettings();
        nChronoPanel::SetClock(nullptr);
        nChronoPanel::SetClickSound(nullptr);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }
    void WriteClick() {
        std::filesystem::create_directories(mBase + "/install/audio");
        ASSERT_TRUE(WriteTestFile(mBase + "/install/audio/Metronome.wav", nSoundTest::SimpleWave(441, 2, 44100)));
    }
    // The clock moves to `seconds` after the start; the program's loop runs once, so the display takes the time up.
    void At(double seconds) {
        gChronoNow = 1000.0 + seconds;
        EXPECT_EQ(HandOverScript(mScript), nPlatform::kAnswerData);
    }
    std::string mScript;
};

std::vector<int32_t> Bookmarks(const cMultiProject* clip) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < clip->mMarks.Count(); ++i)
        out.push_back(clip->mMarks[i]);
    return out;
}

TEST_F(ChronoPanelScript, MarksAtHalfSecondsGiveBookmarksAndMetronomeClicksAtTheirFrames) {
    ASSERT_NO_FATAL_FAILURE(WriteClick());
    RunActionList("OpenChronoPanel");
    cChronoPanel* panel = GetChronoPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsChronoPanelOpen());
    EXPECT_DOUBLE_EQ(panel->framesPerBeat, 24.0);
    // Not running: the action takes no mark.
    RunActionList("StopwatchMarkTime");
    EXPECT_TRUE(panel->marks.empty());

    panel->Reset();
    panel->StartOrPause();
    for (const double t : {0.5, 1.0, 1.5}) {
        At(t);
        RunActionList("StopwatchMarkTime");
    }
    ASSERT_EQ(panel->marks.size(), 3u);
    EXPECT_EQ(panel->MarkFrames(), (std::vector<int32_t>{12, 24, 36}));

    cMultiProject* clip = GetCurrentProject();
    ASSERT_TRUE(panel->RunMarkCommand(3));
    EXPECT_EQ(Bookmarks(clip), (std::vector<int32_t>{12, 24, 36}));

    ASSERT_NE(clip->mAudioMixer, nullptr);
    const int32_t tracksBefore = clip->mAudioMixer->CountTracks();
    ASSERT_TRUE(panel->RunMarkCommand(6));
    ASSERT_EQ(clip->mAudioMixer->CountTracks(), tracksBefore + 1);
    auto* track = dynamic_cast<nSound::cTrackSimple*>(clip->mAudioMixer->GetTrack(tracksBefore));
    ASSERT_NE(track, nullptr);
    nSound::cData* data = track->GetData();
    ASSERT_NE(data, nullptr);
    const int32_t rate = data->GetSamplingRate();
    // One second longer than the last mark; a click (and only silence before it) at each mark's frame.
    EXPECT_EQ(data->GetSampleCount(), int32_t(2.5 * rate));
    for (const int32_t frame : {12, 24, 36}) {
        const int32_t at = int32_t(frame / 24.0 * rate);
        SCOPED_TRACE(frame);
        EXPECT_EQ(nSoundTest::Loudest(*data, at - 200, 200), 0);
        EXPECT_GT(nSoundTest::Loudest(*data, at, 40), 0);
    }
    EXPECT_EQ(nSoundTest::Loudest(*data, 0, int32_t(0.5 * rate)), 0);

    // The tempo: 24 frames from the first mark to the last over two steps.
    ASSERT_TRUE(panel->RunMarkCommand(7));
    EXPECT_DOUBLE_EQ(panel->framesPerBeat, 12.0);

    // After a reset the time starts again from zero: a later mark at 0.25 s (frame 6) is skipped by the walk.
    panel->Reset();
    At(1.75);
    RunActionList("StopwatchMarkTime");
    EXPECT_EQ(panel->MarkFrames().front(), 6);
    clip->mMarks.Clear();
    ASSERT_TRUE(panel->RunMarkCommand(3));
    EXPECT_EQ(Bookmarks(clip), (std::vector<int32_t>{12, 24, 36}));

    ASSERT_TRUE(panel->RunMarkCommand(8));
    EXPECT_TRUE(panel->marks.empty());
    RunActionList("ToggleChronoPanel");
    EXPECT_FALSE(IsChronoPanelOpen());
}

TEST_F(ChronoPanelScript, WithoutTheMetronomeSoundTheTrackCommandsChangeNothing) {
    RunActionList("OpenChronoPanel");
    cChronoPanel* panel = GetChronoPanel();
    ASSERT_NE(panel, nullptr);
    panel->marks = {0.5, 1.0};
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip->mAudioMixer, nullptr);
    const int32_t before = clip->mAudioMixer->CountTracks();
    ASSERT_TRUE(panel->RunMarkCommand(5));
    ASSERT_TRUE(panel->RunMarkCommand(6));
    EXPECT_EQ(clip->mAudioMixer->CountTracks(), before);
}

// The metronome clicks on its own thread every frames-per-beat frames while the stopwatch runs with it switched on, and
// not while it is paused.
TEST_F(ChronoPanelScript, TheMetronomeClicksWhileTheStopwatchRuns) {
    gChronoClicks = 0;
    nChronoPanel::SetClickSound(CountChronoClick);
    RunActionList("OpenChronoPanel");
    cChronoPanel* panel = GetChronoPanel();
    ASSERT_NE(panel, nullptr);
    panel->SetFramesPerBeat(2.4); // a tenth of a second at 24 frames a second
    panel->SetMetronome(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(gChronoClicks.load(), 0) << "the stopwatch does not run yet";
    panel->StartOrPause();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gChronoClicks.load() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(gChronoClicks.load(), 3);
    panel->StartOrPause();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int32_t paused = gChronoClicks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(gChronoClicks.load(), paused);
}

} // namespace
