#include "image/polygon_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/pointer_array.h"
#include "image/capsule_scan.h"
#include "image/internal/pixel_test_support.h"

namespace {

const cRGBAPixel kOpaque = {10, 20, 30, 255};

// What a recording span kernel saw: one call per pixel.
struct cKernelCall {
    int32_t x;
    int32_t y;
    cRGBAPixel color;
    int32_t opacity;
};

const cRGBABlock* gRecordedImage = nullptr;
std::vector<cKernelCall> gCalls;

void PolygonFillRecordingKernel(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    ASSERT_EQ(count, 1);
    const int64_t offset = destination - gRecordedImage->mPixels;
    ASSERT_GE(offset, 0);
    ASSERT_LT(offset, int64_t(gRecordedImage->mWidth) * gRecordedImage->mHeight);
    gCalls.push_back(
        {int32_t(offset % gRecordedImage->mWidth), int32_t(offset / gRecordedImage->mWidth), *source, opacity});
}

// Fills the polygon with the recording kernel; the opacity per pixel, -1 where the kernel was not called.
std::vector<int32_t> RecordFill(cShadedPolygon& polygon, cRGBABlock& image) {
    gRecordedImage = &image;
    gCalls.clear();
    polygon.mSpanKernel = PolygonFillRecordingKernel;
    polygon.Fill(&image);
    std::vector<int32_t> opacity(size_t(image.mWidth) * image.mHeight, -1);
    for (const cKernelCall& call : gCalls) {
        EXPECT_EQ(opacity[size_t(call.y) * image.mWidth + call.x], -1) << "pixel drawn twice";
        opacity[size_t(call.y) * image.mWidth + call.x] = call.opacity;
    }
    return opacity;
}

// A rectangle added counter-clockwise on screen: bottom left, bottom right, top right, top left.
void AddRectangle(cShadedPolygon& polygon, double x0, double y0, double x1, double y1, cRGBAPixel left = kOpaque,
                  cRGBAPixel right = kOpaque) {
    polygon.AddVertex(x0, y1, left);
    polygon.AddVertex(x1, y1, right);
    polygon.AddVertex(x1, y0, right);
    polygon.AddVertex(x0, y0, left);
}

struct cRectangleCase {
    const char* name;
    double x0, y0, x1, y1;
    // Expected opacity by pixel rectangle [cx0, cx1) x [cy0, cy1); everything else untouched.
    int32_t cx0, cy0, cx1, cy1;
    int32_t opacity;
};

// 8 x 8 image. Rectangles with whole-pixel corners cover their pixels fully; parts outside the image are cut.
const cRectangleCase kRectangleCases[] = {
    {"inside", 0, 0, 4, 4, 0, 0, 4, 4, 255},
    {"left half outside", -2, 1, 3, 5, 0, 1, 3, 5, 255},
    {"right half outside", 6, 1, 10, 5, 6, 1, 8, 5, 255},
    {"above", 1, -3, 4, 2, 1, 0, 4, 2, 255},
    {"far outside left", -40, 1, -30, 3, 0, 0, 0, 0, 0},
    {"far outside right", 30, 1, 40, 3, 0, 0, 0, 0, 0},
    {"whole image and more", -5, -5, 13, 6, 0, 0, 8, 6, 255},
};

TEST(ShadedPolygonTest, RectanglesAreCutToTheImageOnEverySide) {
    for (const cRectangleCase& c : kRectangleCases) {
        SCOPED_TRACE(c.name);
        cRGBABlock image(8, 8);
        cShadedPolygon polygon;
        AddRectangle(polygon, c.x0, c.y0, c.x1, c.y1);
        const std::vector<int32_t> opacity = RecordFill(polygon, image);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const bool inside = x >= c.cx0 && x < c.cx1 && y >= c.cy0 && y < c.cy1;
                EXPECT_EQ(opacity[y * 8 + x], inside ? c.opacity : -1) << x << ", " << y;
            }
    }
}

TEST(ShadedPolygonTest, SquareDrawsItsPixelsWithTheColorKernel) {
    cRGBABlock image(8, 8);
    const cRGBAPixel marker = {1, 2, 3, 4};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            image.At(x, y) = marker;
    cShadedPolygon polygon;
    AddRectangle(polygon, 0, 0, 4, 4);
    polygon.Fill(&image);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(image.At(x, y), x < 4 && y < 4 ? kOpaque : marker) << x << ", " << y;
}

TEST(ShadedPolygonTest, PartialEdgesAndTheLastImageRow) {
    // An edge at x = 10.5 covers half of column 10.
    cRGBABlock image(16, 8);
    cShadedPolygon half;
    AddRectangle(half, 10.5, 0, 12, 2);
    std::vector<int32_t> opacity = RecordFill(half, image);
    EXPECT_EQ(opacity[10], 127);
    EXPECT_EQ(opacity[11], 255);
    EXPECT_EQ(opacity[16 + 10], 127);
    EXPECT_EQ(opacity[12], -1);
    // A shape running past the bottom loses the last sub-scanline of the last image row.
    cShadedPolygon low;
    AddRectangle(low, 1, 6, 3, 12);
    opacity = RecordFill(low, image);
    EXPECT_EQ(opacity[6 * 16 + 1], 255);
    EXPECT_EQ(opacity[7 * 16 + 1], 223);
    // Half a pixel row at the top: four of eight sub-scanlines.
    cShadedPolygon thin;
    AddRectangle(thin, 1, 2.5, 3, 4);
    opacity = RecordFill(thin, image);
    EXPECT_EQ(opacity[2 * 16 + 1], 127);
    EXPECT_EQ(opacity[3 * 16 + 1], 255);
}

TEST(ShadedPolygonTest, DegeneratePolygonsDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct cCase {
        const char* name;
        std::vector<std::pair<double, double>> points;
    };
    const cCase cases[] = {
        {"no vertex", {}},
        {"two vertices", {{1, 1}, {5, 5}}},
        {"collinear", {{0, 0}, {4, 4}, {8, 8}}},
        {"clockwise", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
        {"not a number", {{1, 5}, {5, 5}, {nan, 1}}},
        {"infinite", {{1, 5}, {5, 5}, {std::numeric_limits<double>::infinity(), 1}}},
        {"absurdly far", {{1, 5}, {1e300, 5}, {3, -1e300}}},
        {"flat", {{1, 3}, {6, 3}, {4, 3}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock image(8, 8);
        cShadedPolygon polygon;
        for (const auto& [x, y] : c.points)
            polygon.AddVertex(x, y, kOpaque);
        const std::vector<int32_t> opacity = RecordFill(polygon, image);
        for (int32_t v : opacity)
            EXPECT_EQ(v, -1);
    }
}

TEST(ShadedPolygonTest, ColoursAreInterpolatedAcrossRowsAndDownEdges) {
    const cRGBAPixel black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
    cRGBABlock image(8, 8);
    // Across a row: cells at 0, 16, 32, 48 of a row from 0 to 64 take weights 0, 64, 128, 192.
    cShadedPolygon across;
    AddRectangle(across, 0, 0, 4, 1, black, white);
    RecordFill(across, image);
    ASSERT_EQ(gCalls.size(), 4u);
    const uint8_t expectedAcross[] = {0, 63, 127, 191};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(gCalls[i].color.r, expectedAcross[i]) << i;
    // Down the edges: the colour of row r is taken at its last sub-scanline, weight trunc(256 (8r + 7) / 32).
    cShadedPolygon down;
    down.AddVertex(0, 4, white);
    down.AddVertex(1, 4, white);
    down.AddVertex(1, 0, black);
    down.AddVertex(0, 0, black);
    RecordFill(down, image);
    ASSERT_EQ(gCalls.size(), 4u);
    const uint8_t expectedDown[] = {55, 119, 183, 247};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gCalls[i].y, i);
        EXPECT_EQ(gCalls[i].color.g, expectedDown[i]) << i;
    }
    // A row whose ends fall into one cell takes the left colour.
    cShadedPolygon narrow;
    AddRectangle(narrow, 2.2, 0, 2.8, 2, black, white);
    RecordFill(narrow, image);
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].color, black);
    EXPECT_EQ(gCalls[0].opacity, 143); // 9 of 16 sub-columns on every sub-scanline
}

// A triangle made counter-clockwise on screen.
void AddTriangle(cShadedPolygon& polygon, double ax, double ay, double bx, double by, double cx, double cy,
                 cRGBAPixel color) {
    if ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0) {
        std::swap(bx, cx);
        std::swap(by, cy);
    }
    polygon.AddVertex(ax, ay, color);
    polygon.AddVertex(bx, by, color);
    polygon.AddVertex(cx, cy, color);
}

// The share of pixel (x, y) inside the triangle, counted on a fine grid of point samples.
double PolygonFillReferenceCoverage(const double* px, const double* py, int32_t x, int32_t y) {
    constexpr int32_t kGrid = 32;
    int32_t inside = 0;
    for (int32_t j = 0; j < kGrid; ++j)
        for (int32_t i = 0; i < kGrid; ++i) {
            const double sx = x + (i + 0.5) / kGrid, sy = y + (j + 0.5) / kGrid;
            int32_t sign = 0;
            bool in = true;
            for (int32_t k = 0; k < 3 && in; ++k) {
                const int32_t n = (k + 1) % 3;
                const double cross = (px[n] - px[k]) * (sy - py[k]) - (py[n] - py[k]) * (sx - px[k]);
                const int32_t s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
                if (s != 0 && sign != 0 && s != sign)
                    in = false;
                if (s != 0)
                    sign = s;
            }
            inside += in;
        }
    return double(inside) / (kGrid * kGrid);
}

TEST(ShadedPolygonTest, TrianglesFollowABruteForceCoverage) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-6.0, 26.0);
    for (int32_t n = 0; n < 40; ++n) {
        double px[3], py[3];
        for (int32_t k = 0; k < 3; ++k) {
            px[k] = coordinate(random);
            py[k] = coordinate(random);
        }
        const double area = std::fabs((px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0])) / 2;
        if (area < 4)
            continue;
        SCOPED_TRACE(n);
        cRGBABlock image(20, 20);
        cShadedPolygon polygon;
        AddTriangle(polygon, px[0], py[0], px[1], py[1], px[2], py[2], kOpaque);
        const std::vector<int32_t> opacity = RecordFill(polygon, image);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const double reference = PolygonFillReferenceCoverage(px, py, x, y) * 255;
                const int32_t got = std::max(opacity[y * 20 + x], 0);
                // Edges are sampled on sub-scanline tops and whole sixteenths: a cell is off by at most about one
                // eighth of a pixel row, and the last image row may lose one sub-scanline.
                EXPECT_NEAR(got, reference, 48) << x << ", " << y;
                if (reference == 0 && y < 19) {
                    EXPECT_LE(got, 40) << x << ", " << y;
                }
            }
    }
}

TEST(ShadedPolygonTest, InteriorCoverageSumsToTheArea) {
    // Rectangles on sixteenths and eighths are sampled exactly.
    struct cCase {
        double x0, y0, x1, y1;
    } const cases[] = {{1, 1, 5, 4}, {0.5, 0.25, 7.25, 5.75}, {2.0625, 1.125, 3.5, 6.875}};
    for (const cCase& c : cases) {
        cRGBABlock image(10, 10);
        cShadedPolygon polygon;
        AddRectangle(polygon, c.x0, c.y0, c.x1, c.y1);
        const std::vector<int32_t> opacity = RecordFill(polygon, image);
        double sum = 0;
        int32_t touched = 0;
        for (int32_t v : opacity)
            if (v >= 0) {
                sum += v / 255.0;
                ++touched;
            }
        // Each pixel's opacity is truncated: it may lose up to 1/255.
        const double area = (c.x1 - c.x0) * (c.y1 - c.y0);
        EXPECT_LE(sum, area + 1e-9);
        EXPECT_GE(sum, area - touched / 255.0);
    }
}

TEST(ShadedPolygonTest, ClearRecyclesVerticesAndResetsTheKernel) {
    cShadedPolygon polygon(1, 1, kOpaque, 1, 5, kOpaque, 5, 5, kOpaque);
    EXPECT_EQ(polygon.VertexCount(), 3);
    polygon.mSpanKernel = BlendSpanBehind;
    polygon.Clear();
    EXPECT_EQ(polygon.VertexCount(), 0);
    EXPECT_EQ(polygon.FirstVertex(), nullptr);
    EXPECT_EQ(polygon.mSpanKernel, &BlendSpanColor);
    polygon.AddScaledVertex(16, 8, kOpaque);
    EXPECT_EQ(polygon.FirstVertex()->next, polygon.FirstVertex());
    EXPECT_EQ(polygon.FirstVertex()->x, 16);
}

TEST(MultiPolygonTest, ParallelBatchEqualsOneAfterAnother) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(-10.0, 110.0), y(-10.0, 80.0);
    const std::vector<cRGBAPixel> colors = RandomPremultiplied(random, 60);
    std::vector<std::unique_ptr<cShadedPolygon>> polygons;
    cPointerArray list;
    for (int32_t i = 0; i < 60; ++i) {
        auto polygon = std::make_unique<cShadedPolygon>();
        AddTriangle(*polygon, x(random), y(random), x(random), y(random), x(random), y(random), colors[i]);
        list.Append(polygon.get());
        polygons.push_back(std::move(polygon));
    }
    cRGBABlock serial(100, 70), parallel(100, 70);
    for (const auto& polygon : polygons)
        polygon->Fill(&serial);
    nImage8::cMultiPolygon batch(&list);
    batch.Fill(&parallel);
    EXPECT_FALSE(serial.IsEmpty());
    for (int32_t j = 0; j < 70; ++j)
        for (int32_t i = 0; i < 100; ++i)
            ASSERT_EQ(serial.At(i, j), parallel.At(i, j)) << i << ", " << j;
}

} // namespace
