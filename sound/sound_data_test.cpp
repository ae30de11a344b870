/*
 * Tests sample data against a real block store: reading, peaks, the list of registered caches,
 * copying, PCM conversion and the mixer sampling rate. Most tests fill a cache with frames whose
 * values follow from their position, or with a sine tone, and compare what comes back with values
 * worked out independently. The fixture opens the store before each test and closes it afterwards,
 * so every cache must be gone by the end of the test body. The mixer rate and the configuration
 * manager are program-wide, and the tests that change them put them back.
 */
#include "sound/sound_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/disk_block_store.h"
#include "platform/testing/temp_folder.h"

namespace {

using nSound::cData;
using nSound::cDataCache;

// Sample data lives in the disk block store: each test opens it in a private folder.
class SoundData : public ::testing::Test {
protected:
    // The folder has to be set before the store is initialised, because the store is opened in it.
    // The cast to int64_t comes first so that the whole size is multiplied in 64 bits.
    void SetUp() override {
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(64) * cDiskMap::kChunkBlocks * cDiskMap::kCacheBlockBytes));
    }
    // The count is checked while the store is still open, since the frames of a forgotten cache
    // live in it. Heap caches need their last Release in the test; caches on the stack are gone by
    // now.
    void TearDown() override {
        EXPECT_EQ(nSound::CountSoundDataCaches(), 0) << "a test left sample data behind";
        cDiskMap::Shutdown();
        SetPreferredTempFolder(cWString());
    }

    // As a member it outlives TearDown, so the folder object is still there when the store shuts
    // down.
    cTempFolder mFolder;
};

cFilePath PathOf(const char* text) {
    return cFilePath(MultiByteToWString(text, 1));
}

// Stereo 16-bit frames where frame f holds (f, -f).
std::vector<int16_t> Ramp(int32_t frames) {
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int32_t f = 0; f < frames; ++f) {
        samples[size_t(f) * 2] = int16_t(f);
        // The opposite sign shows swapped channels in every frame but frame 0, where both are 0.
        samples[size_t(f) * 2 + 1] = int16_t(-f);
    }
    return samples;
}

// The samples vector ends with this function; the cache has appended the frames to its own store
// by then. The caller gets the one reference and must release it.
cDataCache* NewRamp(const char* path, int32_t frames, int32_t rate = 44100) {
    const std::vector<int16_t> samples = Ramp(frames);
    return new cDataCache(PathOf(path), samples.data(), nSound::kChannelLayoutStereo, 2, 16, rate, frames);
}

TEST_F(SoundData, ReadFramesGivesSilenceOutsideTheData) {
    struct cCase {
        const char* name;
        int32_t first;
        int32_t count;
        int32_t delivered;
        int32_t firstDataFrame; // the frame of the buffer that holds data frame 0 of the read, -1 for none
        int32_t firstDataValue;
        int32_t dataFrames;
    };
    // `delivered` is not the number of frames that hold data. From frame -5, 10 frames are
    // reported though the first 5 are silence, and 10 are reported wholly past the end; only the
    // read wholly before frame 0 reports 0.
    const cCase cases[] = {
        {"inside", 10, 20, 20, 0, 10, 20},
        {"starting before frame 0", -5, 10, 10, 5, 0, 5},
        {"wholly before frame 0", -30, 10, 0, -1, 0, 0},
        {"ending past the end", 95, 10, 10, 0, 95, 5},
        {"wholly past the end", 200, 10, 10, -1, 0, 0},
        {"covering everything", -2, 104, 104, 2, 0, 100},
    };
    cDataCache* data = NewRamp("/sounds/ramp.wav", 100);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler is neither silence nor ramp data, so a frame that ReadFrames leaves untouched
        // fails the comparison.
        std::vector<int16_t> buffer(size_t(c.count) * 2, 0x5555);
        int32_t delivered = -1;
        EXPECT_EQ(data->ReadFrames(buffer.data(), c.count, delivered, c.first), 0);
        EXPECT_EQ(delivered, c.delivered);
        for (int32_t f = 0; f < c.count; ++f) {
            // With first = -5 and 10 frames, buffer frames 0 to 4 must be silent and frames 5 to 9
            // must hold 0 to 4.
            const bool inData = c.firstDataFrame >= 0 && f >= c.firstDataFrame && f < c.firstDataFrame + c.dataFrames;
            const int32_t expected = inData ? c.firstDataValue + f - c.firstDataFrame : 0;
            ASSERT_EQ(buffer[size_t(f) * 2], expected) << "frame " << f;
            ASSERT_EQ(buffer[size_t(f) * 2 + 1], -expected) << "frame " << f;
        }
    }
    data->Release();
}

TEST_F(SoundData, PeaksCountTheirFramesAndStayInRange) {
    struct cCase {
        const char* name;
        int32_t frames;
        int32_t rate;
        int16_t level; // every sample's magnitude (alternating signs), INT16_MIN for the most negative value
        int32_t peaks;
        int32_t peak; // the value of every peak
    };
    // The count is frames x 2048 / rate, rounded down: 21 frames at 44100 Hz give 0.97 and so no
    // peak, 22 give 1.02 and so one, and 4410 give 204.8 and so 204. Levels are scaled to the
    // loudest sample, which is why a level of 1000 still reaches 127.
    const cCase cases[] = {
        {"one second at 44100", 44100, 44100, 32767, 2048, 127},
        {"too short for one peak", 21, 44100, 1000, 0, 0},
        {"exactly one peak", 22, 44100, 1000, 1, 127},
        {"silence", 4410, 44100, 0, 204, 0},
        // A loudest sample of 1024 scales 4 by 127 / 3 to 169: kept at 127.
        {"quiet material", 4800, 48000, 1024, 204, 127},
        {"the most negative sample", 4800, 48000, INT16_MIN, 204, 127},
        {"a rate of 0", 4800, 0, 1000, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> samples(size_t(c.frames) * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            // Both channels of a frame share a sign, and the sign changes from frame to frame.
            // INT16_MIN is stored directly because its negative does not fit 16 bits.
            samples[i] = c.level == INT16_MIN ? INT16_MIN : int16_t(i % 4 < 2 ? c.level : -c.level);
        }
        // An object on the stack is destroyed by its scope, so its creator's reference must not be
        // released.
        cDataCache data(PathOf("/sounds/level.wav"), samples.data(), 2, 2, 16, c.rate, c.frames);
        data.BuildPeaks();
        ASSERT_EQ(data.GetPeaksLeft().Count(), c.peaks);
        ASSERT_EQ(data.GetPeaksRight().Count(), c.peaks);
        for (int32_t i = 0; i < c.peaks; ++i) {
            ASSERT_EQ(data.GetPeaksLeft()[i], c.peak) << "peak " << i;
            ASSERT_EQ(data.GetPeaksRight()[i], c.peak) << "peak " << i;
        }
    }
}

// Peaks as one read per window gives them: the loudest sample of each channel over `width` frames from the window's
// start, scaled so that the loudest peak reaches 127.
std::vector<int8_t> PeaksWindowByWindow(cData& data) {
    const int64_t count = data.GetSampleCount();
    const int32_t channels = data.GetChannelCount();
    const int32_t bits = data.GetBitsPerChannel();
    // The product needs 64 bits from 1048576 frames on, about 24 seconds at 44100 Hz. The caller
    // must pass data with a rate above 0 that is long enough for at least one peak, as both values
    // are divided by.
    const int64_t peaks = count * nSound::kPeaksPerSecond / data.GetSamplingRate();
    const double step = 1.0 / double(peaks);
    // The width is cut to whole frames while the windows start at fractional steps, so single
    // frames can fall between them. 441017 frames at 44100 Hz give 20480 peaks, a step of 21.53
    // and a width of 21: window 1 covers frames 21 to 41, window 2 starts at 43, and frame 42
    // counts for neither.
    const int32_t width = std::max<int32_t>(1, int32_t(step * double(count)));
    std::vector<int32_t> loudest(size_t(peaks) * 2, 0);
    // Starting at 1 rather than 0 has no effect on the result for silence: all its peaks are 0
    // whatever the scale.
    int32_t top = 1;
    std::vector<uint8_t> window(size_t(width) * size_t(data.GetBytesPerFrame()));
    for (int64_t i = 0; i < peaks; ++i) {
        int32_t delivered = 0;
        // The comparison with BuildPeaks is exact, so rounding this start differently could move a
        // window by a frame and change a peak.
        data.ReadFrames(window.data(), width, delivered, int32_t(double(i) * double(count) * step));
        for (int32_t f = 0; f < width; ++f) {
            // Channels after the second are read with the frame but do not count.
            for (int32_t c = 0; c < std::min(channels, 2); ++c) {
                const uint8_t* at = window.data() + size_t(f * channels + c) * size_t(bits / 8);
                // Every size is brought to 16-bit scale. 8-bit samples are unsigned around 128, so
                // 0 becomes -32768; the 24- and 32-bit ones keep their two highest bytes.
                const int32_t sample = bits == 8    ? (at[0] - 128) * 256
                                       : bits == 16 ? int16_t(at[0] | at[1] << 8)
                                       : bits == 24 ? int16_t(at[1] | at[2] << 8)
                                                    : int16_t(at[2] | at[3] << 8);
                int32_t& most = loudest[size_t(i) * 2 + size_t(c)];
                // The magnitude of -32768 is 32768, which would give 128 after the shift by 8 and
                // turn into -128 as int8_t. Capped at 32767 it gives 127.
                most = std::max(most, std::min(32767, std::abs(sample)));
                top = std::max(top, most);
            }
        }
    }
    // Never 0, so the division below is defined for silence. A loudest sample of 1000 gives 1000 x
    // 127 / 32767 = 3, and its peak is (1000 >> 8) x 127 / 3 = 127.
    const int32_t k = std::max(1, top * 127 / 32767);
    std::vector<int8_t> out;
    for (int32_t c = 0; c < std::min(channels, 2); ++c) {
        // All peaks of channel 0 come before those of channel 1, the order in which the test joins
        // the two arrays.
        for (int64_t i = 0; i < peaks; ++i) {
            out.push_back(int8_t(std::min(127, int32_t(int8_t(loudest[size_t(i) * 2 + size_t(c)] >> 8)) * 127 / k)));
        }
    }
    return out;
}

// The peaks, read a run of windows at a time, are those of one read per window: every sample size and channel
// count, window widths from 3 to 46 frames, runs cut by the end of the data, and the most negative sample.
TEST_F(SoundData, PeaksAreThoseOfOneReadPerWindow) {
    struct cCase {
        const char* name;
        int32_t channels, bits, rate, frames;
    };
    // A window is roughly rate / 2048 frames wide: 1500 frames at 8000 Hz make 384 peaks of 3
    // frames, and 120001 frames at 96000 Hz make 2560 peaks of 46.
    const cCase cases[] = {
        {"16-bit stereo at 44100", 2, 16, 44100, 441000 + 17},
        {"16-bit mono at 48000", 1, 16, 48000, 100003},
        {"16-bit stereo at 8000, fewer peaks than a run", 2, 16, 8000, 1500},
        {"8-bit stereo at 22050", 2, 8, 22050, 50000},
        {"24-bit three channels at 96000", 3, 24, 96000, 120001},
        {"32-bit stereo at 44100", 2, 32, 44100, 60000},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t bytes = c.bits / 8;
        std::vector<uint8_t> samples(size_t(c.frames) * size_t(c.channels) * size_t(bytes));
        // A fixed seed gives each case the same samples on every run. The multiplication below
        // wraps in unsigned arithmetic, which is well defined.
        uint32_t seed = uint32_t(c.frames);
        for (size_t i = 0; i < samples.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The level changes every few hundred bytes, so that neighbouring windows differ.
            const uint32_t level = (i / 331) % 7 == 0 ? 255 : 1u << ((i / 331) % 8);
            // The remainder keeps each byte below the level of its stretch; a level of 1 leaves
            // the stretch all zero.
            samples[i] = uint8_t((seed >> 24) % level);
        }
        // Some samples at -32768 (16-bit) or its neighbourhood in the other sizes.
        for (size_t at = 1000; at + size_t(bytes) <= samples.size(); at += 7777 * size_t(bytes)) {
            // `at` is rounded down to the start of a sample: for 3-byte samples 1000 becomes 999.
            // The last byte is the highest one in little-endian order, so setting it to 0x80 gives
            // the most negative value of the signed sizes.
            std::memset(&samples[at - at % size_t(bytes)], 0, size_t(bytes));
            samples[at - at % size_t(bytes) + size_t(bytes) - 1] = 0x80;
        }
        auto* data = new cDataCache(PathOf("/sounds/varied.wav"), samples.data(), c.channels == 1 ? 1 : 2, c.channels,
                                    c.bits, c.rate, c.frames);
        data->BuildPeaks();
        std::vector<int8_t> peaks;
        for (const nSound::cPeakArray* side : {&data->GetPeaksLeft(), &data->GetPeaksRight()}) {
            for (int32_t i = 0; i < side->Count(); ++i) {
                peaks.push_back((*side)[i]);
            }
        }
        EXPECT_TRUE(peaks == PeaksWindowByWindow(*data));
        // Without this, two empty lists would pass as equal.
        EXPECT_GT(data->GetPeaksLeft().Count(), 0);
        data->Release();
    }
}

TEST_F(SoundData, MonoDataHasNoRightPeaks) {
    std::vector<int16_t> samples(44100, 16384);
    auto* data = new cDataCache(PathOf("/sounds/mono.wav"), samples.data(), 1, 1, 16, 44100, 44100);
    data->BuildPeaks();
    EXPECT_EQ(data->GetPeaksLeft().Count(), 2048);
    EXPECT_EQ(data->GetPeaksRight().Count(), 0);
    // 16384 >> 8 is 64 and the scale is 16384 x 127 / 32767 = 63, so the peak comes to 129 and is
    // held at 127.
    EXPECT_EQ(data->GetPeaksLeft()[100], 127);
    data->Release();
}

TEST_F(SoundData, RegistryFindsTheOldestCacheOfAPathUntilItIsReleased) {
    cDataCache* first = NewRamp("/sounds/a.wav", 5000);
    cDataCache* other = NewRamp("/sounds/b.wav", 10);
    EXPECT_EQ(nSound::FindSoundDataCache(PathOf("/sounds/a.wav")), first);
    EXPECT_EQ(nSound::FindSoundDataCache(PathOf("/sounds/c.wav")), nullptr);

    // Clone returns the base type, but the clone of a cDataCache is one as well. It registers
    // under the same path behind the original, so the lookup still finds the first.
    auto* clone = static_cast<cDataCache*>(first->Clone());
    EXPECT_EQ(nSound::CountSoundDataCaches(), 3);
    EXPECT_EQ(nSound::FindSoundDataCache(PathOf("/sounds/a.wav")), first);
    // The clone has the same frames, and changes of one leave the other alone.
    ASSERT_EQ(clone->GetSampleCount(), 5000);
    const std::vector<int16_t> more = Ramp(3);
    ASSERT_TRUE(first->AppendFrames(more.data(), 3));
    EXPECT_EQ(first->GetSampleCount(), 5003);
    EXPECT_EQ(clone->GetSampleCount(), 5000);
    std::vector<int16_t> frame(2);
    int32_t delivered = 0;
    // In the ramp the left sample equals the frame number, so one frame deep in the data shows
    // that the clone has its own frames.
    clone->ReadFrames(frame.data(), 1, delivered, 4321);
    EXPECT_EQ(frame[0], 4321);

    first->Retain();
    EXPECT_EQ(first->GetReferenceCount(), 2);
    first->Release();
    // This gives back the creator's reference and deletes the object. `first` must not be used
    // from here on, and the clone becomes the oldest cache of the path.
    first->Release();
    EXPECT_EQ(nSound::FindSoundDataCache(PathOf("/sounds/a.wav")), clone);
    cData::Release(nullptr);
    cData::Release(clone);
    other->Release();
    // This has to come after the last Release: with a cache still registered, it would try to open
    // that cache's file.
    EXPECT_TRUE(nSound::ReloadAllSoundData()) << "an empty registry reloads";
}

TEST_F(SoundData, CopyingAnyDataTakesFramesAndPeaks) {
    cDataCache* source = NewRamp("/sounds/ramp.wav", 3000);
    source->BuildPeaks();
    source->SetForceSave(true);
    // The cast selects the constructor that takes any cData. Without it, overload resolution would
    // prefer the copy constructor of cDataCache, which is deleted because the base class cannot be
    // copied.
    cDataCache copy(static_cast<cData&>(*source));
    EXPECT_EQ(copy.GetSampleCount(), 3000);
    EXPECT_EQ(copy.GetPath(), source->GetPath());
    EXPECT_EQ(copy.GetPeaksLeft().Count(), source->GetPeaksLeft().Count());
    // 3000 frames take three reads of the copying constructor, two of 1024 frames and one of 952,
    // so the comparison also covers the joins between blocks.
    std::vector<int16_t> frames(2 * 3000);
    int32_t delivered = 0;
    copy.ReadFrames(frames.data(), 3000, delivered, 0);
    EXPECT_EQ(frames, Ramp(3000));
    EXPECT_EQ(nSound::CountSoundDataCaches(), 2);
    // Only the heap object is released. The copy leaves the list when the scope ends, before
    // TearDown counts.
    source->Release();
}

TEST_F(SoundData, SecondsAndFrames) {
    cDataCache* data = NewRamp("/sounds/x.wav", 10, 48000);
    EXPECT_EQ(data->SecondsToFrames(1.5), 72000);
    EXPECT_EQ(data->SecondsToFrames(-0.00001), 0);
    EXPECT_EQ(data->SecondsToFrames(0.99999999), 47999);
    EXPECT_DOUBLE_EQ(data->FramesToSeconds(24000), 0.5);
    data->Release();
}

} // namespace

namespace {

// Interleaved PCM of a sine tone in any integer depth (8-bit unsigned, else signed little-endian).
std::vector<uint8_t> Tone(int32_t frames, int32_t channels, int32_t bits, int32_t rate, double amplitude) {
    const int32_t bytes = bits / 8;
    std::vector<uint8_t> out(size_t(frames) * size_t(channels) * size_t(bytes));
    for (int32_t f = 0; f < frames; ++f) {
        // The phase depends on the frame alone, so all channels carry the same samples and a mono
        // tone can be compared with a stereo one.
        const double value = amplitude * std::sin(2.0 * M_PI * 440.0 * f / rate);
        for (int32_t c = 0; c < channels; ++c) {
            uint8_t* sample = out.data() + (size_t(f) * channels + c) * bytes;
            const int64_t full = int64_t(std::lround(value * 2147483647.0)); // 32-bit scale
            if (bits == 8) {
                // The top 8 bits lie between -128 and 127; adding 128 moves them into the unsigned
                // range, with silence at 128.
                sample[0] = uint8_t(128 + (full >> 24));
            } else {
                for (int32_t b = 0; b < bytes; ++b) {
                    // Takes the highest bytes of the 32-bit value, lowest first: 16-bit samples
                    // use shifts of 16 and 24, 24-bit ones 8, 16 and 24. The unsigned cast keeps
                    // the bit pattern of negative values.
                    sample[b] = uint8_t(uint64_t(full) >> (32 - 8 * bytes + 8 * b));
                }
            }
        }
    }
    return out;
}

TEST_F(SoundData, ConvertPCMBufferGivesTheLengthOfTheTargetRate) {
    struct cCase {
        const char* name;
        int32_t frames;
        int32_t rate, channels, bits;
        int32_t toRate, toChannels, toBits;
        int32_t expectedFrames; // 0: the conversion is refused
    };
    // Lengths follow the duration: 7 frames from 8000 to 48000 Hz become 42. The rates 999 and
    // 1000 stand on either side of the lowest rate accepted.
    const cCase cases[] = {
        {"44100 to 48000", 44100, 44100, 2, 16, 48000, 2, 16, 48000},
        {"48000 to 44100", 48000, 48000, 2, 16, 44100, 2, 16, 44100},
        {"22050 mono 8-bit to the mixer format", 22050, 22050, 1, 8, 44100, 2, 16, 44100},
        {"mono to stereo", 1000, 44100, 1, 16, 44100, 2, 16, 1000},
        {"stereo to mono", 1000, 44100, 2, 16, 44100, 1, 16, 1000},
        {"24-bit source", 4410, 44100, 2, 24, 44100, 2, 16, 4410},
        {"32-bit source", 4410, 44100, 2, 32, 44100, 2, 16, 4410},
        {"16 to 24 bits", 4410, 44100, 2, 16, 44100, 2, 24, 4410},
        {"six channels", 8000, 8000, 6, 16, 44100, 2, 16, 44100},
        {"a fraction of a block", 7, 8000, 2, 16, 48000, 2, 16, 42},
        {"a source rate of 0", 1000, 0, 2, 16, 44100, 2, 16, 0},
        {"a target rate of 0", 1000, 44100, 2, 16, 0, 2, 16, 0},
        {"a source rate of 999", 1000, 999, 2, 16, 44100, 2, 16, 0},
        {"a source rate of 1000", 1000, 1000, 2, 16, 44100, 2, 16, 44100},
        {"no channel", 1000, 44100, 0, 16, 44100, 2, 16, 0},
        {"12 bits", 1000, 44100, 2, 12, 44100, 2, 16, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t sourceBytesPerFrame = std::max(1, c.channels * c.bits / 8);
        // The limits let Tone run for the refused cases too: a rate of 0 would divide by zero, and
        // 12 bits become 8. The resize then gives the buffer the size the case describes, 3 bytes
        // a frame for 12-bit stereo.
        std::vector<uint8_t> source =
            Tone(c.frames, std::max(1, c.channels), std::max(8, c.bits / 8 * 8), std::max(1, c.rate), 0.5);
        source.resize(size_t(c.frames) * size_t(sourceBytesPerFrame));
        const int32_t targetBytesPerFrame = c.toChannels * c.toBits / 8;
        // There is room for 64 frames more than expected, so a result that is too long shows in
        // the byte count. The one byte beyond the capacity passed below is a guard.
        std::vector<uint8_t> target(size_t(c.expectedFrames + 64) * size_t(targetBytesPerFrame) + 1, 0xAB);
        const int32_t produced =
            nSound::ConvertPCMBuffer(source.data(), int32_t(source.size()), c.rate, c.channels, c.bits, target.data(),
                                     int32_t(target.size()) - 1, c.toRate, c.toChannels, c.toBits);
        EXPECT_EQ(produced, c.expectedFrames * targetBytesPerFrame);
        EXPECT_EQ(target.back(), 0xAB) << "written past the capacity";
    }
}

TEST_F(SoundData, ConvertPCMBufferKeepsTheSignal) {
    // Mono to stereo copies the channel at full level; 8-bit and 24-bit samples come out at 16-bit scale.
    struct cCase {
        const char* name;
        int32_t channels, bits;
    };
    const cCase cases[] = {
        {"mono 16-bit", 1, 16}, {"mono 8-bit", 1, 8}, {"stereo 24-bit", 2, 24}, {"stereo 32-bit", 2, 32}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rate stays the same, so samples can be compared one by one with the 16-bit stereo
        // reference.
        const std::vector<uint8_t> source = Tone(441, c.channels, c.bits, 44100, 0.5);
        const std::vector<uint8_t> reference = Tone(441, 2, 16, 44100, 0.5);
        std::vector<int16_t> target(441 * 2);
        ASSERT_EQ(nSound::ConvertPCMBuffer(source.data(), int32_t(source.size()), 44100, c.channels, c.bits,
                                           target.data(), int32_t(target.size() * 2), 44100, 2, 16),
                  441 * 4);
        // One step of an 8-bit sample is 256 at 16-bit scale, so the wider tolerance allows for
        // little more than that step.
        const int32_t tolerance = c.bits == 8 ? 300 : 2;
        for (size_t i = 0; i < target.size(); ++i) {
            int16_t expected;
            // Copied out because the reference is a byte buffer, which may not be read through an
            // int16_t pointer.
            std::memcpy(&expected, reference.data() + i * 2, 2);
            ASSERT_NEAR(target[i], expected, tolerance) << "sample " << i;
        }
    }
}

TEST_F(SoundData, ConvertPCMBufferRefusesATargetTooSmall) {
    const std::vector<uint8_t> source = Tone(44100, 2, 16, 44100, 0.5);
    // One second at 48000 Hz needs 192000 bytes. The capacity passed is 191996, one frame short,
    // and the extra byte is the guard.
    std::vector<uint8_t> target(48000 * 4 - 4 + 1, 0xAB);
    EXPECT_EQ(nSound::ConvertPCMBuffer(source.data(), int32_t(source.size()), 44100, 2, 16, target.data(),
                                       int32_t(target.size()) - 1, 48000, 2, 16),
              0);
    EXPECT_EQ(target.back(), 0xAB);
}

TEST_F(SoundData, ConvertPCMBufferReadsWholeSourceFramesOnly) {
    // A source of 3 stereo 16-bit frames and 2 stray bytes, kept in a block of exactly that size, so that a read of
    // the partial frame shows under the address sanitizer.
    std::vector<uint8_t> source = Tone(3, 2, 16, 44100, 0.5);
    source.push_back(1);
    source.push_back(2);
    // A vector may own spare capacity behind its last element, where a read too far would go
    // unnoticed.
    auto* block = new uint8_t[source.size()];
    std::memcpy(block, source.data(), source.size());
    std::vector<uint8_t> target(1000);
    // 3 frames x 44100 / 8000 is 16.54, rounded up to 17 frames of 4 bytes. The rate given to Tone
    // does not matter here, as only the length is checked.
    EXPECT_EQ(nSound::ConvertPCMBuffer(block, int32_t(source.size()), 8000, 2, 16, target.data(),
                                       int32_t(target.size()), 44100, 2, 16),
              17 * 4);
    delete[] block;
}

TEST_F(SoundData, ConvertToMakesMixerDataOfAnyRate) {
    struct cCase {
        const char* name;
        int32_t frames, rate, channels, bits;
        int32_t toRate;
        int32_t expectedFrames;
    };
    const cCase cases[] = {
        {"2.5 s of 44100 to 48000", 110250, 44100, 2, 16, 48000, 120000},
        {"1 s of 48000 mono to 44100", 48000, 48000, 1, 16, 44100, 44100},
        {"3 s of 8-bit 22050 to 44100", 66150, 22050, 1, 8, 44100, 132300},
        {"the same format", 5000, 44100, 2, 16, 44100, 5000},
        {"no frame", 0, 44100, 2, 16, 48000, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> frames = Tone(c.frames, c.channels, c.bits, c.rate, 0.25);
        auto* source =
            new cDataCache(PathOf("/sounds/tone.wav"), frames.data(), c.channels, c.channels, c.bits, c.rate, c.frames);
        cDataCache* converted = source->ConvertTo(2, 2, 16, c.toRate);
        if (c.expectedFrames == 0) {
            EXPECT_EQ(converted, nullptr);
        } else {
            ASSERT_NE(converted, nullptr);
            EXPECT_EQ(converted->GetSampleCount(), c.expectedFrames);
            EXPECT_EQ(converted->GetSamplingRate(), c.toRate);
            EXPECT_EQ(converted->GetPath(), source->GetPath());
            // ConvertTo has built the peaks already. The product is taken in 64 bits, as in the
            // peak count itself.
            EXPECT_EQ(converted->GetPeaksLeft().Count(), int32_t(int64_t(c.expectedFrames) * 2048 / c.toRate));
            // The tone runs on across the one-second blocks without a gap: every stretch of 100 frames in the
            // middle holds the tone's full swing.
            std::vector<int16_t> window(200);
            // The first and last tenth of a second are left out. A period of the 440 Hz tone is
            // about 100 frames at 44100 Hz and 109 at 48000, so every window of 100 holds at least
            // one extreme.
            for (int32_t first = c.toRate / 10; first + 100 < c.expectedFrames - c.toRate / 10; first += 100) {
                int32_t delivered = 0;
                converted->ReadFrames(window.data(), 100, delivered, first);
                int32_t loudest = 0;
                for (int16_t sample : window) {
                    loudest = std::max(loudest, std::abs(int32_t(sample)));
                }
                // The tone's amplitude is a quarter of full scale, about 8191, which leaves some
                // room for conversion losses.
                ASSERT_GT(loudest, 7000) << "frame " << first;
            }
            // The converted cache is an object of its own, so it and its source are released
            // separately.
            converted->Release();
        }
        source->Release();
    }
}

TEST_F(SoundData, MixerSamplingRateRefusesZero) {
    // The rate is program-wide and outlives the test, so it is put back at the end.
    const int32_t before = nSound::GetMixerSamplingRate();
    nSound::SetMixerSamplingRate(48000);
    EXPECT_EQ(nSound::GetMixerSamplingRate(), 48000);
    nSound::SetMixerSamplingRate(0);
    nSound::SetMixerSamplingRate(-44100);
    // 1 is above zero but still below the lowest accepted rate of 1000, so the 48000 set before
    // must remain.
    nSound::SetMixerSamplingRate(1);
    EXPECT_EQ(nSound::GetMixerSamplingRate(), 48000);
    nSound::SetMixerSamplingRate(before);
}

} // namespace

namespace {

// The mixer sampling rate comes from the setting "SamplingRate" of the section "Audio" of the current configuration.
TEST_F(SoundData, MixerSamplingRateIsReadFromTheAudioSettings) {
    const std::string install = mFolder / "install";
    const std::string root = mFolder / "root";
    std::filesystem::create_directories(install + "/Default Config");
    std::filesystem::create_directories(root);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the manager is initialised.
    std::ofstream(install + "/Default Config/config.ini") << "[Audio]\nSamplingRate=48000\n";
    cConfigManager* manager = cConfigManager::Get();
    manager->Initialise(cFilePath(MultiByteToWString(install.c_str(), 1)), MultiByteToWString(root.c_str(), 1));
    ASSERT_NE(manager->ConfigFile(), nullptr);
    const int32_t before = nSound::GetMixerSamplingRate();
    // Starts from a rate other than the 48000 in the file, so the first case passes only if the
    // setting is really read.
    nSound::SetMixerSamplingRate(44100);

    struct cCase {
        const char16_t* value;
        int32_t rate;
    };
    // The order matters, as each case starts from the rate the one before left. After 22050 is
    // set, "0" and "fast" are refused and 22050 stays, until 12000 replaces it.
    const cCase cases[] = {{nullptr, 48000}, {u"22050", 22050}, {u"0", 22050},
                           {u"fast", 22050}, {u"", 22050},      {u"12000", 12000}};
    for (const cCase& c : cases) {
        // A null value sets nothing, so the first case sees what config.ini holds.
        if (c.value != nullptr) {
            SetConfigString(cWString(u"Audio"), cWString(u"SamplingRate"), cWString(c.value));
        }
        nSound::LoadMixerSamplingRate();
        EXPECT_EQ(nSound::GetMixerSamplingRate(), c.rate) << (c.value != nullptr ? "set" : "from the file");
    }
    // Both program-wide states, the rate and the configuration manager, are put back so that later
    // tests do not depend on this one.
    nSound::SetMixerSamplingRate(before);
    cConfigManager::Destroy();
}

} // namespace
