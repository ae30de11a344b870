// The Median blur engine against a per-pixel reference that walks the disc directly (double precision for the means,
// a map of counts for the most frequent value), its documented edge cases, and one worker against all.
#include "effects/engines/median_blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

using nRender8::cMedianBlur;

// A value no rule produces from the samples, to show which pixels were left untouched.
constexpr uint32_t kMedianMarker = 0x7F3F5F1F;

uint32_t MedianWord(cRGBAPixel p) {
    return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
}

// Premultiplied noise; with `palette` set, only four colours, so that counts of equal values matter.
void FillMedianSample(cRGBABlock& image, uint32_t seed, bool palette) {
    static const uint32_t kColours[] = {0xFF204060, 0x80402000, 0xFFFFFFFF, 0x00000000};
    for (int32_t i = 0; i < image.Width() * image.Height(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        if (palette) {
            image.Pixels()[i] = ArgbPixel(kColours[(seed >> 28) % 4]);
            continue;
        }
        const uint8_t a = uint8_t(seed >> 24);
        image.Pixels()[i] = {uint8_t((seed >> 4) % (a + 1u)), uint8_t((seed >> 10) % (a + 1u)),
                             uint8_t((seed >> 16) % (a + 1u)), a};
    }
}

cRGBAPixel ReferenceMedianPixel(const cRGBABlock& s, int32_t x, int32_t y, int32_t radius, int32_t mode,
                                double aspect) {
    const cRGBAPixel c = s.At(x, y);
    const int32_t centre[4] = {c.b, c.g, c.r, c.a};
    std::vector<cRGBAPixel> disc;
    if (mode == 7) {
        // The ellipse: 2e + 1 rows, row offset v measured in horizontal pixels.
        const double a = aspect > 0 ? aspect : 1.0;
        const int32_t e = radius == 0 ? 0 : int32_t(std::ceil(radius / a));
        for (int32_t i = 0; i <= 2 * e; ++i) {
            const double v = e == 0 ? 0.0 : double(radius) / e * i - radius;
            const double room = double(radius) * radius - v * v;
            const int32_t h = room < 0 ? 0 : int32_t(std::floor(std::sqrt(room) + 1e-9));
            const int32_t q = y - e + i;
            for (int32_t p = x - h; p <= x + h; ++p)
                if (q >= 0 && q < s.Height() && p >= 0 && p < s.Width())
                    disc.push_back(s.At(p, q));
        }
        std::map<uint32_t, int32_t> counts;
        uint32_t best = MedianWord(c);
        int32_t bestCount = 1;
        for (const cRGBAPixel& p : disc)
            if (++counts[MedianWord(p)] > bestCount) {
                best = MedianWord(p);
                bestCount = counts[best];
            }
        return ArgbPixel(best);
    }
    for (int32_t j = -radius; j <= radius; ++j)
        for (int32_t i = -radius; i <= radius; ++i)
            if (i * i + j * j <= radius * radius && x + i >= 0 && x + i < s.Width() && y + j >= 0 && y + j < s.Height())
                disc.push_back(s.At(x + i, y + j));
    double result[4];
    for (int32_t k = 0; k < 4; ++k) {
        double sum = 0, weight = 0, low = 255, high = 0;
        for (const cRGBAPixel& p : disc) {
            const double n = k == 0 ? p.b : k == 1 ? p.g : k == 2 ? p.r : p.a;
            low = std::min(low, n);
            high = std::max(high, n);
            if (mode == 1) {
                sum += n, weight += 1;
            } else if (mode == 2) {
                sum += std::max<double>(n, centre[k]), weight += 1;
            } else if (mode == 3) {
                sum += std::min<double>(n, centre[k]), weight += 1;
            } else if (mode == 6) {
                const double d2 =
                    std::pow(p.b - c.b, 2) + std::pow(p.g - c.g, 2) + std::pow(p.r - c.r, 2) + std::pow(p.a - c.a, 2);
                if (d2 < 4096)
                    sum += (8192 - d2) * n, weight += 8192 - d2;
            }
        }
        result[k] = mode == 4 ? high : mode == 5 ? low : std::floor(sum / weight + 1e-9);
    }
    if (mode == 5)
        result[3] = std::max({result[3], result[0], result[1], result[2]});
    return {uint8_t(result[0]), uint8_t(result[1]), uint8_t(result[2]), uint8_t(result[3])};
}

TEST(MedianBlur, DocumentedEdgeCases) {
    cRGBABlock source(9, 7);
    FillMedianSample(source, 5, false);
    // Radius 0: every mode gives back the source pixel.
    for (int32_t mode = 1; mode <= 7; ++mode) {
        cRGBABlock destination(9, 7);
        nRender8::RenderMedianBlur(&source, &destination, 0, mode, 0, 1.0);
        EXPECT_EQ(std::memcmp(destination.Pixels(), source.Pixels(), 9 * 7 * 4), 0) << mode;
    }
    // A white dot, radius 2: the maximum grows it into the 13-pixel disc, the minimum removes it.
    cRGBABlock dot(11, 11);
    dot.At(5, 5) = ArgbPixel(0xFFFFFFFF);
    cRGBABlock grown(11, 11);
    nRender8::RenderMedianBlur(&dot, &grown, 2, 4, 0, 1.0);
    int32_t white = 0;
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 11; ++x) {
            const bool inside = (x - 5) * (x - 5) + (y - 5) * (y - 5) <= 4;
            EXPECT_EQ(grown.At(x, y), ArgbPixel(inside ? 0xFFFFFFFF : 0)) << x << "," << y;
            white += inside;
        }
    EXPECT_EQ(white, 13);
    cRGBABlock removed(11, 11);
    removed.Fill(&kMedianMarker);
    nRender8::RenderMedianBlur(&dot, &removed, 2, 5, 0, 1.0);
    EXPECT_TRUE(removed.IsEmpty());

    // The mean at a corner counts only the pixels inside: radius 1 at (0, 0) sees three pixels.
    cRGBABlock corner(4, 4);
    corner.At(0, 0) = ArgbPixel(0xFF0000FF);
    corner.At(1, 0) = ArgbPixel(0xFF000000);
    corner.At(0, 1) = ArgbPixel(0xFF000001);
    cRGBABlock mean(4, 4);
    nRender8::RenderMedianBlur(&corner, &mean, 1, 1, 0, 1.0);
    EXPECT_EQ(mean.At(0, 0), ArgbPixel(0xFF000055)); // (255 + 0 + 1) / 3

    // Similarity: neighbours 64 or more away in one channel leave the centre as it is.
    cRGBABlock apart(5, 5);
    apart.Fill(&kMedianMarker);
    apart.At(2, 2) = ArgbPixel(0xFF103050);
    cRGBABlock similar(5, 5);
    nRender8::RenderMedianBlur(&apart, &similar, 2, 6, 0, 1.0);
    EXPECT_EQ(similar.At(2, 2), ArgbPixel(0xFF103050));
}

// A radius from a script or a stored stack may be any whole number: the blur's reach stops at the picture's
// diagonal, so the largest radius gives what the diagonal gives, at once and without asking for memory without end.
TEST(MedianBlur, ARadiusBeyondThePictureReachesItsDiagonal) {
    cRGBABlock source(9, 7);
    FillMedianSample(source, 5, false);
    for (int32_t mode = 1; mode <= 7; ++mode) {
        SCOPED_TRACE(mode);
        cRGBABlock atDiagonal(9, 7), atLargest(9, 7);
        nRender8::RenderMedianBlur(&source, &atDiagonal, 12, mode, 0, 1.0);
        nRender8::RenderMedianBlur(&source, &atLargest, 2000000000, mode, 0, 1.0);
        EXPECT_EQ(std::memcmp(atDiagonal.Pixels(), atLargest.Pixels(), 9 * 7 * 4), 0);
    }
}

TEST(MedianBlur, MostFrequentValueAndItsTies) {
    // Three red and two blue in a row of five, radius 2: red wins at the centre, whichever is in the middle.
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    struct {
        uint32_t row[5];
        uint32_t expected;
    } cases[] = {
        {{red, blue, red, blue, red}, red},
        {{blue, red, blue, red, red}, red},
        {{blue, blue, red, red, red}, red},
        // Two each and the centre a fifth colour: blue reaches 2 first and holds the lead on a tie.
        {{blue, red, 0xFF00FF00, blue, red}, blue},
        {{red, blue, 0xFF00FF00, blue, red}, blue},
        // Every value once: the centre stays.
        {{red, blue, 0xFF00FF00, 0xFF123456, 0}, 0xFF00FF00},
    };
    for (const auto& c : cases) {
        cRGBABlock source(5, 1);
        for (int32_t x = 0; x < 5; ++x)
            source.At(x, 0) = ArgbPixel(c.row[x]);
        cRGBABlock destination(5, 1);
        // An aspect of 8 squeezes the ellipse to one row.
        nRender8::RenderMedianBlur(&source, &destination, 2, 7, 0, 8.0);
        EXPECT_EQ(destination.At(2, 0), ArgbPixel(c.expected)) << std::hex << c.expected;
    }
    // The elliptical half-widths for radius and aspect.
    struct {
        int32_t radius;
        double aspect;
        std::vector<int32_t> halfWidths;
    } tables[] = {
        {0, 1.0, {0}},
        {2, 1.0, {0, 1, 2, 1, 0}},
        {3, 2.0, {0, 2, 3, 2, 0}},
        {2, 0.5, {0, 1, 1, 1, 2, 1, 1, 1, 0}},
        {2, 0.0, {0, 1, 2, 1, 0}}, // no aspect (the script command): taken as 1
    };
    cRGBABlock image(3, 3);
    // A vanishing aspect stops at a bounded ellipse instead of asking for rows without end.
    cMedianBlur tall(&image, &image, 3, 7, 0, 1e-12);
    EXPECT_EQ(tall.VerticalRadius(), 1 << 20);
    for (const auto& t : tables) {
        cMedianBlur engine(&image, &image, t.radius, 7, 0, t.aspect);
        EXPECT_EQ(engine.HalfWidths(), t.halfWidths) << t.radius << " " << t.aspect;
    }
}

TEST(MedianBlur, MatchesTheReferenceInEveryModeWithOneWorkerOrAll) {
    struct {
        int32_t width, height, radius, mode, field;
        double aspect;
    } cases[] = {
        {23, 17, 1, 1, 0, 1.0}, {23, 17, 3, 1, 0, 1.0}, {40, 9, 6, 1, 0, 1.0},   {5, 30, 9, 1, 2, 1.0},
        {23, 17, 2, 2, 0, 1.0}, {23, 17, 3, 3, 1, 1.0}, {23, 17, 1, 4, 0, 1.0},  {33, 21, 4, 4, 0, 1.0},
        {33, 21, 5, 5, 2, 1.0}, {23, 17, 2, 5, 0, 1.0}, {23, 17, 2, 6, 0, 1.0},  {23, 17, 4, 6, 1, 1.0},
        {19, 15, 1, 7, 0, 1.0}, {19, 15, 3, 7, 0, 0.9}, {19, 15, 2, 7, 2, 2.0},  {19, 15, 3, 7, 0, 0.0},
        {3, 2, 40, 4, 0, 1.0},  {3, 2, 40, 1, 0, 1.0},  {64, 300, 3, 1, 0, 1.0}, {64, 300, 2, 5, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " radius " << c.radius << " mode " << c.mode
                                        << " field " << c.field << " aspect " << c.aspect);
        cRGBABlock source(c.width, c.height);
        FillMedianSample(source, uint32_t(c.width * 31 + c.mode), c.mode == 7);
        cRGBABlock all(c.width, c.height);
        all.Fill(&kMedianMarker);
        nOS::SetProcessorOverride(0);
        nRender8::RenderMedianBlur(&source, &all, c.radius, c.mode, c.field, c.aspect);
        for (int32_t y = 0; y < c.height; ++y) {
            const bool written = c.field == 0 || (c.field == 1) == (y % 2 == 1);
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(all.At(x, y), written ? ReferenceMedianPixel(source, x, y, c.radius, c.mode, c.aspect)
                                                : ArgbPixel(kMedianMarker))
                    << x << "," << y;
        }
        cRGBABlock one(c.width, c.height);
        one.Fill(&kMedianMarker);
        nOS::SetProcessorOverride(1);
        nRender8::RenderMedianBlur(&source, &one, c.radius, c.mode, c.field, c.aspect);
        nOS::SetProcessorOverride(0);
        EXPECT_EQ(std::memcmp(one.Pixels(), all.Pixels(), size_t(c.width) * c.height * 4), 0);
    }
}

TEST(MedianBlur, ExtremesWithoutTheirCacheMatchTheReference) {
    // Where a band may not hold the running extremes (a huge radius), it works out each span when needed.
    struct {
        int32_t width, height, radius, mode, field;
    } cases[] = {{23, 17, 3, 4, 0}, {23, 17, 4, 5, 1}, {3, 2, 40, 4, 0},  {40, 9, 6, 5, 2},
                 {31, 12, 1, 4, 0}, {31, 12, 7, 5, 0}, {9, 30, 20, 4, 0}, {1, 5, 2, 5, 0}};
    for (const auto& c : cases) {
        cRGBABlock source(c.width, c.height);
        FillMedianSample(source, uint32_t(c.height * 17 + c.mode), false);
        cRGBABlock destination(c.width, c.height);
        destination.Fill(&kMedianMarker);
        cMedianBlur engine(&source, &destination, c.radius, c.mode, c.field, 1.0);
        engine.SetSpanCacheLimit(0);
        engine.Run();
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(destination.At(x, y), nRender8::RowInField(y, c.field)
                                                    ? ReferenceMedianPixel(source, x, y, c.radius, c.mode, 1.0)
                                                    : ArgbPixel(kMedianMarker))
                    << c.mode << " " << x << "," << y;
    }
}

TEST(MedianBlur, UnknownModeOrUnequalSizesWriteNothing) {
    cRGBABlock source(6, 6);
    FillMedianSample(source, 3, false);
    for (int32_t mode : {0, 8, -1}) {
        cRGBABlock destination(6, 6);
        nRender8::RenderMedianBlur(&source, &destination, 2, mode, 0, 1.0);
        EXPECT_TRUE(destination.IsEmpty()) << mode;
    }
    cRGBABlock other(6, 5);
    nRender8::RenderMedianBlur(&source, &other, 2, 1, 0, 1.0);
    EXPECT_TRUE(other.IsEmpty());
    nRender8::RenderMedianBlur(nullptr, &other, 2, 1, 0, 1.0);
    nRender8::RenderMedianBlur(&source, nullptr, 2, 1, 0, 1.0);
}

} // namespace
