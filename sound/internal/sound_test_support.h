#pragma once
// Test support of the sound folder: the disk block store in a private folder, and RIFF WAVE files built byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "platform/testing/temp_folder.h"
#include "sound/sound_data.h"

namespace nSoundTest {

// Sample data lives in the disk block store: each test opens it in a private folder, at the mixer rate 44100, and
// checks that nothing is left registered.
class cSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(64) * cDiskMap::kChunkBlocks * cDiskMap::kCacheBlockBytes));
        nSound::SetMixerSamplingRate(44100);
    }
    void TearDown() override {
        EXPECT_EQ(nSound::CountSoundDataCaches(), 0) << "a test left sample data behind";
        cDiskMap::Shutdown();
        SetPreferredTempFolder(cWString());
        nSound::SetMixerSamplingRate(44100);
    }

    cFilePath PathIn(const std::string& name) const {
        return cFilePath(MultiByteToWString((mFolder / name).c_str(), 1));
    }

    cTempFolder mFolder;
};

inline void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(char(uint8_t(value >> (8 * i))));
    }
}

inline std::string Chunk(const char* id, const std::string& body, int64_t declaredSize = -1) {
    std::string out(id, 4);
    PutLE(out, uint32_t(declaredSize >= 0 ? declaredSize : int64_t(body.size())), 4);
    out += body;
    if (body.size() % 2 != 0) {
        out.push_back('\0');
    }
    return out;
}

inline std::string FormatChunk(int encoding, int channels, uint32_t rate, int bits, int fmtSize = 16) {
    std::string body;
    PutLE(body, uint32_t(encoding), 2);
    PutLE(body, uint32_t(channels), 2);
    PutLE(body, rate, 4);
    const int blockAlign = channels * ((bits + 7) / 8);
    PutLE(body, rate * uint32_t(blockAlign), 4);
    PutLE(body, uint32_t(blockAlign), 2);
    PutLE(body, uint32_t(bits), 2);
    body.resize(size_t(fmtSize), '\0');
    return Chunk("fmt ", body);
}

// "RIFF", the size of what follows (or a declared one), "WAVE" and the chunks.
inline std::string Riff(const std::string& chunks, int64_t declaredSize = -1) {
    std::string out("RIFF");
    PutLE(out, uint32_t(declaredSize >= 0 ? declaredSize : int64_t(chunks.size() + 4)), 4);
    return out + "WAVE" + chunks;
}

// Interleaved 16-bit samples of a 440 Hz sine at a quarter of full scale.
inline std::string ToneBytes16(int32_t frames, int32_t channels, int32_t rate) {
    std::string out;
    for (int32_t f = 0; f < frames; ++f) {
        const int16_t value = int16_t(8192.0 * __builtin_sin(2.0 * 3.14159265358979 * 440.0 * f / rate));
        for (int32_t c = 0; c < channels; ++c) {
            PutLE(out, uint16_t(value), 2);
        }
    }
    return out;
}

inline std::string SimpleWave(int32_t frames, int32_t channels, int32_t rate) {
    return Riff(FormatChunk(1, channels, uint32_t(rate), 16) + Chunk("data", ToneBytes16(frames, channels, rate)));
}

// The loudest sample of a range of frames of any data in the mixer format.
inline int32_t Loudest(nSound::cData& data, int32_t first, int32_t count) {
    std::vector<int16_t> frames(size_t(count) * 2);
    int32_t delivered = 0;
    data.ReadFrames(frames.data(), count, delivered, first);
    int32_t loudest = 0;
    for (int16_t sample : frames) {
        loudest = std::max(loudest, sample < 0 ? -int32_t(sample) : int32_t(sample));
    }
    return loudest;
}

} // namespace nSoundTest
