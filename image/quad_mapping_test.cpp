#include "image/quad_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tQuad = cPoint2D[4];

constexpr double kQuadMappingNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kQuadMappingInf = std::numeric_limits<double>::infinity();

cPoint2D Map(const cProjectiveMatrix& m, const cPoint2D& p) {
    cPoint2D out(-999, -999);
    EXPECT_TRUE(m.MapPoint(p, out)) << p.x << "," << p.y;
    return out;
}

bool IsZero(const cProjectiveMatrix& m) {
    const double values[9] = {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22};
    for (double v : values)
        if (v != 0)
            return false;
    return true;
}

TEST(QuadMappingTest, UnitSquareOntoTrapezoidPairsTheCornersCrosswise) {
    // A trapezoid: top edge 2..6 at y 0, bottom edge 0..8 at y 4.
    const tQuad trapezoid = {{2, 0}, {6, 0}, {8, 4}, {0, 4}};
    cProjectiveMatrix m;
    SquareToQuad(trapezoid, m);
    EXPECT_NE(m.m02 == 0 && m.m12 == 0, true) << "a trapezoid is not affine";
    const struct {
        cPoint2D square;
        cPoint2D corner;
    } pairs[] = {{{0, 0}, trapezoid[0]}, {{1, 0}, trapezoid[3]}, {{1, 1}, trapezoid[2]}, {{0, 1}, trapezoid[1]}};
    for (const auto& pair : pairs) {
        const cPoint2D mapped = Map(m, pair.square);
        EXPECT_NEAR(mapped.x, pair.corner.x, 1e-12);
        EXPECT_NEAR(mapped.y, pair.corner.y, 1e-12);
    }
    // The square's centre goes where the trapezoid's diagonals cross: (4, 4 * 2 / 6) by similar triangles.
    const cPoint2D centre = Map(m, {0.5, 0.5});
    EXPECT_NEAR(centre.x, 4, 1e-12);
    EXPECT_NEAR(centre.y, 4.0 / 3, 1e-12);
}

TEST(QuadMappingTest, ParallelogramGivesAnAffineMatrix) {
    const tQuad parallelogram = {{1, 1}, {5, 2}, {6, 7}, {2, 6}};
    cProjectiveMatrix m;
    SquareToQuad(parallelogram, m);
    EXPECT_EQ(m.m02, 0);
    EXPECT_EQ(m.m12, 0);
    EXPECT_EQ(m.m22, 1);
    const cPoint2D p = Map(m, {1, 1});
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 7);
}

// Each corner of A lands on the matching corner of B, and the reverse matrix brings points back.
TEST(QuadMappingTest, QuadToQuadMapsCornersAndPointsBothWays) {
    const struct {
        const char* name;
        tQuad a;
        tQuad b;
    } cases[] = {
        {"identity", {{0, 0}, {10, 0}, {10, 8}, {0, 8}}, {{0, 0}, {10, 0}, {10, 8}, {0, 8}}},
        {"scale and move", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{10, 20}, {18, 20}, {18, 28}, {10, 28}}},
        {"square to trapezoid", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{2, 0}, {6, 0}, {8, 4}, {0, 4}}},
        {"general", {{3, 1}, {40, 5}, {35, 30}, {-2, 25}}, {{100, 100}, {220, 90}, {260, 300}, {80, 240}}},
        {"mirrored", {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {{5, 0}, {0, 0}, {0, 5}, {5, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cProjectiveMatrix forward, backward;
        QuadToQuad(forward, c.a, c.b);
        QuadToQuad(backward, c.b, c.a);
        for (int32_t i = 0; i < 4; ++i) {
            const cPoint2D mapped = Map(forward, c.a[i]);
            EXPECT_NEAR(mapped.x, c.b[i].x, 1e-9) << i;
            EXPECT_NEAR(mapped.y, c.b[i].y, 1e-9) << i;
        }
        const cPoint2D inside = (c.a[0] + c.a[1] + c.a[2] * 2 + c.a[3]) * 0.2;
        const cPoint2D there = Map(forward, inside);
        const cPoint2D back = Map(backward, there);
        EXPECT_NEAR(back.x, inside.x, 1e-9);
        EXPECT_NEAR(back.y, inside.y, 1e-9);
        // The corner-by-corner form takes the target first and answers the same.
        cPoint2D viaPoints;
        MapPointQuadToQuad(viaPoints, inside, c.b[0], c.b[1], c.b[2], c.b[3], c.a[0], c.a[1], c.a[2], c.a[3]);
        EXPECT_NEAR(viaPoints.x, there.x, 1e-9);
        EXPECT_NEAR(viaPoints.y, there.y, 1e-9);
    }
}

// A source that is degenerate, or a quadrilateral that is not made of numbers, gives the zero matrix: no point maps,
// and nothing that is not a number is ever handed out. A degenerate target only collapses the picture (to a point or
// a line), except when it leaves the square's mapping undefined.
TEST(QuadMappingTest, DegenerateQuadrilateralsMapNothing) {
    const tQuad good = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const struct {
        const char* name;
        tQuad quad;
        bool zeroAsTarget;
    } cases[] = {
        {"one point", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}, false},
        {"all on a line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, true},
        {"three collinear", {{0, 0}, {2, 0}, {4, 0}, {1, 3}}, false},
        {"P1 P2 P3 collinear", {{0, 1}, {4, 4}, {2, 2}, {0, 0}}, true},
        {"not a number", {{0, 0}, {kQuadMappingNaN, 0}, {4, 4}, {0, 4}}, true},
        {"infinite", {{0, 0}, {4, 0}, {kQuadMappingInf, 4}, {0, 4}}, true},
        {"overflowing", {{0, 0}, {1e300, 0}, {1e300, 1e300}, {-1e300, 3e300}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t direction = 0; direction < 2; ++direction) {
            cProjectiveMatrix m;
            m.m00 = 7;
            if (direction == 0)
                QuadToQuad(m, c.quad, good);
            else
                QuadToQuad(m, good, c.quad);
            const double values[9] = {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22};
            for (double v : values)
                EXPECT_TRUE(std::isfinite(v)) << direction;
            if (direction == 0 || c.zeroAsTarget) {
                EXPECT_TRUE(IsZero(m)) << direction;
                cPoint2D out(5, 6);
                EXPECT_FALSE(m.MapPoint({1, 1}, out));
                EXPECT_EQ(out, cPoint2D(5, 6)) << "untouched";
            }
        }
    }
}

TEST(QuadMappingTest, MapPointRejectsTheBandNearTheHorizon) {
    // W = m22 at the origin.
    const struct {
        double w;
        bool valid;
    } cases[] = {
        {1, true},     {1e-6, true},  {9.9e-7, false},          {5e-7, false},           {0, false}, {-5e-8, false},
        {-1e-7, true}, {-2e-7, true}, {kQuadMappingNaN, false}, {kQuadMappingInf, false}};
    for (const auto& c : cases) {
        cProjectiveMatrix m;
        m.m20 = 3;
        m.m21 = 4;
        m.m22 = c.w;
        cPoint2D out(-1, -1);
        EXPECT_EQ(m.MapPoint({0, 0}, out), c.valid) << c.w;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(out.x, 3 * (1 / c.w));
            EXPECT_DOUBLE_EQ(out.y, 4 * (1 / c.w));
        } else {
            EXPECT_EQ(out, cPoint2D(-1, -1)) << c.w;
        }
    }
    // MapPointQuadToQuad answers (0, 0) there: a degenerate source maps every point to the origin.
    cPoint2D out(9, 9);
    MapPointQuadToQuad(out, {1, 1}, {0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {0, 0}, {0, 0}, {0, 0});
    EXPECT_EQ(out, cPoint2D(0, 0));
}

} // namespace
