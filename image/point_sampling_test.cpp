#include "image/point_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/bit_steps.h"
#include "image/internal/pixel_test_support.h"
#include "image/mask_block.h"

namespace {

// Every pixel of the 4 x 3 image differs, so a read names the pixel it took.
cRGBAPixel Unique(int32_t i, int32_t j) {
    return cRGBAPixel{uint8_t(10 + i), uint8_t(20 + j), uint8_t(30 + i + 8 * j), 255};
}

using tNearest = cRGBAPixel (*)(const cRGBABlock*, double, double);

struct cPointSamplingNearestCase {
    const char* name;
    tNearest kernel;
    double x;
    double y;
    int32_t i; // expected pixel; -1: transparent
    int32_t j;
};

// The modes the step readers are compared in: plain, the 256-bit vector forms (the only ones on processors without
// 512-bit registers), and the widest forms the processor has.
struct cReaderMode {
    const char* name;
    bool vector;
    bool wide;
};
constexpr cReaderMode kReaderModes[] = {
    {"plain", false, false}, {"256-bit vectors", true, false}, {"widest vectors", true, true}};

// Puts the wide-vector switch back after a test that changes it.
struct cWideGuard {
    cWideGuard() = default;
    cWideGuard(const cWideGuard&) = delete;
    cWideGuard& operator=(const cWideGuard&) = delete;
    ~cWideGuard() { SetSamplingWideVectors(true); }
};

const cPointSamplingNearestCase kNearestCases[] = {
    {"Nearest inside", SampleNearest, 0.0, 0.0, 0, 0},
    {"Nearest last pixel", SampleNearest, 3.99, 2.99, 3, 2},
    {"Nearest right of the edge", SampleNearest, 4.0, 1.0, -1, -1},
    {"Nearest just left", SampleNearest, -0.01, 1.0, -1, -1},
    {"Nearest above", SampleNearest, 1.0, -0.5, -1, -1},
    {"Nearest below", SampleNearest, 1.5, 3.0, -1, -1},
    {"Clamped above left", SampleNearestClamped, -5.0, -5.0, 0, 0},
    {"Clamped right", SampleNearestClamped, 10.0, 1.5, 3, 1},
    {"Clamped below", SampleNearestClamped, 2.5, 100.0, 2, 2},
    {"Clamped left floor", SampleNearestClamped, -0.5, 2.2, 0, 2},
    {"Tile -0.5 reads the last column", SampleNearestTile, -0.5, 0.5, 3, 0},
    {"Tile right and above", SampleNearestTile, 4.2, -0.1, 0, 2},
    {"Tile floors before wrapping", SampleNearestTile, -4.5, 3.5, 3, 0},
    {"Tile far", SampleNearestTile, 9.0, 7.0, 1, 1},
    {"TileX -0.5 reads column 0", SampleNearestTileX, -0.5, 1.5, 0, 1},
    {"TileX -1.5 wraps", SampleNearestTileX, -1.5, 0.0, 3, 0},
    {"TileX right", SampleNearestTileX, 5.7, 2.9, 1, 2},
    {"TileX above", SampleNearestTileX, 1.0, -0.5, -1, -1},
    {"TileX below", SampleNearestTileX, 1.0, 3.0, -1, -1},
    {"TileY -0.5 reads row 0", SampleNearestTileY, 1.5, -0.5, 1, 0},
    {"TileY -1.5 wraps", SampleNearestTileY, 0.0, -1.5, 0, 2},
    {"TileY below", SampleNearestTileY, 2.0, 7.9, 2, 1},
    {"TileY left", SampleNearestTileY, -0.1, 1.0, -1, -1},
    {"TileY right", SampleNearestTileY, 4.0, 1.0, -1, -1},
    {"Inside origin", SampleNearestInside, 0.0, 0.0, 0, 0},
    {"Inside negative fraction", SampleNearestInside, -0.5, 1.0, -1, -1},
    {"Inside last", SampleNearestInside, 3.99, 2.5, 3, 2},
    {"Inside right", SampleNearestInside, 4.0, 1.0, -1, -1},
    {"Inside just above", SampleNearestInside, 1.0, -0.0001, -1, -1},
    {"Unchecked", SampleNearestUnchecked, 2.7, 1.2, 2, 1},
};

TEST(NearestSampling, EdgeRules) {
    const auto image = MakeImageFrom(4, 3, Unique);
    for (const cPointSamplingNearestCase& c : kNearestCases) {
        const cRGBAPixel expected = c.i < 0 ? kClearPixel : Unique(c.i, c.j);
        EXPECT_EQ(PixelText(c.kernel(image.get(), c.x, c.y)), PixelText(expected)) << c.name;
    }
}

TEST(NearestSampling, InsideMatchesNearestAndEmptyImagesAreTransparent) {
    const auto image = MakeImageFrom(4, 3, Unique);
    for (double y = -2.0; y <= 4.0; y += 0.25)
        for (double x = -2.0; x <= 5.0; x += 0.25)
            EXPECT_EQ(SampleNearestInside(image.get(), x, y), SampleNearest(image.get(), x, y)) << x << ", " << y;
    const cRGBABlock empty(0, 0);
    for (tNearest kernel : {SampleNearest, SampleNearestClamped, SampleNearestTile, SampleNearestTileX,
                            SampleNearestTileY, SampleNearestInside}) {
        EXPECT_EQ(kernel(&empty, 0.5, 0.5), kClearPixel);
        EXPECT_EQ(kernel(nullptr, 0.5, 0.5), kClearPixel);
        if (kernel != SampleNearestClamped) {
            EXPECT_EQ(kernel(image.get(), NAN, 0.5), kClearPixel) << "a position that is not a number";
        }
    }
}

struct cLineCase {
    const char* name;
    double x, y, stepx, stepy;
    int32_t count;
    std::vector<int32_t> expected; // pixel index i + 4 j, -1 transparent, -2 left as it was
};

const cLineCase kLineCases[] = {
    {"count 0 writes nothing", 0.5, 0.5, 1.0, 0.0, 0, {-2}},
    {"unit step copies the row", 0.5, 1.2, 1.0, 0.0, 4, {4, 5, 6, 7}},
    {"unit step within the tolerance", 0.2, 2.0, 1.000009, 0.000009, 3, {8, 9, 10}},
    {"step below 1 never copies past the row", 0.00001, 0.0, 0.999991, 0.0, 5, {0, 1, 2, 3, -2}},
    {"diagonal inside", 0.0, 0.0, 0.5, 0.5, 5, {0, 0, 5, 5, 10}},
    {"diagonal entering", -1.0, 0.0, 1.0, 1.0, 3, {-1, 4, 9}},
    {"horizontal leaving on the right", 2.5, 1.0, 1.0, 0.0, 4, {6, 7, -1, -1}},
    {"horizontal entering from the left", -1.5, 0.0, 1.0, 0.0, 3, {-1, -1, 0}},
    {"row above the image", 0.0, -0.5, 1.0, 0.0, 3, {-1, -1, -1}},
    {"row below the image", 0.0, 3.0, 0.5, 0.0, 2, {-1, -1}},
};

// The nearest pixel is the one at (floor(x), floor(y)), transparent where that lies outside: checked against floor
// itself at the values where a shortcut could slip (signed zeros, just below 0 and the sizes, the sizes, huge values,
// infinities, not-a-number), alone and along a line.
TEST(NearestSampling, NearestPixelIsTheOneAtTheFloor) {
    const auto image = RandomImageOf(7, 5, 3);
    const double below = std::nextafter(0.0, -1.0), inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0,
                             -0.0,
                             below,
                             -0.5,
                             0.5,
                             4.999999999,
                             std::nextafter(5.0, 0.0),
                             5.0,
                             6.5,
                             std::nextafter(7.0, 0.0),
                             7.0,
                             7.0000001,
                             1e300,
                             -1e300,
                             inf,
                             -inf,
                             std::numeric_limits<double>::quiet_NaN()};
    auto reference = [&](double x, double y) {
        const double fx = std::floor(x), fy = std::floor(y);
        return fx >= 0 && fx < 7 && fy >= 0 && fy < 5 ? image->At(int32_t(fx), int32_t(fy)) : kClearPixel;
    };
    for (double x : values)
        for (double y : values) {
            EXPECT_EQ(PixelText(SampleNearest(image.get(), x, y)), PixelText(reference(x, y))) << x << "," << y;
            cRGBAPixel stepped[2];
            SampleNearestSteps(image.get(), x, y, 0.0, 0.0, stepped, 2);
            EXPECT_EQ(PixelText(stepped[1]), PixelText(reference(x, y))) << x << "," << y;
        }
}

TEST(NearestSampling, Line) {
    const auto image = MakeImageFrom(4, 3, Unique);
    const cRGBAPixel sentinel = {1, 2, 3, 4};
    for (const cLineCase& c : kLineCases) {
        std::vector<cRGBAPixel> values(c.expected.size(), sentinel);
        SampleNearestLine(image.get(), c.x, c.y, c.stepx, c.stepy, values.data(), c.count);
        for (size_t k = 0; k < c.expected.size(); ++k) {
            const int32_t e = c.expected[k];
            const cRGBAPixel expected = e == -2 ? sentinel : e == -1 ? kClearPixel : Unique(e % 4, e / 4);
            EXPECT_EQ(PixelText(values[k]), PixelText(expected)) << c.name << ", value " << k;
        }
    }
}

// The line reader gives the same values in both processor modes, leaving the same values untouched: long turned
// lines as the affine mappers read them, most with both ends inside (where the plain reader takes its shortcut),
// others entering, leaving or missing the image, unit steps among them, with counts that are not a multiple of eight.
TEST(NearestSampling, LineVectorMatchesPlain) {
    cSwitchGuard guard;
    const auto image = RandomImageOf(97, 61, 31);
    std::mt19937 random(41);
    std::uniform_real_distribution<double> inside(0.0, 1.0);
    std::uniform_real_distribution<double> outside(-30.0, 127.0);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> scale(0.2, 2.5);
    const int32_t counts[] = {1, 7, 8, 9, 17, 63, 200, 301};
    const cRGBAPixel sentinel = Grey(7, 7);
    for (int32_t line = 0; line < 3000; ++line) {
        const int32_t count = counts[line % std::size(counts)];
        double x0, y0, sx, sy;
        if (line % 3 != 0) {
            // Both ends inside: a start and an end anywhere in the image (the last column and row included).
            x0 = inside(random) * 97.0;
            y0 = inside(random) * 61.0;
            const double x1 = line % 11 == 0 ? std::nextafter(97.0, 0.0) : inside(random) * 97.0;
            const double y1 = line % 13 == 0 ? std::nextafter(61.0, 0.0) : inside(random) * 61.0;
            sx = count > 1 ? (x1 - x0) / (count - 1) : 0.0;
            sy = count > 1 ? (y1 - y0) / (count - 1) : 0.0;
        } else {
            const double a = angle(random), f = scale(random);
            x0 = outside(random);
            y0 = outside(random) * 0.65;
            sx = line % 5 == 0 ? 1.0 : std::cos(a) * f;
            sy = line % 5 == 0 ? 0.0 : std::sin(a) * f;
        }
        std::vector<cRGBAPixel> plain(size_t(count) + 1, sentinel), vector(size_t(count) + 1, sentinel);
        nOS::SetUseSSE(false);
        SampleNearestLine(image.get(), x0, y0, sx, sy, plain.data(), count);
        nOS::SetUseSSE(true);
        SampleNearestLine(image.get(), x0, y0, sx, sy, vector.data(), count);
        for (size_t k = 0; k <= size_t(count); ++k)
            ASSERT_EQ(PixelText(vector[k]), PixelText(plain[k]))
                << "line " << line << " value " << k << " from " << x0 << "," << y0 << " step " << sx << "," << sy;
    }
}

// Bilinear reads in the plain arithmetic (the switch off), with known bytes.
using tBilinear = std::function<cRGBAPixel(const cRGBABlock*, double, double)>;

struct cPointSamplingBilinearCase {
    const char* name;
    tBilinear kernel;
    double x;
    double y;
    cRGBAPixel expected;
};

cRGBAPixel Bilinear(const cRGBABlock* image, double x, double y) {
    return SampleBilinear(image, x, y);
}
cRGBAPixel BilinearFloat(const cRGBABlock* image, double x, double y) {
    return SampleBilinearFloat(image, float(x), float(y));
}
cRGBAPixel BilinearUnchecked(const cRGBABlock* image, double x, double y) {
    return SampleBilinearUnchecked(image, float(x), float(y));
}
tBilinear Field(int32_t mode) {
    return [mode](const cRGBABlock* image, double x, double y) { return SampleBilinearField(image, x, y, mode); };
}
tBilinear FieldTile(int32_t mode) {
    return [mode](const cRGBABlock* image, double x, double y) { return SampleBilinearFieldTile(image, x, y, mode); };
}

void CheckCases(const cRGBABlock* image, const std::vector<cPointSamplingBilinearCase>& cases) {
    for (const cPointSamplingBilinearCase& c : cases)
        EXPECT_EQ(PixelText(c.kernel(image, c.x, c.y)), PixelText(c.expected))
            << c.name << " at " << c.x << ", " << c.y;
}

// Colour steps 0 -> 3 between columns 1 and 2: at a third of the way the interpolant is just below 1, so only the
// bias decides whether the byte is 1 or 0.
TEST(BilinearSampling, BiasBeforeTruncation) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    const auto image = MakeImageFrom(4, 2, [](int32_t i, int32_t) { return Grey(i < 2 ? 0 : 3); });
    const double below1e5 = 1.833331; // 3 fx = 0.999993
    const double below1e3 = 1.8332;   // 3 fx = 0.9996
    const cRGBAPixel one = Grey(1);
    const cRGBAPixel zero = Grey(0);
    CheckCases(image.get(), {
                                {"Bilinear, bias 1e-5", Bilinear, below1e5, 0.5, one},
                                {"Bilinear, too small for 1e-5", Bilinear, below1e3, 0.5, zero},
                                {"Float, bias 0.001", BilinearFloat, below1e5, 0.5, one},
                                {"Float, bias 0.001", BilinearFloat, below1e3, 0.5, one},
                                {"Unchecked, bias 0.001", BilinearUnchecked, below1e3, 0.5, one},
                                {"Field, bias 0.001", Field(0), below1e3, 0.5, one},
                                {"FieldTile, bias 0.001", FieldTile(0), below1e3, 0.5, one},
                                {"Clamp, no bias", SampleBilinearClamp, below1e5, 0.5, zero},
                                {"Tile, no bias", SampleBilinearTile, below1e5, 0.5, zero},
                                {"TileX, no bias", SampleBilinearTileX, below1e5, 0.5, zero},
                                {"TileY, no bias", SampleBilinearTileY, below1e5, 0.5, zero},
                            });
}

// A 3 x 2 opaque grey image: row 0 40, 80, 120; row 1 160, 200, 240.
cRGBAPixel Ramp(int32_t i, int32_t j) {
    return Grey(40 * (i + 1) + 120 * j);
}

TEST(BilinearSampling, EdgeRules) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    const auto image = MakeImageFrom(3, 2, Ramp);
    CheckCases(image.get(), {
                                {"Bilinear at a centre", Bilinear, 1.5, 1.5, Grey(200)},
                                {"Bilinear between four", Bilinear, 1.0, 1.0, Grey(120)},
                                {"Bilinear left half transparent", Bilinear, 0.0, 0.5, Grey(20, 127)},
                                {"Bilinear at the right edge", Bilinear, 3.0, 0.5, Grey(60, 127)},
                                {"Bilinear at -0.5", Bilinear, -0.5, 0.5, kClearPixel},
                                {"Bilinear below", Bilinear, 1.5, 2.5, kClearPixel},
                                {"Clamp raises u and v to 0.5", SampleBilinearClamp, 0.5, 0.5, Grey(120)},
                                {"Clamp far above left", SampleBilinearClamp, -10.0, -10.0, Grey(120)},
                                {"Clamp last pixel", SampleBilinearClamp, 2.5, 1.5, Grey(240)},
                                {"Clamp far right keeps the last column", SampleBilinearClamp, 100.0, 0.5, Grey(180)},
                                {"Tile at the origin blends the corners", SampleBilinearTile, 0.0, 0.0, Grey(140)},
                                {"Tile one period on", SampleBilinearTile, 3.5, 2.5, Grey(40)},
                                {"Tile left of the image", SampleBilinearTile, -1.0, 0.5, Grey(100)},
                                {"TileX wraps in x", SampleBilinearTileX, 0.0, 1.0, Grey(140)},
                                {"TileX row above transparent", SampleBilinearTileX, 1.5, -0.25, Grey(20, 63)},
                                {"TileX row below transparent", SampleBilinearTileX, 1.5, 2.25, Grey(50, 63)},
                                {"TileX at v = -1", SampleBilinearTileX, 1.5, -0.5, kClearPixel},
                                {"TileX one period right", SampleBilinearTileX, 3.5, 0.5, Grey(40)},
                                {"TileY wraps in y", SampleBilinearTileY, 1.0, 0.0, Grey(120)},
                                {"TileY column left transparent", SampleBilinearTileY, -0.25, 0.5, Grey(10, 63)},
                                {"TileY column right transparent", SampleBilinearTileY, 3.25, 0.5, Grey(30, 63)},
                                {"TileY at u = -1", SampleBilinearTileY, -0.5, 0.5, kClearPixel},
                            });
}

TEST(BilinearSampling, KnownPositions) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    const cRGBAPixel first = {200, 100, 50, 255};
    const auto image = MakeImageFrom(4, 3, [&](int32_t i, int32_t j) { return i == 0 && j == 0 ? first : Grey(9); });
    // (0.2, 0.5): the left neighbour is transparent, pixel (0, 0) weighs fx = 0.7 (single precision).
    const auto right = MakeImageFrom(4, 3, [](int32_t i, int32_t) {
        return i == 3 ? cRGBAPixel{201, 100, 51, 255} : Grey(0);
    });
    const auto pixel1x1 = MakeImageFrom(1, 1, [](int32_t, int32_t) { return cRGBAPixel{7, 8, 9, 10}; });
    // An invalid pixel (colour above alpha) shows that a zero alpha clears the colour too.
    const auto invalid = MakeImageFrom(2, 1, [](int32_t i, int32_t) {
        return i == 0 ? cRGBAPixel{255, 0, 0, 1} : kClearPixel;
    });
    CheckCases(image.get(), {
                                {"centre of the first pixel", Bilinear, 0.5, 0.5, first},
                                {"fx 0.7 on the left edge", Bilinear, 0.2, 0.5, {140, 70, 35, 178}},
                                {"Float at a centre", BilinearFloat, 0.5, 0.5, first},
                                {"Unchecked at a centre", BilinearUnchecked, 0.5, 0.5, first},
                            });
    CheckCases(right.get(), {{"half of the last column at x = w", Bilinear, 4.0, 1.5, {100, 50, 25, 127}}});
    CheckCases(pixel1x1.get(), {
                                   {"1 x 1 TileX far away", SampleBilinearTileX, 7.3, -9.0, {7, 8, 9, 10}},
                                   {"1 x 1 TileY far away", SampleBilinearTileY, -7.3, 9.0, {7, 8, 9, 10}},
                               });
    CheckCases(invalid.get(), {{"alpha truncating to 0", Bilinear, 1.0, 0.5, kClearPixel}});
}

// Rows 40, 80, 120, 160 (every column alike, two columns).
TEST(BilinearSampling, FieldRows) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    const auto image = MakeImageFrom(2, 4, [](int32_t, int32_t j) { return Grey(40 * (j + 1)); });
    const auto three = MakeImageFrom(2, 3, [](int32_t, int32_t j) { return Grey(40 * (j + 1)); });
    const auto one = MakeImageFrom(2, 1, [](int32_t, int32_t) { return Grey(90); });
    CheckCases(image.get(), {
                                {"mode 0", Field(0), 1.0, 1.0, Grey(60)},
                                {"mode 1, l even: rows 0 (for -1) and 1", Field(1), 1.0, 1.0, Grey(70)},
                                {"mode 1, l odd: rows 1 and 3", Field(1), 1.0, 2.0, Grey(100)},
                                {"mode 2, l odd: rows 0 and 2", Field(2), 1.0, 2.0, Grey(100)},
                                {"mode 2, l even: rows 2 and 3 (for 4)", Field(2), 1.0, 3.0, Grey(130)},
                                {"other modes count as 0", Field(7), 1.0, 1.0, Grey(60)},
                                {"x = w - 0.5 reads the last column whole", Field(0), 1.5, 1.0, Grey(60)},
                                {"u below 0 raised to 0", Field(0), -0.25, 0.5, Grey(40)},
                                {"x = -0.5 outside", Field(0), -0.5, 1.0, kClearPixel},
                                {"x past w - 0.5 outside", Field(0), 1.6, 1.0, kClearPixel},
                                {"y past h - 0.5 outside", Field(0), 1.0, 3.6, kClearPixel},
                                {"tile mode 1 above row 0: last odd row", FieldTile(1), 1.0, 0.5, Grey(120)},
                                {"tile mode 1 below: wraps to row 1", FieldTile(1), 1.0, 4.0, Grey(140)},
                                {"tile mode 2 below: wraps to row 0", FieldTile(2), 1.0, 4.0, Grey(60)},
                                {"tile mode 0 below: wraps to row 0", FieldTile(0), 1.0, 4.0, Grey(100)},
                                {"tile right neighbour wraps", FieldTile(0), 2.0, 1.0, Grey(60)},
                            });
    CheckCases(three.get(), {{"three rows: the last odd row is 1", FieldTile(1), 1.0, 0.5, Grey(80)}});
    CheckCases(one.get(), {
                              {"one row: mode 1 reads row 0 above", FieldTile(1), 1.0, 0.5, Grey(90)},
                              {"one row: mode 1 reads row 0 below", FieldTile(1), 1.0, 0.9, Grey(90)},
                          });
}

TEST(BilinearSampling, MaskTile) {
    cMask8Block mask(2, 2, 1);
    mask.Row(0)[0] = 0;
    mask.Row(0)[1] = 100;
    mask.Row(1)[0] = 200;
    mask.Row(1)[1] = 40;
    EXPECT_EQ(SampleMaskBilinearTile(&mask, 0.0, 0.0), 85) << "the four corners";
    EXPECT_EQ(SampleMaskBilinearTile(&mask, 1.0, 0.5), 50);
    EXPECT_EQ(SampleMaskBilinearTile(&mask, 2.5, -0.5), 200) << "wrapped in both axes";
    EXPECT_EQ(SampleMaskBilinearTile(&mask, 1.0, 0.25), 67)
        << "v = -0.25 wraps to 1.75: 120 + (50 - 120) x 0.75, truncated";
    EXPECT_EQ(SampleMaskBilinearTile(nullptr, 1.0, 1.0), 0);
}

// The vector twin rounds to nearest (ties to even) without a bias; the plain path truncates.
TEST(BilinearSampling, VectorTwin) {
    cSwitchGuard guard;
    const auto pair = MakeImageFrom(2, 1, [](int32_t i, int32_t) { return Grey(101 + i); });
    nOS::SetUseSSE(true);
    EXPECT_EQ(PixelText(SampleBilinear(pair.get(), 1.0, 0.5)), PixelText(Grey(102, 255)));
    nOS::SetUseSSE(false);
    EXPECT_EQ(PixelText(SampleBilinear(pair.get(), 1.0, 0.5)), PixelText(Grey(101, 255)));

    std::mt19937 random(7);
    const std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, 9 * 7);
    const auto image = MakeImageFrom(9, 7, [&](int32_t i, int32_t j) { return pixels[size_t(i + 9 * j)]; });
    std::uniform_real_distribution<double> position(-1.5, 10.5);
    for (int32_t n = 0; n < 2000; ++n) {
        const double x = position(random);
        const double y = position(random) * 0.75;
        nOS::SetUseSSE(false);
        const cRGBAPixel plain = SampleBilinear(image.get(), x, y);
        nOS::SetUseSSE(true);
        const cRGBAPixel vector = SampleBilinear(image.get(), x, y);
        const uint8_t* p = &plain.b;
        const uint8_t* v = &vector.b;
        for (int32_t c = 0; c < 4; ++c)
            ASSERT_LE(std::abs(int32_t(p[c]) - int32_t(v[c])), 1)
                << x << ", " << y << " " << PixelText(plain) << " " << PixelText(vector);
        ASSERT_LE(vector.b, vector.a);
        ASSERT_LE(vector.r, vector.a);
    }
}

// The step readers give, in both processor modes, the bytes of one single read per position, the positions advanced
// by addition; the lines cross every edge and run outside, and an unusable image reads transparent.
TEST(BilinearSampling, StepReadersMatchSingleReads) {
    cSwitchGuard guard;
    using tSteps = void (*)(const cRGBABlock*, double, double, double, double, cRGBAPixel*, int32_t);
    struct cStepCase {
        const char* name;
        tSteps steps;
        tNearest single;
    };
    const cStepCase cases[] = {{"bilinear", SampleBilinearSteps, SampleBilinear},
                               {"nearest", SampleNearestSteps, SampleNearest},
                               {"bilinear tile", SampleBilinearTileSteps, SampleBilinearTile}};
    std::mt19937 random(23);
    const auto image = RandomImageOf(11, 7, 29);
    std::uniform_real_distribution<double> start(-3.0, 14.0);
    std::uniform_real_distribution<double> step(-0.9, 0.9);
    constexpr int32_t kCount = 40;
    cWideGuard wide;
    for (const cReaderMode& mode : kReaderModes) {
        const bool vector = mode.vector;
        nOS::SetUseSSE(vector);
        SetSamplingWideVectors(mode.wide);
        SCOPED_TRACE(mode.name);
        for (const cStepCase& c : cases) {
            for (int32_t line = 0; line < 300; ++line) {
                const double x0 = start(random), y0 = start(random) * 0.6;
                // Every fourth line is horizontal with a unit step, as along a destination row.
                const double sx = line % 4 == 0 ? 1.0 : step(random), sy = line % 4 == 0 ? 0.0 : step(random);
                std::vector<cRGBAPixel> values(kCount + 1, Grey(7, 7));
                c.steps(image.get(), x0, y0, sx, sy, values.data(), kCount);
                double x = x0, y = y0;
                for (int32_t k = 0; k < kCount; ++k, x += sx, y += sy)
                    ASSERT_EQ(PixelText(values[size_t(k)]), PixelText(c.single(image.get(), x, y)))
                        << c.name << (vector ? " vector" : " plain") << " line " << line << " value " << k;
                EXPECT_EQ(PixelText(values[kCount]), PixelText(Grey(7, 7))) << c.name << ": wrote past the count";
            }
            const cRGBABlock empty(0, 0);
            std::vector<cRGBAPixel> values(3, Grey(9));
            c.steps(&empty, 0.5, 0.5, 1, 0, values.data(), 3);
            c.steps(nullptr, 0.5, 0.5, 1, 0, values.data() + 1, 2);
            for (const cRGBAPixel& v : values)
                EXPECT_EQ(PixelText(v), PixelText(kClearPixel)) << c.name;
        }
    }
}

// Long turned rows over a larger image, as the mappers read them: the vector readers take eight positions at a time
// (the bilinear one sixteen with the widest vectors) where all neighbours lie inside and read the rest one by one, so
// the rows start and end inside, outside and on the edges, with counts that are not a multiple of eight or sixteen. Every value must be the single read's, in both modes; the
// listed points reader gets the same positions.
TEST(BilinearSampling, LongTurnedRowsMatchSingleReads) {
    cSwitchGuard guard;
    using tSteps = void (*)(const cRGBABlock*, double, double, double, double, cRGBAPixel*, int32_t);
    struct cStepCase {
        const char* name;
        tSteps steps;
        tNearest single;
    };
    const cStepCase cases[] = {{"bilinear", SampleBilinearSteps, SampleBilinear},
                               {"bilinear tile", SampleBilinearTileSteps, SampleBilinearTile},
                               {"nearest", SampleNearestSteps, SampleNearest}};
    const auto image = RandomImageOf(97, 61, 83);
    const auto upper = RandomImageOf(48, 30, 84);
    std::mt19937 random(59);
    std::uniform_real_distribution<double> start(-20.0, 117.0);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> scale(0.3, 2.5);
    const int32_t counts[] = {8, 9, 15, 16, 17, 63, 200, 301};
    cWideGuard wide;
    for (const cReaderMode& mode : kReaderModes) {
        const bool vector = mode.vector;
        nOS::SetUseSSE(vector);
        SetSamplingWideVectors(mode.wide);
        SCOPED_TRACE(mode.name);
        for (int32_t line = 0; line < 400; ++line) {
            const int32_t count = counts[line % std::size(counts)];
            const double a = angle(random), f = scale(random);
            const double x0 = start(random), y0 = start(random) * 0.65;
            // Every fifth row is an exact unit step along x, every seventh a turn by 20 degrees at scale 1.
            const double sx = line % 5 == 0 ? 1.0 : line % 7 == 0 ? 0.9396926207859084 : std::cos(a) * f;
            const double sy = line % 5 == 0 ? 0.0 : line % 7 == 0 ? 0.3420201433256687 : std::sin(a) * f;
            std::vector<double> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
            double x = x0, y = y0;
            for (int32_t k = 0; k < count; ++k, x += sx, y += sy) {
                xs[size_t(k)] = x;
                ys[size_t(k)] = y;
            }
            for (const cStepCase& c : cases) {
                std::vector<cRGBAPixel> values(size_t(count) + 1, Grey(7, 7));
                c.steps(image.get(), x0, y0, sx, sy, values.data(), count);
                for (int32_t k = 0; k < count; ++k)
                    ASSERT_EQ(PixelText(values[size_t(k)]),
                              PixelText(c.single(image.get(), xs[size_t(k)], ys[size_t(k)])))
                        << c.name << (vector ? " vector" : " plain") << " row " << line << " value " << k;
                ASSERT_EQ(PixelText(values[size_t(count)]), PixelText(Grey(7, 7)))
                    << c.name << ": wrote past the count";
            }
            // The same steps read on an image of another size (a mip-map level of a larger image), carried there
            // as (x / from) * to.
            constexpr double kFromWidth = 389.0, kFromHeight = 250.0;
            std::vector<cRGBAPixel> carried(size_t(count) + 1, Grey(7, 7));
            SampleBilinearTileStepsOn(image.get(), x0 * 4.0, y0 * 4.0, sx * 4.0, sy * 4.0, kFromWidth, kFromHeight,
                                      carried.data(), count);
            double cx = x0 * 4.0, cy = y0 * 4.0;
            for (int32_t k = 0; k < count; ++k, cx += sx * 4.0, cy += sy * 4.0)
                ASSERT_EQ(PixelText(carried[size_t(k)]),
                          PixelText(SampleBilinearTile(image.get(), (cx / kFromWidth) * 97.0, (cy / kFromHeight) * 61.0)))
                    << "carried tile steps" << (vector ? " vector" : " plain") << " row " << line << " value " << k;
            ASSERT_EQ(PixelText(carried[size_t(count)]), PixelText(Grey(7, 7))) << "carried: wrote past the count";
            // The same carried steps read on two levels at once and mixed, the upper level weighted w: each value
            // the byte mix (w c + (256 - w) a) >> 8 of the two single reads. The weights include both ends.
            const int32_t w = line % 9 == 0 ? 0 : line % 11 == 0 ? 256 : (line * 37) % 257;
            std::vector<cRGBAPixel> mixed(size_t(count) + 1, Grey(7, 7));
            SampleBilinearTileStepsMixed(image.get(), upper.get(), x0 * 4.0, y0 * 4.0, sx * 4.0, sy * 4.0, kFromWidth,
                                         kFromHeight, w, mixed.data(), count);
            cx = x0 * 4.0;
            cy = y0 * 4.0;
            for (int32_t k = 0; k < count; ++k, cx += sx * 4.0, cy += sy * 4.0) {
                const double u = cx / kFromWidth, v = cy / kFromHeight;
                const cRGBAPixel a = SampleBilinearTile(image.get(), u * 97.0, v * 61.0);
                const cRGBAPixel c = SampleBilinearTile(upper.get(), u * 48.0, v * 30.0);
                auto mix = [w](uint8_t lower, uint8_t higher) {
                    return uint8_t((w * higher + (256 - w) * lower) >> 8);
                };
                const cRGBAPixel expected{mix(a.b, c.b), mix(a.g, c.g), mix(a.r, c.r), mix(a.a, c.a)};
                ASSERT_EQ(PixelText(mixed[size_t(k)]), PixelText(expected))
                    << "mixed tile steps" << (vector ? " vector" : " plain") << " row " << line << " value " << k;
            }
            ASSERT_EQ(PixelText(mixed[size_t(count)]), PixelText(Grey(7, 7))) << "mixed: wrote past the count";
            std::vector<cRGBAPixel> points(size_t(count) + 1, Grey(7, 7));
            SampleBilinearPoints(image.get(), xs.data(), ys.data(), points.data(), count);
            for (int32_t k = 0; k < count; ++k)
                ASSERT_EQ(PixelText(points[size_t(k)]),
                          PixelText(SampleBilinear(image.get(), xs[size_t(k)], ys[size_t(k)])))
                    << "points" << (vector ? " vector" : " plain") << " row " << line << " value " << k;
            ASSERT_EQ(PixelText(points[size_t(count)]), PixelText(Grey(7, 7))) << "points: wrote past the count";
        }
    }
}

// Nearest rows whose positions land exactly on the image's edges (0 and the width or height, which is outside),
// just inside them, on negative zero, or are not numbers or far too large for a pixel index: the vector reader takes
// eight lanes at a time and must give every single read's pixel, transparent outside, in both modes.
TEST(NearestSampling, RowsOnTheEdgesMatchSingleReads) {
    cSwitchGuard guard;
    const auto image = RandomImageOf(37, 21, 5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct cRow {
        const char* name;
        double x, y, sx, sy;
        int32_t count;
    };
    const cRow rows[] = {
        {"across the width from -2 by whole pixels", -2.0, 3.0, 1.0, 0.0, 44},
        {"along the last row, just inside", -1.0, 21.0 - 1e-9, 1.0, 0.0, 40},
        {"along the row below the last", 0.0, 21.0, 1.0, 0.0, 40},
        {"on negative zero", -0.0, -0.0, 0.0, 1.0, 24},
        {"down the width's column", 37.0, -1.0, 0.0, 1.0, 24},
        {"down the last column", 37.0 - 1e-12, -1.0, 0.0, 1.0, 24},
        {"diagonal through both corners", -1.5, -0.75, 1.0, 0.5625, 48},
        {"turned, half outside", 30.5, -4.25, 0.9396926207859084, 0.3420201433256687, 33},
        {"steps that are not numbers", 1.0, 1.0, nan, 0.5, 16},
        {"a start that is not a number", nan, 2.0, 1.0, 0.0, 16},
        {"huge positions", 1e300, 3.0, -1e299, 0.0, 16},
        {"infinite steps", 2.0, 2.0, inf, 0.0, 16},
        {"a single sample", 36.5, 20.5, 1.0, 0.0, 1},
    };
    for (bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        for (const cRow& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (vector ? " (vector)" : " (plain)"));
            std::vector<cRGBAPixel> values(size_t(row.count) + 1, Grey(7, 7));
            SampleNearestSteps(image.get(), row.x, row.y, row.sx, row.sy, values.data(), row.count);
            double x = row.x, y = row.y;
            for (int32_t k = 0; k < row.count; ++k, x += row.sx, y += row.sy)
                ASSERT_EQ(PixelText(values[size_t(k)]), PixelText(SampleNearest(image.get(), x, y))) << "value " << k;
            EXPECT_EQ(PixelText(values[size_t(row.count)]), PixelText(Grey(7, 7))) << "wrote past the count";
        }
    }
}

// Where the integer steps on a double's bits say they hold, they give the very doubles of the chain of additions the
// readers' positions come from: across the edges of binades, through 0, with steps that are ties at the spacing,
// steps below half the spacing, huge steps and values that are not numbers; and they do hold along ordinary rows.
TEST(BilinearSampling, BitStepsGiveTheChainOfAdditions) {
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the integer steps serve the AVX2 readers only";
    struct cStart {
        double x;
        double step;
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<cStart> starts = {{511.9, 0.013},
                                  {1023.99, 0.0009765625},
                                  {-3.3, 0.7},
                                  {0.25, -0.03},
                                  {1000.25, std::ldexp(1.0, -44)},     // half the spacing of [512, 1024): a tie
                                  {1000.25, 3 * std::ldexp(1.0, -44)}, // one and a half spacings: a tie
                                  {1000.25, -std::ldexp(1.0, -45)},    // below half the spacing: no change
                                  {512.0, -std::ldexp(1.0, -45)},      // ... but across the binade's edge
                                  {700.0, 1e-300},
                                  {700.0, -0.0},
                                  {1e300, 1e290},
                                  {5.0, 1e17},
                                  {-700.5, -0.9396926207859084},
                                  {std::ldexp(1.0, -1000), 1e-302},
                                  {1.0, inf},
                                  {std::numeric_limits<double>::quiet_NaN(), 0.5},
                                  {-inf, 1.0}};
    std::mt19937 random(71);
    std::uniform_real_distribution<double> at(-2500.0, 2500.0);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> scale(0.01, 8.0);
    for (int32_t n = 0; n < 3000; ++n)
        starts.push_back({at(random), std::cos(angle(random)) * scale(random)});
    int64_t held = 0;
    int64_t groups = 0;
    for (const cStart& start : starts) {
        nBitSteps::cBitSteps plan;
        double value = start.x;
        for (int32_t group = 0; group < 40; ++group, ++groups) {
            double chain[9];
            double c = value;
            for (double& v : chain) {
                v = c;
                c += start.step;
            }
            int64_t bits;
            std::memcpy(&bits, &value, 8);
            if (plan.Fits(bits, start.step)) {
                ++held;
                for (int32_t k = 1; k <= 8; ++k) {
                    const int64_t stepped = bits + k * plan.step;
                    ASSERT_EQ(std::memcmp(&stepped, &chain[k], 8), 0)
                        << "from " << start.x << " by " << start.step << ", group " << group << ", value " << k;
                }
            }
            value = chain[8];
        }
    }
    // Ordinary rows stay within one binade for most groups.
    EXPECT_GT(held, groups * 3 / 4);
}

// The points reader gives, in both processor modes, the bytes of one bilinear read per position, for positions
// inside, across the edges and far outside; it writes no further than the count, and an unusable image reads
// transparent.
TEST(BilinearSampling, PointsReaderMatchesSingleReads) {
    cSwitchGuard guard;
    std::mt19937 random(41);
    const auto image = RandomImageOf(13, 9, 5);
    std::uniform_real_distribution<double> across(-2.0, 15.0);
    constexpr int32_t kCount = 400;
    std::vector<double> xs(kCount), ys(kCount);
    for (int32_t k = 0; k < kCount; ++k) {
        xs[size_t(k)] = across(random);
        ys[size_t(k)] = across(random) * 0.7;
    }
    xs[0] = -1e9;
    ys[1] = 1e12;
    for (bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        std::vector<cRGBAPixel> values(kCount + 1, Grey(7, 7));
        SampleBilinearPoints(image.get(), xs.data(), ys.data(), values.data(), kCount);
        for (int32_t k = 0; k < kCount; ++k)
            ASSERT_EQ(PixelText(values[size_t(k)]),
                      PixelText(SampleBilinear(image.get(), xs[size_t(k)], ys[size_t(k)])))
                << (vector ? "vector" : "plain") << " point " << k;
        EXPECT_EQ(PixelText(values[kCount]), PixelText(Grey(7, 7))) << "wrote past the count";
        const cRGBABlock empty(0, 0);
        std::vector<cRGBAPixel> clear(3, Grey(9));
        SampleBilinearPoints(&empty, xs.data(), ys.data(), clear.data(), 3);
        SampleBilinearPoints(nullptr, xs.data(), ys.data(), clear.data() + 1, 2);
        for (const cRGBAPixel& v : clear)
            EXPECT_EQ(PixelText(v), PixelText(kClearPixel));
    }
}

// The kernels without a vector twin give the same bytes whichever processor mode runs them.
TEST(BilinearSampling, KernelsWithoutATwinIgnoreTheProcessorSwitch) {
    cSwitchGuard guard;
    const tNearest kernels[] = {SampleBilinearClamp, SampleBilinearTile, SampleBilinearTileX, SampleBilinearTileY};
    std::mt19937 random(31);
    for (const auto& size : {std::pair{9, 7}, std::pair{1, 5}, std::pair{6, 1}}) {
        const auto image = RandomImageOf(size.first, size.second, uint32_t(size.first * 10 + size.second));
        std::uniform_real_distribution<double> position(-12.0, 20.0);
        for (int32_t n = 0; n < 3000; ++n) {
            const double x = position(random), y = position(random);
            for (size_t k = 0; k < std::size(kernels); ++k) {
                nOS::SetUseSSE(false);
                const cRGBAPixel plain = kernels[k](image.get(), x, y);
                nOS::SetUseSSE(true);
                ASSERT_EQ(PixelText(kernels[k](image.get(), x, y)), PixelText(plain))
                    << "kernel " << k << " at " << x << ", " << y << " on " << size.first << " x " << size.second;
            }
        }
    }
}

} // namespace
