/*
 * Checks the capsule scan against an outline and pixel count worked out separately, then its
 * bounds test, its smallest radius and its handling of the sink. The fixture holds a 200 by 120
 * canvas and one sink that the scans of a test share, so anything a scan leaves behind shows up in
 * the next. RecordCoverageRow gathers the rows into a map by pixel, which the tests sum, measure
 * or compare.
 */
#include "tools/speedfill/capsule_coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "tools/framework/outline_rasterizer.h"
#include "tools/framework/paint_context.h"
#include "tools/speedfill/internal/capsule_reference_test_support.h"

namespace {

// Every row the scan hands over, by (column, row).
struct cCoverageRows {
    // Pixels of zero coverage are left out, so a pixel that is not in the map counts as uncovered.
    std::map<std::pair<int32_t, int32_t>, double> coverage;
    int32_t calls = 0;
};

void RecordCoverageRow(int32_t x0, int32_t row, int32_t count, const float* values, cPaintContext* ctx, void* user) {
    (void)ctx;
    auto* rows = static_cast<cCoverageRows*>(user);
    // Counted before the values are looked at, so a call with an all-zero row would show too.
    ++rows->calls;
    for (int32_t i = 0; i < count; ++i) {
        if (values[i] != 0.0f) {
            rows->coverage[{x0 + i, row}] = values[i];
        }
    }
}

class CapsuleCoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        mContext = cPaintContext{};
        mContext.width = 200;
        mContext.height = 120;
        mContext.pixelAspect = 1.0;
    }
    // The scan leaves the rasterizer with its caller, so the fixture frees it; it is still null
    // when no scan got as far as making one.
    void TearDown() override { delete mSink; }

    cPaintContext mContext;
    cOutlineRasterizer* mSink = nullptr;
};

// The cases reach the separate paths of the outline: tangents between the circles, swapped ends, a
// lone circle when one holds the other, and a squashed shape.
TEST_F(CapsuleCoverageTest, CoverageMatchesAnIndependentCountOfTheHull) {
    struct cCase {
        const char* shape;
        double x1, y1, r1, x2, y2, r2, aspect;
    };
    const cCase cases[] = {
        {"equal radii, slanted", 30.2, 40.7, 9.0, 150.6, 80.1, 9.0, 1.0},
        {"growing radius, upward (circles swapped)", 160.0, 90.0, 14.0, 40.5, 30.5, 6.0, 1.0},
        {"zero length: the larger circle", 100.5, 60.5, 12.0, 100.5, 60.5, 7.0, 1.0},
        {"one circle holds the other", 80.0, 60.0, 20.0, 84.0, 62.0, 5.0, 1.0},
        {"pixel aspect 2", 40.0, 60.0, 16.0, 160.0, 60.0, 16.0, 2.0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.shape);
        mContext.pixelAspect = c.aspect;
        cCoverageRows rows;
        ASSERT_TRUE(
            ScanCapsuleCoverage(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2, &mContext, mSink, RecordCoverageRow, &rows));
        const std::vector<cReferencePoint> polygon =
            ReferenceCapsulePolygon(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2, c.aspect);
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ReferenceBounds(polygon, x0, y0, x1, y1);
        double scanned = 0.0;
        double counted = 0.0;
        double worst = 0.0;
        for (const auto& entry : rows.coverage) {
            const auto [x, y] = entry.first;
            // The reference bounds are already a pixel wider than the outline, so coverage beyond
            // them is misplaced and not just rounding.
            ASSERT_TRUE(x >= x0 && x <= x1 && y >= y0 && y <= y1) << x << "," << y;
        }
        // Walks the whole box and not only the recorded pixels, so that coverage missing from the
        // scan is caught as well.
        for (int32_t y = std::max(y0, 0); y <= std::min(y1, mContext.height - 1); ++y) {
            for (int32_t x = std::max(x0, 0); x <= std::min(x1, mContext.width - 1); ++x) {
                const auto found = rows.coverage.find({x, y});
                const double value = found != rows.coverage.end() ? found->second : 0.0;
                const double share = ReferencePixelShare(polygon, x, y);
                scanned += value;
                counted += share;
                worst = std::max(worst, std::fabs(value - share));
            }
        }
        // Sixteen sub-rows against a grid of sixteen: edge pixels differ by a few sixteenths at most.
        EXPECT_NEAR(scanned, counted, counted * 0.01);
        // The total alone could hide errors that cancel out; this limits the difference at each
        // single pixel.
        EXPECT_LT(worst, 0.15);
    }
}

// Radius 20 stays 20 across but becomes 20 / 2 = 10 down, so the disc spans 40 columns and 20
// rows.
TEST_F(CapsuleCoverageTest, WithPixelAspectTwoTheCapsuleIsHalfAsHighAsWide) {
    mContext.pixelAspect = 2.0;
    cCoverageRows rows;
    ASSERT_TRUE(ScanCapsuleCoverage(100.0, 60.0, 20.0, 100.0, 60.0, 20.0, &mContext, mSink, RecordCoverageRow, &rows));
    int32_t left = 1000, right = -1, top = 1000, bottom = -1;
    for (const auto& [pixel, value] : rows.coverage) {
        // Counting only pixels more than half covered keeps the thin rim from adding a column or
        // row at each side.
        if (value > 0.5) {
            left = std::min(left, pixel.first);
            right = std::max(right, pixel.first);
            top = std::min(top, pixel.second);
            bottom = std::max(bottom, pixel.second);
        }
    }
    EXPECT_NEAR(right - left + 1, 40, 1);
    EXPECT_NEAR(bottom - top + 1, 20, 1);
}

// On the right, 221.5 - 5 = 216.5 gives xmin 216, and 215 is still past the last column, 199.
// Below, 141.5 - 5 = 136.5 gives ymin 136, and 135 is past row 119.
TEST_F(CapsuleCoverageTest, CapsulesOffTheCanvasScanNothingAndAllocateNothing) {
    struct cCase {
        const char* side;
        double x, y;
    };
    const cCase cases[] = {{"left", -20.0, 60.0}, {"right", 221.5, 60.0}, {"above", 100.0, -20.0},
                           {"below", 100.0, 141.5}};
    for (const cCase& c : cases) {
        cCoverageRows rows;
        EXPECT_FALSE(ScanCapsuleCoverage(c.x, c.y, 5.0, c.x, c.y, 5.0, &mContext, mSink, RecordCoverageRow, &rows))
            << c.side;
        EXPECT_EQ(rows.calls, 0) << c.side;
        // Holds only while no scan has run in this test, so the scan that succeeds has to come
        // last.
        EXPECT_EQ(mSink, nullptr) << c.side;
    }
    // Just inside the widened bounds the scan runs.
    cCoverageRows rows;
    // The circle ends at x = -0.5, which rounds up to xmax 0. True says that the scan ran, not
    // that a canvas pixel was covered.
    EXPECT_TRUE(ScanCapsuleCoverage(-5.5, 60.0, 5.0, -5.5, 60.0, 5.0, &mContext, mSink, RecordCoverageRow, &rows));
}

TEST_F(CapsuleCoverageTest, RadiiBelowATenthAreScannedAsATenth) {
    for (const double radius : {0.0, -3.0}) {
        cCoverageRows rows;
        ASSERT_TRUE(
            ScanCapsuleCoverage(50.5, 50.5, radius, 50.5, 50.5, radius, &mContext, mSink, RecordCoverageRow, &rows));
        double total = 0.0;
        for (const auto& entry : rows.coverage) {
            total += entry.second;
        }
        // The disc of radius 0.1, an octagon at this size.
        EXPECT_NEAR(total, M_PI * 0.01, 0.01) << radius;
    }
}

// Three scans share one sink: 120 rows for the first, replaced by 300 for the taller canvas, then
// kept for a canvas of 100.
TEST_F(CapsuleCoverageTest, ATallerCanvasGetsANewSinkAndTheSinkIsEmptyAfterEachScan) {
    cCoverageRows first;
    ASSERT_TRUE(ScanCapsuleCoverage(20.0, 20.0, 5.0, 40.0, 20.0, 5.0, &mContext, mSink, RecordCoverageRow, &first));
    ASSERT_NE(mSink, nullptr);
    EXPECT_EQ(mSink->Rows(), 120);
    mContext.height = 300;
    cCoverageRows second;
    ASSERT_TRUE(ScanCapsuleCoverage(20.0, 250.0, 5.0, 40.0, 250.0, 5.0, &mContext, mSink, RecordCoverageRow, &second));
    EXPECT_EQ(mSink->Rows(), 300);
    // The first capsule left nothing behind in the converter: the second scan's rows hold only its own capsule.
    for (const auto& entry : second.coverage) {
        // The second capsule begins at row 250 - 5 = 245, while the first ended near row 25, so a
        // leftover would fall far below 240.
        EXPECT_GE(entry.first.second, 240);
    }
    // A shorter canvas keeps the sink.
    mContext.height = 100;
    const cOutlineRasterizer* kept = mSink;
    cCoverageRows third;
    ASSERT_TRUE(ScanCapsuleCoverage(20.0, 20.0, 5.0, 40.0, 20.0, 5.0, &mContext, mSink, RecordCoverageRow, &third));
    EXPECT_EQ(mSink, kept);
    // The same capsule fits both canvases, so the larger, used sink has to give exactly the
    // coverage of the first scan.
    EXPECT_EQ(third.coverage, first.coverage);
}

} // namespace
