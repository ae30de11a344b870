#include "document/file/clip_body_write.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "document/clip_settings.h"
#include "document/image_list.h"
#include "foundation/compressor.h"
#include "foundation/compressor_multi_thread.h"
#include "foundation/file.h"
#include "foundation/kept_bytes.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

constexpr uint32_t kTextStopSaveQuestion = 3331;
constexpr uint32_t kTextStopSaveYes = 11003335;
constexpr uint32_t kTextStopSaveNo = 11003336;

// The zlib level of the compressed wrapper's container.
constexpr int32_t kCompressionLevel = 1;
constexpr uint8_t kBodyPad = 0x80;

bool WriteAll(cFileInterface& stream, const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const int32_t piece = length > size_t(0x40000000) ? 0x40000000 : int32_t(length);
        if (stream.Write(bytes, piece) != piece)
            return false;
        bytes += piece;
        length -= size_t(piece);
    }
    return true;
}

void StoreBigEndian32(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

} // namespace

void cClipChunkBuilder::Put16(uint32_t value) {
    mBytes.push_back(uint8_t(value >> 8));
    mBytes.push_back(uint8_t(value));
}

void cClipChunkBuilder::Put32(uint32_t value) {
    uint8_t bytes[4];
    StoreBigEndian32(bytes, value);
    mBytes.insert(mBytes.end(), bytes, bytes + 4);
}

void cClipChunkBuilder::PutBytes(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), bytes, bytes + count);
}

bool WriteClipUInt32(cFileInterface& stream, uint32_t value) {
    uint8_t bytes[4];
    StoreBigEndian32(bytes, value);
    return stream.Write(bytes, 4) == 4;
}

bool WriteClipChunk(cFileInterface& stream, uint32_t id, const void* payload, size_t length, bool sizeCountsPad) {
    const bool odd = (length & 1) != 0;
    const uint64_t size = uint64_t(length) + (odd && sizeCountsPad ? 1 : 0);
    if (size > std::numeric_limits<uint32_t>::max())
        return false;
    uint8_t head[8];
    StoreBigEndian32(head, id);
    StoreBigEndian32(head + 4, uint32_t(size));
    if (!WriteAll(stream, head, 8) || !WriteAll(stream, payload, length))
        return false;
    if (odd) {
        const uint8_t pad = 0;
        return stream.Write(&pad, 1) == 1;
    }
    return true;
}

bool IsClipCompressionOn() {
    return nClipInfo::Hooks().GetConfigString(u"SaveProject", u"ZlibCompression", u"0") == cWString(u"1");
}

namespace {

// The compressor of the thread's last compressed chunk, with its blocks' output buffers, kept for its next one: a
// compressed save compresses every record on its own. A call takes it out and gives it back, so that a nested call
// makes its own; one that served a large chunk is let go rather than hold its buffers.
thread_local std::unique_ptr<nBase::cCompressorMultiThread> tKeptCompressor;
constexpr int64_t kKeptCompressorLimit = int64_t(nBase::kContainerBlockSize) * 16;

int32_t WriteCompressedChunkWith(nBase::cCompressorMultiThread& compressor, const uint8_t* chunk, int64_t length,
                                 cFileInterface& stream) {
    if (compressor.Compress(chunk, length) != 0)
        return -1;
    const int64_t n = compressor.ContainerSize();
    const bool odd = (n & 1) != 0;
    const int64_t size = n + 8 + (odd ? 1 : 0);
    if (size > int64_t(std::numeric_limits<uint32_t>::max()))
        return -1;
    uint8_t head[16];
    StoreBigEndian32(head, ClipChunkId("ZCHK"));
    StoreBigEndian32(head + 4, uint32_t(size));
    // The inner identifier and size field as they stand in the inner chunk.
    for (int32_t i = 0; i < 8; ++i)
        head[8 + i] = chunk[i];
    if (!WriteAll(stream, head, sizeof head) || compressor.WriteContainer(stream) != n)
        return -1;
    if (odd) {
        const uint8_t pad = 0;
        if (stream.Write(&pad, 1) != 1)
            return -1;
    }
    return 0;
}

} // namespace

int32_t WriteCompressedChunk(const uint8_t* chunk, int64_t length, cFileInterface& stream) {
    if (chunk == nullptr || length < 8)
        return -1;
    std::unique_ptr<nBase::cCompressorMultiThread> kept = std::move(tKeptCompressor);
    if (!kept)
        kept.reset(new (std::nothrow) nBase::cCompressorMultiThread(nBase::kCompressionZLib, kCompressionLevel));
    if (!kept)
        return -1;
    const int32_t written = WriteCompressedChunkWith(*kept, chunk, length, stream);
    if (length <= kKeptCompressorLimit)
        tKeptCompressor = std::move(kept);
    return written;
}

namespace {

// A file in memory for one record on its way into a compressed chunk, over a buffer the thread keeps from record
// to record: the buffer grows to the largest record once, where a memory file of pages would allocate its pages and
// a flattened copy for every record. Bytes are written once, not cleared first; those never written (after a seek
// past the end) read as zeros. Nested uses take a buffer of their own; a buffer grown past the limit is let go
// afterwards.
class cRecordMemory final : public cFileInterface {
public:
    cRecordMemory() : mKept(cKeptBytes::TakeFrom(tKept)) {}
    ~cRecordMemory() override { mKept.GiveBackTo(tKept); }
    cRecordMemory(const cRecordMemory&) = delete;
    cRecordMemory& operator=(const cRecordMemory&) = delete;

    const uint8_t* Data() const { return mKept.bytes.get(); }

    int32_t Close() override { return 0; }
    int32_t OpenReadWrite(const cFilePath&) override { return 0; }
    int32_t OpenRead(const cFilePath&) override { return 0; }
    int32_t OpenWrite(const cFilePath&) override { return 0; }
    int32_t Read(void*, int32_t) override { return -1; }
    int32_t Write(const void* buffer, int32_t length) override {
        if (length < 0)
            return -1;
        const size_t end = size_t(mPosition) + size_t(length);
        if (end > size_t(cFileMemory::kMaxSize))
            return 0;
        if (end > mKept.capacity && !Grow(end))
            return 0;
        // A write that starts past the end leaves zeros in the gap.
        if (size_t(mPosition) > mSize)
            std::memset(mKept.bytes.get() + mSize, 0, size_t(mPosition) - mSize);
        std::memcpy(mKept.bytes.get() + mPosition, buffer, size_t(length));
        mPosition = int64_t(end);
        mSize = std::max(mSize, end);
        return length;
    }
    int32_t Seek(int64_t offset, int32_t origin) override {
        if (origin < 0 || origin > 2)
            return FourCC("case");
        // From the end the offset is subtracted, as in the other memory files.
        const int64_t target = origin == 0 ? offset : origin == 1 ? mPosition + offset : Size() - offset;
        if (target < 0)
            return FourCC("seek");
        mPosition = target;
        return 0;
    }
    int64_t Tell() const override { return mPosition; }
    int64_t Size() override { return int64_t(mSize); }
    bool IsOpen() const override { return true; }
    int32_t Mode() const override { return 2; }
    void SetDeleteOnClose() override {}

private:
    static thread_local cKeptBytes tKept;

    // Room for at least `needed` bytes, the written ones kept; false when memory is short.
    bool Grow(size_t needed) {
        const size_t capacity = std::max(needed, mKept.capacity * 2);
        std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
        if (!grown)
            return false;
        if (mSize > 0)
            std::memcpy(grown.get(), mKept.bytes.get(), mSize);
        mKept.bytes = std::move(grown);
        mKept.capacity = capacity;
        return true;
    }

    cKeptBytes mKept;
    size_t mSize = 0;
    int64_t mPosition = 0;
};

thread_local cKeptBytes cRecordMemory::tKept;

// Writes what a record memory holds as one "ZCHK" chunk.
int32_t WriteMemoryAsCompressedChunk(cRecordMemory& memory, cFileInterface& stream) {
    return WriteCompressedChunk(memory.Data(), memory.Size(), stream);
}

void ReportWriteFailure() {
    ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextClipWriteFailed));
}

} // namespace

int32_t WriteRunLengthBody(cFileInterface& stream, uint8_t* workBuffer, const cRGBABlock& image, uint32_t id) {
    if (!WriteClipUInt32(stream, id) || !WriteClipUInt32(stream, ClipChunkId("CRV8"))) {
        ReportWriteFailure();
        return -1;
    }
    const int64_t sizeEnd = stream.Tell();
    const int32_t width = image.Width();
    const int32_t height = image.HasPixels() ? image.Height() : 0;
    const int64_t flushLimit = (int64_t(kClipFlushPixels) - width) * 4;
    const size_t rowMax = RLEBlock32MaxBytes(width);
    // Rows too wide for the work buffer (widths from 32,512 pixels on) are coded through a buffer of their own.
    int32_t result = 0;
    std::unique_ptr<uint8_t[]> wideRow;
    if (rowMax > size_t(kClipWorkBufferSize)) {
        wideRow.reset(new (std::nothrow) uint8_t[rowMax]);
        if (!wideRow) {
            nBase::nUserInteraction::WarningDefault();
            result = -1;
        }
    }
    size_t pending = 0;
    for (int32_t y = 0; y < height && result == 0; ++y) {
        if (wideRow) {
            if (pending > 0 && !WriteAll(stream, workBuffer, pending)) {
                ReportWriteFailure();
                result = -1;
                break;
            }
            pending = 0;
            const int32_t coded = RunLengthEncodeRow(image.Row(y), wideRow.get(), width);
            if (!WriteAll(stream, wideRow.get(), size_t(coded))) {
                ReportWriteFailure();
                result = -1;
            }
            continue;
        }
        pending += size_t(RunLengthEncodeRow(image.Row(y), workBuffer + pending, width));
        if (int64_t(pending) > flushLimit) {
            if (!WriteAll(stream, workBuffer, pending)) {
                ReportWriteFailure();
                result = -1;
            }
            pending = 0;
        }
    }
    if (result == 0 && pending > 0 && !WriteAll(stream, workBuffer, pending)) {
        ReportWriteFailure();
        result = -1;
    }
    if ((stream.Tell() & 1) != 0) {
        const uint8_t pad = kBodyPad;
        if (stream.Write(&pad, 1) != 1)
            result = -1;
    }
    const int64_t end = stream.Tell();
    const int64_t size = end - sizeEnd;
    if (size < 0 || size > int64_t(std::numeric_limits<uint32_t>::max()) || stream.Seek(sizeEnd - 4, 0) != 0 ||
        !WriteClipUInt32(stream, uint32_t(size)))
        result = -1;
    stream.Seek(0, 2);
    return result;
}

int32_t WriteImageBodyChunk(cFileInterface& stream, uint8_t* workBuffer, const cRGBABlock& image, uint32_t id) {
    if (!IsClipCompressionOn())
        return WriteRunLengthBody(stream, workBuffer, image, id);
    cRecordMemory memory;
    if (WriteRunLengthBody(memory, workBuffer, image, id) != 0)
        return -1;
    if (WriteMemoryAsCompressedChunk(memory, stream) != 0) {
        ReportWriteFailure();
        return -1;
    }
    return 0;
}

int32_t WriteRawImageChunk(cFileInterface& stream, cImageList& list, int32_t index, bool colourGroupFlag) {
    return WriteRawImageChunk(stream, list, index, colourGroupFlag, IsClipCompressionOn());
}

int32_t WriteRawImageChunk(cFileInterface& stream, cImageList& list, int32_t index, bool colourGroupFlag,
                           bool compressed) {
    const uint32_t id = colourGroupFlag ? ClipChunkId("PRAW") : ClipChunkId("SRAW");
    if (compressed) {
        cRecordMemory memory;
        if (!WriteClipUInt32(memory, id) || list.WriteImageRecord(index, memory) != 1)
            return 0;
        return WriteMemoryAsCompressedChunk(memory, stream) == 0 ? 1 : 0;
    }
    // A record that cannot be written leaves nothing of its chunk: the stream goes back to where the chunk began.
    const int64_t start = stream.Tell();
    if (WriteClipUInt32(stream, id) && list.WriteImageRecord(index, stream) == 1)
        return 1;
    stream.Seek(start, 0);
    return 0;
}

void cClipWriteProgress::CountImage(bool askStop) {
    ++imageCounter;
    if (imageCounter % 32 != 0 || gauge == nullptr)
        return;
    const bool stopRequested = gauge->SetPosition(imageCounter);
    if (!askStop || !stopRequested)
        return;
    using namespace nBase::nUserInteraction;
    if (AskYesNo(LocalizedText(kTextStopSaveQuestion), LocalizedText(kTextStopSaveYes), LocalizedText(kTextStopSaveNo)))
        errorState = -1;
}

void WriteImageRange(cFileInterface& stream, int32_t first, int32_t last, int32_t start, cImageList& list,
                     bool colourGroupFlag, cClipWriteProgress& progress) {
    progress.CountImage(false);
    const bool compressed = IsClipCompressionOn();
    for (int64_t frame = start; frame <= last && progress.errorState == 0; ++frame) {
        if (WriteRawImageChunk(stream, list, int32_t(frame - first), colourGroupFlag, compressed) == 0)
            progress.errorState = 1;
        progress.CountImage(true);
    }
}
