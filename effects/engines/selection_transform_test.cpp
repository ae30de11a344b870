// Selection transform rendering: its edge cases, then whole-pixel moves (nearest point, with and without cut and
// tile) against a reference that moves the pixels by index and composes in double precision; the automatic quality
// table; the same bytes with one worker and with all.
#include "effects/engines/selection_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "effects/engines/internal/engine_test_support.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kMoveW = 40;
constexpr int32_t kMoveH = 30;

struct cMoveQuads {
    cPoint2D a[4];
    cPoint2D b[4];
};

// The rectangle (x0, y0) - (x1, y1) as quad a, moved by (dx, dy) as quad b.
cMoveQuads MoveQuads(double x0, double y0, double x1, double y1, double dx, double dy) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}},
            {{x0 + dx, y0 + dy}, {x1 + dx, y0 + dy}, {x1 + dx, y1 + dy}, {x0 + dx, y1 + dy}}};
}

// A selection of the rectangle (8, 6) - (28, 20): full inside, soft on its border, with a few holes.
void MoveMask(cMask8Block& mask) {
    for (int32_t y = 0; y < kMoveH; ++y)
        for (int32_t x = 0; x < kMoveW; ++x) {
            const bool inside = x >= 8 && x < 28 && y >= 6 && y < 20;
            const bool border = x == 8 || x == 27 || y == 6 || y == 19;
            mask.Row(y)[x] = !inside ? 0 : border ? uint8_t(40 + x * 5) : (x * y) % 11 == 0 ? 0 : 255;
        }
}

uint8_t MoveScale(uint8_t v, double factor) {
    return uint8_t(std::floor(v * factor / 255.0 + 0.5));
}

cRGBAPixel MoveScalePixel(cRGBAPixel p, double factor) {
    return cRGBAPixel{MoveScale(p.b, factor), MoveScale(p.g, factor), MoveScale(p.r, factor), MoveScale(p.a, factor)};
}

bool MoveIsClear(cRGBAPixel p) {
    return p.b == 0 && p.g == 0 && p.r == 0 && p.a == 0;
}

// F over U, each channel F + U x (255 - Fa) / 255.
cRGBAPixel MoveOver(cRGBAPixel f, cRGBAPixel u) {
    auto c = [&](uint8_t top, uint8_t under) {
        return uint8_t(std::min(255.0, top + std::floor(under * (255.0 - f.a) / 255.0 + 0.5)));
    };
    return cRGBAPixel{c(f.b, u.b), c(f.g, u.g), c(f.r, u.r), c(f.a, u.a)};
}

// The expected result of moving the selection by whole pixels: the moved image and mask read by index (wrapped with
// tile, transparent outside the moved rectangle without it).
void MoveReference(const cRGBABlock& image, const cMask8Block& mask, int32_t dx, int32_t dy, bool cut, bool tile,
                   cRGBABlock& expected) {
    for (int32_t y = 0; y < kMoveH; ++y)
        for (int32_t x = 0; x < kMoveW; ++x) {
            int32_t sx = x - dx, sy = y - dy;
            cRGBAPixel moved{};
            uint8_t movedMask = 0;
            if (tile) {
                sx = ((sx % kMoveW) + kMoveW) % kMoveW;
                sy = ((sy % kMoveH) + kMoveH) % kMoveH;
            }
            const bool inQuad = tile || (sx >= 8 && sx < 28 && sy >= 6 && sy < 20);
            if (inQuad && sx >= 0 && sy >= 0 && sx < kMoveW && sy < kMoveH) {
                moved = image.At(sx, sy);
                movedMask = mask.Row(sy)[sx];
            }
            const cRGBAPixel f = MoveScalePixel(moved, movedMask);
            const cRGBAPixel u = cut ? MoveScalePixel(image.At(x, y), 255.0 - mask.Row(y)[x]) : image.At(x, y);
            expected.At(x, y) = MoveIsClear(u) || f.a == 255 ? f : MoveIsClear(f) ? u : MoveOver(f, u);
        }
}

TEST(SelectionTransformEngine, EdgeCases) {
    cRGBABlock image(kMoveW, kMoveH);
    nEngineTest::FillRandom(image, 61);
    cMask8Block mask(kMoveW, kMoveH, 1);
    MoveMask(mask);
    // Identity quads, nearest point, cut: unchanged wherever the mask is 0 or 255.
    {
        const cMoveQuads q = MoveQuads(8, 6, 28, 20, 0, 0);
        cRGBABlock moved(kMoveW, kMoveH);
        cMask8Block movedMask(kMoveW, kMoveH, 1);
        nRender8::RenderPositionSelection(&mask, &movedMask, &image, &moved, q.a, q.b, true, false, 0, 0);
        for (int32_t y = 0; y < kMoveH; ++y)
            for (int32_t x = 0; x < kMoveW; ++x) {
                const uint8_t m = mask.Row(y)[x];
                if (m == 0 || m == 255) {
                    ASSERT_EQ(moved.At(x, y), image.At(x, y)) << x << ", " << y;
                }
            }
    }
    // Cut clear duplicates: the selected pixels stay where they were and the moved copy lies over them.
    {
        const cMoveQuads q = MoveQuads(8, 6, 28, 20, 15, 7);
        cRGBABlock moved(kMoveW, kMoveH);
        cMask8Block movedMask(kMoveW, kMoveH, 1);
        nRender8::RenderPositionSelection(&mask, &movedMask, &image, &moved, q.a, q.b, false, false, 0, 0);
        EXPECT_EQ(moved.At(10, 8), image.At(10, 8)); // the original place, not covered by the copy
        ASSERT_EQ(mask.Row(10)[15], 255);
        EXPECT_EQ(moved.At(30, 17), image.At(15, 10)); // a fully selected pixel, moved
    }
    // Without tile the moved image is transparent outside quad b before the composition.
    {
        const cMoveQuads q = MoveQuads(8, 6, 28, 20, 5, 3);
        cRGBABlock moved(kMoveW, kMoveH);
        for (int32_t i = 0; i < kMoveW * kMoveH; ++i)
            moved.Pixels()[i] = cRGBAPixel{9, 9, 9, 9};
        nRender8::RenderPosition(&image, &moved, q.a, q.b, false, 0, 0);
        for (int32_t y = 0; y < kMoveH; ++y)
            for (int32_t x = 0; x < kMoveW; ++x) {
                const bool inB = x >= 13 && x < 33 && y >= 9 && y < 23;
                ASSERT_EQ(moved.At(x, y), inB ? image.At(x - 5, y - 3) : cRGBAPixel{}) << x << ", " << y;
            }
    }
    // Sizes that differ, or the same image as source and result, draw nothing.
    {
        const cMoveQuads q = MoveQuads(8, 6, 28, 20, 5, 3);
        cRGBABlock small(10, 10);
        cMask8Block movedMask(kMoveW, kMoveH, 1);
        small.At(0, 0) = cRGBAPixel{1, 2, 3, 4};
        nRender8::RenderPositionSelection(&mask, &movedMask, &image, &small, q.a, q.b, true, false, 0, 0);
        EXPECT_EQ(small.At(0, 0), (cRGBAPixel{1, 2, 3, 4}));
        cRGBABlock copy(kMoveW, kMoveH);
        cRGBABlock::CopyPixelsTo(&image, &copy);
        nRender8::RenderPosition(&copy, &copy, q.a, q.b, false, 0, 0);
        EXPECT_EQ(std::memcmp(copy.Pixels(), image.Pixels(), kMoveW * kMoveH * 4), 0);
    }
}

TEST(SelectionTransformEngine, WholePixelMovesMatchReference) {
    struct {
        const char* name;
        int32_t dx, dy;
        bool cut, tile;
    } cases[] = {
        {"move, cut", 6, 4, true, false},
        {"move, duplicate", -5, 3, false, false},
        {"move past the edge, cut", 20, 14, true, false},
        // Tiled moves go up and left: the tiled mask reads nearest samples by truncation, so below 0 it would sit
        // one pixel off the index wrap of this reference.
        {"tiled, cut", -17, -9, true, true},
        {"tiled, duplicate", -30, -25, false, true},
    };
    uint32_t seed = 70;
    for (const auto& c : cases) {
        cRGBABlock image(kMoveW, kMoveH);
        nEngineTest::FillRandom(image, seed++);
        cMask8Block mask(kMoveW, kMoveH, 1);
        MoveMask(mask);
        cRGBABlock expected(kMoveW, kMoveH);
        MoveReference(image, mask, c.dx, c.dy, c.cut, c.tile, expected);
        const cMoveQuads q = MoveQuads(8, 6, 28, 20, c.dx, c.dy);
        cRGBABlock moved(kMoveW, kMoveH);
        cMask8Block movedMask(kMoveW, kMoveH, 1);
        nRender8::RenderPositionSelection(&mask, &movedMask, &image, &moved, q.a, q.b, c.cut, c.tile, 0, 0);
        EXPECT_TRUE(nEngineTest::ImagesWithin(moved, expected, 1)) << c.name;
    }
}

TEST(SelectionTransformEngine, AutomaticQuality) {
    struct {
        double scale, rotation;
        int32_t quality;
    } cases[] = {
        {100.0, 0.0, 0},  {100.0, 90.0, 0}, {100.000001, 180.0, 0}, {100.0, -270.0, 0}, {100.0, 89.999999, 0},
        {100.0, 45.0, 2}, {99.0, 0.0, 1},   {50.0, 30.0, 1},        {100.1, 0.0, 2},    {300.0, 90.0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nRender8::AutomaticTransformQuality(c.scale, c.rotation), c.quality) << c.scale << ", " << c.rotation;
}

TEST(SelectionTransformEngine, SameBytesWithOneWorkerAndAll) {
    cRGBABlock image(211, 157);
    nEngineTest::FillRandom(image, 90);
    cMask8Block mask(211, 157, 1);
    for (int32_t y = 0; y < 157; ++y)
        for (int32_t x = 0; x < 211; ++x)
            mask.Row(y)[x] = uint8_t((x * 3 + y * 5) % 256);
    // A rotated, shrunk and skewed quad at each quality.
    const cPoint2D a[4] = {{10, 10}, {200, 10}, {200, 150}, {10, 150}};
    const cPoint2D b[4] = {{40, 5}, {190, 40}, {150, 150}, {20, 120}};
    for (int32_t quality = 0; quality <= 2; ++quality)
        for (bool tile : {false, true}) {
            cRGBABlock one(211, 157), all(211, 157);
            cMask8Block oneMask(211, 157, 1), allMask(211, 157, 1);
            {
                nEngineTest::cWorkers workers(1);
                nRender8::RenderPositionSelection(&mask, &oneMask, &image, &one, a, b, true, tile, 0, quality);
            }
            {
                nEngineTest::cWorkers workers(0);
                nRender8::RenderPositionSelection(&mask, &allMask, &image, &all, a, b, true, tile, 0, quality);
            }
            EXPECT_EQ(std::memcmp(one.Pixels(), all.Pixels(), 211 * 157 * 4), 0) << quality << " " << tile;
        }
}

} // namespace
