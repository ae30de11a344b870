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
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "playback/remote_control.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

constexpr int32_t kFrames = 48;
constexpr double kRate = 24.0;
constexpr int32_t kSoundRate = 44100;
constexpr int32_t kToneFrames = 2 * kSoundRate;

// The tone: 441 Hz on the left, 882 Hz on the right, so a swapped or shifted channel shows.
int16_t ToneSample(int32_t frame, int32_t channel) {
    const double hz = channel == 0 ? 441.0 : 882.0;
    return int16_t(std::lround(12000.0 * std::sin(2.0 * M_PI * hz * frame / kSoundRate)));
}

std::vector<std::pair<int32_t, double>> gPresented;
void RecordPresented(int32_t frame, double time) {
    gPresented.emplace_back(frame, time);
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
        gPresented.clear();
        nPlayback::SetFramePresentedHook(RecordPresented);

        mDocument = NewDocument();
        mClip = mDocument->GetDrawingAt(0)->mContent;
        SetLength(mDocument->GetDrawingAt(0), kFrames);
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

} // namespace

// 48 frames at 24 fps with a 2 s tone: the device is given the whole tone, sample for sample from the first frame
// on, and every frame is presented once, in order, within one frame of the clock.
TEST_F(RemoteControlSound, PlayingAClipPlaysItsWholeSoundAndFollowsTheClock) {
    const double start = nPlayback::RemoteNow();
    mRemote->PlayPreview();
    EXPECT_FALSE(mRemote->IsPlaying());

    // The stop shows the frame playback ended on once more.
    ASSERT_GE(gPresented.size(), size_t(kFrames));
    ASSERT_LE(gPresented.size(), size_t(kFrames) + 1);
    EXPECT_EQ(gPresented.back().first, kFrames - 1);
    for (int32_t i = 0; i < kFrames; ++i) {
        const auto& [frame, time] = gPresented[size_t(i)];
        EXPECT_EQ(frame, i);
        EXPECT_LE(std::fabs((time - start) * kRate - frame), 1.0) << "frame " << frame << " at " << time - start;
    }
    // Playback lasts as long as its frames: the last one is shown for its whole period.
    EXPECT_GE(nPlayback::RemoteNow() - start, kFrames / kRate);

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
