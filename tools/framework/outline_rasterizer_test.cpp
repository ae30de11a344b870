#include "tools/framework/outline_rasterizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/polygon_scan_converter.h"

namespace {

// A rectangle with fractional edges: whole pixels inside read 1, the edge pixels the covered share; once the
// converter is emptied the same sink takes the next outline as if new.
TEST(OutlineRasterizer, ContoursBecomeRowCoverage) {
    std::unique_ptr<cOutlineRasterizer> sink(NewOutlineRasterizer(10, 16));
    ASSERT_TRUE(sink);
    EXPECT_EQ(sink->Rows(), 10);
    for (int32_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        sink->StartContour(2.25, 2.0);
        sink->LineTo(6.5, 2.0);
        sink->LineTo(6.5, 5.0);
        sink->LineTo(2.25, 5.0);
        sink->CloseContour();
        std::vector<double> row(10, 0.0);
        ASSERT_TRUE(sink->Converter().RowCoverageDouble(3, 0, 10, row.data(), true));
        const double want[] = {0, 0, 0.75, 1, 1, 1, 0.5, 0, 0, 0};
        for (int32_t x = 0; x < 10; ++x) {
            EXPECT_NEAR(row[size_t(x)], want[x], 1e-9) << x;
        }
        EXPECT_FALSE(sink->Converter().RowCoverageDouble(6, 0, 10, row.data(), true));
        sink->Converter().Reset();
        EXPECT_FALSE(sink->Converter().RowCoverageDouble(3, 0, 10, row.data(), true));
    }
}

// Through the sink interface, two contours overlap under the even-odd rule: a square inside a square is a hole.
TEST(OutlineRasterizer, ASecondContourInsideTheFirstIsAHole) {
    std::unique_ptr<cOutlineRasterizer> rasterizer(NewOutlineRasterizer(12, 16));
    ASSERT_TRUE(rasterizer);
    cOutlineSink& sink = *rasterizer;
    const double squares[2][2] = {{1.0, 11.0}, {4.0, 8.0}};
    for (const auto& square : squares) {
        sink.StartContour(square[0], square[0]);
        sink.LineTo(square[1], square[0]);
        sink.LineTo(square[1], square[1]);
        sink.LineTo(square[0], square[1]);
        sink.CloseContour();
    }
    std::vector<double> row(12, 0.0);
    ASSERT_TRUE(rasterizer->Converter().RowCoverageDouble(5, 0, 12, row.data(), true));
    EXPECT_NEAR(row[2], 1.0, 1e-9);
    EXPECT_NEAR(row[5], 0.0, 1e-9);
    EXPECT_NEAR(row[9], 1.0, 1e-9);
}

// The segment and polygon forms of the coverage sink. A square from (1.5, 0) to (3.5, 2) read from column 0 covers
// half of pixel 1, all of pixel 2 and half of pixel 3; a segment of an unknown kind adds nothing; rows outside the
// sink answer false and leave the caller's buffer alone; coordinates reach the converter in single precision.
TEST(OutlineRasterizer, CoverageSinkSegmentsAndPolygons) {
    std::unique_ptr<cOutlineCoverageSink> sink(CreateOutlineCoverageSink(6, 0));
    ASSERT_TRUE(sink);
    EXPECT_EQ(sink->Converter().SubRows(), 32);
    const double square[] = {0, 0.5, 1, 0.5, 0, 0};
    struct cCase {
        const char* name;
        bool polygon;
    };
    for (const cCase& c : {cCase{"segments", false}, cCase{"polygon", true}}) {
        SCOPED_TRACE(c.name);
        if (c.polygon) {
            cPolygon2D points;
            points.Append(cPoint2D(1.5, 0.0));
            points.Append(cPoint2D(3.5, 0.0));
            points.Append(cPoint2D(3.5, 2.0));
            points.Append(cPoint2D(1.5, 2.0));
            EXPECT_TRUE(sink->AddPolygon(points));
        } else {
            sink->AddSegment(1.5, 0.0, 3.5, 0.0, 1);
            sink->AddSegment(3.5, 2.0, 9.0, 9.0, 3);
            sink->AddSegment(3.5, 2.0, 1.5, 2.0, 2);
        }
        std::vector<double> row(6, 7.0);
        ASSERT_TRUE(sink->RowCoverage(0, 0, 6, row.data()));
        for (int32_t x = 0; x < 6; ++x) {
            EXPECT_NEAR(row[size_t(x)], square[x], 1e-9) << x;
        }
        std::vector<double> untouched(6, 7.0);
        for (int32_t outside : {-1, 3, 7}) {
            EXPECT_FALSE(sink->RowCoverage(outside, 0, 6, untouched.data())) << outside;
        }
        EXPECT_EQ(untouched, std::vector<double>(6, 7.0));
        sink->Reset();
        EXPECT_FALSE(sink->RowCoverage(0, 0, 6, row.data()));
    }
    // 2.00000001 is 2 in single precision: the pixel right of the edge gets nothing at all.
    sink->AddSegment(0.0, 0.0, 2.00000001, 0.0, 1);
    sink->AddSegment(2.00000001, 1.0, 0.0, 1.0, 2);
    std::vector<double> row(4, 0.0);
    ASSERT_TRUE(sink->RowCoverage(0, 0, 4, row.data()));
    EXPECT_EQ(row[1], 1.0);
    EXPECT_EQ(row[2], 0.0);
    EXPECT_FALSE(sink->AddPolygon(cPolygon2D()));
}

} // namespace
