#include "image/pixel_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "image/box_sampling.h"
#include "image/internal/pixel_test_support.h"
#include "image/point_sampling.h"
#include "image/resample.h"
#include "image/sinc_sampling.h"

namespace nImage8 {
namespace {

constexpr cRGBAPixel kPixelSourceClear = {0, 0, 0, 0};

template <typename tClass> bool IsA(const cPixelSourceRGBA* source) {
    return source != nullptr && typeid(*source) == typeid(tClass);
}

// The class chosen for every quality and edge; quality 1 and any other value share the mip-map column, and every
// edge outside 1 to 4 means none.
TEST(PixelSource, FactoryChoosesTheClassOfEachQualityAndEdge) {
    using tCheck = bool (*)(const cPixelSourceRGBA*);
    struct cCase {
        int32_t quality;
        int32_t edge;
        tCheck check;
        const char* name;
    };
    const cCase cases[] = {
        {0, 0, IsA<cPixelSourceRGBANearestPoint>, "NearestPoint"},
        {0, 1, IsA<cPixelSourceRGBANearestPointTile>, "NearestPointTile"},
        {0, 2, IsA<cPixelSourceRGBANearestPointTileX>, "NearestPointTileX"},
        {0, 3, IsA<cPixelSourceRGBANearestPointTileY>, "NearestPointTileY"},
        {0, 4, IsA<cPixelSourceRGBANearestPointMirror>, "NearestPointMirror"},
        {0, 5, IsA<cPixelSourceRGBANearestPoint>, "NearestPoint"},
        {1, 0, IsA<cPixelSourceRGBASurface>, "Surface"},
        {1, 1, IsA<cPixelSourceRGBAMipMapTile>, "MipMapTile"},
        {1, 2, IsA<cPixelSourceRGBAMipMapTileX>, "MipMapTileX"},
        {1, 3, IsA<cPixelSourceRGBAMipMapTileY>, "MipMapTileY"},
        {1, 4, IsA<cPixelSourceRGBAMipMapMirror>, "MipMapMirror"},
        {1, -1, IsA<cPixelSourceRGBASurface>, "Surface"},
        {2, 0, IsA<cPixelSourceRGBAMipMapBlackman>, "MipMapBlackman"},
        {2, 1, IsA<cPixelSourceRGBAMipMapBlackmanTile>, "MipMapBlackmanTile"},
        {2, 2, IsA<cPixelSourceRGBAMipMapBlackmanTileX>, "MipMapBlackmanTileX"},
        {2, 3, IsA<cPixelSourceRGBAMipMapBlackmanTileY>, "MipMapBlackmanTileY"},
        {2, 4, IsA<cPixelSourceRGBAMipMapBlackmanMirror>, "MipMapBlackmanMirror"},
        {2, 9, IsA<cPixelSourceRGBAMipMapBlackman>, "MipMapBlackman"},
        {7, 9, IsA<cPixelSourceRGBASurface>, "Surface"},
        {-3, 1, IsA<cPixelSourceRGBAMipMapTile>, "MipMapTile"},
        {3, 4, IsA<cPixelSourceRGBAMipMapMirror>, "MipMapMirror"},
    };
    cRGBABlock image(6, 5);
    for (const cCase& c : cases) {
        std::unique_ptr<cPixelSourceRGBA> source(CreatePixelSource(&image, c.quality, c.edge));
        EXPECT_TRUE(c.check(source.get())) << "quality " << c.quality << " edge " << c.edge << " should be " << c.name;
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->Width(), 6);
        EXPECT_EQ(source->Height(), 5);
        EXPECT_EQ(source->Image(), &image);
    }
}

// Point samples and footprint-free filtered samples of every class equal the kernel the class is built on, inside,
// on the edges and outside the image.
TEST(PixelSource, SamplesMatchTheUnderlyingKernels) {
    using tKernel = cRGBAPixel (*)(const cRGBABlock*, double, double);
    struct cCase {
        int32_t quality;
        int32_t edge;
        tKernel sample;
        bool footprintIgnored;
    };
    auto lanczos = [](const cRGBABlock* image, double x, double y) { return SampleLanczos(image, x, y, 0.0); };
    auto lanczosClamp = [](const cRGBABlock* image, double x, double y) {
        return SampleLanczosClamp(image, x, y, 0.0);
    };
    auto lanczosTile = [](const cRGBABlock* image, double x, double y) { return SampleLanczosTile(image, x, y, 0.0); };
    auto lanczosTileX = [](const cRGBABlock* image, double x, double y) {
        return SampleLanczosTileX(image, x, y, 0.0);
    };
    auto lanczosTileY = [](const cRGBABlock* image, double x, double y) {
        return SampleLanczosTileY(image, x, y, 0.0);
    };
    const cCase cases[] = {
        {0, 0, SampleNearest, true},
        {0, 1, SampleNearestTile, true},
        {0, 2, SampleNearestTileX, true},
        {0, 3, SampleNearestTileY, true},
        {0, 4, SampleNearestClamped, true},
        {1, 0, SampleBilinear, false},
        {1, 1, SampleBilinearTile, false},
        {1, 2, SampleBilinearTileX, false},
        {1, 3, SampleBilinearTileY, false},
        {1, 4, SampleBilinearClamp, false},
        {2, 0, lanczos, false},
        {2, 1, lanczosTile, false},
        {2, 2, lanczosTileX, false},
        {2, 3, lanczosTileY, false},
        {2, 4, lanczosClamp, false},
    };
    const auto image = RandomImageOf(13, 9, 71);
    const std::pair<double, double> positions[] = {{0.5, 0.5},  {3.25, 4.75}, {12.9, 8.9},   {-0.75, 2.5},
                                                   {14.5, 3.5}, {6.5, -2.25}, {-20.3, 31.7}, {7.0, 9.0}};
    ForPlainAndVector([&](bool vector) {
        for (const cCase& c : cases) {
            std::unique_ptr<cPixelSourceRGBA> source(CreatePixelSource(image.get(), c.quality, c.edge));
            for (const auto& [x, y] : positions) {
                const std::string where = "quality " + std::to_string(c.quality) + " edge " + std::to_string(c.edge) +
                                          " at " + std::to_string(x) + ", " + std::to_string(y) +
                                          (vector ? " vector" : " plain");
                EXPECT_EQ(source->Sample(x, y), c.sample(image.get(), x, y)) << where;
                // Footprints below one pixel never leave the image itself; the surface averages its box instead.
                if (c.quality == 1 && c.edge == 0) {
                    EXPECT_EQ(source->SampleFiltered(x, y, 0.5, 0.75), SampleBoxAverage(image.get(), x, y, 0.5, 0.75))
                        << where;
                    EXPECT_EQ(source->SampleFiltered(x, y, 6.0, 2.5), SampleBoxAverage(image.get(), x, y, 6.0, 2.5))
                        << where;
                } else {
                    EXPECT_EQ(source->SampleFiltered(x, y, 0.5, 0.75), c.sample(image.get(), x, y)) << where;
                }
                if (c.footprintIgnored) {
                    EXPECT_EQ(source->SampleFiltered(x, y, 40.0, 3.0), c.sample(image.get(), x, y)) << where;
                }
            }
        }
    });
    // The directly built plain classes.
    cPixelSourceRGBABilinear bilinear(image.get());
    cPixelSourceRGBATrilinear trilinear(image.get());
    for (const auto& [x, y] : positions) {
        EXPECT_EQ(bilinear.Sample(x, y), SampleBilinear(image.get(), x, y));
        EXPECT_EQ(bilinear.SampleFiltered(x, y, 30.0, 30.0), SampleBilinear(image.get(), x, y));
        EXPECT_EQ(trilinear.Sample(x, y), SampleBlackman(image.get(), x, y));
        EXPECT_EQ(trilinear.SampleFiltered(x, y, 30.0, 30.0), SampleBlackman(image.get(), x, y));
    }
}

// Records the positions and footprints the segment helpers ask for.
class cSpySource : public cPixelSourceRGBA {
public:
    struct cCall {
        double x, y, dx, dy;
        bool filtered;
    };
    cSpySource() : cPixelSourceRGBA(nullptr) {}
    cRGBAPixel Sample(double x, double y) override {
        mCalls.push_back({x, y, 0.0, 0.0, false});
        return {1, 2, 3, uint8_t(mCalls.size())};
    }
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override {
        mCalls.push_back({x, y, dx, dy, true});
        return {4, 5, 6, uint8_t(mCalls.size())};
    }
    std::vector<cCall> mCalls;
};

TEST(PixelSource, RowAndLineHelpersSampleTheRightPositions) {
    {
        cSpySource spy;
        cRGBAPixel values[2];
        spy.SampleRow(values, 3, 7, 2);
        ASSERT_EQ(spy.mCalls.size(), 2u);
        EXPECT_FALSE(spy.mCalls[0].filtered);
        EXPECT_EQ(spy.mCalls[0].x, 3.5);
        EXPECT_EQ(spy.mCalls[0].y, 7.5);
        EXPECT_EQ(spy.mCalls[1].x, 4.5);
        EXPECT_EQ(spy.mCalls[1].y, 7.5);
        EXPECT_EQ(values[1].a, 2);
    }
    {
        // One sample: the midpoint, no footprint.
        cSpySource spy;
        cRGBAPixel value;
        spy.SampleLine(&value, 2.0, 4.0, 6.0, 10.0, 1);
        ASSERT_EQ(spy.mCalls.size(), 1u);
        EXPECT_FALSE(spy.mCalls[0].filtered);
        EXPECT_EQ(spy.mCalls[0].x, 4.0);
        EXPECT_EQ(spy.mCalls[0].y, 7.0);
    }
    {
        // Two samples: the end points, each filtered over the whole segment.
        cSpySource spy;
        cRGBAPixel values[2];
        spy.SampleLine(values, 2.0, 4.0, 6.0, 10.0, 2);
        ASSERT_EQ(spy.mCalls.size(), 2u);
        for (const auto& call : spy.mCalls) {
            EXPECT_TRUE(call.filtered);
            EXPECT_EQ(call.dx, 4.0);
            EXPECT_EQ(call.dy, 6.0);
        }
        EXPECT_EQ(spy.mCalls[0].x, 2.0);
        EXPECT_EQ(spy.mCalls[1].x, 6.0);
        EXPECT_EQ(spy.mCalls[1].y, 10.0);
    }
    {
        // The filtered line keeps the caller's footprint and spreads the samples evenly.
        cSpySource spy;
        cRGBAPixel values[5];
        spy.SampleLineFiltered(values, 0.0, 1.0, 8.0, -3.0, 5, 0.25, 9.0);
        ASSERT_EQ(spy.mCalls.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_TRUE(spy.mCalls[i].filtered);
            EXPECT_DOUBLE_EQ(spy.mCalls[i].x, 2.0 * double(i));
            EXPECT_DOUBLE_EQ(spy.mCalls[i].y, 1.0 - double(i));
            EXPECT_EQ(spy.mCalls[i].dx, 0.25);
            EXPECT_EQ(spy.mCalls[i].dy, 9.0);
        }
        spy.SampleLineFiltered(values, 0.0, 0.0, 1.0, 1.0, 1, 3.0, 3.0);
        ASSERT_EQ(spy.mCalls.size(), 6u);
        EXPECT_EQ(spy.mCalls[5].x, 0.5);
        EXPECT_EQ(spy.mCalls[5].dx, 3.0);
    }
    {
        // Nothing is written for a count of 0 or less.
        cSpySource spy;
        cRGBAPixel value = {9, 9, 9, 9};
        spy.SampleLine(&value, 0, 0, 1, 1, 0);
        spy.SampleLineFiltered(&value, 0, 0, 1, 1, -2, 1, 1);
        spy.SampleRow(&value, 0, 0, 0);
        EXPECT_TRUE(spy.mCalls.empty());
        EXPECT_EQ(value, (cRGBAPixel{9, 9, 9, 9}));
    }
}

// The nearest lines: the line reader for the zero-outside classes, each position's own rule for the tiled ones; the
// caller's buffer never keeps stale values.
TEST(PixelSource, NearestLinesFollowTheEdgeRule) {
    const auto image = RandomImageOf(7, 5, 5, true);
    const double x0 = -3.25, y0 = 1.5, x1 = 12.75, y1 = 3.5;
    constexpr int32_t kCount = 9;
    const double stepx = (x1 - x0) / (kCount - 1), stepy = (y1 - y0) / (kCount - 1);
    struct cCase {
        int32_t quality, edge;
        cRGBAPixel (*rule)(const cRGBABlock*, double, double);
    };
    const cCase cases[] = {{0, 0, SampleNearest},      {0, 4, SampleNearest},     {1, 0, SampleNearest},
                           {2, 1, SampleNearest},      {0, 1, SampleNearestTile}, {0, 2, SampleNearestTileX},
                           {0, 3, SampleNearestTileY}, {1, 1, SampleNearestTile}, {1, 2, SampleNearest}};
    for (const cCase& c : cases) {
        std::unique_ptr<cPixelSourceRGBA> source(CreatePixelSource(image.get(), c.quality, c.edge));
        cRGBAPixel values[kCount];
        std::fill(std::begin(values), std::end(values), cRGBAPixel{7, 7, 7, 7});
        source->SampleLineNearest(values, x0, y0, x1, y1, kCount);
        double x = x0, y = y0;
        for (int32_t i = 0; i < kCount; ++i, x += stepx, y += stepy)
            EXPECT_EQ(values[i], c.rule(image.get(), x, y))
                << "quality " << c.quality << " edge " << c.edge << " i " << i;
        cRGBAPixel one;
        source->SampleLineNearest(&one, 1.0, 1.0, 3.0, 5.0, 1);
        EXPECT_EQ(one, c.rule(image.get(), 2.0, 3.0));
    }
    // A step a hair below one pixel from column 1: the reader copies the row straight and stops at its end; the
    // value past it is transparent, never the caller's stale bytes.
    cPixelSourceRGBANearestPoint source(image.get());
    cRGBAPixel values[7];
    std::fill(std::begin(values), std::end(values), cRGBAPixel{7, 7, 7, 7});
    const double step = 1.0 - 1e-7;
    source.SampleLineNearest(values, 1.0, 2.5, 1.0 + 6.0 * step, 2.5, 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_NE(values[i], (cRGBAPixel{7, 7, 7, 7})) << i;
}

// An image whose levels are easy to tell apart: a fine opaque checkerboard of two colours.
std::unique_ptr<cRGBABlock> Checkerboard(int32_t w, int32_t h) {
    return MakeImageFrom(w, h, [](int32_t i, int32_t j) {
        return (i + j) % 2 == 0 ? cRGBAPixel{250, 10, 40, 255} : cRGBAPixel{0, 200, 90, 255};
    });
}

cRGBAPixel MixLevels(cRGBAPixel s0, cRGBAPixel s1, int32_t w) {
    auto mix = [w](uint8_t a, uint8_t c) { return uint8_t(a + (((int32_t(c) - int32_t(a)) * w) >> 8)); };
    return {mix(s0.b, s1.b), mix(s0.g, s1.g), mix(s0.r, s1.r), mix(s0.a, s1.a)};
}

// Level choice A: the image itself below a two-pixel footprint, one level at a power of two, a blend of two levels
// weighted by the base-2 logarithm between, and footprints beyond 65535 held there.
TEST(PixelSource, MipMapBlendsTheTwoLevelsAroundTheFootprint) {
    const auto image = RandomImageOf(40, 24, 3);
    const double x = 13.3, y = 9.7;
    const double u = x / 40.0, v = y / 24.0;
    auto at = [&](const cRGBABlock* level) { return SampleBilinear(level, u * level->mWidth, v * level->mHeight); };
    {
        cPixelSourceRGBAMipMap source(image.get());
        EXPECT_EQ(source.SampleFiltered(x, y, 1.9, 1.9), SampleBilinear(image.get(), x, y));
        EXPECT_EQ(source.LevelCount(), 1) << "no level is built for a footprint below two pixels";
        // dx = dy = 2: t = 0, level 1 alone; dx = dy = 4: level 2 alone.
        EXPECT_EQ(source.SampleFiltered(x, y, 2.0, 2.0), at(source.GetLevel(1)));
        EXPECT_EQ(source.SampleFiltered(x, y, -4.0, 4.0), at(source.GetLevel(2)));
        // dx = dy = 3: levels 1 and 2, weight (int)(log2(1.5) * 256) = 149.
        EXPECT_EQ(int32_t(float(std::log2(1.5)) * 256.0f), 149);
        const cRGBAPixel blended = MixLevels(at(source.GetLevel(1)), at(source.GetLevel(2)), 149);
        EXPECT_EQ(source.SampleFiltered(x, y, 3.0, 3.0), blended);
        EXPECT_NE(blended, at(source.GetLevel(1)));
    }
    {
        // 100000 counts as 65535: f = 65535 is past twice level 14's 16384, so level 15 alone is read.
        cPixelSourceRGBAMipMap source(image.get());
        const cRGBAPixel far = source.SampleFiltered(x, y, 100000.0, 1e300);
        EXPECT_EQ(source.LevelCount(), 16);
        EXPECT_EQ(far, at(source.GetLevel(15)));
        EXPECT_EQ(source.SampleFiltered(x, y, 65535.0, 65535.0), far);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(source.SampleFiltered(x, y, nan, -INFINITY), far) << "footprints that are no number count as largest";
        EXPECT_EQ(source.SampleFiltered(nan, y, 3.0, 3.0), kPixelSourceClear);
    }
}

// Level choice B: one level, the Lanczos kernel widened by where the footprint lies between it and the next.
TEST(PixelSource, BlackmanMipMapWidensTheKernelWithinOneLevel) {
    const auto image = RandomImageOf(48, 32, 9);
    const double x = 21.3, y = 11.6;
    for (int32_t edge : {0, 1, 2, 3, 4}) {
        std::unique_ptr<cPixelSourceRGBA> made(CreatePixelSource(image.get(), 2, edge));
        auto* source = dynamic_cast<cPixelSourceRGBAMipMapBlackman*>(made.get());
        ASSERT_NE(source, nullptr);
        // dx = dy = 0.5: the image with the narrowest kernel.
        EXPECT_EQ(source->SampleFiltered(x, y, 0.5, 0.5), source->SampleLevelScaled(image.get(), x, y, 0.0));
        EXPECT_EQ(source->LevelCount(), 1);
        // dx = 4, dy = 1: f just above 2, level 1 with a blend of about 5e-11.
        const cRGBABlock* level1 = source->GetLevel(1);
        const double lx = x / 48.0 * level1->mWidth, ly = y / 32.0 * level1->mHeight;
        EXPECT_EQ(source->SampleFiltered(x, y, 4.0, 1.0), source->SampleLevelScaled(level1, lx, ly, 0.0));
        // f = 3: level 1, blend (3 - 2) / (4 - 2) = 0.5.
        EXPECT_EQ(source->SampleFiltered(x, y, 3.0, 3.0), source->SampleLevelScaled(level1, lx, ly, 0.5));
        // Levels are the resampler's output of the same edge rule.
        cRGBABlock expected(24, 16);
        void (*resample[])(const cRGBABlock*, cRGBABlock*) = {ResampleInto, ResampleIntoTile, ResampleIntoTileX,
                                                              ResampleIntoTileY, ResampleIntoMirror};
        resample[edge](image.get(), &expected);
        ASSERT_EQ(level1->mWidth, 24);
        ASSERT_EQ(level1->mHeight, 16);
        for (int32_t j = 0; j < 16; ++j)
            for (int32_t i = 0; i < 24; ++i)
                ASSERT_EQ(level1->At(i, j), expected.At(i, j)) << "edge " << edge << " at " << i << ", " << j;
    }
    // The edge rule of the level reads.
    const auto tile = RandomImageOf(16, 16, 2);
    cPixelSourceRGBAMipMapBlackmanTile tiled(tile.get());
    cPixelSourceRGBAMipMapBlackmanMirror mirror(tile.get());
    cPixelSourceRGBAMipMapBlackmanTileX tileX(tile.get());
    cPixelSourceRGBAMipMapBlackmanTileY tileY(tile.get());
    EXPECT_EQ(tiled.Sample(-3.2, 20.1), SampleLanczosTile(tile.get(), -3.2, 20.1, 0.0));
    EXPECT_EQ(mirror.SampleLevelScaled(tile.get(), -3.2, 7.0, 0.7), SampleLanczosClamp(tile.get(), -3.2, 7.0, 0.7));
    EXPECT_EQ(tileX.SampleLevelScaled(tile.get(), -3.2, 7.0, 0.3), SampleLanczosTileX(tile.get(), -3.2, 7.0, 0.3));
    EXPECT_EQ(tileY.SampleLevelScaled(tile.get(), 7.0, -3.2, 0.3), SampleLanczosTileY(tile.get(), 7.0, -3.2, 0.3));
}

// Levels halve with integer division and stop at 1 x 1; the bilinear kinds build them with the area scaler.
TEST(PixelSource, LevelsOfAFiveByThreeImage) {
    const auto image = Checkerboard(5, 3);
    cPixelSourceRGBAMipMapTile source(image.get());
    EXPECT_EQ(source.GetLevel(0), image.get());
    const cRGBABlock* deepest = source.GetLevel(15);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(source.LevelCount(), 16);
    const std::pair<int32_t, int32_t> sizes[] = {{5, 3}, {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1},
                                                 {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    for (int32_t k = 0; k < 16; ++k) {
        EXPECT_EQ(source.GetLevel(k)->mWidth, sizes[k].first) << k;
        EXPECT_EQ(source.GetLevel(k)->mHeight, sizes[k].second) << k;
    }
    EXPECT_EQ(source.GetLevel(99), deepest) << "level numbers are held to 15";
    EXPECT_EQ(source.GetLevel(-4), image.get());
    cRGBABlock expected(2, 1);
    image->ScaleTo(0, &expected, 0);
    EXPECT_EQ(source.GetLevel(1)->At(0, 0), expected.At(0, 0));
    EXPECT_EQ(source.GetLevel(1)->At(1, 0), expected.At(1, 0));
}

// When a level cannot be allocated, the deepest level there is is read at its own scale: here the image itself,
// read where the position lies on it. (A wrapped buffer claims a size whose half cannot be allocated; only its first
// rows are ever read.)
TEST(PixelSource, FailedLevelIsReadAtTheReturnedLevelsScale) {
    constexpr int32_t kSide = 60000;
    std::vector<cRGBAPixel> rows(size_t(kSide) * 16);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = cRGBAPixel{uint8_t(i * 7), uint8_t(i * 3), uint8_t(i), 255};
    cRGBABlock image = cRGBABlock::ConstructWrapping(rows.data(), kSide, kSide, 1);
    const double x = 2.5, y = 1.5;
    for (int32_t quality : {1, 2}) {
        std::unique_ptr<cPixelSourceRGBA> made(CreatePixelSource(&image, quality, 4));
        auto* source = dynamic_cast<cPixelSourceRGBAMipMap*>(made.get());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetLevel(3), &image);
        EXPECT_EQ(source->LevelCount(), 1);
        const cRGBAPixel filtered = source->SampleFiltered(x, y, 8.0, 8.0);
        EXPECT_EQ(filtered, source->SampleLevel(&image, x, y)) << "quality " << quality;
        EXPECT_EQ(filtered.a, 255);
    }
}

// Many threads asking for the same deep level at once get one chain.
TEST(PixelSource, ConcurrentLevelRequestsBuildOneChain) {
    const auto image = RandomImageOf(64, 64, 4);
    cPixelSourceRGBAMipMap source(image.get());
    std::vector<const cRGBABlock*> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            source.SampleFiltered(30.0, 30.0, 9.0 + double(t), 9.0);
            seen[t] = source.GetLevel(5);
        });
    for (auto& thread : threads)
        thread.join();
    for (const cRGBABlock* level : seen)
        EXPECT_EQ(level, seen[0]);
    EXPECT_EQ(seen[0]->mWidth, 2);
    EXPECT_EQ(source.LevelCount(), 6);
}

TEST(PixelSource, BitLength15) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},      {1, 1},        {2, 2},      {3, 2},      {4, 3},
                                                 {255, 8},    {256, 9},      {16383, 14}, {16384, 15}, {65535, 15},
                                                 {65536, 15}, {1 << 30, 15}, {-5, 0}};
    for (const auto& [n, bits] : cases)
        EXPECT_EQ(BitLength15(n), bits) << n;
}

// A source over no image reads transparent everywhere and builds nothing.
TEST(PixelSource, NullImageReadsTransparent) {
    for (int32_t quality : {0, 1, 2})
        for (int32_t edge : {0, 1, 2, 3, 4}) {
            std::unique_ptr<cPixelSourceRGBA> source(CreatePixelSource(nullptr, quality, edge));
            ASSERT_NE(source, nullptr);
            cRGBAPixel values[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
            EXPECT_EQ(source->Sample(1.5, 1.5), kPixelSourceClear);
            EXPECT_EQ(source->SampleFiltered(1.5, 1.5, 50.0, 50.0), kPixelSourceClear);
            source->SampleLine(values, 0, 0, 9, 9, 3);
            EXPECT_EQ(values[2], kPixelSourceClear);
            values[0] = {1, 1, 1, 1};
            source->SampleLineNearest(values, 0, 0, 9, 9, 3);
            EXPECT_EQ(values[0], kPixelSourceClear);
        }
}

// A line through the bilinear, nearest-point, bilinear mip-map and windowed-sinc mip-map sources (every edge rule)
// gives the bytes of one filtered read per position (positions advanced by addition, the footprint the step); the
// mip-maps' steep lines look past level 0 (one level alone or a blend of two, a widened kernel), long enough for
// several batches of level reads, partly inside the levels and partly wrapped or outside.
TEST(PixelSource, LinesMatchOneFilteredReadPerPosition) {
    struct cLine {
        double x0, y0, x1, y1;
        int32_t count;
    };
    const cLine lines[] = {{-2.25, 3.5, 26.75, 3.5, 30}, {0.5, -1.0, 22.0, 18.5, 33},   {24.0, 2.2, -3.0, 15.9, 27},
                           {5.5, 5.5, 6.25, 5.75, 4},    {-30.0, 40.0, 60.0, -9.0, 20}, {3.0, 1.0, 3.0, 16.0, 16},
                           {-40.0, -30.0, 900.0, 700.0, 300}, {0.5, 70.25, 1200.5, 73.0, 301},
                           {180.0, 20.0, 2.0, 130.0, 61},  {10.0, 10.0, 170.0, 10.0, 41}};
    for (const auto& image : {RandomImageOf(23, 17, 41), RandomImageOf(190, 140, 43)})
    ForPlainAndVector([&](bool vector) {
        std::vector<std::unique_ptr<cPixelSourceRGBA>> sources;
        sources.emplace_back(new cPixelSourceRGBABilinear(image.get()));
        sources.emplace_back(new cPixelSourceRGBAMipMap(image.get()));
        sources.emplace_back(CreatePixelSource(image.get(), 0, 0));
        for (int32_t edge : {1, 2, 3, 4})
            sources.emplace_back(CreatePixelSource(image.get(), 1, edge));
        for (int32_t edge : {0, 1, 2, 3, 4})
            sources.emplace_back(CreatePixelSource(image.get(), 2, edge));
        for (const auto& source : sources) {
            for (const cLine& l : lines) {
                std::vector<cRGBAPixel> values(size_t(l.count));
                source->SampleLine(values.data(), l.x0, l.y0, l.x1, l.y1, l.count);
                const double stepx = (l.x1 - l.x0) * (1.0 / double(l.count - 1));
                const double stepy = (l.y1 - l.y0) * (1.0 / double(l.count - 1));
                double x = l.x0, y = l.y0;
                for (int32_t i = 0; i < l.count; ++i, x += stepx, y += stepy)
                    ASSERT_EQ(values[size_t(i)], source->SampleFiltered(x, y, stepx, stepy))
                        << typeid(*source).name() << (vector ? " vector" : " plain") << " from " << l.x0 << ", " << l.y0
                        << " value " << i;
            }
        }
    });
}

// A line read with a footprint through the windowed-sinc mip-map sources (every edge rule) gives the bytes of one
// filtered read per position (positions advanced by addition): lines along a row (read a row at a time) and sloping
// ones, footprints of level 0, of a deeper level and of a widened kernel, partly inside, wrapped or outside.
TEST(PixelSource, FilteredLinesMatchOneFilteredReadPerPosition) {
    struct cLine {
        double x0, y0, x1, y1;
        int32_t count;
        double dx, dy;
    };
    const cLine lines[] = {{-6.25, 3.5, 26.75, 3.5, 34, 1.0, 1.0},    {30.0, 9.3, -4.0, 9.3, 18, 1.0, 1.0},
                           {-3.1, 70.6, 205.7, 70.6, 120, 1.7, 1.7}, {0.5, 16.0, 180.5, 16.0, 46, 4.0, 4.0},
                           {2.2, 140.5, 60.0, 140.5, 25, 2.5, 0.5},  {-50.0, -9.0, 240.0, -9.0, 40, 1.0, 1.0},
                           {0.5, 2.0, 22.0, 18.5, 33, 1.0, 1.0},     {10.0, 10.0, 170.0, 90.0, 41, 3.0, 3.0}};
    for (const auto& image : {RandomImageOf(23, 17, 61), RandomImageOf(190, 140, 62, true)})
        ForPlainAndVector([&](bool vector) {
            for (int32_t edge : {0, 1, 2, 3, 4}) {
                std::unique_ptr<cPixelSourceRGBA> source(CreatePixelSource(image.get(), 2, edge));
                for (const cLine& l : lines) {
                    std::vector<cRGBAPixel> values(size_t(l.count));
                    source->SampleLineFiltered(values.data(), l.x0, l.y0, l.x1, l.y1, l.count, l.dx, l.dy);
                    const double stepx = (l.x1 - l.x0) * (1.0 / double(l.count - 1));
                    const double stepy = (l.y1 - l.y0) * (1.0 / double(l.count - 1));
                    double x = l.x0, y = l.y0;
                    for (int32_t i = 0; i < l.count; ++i, x += stepx, y += stepy)
                        ASSERT_EQ(values[size_t(i)], source->SampleFiltered(x, y, l.dx, l.dy))
                            << "edge " << edge << (vector ? " vector" : " plain") << " from " << l.x0 << ", " << l.y0
                            << " value " << i;
                }
            }
        });
}

} // namespace
} // namespace nImage8
