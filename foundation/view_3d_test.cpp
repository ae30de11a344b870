/*
 * Checks a 3D view that carries points through a model-view matrix, a projection matrix and a
 * viewport to window coordinates. Table rows pair a lambda, which sets up a fresh view, with a
 * name for the failure message and, where the result is exact, a point and its expected window
 * position. Other tests read the view's public state directly to follow the cached combined
 * matrix, the two matrix stacks and the limits of the hit tests.
 */
#include "foundation/view_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/geometry.h"
#include "foundation/internal/numeric_test_support.h"

namespace {

void ExpectWindow(const cVector3& actual, double x, double y, double z, const char* what) {
    EXPECT_NEAR(actual.x, x, kTolerance) << what;
    EXPECT_NEAR(actual.y, y, kTolerance) << what;
    EXPECT_NEAR(actual.z, z, kTolerance) << what;
}

// A viewport whose window coordinates are the normalised device coordinates themselves.
void UseDeviceCoordinates(cView3D& view) {
    // Corner -1 plus half of size 2 puts the centre at 0 with a scale of 1.
    view.SetViewport(-1, -1, 2, 2);
}

TEST(View3DTest, NewViewAndViewport) {
    cView3D view;
    EXPECT_EQ(view.matrixMode, cView3D::kModelView);
    EXPECT_FALSE(view.combinedValid);
    // The starting viewport spans 200 by 200 from the origin, so window = 100 + 100 * device,
    // while z passes through unscaled. Projecting builds the combined matrix on demand, which is
    // why the flag differs before and after this call.
    ExpectWindow(view.Project(cVector3{0, 0, 0}), 100, 100, 0, "new view");
    EXPECT_TRUE(view.combinedValid);
    ExpectWindow(view.Project(cVector3{0.5, -0.5, 0.25}), 150, 50, 0.25, "y is not flipped");

    view.SetViewport(10, 20, 640, 480);
    // The half sizes are 320 and 240 and the centre is (330, 260), so the corner (1, 1) lands at
    // (650, 500).
    const cPoint2D p = view.Project2D(cVector3{1, 1, 0});
    EXPECT_NEAR(p.x, 650, kTolerance);
    EXPECT_NEAR(p.y, 500, kTolerance);

    cView3D ortho;
    ortho.Ortho2D(0, 200, 0, 200);
    // 50 within 0..200 becomes -0.5 in device coordinates, and 100 - 50 gives 50 again: this
    // projection matches the starting viewport unit for unit.
    ExpectWindow(ortho.Project(cVector3{50, 50, 0}), 50, 50, 0, "Ortho2D");
}

TEST(View3DTest, OperationsMultiplyTheCurrentModeOnTheRight) {
    struct cCase {
        const char* name;
        void (*apply)(cView3D&);
        cVector3 point;
        cVector3 expected;
    };
    // The operation called last meets the point first. Translate then scale gives x = 0.1 * 2 +
    // 0.5 = 0.7; scale then translate gives (0.1 + 0.5) * 2 = 1.2.
    const cCase cases[] = {
        {"translate then scale",
         [](cView3D& v) { v.Translate(0.5, 0, 0), v.Scale(2, 3, 4); },
         {0.1, 0.1, 0.1},
         {0.7, 0.3, 0.4}},
        {"scale then translate",
         [](cView3D& v) { v.Scale(2, 3, 4), v.Translate(0.5, 0, 0); },
         {0.1, 0.1, 0.1},
         {1.2, 0.3, 0.4}},
        {"uniform scale", [](cView3D& v) { v.ScaleUniform(3); }, {0.1, 0.2, 0.3}, {0.3, 0.6, 0.9}},
        {"rotate X", [](cView3D& v) { v.RotateX(kPi / 2); }, {0, 1, 0}, {0, 0, 1}},
        {"rotate Y", [](cView3D& v) { v.RotateY(kPi / 2); }, {0, 0, 1}, {1, 0, 0}},
        {"rotate Z", [](cView3D& v) { v.RotateZ(kPi / 2); }, {1, 0, 0}, {0, 1, 0}},
        {"rotate then translate",
         [](cView3D& v) { v.RotateZ(kPi / 2), v.Translate(0.5, 0, 0); },
         {0, 0, 0},
         {0, 0.5, 0}},
        {"mult matrix",
         [](cView3D& v) {
             // Swaps x and y. The matrix is symmetric, so this row holds for either storage order
             // and does not pin one down.
             const double values[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             v.MultMatrix(values);
         },
         {0.1, 0.2, 0.3},
         {0.2, 0.1, 0.3}},
        {"load identity", [](cView3D& v) { v.ScaleUniform(5), v.LoadIdentity(); }, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}},
        {"projection mode",
         [](cView3D& v) {
             v.Translate(0.5, 0, 0);
             // From here Scale acts on the projection, which applies after the model view: (0.1 +
             // 0.5) * 2 = 1.2. Had it multiplied the model view, x would be 0.7.
             v.matrixMode = cView3D::kProjection;
             v.Scale(2, 2, 2);
         },
         {0.1, 0.1, 0.1},
         {1.2, 0.2, 0.2}},
        {"perspective",
         [](cView3D& v) {
             v.matrixMode = cView3D::kProjection;
             // At z = -2 the divisor w is 2, so x and y halve. Depth is (-2 * -2 - 3) / 2 = 0.5,
             // not 0, although the point lies midway between the planes at 1 and 3.
             v.Perspective(kPi / 2, 1, 1, 3);
         },
         {1, 1, -2},
         {0.5, 0.5, 0.5}},
        {"ortho", [](cView3D& v) { v.Ortho(0, 4, 0, 2, 1, 3); }, {3, 1.5, -2}, {0.5, 0.5, 0}},
        {"look at",
         [](cView3D& v) {
             // The up vector has length 2, yet y stays 0.2: its length must not scale the view.
             v.LookAt({0, 0, 5}, {0, 0, 0}, {0, 2, 0});
         },
         {0.1, 0.2, 0},
         {0.1, 0.2, -5}},
        {"look at from the side",
         [](cView3D& v) {
             // Seen along -x, the view's right is world -z, so x = -0.3, and the depth is 0.1 - 5
             // = -4.9.
             v.LookAt({5, 0, 0}, {0, 0, 0}, {0, 1, 0});
         },
         {0.1, 0.2, 0.3},
         {-0.3, 0.2, -4.9}},
    };
    for (const cCase& c : cases) {
        cView3D view;
        UseDeviceCoordinates(view);
        c.apply(view);
        ExpectWindow(view.Project(c.point), c.expected.x, c.expected.y, c.expected.z, c.name);
    }
}

TEST(View3DTest, ChangesInvalidateTheCombinedMatrix) {
    cView3D view;
    UseDeviceCoordinates(view);
    ExpectWindow(view.Project(cVector3{0.1, 0, 0}), 0.1, 0, 0, "before");
    view.matrixMode = cView3D::kProjection;
    view.ScaleUniform(2);
    EXPECT_FALSE(view.combinedValid);
    ExpectWindow(view.Project(cVector3{0.1, 0, 0}), 0.2, 0, 0, "after a change");
    ASSERT_TRUE(view.PushMatrix());
    view.ScaleUniform(2);
    // Fills the cache while the scale is 4 in all. If the pop left it valid, the last projection
    // would give 0.4 instead of 0.2.
    view.Project(cVector3{});
    ASSERT_TRUE(view.PopMatrix());
    EXPECT_FALSE(view.combinedValid);
    ExpectWindow(view.Project(cVector3{0.1, 0, 0}), 0.2, 0, 0, "after a pop");
}

TEST(View3DTest, DegenerateSetupsStayFinite) {
    struct cCase {
        const char* name;
        void (*apply)(cView3D&);
    };
    // Each row takes away something a division needs: a cross product of zero length, a zero
    // viewing direction, a zero extent or a zero w. The outcome need only be finite; no particular
    // value is expected.
    const cCase cases[] = {
        {"up along the view direction",
         [](cView3D& v) {
             v.LookAt({0, 0, 5}, {0, 0, 0}, {0, 0, -1});
         }},
        {"zero up",
         [](cView3D& v) {
             v.LookAt({0, 0, 5}, {0, 0, 0}, {0, 0, 0});
         }},
        {"eye at the centre",
         [](cView3D& v) {
             v.LookAt({1, 1, 1}, {1, 1, 1}, {0, 1, 0});
         }},
        {"empty ortho", [](cView3D& v) { v.Ortho(1, 1, 2, 2, 3, 3); }},
        {"empty ortho 2D", [](cView3D& v) { v.Ortho2D(1, 1, 2, 2); }},
        {"point on the eye plane", [](cView3D& v) { v.Perspective(kPi / 2, 1, 1, 3); }},
    };
    for (const cCase& c : cases) {
        cView3D view;
        c.apply(view);
        for (double value : view.modelView.m)
            EXPECT_TRUE(std::isfinite(value)) << c.name;
        // For the perspective row z = 0 makes w zero. The projection matrices of the ortho rows
        // are covered through this call too, since the loop above reads the model view alone.
        const cVector3 window = view.Project(cVector3{0.5, 0.5, 0});
        EXPECT_TRUE(std::isfinite(window.x) && std::isfinite(window.y) && std::isfinite(window.z)) << c.name;
    }

    cView3D view;
    view.Perspective(kPi / 2, 1, 1, 3);
    // (0, 0, 0) lies on the eye plane (w = 0): it has no image and never hits.
    EXPECT_FALSE(view.HitTestPoint(cVector3{0, 0, 0}, 100, 100, 1000));
    // The far end projects to (100, 100), exactly the tested spot, yet one end without an image
    // rejects the whole segment.
    EXPECT_FALSE(view.HitTestSegment(cVector3{0, 0, 0}, cVector3{0, 0, -2}, 100, 100, 1000));
}

TEST(View3DTest, StacksPerModeRestoreInReverse) {
    cView3D view;
    UseDeviceCoordinates(view);
    for (int i = 0; i < 33; ++i) {
        // Starting from identity keeps translation i from adding to the earlier ones, so each
        // saved matrix carries its own index in m[3].
        view.LoadIdentity();
        view.Translate(i, 0, 0);
        ASSERT_TRUE(view.PushMatrix());
    }
    EXPECT_EQ(view.modelViewStack.Depth(), 33);
    // 33 entries spill into a second block, so the pops below also cross a block boundary.
    EXPECT_EQ(view.modelViewStack.AllocatedBlocks(), 2);
    EXPECT_EQ(view.projectionStack.Depth(), 0);

    view.matrixMode = cView3D::kProjection;
    view.ScaleUniform(2);
    ASSERT_TRUE(view.PushMatrix());
    view.LoadIdentity();
    EXPECT_TRUE(view.PopMatrix());
    EXPECT_FALSE(view.PopMatrix()); // empty: nothing changes
    EXPECT_EQ(view.projection.m[0], 2);

    view.matrixMode = cView3D::kModelView;
    for (int i = 32; i >= 0; --i) {
        // The first pop restores 32, equal to the current matrix, and the last restores 0, which
        // the failed pop afterwards must leave in place.
        ASSERT_TRUE(view.PopMatrix());
        EXPECT_EQ(view.modelView.m[3], i);
    }
    EXPECT_FALSE(view.PopMatrix());
    EXPECT_EQ(view.modelView.m[3], 0);

    // Leaves one matrix on the stack so that Reset has an entry and a block to give up.
    view.PushMatrix();
    view.Reset();
    EXPECT_EQ(view.modelViewStack.Depth(), 0);
    EXPECT_EQ(view.modelViewStack.AllocatedBlocks(), 0);
    EXPECT_EQ(view.projection.m[0], 1);
    EXPECT_EQ(view.viewportHalfSize[0], 100);
}

TEST(View3DTest, HitTests) {
    cView3D view; // (x, y, 0) shows at window (100 + 100x, 100 + 100y)
    struct cPointCase {
        double x, y, tolerance;
        bool hit;
    };
    // The point shows at (150, 150). Each axis is tested on its own against a strict limit:
    // offsets of 2.9 and 2.9 hit at tolerance 3 although the distance is about 4.1, an offset of
    // exactly 3 misses, and tolerance 0 misses even on the spot.
    const cPointCase points[] = {
        {150, 150, 1, true}, {152.9, 147.1, 3, true}, {153, 150, 3, false}, {150, 147, 3, false}, {150, 150, 0, false},
    };
    for (const cPointCase& c : points)
        EXPECT_EQ(view.HitTestPoint(cVector3{0.5, 0.5, 0}, c.x, c.y, c.tolerance), c.hit) << c.x << " " << c.y;

    // The segment runs from window (100, 100) to (200, 100).
    struct cSegmentCase {
        double x, y, tolerance;
        bool hit;
    };
    // The reach goes past the ends: (203, 100) is 3 beyond the right end and hits at tolerance 4,
    // while (204, 100) is exactly 4 beyond and misses. (97, 102) is about 3.6 from the left end
    // and hits; (96, 103) is 5 away and misses.
    const cSegmentCase segments[] = {
        {150, 102, 3, true},  {150, 103, 3, false}, {150, 97.5, 3, true}, {203, 100, 4, true},
        {204, 100, 4, false}, {97, 102, 4, true},   {96, 103, 4, false},
    };
    for (const cSegmentCase& c : segments)
        EXPECT_EQ(view.HitTestSegment(cVector3{0, 0, 0}, cVector3{1, 0, 0}, c.x, c.y, c.tolerance), c.hit)
            << c.x << " " << c.y;
}

} // namespace
