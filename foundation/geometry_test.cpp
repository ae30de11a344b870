/*
 * Checks the geometry routines with small inputs whose results can be worked out by hand, mostly
 * as tables of cases run in a loop. Exact comparison is used where rounding or an untouched value
 * is part of the behaviour, and a tolerance where square roots or single precision enter. The clip
 * tests pass a vector through the user pointer; recording callbacks append each piece to it, so
 * the order and direction of the pieces are checked along with the returned value.
 */
#include "foundation/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(GeometryPoint, NormalizeUsesSinglePrecisionLengthAndKeepsZero) {
    cPoint2D p(3, 4);
    p.Normalize();
    EXPECT_DOUBLE_EQ(p.x, 0.6);
    EXPECT_DOUBLE_EQ(p.y, 0.8);
    cPoint2D q(1, 1);
    q.Normalize();
    // Repeats the rounding done by Normalize, so the exact comparison below fails if the length is
    // ever kept in double precision.
    double inv = 1.0 / double(float(std::sqrt(2.0)));
    EXPECT_EQ(q.x, inv); // the float-rounded length, not the exact one
    cPoint2D z;
    z.Normalize();
    // A division by the zero length would give NaN, which equals nothing, so this also proves that
    // the division was skipped.
    EXPECT_EQ(z, cPoint2D(0, 0));
    EXPECT_EQ(cPoint2D(0, 0).Normalized(), cPoint2D(0, 0));
    EXPECT_DOUBLE_EQ(cPoint2D(1, 2).Distance(cPoint2D(4, 6)), 5.0);
    EXPECT_DOUBLE_EQ(cPoint2D(-3, 4).Length(), 5.0);
}

TEST(GeometryLine, ThroughIntersectProject) {
    cLine2D degenerate = cLine2D::Through({2, 3}, {2, 3});
    // A coefficient may come out as -0.0 here, which compares equal to 0.0.
    EXPECT_EQ(degenerate.a, 0.0);
    EXPECT_EQ(degenerate.b, 0.0);
    EXPECT_EQ(degenerate.c, 0.0);

    cLine2D horizontal = cLine2D::Through({0, 2}, {5, 2});
    EXPECT_DOUBLE_EQ(horizontal.a, 0.0);
    EXPECT_DOUBLE_EQ(horizontal.b, 1.0);
    EXPECT_DOUBLE_EQ(horizontal.c, -2.0);
    // This is -x + 3 = 0; its determinant with y = 2 is 1.
    cLine2D vertical = cLine2D::Through({3, 0}, {3, 7});
    cPoint2D hit;
    // Asserted rather than expected, because hit holds no result if the call fails.
    ASSERT_TRUE(horizontal.Intersect(vertical, hit));
    EXPECT_DOUBLE_EQ(hit.x, 3.0);
    EXPECT_DOUBLE_EQ(hit.y, 2.0);
    // Both normals are (0, 1), so the determinant is exactly 0 with no tolerance needed.
    cLine2D parallel = cLine2D::Through({0, 5}, {1, 5});
    EXPECT_FALSE(horizontal.Intersect(parallel, hit));

    // The normal of y = x has components of about 0.707 that cannot be stored exactly, hence the
    // tolerance on the foot.
    cPoint2D foot = cLine2D::Through({0, 0}, {4, 4}).Project({4, 0});
    EXPECT_NEAR(foot.x, 2.0, 1e-12);
    EXPECT_NEAR(foot.y, 2.0, 1e-12);
}

TEST(GeometryLine, IsParallelComparesNormalsOnly) {
    cLine2D l = cLine2D::Through({0, 0}, {3, 1});
    EXPECT_TRUE(l.IsParallel(cLine2D::Through({3, 1}, {0, 0}))); // opposite direction
    EXPECT_TRUE(l.IsParallel(cLine2D::Through({0, 5}, {6, 7}))); // distinct parallel
    EXPECT_FALSE(l.IsParallel(cLine2D::Through({0, 0}, {1, 3})));
}

TEST(GeometryLine, ClosestPointOnSegment) {
    struct Case {
        cPoint2D p;
        cPoint2D expected;
    };
    const cPoint2D a(0, 0), b(10, 0);
    // The second foot overshoots by 0.001, so the distances exceed the length by 0.002 and the
    // result snaps to the end. The last overshoots by 1e-8, which adds 2e-8 and stays under the
    // 1e-6 limit. EXPECT_DOUBLE_EQ still tells 10 + 1e-8 from 10.
    const std::vector<Case> cases = {
        {{5, 3}, {5, 0}},                 // foot inside
        {{-1e-3, 2}, {0, 0}},             // foot just before a: a exactly
        {{10.5, -4}, {10, 0}},            // foot beyond b: b exactly
        {{10 + 1e-8, 1}, {10 + 1e-8, 0}}, // within the tolerance the foot stays
    };
    for (const Case& c : cases) {
        cPoint2D r = cLine2D::ClosestPointOnSegment(a, b, c.p);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x) << c.p.x << "," << c.p.y;
        EXPECT_DOUBLE_EQ(r.y, c.expected.y) << c.p.x << "," << c.p.y;
    }
}

TEST(GeometryIntRect, EdgeChanges) {
    cIntRect r;
    // One rectangle is reused throughout; Set clears the empty flag left by the steps before it.
    r.Set(10, 20, 5, 6);
    EXPECT_EQ(r.Right(), 14);
    EXPECT_EQ(r.Bottom(), 25);
    EXPECT_EQ(r.SetRight(9), 0); // one left of the left edge
    EXPECT_EQ(r.width, 0);
    EXPECT_TRUE(r.empty);
    // The flag is still set from the SetRight call above, while the sizes are replaced.
    r.SetCorners(0, 0, 3, 3); // valid corners do not clear empty
    EXPECT_TRUE(r.empty);
    EXPECT_EQ(r.width, 4);

    r.Set(10, 20, 5, 6);
    EXPECT_EQ(r.SetRight(5), -4); // returned value is unclamped
    EXPECT_EQ(r.width, 0);

    r.Set(10, 20, 5, 6);
    r.SetLeft(12); // keeps the right edge
    EXPECT_EQ(r.x, 12);
    EXPECT_EQ(r.Right(), 14);
    EXPECT_FALSE(r.empty);
    // Starts from x 12 and width 3: 3 + 12 - 15 = 0, the first value that leaves no column.
    r.SetLeft(15);
    EXPECT_EQ(r.width, 0);
    EXPECT_TRUE(r.empty);

    r.Set(10, 20, 5, 6);
    r.SetTop(22);
    EXPECT_EQ(r.Bottom(), 25);
    // The top is now 22, so 30 - 22 + 1 = 9, and a bottom of 21 gives 0.
    EXPECT_EQ(r.SetBottom(30), 9);
    EXPECT_EQ(r.SetBottom(21), 0);
    EXPECT_TRUE(r.empty);

    // Each axis is clamped by itself: the crossed x corners give width 0, while y from 5 to 8
    // still gives height 4.
    r.SetCorners(5, 5, 4, 8);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 4);

    // Unlike SetCorners, this sorts the coordinates and clears the flag set just before.
    r.FromPoints({7, 2}, {3, 9});
    EXPECT_FALSE(r.empty);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 2);
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 8);
    r.Offset({1, -2});
    EXPECT_EQ(r.x, 4);
    EXPECT_EQ(r.y, 0);
    r.OffsetBack({1, -2});
    EXPECT_EQ(r.x, 3);
}

TEST(GeometryIntRect, UnionAndContains) {
    cIntRect a, b, e, u;
    a.Set(0, 0, 4, 4);
    // Covers x 10..11 and y -2..0, so the union with a must also span the gap between them.
    b.Set(10, -2, 2, 3);
    // Keeps a real 1 by 1 size, so the last Contains check below depends on the flag alone.
    e.Set(100, 100, 1, 1);
    e.empty = true;
    u.Union(a, b);
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, -2);
    EXPECT_EQ(u.Right(), 11);
    EXPECT_EQ(u.Bottom(), 3);
    u.Union(e, b);
    EXPECT_EQ(u.x, 10);
    u.Union(a, e);
    EXPECT_EQ(u.x, 0);
    EXPECT_FALSE(u.empty);

    EXPECT_TRUE(a.Contains({0, 0}));
    EXPECT_TRUE(a.Contains({3, 3}));
    EXPECT_FALSE(a.Contains({4, 3}));
    EXPECT_FALSE(a.Contains({-1, 0}));
    EXPECT_FALSE(e.Contains({100, 100}));
}

TEST(GeometryMisc, IntersectCircleLine) {
    // The value 99 marks the points, so a write to the second one in the tangent case would show.
    cPoint2D o1(99, 99), o2(99, 99);
    // Tangent: one point, the second untouched.
    EXPECT_EQ(IntersectCircleLine({0, 0}, 2, {-5, 2}, {1, 0}, &o1, &o2), 1);
    EXPECT_DOUBLE_EQ(o1.x, 0.0);
    EXPECT_DOUBLE_EQ(o1.y, 2.0);
    EXPECT_EQ(o2, cPoint2D(99, 99));
    // The discriminant is 100 - 120 = -20: the line y = 3 passes above a circle of radius 2.
    EXPECT_EQ(IntersectCircleLine({0, 0}, 2, {-5, 3}, {1, 0}, &o1, &o2), 0);
    // A direction of length 2 shows that it need not be normalised: t is 2.5 and -2.5, which moves
    // y by 5 and -5 from 1.
    EXPECT_EQ(IntersectCircleLine({1, 1}, 5, {1, 1}, {0, 2}, &o1, &o2), 2);
    EXPECT_DOUBLE_EQ(o1.y, 6.0);
    EXPECT_DOUBLE_EQ(o2.y, -4.0);
    EXPECT_EQ(IntersectCircleLine({1, 1}, 5, {1, 1}, {0, 2}, nullptr, nullptr), 2);
}

TEST(GeometryMisc, IsConvexQuad) {
    struct Case {
        cPoint2D t, p1, p2, p3;
        bool convex;
    };
    // Both windings of the unit square must pass, since the signs are compared with each other and
    // not with a fixed one.
    const std::vector<Case> cases = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, true},  {{0, 0}, {0, 1}, {1, 1}, {1, 0}, true}, // other orientation
        {{0, 0}, {4, 0}, {1, 1}, {0, 4}, false},                                         // dent at p2
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}, false},                                         // self-crossing
        {{0, 0}, {1, 0}, {2, 0}, {0, 1}, false}, // p2 on the line t-p1: a zero area
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsConvexQuad(c.t, c.p1, c.p2, c.p3), c.convex) << c.p2.x << "," << c.p2.y;
}

TEST(GeometryMisc, MapThroughTriangle) {
    const cPoint2D a(0, 0), b(10, 0), c(0, 10);
    // With these corner values, out.x is the weight of A and out.y the weight of B, so the weight
    // can be read straight from the result.
    const cPoint2D va(1, 0), vb(0, 1), vc(0, 0);
    // Must be the same single-precision constant that the routine adds. Subtracting it puts the
    // sample exactly on 5, and so exactly on the edge, where the bounds differ.
    const double half = double(0.4999f);
    struct Case {
        cPoint2D p;
        bool inside;
        double lb; // expected weight of B
    };
    const std::vector<Case> cases = {
        {{5 - half, 5 - half}, true, 0.5}, // on B-C, opposite A: lambda A = 0 is inside
        {{-half, 5 - half}, false, 0},     // on A-C, opposite B: lambda B = 0 is outside
        {{2 - half, 3 - half}, true, 0.2},
        {{8, 8}, false, 0},
    };
    for (const Case& k : cases) {
        cPoint2D out(-1, -1);
        EXPECT_EQ(MapThroughTriangle(k.p, a, b, c, va, vb, vc, out), k.inside) << k.p.x << "," << k.p.y;
        if (k.inside) {
            EXPECT_NEAR(out.y, k.lb, 1e-6);
        }
    }
    cPoint2D out;
    // All three corners lie on the x axis, so the determinant is 0.
    EXPECT_FALSE(MapThroughTriangle({1, 1}, a, b, {20, 0}, va, vb, vc, out)); // degenerate
}

TEST(GeometryMisc, SegmentTouchesRect) {
    const cRect2D rect{0, 0, 10, 10};
    struct Case {
        cPoint2D p0, p1;
        bool touches;
    };
    // The corner cases depend on x + y: a sum of 1 cuts the rectangle from (0,1) to (1,0), a sum
    // of -1 misses it. In the last case the ends violate different sides, so it is rejected after
    // the first cut, at (10,11).
    const std::vector<Case> cases = {
        {{1, 1}, {2, 2}, true},      {{-5, 5}, {15, 5}, true},
        {{-5, -5}, {-1, 20}, false}, {{10, -5}, {10, 20}, true}, // the right edge is inclusive
        {{-5, 6}, {6, -5}, true},                                // cuts the corner
        {{-5, 4}, {4, -5}, false},                               // passes the corner outside
        {{12, 9}, {9, 12}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentTouchesRect(c.p0, c.p1, rect), c.touches) << c.p0.x << "," << c.p0.y;
}

struct Piece {
    bool inside;
    int32_t x0, y0, x1, y1;
    // Lets EXPECT_EQ compare whole vectors of pieces, including their order and the direction of
    // each.
    bool operator==(const Piece&) const = default;
};

// Found by GoogleTest through the type's namespace, so a failed comparison prints readable pieces.
std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << (p.inside ? "in " : "out ") << p.x0 << "," << p.y0 << "-" << p.x1 << "," << p.y1;
}

int32_t RecordInside(int32_t x0, int32_t y0, int32_t x1, int32_t y1, void* user) {
    static_cast<std::vector<Piece>*>(user)->push_back({true, x0, y0, x1, y1});
    // Differs from the 9 of RecordOutside, so the returned value tells which callback ended the
    // clipping.
    return 7;
}

int32_t RecordOutside(int32_t x0, int32_t y0, int32_t x1, int32_t y1, void* user) {
    static_cast<std::vector<Piece>*>(user)->push_back({false, x0, y0, x1, y1});
    return 9;
}

TEST(GeometryClip, ClipSegmentIntPieces) {
    struct Case {
        int32_t x0, y0, x1, y1;
        int32_t l, t, r, b;
        bool withOutside;
        std::vector<Piece> pieces;
        int32_t result;
    };
    // Reversed pieces are expected: each cut that continues from the old end swaps the direction.
    // The last case needs four cuts. The first two, at the bottom and the top, leave
    // (-36000,30000)-(36000,-30000); the left and right sides then trim it to
    // (-30000,25000)-(30000,-25000), and the even number of swaps restores the original direction.
    // Without an outside callback, its pieces are skipped, and a fully outside segment returns the
    // combined outcodes of both ends.
    const std::vector<Case> cases = {
        {-10, 5, 5, 5, 0, 0, 9, 9, false, {{true, 5, 5, 0, 5}}, 7},
        {5, 5, 20, 5, 0, 0, 9, 9, false, {{true, 5, 5, 9, 5}, {true, 9, 5, 9, 5}}, 7},
        {5, 5, 20, 5, 0, 0, 9, 9, true, {{true, 5, 5, 9, 5}, {false, 20, 5, 9, 5}, {true, 9, 5, 9, 5}}, 7},
        {-10, 5, 5, 5, 0, 0, 9, 9, true, {{false, -10, 5, 0, 5}, {true, 5, 5, 0, 5}}, 7},
        {-5, -5, -1, 20, 0, 0, 9, 9, true, {{false, -5, -5, -1, 20}}, 9},
        {-5, -5, -1, 20, 0, 0, 9, 9, false, {}, 0x1 | 0x1000 | 0x100},
        {2, 3, 4, 5, 0, 0, 9, 9, false, {{true, 2, 3, 4, 5}}, 7},
        // Wide coordinates: 49999 * 100000 overflows 32-bit products.
        {0,
         0,
         100000,
         100000,
         0,
         0,
         49999,
         49999,
         false,
         {{true, 0, 0, 49999, 49999}, {true, 49999, 49999, 49999, 49999}},
         7},
        {0,
         0,
         100000,
         100000,
         0,
         0,
         49999,
         49999,
         true,
         {{true, 0, 0, 49999, 49999}, {false, 100000, 100000, 49999, 49999}, {true, 49999, 49999, 49999, 49999}},
         7},
        {-60000, 50000, 60000, -50000, -30000, -30000, 30000, 30000, false, {{true, -30000, 25000, 30000, -25000}}, 7},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::vector<Piece> got;
        int32_t result = ClipSegmentInt(c.x0, c.y0, c.x1, c.y1, c.l, c.t, c.r, c.b, RecordInside,
                                        c.withOutside ? RecordOutside : nullptr, &got);
        EXPECT_EQ(got, c.pieces) << "case " << i;
        EXPECT_EQ(result, c.result) << "case " << i;
    }
}

TEST(GeometryClip, ClipSegmentIntNoCallbacksReturnsOutcodes) {
    EXPECT_EQ(ClipSegmentInt(1, 1, 2, 2, 0, 0, 9, 9, nullptr, nullptr, nullptr), 0);
    // Both ends are above the top and beyond the right side, so each has the code 0x1000 | 0x10.
    EXPECT_EQ(ClipSegmentInt(20, -3, 30, -1, 0, 0, 9, 9, nullptr, nullptr, nullptr), 0x1010);
}

// Has no equality operator, because its fields are compared one by one with a floating-point
// tolerance.
struct DoublePiece {
    bool inside;
    double x0, y0, x1, y1;
};

int32_t RecordInsideD(double x0, double y0, double x1, double y1, void* user) {
    static_cast<std::vector<DoublePiece>*>(user)->push_back({true, x0, y0, x1, y1});
    return 1;
}

int32_t RecordOutsideD(double x0, double y0, double x1, double y1, void* user) {
    static_cast<std::vector<DoublePiece>*>(user)->push_back({false, x0, y0, x1, y1});
    return 2;
}

TEST(GeometryClip, ClipSegmentDoubleKeepsFractions) {
    std::vector<DoublePiece> got;
    EXPECT_EQ(ClipSegment(-1, 0, 3, 1, 0, 0, 9, 9, RecordInsideD, RecordOutsideD, &got), 1);
    // Stops the test before got[0] and got[1] are read from a shorter vector.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].inside);
    EXPECT_DOUBLE_EQ(got[0].x1, 0.0);
    // A quarter of the way along, y is 0 + 1 * 1 / 4 = 0.25; integer division would give 0.
    EXPECT_DOUBLE_EQ(got[0].y1, 0.25); // no rounding of the intersection
    EXPECT_TRUE(got[1].inside);
    // The inside piece starts at the original end (3, 1) and runs back to the cut.
    EXPECT_DOUBLE_EQ(got[1].x0, 3.0);
    EXPECT_DOUBLE_EQ(got[1].y1, 0.25);
}

TEST(GeometryMisc, OffsetClosedVertex) {
    struct Case {
        int32_t index;
        double distance;
        cPoint2D expected;
    };
    // Clockwise on screen (y down): a positive distance moves every corner outward along its bisector; the
    // counter-clockwise order moves them inward.
    const cPoint2D square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const cPoint2D reversed[] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    // Along a 45 degree bisector this distance moves a corner by 1 on each axis, which keeps the
    // expected points whole. Indices 0 and 3 also exercise the wrap to the far end of the array.
    const double d = std::sqrt(2.0);
    const std::vector<Case> cases = {
        {2, 0, {10, 10}}, {0, d, {-1, -1}}, {2, d, {11, 11}}, {3, d, {-1, 11}}, {1, -d, {9, 1}},
    };
    for (const Case& c : cases) {
        cPoint2D r = OffsetClosedVertex(square, 4, c.index, c.distance);
        // The unit vectors come from a length rounded to single precision, so the result is not
        // exact to the last digit.
        EXPECT_NEAR(r.x, c.expected.x, 1e-6) << c.index;
        EXPECT_NEAR(r.y, c.expected.y, 1e-6) << c.index;
    }
    cPoint2D inward = OffsetClosedVertex(reversed, 4, 3, d); // vertex (0, 0)
    EXPECT_NEAR(inward.x, 1, 1e-6);
    EXPECT_NEAR(inward.y, 1, 1e-6);
    // A straight vertex: u + v is zero and stays unnormalised, so the vertex does not move.
    const cPoint2D line[] = {{0, 0}, {5, 0}, {10, 0}};
    // The directions from the two neighbours are (1, 0) and (-1, 0), which cancel exactly, so an
    // exact comparison holds.
    EXPECT_EQ(OffsetClosedVertex(line, 3, 1, 3), cPoint2D(5, 0));
}

} // namespace
