// Posterize: its edge cases, then seeded images against a reference that finds each level by counting the
// thresholds below the straight value (integer arithmetic) and premultiplies back in double precision.
#include "effects/engines/posterize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "effects/engines/internal/engine_test_support.h"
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

} // namespace
