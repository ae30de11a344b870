#include "image/dab_coverage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "image/internal/pixel_test_support.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kSize = 8;
constexpr int32_t kNoPaper = -1;

class DabCoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPaintScript();
        std::fill(DabResponseTable(), DabResponseTable() + 256, 0.0f);
    }
    void TearDown() override {
        SetDabRandomSource(nullptr);
        SetDabReliefSwitchQuery(nullptr);
    }

    static void Fill(cMask16Block& mask, uint16_t value) {
        for (int32_t y = 0; y < mask.mHeight; ++y)
            std::fill(mask.Row(y), mask.Row(y) + mask.mWidth, value);
    }
    cDabTarget Target(int32_t paperValue) {
        if (paperValue == kNoPaper)
            return cDabTarget{&mCoverage, nullptr};
        for (int32_t y = 0; y < kSize; ++y)
            std::fill(mPaper.Row(y), mPaper.Row(y) + kSize, uint8_t(paperValue));
        return cDabTarget{&mCoverage, &mPaper};
    }

    cMask16Block mCoverage{kSize, kSize, 1};
    cMask16Block mMask{kSize, kSize, 1};
    cMask8Block mPaper{kSize, kSize, 1};
};

// Each dab mode on a uniform mask: the 2 x 2 rectangle at (2, 3) takes the rule's value, its neighbours keep the
// starting coverage.
TEST_F(DabCoverageTest, ModeRulesOnChosenValues) {
    struct Case {
        int32_t mode;
        uint16_t m;
        double opacity;
        uint16_t start;
        int32_t paper;
        int32_t random;
        uint16_t expected;
    };
    const std::vector<Case> cases = {
        {0, 65535, 1.0, 0, kNoPaper, 0, 65535},     // full dab fills the gap
        {0, 65535, 0.5, 0, kNoPaper, 0, 32767},     // half the gap
        {0, 65535, 0.5, 32767, kNoPaper, 0, 49151}, // then half of what remains
        {0, 40000, 0.5, 1000, kNoPaper, 0, 20694},
        {0, 40000, 0.5, 1000, 128, 0, 10886}, // paper scales the dab
        {0, 65535, 1.0, 0, 255, 0, 65535},
        {0, 65535, 0.0, 500, kNoPaper, 0, 500}, // opacity 0: nothing
        {0, 65535, -1.0, 500, 255, 0, 500},
        {9, 40000, 0.5, 1000, kNoPaper, 0, 20694},  // unknown mode builds up
        {1, 40000, 0.5, 1000, kNoPaper, 0, 21000},  // add
        {1, 65535, 1.0, 60000, kNoPaper, 0, 65535}, // add saturates
        {2, 40000, 0.5, 30000, kNoPaper, 0, 10000}, // subtract
        {2, 40000, 0.5, 5000, kNoPaper, 0, 0},      // subtract stops at 0
        {3, 40000, 0.5, 15000, kNoPaper, 0, 20000}, // maximum
        {3, 40000, 0.5, 25000, kNoPaper, 0, 25000},
        {4, 40000, 1.0, 1000, kNoPaper, 156, 41000}, // random add: (m >> 8) >= r
        {4, 40000, 1.0, 1000, kNoPaper, 157, 1000},
        {4, 40000, 1.0, 1000, 128, 78, 21078}, // paper: g = div255(m * p) = 20078
        {4, 40000, 1.0, 1000, 128, 79, 1000},
        {4, 65535, 1.0, 60000, kNoPaper, 0, 65535},   // saturates
        {5, 40000, 0.5, 30000, kNoPaper, 156, 10000}, // random subtract
        {5, 40000, 0.5, 30000, kNoPaper, 157, 30000},
        {5, 65535, 1.0, 100, kNoPaper, 0, 0},
        {7, 40000, 0.5, 1000, kNoPaper, 200, 16446}, // random build-up
        {7, 40000, 0.5, 1000, 128, 200, 8753},
        {7, 65535, 1.0, 0, kNoPaper, 255, 65535},
        {7, 65535, 1.0, 0, 255, 255, 65534},
        {7, 65535, 1.0, 700, kNoPaper, 0, 700}, // r = 0 adds nothing
        {7, 65535, 0.0, 700, kNoPaper, 255, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " m " << c.m << " o " << c.opacity << " C " << c.start
                                          << " paper " << c.paper << " r " << c.random);
        Fill(mCoverage, c.start);
        Fill(mMask, c.m);
        gPaintScript = {c.random + 0x7F00}; // only the low 8 bits count
        const cDabTarget target = Target(c.paper);
        GetDabCoverageKernel(c.mode)(mMask, 0, 0, target, 2.0, 3.0, 2, 2, c.opacity);
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x) {
                const bool inside = x >= 2 && x < 4 && y >= 3 && y < 5;
                EXPECT_EQ(mCoverage.Row(y)[x], inside ? c.expected : c.start) << x << "," << y;
            }
    }
}

// Mode 6 reads the response table at m >> 8 (or div255(p * (m >> 8)) with paper) and ignores the opacity.
TEST_F(DabCoverageTest, ResponseTableMode) {
    struct Case {
        float fill;
        float at78;
        int32_t paper;
        uint16_t expected;
    };
    const std::vector<Case> cases = {
        {0.0f, 0.0f, kNoPaper, 1000},   // zero table: unchanged
        {0.5f, 0.5f, kNoPaper, 33267},  // 1000 + trunc(64535 * 0.5)
        {0.5f, 0.25f, 128, 17133},      // index div255(128 * 156) = 78
        {0.5f, 0.25f, kNoPaper, 33267}, // index 156
        {1.0f, 1.0f, kNoPaper, 65535},  // the whole remaining height
        {2.5f, 2.5f, kNoPaper, 65535},  // an entry above 1 saturates
        {-0.5f, -0.5f, kNoPaper, 0},    // a negative entry takes height away, not below 0
    };
    for (const Case& c : cases) {
        float* table = DabResponseTable();
        std::fill(table, table + 256, c.fill);
        table[78] = c.at78;
        Fill(mCoverage, 1000);
        Fill(mMask, 40000);
        GetDabCoverageKernel(6)(mMask, 0, 0, Target(c.paper), 1.0, 1.0, 1, 1, 0.0);
        EXPECT_EQ(mCoverage.Row(1)[1], c.expected) << c.fill << " " << c.paper;
        EXPECT_EQ(mCoverage.Row(1)[2], 1000);
    }
}

// Sub-pixel modes interpolate between the sample, its right and lower neighbours; a whole-pixel position takes the
// sample one column right and one row down. A full build-up dab over zero coverage gives back the dab value.
TEST_F(DabCoverageTest, SubPixelPlacement) {
    struct Case {
        double x;
        double y;
        uint16_t expected;
    };
    const std::vector<Case> cases = {
        {5.0, 7.0, 3000},  // u = v = 256: the lower right sample
        {4.5, 6.25, 2000}, // u = 128, v = 192: 500 + (192 * 2000 >> 8)
        {3.75, 2.75, 750}, // u = v = 64: n = 250, lower = 2250, 250 + (64 * 2000 >> 8) = 750
    };
    for (const Case& c : cases) {
        Fill(mCoverage, 0);
        Fill(mMask, 0);
        mMask.Row(0)[1] = 1000;
        mMask.Row(1)[0] = 2000;
        mMask.Row(1)[1] = 3000;
        GetDabCoverageKernel(0)(mMask, 0, 0, Target(kNoPaper), c.x, c.y, 1, 1, 1.0);
        const int32_t got = mCoverage.Row(int32_t(c.y))[int32_t(c.x)];
        EXPECT_NEAR(got, c.expected, 1) << c.x << "," << c.y;
    }
}

// Neighbour reads stay inside the mask: sub-pixel modes cut the rectangle one sample short of the mask's last
// column and row, the others at the mask's edge; the coverage outside the cut rectangle is untouched.
TEST_F(DabCoverageTest, ReadsStayInsideTheMask) {
    struct Case {
        int32_t mode;
        int32_t lastColumn; // last coverage column written
    };
    const std::vector<Case> cases = {{0, 4}, {6, 4}, {7, 4}, {1, 5}, {3, 5}};
    std::fill(DabResponseTable(), DabResponseTable() + 256, 1.0f);
    gPaintScript = {255}; // random build-up adds only with a non-zero draw
    cMask16Block small(4, 4, 1);
    Fill(small, 65535);
    for (const Case& c : cases) {
        Fill(mCoverage, 0);
        // 6 columns asked for from mask column 1 of a 4-wide mask.
        GetDabCoverageKernel(c.mode)(small, 1, 1, Target(kNoPaper), 3.0, 0.0, 6, 6, 1.0);
        for (int32_t x = 0; x < kSize; ++x) {
            const bool written = x >= 3 && x <= c.lastColumn;
            EXPECT_EQ(mCoverage.Row(0)[x] != 0, written) << "mode " << c.mode << " column " << x;
        }
        const int32_t lastRow = c.lastColumn - 3; // the same cut applies to rows
        EXPECT_NE(mCoverage.Row(lastRow)[3], 0) << c.mode;
        EXPECT_EQ(mCoverage.Row(lastRow + 1)[3], 0) << c.mode;
    }
}

// The paper byte is read at the coverage pixel's canvas position, not at the mask's.
TEST_F(DabCoverageTest, PaperIsReadAtTheCanvasPosition) {
    Fill(mMask, 65535);
    cRGBABlock image(kSize, kSize);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            image.At(x, y).a = 255;
    for (int32_t mode : {0, 4, 6, 7, 100, 103}) {
        SCOPED_TRACE(mode);
        std::fill(DabResponseTable(), DabResponseTable() + 256, 1.0f);
        DabResponseTable()[0] = 0.0f;
        gPaintScript = {mode == 7 ? 255 : 0}; // draws that let every random dab pixel through
        Fill(mCoverage, 0);
        const cDabTarget target = Target(255);
        mPaper.Row(4)[3] = 0; // a hole in the paper at canvas (3, 4)
        if (mode >= 100)
            GetImageCoverageKernel(mode - 100)(image, 0, 0, target, 2, 3, 3, 3, 1.0);
        else
            GetDabCoverageKernel(mode)(mMask, 0, 0, target, 2.0, 3.0, 3, 3, 1.0);
        for (int32_t y = 3; y < 6; ++y)
            for (int32_t x = 2; x < 5; ++x)
                EXPECT_EQ(mCoverage.Row(y)[x] == 0, x == 3 && y == 4) << x << "," << y;
    }
}

// Opacities out of range or not a number keep the coverage within 0-65535 (and are no undefined conversion).
TEST_F(DabCoverageTest, OutOfRangeOpacityStaysInRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int32_t mode;
        double opacity;
        uint16_t expected;
    };
    const std::vector<Case> cases = {
        {0, nan, 1000},  {0, inf, 65535}, {0, 3.0, 65535}, {1, 1e30, 65535}, {1, -2.0, 1000},
        {2, -2.0, 1000}, {2, 1e30, 0},    {3, 4.0, 65535}, {7, nan, 1000},   {7, inf, 65535},
    };
    gPaintScript = {255};
    Fill(mMask, 65535);
    for (const Case& c : cases) {
        Fill(mCoverage, 1000);
        GetDabCoverageKernel(c.mode)(mMask, 0, 0, Target(kNoPaper), 0.0, 0.0, 1, 1, c.opacity);
        EXPECT_EQ(mCoverage.Row(0)[0], c.expected) << c.mode << " " << c.opacity;
    }
    cRGBABlock image(2, 2);
    image.At(0, 0).a = 200;
    for (int32_t kind : {0, 2, 3})
        for (double opacity : {nan, inf, 1e30, -1e30}) {
            Fill(mCoverage, 1000);
            GetImageCoverageKernel(kind)(image, 0, 0, Target(128), 0, 0, 1, 1, opacity);
            EXPECT_LE(mCoverage.Row(0)[0], 65535);
            if (!std::isfinite(opacity)) {
                EXPECT_EQ(mCoverage.Row(0)[0], 1000) << kind;
            }
        }
}

// The random modes draw once per pixel with a non-zero dab value, in row order.
TEST_F(DabCoverageTest, RandomModesDrawOncePerCoveredPixel) {
    Fill(mMask, 0);
    mMask.Row(0)[0] = 40000;
    mMask.Row(0)[2] = 40000;
    mMask.Row(1)[1] = 40000;
    for (int32_t mode : {4, 5}) {
        gPaintDraws = 0;
        Fill(mCoverage, 30000);
        gPaintScript = {0, 255, 0}; // the second covered pixel (row 0, column 2) is skipped
        GetDabCoverageKernel(mode)(mMask, 0, 0, Target(kNoPaper), 0.0, 0.0, 3, 2, 0.5);
        EXPECT_EQ(gPaintDraws, 3u) << mode;
        EXPECT_NE(mCoverage.Row(0)[0], 30000) << mode;
        EXPECT_EQ(mCoverage.Row(0)[2], 30000) << mode;
        EXPECT_NE(mCoverage.Row(1)[1], 30000) << mode;
    }
    gPaintDraws = 0;
    Fill(mCoverage, 0);
    GetDabCoverageKernel(7)(mMask, 0, 0, Target(kNoPaper), 0.0, 0.0, 3, 2, 0.0);
    EXPECT_EQ(gPaintDraws, 0u); // opacity 0 returns at once
}

// A dab wider than the pieces the random add works a row in: each covered pixel still takes the next draw in row
// order, its value (paper-scaled) against the draw's low byte deciding whether it adds.
TEST_F(DabCoverageTest, RandomAddDrawsInRowOrderAcrossAWideDab) {
    constexpr int32_t kWide = 600, kRows = 3;
    cMask16Block mask(kWide, kRows, 1), coverage(kWide, kRows, 1);
    cMask8Block paper(kWide, kRows, 1);
    for (int32_t y = 0; y < kRows; ++y)
        for (int32_t x = 0; x < kWide; ++x) {
            mask.Row(y)[x] = uint16_t((x * 7 + y * 3) % 5 == 0 ? 0 : (x * 977 + y * 131) % 65536);
            paper.Row(y)[x] = uint8_t((x * 13 + y) % 256);
        }
    gPaintScript.clear();
    for (int32_t k = 0; k < 97; ++k)
        gPaintScript.push_back((k * 37) % 256 + 0x3100);
    for (const bool withPaper : {false, true}) {
        SCOPED_TRACE(withPaper ? "paper" : "no paper");
        for (int32_t y = 0; y < kRows; ++y)
            std::fill(coverage.Row(y), coverage.Row(y) + kWide, uint16_t(1000));
        gPaintDraws = 0;
        const cDabTarget target{&coverage, withPaper ? &paper : nullptr};
        GetDabCoverageKernel(4)(mask, 0, 0, target, 0.0, 0.0, kWide, kRows, 0.5);
        size_t draws = 0;
        for (int32_t y = 0; y < kRows; ++y)
            for (int32_t x = 0; x < kWide; ++x) {
                const uint32_t m = mask.Row(y)[x];
                const uint32_t g =
                    withPaper ? (m * paper.Row(y)[x] + 128 + ((m * paper.Row(y)[x] + 128) >> 8)) >> 8 : m;
                uint16_t want = 1000;
                if (g != 0 && (g >> 8) >= uint32_t(gPaintScript[draws++ % gPaintScript.size()] & 0xFF))
                    want = uint16_t(std::min<uint32_t>(1000 + ((16384u * g) >> 15), 65535));
                ASSERT_EQ(coverage.Row(y)[x], want) << x << "," << y;
            }
        EXPECT_EQ(gPaintDraws, draws);
    }
}

TEST_F(DabCoverageTest, ModeFourFollowsTheReliefSwitch) {
    EXPECT_NE(GetDabCoverageKernel(4), GetDabCoverageKernel(7));
    SetDabReliefSwitchQuery(&ReliefSwitchOn);
    EXPECT_EQ(GetDabCoverageKernel(4), GetDabCoverageKernel(7));
    SetDabReliefSwitchQuery(nullptr);
    EXPECT_NE(GetDabCoverageKernel(4), GetDabCoverageKernel(7));
    EXPECT_EQ(GetDabCoverageKernel(0), GetDabCoverageKernel(-3));
    for (int32_t mode = -1; mode < 10; ++mode)
        EXPECT_NE(GetDabCoverageKernel(mode), nullptr);
}

// RunDabCoverageKernel clips against the coverage buffer before the kernel sees the rectangle.
struct cRecordedCall {
    int32_t maskX = 0, maskY = 0, width = 0, height = 0;
    double x = 0, y = 0;
    int32_t calls = 0;
};
cRecordedCall gRecorded;
void RecordingKernel(const cMask16Block&, int32_t maskX, int32_t maskY, const cDabTarget&, double x, double y,
                     int32_t width, int32_t height, double) {
    gRecorded = {maskX, maskY, width, height, x, y, gRecorded.calls + 1};
}

TEST_F(DabCoverageTest, RunClipsAgainstTheCanvas) {
    struct Case {
        double x, y;
        int32_t width, height;
        bool runs;
        int32_t maskX, maskY, outWidth, outHeight;
        double outX, outY;
    };
    const std::vector<Case> cases = {
        {1.5, 2.25, 4, 4, true, 10, 20, 4, 4, 1.5, 2.25}, // inside: unchanged
        {-2.5, 1.0, 6, 3, true, 12, 20, 4, 3, 0.0, 1.0},  // left: mask origin moves, fraction dropped
        {1.0, -3.7, 2, 6, true, 10, 23, 2, 3, 1.0, 0.0},  // above
        {-0.5, 0.0, 3, 3, true, 10, 20, 3, 3, 0.0, 0.0},  // trunc(-0.5) = 0: only the fraction goes
        {6.0, 6.5, 5, 5, true, 10, 20, 2, 2, 6.0, 6.5},   // right and bottom cut to the canvas
        {8.0, 0.0, 2, 2, false, 0, 0, 0, 0, 0, 0},        // at the right edge: nothing
        {0.0, 9.0, 2, 2, false, 0, 0, 0, 0, 0, 0},        {-5.0, 0.0, 4, 2, false, 0, 0, 0, 0, 0, 0}, // wholly left
        {0.0, 0.0, 0, 3, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        gRecorded = {};
        RunDabCoverageKernel(mMask, 10, 20, Target(kNoPaper), c.x, c.y, c.width, c.height, 1.0, &RecordingKernel);
        ASSERT_EQ(gRecorded.calls, c.runs ? 1 : 0);
        if (!c.runs)
            continue;
        EXPECT_EQ(gRecorded.maskX, c.maskX);
        EXPECT_EQ(gRecorded.maskY, c.maskY);
        EXPECT_EQ(gRecorded.width, c.outWidth);
        EXPECT_EQ(gRecorded.height, c.outHeight);
        EXPECT_EQ(gRecorded.x, c.outX);
        EXPECT_EQ(gRecorded.y, c.outY);
    }
    RunDabCoverageKernel(mMask, 0, 0, Target(kNoPaper), 0.0, 0.0, 2, 2, 1.0, nullptr); // null kernel: nothing
}

// A real dab partly off the canvas writes only inside it.
TEST_F(DabCoverageTest, RunWritesOnlyInsideTheCanvas) {
    Fill(mMask, 65535);
    Fill(mCoverage, 0);
    RunDabCoverageKernel(mMask, 0, 0, Target(kNoPaper), -2.5, 6.0, 5, 5, 1.0, GetDabCoverageKernel(1));
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            EXPECT_EQ(mCoverage.Row(y)[x], (x < 3 && y >= 6) ? 65535 : 0) << x << "," << y;
}

// Image coverage kinds on chosen alpha values.
TEST_F(DabCoverageTest, ImageCoverageKinds) {
    struct Case {
        int32_t kind;
        double opacity;
        uint8_t alpha;
        uint16_t start;
        int32_t paper;
        uint16_t expected;
    };
    const std::vector<Case> cases = {
        {2, 0.5, 100, 20000, kNoPaper, 7150}, // subtract trunc(0.5 * 257 * 100)
        {2, 0.5, 100, 100, kNoPaper, 0},       {2, 1.0, 0, 500, kNoPaper, 500},
        {3, 0.5, 200, 20000, kNoPaper, 25700}, // maximum ((128 * 200) >> 8) * 257
        {3, 0.5, 200, 30000, kNoPaper, 30000}, {3, 1.0, 100, 1000, kNoPaper, 25700},
        {3, 1.0, 200, 1000, 128, 25800},                                            // div255(51400 * 128)
        {3, 1.0, 0, 1000, 128, 1000},          {0, 1.0, 255, 100, kNoPaper, 65535}, // build-up
        {0, 1.0, 51, 535, kNoPaper, 13535},    {0, 0.5, 51, 535, kNoPaper, 7035},
        {0, 1.0, 255, 0, 255, 65535},          {0, 0.5, 100, 1000, 128, 7351},
        {7, 1.0, 0, 1000, kNoPaper, 1000},
    };
    cRGBABlock image(kSize, kSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " o " << c.opacity << " a " << int(c.alpha) << " C "
                                          << c.start << " paper " << c.paper);
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = 0; x < kSize; ++x)
                image.At(x, y).a = (x == 1 && y == 2) ? c.alpha : 0;
        Fill(mCoverage, c.start);
        GetImageCoverageKernel(c.kind)(image, 1, 2, Target(c.paper), 4, 5, 1, 1, c.opacity);
        EXPECT_EQ(mCoverage.Row(5)[4], c.expected);
        EXPECT_EQ(mCoverage.Row(5)[5], c.start);
    }
}

// The image maximum at full opacity without paper lifts every pixel of the rectangle to its alpha; rectangles that
// reach past the image or the coverage are cut.
TEST_F(DabCoverageTest, ImageKernelStaysInsideBothImages) {
    cRGBABlock image(3, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            image.At(x, y).a = 255;
    Fill(mCoverage, 0);
    GetImageCoverageKernel(3)(image, 1, 1, Target(kNoPaper), 6, 6, 5, 5, 1.0);
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            EXPECT_EQ(mCoverage.Row(y)[x], (x >= 6 && y >= 6) ? 65535 : 0) << x << "," << y;
}

} // namespace
