#include "formats/deep_codings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/file.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

using tBytes = std::vector<uint8_t>;

cRGBAPixel Opaque(uint8_t r, uint8_t g, uint8_t b) {
    return cRGBAPixel{b, g, r, 255};
}

// Premultiplied pixels drawn from a few values, so that runs and repeats occur.
std::vector<cRGBAPixel> MixedRow(std::mt19937& random, int32_t n, int32_t values) {
    std::vector<cRGBAPixel> row(static_cast<size_t>(n));
    for (cRGBAPixel& p : row) {
        const uint32_t v = random() % uint32_t(values);
        const uint8_t a = uint8_t(128 + v * 37 % 128);
        p = cRGBAPixel{uint8_t(v * 11 % (a + 1)), uint8_t(v * 29 % (a + 1)), uint8_t(v * 53 % (a + 1)), a};
    }
    return row;
}

// The control bytes of a run-length (or delta) stream of pixels of p bytes, in order.
std::vector<int32_t> Controls(const tBytes& code, int32_t p, bool delta) {
    std::vector<int32_t> controls;
    for (size_t i = 0; i < code.size();) {
        const int32_t c = int8_t(code[i++]);
        controls.push_back(c);
        if (c == -128) {
            if (delta)
                controls.push_back(int8_t(code[i++]));
        } else {
            i += size_t(c >= 0 ? (c + 1) * p : p);
        }
    }
    return controls;
}

struct cRowCase {
    const char* name;
    int32_t width;
    int32_t values; // distinct pixel values; 1 gives one long repeat
};

const cRowCase kRows[] = {
    {"one pixel", 1, 1}, {"two equal", 2, 1},     {"long repeat", 300, 1}, {"all different", 300, 100000},
    {"mixed", 517, 3},   {"mixed wide", 2000, 6},
};

TEST(DeepRunLength, RowsRoundTripWithGroupsOfAtMost124) {
    std::mt19937 random(7);
    for (const cRowCase& c : kRows) {
        SCOPED_TRACE(c.name);
        const std::vector<cRGBAPixel> row = MixedRow(random, c.width, c.values);
        for (int32_t bits : {24, 32}) {
            SCOPED_TRACE(bits);
            tBytes code(size_t(c.width) * 5 + 16);
            const int32_t length = bits == 24 ? RunLengthEncodeRowRGB(row.data(), code.data(), c.width)
                                              : RunLengthEncodeRow(row.data(), code.data(), c.width);
            code.resize(size_t(length));
            for (int32_t control : Controls(code, bits / 8, false)) {
                EXPECT_GE(control, -123);
                EXPECT_LE(control, 123);
            }
            cRGBABlock image(c.width, 1);
            if (bits == 24)
                DecodeRunLengthFrame24(code.data(), code.size(), &image, 0, 1, 2);
            else
                DecodeRunLengthFrame32(code.data(), code.size(), &image);
            for (int32_t x = 0; x < c.width; ++x) {
                const cRGBAPixel want =
                    bits == 24 ? Opaque(row[size_t(x)].r, row[size_t(x)].g, row[size_t(x)].b) : row[size_t(x)];
                ASSERT_EQ(image.At(x, 0), want) << x;
            }
        }
    }
}

TEST(DeepRunLength, SinglePixelAndLonePixelAreLiteralsOfOne) {
    const cRGBAPixel row[3] = {Opaque(1, 2, 3), Opaque(1, 2, 3), Opaque(9, 8, 7)};
    uint8_t code[32];
    ASSERT_EQ(RunLengthEncodeRowRGB(row + 2, code, 1), 4);
    EXPECT_EQ(tBytes(code, code + 4), (tBytes{0, 9, 8, 7}));
    // A repeat of two, then the last pixel alone as a literal of one; 24 bits stored red, green, blue.
    ASSERT_EQ(RunLengthEncodeRowRGB(row, code, 3), 8);
    EXPECT_EQ(tBytes(code, code + 8), (tBytes{0xFF, 1, 2, 3, 0, 9, 8, 7}));
    // 24-bit equality ignores alpha.
    const cRGBAPixel alphas[2] = {cRGBAPixel{3, 2, 1, 10}, cRGBAPixel{3, 2, 1, 200}};
    ASSERT_EQ(RunLengthEncodeRowRGB(alphas, code, 2), 4);
    EXPECT_EQ(code[0], 0xFF);
}

TEST(DeepRunLength, FrameDecodersStopAtImageAndDataEnds) {
    // A repeat of 100 into a 3 x 2 image stops at the image end; a literal whose bytes are missing is dropped.
    cRGBABlock image(3, 2);
    const tBytes repeat = {uint8_t(int8_t(-99)), 1, 2, 3};
    DecodeRunLengthFrame24(repeat.data(), repeat.size(), &image, 0, 1, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(image.At(x, y), Opaque(1, 2, 3));
    cRGBABlock fresh(3, 2);
    const tBytes truncated = {1, 5, 5, 5, 6, 6}; // two literal pixels announced, one and a half present
    DecodeRunLengthFrame24(truncated.data(), truncated.size(), &fresh, 0, 1, 2);
    EXPECT_TRUE(fresh.IsEmpty());
    // Filler bytes between groups are skipped.
    const tBytes fillers = {0x80, 0x80, 0, 9, 9, 9, 0x80};
    DecodeRunLengthFrame24(fillers.data(), fillers.size(), &fresh, 0, 1, 2);
    EXPECT_EQ(fresh.At(0, 0), Opaque(9, 9, 9));
    EXPECT_EQ(fresh.At(1, 0), (cRGBAPixel{0, 0, 0, 0}));
}

// Writes a delta chunk of next against previous (which it updates) and decodes it over a copy of the old frame.
template <int kBits> void CheckDeltaRoundTrip(const cRGBABlock& before, const cRGBABlock& next) {
    cRGBABlock previous = cRGBABlock::CopyConstruct(before);
    cRGBABlock decoded = cRGBABlock::CopyConstruct(before);
    cFileMemory file;
    std::vector<uint8_t> buffer(kDeepWriteBufferSize);
    const int64_t written = kBits == 24 ? WriteDeltaChunk24(&file, buffer.data(), &next, &previous)
                                        : WriteDeltaChunk32(&file, buffer.data(), &next, &previous);
    ASSERT_GT(written, 8);
    ASSERT_EQ(file.Close(), 0);
    const uint8_t* data = static_cast<const uint8_t*>(file.GetData());
    ASSERT_EQ(std::memcmp(data, "DBAN", 4), 0);
    const uint32_t size = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7];
    EXPECT_EQ(size % 2, 0u);
    EXPECT_EQ(int64_t(size) + 8, written);
    if (kBits == 24)
        DecodeDeltaFrame24(data + 8, size, &decoded, 0, 1, 2);
    else
        DecodeDeltaFrame32(data + 8, size, &decoded);
    for (int32_t y = 0; y < next.Height(); ++y) {
        for (int32_t x = 0; x < next.Width(); ++x) {
            cRGBAPixel want = next.At(x, y);
            if (kBits == 24)
                want.a = 255;
            ASSERT_EQ(decoded.At(x, y), want) << x << "," << y;
            ASSERT_EQ(previous.At(x, y), next.At(x, y));
        }
    }
}

TEST(DeepDelta, FramesRoundTripThroughSkipFillAndGroups) {
    std::mt19937 random(11);
    const int32_t width = 301, height = 9;
    cRGBABlock before(width, height), next(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const std::vector<cRGBAPixel> a = MixedRow(random, width, 4);
        const std::vector<cRGBAPixel> b = MixedRow(random, width, 4);
        for (int32_t x = 0; x < width; ++x) {
            cRGBAPixel old = a[size_t(x)];
            old.a = 255; // 24-bit frames are opaque
            before.At(x, y) = old;
            // Unchanged stretches, stretches equal to the row above and fresh pixels.
            const int32_t band = (x / 40) % 3;
            next.At(x, y) = band == 0 ? old : band == 1 && y > 0 ? next.At(x, y - 1) : b[size_t(x)];
        }
    }
    CheckDeltaRoundTrip<24>(before, next);
    CheckDeltaRoundTrip<32>(before, next);
}

TEST(DeepDelta, EqualFramesCodeAsSkipsOnly) {
    std::mt19937 random(3);
    cRGBABlock frame(500, 2);
    for (int32_t y = 0; y < 2; ++y) {
        const std::vector<cRGBAPixel> row = MixedRow(random, 500, 50);
        CopyPixels32(frame.Row(y), row.data(), 500);
    }
    for (bool wide : {false, true}) {
        std::vector<uint8_t> code(4000);
        const int32_t length = wide ? DeltaEncodeRow(frame.Row(1), frame.Row(1), code.data(), 500, frame.Row(0))
                                    : DeltaEncodeRowRGB(frame.Row(1), frame.Row(1), code.data(), 500, frame.Row(0));
        code.resize(size_t(length));
        const std::vector<int32_t> controls = Controls(code, wide ? 4 : 3, true);
        ASSERT_EQ(controls, (std::vector<int32_t>{-128, 124, -128, 124, -128, 124, -128, 124, -128, 4}));
    }
}

TEST(DeepDelta, HandMadeCodes) {
    cRGBABlock image(4, 2);
    image.At(0, 0) = Opaque(10, 20, 30);
    image.At(1, 0) = Opaque(40, 50, 60);
    const cRGBABlock before = cRGBABlock::CopyConstruct(image);
    // -128 0 is nothing; skip 4 keeps row 0; fill 3 copies the pixel above (0, 1); a repeat then sets the last pixel.
    const tBytes code = {0x80, 0, 0x80, 4, 0x80, uint8_t(int8_t(-3)), uint8_t(int8_t(-1)), 7, 8, 9, 0x80, 0};
    DecodeDeltaFrame24(code.data(), code.size(), &image, 0, 1, 2);
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(image.At(x, 0), before.At(x, 0));
    for (int32_t x = 0; x < 3; ++x)
        EXPECT_EQ(image.At(x, 1), Opaque(10, 20, 30));
    EXPECT_EQ(image.At(3, 1), Opaque(7, 8, 9));
    // A fill on the first row has nothing above it: decoding stops there.
    cRGBABlock top = cRGBABlock::CopyConstruct(before);
    const tBytes fillTop = {0x80, uint8_t(int8_t(-2)), 0, 1, 1, 1};
    DecodeDeltaFrame24(fillTop.data(), fillTop.size(), &top, 0, 1, 2);
    EXPECT_EQ(top.At(0, 0), before.At(0, 0));
}

TEST(DeepXorDelta, CombinesPixelsIntoTheFrame) {
    cRGBABlock image(3, 1);
    image.At(0, 0) = cRGBAPixel{0x0F, 0xF0, 0x55, 0xFF};
    image.At(1, 0) = cRGBAPixel{1, 2, 3, 4};
    image.At(2, 0) = cRGBAPixel{1, 2, 3, 4};
    // 32 bits: a literal of one then a repeat of two zero pixels (they only advance).
    const tBytes code32 = {0, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0, 0, 0, 0};
    cRGBABlock copy = cRGBABlock::CopyConstruct(image);
    DecodeXorDeltaFrame32(code32.data(), code32.size(), &copy);
    EXPECT_EQ(copy.At(0, 0), (cRGBAPixel{0xF0, 0x0F, 0xAA, 0xFF}));
    EXPECT_EQ(copy.At(1, 0), image.At(1, 0));
    // 24 bits, stored red, green, blue: a repeat of two, then a zero literal; alpha becomes 255.
    const tBytes code24 = {0xFF, 0x01, 0x02, 0x03, 0, 0, 0, 0};
    DecodeXorDeltaFrame24(code24.data(), code24.size(), &image, 0, 1, 2);
    EXPECT_EQ(image.At(0, 0), (cRGBAPixel{0x0F ^ 3, 0xF0 ^ 2, 0x55 ^ 1, 255}));
    EXPECT_EQ(image.At(1, 0), (cRGBAPixel{1 ^ 3, 2 ^ 2, 3 ^ 1, 255}));
    EXPECT_EQ(image.At(2, 0), (cRGBAPixel{1, 2, 3, 255}));
}

TEST(DeepNibbleDelta, PlanesAccumulateRepeatAndEndAtByteBoundaries) {
    int16_t table[16] = {0, 1, -1, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Red: +16, +1, then code 0 with k = 5 (six outputs) cut at width 4 -> 16, 17, 17, 17; codes 3 1 0 5 -> 2 bytes.
    // Green: -1 four times -> 255, 254, 253, 252 (codes 2 2 2 2); blue: +1, then a run of 3 (1 0 2).
    const tBytes data = {0x31, 0x05, 0x22, 0x22, 0x10, 0x20};
    cRGBAPixel row[4] = {};
    EXPECT_EQ(DecodeNibbleDeltaRow24(data.data(), data.data() + data.size(), row, 4, table), 6);
    const cRGBAPixel want[4] = {{1, 255, 16, 255}, {1, 254, 17, 255}, {1, 253, 17, 255}, {1, 252, 17, 255}};
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(row[x], want[x]) << x;
    // A plane that runs out of data leaves its remaining bytes alone.
    cRGBAPixel shortRow[4] = {};
    uint8_t plane = 0x33;
    EXPECT_EQ(DecodeNibbleDeltaPlane(&plane, &plane + 1, reinterpret_cast<uint8_t*>(shortRow), 4, 2, table), 2);
    EXPECT_EQ(shortRow[1].r, 32);
    EXPECT_EQ(shortRow[2].r, 0);
}

TEST(DeepChannels, LayoutsConvertToMemoryOrder) {
    // Stored red 0, green 1, blue 2, alpha 3 (straight): reordered and premultiplied.
    cRGBAPixel pixels[1];
    const uint8_t stored[4] = {200, 100, 50, 128};
    std::memcpy(pixels, stored, 4);
    ReorderPixels32(pixels, 1, 0, 1, 2, 3, false);
    const cRGBAPixel straight = {50, 100, 200, 128};
    cRGBAPixel premultiplied;
    PremultiplySpan(&straight, &premultiplied, 1);
    EXPECT_EQ(pixels[0], premultiplied);
    EXPECT_LT(premultiplied.r, 128);
    // The same as premultiplied alpha: only reordered.
    std::memcpy(pixels, stored, 4);
    ReorderPixels32(pixels, 1, 0, 1, 2, 3, true);
    EXPECT_EQ(pixels[0], (cRGBAPixel{50, 100, 200, 128}));
    // The native layout with premultiplied alpha is left as it is.
    std::memcpy(pixels, stored, 4);
    ReorderPixels32(pixels, 1, 2, 1, 0, 3, true);
    EXPECT_EQ(std::memcmp(pixels, stored, 4), 0);
    uint32_t word = 0x00030201; // stored bytes 1, 2, 3
    PackRGB24Pixels(&word, 1, 0, 1, 2);
    cRGBAPixel packed;
    std::memcpy(&packed, &word, 4);
    EXPECT_EQ(packed, Opaque(1, 2, 3));
}

TEST(DeepChannels, RunLengthStreamsAreReorderedInPlace) {
    // A literal of two and a repeat of three over a 5 x 1 image, stored red, green, blue, alpha.
    tBytes stream = {1, 10, 20, 30, 40, 11, 21, 31, 41, uint8_t(int8_t(-2)), 12, 22, 32, 42};
    const tBytes want = {1, 30, 20, 10, 40, 31, 21, 11, 41, uint8_t(int8_t(-2)), 32, 22, 12, 42};
    tBytes copy = stream;
    ReorderChannelsRunLength(stream.data(), int64_t(stream.size()), 5, 1, 0, 1, 2, 3);
    EXPECT_EQ(stream, want);
    // Tile 1 of a 100 x 10 image is 36 x 10 pixels; a stream over 20480 bytes is not touched.
    ReorderChannelsRunLengthTile(copy.data(), int64_t(copy.size()), 1, 100, 10, 0, 1, 2, 3);
    EXPECT_EQ(copy, want);
    tBytes large(20481, 0x80);
    large[0] = 0;
    const tBytes untouched = large;
    ReorderChannelsRunLengthTile(large.data(), int64_t(large.size()), 0, 64, 64, 0, 1, 2, 3);
    EXPECT_EQ(large, untouched);
    // Rows decoded, reordered and clamped into a narrower image.
    cRGBABlock image(1, 1);
    EXPECT_EQ(DecodeRunLengthRowsReordered(copy.data(), int64_t(copy.size()), &image, 5, 1, 2, 1, 0, 3), 1);
    EXPECT_EQ(image.At(0, 0), (cRGBAPixel{30, 20, 10, 40}));
}

TEST(DeepBufferedReader, EndGivesFFAndCutsGroups) {
    const tBytes data = {uint8_t(int8_t(-3)), 1, 2, 3, 4, 1, 5, 6, 7, 8, 9, 10, 11, 12};
    cFileMemory file(data.data(), int64_t(data.size()));
    cBufferedByteReader reader(&file);
    cRGBAPixel pixels[3];
    // The repeat of four is cut at three pixels.
    EXPECT_FALSE(reader.DecodeRunLength32(pixels, 3));
    for (const cRGBAPixel& p : pixels)
        EXPECT_EQ(p, (cRGBAPixel{1, 2, 3, 4}));
    EXPECT_FALSE(reader.DecodeRunLength32(pixels, 2));
    EXPECT_EQ(pixels[1], (cRGBAPixel{9, 10, 11, 12}));
    uint8_t tail[2];
    EXPECT_FALSE(reader.ReadBytes(tail, 2));
    EXPECT_EQ(tail[0], 0xFF);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadPixel24(), 0xFFFFFFFFu);
}

} // namespace
