/*
 * Tests that sound files of many kinds end up as 16-bit stereo samples at the mixer's rate, and
 * that damaged or missing ones are refused without side effects. Most tests build their input in
 * the test folder, byte by byte for WAVE and through libsndfile, FFmpeg's muxer or sox for the
 * rest, then open it and compare frame count, loudness and peaks with values worked out from the
 * input. Mixer rate, FFmpeg library folder, progress bar factory, reload hooks and the codec check
 * switch are settings outside the test objects, so a test that changes one has to mind the tests
 * after it.
 */
#include "sound/sound_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "platform/ffmpeg_library.h"
#include "platform/testing/run_program.h"
#include "sound/internal/sound_test_support.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace nSoundFilesTest {
namespace {

using namespace nSoundTest;

using nSound::cDataCache;
using nSound::cDecodedSound;

class SoundFiles : public cSoundTest {};

// Decodes bytes held in a block of exactly their size, so that any read past the end shows under the address
// sanitizer.
bool DecodeExact(cDecodedSound& decoded, const std::string& bytes) {
    // An empty input still gets a one-byte block to point at, while the size passed on stays 0.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() > 0 ? bytes.size() : 1]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    return nSound::DecodeWaveBytes(decoded, block.get(), int64_t(bytes.size()));
}

// Each case gives the bytes of one file and the frames expected after conversion to the mixer
// format. The cut files show the rule of whole frames: 400 bytes of 16-bit stereo are 100 frames,
// and 402 bytes are 100 frames too, because the last two bytes are half a frame.
TEST_F(SoundFiles, WaveReaderTakesValidFilesAndRefusesDamagedOnes) {
    const std::string tone = ToneBytes16(441, 2, 44100);
    std::string float32;
    // Ten milliseconds of mono tone at a level of 0.25, which is 8192 once scaled to 16 bits, the
    // level checked at the end.
    for (int32_t f = 0; f < 441; ++f) {
        const float value = 0.25f * std::sin(2.0f * 3.14159265f * 440.0f * f / 44100.0f);
        PutLE(float32, 0, 0);
        uint32_t bits;
        // The float's bits are copied into an integer because PutLE writes integers; a conversion
        // would write the rounded value instead.
        std::memcpy(&bits, &value, 4);
        PutLE(float32, bits, 4);
    }
    std::string extensible;
    {
        std::string body;
        // An extensible header does not name the encoding in its first field. The reader has to
        // take it from the sub-format further down, here 3 for floating point, or it would refuse
        // the file as an unknown encoding.
        PutLE(body, 0xFFFE, 2);
        PutLE(body, 1, 2);
        PutLE(body, 44100, 4);
        PutLE(body, 44100 * 4, 4);
        PutLE(body, 4, 2);
        PutLE(body, 32, 2);
        PutLE(body, 22, 2); // extension size
        PutLE(body, 32, 2); // valid bits
        PutLE(body, 4, 4);  // channel mask
        PutLE(body, 3, 2);  // sub-format: IEEE float
        // The explicit length keeps the zero bytes, at which a plain C string would end. The 14
        // bytes complete the announced extension: 2 for the valid bits, 4 for the channel mask, 2
        // for the sub-format and these 14 make 22.
        body += std::string("\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14);
        extensible = Riff(Chunk("fmt ", body) + Chunk("data", float32));
    }
    std::string mono8;
    for (int32_t f = 0; f < 2205; ++f) {
        // Unsigned 8-bit samples have their silence at 128. A swing of 64 out of 128 is half of
        // full scale, so this tone comes out at 64 * 256 = 16384 and not at 8192 like the others.
        mono8.push_back(char(uint8_t(128 + int(64 * std::sin(2.0 * M_PI * 440.0 * f / 22050.0)))));
    }
    std::string pcm24;
    for (int32_t f = 0; f < 441; ++f) {
        // 2097152 is a quarter of the 24-bit full scale of 8388608. The cast to unsigned keeps the
        // two's complement bits, so the low three bytes are right for negative samples as well,
        // and each value is written twice, once per channel.
        const int32_t value = int32_t(2097152.0 * std::sin(2.0 * M_PI * 440.0 * f / 44100.0));
        PutLE(pcm24, uint32_t(value), 3);
        PutLE(pcm24, uint32_t(value), 3);
    }
    const std::string format = FormatChunk(1, 2, 44100, 16);

    struct cCase {
        const char* name;
        std::string bytes;
        bool decoded;
        int32_t frames; // in the mixer format at 44100
    };
    // The offsets count header bytes: 12 for RIFF and WAVE, 24 for a 16-byte format chunk with its
    // own header and 8 for the data header, 44 in all. A declared RIFF size of 4 + 24 + 8 + 400
    // therefore leaves 400 bytes of samples, 100 frames. The two huge chunks guard the walk's
    // arithmetic: in 32 bits, 0xFFFFFFF8 plus the 8 header bytes would wrap to 0 and the walk
    // would stand still.
    const cCase cases[] = {
        {"stereo 16-bit", SimpleWave(441, 2, 44100), true, 441},
        {"mono 8-bit at 22050", Riff(FormatChunk(1, 1, 22050, 8) + Chunk("data", mono8)), true, 4410},
        {"24-bit", Riff(FormatChunk(1, 2, 44100, 24) + Chunk("data", pcm24)), true, 441},
        {"32-bit float", Riff(FormatChunk(3, 1, 44100, 32) + Chunk("data", float32)), true, 441},
        {"extensible float", extensible, true, 441},
        {"a chunk before the format, odd-sized", Riff(Chunk("LIST", "abc") + format + Chunk("data", tone)), true, 441},
        {"an 18-byte format", Riff(FormatChunk(1, 2, 44100, 16, 18) + Chunk("data", tone)), true, 441},
        {"truncated in the data", SimpleWave(441, 2, 44100).substr(0, 44 + 400), true, 100},
        {"truncated in the middle of a frame", SimpleWave(441, 2, 44100).substr(0, 44 + 402), true, 100},
        {"RIFF size larger than the file", Riff(format + Chunk("data", tone), 100000), true, 441},
        {"data size larger than the file", Riff(format + Chunk("data", tone.substr(0, 400), 1000000)), true, 100},
        {"data size past the RIFF size", Riff(format + Chunk("data", tone), 4 + 24 + 8 + 400), true, 100},
        {"empty data, then data", Riff(format + Chunk("data", "") + Chunk("data", tone)), true, 441},
        {"format after the data", Riff(Chunk("data", tone) + format), false, 0},
        {"no data", Riff(format), false, 0},
        {"no format", Riff(Chunk("data", tone)), false, 0},
        {"a format of 12 bytes", Riff(Chunk("fmt ", std::string(12, '\1')) + Chunk("data", tone)), false, 0},
        {"a format cut by the end of the file", Riff(format).substr(0, 12 + 8 + 10), false, 0},
        {"a sampling rate of 0", Riff(FormatChunk(1, 2, 0, 16) + Chunk("data", tone)), false, 0},
        {"no channel", Riff(FormatChunk(1, 0, 44100, 16) + Chunk("data", tone)), false, 0},
        {"12-bit samples in 16-bit containers", Riff(FormatChunk(1, 2, 44100, 12) + Chunk("data", tone)), true, 441},
        {"0 bits", Riff(FormatChunk(1, 2, 44100, 0) + Chunk("data", tone)), false, 0},
        {"an encoding not read here", Riff(FormatChunk(6, 2, 44100, 8) + Chunk("data", tone)), false, 0},
        {"a chunk of 4 GiB", Riff(format + Chunk("junk", "", 0xFFFFFFFF) + Chunk("data", tone)), false, 0},
        {"a chunk of 4 GiB - 8", Riff(format + Chunk("junk", "", 0xFFFFFFF8) + Chunk("data", tone)), false, 0},
        {"not RIFF", "RIFX" + SimpleWave(441, 2, 44100).substr(4), false, 0},
        {"not WAVE", SimpleWave(441, 2, 44100).replace(8, 4, "AVI "), false, 0},
        {"only the header", SimpleWave(441, 2, 44100).substr(0, 12), false, 0},
        {"shorter than a header", "RIFF", false, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cDecodedSound decoded;
        ASSERT_EQ(DecodeExact(decoded, c.bytes), c.decoded);
        if (!c.decoded) {
            // A refused file has to leave a fresh object without a buffer, so a caller cannot
            // mistake a partial result for sound.
            EXPECT_EQ(decoded.data, nullptr);
            continue;
        }
        EXPECT_EQ(decoded.channelCount, 2);
        EXPECT_EQ(decoded.bitsPerChannel, 16);
        EXPECT_EQ(decoded.samplingRate, 44100);
        EXPECT_EQ(decoded.frameCount, c.frames);
        // Two channels of two bytes make four bytes a frame, with nothing left over at the end
        // even for the files cut inside a frame.
        EXPECT_EQ(decoded.byteSize, c.frames * 4);
        // The tone is there at its level (a quarter of full scale, the 8-bit one at half of that).
        int32_t loudest = 0;
        // The loop runs over single samples, two to a frame. They are widened before abs because
        // -32768 has no positive counterpart in 16 bits.
        for (int32_t i = 0; i < decoded.frameCount * 2; ++i) {
            int16_t sample;
            std::memcpy(&sample, decoded.data + i * 2, 2);
            loudest = std::max(loudest, std::abs(int32_t(sample)));
        }
        // The case's name selects the expected level. Only the 8-bit case contains the text
        // "8-bit", so a new or renamed case with that text would be measured against 16384.
        EXPECT_NEAR(loudest, std::string(c.name).find("8-bit") != std::string::npos ? 16384 : 8192, 200);
    }
}

// The target format comes from the mixer's current rate and not from the file: one second of mono
// at 44100 becomes 48000 stereo frames as part of decoding.
TEST_F(SoundFiles, DecodedSoundConvertsToTheMixerRate) {
    nSound::SetMixerSamplingRate(48000);
    cDecodedSound decoded;
    ASSERT_TRUE(DecodeExact(decoded, SimpleWave(44100, 1, 44100)));
    EXPECT_EQ(decoded.samplingRate, 48000);
    EXPECT_EQ(decoded.channelCount, 2);
    EXPECT_EQ(decoded.frameCount, 48000);
    // Back to 22050 mono 8-bit and to the same format again.
    ASSERT_TRUE(decoded.ConvertPCM(22050, 1, 8));
    // One second at 22050 is 22050 frames, and with one channel of one byte the byte size is the
    // same number.
    EXPECT_EQ(decoded.frameCount, 22050);
    EXPECT_EQ(decoded.byteSize, 22050);
    // Converting to the format the buffer already has counts as success, since the result asked
    // for is there.
    EXPECT_TRUE(decoded.ConvertPCM(22050, 1, 8));
    // A rate of 0 is refused and the buffer stays.
    EXPECT_FALSE(decoded.ConvertPCM(0, 2, 16));
    EXPECT_EQ(decoded.frameCount, 22050);
}

// Writes a tone through libsndfile in one of its formats; false when the library cannot write it here.
bool WriteWithSoundFileLibrary(const cFilePath& path, int format, int32_t frames, int32_t channels, int32_t rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // Asking first tells apart a format this build of libsndfile lacks from one it can write; both
    // ways the caller gets false and decides what that means.
    if (!sf_format_check(&info)) {
        return false;
    }
    SNDFILE* file = sf_open(path.GetNarrowText(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const std::string bytes = ToneBytes16(frames, channels, rate);
    // sf_writef_short counts frames, not samples, so the returned count compares directly with the
    // frames asked for in mono and stereo alike.
    const sf_count_t written = sf_writef_short(file, reinterpret_cast<const short*>(bytes.data()), sf_count_t(frames));
    sf_close(file);
    return written == frames;
}

void WriteFile(const cFilePath& path, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the whole content is on
    // disk when the function returns. An existing file is replaced, which the reload tests use to
    // change a file under loaded data. Binary mode keeps the bytes unchanged on every platform.
    std::ofstream(path.GetNarrowText(), std::ios::binary) << bytes;
}

// Each file goes through GetSoundDataCache, the entry that tries the openers in turn, and has to
// arrive in the same mixer format whatever its own rate and channel count. The WAVE without an
// extension shows that the content is enough to recognise a file.
TEST_F(SoundFiles, OpenersReadEveryKindOfSoundFileIntoMixerData) {
    struct cCase {
        const char* name;
        const char* file;
        int format; // libsndfile's format; 0 for a WAV written here
        int32_t frames, channels, rate;
    };
    const cCase cases[] = {
        {"WAV", "tone.wav", 0, 22050, 2, 44100},
        {"WAV at 22050 mono", "tone22.wav", 0, 11025, 1, 22050},
        {"AIFF", "tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 2, 44100},
        {"FLAC at 48000", "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 24000, 1, 48000},
        {"Ogg Vorbis", "tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 44100},
        {"a WAV without an extension", "tone", 0, 4410, 2, 44100},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const cFilePath path = PathIn(c.file);
        if (c.format == 0) {
            WriteFile(path, SimpleWave(c.frames, c.channels, c.rate));
        } else if (!WriteWithSoundFileLibrary(path, c.format, c.frames, c.channels, c.rate)) {
            // A fixture that cannot be written fails the test but does not end it, so the
            // remaining formats are still checked.
            ADD_FAILURE() << "libsndfile cannot write the fixture";
            continue;
        }
        // The length is scaled to the mixer's rate: 24000 frames at 48000 give 24000 * 44100 /
        // 48000 = 22050. The product is formed in 64 bits because it would overflow 32 from 48696
        // frames on.
        const int32_t expected = int32_t(int64_t(c.frames) * 44100 / c.rate);
        cDataCache* data = nSound::GetSoundDataCache(path, false);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetChannelCount(), 2);
        EXPECT_EQ(data->GetBitsPerChannel(), 16);
        EXPECT_EQ(data->GetSamplingRate(), 44100);
        EXPECT_EQ(data->GetPath(), path);
        // Compressed formats may add encoder delay and padding.
        const bool lossy = c.format != 0 && (c.format & SF_FORMAT_SUBMASK) >= SF_FORMAT_VORBIS;
        // Only the Vorbis file gets a tolerance. FLAC is compressed too, but its subtype here is
        // PCM_16 and it restores the samples exactly, so its length has to match to the frame.
        EXPECT_NEAR(data->GetSampleCount(), expected, lossy ? 4096 : 0);
        // The measurement starts a quarter into the sound, away from the padding and settling a
        // lossy encoder may leave at the start.
        EXPECT_NEAR(Loudest(*data, expected / 4, expected / 2), 8192, lossy ? 1200 : 16);
        EXPECT_GT(data->GetPeaksLeft().Count(), 0);
        // GetSoundDataCache hands over one reference, which each test has to give back.
        data->Release();
    }
}

// Samples of `bits` bits (8 unsigned, 16 or 24 signed, 32 float), `channels` interleaved: a tone whose level rises
// from silence, with noise in its second half.
std::string VariedSamples(int32_t frames, int32_t channels, int32_t bits, uint32_t seed) {
    std::string out;
    for (int32_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < channels; ++c) {
            // A linear congruential generator that relies on unsigned wrap-around, so the same
            // seed gives the same file on each run. It steps for every sample, even while the
            // noise is off. The upper 16 bits are used because the low bits of such a generator
            // repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            const double noise = f > frames / 2 ? double(int32_t(seed >> 16) - 32768) / 32768.0 : 0.0;
            // Tone and noise together stay below 0.45 + 0.4 = 0.85, so no format clips. The factor
            // c + 1 gives the second channel twice the frequency of the first, so swapped or
            // merged channels would show in a comparison.
            const double value = 0.45 * double(f) / frames * std::sin(0.031 * f * (c + 1)) + 0.4 * noise;
            // 8-bit samples are unsigned around 128; the limit of 0.85 keeps them between 21 and
            // 235.
            if (bits == 8) {
                PutLE(out, uint32_t(128 + int32_t(value * 127.0)), 1);
            } else if (bits == 32) {
                const float sample = float(value);
                uint32_t word;
                std::memcpy(&word, &sample, 4);
                PutLE(out, word, 4);
            } else {
                // The scale is the largest positive value of the depth, 32767 for 16 bits and
                // 8388607 for 24. Going through a signed integer keeps negative samples in two's
                // complement, of which the low bytes are written.
                PutLE(out, uint32_t(int32_t(value * double((1 << (bits - 1)) - 1))), bits / 8);
            }
        }
    }
    return out;
}

// Both channels' peaks, one after the other.
std::vector<int8_t> PeaksOf(const cDataCache& data) {
    std::vector<int8_t> peaks;
    for (const nSound::cPeakArray* side : {&data.GetPeaksLeft(), &data.GetPeaksRight()}) {
        for (int32_t i = 0; i < side->Count(); ++i) {
            peaks.push_back((*side)[i]);
        }
    }
    return peaks;
}

// WAV files of 16-bit samples have their first packet checked for a compressed stream, not FFmpeg's 32: the samples,
// their peaks and their mix are the same as with the full check, in every sample format and with chunks around the
// samples. All but one of the files are longer than the 32 packets.
TEST_F(SoundFiles, WaveFilesReadTheSameWithTheShortCodecCheck) {
    struct cCase {
        const char* name;
        int encoding, channels, bits;
        uint32_t rate;
        int32_t frames;
        int32_t cutBytes;  // bytes dropped from the end of the samples (a part frame)
        bool chunksAround; // a LIST chunk before and after the samples
    };
    const cCase cases[] = {
        {"16-bit stereo", 1, 2, 16, 44100, 90000, 0, false},
        {"16-bit stereo, chunks around, a part frame", 1, 2, 16, 44100, 70001, 3, true},
        {"16-bit mono at 48000", 1, 1, 16, 48000, 100000, 0, false},
        {"16-bit stereo, shorter than a packet", 1, 2, 16, 44100, 700, 0, true},
        {"8-bit stereo at 22050", 1, 2, 8, 22050, 80000, 0, false},
        {"24-bit stereo", 1, 2, 24, 44100, 60000, 0, true},
        {"float mono at 32000", 3, 1, 32, 32000, 50000, 0, false},
    };
    // Index 0 holds the caches opened with the short check and index 1 those with the full one, in
    // the same file order. They stay open after the loop because the mix at the end needs all of
    // them together.
    std::vector<std::vector<cDataCache*>> opened(2);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string samples = VariedSamples(c.frames, c.channels, c.bits, uint32_t(c.frames));
        // For the case with a part frame, 70001 frames of 4 bytes less 3 leave 280001 bytes: 70000
        // whole frames and one stray byte. The data chunk then also has an odd size with another
        // chunk behind it.
        samples.resize(samples.size() - size_t(c.cutBytes));
        // The length of 10 keeps the zero bytes: four for the size of the entry and six for
        // "tests" with its terminator, which matches the 6 stored in that size.
        const std::string list = Chunk("LIST", "INFOISFT" + std::string("\x06\0\0\0tests\0", 10));
        const std::string chunks = FormatChunk(c.encoding, c.channels, c.rate, c.bits) + (c.chunksAround ? list : "") +
                                   Chunk("data", samples) + (c.chunksAround ? list : "");
        const cFilePath path = PathIn(std::string(c.name) + ".wav");
        WriteFile(path, Riff(chunks));
        for (int full = 0; full < 2; ++full) {
            nSound::nSoundFilesTesting::SetFullWaveCodecProbe(full != 0);
            // The opener is called directly and not through GetSoundDataCache, which would share
            // the data loaded on the first pass and so compare it with itself.
            opened[size_t(full)].push_back(nSound::OpenSoundWithMediaLibrary(path));
        }
        // The switch goes back before the first ASSERT, which may leave the test and would
        // otherwise pass the full check on to later tests.
        nSound::nSoundFilesTesting::SetFullWaveCodecProbe(false);
        cDataCache* ours = opened[0].back();
        cDataCache* full = opened[1].back();
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(full, nullptr);
        ASSERT_EQ(ours->GetSampleCount(), full->GetSampleCount());
        // The 64 frames of slack allow for a few frames missing at the end after a rate
        // conversion; the comparison between the two ways above is exact.
        EXPECT_GT(ours->GetSampleCount(), int64_t(c.frames) * 44100 / c.rate - 64);
        const int32_t count = ours->GetSampleCount();
        std::vector<int16_t> a(size_t(count) * 2), b(size_t(count) * 2);
        int32_t delivered = 0;
        ours->ReadFrames(a.data(), count, delivered, 0);
        full->ReadFrames(b.data(), count, delivered, 0);
        EXPECT_TRUE(a == b);
        // Two silent results would also be equal, so the data has to contain real sound for the
        // comparison to mean something.
        EXPECT_GT(Loudest(*ours, 0, count), 4000);
        EXPECT_TRUE(PeaksOf(*ours) == PeaksOf(*full));
    }
    // The mix of all the files, in the audio output's blocks.
    std::vector<std::vector<int16_t>> mixes(2);
    for (size_t way = 0; way < 2; ++way) {
        nSound::cTrackMixer mixer;
        for (cDataCache* data : opened[way]) {
            mixer.AddTrack(new nSound::cTrackSimple(data));
        }
        std::vector<int16_t> block(2048);
        // 98 blocks of 1024 frames cover the first 100352 frames of the mix. The shorter files end
        // within that stretch, so the mix is also compared where tracks run out.
        for (int32_t first = 0; first < 100000; first += 1024) {
            int32_t delivered = 0;
            mixer.ReadFrames(block.data(), 1024, delivered, first);
            mixes[way].insert(mixes[way].end(), block.begin(), block.end());
        }
    }
    EXPECT_TRUE(mixes[0] == mixes[1]);
}

// Writes an AVI movie of tiny raw video frames and 16-bit stereo PCM sound, packets interleaved, through FFmpeg's
// muxer (no encoder needed); false when it cannot be written.
bool WriteMovie(const cFilePath& path, int32_t frames, int32_t rate) {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "avi", path.GetNarrowText()) < 0 || output == nullptr) {
        return false;
    }
    AVStream* video = avformat_new_stream(output, nullptr);
    AVStream* audio = avformat_new_stream(output, nullptr);
    // With no encoder to fill them in, the stream parameters are set by hand. Raw video and PCM
    // need none, since their packets are the plain bytes of pixels and samples.
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    video->codecpar->format = AV_PIX_FMT_RGB24;
    video->codecpar->width = 8;
    video->codecpar->height = 8;
    video->time_base = AVRational{1, 10};
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->codecpar->sample_rate = rate;
    av_channel_layout_default(&audio->codecpar->ch_layout, 2);
    audio->codecpar->bits_per_coded_sample = 16;
    // Two channels of 16 bits are 4 bytes a frame, the unit in which the packet sizes below are
    // counted.
    audio->codecpar->block_align = 4;
    audio->time_base = AVRational{1, rate};
    // The header is written only when the file could be opened. From here on a failure stays in
    // ok, which ends the loop and skips the trailer but still reaches the cleanup.
    bool ok = avio_open(&output->pb, path.GetNarrowText(), AVIO_FLAG_WRITE) >= 0 &&
              avformat_write_header(output, nullptr) >= 0;
    const std::string sound = ToneBytes16(frames, 2, rate);
    const std::string picture(8 * 8 * 3, '\x40');
    AVPacket* packet = av_packet_alloc();
    // One block of sound lasts as long as one picture, a tenth of a second. At 48000 that is 4800
    // frames, so 24000 frames make five pairs of packets.
    const int32_t block = rate / 10;
    for (int32_t i = 0; ok && i * block < frames; ++i) {
        // av_interleaved_write_frame takes over the packet's data and leaves the packet blank, so
        // one AVPacket serves the whole loop but needs a new buffer before each write.
        av_new_packet(packet, int(picture.size()));
        std::memcpy(packet->data, picture.data(), picture.size());
        packet->stream_index = video->index;
        // avformat_write_header may replace a stream's time base with one the container prefers,
        // so the times are converted to the current one and not written as plain counters.
        packet->pts = packet->dts = av_rescale_q(i, AVRational{1, 10}, video->time_base);
        packet->flags |= AV_PKT_FLAG_KEY;
        ok = av_interleaved_write_frame(output, packet) >= 0;
        // The last block may be shorter; without the limit the copy would read past the end of the
        // tone.
        const int32_t n = std::min(block, frames - i * block);
        av_new_packet(packet, n * 4);
        std::memcpy(packet->data, sound.data() + size_t(i) * block * 4, size_t(n) * 4);
        packet->stream_index = audio->index;
        packet->pts = packet->dts = av_rescale_q(int64_t(i) * block, AVRational{1, rate}, audio->time_base);
        packet->duration = n;
        ok = ok && av_interleaved_write_frame(output, packet) >= 0;
    }
    av_packet_free(&packet);
    // The trailer completes the container, so a failure here makes the whole file count as not
    // written.
    ok = ok && av_write_trailer(output) >= 0;
    // avformat_free_context does not close a file the caller opened, so the file is closed first,
    // on failure as well.
    avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

TEST_F(SoundFiles, TheSoundOfAMovieOpens) {
    const cFilePath path = PathIn("clip.avi");
    ASSERT_TRUE(WriteMovie(path, 24000, 48000));
    cDataCache* data = nSound::GetSoundDataCache(path, false);
    ASSERT_NE(data, nullptr);
    // Half a second of sound: 24000 frames at 48000 become 22050 at 44100.
    EXPECT_EQ(data->GetSampleCount(), 22050);
    EXPECT_NEAR(Loudest(*data, 5000, 10000), 8192, 16);
    data->Release();
}

// A progress bar that asks to stop once the file has streamed past a number of frames.
struct cStoppingProgress : nBase::nUserInteraction::cProgressBarDefault {
    // The limit and the counter are static because the factory creates the object itself and the
    // test never gets hold of it.
    static int32_t stopAfter;
    static int32_t made;
    // Returning true is the request to stop; the position is compared as a number of frames.
    bool SetPosition(int32_t position) override { return position > stopAfter; }
    static nBase::nUserInteraction::cProgressBarInterface* Make() {
        ++made;
        return new cStoppingProgress;
    }
};
int32_t cStoppingProgress::stopAfter = 0;
int32_t cStoppingProgress::made = 0;

TEST_F(SoundFiles, StoppingTheStreamKeepsTheFramesReceived) {
    const cFilePath path = PathIn("long.flac");
    ASSERT_TRUE(WriteWithSoundFileLibrary(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 441000, 2, 44100));
    // The file holds ten seconds and the stop is asked for after the first. Frames that arrived
    // before the request took effect are kept, so the result is expected above 44100 but below
    // half of the file.
    cStoppingProgress::stopAfter = 44100;
    cStoppingProgress::made = 0;
    nBase::nUserInteraction::SetProgressBarFactory(&cStoppingProgress::Make);
    cDataCache* data = nSound::GetSoundDataCache(path, false);
    // The factory is removed right after the opening and before any check can leave the test, so
    // no later test is stopped by it.
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    EXPECT_EQ(cStoppingProgress::made, 1);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->GetSampleCount(), 44100);
    EXPECT_LT(data->GetSampleCount(), 441000 / 2);
    // The peaks have to match the shortened sound and not the length of the file: 2048 of them for
    // every 44100 frames, rounded down.
    EXPECT_EQ(data->GetPeaksLeft().Count(), int32_t(int64_t(data->GetSampleCount()) * 2048 / 44100));
    data->Release();
}

TEST_F(SoundFiles, BuiltInDecodersReadWaveAndAiffWithoutTheMediaLibrary) {
    const cFilePath wave = PathIn("tone.wav");
    const cFilePath aiff = PathIn("tone.aif");
    WriteFile(wave, SimpleWave(4410, 2, 22050));
    ASSERT_TRUE(WriteWithSoundFileLibrary(aiff, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 4410, 1, 22050));
    for (const cFilePath& path : {wave, aiff}) {
        // Creating cDataMemory directly goes past the FFmpeg opener, so only the built-in decoders
        // can have read the file.
        auto* memory = new nSound::cDataMemory(path);
        EXPECT_EQ(memory->GetChannelCount(), 2);
        EXPECT_EQ(memory->GetChannelTypes(), nSound::kChannelLayoutStereo);
        EXPECT_EQ(memory->GetSampleCount(), 8820);
        // 4410 frames at 22050 become 8820 at the mixer's rate, and 8820 * 2048 / 44100 = 409.6 is
        // rounded down to 409 peaks.
        EXPECT_EQ(memory->GetPeaksLeft().Count(), 409);
        EXPECT_NEAR(Loudest(*memory, 0, 8820), 8192, 16);
        EXPECT_FALSE(memory->Reload());
        nSound::cData::Release(memory);
    }
    auto* missing = new nSound::cDataMemory(PathIn("missing.wav"));
    // A constructor cannot return an error, so the failure shows in the channel count of 0, and
    // calling LoadFile again gives the code.
    EXPECT_EQ(missing->LoadFile(), FourCC("osim"));
    EXPECT_EQ(missing->GetChannelCount(), 0);
    missing->Release();
}

// When FFmpeg's libraries cannot be loaded, what only FFmpeg reads (the sound of a movie) and what needs its rate
// conversion fail; a WAVE file already in the mixer format still opens.
TEST_F(SoundFiles, WithoutFFmpegOnlyWhatNeedsItFails) {
    const cFilePath movie = PathIn("clip.avi");
    ASSERT_TRUE(WriteMovie(movie, 24000, 48000));
    const int32_t mixerRate = nSound::GetMixerSamplingRate();
    const cFilePath mixerWave = PathIn("mixer.wav");
    const cFilePath otherWave = PathIn("other.wav");
    WriteFile(mixerWave, SimpleWave(4410, 2, mixerRate));
    // Half the mixer's rate makes a conversion necessary, which is the only difference in kind
    // from the file above.
    WriteFile(otherWave, SimpleWave(4410, 2, mixerRate / 2));

    // The three files are opened with forced set, so data that is already loaded cannot stand in
    // for a real opening.
    nPlatform::nFFmpegTesting::SetLibraryFolder("/nonexistent/ffmpeg");
    cDataCache* fromMovie = nSound::GetSoundDataCache(movie, true);
    cDataCache* atMixerRate = nSound::GetSoundDataCache(mixerWave, true);
    cDataCache* atOtherRate = nSound::GetSoundDataCache(otherWave, true);
    std::string error;
    EXPECT_EQ(nPlatform::LoadFFmpeg(&error), nullptr);
    // The folder is changed back before the checks, because a failed ASSERT would otherwise leave
    // the following tests without FFmpeg.
    nPlatform::nFFmpegTesting::SetLibraryFolder("");

    EXPECT_NE(error.find("libavutil.so."), std::string::npos) << error;
    EXPECT_EQ(fromMovie, nullptr);
    EXPECT_EQ(atOtherRate, nullptr);
    ASSERT_NE(atMixerRate, nullptr);
    EXPECT_EQ(atMixerRate->GetSampleCount(), 4410);
    atMixerRate->Release();

    // With the libraries back the movie opens.
    cDataCache* again = nSound::GetSoundDataCache(movie, true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetSampleCount(), 22050);
    again->Release();
}

TEST_F(SoundFiles, MemoryDataReadsSilenceOutsideAndReportsTheFramesCopied) {
    const cFilePath path = PathIn("ramp.wav");
    std::string ramp;
    for (int32_t f = 0; f < 100; ++f) {
        // The left channel counts up from 1 and the right one down from -1, so each frame tells
        // its own position and none of them looks like silence.
        PutLE(ramp, uint32_t(f + 1), 2);
        PutLE(ramp, uint32_t(-(f + 1)), 2);
    }
    WriteFile(path, Riff(FormatChunk(1, 2, 44100, 16) + Chunk("data", ramp)));
    auto* memory = new nSound::cDataMemory(path);
    ASSERT_EQ(memory->GetSampleCount(), 100);
    struct cCase {
        int32_t first, count;
        int32_t delivered;
        int32_t dataAt; // buffer frame of the first data frame, -1 for none
        int32_t dataFrames;
    };
    // A read may start before the data or run past it. From -5, ten frames are five of silence and
    // then data frames 0 to 4, with 5 delivered; from -2, 104 frames have two silent ones at
    // either end and 100 delivered.
    const cCase cases[] = {{10, 20, 20, 0, 20}, {-5, 10, 5, 5, 5},   {-30, 10, 0, -1, 0},
                           {95, 10, 5, 0, 5},   {200, 10, 0, -1, 0}, {-2, 104, 100, 2, 100}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.first);
        // The buffer starts with a value that is neither silence nor part of the ramp, so a frame
        // ReadFrames leaves unwritten is noticed.
        std::vector<int16_t> buffer(size_t(c.count) * 2, 0x5555);
        int32_t delivered = -1;
        // Reading wholly outside the data is not an error: the result is still 0 and only the
        // delivered count says that nothing was there.
        EXPECT_EQ(memory->ReadFrames(buffer.data(), c.count, delivered, c.first), 0);
        EXPECT_EQ(delivered, c.delivered);
        for (int32_t f = 0; f < c.count; ++f) {
            const bool inData = c.dataAt >= 0 && f >= c.dataAt && f < c.dataAt + c.dataFrames;
            // The data frame behind buffer frame f, plus 1 for the ramp's start. Reading from 95,
            // buffer frame 0 expects 96; reading from -5, buffer frame 5 expects 0 + 5 - 5 + 1 =
            // 1.
            const int32_t expected = inData ? std::max(c.first, 0) + f - c.dataAt + 1 : 0;
            ASSERT_EQ(buffer[size_t(f) * 2], expected) << "frame " << f;
        }
    }
    memory->Release();
}

TEST_F(SoundFiles, OpeningSharesLoadedDataUnlessForced) {
    const cFilePath path = PathIn("shared.wav");
    WriteFile(path, SimpleWave(4410, 2, 44100));
    cDataCache* first = nSound::GetSoundDataCache(path, false);
    ASSERT_NE(first, nullptr);
    cDataCache* second = nSound::GetSoundDataCache(path, false);
    EXPECT_EQ(second, first);
    // The second opening adds a reference to the same object, so each caller releases once.
    EXPECT_EQ(first->GetReferenceCount(), 2);
    cDataCache* forced = nSound::GetSoundDataCache(path, true);
    ASSERT_NE(forced, nullptr);
    EXPECT_NE(forced, first);
    // A forced opening makes a separate object for the same path, yet looking the path up still
    // gives the one loaded first.
    EXPECT_EQ(nSound::FindSoundDataCache(path), first);
    forced->Release();
    second->Release();
    first->Release();
}

TEST_F(SoundFiles, FilesNoOpenerReadsGiveNothing) {
    const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    struct cCase {
        const char* name;
        std::string bytes;
    };
    // The length for the picture comes from sizeof, as its bytes contain zeros; the 1 taken off is
    // the literal's terminator. The other files have a sound's extension but no usable content, so
    // each opener has to refuse them by what is inside.
    const cCase cases[] = {
        {"picture.png", std::string(kPng, sizeof kPng - 1)},
        {"zero-rate.wav", Riff(FormatChunk(1, 2, 0, 16) + Chunk("data", ToneBytes16(100, 2, 44100)))},
        {"empty.wav", ""},
        {"text.wav", "not a sound at all"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(PathIn(c.name), c.bytes);
        EXPECT_EQ(nSound::GetSoundDataCache(PathIn(c.name), false), nullptr);
    }
    EXPECT_EQ(nSound::GetSoundDataCache(PathIn("missing.wav"), false), nullptr);
    EXPECT_EQ(nSound::GetSoundDataCache(cFilePath(MultiByteToWString(mFolder.Path().c_str(), 1)), false), nullptr)
        << "a folder";
}

TEST_F(SoundFiles, ExcludedExtensions) {
    struct cCase {
        const char* name;
        bool excluded;
    };
    // The comparison is with the whole extension of the last path component: "hh" does not match
    // "h", and the dot in the folder name "a.png" does not count.
    const cCase cases[] = {{"/a/b.png", true},  {"/a/b.PNG", true},  {"/a/b.Txt", true},  {"/a/b.h", true},
                           {"/a/b.wav", false}, {"/a/b.mov", false}, {"/a/noext", false}, {"/a.png/b", false},
                           {"/a/b.hh", false},  {"/a/b.", false}};
    for (const cCase& c : cases) {
        EXPECT_EQ(nSound::IsExcludedFromMediaLibrary(cFilePath(MultiByteToWString(c.name, 1))), c.excluded) << c.name;
    }
}

TEST_F(SoundFiles, SoxMadeFilesOpen) {
    if (RunProgram({"sox", "--version"}) != 0) {
        GTEST_SKIP() << "sox is not installed";
    }
    struct cCase {
        const char* file;
        std::vector<std::string> options; // output options before the file name
    };
    const cCase cases[] = {
        {"sox8.wav", {"-r", "22050", "-c", "1", "-b", "8", "-e", "unsigned-integer"}},
        {"sox.au", {"-r", "8000", "-c", "1", "-b", "16"}},
        {"sox.flac", {"-r", "48000", "-c", "2", "-b", "24"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> arguments = {"sox", "-n"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // One second of a sine at a quarter of full scale, so every file should give 44100 frames
        // at a level of 8192 whatever rate, depth and channel count it was written with.
        arguments.insert(arguments.end(), {mFolder / c.file, "synth", "1", "sine", "440", "vol", "0.25"});
        ASSERT_EQ(RunProgram(arguments), 0);
        cDataCache* data = nSound::GetSoundDataCache(PathIn(c.file), false);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetSampleCount(), 44100);
        // sox dithers when it writes 8 bits.
        EXPECT_NEAR(Loudest(*data, 10000, 20000), 8192, std::string(c.file) == "sox8.wav" ? 600 : 64);
        data->Release();
    }
}

TEST_F(SoundFiles, ReloadReadsTheFileAgain) {
    const cFilePath path = PathIn("changing.wav");
    WriteFile(path, SimpleWave(4410, 2, 44100));
    cDataCache* data = nSound::GetSoundDataCache(path, false);
    ASSERT_NE(data, nullptr);
    // Forcing gives a second cache on the same path, so the test can show that reloading by path
    // reaches all the data of that path and not just the first found.
    cDataCache* other = nSound::GetSoundDataCache(PathIn("changing.wav"), true);
    WriteFile(path, SimpleWave(8820, 1, 22050));
    nSound::ReloadSoundDataWithPath(path);
    // The new content has another rate, length and channel count: 8820 frames at 22050 become
    // 17640, and 17640 * 2048 / 44100 = 819.2 gives 819 peaks.
    EXPECT_EQ(data->GetSampleCount(), 17640);
    EXPECT_EQ(other->GetSampleCount(), 17640);
    EXPECT_EQ(data->GetPeaksLeft().Count(), 819);
    EXPECT_NEAR(Loudest(*data, 0, 17640), 8192, 16);
    // Moving to a file that cannot be read fails and leaves the old path in place.
    EXPECT_FALSE(data->Relocate(PathIn("nothing.wav")));
    EXPECT_EQ(data->GetPath(), path);
    std::remove(path.GetNarrowText());
    EXPECT_FALSE(data->Reload());
    EXPECT_EQ(data->GetSampleCount(), 17640) << "a failed reload changes nothing";
    EXPECT_FALSE(nSound::ReloadAllSoundData());
    other->Release();
    data->Release();
}

TEST_F(SoundFiles, ReadsOnAnotherThreadSeeEitherContentWhileTheDataReloads) {
    // Two files of one constant sample each; the data reloads from one and then the other while a second thread
    // (the audio thread's part) reads: every read sees one whole content, never a store that is being replaced.
    auto constant = [](int16_t value, int32_t frames) {
        std::string bytes;
        for (int32_t i = 0; i < frames * 2; ++i) {
            PutLE(bytes, uint16_t(value), 2);
        }
        return Riff(FormatChunk(1, 2, 44100, 16) + Chunk("data", bytes));
    };
    const cFilePath path = PathIn("flip.wav");
    WriteFile(path, constant(1000, 20000));
    cDataCache* data = nSound::GetSoundDataCache(path, false);
    ASSERT_NE(data, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int32_t> mixed{0};
    std::thread reader([&] {
        std::vector<int16_t> frames(2 * 4096);
        while (!done.load()) {
            int32_t delivered = 0;
            // Frames 8000 to 12095 lie well inside the 20000 of either file, so a read holds no
            // silence from beyond the end that would count as mixed content.
            data->ReadFrames(frames.data(), 4096, delivered, 8000);
            for (int16_t sample : frames) {
                if (sample != frames[0]) {
                    ++mixed;
                    // One differing sample is enough, so the counter gives the number of bad reads
                    // and not of bad samples.
                    break;
                }
            }
        }
    });
    // Starting with 2000 makes the first reload a real change, and the values alternate from
    // there. Writing and reloading happen in turn on this thread, so a reload finds a finished
    // file.
    for (int32_t i = 0; i < 20; ++i) {
        WriteFile(path, constant(i % 2 == 0 ? 2000 : 1000, 20000));
        nSound::ReloadSoundDataWithPath(path);
    }
    done = true;
    // The reader has to be finished before the data is released, as it uses the pointer until
    // then. No ASSERT may stand between the thread's start and this join: leaving the test with a
    // running std::thread ends the whole program.
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
    data->Release();
}

// Stands in for the user's answers. The hooks are plain function pointers without a context
// argument, so the answer, the chosen file and the count of questions are static and set anew for
// each case.
struct cReloadAnswers {
    static int32_t answer;
    static cFilePath chosen;
    static int32_t asked;
    static int32_t Ask(const cFilePath&, const cFilePathList&) {
        ++asked;
        return answer;
    }
    static bool Choose(const cFilePath&, cFilePath& result) {
        // An empty path plays the part of a cancelled file browser.
        if (chosen.GetComponentCount() == 0) {
            return false;
        }
        result = chosen;
        return true;
    }
};
int32_t cReloadAnswers::answer = 0;
cFilePath cReloadAnswers::chosen;
int32_t cReloadAnswers::asked = 0;

TEST_F(SoundFiles, ReloadingSoundFilesFindsMovedFiles) {
    ASSERT_TRUE(cFilePath(MultiByteToWString((mFolder / "moved").c_str(), 1)).MakeDirectory(false, 0777));
    ASSERT_TRUE(cFilePath(MultiByteToWString((mFolder / "elsewhere").c_str(), 1)).MakeDirectory(false, 0777));
    struct cCase {
        const char* name;
        bool searchListHasIt;
        bool hooks;
        int32_t answer;
        bool choose;
        bool forceSave;
        bool relocated;
        bool asked;
        bool noPromptAfter;
        bool folderAdded;
    };
    // In the case with answer 3 a file is ready to be chosen but must not be used, since only 1
    // and 2 lead to the browser. For data stored in the project the search list does hold the
    // file, and still neither the list nor the user may be consulted.
    const cCase cases[] = {
        {"found in the search list", true, false, 0, false, false, true, false, false, false},
        {"no hooks: not found", false, false, 0, false, false, false, false, false, false},
        {"answer 1, file chosen", false, true, 1, true, false, true, true, false, false},
        {"answer 2, file chosen", false, true, 2, true, false, true, true, false, true},
        {"answer 1, browser cancelled", false, true, 1, false, false, false, true, false, false},
        {"answer 4", false, true, 4, false, false, false, true, true, false},
        {"answer 3", false, true, 3, true, false, false, true, false, false},
        {"stored in the project", true, true, 1, true, true, false, false, false, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const cFilePath original = PathIn("song.wav");
        const cFilePath moved = PathIn("moved/song.wav");
        const cFilePath chosen = PathIn("elsewhere/other.wav");
        // The three files differ only in length, so the sample count afterwards tells which one
        // was read: 4410 for the original, 8820 from the search list, 13230 for the chosen one.
        WriteFile(original, SimpleWave(4410, 2, 44100));
        WriteFile(moved, SimpleWave(8820, 2, 44100));
        WriteFile(chosen, SimpleWave(13230, 2, 44100));
        cDataCache* data = nSound::GetSoundDataCache(original, false);
        ASSERT_NE(data, nullptr);
        data->SetForceSave(c.forceSave);
        // The file disappears only after its data is loaded, which is the state of a project whose
        // sound was moved while it was open.
        std::remove(original.GetNarrowText());

        cFilePathList paths;
        paths.AddUnique(original);
        cFilePathList search;
        if (c.searchListHasIt) {
            search.AddUnique(PathIn("moved"));
        }
        cReloadAnswers::answer = c.answer;
        cReloadAnswers::chosen = c.choose ? chosen : cFilePath();
        cReloadAnswers::asked = 0;
        nSound::cReloadSoundHooks hooks;
        if (c.hooks) {
            hooks.askMissingFile = cReloadAnswers::Ask;
            hooks.chooseFile = cReloadAnswers::Choose;
        }
        nSound::SetReloadSoundHooks(hooks);
        nSound::ReloadSoundFiles(paths, search);
        // Empty hooks are put back before the checks, so no other test is answered by this one.
        nSound::SetReloadSoundHooks(nSound::cReloadSoundHooks());

        const bool movedThere = c.searchListHasIt && !c.forceSave;
        EXPECT_EQ(data->GetPath() != original, c.relocated);
        // Data that was not relocated keeps the samples it had, although its file is gone.
        EXPECT_EQ(data->GetSampleCount(), !c.relocated ? 4410 : movedThere ? 8820 : 13230);
        EXPECT_EQ(cReloadAnswers::asked > 0, c.asked);
        EXPECT_EQ(search.IsNoPrompt(), c.noPromptAfter);
        // Only answer 2 lengthens the search list, by the folder of the chosen file, so that other
        // missing files can be found there without a question.
        EXPECT_EQ(search.Count(), (c.searchListHasIt ? 1 : 0) + (c.folderAdded ? 1 : 0));
        data->Release();
    }
}

} // namespace
} // namespace nSoundFilesTest
