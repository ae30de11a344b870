#include "foundation/compressor.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "foundation/byte_helpers.h"
#include "foundation/result_code.h"

namespace nBase {

namespace {

constexpr int32_t kRLE8MaxPacket = 126;

// Sizes are worked out in 64 bits and kept within the 32-bit counts.
int32_t ClampSize(int64_t size) {
    return int32_t(std::clamp<int64_t>(size, 0, INT32_MAX));
}

// Points a zlib stream at the whole input and the whole output.
void AttachBuffers(z_stream& stream, const void* input, int32_t inputLength, void* output, int32_t outputCapacity) {
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(input));
    stream.avail_in = uInt(inputLength);
    stream.next_out = static_cast<Bytef*>(output);
    stream.avail_out = uInt(outputCapacity);
}

// Writes RLE8 packets into a bounded output.
class cRLE8Writer {
public:
    cRLE8Writer(uint8_t* output, int32_t capacity) : mOutput(output), mCapacity(capacity) {}

    bool Literal(const uint8_t* bytes, int32_t length) {
        if (int64_t(mPosition) + 1 + length > mCapacity)
            return false;
        mOutput[mPosition++] = uint8_t(length - 1);
        std::memcpy(mOutput + mPosition, bytes, size_t(length));
        mPosition += length;
        return true;
    }
    bool Run(uint8_t value, int32_t length) {
        if (int64_t(mPosition) + 2 > mCapacity)
            return false;
        mOutput[mPosition++] = uint8_t(1 - length);
        mOutput[mPosition++] = value;
        return true;
    }
    int32_t Position() const { return mPosition; }

private:
    uint8_t* mOutput;
    int32_t mCapacity;
    int32_t mPosition = 0;
};

} // namespace

int32_t cCompressor::Finish(int32_t result, int32_t consumed, int32_t produced) {
    mLastResult = result;
    mConsumed = consumed;
    mProduced = produced;
    return result;
}

int32_t cDecompressor::Finish(int32_t result, int32_t consumed, int32_t produced) {
    mLastResult = result;
    mConsumed = consumed;
    mProduced = produced;
    return result;
}

int32_t cCompressorNone::Compress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) {
    if (inputLength < 0 || outputCapacity < inputLength)
        return Finish(FourCC("size"), 0, 0);
    CopyBytes(output, input, inputLength);
    return Finish(0, inputLength, inputLength);
}

int32_t cCompressorNone::MaxCompressedSize(int32_t inputLength) const {
    return std::max(inputLength, 0);
}

int32_t cDecompressorNone::Decompress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) {
    if (inputLength < 0 || outputCapacity < inputLength)
        return Finish(FourCC("size"), 0, 0);
    CopyBytes(output, input, inputLength);
    return Finish(0, inputLength, inputLength);
}

int32_t cCompressorRLE8::MaxCompressedSize(int32_t inputLength) const {
    if (inputLength <= 0)
        return 0;
    return ClampSize(std::max(int64_t(inputLength) * 5 / 4, int64_t(inputLength) + 1));
}

// The pending bytes are always a stretch of the input, [start, i]; seq is where the latest sequence of equal bytes
// in it begins. In run mode the stretch is the run itself (start == seq).
int32_t cCompressorRLE8::Compress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) {
    if (inputLength < 0 || outputCapacity < MaxCompressedSize(inputLength))
        return Finish(FourCC("size"), 0, 0);
    if (inputLength == 0)
        return Finish(0, 0, 0);
    const uint8_t* in = static_cast<const uint8_t*>(input);
    cRLE8Writer writer(static_cast<uint8_t*>(output), outputCapacity);
    bool ok = true;
    int32_t start = 0;
    int32_t seq = 0;
    bool run = false;
    for (int32_t i = 1; i < inputLength && ok; i++) {
        const uint8_t b = in[i];
        const uint8_t previous = in[i - 1];
        const int32_t count = i - start + 1;
        if (run) {
            if (b == previous && i - seq + 1 <= kRLE8MaxPacket)
                continue;
            ok = writer.Run(previous, i - seq);
            start = seq = i;
            run = false;
        } else if (count > kRLE8MaxPacket) {
            ok = writer.Literal(in + start, i - start);
            start = seq = i;
        } else if (b == previous) {
            if (i - seq + 1 >= 3) {
                if (seq > start)
                    ok = writer.Literal(in + start, seq - start);
                start = seq;
                run = true;
            } else if (seq == start) {
                run = true;
            }
        } else {
            seq = i;
        }
    }
    if (ok)
        ok = run ? writer.Run(in[inputLength - 1], inputLength - seq) : writer.Literal(in + start, inputLength - start);
    if (!ok)
        return Finish(FourCC("size"), 0, 0);
    return Finish(0, inputLength, writer.Position());
}

int32_t cDecompressorRLE8::Decompress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) {
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint8_t* out = static_cast<uint8_t*>(output);
    const int32_t length = std::max(inputLength, 0);
    const int32_t capacity = std::max(outputCapacity, 0);
    int32_t ip = 0;
    int32_t op = 0;
    while (ip < length && op < capacity) {
        const int32_t control = int8_t(in[ip++]);
        if (control >= 0) {
            const int32_t available = std::min(control + 1, length - ip);
            const int32_t copied = std::min(available, capacity - op);
            std::memcpy(out + op, in + ip, size_t(copied));
            op += copied;
            ip += available;
        } else {
            if (ip >= length)
                break; // a run control byte with nothing after it
            const int32_t repeats = control == -128 ? 129 : 1 - control;
            const int32_t written = std::min(repeats, capacity - op);
            std::memset(out + op, in[ip++], size_t(written));
            op += written;
        }
    }
    return Finish(0, length, op);
}

int32_t cCompressorZLib::MaxCompressedSize(int32_t inputLength) const {
    return ClampSize(int64_t(std::max(inputLength, 0)) * 5 / 4 + 1024);
}

cCompressorZLib::~cCompressorZLib() {
    if (mStream) {
        deflateEnd(mStream);
        delete mStream;
    }
    libdeflate_free_compressor(mWholeCompressor);
}

int32_t cCompressorZLib::Compress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) {
    if (inputLength < 0 || outputCapacity < 0)
        return Finish(FourCC("size"), 0, 0);
    // The whole-buffer coder writes a complete zlib stream at once; it gives up (and zlib's stream coder takes over,
    // with its partial output and results) only when the output is too small for its stream. zlib's levels 0 to 9
    // and its default (-1, level 6) have a match there; any other level goes to zlib, which refuses it.
    const int32_t level = mLevel == Z_DEFAULT_COMPRESSION ? 6 : mLevel;
    if (level >= 0 && level <= 9) {
        if (!mWholeCompressor)
            mWholeCompressor = libdeflate_alloc_compressor(level);
        if (mWholeCompressor) {
            const size_t written =
                libdeflate_zlib_compress(mWholeCompressor, input, size_t(inputLength), output, size_t(outputCapacity));
            if (written > 0)
                return Finish(0, inputLength, int32_t(written));
        }
    }
    return CompressStream(input, inputLength, output, outputCapacity);
}

int32_t cCompressorZLib::CompressStream(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) {
    if (!mStream) {
        z_stream* fresh = new z_stream();
        if (deflateInit(fresh, mLevel) != Z_OK) {
            delete fresh;
            return Finish(FourCC("init"), 0, 0);
        }
        mStream = fresh;
    } else if (deflateReset(mStream) != Z_OK) {
        return Finish(FourCC("init"), 0, 0);
    }
    z_stream& stream = *mStream;
    AttachBuffers(stream, input, inputLength, output, outputCapacity);
    // With the finish flag deflate only stops short of the stream end when the output is full (or it cannot move).
    int status;
    do {
        status = deflate(&stream, Z_FINISH);
    } while (status == Z_OK && stream.avail_out > 0);
    const int32_t consumed = inputLength - int32_t(stream.avail_in);
    const int32_t produced = outputCapacity - int32_t(stream.avail_out);
    return Finish(status == Z_STREAM_END ? 0 : FourCC("dfla"), consumed, produced);
}

cDecompressorZLib::~cDecompressorZLib() {
    if (mStream) {
        inflateEnd(mStream);
        delete mStream;
    }
    libdeflate_free_decompressor(mWholeDecompressor);
}

int32_t cDecompressorZLib::Decompress(const void* input, int32_t inputLength, void* output, int32_t outputCapacity) {
    if (inputLength < 0 || outputCapacity < 0)
        return Finish(FourCC("zerr"), 0, 0);
    // A stream that decodes whole into the output is read by the whole-buffer decoder, which gives the same bytes
    // and counts; any failure (bad data, a short input, too little room) goes to zlib's stream decoder, whose partial
    // output and result codes are the ones reported.
    if (!mWholeDecompressor)
        mWholeDecompressor = libdeflate_alloc_decompressor();
    if (mWholeDecompressor) {
        size_t consumed = 0, produced = 0;
        if (libdeflate_zlib_decompress_ex(mWholeDecompressor, input, size_t(inputLength), output,
                                          size_t(outputCapacity), &consumed, &produced) == LIBDEFLATE_SUCCESS)
            return Finish(0, int32_t(consumed), int32_t(produced));
    }
    return DecompressStream(input, inputLength, output, outputCapacity);
}

int32_t cDecompressorZLib::DecompressStream(const void* input, int32_t inputLength, void* output,
                                            int32_t outputCapacity) {
    if (!mStream) {
        z_stream* fresh = new z_stream();
        const int started = inflateInit(fresh);
        if (started != Z_OK) {
            delete fresh;
            return Finish(started, 0, 0);
        }
        mStream = fresh;
    } else {
        const int reset = inflateReset(mStream);
        if (reset != Z_OK)
            return Finish(reset, 0, 0);
    }
    z_stream& stream = *mStream;
    AttachBuffers(stream, input, inputLength, output, outputCapacity);
    int status;
    do {
        status = inflate(&stream, Z_NO_FLUSH);
    } while (status == Z_OK && stream.avail_in > 0 && stream.avail_out > 0);
    const int32_t consumed = inputLength - int32_t(stream.avail_in);
    const int32_t produced = outputCapacity - int32_t(stream.avail_out);
    switch (status) {
    case Z_STREAM_END:
        return Finish(0, consumed, produced);
    case Z_MEM_ERROR:
        return Finish(FourCC("zmem"), 0, 0);
    case Z_DATA_ERROR:
    case Z_NEED_DICT:
    case Z_STREAM_ERROR:
        return Finish(FourCC("zerr"), 0, 0);
    default: // the input or the output was used up before the end of the stream
        return Finish(FourCC("zerr"), consumed, produced);
    }
}

cCompressor* CreateCompressor(int32_t method, int32_t level) {
    switch (method) {
    case kCompressionNone:
        return new cCompressorNone(level);
    case kCompressionRLE8:
        return new cCompressorRLE8(level);
    case kCompressionZLib:
        return new cCompressorZLib(level);
    default:
        return nullptr;
    }
}

cDecompressor* CreateDecompressor(int32_t method) {
    switch (method) {
    case kCompressionNone:
        return new cDecompressorNone();
    case kCompressionRLE8:
        return new cDecompressorRLE8();
    case kCompressionZLib:
        return new cDecompressorZLib();
    default:
        return nullptr;
    }
}

} // namespace nBase
