/*
 * Checks the sample-data chunk from both sides: the exact bytes WriteChunk produces, and what
 * ReadSoundDataChunk makes of good, foreign and damaged bytes. Chunks are written to a memory
 * file, taken out as a string, changed where a test needs it, and read back from a second memory
 * file. The list of registered caches is shared state here: reading a path that is still
 * registered returns the existing cache, so tests release the written data before they read the
 * stored frames back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/string_map.h"
#include "foundation/tag_file.h"
#include "sound/internal/sound_test_support.h"
#include "sound/sound_data.h"

namespace {

using nSound::cDataCache;

class SoundDataChunk : public nSoundTest::cSoundTest {
protected:
    // The inner scope destroys the tag file before the memory file is closed and its bytes are
    // taken. They are copied into the string because the memory file ends with this function.
    static std::string Written(const std::function<void(cTagFile&)>& write) {
        cFileMemory file;
        {
            cTagFile tag(&file, true);
            write(tag);
        }
        file.Close();
        return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Size()));
    }

    // Reads the chunks of the bytes one after the other.
    static std::vector<cDataCache*> ReadAll(const std::string& bytes, int32_t chunks) {
        cFileMemory file(bytes.data(), int64_t(bytes.size()));
        cTagFile tag(&file, true);
        std::vector<cDataCache*> read;
        for (int32_t i = 0; i < chunks; ++i) {
            // Null results are kept too, so the index in the result is the index of the chunk.
            read.push_back(nSound::ReadSoundDataChunk(tag));
        }
        return read;
    }

    // Stereo frames where frame f holds (f, -f - 1).
    static cDataCache* Ramp(const char* path, int32_t frames, int32_t rate, int32_t channels = 2) {
        // The caller owns the one reference. Using -f - 1 instead of -f makes the channels differ
        // even in frame 0, which holds (0, -1). Beyond frame 32767 the casts wrap, so long ramps
        // repeat every 65536 frames; with one channel only f is stored.
        std::vector<int16_t> samples;
        for (int32_t f = 0; f < frames; ++f) {
            samples.push_back(int16_t(f));
            if (channels == 2) {
                samples.push_back(int16_t(-f - 1));
            }
        }
        return new cDataCache(cFilePath(MultiByteToWString(path, 1)), samples.data(),
                              channels == 2 ? nSound::kChannelLayoutStereo : nSound::kChannelLayoutMono, channels, 16,
                              rate, frames);
    }

    // Takes at most 4 bytes, as the result has 32 bits; longer fields are read by their low end.
    static uint32_t BigEndian(const std::string& bytes, size_t at, int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            value = value << 8 | uint8_t(bytes[at + size_t(i)]);
        }
        return value;
    }
};

TEST_F(SoundDataChunk, LayoutHoldsThePropertiesAndWholeBigEndianBlocks) {
    // 2.5 blocks of 1000 frames: three blocks, the last half filler.
    cDataCache* data = Ramp("/sounds/ramp.wav", 2500, 1000);
    data->SetForceSave(true);
    const std::string bytes = Written([&](cTagFile& tag) { EXPECT_EQ(data->WriteChunk(tag), 0); });
    data->Release();
    // The explicit length is needed: the eleventh byte is zero and would end a plain C string
    // after ten.
    const std::string kind("\x33\xfc\x76\x38\xbc\x40\x11\xd7\x86\x4b\x00\x10\x5a\xaf\xaa\xab", 16);
    ASSERT_EQ(bytes.substr(0, 16), kind);
    // The header is 24 bytes: 16 of kind, then an 8-byte length that does not count the header.
    // Only the low half of the length, at offset 20, is compared.
    EXPECT_EQ(uint64_t(BigEndian(bytes, 20, 4)), bytes.size() - 24);
    EXPECT_EQ(BigEndian(bytes, 24, 4), 7u);
    // The properties in their order, each key and value a counted UTF-16 string.
    size_t at = 28;
    // Reads the text at `at` and moves `at` past it, so the calls below must follow the stored
    // order: key, value, key, value.
    auto text = [&]() {
        const uint32_t units = BigEndian(bytes, at, 2);
        std::string out;
        for (uint32_t u = 0; u < units; ++u) {
            out.push_back(char(BigEndian(bytes, at + 2 + 2 * u, 2)));
        }
        at += 2 + 2 * units;
        return out;
    };
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"path", "/sounds/ramp.wav"}, {"ChannelTypes", "2"},   {"ChannelCount", "2"}, {"BitsPerChannel", "16"},
        {"SamplingRate", "1000"},     {"SampleCount", "2500"}, {"ForceSave", "1"}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(text(), key);
        EXPECT_EQ(text(), value);
    }
    // Three whole blocks are 12000 bytes, although 2500 frames alone would take 10000.
    ASSERT_EQ(bytes.size() - at, size_t(3 * 1000 * 4));
    // Frame 1001 is the second frame of the second block: (1001, -1002), big-endian.
    EXPECT_EQ(BigEndian(bytes, at + 1001 * 4, 2), 1001u);
    // -1002 as an unsigned 16-bit value is 64534, or FC 16 in the file.
    EXPECT_EQ(BigEndian(bytes, at + 1001 * 4 + 2, 2), uint32_t(uint16_t(-1002)));
}

TEST_F(SoundDataChunk, DataRoundTripsInTheMixerFormat) {
    struct cCase {
        const char* name;
        int32_t rate;
        int32_t channels;
        int32_t frames;
        bool forceSave;
        int32_t framesRead; // 0: nothing read
    };
    // 110250 frames are two and a half blocks at 44100 Hz. 22050 frames at 22050 Hz last one
    // second and so come back as 44100; mono at the mixer rate keeps its 4410 frames and gains a
    // channel.
    const cCase cases[] = {
        {"mixer format is used unchanged", 44100, 2, 110250, true, 110250},
        {"a part block is read back", 44100, 2, 100, false, 100},
        {"22050 Hz is converted to the mixer rate", 22050, 2, 22050, false, 44100},
        {"mono is converted to two channels", 44100, 1, 4410, true, 4410},
        {"no frames gives nothing", 44100, 2, 0, false, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cDataCache* data = Ramp("/sounds/case.wav", c.frames, c.rate, c.channels);
        data->SetForceSave(c.forceSave);
        const std::string bytes = Written([&](cTagFile& tag) { data->WriteChunk(tag); });
        data->Release();
        // A cache left under this path would be returned in place of the stored frames, and the
        // case would prove nothing about reading them.
        ASSERT_EQ(nSound::CountSoundDataCaches(), 0);
        cDataCache* read = ReadAll(bytes, 1)[0];
        if (c.framesRead == 0) {
            EXPECT_EQ(read, nullptr);
            continue;
        }
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetSampleCount(), c.framesRead);
        EXPECT_EQ(read->GetChannelCount(), 2);
        EXPECT_EQ(read->GetSamplingRate(), 44100);
        EXPECT_EQ(read->IsForceSave(), c.forceSave);
        EXPECT_EQ(read->GetPath(), cFilePath(cWString(u"/sounds/case.wav")));
        // Also shows that the cache made before a conversion is gone, since the oldest one of a
        // path is found first.
        EXPECT_EQ(nSound::FindSoundDataCache(read->GetPath()), read);
        EXPECT_GT(read->GetPeaksLeft().Count(), 0);
        if (c.rate == 44100 && c.channels == 2) {
            // The same samples come back.
            std::vector<int16_t> frames(size_t(c.frames) * 2);
            int32_t delivered = 0;
            read->ReadFrames(frames.data(), c.frames, delivered, 0);
            for (int32_t f = 0; f < c.frames; ++f) {
                ASSERT_EQ(frames[size_t(f) * 2], int16_t(f)) << f;
                ASSERT_EQ(frames[size_t(f) * 2 + 1], int16_t(-f - 1)) << f;
            }
        }
        read->Release();
    }
}

TEST_F(SoundDataChunk, LoadedDataWinsAndOtherChunksAreSkipped) {
    cDataCache* stored = Ramp("/sounds/both.wav", 50, 44100);
    const std::string chunk = Written([&](cTagFile& tag) { stored->WriteChunk(tag); });
    stored->Release();
    const std::string other = Written([&](cTagFile& tag) {
        tag.BeginChunk(cGUID::Parse("00000000-0000-0000-0000-000000000001"));
        tag.WriteInt32(7);
        tag.EndChunk();
    });
    // The stored data has 50 frames and this one 10, so the frame count tells which was returned.
    // It is made after the writing, when the first cache of the path has been released.
    cDataCache* loaded = Ramp("/sounds/both.wav", 10, 44100);
    const std::vector<cDataCache*> read = ReadAll(other + chunk, 2);
    EXPECT_EQ(read[0], nullptr);
    EXPECT_EQ(read[1], loaded);
    EXPECT_EQ(loaded->GetReferenceCount(), 2);
    EXPECT_EQ(loaded->GetSampleCount(), 10);
    // One reference belongs to the creator and one came from the read.
    loaded->Release();
    loaded->Release();
}

TEST_F(SoundDataChunk, DamagedChunksAreRefusedOrCutShort) {
    cDataCache* data = Ramp("/sounds/cut.wav", 3000, 1000);
    const std::string whole = Written([&](cTagFile& tag) { data->WriteChunk(tag); });
    data->Release();
    // The last block is missing (the chunk's length says so too): the two whole blocks stay.
    std::string cut = whole.substr(0, whole.size() - 4000);
    for (int i = 0; i < 8; ++i) {
        // Rewrites the 8-byte length, highest byte first: i = 0 takes the bits from 56 up, i = 7
        // the lowest 8. With the length corrected, the reader stops at the end of the chunk.
        cut[size_t(16 + i)] = char(uint64_t(cut.size() - 24) >> (8 * (7 - i)));
    }
    cDataCache* read = ReadAll(cut, 1)[0];
    ASSERT_NE(read, nullptr);
    // 2000 frames at 1000 Hz are two seconds, which makes 88200 frames at the mixer rate.
    EXPECT_EQ(read->GetSampleCount(), 2000 * 44100 / 1000);
    read->Release();

    // A sampling rate of 0 (or no channel) is refused rather than looped on.
    for (const char16_t* channels : {u"2", u"0"}) {
        const std::string damaged = Written([&](cTagFile& tag) {
            tag.BeginChunk(nSound::kSoundAudioRawChunk);
            cStringMap properties;
            properties.Set(cWString(u"path"), cWString(u"/sounds/zero.wav"));
            properties.Set(cWString(u"ChannelCount"), cWString(channels));
            properties.Set(cWString(u"BitsPerChannel"), cWString(u"16"));
            properties.Set(cWString(u"SamplingRate"), cWString(channels[0] == u'2' ? u"0" : u"1000"));
            properties.Set(cWString(u"SampleCount"), cWString(u"5"));
            properties.Write(tag);
            tag.WriteInt32(0);
            tag.EndChunk();
        });
        EXPECT_EQ(ReadAll(damaged, 1)[0], nullptr);
    }
}

} // namespace
