#include "image/rle_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "image/internal/pixel_test_support.h"
#include "image/internal/rle_test_support.h"

namespace {

const cRGBAPixel kP{1, 2, 3, 4};
const cRGBAPixel kQ{5, 6, 7, 8};
const cRGBAPixel kR{9, 10, 11, 12};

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

TEST(RLEBlock32Test, LongLiteralSplitsAt124AndStaysWithinBound) {
    std::vector<cRGBAPixel> pixels(250);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {uint8_t(i), uint8_t(i >> 8), 0, 255};
    const std::vector<uint8_t> coded = RleBlockEncode(pixels);
    ASSERT_EQ(coded.size(), RLEBlock32MaxBytes(250));
    EXPECT_EQ(coded[0], 123);
    EXPECT_EQ(coded[1 + 4 * 124], 123);
    EXPECT_EQ(coded[2 + 8 * 124], 1);
}

TEST(RLEBlock32Test, RandomTilesRoundTripAndValidate) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const int32_t width = 1 + random() % 64, height = 1 + random() % 64;
        std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, width * height);
        // Runs of equal pixels so both run kinds appear.
        for (size_t i = 1; i < pixels.size(); ++i)
            if (random() % 3 == 0)
                pixels[i] = pixels[i - 1];
        std::vector<uint8_t> coded;
        for (int32_t y = 0; y < height; ++y) {
            const size_t before = coded.size();
            EncodeRLEBlock32(pixels.data() + y * width, width, coded);
            EXPECT_LE(coded.size() - before, RLEBlock32MaxBytes(width));
        }
        ASSERT_TRUE(ValidateRLEBlock32(coded.data(), coded.size(), width, height));
        std::vector<cRGBAPixel> decoded(pixels.size());
        const uint8_t* at = coded.data();
        for (int32_t y = 0; y < height && at != nullptr; ++y)
            at = DecodeRLEBlock32(at, coded.data() + coded.size(), decoded.data() + y * width, width);
        EXPECT_EQ(at, coded.data() + coded.size());
        EXPECT_EQ(decoded, pixels);
    }
}

TEST(RLEBlock32Test, ValidationRefusesMalformedBlocks) {
    // Two rows of 3 pixels: repeat of 2 + literal of 1, then a repeat of 3.
    const std::vector<uint8_t> good = RleBlockBytes({0xFF, 1, 2, 3, 4, 0x00, 5, 6, 7, 8, 0xFE, 9, 10, 11, 12});
    struct cCase {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t width, height;
        bool valid;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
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
    EXPECT_EQ(DecodeRLEBlock32(truncated.data(), truncated.data() + truncated.size(), out.data(), 3),
              truncated.data() + 10);
    EXPECT_EQ(DecodeRLEBlock32(good.data(), good.data() + 4, out.data(), 3), nullptr);
}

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
        ASSERT_GT(filled.size(), coded.size());
        EXPECT_TRUE(ValidateRLEBlock32(filled.data(), filled.size(), width, height));
        const uint8_t* end = filled.data() + filled.size();
        std::vector<cRGBAPixel> checked(pixels.size()), asStored(pixels.size());
        const uint8_t* at = filled.data();
        const uint8_t* atStored = filled.data();
        for (int32_t y = 0; y < height && at != nullptr; ++y) {
            at = DecodeRLEBlock32(at, end, checked.data() + y * width, width);
            atStored = RunLengthDecodeTileRow(asStored.data() + y * width, atStored, end, width);
            ASSERT_EQ(atStored, at) << "row " << y;
        }
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(checked, pixels);
        EXPECT_EQ(asStored, pixels);
        // Fillers after the last run belong to no row: only they are left.
        EXPECT_TRUE(std::all_of(at, end, [](uint8_t b) { return b == kRLEFiller; }));
    }
}

TEST(RLEBlock32Test, TileRowDecoderGivesStoredPixelsAsTheyAre) {
    const cRGBAPixel notPremultiplied{9, 0, 200, 8};
    const cRGBAPixel clearWithColour{5, 6, 7, 0};
    std::vector<uint8_t> literal6 = RleBlockBytes({0x05});
    std::vector<cRGBAPixel> six;
    for (int i = 0; i < 6; ++i) {
        six.push_back({uint8_t(10 * i), uint8_t(i), 250, uint8_t(i)});
        literal6.insert(literal6.end(), {six.back().b, six.back().g, six.back().r, six.back().a});
    }
    struct cCase {
        const char* what;
        std::vector<uint8_t> coded;
        int32_t count;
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
    EXPECT_EQ(RunLengthDecodeTileRow(nullptr, nullptr, nullptr, 0), nullptr);
}

} // namespace
