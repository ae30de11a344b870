/*
 * Checks the run-length and delta coders against hand-written byte sequences and the decoders and
 * validator against intact, damaged and filler-laden data. Small helpers build byte vectors,
 * encode a pixel list or pull the headers out of a coded row, and most tests loop over a table of
 * named cases. Random rows and tiles come from generators with fixed seeds, so each run of the
 * tests sees the same data. They are used for round trips and for comparing the size query with
 * the writer.
 */
#include "image/rle_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "image/internal/pixel_test_support.h"
#include "image/internal/rle_test_support.h"

namespace {

// Each pixel's last byte, its alpha, is its largest, so the three count as premultiplied and may
// be used where the validator has to accept them. All their bytes differ, which makes a swapped or
// shifted byte visible in the expected sequences.
const cRGBAPixel kP{1, 2, 3, 4};
const cRGBAPixel kQ{5, 6, 7, 8};
const cRGBAPixel kR{9, 10, 11, 12};

// Takes ints so that the tables can mix values such as 0xFE, 124 and pixel members in one list
// without narrowing errors; each is cut to its low byte.
std::vector<uint8_t> RleBlockBytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

std::vector<uint8_t> RleBlockEncode(const std::vector<cRGBAPixel>& pixels) {
    std::vector<uint8_t> out;
    EncodeRLEBlock32(pixels.data(), static_cast<int32_t>(pixels.size()), out);
    return out;
}

TEST(RLEBlock32Test, WriterIsCanonicalOnKnownRows) {
    struct cCase {
        const char* what;
        std::vector<cRGBAPixel> pixels;
        std::vector<uint8_t> expected;
    };
    // Repeat headers are 1 - n as a signed byte: 3 equal pixels give -2 (0xFE) and 64 give -63
    // (0xC1). 300 equal pixels split into 124 + 124 + 52, hence 0x85 twice (-123) and 0xCD (-51).
    // Literal headers are n - 1, so Q R is introduced by 0x01.
    const std::vector<cCase> cases = {
        {"P P P Q R", {kP, kP, kP, kQ, kR}, RleBlockBytes({0xFE, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12})},
        {"single pixel", {kP}, RleBlockBytes({0x00, 1, 2, 3, 4})},
        {"64 transparent", std::vector<cRGBAPixel>(64, cRGBAPixel{0, 0, 0, 0}), RleBlockBytes({0xC1, 0, 0, 0, 0})},
        {"300 equal", std::vector<cRGBAPixel>(300, kP),
         RleBlockBytes({0x85, 1, 2, 3, 4, 0x85, 1, 2, 3, 4, 0xCD, 1, 2, 3, 4})},
        {"literal stops before a pair",
         {kQ, kR, kP, kP},
         RleBlockBytes({0x01, 5, 6, 7, 8, 9, 10, 11, 12, 0xFF, 1, 2, 3, 4})},
        {"last pixel does not end a literal",
         {kQ, kR, kP},
         RleBlockBytes({0x02, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4})},
        {"repeat then lone pixel", {kP, kP, kQ}, RleBlockBytes({0xFF, 1, 2, 3, 4, 0x00, 5, 6, 7, 8})},
        {"empty", {}, {}},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(RleBlockEncode(c.pixels), c.expected) << c.what;
}

// Neighbouring pixels differ in their first byte, since 250 values fit in it without wrapping, so
// the row is made of literals only: 124, 124 and 2 pixels. That is the worst case, and the size
// must meet the bound exactly: 4 * 250 + 3 = 1003 bytes.
TEST(RLEBlock32Test, LongLiteralSplitsAt124AndStaysWithinBound) {
    std::vector<cRGBAPixel> pixels(250);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {uint8_t(i), uint8_t(i >> 8), 0, 255};
    const std::vector<uint8_t> coded = RleBlockEncode(pixels);
    // Has to stop the test on failure, because the header positions below are only valid for a row
    // of this size.
    ASSERT_EQ(coded.size(), RLEBlock32MaxBytes(250));
    EXPECT_EQ(coded[0], 123);
    // The second header follows one header and 124 pixels, at byte 497; the third follows two
    // headers and 248 pixels, at byte 994, and stands for the 2 pixels left.
    EXPECT_EQ(coded[1 + 4 * 124], 123);
    EXPECT_EQ(coded[2 + 8 * 124], 1);
}

TEST(RLEBlock32Test, RandomTilesRoundTripAndValidate) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const int32_t width = 1 + random() % 64, height = 1 + random() % 64;
        // Validation and DecodeRLEBlock32 refuse a colour byte above its alpha, so arbitrary
        // random bytes would not do here.
        std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, width * height);
        // Runs of equal pixels so both run kinds appear.
        for (size_t i = 1; i < pixels.size(); ++i)
            if (random() % 3 == 0)
                pixels[i] = pixels[i - 1];
        std::vector<uint8_t> coded;
        for (int32_t y = 0; y < height; ++y) {
            // The encoder appends, so the size of one row is the growth of the buffer and not its
            // total size.
            const size_t before = coded.size();
            EncodeRLEBlock32(pixels.data() + y * width, width, coded);
            EXPECT_LE(coded.size() - before, RLEBlock32MaxBytes(width));
        }
        ASSERT_TRUE(ValidateRLEBlock32(coded.data(), coded.size(), width, height));
        std::vector<cRGBAPixel> decoded(pixels.size());
        const uint8_t* at = coded.data();
        // Each call starts where the previous one stopped. The null test keeps a failed row from
        // being passed on as a start position, and the comparison after the loop then reports it.
        for (int32_t y = 0; y < height && at != nullptr; ++y)
            at = DecodeRLEBlock32(at, coded.data() + coded.size(), decoded.data() + y * width, width);
        // Reaching the exact end shows that the rows consumed every coded byte, with nothing left
        // over.
        EXPECT_EQ(at, coded.data() + coded.size());
        EXPECT_EQ(decoded, pixels);
    }
}

// Each case breaks one rule of the block layout, next to two valid ones: the intact block and the
// empty block of 0 by 0.
TEST(RLEBlock32Test, ValidationRefusesMalformedBlocks) {
    // Two rows of 3 pixels: repeat of 2 + literal of 1, then a repeat of 3.
    const std::vector<uint8_t> good = RleBlockBytes({0xFF, 1, 2, 3, 4, 0x00, 5, 6, 7, 8, 0xFE, 9, 10, 11, 12});
    // The dimensions are part of the case because the same bytes can be valid for one shape only.
    // Read as rows of 2, the good block fails in its second row: after the literal of 1 a single
    // pixel is wanted, but the next run holds 3.
    struct cCase {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t width, height;
        bool valid;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> trailing = good;
    // A zero byte is not a filler, so it counts as left-over data after the last row.
    trailing.push_back(0);
    // Header 0x7F announces 128 pixels, which need 513 bytes where only 5 are there. In the case
    // 0, 0, 5, 4 the third colour byte exceeds the alpha of 4.
    const std::vector<cCase> cases = {
        {"well formed", good, 3, 2, true},
        {"truncated pixel bytes", truncated, 3, 2, false},
        {"trailing byte", trailing, 3, 2, false},
        {"too few rows stored", good, 3, 3, false},
        {"run crosses the row end", good, 2, 3, false},
        {"literal header past the end", RleBlockBytes({0x7F, 1, 2, 3, 4}), 128, 1, false},
        {"empty data for a row", {}, 1, 1, false},
        {"empty block", {}, 0, 0, true},
        {"colour above alpha in a repeat", RleBlockBytes({0xFF, 9, 2, 3, 4}), 2, 1, false},
        {"colour above alpha in a literal", RleBlockBytes({0x01, 1, 2, 3, 4, 0, 0, 5, 4}), 2, 1, false},
        {"only a filler where a row is wanted", RleBlockBytes({0x80}), 1, 1, false},
        {"filler then a short row", RleBlockBytes({0x80, 0x00, 1, 2, 3, 4}), 2, 1, false},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ValidateRLEBlock32(c.bytes.data(), c.bytes.size(), c.width, c.height), c.valid) << c.what;
    std::vector<cRGBAPixel> out(3);
    // The first row takes 5 + 5 = 10 bytes and decodes although the second row is cut, because the
    // decoder looks no further than the row it was asked for. With only 4 bytes even the first
    // repeat, which needs 5, is incomplete.
    EXPECT_EQ(DecodeRLEBlock32(truncated.data(), truncated.data() + truncated.size(), out.data(), 3),
              truncated.data() + 10);
    EXPECT_EQ(DecodeRLEBlock32(good.data(), good.data() + 4, out.data(), 3), nullptr);
}

// Fillers must change neither the decoded pixels nor the validity of a block. Both decoders are
// run side by side, since each has its own way of stepping over fillers.
TEST(RLEBlock32Test, FillersAreSkippedAtRowStartsBetweenRunsAndRowEnds) {
    std::mt19937 random(3);
    const int32_t width = 40, height = 5;
    std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, width * height);
    for (size_t i = 1; i < pixels.size(); ++i)
        if (random() % 2 == 0)
            pixels[i] = pixels[i - 1];
    std::vector<uint8_t> coded;
    for (int32_t y = 0; y < height; ++y)
        EncodeRLEBlock32(pixels.data() + y * width, width, coded);

    struct cCase {
        const char* what;
        // Bit flags, so the last case can combine all three places.
        uint32_t places;
        int32_t count;
    };
    const std::vector<cCase> cases = {
        {"row starts", kFillerRowStart, 1},
        {"between runs", kFillerBetweenRuns, 1},
        {"row ends", kFillerRowEnd, 1},
        {"everywhere, three at a time", kFillerRowStart | kFillerBetweenRuns | kFillerRowEnd, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> filled = InsertRLEFillers(coded, width, height, c.places, c.count);
        // Guards against a case that passes only because no filler was inserted.
        ASSERT_GT(filled.size(), coded.size());
        EXPECT_TRUE(ValidateRLEBlock32(filled.data(), filled.size(), width, height));
        const uint8_t* end = filled.data() + filled.size();
        std::vector<cRGBAPixel> checked(pixels.size()), asStored(pixels.size());
        const uint8_t* at = filled.data();
        const uint8_t* atStored = filled.data();
        for (int32_t y = 0; y < height && at != nullptr; ++y) {
            at = DecodeRLEBlock32(at, end, checked.data() + y * width, width);
            atStored = RunLengthDecodeTileRow(asStored.data() + y * width, atStored, end, width);
            // Both decoders stop directly after the row's last run and leave later fillers to the
            // next row, so their positions must agree after every row and not just at the end.
            ASSERT_EQ(atStored, at) << "row " << y;
        }
        // Needed before the range from at to end is searched, as a null start would not be a valid
        // range.
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(checked, pixels);
        EXPECT_EQ(asStored, pixels);
        // Fillers after the last run belong to no row: only they are left.
        EXPECT_TRUE(std::all_of(at, end, [](uint8_t b) { return b == kRLEFiller; }));
    }
}

// Unlike DecodeRLEBlock32, this decoder has to hand back colour above alpha unchanged. The cases
// also cover runs cut by the count and data that ends too early.
TEST(RLEBlock32Test, TileRowDecoderGivesStoredPixelsAsTheyAre) {
    const cRGBAPixel notPremultiplied{9, 0, 200, 8};
    const cRGBAPixel clearWithColour{5, 6, 7, 0};
    std::vector<uint8_t> literal6 = RleBlockBytes({0x05});
    std::vector<cRGBAPixel> six;
    for (int i = 0; i < 6; ++i) {
        // Alpha is i, at most 5, while red is 250, so none of the six is premultiplied.
        six.push_back({uint8_t(10 * i), uint8_t(i), 250, uint8_t(i)});
        // The members are appended in the order b, g, r, a, the memory order in which the 32-bit
        // form stores a pixel.
        literal6.insert(literal6.end(), {six.back().b, six.back().g, six.back().r, six.back().a});
    }
    struct cCase {
        const char* what;
        std::vector<uint8_t> coded;
        int32_t count;
        // Bytes up to the end of the last run used, even when only part of that run is wanted: 6
        // literals take 1 + 24 = 25 bytes with a count of 4, and a filler in front adds one.
        size_t consumed;
        std::vector<cRGBAPixel> expected;
    };
    const std::vector<cCase> cases = {
        {"colour above alpha", RleBlockBytes({0x00, 9, 0, 200, 8}), 1, 5, {notPremultiplied}},
        {"alpha 0 with colour, repeated", RleBlockBytes({0xFE, 5, 6, 7, 0}), 3, 5,
         std::vector<cRGBAPixel>(3, clearWithColour)},
        {"repeat of 11 cut to 4", RleBlockBytes({0xF6, 9, 0, 200, 8}), 4, 5,
         std::vector<cRGBAPixel>(4, notPremultiplied)},
        {"6 literals cut to 4 move past all 6", literal6, 4, 25, {six.begin(), six.begin() + 4}},
        {"filler, then a run", RleBlockBytes({0x80, 0xFF, 5, 6, 7, 0}), 2, 6,
         std::vector<cRGBAPixel>(2, clearWithColour)},
    };
    const cRGBAPixel sentinel{1, 1, 1, 1};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row in a buffer of exactly its bytes, so a read beyond is caught.
        const std::vector<uint8_t> coded = c.coded;
        // The extra element behind the wanted pixels keeps its sentinel value only if a run longer
        // than the count, such as the repeat of 11 cut to 4, is really cut.
        std::vector<cRGBAPixel> out(c.count + 1, sentinel);
        EXPECT_EQ(RunLengthDecodeTileRow(out.data(), coded.data(), coded.data() + coded.size(), c.count),
                  coded.data() + c.consumed);
        EXPECT_EQ(out.back(), sentinel);
        out.pop_back();
        EXPECT_EQ(out, c.expected);
        // Every cut of the data fails within it.
        for (size_t size = 0; size < c.consumed; ++size) {
            const std::vector<uint8_t> cut(coded.begin(), coded.begin() + std::ptrdiff_t(size));
            std::vector<cRGBAPixel> pixels(c.count);
            EXPECT_EQ(RunLengthDecodeTileRow(pixels.data(), cut.data(), cut.data() + cut.size(), c.count), nullptr)
                << "cut to " << size;
        }
    }
    // Null is the success value here: with a count of 0 the decoder returns source itself, without
    // reading or writing.
    EXPECT_EQ(RunLengthDecodeTileRow(nullptr, nullptr, nullptr, 0), nullptr);
}

// --- the shared row encoders ---

// A row of n pixels where every pixel differs from its neighbours.
std::vector<cRGBAPixel> RowCodeDistinct(int32_t n) {
    // The first byte alone changes at each step, also from 255 to 0, so neighbours differ in
    // colour and not merely in alpha. The 24-bit coder therefore finds no equal pair either.
    std::vector<cRGBAPixel> row(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        row[size_t(i)] = {uint8_t(i), uint8_t(i >> 8), uint8_t(3 * i), 255};
    return row;
}

using tRowCoder = int32_t (*)(const cRGBAPixel*, uint8_t*, int32_t);

std::vector<uint8_t> RowCodeRun(tRowCoder coder, const std::vector<cRGBAPixel>& row) {
    // Five bytes a pixel is enough for both codings, the worst being a lone pixel with its header.
    // The 0xEE fill shows up in comparisons if a coder reports more bytes than it wrote, and the 8
    // spare bytes keep the buffer non-empty for an empty row.
    std::vector<uint8_t> out(row.size() * 5 + 8, 0xEE);
    out.resize(size_t(coder(row.data(), out.data(), int32_t(row.size()))));
    return out;
}

// The packet headers of a coded row and the pixels each stands for.
std::vector<int32_t> RowCodeHeaders(const std::vector<uint8_t>& coded, size_t pixelBytes) {
    // Steps from header to header: a repeat is followed by one pixel, a literal by h + 1. It knows
    // no fillers or delta packets, so it suits only the output of the plain row coders.
    std::vector<int32_t> headers;
    for (size_t at = 0; at < coded.size();) {
        const int32_t h = int8_t(coded[at]);
        headers.push_back(h);
        at += 1 + (h < 0 ? pixelBytes : pixelBytes * size_t(h + 1));
    }
    return headers;
}

TEST(RowEncodersTest, RunLengthRowsByteExact) {
    // The initialisers are in the order b, g, r, a. The wide bytes therefore repeat them as
    // written, while the narrow ones list the first three reversed: a becomes 30, 20, 10.
    const cRGBAPixel a{10, 20, 30, 40}, b{11, 21, 31, 41}, c{12, 22, 32, 42};
    // b with another alpha only: equal in the 24-bit coding, different in the 32-bit one.
    const cRGBAPixel bAlpha{11, 21, 31, 200};
    struct cCase {
        const char* what;
        std::vector<cRGBAPixel> row;
        std::vector<uint8_t> wide;   // RunLengthEncodeRow
        std::vector<uint8_t> narrow; // RunLengthEncodeRowRGB: red, green, blue
    };
    const std::vector<cCase> cases = {
        {"empty row", {}, {}, {}},
        {"one pixel", {a}, {0, 10, 20, 30, 40}, {0, 30, 20, 10}},
        {"run at the row end", {a, b, b}, {0, 10, 20, 30, 40, 0xFF, 11, 21, 31, 41}, {0, 30, 20, 10, 0xFF, 31, 21, 11}},
        {"run then lone last pixel",
         {b, b, c},
         {0xFF, 11, 21, 31, 41, 0, 12, 22, 32, 42},
         {0xFF, 31, 21, 11, 0, 32, 22, 12}},
        {"literal takes the last pixel",
         {a, b, c},
         {2, 10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42},
         {2, 30, 20, 10, 31, 21, 11, 32, 22, 12}},
        {"literal stops before an equal pair",
         {c, a, b, b},
         {1, 12, 22, 32, 42, 10, 20, 30, 40, 0xFF, 11, 21, 31, 41},
         {1, 32, 22, 12, 30, 20, 10, 0xFF, 31, 21, 11}},
        {"alpha-only difference", {b, bAlpha}, {1, 11, 21, 31, 41, 11, 21, 31, 200}, {0xFF, 31, 21, 11}},
    };
    // The same row goes through both coders. Only the alpha-only case splits them differently: a
    // literal of 2 in the wide form, a repeat of 2 (0xFF) in the narrow one.
    for (const cCase& t : cases) {
        EXPECT_EQ(RowCodeRun(RunLengthEncodeRow, t.row), t.wide) << t.what;
        EXPECT_EQ(RowCodeRun(RunLengthEncodeRowRGB, t.row), t.narrow) << t.what;
    }
}

TEST(RowEncodersTest, RunsAndLiteralsSplitAt124Pixels) {
    const cRGBAPixel a{1, 2, 3, 4};
    struct cCase {
        const char* what;
        std::vector<cRGBAPixel> row;
        std::vector<int32_t> headers;
    };
    // 300 pixels split into 124 + 124 + 52, which gives -123, -123, -51 as repeats and 123, 123,
    // 51 as literals. With 125 pixels one is left over, and it becomes a literal with header 0
    // even if it equals the run before it.
    const std::vector<cCase> cases = {
        {"300 equal", std::vector<cRGBAPixel>(300, a), {-123, -123, -51}},
        {"124 equal", std::vector<cRGBAPixel>(124, a), {-123}},
        {"125 equal: the last one alone", std::vector<cRGBAPixel>(125, a), {-123, 0}},
        {"300 distinct", RowCodeDistinct(300), {123, 123, 51}},
        {"125 distinct", RowCodeDistinct(125), {123, 0}},
    };
    for (const cCase& t : cases) {
        const std::vector<uint8_t> wide = RowCodeRun(RunLengthEncodeRow, t.row);
        const std::vector<uint8_t> narrow = RowCodeRun(RunLengthEncodeRowRGB, t.row);
        EXPECT_EQ(RowCodeHeaders(wide, 4), t.headers) << t.what;
        EXPECT_EQ(RowCodeHeaders(narrow, 3), t.headers) << t.what;
        EXPECT_LE(wide.size(), 5 * t.row.size()) << t.what;
    }
}

TEST(RowEncodersTest, RowsAreCodedOneByOneOverTheStride) {
    // Two rows of 3 inside a 5-wide image; the pixels around them must not be read, and no packet crosses the row
    // end although row 0 ends with the pixel row 1 starts with.
    std::mt19937 random(5);
    const int32_t stride = 5, width = 3, rows = 4;
    std::vector<cRGBAPixel> image = RandomPremultiplied(random, stride * rows);
    // The assignments run from right to left: the first pixel of the next row is copied to columns
    // 1 and 2 of this one, with the last row taking it from row 0. Column 0 is never written, so
    // the sources stay intact. A coder that ran on into the next row would find a longer run than
    // the pair.
    for (int32_t y = 0; y < rows; ++y)
        image[size_t(y * stride + 2)] = image[size_t(y * stride + 1)] = image[size_t(((y + 1) % rows) * stride)];
    std::vector<uint8_t> expected;
    for (int32_t y = 0; y < rows; ++y)
        EncodeRLEBlock32(image.data() + y * stride, width, expected);
    // Each row of 3 pixels needs at most 4 * 3 + 1 = 13 bytes, so 52 bytes hold all four rows.
    std::vector<uint8_t> coded(size_t(rows) * RLEBlock32MaxBytes(width));
    // The skip is the stride minus the width, here 2 pixels.
    const int32_t length = RunLengthEncodeRows(image.data(), coded.data(), width, rows, stride - width);
    coded.resize(size_t(length));
    EXPECT_EQ(coded, expected);
    ASSERT_TRUE(ValidateRLEBlock32(coded.data(), coded.size(), width, rows));
    std::vector<cRGBAPixel> decoded(size_t(width * rows));
    const uint8_t* at = coded.data();
    for (int32_t y = 0; y < rows; ++y) {
        at = RunLengthDecodeTileRow(decoded.data() + y * width, at, coded.data() + coded.size(), width);
        ASSERT_NE(at, nullptr);
        for (int32_t x = 0; x < width; ++x)
            EXPECT_EQ(decoded[size_t(y * width + x)], image[size_t(y * stride + x)]) << x << "," << y;
    }
    // With no rows nothing is written and the length is 0.
    EXPECT_EQ(RunLengthEncodeRows(image.data(), coded.data(), width, 0, stride - width), 0);
}

// Shows the order in which the delta coder tries its packets: skip, upper stretch, then repeat or
// literal, with a lone last pixel always stored. Each case gives both the 24-bit and the 32-bit
// bytes.
TEST(RowEncodersTest, DeltaRowsByteExact) {
    const cRGBAPixel a{10, 20, 30, 255}, b{11, 21, 31, 255}, c{12, 22, 32, 255}, d{13, 23, 33, 255};
    const cRGBAPixel aAlpha{10, 20, 30, 7};
    struct cCase {
        const char* what;
        std::vector<cRGBAPixel> row, reference, upper; // an empty upper row stands for none
        std::vector<uint8_t> narrow;                   // DeltaEncodeRowRGB
        std::vector<uint8_t> wide;                     // DeltaEncodeRow
    };
    // For c c over reference c a, the skip takes the first pixel; the second is then alone and is
    // stored although the upper row matches it. For b a over a a, the literal also takes in a,
    // since a literal looks only for equal pairs within the row and not at the reference.
    const std::vector<cCase> cases = {
        {"equal to the reference although a run", {a, a, a}, {a, a, a}, {}, {0x80, 3}, {0x80, 3}},
        {"skip then run",
         {a, a, b, b},
         {a, a, c, c},
         {},
         {0x80, 2, 0xFF, 31, 21, 11},
         {0x80, 2, 0xFF, 11, 21, 31, 255}},
        {"upper colour stretch",
         {c, c, c, d},
         {a, a, a, a},
         {c, b, b, b},
         {0x80, 0xFD, 0, 33, 23, 13},
         {0x80, 0xFD, 0, 13, 23, 33, 255}},
        {"no upper row: a run instead",
         {c, c, c, d},
         {a, a, a, a},
         {},
         {0xFE, 32, 22, 12, 0, 33, 23, 13},
         {0xFE, 12, 22, 32, 255, 0, 13, 23, 33, 255}},
        {"skip wins over the upper colour",
         {c, c},
         {c, a},
         {c, c},
         {0x80, 1, 0, 32, 22, 12},
         {0x80, 1, 0, 12, 22, 32, 255}},
        {"literal",
         {b, c, b},
         {a, a, a},
         {a, a, a},
         {2, 31, 21, 11, 32, 22, 12, 31, 21, 11},
         {2, 11, 21, 31, 255, 12, 22, 32, 255, 11, 21, 31, 255}},
        {"a literal takes in a pixel equal to the reference",
         {b, a},
         {a, a},
         {},
         {1, 31, 21, 11, 30, 20, 10},
         {1, 11, 21, 31, 255, 10, 20, 30, 255}},
        {"alpha ignored only in the 24-bit form",
         {aAlpha, b},
         {a, a},
         {},
         {0x80, 1, 0, 31, 21, 11},
         {1, 10, 20, 30, 7, 11, 21, 31, 255}},
        {"one pixel", {a}, {a}, {a}, {0, 30, 20, 10}, {0, 10, 20, 30, 255}},
    };
    for (const cCase& t : cases) {
        const int32_t n = int32_t(t.row.size());
        // Null switches the upper-row packets off altogether, which is what turns the stretch c c
        // c into a plain repeat (0xFE) in the case without an upper row.
        const cRGBAPixel* upper = t.upper.empty() ? nullptr : t.upper.data();
        std::vector<uint8_t> out(size_t(n) * 5 + 8);
        const int32_t narrow = DeltaEncodeRowRGB(t.row.data(), t.reference.data(), out.data(), n, upper);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + narrow), t.narrow) << t.what;
        EXPECT_EQ(DeltaEncodedSizeRGB(t.row.data(), t.reference.data(), n, upper), narrow) << t.what;
        // The same buffer is reused, so the narrow bytes have to be compared before this call
        // overwrites them.
        const int32_t wide = DeltaEncodeRow(t.row.data(), t.reference.data(), out.data(), n, upper);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + wide), t.wide) << t.what;
    }
}

// Coding a row against itself makes every pixel a candidate for skipping, so only the 124 limit
// and the lone last pixel shape the output.
TEST(RowEncodersTest, DeltaSkipsSplitAt124AndTheLoneLastPixelIsALiteral) {
    const std::vector<cRGBAPixel> row = RowCodeDistinct(300);
    std::vector<uint8_t> out(300 * 5);
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        auto code = [&](int32_t n) {
            const int32_t length = wide ? DeltaEncodeRow(row.data(), row.data(), out.data(), n, nullptr)
                                        : DeltaEncodeRowRGB(row.data(), row.data(), out.data(), n, nullptr);
            return std::vector<uint8_t>(out.begin(), out.begin() + length);
        };
        // 300 = 124 + 124 + 52. A skip packet stores no pixels, so the bytes are the same in both
        // forms.
        EXPECT_EQ(code(300), RleBlockBytes({0x80, 124, 0x80, 124, 0x80, 52}));
        // Two full skips cover pixels 0 to 247 of 249, which leaves pixel 248 alone. It is stored
        // as a literal although it equals the reference.
        const cRGBAPixel last = row[248];
        const std::vector<uint8_t> tail =
            wide ? RleBlockBytes({0, last.b, last.g, last.r, last.a}) : RleBlockBytes({0, last.r, last.g, last.b});
        std::vector<uint8_t> expected = RleBlockBytes({0x80, 124, 0x80, 124});
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(code(249), expected);
    }
    // A long stretch of the upper row's colour splits the same way.
    const std::vector<cRGBAPixel> plain(300, cRGBAPixel{5, 6, 7, 255});
    const std::vector<cRGBAPixel> other(300, cRGBAPixel{1, 1, 1, 255});
    // The row serves as its own upper row while the reference differs everywhere, so the skip
    // never applies and the stretch is tried at each packet start. Lengths are stored negated, 124
    // as -124.
    const int32_t length = DeltaEncodeRowRGB(plain.data(), other.data(), out.data(), 300, plain.data());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + length),
              RleBlockBytes({0x80, uint8_t(-124), 0x80, uint8_t(-124), 0x80, uint8_t(-52)}));
}

TEST(RowEncodersTest, DeltaSizeQueryAgreesWithTheWriterOnRandomRows) {
    std::mt19937 random(17);
    for (int round = 0; round < 200; ++round) {
        const int32_t n = 1 + int32_t(random() % 400);
        // Few colours, so skips, upper stretches, runs and literals all occur.
        auto pick = [&] { return cRGBAPixel{uint8_t(random() % 3), 9, 9, uint8_t(random() % 2 ? 255 : 100)}; };
        // The copies of row only give the other two vectors their size; all three are filled
        // below.
        std::vector<cRGBAPixel> row(static_cast<size_t>(n)), reference(row), upper(row);
        for (int32_t i = 0; i < n; ++i) {
            row[size_t(i)] = pick();
            reference[size_t(i)] = pick();
            upper[size_t(i)] = pick();
        }
        const cRGBAPixel* above = round % 2 ? upper.data() : nullptr;
        // Exactly the documented worst case of 5 bytes a pixel, with no spare room.
        std::vector<uint8_t> out(size_t(n) * 5);
        const int32_t written = DeltaEncodeRowRGB(row.data(), reference.data(), out.data(), n, above);
        ASSERT_EQ(DeltaEncodedSizeRGB(row.data(), reference.data(), n, above), written) << round;
        // Called after the comparison above because it writes over the same buffer; only its
        // length is checked here.
        EXPECT_LE(size_t(DeltaEncodeRow(row.data(), reference.data(), out.data(), n, above)), size_t(n) * 5);
    }
}

TEST(RowEncodersTest, ReorderingRewritesPixelsAndLeavesHeaders) {
    // A repeat of 3, a filler, a literal of 2.
    const std::vector<uint8_t> coded = RleBlockBytes({0xFE, 1, 2, 3, 4, 0x80, 0x01, 5, 6, 7, 8, 9, 10, 11, 12});
    struct cCase {
        const char* what;
        int32_t s[4], d[4];
        std::vector<uint8_t> expected;
        // Passed in place of the buffer size, so that a case can end the walk inside the last run.
        int64_t length;
    };
    // Byte k of a pixel moves from s[k] to d[k]: the rotation sends 1, 2, 3, 4 to 4, 1, 2, 3. In
    // the last case 14 of the 15 bytes are given; the literal at byte 6 needs 9 but has 8, so it
    // stays as it was while the repeat before it is already rewritten.
    const std::vector<cCase> cases = {
        {"swap the first and third byte",
         {0, 1, 2, 3},
         {2, 1, 0, 3},
         RleBlockBytes({0xFE, 3, 2, 1, 4, 0x80, 0x01, 7, 6, 5, 8, 11, 10, 9, 12}),
         int64_t(coded.size())},
        {"rotate",
         {0, 1, 2, 3},
         {1, 2, 3, 0},
         RleBlockBytes({0xFE, 4, 1, 2, 3, 0x80, 0x01, 8, 5, 6, 7, 12, 9, 10, 11}),
         int64_t(coded.size())},
        {"equal positions", {3, 1, 0, 2}, {3, 1, 0, 2}, coded, int64_t(coded.size())},
        {"not a permutation", {0, 1, 2, 2}, {2, 1, 0, 3}, coded, int64_t(coded.size())},
        {"a run past the length ends the walk",
         {0, 1, 2, 3},
         {2, 1, 0, 3},
         RleBlockBytes({0xFE, 3, 2, 1, 4, 0x80, 0x01, 5, 6, 7, 8, 9, 10, 11, 12}),
         int64_t(coded.size()) - 1},
    };
    for (const cCase& t : cases) {
        // The function works in place, so each case starts from a fresh copy of the coded bytes.
        std::vector<uint8_t> bytes = coded;
        ReorderRunLengthRowBytes(bytes.data(), t.length, t.s[0], t.s[1], t.s[2], t.s[3], t.d[0], t.d[1], t.d[2],
                                 t.d[3]);
        EXPECT_EQ(bytes, t.expected) << t.what;
    }
}

} // namespace
