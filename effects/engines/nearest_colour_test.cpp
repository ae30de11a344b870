// The nearest colour fill engine: its edge cases, the two ring shapes on single colour pixels, then seeded images
// against a reference that weighs every pixel of the clipped square by how often its border visits it, within one
// unit; the same bytes with one worker and with all.
#include "effects/engines/nearest_colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "effects/engines/internal/engine_pixels.h"
#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

cRGBAPixel NearestRun(const cRGBABlock& colour, const cRGBABlock& shape, int32_t x, int32_t y, int32_t radius,
                      int32_t mode, bool strongest) {
    cRGBABlock destination(shape.Width(), shape.Height());
    nRender8::RenderNearestColour(&colour, &shape, &destination, radius, mode, strongest);
    return destination.At(x, y);
}

TEST(NearestColour, EdgeCases) {
    cRGBABlock shape(16, 12);
    nEngineTest::FillRandom(shape, 4);
    cRGBABlock colour(16, 12);
    nEngineTest::FillRandom(colour, 8, true);

    // An entirely transparent colour image: the shape is copied.
    cRGBABlock empty(16, 12);
    cRGBABlock destination(16, 12);
    nRender8::RenderNearestColour(&empty, &shape, &destination, 10, 1, false);
    EXPECT_TRUE(nEngineTest::ImagesWithin(destination, shape, 0));

    // Radius 0: no ring is searched, the shape stays (its transparent pixels become 0).
    for (int32_t mode : {0, 1}) {
        cRGBABlock out(16, 12);
        const uint32_t junk = 0x80402010;
        out.Fill(&junk);
        nRender8::RenderNearestColour(&colour, &shape, &out, 0, mode, false);
        EXPECT_TRUE(nEngineTest::ImagesWithin(out, shape, 0));
    }

    // A shape pixel on an opaque colour pixel takes that colour at once, scaled to its own alpha.
    cRGBABlock one(5, 5);
    one.At(2, 2) = ArgbPixel(0xFF20C040);
    cRGBABlock dot(5, 5);
    dot.At(2, 2) = ArgbPixel(0x80000000);
    dot.At(1, 2) = ArgbPixel(0xFF000000);
    EXPECT_EQ(NearestRun(one, dot, 2, 2, 3, 0, false), ArgbPixel(0x80106020));
    EXPECT_EQ(NearestRun(one, dot, 1, 2, 3, 1, false), ArgbPixel(0xFF20C040));

    // Alpha 1 is satisfied by ring 0 even over a transparent colour pixel: with no colour found it keeps its own.
    dot.At(0, 0) = ArgbPixel(0x01000000);
    EXPECT_EQ(NearestRun(one, dot, 0, 0, 3, 0, false), ArgbPixel(0x01000000));
}

TEST(NearestColour, RingShapes) {
    struct cCase {
        const char* name;
        int32_t dx, dy; // where the colour pixel lies from the shape pixel
        int32_t mode;
        int32_t smallestRadius; // the smallest radius that reaches it
    };
    const cCase cases[] = {
        {"square: a diagonal neighbour is ring 1", 1, 1, 0, 2},
        {"square: (3, -3) is ring 3", 3, -3, 0, 4},
        {"square: (-5, 2) is ring 5", -5, 2, 0, 6},
        {"circle: (0, 4) is ring 4", 0, 4, 1, 5},
        {"circle: (-4, 0) is ring 4", -4, 0, 1, 5},
        {"circle: (3, 3) is ring 4", 3, 3, 1, 5},
        {"circle: (-3, 3) is ring 4", -3, 3, 1, 5},
        {"circle: (4, 4) is ring 5", 4, 4, 1, 6},
        {"circle: (2, -5) is ring 5", 2, -5, 1, 6},
        {"other modes use squares", 3, 3, 7, 4},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock colour(21, 21);
        colour.At(10 + c.dx, 10 + c.dy) = ArgbPixel(0xFF3060A0);
        cRGBABlock shape(21, 21);
        shape.At(10, 10) = ArgbPixel(0xFF000000);
        EXPECT_EQ(NearestRun(colour, shape, 10, 10, c.smallestRadius - 1, c.mode, false), ArgbPixel(0xFF000000));
        EXPECT_EQ(NearestRun(colour, shape, 10, 10, c.smallestRadius, c.mode, false), ArgbPixel(0xFF3060A0));
    }
}

// Each pixel of the clipped square's border with the number of times the ring visits it: top and bottom rows once
// each (twice where they coincide), the side columns once each for the rows between (twice where they coincide).
cRGBAPixel NearestSquareReference(const cRGBABlock& colour, cRGBAPixel s, int32_t x, int32_t y, int32_t radius) {
    if (nRender8::IsZero(s))
        return cRGBAPixel{};
    for (int32_t k = 0; k < radius; ++k) {
        const int32_t left = std::max(x - k, 0), right = std::min(x + k, colour.Width() - 1);
        const int32_t top = std::max(y - k, 0), bottom = std::min(y + k, colour.Height() - 1);
        double sum[4] = {0, 0, 0, 0};
        for (int32_t j = top; j <= bottom; ++j)
            for (int32_t i = left; i <= right; ++i) {
                const int32_t visits = (j == top || j == bottom) ? int32_t(j == top) + int32_t(j == bottom)
                                                                 : int32_t(i == left) + int32_t(i == right);
                const cRGBAPixel p = colour.At(i, j);
                sum[0] += visits * p.b;
                sum[1] += visits * p.g;
                sum[2] += visits * p.r;
                sum[3] += visits * p.a;
            }
        if (sum[3] < s.a - 1)
            continue;
        if (sum[3] == 0)
            return s;
        auto straight = [&](double c) { return std::min(255.0, std::floor(c * 255.0 / sum[3])); };
        auto scaled = [&](double c) { return uint8_t(std::floor(straight(c) * s.a / 255.0 + 0.5)); };
        return cRGBAPixel{scaled(sum[0]), scaled(sum[1]), scaled(sum[2]), s.a};
    }
    return s;
}

TEST(NearestColour, SquareRingsMatchTheReference) {
    cRGBABlock colour(40, 30);
    nEngineTest::FillRandom(colour, 31);
    // Clear most of the colour image so that the rings have to grow.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if ((x * 7 + y * 3) % 11 != 0)
                colour.At(x, y) = cRGBAPixel{};
    cRGBABlock shape(40, 30);
    nEngineTest::FillRandom(shape, 32);
    cRGBABlock destination(40, 30);
    nRender8::RenderNearestColour(&colour, &shape, &destination, 6, 0, false);
    cRGBABlock expected(40, 30);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            expected.At(x, y) = NearestSquareReference(colour, shape.At(x, y), x, y, 6);
    EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1));
}

TEST(NearestColour, StrongestOnlyNeverBlends) {
    cRGBABlock colour(30, 20);
    nEngineTest::FillRandom(colour, 41);
    cRGBABlock shape(30, 20);
    nEngineTest::FillRandom(shape, 42);
    for (int32_t mode : {0, 1}) {
        cRGBABlock destination(30, 20);
        nRender8::RenderNearestColour(&colour, &shape, &destination, 4, mode, true);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                const cRGBAPixel s = shape.At(x, y);
                const cRGBAPixel d = destination.At(x, y);
                if (nRender8::IsZero(s) || d == s)
                    continue;
                // Some colour pixel, straightened and scaled to the shape's alpha, gives exactly this result.
                bool found = false;
                for (int32_t j = 0; j < 20 && !found; ++j)
                    for (int32_t i = 0; i < 30 && !found; ++i) {
                        const cRGBAPixel c = colour.At(i, j);
                        if (c.a == 0)
                            continue;
                        const float f = 255.0f / float(c.a);
                        auto channel = [&](uint8_t v) {
                            const uint32_t straight = std::min(uint32_t(float(v) * f), 255u);
                            return uint8_t(s.a == 255 ? straight : nRender8::ScaleRounded255(straight, s.a));
                        };
                        found = d == cRGBAPixel{channel(c.b), channel(c.g), channel(c.r), s.a};
                    }
                ASSERT_TRUE(found) << "mode " << mode << ": pixel (" << x << ", " << y << ") is a blend";
            }
    }
}

TEST(NearestColour, SameBytesWithOneWorkerAndAll) {
    cRGBABlock colour(90, 70);
    nEngineTest::FillRandom(colour, 51);
    for (int32_t y = 0; y < 70; ++y)
        for (int32_t x = 0; x < 90; ++x)
            if ((x / 9 + y / 7) % 3 != 0)
                colour.At(x, y) = cRGBAPixel{};
    cRGBABlock shape(90, 70);
    nEngineTest::FillRandom(shape, 52);
    for (int32_t mode : {0, 1}) {
        cRGBABlock serial(90, 70), parallel(90, 70), inPlace = cRGBABlock::CopyConstruct(shape);
        {
            nEngineTest::cWorkers one(1);
            nRender8::RenderNearestColour(&colour, &shape, &serial, 12, mode, false);
        }
        {
            nEngineTest::cWorkers all(0);
            nRender8::RenderNearestColour(&colour, &shape, &parallel, 12, mode, false);
            // The shape may be the destination itself.
            nRender8::RenderNearestColour(&colour, &inPlace, &inPlace, 12, mode, false);
        }
        EXPECT_TRUE(nEngineTest::ImagesWithin(parallel, serial, 0));
        EXPECT_TRUE(nEngineTest::ImagesWithin(inPlace, serial, 0));
    }
}

} // namespace
