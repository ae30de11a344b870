/*
 * Writes delta-coded frame chunks and decodes run-length, delta, XOR-delta and nibble-delta pixel
 * data into 32-bit blue, green, red, alpha pixels. The chunk writer and the delta and XOR decoders
 * work against the previous frame, so frames must be handled in sequence with that frame still in
 * place. Body decoders work row by row: the row-based run-length and raw paths pull bytes through
 * cBufferedByteReader, while the nibble coding loads its whole body first. Stored channels are
 * moved into native order before alpha is applied, since the alpha step works on native pixels.
 * The frame decoders take a complete stream in memory and treat the image as one continuous run of
 * pixels.
 */
#include "formats/deep_codings.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/internal/file_texts.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/codec_helpers.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

constexpr int32_t kDeltaFlushPixels = 32512;
constexpr int32_t kTileSide = 64;
constexpr int64_t kLargestTileStream = 20480;

// Splits the data into pieces of at most 2^30 bytes, so that each length passed to Write fits in
// 32 bits. A piece written short counts as failure, and earlier pieces then stay in the file. A
// length of zero succeeds without writing.
bool WriteAll(cFileInterface* file, const void* data, int64_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const int32_t part = int32_t(std::min<int64_t>(length, 1 << 30));
        if (file->Write(bytes, part) != part)
            return false;
        bytes += part;
        length -= part;
    }
    return true;
}

// Stores the highest byte first whatever the byte order of the machine: 300 (0x0000012C) is
// written as 00 00 01 2C.
bool WriteBig32(cFileInterface* file, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return file->Write(bytes, 4) == 4;
}

void ReportWriteFailure() {
    ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextWriteFailed));
}

template <bool k24>
int64_t WriteDeltaChunk(cFileInterface* file, uint8_t* buffer, const cRGBABlock* image, cRGBABlock* previous) {
    // The caller's buffer must hold kDeepWriteBufferSize bytes, because its size is not passed in.
    // The previous image must have at least the rows and columns of the new one, since it is read
    // and overwritten over the same area.
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    // The worst case of one coded row; a row wider than the caller's buffer allows goes through a buffer of its own.
    const int64_t worstRow = 4 * int64_t(width) + width / kDeepMaxGroup + 4;
    std::unique_ptr<uint8_t[]> own;
    int64_t capacity = kDeepWriteBufferSize;
    if (worstRow > capacity) {
        capacity = worstRow;
        own.reset(new (std::nothrow) uint8_t[size_t(capacity)]);
        if (!own)
            return 0;
        buffer = own.get();
    }
    // The position before the header is kept because the result counts the whole chunk, and
    // because the size field is found again from it at the end.
    const int64_t start = file->Tell();
    // The last four of these eight bytes only hold the place of the chunk size. They are
    // overwritten once the length of the coded data is known.
    if (file->Write("DBANCRV4", 8) != 8) {
        ReportWriteFailure();
        return 0;
    }
    const int64_t dataStart = start + 8;
    // Coded bytes gather in the buffer until they pass this mark. For a width of 512 it is (32512
    // - 512) * 4 = 128000 bytes. For a width above 32512 it is negative, so each row is written as
    // soon as it is coded.
    const int64_t threshold = int64_t(kDeltaFlushPixels - width) * 4;
    int64_t filled = 0;
    bool failed = false;
    for (int32_t y = 0; y < height; ++y) {
        if (!failed) {
            // The encoder is given no limit for its output, so room for the worst case must exist
            // before the call. If it does not, the rows gathered so far are written out first.
            if (filled + worstRow > capacity) {
                failed = !WriteAll(file, buffer, filled);
                filled = 0;
            }
            if (!failed) {
                // Row y - 1 of the previous image was already replaced by the new frame's row at
                // the end of the last pass. So this is the row above within the new frame, which a
                // decoder has also rebuilt by the time it reaches row y.
                const cRGBAPixel* above = y > 0 ? previous->Row(y - 1) : nullptr;
                filled += k24 ? DeltaEncodeRowRGB(image->Row(y), previous->Row(y), buffer + filled, width, above)
                              : DeltaEncodeRow(image->Row(y), previous->Row(y), buffer + filled, width, above);
                if (filled > threshold) {
                    failed = !WriteAll(file, buffer, filled);
                    filled = 0;
                }
            }
            if (failed)
                ReportWriteFailure();
        }
        // Must come after row y is encoded, as the encoder still needs the old pixels. It also
        // runs after a write failure, so the previous image ends up equal to the new one in either
        // case.
        CopyPixels32(previous->Row(y), image->Row(y), width);
    }
    if (!failed && filled > 0 && !WriteAll(file, buffer, filled)) {
        failed = true;
        ReportWriteFailure();
    }
    // The end of the file is taken as the end of the chunk, so the chunk must be the last thing in
    // the file while it is being written.
    file->Seek(0, 2);
    int64_t end = file->Tell();
    // Keeps the data length even. The pad byte is counted in the stored size, so a reader sees it
    // as part of the stream: 0x80 is the control value -128, and DecodeFrame stops when nothing
    // follows it.
    if (!failed && (end & 1) != 0) {
        const uint8_t pad = 0x80;
        if (file->Write(&pad, 1) == 1)
            ++end;
    }
    // The chunk is closed with its real size even after a failure, so the file stays walkable.
    if (file->Seek(dataStart - 4, 0) != 0 || !WriteBig32(file, uint32_t(end - dataStart)))
        failed = true;
    // Patching the size moved the file position back into the header, so it returns to the end for
    // whatever is written next.
    file->Seek(0, 2);
    // On success the result includes the eight header bytes, while the size stored in the file
    // leaves them out. Zero stands for failure.
    return failed ? 0 : end - start;
}

// Offsets that place 3 or 4 stored bytes: each within the pixel.
bool ValidByteOffset(int32_t offset, int32_t pixelBytes) {
    return offset >= 0 && offset < pixelBytes;
}

// The arguments are byte offsets into the stored pixel, not bit positions. Alpha is set to 255
// because a 24-bit pixel carries none.
cRGBAPixel Pixel24(const uint8_t* stored, int32_t red, int32_t green, int32_t blue) {
    return cRGBAPixel{stored[blue], stored[green], stored[red], 255};
}

// Selects how DecodeFrame stores a pixel and what control value -128 means. Only kDelta gives -128
// a second byte; the other two ignore it. kXor combines stored values with the pixels already in
// the image, while the others replace them.
enum class eFrameCoding { kRunLength, kDelta, kXor };

// The whole-frame decoders over width x height pixels. Every group is cut at the end of the image; a group whose
// bytes are not all there ends the decoding.
template <bool k24, eFrameCoding kCoding>
void DecodeFrame(const uint8_t* data, size_t size, cRGBABlock* image, int32_t red, int32_t green, int32_t blue) {
    if (image == nullptr || !image->HasPixels() || data == nullptr)
        return;
    constexpr size_t kPixelBytes = k24 ? 3 : 4;
    // Positions are counted through the whole frame, so a group may run over the end of a row.
    // This relies on the image's rows lying one after another without gaps.
    const int64_t width = image->Width();
    const int64_t total = width * image->Height();
    cRGBAPixel* pixels = image->Pixels();
    int64_t at = 0;
    size_t i = 0;
    // A 32-bit pixel is copied as it stands, so its stored bytes must already be in native order
    // and the three offsets are ignored. Copying by memcpy also avoids any demand on the alignment
    // of the stream.
    auto read = [&](const uint8_t* stored) {
        if constexpr (k24) {
            return Pixel24(stored, red, green, blue);
        } else {
            cRGBAPixel pixel;
            std::memcpy(&pixel, stored, 4);
            return pixel;
        }
    };
    // For kXor the image must still hold the previous frame. With 24-bit pixels alpha is set
    // rather than combined: XOR with the constant 255 from Pixel24 would turn an opaque 255 into
    // 0.
    auto put = [&](int64_t position, const cRGBAPixel& value) {
        if constexpr (kCoding == eFrameCoding::kXor) {
            cRGBAPixel& target = pixels[position];
            target.b ^= value.b;
            target.g ^= value.g;
            target.r ^= value.r;
            if constexpr (k24)
                target.a = 255;
            else
                target.a ^= value.a;
        } else {
            pixels[position] = value;
        }
    };
    while (at < total && i < size) {
        // The control byte is signed. Values 0 to 127 announce c + 1 separate pixels, and -1 to
        // -127 announce one pixel repeated 1 - c times. So 4 means five stored pixels, and -3
        // means one stored pixel shown four times.
        const int32_t c = int8_t(data[i++]);
        if (c == -128) {
            if constexpr (kCoding == eFrameCoding::kDelta) {
                if (i >= size)
                    return;
                // A positive count keeps that many pixels of the previous frame, and a negative
                // one repeats the pixel directly above. Zero does nothing.
                const int32_t n = int8_t(data[i++]);
                if (n > 0) {
                    at += std::min<int64_t>(n, total - at);
                } else if (n < 0) {
                    // The first row has nothing above it.
                    if (at < width)
                        return;
                    // The pixel above is read once and then repeated; the row above is not copied.
                    // With width 100, position 250 and n = -5, pixel 150 goes to positions 250 to
                    // 254.
                    cRGBAPixel value = pixels[at - width];
                    if constexpr (k24)
                        value.a = 255;
                    const int64_t count = std::min<int64_t>(-n, total - at);
                    for (int64_t k = 0; k < count; ++k)
                        pixels[at + k] = value;
                    at += count;
                }
            }
            continue;
        }
        if (c >= 0) {
            const size_t count = size_t(c) + 1;
            if (size - i < count * kPixelBytes)
                return;
            const int64_t used = std::min<int64_t>(int64_t(count), total - at);
            for (int64_t k = 0; k < used; ++k)
                put(at + k, read(data + i + size_t(k) * kPixelBytes));
            // The input moves on by the full group even when the end of the image cut the number
            // of pixels used.
            i += count * kPixelBytes;
            at += used;
        } else {
            if (size - i < kPixelBytes)
                return;
            const cRGBAPixel value = read(data + i);
            i += kPixelBytes;
            const int64_t used = std::min<int64_t>(1 - c, total - at);
            for (int64_t k = 0; k < used; ++k)
                put(at + k, value);
            at += used;
        }
    }
}

// Rewrites the pixels of a 32-bit run-length stream of count pixels in place; stops at the end of the data.
void ReorderStream(uint8_t* data, int64_t length, int64_t count, int32_t red, int32_t green, int32_t blue,
                   int32_t alpha) {
    int64_t i = 0;
    while (count > 0 && i < length) {
        const int32_t c = int8_t(data[i++]);
        if (c == -128)
            continue;
        // A run covers several pixels but stores only one. For c = -3, four pixels are taken off
        // the count while one pixel of 4 bytes is reordered. Control bytes are not touched, so the
        // stream keeps its length and its grouping.
        const int64_t pixels = c >= 0 ? c + 1 : 1 - c;
        const int64_t stored = c >= 0 ? pixels : 1;
        if (length - i < stored * 4)
            return;
        ReorderChannels32(reinterpret_cast<cRGBAPixel*>(data + i), int32_t(stored), red, green, blue, alpha);
        i += stored * 4;
        // The last group is reordered whole even if it passes the requested count. The count then
        // turns negative, which ends the loop.
        count -= pixels;
    }
}

} // namespace

// --- delta chunks ---

int64_t WriteDeltaChunk24(cFileInterface* file, uint8_t* buffer, const cRGBABlock* image, cRGBABlock* previous) {
    return WriteDeltaChunk<true>(file, buffer, image, previous);
}

int64_t WriteDeltaChunk32(cFileInterface* file, uint8_t* buffer, const cRGBABlock* image, cRGBABlock* previous) {
    return WriteDeltaChunk<false>(file, buffer, image, previous);
}

// --- streaming reader ---

cBufferedByteReader::cBufferedByteReader(cFileInterface* file)
    : mFile(file), mBuffer(new (std::nothrow) uint8_t[kDeepReadBufferSize]) {
    if (mBuffer == nullptr)
        mEnded = true;
}

cBufferedByteReader::~cBufferedByteReader() {
    delete[] mBuffer;
}

// Reads ahead by up to a whole buffer, so the file's own position is normally beyond the bytes
// handed out. The end is noticed only when a read brings nothing, which means that taking the very
// last byte does not yet set mEnded. Once set, it stays set.
bool cBufferedByteReader::Refill() {
    if (mEnded)
        return false;
    const int32_t got = mFile->Read(mBuffer, kDeepReadBufferSize);
    mPosition = 0;
    mFilled = got > 0 ? got : 0;
    if (mFilled == 0)
        mEnded = true;
    return mFilled > 0;
}

// At the end of the data the result is 0xFF, which is also a valid control byte (-1, a run of
// two). Callers must therefore check for the end after reading a control byte and before acting on
// it.
uint8_t cBufferedByteReader::ReadByte() {
    if (mPosition >= mFilled && !Refill())
        return 0xFF;
    return mBuffer[mPosition++];
}

// Copies across buffer refills. If the data runs out, the rest of the destination is filled with
// 0xFF and the result is false, so callers that ignore the result still get defined bytes.
bool cBufferedByteReader::ReadBytes(void* destination, int64_t n) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (n > 0) {
        if (mPosition >= mFilled && !Refill()) {
            std::memset(out, 0xFF, size_t(n));
            return false;
        }
        const int64_t part = std::min<int64_t>(n, mFilled - mPosition);
        std::memcpy(out, mBuffer + mPosition, size_t(part));
        mPosition += int32_t(part);
        out += part;
        n -= part;
    }
    return true;
}

// The first stored byte lands in the lowest bits: the bytes 10 20 30 (hex) give 0xFF302010. The
// channels are still in stored order here, and PackRGB24Pixels sorts them later.
uint32_t cBufferedByteReader::ReadPixel24() {
    uint8_t bytes[3];
    ReadBytes(bytes, 3);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | 0xFF000000u;
}

void cBufferedByteReader::ReadPixels24(uint32_t* destination, int32_t n) {
    for (int32_t k = 0; k < n; ++k)
        destination[k] = ReadPixel24();
}

// Decodes n pixels and returns whether the data ended. If it ends before a control byte, the
// remaining pixels keep their old contents. If it ends inside a group, the missing bytes become
// 0xFF and the next control byte stops the loop.
bool cBufferedByteReader::DecodeRunLength32(cRGBAPixel* destination, int32_t n) {
    int32_t produced = 0;
    while (produced < n) {
        const int32_t c = int8_t(ReadByte());
        if (mEnded)
            break;
        if (c == -128)
            continue;
        if (c >= 0) {
            const int32_t count = c + 1;
            // With n = 10, 8 pixels produced and a group of five, two pixels are kept and three
            // are read past. The next call then starts at a control byte. A run needs no such
            // step, as its single pixel has already been read.
            const int32_t used = std::min(count, n - produced);
            ReadBytes(destination + produced, 4 * int64_t(used));
            // The rest of a group that passes n is read past.
            for (int32_t k = used; k < count; ++k) {
                uint8_t skipped[4];
                ReadBytes(skipped, 4);
            }
            produced += used;
        } else {
            cRGBAPixel pixel;
            ReadBytes(&pixel, 4);
            const int32_t used = std::min(1 - c, n - produced);
            for (int32_t k = 0; k < used; ++k)
                destination[produced + k] = pixel;
            produced += used;
        }
    }
    return mEnded;
}

// --- decoders ---

int32_t DecodeDeepBodyRows(cFileInterface* file, cRGBABlock* image, int32_t width, int32_t height, int32_t compression,
                           int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t mask,
                           int32_t premultipliedAlpha, int32_t bits) {
    (void)mask;
    // Elements are given as bit positions, and a negative one means the channel is absent. Colour
    // needs all three, so such a layout is refused before the file is read.
    if (red < 0 || green < 0 || blue < 0) {
        ReportDamagedFile(kDeepWarningLayout);
        return -1;
    }
    // With these positions the stored bytes are blue, green, red, alpha, exactly as in memory, so
    // rows can be decoded without reordering. Any other layout goes through the general path.
    const bool native = bits == 32 && red == 16 && green == 8 && blue == 0 && premultipliedAlpha == 24;
    if (!native)
        return DecodeDeepBodyRowsGeneral(file, image, width, height, compression, red, green, blue, alpha,
                                         premultipliedAlpha, bits);
    if (width <= 0 || height <= 0 || !image->HasPixels())
        return 0;
    cBufferedByteReader reader(file);
    const int32_t rows = std::min(height, image->Height());
    const int32_t copied = std::min(width, image->Width());
    std::vector<cRGBAPixel> buffer;
    // A row is decoded in its full file width, or the next one would start at the wrong place. If
    // the image has another width, the row goes through this buffer and only the shared part is
    // copied. With equal widths the row is decoded directly into the image.
    if (width != image->Width())
        buffer.resize(size_t(width));
    for (int32_t y = 0; y < rows && !reader.AtEnd(); ++y) {
        cRGBAPixel* target = buffer.empty() ? image->Row(y) : buffer.data();
        if (compression == 1)
            reader.DecodeRunLength32(target, width);
        else
            reader.ReadBytes(target, 4 * int64_t(width));
        ClampColorToAlpha(target, image->Row(y), copied);
    }
    return 0;
}

int32_t DecodeDeepBodyRowsGeneral(cFileInterface* file, cRGBABlock* image, int32_t width, int32_t height,
                                  int32_t compression, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                                  int32_t premultipliedAlpha, int32_t bits) {
    const int32_t pixelBytes = bits / 8;
    // A separate alpha element takes precedence over the premultiplied one. If both are negative,
    // a becomes -1 and the pixels are made opaque.
    const int32_t alphaBits = alpha >= 0 ? alpha : premultipliedAlpha;
    // Only byte-aligned elements of 24- and 32-bit pixels can be placed.
    const bool aligned = red % 8 == 0 && green % 8 == 0 && blue % 8 == 0 && (alphaBits < 0 || alphaBits % 8 == 0);
    const int32_t r = red / 8, g = green / 8, b = blue / 8, a = alphaBits < 0 ? -1 : alphaBits / 8;
    // Bit positions have become byte offsets by now: red at bit 16 is offset 2, which fits a
    // 3-byte pixel. Alpha at bit 24 is offset 3, which is refused for 24 bits but accepted for 32.
    if ((bits != 24 && bits != 32) || !aligned || !ValidByteOffset(r, pixelBytes) || !ValidByteOffset(g, pixelBytes) ||
        !ValidByteOffset(b, pixelBytes) || (a >= 0 && !ValidByteOffset(a, pixelBytes)) || red < 0 || green < 0 ||
        blue < 0) {
        ReportDamagedFile(kDeepWarningLayout);
        return -1;
    }
    if (width <= 0 || height <= 0 || !image->HasPixels())
        return 0;
    cBufferedByteReader reader(file);
    const int32_t rows = std::min(height, image->Height());
    const int32_t copied = std::min(width, image->Width());
    std::vector<cRGBAPixel> row(static_cast<size_t>(width));
    // The row is used both as pixels and as 32-bit words: 24-bit data is first gathered as words
    // and then turned into pixels in the same memory.
    uint32_t* words = reinterpret_cast<uint32_t*>(row.data());
    const bool premultiplied = premultipliedAlpha >= 0;
    for (int32_t y = 0; y < rows && !reader.AtEnd(); ++y) {
        if (bits == 32) {
            if (compression == 1)
                reader.DecodeRunLength32(row.data(), width);
            else
                reader.ReadBytes(row.data(), 4 * int64_t(width));
            // Reordering comes before the clamp, because the clamp compares colour with alpha and
            // both must be in their native places.
            ReorderPixels32(row.data(), width, r, g, b, a, premultiplied);
            ClampColorToAlpha(row.data(), image->Row(y), copied);
            continue;
        }
        if (compression != 1) {
            reader.ReadPixels24(words, width);
            PackRGB24Pixels(words, width, r, g, b);
            CopyPixels32(image->Row(y), row.data(), copied);
            continue;
        }
        int32_t x = 0;
        bool stop = false;
        while (x < width) {
            const int32_t c = int8_t(reader.ReadByte());
            if (reader.AtEnd()) {
                stop = true;
                break;
            }
            if (c == -128)
                continue;
            const int32_t count = c >= 0 ? c + 1 : 1 - c;
            // Unlike DecodeRunLength32, this path does not cut a group at the end of the row. With
            // width 10 and x = 8, a group of five ends the decoding of the whole body.
            if (count > width - x) {
                stop = true;
                break;
            }
            if (c >= 0) {
                reader.ReadPixels24(words + x, count);
            } else {
                const uint32_t word = reader.ReadPixel24();
                std::fill(words + x, words + x + count, word);
            }
            x += count;
        }
        // Only the x pixels decoded so far are converted and copied. A row that stopped early thus
        // still delivers its beginning before the outer loop ends.
        PackRGB24Pixels(words, x, r, g, b);
        ClampColorToAlpha(row.data(), image->Row(y), std::min(x, copied));
        if (stop)
            break;
    }
    return 0;
}

// Decodes one channel of one row from 4-bit codes, high half first. A code with a nonzero table
// entry adds it to the running value, modulo 256, and writes one byte. A zero entry makes the next
// code a repeat count less one. If table[3] = 4 and table[8] = 0, the bytes 38 20 (hex) fill a
// width of 4 with 4, 4, 4, 4 and use three codes. The result is the number of codes, not bytes.
int64_t DecodeNibbleDeltaPlane(const uint8_t* data, const uint8_t* end, uint8_t* row, int32_t width, int32_t planeByte,
                               const int16_t table[16]) {
    const int64_t available = end > data ? 2 * int64_t(end - data) : 0;
    auto code = [&](int64_t k) { return k % 2 == 0 ? data[k / 2] >> 4 : data[k / 2] & 15; };
    int64_t codes = 0;
    int32_t out = 0;
    uint8_t accumulator = 0;
    while (out < width && codes < available) {
        const int32_t v = code(codes++);
        if (table[v] != 0) {
            accumulator = uint8_t(accumulator + table[v]);
            row[4 * int64_t(out++) + planeByte] = accumulator;
            continue;
        }
        // A repeat code without its count at the end of the data writes nothing, and the rest of
        // the row keeps its old bytes.
        if (codes >= available)
            break;
        const int32_t repeat = std::min(code(codes++) + 1, width - out);
        for (int32_t k = 0; k < repeat; ++k)
            row[4 * int64_t(out++) + planeByte] = accumulator;
    }
    return codes;
}

namespace {

int64_t DecodeNibbleDeltaRow(const uint8_t* data, const uint8_t* end, cRGBAPixel* row, int32_t width,
                             const int16_t table[16], int32_t planes) {
    // The planes arrive as red, green, blue and then alpha; these are their byte positions within
    // a native pixel.
    static const int32_t kPlaneBytes[4] = {2, 1, 0, 3};
    uint8_t* bytes = reinterpret_cast<uint8_t*>(row);
    const uint8_t* at = data;
    for (int32_t plane = 0; plane < planes; ++plane) {
        const int64_t codes = DecodeNibbleDeltaPlane(at, end, bytes, width, kPlaneBytes[plane], table);
        // Each plane starts on a whole byte, so an odd number of codes leaves half a byte unused:
        // three codes take two bytes.
        at += (codes + 1) / 2;
    }
    // With three planes the alpha bytes have not been written, so they are set here.
    if (planes == 3)
        MakeSpanOpaque(row, width);
    return at - data;
}

} // namespace

int64_t DecodeNibbleDeltaRow24(const uint8_t* data, const uint8_t* end, cRGBAPixel* row, int32_t width,
                               const int16_t table[16]) {
    return DecodeNibbleDeltaRow(data, end, row, width, table, 3);
}

int64_t DecodeNibbleDeltaRow32(const uint8_t* data, const uint8_t* end, cRGBAPixel* row, int32_t width,
                               const int16_t table[16]) {
    return DecodeNibbleDeltaRow(data, end, row, width, table, 4);
}

int32_t DecodeNibbleDeltaBody(cFileInterface* file, cRGBABlock* image, int32_t width, int32_t height,
                              const int16_t table[16], bool premultipliedAlpha, int32_t bits, int64_t size) {
    if (bits != 24 && bits != 32) {
        nBase::nUserInteraction::WarningDefaultButton(cWString(u" Unknown depth ! 24 or 32 ! "));
        return -1;
    }
    const int64_t position = file->Tell();
    const int64_t fileSize = file->Size();
    // The size comes from the caller and is checked against what is left in the file before memory
    // is requested for it. The upper limit exists because Read is given a 32-bit length.
    if (size < 0 || position < 0 || fileSize < position || size > fileSize - position || size > INT32_MAX) {
        ReportDamagedFile(kDeepWarningBodyPastData);
        return -1;
    }
    if (width <= 0 || height <= 0 || !image->HasPixels())
        return 0;
    // The extra byte keeps the allocation nonempty for a body of size zero.
    std::unique_ptr<uint8_t[]> body(new (std::nothrow) uint8_t[size_t(size) + 1]);
    std::unique_ptr<cRGBAPixel[]> buffer(new (std::nothrow) cRGBAPixel[size_t(width) * 5 / 4 + 1]);
    if (!body || !buffer) {
        nBase::nUserInteraction::WarningDefault();
        return -1;
    }
    if (file->Read(body.get(), int32_t(size)) != int32_t(size)) {
        ReportDamagedFile(kDeepWarningBodyPastData);
        return -1;
    }
    const uint8_t* at = body.get();
    const uint8_t* end = at + size;
    const int32_t rows = std::min(height, image->Height());
    const int32_t copied = std::min(width, image->Width());
    for (int32_t y = 0; y < rows; ++y) {
        const bool direct = width == image->Width();
        cRGBAPixel* target = direct ? image->Row(y) : buffer.get();
        // Rows carry no length of their own: each begins where the one before ended, so they must
        // be decoded in order and in full file width.
        at += bits == 24 ? DecodeNibbleDeltaRow24(at, end, target, width, table)
                         : DecodeNibbleDeltaRow32(at, end, target, width, table);
        // 24-bit rows are already opaque and need no alpha step. For 32 bits, colours are either
        // limited by the stored alpha or multiplied by it, depending on how the file keeps them.
        if (bits == 32) {
            if (premultipliedAlpha)
                ClampColorToAlpha(target, target, width);
            else
                PremultiplySpanInPlace(target, width);
        }
        if (!direct)
            CopyPixels32(image->Row(y), target, copied);
    }
    return 0;
}

void DecodeRunLengthFrame24(const uint8_t* data, size_t size, cRGBABlock* image, int32_t red, int32_t green,
                            int32_t blue) {
    DecodeFrame<true, eFrameCoding::kRunLength>(data, size, image, red, green, blue);
}

void DecodeRunLengthFrame32(const uint8_t* data, size_t size, cRGBABlock* image) {
    if (image == nullptr || !image->HasPixels() || data == nullptr)
        return;
    // The whole frame is decoded as a single row, so the pixel count must fit the 32-bit width
    // parameter. A larger image is left unchanged.
    const int64_t total = int64_t(image->Width()) * image->Height();
    if (total > INT32_MAX)
        return;
    RunLengthDecodeTileRow(image->Pixels(), data, data + size, int32_t(total));
}

// The image must hold the previous frame on entry, as skipped pixels are left as they are.
void DecodeDeltaFrame24(const uint8_t* data, size_t size, cRGBABlock* image, int32_t red, int32_t green, int32_t blue) {
    DecodeFrame<true, eFrameCoding::kDelta>(data, size, image, red, green, blue);
}

void DecodeDeltaFrame32(const uint8_t* data, size_t size, cRGBABlock* image) {
    // The zeros are placeholders: channel offsets are not used for 32-bit pixels.
    DecodeFrame<false, eFrameCoding::kDelta>(data, size, image, 0, 0, 0);
}

void DecodeXorDeltaFrame24(const uint8_t* data, size_t size, cRGBABlock* image, int32_t red, int32_t green,
                           int32_t blue) {
    DecodeFrame<true, eFrameCoding::kXor>(data, size, image, red, green, blue);
}

void DecodeXorDeltaFrame32(const uint8_t* data, size_t size, cRGBABlock* image) {
    DecodeFrame<false, eFrameCoding::kXor>(data, size, image, 0, 0, 0);
}

// --- channel order ---

void ReorderChannels32(cRGBAPixel* pixels, int32_t n, int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    for (int32_t k = 0; k < n; ++k) {
        // Offsets are bytes from 0 to 3 and are not checked here. For pixels stored as alpha, red,
        // green, blue they are red 1, green 2, blue 3 and alpha 0. The new pixel is built
        // completely before it replaces the bytes it was read from.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(pixels + k);
        pixels[k] = cRGBAPixel{p[blue], p[green], p[red], uint8_t(alpha >= 0 ? p[alpha] : 255)};
    }
}

void ReorderPixels32(cRGBAPixel* pixels, int32_t n, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                     bool premultipliedAlpha) {
    const bool native = red == 2 && green == 1 && blue == 0 && alpha == 3;
    // Pixels that are native and premultiplied already have their final form and pass through
    // untouched. Multiplication comes last because it needs alpha in its native place.
    if (!(native && premultipliedAlpha))
        ReorderChannels32(pixels, n, red, green, blue, alpha);
    if (!premultipliedAlpha)
        PremultiplySpanInPlace(pixels, n);
}

void PackRGB24Pixels(uint32_t* words, int32_t n, int32_t red, int32_t green, int32_t blue) {
    for (int32_t k = 0; k < n; ++k) {
        uint8_t stored[4];
        // Takes the word apart lowest byte first, which restores the stored order that ReadPixel24
        // packed. With red 0, green 1 and blue 2, 0xFF302010 becomes red 0x10, green 0x20, blue
        // 0x30 and alpha 255.
        for (int32_t j = 0; j < 4; ++j)
            stored[j] = uint8_t(words[k] >> (8 * j));
        const cRGBAPixel pixel = Pixel24(stored, red, green, blue);
        std::memcpy(words + k, &pixel, 4);
    }
}

void ReorderChannelsRunLength(uint8_t* data, int64_t length, int32_t width, int32_t height, int32_t red, int32_t green,
                              int32_t blue, int32_t alpha) {
    if (data == nullptr || width <= 0 || height <= 0)
        return;
    ReorderStream(data, length, int64_t(width) * height, red, green, blue, alpha);
}

void ReorderChannelsRunLengthTile(uint8_t* data, int64_t length, int32_t tileIndex, int32_t width, int32_t height,
                                  int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    if (length > kLargestTileStream || width <= 0 || height <= 0 || tileIndex < 0)
        return;
    // Tiles are numbered along each row and then downwards, and those at the right and bottom
    // edges are smaller. In a 200 x 100 image there are 4 per row, so tile 7 starts at (192, 64)
    // and measures 8 x 36 pixels. An index below the last row gives a height of zero or less and
    // changes nothing.
    const int32_t perRow = (width + kTileSide - 1) / kTileSide;
    const int64_t left = int64_t(tileIndex % perRow) * kTileSide;
    const int64_t top = int64_t(tileIndex / perRow) * kTileSide;
    const int64_t tileWidth = std::min<int64_t>(kTileSide, width - left);
    const int64_t tileHeight = std::min<int64_t>(kTileSide, height - top);
    if (tileWidth <= 0 || tileHeight <= 0)
        return;
    ReorderChannelsRunLength(data, length, int32_t(tileWidth), int32_t(tileHeight), red, green, blue, alpha);
}

int32_t DecodeRunLengthRowsReordered(const uint8_t* data, int64_t length, cRGBABlock* image, int32_t width,
                                     int32_t rows, int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    // The result is 1 on each path, even when nothing was decoded, so it does not tell how many
    // rows were filled.
    if (data == nullptr || image == nullptr || !image->HasPixels() || width <= 0 || length <= 0)
        return 1;
    std::vector<cRGBAPixel> row(static_cast<size_t>(width));
    const uint8_t* end = data + length;
    const int32_t last = std::min(rows, image->Height());
    const int32_t copied = std::min(width, image->Width());
    for (int32_t y = 0; y < last; ++y) {
        // The returned pointer is where the next row's data begins. A null result ends the
        // decoding before this row is copied, so it and the rows below keep their earlier
        // contents.
        const uint8_t* next = RunLengthDecodeTileRow(row.data(), data, end, width);
        if (next == nullptr)
            break;
        data = next;
        ReorderChannels32(row.data(), width, red, green, blue, alpha);
        ClampColorToAlpha(row.data(), image->Row(y), copied);
    }
    return 1;
}
