#include "sound/win32_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/alsa_file_device.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/wav_file.h"
#include "platform/wave_out.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

int16_t ToneSample(int32_t frame, int32_t rate) {
    return int16_t(std::lround(8192.0 * std::sin(2.0 * kPi * 440.0 * frame / rate)));
}

// A 440 Hz sine at a quarter of full scale on both channels, `seconds` long, from the owner's time 0.
class cToneTrack : public nSound::cTrack {
public:
    cToneTrack(int32_t rate, double seconds) : mRate(rate), mFrames(int32_t(rate * seconds)) {}

    cTrack* Clone() const override { return new cToneTrack(*this); }
    int32_t HasLoadFailed() const override { return 0; }
    void ClearLoadFailed() override {}
    void Load(const cConfigFileInterface&, const cWString&, cFilePathList*) override {}
    void Save(cConfigFileInterface&, const cWString&, const cFilePath&) override {}
    cWString GetName() const override { return cWString(u"tone"); }
    int32_t GetChannelTypes() const override { return 3; }
    int32_t GetChannelCount() const override { return 2; }
    int32_t GetBitsPerChannel() const override { return 16; }
    int32_t GetBytesPerFrame() const override { return 4; }
    int32_t GetSamplingRate() const override { return mRate; }
    int32_t GetSampleCount() const override { return mFrames; }
    double GetStartTime() const override { return 0.0; }
    double GetSoundStart() const override { return 0.0; }
    double GetSoundEnd() const override { return double(mFrames) / mRate; }
    void SetMute(bool) override {}
    bool IsMuted() const override { return false; }
    void SetVolume(double) override {}
    double GetVolume() const override { return 1.0; }
    void SetEnvelope(nSound::cEnvelope*) override {}
    nSound::cEnvelope* GetEnvelope() const override { return nullptr; }
    int32_t ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) override {
        delivered = 0;
        for (int32_t i = 0; i < frames; ++i) {
            const int32_t frame = firstFrame + i;
            const int16_t value = frame >= 0 && frame < mFrames ? ToneSample(frame, mRate) : 0;
            buffer[2 * i] = value;
            buffer[2 * i + 1] = value;
            if (frame >= 0 && frame < mFrames) {
                delivered = i + 1;
            }
        }
        return 0;
    }
    int32_t SecondsToFrames(double seconds) const override { return int32_t(seconds * mRate); }
    void SetDisclosed(bool) override {}
    bool IsDisclosed() const override { return false; }
    void SetLocked(bool) override {}
    bool IsLocked() const override { return false; }
    const nSound::cPeakArray& GetPeaksLeft() const override { return mPeaks; }
    const nSound::cPeakArray& GetPeaksRight() const override { return mPeaks; }
    bool BuildPeaks() override { return false; }
    void Changed() override {}

private:
    int32_t mRate;
    int32_t mFrames;
    nSound::cPeakArray mPeaks;
};

std::vector<std::string> gNotices;
void RecordNotice(const std::string& detail) {
    gNotices.push_back(detail);
}

// Each test plays into a WAV file of its own folder at the mixer rate 44100.
class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        nSound::SetMixerSamplingRate(44100);
        mixer.AddTrack(new cToneTrack(44100, 3.0));
    }
    void TearDown() override { nSound::SetMixerSamplingRate(44100); }

    // The bytes of sound in the file.
    size_t SoundBytes() const { return ReadTestWavFile(path).data.size(); }

    // Waits until the file holds `bytes` bytes of sound (or 20 s pass), then a little longer so that more would show.
    size_t WaitForSound(size_t bytes) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SoundBytes() < bytes && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return SoundBytes();
    }

    cTempFolder folder;
    const std::string path = folder / "out.wav";
    cScopedEnv sink{"CORVANA_AUDIO_SINK", ("wav:" + path).c_str()};
    nSound::cTrackMixer mixer;
};

// A range plays in buffers of 4096 frames, the last one cut at the end: the device gets exactly the frames of the
// range, and they are the tone's.
TEST_F(AudioOutput, PlayRangeWritesTheSoundOfTheRange) {
    struct cCase {
        double start;
        double end;
        int32_t firstFrame;
        int32_t frames;
    };
    const cCase cases[] = {
        {0.0, 2.0, 0, 88200},
        {1.0, 3.0, 44100, 88200}, // 21 buffers of 4096 frames and one of 2184
        {0.5, 0.5, 22050, 0},
    };
    for (const cCase& c : cases) {
        std::remove(path.c_str());
        {
            cWin32Sound sound(&mixer);
            EXPECT_EQ(sound.HasTracks(), 1);
            EXPECT_EQ(sound.Prepare(), 1);
            ASSERT_TRUE(sound.PlayRange(c.start, c.end));
            if (c.frames > 0) {
                EXPECT_EQ(WaitForSound(size_t(c.frames) * 4), size_t(c.frames) * 4) << c.start;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        cTestWavFile wav = ReadTestWavFile(path);
        if (c.frames == 0) {
            EXPECT_FALSE(wav.valid); // nothing to fill: the device was not even opened
            continue;
        }
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.rate, 44100);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.bits, 16);
        const std::vector<int16_t> samples = wav.Samples16();
        ASSERT_EQ(samples.size(), size_t(c.frames) * 2);
        int32_t worst = 0;
        for (int32_t i = 0; i < c.frames; ++i) {
            const int32_t expected = ToneSample(c.firstFrame + i, 44100);
            worst = std::max({worst, std::abs(samples[2 * i] - expected), std::abs(samples[2 * i + 1] - expected)});
        }
        EXPECT_LE(worst, 1) << c.start;
    }
}

// Through ALSA itself: the "file" plug-in over "null" of an .asoundrc in the test's own home folder gets the 2 s of
// the tone.
TEST_F(AudioOutput, PlayRangeThroughAlsaWritesTheTone) {
    cAlsaFileDevice device("!default");
    ASSERT_TRUE(device.IsReady());
    cScopedEnv alsa("CORVANA_AUDIO_SINK", "alsa");
    {
        cWin32Sound sound(&mixer);
        ASSERT_TRUE(sound.PlayRange(0.0, 2.0));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (nPlatform::GetWaveOutSink() != nPlatform::eWaveSink::kAlsa && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(nPlatform::GetWaveOutSink(), nPlatform::eWaveSink::kAlsa);
        // The null device plays at once: the whole range is written long before its two seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    const std::vector<int16_t> samples = device.Samples16();
    ASSERT_EQ(samples.size(), size_t(88200) * 2);
    int32_t worst = 0;
    for (int32_t i = 0; i < 88200; ++i) {
        const int32_t expected = ToneSample(i, 44100);
        worst = std::max({worst, std::abs(samples[2 * i] - expected), std::abs(samples[2 * i + 1] - expected)});
    }
    EXPECT_LE(worst, 1);
}

// ALSA starts a device only once its buffer is full: a range shorter than that (a frame step's sound) is started by
// the player when nothing more is queued, rather than left waiting unheard.
TEST_F(AudioOutput, AShortRangeIsStartedOnTheAlsaDevice) {
    cAlsaFileDevice device("!default");
    ASSERT_TRUE(device.IsReady());
    cScopedEnv alsa("CORVANA_AUDIO_SINK", "alsa");
    cWin32Sound sound(&mixer);
    ASSERT_TRUE(sound.PlayRange(0.0, 1.0 / 24.0));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((nPlatform::GetWaveOutSink() != nPlatform::eWaveSink::kAlsa || !nPlatform::HasWaveOutStarted()) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(nPlatform::GetWaveOutSink(), nPlatform::eWaveSink::kAlsa);
    EXPECT_TRUE(nPlatform::HasWaveOutStarted());
}

// Zero crossings of channel 0 per second of the file: twice the tone's frequency.
double CrossingsPerSecond(const cTestWavFile& wav) {
    const std::vector<int16_t> samples = wav.Samples16();
    int32_t crossings = 0;
    const size_t frames = samples.size() / 2;
    for (size_t i = 1; i < frames; ++i) {
        if ((samples[2 * (i - 1)] < 0) != (samples[2 * i] < 0)) {
            ++crossings;
        }
    }
    return frames > 0 ? crossings * double(wav.rate) / double(frames) : 0.0;
}

// A stretch played in another time: each buffer reads speed x 4096 frames of the mix and plays 4096, so speed and
// pitch change together. Filling goes on to the end of the last buffer.
TEST_F(AudioOutput, PlayRangeScaledChangesSpeedAndPitch) {
    struct cCase {
        double start;
        double end;
        double duration;
        int32_t buffers;
        double frequency;
    };
    const cCase cases[] = {
        {0.0, 2.0, 1.0, 11, 880.0},            // 88200 / 8192 frames a buffer
        {0.0, 1.0, 2.0, 22, 220.0},            // 44100 / 2048
        {0.0, 1.0, 1.000005 * 1.0, 11, 440.0}, // played as speed 1: 10 buffers of 4096 and one of 3140 frames
    };
    for (const cCase& c : cases) {
        const size_t expected = c.frequency == 440.0 ? size_t(44100) * 4 : size_t(c.buffers) * 4096 * 4;
        // The last case's file goes first: until the device opens its own, its bytes would count as this case's.
        std::remove(path.c_str());
        {
            cWin32Sound sound(&mixer);
            ASSERT_TRUE(sound.PlayRangeScaled(c.start, c.end, c.duration));
            EXPECT_EQ(WaitForSound(expected), expected) << c.duration;
        }
        cTestWavFile wav = ReadTestWavFile(path);
        ASSERT_TRUE(wav.valid);
        EXPECT_NEAR(CrossingsPerSecond(wav), 2.0 * c.frequency, 2.0 * c.frequency * 0.03) << c.duration;
    }
}

TEST_F(AudioOutput, RefusesWhatCannotBePlayed) {
    cWin32Sound sound(&mixer);
    struct cCase {
        double start;
        double end;
        double duration; // 0: PlayRange
        bool played;
    };
    const cCase cases[] = {
        {0.0, 1.0, 0.0, true},
        {0.0, 1.0, -1.0, false}, // backwards in time
        {1.0, 0.0, 1.0, false},
        {0.0, 1e-6, 10.0, false},  // a buffer would take no frame of the mix: it would never end
        {0.0, 1000.0, 1.0, false}, // far faster than a buffer can be converted
        {0.0, NAN, 0.0, false},
    };
    for (const cCase& c : cases) {
        const bool played =
            c.duration == 0.0 ? sound.PlayRange(c.start, c.end) : sound.PlayRangeScaled(c.start, c.end, c.duration);
        EXPECT_EQ(played, c.played) << c.start << " " << c.end << " " << c.duration;
    }
    sound.Stop();
    nSound::cTrackMixer empty;
    cWin32Sound silent(&empty);
    EXPECT_EQ(silent.HasTracks(), 0);
    EXPECT_FALSE(silent.PlayRange(0.0, 1.0));
    EXPECT_FALSE(silent.PlayRangeScaled(0.0, 1.0, 2.0));
    EXPECT_EQ(silent.Stop(), 1);
    EXPECT_EQ(silent.IsAvailable(), 1);
}

TEST_F(AudioOutput, StopEndsTheSoundAtOnce) {
    cWin32Sound sound(&mixer);
    EXPECT_EQ(sound.Stop(), 1); // before any start
    ASSERT_TRUE(sound.PlayRange(0.0, 3.0));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (SoundBytes() < 44100 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The device holds what it took ahead of what is heard, never more than 100 ms; a stop drops it.
    const double delay = sound.GetOutputDelay();
    EXPECT_GT(delay, 0.0);
    EXPECT_LE(delay, 0.1);
    EXPECT_EQ(sound.Stop(), 1);
    EXPECT_EQ(sound.GetOutputDelay(), 0.0);
    const size_t stopped = SoundBytes();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(SoundBytes(), stopped);
    EXPECT_LT(stopped, size_t(44100) * 4); // well short of the second the range had left
    EXPECT_EQ(sound.Stop(), 1);
    // The device stays open and plays the next start.
    EXPECT_EQ(nPlatform::GetWaveOutSink(), nPlatform::eWaveSink::kWavFile);
    ASSERT_TRUE(sound.PlayRange(0.0, 0.1));
    EXPECT_EQ(WaitForSound(stopped + 4410 * 4), stopped + 4410 * 4);
}

// A player keeps the rate its device was opened at; a new player at a new mixer rate reopens the shared device.
TEST_F(AudioOutput, ANewRateReopensTheDevice) {
    cWin32Sound first(&mixer);
    ASSERT_TRUE(first.PlayRange(0.0, 0.05));
    WaitForSound(2205 * 4);
    const int32_t openings = nPlatform::CountWaveOutOpenings();
    nSound::SetMixerSamplingRate(48000);
    ASSERT_TRUE(first.PlayRange(0.0, 0.05));
    WaitForSound(2 * 2205 * 4);
    EXPECT_EQ(nPlatform::CountWaveOutOpenings(), openings);
    EXPECT_EQ(nPlatform::GetWaveOutFormat().rate, 44100);

    nSound::cTrackMixer mixer48;
    mixer48.AddTrack(new cToneTrack(48000, 1.0));
    cWin32Sound second(&mixer48);
    ASSERT_TRUE(second.PlayRange(0.0, 0.5));
    EXPECT_EQ(WaitForSound(24000 * 4), size_t(24000) * 4);
    EXPECT_EQ(nPlatform::CountWaveOutOpenings(), openings + 1);
    EXPECT_EQ(nPlatform::GetWaveOutFormat().rate, 48000);
    EXPECT_EQ(ReadTestWavFile(path).rate, 48000);
}

// Without a sound device the sound goes nowhere at the pace it would play, and the user is told once.
TEST_F(AudioOutput, NoDevicePlaysSilentlyOnTheClockAndSaysSoOnce) {
    cScopedEnv noDevice("CORVANA_AUDIO_SINK", "alsa:corvana_missing");
    nPlatform::SetNoSoundDeviceHook(&RecordNotice);
    gNotices.clear();
    for (int round = 0; round < 2; ++round) {
        cWin32Sound sound(&mixer);
        ASSERT_TRUE(sound.PlayRange(0.0, 1.0));
        nPlatform::cWaveOut probe; // joins the shared device to read how much it holds
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (nPlatform::GetWaveOutSink() == nPlatform::eWaveSink::kClosed &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(nPlatform::GetWaveOutSink(), nPlatform::eWaveSink::kNull);
        ASSERT_EQ(probe.Open(nPlatform::cWaveFormat{44100, 2, 16}), 0);
        // The null sink holds what it was given for as long as it would take to play: never more than 100 ms.
        int64_t most = 0;
        for (int i = 0; i < 20; ++i) {
            most = std::max(most, probe.GetDelayFrames());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GT(most, 0);
        EXPECT_LE(most, 4410);
        sound.Stop();
    }
    nPlatform::SetNoSoundDeviceHook(nullptr);
    EXPECT_EQ(gNotices.size(), 1u);
}

} // namespace
