// The 3D transform of the key framer: rotations in heading, pitch and bank order, transformed point lists and the
// translation.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/motion/matrix_3d.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// The tolerance is needed because the cosine of a quarter turn comes out as about 6e-17 instead of
// 0.
void ExpectPointNear(const cPoint3D& got, const cPoint3D& expected) {
    EXPECT_NEAR(got.x, expected.x, 1e-12);
    EXPECT_NEAR(got.y, expected.y, 1e-12);
    EXPECT_NEAR(got.z, expected.z, 1e-12);
}

TEST(Matrix3DTest, RotationsTurnTheAxesInHeadingPitchBankOrder) {
    const struct {
        const char* name;
        double heading, pitch, bank;
        cPoint3D in, out;
    } cases[] = {
        {"identity", 0, 0, 0, {1, 2, 3}, {1, 2, 3}},
        {"heading x", kQuarterTurn, 0, 0, {1, 0, 0}, {0, 0, 1}},
        {"heading z", kQuarterTurn, 0, 0, {0, 0, 1}, {-1, 0, 0}},
        {"pitch y", 0, kQuarterTurn, 0, {0, 1, 0}, {0, 0, -1}},
        {"bank x", 0, 0, kQuarterTurn, {1, 0, 0}, {0, -1, 0}},
        // Pitch first gives (0, 0, -1), the heading then (1, 0, 0).
        {"pitch then heading", kQuarterTurn, kQuarterTurn, 0, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cMatrix3D matrix;
        // The distance and translation set here must be wiped by SetRotationScale. A leftover
        // translation would turn the identity case's (1, 2, 3) into (5, 7, 9).
        matrix.SetProjectionDistance(7.0);
        matrix.Translate({4, 5, 6});
        matrix.SetRotationScale(c.heading, c.pitch, c.bank, 1, 1, 1);
        EXPECT_EQ(matrix.mProjectionDistance, 1.0);
        cPoint3D point = c.in;
        // In place: the point is read before it is written.
        matrix.TransformPoints(&point, &point, 1);
        ExpectPointNear(point, c.out);
        EXPECT_EQ(matrix.m[3][0], 0.0);
        EXPECT_EQ(matrix.m[3][3], 1.0);
    }
}

TEST(Matrix3DTest, ScaleComesBeforeTheRotationAndTheTranslationAfter) {
    cMatrix3D matrix;
    matrix.SetRotationScale(0, 0, kQuarterTurn, 2, 3, 4);
    // Scaled to (2, 0, 0), then banked to (0, -2, 0).
    ExpectPointNear(matrix.Apply({1, 0, 0}), {0, -2, 0});
    // Banking turns x and y only, so z shows its scale of 4 alone.
    ExpectPointNear(matrix.Apply({0, 0, 1}), {0, 0, 4});
    EXPECT_EQ(matrix.Translate({0, 0, 5}), 5.0);
    ExpectPointNear(matrix.Apply({1, 0, 0}), {0, -2, 5});
    ExpectPointNear(matrix.Apply({0, 0, 1}), {0, 0, 9});
}

TEST(Matrix3DTest, PointListsAreTransformedInOrder) {
    cMatrix3D matrix;
    matrix.SetRotationScale(kQuarterTurn, 0, 0, 1, 1, 1);
    cPoint3DList source, destination;
    // An empty source has no last point to return, and the destination gets no storage.
    EXPECT_EQ(matrix.TransformPointList(source, destination), nullptr);
    EXPECT_EQ(destination.Count(), 0);
    EXPECT_EQ(destination.Capacity(), 0);
    EXPECT_EQ(destination.Points(), nullptr);

    for (int32_t i = 0; i < 20; ++i)
        ASSERT_TRUE(source.Append({double(i), 0, 1}));
    // The capacity grows from 0 to 17 and then to 34 at the 18th point.
    EXPECT_EQ(source.Capacity(), 34);
    // An old point that the transform has to discard.
    ASSERT_TRUE(destination.Append({9, 9, 9}));
    const cPoint3D* last = matrix.TransformPointList(source, destination);
    ASSERT_EQ(destination.Count(), 20);
    // The destination is reserved for exactly the source's count, so it does not grow in steps of
    // 17.
    EXPECT_EQ(destination.Capacity(), 20);
    ASSERT_EQ(last, &destination[19]);
    // The quarter heading sends x to z and z to -x, so (i, 0, 1) becomes (-1, 0, i).
    for (int32_t i = 0; i < 20; ++i)
        ExpectPointNear(destination[i], {-1, 0, double(i)});
}

} // namespace
