// The optic-flow warp engine: its edge cases (zero grid, constant fields up to the grid's edges, field rows, a
// sample just past the left edge under each border mode), then constant fractional fields against OpenCV's bilinear
// remap with the matching border, within one unit; the same bytes with one worker and with all.
#include "effects/engines/optic_flow.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "image/rgba_block.h"

namespace {

using nRender8::cGridVector;

std::vector<cGridVector> FlowGrid(int32_t cols, int32_t rows, cGridVector v) {
    return std::vector<cGridVector>(size_t(cols) * size_t(rows), v);
}

TEST(OpticFlow, ZeroGridReproducesTheSource) {
    cRGBABlock source(45, 33);
    nEngineTest::FillRandom(source, 101);
    const std::vector<cGridVector> grid = FlowGrid(4, 3, {0.0, 0.0});
    for (bool high : {false, true})
        for (int32_t border : {0, 1, 2}) {
            cRGBABlock destination(45, 33);
            nRender8::RenderOpticFlow(grid.data(), 4, 3, &source, &destination, 0, 1, border, high);
            EXPECT_TRUE(nEngineTest::ImagesWithin(destination, source, 0))
                << (high ? "high quality" : "bilinear") << ", border " << border;
        }
}

// An integer shift lands every sample on a pixel centre: the result is the source moved, up to the grid's edges (the
// interpolated shift is exact to about 1e-7, so a read may come out one unit off).
TEST(OpticFlow, ConstantFieldShiftsEverywhere) {
    const int32_t w = 50, h = 40;
    const int32_t shifts[][2] = {{3, -2}, {-4, 5}};
    cRGBABlock source(w, h);
    nEngineTest::FillRandom(source, 102);
    for (const auto& shift : shifts)
        for (bool high : {false, true})
            for (int32_t border : {0, 1, 2}) {
                const int32_t dx = shift[0], dy = shift[1];
                SCOPED_TRACE(std::string(high ? "high quality" : "bilinear") + ", border " + std::to_string(border) +
                             ", shift " + std::to_string(dx) + ", " + std::to_string(dy));
                const std::vector<cGridVector> grid = FlowGrid(6, 5, {double(dx), double(dy)});
                cRGBABlock destination(w, h);
                nRender8::RenderOpticFlow(grid.data(), 6, 5, &source, &destination, 0, 1, border, high);
                cRGBABlock expected = cRGBABlock::CopyConstruct(destination);
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const int32_t sx = x + dx, sy = y + dy;
                        // Where an exact edge centre may come out a hair outside, the clamp kernel blends pixels 0
                        // and 1 (its own rule, tested apart): column 0 and row 0 are left out for that border.
                        if (border == 1 && (sx <= 0 || sy <= 0))
                            continue;
                        if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                            expected.At(x, y) = source.At(sx, sy);
                        else if (border == 0 && !high)
                            expected.At(x, y) = cRGBAPixel{};
                        else if (border == 2)
                            expected.At(x, y) = source.At((sx + w) % w, (sy + h) % h);
                        // Clamped reads past the right and bottom edges repeat the edge pixel.
                        else if (border == 1 && !high)
                            expected.At(x, y) = source.At(std::min(sx, w - 1), std::min(sy, h - 1));
                    }
                EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1));
            }
}

TEST(OpticFlow, FieldOneKeepsTheEvenRows) {
    cRGBABlock source(30, 21);
    nEngineTest::FillRandom(source, 103);
    const std::vector<cGridVector> grid = FlowGrid(3, 3, {1.5, 0.25});
    for (int32_t field : {1, 2}) {
        cRGBABlock full(30, 21), part(30, 21);
        const uint32_t sentinel = 0x0A0B0C0D;
        part.Fill(&sentinel);
        nRender8::RenderOpticFlow(grid.data(), 3, 3, &source, &full, 0, 1, 0, false);
        nRender8::RenderOpticFlow(grid.data(), 3, 3, &source, &part, field, 1, 0, false);
        for (int32_t y = 0; y < 21; ++y) {
            const bool written = field == 1 ? (y & 1) == 1 : (y & 1) == 0;
            if (written) {
                EXPECT_EQ(std::memcmp(&part.At(0, y), &full.At(0, y), 30 * 4), 0) << "row " << y;
            } else {
                EXPECT_EQ(part.At(9, y), ArgbPixel(sentinel)) << "row " << y;
            }
        }
    }
}

// A shift of -0.25 puts column 0's sample at 0.25, a quarter pixel past the left edge: the border mode decides.
TEST(OpticFlow, SamplePastTheLeftEdgeUsesTheBorderMode) {
    struct cCase {
        const char* name;
        int32_t border;
        uint32_t column0;
    };
    const cCase cases[] = {
        {"transparent outside: three quarters of the white edge", 0, 0xBFBFBFBF},
        {"clamped: the clamp kernel blends pixels 0 and 1 half and half", 1, 0xFFBFBFBF},
        {"tiled: a quarter of the black right edge", 2, 0xFFBFBFBF},
        {"other modes leave the pixel", 7, 0x11111111},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(8, 4);
        const uint32_t grey = 0xFF808080;
        source.Fill(&grey);
        for (int32_t y = 0; y < 4; ++y) {
            source.At(0, y) = ArgbPixel(0xFFFFFFFF);
            source.At(7, y) = ArgbPixel(0xFF000000);
        }
        cRGBABlock destination(8, 4);
        const uint32_t sentinel = 0x11111111;
        destination.Fill(&sentinel);
        const std::vector<cGridVector> grid = FlowGrid(2, 2, {-0.25, 0.0});
        nRender8::RenderOpticFlow(grid.data(), 2, 2, &source, &destination, 0, 1, c.border, false);
        cRGBABlock expected(1, 1);
        expected.At(0, 0) = ArgbPixel(c.column0);
        cRGBABlock actual(1, 1);
        actual.At(0, 0) = destination.At(0, 1);
        EXPECT_TRUE(nEngineTest::ImagesWithin(actual, expected, 1));
        // Column 1 reads inside the image whatever the mode: a quarter of white over grey.
        actual.At(0, 0) = destination.At(1, 1);
        expected.At(0, 0) = ArgbPixel(0xFF9F9F9F);
        EXPECT_TRUE(nEngineTest::ImagesWithin(actual, expected, 1));
    }
}

TEST(OpticFlow, FractionalShiftsMatchOpenCVRemap) {
    const int32_t w = 64, h = 48;
    struct cCase {
        int32_t border;
        int32_t openCVBorder;
    };
    const cCase cases[] = {{0, cv::BORDER_CONSTANT}, {1, cv::BORDER_REPLICATE}, {2, cv::BORDER_WRAP}};
    const cGridVector shifts[] = {{2.25, -1.5}, {-0.75, 3.125}, {10.5, 0.0}};
    for (const cCase& c : cases)
        for (const cGridVector& s : shifts) {
            SCOPED_TRACE("border " + std::to_string(c.border) + ", shift " + std::to_string(s.dx) + ", " +
                         std::to_string(s.dy));
            cRGBABlock source(w, h);
            nEngineTest::FillRandom(source, 104);
            cRGBABlock destination(w, h);
            const std::vector<cGridVector> grid = FlowGrid(5, 4, s);
            nRender8::RenderOpticFlow(grid.data(), 5, 4, &source, &destination, 0, 1, c.border, false);
            // OpenCV puts pixel centres on integers: the engine's position x + 0.5 + dx is x + dx there.
            cv::Mat mapX(h, w, CV_32F), mapY(h, w, CV_32F);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    mapX.at<float>(y, x) = float(x + s.dx);
                    mapY.at<float>(y, x) = float(y + s.dy);
                }
            cv::Mat in(h, w, CV_8UC4, source.Pixels()), out;
            cv::remap(in, out, mapX, mapY, cv::INTER_LINEAR, c.openCVBorder, cv::Scalar(0, 0, 0, 0));
            cRGBABlock expected(w, h);
            std::memcpy(expected.Pixels(), out.data, size_t(w) * h * 4);
            // Outside the image, a read less than half a pixel past the first column's or row's centre is raised
            // to blend pixels 0 and 1 half and half by the clamp kernel (its own rule): those pixels are not
            // OpenCV's replicated edge and are left out.
            if (c.border == 1)
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        if (x + s.dx < 0.5 || y + s.dy < 0.5)
                            expected.At(x, y) = destination.At(x, y);
            EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1));
        }
}

TEST(OpticFlow, SameBytesWithOneWorkerAndAll) {
    cRGBABlock source(90, 64);
    nEngineTest::FillRandom(source, 105);
    std::mt19937 random(23);
    std::vector<cGridVector> grid(6 * 5);
    for (cGridVector& v : grid)
        v = {double(random() % 300) / 10.0 - 15.0, double(random() % 300) / 10.0 - 15.0};
    for (bool high : {false, true}) {
        cRGBABlock serial(90, 64), parallel(90, 64);
        {
            nEngineTest::cWorkers one(1);
            nRender8::RenderOpticFlow(grid.data(), 6, 5, &source, &serial, 0, 1, 1, high);
        }
        {
            nEngineTest::cWorkers all(0);
            nRender8::RenderOpticFlow(grid.data(), 6, 5, &source, &parallel, 0, 1, 1, high);
        }
        EXPECT_TRUE(nEngineTest::ImagesWithin(parallel, serial, 0));
    }
}

} // namespace
