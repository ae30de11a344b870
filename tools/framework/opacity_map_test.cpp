#include "tools/framework/opacity_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/wide_string.h"

namespace {

std::string CurveText(const std::vector<cDensityPoint>& curve) {
    std::string text;
    for (const cDensityPoint& point : curve) {
        text += (text.empty() ? "" : " ") + std::to_string(point.x).substr(0, 4) + ":" +
                std::to_string(point.y).substr(0, 4);
    }
    return text;
}

class DensityCurveTest : public ::testing::Test {
protected:
    void TearDown() override {
        ClearDensityCurves();
        cOpacityMap::Free(mMap);
    }

    cOpacityMap* mMap = nullptr;
};

// Straight pieces: an empty curve starts as the rising diagonal, the points between the ends of a piece go, the ends
// are set or inserted in x order, and every value is held to 0..1.
TEST_F(DensityCurveTest, PiecesReplaceThePointsBetweenTheirEnds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct cPiece {
        double x1, y1, x2, y2;
        const char* curve;
    };
    const cPiece steps[] = {
        {0.5, 0.25, 0.75, 0.5, "0.00:0.00 0.50:0.25 0.75:0.50 1.00:1.00"},
        {0.6, 1.0, 0.7, 1.0, "0.00:0.00 0.50:0.25 0.60:1.00 0.70:1.00 0.75:0.50 1.00:1.00"},
        // Given right to left: the same points go.
        {0.8, 0.0, 0.55, 0.0, "0.00:0.00 0.50:0.25 0.55:0.00 0.80:0.00 1.00:1.00"},
        {-3.0, 2.0, 0.2, -1.0, "0.00:1.00 0.20:0.00 0.50:0.25 0.55:0.00 0.80:0.00 1.00:1.00"},
        {nan, nan, 0.1, 0.5, "0.00:0.00 0.10:0.50 0.20:0.00 0.50:0.25 0.55:0.00 0.80:0.00 1.00:1.00"},
        // The whole width: the straight line from (0, 0) to (1, 1), nothing left between.
        {0.0, 0.0, 1.0, 1.0, "0.00:0.00 1.00:1.00"},
    };
    for (const cPiece& step : steps) {
        SetHorizontalDensityLine(step.x1, step.y1, step.x2, step.y2);
        EXPECT_EQ(CurveText(GetHorizontalDensityCurve()), step.curve) << step.x1 << " " << step.x2;
    }
    // The other curve is its own.
    EXPECT_TRUE(GetVerticalDensityCurve().empty());
    SetVerticalDensityLine(0.0, 1.0, 1.0, 0.0);
    EXPECT_EQ(CurveText(GetVerticalDensityCurve()), "0.00:1.00 1.00:0.00");
    EXPECT_EQ(CurveText(GetHorizontalDensityCurve()), "0.00:0.00 1.00:1.00");
}

// Without the editor the fill samples the curves kept here, by the current map's modes; an empty curve, or no
// current map, leaves the axis alone.
TEST_F(DensityCurveTest, TheFillSamplesTheKeptCurves) {
    uint16_t table[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(SampleOpacityCurveX(table, 5), 0);
    EXPECT_EQ(table[0], 7);
    SetHorizontalDensityLine(0.0, 0.0, 0.5, 1.0);
    EXPECT_EQ(SampleOpacityCurveX(table, 5), 0) << "no current map";
    mMap = cOpacityMap::Create(cWString(u"Fill"));
    ASSERT_NE(mMap, nullptr);
    mMap->MakeCurrent();
    cOpacityMap::SetXMode(kOpacityMapPart);
    ASSERT_EQ(SampleOpacityCurveX(table, 5), kOpacityMapPart);
    // Rising to full at the middle, then on to (1, 1) along the rest of the diagonal the empty curve began with.
    const uint16_t expected[5] = {0, 32768, 65535, 65535, 65535};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table[i], expected[i]) << i;
    }
    EXPECT_EQ(SampleOpacityCurveY(table, 5), 0) << "the vertical curve is still empty";
}

} // namespace
