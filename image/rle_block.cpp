/*
 * Codes rows of 32-bit pixels into run-length packets, decodes and checks such data, and reorders
 * the channels of coded pixels in place. When writing, a row coder chooses the packets and passes
 * them to a sink, while a pixel policy decides equality and storage, so the 32-bit, 24-bit and
 * size-only forms share their decisions. When reading, one bounds-checked row walk serves both the
 * validator and the checked decoder, which copies pixels only once the walk has accepted the row.
 * The tile row decoder checks bounds as it writes and accepts any colour values.
 */
#include "image/rle_block.h"

#include <cstring>

namespace {

// The memcpy gives one integer to compare without asking for uint32_t alignment; all four bytes
// count, alpha included.
uint32_t PixelBits(const cRGBAPixel& pixel) {
    uint32_t bits;
    std::memcpy(&bits, &pixel, 4);
    return bits;
}

// Steps over fillers; the first byte of the next run, or end.
const uint8_t* SkipFillers(const uint8_t* data, const uint8_t* end) {
    while (data < end && *data == kRLEFiller)
        ++data;
    return data;
}

// Walks one row of count pixels; returns the position after it or null if malformed or truncated.
const uint8_t* SkipRow(const uint8_t* data, const uint8_t* end, int32_t count) {
    // A count of zero or less returns data unchanged. Fillers after the row's last run are not
    // consumed here: the next row, or the final check of ValidateRLEBlock32, steps over them.
    while (count > 0) {
        data = SkipFillers(data, end);
        if (data >= end)
            return nullptr;
        // Read as signed, 0xFE is -2, a repeat of 3 pixels in 5 bytes, and 0x01 is a literal of 2
        // pixels in 9 bytes. -128 cannot arrive here because SkipFillers has just passed it, so a
        // run holds at most 128 pixels.
        const int32_t header = static_cast<int8_t>(*data);
        const int32_t pixels = header < 0 ? 1 - header : header + 1;
        const size_t bytes = header < 0 ? 5 : 1 + 4 * static_cast<size_t>(pixels);
        // Must come before the loop below, which reads every pixel byte of the run. Comparing
        // sizes avoids forming a pointer beyond end.
        if (pixels > count || static_cast<size_t>(end - data) < bytes)
            return nullptr;
        // Stored pixels are premultiplied: a colour byte above its alpha marks a corrupt block.
        for (const uint8_t* p = data + 1; p < data + bytes; p += 4) {
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])
                return nullptr;
        }
        data += bytes;
        count -= pixels;
    }
    return data;
}

} // namespace

size_t RLEBlock32MaxBytes(int64_t count) {
    // Without this a negative count would turn into a huge size_t.
    if (count <= 0)
        return 0;
    const auto n = static_cast<size_t>(count);
    // One header per started group of 124 pixels: 250 pixels need at most 1000 + 3 = 1003 bytes. A
    // shorter literal in mid-row does not break the bound, as the repeat after it takes 5 bytes
    // for 8 or more.
    return 4 * n + (n + kRLEMaxRunPixels - 1) / kRLEMaxRunPixels;
}

namespace {

// 32-bit packets: whole pixels compared and stored in memory order.
struct cRleWholePixels {
    // Must equal what Put stores per pixel, because the sink advances by it even when it writes
    // nothing.
    static constexpr int64_t kBytes = 4;
    static bool Same(const cRGBAPixel& a, const cRGBAPixel& b) { return PixelBits(a) == PixelBits(b); }
    static void Put(uint8_t* out, const cRGBAPixel* pixels, int64_t count) {
        std::memcpy(out, pixels, 4 * static_cast<size_t>(count));
    }
};

// 24-bit packets: colour compared, alpha ignored, stored red, green, blue.
struct cRleColourPixels {
    static constexpr int64_t kBytes = 3;
    static bool Same(const cRGBAPixel& a, const cRGBAPixel& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    static void Put(uint8_t* out, const cRGBAPixel* pixels, int64_t count) {
        for (int64_t k = 0; k < count; ++k, out += 3) {
            out[0] = pixels[k].r;
            out[1] = pixels[k].g;
            out[2] = pixels[k].b;
        }
    }
};

// Takes the packets of a row: writes them when kWrite is set, else only counts their bytes (the size query makes
// the same decisions as the writer).
template <class tPixels, bool kWrite> class cRlePacketSink {
public:
    explicit cRlePacketSink(uint8_t* destination) : mOut(destination) {}
    void Header(int32_t header) {
        if constexpr (kWrite)
            mOut[mSize] = static_cast<uint8_t>(static_cast<int8_t>(header));
        // Counted in both forms, so a size query ends on the same number as a write.
        ++mSize;
    }
    void Pixels(const cRGBAPixel* pixels, int64_t count) {
        if constexpr (kWrite)
            tPixels::Put(mOut + mSize, pixels, count);
        mSize += count * tPixels::kBytes;
    }
    int64_t Size() const { return mSize; }

private:
    // Not owned and not bounds-checked: a writing sink needs room for the worst case, a counting
    // one may hold null.
    uint8_t* mOut;
    int64_t mSize = 0;
};

// One repeat or literal packet at pixels, remaining pixels before the row end (at least 2); the pixels it covers. A
// literal stops just before a pixel equal to its successor (the row's last pixel has none).
template <class tPixels, class tSink>
int64_t RlePutRepeatOrLiteral(const cRGBAPixel* pixels, int64_t remaining, tSink& sink) {
    const int64_t limit = remaining < kRLEMaxRunPixels ? remaining : kRLEMaxRunPixels;
    int64_t length = 1;
    // Reads pixels[1], which is why a lone pixel must be handled by the caller.
    if (tPixels::Same(pixels[0], pixels[1])) {
        length = 2;
        while (length < limit && tPixels::Same(pixels[length], pixels[0]))
            ++length;
        sink.Header(static_cast<int32_t>(1 - length));
        sink.Pixels(pixels, 1);
        return length;
    }
    // The test for the row's last pixel comes first, so pixels[length + 1] is not read past the
    // row. For P Q R R the loop stops at length 2, leaving R R to become a repeat.
    while (length < limit && (length + 1 >= remaining || !tPixels::Same(pixels[length], pixels[length + 1])))
        ++length;
    sink.Header(static_cast<int32_t>(length - 1));
    sink.Pixels(pixels, length);
    return length;
}

template <class tPixels, class tSink> void RleCodeRow(const cRGBAPixel* pixels, int64_t count, tSink& sink) {
    int64_t i = 0;
    while (count - i > 1)
        i += RlePutRepeatOrLiteral<tPixels>(pixels + i, count - i, sink);
    // A pixel can be left alone by the 124 limit too: 125 equal pixels give a repeat of 124 and
    // this literal of one.
    if (count - i == 1) {
        sink.Header(0);
        sink.Pixels(pixels + i, 1);
    }
}

// At each position the first that applies: a skip of pixels equal to the reference, a stretch equal to the upper
// row's pixel there, a repeat or a literal. The lone last pixel is a literal without the first two tries.
template <class tPixels, class tSink>
void RleCodeDeltaRow(const cRGBAPixel* pixels, const cRGBAPixel* reference, int64_t count, const cRGBAPixel* upper,
                     tSink& sink) {
    // Here 0x80 introduces a two-byte packet, whereas the block readers in this file take it for a
    // filler and would read the count byte as a run header. Delta rows therefore cannot be passed
    // to them.
    int64_t i = 0;
    while (count - i > 1) {
        const int64_t limit = count - i < kRLEMaxRunPixels ? count - i : kRLEMaxRunPixels;
        int64_t length = 0;
        // The limit reaches the row's end, so a skip begun earlier may cover the last pixel.
        while (length < limit && tPixels::Same(pixels[i + length], reference[i + length]))
            ++length;
        if (length > 0) {
            sink.Header(-128);
            sink.Header(static_cast<int32_t>(length));
            i += length;
            continue;
        }
        if (upper != nullptr && tPixels::Same(upper[i], pixels[i])) {
            // The stretch is compared with this one value, not with upper[i + length], because the
            // packet refers only to the upper pixel at its first position. Pixels c c c under c b
            // b b give 0x80, 0xFD, a stretch of 3.
            const cRGBAPixel value = upper[i];
            length = 1;
            while (length < limit && tPixels::Same(pixels[i + length], value))
                ++length;
            sink.Header(-128);
            sink.Header(static_cast<int32_t>(-length));
            i += length;
            continue;
        }
        i += RlePutRepeatOrLiteral<tPixels>(pixels + i, count - i, sink);
    }
    if (count - i == 1) {
        sink.Header(0);
        sink.Pixels(pixels + i, 1);
    }
}

} // namespace

size_t RunLengthEncodePixels(const cRGBAPixel* pixels, uint8_t* destination, int64_t count) {
    cRlePacketSink<cRleWholePixels, true> sink(destination);
    RleCodeRow<cRleWholePixels>(pixels, count, sink);
    return static_cast<size_t>(sink.Size());
}

int32_t RunLengthEncodeRow(const cRGBAPixel* pixels, uint8_t* destination, int32_t count) {
    return static_cast<int32_t>(RunLengthEncodePixels(pixels, destination, count));
}

int32_t RunLengthEncodeRows(const cRGBAPixel* pixels, uint8_t* destination, int32_t width, int32_t rows, int32_t skip) {
    int64_t written = 0;
    for (int32_t y = 0; y < rows; ++y) {
        // The source moves on only to a row that exists: past the last row may lie past the image.
        if (y > 0)
            pixels += int64_t(width) + skip;
        // Rows are coded back to back, and since each call sees a single row no packet crosses a
        // row end.
        written += RunLengthEncodeRow(pixels, destination + written, width);
    }
    return static_cast<int32_t>(written);
}

int32_t RunLengthEncodeRowRGB(const cRGBAPixel* pixels, uint8_t* destination, int32_t count) {
    cRlePacketSink<cRleColourPixels, true> sink(destination);
    RleCodeRow<cRleColourPixels>(pixels, count, sink);
    return static_cast<int32_t>(sink.Size());
}

int32_t DeltaEncodeRowRGB(const cRGBAPixel* pixels, const cRGBAPixel* reference, uint8_t* destination, int32_t count,
                          const cRGBAPixel* upper) {
    cRlePacketSink<cRleColourPixels, true> sink(destination);
    RleCodeDeltaRow<cRleColourPixels>(pixels, reference, count, upper, sink);
    return static_cast<int32_t>(sink.Size());
}

int32_t DeltaEncodeRow(const cRGBAPixel* pixels, const cRGBAPixel* reference, uint8_t* destination, int32_t count,
                       const cRGBAPixel* upper) {
    cRlePacketSink<cRleWholePixels, true> sink(destination);
    RleCodeDeltaRow<cRleWholePixels>(pixels, reference, count, upper, sink);
    return static_cast<int32_t>(sink.Size());
}

int32_t DeltaEncodedSizeRGB(const cRGBAPixel* pixels, const cRGBAPixel* reference, int32_t count,
                            const cRGBAPixel* upper) {
    // The null destination is not touched, because kWrite is false.
    cRlePacketSink<cRleColourPixels, false> sink(nullptr);
    RleCodeDeltaRow<cRleColourPixels>(pixels, reference, count, upper, sink);
    return static_cast<int32_t>(sink.Size());
}

void ReorderRunLengthRowBytes(uint8_t* data, int64_t length, int32_t s0, int32_t s1, int32_t s2, int32_t s3, int32_t d0,
                              int32_t d1, int32_t d2, int32_t d3) {
    const int32_t source[4] = {s0, s1, s2, s3};
    const int32_t target[4] = {d0, d1, d2, d3};
    if (data == nullptr || (s0 == d0 && s1 == d1 && s2 == d2 && s3 == d3))
        return;
    // Positions outside a permutation of 0 to 3 would read or write past a pixel: nothing is changed then.
    uint32_t sourceSeen = 0, targetSeen = 0;
    for (int32_t k = 0; k < 4; ++k) {
        if (source[k] < 0 || source[k] > 3 || target[k] < 0 || target[k] > 3)
            return;
        sourceSeen |= 1u << source[k];
        targetSeen |= 1u << target[k];
    }
    // 15 is bits 0 to 3 all set; a repeated position leaves one clear, as 0, 1, 2, 2 gives 7.
    if (sourceSeen != 15 || targetSeen != 15)
        return;
    int64_t at = 0;
    while (at < length) {
        const int32_t header = static_cast<int8_t>(data[at]);
        if (header == -128) {
            ++at;
            continue;
        }
        const int64_t bytes = header < 0 ? 5 : 1 + 4 * int64_t(header + 1);
        // Runs before this one stay rewritten.
        if (length - at < bytes)
            return;
        for (uint8_t* pixel = data + at + 1; pixel < data + at + bytes; pixel += 4) {
            // The old bytes are copied first because the targets overlap the sources: swapping
            // positions 0 and 2 in place would otherwise lose one of them.
            const uint8_t old[4] = {pixel[0], pixel[1], pixel[2], pixel[3]};
            for (int32_t k = 0; k < 4; ++k)
                pixel[target[k]] = old[source[k]];
        }
        at += bytes;
    }
}

void EncodeRLEBlock32(const cRGBAPixel* pixels, int32_t count, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    // Grows to the worst case, then shrinks to the bytes written. out.data() is taken after the
    // growth, which may move the buffer; earlier contents are kept.
    out.resize(start + RLEBlock32MaxBytes(count));
    out.resize(start + RunLengthEncodePixels(pixels, out.data() + start, count));
}

const uint8_t* DecodeRLEBlock32(const uint8_t* data, const uint8_t* end, cRGBAPixel* pixels, int32_t count) {
    // The whole row is checked before the first pixel is stored, so a failure leaves pixels
    // untouched and the loop below needs no bounds of its own.
    const uint8_t* stop = SkipRow(data, end, count);
    if (stop == nullptr)
        return nullptr;
    while (data < stop) {
        const int32_t header = static_cast<int8_t>(*data++);
        if (header == -128)
            continue;
        if (header < 0) {
            cRGBAPixel pixel;
            std::memcpy(&pixel, data, 4);
            data += 4;
            for (int32_t j = 0; j < 1 - header; ++j)
                *pixels++ = pixel;
        } else {
            std::memcpy(pixels, data, 4 * static_cast<size_t>(header + 1));
            data += 4 * static_cast<size_t>(header + 1);
            pixels += header + 1;
        }
    }
    return stop;
}

const uint8_t* RunLengthDecodeTileRow(cRGBAPixel* destination, const uint8_t* source, const uint8_t* end,
                                      int32_t count) {
    while (count > 0) {
        if (source >= end)
            return nullptr;
        const int32_t header = static_cast<int8_t>(*source);
        if (header == -128) {
            ++source;
            continue;
        }
        const int32_t pixels = header < 0 ? 1 - header : header + 1;
        const size_t bytes = header < 0 ? 5 : 1 + 4 * static_cast<size_t>(pixels);
        if (static_cast<size_t>(end - source) < bytes)
            return nullptr;
        // Only the copy is cut to the row; source still moves by the full run, so a repeat of 11
        // with 4 pixels wanted fills 4 and consumes its 5 bytes.
        const int32_t used = pixels < count ? pixels : count;
        if (header < 0) {
            cRGBAPixel pixel;
            std::memcpy(&pixel, source + 1, 4);
            for (int32_t j = 0; j < used; ++j)
                destination[j] = pixel;
        } else {
            std::memcpy(destination, source + 1, 4 * static_cast<size_t>(used));
        }
        source += bytes;
        destination += used;
        count -= used;
    }
    return source;
}

bool ValidateRLEBlock32(const uint8_t* data, size_t size, int32_t width, int32_t height) {
    // A block without pixels is valid only when it has no bytes; a negative dimension is refused
    // at any size.
    if (width <= 0 || height <= 0)
        return width >= 0 && height >= 0 && size == 0;
    if (data == nullptr)
        return false;
    const uint8_t* end = data + size;
    for (int32_t y = 0; y < height; ++y) {
        data = SkipRow(data, end, width);
        if (data == nullptr)
            return false;
    }
    // Any byte other than a filler after the last row makes the block invalid.
    return SkipFillers(data, end) == end;
}
