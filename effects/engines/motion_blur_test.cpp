// The vector motion blur engine: its edge cases (zero vectors, the sample cap, the grid's border, the grid's
// corners), the interpolation through the nodes, then constant fields against OpenCV: 12 nearest-point remap passes
// along the vector averaged, within one unit; every source kind against its line sampler read pixel by pixel, byte
// for byte; the field rows and the same bytes with one worker and with all.
#include "effects/engines/motion_blur.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "foundation/system_info.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace {

using nRender8::cGridVector;

std::vector<cGridVector> BlurGrid(int32_t cols, int32_t rows, cGridVector v) {
    return std::vector<cGridVector>(size_t(cols) * size_t(rows), v);
}

void BlurRun(const std::vector<cGridVector>& grid, int32_t cols, int32_t rows, const cRGBABlock& source,
             cRGBABlock& destination, int32_t field = 0, int32_t edge = 1) {
    nImage8::cPixelSourceRGBANearestPoint nearest(&source);
    nRender8::RenderVectorMotionBlur(grid.data(), cols, rows, &nearest, &destination, field, edge);
}

TEST(VectorMotionBlur, ZeroVectorsReproduceTheSource) {
    cRGBABlock source(37, 29);
    nEngineTest::FillRandom(source, 91);
    cRGBABlock destination(37, 29);
    BlurRun(BlurGrid(6, 5, {0.0, 0.0}), 6, 5, source, destination);
    EXPECT_TRUE(nEngineTest::ImagesWithin(destination, source, 0));
}

// One white column on black: with n samples spaced more than a pixel apart, at most one hits it, so the brightest
// result is 255 / n.
TEST(VectorMotionBlur, SampleCountFollowsTheLength) {
    struct cCase {
        const char* name;
        double length;
        int32_t samples;
    };
    const cCase cases[] = {
        {"length 30: capped at 12 samples", 30.0, 12},
        {"length 3.5: 4 samples", 3.5, 4},
        {"length 1.7: 2 samples", 1.7, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(80, 4);
        const uint32_t black = 0xFF000000;
        source.Fill(&black);
        for (int32_t y = 0; y < 4; ++y)
            source.At(40, y) = ArgbPixel(0xFFFFFFFF);
        cRGBABlock destination(80, 4);
        BlurRun(BlurGrid(4, 4, {c.length, 0.0}), 4, 4, source, destination);
        int32_t brightest = 0;
        for (int32_t x = 0; x < 80; ++x)
            brightest = std::max<int32_t>(brightest, destination.At(x, 2).b);
        EXPECT_EQ(brightest, 255 / c.samples);
    }
}

TEST(VectorMotionBlur, InterpolationAtTheGridBorder) {
    const int32_t cols = 8, rows = 8;
    const std::vector<cGridVector> constant = BlurGrid(cols, rows, {5.0, -2.0});
    cRGBABlock destination(70, 70);
    nImage8::cPixelSourceRGBANearestPoint nearest(&destination);
    struct cCase {
        const char* name;
        double gx, gy;
        int32_t edge;
        cGridVector expected;
    };
    const cCase cases[] = {
        {"inside, no mirroring needed", 3.5, 4.25, 0, {5.0, -2.0}},
        {"window crossing the left border, edge mode 0: zero", 0.5, 4.0, 0, {0.0, 0.0}},
        {"window crossing the bottom border, edge mode 2: zero", 4.0, 6.5, 2, {0.0, 0.0}},
        {"window crossing the left border, mirrored: the constant", 0.5, 4.0, 1, {5.0, -2.0}},
        {"corner, mirrored: the constant", 6.9, 0.1, 1, {5.0, -2.0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const nRender8::cMotionBlur engine(constant.data(), cols, rows, &nearest, &destination, 0, c.edge);
        const cGridVector v = engine.InterpolateVector(c.gx, c.gy);
        EXPECT_NEAR(v.dx, c.expected.dx, 1e-6);
        EXPECT_NEAR(v.dy, c.expected.dy, 1e-6);
    }

    // At every node, the border ones included, the interpolation gives the node's own vector.
    std::mt19937 random(5);
    std::vector<cGridVector> grid(size_t(cols) * rows);
    for (cGridVector& v : grid)
        v = {double(random() % 200) / 10.0 - 10.0, double(random() % 200) / 10.0 - 10.0};
    const nRender8::cMotionBlur engine(grid.data(), cols, rows, &nearest, &destination, 0, 1);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            const cGridVector v = engine.InterpolateVector(c, r);
            EXPECT_NEAR(v.dx, grid[size_t(r) * cols + c].dx, 1e-5) << "node " << c << ", " << r;
            EXPECT_NEAR(v.dy, grid[size_t(r) * cols + c].dy, 1e-5) << "node " << c << ", " << r;
        }
}

// The row form the engines run with gives the same bits as the interpolation at one point, inside the grid, across
// its borders and outside it, with and without mirroring.
TEST(VectorMotionBlur, RowInterpolationMatchesThePointForm) {
    nRender8::cGridKernel kernel;
    kernel.Build();
    std::mt19937 random(9);
    for (const auto& size : {std::pair<int32_t, int32_t>{7, 5}, {2, 2}, {12, 3}}) {
        std::vector<cGridVector> grid(size_t(size.first) * size.second);
        for (cGridVector& v : grid)
            v = {double(random() % 1000) / 7.0 - 70.0, double(random() % 1000) / 9.0 - 50.0};
        for (int32_t mirror : {0, 1}) {
            nRender8::cGridRowInterpolator row(kernel, grid.data(), size.first, size.second, mirror);
            for (double gy = -7.0; gy < size.second + 7.0; gy += 0.37) {
                row.SetRow(gy);
                for (double gx = -7.0; gx < size.first + 7.0; gx += 0.29) {
                    const cGridVector a = row.At(gx);
                    const cGridVector b =
                        nRender8::InterpolateGridVector(kernel, grid.data(), size.first, size.second, mirror, gx, gy);
                    ASSERT_EQ(a.dx, b.dx) << gx << ", " << gy << " mirror " << mirror;
                    ASSERT_EQ(a.dy, b.dy) << gx << ", " << gy << " mirror " << mirror;
                }
                // A whole row through taps made once: the same bits as one At per position.
                nRender8::cGridColumnTaps taps;
                taps.Build(kernel, size.first, mirror, 1.0 / 0.29, 101);
                // With the vector instructions and without.
                for (const bool vector : {true, false}) {
                    const bool before = nOS::UseSSE();
                    nOS::SetUseSSE(vector);
                    std::vector<double> dx(101), dy(101);
                    row.RowAt(taps, dx.data(), dy.data());
                    nOS::SetUseSSE(before);
                    for (int32_t k = 0; k < 101; ++k) {
                        const cGridVector a = row.At((k + 0.5) / (1.0 / 0.29));
                        ASSERT_EQ(dx[size_t(k)], a.dx) << k << ", " << gy << " mirror " << mirror << " " << vector;
                        ASSERT_EQ(dy[size_t(k)], a.dy) << k << ", " << gy << " mirror " << mirror << " " << vector;
                    }
                }
            }
        }
    }
}

// A 2 x 2 grid has its nodes on the image's corners: with motion only at the bottom-right node the bottom-right
// pixel is smeared and the top-left one keeps its colour.
TEST(VectorMotionBlur, TwoByTwoGridSpansTheImage) {
    cRGBABlock source(64, 48);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            source.At(x, y) = (x / 2) % 2 ? ArgbPixel(0xFFFFFFFF) : ArgbPixel(0xFF000000);
    std::vector<cGridVector> grid = BlurGrid(2, 2, {0.0, 0.0});
    grid[3] = {20.0, 0.0};
    cRGBABlock destination(64, 48);
    BlurRun(grid, 2, 2, source, destination);
    EXPECT_EQ(destination.At(0, 0), source.At(0, 0));
    EXPECT_NE(destination.At(60, 44), source.At(60, 44));
}

// The engine's samples along a constant vector as OpenCV remaps: pass i reads the source at c - v/2 + i v/(n-1)
// (nearest point, transparent outside); the passes' bytes averaged with integer division.
void BlurOpenCVReference(const cRGBABlock& source, cGridVector v, cRGBABlock& expected) {
    const int32_t w = source.Width(), h = source.Height();
    cv::Mat in(h, w, CV_8UC4, source.Pixels());
    const double length = std::sqrt(v.dx * v.dx + v.dy * v.dy);
    const int32_t n = std::min(12, int32_t(std::floor(length)) + 1);
    std::vector<cv::Mat> passes(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double t = n == 1 ? 0.5 : double(i) / (n - 1);
        cv::Mat mapX(h, w, CV_32F), mapY(h, w, CV_32F);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Pixel-centre position p reads pixel floor(p); OpenCV's nearest rounds, so it is given p - 0.5.
                mapX.at<float>(y, x) = float(std::floor(x + 0.5 - v.dx / 2 + t * v.dx));
                mapY.at<float>(y, x) = float(std::floor(y + 0.5 - v.dy / 2 + t * v.dy));
            }
        cv::remap(in, passes[size_t(i)], mapX, mapY, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int32_t sum[4] = {0, 0, 0, 0};
            for (const cv::Mat& pass : passes)
                for (int32_t c = 0; c < 4; ++c)
                    sum[c] += pass.at<cv::Vec4b>(y, x)[c];
            expected.At(x, y) = sum[3] == 0 ? cRGBAPixel{}
                                            : cRGBAPixel{uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n),
                                                         uint8_t(sum[3] / n)};
        }
}

TEST(VectorMotionBlur, ConstantFieldsMatchOpenCVRemapPasses) {
    const cGridVector vectors[] = {{13.3, 4.1}, {-2.7, 0.6}, {0.3, -7.45}, {25.1, -17.9}};
    for (const cGridVector& v : vectors) {
        SCOPED_TRACE("vector " + std::to_string(v.dx) + ", " + std::to_string(v.dy));
        cRGBABlock source(72, 54);
        nEngineTest::FillRandom(source, uint32_t(v.dx * 100));
        cRGBABlock destination(72, 54), expected(72, 54);
        BlurRun(BlurGrid(7, 5, v), 7, 5, source, destination);
        BlurOpenCVReference(source, v, expected);
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 1));
    }
}

// The engine's rule read one pixel at a time through the source's own line sampler: the average of each pixel's
// samples, transparent where their alpha sums to 0, the point read itself where the vector is about zero.
void BlurLineByLineReference(const std::vector<cGridVector>& grid, int32_t cols, int32_t rows,
                             nImage8::cPixelSourceRGBA* source, cRGBABlock& expected) {
    cRGBABlock scratch(8, 8);
    const nRender8::cMotionBlur vectors(grid.data(), cols, rows, source, &scratch, 0, 1);
    const double sx = double(expected.Width()) / (cols - 1);
    const double sy = double(expected.Height()) / (rows - 1);
    for (int32_t y = 0; y < expected.Height(); ++y)
        for (int32_t x = 0; x < expected.Width(); ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const cGridVector v = vectors.InterpolateVector(cx / sx, cy / sy);
            const double length2 = v.dx * v.dx + v.dy * v.dy;
            if (!(length2 >= 0.001)) {
                expected.At(x, y) = source->Sample(cx - v.dx / 2.0, cy - v.dy / 2.0);
                continue;
            }
            const int32_t n = std::min(12, int32_t(std::floor(std::sqrt(length2))) + 1);
            cRGBAPixel samples[12];
            source->SampleLine(samples, cx - v.dx / 2.0, cy - v.dy / 2.0, cx + v.dx / 2.0, cy + v.dy / 2.0, n);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int32_t i = 0; i < n; ++i) {
                sum[0] += samples[i].b;
                sum[1] += samples[i].g;
                sum[2] += samples[i].r;
                sum[3] += samples[i].a;
            }
            const uint32_t count = uint32_t(n);
            expected.At(x, y) = sum[3] == 0 ? cRGBAPixel{}
                                            : cRGBAPixel{uint8_t(sum[0] / count), uint8_t(sum[1] / count),
                                                         uint8_t(sum[2] / count), uint8_t(sum[3] / count)};
        }
}

// Random images (with transparent and half-transparent pixels) under random grids whose vectors run from about zero
// to past the cap and out of the image: every source kind gives the bytes of its line sampler averaged one pixel at a
// time, the bilinear source's batched reads included, with and without the processor's vector paths.
TEST(VectorMotionBlur, SameBytesAsTheLineSamplerPixelByPixel) {
    std::mt19937 random(4242);
    for (int32_t round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t width = 61 + round * 37, height = 43 + round * 11;
        cRGBABlock source(width, height);
        nEngineTest::FillRandom(source, uint32_t(500 + round));
        const int32_t cols = 4 + round, rows = 3 + round;
        std::vector<cGridVector> grid(size_t(cols) * size_t(rows));
        for (cGridVector& v : grid) {
            const uint32_t kind = random() % 4;
            const double scale = kind == 0 ? 0.02 : kind == 1 ? 3.0 : kind == 2 ? 12.0 : 45.0;
            v = {(double(random() % 2001) / 1000.0 - 1.0) * scale, (double(random() % 2001) / 1000.0 - 1.0) * scale};
        }
        nImage8::cPixelSourceRGBABilinear bilinear(&source);
        nImage8::cPixelSourceRGBANearestPoint nearest(&source);
        nImage8::cPixelSourceRGBAMipMapMirror mipmap(&source);
        const std::pair<const char*, nImage8::cPixelSourceRGBA*> sources[] = {
            {"bilinear", &bilinear}, {"nearest", &nearest}, {"mip-map mirror", &mipmap}};
        for (const bool vectorPaths : {true, false}) {
            nOS::SetUseSSE(vectorPaths);
            for (const auto& [name, pixels] : sources) {
                SCOPED_TRACE(std::string(name) + (vectorPaths ? ", vector paths" : ", plain paths"));
                cRGBABlock destination(width, height), expected(width, height);
                nRender8::RenderVectorMotionBlur(grid.data(), cols, rows, pixels, &destination, 0, 1);
                BlurLineByLineReference(grid, cols, rows, pixels, expected);
                EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 0));
            }
        }
        nOS::SetUseSSE(true);
    }
}

TEST(VectorMotionBlur, FieldRowsAndWorkers) {
    cRGBABlock source(96, 70);
    nEngineTest::FillRandom(source, 93);
    std::mt19937 random(17);
    std::vector<cGridVector> grid(5 * 4);
    for (cGridVector& v : grid)
        v = {double(random() % 400) / 10.0 - 20.0, double(random() % 400) / 10.0 - 20.0};
    nImage8::cPixelSourceRGBAMipMapMirror mipmap(&source);
    cRGBABlock serial(96, 70), parallel(96, 70);
    {
        nEngineTest::cWorkers one(1);
        nRender8::RenderVectorMotionBlur(grid.data(), 5, 4, &mipmap, &serial, 0, 1);
    }
    {
        nEngineTest::cWorkers all(0);
        nRender8::RenderVectorMotionBlur(grid.data(), 5, 4, &mipmap, &parallel, 0, 1);
    }
    EXPECT_TRUE(nEngineTest::ImagesWithin(parallel, serial, 0));

    for (int32_t field : {1, 2}) {
        cRGBABlock fieldOnly(96, 70);
        const uint32_t sentinel = 0x01020304;
        fieldOnly.Fill(&sentinel);
        nRender8::RenderVectorMotionBlur(grid.data(), 5, 4, &mipmap, &fieldOnly, field, 1);
        for (int32_t y = 0; y < 70; ++y) {
            const bool written = field == 1 ? (y & 1) == 1 : (y & 1) == 0;
            EXPECT_EQ(std::memcmp(&fieldOnly.At(0, y), &serial.At(0, y), 96 * 4) == 0, written) << "row " << y;
            if (!written) {
                EXPECT_EQ(fieldOnly.At(50, y), ArgbPixel(sentinel)) << "row " << y;
            }
        }
    }
}

} // namespace
