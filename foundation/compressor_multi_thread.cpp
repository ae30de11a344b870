/*
 * Packs a buffer into a "czmp" container of separately coded blocks, and unpacks one, with the
 * blocks spread over threads. Compress cuts the input into blocks and Run sends them to
 * ProcessRange, where a worker takes one index after another; WriteContainer then lays the results
 * out in block order, whichever thread made them. Unpacking runs ReadBlocks, which checks the
 * whole layout, then sets an output pointer per block, then calls DecodeBlocks. Blocks point into
 * the caller's input rather than copying it, so that memory must stay valid until the coding call
 * returns.
 */
#include "foundation/compressor_multi_thread.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/byte_helpers.h"
#include "foundation/compressor.h"
#include "foundation/file.h"
#include "foundation/result_code.h"

namespace nBase {

namespace {

// The container's total size is stored as an unsigned 32-bit number, so this is the largest it can
// hold; the 64-bit type lets larger sums be compared without wrapping.
constexpr int64_t kMaxContainerSize = 0xFFFFFFFF;

// Each byte is widened before the shift, as a byte of 0x80 or more would otherwise be shifted into
// the sign bit of an int. The bytes 00 00 01 02 give 258.
uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void WriteBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// The coders a thread used for its last container, kept for its next one. A zlib coder holds some hundreds of KiB
// of match tables (at level 6), which a fresh coder for every container (one container per image when a project is
// saved compressed) would allocate, map and fault in again each time. A run takes the coder out and gives it back
// when it ends, so a run nested on the same thread makes its own.
struct cThreadCoders {
    // Method and level describe the kept compressor only; the decompressor reports its own through
    // Method().
    int32_t method = 0;
    int32_t level = 0;
    std::unique_ptr<cCompressor> compressor;
    std::unique_ptr<cDecompressor> decompressor;
};

thread_local cThreadCoders tThreadCoders;

// Moving the coder out leaves the slot null, which is what makes a nested run create its own. A
// kept coder of another method or level stays in the slot until KeepCompressor replaces it. The
// result is null for an unknown method.
std::unique_ptr<cCompressor> TakeCompressor(int32_t method, int32_t level) {
    cThreadCoders& kept = tThreadCoders;
    if (kept.compressor && kept.method == method && kept.level == level)
        return std::move(kept.compressor);
    return std::unique_ptr<cCompressor>(CreateCompressor(method, level));
}

void KeepCompressor(std::unique_ptr<cCompressor> compressor, int32_t method, int32_t level) {
    cThreadCoders& kept = tThreadCoders;
    kept.compressor = std::move(compressor);
    kept.method = method;
    kept.level = level;
}

} // namespace

cCompressorMultiThread::cCompressorMultiThread(int32_t method, int32_t level)
    : mMethod(method), mLevel(level), mResult(0), mLength(0) {}

cCompressorMultiThread::~cCompressorMultiThread() = default;

int32_t cCompressorMultiThread::Compress(const void* data, int64_t length) {
    // Workers store only failures, so the result has to be zero before they start.
    mResult.store(0);
    mLength = length;
    if (length < 0) {
        mBlocks.clear();
        mResult.store(FourCC("size"));
        return FourCC("size");
    }
    // Rounds up: one byte more than a full block gives two blocks, and an empty input gives none,
    // which makes a container of just the header.
    const int64_t count = (length + kContainerBlockSize - 1) / kContainerBlockSize;
    // Every block takes at least its header and one byte; a container beyond 4 GiB cannot record its size.
    if (kContainerHeaderSize + count * (kContainerBlockHeaderSize + 1) > kMaxContainerSize) {
        mBlocks.clear();
        mResult.store(FourCC("size"));
        return FourCC("size");
    }
    // The blocks' output buffers stay from the previous call: a compressor that serves many small buffers (one
    // record after the other when a project is saved compressed) allocates them once.
    mBlocks.resize(size_t(count));
    const uint8_t* input = static_cast<const uint8_t*>(data);
    for (int64_t i = 0; i < count; i++) {
        cBlock& block = mBlocks[size_t(i)];
        block.input = input + i * kContainerBlockSize;
        block.length = int32_t(std::min<int64_t>(kContainerBlockSize, length - i * kContainerBlockSize));
        // Blocks survive from the previous call, so old sizes and results are cleared; a block no
        // worker reaches after a failure would otherwise still show them.
        block.compressedSize = 0;
        block.result = 0;
    }
    Run();
    // The check before the run used the smallest possible size. The real one is known only now,
    // and data that does not compress can grow.
    if (mResult.load() == 0 && ContainerSize() > kMaxContainerSize)
        mResult.store(FourCC("size"));
    return mResult.load();
}

void cCompressorMultiThread::Run() {
    // The last index is inclusive: five blocks give 0 to 4.
    RunParallel(0, int32_t(mBlocks.size()) - 1);
}

// The range arguments are unused, since blocks are drawn one at a time and a slow block does not
// hold up a fixed share of the others. A block's fields are written only by the worker that drew
// its index, so they need no lock.
void cCompressorMultiThread::ProcessRange(int32_t, int32_t) {
    std::unique_ptr<cCompressor> compressor = TakeCompressor(mMethod, mLevel);
    if (!compressor) {
        mResult.store(FourCC("codc"));
        return;
    }
    for (;;) {
        const int32_t index = NextItem();
        if (index > Last())
            break;
        cBlock& block = mBlocks[size_t(index)];
        const int32_t needed = compressor->MaxCompressedSize(block.length);
        // A kept buffer is replaced only when it is too small. For 1000 bytes RLE8 asks for 1250,
        // so a buffer of 1250 or more is used again. The full bound matters because RLE8 refuses a
        // smaller capacity even if the data would fit.
        if (!block.output || block.capacity < needed) {
            block.capacity = needed;
            block.output.reset(new (std::nothrow) uint8_t[size_t(needed)]);
        }
        if (!block.output) {
            block.capacity = 0;
            block.result = FourCC("aloc");
        } else {
            block.result = compressor->Compress(block.input, block.length, block.output.get(), block.capacity);
            block.compressedSize = compressor->BytesProduced();
        }
        // This ends only the current worker; the others go on until they fail or run out of
        // blocks.
        if (block.result != 0) {
            mResult.store(block.result);
            break;
        }
    }
    KeepCompressor(std::move(compressor), mMethod, mLevel);
}

int64_t cCompressorMultiThread::ContainerSize() const {
    int64_t size = kContainerHeaderSize;
    for (const cBlock& block : mBlocks)
        size += kContainerBlockHeaderSize + block.compressedSize;
    return size;
}

// Writes nothing and returns -1 after a failed Compress or when the buffer is too small. Block
// headers hold the method, the plain size and the compressed size, in that order, as ReadBlocks
// expects them.
int64_t cCompressorMultiThread::WriteContainer(void* buffer, int64_t capacity) const {
    const int64_t size = ContainerSize();
    if (mResult.load() != 0 || capacity < size)
        return -1;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, "czmp", 4);
    WriteBigEndian32(out + 4, uint32_t(size));
    WriteBigEndian32(out + 8, uint32_t(mBlocks.size()));
    out += kContainerHeaderSize;
    for (const cBlock& block : mBlocks) {
        WriteBigEndian32(out, uint32_t(mMethod));
        WriteBigEndian32(out + 4, uint32_t(block.length));
        WriteBigEndian32(out + 8, uint32_t(block.compressedSize));
        CopyBytes(out + kContainerBlockHeaderSize, block.output.get(), block.compressedSize);
        out += kContainerBlockHeaderSize + block.compressedSize;
    }
    return size;
}

// Produces the same bytes as the buffer version without building the container in memory. A short
// write returns -1, with whatever was written before it left in the file.
int64_t cCompressorMultiThread::WriteContainer(cFileInterface& file) const {
    const int64_t size = ContainerSize();
    if (mResult.load() != 0)
        return -1;
    uint8_t header[kContainerHeaderSize];
    std::memcpy(header, "czmp", 4);
    WriteBigEndian32(header + 4, uint32_t(size));
    WriteBigEndian32(header + 8, uint32_t(mBlocks.size()));
    if (file.Write(header, kContainerHeaderSize) != kContainerHeaderSize)
        return -1;
    for (const cBlock& block : mBlocks) {
        uint8_t blockHeader[kContainerBlockHeaderSize];
        WriteBigEndian32(blockHeader, uint32_t(mMethod));
        WriteBigEndian32(blockHeader + 4, uint32_t(block.length));
        WriteBigEndian32(blockHeader + 8, uint32_t(block.compressedSize));
        if (file.Write(blockHeader, kContainerBlockHeaderSize) != kContainerBlockHeaderSize)
            return -1;
        if (file.Write(block.output.get(), block.compressedSize) != block.compressedSize)
            return -1;
    }
    return size;
}

cDecompressorMultiThread::cDecompressorMultiThread() : mResult(0) {}

cDecompressorMultiThread::~cDecompressorMultiThread() = default;

int32_t cDecompressorMultiThread::ReadBlocks(const void* container, int64_t length) {
    mBlocks.clear();
    mResult.store(0);
    const uint8_t* data = static_cast<const uint8_t*>(container);
    // Dropping the blocks on refusal makes UncompressedSize and CopyOut report zero bytes instead
    // of a half-read layout.
    auto refuse = [this](int32_t code) {
        mBlocks.clear();
        mResult.store(code);
        return code;
    };
    if (length < kContainerHeaderSize || std::memcmp(data, "czmp", 4) != 0)
        return refuse(FourCC("frmt"));
    const int64_t total = ReadBigEndian32(data + 4);
    const int64_t count = ReadBigEndian32(data + 8);
    // The count is checked against the room for block headers before the resize, so a damaged
    // count cannot ask for a huge allocation. The total may be less than length; bytes after it
    // are ignored.
    if (total < kContainerHeaderSize || total > length ||
        count > (total - kContainerHeaderSize) / kContainerBlockHeaderSize)
        return refuse(FourCC("frmt"));
    mBlocks.resize(size_t(count));
    int64_t position = kContainerHeaderSize;
    for (cBlock& block : mBlocks) {
        if (total - position < kContainerBlockHeaderSize)
            return refuse(FourCC("frmt"));
        const uint8_t* header = data + position;
        const int64_t uncompressedSize = ReadBigEndian32(header + 4);
        const int64_t compressedSize = ReadBigEndian32(header + 8);
        position += kContainerBlockHeaderSize;
        // The compressed size is compared with what is left of the container, so the block's input
        // stays inside it. An empty block is refused too; Compress never makes one.
        if (uncompressedSize < 1 || uncompressedSize > kContainerBlockSize || compressedSize > total - position)
            return refuse(FourCC("frmt"));
        block.method = int32_t(ReadBigEndian32(header));
        block.input = data + position;
        block.compressedSize = int32_t(compressedSize);
        block.output = nullptr;
        block.uncompressedSize = int32_t(uncompressedSize);
        block.result = 0;
        block.decoded = false;
        position += compressedSize;
    }
    // The blocks must fill the stated total exactly.
    if (position != total)
        return refuse(FourCC("frmt"));
    return 0;
}

// Every block needs its output pointer set before this call. If blocks 2 and 5 both fail, the code
// returned is that of block 2.
int32_t cDecompressorMultiThread::DecodeBlocks() {
    Run();
    // A thread that stopped at a failure left some blocks untouched; their bytes read as zeros. Blocks are handed out
    // in order and a thread stops only after a block failed, so every block before the first failed one was decoded:
    // the result is that block's, however the threads ran.
    int32_t result = 0;
    for (cBlock& block : mBlocks) {
        if (!block.decoded)
            ZeroBytes(block.output, block.uncompressedSize);
        if (result == 0)
            result = block.result;
    }
    mResult.store(result);
    return result;
}

// Gives each block a buffer of its own; CopyOut joins them afterwards.
int32_t cDecompressorMultiThread::Decompress(const void* container, int64_t length) {
    const int32_t read = ReadBlocks(container, length);
    if (read != 0)
        return read;
    for (cBlock& block : mBlocks) {
        block.own.reset(new (std::nothrow) uint8_t[size_t(block.uncompressedSize)]);
        block.output = block.own.get();
        if (!block.output) {
            mBlocks.clear();
            mResult.store(FourCC("aloc"));
            return FourCC("aloc");
        }
    }
    return DecodeBlocks();
}

// Decodes straight into the caller's memory. Each block gets the slice right after the previous
// one, so threads never write to the same bytes. The capacity is checked before anything is
// written.
int32_t cDecompressorMultiThread::DecompressInto(const void* container, int64_t length, void* destination,
                                                 int64_t capacity) {
    const int32_t read = ReadBlocks(container, length);
    if (read != 0)
        return read;
    if (UncompressedSize() > capacity) {
        mBlocks.clear();
        mResult.store(FourCC("size"));
        return FourCC("size");
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (cBlock& block : mBlocks) {
        block.output = out;
        out += block.uncompressedSize;
    }
    return DecodeBlocks();
}

void cDecompressorMultiThread::Run() {
    RunParallel(0, int32_t(mBlocks.size()) - 1);
}

void cDecompressorMultiThread::ProcessRange(int32_t, int32_t) {
    std::unique_ptr<cDecompressor> decompressor = std::move(tThreadCoders.decompressor);
    for (;;) {
        const int32_t index = NextItem();
        if (index > Last())
            break;
        cBlock& block = mBlocks[size_t(index)];
        // The method is stored per block, so one container may mix methods; the coder is replaced
        // only when the method changes.
        if (!decompressor || decompressor->Method() != block.method)
            decompressor.reset(CreateDecompressor(block.method));
        // The block stays marked as not decoded, so DecodeBlocks fills its output with zeros.
        if (!decompressor) {
            block.result = FourCC("codc");
            break;
        }
        int32_t result =
            decompressor->Decompress(block.input, block.compressedSize, block.output, block.uncompressedSize);
        const int32_t produced = std::clamp(decompressor->BytesProduced(), 0, block.uncompressedSize);
        // A decoder can report success and still fall short, as RLE8 never fails. If 100 bytes are
        // expected and 60 arrive, the result is 'size' and the last 40 are zeroed.
        if (result == 0 && produced != block.uncompressedSize)
            result = FourCC("size");
        ZeroBytes(block.output + produced, block.uncompressedSize - produced);
        block.decoded = true;
        block.result = result;
        if (result != 0)
            break;
    }
    if (decompressor)
        tThreadCoders.decompressor = std::move(decompressor);
}

// Comes from the block headers, so it is known before any block is decoded.
int64_t cDecompressorMultiThread::UncompressedSize() const {
    int64_t size = 0;
    for (const cBlock& block : mBlocks)
        size += block.uncompressedSize;
    return size;
}

// Cuts the data to the capacity: two blocks of 100 bytes and room for 150 copy 100, then 50. The
// result code is not consulted, so after a failed decode the copy includes the zeroed bytes.
int64_t cDecompressorMultiThread::CopyOut(void* destination, int64_t capacity) const {
    uint8_t* out = static_cast<uint8_t*>(destination);
    int64_t copied = 0;
    for (const cBlock& block : mBlocks) {
        const int64_t count = std::min<int64_t>(block.uncompressedSize, capacity - copied);
        if (count <= 0)
            break;
        CopyBytes(out + copied, block.output, count);
        copied += count;
    }
    return copied;
}

} // namespace nBase
