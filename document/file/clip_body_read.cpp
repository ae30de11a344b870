// Routines of the clip content reader that several chunk handlers share: stream helpers, the "ZCHK" wrapper,
// configuration chunks, run-length packets, pixel layouts and the image bodies.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "document/file/clip_content.h"
#include "document/file/internal/clip_read_state.h"
#include "foundation/compressor_multi_thread.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "image/codec_helpers.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextLayer = 25090;

// zlib never expands data by more than about 1032 times; a wrapper announcing more than that is damaged.
constexpr int64_t kMostInflation = 1032;
// The most bytes a memory file can hold.
constexpr int64_t kMostDecompressed = cFileMemory::kMaxSize;

} // namespace

cClipReadState::cClipReadState() = default;
cClipReadState::~cClipReadState() = default;

void cClipReadState::ChannelPositions(int32_t positions[4]) const {
    if (StandardPixelLayout()) {
        positions[0] = 2;
        positions[1] = 1;
        positions[2] = 0;
        positions[3] = 3;
        return;
    }
    positions[0] = redPos;
    positions[1] = greenPos;
    positions[2] = bluePos;
    positions[3] = alphaPos;
}

const cFilePathList* cClipReadState::ReferenceFolders() const {
    return searchFolders;
}

namespace {

// The buffers a thread keeps between compressed chunks: the inner chunk's (handed to one source at a time) and the
// compressed container's.
thread_local cKeptBytes tInnerBuffer;
thread_local cKeptBytes tContainerBuffer;

} // namespace

cClipChunkSource::cClipChunkSource() : buffer(cKeptBytes::TakeFrom(tInnerBuffer)) {}

cClipChunkSource::~cClipChunkSource() {
    buffer.GiveBackTo(tInnerBuffer);
}

bool ReadClipUInt32(cFileInterface& stream, uint32_t& value) {
    uint8_t bytes[4];
    if (stream.Read(bytes, 4) != 4) {
        value = 0;
        return false;
    }
    value = ClipBigEndian32(bytes);
    return true;
}

int64_t ClipBytesLeft(cFileInterface& stream) {
    const int64_t size = stream.Size();
    const int64_t position = stream.Tell();
    return size > position && position >= 0 ? size - position : 0;
}

void SeekClipChunkEnd(cFileInterface& stream, int64_t start, int64_t size) {
    stream.Seek(start + ((size + 1) & ~int64_t(1)), 0);
}

bool BeginClipChunk(cFileInterface& stream, cClipChunkSpan& span) {
    uint32_t size = 0;
    if (!ReadClipUInt32(stream, size)) {
        return false;
    }
    span.size = size;
    span.start = stream.Tell();
    span.available = std::clamp<int64_t>(ClipBytesLeft(stream), 0, span.size);
    return true;
}

eClipChunk EndClipChunk(cFileInterface& stream, const cClipChunkSpan& span) {
    SeekClipChunkEnd(stream, span.start, span.size);
    return eClipChunk::kContinue;
}

int32_t ReadClipPayloadStart(cFileInterface& stream, const cClipChunkSpan& span, void* bytes, int64_t most) {
    const int32_t wanted = int32_t(std::min<int64_t>(most, span.available));
    if (wanted <= 0) {
        return 0;
    }
    const int32_t got = stream.Read(bytes, wanted);
    return got < 0 ? 0 : got;
}

bool SkipClipChunk(cFileInterface& stream) {
    uint32_t size = 0;
    if (!ReadClipUInt32(stream, size)) {
        return false;
    }
    SeekClipChunkEnd(stream, stream.Tell(), int64_t(size));
    return true;
}

void ReportClipStreamError(int32_t code) {
    ReportDamagedFile(code);
}

void NoteClipDamage(cClipReadState& state, bool layer) {
    ++state.skippedParts;
    if (layer) {
        NameDamagedLayer(state);
    }
}

void NameDamagedLayer(cClipReadState& state) {
    if (state.report == nullptr || state.layerPosition <= 0 || state.reportedLayer == state.layerPosition) {
        return;
    }
    state.reportedLayer = state.layerPosition;
    cWString line = nBase::nUserInteraction::LocalizedText(kTextLayer) + cWString::Format(u" %d", state.layerPosition);
    if (!state.layerName.IsEmpty()) {
        line += u" \"" + state.layerName + u"\"";
    }
    state.report->damagedLayers.push_back(line);
}

void BeginClipLayerChunks(cClipReadState& state, bool nameChunk) {
    if (!state.namesOpen) {
        ++state.layerPosition;
        state.skipLayer = false;
        state.layerName = cWString();
    }
    state.namesOpen = nameChunk;
}

int32_t ReadCompressedChunk(cFileInterface& stream, cKeptBytes& buffer, int64_t& length) {
    length = 0;
    uint8_t head[12];
    if (stream.Read(head, 12) != 12) {
        return FourCC("read");
    }
    const int64_t size = ClipBigEndian32(head);
    const int64_t innerSize = ClipBigEndian32(head + 8);
    const int64_t start = stream.Tell() - 8;
    const int64_t end = start + ((size + 1) & ~int64_t(1));
    auto fail = [&](int32_t code) {
        stream.Seek(end, 0);
        return code;
    };
    if (size < 8 + nBase::kContainerHeaderSize || size - 8 > ClipBytesLeft(stream) || size > INT32_MAX) {
        return fail(FourCC("frmt"));
    }
    const int64_t containerLength = size - 8;
    // The container is only read here. Bytes the stream can lend (its read-ahead window, which the chunk's check
    // value has just filled) are inflated where they lie; any other container is read into a buffer that stays with
    // the thread (a large one goes when the read is done). Nothing reads the stream before the inflating is done.
    cKeptBytes& kept = tContainerBuffer;
    struct cLetGoLarge {
        cKeptBytes& kept;
        ~cLetGoLarge() { cKeptBytes::TakeFrom(kept).GiveBackTo(kept); }
    } letGoLarge{kept};
    const uint8_t* data = stream.Peek(int32_t(containerLength));
    if (data == nullptr) {
        uint8_t* container = kept.Reserve(size_t(containerLength));
        if (container == nullptr) {
            return fail(FourCC("aloc"));
        }
        if (stream.Read(container, int32_t(containerLength)) != containerLength) {
            return fail(FourCC("read"));
        }
        data = container;
    }
    // The declared block sizes must add up to the inner chunk before anything is decompressed, so that a damaged
    // container cannot make the decompressor allocate more than the data can hold.
    const int64_t total = ClipBigEndian32(data + 4);
    const int64_t count = ClipBigEndian32(data + 8);
    const int64_t expected = innerSize + 8;
    if (std::memcmp(data, "czmp", 4) != 0 || total > containerLength || total < nBase::kContainerHeaderSize ||
        count > (total - nBase::kContainerHeaderSize) / nBase::kContainerBlockHeaderSize ||
        expected > kMostDecompressed || expected > containerLength * kMostInflation) {
        return fail(FourCC("frmt"));
    }
    int64_t declared = 0;
    int64_t position = nBase::kContainerHeaderSize;
    for (int64_t i = 0; i < count; ++i) {
        if (total - position < nBase::kContainerBlockHeaderSize) {
            return fail(FourCC("frmt"));
        }
        const int64_t blockSize = ClipBigEndian32(data + position + 4);
        const int64_t packed = ClipBigEndian32(data + position + 8);
        position += nBase::kContainerBlockHeaderSize;
        if (packed > total - position || blockSize < 1 || blockSize > nBase::kContainerBlockSize) {
            return fail(FourCC("frmt"));
        }
        position += packed;
        declared += blockSize;
        if (declared > expected) {
            return fail(FourCC("frmt"));
        }
    }
    if (declared != expected) {
        return fail(FourCC("size"));
    }
    // The blocks decode straight into the chunk's buffer (their declared sizes add up to it, checked above).
    uint8_t* inner = buffer.Reserve(size_t(expected));
    if (inner == nullptr) {
        return fail(FourCC("aloc"));
    }
    nBase::cDecompressorMultiThread decompressor;
    const int32_t result = decompressor.DecompressInto(data, containerLength, inner, expected);
    if (result != 0) {
        return fail(result);
    }
    if (std::memcmp(inner, head + 4, 8) != 0) {
        return fail(FourCC("frmt"));
    }
    stream.Seek(end, 0);
    length = expected;
    return 0;
}

bool OpenClipChunk(cClipReadState& state, cClipChunkSource& source) {
    cFileInterface& stream = *state.stream;
    if (!state.wrapped) {
        source.file = &stream;
        source.outerEnd = -1;
        return true;
    }
    int64_t length = 0;
    if (ReadCompressedChunk(stream, source.buffer, length) != 0) {
        return false;
    }
    source.outerEnd = stream.Tell();
    source.memory.AttachBuffer(source.buffer.bytes.get(), length);
    source.memory.Seek(4, 0);
    source.file = &source.memory;
    return true;
}

void CloseClipChunk(cClipReadState& state, cClipChunkSource& source, int64_t payloadStart, int64_t size) {
    if (source.outerEnd >= 0) {
        state.stream->Seek(source.outerEnd, 0);
    } else {
        SeekClipChunkEnd(*state.stream, payloadStart, size);
    }
}

bool ReadClipConfigChunk(cClipReadState& state, cConfigFile& settings) {
    cFileInterface& stream = *state.stream;
    cClipChunkSpan span;
    if (!BeginClipChunk(stream, span)) {
        return false;
    }
    // A payload longer than the stream holds, or one that cannot be held in memory, is skipped.
    const int64_t length = span.available;
    const bool whole = length == span.size && length <= INT32_MAX;
    std::unique_ptr<uint8_t[]> text(whole ? new (std::nothrow) uint8_t[size_t(length) + 1] : nullptr);
    bool read = false;
    if (text && stream.Read(text.get(), int32_t(length)) == length) {
        cFileMemory memory(text.get(), length);
        // A text the reader refuses keeps what it read before the fault; the rest is left out.
        if (settings.Read(memory) != 0) {
            ++state.skippedParts;
        }
        read = true;
    } else {
        ++state.skippedParts;
    }
    EndClipChunk(stream, span);
    return read;
}

bool DecodeClipPackets(const uint8_t* data, size_t length, uint8_t* pixels, size_t pixelCount) {
    size_t at = 0;
    size_t done = 0;
    while (done < pixelCount) {
        if (at >= length) {
            return false;
        }
        const int8_t control = int8_t(data[at++]);
        if (control >= 0) {
            const size_t count = size_t(control) + 1;
            if (count > pixelCount - done || count * 4 > length - at) {
                return false;
            }
            std::memcpy(pixels + done * 4, data + at, count * 4);
            at += count * 4;
            done += count;
        } else {
            const size_t count = size_t(1 - int32_t(control));
            if (count > pixelCount - done || 4 > length - at) {
                return false;
            }
            for (size_t i = 0; i < count; ++i) {
                std::memcpy(pixels + (done + i) * 4, data + at, 4);
            }
            at += 4;
            done += count;
        }
    }
    return true;
}

namespace {

// Rearranges one pixel from the stream's channel positions (red, green, blue, alpha) into blue, green, red, alpha.
inline void RearrangePixel(uint8_t* pixel, const int32_t positions[4]) {
    const uint8_t red = pixel[positions[0]];
    const uint8_t green = pixel[positions[1]];
    const uint8_t blue = pixel[positions[2]];
    const uint8_t alpha = pixel[positions[3]];
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
    pixel[3] = alpha;
}

} // namespace

void RearrangeClipPixels(const cClipReadState& state, uint8_t* pixels, size_t pixelCount) {
    if (state.StandardPixelLayout()) {
        return;
    }
    int32_t positions[4];
    state.ChannelPositions(positions);
    for (size_t i = 0; i < pixelCount; ++i) {
        RearrangePixel(pixels + i * 4, positions);
    }
}

void RearrangeClipPacketPixels(const cClipReadState& state, uint8_t* data, size_t length) {
    if (state.StandardPixelLayout()) {
        return;
    }
    int32_t positions[4];
    state.ChannelPositions(positions);
    size_t at = 0;
    while (at < length) {
        const int8_t control = int8_t(data[at++]);
        const size_t count = control >= 0 ? size_t(control) + 1 : 1;
        if (count * 4 > length - at) {
            return;
        }
        for (size_t i = 0; i < count; ++i, at += 4) {
            RearrangePixel(data + at, positions);
        }
    }
}

cRGBABlock* GetClipWorkImage(cClipReadState& state, int index) {
    if (index < 0 || index > 1) {
        return nullptr;
    }
    std::unique_ptr<cRGBABlock>& image = state.workImage[index];
    if (!image) {
        image.reset(new (std::nothrow) cRGBABlock(state.width, state.height));
        if (image && !image->HasPixels()) {
            image.reset();
        }
        if (!image) {
            nBase::nUserInteraction::WarningDefault();
            return nullptr;
        }
    }
    return image.get();
}

namespace {

// Decodes the rows of a body into the image: each row is coded on its own, a packet is cut at the row end, and the
// body stops at a packet that runs past the end of the data (the rows not reached stay clear). True when the body
// is whole as the writer makes it: every row's packets end at the row's end and the data ends with the last row (but
// for a pad byte); anything else is damage.
bool DecodeBodyRows(const cClipReadState& state, const uint8_t* data, size_t length, cRGBABlock& image) {
    const int32_t width = std::min(state.width, image.Width());
    const int32_t rows = std::min(state.height, image.Height());
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[(size_t(width) + 256) * 4]);
    if (!row || width <= 0) {
        return true;
    }
    size_t at = 0;
    bool whole = true;
    for (int32_t y = 0; y < rows; ++y) {
        if (at >= length) {
            return false;
        }
        int32_t done = 0;
        bool ended = false;
        while (done < width) {
            if (at >= length) {
                ended = true;
                break;
            }
            const int8_t control = int8_t(data[at++]);
            const int32_t count = control >= 0 ? int32_t(control) + 1 : 1 - int32_t(control);
            const size_t bytes = control >= 0 ? size_t(count) * 4 : 4;
            if (bytes > length - at) {
                ended = true;
                break;
            }
            const int32_t used = std::min(count, width - done);
            whole = whole && used == count;
            if (control >= 0) {
                std::memcpy(row.get() + size_t(done) * 4, data + at, size_t(used) * 4);
            } else {
                for (int32_t i = 0; i < used; ++i) {
                    std::memcpy(row.get() + size_t(done + i) * 4, data + at, 4);
                }
            }
            at += bytes;
            done += used;
        }
        RearrangeClipPixels(state, row.get(), size_t(done));
        ClampColorToAlpha(reinterpret_cast<const cRGBAPixel*>(row.get()), image.Row(y), done);
        if (ended) {
            return false;
        }
    }
    return whole && length - at <= 1;
}

} // namespace

cRGBABlock* ReadClipImageBody(cClipReadState& state, int32_t errorShort, bool spare, bool& skipped, bool& endLoop) {
    skipped = false;
    endLoop = false;
    cClipChunkSource source;
    if (!OpenClipChunk(state, source)) {
        // A wrapper that cannot be decompressed: for a layer body this is a short payload.
        if (!spare) {
            ReportClipStreamError(errorShort);
            endLoop = true;
        } else {
            skipped = true;
            ++state.skippedParts;
        }
        return nullptr;
    }
    cFileInterface& file = *source.file;
    uint32_t size = 0;
    if (!ReadClipUInt32(file, size)) {
        ReportClipStreamError(errorShort);
        endLoop = true;
        return nullptr;
    }
    const int64_t start = file.Tell();
    cRGBABlock* image = GetClipWorkImage(state, 0);
    if (image == nullptr) {
        endLoop = true;
        return nullptr;
    }
    if (state.compression > 1) {
        if (spare) {
            skipped = true;
            ++state.skippedParts;
            CloseClipChunk(state, source, start, size);
            return nullptr;
        }
        ReportClipStreamError(2582);
        endLoop = true;
        return nullptr;
    }
    // The payload must be in the stream; its size bounds the buffer.
    if (int64_t(size) > ClipBytesLeft(file) || size > uint32_t(INT32_MAX)) {
        ReportClipStreamError(errorShort);
        endLoop = true;
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t(size) + 1]);
    if (!data) {
        nBase::nUserInteraction::WarningDefault();
        endLoop = true;
        return nullptr;
    }
    if (file.Read(data.get(), int32_t(size)) != int64_t(size)) {
        ReportClipStreamError(errorShort);
        endLoop = true;
        return nullptr;
    }
    image->Clear();
    // A damaged body still gives what could be decoded; the layer (or the clip, for the spare image) is named.
    if (!DecodeBodyRows(state, data.get(), size, *image)) {
        NoteClipDamage(state, !spare);
    }
    CloseClipChunk(state, source, start, size);
    return image;
}
