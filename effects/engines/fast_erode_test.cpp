// The fast erosion engine: its edge cases, the brush against an ellipse measured by dense point sampling, then
// binary images against OpenCV's erode (fully eroded where a transparent pixel lies under a full brush weight, kept
// where none lies under any weight), soft shapes against the rule read pixel by pixel, Escape stopping the rows,
// and the same bytes with one worker and with all.
#include "effects/engines/fast_erode.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/engines/internal/engine_test_support.h"
#include "effects/filters/stack_neighbours.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// Escape reads as held once the given number of rows has asked (the keyboard is the one thing stood in for).
class cErodeEscapeHooks : public nFilterStackNeighbours::cStackHooks {
public:
    explicit cErodeEscapeHooks(int32_t rowsBeforeEscape) : mLeft(rowsBeforeEscape) {
        nFilterStackNeighbours::InstallHooks(this);
    }
    ~cErodeEscapeHooks() override { nFilterStackNeighbours::InstallHooks(nullptr); }
    bool IsUserBreak() override { return mLeft.fetch_sub(1) <= 0; }

private:
    std::atomic<int32_t> mLeft;
};

TEST(FastErode, EdgeCases) {
    struct cCase {
        const char* name;
        uint32_t centre;     // the pixel under test
        uint32_t neighbour;  // its right-hand neighbour
        double rx, ry;
        uint32_t expected;
    };
    const cCase cases[] = {
        {"radii 0: opaque is copied", 0xFF102030, 0x00000000, 0, 0, 0xFF102030},
        {"radii 0: partly transparent becomes opaque, colour x 255 / alpha", 0x80102030, 0x00000000, 0, 0,
         0xFF1F3F5F},
        {"radii 0: transparent stays 0", 0x00000000, 0xFFFFFFFF, 0, 0, 0x00000000},
        {"a transparent neighbour under a full weight clears the pixel", 0xFF102030, 0x00000000, 2, 2, 0x00000000},
        {"a half transparent neighbour halves it", 0xFF804020, 0x80404040, 2, 2, 0x80402010},
        {"an opaque neighbour keeps it", 0xC0402010, 0xFFFFFFFF, 1, 1, 0xC0402010},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock source(9, 9);
        const uint32_t opaque = 0xFF404040;
        source.Fill(&opaque);
        source.At(4, 4) = ArgbPixel(c.centre);
        source.At(5, 4) = ArgbPixel(c.neighbour);
        cRGBABlock destination(9, 9);
        nRender8::RenderFastErode(&destination, &source, c.rx, c.ry);
        EXPECT_EQ(nEngineTest::Describe(destination.At(4, 4)), nEngineTest::Describe(ArgbPixel(c.expected)));
    }
}

TEST(FastErode, OpaqueImageStaysOpaqueAtItsBorders) {
    cRGBABlock source(23, 17);
    nEngineTest::FillRandom(source, 61, true);
    for (double r : {0.0, 1.5, 4.0, 30.0}) {
        cRGBABlock destination(23, 17);
        nRender8::RenderFastErode(&destination, &source, r, r * 0.5);
        EXPECT_TRUE(nEngineTest::ImagesWithin(destination, source, 0)) << "radius " << r;
    }
}

// The share of each brush pixel inside the ellipse, from 64 x 64 points per pixel.
TEST(FastErode, BrushFollowsTheEllipse) {
    const double radii[][2] = {{0.0, 0.0}, {2.0, 2.0}, {5.5, 3.0}, {1.0, 7.25}, {-3.0, 2.0}};
    for (const auto& r : radii) {
        SCOPED_TRACE("radii " + std::to_string(r[0]) + ", " + std::to_string(r[1]));
        int32_t w = 0, h = 0;
        std::vector<uint8_t> weights;
        ASSERT_TRUE(nRender8::cMorphoFastErode::BuildBrush(r[0], r[1], w, h, weights));
        ASSERT_EQ(w, 2 * int32_t(std::ceil(std::fabs(r[0]))) + 1);
        ASSERT_EQ(h, 2 * int32_t(std::ceil(std::fabs(r[1]))) + 1);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                int32_t inside = 0;
                for (int32_t j = 0; j < 64; ++j)
                    for (int32_t i = 0; i < 64; ++i) {
                        const double px = x + (i + 0.5) / 64.0 - w / 2.0;
                        const double py = y + (j + 0.5) / 64.0 - h / 2.0;
                        if (r[0] != 0.0 && r[1] != 0.0 &&
                            (px * px) / (r[0] * r[0]) + (py * py) / (r[1] * r[1]) <= 1.0)
                            ++inside;
                    }
                EXPECT_NEAR(weights[size_t(y) * w + x], inside * 255.0 / 4096.0, 10.0) << "at " << x << ", " << y;
            }
    }
}

TEST(FastErode, BinaryShapesMatchOpenCVErode) {
    const double radii[][2] = {{1.0, 1.0}, {2.5, 1.5}, {4.0, 6.0}};
    for (const auto& r : radii) {
        SCOPED_TRACE("radii " + std::to_string(r[0]) + ", " + std::to_string(r[1]));
        const int32_t W = 70, H = 50;
        cRGBABlock source(W, H);
        cv::Mat alpha(H, W, CV_8U);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const bool on = ((x / 7) * 3 + (y / 5) * 5 + (x * y) % 13) % 4 != 0;
                source.At(x, y) = on ? ArgbPixel(0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y * 4)) : cRGBAPixel{};
                alpha.at<uint8_t>(y, x) = on ? 255 : 0;
            }
        cRGBABlock destination(W, H);
        nRender8::RenderFastErode(&destination, &source, r[0], r[1]);

        int32_t bw = 0, bh = 0;
        std::vector<uint8_t> weights;
        ASSERT_TRUE(nRender8::cMorphoFastErode::BuildBrush(r[0], r[1], bw, bh, weights));
        cv::Mat full(bh, bw, CV_8U), any(bh, bw, CV_8U);
        for (int32_t y = 0; y < bh; ++y)
            for (int32_t x = 0; x < bw; ++x) {
                full.at<uint8_t>(y, x) = weights[size_t(y) * bw + x] == 255;
                any.at<uint8_t>(y, x) = weights[size_t(y) * bw + x] > 1;
            }
        // Outside the image never erodes: the border reads as opaque.
        cv::Mat clearedWhere, keptWhere;
        cv::erode(alpha, clearedWhere, full, cv::Point(bw / 2, bh / 2), 1, cv::BORDER_CONSTANT, cv::Scalar(255));
        cv::erode(alpha, keptWhere, any, cv::Point(bw / 2, bh / 2), 1, cv::BORDER_CONSTANT, cv::Scalar(255));
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const uint8_t a = destination.At(x, y).a;
                if (clearedWhere.at<uint8_t>(y, x) == 0) {
                    ASSERT_EQ(a, 0) << "at " << x << ", " << y;
                }
                if (keptWhere.at<uint8_t>(y, x) == 255) {
                    ASSERT_EQ(destination.At(x, y), source.At(x, y)) << "at " << x << ", " << y;
                } else {
                    ASSERT_LT(a, 255) << "at " << x << ", " << y;
                }
            }
    }
}

TEST(FastErode, EscapeLeavesTheRemainingRowsUnwritten) {
    cRGBABlock source(20, 12);
    nEngineTest::FillRandom(source, 71);
    cRGBABlock destination(20, 12);
    const uint32_t sentinel = 0x11223344;
    destination.Fill(&sentinel);
    {
        nEngineTest::cWorkers one(1);
        cErodeEscapeHooks escape(5);
        nRender8::RenderFastErode(&destination, &source, 1.0, 1.0);
    }
    for (int32_t y = 0; y < 12; ++y)
        EXPECT_EQ(destination.At(7, y) == ArgbPixel(sentinel), y >= 5) << "row " << y;
}

// The erosion read pixel by pixel from the brush: the largest weight x transparency under the brush (weights above 1,
// outside the image opaque), the colour rescaled to the new alpha.
void ErodeReference(const cRGBABlock& source, double rx, double ry, cRGBABlock& expected) {
    int32_t bw = 0, bh = 0;
    std::vector<uint8_t> weights;
    ASSERT_TRUE(nRender8::cMorphoFastErode::BuildBrush(rx, ry, bw, bh, weights));
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x) {
            int32_t m = 0;
            for (int32_t j = 0; j < bh; ++j)
                for (int32_t i = 0; i < bw; ++i) {
                    const int32_t sx = x - bw / 2 + i, sy = y - bh / 2 + j;
                    const int32_t w = weights[size_t(j) * bw + i];
                    if (w > 1 && sx >= 0 && sy >= 0 && sx < source.Width() && sy < source.Height())
                        m = std::max(m, w * (255 - source.At(sx, sy).a));
                }
            const int32_t a = 255 - m / 255;
            const cRGBAPixel s = source.At(x, y);
            const uint32_t A = s.a;
            if (a == 0 || (s.a == 0 && s.r == 0 && s.g == 0 && s.b == 0))
                expected.At(x, y) = cRGBAPixel{};
            else if (a == s.a)
                expected.At(x, y) = s;
            else
                expected.At(x, y) = A == 0 ? cRGBAPixel{}
                                           : cRGBAPixel{uint8_t(s.b * uint32_t(a) / A), uint8_t(s.g * uint32_t(a) / A),
                                                        uint8_t(s.r * uint32_t(a) / A), uint8_t(a)};
        }
}

// Soft shapes (every alpha, transparent runs, opaque runs wider than a block of columns, a few colours above their
// alpha) under round, wide, tall, fractional and empty brushes: the bytes of the rule read pixel by pixel, in either
// processor mode.
TEST(FastErode, SoftShapesMatchThePixelByPixelRule) {
    const double radii[][2] = {{1.0, 1.0}, {2.0, 2.0}, {2.5, 1.5}, {0.6, 3.2}, {6.0, 6.0}, {9.0, 2.0}, {0.0, 0.0}};
    const int32_t W = 83, H = 61;
    cRGBABlock source(W, H);
    nEngineTest::FillRandom(source, 404);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            if ((x / 19 + y / 13) % 3 == 0)
                source.At(x, y) = ArgbPixel(0xFF000000u | uint32_t(x * 3) << 8 | uint32_t(y));
            else if ((x / 23 + y / 17) % 4 == 1)
                source.At(x, y) = cRGBAPixel{};
            else if ((x * 7 + y * 3) % 29 == 0)
                source.At(x, y) = cRGBAPixel{uint8_t(200 + x % 50), uint8_t(y * 4), 255, uint8_t(1 + (x * y) % 150)};
    for (const bool vectorPaths : {true, false}) {
        nOS::SetUseSSE(vectorPaths);
        for (const auto& r : radii) {
            SCOPED_TRACE("radii " + std::to_string(r[0]) + ", " + std::to_string(r[1]) +
                         (vectorPaths ? ", vector paths" : ", plain paths"));
            cRGBABlock destination(W, H), expected(W, H);
            nRender8::RenderFastErode(&destination, &source, r[0], r[1]);
            ErodeReference(source, r[0], r[1], expected);
            EXPECT_TRUE(nEngineTest::ImagesWithin(destination, expected, 0));
        }
    }
    nOS::SetUseSSE(true);
}

// One translucent pixel in an opaque image, at every column in turn (both sides of every block of columns, the image's
// edges): the pixels it erodes are those of the rule, so no block within the brush's reach of it is passed over.
TEST(FastErode, ALoneTranslucentPixelErodesItsWholeReach) {
    const int32_t W = 75, H = 5;
    const double radii[][2] = {{1.0, 1.0}, {2.5, 1.5}, {9.0, 2.0}};
    for (const bool vectorPaths : {true, false}) {
        nOS::SetUseSSE(vectorPaths);
        for (const auto& r : radii)
            for (int32_t x = 0; x < W; ++x) {
                SCOPED_TRACE("radii " + std::to_string(r[0]) + ", column " + std::to_string(x) +
                             (vectorPaths ? ", vector paths" : ", plain paths"));
                cRGBABlock source(W, H);
                const uint32_t opaque = 0xFF404040;
                source.Fill(&opaque);
                source.At(x, 2) = ArgbPixel(0x80202020);
                cRGBABlock destination(W, H), expected(W, H);
                nRender8::RenderFastErode(&destination, &source, r[0], r[1]);
                ErodeReference(source, r[0], r[1], expected);
                ASSERT_TRUE(nEngineTest::ImagesWithin(destination, expected, 0));
            }
    }
    nOS::SetUseSSE(true);
}

TEST(FastErode, SameBytesWithOneWorkerAndAll) {
    cRGBABlock source(120, 90);
    nEngineTest::FillRandom(source, 81);
    cRGBABlock serial(120, 90), parallel(120, 90);
    {
        nEngineTest::cWorkers one(1);
        nRender8::RenderFastErode(&serial, &source, 3.5, 2.0);
    }
    {
        nEngineTest::cWorkers all(0);
        nRender8::RenderFastErode(&parallel, &source, 3.5, 2.0);
    }
    EXPECT_TRUE(nEngineTest::ImagesWithin(parallel, serial, 0));
}

} // namespace
