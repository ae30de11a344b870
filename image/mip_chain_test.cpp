#include "image/mip_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/internal/pixel_test_support.h"
#include "image/point_sampling.h"

namespace {

constexpr cRGBAPixel kClear = {0, 0, 0, 0};

// Frees the shared chain when a test ends, whatever it left.
class MipChain : public ::testing::Test {
protected:
    void TearDown() override { FreeSharedMipChain(); }
};

TEST_F(MipChain, LevelsOfA640By480Texture) {
    const auto texture = RandomImageOf(640, 480, 11);
    ASSERT_TRUE(BuildSharedMipChain(texture.get()));
    const std::pair<int32_t, int32_t> sizes[] = {{640, 480}, {320, 240}, {160, 120}, {80, 60}, {40, 30}, {20, 15},
                                                 {10, 7},    {5, 3},     {2, 1},     {1, 1},   {1, 1},   {1, 1},
                                                 {1, 1},     {1, 1},     {1, 1},     {1, 1}};
    EXPECT_EQ(SharedMipLevel(0), texture.get());
    for (int32_t k = 0; k < 16; ++k) {
        const cRGBABlock* level = SharedMipLevel(k);
        ASSERT_NE(level, nullptr) << k;
        EXPECT_EQ(level->mWidth, sizes[k].first) << k;
        EXPECT_EQ(level->mHeight, sizes[k].second) << k;
    }
    EXPECT_EQ(SharedMipLevel(16), nullptr);
    // Odd steps go through the area scaler, 2 x 1 -> 1 x 1 averages the pair.
    cRGBABlock scaled(5, 3);
    SharedMipLevel(6)->ScaleTo(0, &scaled, 0);
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(SharedMipLevel(7)->At(i, j), scaled.At(i, j));
    const cRGBAPixel p = SharedMipLevel(8)->At(0, 0), q = SharedMipLevel(8)->At(1, 0);
    const cRGBAPixel one = SharedMipLevel(9)->At(0, 0);
    EXPECT_EQ(one.a, (p.a + q.a + 1) >> 1);
    EXPECT_EQ(one.r, one.a == 0 ? 0 : (p.r + q.r + 1) >> 1);

    FreeSharedMipChain();
    EXPECT_EQ(SharedMipLevel(0), texture.get()) << "freeing keeps the texture entry";
    for (int32_t k = 1; k < 16; ++k)
        EXPECT_EQ(SharedMipLevel(k), nullptr) << k;
}

// The averaging cases of HalveInto, the odd sizes through the area scaler.
TEST_F(MipChain, HalveIntoAveragesOrScales) {
    const cRGBAPixel white = {255, 255, 255, 255};
    {
        // 2 x 2 of opaque white and transparent: alpha (255 * 2 + 2) >> 2 = 128.
        auto source = MakeImageFrom(2, 2, [&](int32_t i, int32_t j) { return (i + j) % 2 == 0 ? white : kClear; });
        cRGBABlock destination(1, 1);
        HalveInto(source.get(), &destination);
        EXPECT_EQ(destination.At(0, 0), (cRGBAPixel{128, 128, 128, 128}));
    }
    {
        // The four-pixel mean rounds at the half: (1 + 2 + 2 + 2 + 2) >> 2 = 2, (1 + 1 + 1 + 1 + 2) >> 2 = 1.
        auto source = MakeImageFrom(2, 2, [](int32_t i, int32_t j) {
            return i + j == 0 ? cRGBAPixel{1, 1, 1, 1} : cRGBAPixel{1, 2, 2, 2};
        });
        cRGBABlock destination(1, 1);
        HalveInto(source.get(), &destination);
        EXPECT_EQ(destination.At(0, 0), (cRGBAPixel{1, 2, 2, 2}));
    }
    {
        // A column halves by rows, a row by columns, each pair rounded up; a pair whose alpha averages to 0 is
        // transparent.
        auto column = MakeImageFrom(1, 5, [](int32_t, int32_t j) {
            return cRGBAPixel{uint8_t(j * 10), uint8_t(j * 10), uint8_t(j * 10), uint8_t(j * 10 + 1)};
        });
        cRGBABlock halfColumn(1, 2);
        HalveInto(column.get(), &halfColumn);
        EXPECT_EQ(halfColumn.At(0, 0), (cRGBAPixel{5, 5, 5, 6}));
        EXPECT_EQ(halfColumn.At(0, 1), (cRGBAPixel{25, 25, 25, 26}));
        auto row = MakeImageFrom(4, 1, [](int32_t i, int32_t) { return i < 2 ? kClear : cRGBAPixel{3, 0, 7, 9}; });
        cRGBABlock halfRow(2, 1);
        halfRow.At(0, 0) = white;
        HalveInto(row.get(), &halfRow);
        EXPECT_EQ(halfRow.At(0, 0), kClear);
        EXPECT_EQ(halfRow.At(1, 0), (cRGBAPixel{3, 0, 7, 9}));
    }
    {
        auto single = MakeImageFrom(1, 1, [](int32_t, int32_t) { return cRGBAPixel{1, 2, 3, 4}; });
        cRGBABlock destination(1, 1);
        HalveInto(single.get(), &destination);
        EXPECT_EQ(destination.At(0, 0), (cRGBAPixel{1, 2, 3, 4}));
    }
    {
        const auto odd = RandomImageOf(7, 6, 3);
        cRGBABlock halved(3, 3);
        cRGBABlock scaled(3, 3);
        HalveInto(odd.get(), &halved);
        odd->ScaleTo(0, &scaled, 0);
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(halved.At(i, j), scaled.At(i, j));
    }
    {
        // A destination of the wrong size is only written where both images hold pixels.
        const auto even = RandomImageOf(4, 4, 5);
        cRGBABlock small(1, 1);
        HalveInto(even.get(), &small);
        HalveInto(nullptr, &small);
        HalveInto(even.get(), nullptr);
    }
}

// Level reads against the bilinear kernels of the same edge rule: on level 0 the read at (x, y) is the kernel's at
// (x + 0.5, y + 0.5), since the level read takes no half-pixel shift.
TEST_F(MipChain, LevelReadsFollowTheirTilingRule) {
    const auto texture = RandomImageOf(9, 6, 21);
    ASSERT_TRUE(BuildSharedMipChain(texture.get()));
    struct cCase {
        cRGBAPixel (*read)(int32_t, double, double);
        cRGBAPixel (*kernel)(const cRGBABlock*, double, double);
    };
    const cCase cases[] = {{SampleSharedLevelTile, SampleBilinearTile},
                           {SampleSharedLevelTileX, SampleBilinearTileX},
                           {SampleSharedLevelTileY, SampleBilinearTileY}};
    const std::pair<double, double> positions[] = {{0.25, 0.5}, {3.75, 2.25}, {8.5, 5.5},   {-0.25, 1.0},
                                                   {9.25, 2.0}, {4.0, -0.75}, {4.0, 6.5},   {-13.5, 20.25},
                                                   {2.0, -5.0}, {-4.0, 3.0},  {100.0, 3.5}, {3.5, 100.0}};
    for (const cCase& c : cases)
        for (const auto& [x, y] : positions)
            EXPECT_EQ(c.read(0, x, y), c.kernel(texture.get(), x + 0.5, y + 0.5)) << x << ", " << y;
    // Deeper levels scale the position to their size.
    const cRGBABlock* level1 = SharedMipLevel(1);
    ASSERT_EQ(level1->mWidth, 4);
    EXPECT_EQ(SampleSharedLevelTile(1, 4.5, 3.0), SampleBilinearTile(level1, 2.0 + 0.5, 1.5 + 0.5));
    EXPECT_EQ(SampleSharedLevelTileX(1, 4.5, 3.0), SampleBilinearTileX(level1, 2.0 + 0.5, 1.5 + 0.5));
    // A 1 x 1 level is its pixel everywhere.
    EXPECT_EQ(SampleSharedLevelTileX(15, -50.0, 1e6), SharedMipLevel(15)->At(0, 0));
    // Positions that are no number read as transparent.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(SampleSharedLevelTile(0, nan, 1.0), kClear);
    EXPECT_EQ(SampleSharedLevelTileY(0, 1.0, INFINITY), kClear);
}

// The footprint blend: level 0 below two pixels, two levels between powers of two, and footprints up to the
// limit never read past the 16-entry table.
TEST_F(MipChain, FootprintChoosesAndBlendsLevels) {
    const auto texture = RandomImageOf(64, 40, 8, true);
    ASSERT_TRUE(BuildSharedMipChain(texture.get()));
    const double x = 21.3, y = 17.8;
    EXPECT_EQ(SampleSharedMipTile(nullptr, x, y, 0.9, 0.9), SampleSharedLevelTile(0, x - 0.5, y - 0.5));
    EXPECT_EQ(SampleSharedMipTileX(nullptr, x, y, -0.9, 0.9), SampleSharedLevelTileX(0, x - 0.5, y - 0.5));
    // dx = dy = 3: n = 6, k = 1, m = 2, t = log2(1.5).
    {
        const double t = std::log2(1.5);
        const cRGBAPixel s0 = SampleSharedLevelTile(1, x - 3.0 / 4.0, y - 3.0 / 4.0);
        const cRGBAPixel s1 = SampleSharedLevelTile(2, x - 3.0 / 8.0, y - 3.0 / 8.0);
        auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(int32_t(double(a) + (double(b) - double(a)) * t)); };
        const cRGBAPixel expected = {mix(s0.b, s1.b), mix(s0.g, s1.g), mix(s0.r, s1.r), mix(s0.a, s1.a)};
        EXPECT_EQ(SampleSharedMipTile(texture.get(), x, y, 3.0, 3.0), expected);
        EXPECT_NE(expected, s0);
    }
    // Footprints at and past the limit read the deepest level (1 x 1: its pixel), in every variant.
    const cRGBAPixel deepest = SharedMipLevel(15)->At(0, 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto sample : {SampleSharedMipTile, SampleSharedMipTileX, SampleSharedMipTileY}) {
        EXPECT_EQ(sample(nullptr, x, y, 65535.0, 65535.0), deepest);
        EXPECT_EQ(sample(nullptr, x, y, 65534.0, 65535.0), deepest);
        EXPECT_EQ(sample(nullptr, x, y, 1e9, -1e9), deepest);
        EXPECT_EQ(sample(nullptr, x, y, nan, nan), deepest);
    }
    EXPECT_EQ(SampleSharedMipTile(nullptr, nan, y, 3.0, 3.0), kClear);
}

int gWarnings = 0;
void CountWarning(const cWString&, const cWString&) {
    ++gWarnings;
}

// A texture whose first halving cannot be allocated: one warning, false, the rest of the table empty; the samplers
// then read the texture itself rather than a missing level. (A wrapped buffer claims a size too large to halve;
// only its first rows are read.)
TEST_F(MipChain, FailedBuildWarnsOnceAndSamplersStayOnTheTexture) {
    constexpr int32_t kSide = 60000;
    std::vector<cRGBAPixel> rows(size_t(kSide) * 4, cRGBAPixel{10, 20, 30, 255});
    cRGBABlock texture = cRGBABlock::ConstructWrapping(rows.data(), kSide, kSide, 1);
    gWarnings = 0;
    nBase::nUserInteraction::SetWarningHook(CountWarning);
    const bool built = BuildSharedMipChain(&texture);
    nBase::nUserInteraction::SetWarningHook(nullptr);
    EXPECT_FALSE(built);
    EXPECT_EQ(gWarnings, 1);
    EXPECT_EQ(SharedMipLevel(0), &texture);
    EXPECT_EQ(SharedMipLevel(1), nullptr);
    EXPECT_EQ(SampleSharedMipTile(nullptr, 1.5, 1.5, 16.0, 16.0), (cRGBAPixel{10, 20, 30, 255}));
    EXPECT_EQ(SampleSharedLevelTileX(9, 1.5, 1.5), (cRGBAPixel{10, 20, 30, 255}));

    // No texture: false without a warning, and every read transparent.
    EXPECT_FALSE(BuildSharedMipChain(nullptr));
    EXPECT_EQ(gWarnings, 1);
    EXPECT_EQ(SampleSharedMipTileY(nullptr, 1.5, 1.5, 4.0, 4.0), kClear);
}

// Building over a chain that was not freed replaces it (the leak checker watches the old levels).
TEST_F(MipChain, RebuildReplacesTheOldChain) {
    const auto first = RandomImageOf(16, 16, 1);
    const auto second = RandomImageOf(8, 4, 2);
    ASSERT_TRUE(BuildSharedMipChain(first.get()));
    ASSERT_TRUE(BuildSharedMipChain(second.get()));
    EXPECT_EQ(SharedMipLevel(0), second.get());
    EXPECT_EQ(SharedMipLevel(1)->mWidth, 4);
    EXPECT_EQ(SharedMipLevel(1)->mHeight, 2);
}

} // namespace
