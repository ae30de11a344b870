// Playback of a clip with sound through the real controller, the real clock and the real audio output: ALSA's
// "file" plug-in over "null" (an .asoundrc in the test's own home folder) keeps every sample the program plays.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "playback/internal/playback_test_support.h"
#include "playback/remote_control.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "sound/win32_sound.h"

namespace {

using nPlaybackTest::gNow;
using nPlaybackTest::gPresented;
using nPlaybackTest::kRate;
using nPlaybackTest::RecordPresented;
using nPlaybackTest::TestClock;
using nPlaybackTest::TestSleep;

constexpr int32_t kClipFrames = 48;
constexpr int32_t kSoundRate = 44100;
constexpr int32_t kToneFrames = 2 * kSoundRate;

// The tone: 441 Hz on the left, 882 Hz on the right, so a swapped or shifted channel shows.
int16_t ToneSample(int32_t frame, int32_t channel) {
    const double hz = channel == 0 ? 441.0 : 882.0;
    return int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * frame / kSoundRate)));
}

class RemoteControlSound : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        ASSERT_FALSE(mHome.Path().empty());
        mRaw = mHome / "played.raw";
        ASSERT_TRUE(WriteTestFile(mHome / ".asoundrc", "pcm.corvana_play {\n type file\n slave.pcm \"null\"\n file \"" +
                                                           mRaw + "\"\n format \"raw\"\n}\n"));
        // ALSA reads its configuration once; the new home folder makes it read this one.
        snd_config_update_free_global();
        nSound::SetMixerSamplingRate(kSoundRate);
        nPlayback::InstallRemoteControlHooks();
        // Played directly, frame by frame on the clock; buffered playback has its own cases.
        cRemoteControl::SetDirectMode(true);
        gPresented.clear();
        nPlayback::SetFramePresentedHook(RecordPresented);

        mDocument = NewDocument();
        mClip = mDocument->GetDrawingAt(0)->mContent;
        SetLength(mDocument->GetDrawingAt(0), kClipFrames);
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        std::vector<int16_t> tone;
        for (int32_t f = 0; f < kToneFrames; ++f) {
            tone.push_back(ToneSample(f, 0));
            tone.push_back(ToneSample(f, 1));
        }
        mClip->mAudioMixer->AddTrack(new nSound::cTrackSimple(
            new nSound::cDataCache(cFilePath(u"/sounds/tone.wav"), tone.data(), nSound::kChannelLayoutStereo, 2, 16,
                                   kSoundRate, kToneFrames)));
        mRemote = mDocument->GetRemoteControl();
        ASSERT_NE(mRemote, nullptr);
        mRemote->SetLoop(false);
        mRemote->SetAudio(true);
        mRemote->ResetSpeed();
    }
    void TearDown() override {
        nPlayback::SetFramePresentedHook(nullptr);
        if (mDocument != nullptr) {
            CloseDocumentsOpenedSince(mDocumentsBefore);
        }
        nPlayback::InstallRemoteControlHooks(nullptr);
        cRemoteControl::SetDirectMode(false);
        snd_config_update_free_global();
        cProjectTest::TearDown();
    }

    // The 16-bit stereo frames the device was given (whole once the document and its output have gone).
    std::vector<int16_t> PlayedSamples() {
        CloseDocumentsOpenedSince(mDocumentsBefore);
        mDocument = nullptr;
        const std::string bytes = ReadTestFile(mRaw);
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    cTempFolder mHome;
    cScopedEnv mHomeEnv{"HOME", mHome.Path().c_str()};
    cScopedEnv mConfigEnv{"XDG_CONFIG_HOME", mHome.Path().c_str()};
    cScopedEnv mSink{"CORVANA_AUDIO_SINK", "alsa:corvana_play"};
    std::string mRaw;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    cRemoteControl* mRemote = nullptr;
};

// 48 frames at 24 fps with a 2 s tone: the device is given the whole tone, sample for sample from the first frame
// on, and the frames are presented in order, each within one frame of the clock.
TEST_F(RemoteControlSound, PlayingAClipPlaysItsWholeSoundAndFollowsTheClock) {
    const double start = nPlayback::RemoteNow();
    mRemote->PlayPreview();
    EXPECT_FALSE(mRemote->IsPlaying());

    // Frames in order from the first to the last, each within one frame of the clock (a busy machine may drop a
    // frame, never show one out of time); the stop shows the frame playback ended on once more.
    ASSERT_GE(gPresented.size(), 2u);
    EXPECT_EQ(gPresented.front().first, 0);
    EXPECT_EQ(gPresented.back().first, kClipFrames - 1);
    for (size_t i = 0; i < gPresented.size(); ++i) {
        const auto& [frame, time] = gPresented[i];
        if (i > 0 && i + 1 < gPresented.size()) {
            EXPECT_GT(frame, gPresented[i - 1].first);
        }
        if (i + 1 < gPresented.size()) {
            EXPECT_LE(std::fabs((time - start) * kRate - frame), 1.0) << "frame " << frame << " at " << time - start;
        }
    }
    // Playback lasts as long as its frames: the last one is shown for its whole period.
    EXPECT_GE(nPlayback::RemoteNow() - start, kClipFrames / kRate);

    const std::vector<int16_t> played = PlayedSamples();
    ASSERT_EQ(played.size(), size_t(kToneFrames) * 2);
    int32_t wrong = 0;
    for (int32_t f = 0; f < kToneFrames && wrong < 5; ++f) {
        for (int32_t c = 0; c < 2; ++c) {
            if (played[size_t(f) * 2 + size_t(c)] != ToneSample(f, c)) {
                ADD_FAILURE() << "frame " << f << " channel " << c << ": " << played[size_t(f) * 2 + size_t(c)]
                              << " instead of " << ToneSample(f, c);
                ++wrong;
            }
        }
    }
}

bool gScrubSoundOn = false;
double gScrubLength = 0.1;
bool ScrubSoundOn() {
    return gScrubSoundOn;
}
double ScrubLength() {
    return gScrubLength;
}

// A sound output that notes what it is asked to play instead of playing it.
struct cPlayCall {
    double start;
    double end;
    double duration; // 0 for an unscaled range
};
class cRecordingPlayer : public cWin32Sound {
public:
    using cWin32Sound::cWin32Sound;
    bool PlayRange(double start, double end) override {
        calls.push_back({start, end, 0.0});
        return true;
    }
    bool PlayRangeScaled(double start, double end, double duration) override {
        calls.push_back({start, end, duration});
        return true;
    }
    std::vector<cPlayCall> calls;
};
class cRecordingPlayers : public nPlayback::cPlaybackHooks {
public:
    cWin32Sound* CreateSoundPlayer(nSound::cTrackMixer* mixer) override {
        auto* player = new cRecordingPlayer(mixer);
        made.push_back(player);
        return player;
    }
    std::vector<cRecordingPlayer*> made;
};

// The 48-frame clip at 24 fps with the tone, its document's sound output recording what the transport plays.
class RemoteControlSoundRanges : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        gNow = 100.0;
        gScrubSoundOn = false;
        gScrubLength = 0.1;
        nPlayback::SetRemoteClock(TestClock, TestSleep);
        cRemoteControl::SetDirectMode(true);
        nPlayback::SetScrubSettingsHooks(ScrubSoundOn, ScrubLength);
        nPlayback::InstallHooks(&mPlayers);
        nPlayback::InstallRemoteControlHooks();
        mDocument = NewDocument();
        SetLength(mDocument->GetDrawingAt(0), kClipFrames);
        mClip = mDocument->GetDrawingAt(0)->mContent;
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mRemote = mDocument->GetRemoteControl();
        ASSERT_NE(mRemote, nullptr);
        mRemote->SetLoop(false);
        mRemote->SetAudio(true);
        mRemote->ResetSpeed();
        ASSERT_FALSE(mPlayers.made.empty());
        // The clip plays the document's sound (the project's sound in the clip, the default).
        mPlayer = dynamic_cast<cRecordingPlayer*>(mDocument->mSoundPlayer);
        ASSERT_NE(mPlayer, nullptr);
    }
    void TearDown() override {
        CloseDocumentsOpenedSince(mDocumentsBefore);
        nPlayback::InstallRemoteControlHooks(nullptr);
        nPlayback::InstallHooks(nullptr);
        nPlayback::SetScrubSettingsHooks(nullptr, nullptr);
        nPlayback::SetRemoteClock(nullptr, nullptr);
        cRemoteControl::SetDirectMode(false);
        cProjectTest::TearDown();
    }

    cRecordingPlayers mPlayers;
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    cRemoteControl* mRemote = nullptr;
    cRecordingPlayer* mPlayer = nullptr;
};

// A scrubbed frame plays the sound from its time for the layer panel's scrub length (at least 0.02 s), only with
// scrub sound on.
TEST_F(RemoteControlSoundRanges, AScrubbedFramePlaysTheScrubLengthFromItsTime) {
    struct cCase {
        const char* name;
        bool soundOn;
        double length;
        size_t calls;
        double end; // of the frame's piece
    };
    const cCase cases[] = {
        {"a quarter second", true, 0.25, 2, 0.75},
        {"a length below the least is raised to 0.02 s", true, 0.001, 2, 0.52},
        {"scrub sound off", false, 0.25, 0, 0.0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gScrubSoundOn = c.soundOn;
        gScrubLength = c.length;
        mPlayer->calls.clear();
        // The scrub begins with the piece of the current frame, then frame 12 (0.5 s) is shown.
        mRemote->BeginScrub();
        mRemote->ShowFrame(12, false);
        mRemote->GotoPosition(12);
        ASSERT_EQ(mPlayer->calls.size(), c.calls);
        if (c.calls > 0) {
            EXPECT_DOUBLE_EQ(mPlayer->calls.back().start, 0.5);
            EXPECT_DOUBLE_EQ(mPlayer->calls.back().end, c.end);
            EXPECT_EQ(mPlayer->calls.back().duration, 0.0);
        }
    }
}

// Playback plays the sound of its whole range once, to the end of the last frame, stretched when the rate is not the
// document's; frames shown while it runs play no scrub pieces over it.
TEST_F(RemoteControlSoundRanges, PlaybackPlaysItsRangeOnceWhateverTheScrubSetting) {
    struct cCase {
        const char* name;
        double rate;
        double duration; // 0: played as it is
    };
    const cCase cases[] = {
        {"at the document's rate", kRate, 0.0},
        {"at half the rate, stretched to twice its length", kRate / 2, 4.0},
    };
    gScrubSoundOn = true;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        mRemote->SetSpeed(c.rate);
        mPlayer->calls.clear();
        ASSERT_TRUE(mRemote->BeginPlayback(0));
        for (int32_t i = 0; i < 100000 && mRemote->IsPlaying(); ++i) {
            mRemote->DisplayTick();
        }
        ASSERT_FALSE(mRemote->IsPlaying());
        ASSERT_EQ(mPlayer->calls.size(), 1u);
        EXPECT_DOUBLE_EQ(mPlayer->calls[0].start, 0.0);
        EXPECT_DOUBLE_EQ(mPlayer->calls[0].end, kClipFrames / kRate);
        EXPECT_DOUBLE_EQ(mPlayer->calls[0].duration, c.duration);
    }
}

// A looping range of frames 10 to 12 (the clip's marks) restarts the sound at the range's start at every round. The
// project's sound counts storyboard time, where the clip begins at its mark-in: frame 10 is at 0 s there.
TEST_F(RemoteControlSoundRanges, ALoopRestartsTheSoundAtTheRangesStartEveryRound) {
    cStoryboard::cDrawing* drawing = mDocument->GetDrawingAt(0);
    drawing->SetMarkInEnabled(true);
    drawing->SetMarkInFrame(10);
    drawing->SetMarkOutEnabled(true);
    drawing->SetMarkOutFrame(12);
    mRemote->SetLoop(true);
    ASSERT_EQ(mRemote->GetPlayStart(), 10);
    ASSERT_EQ(mRemote->GetPlayEnd(), 12);
    mPlayer->calls.clear();
    ASSERT_TRUE(mRemote->BeginPlayback(mRemote->GetPlayStart()));
    const double start = gNow;
    // Two and a half rounds of three frames.
    while (gNow - start < 7.5 / kRate) {
        mRemote->DisplayTick();
    }
    mRemote->Stop(true);
    ASSERT_EQ(mPlayer->calls.size(), 3u);
    for (const cPlayCall& call : mPlayer->calls) {
        EXPECT_DOUBLE_EQ(call.start, 0.0);
        EXPECT_DOUBLE_EQ(call.end, 3 / kRate);
    }
}

} // namespace
