#pragma once
#include <cstdint>

struct z_stream_s;
struct libdeflate_compressor;
struct libdeflate_decompressor;

namespace nBase {

// Method numbers of the block coders; they are stored in every block of a "czmp" container.
constexpr int32_t kCompressionNone = 0;
constexpr int32_t kCompressionRLE8 = 8;
constexpr int32_t kCompressionZLib = 100;

// A block compressor. Compress fills the output, sets the consumed and produced counts and the last result and
// returns that result: 0, or 'size' (output too small, methods 0 and 8), 'init' or 'dfla' (zlib).
class cCompressor {
public:
    explicit cCompressor(int32_t level) : mLevel(level) {}
    virtual ~cCompressor() = default;
    cCompressor(const cCompressor&) = delete;
    cCompressor& operator=(const cCompressor&) = delete;

    virtual int32_t Compress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) = 0;
    // The output capacity that always suffices for an input of inputLength bytes.
    virtual int32_t MaxCompressedSize(int32_t inputLength) const = 0;

    int32_t LastResult() const { return mLastResult; }
    int32_t Level() const { return mLevel; }
    int32_t BytesConsumed() const { return mConsumed; }
    int32_t BytesProduced() const { return mProduced; }

protected:
    int32_t Finish(int32_t result, int32_t consumed, int32_t produced);

    int32_t mLastResult = 0;
    int32_t mLevel;
    int32_t mConsumed = 0;
    int32_t mProduced = 0;
};

// A block decompressor. Decompress fills the output, sets the counts and the last result and returns that result:
// 0, or 'size' (method 0), 'zerr', 'zmem' or zlib's own negative code (zlib). RLE8 never fails.
class cDecompressor {
public:
    explicit cDecompressor(int32_t method) : mMethod(method) {}
    virtual ~cDecompressor() = default;
    cDecompressor(const cDecompressor&) = delete;
    cDecompressor& operator=(const cDecompressor&) = delete;

    virtual int32_t Decompress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) = 0;

    int32_t Method() const { return mMethod; }
    int32_t LastResult() const { return mLastResult; }
    int32_t BytesProduced() const { return mProduced; }
    int32_t BytesConsumed() const { return mConsumed; }

protected:
    int32_t Finish(int32_t result, int32_t consumed, int32_t produced);

    int32_t mMethod;
    int32_t mLastResult = 0;
    int32_t mProduced = 0;
    int32_t mConsumed = 0;
};

// Method 0: a plain copy.
class cCompressorNone : public cCompressor {
public:
    explicit cCompressorNone(int32_t level = 0) : cCompressor(level) {}
    int32_t Compress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) override;
    int32_t MaxCompressedSize(int32_t inputLength) const override;
};

class cDecompressorNone : public cDecompressor {
public:
    cDecompressorNone() : cDecompressor(kCompressionNone) {}
    int32_t Decompress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) override;
};

// Method 8: a byte run-length code. A signed control byte c is followed by c + 1 literal bytes (0 to 127) or by one
// byte repeated 1 - c times (-127 to -1; -128 repeats it 129 times). The encoder writes literals of 1 to 126 bytes
// and runs of 2 to 126; two equal bytes start a run only at the start of a packet, inside a literal three are needed.
class cCompressorRLE8 : public cCompressor {
public:
    explicit cCompressorRLE8(int32_t level = 0) : cCompressor(level) {}
    // Needs an output capacity of at least MaxCompressedSize (inputLength), else 'size'.
    int32_t Compress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) override;
    // n * 5 / 4, but at least n + 1: a literal of one to three bytes takes one byte more than the bytes themselves.
    int32_t MaxCompressedSize(int32_t inputLength) const override;
};

// Never fails: packets are cut to the input and to the room in the output, a run control byte with no byte after
// it is ignored, and consumed is always the whole input.
class cDecompressorRLE8 : public cDecompressor {
public:
    cDecompressorRLE8() : cDecompressor(kCompressionRLE8) {}
    int32_t Decompress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) override;
};

// Method 100: a zlib stream at the compressor's level, written by libdeflate's whole-buffer coder (any zlib reader
// reads it); zlib's own stream coder takes over when the output is too small for the whole stream. Each coder's state
// is made by the first call that needs it and kept, so a compressor used for many blocks allocates it once.
class cCompressorZLib : public cCompressor {
public:
    explicit cCompressorZLib(int32_t level) : cCompressor(level) {}
    ~cCompressorZLib() override;
    int32_t Compress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) override;
    int32_t MaxCompressedSize(int32_t inputLength) const override;

private:
    int32_t CompressStream(const void* input, int32_t inputLength, void* output, int32_t outputCapacity);

    z_stream_s* mStream = nullptr;                     // owned
    libdeflate_compressor* mWholeCompressor = nullptr; // owned
};

// Succeeds only when the zlib stream ends within the input and its data fit the output; bytes after the end of the
// stream are left unconsumed. libdeflate's whole-buffer decoder reads a stream that decodes whole; any other goes
// through zlib's stream decoder, whose partial output and codes are reported. Like the compressor, it keeps its
// states from call to call.
class cDecompressorZLib : public cDecompressor {
public:
    cDecompressorZLib() : cDecompressor(kCompressionZLib) {}
    ~cDecompressorZLib() override;
    int32_t Decompress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) override;

private:
    int32_t DecompressStream(const void* input, int32_t inputLength, void* output, int32_t outputCapacity);

    z_stream_s* mStream = nullptr;                         // owned
    libdeflate_decompressor* mWholeDecompressor = nullptr; // owned
};

// A new coder of the method (the caller deletes it), or null for an unknown method.
cCompressor* CreateCompressor(int32_t method, int32_t level);
cDecompressor* CreateDecompressor(int32_t method);

} // namespace nBase
