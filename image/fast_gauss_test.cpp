#include "image/fast_gauss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/pixel_test_support.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

using nImage8::cFastGauss2;
using nImage8::cFastGaussMask;

namespace {

constexpr int32_t kFastGaussZero = cFastGauss2::kBorderZero;
constexpr int32_t kExtend = cFastGauss2::kBorderExtend;
constexpr int32_t kWrap = cFastGauss2::kBorderWrap;

uint32_t Word(const cRGBAPixel& p) {
    uint32_t w;
    std::memcpy(&w, &p, 4);
    return w;
}

cRGBAPixel GreyOfAlpha(int32_t v) {
    return {uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v)};
}

std::vector<cRGBAPixel> Pixels(const cRGBABlock& image) {
    return std::vector<cRGBAPixel>(image.mPixels, image.mPixels + int64_t(image.mWidth) * image.mHeight);
}

void SetPixels(cRGBABlock& image, const std::vector<cRGBAPixel>& pixels) {
    std::copy(pixels.begin(), pixels.end(), image.mPixels);
}

// Index of a tap at position p of a line of the given length, or -1 when it adds nothing.
int32_t Resolve(int32_t p, int32_t length, int32_t mode) {
    if (p >= 0 && p < length) {
        return p;
    }
    if (mode == kExtend) {
        return p < 0 ? 0 : length - 1;
    }
    if (mode == kWrap) {
        return p < 0 ? p + length : p - length;
    }
    return -1;
}

// A line filtered the straightforward way, tap by tap with the index resolved each time: the plain routine's
// truncation, or the vector twin's arithmetic (weights / 256, rounding to nearest).
std::vector<uint32_t> ReferenceLine(const std::vector<uint32_t>& line, const uint16_t* w, int32_t taps, int32_t total,
                                    int32_t mode, bool confine, bool rowPass, bool vector) {
    const int32_t length = int32_t(line.size());
    std::vector<uint32_t> out(line.size());
    for (int32_t x = 0; x < length; ++x) {
        int64_t s[4] = {};
        int64_t weights = 256;
        auto add = [&](uint32_t q, int64_t weight) {
            for (int32_t c = 0; c < 4; ++c) {
                s[c] += weight * ((q >> (8 * c)) & 0xFF);
            }
        };
        add(line[size_t(x)], 256);
        if (confine && line[size_t(x)] == 0) {
            out[size_t(x)] = 0;
            continue;
        }
        for (int32_t side : {-1, 1}) {
            for (int32_t i = 1; i < taps; ++i) {
                const int32_t at = Resolve(x + side * i, length, mode);
                if (at < 0) {
                    if (confine) {
                        break;
                    }
                    continue;
                }
                const uint32_t q = line[size_t(at)];
                if (confine && q == 0) {
                    break;
                }
                add(q, w[i]);
                weights += w[i];
            }
        }
        uint32_t result = 0;
        for (int32_t c = 0; c < 4; ++c) {
            int32_t value;
            if (vector) {
                const float sum = float(s[c]) / 256.0f;
                const float scaled = confine ? sum * (1.0f / (float(weights) / 256.0f)) : sum * (256.0f / float(total));
                value = std::clamp(int32_t(std::nearbyint(scaled)), 0, 255);
            } else if (!confine) {
                value = int32_t(float(s[c]) * (1.0f / float(total)));
            } else if (rowPass) {
                value = int32_t(float(s[c]) / float(weights));
            } else {
                value = int32_t(float(s[c]) * (1.0f / float(weights)));
            }
            result |= uint32_t(value) << (8 * c);
        }
        out[size_t(x)] = result;
    }
    return out;
}

// Both passes of the reference on a copy of the pixels, with the tables the blur object built.
std::vector<cRGBAPixel> ReferenceBlur(std::vector<cRGBAPixel> pixels, int32_t width, int32_t height,
                                      const cFastGauss2& blur, bool vector) {
    if (blur.mRadiusX > 0.0) {
        for (int32_t y = 0; y < height; ++y) {
            std::vector<uint32_t> line(static_cast<size_t>(width));
            for (int32_t x = 0; x < width; ++x) {
                line[size_t(x)] = Word(pixels[size_t(y * width + x)]);
            }
            line = ReferenceLine(line, blur.mRowWeights, blur.mRowTaps, blur.mRowTotal, blur.mBorderMode,
                                 blur.mConfine != 0, true, vector);
            std::memcpy(&pixels[size_t(y * width)], line.data(), size_t(width) * 4);
        }
    }
    if (blur.mRadiusY > 0.0) {
        for (int32_t x = 0; x < width; ++x) {
            std::vector<uint32_t> line(static_cast<size_t>(height));
            for (int32_t y = 0; y < height; ++y) {
                line[size_t(y)] = Word(pixels[size_t(y * width + x)]);
            }
            line = ReferenceLine(line, blur.mColumnWeights, blur.mColumnTaps, blur.mColumnTotal, blur.mBorderMode,
                                 blur.mConfine != 0, false, vector);
            for (int32_t y = 0; y < height; ++y) {
                std::memcpy(&pixels[size_t(y * width + x)], &line[size_t(y)], 4);
            }
        }
    }
    return pixels;
}

// Runs the blur on a copy of pixels with the chosen twin; returns the result, the object's tables in *tables.
std::vector<cRGBAPixel> RunBlur(const std::vector<cRGBAPixel>& pixels, int32_t width, int32_t height, double rx,
                                double ry, int32_t mode, bool confine, bool vector,
                                std::vector<cRGBAPixel>* reference = nullptr) {
    cSwitchGuard guard;
    nOS::SetUseSSE(vector);
    cRGBABlock image(width, height);
    SetPixels(image, pixels);
    cFastGauss2 blur(&image, rx, ry, mode, confine);
    if (reference) {
        *reference = ReferenceBlur(pixels, width, height, blur, vector);
    }
    return Pixels(image);
}

// Runs the worker pool's jobs on the calling thread alone, so that one job covers a whole pass.
struct cOneThread {
    cOneThread() { nOS::SetProcessorOverride(1); }
    ~cOneThread() { nOS::SetProcessorOverride(0); }
    cOneThread(const cOneThread&) = delete;
    cOneThread& operator=(const cOneThread&) = delete;
};

// The largest difference of one channel between two images.
int32_t LargestDifference(const std::vector<cRGBAPixel>& a, const std::vector<cRGBAPixel>& b) {
    int32_t largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        largest = std::max({largest, std::abs(a[i].b - b[i].b), std::abs(a[i].g - b[i].g), std::abs(a[i].r - b[i].r),
                            std::abs(a[i].a - b[i].a)});
    }
    return largest;
}

std::string Describe(const std::vector<cRGBAPixel>& pixels) {
    std::string text;
    for (const cRGBAPixel& p : pixels) {
        text += std::to_string(p.b) + "/" + std::to_string(p.g) + "/" + std::to_string(p.r) + "/" +
                std::to_string(p.a) + " ";
    }
    return text;
}

TEST(FastGauss, WeightTablesOfBothPasses) {
    struct tCase {
        double radius;
        std::vector<uint16_t> weights;
        int32_t total;
    };
    const std::vector<tCase> cases = {
        {0.5, {256}, 256},
        {1.0, {256, 2}, 260},
        {1.5, {256, 29}, 314},
        {1.6, {256, 38}, 332},
        {2.0, {256, 76, 2}, 412},
        {3.0, {256, 149, 29, 2}, 616},
        {5.0, {256, 210, 117, 44, 11, 2}, 1024},
        {10.0, {256, 243, 210, 165, 117, 76, 44, 23, 11, 5, 2}, 2048},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.radius);
        cRGBABlock image(24, 24);
        // Different radii for the two passes, so that a mix-up of the tables shows.
        cFastGauss2 blur(&image, c.radius, c.radius + 1.0, kExtend, false);
        ASSERT_EQ(blur.mRowTaps, int32_t(c.weights.size()));
        EXPECT_EQ(std::vector<uint16_t>(blur.mRowWeights, blur.mRowWeights + blur.mRowTaps), c.weights);
        EXPECT_EQ(blur.mRowTotal, c.total);
        EXPECT_EQ(blur.mColumnTaps, int32_t(c.weights.size()) + 1);
        EXPECT_EQ(blur.mPass, 1);

        cMask16Block mask(24, 24, 1);
        cFastGaussMask maskBlur(&mask, c.radius + 1.0, c.radius, kFastGaussZero);
        ASSERT_EQ(maskBlur.mColumnTaps, int32_t(c.weights.size()));
        EXPECT_EQ(std::vector<uint16_t>(maskBlur.mColumnWeights, maskBlur.mColumnWeights + maskBlur.mColumnTaps),
                  c.weights);
        EXPECT_EQ(maskBlur.mColumnTotal, c.total);
    }
}

// Radii are clamped to the size - 2; a radius that ends at 0 or below (or is not a number) skips its pass and leaves
// the image as it was, with either twin.
TEST(FastGauss, RadiusClampingAndSkippedPasses) {
    struct tCase {
        int32_t width;
        int32_t height;
        double rx;
        double ry;
        double clampedX;
        double clampedY;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<tCase> cases = {
        {10, 5, 20.0, 20.0, 8.0, 3.0}, {10, 5, 1e300, inf, 8.0, 3.0}, {10, 5, 2.5, 1.25, 2.5, 1.25},
        {1, 1, 5.0, 5.0, 0.0, 0.0},    {2, 2, 5.0, 5.0, 0.0, 0.0},    {2, 9, 5.0, 5.0, 0.0, 5.0},
        {9, 9, -3.0, -0.5, 0.0, 0.0},  {9, 9, nan, -inf, 0.0, 0.0},   {9, 9, 0.0, 0.0, 0.0, 0.0},
        {9, 9, 0.9, 0.5, 0.9, 0.5},
    };
    std::mt19937 random(7);
    for (const tCase& c : cases) {
        for (bool vector : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.width << "x" << c.height << " r " << c.rx << "," << c.ry << " vector " << vector);
            const std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, c.width * c.height);
            cSwitchGuard guard;
            nOS::SetUseSSE(vector);
            cRGBABlock image(c.width, c.height);
            SetPixels(image, pixels);
            cFastGauss2 blur(&image, c.rx, c.ry, kExtend, false);
            EXPECT_EQ(blur.mRadiusX, c.clampedX);
            EXPECT_EQ(blur.mRadiusY, c.clampedY);
            if (c.clampedX < 1.0 && c.clampedY < 1.0) {
                EXPECT_EQ(Pixels(image), pixels);
            }

            cMask16Block mask(c.width, c.height, 1);
            cFastGaussMask maskBlur(&mask, c.rx, c.ry, kExtend);
            EXPECT_EQ(maskBlur.mRadiusX, c.clampedX);
            EXPECT_EQ(maskBlur.mRadiusY, c.clampedY);
        }
    }
}

// Null and empty images are ignored.
TEST(FastGauss, NullAndEmptyImages) {
    cFastGauss2 none(nullptr, 3.0, 3.0, kExtend, true);
    EXPECT_EQ(none.mRowTaps, 0);
    cRGBABlock empty(0, 0);
    cFastGauss2 emptyBlur(&empty, 3.0, 3.0, kWrap, false);
    EXPECT_EQ(emptyBlur.mRowTaps, 0);
    cFastGaussMask noMask(nullptr, 3.0, 3.0, kFastGaussZero);
    cFastGaussMask noMaskRect(nullptr, 3.0, 3.0, 0, 0, 5, 5, kFastGaussZero);
    EXPECT_EQ(noMaskRect.mRowTaps, 0);
}

// One line of grey pixels blurred along a row (height 1) and along a column (width 1), with hand-computed results
// for the plain routines (truncated) and the vector twin (rounded).
TEST(FastGauss, BorderModesOnKnownLines) {
    struct tCase {
        const char* name;
        double radius;
        int32_t mode;
        bool confine;
        std::vector<int32_t> line;
        std::vector<int32_t> plain;
        std::vector<int32_t> vector;
    };
    // Radius 1.6: weights 256, 38, total 332. Radius 3: 256, 149, 29, 2, total 616.
    const std::vector<tCase> cases = {
        {"spike", 1.6, kFastGaussZero, false, {0, 0, 255, 0, 0}, {0, 29, 196, 29, 0}, {0, 29, 197, 29, 0}},
        // 256 x 100 / 332 = 77.1; with the edge repeated (256 + 38) x 100 / 332 = 88.55; wrapped, the last pixel
        // takes 38 x 100 / 332 = 11.4 from the first.
        {"zero edge", 1.6, kFastGaussZero, false, {100, 0, 0, 0, 0}, {77, 11, 0, 0, 0}, {77, 11, 0, 0, 0}},
        {"extend edge", 1.6, kExtend, false, {100, 0, 0, 0, 0}, {88, 11, 0, 0, 0}, {89, 11, 0, 0, 0}},
        {"wrap edge", 1.6, kWrap, false, {100, 0, 0, 0, 0}, {77, 11, 0, 0, 11}, {77, 11, 0, 0, 11}},
        // Radius 3 on five pixels: every tap of the last pixel's right side wraps to the start.
        {"wrap far", 3.0, kWrap, false, {0, 0, 0, 0, 200}, {48, 10, 10, 48, 83}, {48, 10, 10, 48, 83}},
        {"extend far", 3.0, kExtend, false, {0, 0, 0, 0, 200}, {0, 0, 10, 58, 141}, {0, 1, 10, 58, 142}},
        // Confined: islands are blurred apart and divided by the weights used (256 + 38 = 294 inside a run).
        {"islands",
         1.6,
         kFastGaussZero,
         true,
         {0, 200, 100, 0, 50, 50, 0},
         {0, 187, 112, 0, 50, 50, 0},
         {0, 187, 113, 0, 50, 50, 0}},
        // At the edge the repeated first pixel counts, the wrapped last one counts unless it is transparent.
        {"confined extend", 1.6, kExtend, true, {200, 10, 0, 0, 90}, {178, 34, 0, 0, 90}, {178, 35, 0, 0, 90}},
        {"confined zero", 1.6, kFastGaussZero, true, {200, 10, 0, 0, 90}, {175, 34, 0, 0, 90}, {175, 35, 0, 0, 90}},
        {"confined wrap", 1.6, kWrap, true, {200, 10, 0, 0, 90}, {165, 34, 0, 0, 104}, {166, 35, 0, 0, 104}},
    };
    for (const tCase& c : cases) {
        for (bool vector : {false, true}) {
            for (bool column : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << (vector ? " vector" : " plain") << (column ? " column" : " row"));
                const int32_t n = int32_t(c.line.size());
                std::vector<cRGBAPixel> pixels;
                for (int32_t v : c.line) {
                    pixels.push_back(GreyOfAlpha(v));
                }
                const std::vector<cRGBAPixel> out =
                    column ? RunBlur(pixels, 1, n, 0.0, c.radius, c.mode, c.confine, vector)
                           : RunBlur(pixels, n, 1, c.radius, 0.0, c.mode, c.confine, vector);
                std::vector<cRGBAPixel> expected;
                for (int32_t v : vector ? c.vector : c.plain) {
                    expected.push_back(GreyOfAlpha(v));
                }
                EXPECT_EQ(out, expected) << Describe(out);
            }
        }
    }
}

// A uniform image stays uniform with the vector twin in modes 1 and 2; the plain routines lose one unit to the
// single-precision reciprocal of the total (radius 1.6: 1, 2, 4, 255 become 0, 1, 3, 254).
TEST(FastGauss, UniformImagesPerTwin) {
    struct tCase {
        int32_t value;
        int32_t plain;
    };
    const std::vector<tCase> cases = {{1, 0}, {2, 1}, {4, 3}, {255, 254}, {0, 0}};
    for (const tCase& c : cases) {
        for (int32_t mode : {kExtend, kWrap}) {
            for (bool column : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.value << " mode " << mode << " column " << column);
                const std::vector<cRGBAPixel> pixels(19 * 13, GreyOfAlpha(c.value));
                const double rx = column ? 0.0 : 1.6;
                const double ry = column ? 1.6 : 0.0;
                EXPECT_EQ(RunBlur(pixels, 19, 13, rx, ry, mode, false, false),
                          std::vector<cRGBAPixel>(pixels.size(), GreyOfAlpha(c.plain)));
                EXPECT_EQ(RunBlur(pixels, 19, 13, rx, ry, mode, false, true), pixels);
                // Confined, the uniform run is divided by the weights used: nothing is lost with either twin.
                EXPECT_EQ(RunBlur(pixels, 19, 13, rx, ry, mode, true, true), pixels);
            }
        }
    }
    // Mode 0 fades the border: the first pixel of a long row keeps (256 + 38) / 332 of its value.
    const std::vector<cRGBAPixel> row(40, GreyOfAlpha(255));
    const std::vector<cRGBAPixel> out = RunBlur(row, 40, 1, 1.6, 0.0, kFastGaussZero, false, true);
    EXPECT_EQ(out[0], GreyOfAlpha(226));
    EXPECT_EQ(out[39], GreyOfAlpha(226));
    EXPECT_EQ(out[20], GreyOfAlpha(255));
}

// Random premultiplied images of a size that splits into several bands and partial strips: both twins match the
// tap-by-tap reference exactly in every mode, with and without confining, and differ from each other by at most
// one per pass.
TEST(FastGauss, TwinsMatchReferenceOnRandomImages) {
    struct tCase {
        int32_t width;
        int32_t height;
        double rx;
        double ry;
    };
    const std::vector<tCase> cases = {
        {83, 41, 1.5, 1.5}, {83, 41, 3.7, 0.0}, {83, 41, 0.0, 6.2}, {37, 29, 10.0, 2.0},
        {5, 70, 3.0, 30.0}, {64, 3, 62.0, 1.0}, {3, 3, 1.0, 1.0},   {31, 17, 1e9, 1e9},
    };
    std::mt19937 random(1234);
    for (const tCase& c : cases) {
        const std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, c.width * c.height);
        for (int32_t mode : {kFastGaussZero, kExtend, kWrap}) {
            for (bool confine : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r " << c.rx << "," << c.ry
                                                << " mode " << mode << " confine " << confine);
                std::vector<cRGBAPixel> plainReference, vectorReference;
                const std::vector<cRGBAPixel> plain =
                    RunBlur(pixels, c.width, c.height, c.rx, c.ry, mode, confine, false, &plainReference);
                const std::vector<cRGBAPixel> vector =
                    RunBlur(pixels, c.width, c.height, c.rx, c.ry, mode, confine, true, &vectorReference);
                EXPECT_EQ(plain, plainReference);
                EXPECT_EQ(vector, vectorReference);
                int32_t largest = 0;
                for (size_t i = 0; i < pixels.size(); ++i) {
                    largest = std::max({largest, std::abs(plain[i].b - vector[i].b), std::abs(plain[i].g - vector[i].g),
                                        std::abs(plain[i].r - vector[i].r), std::abs(plain[i].a - vector[i].a)});
                    if (confine && Word(pixels[i]) == 0) {
                        ASSERT_EQ(Word(plain[i]), 0u);
                        ASSERT_EQ(Word(vector[i]), 0u);
                    }
                }
                // One unit per pass: a difference left by the row pass carries into the column pass.
                EXPECT_LE(largest, int32_t(c.rx >= 1.0) + int32_t(c.ry >= 1.0));
            }
        }
    }
}

// On one thread a column pass works through the image in several chunks of columns (the ring of rows of radius 30
// holds about 200 columns), each with its own border rows; the result is the same as the reference's.
TEST(FastGauss, ColumnChunksOnOneThread) {
    cOneThread oneThread;
    std::mt19937 random(77);
    const std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, 450 * 70);
    for (int32_t mode : {kFastGaussZero, kExtend, kWrap}) {
        SCOPED_TRACE(mode);
        std::vector<cRGBAPixel> reference;
        EXPECT_EQ(RunBlur(pixels, 450, 70, 2.0, 30.0, mode, false, true, &reference), reference);
    }
}

// Both passes over bands of rows spread over 1 to 8 participants (bands shorter than the radius among them, several
// bands to a participant, rows longer than one run of output pixels and not a whole number of runs), in every mode:
// the same bytes as the reference. Also a column pass alone that runs through several chunks of columns
// on one thread, and an image too wide to sweep both passes at once.
TEST(FastGauss, BandsMatchReferenceForAnyParticipantCount) {
    struct tCase {
        int32_t width;
        int32_t height;
        double rx;
        double ry;
        int32_t participants;
    };
    const std::vector<tCase> cases = {
        {53, 97, 1.5, 1.5, 1},  {53, 97, 1.5, 1.5, 3},  {53, 97, 2.5, 7.0, 2},   {53, 97, 2.5, 7.0, 8},
        {29, 61, 4.0, 20.0, 8}, {29, 23, 3.0, 21.0, 5}, {450, 70, 0.0, 30.0, 1}, {2200, 40, 2.0, 15.0, 4},
        {301, 45, 1.5, 1.5, 1}, {301, 45, 2.5, 1.0, 2}, {261, 90, 1.0, 3.5, 3},
    };
    std::mt19937 random(99);
    for (const tCase& c : cases) {
        nOS::SetProcessorOverride(c.participants);
        const std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, c.width * c.height);
        for (int32_t mode : {kFastGaussZero, kExtend, kWrap}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " r " << c.rx << "," << c.ry << " on "
                                            << c.participants << " mode " << mode);
            std::vector<cRGBAPixel> reference;
            EXPECT_EQ(RunBlur(pixels, c.width, c.height, c.rx, c.ry, mode, false, true, &reference), reference);
        }
    }
    nOS::SetProcessorOverride(0);
}

// Radii whose total passes 65793 (about 320) leave the sums of the vector twin to single precision, which can round
// once the sums pass 2^24 / 256: the results stay within one unit of the exact reference and of the plain routines.
TEST(FastGauss, VeryLargeRadii) {
    struct tCase {
        int32_t width;
        int32_t height;
        double rx;
        double ry;
    };
    const std::vector<tCase> cases = {{700, 2, 600.0, 0.0}, {2, 700, 0.0, 600.0}};
    std::mt19937 random(11);
    for (const tCase& c : cases) {
        for (int32_t mode : {kFastGaussZero, kExtend, kWrap}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << mode);
            const std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, c.width * c.height);
            std::vector<cRGBAPixel> reference;
            const std::vector<cRGBAPixel> vector =
                RunBlur(pixels, c.width, c.height, c.rx, c.ry, mode, false, true, &reference);
            const std::vector<cRGBAPixel> plain = RunBlur(pixels, c.width, c.height, c.rx, c.ry, mode, false, false);
            EXPECT_LE(LargestDifference(vector, reference), 1);
            EXPECT_LE(LargestDifference(vector, plain), 1);
        }
    }
}

// Blurring a source into a destination gives the bytes of copying it there and blurring in place, on every path
// (both passes swept together, the passes one after the other, one direction, none, confined, the plain routines),
// and leaves the source as it was.
TEST(FastGauss, SourceIntoDestinationMatchesACopyBlurredInPlace) {
    struct tCase {
        const char* name;
        int32_t width, height;
        double rx, ry;
        int32_t mode;
        bool confine, vector, oneThread;
    };
    const tCase cases[] = {
        {"swept together", 300, 200, 2.5, 3.0, kExtend, false, true, false},
        {"swept together, wrapping", 257, 131, 5.0, 1.5, kWrap, false, true, false},
        {"swept together, fading", 64, 300, 7.0, 9.0, kFastGaussZero, false, true, false},
        {"swept together on one thread", 120, 90, 4.0, 4.0, kExtend, false, true, true},
        {"a ring too large for the sweep", 2000, 60, 20.0, 20.0, kExtend, false, true, false},
        {"rows only", 150, 80, 6.0, 0.0, kExtend, false, true, false},
        {"columns only", 150, 80, 0.0, 6.0, kWrap, false, true, false},
        {"no blur", 40, 30, 0.0, 0.0, kExtend, false, true, false},
        {"confined", 90, 70, 3.0, 5.0, kExtend, true, true, false},
        {"plain routines", 110, 75, 3.5, 2.0, kFastGaussZero, false, false, false},
    };
    std::mt19937 random(29);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        cSwitchGuard guard;
        nOS::SetUseSSE(c.vector);
        if (c.oneThread) {
            nOS::SetProcessorOverride(1);
        }
        std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, c.width * c.height);
        // Some fully transparent runs, for the confined blur.
        for (size_t i = 0; i < pixels.size(); i += 7) {
            pixels[i] = cRGBAPixel{0, 0, 0, 0};
        }
        cRGBABlock source(c.width, c.height);
        SetPixels(source, pixels);
        cRGBABlock inPlace(c.width, c.height);
        SetPixels(inPlace, pixels);
        { cFastGauss2 blur(&inPlace, c.rx, c.ry, c.mode, c.confine); }
        // The destination starts with other pixels, which must all be replaced.
        cRGBABlock destination(c.width, c.height);
        const uint32_t stale = 0xFF7F3F1Fu;
        destination.Fill(&stale);
        { cFastGauss2 blur(&source, &destination, c.rx, c.ry, c.mode, c.confine); }
        nOS::SetProcessorOverride(0);
        EXPECT_EQ(Pixels(destination), Pixels(inPlace));
        EXPECT_EQ(Pixels(source), pixels);
    }
    // Images of different sizes are left alone.
    cRGBABlock source(20, 10);
    SetPixels(source, RandomPremultiplied(random, 200));
    cRGBABlock destination(20, 11);
    const uint32_t stale = 0xFF102030u;
    destination.Fill(&stale);
    const std::vector<cRGBAPixel> before = Pixels(destination);
    { cFastGauss2 blur(&source, &destination, 3.0, 3.0, kExtend, false); }
    EXPECT_EQ(Pixels(destination), before);
}

// ---- cFastGaussMask --------------------------------------------------------------------------------------------

// One pass of the mask blur the straightforward way, over lines [first, last] of the mask (rows or columns).
void ReferenceMaskPass(std::vector<uint16_t>& samples, int32_t width, int32_t height, bool rows, int32_t first,
                       int32_t last, const uint16_t* w, int32_t taps, int32_t total, int32_t mode) {
    const std::vector<uint16_t> source = samples;
    const int32_t length = rows ? width : height;
    auto at = [&](int32_t line, int32_t p) -> uint32_t {
        return rows ? source[size_t(line * width + p)] : source[size_t(p * width + line)];
    };
    for (int32_t line = first; line <= last; ++line) {
        for (int32_t p = 0; p < length; ++p) {
            uint32_t s = 256 * at(line, p);
            for (int32_t i = 1; i < taps; ++i) {
                for (int32_t q : {p - i, p + i}) {
                    const int32_t index = Resolve(q, length, mode);
                    if (index >= 0) {
                        s += w[i] * at(line, index);
                    }
                }
            }
            const uint16_t value = uint16_t(int32_t(float(s) * (1.0f / float(total))));
            (rows ? samples[size_t(line * width + p)] : samples[size_t(p * width + line)]) = value;
        }
    }
}

std::vector<uint16_t> RandomSamples(std::mt19937& random, int32_t count) {
    std::vector<uint16_t> samples(static_cast<size_t>(count));
    for (uint16_t& s : samples) {
        const uint32_t pick = random() % 4;
        s = pick == 0 ? 0 : pick == 1 ? 65535 : uint16_t(random());
    }
    return samples;
}

void SetSamples(cMask16Block& mask, const std::vector<uint16_t>& samples) {
    std::copy(samples.begin(), samples.end(), mask.mSamples);
}

std::vector<uint16_t> FastGaussSamples(const cMask16Block& mask) {
    return std::vector<uint16_t>(mask.mSamples, mask.mSamples + int64_t(mask.mWidth) * mask.mHeight);
}

TEST(FastGaussMask, UniformMaskLosesOneUnitPerPass) {
    for (int32_t mode : {kExtend, kWrap}) {
        cMask16Block mask(12, 9, 0);
        mask.mFillRoutine(&mask, 65535);
        cFastGaussMask rows(&mask, 1.6, 0.0, mode);
        EXPECT_EQ(FastGaussSamples(mask), std::vector<uint16_t>(12 * 9, 65534));
        cFastGaussMask columns(&mask, 0.0, 1.6, mode);
        EXPECT_EQ(FastGaussSamples(mask), std::vector<uint16_t>(12 * 9, 65533));
    }
}

// The whole mask and rectangles of it against the reference: the row pass rewrites the rectangle's rows over the
// full width, the column pass the rectangle's columns over the full height, and nothing else is written.
TEST(FastGaussMask, WholeMaskAndClippedRectangles) {
    struct tCase {
        int32_t x, y, width, height;
        // The rectangle after clipping; width 0 when nothing is blurred.
        int32_t cx, cy, cw, ch;
    };
    constexpr int32_t kW = 29, kH = 23;
    const std::vector<tCase> cases = {
        {0, 0, kW, kH, 0, 0, kW, kH},
        {5, 4, 10, 6, 5, 4, 10, 6},
        {-3, -2, 10, 6, 0, 0, 7, 4},
        {20, 15, 50, 50, 20, 15, 9, 8},
        {-10, 3, 5, 5, 0, 0, 0, 0},
        {kW, 0, 5, 5, 0, 0, 0, 0},
        {0, kH, 5, 5, 0, 0, 0, 0},
        {3, 3, 0, 4, 0, 0, 0, 0},
        {kW - 1, kH - 1, 1, 1, kW - 1, kH - 1, 1, 1},
        {-2147483647, 0, 2147483647, 5, 0, 0, 0, 0},
    };
    std::mt19937 random(99);
    const std::vector<uint16_t> samples = RandomSamples(random, kW * kH);
    for (const tCase& c : cases) {
        for (int32_t mode : {kFastGaussZero, kExtend, kWrap}) {
            SCOPED_TRACE(testing::Message()
                         << c.x << "," << c.y << " " << c.width << "x" << c.height << " mode " << mode);
            cMask16Block mask(kW, kH, 0);
            SetSamples(mask, samples);
            cFastGaussMask blur(&mask, 3.4, 2.2, c.x, c.y, c.width, c.height, mode);
            std::vector<uint16_t> expected = samples;
            if (c.cw == 0) {
                EXPECT_EQ(blur.mRowTaps, 0);
                EXPECT_EQ(blur.mColumnTaps, 0);
            } else {
                EXPECT_EQ(blur.mX, c.cx);
                EXPECT_EQ(blur.mY, c.cy);
                EXPECT_EQ(blur.mWidth, c.cw);
                EXPECT_EQ(blur.mHeight, c.ch);
                ReferenceMaskPass(expected, kW, kH, true, c.cy, c.cy + c.ch - 1, blur.mRowWeights, blur.mRowTaps,
                                  blur.mRowTotal, mode);
                ReferenceMaskPass(expected, kW, kH, false, c.cx, c.cx + c.cw - 1, blur.mColumnWeights, blur.mColumnTaps,
                                  blur.mColumnTotal, mode);
            }
            EXPECT_EQ(FastGaussSamples(mask), expected);
        }
    }
    // On one thread a column pass covers several strips of columns, the last one partial.
    {
        cOneThread oneThread;
        constexpr int32_t kWide = 100, kTall = 40;
        const std::vector<uint16_t> wide = RandomSamples(random, kWide * kTall);
        for (int32_t mode : {kFastGaussZero, kExtend, kWrap}) {
            SCOPED_TRACE(mode);
            cMask16Block mask(kWide, kTall, 0);
            SetSamples(mask, wide);
            cFastGaussMask blur(&mask, 4.5, 6.0, 5, 3, 90, 30, mode);
            std::vector<uint16_t> expected = wide;
            ReferenceMaskPass(expected, kWide, kTall, true, 3, 32, blur.mRowWeights, blur.mRowTaps, blur.mRowTotal,
                              mode);
            ReferenceMaskPass(expected, kWide, kTall, false, 5, 94, blur.mColumnWeights, blur.mColumnTaps,
                              blur.mColumnTotal, mode);
            EXPECT_EQ(FastGaussSamples(mask), expected);
        }
    }
    // The whole-mask form is the full rectangle.
    cMask16Block whole(kW, kH, 0), rect(kW, kH, 0);
    SetSamples(whole, samples);
    SetSamples(rect, samples);
    cFastGaussMask a(&whole, 7.5, 9.0, kWrap);
    cFastGaussMask b(&rect, 7.5, 9.0, 0, 0, kW, kH, kWrap);
    EXPECT_EQ(FastGaussSamples(whole), FastGaussSamples(rect));
    EXPECT_NE(FastGaussSamples(whole), samples);
}

// ---- cMask16Block::GaussianBlur and Harden -----------------------------------------------------------------------

// The mask's own blur along one line: taps out to ceil(r), zero outside, only [from, to] written.
void ReferenceMaskBlurPass(std::vector<uint16_t>& samples, int32_t width, int32_t height, bool rows, double r,
                           int32_t x, int32_t y, int32_t w, int32_t h, int32_t mode) {
    const int32_t count = int32_t(std::ceil(r));
    std::vector<int32_t> weights(size_t(count) + 1, 256);
    int32_t total = 256;
    // In this order of evaluation a tap at distance exactly r weighs 2 (another order can give 1.99... and 1).
    const double c = -4.852030263919617 / (r * r);
    for (int32_t i = 1; i <= count; ++i) {
        weights[size_t(i)] = int32_t(256.0 * std::exp((i * c) * i));
        total += 2 * weights[size_t(i)];
    }
    const std::vector<uint16_t> source = samples;
    const int32_t length = rows ? width : height;
    for (int32_t line = rows ? y : x; line < (rows ? y + h : x + w); ++line) {
        auto index = [&](int32_t p) { return size_t(rows ? line * width + p : p * width + line); };
        for (int32_t p = rows ? x : y; p < (rows ? x + w : y + h); ++p) {
            int64_t s = 256 * int64_t(source[index(p)]);
            for (int32_t i = 1; i <= count; ++i) {
                if (p - i >= 0) {
                    s += weights[size_t(i)] * int64_t(source[index(p - i)]);
                }
                if (p + i < length) {
                    s += weights[size_t(i)] * int64_t(source[index(p + i)]);
                }
            }
            const double blurred = mode == 0 ? double(s) * (1.0 / total) : double(s) * ((1.0 / total) * 2.0);
            samples[index(p)] =
                uint16_t(std::min<int64_t>((mode == 0 ? 0 : source[index(p)]) + int64_t(blurred), 65535));
        }
    }
}

TEST(MaskGaussianBlur, SpikeShowsTheExtraTap) {
    // Radius 3.9 reaches out to distance 4 with weight 1 (weights 256, 186, 71, 14, 1; total 800), where the classes
    // stop at distance 3.
    cMask16Block mask(20, 1, 1);
    mask.mSamples[10] = 65535;
    mask.GaussianBlur(3.9, 0.0, 0, 0, 20, 1, 0);
    const std::vector<uint16_t> expected = {0,     0,     0,    0,    0,  0, 81, 1146, 5816, 15236,
                                            20971, 15236, 5816, 1146, 81, 0, 0,  0,    0,    0};
    EXPECT_EQ(FastGaussSamples(mask), expected);
}

TEST(MaskGaussianBlur, ReplaceAndAddAgainstReference) {
    struct tCase {
        double rx, ry;
        int32_t x, y, w, h;
    };
    constexpr int32_t kW = 75, kH = 22;
    const std::vector<tCase> cases = {
        {1.5, 1.5, 0, 0, kW, kH}, {2.5, 0.0, 4, 3, 11, 7},
        {0.0, 4.2, 4, 3, 11, 7},  {100.0, 100.0, 2, 2, 70, 15}, // clamped to 36 and 10
        {0.4, 3.0, 74, 21, 1, 1}, {3.3, 2.7, 1, 2, 72, 18},
    };
    std::mt19937 random(5);
    const std::vector<uint16_t> samples = RandomSamples(random, kW * kH);
    // On the pool, and on one thread, where a column pass covers several strips of columns.
    for (bool oneThread : {false, true}) {
        std::unique_ptr<cOneThread> single(oneThread ? new cOneThread : nullptr);
        for (const tCase& c : cases) {
            for (int32_t mode : {0, 1}) {
                SCOPED_TRACE(testing::Message() << c.rx << "," << c.ry << " rect " << c.x << "," << c.y << " " << c.w
                                                << "x" << c.h << " mode " << mode << " one thread " << oneThread);
                cMask16Block mask(kW, kH, 0);
                SetSamples(mask, samples);
                mask.GaussianBlur(c.rx, c.ry, c.x, c.y, c.w, c.h, mode);
                std::vector<uint16_t> expected = samples;
                const double rx = std::min(double(kW / 2 - 1), c.rx);
                const double ry = std::min(double(kH / 2 - 1), c.ry);
                if (rx > 0.0) {
                    ReferenceMaskBlurPass(expected, kW, kH, true, rx, c.x, c.y, c.w, c.h, mode);
                }
                if (ry > 0.0) {
                    ReferenceMaskBlurPass(expected, kW, kH, false, ry, c.x, c.y, c.w, c.h, mode);
                }
                EXPECT_EQ(FastGaussSamples(mask), expected);
            }
        }
    }
}

TEST(MaskGaussianBlur, SaturationModesAndClipping) {
    // Adding twice the blurred value to 32768 saturates.
    cMask16Block mask(16, 16, 0);
    mask.mFillRoutine(&mask, 32768);
    mask.GaussianBlur(2.0, 2.0, 4, 4, 8, 8, 1);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            ASSERT_EQ(mask.Row(y)[x], inside ? 65535 : 32768) << x << "," << y;
        }
    }
    // Any other mode, a zero radius and an empty rectangle write nothing.
    std::mt19937 random(3);
    const std::vector<uint16_t> samples = RandomSamples(random, 16 * 16);
    SetSamples(mask, samples);
    mask.GaussianBlur(2.0, 2.0, 0, 0, 16, 16, 2);
    mask.GaussianBlur(0.0, 0.0, 0, 0, 16, 16, 0);
    mask.GaussianBlur(2.0, 2.0, 3, 3, 0, 5, 0);
    mask.GaussianBlur(2.0, 2.0, 16, 0, 5, 5, 0);
    EXPECT_EQ(FastGaussSamples(mask), samples);
    // A rectangle reaching past the mask is cut at its edges.
    cMask16Block clipped(16, 16, 0), inside(16, 16, 0);
    SetSamples(clipped, samples);
    SetSamples(inside, samples);
    clipped.GaussianBlur(2.0, 3.0, -5, 10, 40, 40, 0);
    inside.GaussianBlur(2.0, 3.0, 0, 10, 16, 6, 0);
    EXPECT_EQ(FastGaussSamples(clipped), FastGaussSamples(inside));
    // Masks too small for a radius (half the size - 1 at most 0) are left alone, in either mode.
    cMask16Block thin(1, 3, 0);
    thin.mFillRoutine(&thin, 1000);
    thin.GaussianBlur(5.0, 5.0, 0, 0, 1, 3, 1);
    EXPECT_EQ(FastGaussSamples(thin), std::vector<uint16_t>(3, 1000));
}

TEST(MaskHarden, StretchesTheUpperHalfInsideTheRectangle) {
    struct tCase {
        uint16_t before;
        uint16_t after;
    };
    const std::vector<tCase> cases = {{0, 0},         {32766, 0},     {32767, 0},     {32768, 2},
                                      {49151, 32768}, {65534, 65534}, {65535, 65535}, {40000, 14466}};
    cMask16Block mask(int32_t(cases.size()), 3, 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        for (int32_t y = 0; y < 3; ++y) {
            mask.Row(y)[i] = cases[i].before;
        }
    }
    // Only the middle row, with a rectangle reaching past the right edge.
    mask.Harden(0, 1, 100, 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].before);
        EXPECT_EQ(mask.Row(0)[i], cases[i].before);
        EXPECT_EQ(mask.Row(1)[i], cases[i].after);
        EXPECT_EQ(mask.Row(2)[i], cases[i].before);
    }
}

} // namespace
