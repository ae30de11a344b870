#include "tools/framework/opacity_curve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/wide_string.h"

namespace {

// "x:y x:y ..." with two decimals, the current point marked by '*'.
std::string CurvePoints(const cOpacityCurve& curve) {
    std::string text;
    for (int32_t i = 0; i < curve.Count(); ++i) {
        char point[32];
        std::snprintf(point, sizeof point, "%s%.2f:%.2f%s", i == 0 ? "" : " ", curve.Point(i).x, curve.Point(i).y,
                      i == curve.Current() ? "*" : "");
        text += point;
    }
    return text;
}

cOpacityCurve CurveOf(const std::vector<cPoint2D>& inner, uint32_t mode, double firstY = 0.0, double lastY = 1.0) {
    cOpacityCurve curve;
    for (const cPoint2D& point : inner) {
        curve.SetPoint(point.x, point.y);
    }
    curve.SetEndValue(false, firstY);
    curve.SetEndValue(true, lastY);
    curve.SetMode(mode);
    return curve;
}

std::vector<uint16_t> TableOf(const cOpacityCurve& curve, int32_t n) {
    std::vector<uint16_t> table(size_t(n), 7);
    curve.Evaluate(table.data(), n);
    return table;
}

// Placing, deleting, mirroring and inverting keep the points sorted, the end points in place and the current point
// where the operations put it.
TEST(OpacityCurve, EditsKeepTheEndPointsAndMoveTheCurrentPoint) {
    cOpacityCurve curve;
    EXPECT_EQ(CurvePoints(curve), "0.00:0.00* 1.00:1.00");
    EXPECT_TRUE(curve.SetPoint(0.5, 0.25));
    EXPECT_TRUE(curve.SetPoint(0.3, 1.0));
    EXPECT_EQ(CurvePoints(curve), "0.00:0.00 0.30:1.00* 0.50:0.25 1.00:1.00");
    // The same x changes only that point's value; beyond 1 nothing is placed and the current point stays.
    EXPECT_TRUE(curve.SetPoint(0.5, 0.75));
    EXPECT_FALSE(curve.SetPoint(1.5, 0.0));
    EXPECT_EQ(CurvePoints(curve), "0.00:0.00 0.30:1.00 0.50:0.75* 1.00:1.00");
    // The end points stay; an interior point goes and the one before it becomes current.
    for (int32_t end : {0, 3}) {
        curve.SetCurrent(end);
        curve.DeleteCurrentPoint();
        EXPECT_EQ(curve.Count(), 4);
    }
    curve.SetCurrent(2);
    curve.DeleteCurrentPoint();
    EXPECT_EQ(CurvePoints(curve), "0.00:0.00 0.30:1.00* 1.00:1.00");

    cOpacityCurve mirrored = CurveOf({{0.3, 1.0}}, kOpacityCurveLinear, 0.0, 0.5);
    mirrored.SetCurrent(1);
    mirrored.Mirror();
    EXPECT_EQ(CurvePoints(mirrored), "0.00:0.50 0.70:1.00* 1.00:0.00");
    mirrored.Invert();
    EXPECT_EQ(CurvePoints(mirrored), "0.00:0.50 0.70:0.00* 1.00:1.00");

    cOpacityCurve many = CurveOf({{0.1, 0.1}, {0.2, 0.2}, {0.5, 0.5}, {0.8, 0.8}}, kOpacityCurveLinear);
    many.DeletePointsBetween(0.1, 0.8);
    EXPECT_EQ(CurvePoints(many), "0.00:0.00 0.10:0.10* 0.80:0.80 1.00:1.00");
    many.DeletePointsBetween(0.0, 1.0);
    EXPECT_EQ(CurvePoints(many), "0.00:0.00* 1.00:1.00");

    // A copy takes the points, the mode and the current point, never the select flag.
    cOpacityCurve copy;
    copy.SetSelect(1);
    copy.CopyFrom(mirrored);
    EXPECT_EQ(CurvePoints(copy), CurvePoints(mirrored));
    EXPECT_EQ(copy.Mode(), kOpacityCurveLinear);
    EXPECT_EQ(copy.Select(), 1);
    copy.Reset();
    EXPECT_EQ(CurvePoints(copy), "0.00:0.00* 1.00:1.00");
    EXPECT_EQ(copy.Mode(), kOpacityCurveCurved);
    EXPECT_EQ(copy.Select(), 1);
}

TEST(OpacityCurve, AFullCurveTakesNoMorePoints) {
    cOpacityCurve curve;
    for (int32_t i = 1; i < kOpacityCurveMaxPoints - 1; ++i) {
        ASSERT_TRUE(curve.SetPoint(i / double(kOpacityCurveMaxPoints), 0.5));
    }
    EXPECT_EQ(curve.Count(), kOpacityCurveMaxPoints);
    EXPECT_FALSE(curve.SetPoint(0.99995, 0.5));
    EXPECT_TRUE(curve.SetPoint(0.5, 0.25)) << "an existing x still changes its value";
    EXPECT_EQ(curve.Count(), kOpacityCurveMaxPoints);
}

// The table of each mode.
TEST(OpacityCurve, TablesFollowTheMode) {
    // Two points are a straight line in every mode: the default ramp rises by 257 an entry to 65535.
    for (uint32_t mode : {kOpacityCurveCurved, kOpacityCurveLinear, kOpacityCurvePolynomial}) {
        cOpacityCurve ramp;
        ramp.SetMode(mode);
        const std::vector<uint16_t> table = TableOf(ramp, 256);
        for (int32_t i = 0; i < 256; ++i) {
            ASSERT_EQ(table[size_t(i)], 257 * i) << "mode " << mode << " entry " << i;
        }
    }
    // A curved peak starts and ends flat and reaches full coverage at its middle.
    const std::vector<uint16_t> peak = TableOf(CurveOf({{0.5, 1.0}}, kOpacityCurveCurved, 0.0, 0.0), 257);
    EXPECT_EQ(peak[0], 0);
    EXPECT_EQ(peak[128], 65535);
    EXPECT_EQ(peak[256], 0);
    EXPECT_LT(peak[1], 100);
    EXPECT_LT(peak[255], 100);
    // Half way up the cubic 3t^2 - 2t^3 is at a half.
    EXPECT_NEAR(peak[64], 32767, 400);
    EXPECT_NEAR(peak[192], 32767, 400);
    // The same points straight: the triangle.
    const std::vector<uint16_t> triangle = TableOf(CurveOf({{0.5, 1.0}}, kOpacityCurveLinear, 0.0, 0.0), 257);
    EXPECT_EQ(triangle[64], 32767);
    EXPECT_EQ(triangle[128], 65535);
    EXPECT_EQ(triangle[192], 32767);
    // The polynomial through (0, 0), (0.25, 1), (1, 0) rises above 1 and is held there.
    const std::vector<uint16_t> polynomial = TableOf(CurveOf({{0.25, 1.0}}, kOpacityCurvePolynomial, 0.0, 0.0), 101);
    EXPECT_GE(polynomial[25], 65534);
    EXPECT_EQ(polynomial[50], 65535);
    EXPECT_EQ(polynomial[100], 0);
    EXPECT_NEAR(polynomial[10], 65535.0 * 16.0 / 3.0 * 0.1 * 0.9, 1.0);
    // A mode the curve does not know leaves the table as it was.
    cOpacityCurve unknown = CurveOf({{0.5, 1.0}}, 9);
    EXPECT_EQ(TableOf(unknown, 4), (std::vector<uint16_t>{7, 7, 7, 7}));
    // A table of one entry is written only there.
    uint16_t one[2] = {7, 7};
    cOpacityCurve().Evaluate(one, 1);
    EXPECT_EQ(one[1], 7);
}

// The two text forms: what is written reads back with x and y rounded to 0.01; a section of fewer than two points
// does not read.
TEST(OpacityCurve, BothTextFormsReadBackWhatWasWritten) {
    cOpacityCurve written = CurveOf({{0.456, 0.789}, {0.8, 0.1}}, kOpacityCurvePolynomial, 0.333, 0.5);
    written.SetCurrent(2);
    written.SetSelect(1);
    const std::string expected = "0.00:0.33 0.46:0.79 0.80:0.10* 1.00:0.50";

    cConfigFile file;
    cConfigFile* pointer = &file;
    written.WriteSection(&pointer, cWString(u"MapX"));
    EXPECT_EQ(file.GetValue(cWString(u"MapX"), cWString(u"NumPoint")), cWString(u"4"));
    EXPECT_EQ(file.GetValue(cWString(u"MapX"), cWString(u"point1")), cWString(u"0.46 0.79"));
    cOpacityCurve section;
    ASSERT_EQ(section.ReadSection(&pointer, cWString(u"MapX")), 1);
    EXPECT_EQ(CurvePoints(section), expected);
    EXPECT_EQ(section.Mode(), kOpacityCurvePolynomial);
    EXPECT_EQ(section.Select(), 1);

    written.WriteKeys(file, cWString(u"Presets"), cWString(u"P_x_"));
    EXPECT_EQ(file.GetValue(cWString(u"Presets"), cWString(u"P_x_Point_02")), cWString(u"0.80 0.10"));
    cOpacityCurve keys;
    keys.ReadKeys(file, cWString(u"Presets"), cWString(u"P_x_"));
    EXPECT_EQ(CurvePoints(keys), expected);
    EXPECT_EQ(keys.Mode(), kOpacityCurvePolynomial);
    EXPECT_EQ(keys.Select(), 1);

    for (const char16_t* count : {u"1", u"0", u"", u"-4", u"1001"}) {
        file.SetString(cWString(u"MapX"), cWString(u"NumPoint"), count);
        cOpacityCurve failed;
        EXPECT_EQ(failed.ReadSection(&pointer, cWString(u"MapX")), 0) << cNarrowText(cWString(count)).View();
        EXPECT_EQ(CurvePoints(failed), "0.00:0.00* 1.00:1.00");
    }
    // A stored current point outside the curve is held to it; a point text that does not parse counts as 0.
    file.SetString(cWString(u"MapX"), cWString(u"NumPoint"), u"3");
    file.SetString(cWString(u"MapX"), cWString(u"Current"), u"77");
    file.SetString(cWString(u"MapX"), cWString(u"point1"), u"half way");
    file.SetString(cWString(u"MapX"), cWString(u"point2"), u"1.00 0.25");
    cOpacityCurve odd;
    ASSERT_EQ(odd.ReadSection(&pointer, cWString(u"MapX")), 1);
    EXPECT_EQ(CurvePoints(odd), "0.00:0.00 1.00:0.25*");
}

} // namespace
