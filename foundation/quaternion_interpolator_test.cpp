/*
 * Checks rotation interpolation against closed-form rotations about the z axis, whose expected
 * angle can be worked out by hand. Some tests drive cISlerp directly; those that need spins go
 * through cQuaternionInterpolator and reach the key list by its Interpolation pointer. They cover
 * the ends, the blend itself, the pairing of spins with segments, degenerate times, clearing and
 * the kind without an interpolator.
 */
#include "foundation/quaternion_interpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "foundation/internal/numeric_test_support.h"

namespace {

// A unit quaternion holds half the rotation angle, so a quarter turn between two keys is only pi/4
// between their quaternions, and one spin (pi there) is a full turn of the rotation.
cQuaternion AboutZ(double angle) {
    return cQuaternion{0, 0, std::sin(angle / 2), std::cos(angle / 2)};
}

cQuaternion Negated(const cQuaternion& q) {
    return cQuaternion{-q.x, -q.y, -q.z, -q.w};
}

// Compares component by component, so q and -q count as different although they rotate alike. The
// spin cases depend on this to see which sign comes out.
void ExpectQuaternion(const cQuaternion& actual, const cQuaternion& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, kTolerance) << what;
}

TEST(QuaternionInterpolatorTest, EndsAndSingleKeysGiveTheKey) {
    cISlerp slerp;
    ExpectQuaternion(slerp.Evaluate(0.5), cQuaternion{}, "no keys");

    const cQuaternion only = AboutZ(1.0);
    slerp.AddKey(2.0, only);
    // -1 and NaN fail the test against the first key time and return the first key; 2 and 3 return
    // through the last-key test. With one key both are the same, and no segment is looked up.
    for (double t : {-1.0, 2.0, 3.0, std::numeric_limits<double>::quiet_NaN()})
        ExpectQuaternion(slerp.Evaluate(t), only, "one key");

    slerp.AddKey(4.0, AboutZ(2.0));
    ExpectQuaternion(slerp.Evaluate(1.0), only, "before the first");
    ExpectQuaternion(slerp.Evaluate(std::numeric_limits<double>::quiet_NaN()), only, "not a number");
    ExpectQuaternion(slerp.Evaluate(4.0), AboutZ(2.0), "at the last");
    ExpectQuaternion(slerp.Evaluate(9.0), AboutZ(2.0), "after the last");
}

TEST(QuaternionInterpolatorTest, InterpolatesAlongTheGreatCircle) {
    struct cCase {
        const char* name;
        cQuaternion from, to;
        int32_t spins;
        double u;
        cQuaternion expected;
    };
    // All four components are 0.5, so the dot product with itself is 1 and with its negation -1.
    // Both take the linear branch, where the spins are not read.
    const cQuaternion tilted{0.5, 0.5, 0.5, 0.5};
    // The case ending just short of u = 1 approaches the last key through the formula: phi nears
    // pi + theta, so a goes to 0 and b to -1, giving the negated key. At u = 1 exactly the stored
    // key would come back with its own sign.
    const cCase cases[] = {
        {"half way", AboutZ(0), AboutZ(kPi / 2), 0, 0.5, AboutZ(kPi / 4)},
        {"quarter", AboutZ(0), AboutZ(kPi / 2), 0, 0.25, AboutZ(kPi / 8)},
        {"shorter arc", AboutZ(0), Negated(AboutZ(kPi / 2)), 0, 0.5, AboutZ(kPi / 4)},
        // One spin adds a half turn in quaternion space: the angle travelled is pi + theta.
        {"one spin", AboutZ(0), AboutZ(kPi / 2), 1, 0.5, AboutZ((kPi + kPi / 4) / 2 * 2)},
        {"one spin, end", AboutZ(0), AboutZ(kPi / 2), 1, 1.0 - 1e-15, Negated(AboutZ(kPi / 2))},
        {"two spins", AboutZ(0), AboutZ(kPi / 2), 2, 0.5, AboutZ(2 * kPi + kPi / 4)},
        {"same keys", tilted, tilted, 0, 0.3, tilted},
        {"opposite keys", tilted, Negated(tilted), 0, 0.3, tilted},
        {"opposite keys, spins ignored", tilted, Negated(tilted), 3, 0.7, tilted},
    };
    // Keys at 10 and 20 rather than 0 and 1 also check that the time is scaled by the segment's
    // start and length.
    for (const cCase& c : cases) {
        cQuaternionInterpolator interpolator(0);
        interpolator.AddKeyWithSpins(10.0, c.from, c.spins);
        interpolator.AddKeyWithSpins(20.0, c.to, 0);
        ExpectQuaternion(interpolator.Evaluate(10.0 + 10.0 * c.u), c.expected, c.name);
    }
}

TEST(QuaternionInterpolatorTest, NearlyEqualKeysBlendLinearlyWithoutRenormalising) {
    cISlerp slerp;
    const cQuaternion a{0, 0, 0, 1};
    const cQuaternion b{1e-6, 0, 0, 1}; // dot product above the threshold
    slerp.AddKey(0.0, a);
    slerp.AddKey(1.0, b);
    // The weights are 0.75 and 0.25, so x is 0.25e-6 and w stays 1.
    ExpectQuaternion(slerp.Evaluate(0.25), cQuaternion{0.25e-6, 0, 0, 1}, "linear");
}

TEST(QuaternionInterpolatorTest, FindsTheSegmentAndItsSpins) {
    cQuaternionInterpolator interpolator(0);
    interpolator.AddKeyWithSpins(0.0, AboutZ(0), 0);
    interpolator.AddKeyWithSpins(1.0, AboutZ(kPi / 2), 1);
    interpolator.AddKeyWithSpins(2.0, AboutZ(kPi), 0);
    ExpectQuaternion(interpolator.Evaluate(0.5), AboutZ(kPi / 4), "first segment, no spins");
    // Segments include their start and exclude their end, so time 1 belongs to the second segment
    // with u = 0 and its spin adds nothing yet.
    ExpectQuaternion(interpolator.Evaluate(1.0), AboutZ(kPi / 2), "a key's own time");
    ExpectQuaternion(interpolator.Evaluate(1.5), AboutZ(kPi / 2 + (kPi + kPi / 4)), "second segment, one spin");

    // Inserting a key leaves the spins list alone: its entries now belong to the shifted segments.
    interpolator.Interpolation()->InsertKey(-1.0, AboutZ(0), 0);
    // The times are now -1, 0, 1, 2, so 0.5 lies in segment 1, which reads the spin entry 1 and
    // travels pi + pi/4 instead of pi/4.
    ExpectQuaternion(interpolator.Evaluate(0.5), AboutZ(kPi + kPi / 4), "spins follow the segment index");
    interpolator.Interpolation()->RemoveKey(0);
    ExpectQuaternion(interpolator.Evaluate(1.5), AboutZ(kPi / 2 + (kPi + kPi / 4)), "after removing");
    // Both indexes lie outside the three keys, so neither call changes the list.
    interpolator.Interpolation()->RemoveKey(7);
    interpolator.Interpolation()->InsertKey(0.0, AboutZ(0), 9);
    EXPECT_EQ(interpolator.Interpolation()->Count(), 3);
}

TEST(QuaternionInterpolatorTest, SegmentsOfNoLengthGiveTheirFirstKey) {
    cISlerp slerp;
    slerp.AddKey(0.0, AboutZ(0.2));
    slerp.AddKey(0.0, AboutZ(0.4));
    slerp.AddKey(std::numeric_limits<double>::quiet_NaN(), AboutZ(0.6));
    slerp.AddKey(1.0, AboutZ(0.8));
    // No pair of neighbouring times encloses 0.5: the first two are equal, and comparisons with
    // NaN are false. The search stays at segment 0, whose zero span gives u = 0.
    ExpectQuaternion(slerp.Evaluate(0.5), AboutZ(0.2), "no segment found");
}

TEST(QuaternionInterpolatorTest, SpreadTimesAndClear) {
    cQuaternionInterpolator interpolator(0);
    cInterpolation<cQuaternion>* keys = interpolator.Interpolation();
    interpolator.AddKeyWithSpins(5.0, AboutZ(0), 1);
    EXPECT_EQ(keys->SpreadTimes(), 1);
    EXPECT_EQ(keys->Times()[0], 0.0);
    // The first key was moved to time 0 by the spread; the next two arrive with 7 and 9, and the
    // second spread overwrites all three.
    interpolator.AddKeyWithSpins(7.0, AboutZ(0.5), 0);
    interpolator.AddKeyWithSpins(9.0, AboutZ(1.0), 0);
    EXPECT_EQ(keys->SpreadTimes(), 3);
    EXPECT_EQ(keys->Times(), (std::vector<double>{0.0, 0.5, 1.0}));

    keys->Clear();
    EXPECT_EQ(keys->Count(), 0);
    EXPECT_TRUE(static_cast<cISlerp*>(keys)->Spins().empty());
    interpolator.AddKeyWithSpins(0.0, AboutZ(0), 0);
    interpolator.AddKeyWithSpins(1.0, AboutZ(kPi / 2), 0);
    // Had the spin of 1 given to the first key survived, segment 0 would give AboutZ(5pi/4) here.
    ExpectQuaternion(interpolator.Evaluate(0.5), AboutZ(kPi / 4), "after Clear the old spins are gone");
}

TEST(QuaternionInterpolatorTest, KindOneHasNoInterpolator) {
    cQuaternionInterpolator none(1);
    EXPECT_EQ(none.Interpolation(), nullptr);
    none.AddKeyWithSpins(0.0, AboutZ(1.0), 0);
    ExpectQuaternion(none.Evaluate(0.0), cQuaternion{}, "kind 1");

    cQuaternionInterpolator other(7);
    EXPECT_NE(dynamic_cast<cISlerp*>(other.Interpolation()), nullptr);
    other.Destroy();
    EXPECT_EQ(other.Interpolation(), nullptr);
    // Destroy leaves a null pointer, so repeating it, and the destructor's own call afterwards,
    // deletes nothing.
    other.Destroy();
}

} // namespace
