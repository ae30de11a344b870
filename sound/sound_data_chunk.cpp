// The sample-data chunk of project files: the frames of a sound kept inside the project, so that it still plays
// when its file is gone.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/string_map.h"
#include "foundation/tag_file.h"
#include "foundation/wide_string.h"
#include "sound/sound_data.h"

namespace nSound {

const cGUID kSoundAudioRawChunk = cGUID::Parse("33fc7638-bc40-11d7-864b-00105aafaaab");

namespace {

cWString DecimalText(int32_t value) {
    // The longest text, "-2147483648", takes 12 bytes with its terminator, so 16 bytes hold every
    // int32.
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    return MultiByteToWString(text, 1);
}

// Decimal text as int32; text that does not parse gives 0.
int32_t ParseDecimal(const cWString& text) {
    const std::string narrow = cNarrowText(text).Data();
    char* end = nullptr;
    const long long value = std::strtoll(narrow.c_str(), &end, 10);
    // Leading digits are enough: "12x" gives 12, while "x12" consumes nothing and gives 0. strtoll
    // stops huge numbers at the ends of long long, which the range test turns into 0 as well.
    if (end == narrow.c_str() || value < INT32_MIN || value > INT32_MAX) {
        return 0;
    }
    return int32_t(value);
}

// Swaps the two bytes of each 16-bit sample in place. The swap is its own inverse, so writing and
// reading a chunk share it: 1001 is E9 03 in little-endian memory and 03 E9 in the chunk.
void SwapSampleBytes(uint8_t* bytes, int64_t samples) {
    for (int64_t i = 0; i < samples; ++i) {
        std::swap(bytes[2 * i], bytes[2 * i + 1]);
    }
}

// The widest frame a sample-data chunk may describe: more channels than this is a damaged chunk.
constexpr int32_t kMostChannels = 64;

} // namespace

// The properties come before the frames because the reader needs the path, the format and the
// frame count to lay out the blocks. Data that is not 16-bit gets its properties only; no frames
// can be read back from such a chunk.
int32_t cDataCache::WriteChunk(cTagFile& file) {
    file.BeginChunk(kSoundAudioRawChunk);
    cStringMap properties;
    properties.Set(cWString(u"path"), GetPath().GetText());
    properties.Set(cWString(u"ChannelTypes"), DecimalText(GetChannelTypes()));
    properties.Set(cWString(u"ChannelCount"), DecimalText(GetChannelCount()));
    properties.Set(cWString(u"BitsPerChannel"), DecimalText(GetBitsPerChannel()));
    properties.Set(cWString(u"SamplingRate"), DecimalText(GetSamplingRate()));
    properties.Set(cWString(u"SampleCount"), DecimalText(GetSampleCount()));
    properties.Set(cWString(u"ForceSave"), cWString(IsForceSave() ? u"1" : u"0"));
    properties.Write(file);
    const int32_t rate = GetSamplingRate();
    const int32_t channels = GetChannelCount();
    const int32_t count = GetSampleCount();
    if (GetBitsPerChannel() == 16 && rate > 0 && channels > 0) {
        const int64_t blockBytes = int64_t(rate) * channels * 2;
        std::vector<uint8_t> block(size_t(blockBytes), 0);
        for (int32_t position = 0; position < count;) {
            const int32_t n = std::min(count - position, rate);
            int32_t delivered = 0;
            ReadFrames(block.data(), n, delivered, position);
            SwapSampleBytes(block.data(), int64_t(n) * channels);
            // The full block goes out even when only n frames of it are new. 2500 frames at 1000
            // Hz make three blocks; the last one ends with 500 frames of filler, which the reader
            // drops by counting down SampleCount.
            file.WriteBytes(block.data(), int32_t(blockBytes));
            position += n;
        }
    }
    file.EndChunk();
    return 0;
}

// Once the chunk is entered, every way out calls EndChunk, which also passes over whatever was not
// read, so the caller can go on with the next chunk.
cDataCache* ReadSoundDataChunk(cTagFile& file) {
    cGUID kind;
    uint64_t length = 0;
    if (!file.EnterChunk(kind, length)) {
        return nullptr;
    }
    if (kind != kSoundAudioRawChunk) {
        file.EndChunk();
        return nullptr;
    }
    // Taken before the properties move the position. The cap keeps a huge stored length from
    // turning negative in the cast or overflowing the sum.
    const int64_t chunkEnd = file.Tell() + int64_t(std::min<uint64_t>(length, INT64_MAX / 2));
    const cStringMap properties(file);
    const cFilePath path(properties.Get(cWString(u"path")));
    // The search must come before the new cache below registers itself under the same path. It
    // takes no reference, so the one for the caller is added here.
    if (cDataCache* loaded = FindSoundDataCache(path)) {
        loaded->Retain();
        file.EndChunk();
        return loaded;
    }
    const int32_t channelTypes = ParseDecimal(properties.Get(cWString(u"ChannelTypes")));
    const int32_t channels = ParseDecimal(properties.Get(cWString(u"ChannelCount")));
    const int32_t bits = ParseDecimal(properties.Get(cWString(u"BitsPerChannel")));
    const int32_t rate = ParseDecimal(properties.Get(cWString(u"SamplingRate")));
    const int32_t count = ParseDecimal(properties.Get(cWString(u"SampleCount")));
    // A chunk whose frames cannot be laid out (no channel, no rate, a negative count) is refused whole.
    if (channels < 1 || channels > kMostChannels || rate < 1 || count < 0) {
        file.EndChunk();
        return nullptr;
    }
    auto* cache = new cDataCache(path, channelTypes, channels, bits, rate);
    cache->SetForceSave(properties.Get(cWString(u"ForceSave")) == cWString(u"1"));
    if (bits == 16) {
        const int64_t blockBytes = int64_t(rate) * channels * 2;
        std::vector<uint8_t> block;
        for (int32_t remaining = count; remaining != 0;) {
            // A block the chunk does not hold is a short read: the frames so far stay.
            if (blockBytes > INT32_MAX || file.Tell() + blockBytes > chunkEnd) {
                break;
            }
            // Sized only after the bounds check, so a damaged rate cannot ask for a buffer larger
            // than the chunk.
            block.resize(size_t(blockBytes));
            const int32_t n = std::min(remaining, rate);
            if (file.ReadBytes(block.data(), int32_t(blockBytes)) != 0) {
                break;
            }
            SwapSampleBytes(block.data(), int64_t(n) * channels);
            if (!cache->AppendFrames(block.data(), n)) {
                break;
            }
            remaining -= n;
        }
    }
    // Reached with a count of 0, with samples that are not 16-bit, or when the first block could
    // not be read. The only reference goes, and the cache with it.
    if (cache->GetSampleCount() == 0) {
        cache->Release();
        file.EndChunk();
        return nullptr;
    }
    const bool mixerFormat =
        channels == 2 && channelTypes == kChannelLayoutStereo && bits == 16 && rate == GetMixerSamplingRate();
    if (!mixerFormat) {
        // The converted cache is a separate object with its own reference and its peaks already
        // built, so the first one is released and BuildPeaks runs only on the other two paths.
        // When nothing can be converted, the frames stay in their stored format.
        if (cDataCache* converted = cache->ConvertTo(kChannelLayoutStereo, 2, 16, GetMixerSamplingRate())) {
            converted->SetForceSave(cache->IsForceSave());
            cache->Release();
            cache = converted;
        } else {
            cache->BuildPeaks();
        }
    } else {
        cache->BuildPeaks();
    }
    file.EndChunk();
    return cache;
}

} // namespace nSound
