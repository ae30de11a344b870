#include "image/mip_map_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/pixel_test_support.h"
#include "image/rgba_block.h"

namespace {

using nImage8::cMipMapBuilder;

// Pixels of exactly width x height with no spare rows after them, so that any read past the image is caught by the
// address checker.
struct cMipMapBuilderPixels {
    cMipMapBuilderPixels(int32_t w, int32_t h, std::vector<cRGBAPixel> p)
        : pixels(std::move(p)), image(cRGBABlock::ConstructWrapping(pixels.data(), w, h, 1)) {}
    cMipMapBuilderPixels(int32_t w, int32_t h, cRGBAPixel fill)
        : cMipMapBuilderPixels(w, h, std::vector<cRGBAPixel>(size_t(w) * h, fill)) {}

    cRGBAPixel& At(int32_t x, int32_t y) { return pixels[size_t(y) * image.mWidth + x]; }

    std::vector<cRGBAPixel> pixels;
    cRGBABlock image;
};

cMipMapBuilderPixels MipMapBuilderRandomPixels(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    return cMipMapBuilderPixels(w, h, RandomPremultiplied(random, w * h));
}

constexpr cRGBAPixel kMipMapBuilderSentinel{1, 2, 3, 250};

// The average of the g x g block of destination pixel (x, y): rows and columns past the last one repeat it; the plain
// routines truncate, the vector twin shifts for g = 2 and 4 and otherwise rounds the single-precision product.
cRGBAPixel Average(cMipMapBuilderPixels& source, int32_t g, int32_t x, int32_t y, bool vector) {
    const int32_t w = source.image.Width();
    const int32_t h = source.image.Height();
    uint32_t sums[4] = {};
    for (int32_t k = 0; k < g; ++k) {
        for (int32_t l = 0; l < g; ++l) {
            const cRGBAPixel p = source.At(std::min(x * g + l, w - 1), std::min(y * g + k, h - 1));
            sums[0] += p.b;
            sums[1] += p.g;
            sums[2] += p.r;
            sums[3] += p.a;
        }
    }
    uint8_t out[4];
    for (int32_t c = 0; c < 4; ++c) {
        if (!vector || g == 2 || g == 4)
            out[c] = uint8_t(sums[c] / uint32_t(g * g));
        else
            out[c] = uint8_t(std::nearbyint(float(sums[c]) * (1.0f / float(g * g))));
    }
    return cRGBAPixel{out[0], out[1], out[2], out[3]};
}

struct cFactorCase {
    int32_t width;
    int32_t height;
    int32_t g;
};

// Full rebuilds at every factor, over sizes that leave partial blocks at the right and bottom edges (at factor 2, rows
// long enough for the eight-pixel steps too); both twins.
TEST(MipMapBuilder, FullRebuildAveragesEveryBlockWithEdgesRepeated) {
    const cFactorCase cases[] = {
        {6, 4, 1},   {7, 5, 2}, {3, 3, 2},   {41, 9, 2}, {10, 7, 3},
        {11, 13, 4}, {9, 6, 5}, {17, 10, 8}, {23, 9, 7}, {5, 3, 8},
    };
    for (const cFactorCase& test : cases) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << test.width << "x" << test.height << " g=" << test.g << (vector ? " vector" : " plain"));
            cSwitchGuard guard;
            nOS::SetUseSSE(vector);
            cMipMapBuilderPixels source =
                MipMapBuilderRandomPixels(test.width, test.height, uint32_t(test.width * 100 + test.g));
            const int32_t w = (test.width + test.g - 1) / test.g;
            const int32_t h = (test.height + test.g - 1) / test.g;
            cMipMapBuilderPixels destination(w, h, kMipMapBuilderSentinel);
            cMipMapBuilder(&source.image, &destination.image, 0, 0, w, h, test.g);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(destination.At(x, y), Average(source, test.g, x, y, vector)) << x << "," << y;
        }
    }
}

// Known bytes: factor 1 copies; a 3 x 3 source at factor 2 repeats its last column and row; a uniform source stays
// uniform; nine samples summing to 41 at factor 3 give 4 (plain, truncated) or 5 (vector, rounded).
TEST(MipMapBuilder, KnownBytes) {
    for (bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector" : "plain");
        cSwitchGuard guard;
        nOS::SetUseSSE(vector);

        cMipMapBuilderPixels copySource = MipMapBuilderRandomPixels(5, 3, 7);
        cMipMapBuilderPixels copy(5, 3, kMipMapBuilderSentinel);
        cMipMapBuilder(&copySource.image, &copy.image, 0, 0, 5, 3, 1);
        EXPECT_EQ(copy.pixels, copySource.pixels);

        // Channel B of the 3 x 3 source holds 0 .. 80 (10 per step); the others stay 0 with alpha 255.
        std::vector<cRGBAPixel> grid(9);
        for (int32_t i = 0; i < 9; ++i)
            grid[i] = cRGBAPixel{uint8_t(i * 10), 0, 0, 255};
        cMipMapBuilderPixels small(3, 3, grid);
        cMipMapBuilderPixels half(2, 2, kMipMapBuilderSentinel);
        cMipMapBuilder(&small.image, &half.image, 0, 0, 2, 2, 2);
        // (0+10+30+40)/4, (20+20+50+50)/4, (60+70+60+70)/4, (80 x 4)/4
        EXPECT_EQ(half.At(0, 0).b, 20);
        EXPECT_EQ(half.At(1, 0).b, 35);
        EXPECT_EQ(half.At(0, 1).b, 65);
        EXPECT_EQ(half.At(1, 1).b, 80);
        EXPECT_EQ(half.At(1, 1).a, 255);

        for (int32_t g : {2, 3, 5, 6}) {
            const cRGBAPixel colour{37, 90, 201, 233};
            cMipMapBuilderPixels uniform(13, 11, colour);
            const int32_t w = (13 + g - 1) / g, h = (11 + g - 1) / g;
            cMipMapBuilderPixels reduced(w, h, kMipMapBuilderSentinel);
            cMipMapBuilder(&uniform.image, &reduced.image, 0, 0, w, h, g);
            EXPECT_EQ(reduced.pixels, std::vector<cRGBAPixel>(size_t(w) * h, colour)) << "g=" << g;
        }

        // 41 = 5 x 5 + 4 x 4 in channel R.
        std::vector<cRGBAPixel> nine(9, cRGBAPixel{0, 0, 4, 255});
        for (int32_t i = 0; i < 5; ++i)
            nine[i].r = 5;
        cMipMapBuilderPixels block(3, 3, nine);
        cMipMapBuilderPixels one(1, 1, kMipMapBuilderSentinel);
        cMipMapBuilder(&block.image, &one.image, 0, 0, 1, 1, 3);
        EXPECT_EQ(one.At(0, 0).r, vector ? 5 : 4);
    }
}

// Rebuilding the rectangle over a changed area writes exactly that rectangle; the rest keeps what it had. With both
// bounds taken (as the canvas's region redraw takes them), a rectangle that starts inside the image reaches the
// partial blocks at the right and bottom edges.
TEST(MipMapBuilder, PartialRebuildTouchesOnlyItsRectangle) {
    struct cArea {
        int32_t a, b, w, h, g;
        bool bothBounds = false;
    };
    const cArea cases[] = {
        {5, 3, 6, 4, 2},         // interior
        {14, 9, 3, 5, 3},        // reaching the partial blocks of the right and bottom edges
        {0, 0, 1, 1, 4},         // one source pixel: one destination pixel
        {13, 0, 4, 17, 4},       // the last column of blocks, every row
        {10, 4, 7, 13, 2, true}, // from inside to the partial column and row, factor 2
        {8, 7, 9, 10, 3, true},  // and factor 3
    };
    for (const cArea& area : cases) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE(testing::Message() << "area " << area.a << "," << area.b << " " << area.w << "x" << area.h
                                            << " g=" << area.g << (vector ? " vector" : " plain"));
            cSwitchGuard guard;
            nOS::SetUseSSE(vector);
            cMipMapBuilderPixels source = MipMapBuilderRandomPixels(17, 17, 99);
            const int32_t w = (17 + area.g - 1) / area.g;
            const int32_t h = w;
            cMipMapBuilderPixels destination(w, h, kMipMapBuilderSentinel);
            const int32_t x0 = area.a / area.g, y0 = area.b / area.g;
            const int32_t extra = area.bothBounds ? 1 : 0;
            const int32_t n = std::max((area.a + area.w) / area.g - x0 + extra, 1);
            const int32_t m = std::max((area.b + area.h) / area.g - y0 + extra, 1);
            cMipMapBuilder(&source.image, &destination.image, x0, y0, n, m, area.g);
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const bool inside = x >= x0 && x < x0 + n && y >= y0 && y < y0 + m;
                    ASSERT_EQ(destination.At(x, y),
                              inside ? Average(source, area.g, x, y, vector) : kMipMapBuilderSentinel)
                        << x << "," << y;
                }
            }
        }
    }
}

// Calls that have nothing to do leave the destination alone; a rectangle reaching past the destination is cut to it.
TEST(MipMapBuilder, EmptyAndOutOfRangeRequests) {
    struct cRequest {
        int32_t x0, y0, n, m, g;
        int32_t writtenX0, writtenY0, writtenX1, writtenY1; // written rectangle, exclusive ends
    };
    const cRequest cases[] = {
        {0, 0, 0, 3, 2, 0, 0, 0, 0},  {0, 0, 3, 0, 2, 0, 0, 0, 0}, {0, 0, 3, 3, 0, 0, 0, 0, 0},
        {0, 0, 3, 3, -2, 0, 0, 0, 0}, {2, 1, 5, 5, 2, 2, 1, 3, 3}, {-1, -2, 3, 4, 2, 0, 0, 2, 2},
        {3, 0, 1, 1, 2, 0, 0, 0, 0},
    };
    for (const cRequest& r : cases) {
        SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " " << r.n << "x" << r.m << " g=" << r.g);
        cMipMapBuilderPixels source = MipMapBuilderRandomPixels(6, 6, 5);
        cMipMapBuilderPixels destination(3, 3, kMipMapBuilderSentinel);
        cMipMapBuilder(&source.image, &destination.image, r.x0, r.y0, r.n, r.m, r.g);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 3; ++x) {
                const bool written = x >= r.writtenX0 && x < r.writtenX1 && y >= r.writtenY0 && y < r.writtenY1;
                if (written)
                    EXPECT_EQ(destination.At(x, y), Average(source, r.g, x, y, nOS::UseSSE())) << x << "," << y;
                else
                    EXPECT_EQ(destination.At(x, y), kMipMapBuilderSentinel) << x << "," << y;
            }
        }
    }
}

// Many rows over the worker pool: every row is written once and all agree with a single-threaded reference.
TEST(MipMapBuilder, LargeImageOverWorkerPool) {
    cMipMapBuilderPixels source = MipMapBuilderRandomPixels(401, 299, 3);
    for (int32_t g : {2, 3}) {
        const int32_t w = (401 + g - 1) / g, h = (299 + g - 1) / g;
        cMipMapBuilderPixels destination(w, h, kMipMapBuilderSentinel);
        cMipMapBuilder(&source.image, &destination.image, 0, 0, w, h, g);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(destination.At(x, y), Average(source, g, x, y, nOS::UseSSE())) << x << "," << y;
    }
}

} // namespace
