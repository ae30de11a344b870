#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/parallel.h"

class cFileInterface;

namespace nBase {

// The "czmp" container: a buffer compressed in independent blocks of 64 KiB, all integers unsigned 32-bit
// big-endian: "czmp", the total size (header included), the block count, then per block its method, uncompressed
// size (1 to 65536), compressed size and compressed bytes. Every block but the last holds 65536 bytes.
constexpr int32_t kContainerHeaderSize = 12;
constexpr int32_t kContainerBlockHeaderSize = 12;
constexpr int32_t kContainerBlockSize = 65536;

// Compresses a buffer into a container, its blocks spread over the worker pool. Each participating thread keeps one
// compressor and takes blocks one at a time. Serves one call at a time; the blocks are kept until the next Compress,
// which writes into the same output buffers (a larger one only where a block needs more room).
class cCompressorMultiThread : public nOS::cParallelProcess {
public:
    cCompressorMultiThread(int32_t method, int32_t level);
    ~cCompressorMultiThread() override;

    // The data must stay valid until Compress returns. 0, or the code of a failed block: 'codc' for an unknown
    // method, the compressor's own codes, 'aloc'; 'size' when the container would not fit its 32-bit total size.
    int32_t Compress(const void* data, int64_t length);
    // The container's total size after the last Compress.
    int64_t ContainerSize() const;
    // Writes the container and returns its size, or -1 when the buffer is smaller than ContainerSize or the last
    // Compress failed.
    int64_t WriteContainer(void* buffer, int64_t capacity) const;
    // Writes the container at the file's position and returns its size, or -1 when a write falls short or the last
    // Compress failed.
    int64_t WriteContainer(cFileInterface& file) const;

    void Run() override;
    void ProcessRange(int32_t first, int32_t last) override;

private:
    struct cBlock {
        const uint8_t* input; // inside the caller's buffer
        int32_t length;
        int32_t compressedSize;
        std::unique_ptr<uint8_t[]> output; // kept from call to call
        int32_t capacity;                   // of output
        int32_t result;
    };

    int32_t mMethod;
    int32_t mLevel;
    std::atomic<int32_t> mResult; // stored into by every worker thread
    std::vector<cBlock> mBlocks;
    int64_t mLength;
};

// Decompresses a container, its blocks spread over the worker pool. Each participating thread keeps one
// decompressor and replaces it when a block names another method. Serves one call at a time; the blocks are kept
// until the next Decompress.
class cDecompressorMultiThread : public nOS::cParallelProcess {
public:
    cDecompressorMultiThread();
    ~cDecompressorMultiThread() override;

    // Reads the container held in the first `length` bytes (the container must stay valid until Decompress
    // returns). 0 when every block decoded to exactly its declared size; 'frmt' for a container that is not
    // well formed (magic, total size, block sizes, a block outside the container), then no block is kept; else the
    // code of a failed block: 'codc' for an unknown method, the decompressor's codes, 'size' for a block whose data
    // decode to fewer bytes than it declares, 'aloc'. Of several failed blocks the first in the container gives the
    // code, so that the same container always gives the same result.
    int32_t Decompress(const void* container, int64_t length);
    // The same as Decompress and then CopyOut of the whole, with every block decoded straight into its place in the
    // destination (no block buffers, no copy): the destination then holds exactly what CopyOut would give, zeros
    // where a failed block did not decode. When the declared total exceeds the capacity: 'size', and nothing is
    // written. On 'frmt' nothing is written either. The blocks are kept as views of the destination, so that
    // CopyOut afterwards reads them from there while it lives.
    int32_t DecompressInto(const void* container, int64_t length, void* destination, int64_t capacity);
    // The sum of the declared uncompressed sizes.
    int64_t UncompressedSize() const;
    // Copies every block's output in block order, each for its declared size, cut to the capacity; returns the bytes
    // copied. Bytes a failed block did not decode are zeros.
    int64_t CopyOut(void* destination, int64_t capacity) const;

    void Run() override;
    void ProcessRange(int32_t first, int32_t last) override;

private:
    struct cBlock {
        int32_t method;
        const uint8_t* input; // inside the caller's container
        int32_t compressedSize;
        uint8_t* output;                // the block's own buffer, or its place in the caller's destination
        std::unique_ptr<uint8_t[]> own; // the block's own buffer (Decompress)
        int32_t uncompressedSize;
        int32_t result;
        bool decoded; // the whole output has been written (decoded bytes, zeros after them)
    };

    // Reads the container's headers into mBlocks: 0, or 'frmt' (then no block is kept).
    int32_t ReadBlocks(const void* container, int64_t length);
    // Decodes every block into its output and zeros what a stopped thread left untouched; returns the result.
    int32_t DecodeBlocks();

    std::atomic<int32_t> mResult; // the last call's result, stored once its run has ended
    std::vector<cBlock> mBlocks;
};

} // namespace nBase
