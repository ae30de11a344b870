#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/camera/camera_path_curve.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace {

void ExpectPlacement(const cPlacement& got, const cPlacement& want, double tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.rotation, want.rotation, tolerance);
    EXPECT_NEAR(got.zoom, want.zoom, tolerance);
}

double TravelledAt(const cCameraPathCurve& curve, double s) {
    double length = 0.0;
    cPlacement a = curve.Evaluate(0.0);
    const int32_t steps = 2000;
    for (int32_t i = 1; i <= steps; ++i) {
        const double at = s * i / steps;
        const cPlacement b = curve.Evaluate(at);
        length += std::hypot(b.x - a.x, b.y - a.y);
        a = b;
    }
    return length;
}

TEST(CameraPathCurve, TwoKeysGiveAStraightEvenLineInEveryMode) {
    const std::vector<cPlacement> keys = {{0, 0, 0, 1}, {100, 50, 90, 3}};
    for (const int32_t mode : {0, 1, 2, 7}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        cCameraPathCurve curve;
        curve.Build(mode, keys);
        EXPECT_EQ(curve.kind, cCameraPathCurve::kKindLinear);
        EXPECT_EQ(curve.n, 2);
        ExpectPlacement(curve.Evaluate(0.5), {50, 25, 45, 2}, 1e-9);
        ExpectPlacement(curve.Evaluate(1.0), keys[1], 1e-9);
    }
}

TEST(CameraPathCurve, EachModeBuildsItsKindThroughItsPointsWithKnotsFromZeroToOne) {
    struct cCase {
        int32_t mode;
        std::vector<cPlacement> keys;
        int32_t kind, points;
    };
    const std::vector<cPlacement> three = {{0, 0, 0, 1}, {100, 40, 10, 1}, {200, 0, 0, 2}};
    const std::vector<cPlacement> four = {{0, 0, 0, 1}, {100, 40, 10, 1}, {200, 0, 0, 2}, {260, 90, 0, 1}};
    const std::vector<cPlacement> six = {{0, 0, 0, 1},   {50, 80, 0, 1},  {120, 30, 0, 1},
                                         {180, 90, 5, 2}, {240, 10, 0, 1}, {300, 60, 0, 1}};
    const cCase cases[] = {
        {0, three, cCameraPathCurve::kKindLinear, 3}, {1, three, cCameraPathCurve::kKindCubic, 3},
        {2, three, cCameraPathCurve::kKindLocal, 5},  {2, four, cCameraPathCurve::kKindLocal, 5},
        {2, six, cCameraPathCurve::kKindLocal, 6},    {1, six, cCameraPathCurve::kKindCubic, 6},
        {3, six, cCameraPathCurve::kKindLinear, 6},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", keys " + std::to_string(c.keys.size()));
        cCameraPathCurve curve;
        curve.Build(c.mode, c.keys);
        EXPECT_EQ(curve.kind, c.kind);
        ASSERT_EQ(curve.n, c.points);
        EXPECT_EQ(curve.knots.front(), 0.0);
        EXPECT_EQ(curve.knots.back(), 1.0);
        for (int32_t i = 0; i + 1 < curve.n; ++i)
            EXPECT_LT(curve.knots[size_t(i)], curve.knots[size_t(i + 1)]);
        // The curve passes through each of its points at its knot.
        for (int32_t i = 0; i < curve.n; ++i)
            ExpectPlacement(curve.Evaluate(curve.knots[size_t(i)]), curve.points[size_t(i)], 1e-6);
        ExpectPlacement(curve.Evaluate(1.0), c.keys.back(), 1e-6);
    }
    // Three keys in mode 2: the points inserted between them bend the path out by an eighth of the chord.
    cCameraPathCurve curve;
    curve.Build(2, three);
    ExpectPlacement(curve.points[1], {25, 20, 5, 0.875}, 1e-12);
    ExpectPlacement(curve.points[3], {175, 20, 5, 1.625}, 1e-12);
    // Four keys: one point inserted between the middle two.
    curve.Build(2, four);
    ExpectPlacement(curve.points[2], {150 + (100 - 60) / 8.0, 20 + (40 - 90) / 8.0, 5 + 10 / 8.0, 1.5 + (1.0 / 8)},
                    1e-12);
}

TEST(CameraPathCurve, TheCameraTravelsAtAnEvenSpeed) {
    // Keys at uneven spacing: each key is reached at the share of the way travelled to it, not at an even share of
    // the keys.
    const std::vector<cPlacement> keys = {{0, 0, 0, 1}, {40, 0, 0, 1}, {200, 20, 0, 1}, {220, 120, 0, 1},
                                          {240, 150, 0, 1}};
    for (const int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        cCameraPathCurve curve;
        curve.Build(mode, keys);
        const double total = TravelledAt(curve, 1.0);
        for (int32_t i = 1; i + 1 < curve.n; ++i) {
            const double knot = curve.knots[size_t(i)];
            // The C2 spline rebuilt on the new knots bends a little differently from the one measured.
            EXPECT_NEAR(TravelledAt(curve, knot) / total, knot, mode == 1 ? 0.05 : 0.02) << "at knot " << i;
        }
        if (mode == 0) {
            for (const double s : {0.25, 0.5, 0.75})
                EXPECT_NEAR(TravelledAt(curve, s) / total, s, 0.01) << "at " << s;
        }
    }
}

TEST(CameraPathCurve, CollinearEvenKeysMakeAStraightEvenLocalSpline) {
    std::vector<cPlacement> keys;
    for (int32_t i = 0; i < 6; ++i)
        keys.push_back({20.0 * i, 10.0 * i, 30, 2});
    cCameraPathCurve curve;
    curve.Build(2, keys);
    for (const cPlacement& d : curve.tangents) {
        EXPECT_NEAR(d.x * 0.5, d.y, 1e-9);
        EXPECT_NEAR(d.rotation, 0, 1e-9);
    }
    for (const double s : {0.1, 0.33, 0.5, 0.9})
        ExpectPlacement(curve.Evaluate(s), {100 * s, 50 * s, 30, 2}, 1e-6);
    // Past the end the last cubic goes on.
    ExpectPlacement(curve.Evaluate(1.1), {110, 55, 30, 2}, 1e-6);
}

TEST(CameraPathCurve, KeysAtOnePlaceStillGiveRisingKnots) {
    cCameraPath path;
    path.mPoints = {{50, 50, 0, 1}, {50, 50, 10, 1}, {50, 50, 20, 1}};
    const std::vector<cPlacement> points = path.GetControlPoints();
    ASSERT_EQ(points.size(), 3u);
    ExpectPlacement(points[0], {50, 50, 0, 1}, 0);
    ExpectPlacement(points[1], {49.999, 49.999, 10, 1}, 1e-12);
    ExpectPlacement(points[2], {50, 50, 20, 1}, 0);
    for (const int32_t mode : {0, 1, 2}) {
        cCameraPathCurve curve;
        curve.Build(mode, points);
        for (int32_t i = 0; i + 1 < curve.n; ++i)
            EXPECT_LT(curve.knots[size_t(i)], curve.knots[size_t(i + 1)]) << "mode " << mode;
        EXPECT_TRUE(std::isfinite(curve.Evaluate(0.5).rotation));
    }
}

TEST(CameraPathCurve, TheSolverAndTheQuadraticSlopeAgreeWithHandWork) {
    // 2x + y = 3, x + 3y + z = 5, y + 2z = 3: x = y = z = 1.
    const double sub[] = {0, 1, 1};
    const double diag[] = {2, 3, 2};
    const double super[] = {1, 1, 0};
    const cPlacement rhs[] = {{3, 6, 0, 3}, {5, 10, 0, 5}, {3, 6, 0, 3}};
    cPlacement x[3];
    SolveTridiagonal(3, sub, diag, super, rhs, x);
    for (const cPlacement& v : x)
        ExpectPlacement(v, {1, 2, 0, 1}, 1e-12);
    // y = s^2 through s = 0, 1, 3: slope 2s.
    const cPlacement slope = QuadraticTangent(2.0, 0, {0, 0, 0, 0}, 1, {1, 1, 1, 1}, 3, {9, 9, 9, 9});
    ExpectPlacement(slope, {4, 4, 4, 4}, 1e-12);
}

// A 320 x 200 document with a 160 x 100 camera.
class CameraPathEvaluation : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        mDocument = NewDocument(320, 200);
        mDocument->GetCamera().width = 160;
        mDocument->GetCamera().height = 100;
        mDocument->Activate();
        mClip = GetCurrentProject();
        ASSERT_NE(mClip, nullptr);
    }
    void TearDown() override {
        SetCameraProfileValue(nullptr);
        cProjectTest::TearDown();
    }
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

TEST_F(CameraPathEvaluation, TimesAreClampedAndEasedByTheProfile) {
    cCameraPath path;
    path.mPoints = {{100, 60, 0, 1}, {200, 140, 40, 2}};
    cPlacement p;
    struct cCase {
        double t;
        cPlacement want;
    };
    const cCase cases[] = {{-1, {100, 60, 0, 1}},     {0, {100, 60, 0, 1}},     {0.5, {150, 100, 20, 1.5}},
                           {2, {200, 140, 40, 2}},     {std::nan(""), {100, 60, 0, 1}}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.t);
        ASSERT_TRUE(path.Evaluate(c.t, &p));
        ExpectPlacement(p, c.want, 1e-9);
    }
    // An easing profile that holds the camera at its start until half time.
    SetCameraProfileValue([](const cCameraPath&, double x) { return x < 0.5 ? 0.0 : (x - 0.5) * 2; });
    path.Evaluate(0.4, &p);
    ExpectPlacement(p, {100, 60, 0, 1}, 1e-9);
    path.Evaluate(0.75, &p);
    ExpectPlacement(p, {150, 100, 20, 1.5}, 1e-9);
    // One key is the placement at every time; no key the top-left corner of the centred camera frame.
    path.mPoints = {{10, 20, 30, 4}};
    path.Evaluate(0.7, &p);
    ExpectPlacement(p, {10, 20, 30, 4}, 0);
    path.mPoints.clear();
    path.Evaluate(0.7, &p);
    ExpectPlacement(p, {80, 50, 0, 1}, 0);
}

TEST_F(CameraPathEvaluation, BoundsCoverTheFramesOverTheInterval) {
    cCameraPath path;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    EXPECT_FALSE(path.GetBounds(0, 1, &x0, &y0, &x1, &y1));
    path.mPoints = {{100, 60, 0, 1}, {200, 140, 0, 1}};
    ASSERT_TRUE(path.GetBounds(0, 1, &x0, &y0, &x1, &y1));
    EXPECT_NEAR(x0, 20, 1e-9);
    EXPECT_NEAR(y0, 10, 1e-9);
    EXPECT_NEAR(x1, 279, 1.0); // the last step lands just short of 1
    EXPECT_NEAR(y1, 189, 1.0);
    // An interval that runs backwards holds the frame at its start only.
    ASSERT_TRUE(path.GetBounds(0.5, 0.2, &x0, &y0, &x1, &y1));
    EXPECT_NEAR(x0, 70, 1e-9);
    EXPECT_NEAR(x1, 230, 1e-9);
    EXPECT_NEAR(y0, 50, 1e-9);
    EXPECT_NEAR(y1, 150, 1e-9);
}

TEST_F(CameraPathEvaluation, ThePreviewDrawsStartAndEndFramesAndTheCornerTrails) {
    const uint32_t green = 0xFF00FF00u, red = 0xFFFF0000u, blue = 0xFF0000FFu;
    // The colour at a pixel, each channel to the nearest 16th (the capsules' edges are smoothed).
    auto at = [](const cRGBABlock& image, int32_t x, int32_t y) {
        const cRGBAPixel p = image.Row(y)[x];
        auto level = [](uint8_t v) { return uint32_t((v + 8) / 17 * 17); };
        return (level(p.a) << 24) | (level(p.r) << 16) | (level(p.g) << 8) | level(p.b);
    };
    cCameraPath path;
    path.mPoints = {{100, 60, 0, 1}, {220, 140, 0, 1}};
    cRGBABlock image(320, 200);
    image.Clear();
    path.DrawPreview(image, 1.5, green, red, 1.0, blue, 1.0);
    // The start frame's top edge and the end frame's bottom edge; a trail half way along the top-left corner's way.
    EXPECT_EQ(at(image, 60, 10), green);
    EXPECT_EQ(at(image, 220, 190), red);
    EXPECT_EQ(at(image, 80, 50), blue);
    // Away from every line nothing is drawn.
    EXPECT_EQ(at(image, 150, 100), 0u);
    // One key: its frame only.
    path.mPoints = {{160, 100, 0, 1}};
    image.Clear();
    EXPECT_TRUE(path.DrawPreviewRegion(image, 0, 0, 320, 200, 1.5, green, red, 1.0, blue, 1.0));
    EXPECT_EQ(at(image, 80, 50), green);
    EXPECT_EQ(at(image, 20, 20), 0u);
    EXPECT_EQ(at(image, 160, 100), 0u);
}

} // namespace
