#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "image/dab_coverage.h"
#include "image/internal/paint_kernels_sse.h"
#include "image/internal/pixel_test_support.h"
#include "image/mask_block.h"
#include "image/paint_hooks.h"

namespace {

struct cTwin {
    int32_t mode;
    tDabCoverageKernel vector;
};

const cTwin kTwins[] = {{0, &nPaintVector::BuildUpDabKernel},
                        {1, &nPaintVector::AddDabKernel},
                        {3, &nPaintVector::MaximumDabKernel},
                        {6, &nPaintVector::TableDabKernel},
                        {7, &nPaintVector::RandomBuildUpDabKernel}};

// The response table of mode 6: entries from 0 to 1 as the oil brush fills it, or, one trial in four, any values with
// some beyond 1, negative, infinite or not a number.
void FillResponseTable(std::mt19937& random, bool wild) {
    float* table = DabResponseTable();
    const float odd[] = {2.5f,
                         -0.75f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(),
                         1.0f,
                         0.0f};
    for (int32_t i = 0; i < 256; ++i) {
        table[i] = float(random() % 1000) / 999.0f;
        if (wild && random() % 5 == 0)
            table[i] = odd[random() % std::size(odd)];
    }
}

// Mostly empty or full samples, as brush tips and coverage are, with random values between.
uint16_t RandomSample(std::mt19937& random) {
    const uint32_t pick = random() % 4;
    return pick == 0 ? 0 : pick == 1 ? 65535 : uint16_t(random());
}

void FillRandom(cMask16Block& mask, std::mt19937& random) {
    for (int32_t y = 0; y < mask.mHeight; ++y)
        for (int32_t x = 0; x < mask.mWidth; ++x)
            mask.Row(y)[x] = RandomSample(random);
}

std::vector<uint16_t> Samples(const cMask16Block& mask) {
    std::vector<uint16_t> samples;
    for (int32_t y = 0; y < mask.mHeight; ++y)
        samples.insert(samples.end(), mask.Row(y), mask.Row(y) + mask.mWidth);
    return samples;
}

// The plain kernel of a dab mode: the dispatch's choice with the processor switch off.
tDabCoverageKernel PlainKernel(int32_t mode) {
    nOS::SetUseSSE(false);
    return GetDabCoverageKernel(mode);
}

// Random tips, coverage, paper, fractional positions (partly off the canvas, or past the mask through a direct call)
// and opacities, including out-of-range ones: each twin leaves the same coverage as its plain kernel.
TEST(DabCoverageVectorTest, TwinsGiveThePlainValues) {
    if (!nPaintVector::HasDabCoverageTwins())
        GTEST_SKIP() << "the processor lacks AVX2";
    cSwitchGuard guard;
    const double inf = std::numeric_limits<double>::infinity();
    const double opacities[] = {0.8, 1.0, 0.37, 0.001, 1.6, 1e12, 1e50, inf, -0.5, 0.0};
    std::mt19937 random(4113);
    for (const cTwin& twin : kTwins) {
        const tDabCoverageKernel plain = PlainKernel(twin.mode);
        ASSERT_NE(plain, twin.vector);
        for (int32_t trial = 0; trial < 300; ++trial) {
            const int32_t canvasWidth = 1 + int32_t(random() % 45), canvasHeight = 1 + int32_t(random() % 12);
            cMask16Block mask(1 + int32_t(random() % 40), 1 + int32_t(random() % 10), 1);
            cMask16Block plainCoverage(canvasWidth, canvasHeight, 1), vectorCoverage(canvasWidth, canvasHeight, 1);
            cMask8Block paper(canvasWidth, canvasHeight, 1);
            FillRandom(mask, random);
            FillRandom(plainCoverage, random);
            for (int32_t y = 0; y < canvasHeight; ++y) {
                std::copy(plainCoverage.Row(y), plainCoverage.Row(y) + canvasWidth, vectorCoverage.Row(y));
                for (int32_t x = 0; x < canvasWidth; ++x)
                    paper.Row(y)[x] = uint8_t(RandomSample(random) >> 8);
            }
            const bool withPaper = trial % 2 == 1;
            const bool direct = trial % 3 == 2;
            FillResponseTable(random, trial % 4 == 3);
            const double opacity = opacities[(trial / 2) % std::size(opacities)];
            // Fractions in 1/8 steps, whole positions among them.
            auto position = [&](int32_t low, int32_t high) {
                return low + double(random() % uint32_t((high - low) * 8)) / 8.0;
            };
            const double x = direct ? position(0, canvasWidth) : position(-12, canvasWidth + 2);
            const double y = direct ? position(0, canvasHeight) : position(-6, canvasHeight + 2);
            const int32_t maskX = int32_t(random() % 4), maskY = int32_t(random() % 3);
            const int32_t width = int32_t(random() % 48), height = int32_t(random() % 14);
            const cDabTarget plainTarget{&plainCoverage, withPaper ? &paper : nullptr};
            const cDabTarget vectorTarget{&vectorCoverage, withPaper ? &paper : nullptr};
            // Both start from the same point of the shared random sequence (the random mode draws from it) and must
            // leave it at the same point.
            RuntimeSrand(uint32_t(trial));
            if (direct) {
                plain(mask, maskX, maskY, plainTarget, x, y, width, height, opacity);
            } else {
                RunDabCoverageKernel(mask, maskX, maskY, plainTarget, x, y, width, height, opacity, plain);
            }
            const int32_t plainNext = RuntimeRand();
            RuntimeSrand(uint32_t(trial));
            if (direct) {
                twin.vector(mask, maskX, maskY, vectorTarget, x, y, width, height, opacity);
            } else {
                RunDabCoverageKernel(mask, maskX, maskY, vectorTarget, x, y, width, height, opacity, twin.vector);
            }
            EXPECT_EQ(RuntimeRand(), plainNext) << "mode " << twin.mode << " trial " << trial;
            ASSERT_EQ(Samples(plainCoverage), Samples(vectorCoverage))
                << "mode " << twin.mode << " trial " << trial << " paper " << withPaper << " at (" << x << ", " << y
                << ") size " << width << "x" << height << " mask " << mask.mWidth << "x" << mask.mHeight << " from ("
                << maskX << ", " << maskY << ") opacity " << opacity;
        }
    }
}

// A stroke of overlapping build-up dabs at many opacities: the coverage climbs through every range of values and
// both paths keep it the same after every dab.
TEST(DabCoverageVectorTest, BuildUpStrokeStaysTheSame) {
    if (!nPaintVector::HasDabCoverageTwins())
        GTEST_SKIP() << "the processor lacks AVX2";
    cSwitchGuard guard;
    const tDabCoverageKernel plain = PlainKernel(0);
    std::mt19937 random(77);
    constexpr int32_t kCanvas = 64, kTip = 21;
    cMask16Block tip(kTip, kTip, 1);
    FillRandom(tip, random);
    for (bool withPaper : {false, true}) {
        cMask16Block plainCoverage(kCanvas, kCanvas, 1), vectorCoverage(kCanvas, kCanvas, 1);
        cMask8Block paper(kCanvas, kCanvas, 1);
        for (int32_t y = 0; y < kCanvas; ++y)
            for (int32_t x = 0; x < kCanvas; ++x)
                paper.Row(y)[x] = uint8_t(random());
        const cDabTarget plainTarget{&plainCoverage, withPaper ? &paper : nullptr};
        const cDabTarget vectorTarget{&vectorCoverage, withPaper ? &paper : nullptr};
        for (int32_t dab = 0; dab < 120; ++dab) {
            const double x = dab * 0.37 - 3.0, y = dab * 0.29 + std::fmod(dab * 0.61, 9.0);
            const double opacity = 0.05 + (dab % 10) * 0.1;
            RunDabCoverageKernel(tip, 0, 0, plainTarget, x, y, kTip, kTip, opacity, plain);
            RunDabCoverageKernel(tip, 0, 0, vectorTarget, x, y, kTip, kTip, opacity, nPaintVector::BuildUpDabKernel);
            ASSERT_EQ(Samples(plainCoverage), Samples(vectorCoverage)) << "dab " << dab << " paper " << withPaper;
        }
    }
}

// Sparse tips, as bristles are (small clusters of samples on a wide empty ground), laid by the response-table and
// random build-up twins at fractional positions: the twins skip the empty stretches yet leave the plain values,
// including beside the clusters where only some of a pixel's four samples are set.
TEST(DabCoverageVectorTest, SparseTipsGiveThePlainValues) {
    if (!nPaintVector::HasDabCoverageTwins())
        GTEST_SKIP() << "the processor lacks AVX2";
    cSwitchGuard guard;
    std::mt19937 random(515);
    constexpr int32_t kCanvas = 90;
    for (int32_t trial = 0; trial < 40; ++trial) {
        cMask16Block tip(5 + int32_t(random() % 60), 3 + int32_t(random() % 40), 1);
        for (int32_t y = 0; y < tip.mHeight; ++y)
            std::fill(tip.Row(y), tip.Row(y) + tip.mWidth, uint16_t(0));
        for (int32_t dots = int32_t(random() % 12); dots > 0; --dots) {
            const int32_t cx = int32_t(random() % uint32_t(tip.mWidth)), cy = int32_t(random() % uint32_t(tip.mHeight));
            for (int32_t y = cy; y < std::min(cy + 2, tip.mHeight); ++y)
                for (int32_t x = cx; x < std::min(cx + 1 + int32_t(random() % 3), tip.mWidth); ++x)
                    tip.Row(y)[x] = uint16_t(1 + random() % 65535);
        }
        FillResponseTable(random, trial % 3 == 2);
        cMask16Block coverage(kCanvas, kCanvas, 1);
        FillRandom(coverage, random);
        cMask8Block paper(kCanvas, kCanvas, 1);
        for (int32_t y = 0; y < kCanvas; ++y)
            for (int32_t x = 0; x < kCanvas; ++x)
                paper.Row(y)[x] = uint8_t(random());
        const double x = double(random() % 400) / 8.0 - 10.0, y = double(random() % 400) / 8.0 - 10.0;
        for (const int32_t mode : {6, 7}) {
            cMask16Block plainCoverage(kCanvas, kCanvas, 1), vectorCoverage(kCanvas, kCanvas, 1);
            for (int32_t row = 0; row < kCanvas; ++row) {
                std::copy(coverage.Row(row), coverage.Row(row) + kCanvas, plainCoverage.Row(row));
                std::copy(coverage.Row(row), coverage.Row(row) + kCanvas, vectorCoverage.Row(row));
            }
            const bool withPaper = trial % 2 == 1;
            const cDabTarget plainTarget{&plainCoverage, withPaper ? &paper : nullptr};
            const cDabTarget vectorTarget{&vectorCoverage, withPaper ? &paper : nullptr};
            const tDabCoverageKernel plain = PlainKernel(mode);
            nOS::SetUseSSE(true);
            const tDabCoverageKernel twin = GetDabCoverageKernel(mode);
            RuntimeSrand(uint32_t(trial));
            RunDabCoverageKernel(tip, 0, 0, plainTarget, x, y, tip.mWidth, tip.mHeight, 0.7, plain);
            RuntimeSrand(uint32_t(trial));
            RunDabCoverageKernel(tip, 0, 0, vectorTarget, x, y, tip.mWidth, tip.mHeight, 0.7, twin);
            ASSERT_EQ(Samples(plainCoverage), Samples(vectorCoverage))
                << "mode " << mode << " trial " << trial << " at (" << x << ", " << y << ")";
        }
    }
}

// A draw of an installed source: a sequence of its own whose position the test sets.
uint32_t gSourceState = 0;
int32_t SourceDraw() {
    gSourceState = gSourceState * 1103515245u + 12345u;
    return int32_t(gSourceState >> 9);
}

// A stroke of overlapping random build-up dabs drawing from an installed source, and dabs of mode 4 while the relief
// switch hands it the random build-up: after every dab both paths leave the same coverage and have drawn the same
// number of bytes.
TEST(DabCoverageVectorTest, RandomBuildUpStrokeDrawsTheSameBytes) {
    if (!nPaintVector::HasDabCoverageTwins())
        GTEST_SKIP() << "the processor lacks AVX2";
    cSwitchGuard guard;
    SetDabRandomSource(&SourceDraw);
    SetDabReliefSwitchQuery([] { return true; });
    const tDabCoverageKernel plain = PlainKernel(7);
    EXPECT_EQ(PlainKernel(4), plain);
    nOS::SetUseSSE(true);
    EXPECT_EQ(GetDabCoverageKernel(4), &nPaintVector::RandomBuildUpDabKernel);
    std::mt19937 random(91);
    constexpr int32_t kCanvas = 160, kTip = 131;
    cMask16Block tip(kTip, kTip, 1);
    FillRandom(tip, random);
    for (bool withPaper : {false, true}) {
        cMask16Block plainCoverage(kCanvas, kCanvas, 1), vectorCoverage(kCanvas, kCanvas, 1);
        cMask8Block paper(kCanvas, kCanvas, 1);
        for (int32_t y = 0; y < kCanvas; ++y)
            for (int32_t x = 0; x < kCanvas; ++x)
                paper.Row(y)[x] = uint8_t(random());
        const cDabTarget plainTarget{&plainCoverage, withPaper ? &paper : nullptr};
        const cDabTarget vectorTarget{&vectorCoverage, withPaper ? &paper : nullptr};
        for (int32_t dab = 0; dab < 40; ++dab) {
            const double x = dab * 0.87 - 3.0, y = dab * 0.53 + std::fmod(dab * 1.61, 9.0);
            const double opacity = 0.05 + (dab % 10) * 0.1;
            const uint32_t start = gSourceState;
            RunDabCoverageKernel(tip, 0, 0, plainTarget, x, y, kTip, kTip, opacity, plain);
            const uint32_t plainEnd = gSourceState;
            gSourceState = start;
            RunDabCoverageKernel(tip, 0, 0, vectorTarget, x, y, kTip, kTip, opacity,
                                 nPaintVector::RandomBuildUpDabKernel);
            ASSERT_EQ(gSourceState, plainEnd) << "dab " << dab << " paper " << withPaper;
            ASSERT_EQ(Samples(plainCoverage), Samples(vectorCoverage)) << "dab " << dab << " paper " << withPaper;
        }
    }
    SetDabRandomSource(nullptr);
    SetDabReliefSwitchQuery(nullptr);
}

// The switch decides: off (as CORVANA_PLAIN_KERNELS=1 sets it) never hands out a twin; on hands them out when the
// processor runs them. The other modes keep their plain kernels either way.
TEST(DabCoverageVectorTest, SwitchChoosesTheKernels) {
    cSwitchGuard guard;
    for (const cTwin& twin : kTwins) {
        nOS::SetUseSSE(false);
        const tDabCoverageKernel plain = GetDabCoverageKernel(twin.mode);
        EXPECT_NE(plain, twin.vector) << twin.mode;
        nOS::SetUseSSE(true);
        EXPECT_EQ(GetDabCoverageKernel(twin.mode), nPaintVector::HasDabCoverageTwins() ? twin.vector : plain)
            << twin.mode;
    }
    for (int32_t mode : {2, 4, 5}) {
        nOS::SetUseSSE(false);
        const tDabCoverageKernel plain = GetDabCoverageKernel(mode);
        nOS::SetUseSSE(true);
        EXPECT_EQ(GetDabCoverageKernel(mode), plain) << mode;
    }
}

} // namespace
