#include "effects/values/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

constexpr uint16_t kUntouchedEntry = 0xBEEF;
const cWString kProfileSection(u"Effect");

// A profile with exactly these points (the first at x = 0 and the last at x = 1), made through the editing
// operations.
cProfile Curve(std::initializer_list<cProfilePoint> points, int32_t mode) {
    cProfile profile(cWString(u"curve"));
    const std::vector<cProfilePoint> list(points);
    for (size_t i = 1; i + 1 < list.size(); ++i)
        profile.AddPoint(list[i].x, list[i].y);
    profile.SetPoint(0, list.front());
    profile.SetPoint(profile.PointCount() - 1, list.back());
    profile.SetMode(mode);
    return profile;
}

std::vector<cProfilePoint> Points(const cProfile& profile) {
    std::vector<cProfilePoint> points;
    for (int32_t i = 0; i < profile.PointCount(); ++i)
        points.push_back(profile.GetPoint(i));
    return points;
}

void ExpectPoints(const cProfile& profile, std::initializer_list<cProfilePoint> expected, const std::string& what) {
    const std::vector<cProfilePoint> points = Points(profile);
    ASSERT_EQ(points.size(), expected.size()) << what;
    size_t i = 0;
    for (const cProfilePoint& e : expected) {
        EXPECT_DOUBLE_EQ(points[i].x, e.x) << what << " point " << i;
        EXPECT_DOUBLE_EQ(points[i].y, e.y) << what << " point " << i;
        ++i;
    }
}

// Entries 0 to ceil(n) sampled over a table full of a marker, with the marker also in the spare entry after them.
std::vector<uint16_t> Sampled(const cProfile& profile, double n, int32_t full = 65535) {
    std::vector<uint16_t> table(size_t(std::ceil(n)) + 2, kUntouchedEntry);
    profile.SampleTable(table.data(), n, full);
    return table;
}

TEST(ProfileTest, PresetsGiveTheirPointsModeAndNoSelection) {
    struct cCase {
        int32_t type;
        int32_t mode;
        std::vector<cProfilePoint> points;
    };
    const cCase cases[] = {
        {0, 1, {{0, 0}, {1, 1}}},
        {1, 1, {{0, 1}, {1, 0}}},
        // Close neighbours stay in order.
        {4, 1, {{0, 0}, {0.25, 1}, {0.26, 0}, {0.5, 1}, {0.51, 0}, {0.75, 1}, {0.76, 0}, {1, 1}}},
        {6, 0, {{0, 0}, {0.5, 1}, {1, 0}}},
        {7, 0, {{0, 0}, {0.2, 0.25}, {0.3, 0.75}, {0.5, 1}, {0.7, 0.75}, {0.8, 0.25}, {1, 0}}},
        {11, 1, {{0, 1}, {1, 1}}},
        {12, 0, {{0, 0}, {0.15, 0.5}, {0.25, 0.75}, {0.5, 0.95}, {1, 1}}},
        // Types without a curve of their own are the straight ramp.
        {13, 1, {{0, 0}, {1, 1}}},
        {-1, 1, {{0, 0}, {1, 1}}},
    };
    for (const cCase& c : cases) {
        const cProfile preset(c.type);
        EXPECT_EQ(Narrow(preset.GetName()), "Preset") << c.type;
        EXPECT_EQ(preset.GetMode(), c.mode) << c.type;
        EXPECT_EQ(preset.GetCurrent(), 0) << c.type;
        ASSERT_EQ(preset.PointCount(), int32_t(c.points.size())) << c.type;
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(preset.GetPoint(int32_t(i)).x, c.points[i].x) << c.type << " point " << i;
            EXPECT_DOUBLE_EQ(preset.GetPoint(int32_t(i)).y, c.points[i].y) << c.type << " point " << i;
        }

        // SetPreset takes the same curve and keeps the name.
        cProfile named(cWString(u"mine"));
        named.AddPoint(0.4, 0.4);
        named.SetPreset(c.type);
        EXPECT_EQ(Narrow(named.GetName()), "mine") << c.type;
        EXPECT_EQ(named.GetMode(), c.mode) << c.type;
        EXPECT_EQ(named.GetCurrent(), 0) << c.type;
        EXPECT_EQ(named.PointCount(), preset.PointCount()) << c.type;
    }
}

TEST(ProfileTest, LinearSamplingRunsTheAxisBackwards) {
    // The straight ramp: entry k holds the curve at x = 1 - k / 255.
    const std::vector<uint16_t> ramp = Sampled(cProfile(), 255);
    for (int32_t k = 0; k <= 255; ++k)
        EXPECT_EQ(ramp[size_t(k)], 65535 - 257 * k) << k;
    EXPECT_EQ(ramp[256], kUntouchedEntry);

    struct cCase {
        const char* what;
        cProfile profile;
        double n;
        int32_t full;
        std::vector<uint16_t> expected;
    };
    const cCase cases[] = {
        {"peak",
         Curve({{0, 0}, {0.5, 1}, {1, 0}}, 1),
         10,
         65535,
         {0, 13107, 26214, 39321, 52428, 65535, 52428, 39321, 26214, 13107, 0, kUntouchedEntry}},
        // A span that is not whole is rounded up.
        {"peak, span 9.5",
         Curve({{0, 0}, {0.5, 1}, {1, 0}}, 1),
         9.5,
         65535,
         {0, 13107, 26214, 39321, 52428, 65535, 52428, 39321, 26214, 13107, 0, kUntouchedEntry}},
        // Knot positions are truncated to whole entries: x = 0.45 lands at 5.5, drawn from 5.
        {"knot between entries",
         Curve({{0, 0}, {0.45, 1}, {1, 0}}, 1),
         10,
         100,
         {0, 20, 40, 60, 80, 100, 80, 60, 40, 20, 0, kUntouchedEntry}},
        // Values beyond the full scale are limited to it, values below 0 raised to 0.
        {"beyond the scale", Curve({{0, -0.5}, {0.5, 1.5}, {1, 2}}, 1), 4, 100, {100, 100, 100, 50, 0, kUntouchedEntry}},
        // An end point moved inside leaves the entries beyond it as they were.
        {"short curve",
         Curve({{0, 0}, {0.5, 1}}, 1),
         10,
         10,
         {kUntouchedEntry, kUntouchedEntry, kUntouchedEntry, kUntouchedEntry, kUntouchedEntry, 10, 8, 6, 4, 2, 0, kUntouchedEntry}},
        // With two points every mode is the straight line.
        {"two points, smooth", Curve({{0, 0}, {1, 1}}, 0), 4, 100, {100, 75, 50, 25, 0, kUntouchedEntry}},
        {"two points, polynomial", Curve({{0, 0}, {1, 1}}, 2), 4, 100, {100, 75, 50, 25, 0, kUntouchedEntry}},
        // A mode outside 0 to 2 samples nothing once the curve has inner points.
        {"unknown mode",
         Curve({{0, 0}, {0.5, 1}, {1, 0}}, 5),
         2,
         100,
         {kUntouchedEntry, kUntouchedEntry, kUntouchedEntry, kUntouchedEntry}},
    };
    for (const cCase& c : cases) {
        const std::vector<uint16_t> table = Sampled(c.profile, c.n, c.full);
        EXPECT_EQ(table, c.expected) << c.what;
    }
}

TEST(ProfileTest, ZigzagSamplesEveryKnot) {
    // A curve that is not monotone. Each knot lands on the entry its truncated table position gives (x = 0.8 maps to
    // 19.999..., drawn at 19).
    const cProfile zigzag(3);
    const std::vector<uint16_t> table = Sampled(zigzag, 100);
    for (int32_t i = 0; i < zigzag.PointCount(); ++i) {
        const cProfilePoint& p = zigzag.GetPoint(i);
        const int32_t entry = int32_t((1.0 - p.x) * 100);
        EXPECT_EQ(table[size_t(entry)], p.y == 1.0 ? 65535 : 0) << "knot " << i;
    }
    EXPECT_EQ(table[19], 0);
    EXPECT_EQ(table[20], 65535 / 11);
    // Half way between a low and a high knot.
    EXPECT_EQ(table[95], 32767);
    EXPECT_EQ(table[85], 32767);
}

TEST(ProfileTest, SmoothSamplingPassesThroughTheKnotsWithFlatEnds) {
    // The peak in mode 0: both segments are smooth steps with flat ends, so the curve is symmetric, reaches full
    // scale at the top and half way up at a quarter.
    const std::vector<uint16_t> peak = Sampled(cProfile(6), 100);
    // The last short line lies within entry 0, which takes the average of its ends: the sample at u = 0.98
    // (65535 x 0.001184 = 77.6) and the end point's 0.
    EXPECT_EQ(peak[1], 77);
    EXPECT_EQ(peak[0], 38);
    EXPECT_EQ(peak[100], 0);
    EXPECT_EQ(peak[50], 65535);
    EXPECT_NEAR(peak[25], 32767, 2);
    EXPECT_NEAR(peak[75], 32767, 2);
    for (int32_t k = 1; k < 50; ++k) {
        EXPECT_LE(peak[size_t(k - 1)], peak[size_t(k)]) << k;
        EXPECT_NEAR(peak[size_t(k)], peak[size_t(100 - k)], 2) << k;
    }
    // A smooth step starts flat: at a tenth of the segment it has risen by 3 u^2 - 2 u^3 = 2.8 %.
    EXPECT_NEAR(peak[95], 0.028 * 65535, 40);
    EXPECT_EQ(peak[101], kUntouchedEntry);

    // Inner knots take slopes from their neighbours; the curve still meets each knot and stays monotone.
    const std::vector<uint16_t> table = Sampled(cProfile(9), 100);
    EXPECT_EQ(table[100], 0);
    EXPECT_NEAR(table[75], 13107, 1);
    EXPECT_NEAR(table[25], 52428, 1);
    EXPECT_NEAR(table[0], 65535, 8);
    for (int32_t k = 1; k <= 100; ++k)
        EXPECT_GE(table[size_t(k - 1)], table[size_t(k)]) << k;
    // On the middle segment both slopes are (52428 - 0) x 50 / 75: y(u) = 13107 + 34952 u + 13107 u^2 - 8738 u^3.
    EXPECT_NEAR(table[50], 13107 + 34952 * 0.5 + 13107 * 0.25 - 8738 * 0.125, 2);
}

// The polynomial through the points, in Lagrange form.
double Lagrange(const std::vector<cProfilePoint>& points, double x) {
    double sum = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        double term = points[i].y;
        for (size_t j = 0; j < points.size(); ++j)
            if (j != i)
                term *= (x - points[j].x) / (points[i].x - points[j].x);
        sum += term;
    }
    return sum;
}

TEST(ProfileTest, PolynomialSamplingFitsEveryPointAndLeavesTheLastEntry) {
    struct cCase {
        const char* what;
        std::vector<cProfilePoint> points;
    };
    const cCase cases[] = {
        {"parabola", {{0, 0}, {0.5, 1}, {1, 0}}},
        {"cubic", {{0, 0}, {0.2, 0.8}, {0.4, 0.8}, {1, 1}}},
        // Overshoots below 0 and above 1 between the knots: limited to the scale.
        {"overshooting", {{0, 0}, {0.4, 0}, {0.5, 1}, {0.6, 1}, {1, 0}}},
    };
    for (const cCase& c : cases) {
        cProfile profile(cWString(u"p"));
        for (size_t i = 1; i + 1 < c.points.size(); ++i)
            profile.AddPoint(c.points[i].x, c.points[i].y);
        profile.SetPoint(0, c.points.front());
        profile.SetPoint(profile.PointCount() - 1, c.points.back());
        profile.SetMode(2);
        const std::vector<uint16_t> table = Sampled(profile, 100);
        // Entry k holds x = 1 - k / 99 here.
        for (int32_t k = 0; k < 100; ++k) {
            const double y = std::trunc(Lagrange(c.points, 1.0 - k / 99.0) * 65535);
            EXPECT_NEAR(table[size_t(k)], std::min(std::max(y, 0.0), 65535.0), 1) << c.what << " entry " << k;
        }
        EXPECT_EQ(table[100], kUntouchedEntry) << c.what;
    }
}

TEST(ProfileTest, FloatTableIsTheCurveAsFractions) {
    std::vector<float> values(12, -1.0f);
    Curve({{0, 0}, {0.5, 1}, {1, 0}}, 1).EvaluateTableFloat(values.data(), 10);
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    for (int32_t k = 0; k <= 10; ++k)
        EXPECT_NEAR(values[size_t(k)], expected[k], 1.0f / 16384) << k;
    EXPECT_EQ(values[11], -1.0f);
}

TEST(ProfileTest, EvaluateAtReadsTheCurveAtOneMinusS) {
    cProfile ramp;
    struct cCase {
        double s;
        double expected;
    };
    const cCase cases[] = {
        {0.0, 1.0},
        {1.0, 0.0},
        {0.25, 0.75},
        {0.5, 0.5},
        {0.999, 0.001},
        {0.0005, 0.9995},
        // Outside 0 to 1, and not a number, the ends are read.
        {-3.0, 1.0},
        {7.0, 0.0},
        {double(NAN), 1.0},
        {double(INFINITY), 0.0},
        {-double(INFINITY), 1.0},
    };
    for (const cCase& c : cases)
        EXPECT_NEAR(ramp.EvaluateAt(c.s), c.expected, 1.0 / 65535) << c.s;
    for (int32_t i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        EXPECT_NEAR(ramp.GetValue(1.0 - t), t, 1.0 / 65535) << t;
    }
    EXPECT_EQ(ramp.CachedEntryCount(), 1002);

    // Between two table entries the value is interpolated.
    cProfile step = Curve({{0, 0}, {0.5, 0}, {0.5005, 1}, {1, 1}}, 1);
    EXPECT_NEAR(step.EvaluateAt(0.4995), 0.5, 0.001);
}

TEST(ProfileTest, EveryChangeDropsTheEvaluationTable) {
    struct cCase {
        const char* what;
        std::function<void(cProfile&)> change;
        double atQuarter; // the curve at x = 0.25 afterwards
    };
    // Each change is made to (0, 1), (0.5, 0.2), (1, 0), whose value at x = 0.25 is 0.6.
    const cCase cases[] = {
        {"AddPoint", [](cProfile& p) { p.AddPoint(0.25, 0.9); }, 0.9},
        {"SetPoint",
         [](cProfile& p) {
             p.SetPoint(0, {0, 0.6});
         },
         0.4},
        {"SetMode", [](cProfile& p) { p.SetMode(7); }, 0.0},
        {"FlipVertical", [](cProfile& p) { p.FlipVertical(); }, 0.4},
        {"FlipHorizontal", [](cProfile& p) { p.FlipHorizontal(); }, 0.1},
        {"Reset", [](cProfile& p) { p.Reset(); }, 0.25},
        {"SetPreset", [](cProfile& p) { p.SetPreset(8); }, 0.5},
        {"FromString", [](cProfile& p) { p.FromString(cWString(u"3 0 1 0 0 0.5 0.2 1 1 ")); }, 0.1},
        {"DeleteCurrentPoint", [](cProfile& p) { p.DeleteCurrentPoint(); }, 0.75},
        {"Load",
         [](cProfile& p) {
             cConfigFile file;
             cProfile(1).Save(file, kProfileSection, cWString());
             p.Load(file, kProfileSection, cWString());
         },
         0.75},
    };
    for (const cCase& c : cases) {
        cProfile profile = Curve({{0, 1}, {0.5, 0.2}, {1, 0}}, 1);
        ASSERT_NEAR(profile.EvaluateAt(0.75), 0.6, 1e-4) << c.what;
        ASSERT_EQ(profile.CachedEntryCount(), 1002) << c.what;
        c.change(profile);
        EXPECT_EQ(profile.CachedEntryCount(), 0) << c.what;
        EXPECT_NEAR(profile.EvaluateAt(0.75), c.atQuarter, 1e-4) << c.what;
    }
}

TEST(ProfileTest, AddPointKeepsTheOrderAndSelectsTheNewPoint) {
    struct cCase {
        const char* what;
        double x, y;
        int32_t current;
        std::vector<cProfilePoint> points;
    };
    // Each case adds to (0, 0), (0.5, 0.2), (1, 1), whose point 1 is selected; nothing added leaves it selected.
    const cCase cases[] = {
        {"between", 0.25, 0.7, 1, {{0, 0}, {0.25, 0.7}, {0.5, 0.2}, {1, 1}}},
        {"after an equal x", 0.5, 0.9, 2, {{0, 0}, {0.5, 0.2}, {0.5, 0.9}, {1, 1}}},
        {"at the start", 0, 0.3, 1, {{0, 0}, {0, 0.3}, {0.5, 0.2}, {1, 1}}},
        {"before the start", -0.2, 0.4, 0, {{-0.2, 0.4}, {0, 0}, {0.5, 0.2}, {1, 1}}},
        {"at the end", 1, 0.5, 1, {{0, 0}, {0.5, 0.2}, {1, 1}}},
        {"beyond the end", 1.5, 0.5, 1, {{0, 0}, {0.5, 0.2}, {1, 1}}},
        {"not a number", double(NAN), 0.5, 1, {{0, 0}, {0.5, 0.2}, {1, 1}}},
    };
    for (const cCase& c : cases) {
        cProfile profile = Curve({{0, 0}, {0.5, 0.2}, {1, 1}}, 1);
        ASSERT_EQ(profile.GetCurrent(), 1);
        profile.AddPoint(c.x, c.y);
        EXPECT_EQ(profile.GetCurrent(), c.current) << c.what;
        ASSERT_EQ(profile.PointCount(), int32_t(c.points.size())) << c.what;
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(profile.GetPoint(int32_t(i)).x, c.points[i].x) << c.what << " point " << i;
            EXPECT_DOUBLE_EQ(profile.GetPoint(int32_t(i)).y, c.points[i].y) << c.what << " point " << i;
        }
    }
}

TEST(ProfileTest, DeleteCurrentPointKeepsTheEndPoints) {
    struct cCase {
        const char* what;
        const char16_t* text; // selects the point through the text form
        int32_t current;
        int32_t count;
    };
    const cCase cases[] = {
        // The text form selects the last inner point it adds, or the given one when there is none.
        {"inner point", u"4 0 1 0 0 0.3 0.5 0.6 0.7 1 1 ", 1, 3},
        {"start point", u"2 0 1 0 0 1 1 ", 0, 2},
        {"end point", u"2 1 1 0 0 1 1 ", 1, 2},
        {"beyond the points", u"2 9 1 0 0 1 1 ", 9, 2},
    };
    for (const cCase& c : cases) {
        cProfile profile;
        profile.FromString(cWString(c.text));
        profile.DeleteCurrentPoint();
        EXPECT_EQ(profile.GetCurrent(), c.current) << c.what;
        EXPECT_EQ(profile.PointCount(), c.count) << c.what;
    }
    cProfile profile;
    profile.FromString(cWString(u"4 0 1 0 0 0.3 0.5 0.6 0.7 1 1 "));
    profile.DeleteCurrentPoint();
    ExpectPoints(profile, {{0, 0}, {0.3, 0.5}, {1, 1}}, "after one delete");
    profile.DeleteCurrentPoint();
    ExpectPoints(profile, {{0, 0}, {1, 1}}, "after two deletes");
    EXPECT_EQ(profile.GetCurrent(), 0);
}

TEST(ProfileTest, FlipsMirrorThePoints) {
    cProfile profile;
    // Inner points added right to left leave point 1 selected.
    profile.FromString(cWString(u"5 0 0 0 0.1 0.3 0.9 0.2 0.5 0.1 0.2 1 1"));
    ASSERT_EQ(profile.GetCurrent(), 1);
    profile.FlipHorizontal();
    ExpectPoints(profile, {{0, 1}, {0.7, 0.9}, {0.8, 0.5}, {0.9, 0.2}, {1, 0.1}}, "horizontal");
    EXPECT_EQ(profile.GetCurrent(), 3);
    EXPECT_EQ(profile.GetMode(), 0);
    profile.FlipVertical();
    ExpectPoints(profile, {{0, 0}, {0.7, 0.1}, {0.8, 0.5}, {0.9, 0.8}, {1, 0.9}}, "vertical");
    EXPECT_EQ(profile.GetCurrent(), 3);
}

TEST(ProfileTest, DiffersComparesNameModeAndPointsOnly) {
    struct cCase {
        const char* what;
        std::function<void(cProfile&)> change;
        bool differs;
    };
    const cCase cases[] = {
        {"nothing", [](cProfile&) {}, false},
        {"current", [](cProfile& p) { p.FromString(cWString(u"2 1 1 0 0 1 1")); }, false},
        {"table", [](cProfile& p) { p.EvaluateAt(0.5); }, false},
        {"name", [](cProfile& p) { p = cProfile(cWString(u"Curve")); }, true},
        {"mode", [](cProfile& p) { p.SetMode(0); }, true},
        {"count", [](cProfile& p) { p.AddPoint(0.5, 0.5); }, true},
        {"x",
         [](cProfile& p) {
             p.SetPoint(1, {0.999, 1});
         },
         true},
        {"y",
         [](cProfile& p) {
             p.SetPoint(0, {0, 1e-9});
         },
         true},
    };
    for (const cCase& c : cases) {
        const cProfile original(cWString(u"curve"));
        cProfile other(original);
        c.change(other);
        EXPECT_EQ(original.Differs(other), c.differs) << c.what;
        EXPECT_EQ(other.Differs(original), c.differs) << c.what;
    }
}

TEST(ProfileTest, CopiesKeepTheTableAndClonesRebuildWithout) {
    cProfile profile = Curve({{0, 0.2}, {0.4, 0.9}, {0.6, 0.1}, {1, 0.7}}, 2);
    profile.EvaluateAt(0.3);

    const cProfile copy(profile);
    EXPECT_EQ(copy.CachedEntryCount(), 1002);
    EXPECT_FALSE(copy.Differs(profile));
    EXPECT_EQ(copy.GetCurrent(), profile.GetCurrent());

    const std::unique_ptr<cProfile> clone(profile.Clone());
    EXPECT_EQ(clone->CachedEntryCount(), 0);
    EXPECT_FALSE(clone->Differs(profile));
    EXPECT_EQ(clone->GetCurrent(), profile.GetCurrent());
    EXPECT_EQ(Narrow(clone->GetName()), "curve");
    EXPECT_DOUBLE_EQ(clone->EvaluateAt(0.3), profile.EvaluateAt(0.3));
}

TEST(ProfileTest, KeysCarryTheProfilePrefix) {
    struct cCase {
        const char16_t* prefix;
        const char16_t* key;
    };
    const cCase cases[] = {
        {u"", u"NumPoint"},
        {u"Prof_", u"Prof_NumPoint"},
        {u"Param_3_", u"Param_3_Prof_NumPoint"},
        {u"prof_", u"prof_Prof_NumPoint"},
    };
    for (const cCase& c : cases) {
        cConfigFile file;
        EXPECT_TRUE(cProfile(5).Save(file, kProfileSection, cWString(c.prefix)));
        EXPECT_EQ(file.GetInt(kProfileSection, cWString(c.key), -1), 5) << Narrow(cWString(c.key));
        cProfile loaded;
        EXPECT_TRUE(loaded.Load(file, kProfileSection, cWString(c.prefix))) << Narrow(cWString(c.key));
        EXPECT_FALSE(loaded.Differs(cProfile(5))) << Narrow(cWString(c.key));
    }
    // Saved under "Prof_", the keys are not those of an empty prefix.
    cConfigFile file;
    cProfile(5).Save(file, kProfileSection, cWString(u"Prof_"));
    cProfile loaded(cWString(u"kept"));
    EXPECT_FALSE(loaded.Load(file, kProfileSection, cWString()));
    EXPECT_EQ(loaded.PointCount(), 2);
}

TEST(ProfileTest, SaveWritesTheKeysAndLoadReadsThemBack) {
    cProfile profile(cWString(u"Falloff"));
    // Inner points added right to left leave point 1 selected.
    profile.FromString(cWString(u"4 0 0 0 0 0.6 0.75 0.1 0.25 1 0.5 "));
    ASSERT_EQ(profile.GetCurrent(), 1);
    cConfigFile file;
    profile.Save(file, kProfileSection, cWString(u"p"));

    struct cKey {
        const char16_t* key;
        const char* value;
    };
    const cKey keys[] = {
        {u"pProf_NumPoint", "4"},   {u"pProf_Current", "1"},       {u"pProf_Linear", "0"},
        {u"pProf_point0", "0 0"},   {u"pProf_point1", "0.1 0.25"}, {u"pProf_point2", "0.6 0.75"},
        {u"pProf_point3", "1 0.5"}, {u"pProf_Name", "Falloff"},
    };
    for (const cKey& k : keys)
        EXPECT_EQ(Narrow(file.GetValue(kProfileSection, cWString(k.key))), k.value) << Narrow(cWString(k.key));

    cProfile loaded(7);
    ASSERT_TRUE(loaded.Load(file, kProfileSection, cWString(u"p")));
    EXPECT_EQ(Narrow(loaded.GetName()), "Falloff");
    EXPECT_EQ(loaded.GetMode(), 0);
    // The last inner point read is the current one.
    EXPECT_EQ(loaded.GetCurrent(), 2);
    // Values come back through single precision.
    ExpectPoints(loaded, {{0, 0}, {double(0.1f), 0.25}, {double(0.6f), 0.75}, {1, 0.5}}, "loaded");
}

TEST(ProfileTest, LoadTakesDefaultsAndRefusesTooFewPoints) {
    struct cCase {
        const char* what;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        bool loaded;
        int32_t mode;
        int32_t current;
        std::vector<cProfilePoint> points;
    };
    const cCase cases[] = {
        {"nothing stored", {}, false, 0, 1, {{0, 0.5}, {0.3, 0.4}, {1, 0.6}}},
        {"one point", {{u"NumPoint", u"1"}, {u"point0", u"0 1"}}, false, 0, 1, {{0, 0.5}, {0.3, 0.4}, {1, 0.6}}},
        {"two points, nothing else", {{u"NumPoint", u"2"}}, true, 0, 0, {{0, 0}, {1, 1}}},
        {"mode 2", {{u"NumPoint", u"2"}, {u"Linear", u"2"}, {u"Current", u"5"}}, true, 2, 5, {{0, 0}, {1, 1}}},
        {"unknown mode", {{u"NumPoint", u"2"}, {u"Linear", u"7"}}, true, 1, 0, {{0, 0}, {1, 1}}},
        // A missing inner point reads as (0, 0), just after the start point.
        {"missing inner point", {{u"NumPoint", u"3"}, {u"point2", u"1 0.5"}}, true, 0, 1, {{0, 0}, {0, 0}, {1, 0.5}}},
        // An inner point at the end's x is dropped; the end's y then comes from the key after the points held.
        {"dropped inner point",
         {{u"NumPoint", u"4"}, {u"point1", u"0.5 0.5"}, {u"point2", u"1.5 0.7"}, {u"point3", u"1 0.9"}},
         true,
         0,
         1,
         {{0, 0}, {0.5, 0.5}, {1, 0.7}}},
        // The x of the end points stays at 0 and 1; text that does not scan keeps the default.
        {"end points",
         {{u"NumPoint", u"2"}, {u"point0", u"0.4 0.25"}, {u"point1", u"junk"}},
         true,
         0,
         0,
         {{0, 0.25}, {1, 1}}},
    };
    for (const cCase& c : cases) {
        cConfigFile file;
        for (const auto& key : c.keys)
            file.SetString(kProfileSection, cWString(key.first), cWString(key.second));
        cProfile profile = Curve({{0, 0.5}, {0.3, 0.4}, {1, 0.6}}, 0);
        EXPECT_EQ(profile.Load(file, kProfileSection, cWString()), c.loaded) << c.what;
        EXPECT_EQ(profile.GetMode(), c.mode) << c.what;
        EXPECT_EQ(profile.GetCurrent(), c.current) << c.what;
        EXPECT_EQ(Narrow(profile.GetName()), "curve") << c.what;
        ASSERT_EQ(profile.PointCount(), int32_t(c.points.size())) << c.what;
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(profile.GetPoint(int32_t(i)).x, c.points[i].x) << c.what << " point " << i;
            // Loaded values come through single precision.
            const double y = c.loaded ? double(float(c.points[i].y)) : c.points[i].y;
            EXPECT_DOUBLE_EQ(profile.GetPoint(int32_t(i)).y, y) << c.what << " point " << i;
        }
    }
}

TEST(ProfileTest, LoadOfAHugeCountStopsAtTheMostPointsKept) {
    cConfigFile file;
    file.SetInt(kProfileSection, cWString(u"NumPoint"), INT32_MAX);
    cProfile profile;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(profile.Load(file, kProfileSection, cWString()));
    EXPECT_EQ(profile.PointCount(), 10002);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(ProfileTest, TextFormListsCountCurrentModeAndPoints) {
    EXPECT_EQ(Narrow(cProfile().ToString()), "2 0 1 0 0 1 1 ");
    EXPECT_EQ(Narrow(cProfile(6).ToString()), "3 0 0 0 0 0.5 1 1 0 ");
    EXPECT_EQ(Narrow(Curve({{0, 0.125}, {1.0 / 3, 1e-7}, {1, 2.5}}, 2).ToString()),
              "3 1 2 0 0.125 0.333333 1e-07 1 2.5 ");
}

TEST(ProfileTest, FromStringRebuildsTheCurve) {
    struct cCase {
        const char16_t* text;
        int32_t mode;
        int32_t current;
        std::vector<cProfilePoint> points;
    };
    // Each text is read into (0, 0.5), (0.3, 0.4), (1, 0.6), mode 0, point 1 selected.
    const cCase cases[] = {
        // Two words or fewer change nothing.
        {u"", 0, 1, {{0, 0.5}, {0.3, 0.4}, {1, 0.6}}},
        {u"3 1", 0, 1, {{0, 0.5}, {0.3, 0.4}, {1, 0.6}}},
        {u"2 0 1 0 0 1 1 ", 1, 0, {{0, 0}, {1, 1}}},
        {u"4 1 0 0 0.2 0.3 0.5 0.6 0.7 1 0.9 ", 0, 2, {{0, 0.2}, {0.3, 0.5}, {0.6, 0.7}, {1, 0.9}}},
        // Inner points in any order are sorted in; the x of the end points is ignored.
        {u"4 0 1 0.5 0.2 0.6 0.7 0.3 0.5 0.2 0.9", 1, 1, {{0, 0.2}, {0.3, 0.5}, {0.6, 0.7}, {1, 0.9}}},
        // The mode is taken as written.
        {u"2 3 7 0 0 1 1", 7, 3, {{0, 0}, {1, 1}}},
        // Too few numbers: stops at the first missing y, with nothing selected.
        {u"3 2 1 0 0.5 0.5", 1, 0, {{0, 0.5}, {1, 1}}},
        {u"3 2 1 0", 1, 0, {{0, 0}, {1, 1}}},
        // One point sets only the start.
        {u"1 0 1 0 0.25", 1, 0, {{0, 0.25}, {1, 1}}},
        // Words that are not numbers read as 0; an inner point beyond the end is dropped.
        {u"x y z", 0, 0, {{0, 0}, {1, 1}}},
        {u"3 0 1 0 0 1.5 0.5 1 1", 1, 0, {{0, 0}, {1, 1}}},
        // Extra numbers are ignored.
        {u"2 0 1 0 0.1 1 0.9 0.5 0.5", 1, 0, {{0, 0.1}, {1, 0.9}}},
    };
    for (const cCase& c : cases) {
        cProfile profile = Curve({{0, 0.5}, {0.3, 0.4}, {1, 0.6}}, 0);
        profile.FromString(cWString(c.text));
        const std::string what = Narrow(cWString(c.text));
        EXPECT_EQ(profile.GetMode(), c.mode) << what;
        EXPECT_EQ(profile.GetCurrent(), c.current) << what;
        ASSERT_EQ(profile.PointCount(), int32_t(c.points.size())) << what;
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(profile.GetPoint(int32_t(i)).x, c.points[i].x) << what << " point " << i;
            EXPECT_DOUBLE_EQ(profile.GetPoint(int32_t(i)).y, c.points[i].y) << what << " point " << i;
        }
    }
}

TEST(ProfileTest, TextFormRoundTrips) {
    for (int32_t type = 0; type <= 12; ++type) {
        cProfile preset(type);
        cProfile read(cWString(u"Preset"));
        read.FromString(preset.ToString());
        EXPECT_FALSE(read.Differs(preset)) << type;
        // Reading selects the last inner point; from then on the text is stable.
        cProfile again(cWString(u"Preset"));
        again.FromString(read.ToString());
        EXPECT_EQ(Narrow(again.ToString()), Narrow(read.ToString())) << type;
        EXPECT_EQ(again.GetCurrent(), std::max(preset.PointCount() - 2, 0)) << type;
    }
}

} // namespace
