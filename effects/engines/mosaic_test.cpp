// The mosaic engine: the grid's layout cases, the fast mode's work size, then seeded images against a reference that
// averages each cell's rectangle with exact coverage in doubles, within one unit.
#include "effects/engines/mosaic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

// Cell starts along an axis as the grid lays them: an odd number n of whole cells centred, partial cells of
// (length / cell - n) x cell / 2 at both sides (one cell over the whole length when it holds less than one).
std::vector<double> MosaicStarts(int32_t length, double cell, std::vector<double>& sizes) {
    const double q = length / cell;
    int32_t n = int32_t(std::floor(q));
    if (n % 2 == 0)
        n -= 1;
    sizes.clear();
    if (n < 1) {
        sizes.push_back(length);
        return {0.0};
    }
    const double e = (q - n) * cell / 2.0;
    std::vector<double> starts{0.0};
    sizes.push_back(e);
    for (int32_t k = 0; k < n; ++k) {
        starts.push_back(e + k * cell);
        sizes.push_back(cell);
    }
    starts.push_back(length - e);
    sizes.push_back(e);
    return starts;
}

// The cell a pixel shows: the last one whose truncated start is at or before it (later cells overwrite earlier).
int32_t MosaicOwner(const std::vector<double>& starts, int32_t i) {
    int32_t owner = 0;
    for (size_t k = 0; k < starts.size(); ++k)
        if (int32_t(starts[k]) <= i)
            owner = int32_t(k);
    return owner;
}

// The premultiplied average over [x0, x0 + w) x [y0, y0 + h), each pixel weighted by its covered area.
cRGBAPixel MosaicBoxAverage(const cRGBABlock& image, double x0, double y0, double w, double h) {
    double sum[4] = {0, 0, 0, 0};
    double area = 0.0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const double cx = std::max(0.0, std::min(x + 1.0, x0 + w) - std::max(double(x), x0));
            const double cy = std::max(0.0, std::min(y + 1.0, y0 + h) - std::max(double(y), y0));
            const double c = cx * cy;
            if (c <= 0.0)
                continue;
            const cRGBAPixel p = image.At(x, y);
            sum[0] += c * p.b;
            sum[1] += c * p.g;
            sum[2] += c * p.r;
            sum[3] += c * p.a;
            area += c;
        }
    auto mean = [&](double s) { return uint8_t(std::clamp(std::floor(s / area + 0.5), 0.0, 255.0)); };
    return cRGBAPixel{mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])};
}

testing::AssertionResult MatchesMosaicReference(const cRGBABlock& actual, const cRGBABlock& source, double cw,
                                                double ch) {
    std::vector<double> widths, heights;
    const std::vector<double> columns = MosaicStarts(source.Width(), cw, widths);
    const std::vector<double> rows = MosaicStarts(source.Height(), ch, heights);
    cRGBABlock expected(source.Width(), source.Height());
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x) {
            const int32_t i = MosaicOwner(columns, x);
            const int32_t j = MosaicOwner(rows, y);
            expected.At(x, y) = MosaicBoxAverage(source, columns[size_t(i)], rows[size_t(j)], widths[size_t(i)],
                                                 heights[size_t(j)]);
        }
    return nEngineTest::ImagesWithin(actual, expected, 1);
}

// Columns where the colour of row 0 changes.
std::vector<int32_t> MosaicColumnBreaks(const cRGBABlock& image) {
    std::vector<int32_t> breaks;
    for (int32_t x = 1; x < image.Width(); ++x)
        if (!(image.At(x, 0) == image.At(x - 1, 0)))
            breaks.push_back(x);
    return breaks;
}

// A horizontal ramp (every column its own colour), opaque.
void MosaicRamp(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            image.At(x, y) = cRGBAPixel{uint8_t(x * 5), uint8_t(200 - x * 3), uint8_t(x * 2 + y), 255};
}

TEST(Mosaic, PreciseGridLayout) {
    struct cCase {
        const char* name;
        int32_t width;
        double cell;
        std::vector<int32_t> breaks;
    };
    const cCase cases[] = {
        // 45 / 10 = 4.5: three whole cells and partial cells of 7.5 at both sides.
        {"4.5 cells: three whole, 0.75 of a cell at each side", 45, 10.0, {7, 17, 27, 37}},
        // 50 / 10 = 5: five whole cells; the zero-width partial cells vanish under their neighbours.
        {"5 cells: no partial cells", 50, 10.0, {10, 20, 30, 40}},
        // Less than one cell: one cell over the whole width.
        {"cell wider than the image: one cell", 20, 30.0, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(c.width, 6);
        MosaicRamp(source);
        cRGBABlock destination(c.width, 6);
        nRender8::RenderMosaic(&source, &destination, c.cell, 100.0, false);
        EXPECT_EQ(MosaicColumnBreaks(destination), c.breaks);
        EXPECT_TRUE(MatchesMosaicReference(destination, source, c.cell, 100.0));
    }
}

TEST(Mosaic, TransparentSourceGivesTransparentCells) {
    cRGBABlock source(31, 17);
    cRGBABlock destination(31, 17);
    const uint32_t grey = 0xFF808080;
    destination.Fill(&grey);
    nRender8::RenderMosaic(&source, &destination, 4.5, 3.0, false);
    EXPECT_TRUE(destination.IsEmpty());
}

TEST(Mosaic, PreciseCellsMatchTheReference) {
    struct cCase {
        double cw, ch;
    };
    const cCase cases[] = {{10.0, 6.0}, {7.3, 5.6}, {9.5, 3.7}, {16.0, 48.0}};
    for (const cCase& c : cases) {
        SCOPED_TRACE("cells " + std::to_string(c.cw) + " x " + std::to_string(c.ch));
        cRGBABlock source(64, 48);
        nEngineTest::FillRandom(source, uint32_t(c.cw * 10));
        cRGBABlock destination(64, 48);
        nRender8::RenderMosaic(&source, &destination, c.cw, c.ch, false);
        EXPECT_TRUE(MatchesMosaicReference(destination, source, c.cw, c.ch));
    }
}

// Cells smaller than a pixel (a stored or typed size from anywhere) are a pixel each: at most one cell a pixel, at
// once, whatever tiny size was asked for.
TEST(Mosaic, CellsBelowAPixelAreOnePixelEach) {
    cRGBABlock source(64, 48);
    nEngineTest::FillRandom(source, 17);
    cRGBABlock pixelCells(64, 48);
    nRender8::RenderMosaic(&source, &pixelCells, 1.0, 1.0, false);
    for (const double cell : {0.5, 1e-4, 1e-300, 5e-324}) {
        SCOPED_TRACE(cell);
        cRGBABlock destination(64, 48);
        nRender8::RenderMosaic(&source, &destination, cell, cell, false);
        EXPECT_EQ(std::memcmp(destination.Pixels(), pixelCells.Pixels(), 64 * 48 * 4), 0);
    }
}

TEST(Mosaic, FastModeShrinksAndEnlarges) {
    cRGBABlock original(40, 30);
    nEngineTest::FillRandom(original, 21, true);

    // 1 x 1 cells: nothing happens.
    cRGBABlock image = cRGBABlock::CopyConstruct(original);
    nRender8::RenderMosaic(nullptr, &image, 1.0, 1.0, true);
    EXPECT_TRUE(nEngineTest::ImagesWithin(image, original, 0));

    // 2 x 1 cells: a work image of (40 / 2 + 1) x (30 + 1) pixels, there and back.
    nRender8::RenderMosaic(nullptr, &image, 2.0, 1.0, true);
    cRGBABlock work(21, 31);
    cRGBABlock expected = cRGBABlock::CopyConstruct(original);
    original.ScaleToRect(0, &work, 0, 0, 0, 21, 31, 0);
    work.ScaleToRect(0, &expected, 0, 0, 0, 40, 30, 0);
    EXPECT_TRUE(nEngineTest::ImagesWithin(image, expected, 0));
    EXPECT_FALSE(nEngineTest::ImagesWithin(image, original, 0));
}

} // namespace
