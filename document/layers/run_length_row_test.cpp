#include "document/layers/run_length_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "image/blend_span.h"
#include "image/blending_modes.h"
#include "image/internal/pixel_test_support.h"
#include "image/internal/rle_test_support.h"
#include "image/rle_block.h"

namespace {

const cRGBAPixel kSentinel{1, 2, 3, 250};

// A row made of stretches of every kind the coder meets: transparent, flat opaque and flat translucent repeats (some
// longer than one run), noisy literals and lone pixels.
std::vector<cRGBAPixel> RowWithRuns(std::mt19937& random, int32_t width) {
    std::vector<cRGBAPixel> row;
    while (int32_t(row.size()) < width) {
        const int32_t kind = random() % 5;
        const int32_t length = std::min<int32_t>(kind == 4 ? 1 : 1 + random() % 140, width - int32_t(row.size()));
        const cRGBAPixel flat = kind == 0   ? cRGBAPixel{0, 0, 0, 0}
                                : kind == 1 ? cRGBAPixel{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255}
                                            : RandomPremultiplied(random, 1)[0];
        const std::vector<cRGBAPixel> noise = RandomPremultiplied(random, length);
        for (int32_t i = 0; i < length; ++i)
            row.push_back(kind == 3 || kind == 4 ? noise[i] : flat);
    }
    return row;
}

struct cCodedTile {
    int32_t width;
    int32_t height;
    std::vector<cRGBAPixel> pixels;
    std::vector<uint8_t> coded;
};

cCodedTile RandomTile(std::mt19937& random, int32_t width, int32_t height) {
    cCodedTile tile{width, height, {}, {}};
    for (int32_t y = 0; y < height; ++y) {
        const std::vector<cRGBAPixel> row = RowWithRuns(random, width);
        tile.pixels.insert(tile.pixels.end(), row.begin(), row.end());
        EncodeRLEBlock32(row.data(), width, tile.coded);
    }
    return tile;
}

void AppendPixel(std::vector<uint8_t>& out, const cRGBAPixel& p) {
    out.insert(out.end(), {p.b, p.g, p.r, p.a});
}

TEST(RunLengthRowTest, DecodeGivesBackEncodedTilesRowByRowAndAsOneSequence) {
    std::mt19937 random(11);
    for (int round = 0; round < 30; ++round) {
        const cCodedTile tile = RandomTile(random, round < 20 ? 64 : 1 + random() % 400, 1 + random() % 64);
        const uint8_t* end = tile.coded.data() + tile.coded.size();
        std::vector<cRGBAPixel> decoded(tile.pixels.size(), kSentinel);
        const uint8_t* at = tile.coded.data();
        for (int32_t y = 0; y < tile.height && at != nullptr; ++y)
            at = RunLengthDecodeRow(decoded.data() + y * tile.width, at, end, tile.width);
        ASSERT_EQ(at, end) << "round " << round;
        EXPECT_EQ(decoded, tile.pixels) << "round " << round;

        // A whole image coded as one sequence, runs crossing row ends.
        std::vector<uint8_t> sequence;
        EncodeRLEBlock32(tile.pixels.data(), int32_t(tile.pixels.size()), sequence);
        std::vector<cRGBAPixel> whole(tile.pixels.size(), kSentinel);
        EXPECT_EQ(
            RunLengthDecodeRow(whole.data(), sequence.data(), sequence.data() + sequence.size(), int32_t(whole.size())),
            sequence.data() + sequence.size());
        EXPECT_EQ(whole, tile.pixels) << "round " << round;
    }
}

// Headers the writer never produces, and runs reaching past the pixels wanted: all three readers use the same bytes
// and stop at the same place.
TEST(RunLengthRowTest, LongRunsAndCutRuns) {
    const cRGBAPixel p{10, 20, 30, 40};
    std::vector<uint8_t> literal128{0x7F};
    std::vector<cRGBAPixel> literals;
    for (int32_t i = 0; i < 128; ++i) {
        literals.push_back({uint8_t(i), uint8_t(i / 2), 0, 200});
        AppendPixel(literal128, literals.back());
    }
    std::vector<uint8_t> repeat10{uint8_t(-9)};
    AppendPixel(repeat10, p);
    std::vector<uint8_t> fillerThenRepeat{0x80};
    fillerThenRepeat.insert(fillerThenRepeat.end(), repeat10.begin(), repeat10.end());
    std::vector<uint8_t> literal6{5};
    for (int32_t i = 0; i < 6; ++i)
        AppendPixel(literal6, literals[i]);

    struct cCase {
        const char* what;
        std::vector<uint8_t> coded;
        int32_t count;
        size_t consumed;
        std::vector<cRGBAPixel> expected;
    };
    const std::vector<cCase> cases = {
        {"header -128 is a filler byte", fillerThenRepeat, 4, 6, std::vector<cRGBAPixel>(4, p)},
        {"header 127", literal128, 128, 513, literals},
        {"run of 10, 4 wanted", repeat10, 4, 5, std::vector<cRGBAPixel>(4, p)},
        {"6 literals, 4 wanted", literal6, 4, 17, {literals.begin(), literals.begin() + 4}},
    };
    for (const cCase& c : cases) {
        // The coded bytes in a buffer of their own, cut to what the row uses, so any read beyond is caught.
        const std::vector<uint8_t> used(c.coded.begin(), c.coded.begin() + c.consumed);
        const uint8_t* end = used.data() + used.size();
        std::vector<cRGBAPixel> decoded(c.count + 1, kSentinel);
        EXPECT_EQ(RunLengthDecodeRow(decoded.data(), used.data(), end, c.count), end) << c.what;
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), decoded.begin())) << c.what;
        EXPECT_EQ(decoded.back(), kSentinel) << c.what;

        std::vector<cRGBAPixel> composed(c.count + 1, cRGBAPixel{0, 0, 0, 0});
        EXPECT_EQ(BlendRunLengthRow(composed.data(), used.data(), end, c.count, 255), end) << c.what;
        std::vector<cRGBAPixel> moded(c.count + 1, cRGBAPixel{0, 0, 0, 0});
        EXPECT_EQ(BlendRunLengthRowMode(moded.data(), used.data(), end, c.count, 255, kBlendColor), end) << c.what;
        composed.pop_back();
        moded.pop_back();
        EXPECT_EQ(composed, c.expected) << c.what;
        EXPECT_EQ(moded, c.expected) << c.what;
    }
}

TEST(RunLengthRowTest, NormalCompositionOfSinglePixels) {
    struct cCase {
        const char* what;
        cRGBAPixel source;
        cRGBAPixel destination;
        int32_t opacity;
        cRGBAPixel expected;
    };
    const cRGBAPixel white{255, 255, 255, 255};
    const cRGBAPixel grey{50, 60, 70, 100};
    const std::vector<cCase> cases = {
        {"opaque replaces", {1, 2, 3, 255}, grey, 255, {1, 2, 3, 255}},
        {"alpha 0 leaves", {0, 0, 0, 0}, grey, 255, grey},
        {"half over white", {64, 64, 64, 128}, white, 255, {191, 191, 191, 255}},
        {"onto transparent takes the pixel", {64, 64, 64, 128}, {0, 0, 0, 0}, 255, {64, 64, 64, 128}},
        {"opacity 1 fades an opaque pixel away", {200, 200, 200, 255}, grey, 1, grey},
        // s = (128 x 200) / 256 = 100, e = (128 x 255) / 256 = 127; 100 + div255(255 x 128) = 228.
        {"opacity 128 over white", {200, 200, 200, 255}, white, 128, {228, 228, 228, 255}},
        {"opacity 128 onto transparent", {200, 200, 200, 255}, {0, 0, 0, 0}, 128, {100, 100, 100, 127}},
    };
    for (const cCase& c : cases) {
        for (const bool repeat : {false, true}) {
            // Two equal pixels code as a repeat run; a pixel followed by a different one as a literal.
            const std::vector<cRGBAPixel> row = {c.source, repeat ? c.source : cRGBAPixel{0, 0, 0, 1}};
            std::vector<uint8_t> coded;
            EncodeRLEBlock32(row.data(), 2, coded);
            ASSERT_EQ(static_cast<int8_t>(coded[0]) < 0, repeat) << c.what;
            std::vector<cRGBAPixel> destination(2, c.destination);
            ASSERT_NE(BlendRunLengthRow(destination.data(), coded.data(), coded.data() + coded.size(), 2, c.opacity),
                      nullptr);
            EXPECT_EQ(destination[0], c.expected) << c.what << (repeat ? " (repeat)" : " (literal)");
        }
    }
}

// Composing straight from the coded rows equals decoding them and composing with the span kernel. At full strength
// that holds on both processor paths; below it the run kernel scales the source by (a x S) >> 8, as the vector span
// path does, while the plain span path rounds by 255.
TEST(RunLengthRowTest, NormalCompositionEqualsDecodeThenSpanKernel) {
    cSwitchGuard guard;
    std::mt19937 random(29);
    struct cCase {
        int32_t opacity;
        bool vectorSpan;
    };
    const std::vector<cCase> cases = {{255, false}, {255, true}, {1000, false}, {254, true},
                                      {128, true},  {1, true},   {0, true}};
    for (int round = 0; round < 12; ++round) {
        const cCodedTile tile = RandomTile(random, 64, 64);
        const std::vector<cRGBAPixel> base = RandomPremultiplied(random, 64 * 64);
        std::vector<cRGBAPixel> decoded(tile.pixels.size());
        const uint8_t* end = tile.coded.data() + tile.coded.size();
        for (const cCase& c : cases) {
            nOS::SetUseSSE(c.vectorSpan);
            std::vector<cRGBAPixel> direct = base, moded = base, expected = base;
            const uint8_t* at = tile.coded.data();
            const uint8_t* atMode = tile.coded.data();
            for (int32_t y = 0; y < 64; ++y) {
                const uint8_t* next = RunLengthDecodeRow(decoded.data(), at, end, 64);
                ASSERT_NE(next, nullptr);
                BlendSpanColor(decoded.data(), expected.data() + 64 * y, 64, c.opacity);
                EXPECT_EQ(BlendRunLengthRow(direct.data() + 64 * y, at, end, 64, c.opacity), next);
                atMode = BlendRunLengthRowMode(moded.data() + 64 * y, atMode, end, 64, c.opacity, kBlendColor);
                EXPECT_EQ(atMode, next);
                at = next;
            }
            EXPECT_EQ(direct, expected) << "round " << round << " opacity " << c.opacity;
            EXPECT_EQ(moded, expected) << "round " << round << " opacity " << c.opacity;
        }
    }
}

// Rows wider than the stack buffer of the mode path, in modes with kernels of every family.
TEST(RunLengthRowTest, ModeCompositionOfWideRowsMatchesDecodedSpan) {
    std::mt19937 random(5);
    for (const int32_t mode : {kBlendColor, kBlendMultiply, kBlendHue, kBlendDifference, kBlendCopy}) {
        for (const int32_t width : {2047, 2048, 5000}) {
            const cCodedTile row = RandomTile(random, width, 1);
            const std::vector<cRGBAPixel> base = RandomPremultiplied(random, width);
            std::vector<cRGBAPixel> composed = base, expected = base;
            const uint8_t* end = row.coded.data() + row.coded.size();
            EXPECT_EQ(BlendRunLengthRowMode(composed.data(), row.coded.data(), end, width, 200, mode), end);
            ApplyBlendingModeSpanWithOpacity(row.pixels.data(), expected.data(), width, 200, mode);
            EXPECT_EQ(composed, expected) << "mode " << mode << " width " << width;
        }
    }
}

// Every cut of a coded row fails in all three readers without reading past the cut or writing anything; random
// bytes never make them read past the end, and where they succeed they agree on the position.
TEST(RunLengthRowTest, TruncatedAndCorruptDataIsRefusedWithinBounds) {
    std::mt19937 random(3);
    const std::vector<cRGBAPixel> base(300, cRGBAPixel{9, 9, 9, 9});
    for (int round = 0; round < 6; ++round) {
        const cCodedTile row = RandomTile(random, 300, 1);
        for (size_t size = 0; size < row.coded.size(); ++size) {
            const std::vector<uint8_t> cut(row.coded.begin(), row.coded.begin() + size);
            std::vector<cRGBAPixel> pixels = base, composed = base, moded = base;
            EXPECT_EQ(RunLengthDecodeRow(pixels.data(), cut.data(), cut.data() + size, 300), nullptr);
            EXPECT_EQ(BlendRunLengthRow(composed.data(), cut.data(), cut.data() + size, 300, 255), nullptr);
            EXPECT_EQ(BlendRunLengthRowMode(moded.data(), cut.data(), cut.data() + size, 300, 128, kBlendHue), nullptr);
            EXPECT_TRUE(pixels == base && composed == base && moded == base) << "size " << size;
        }
    }
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes(random() % 40);
        for (uint8_t& b : bytes)
            b = uint8_t(random());
        // Mostly valid premultiplied pixel bytes so that some rows decode.
        if (round % 2 == 0)
            for (size_t i = 0; i < bytes.size(); ++i)
                if (i % 5 != 0)
                    bytes[i] = 0;
        const int32_t count = 1 + random() % 24;
        const uint8_t* end = bytes.data() + bytes.size();
        std::vector<cRGBAPixel> pixels(count), composed(count), moded(count);
        const uint8_t* decodedAt = RunLengthDecodeRow(pixels.data(), bytes.data(), end, count);
        const uint8_t* composedAt = BlendRunLengthRow(composed.data(), bytes.data(), end, count, 255);
        const uint8_t* modedAt = BlendRunLengthRowMode(moded.data(), bytes.data(), end, count, 255, kBlendAdd);
        EXPECT_EQ(decodedAt, modedAt);
        if (decodedAt != nullptr) {
            EXPECT_LE(decodedAt, end);
            EXPECT_EQ(composedAt, decodedAt);
        }
    }
}

TEST(RunLengthRowTest, PixelsNotPremultipliedAreRefusedByTheDecoders) {
    // Colour 9 above alpha 8: as a lone literal, inside a long literal and as a cut repeat run.
    const std::vector<std::vector<uint8_t>> rows = {
        {0x00, 9, 0, 0, 8},
        {0x02, 1, 1, 1, 1, 2, 2, 2, 2, 0, 9, 0, 8},
        {0xF0, 0, 0, 9, 8},
    };
    for (const std::vector<uint8_t>& coded : rows) {
        const int32_t count = coded[0] == 0x02 ? 3 : 1;
        std::vector<cRGBAPixel> pixels(count, kSentinel), moded(count, kSentinel), composed(count, kSentinel);
        const uint8_t* end = coded.data() + coded.size();
        EXPECT_EQ(RunLengthDecodeRow(pixels.data(), coded.data(), end, count), nullptr);
        EXPECT_EQ(BlendRunLengthRowMode(moded.data(), coded.data(), end, count, 255, kBlendColor), nullptr);
        EXPECT_EQ(pixels, std::vector<cRGBAPixel>(count, kSentinel));
        EXPECT_EQ(moded, std::vector<cRGBAPixel>(count, kSentinel));
        // The normal composition takes the pixels as they stand.
        EXPECT_EQ(BlendRunLengthRow(composed.data(), coded.data(), end, count, 255), end);
    }
}

// Rows written elsewhere may hold filler bytes at row starts, between runs and after the last run: all three readers
// pass over them, give the pixels of the rows without fillers and agree on where each row ends.
TEST(RunLengthRowTest, FillerBytesArePassedOver) {
    std::mt19937 random(17);
    const cCodedTile tile = RandomTile(random, 64, 6);
    const std::vector<cRGBAPixel> base = RandomPremultiplied(random, 64 * 6);
    // What the rows without fillers compose to.
    std::vector<cRGBAPixel> expectedComposed = base, expectedModed = base;
    const uint8_t* plainEnd = tile.coded.data() + tile.coded.size();
    const uint8_t* plainAt = tile.coded.data();
    for (int32_t y = 0; y < 6; ++y) {
        BlendRunLengthRow(expectedComposed.data() + 64 * y, plainAt, plainEnd, 64, 200);
        plainAt = BlendRunLengthRowMode(expectedModed.data() + 64 * y, plainAt, plainEnd, 64, 200, kBlendMultiply);
    }
    ASSERT_EQ(plainAt, plainEnd);
    for (const uint32_t places : {uint32_t(kFillerRowStart), uint32_t(kFillerBetweenRuns), uint32_t(kFillerRowEnd),
                                  uint32_t(kFillerRowStart | kFillerBetweenRuns | kFillerRowEnd)}) {
        SCOPED_TRACE(testing::Message() << "filler places " << places);
        const std::vector<uint8_t> filled = InsertRLEFillers(tile.coded, 64, 6, places, 2);
        const uint8_t* end = filled.data() + filled.size();
        std::vector<cRGBAPixel> decoded(tile.pixels.size()), composed = base, moded = base;
        const uint8_t* at = filled.data();
        for (int32_t y = 0; y < 6; ++y) {
            const uint8_t* next = RunLengthDecodeRow(decoded.data() + 64 * y, at, end, 64);
            ASSERT_NE(next, nullptr) << "row " << y;
            EXPECT_EQ(BlendRunLengthRow(composed.data() + 64 * y, at, end, 64, 200), next);
            EXPECT_EQ(BlendRunLengthRowMode(moded.data() + 64 * y, at, end, 64, 200, kBlendMultiply), next);
            at = next;
        }
        EXPECT_EQ(decoded, tile.pixels);
        EXPECT_EQ(composed, expectedComposed);
        EXPECT_EQ(moded, expectedModed);
        EXPECT_EQ(end - at, places & kFillerRowEnd ? 2 : 0);
    }
}

} // namespace
