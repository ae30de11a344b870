#include "sound/sound_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/disk_block_store.h"
#include "platform/testing/temp_folder.h"

namespace {

using nSound::cData;
using nSound::cDataCache;

// Sample data lives in the disk block store: each test opens it in a private folder.
class SoundData : public ::testing::Test {
protected:
    void SetUp() override {
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(64) * cDiskMap::kChunkBlocks * cDiskMap::kCacheBlockBytes));
    }
    void TearDown() override {
        EXPECT_EQ(nSound::CountSoundDataCaches(), 0) << "a test left sample data behind";
        cDiskMap::Shutdown();
        SetPreferredTempFolder(cWString());
    }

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
        samples[size_t(f) * 2 + 1] = int16_t(-f);
    }
    return samples;
}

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
        std::vector<int16_t> buffer(size_t(c.count) * 2, 0x5555);
        int32_t delivered = -1;
        EXPECT_EQ(data->ReadFrames(buffer.data(), c.count, delivered, c.first), 0);
        EXPECT_EQ(delivered, c.delivered);
        for (int32_t f = 0; f < c.count; ++f) {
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
            samples[i] = c.level == INT16_MIN ? INT16_MIN : int16_t(i % 4 < 2 ? c.level : -c.level);
        }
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

TEST_F(SoundData, MonoDataHasNoRightPeaks) {
    std::vector<int16_t> samples(44100, 16384);
    auto* data = new cDataCache(PathOf("/sounds/mono.wav"), samples.data(), 1, 1, 16, 44100, 44100);
    data->BuildPeaks();
    EXPECT_EQ(data->GetPeaksLeft().Count(), 2048);
    EXPECT_EQ(data->GetPeaksRight().Count(), 0);
    EXPECT_EQ(data->GetPeaksLeft()[100], 127);
    data->Release();
}

TEST_F(SoundData, RegistryFindsTheOldestCacheOfAPathUntilItIsReleased) {
    cDataCache* first = NewRamp("/sounds/a.wav", 5000);
    cDataCache* other = NewRamp("/sounds/b.wav", 10);
    EXPECT_EQ(nSound::FindSoundDataCache(PathOf("/sounds/a.wav")), first);
    EXPECT_EQ(nSound::FindSoundDataCache(PathOf("/sounds/c.wav")), nullptr);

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
    clone->ReadFrames(frame.data(), 1, delivered, 4321);
    EXPECT_EQ(frame[0], 4321);

    first->Retain();
    EXPECT_EQ(first->GetReferenceCount(), 2);
    first->Release();
    first->Release();
    EXPECT_EQ(nSound::FindSoundDataCache(PathOf("/sounds/a.wav")), clone);
    cData::Release(nullptr);
    cData::Release(clone);
    other->Release();
    EXPECT_TRUE(nSound::ReloadAllSoundData()) << "an empty registry reloads";
}

TEST_F(SoundData, CopyingAnyDataTakesFramesAndPeaks) {
    cDataCache* source = NewRamp("/sounds/ramp.wav", 3000);
    source->BuildPeaks();
    source->SetForceSave(true);
    cDataCache copy(static_cast<cData&>(*source));
    EXPECT_EQ(copy.GetSampleCount(), 3000);
    EXPECT_EQ(copy.GetPath(), source->GetPath());
    EXPECT_EQ(copy.GetPeaksLeft().Count(), source->GetPeaksLeft().Count());
    std::vector<int16_t> frames(2 * 3000);
    int32_t delivered = 0;
    copy.ReadFrames(frames.data(), 3000, delivered, 0);
    EXPECT_EQ(frames, Ramp(3000));
    EXPECT_EQ(nSound::CountSoundDataCaches(), 2);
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
