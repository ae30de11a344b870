// Posterize: its edge cases, then seeded images against a reference that finds each level by counting the
// thresholds below the straight value (integer arithmetic) and premultiplies back in double precision.
#include "effects/engines/posterize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "effects/engines/internal/engine_test_support.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

uint8_t PosterizeReferenceLevel(int32_t value, int32_t levels) {
    int32_t k = 0;
    for (int32_t m = 1; m < levels; ++m)
        if (value > m * 255 / levels)
            ++k;
    return uint8_t(k * 255 / (levels - 1));
}

TEST(PosterizeEngine, EdgeCases) {
    struct {
        const char* name;
        int32_t levels;
        cRGBAPixel in;
        cRGBAPixel out;
    } cases[] = {
        // Two levels split at 127 / 128.
        {"2 levels, 127 to 0", 2, {127, 127, 127, 255}, {0, 0, 0, 255}},
        {"2 levels, 128 to 255", 2, {128, 128, 128, 255}, {255, 255, 255, 255}},
        {"2 levels, mixed", 2, {0, 200, 127, 255}, {0, 255, 0, 255}},
        // The alpha is kept; the straight colour is posterized and premultiplied back.
        {"half alpha kept", 2, {100, 10, 65, 128}, {128, 0, 128, 128}},
        {"transparent", 5, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"transparent with colour", 5, {9, 9, 9, 0}, {0, 0, 0, 0}},
        // A colour above its alpha (not premultiplied) reads as full rather than past the table.
        {"colour above alpha", 2, {200, 0, 0, 100}, {100, 0, 0, 100}},
        // Fewer than two levels act as two.
        {"1 level", 1, {128, 127, 0, 255}, {255, 0, 0, 255}},
        {"0 levels", 0, {128, 127, 0, 255}, {255, 0, 0, 255}},
        {"256 levels is the identity", 256, {1, 77, 254, 255}, {1, 77, 254, 255}},
    };
    for (const auto& c : cases) {
        cRGBABlock source(2, 1);
        source.At(0, 0) = c.in;
        source.At(1, 0) = c.in;
        cRGBABlock destination(2, 1);
        nRender8::Posterize(&source, &destination, 0, c.levels);
        EXPECT_EQ(nEngineTest::Describe(destination.At(1, 0)), nEngineTest::Describe(c.out)) << c.name;
        // In place gives the same.
        nRender8::Posterize(&source, &source, 0, c.levels);
        EXPECT_EQ(nEngineTest::Describe(source.At(0, 0)), nEngineTest::Describe(c.out)) << c.name << ", in place";
    }
}

TEST(PosterizeEngine, FieldsAndMismatchedImages) {
    const cRGBAPixel grey{100, 100, 100, 255};
    const cRGBAPixel marker{1, 2, 3, 4};
    for (int32_t field = 0; field <= 2; ++field) {
        cRGBABlock source(3, 4);
        cRGBABlock destination(3, 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                source.At(x, y) = grey;
                destination.At(x, y) = marker;
            }
        nRender8::Posterize(&source, &destination, field, 2);
        for (int32_t y = 0; y < 4; ++y) {
            const bool written = field == 0 || (field == 1) == (y % 2 == 1);
            EXPECT_EQ(destination.At(2, y), (written ? cRGBAPixel{0, 0, 0, 255} : marker)) << field << " row " << y;
        }
    }
    cRGBABlock small(2, 2);
    cRGBABlock large(3, 2);
    large.At(0, 0) = marker;
    nRender8::Posterize(&small, &large, 0, 2);
    EXPECT_EQ(large.At(0, 0), marker);
    nRender8::Posterize(nullptr, &large, 0, 2);
    nRender8::Posterize(&small, nullptr, 0, 2);
}

TEST(PosterizeEngine, MatchesReference) {
    const int32_t levelCounts[] = {2, 3, 4, 5, 7, 8, 16, 100, 255};
    uint32_t seed = 40;
    for (int32_t levels : levelCounts) {
        cRGBABlock source(67, 31);
        nEngineTest::FillRandom(source, seed++);
        cRGBABlock expected(67, 31);
        for (int32_t y = 0; y < 31; ++y)
            for (int32_t x = 0; x < 67; ++x) {
                const cRGBAPixel p = source.At(x, y);
                if (p.a == 0)
                    continue;
                auto channel = [&](uint8_t c) {
                    const uint8_t level = PosterizeReferenceLevel(c * 255 / p.a, levels);
                    return uint8_t(std::floor(level * (p.a / 255.0) + 0.5));
                };
                expected.At(x, y) = cRGBAPixel{channel(p.b), channel(p.g), channel(p.r), p.a};
            }
        cRGBABlock destination(67, 31);
        nRender8::Posterize(&source, &destination, 0, levels);
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1)) << levels << " levels";
    }
}

// Every byte value at every level count, opaque, through the table: the worked-out levels of the vector path and
// the table of the plain path must give the same bytes. Then images with every alpha (runs of opaque pixels broken by
// translucent and transparent ones, rows not a multiple of eight wide): the two paths agree byte for byte, also in
// place.
TEST(PosterizeEngine, VectorAndPlainPathsGiveTheTable) {
    cRGBABlock ramp(256 + 5, 1);
    for (int32_t i = 0; i < 256 + 5; ++i)
        ramp.At(i, 0) = cRGBAPixel{uint8_t(i), uint8_t(255 - i % 256), uint8_t(i * 7), 255};
    for (int32_t levels = 1; levels <= 300; ++levels) {
        uint8_t table[256];
        nRender8::BuildPosterizeTable(levels, table);
        for (const bool vectorPaths : {true, false}) {
            nOS::SetUseSSE(vectorPaths);
            cRGBABlock destination(256 + 5, 1);
            nRender8::Posterize(&ramp, &destination, 0, levels);
            for (int32_t i = 0; i < 256 + 5; ++i) {
                const cRGBAPixel p = ramp.At(i, 0);
                ASSERT_EQ(destination.At(i, 0), (cRGBAPixel{table[p.b], table[p.g], table[p.r], 255}))
                    << levels << " levels at " << i << (vectorPaths ? ", vector path" : ", plain path");
            }
        }
    }
    nOS::SetUseSSE(true);

    cRGBABlock source(61, 9);
    nEngineTest::FillRandom(source, 77);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 61; ++x)
            if ((x / 5 + y) % 3 != 0)
                source.At(x, y).a = 255;
            else if (x % 11 == 0)
                source.At(x, y) = cRGBAPixel{};
    for (const int32_t levels : {2, 5, 9, 64, 255}) {
        cRGBABlock plain(61, 9), vector(61, 9);
        nOS::SetUseSSE(false);
        nRender8::Posterize(&source, &plain, 0, levels);
        nOS::SetUseSSE(true);
        nRender8::Posterize(&source, &vector, 0, levels);
        EXPECT_TRUE(nEngineTest::ImagesWithin(vector, plain, 0)) << levels << " levels";
        cRGBABlock inPlace(61, 9);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 61; ++x)
                inPlace.At(x, y) = source.At(x, y);
        nRender8::Posterize(&inPlace, &inPlace, 0, levels);
        EXPECT_TRUE(nEngineTest::ImagesWithin(inPlace, plain, 0)) << levels << " levels, in place";
    }
}

} // namespace
