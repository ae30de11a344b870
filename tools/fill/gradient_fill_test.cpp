// The gradient and texture renderers on a real clip: every gradient kind fills the covered area with the ramp entry
// its geometry gives at probe points, a vector of no length still renders, the coverage weights the colour, the noise
// and dither settings stay within their bounds, and the custom brush image tiles from the canvas origin or stretches
// over the box. The ramp runs red 0..255 with green falling from 255, so a pixel's red channel is its ramp index.
#include "tools/fill/gradient_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "document/custom_brush.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/opacity_map.h"

namespace {

constexpr int32_t kGradientCanvasWidth = 320;
constexpr int32_t kGradientCanvasHeight = 256;
constexpr cRGBAPixel kGradientClear{0, 0, 0, 0};

enum eGradientKind { kLinear, kMirrored, kRadial, kSquare, kConical };

const char* KindName(eGradientKind kind) {
    static const char* const kNames[] = {"linear", "mirrored", "radial", "square", "conical"};
    return kNames[kind];
}

class GradientFill : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        for (int32_t i = 0; i < 256; ++i) {
            mRamp[i] = {0, uint8_t(255 - i), uint8_t(i), 255};
        }
        Clear();
    }
    void TearDown() override {
        ReleaseCustomBrush();
        // The coverage buffer outlives the clip: the next test finds it empty, as a stroke leaves it.
        Context().coverage->Clear();
        cPaintContextTest::TearDown();
    }
    // Transparent images (the over kernel then leaves exactly the weighted colour), the ramp, no noise or dither,
    // the whole canvas covered.
    void Clear() {
        for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()}) {
            for (int32_t y = 0; y < kGradientCanvasHeight; ++y) {
                std::fill_n(image->Row(y), kGradientCanvasWidth, kGradientClear);
            }
        }
        Context().gradientValues = reinterpret_cast<const uint32_t*>(mRamp);
        Context().gradientType = 0;
        Context().gradientOption = 0;
        Context().skipField = 0;
        Context().pixelAspect = 1.0;
        Context().coverage->Clear();
        Context().coverage->FillRect(0, 0, kGradientCanvasWidth - 1, kGradientCanvasHeight - 1, 0xFFFF);
    }
    void Render(eGradientKind kind, double sx, double sy, double ex, double ey, const uint8_t* table = nullptr) {
        const tToolImageSpanKernel over = GetToolImageSpanKernel(0);
        const int32_t w = kGradientCanvasWidth;
        const int32_t h = kGradientCanvasHeight;
        switch (kind) {
        case kLinear:
            RenderLinearGradient(&Context(), 0, 0, w, h, sx, sy, ex, ey, table, 0, over);
            break;
        case kMirrored:
            RenderLinearGradient(&Context(), 0, 0, w, h, sx, sy, ex, ey, table, 1, over);
            break;
        case kRadial:
            RenderRadialGradient(&Context(), 0, 0, w, h, sx, sy, ex, ey, table, 0, over);
            break;
        case kSquare:
            RenderSquareGradient(&Context(), 0, 0, w, h, sx, sy, ex, ey, table, 0, over);
            break;
        case kConical:
            RenderConicalGradient(&Context(), 0, 0, w, h, sx, sy, ex, ey, table, 0, over);
            break;
        }
    }
    cRGBAPixel Pixel(int32_t x, int32_t y) const { return GetCurrentImage()->Row(y)[x]; }

    cRGBAPixel mRamp[256] = {};
};

// Each kind with its vector and probe points; the ramp index a probe expects is worked out by hand from the pixel
// centre's place along the gradient (the footprint moves it back by half a pixel's step), within one entry.
TEST_F(GradientFill, EveryKindColoursItsProbePointsFromTheRamp) {
    const struct {
        eGradientKind kind;
        double sx, sy, ex, ey;
        int32_t x, y;
        double index;
    } cases[] = {
        // Along a vector 255 pixels long each column is its own entry; before the start entry 0, past the end 255.
        {kLinear, 0, 100, 255, 100, 0, 50, 0},
        {kLinear, 0, 100, 255, 100, 100, 50, 100},
        {kLinear, 0, 100, 255, 100, 254, 200, 254},
        {kLinear, 0, 100, 255, 100, 300, 10, 255},
        {kLinear, 20, 100, 275, 100, 5, 10, 0},
        // A vertical vector: every pixel of a row alike.
        {kLinear, 0, 0, 0, 255, 50, 100, 100.5},
        {kLinear, 0, 0, 0, 255, 310, 100, 100.5},
        // Mirrored: the middle is entry 0, both halves climb to 253 at the outermost centres.
        {kMirrored, 0, 100, 255, 100, 127, 10, 0},
        {kMirrored, 0, 100, 255, 100, 63, 10, 127},
        {kMirrored, 0, 100, 255, 100, 191, 10, 127},
        {kMirrored, 0, 100, 255, 100, 0, 10, 253},
        {kMirrored, 0, 100, 255, 100, 254, 10, 253},
        // Radial of radius 100 about (160, 128): half the radius in any direction is the middle of the ramp.
        {kRadial, 160, 128, 260, 128, 160, 128, 0.5},
        {kRadial, 160, 128, 260, 128, 209, 128, 124.96},
        {kRadial, 160, 128, 260, 128, 160, 177, 124.96},
        {kRadial, 160, 128, 260, 128, 195, 163, 126.75},
        {kRadial, 160, 128, 260, 128, 300, 128, 255},
        // Square about (160, 128) with the start and end on its edge: the diagonal point is as far as the axial ones.
        {kSquare, 110, 128, 210, 128, 160, 128, 1.3},
        {kSquare, 110, 128, 210, 128, 184, 128, 123.7},
        {kSquare, 110, 128, 210, 128, 160, 152, 123.7},
        {kSquare, 110, 128, 210, 128, 184, 152, 123.7},
        {kSquare, 110, 128, 210, 128, 135, 103, 123.7},
        {kSquare, 110, 128, 210, 128, 215, 128, 255},
        // Conical about (160, 128), pointing right: a quarter turn counter-clockwise is entry 63.75, half a turn
        // 127.5, three quarters 191.25; just above the vector is the ramp's start and just below its end.
        {kConical, 160, 128, 260, 128, 160, 28, 63},
        {kConical, 160, 128, 260, 128, 60, 128, 127.2},
        {kConical, 160, 128, 260, 128, 160, 228, 190.9},
        {kConical, 160, 128, 260, 128, 250, 126, 0.2},
        {kConical, 160, 128, 260, 128, 250, 130, 253.4},
        // Pointing up, the seam turns with it: the right side is now three quarters round.
        {kConical, 160, 128, 160, 28, 260, 128, 190.5},
        {kConical, 160, 128, 160, 28, 60, 128, 63.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Clear();
        Render(c.kind, c.sx, c.sy, c.ex, c.ey);
        const cRGBAPixel p = Pixel(c.x, c.y);
        EXPECT_NEAR(p.r, c.index, 1.0);
        EXPECT_NEAR(p.g, 255 - c.index, 1.0) << "one entry's colour, or a blend of neighbours";
        EXPECT_EQ(p.a, 255);
    }
}

// A vector of no length still renders: linear and square get a tiny vector from just below the point up to it (above
// it is past the ramp's end, below it before its start), radial a radius of 0.1 (everything is past the end).
TEST_F(GradientFill, AVectorOfNoLengthStillRenders) {
    const struct {
        eGradientKind kind;
        int32_t above, below;
    } cases[] = {{kLinear, 255, 0}, {kSquare, 255, 255}, {kRadial, 255, 255}, {kMirrored, 255, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        Clear();
        Render(c.kind, 100, 100, 100, 100);
        EXPECT_EQ(Pixel(100, 50).a, 255) << "drawn";
        EXPECT_EQ(Pixel(100, 50).r, c.above);
        EXPECT_EQ(Pixel(100, 150).r, c.below);
    }
}

// The coverage weights each channel by A / 255 rounded, A being the coverage's high byte or the table's entry for it;
// uncovered pixels and rows the field skip leaves alone stay as they were.
TEST_F(GradientFill, CoverageWeightsTheColourAndUncoveredPixelsStay) {
    uint8_t quarter[256];
    std::fill_n(quarter, 256, uint8_t(64));
    const struct {
        const char* name;
        uint16_t coverage;
        const uint8_t* table;
        uint32_t skipField;
        int32_t row;
        cRGBAPixel expected;
    } cases[] = {
        {"full", 0xFFFF, nullptr, 0, 20, {0, 0, 255, 255}},
        {"half", 0x8000, nullptr, 0, 20, {0, 0, 128, 128}},
        {"through the table", 0xFFFF, quarter, 0, 20, {0, 0, 64, 64}},
        {"none", 0, nullptr, 0, 20, kGradientClear},
        {"odd row skipped", 0xFFFF, nullptr, 1, 21, kGradientClear},
        {"even row kept", 0xFFFF, nullptr, 1, 20, {0, 0, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Context().coverage->Clear();
        Context().coverage->FillRect(0, 0, kGradientCanvasWidth - 1, kGradientCanvasHeight - 1, c.coverage);
        Context().skipField = c.skipField;
        Render(kLinear, 0, 0, 1, 0, c.table); // everything right of x = 1 is the ramp's end
        EXPECT_EQ(Pixel(100, c.row), c.expected);
    }
}

// An area partly off the canvas is clipped, and nothing outside the area is touched.
TEST_F(GradientFill, TheAreaIsClippedToTheImage) {
    RenderLinearGradient(&Context(), -50, 200, 100, 100, 0, 0, 1, 0, nullptr, 0, GetToolImageSpanKernel(0));
    EXPECT_EQ(Pixel(0, 255).a, 255);
    EXPECT_EQ(Pixel(49, 200).a, 255);
    EXPECT_EQ(Pixel(50, 200), kGradientClear);
    EXPECT_EQ(Pixel(10, 199), kGradientClear);
}

// Noise takes the entry from a window 2.55 x noise entries wide around the exact one; dither moves the three colour
// channels by one offset and never above the alpha.
TEST_F(GradientFill, NoiseAndDitherStayWithinTheirBounds) {
    Context().gradientType = 10; // a window of 25 entries: 12 below to 12 above entry 100
    Render(kLinear, 0, 0, 0, 255);
    std::set<int32_t> seen;
    for (int32_t x = 0; x < kGradientCanvasWidth; ++x) {
        const cRGBAPixel p = Pixel(x, 100);
        ASSERT_GE(p.r, 88) << x;
        ASSERT_LE(p.r, 112) << x;
        EXPECT_EQ(int32_t(p.g), 255 - int32_t(p.r)) << "an entry of the ramp, not a blend";
        seen.insert(p.r);
    }
    EXPECT_GT(seen.size(), 10u);

    Clear();
    for (int32_t i = 0; i < 256; ++i) {
        mRamp[i] = {100, 100, 100, 100}; // a translucent premultiplied grey
    }
    Context().gradientOption = 80; // offsets of up to 80 around 0
    Render(kLinear, 0, 0, 0, 255);
    seen.clear();
    for (int32_t y = 0; y < 200; y += 7) {
        for (int32_t x = 0; x < kGradientCanvasWidth; x += 3) {
            const cRGBAPixel p = Pixel(x, y);
            ASSERT_EQ(p.a, 100);
            ASSERT_LE(p.r, 100) << x << "," << y;
            ASSERT_EQ(p.r, p.g);
            ASSERT_EQ(p.r, p.b);
            seen.insert(p.r);
        }
    }
    EXPECT_GT(seen.size(), 20u);
    EXPECT_EQ(seen.count(100), 1u) << "offsets above the alpha are held at it";
    EXPECT_EQ(JitterColor({0, 0, 0, 0}, 80), kGradientClear);
    EXPECT_EQ(JitterColor({10, 20, 30, 40}, 0), (cRGBAPixel{10, 20, 30, 40}));
}

// The covered span of a row or column, with the partial coverage of its end samples.
TEST(GradientCoverageExtent, RowsAndColumns) {
    cMask16Block coverage(20, 10, 1);
    coverage.Clear();
    coverage.FillRect(4, 2, 9, 2, 0xFFFF);
    coverage.Row(2)[3] = 0x8000;
    coverage.Row(5)[7] = 0xFFFF;
    double start = 0;
    double end = 0;
    ASSERT_EQ(GetRowCoverageExtent(coverage, 2, start, end), 1);
    EXPECT_NEAR(start, 4.0 - 0x8000 / 65535.0, 1e-9);
    EXPECT_NEAR(end, 10.0, 1e-9);
    ASSERT_EQ(GetRowCoverageExtent(coverage, 5, start, end), 1);
    EXPECT_NEAR(start, 7.0, 1e-9);
    EXPECT_NEAR(end, 8.01, 1e-9) << "a single sample is widened";
    EXPECT_EQ(GetRowCoverageExtent(coverage, 0, start, end), 0);
    EXPECT_EQ(GetRowCoverageExtent(coverage, 10, start, end), 0);
    ASSERT_EQ(GetColumnCoverageExtent(coverage, 7, start, end), 1);
    EXPECT_NEAR(start, 2.0, 1e-9);
    EXPECT_NEAR(end, 6.0, 1e-9);
    EXPECT_EQ(GetColumnCoverageExtent(coverage, 15, start, end), 0);
}

// A 4 x 4 brush whose pixel (i, j) has red 10 i + 1 and green 10 j + 1: tiling repeats it from the canvas origin
// whatever the box; stretching maps the box (or a row's covered span) onto the whole image.
TEST_F(GradientFill, TextureTilesFromTheOriginOrStretchesOverTheBox) {
    auto* image = new cRGBABlock(4, 4);
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t i = 0; i < 4; ++i) {
            image->Row(j)[i] = {0, uint8_t(10 * j + 1), uint8_t(10 * i + 1), 255};
        }
    }
    ASSERT_TRUE(SetCustomBrushFromImage(image));
    const tToolImageSpanKernel over = GetToolImageSpanKernel(0);
    // Stretched, a canvas pixel spans a tenth of an image pixel, so a probe's box takes 5% of its neighbour.
    const struct {
        const char* name;
        int32_t modes;
        int32_t x, y;
        double r, g;
    } cases[] = {
        {"tiled", 1 << 16 | 1, 13, 10, 11, 21}, // 13 mod 4 = 1, 10 mod 4 = 2
        {"tiled", 1 << 16 | 1, 40, 43, 1, 31},  // 0, 3
        {"stretched", 0, 24, 44, 10.5, 30.5},   // image pixel 1.45, 3.45 of the 40 x 40 box at (10, 10)
        {"stretched", 0, 34, 24, 20.5, 10.5},   {"tiled across, stretched down", 1 << 16 | 0, 13, 34, 11, 20.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        Clear();
        RenderTextureFill(&Context(), 0, 0, kGradientCanvasWidth, kGradientCanvasHeight, 10, 10, 50, 50, nullptr,
                          c.modes, over);
        const cRGBAPixel p = Pixel(c.x, c.y);
        EXPECT_NEAR(p.r, c.r, 1.0);
        EXPECT_NEAR(p.g, c.g, 1.0);
        EXPECT_EQ(p.a, 255);
    }

    // Stretched over the covered span of each row: a row covered from 100 to 139 shows the image's whole width.
    Clear();
    Context().coverage->Clear();
    Context().coverage->FillRect(100, 60, 139, 60, 0xFFFF);
    RenderTextureFill(&Context(), 0, 0, kGradientCanvasWidth, kGradientCanvasHeight, 0, 0, 320, 256, nullptr,
                      2 << 16 | 1, over);
    EXPECT_NEAR(Pixel(114, 60).r, 10.5, 1.0);
    EXPECT_NEAR(Pixel(134, 60).r, 30.5, 1.0);
    EXPECT_EQ(Pixel(134, 60).g, 1) << "tiled down";
    EXPECT_EQ(Pixel(99, 60), kGradientClear);

    // Down a column covered from 50 to 89 the image's whole height, tiled across.
    Clear();
    Context().coverage->Clear();
    Context().coverage->FillRect(200, 50, 200, 89, 0xFFFF);
    RenderTextureFill(&Context(), 0, 0, kGradientCanvasWidth, kGradientCanvasHeight, 0, 0, 320, 256, nullptr,
                      1 << 16 | 2, over);
    EXPECT_NEAR(Pixel(200, 64).g, 10.5, 1.0);
    EXPECT_NEAR(Pixel(200, 84).g, 30.5, 1.0);
    EXPECT_EQ(Pixel(200, 84).r, 1) << "tiled across";
    EXPECT_EQ(Pixel(199, 64), kGradientClear);
}

TEST_F(GradientFill, NothingWithoutARampOrABrushImage) {
    Context().gradientValues = nullptr;
    Render(kLinear, 0, 0, 100, 0);
    RenderTextureFill(&Context(), 0, 0, kGradientCanvasWidth, kGradientCanvasHeight, 0, 0, 10, 10, nullptr, 0,
                      GetToolImageSpanKernel(0));
    EXPECT_EQ(Pixel(50, 50), kGradientClear);
}

// The mapping's default curves: both rise evenly from 0 at the first entry to 65535 at the last.
double RisingCurve(int32_t i, int32_t n) {
    return std::floor(n > 1 ? 65535.0 * i / (n - 1) : 65535.0);
}

// The curves shape the coverage by the pixel's place: across the box, the row's or column's covered span, along or
// across the vector, or by the distance from its start; without a current mapping nothing changes.
TEST_F(GradientFill, OpacityCurvesShapeTheCoverageByThePixelsPlace) {
    cOpacityMapping* map = cOpacityMapping::Create(cWString(u"fill"));
    ASSERT_NE(map, nullptr);
    map->MakeCurrent();
    const int32_t full = 65535;
    const struct {
        const char* name;
        int32_t horizontal, vertical;
        double sx, sy, ex, ey;
        bool oneRow; // coverage on row 10 from column 40 to 59 only
        int32_t x, y;
        double coverage;
    } cases[] = {
        {"across the box", 1, 0, 0, 50, 100, 50, false, 25, 75, RisingCurve(25, 100)},
        {"down the box", 0, 1, 0, 50, 100, 50, false, 25, 75, RisingCurve(75, 100)},
        {"both", 1, 1, 0, 50, 100, 50, false, 25, 75, RisingCurve(25, 100) * (RisingCurve(75, 100) / 65535.0)},
        {"along the vector", 3, 0, 20, 50, 120, 50, false, 45, 75, RisingCurve(25, 100)},
        {"from the vector's start", 4, 0, 0, 50, 100, 50, false, 25, 49, RisingCurve(25, 100) + 3.3},
        {"across the vector", 0, 3, 0, 80, 100, 80, false, 10, 75, RisingCurve(45, 100)},
        {"over the row's span", 2, 0, 0, 50, 100, 50, true, 45, 10, RisingCurve(27, 100)},
        {"past the box's end", 1, 0, 0, 50, 100, 50, false, 150, 75, full},
        {"off", 0, 0, 0, 50, 100, 50, false, 25, 75, full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->MakeCurrent();
        cOpacityMapping::SetXMode(c.horizontal);
        cOpacityMapping::SetYMode(c.vertical);
        Context().coverage->Clear();
        if (c.oneRow) {
            Context().coverage->FillRect(40, 10, 59, 10, 0xFFFF);
        } else {
            Context().coverage->FillRect(0, 0, kGradientCanvasWidth - 1, kGradientCanvasHeight - 1, 0xFFFF);
        }
        ApplyOpacityCurves(&Context(), 0, 0, kGradientCanvasWidth, kGradientCanvasHeight, 0, 0, 100, 100, c.sx, c.sy,
                           c.ex, c.ey);
        EXPECT_NEAR(Context().coverage->Row(c.y)[c.x], c.coverage, 2.0);

        // The same without a current mapping leaves the coverage alone.
        cOpacityMapping* other = cOpacityMapping::Create(cWString(u"gone"));
        ASSERT_NE(other, nullptr);
        other->MakeCurrent();
        cOpacityMapping::Free(other);
        Context().coverage->FillRect(0, 0, kGradientCanvasWidth - 1, kGradientCanvasHeight - 1, 0xFFFF);
        ApplyOpacityCurves(&Context(), 0, 0, kGradientCanvasWidth, kGradientCanvasHeight, 0, 0, 100, 100, c.sx, c.sy,
                           c.ex, c.ey);
        EXPECT_EQ(Context().coverage->Row(c.y)[c.x], full);
    }
    cOpacityMapping::Free(map);
}

TEST(GradientOpacityTable, SamplesBlendNeighboursAndHoldTheEnds) {
    const uint16_t table[3] = {0, 65535, 0};
    const struct {
        double p;
        double factor;
    } cases[] = {{-3, 0}, {0, 0}, {0.25, 0.25}, {1, 1}, {1.5, 0.5}, {2, 0}, {9, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(SampleOpacityTable(table, 3, c.p), c.factor, 1e-9) << c.p;
    }
    const uint16_t single[1] = {32768};
    EXPECT_NEAR(SampleOpacityTable(single, 1, 0.7), 32768 / 65535.0, 1e-9);
}

} // namespace
