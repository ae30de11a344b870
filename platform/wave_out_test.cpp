#include "platform/wave_out.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/alsa_file_device.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/wav_file.h"

namespace {

using nPlatform::cWaveFormat;
using nPlatform::cWaveOut;
using nPlatform::eWaveSink;

constexpr cWaveFormat kStereo48k{48000, 2, 16};

// Interleaved 16-bit stereo frames whose samples count up from `first`, so a lost or doubled piece shows.
std::vector<int16_t> Ramp(int32_t frames, int32_t first) {
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = int16_t(first + int32_t(i));
    }
    return samples;
}

std::vector<std::string> gNotices;
void RecordNotice(const std::string& detail) {
    gNotices.push_back(detail);
}

TEST(WaveOut, WavSinkStoresEverySampleAndKeepsTime) {
    cTempFolder folder;
    const std::string path = folder / "out.wav";
    cScopedEnv sink("CORVANA_AUDIO_SINK", ("wav:" + path).c_str());
    const std::vector<int16_t> ramp = Ramp(9600, -9000); // 0.2 s: more than the device holds at once
    {
        cWaveOut out;
        ASSERT_EQ(out.Open(kStereo48k), 0);
        EXPECT_EQ(nPlatform::GetWaveOutSink(), eWaveSink::kWavFile);
        EXPECT_EQ(out.Write(ramp.data(), int32_t(ramp.size() * 2) + 3), int32_t(ramp.size() * 2)); // whole frames
        // The device holds at most 100 ms not yet heard (asked at once: the sink's clock runs on), and the file is
        // whole while the device is open.
        const int64_t delay = out.GetDelayFrames();
        EXPECT_GT(delay, 0);
        EXPECT_LE(delay, 4800);
        cTestWavFile partial = ReadTestWavFile(path);
        EXPECT_TRUE(partial.valid);
    }
    EXPECT_EQ(nPlatform::GetWaveOutSink(), eWaveSink::kClosed);
    cTestWavFile wav = ReadTestWavFile(path);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.riffSize, 36 + wav.data.size());
    EXPECT_EQ(wav.Samples16(), ramp);
}

TEST(WaveOut, OneDeviceReopenedWhenTheFormatChanges) {
    cTempFolder folder;
    const std::string path = folder / "out.wav";
    cScopedEnv sink("CORVANA_AUDIO_SINK", ("wav:" + path).c_str());
    const int32_t before = nPlatform::CountWaveOutOpenings();
    cWaveOut first;
    cWaveOut second;
    cWaveOut third;
    const std::vector<int16_t> ramp = Ramp(480, 0);
    struct cStep {
        cWaveOut* out;
        cWaveFormat format;
        bool write; // else open
        int32_t openings;
        int32_t rate;
    };
    const cStep steps[] = {
        {&first, kStereo48k, false, 1, 48000}, {&second, kStereo48k, false, 1, 48000},    // shared, not reopened
        {&first, {}, true, 1, 48000},          {&third, {44100, 2, 16}, false, 2, 44100}, // another rate reopens it
        {&second, {}, true, 3, 48000}, // and a player at the old rate reopens it again
        {&first, {}, true, 3, 48000},
    };
    for (const cStep& step : steps) {
        if (step.write) {
            EXPECT_EQ(step.out->Write(ramp.data(), int32_t(ramp.size() * 2)), int32_t(ramp.size() * 2));
        } else {
            ASSERT_EQ(step.out->Open(step.format), 0);
        }
        EXPECT_EQ(nPlatform::CountWaveOutOpenings() - before, step.openings);
        EXPECT_EQ(nPlatform::GetWaveOutFormat().rate, step.rate);
    }
    // The file holds the sound of the last opening, in its format.
    cTestWavFile wav = ReadTestWavFile(path);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.rate, 48000);
    EXPECT_EQ(wav.data.size(), 2 * ramp.size() * 2);
    first.Close();
    second.Close();
    EXPECT_EQ(nPlatform::GetWaveOutSink(), eWaveSink::kWavFile); // third still uses it
    third.Close();
    EXPECT_EQ(nPlatform::GetWaveOutSink(), eWaveSink::kClosed);
}

TEST(WaveOut, FormatsThatCannotBePlayedAreRefused) {
    cScopedEnv sink("CORVANA_AUDIO_SINK", "null");
    const cWaveFormat bad[] = {{0, 2, 16}, {48000, 0, 16}, {48000, 2, 12}, {999, 1, 8}};
    for (const cWaveFormat& format : bad) {
        cWaveOut out;
        EXPECT_LT(out.Open(format), 0) << format.rate << " " << format.channels << " " << format.bits;
        EXPECT_FALSE(out.IsOpen());
        EXPECT_LT(out.Write("abcd", 4), 0);
    }
    cTempFolder folder;
    cScopedEnv wav("CORVANA_AUDIO_SINK", ("wav:" + (folder / "missing/out.wav")).c_str());
    cWaveOut out;
    EXPECT_LT(out.Open(kStereo48k), 0);
    EXPECT_EQ(nPlatform::GetWaveOutSink(), eWaveSink::kClosed);
}

TEST(WaveOut, NullSinkPacesOnTheClockAndResetEndsAWrite) {
    cScopedEnv sink("CORVANA_AUDIO_SINK", "null");
    cWaveOut out;
    ASSERT_EQ(out.Open(kStereo48k), 0);
    EXPECT_EQ(nPlatform::GetWaveOutSink(), eWaveSink::kNull);
    const std::vector<int16_t> tenSeconds = Ramp(480000, 0);
    std::atomic<int32_t> written{-1};
    std::thread writer([&] { written = out.Write(tenSeconds.data(), int32_t(tenSeconds.size() * 2)); });
    // The device takes the sound at the pace it plays it: after a moment it holds some, the rest waits.
    while (out.GetDelayFrames() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(written.load(), -1);
    out.Reset();
    writer.join();
    EXPECT_GE(written.load(), 0);
    EXPECT_LT(written.load(), int32_t(tenSeconds.size() * 2) / 4);
    EXPECT_EQ(written.load() % 4, 0);
    EXPECT_EQ(out.GetDelayFrames(), 0);
    // After the reset the device plays again.
    EXPECT_EQ(out.Write(tenSeconds.data(), 4800), 4800);
    EXPECT_GT(out.GetDelayFrames(), 0);
}

// Without a usable ALSA device the null sink plays, and that is said once until an ALSA device opens again. The ALSA
// device is the "file" plug-in over "null" of an .asoundrc in the test's own home folder.
TEST(WaveOut, NoAlsaDeviceFallsBackToTheNullSinkAndSaysSoOnce) {
    cAlsaFileDevice alsa("corvana_test");
    ASSERT_TRUE(alsa.IsReady());
    nPlatform::SetNoSoundDeviceHook(&RecordNotice);
    gNotices.clear();
    const std::vector<int16_t> ramp = Ramp(4800, 7);
    struct cCase {
        const char* sink;
        eWaveSink kind;
        size_t notices;
    };
    const cCase cases[] = {
        {"alsa:corvana_missing", eWaveSink::kNull, 1},
        {"alsa:corvana_missing", eWaveSink::kNull, 1}, // said once
        {"alsa:corvana_test", eWaveSink::kAlsa, 1},
        {"alsa:corvana_missing", eWaveSink::kNull, 2}, // the device went away again
        {"null", eWaveSink::kNull, 2},                 // asked for: nothing is missing
    };
    for (const cCase& c : cases) {
        cScopedEnv sink("CORVANA_AUDIO_SINK", c.sink);
        cWaveOut out;
        ASSERT_EQ(out.Open(kStereo48k), 0) << c.sink;
        EXPECT_EQ(nPlatform::GetWaveOutSink(), c.kind) << c.sink;
        EXPECT_EQ(gNotices.size(), c.notices) << c.sink;
        EXPECT_EQ(out.Write(ramp.data(), int32_t(ramp.size() * 2)), int32_t(ramp.size() * 2)) << c.sink;
        out.StartPlaying();
        EXPECT_GE(out.GetDelayFrames(), 0);
        out.Close();
    }
    nPlatform::SetNoSoundDeviceHook(nullptr);
    ASSERT_FALSE(gNotices.empty());
    EXPECT_NE(gNotices[0].find("corvana_missing"), std::string::npos) << gNotices[0];
    // What the ALSA device was given reached its file whole once the device closed.
    EXPECT_EQ(alsa.Samples16(), ramp);
}

// A private stream opens a sink of its own of the sink's choice while the shared device plays on in another format:
// the shared device is not reopened, its sound is neither dropped by the stream's reset nor mixed with the stream's,
// and the stream's sound reaches a sink of its own. Where its ALSA device cannot be opened the stream does not open
// and nothing is said (the notice is the shared device's).
TEST(WaveOut, APrivateStreamLeavesTheSharedDeviceAlone) {
    cAlsaFileDevice alsa("corvana_test");
    ASSERT_TRUE(alsa.IsReady());
    const std::string raw = alsa.RawPath();
    nPlatform::SetNoSoundDeviceHook(&RecordNotice);
    gNotices.clear();
    cTempFolder folder;
    const std::string shared = folder / "shared.wav";
    const cWaveFormat privateFormat{44100, 2, 16};
    const std::vector<int16_t> before = Ramp(4800, 0); // the shared device's sound around the stream's
    const std::vector<int16_t> after = Ramp(4800, 9600);
    const std::vector<int16_t> notification = Ramp(2205, -20000);
    struct cCase {
        std::string sink; // the stream's choice
        bool opens;
        std::string capture; // where the stream's sound goes, or empty
    };
    const cCase cases[] = {
        {"wav:" + shared, true, shared + ".private.wav"}, // the same choice as the shared device's
        {"null", true, ""},
        {"alsa:corvana_test", true, raw},
        {"alsa:corvana_missing", false, ""},
        {"wav:" + (folder / "missing/out.wav"), false, ""},
    };
    for (const cCase& c : cases) {
        std::remove(raw.c_str());
        cScopedEnv sharedSink("CORVANA_AUDIO_SINK", ("wav:" + shared).c_str());
        cWaveOut playback;
        ASSERT_EQ(playback.Open(kStereo48k), 0);
        const int32_t openings = nPlatform::CountWaveOutOpenings();
        {
            cScopedEnv sink("CORVANA_AUDIO_SINK", c.sink.c_str());
            nPlatform::cPrivateWaveOut stream;
            ASSERT_EQ(stream.Open(privateFormat) == 0, c.opens) << c.sink;
            EXPECT_EQ(stream.IsOpen(), c.opens) << c.sink;
            EXPECT_EQ(nPlatform::CountPrivateWaveOuts(), c.opens ? 1 : 0) << c.sink;
            EXPECT_EQ(playback.Write(before.data(), int32_t(before.size() * 2)), int32_t(before.size() * 2));
            stream.Reset();
            EXPECT_GT(playback.GetDelayFrames(), 0) << c.sink << ": the shared device's sound was dropped";
            if (c.opens) {
                const int32_t bytes = int32_t(notification.size() * 2);
                EXPECT_EQ(stream.Write(notification.data(), bytes), bytes) << c.sink;
                stream.StartPlaying();
            }
        }
        EXPECT_EQ(nPlatform::CountPrivateWaveOuts(), 0) << c.sink;
        EXPECT_EQ(playback.Write(after.data(), int32_t(after.size() * 2)), int32_t(after.size() * 2)) << c.sink;
        EXPECT_EQ(nPlatform::CountWaveOutOpenings(), openings) << c.sink;
        EXPECT_EQ(nPlatform::GetWaveOutSink(), eWaveSink::kWavFile) << c.sink;
        EXPECT_EQ(nPlatform::GetWaveOutFormat(), kStereo48k) << c.sink;
        playback.Close();
        std::vector<int16_t> both = before;
        both.insert(both.end(), after.begin(), after.end());
        EXPECT_EQ(ReadTestWavFile(shared).Samples16(), both) << c.sink;
        if (!c.capture.empty()) {
            const std::vector<int16_t> heard =
                c.capture == raw ? alsa.Samples16() : ReadTestWavFile(c.capture).Samples16();
            EXPECT_EQ(heard, notification) << c.sink;
        }
    }
    nPlatform::SetNoSoundDeviceHook(nullptr);
    EXPECT_TRUE(gNotices.empty()) << gNotices[0];
}

} // namespace
