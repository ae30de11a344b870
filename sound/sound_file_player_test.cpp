#include "sound/sound_file_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/alsa_file_device.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/wav_file.h"
#include "platform/wave_out.h"
#include "sound/internal/sound_test_support.h"
#include "sound/sound_files.h"

namespace {

using nSound::cSoundFilePlayer;
using nSoundTest::cSoundTest;

// The notification sounds as the build puts them beside "Default Config".
std::string ShippedSound(const std::string& name) {
    return std::string(CORVANA_RUNTIME_DIR) + "/audio/" + name;
}

cFilePath FilePathOf(const std::string& path) {
    return cFilePath(MultiByteToWString(path.c_str(), 1));
}

// The mono 16-bit samples of a WAV file, each given to both channels, as the mixer format holds them.
std::vector<int16_t> MonoAsStereo(const std::string& path) {
    const cTestWavFile wav = ReadTestWavFile(path);
    EXPECT_TRUE(wav.valid && wav.channels == 1 && wav.bits == 16) << path;
    std::vector<int16_t> stereo;
    for (int16_t sample : wav.Samples16()) {
        stereo.push_back(sample);
        stereo.push_back(sample);
    }
    return stereo;
}

template <typename tCondition> bool WaitFor(tCondition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool Prefixes(const std::vector<int16_t>& part, const std::vector<int16_t>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

class SoundFilePlayer : public cSoundTest {
protected:
    // A mono tone long enough that nothing interrupts it by accident: 5 s.
    std::string WriteLongTone() {
        const std::string path = mFolder / "long.wav";
        EXPECT_TRUE(WriteTestFile(path, nSoundTest::SimpleWave(5 * 44100, 1, 44100)));
        return path;
    }
    // The samples the player's stream has stored so far: its WAV sink writes beside the shared device's file.
    std::vector<int16_t> Captured() const { return ReadTestWavFile(mCapture + ".private.wav").Samples16(); }

    // The sink choice of the tests that listen: the shared device's WAV file.
    const std::string mCapture = mFolder / "captured.wav";
};

// The shipped files are what their names promise: 16-bit mono at 44100 Hz, a click and a short chime, and the
// program's opener reads them into the mixer format sample for sample.
TEST_F(SoundFilePlayer, ShippedNotificationSoundsDecode) {
    struct cCase {
        const char* name;
        double shortest;
        double longest;
    };
    const cCase cases[] = {{"Metronome.wav", 0.030, 0.060}, {"ShareNotification.wav", 0.25, 0.35}};
    for (const cCase& c : cases) {
        const std::string path = ShippedSound(c.name);
        const cTestWavFile wav = ReadTestWavFile(path);
        ASSERT_TRUE(wav.valid) << path;
        EXPECT_EQ(wav.channels, 1) << c.name;
        EXPECT_EQ(wav.rate, 44100) << c.name;
        EXPECT_EQ(wav.bits, 16) << c.name;
        const double seconds = double(wav.data.size() / 2) / 44100.0;
        EXPECT_GE(seconds, c.shortest) << c.name;
        EXPECT_LE(seconds, c.longest) << c.name;

        nSound::cDataCache* data = nSound::GetSoundDataCache(FilePathOf(path), true);
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(data->GetChannelCount(), 2) << c.name;
        EXPECT_EQ(data->GetSamplingRate(), 44100) << c.name;
        const std::vector<int16_t> expected = MonoAsStereo(path);
        ASSERT_EQ(data->GetSampleCount(), int32_t(expected.size() / 2)) << c.name;
        std::vector<int16_t> frames(expected.size());
        int32_t delivered = 0;
        EXPECT_EQ(data->ReadFrames(frames.data(), data->GetSampleCount(), delivered, 0), 0);
        EXPECT_EQ(frames, expected) << c.name;
        EXPECT_GT(nSoundTest::Loudest(*data, 0, data->GetSampleCount()), 8000) << c.name << " is heard";
        data->Release();
    }
}

// Play returns while the sound plays; the player's stream gets every frame of it, and the player closes the stream
// only once it has played them (the WAV sink plays on the clock, so not before the chime's 0.3 s): closing it earlier
// would drop the end of the sound.
TEST_F(SoundFilePlayer, PlaysTheWholeFileAndLeavesTheDevice) {
    cScopedEnv sink("CORVANA_AUDIO_SINK", ("wav:" + mCapture).c_str());
    cSoundFilePlayer player;
    const std::string chime = ShippedSound("ShareNotification.wav");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(player.Play(FilePathOf(chime)));
    EXPECT_TRUE(player.IsPlaying()) << "0.3 s of sound cannot be over yet";
    EXPECT_EQ(nPlatform::CountPrivateWaveOuts(), 1);
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.29);
    EXPECT_EQ(nPlatform::CountPrivateWaveOuts(), 0);
    EXPECT_EQ(Captured(), MonoAsStereo(chime));
    player.Stop();
}

// A later sound cuts the one playing short and plays whole after what was written of it, on the stream that stayed
// open; a stop cuts it short too and closes the stream.
TEST_F(SoundFilePlayer, ALaterSoundOrAStopEndsTheSoundPlaying) {
    cScopedEnv sink("CORVANA_AUDIO_SINK", ("wav:" + mCapture).c_str());
    const std::string tone = WriteLongTone();
    const std::vector<int16_t> toneFrames = MonoAsStereo(tone);
    const std::string click = ShippedSound("Metronome.wav");
    const std::vector<int16_t> clickFrames = MonoAsStereo(click);
    cSoundFilePlayer player;

    ASSERT_TRUE(player.Play(FilePathOf(tone)));
    ASSERT_TRUE(WaitFor([&] { return !Captured().empty(); }));
    ASSERT_TRUE(player.Play(FilePathOf(click)));
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
    std::vector<int16_t> captured = Captured();
    ASSERT_GT(captured.size(), clickFrames.size());
    const std::vector<int16_t> head(captured.begin(), captured.end() - ptrdiff_t(clickFrames.size()));
    EXPECT_LT(head.size(), toneFrames.size()) << "the tone was cut short";
    EXPECT_TRUE(Prefixes(head, toneFrames));
    EXPECT_TRUE(std::equal(clickFrames.begin(), clickFrames.end(), captured.end() - ptrdiff_t(clickFrames.size())));

    ASSERT_TRUE(player.Play(FilePathOf(tone)));
    ASSERT_TRUE(WaitFor([&] { return !Captured().empty(); }));
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(nPlatform::CountPrivateWaveOuts(), 0);
    captured = Captured();
    EXPECT_LT(captured.size(), toneFrames.size());
    EXPECT_TRUE(Prefixes(captured, toneFrames));
}

// False, with nothing left open, for a file that no opener reads and when the stream cannot be opened, without the
// shared device's notice of a missing device; a silent sink that was asked for is a device. A file that cannot be
// played leaves the sound playing alone.
TEST_F(SoundFilePlayer, UnreadableFilesAndNoDeviceAreRefused) {
    static int notices = 0;
    nPlatform::SetNoSoundDeviceHook([](const std::string&) { ++notices; });
    const std::string text = mFolder / "text.wav";
    ASSERT_TRUE(WriteTestFile(text, "RIFF, but only in name"));
    const std::string empty = mFolder / "empty.wav";
    ASSERT_TRUE(WriteTestFile(
        empty, nSoundTest::Riff(nSoundTest::FormatChunk(1, 1, 44100, 16) + nSoundTest::Chunk("data", ""))));
    const std::string click = ShippedSound("Metronome.wav");
    struct cCase {
        std::string file;
        std::string sink;
        bool plays;
    };
    const cCase cases[] = {
        {text, "null", false},
        {empty, "null", false},
        {mFolder / "missing.wav", "null", false},
        {click, "alsa:corvana_missing", false},                 // no device
        {click, "wav:" + (mFolder / "missing/out.wav"), false}, // the file sink cannot be made
        {click, "null", true},
        {click, "alsa:null", true}, // ALSA's own null device
    };
    for (const cCase& c : cases) {
        cScopedEnv sink("CORVANA_AUDIO_SINK", c.sink.c_str());
        cSoundFilePlayer player;
        EXPECT_EQ(player.Play(FilePathOf(c.file)), c.plays) << c.file << " " << c.sink;
        if (!c.plays) {
            EXPECT_FALSE(player.IsPlaying()) << c.file << " " << c.sink;
            EXPECT_EQ(nPlatform::CountPrivateWaveOuts(), 0) << c.file << " " << c.sink;
        }
        player.Stop();
        EXPECT_EQ(nPlatform::GetWaveOutSink(), nPlatform::eWaveSink::kClosed) << c.file << " " << c.sink;
    }
    EXPECT_EQ(notices, 0);

    cScopedEnv sink("CORVANA_AUDIO_SINK", "null");
    cSoundFilePlayer player;
    ASSERT_TRUE(player.Play(FilePathOf(WriteLongTone())));
    EXPECT_FALSE(player.Play(FilePathOf(text)));
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    nPlatform::SetNoSoundDeviceHook(nullptr);
}

// Through ALSA itself, a click shorter than what the device holds before it starts: the "file" plug-in over "null"
// as the default device of an .asoundrc in the test's own home folder gets every frame of it, and the player ends by
// itself.
TEST_F(SoundFilePlayer, ThroughAlsaTheDefaultDeviceGetsTheClick) {
    cAlsaFileDevice device("!default");
    ASSERT_TRUE(device.IsReady());
    cScopedEnv alsa("CORVANA_AUDIO_SINK", "alsa");
    const std::string click = ShippedSound("Metronome.wav");
    {
        cSoundFilePlayer player;
        ASSERT_TRUE(player.Play(FilePathOf(click)));
        EXPECT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
    }
    EXPECT_EQ(device.Samples16(), MonoAsStereo(click));
}

// A notification heard while a document plays: the playback has the shared device open in its own format (48 kHz)
// and writes to it block by block while the notification (44.1 kHz) plays. The shared device is neither reopened nor
// reset: it holds every frame of the playback and nothing else, and the notification is heard whole on its own stream.
TEST_F(SoundFilePlayer, ANotificationLeavesThePlaybackAlone) {
    cScopedEnv sink("CORVANA_AUDIO_SINK", ("wav:" + mCapture).c_str());
    const nPlatform::cWaveFormat playbackFormat{48000, 2, 16};
    // 0.6 s of a ramp, twice the chime, in blocks of 20 ms.
    std::vector<int16_t> played(size_t(28800) * 2);
    for (size_t i = 0; i < played.size(); ++i) {
        played[i] = int16_t(i * 7);
    }
    constexpr size_t kBlock = 960 * 2;
    nPlatform::cWaveOut playback;
    ASSERT_EQ(playback.Open(playbackFormat), 0);
    ASSERT_EQ(playback.Write(played.data(), int32_t(kBlock * 2)), int32_t(kBlock * 2));
    const int32_t openings = nPlatform::CountWaveOutOpenings();

    cSoundFilePlayer player;
    const std::string chime = ShippedSound("ShareNotification.wav");
    ASSERT_TRUE(player.Play(FilePathOf(chime)));
    for (size_t at = kBlock; at < played.size(); at += kBlock) {
        EXPECT_EQ(playback.Write(played.data() + at, int32_t(kBlock * 2)), int32_t(kBlock * 2)) << at;
    }
    EXPECT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
    EXPECT_EQ(nPlatform::CountWaveOutOpenings(), openings);
    EXPECT_EQ(nPlatform::GetWaveOutFormat(), playbackFormat);
    playback.Close();

    const cTestWavFile heard = ReadTestWavFile(mCapture);
    EXPECT_EQ(heard.rate, 48000);
    EXPECT_EQ(heard.Samples16(), played);
    EXPECT_EQ(Captured(), MonoAsStereo(chime));
}

} // namespace
