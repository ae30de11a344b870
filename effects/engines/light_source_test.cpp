// The light records: an empty record, spot lights aimed at a target or straight down (directions, cone fields,
// intensity scaling, the falloff table sampled from the profile), ambient lights and records made over used ones.
#include "effects/engines/light_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The tolerance is absolute, which suits components of at most 1. A NaN component fails, while the
// -0.0 that a targeted light at height 0 gets in z passes as 0.
void ExpectDirection(const cLightSource& light, double x, double y, double z) {
    EXPECT_NEAR(light.mDirection[0], x, 1e-12);
    EXPECT_NEAR(light.mDirection[1], y, 1e-12);
    EXPECT_NEAR(light.mDirection[2], z, 1e-12);
}

// Compares exactly, without a tolerance, so even a tiny leftover entry counts as not zero, and so
// does a NaN.
bool LightTableIsZero(const cLightSource& light) {
    for (float entry : light.mFalloff)
        if (entry != 0.0f)
            return false;
    return true;
}

TEST(LightSource, AnEmptyRecordHoldsZeros) {
    // The table alone has 4097 floats, over 16 KB, so the tests keep their records on the heap
    // rather than on the stack.
    const auto light = std::make_unique<cLightSource>();
    EXPECT_EQ(light->mIndex, 0);
    EXPECT_EQ(light->mKind, 0);
    EXPECT_TRUE(LightTableIsZero(*light));
    ExpectDirection(*light, 0, 0, 0);
    EXPECT_EQ(light->mPosition[2], 0.0);
    EXPECT_EQ(light->mInverseHalfAngle, 0.0f);
    EXPECT_EQ(light->mCosHalfAngle, 0.0f);
    EXPECT_EQ(light->mIntensity, 0.0f);
    EXPECT_EQ(light->mColour, (cRGBAPixel{0, 0, 0, 0}));
}

// Each row gives position, target and expected unit vector. The sideways row is a 3-4-5 triangle:
// (-3, 4, 0) over 5 is (-0.6, 0.8, 0). The two rows with height 0 separate a flat but valid
// direction from one that has no length at all.
TEST(LightSource, TargetedLightsShineFromTheirHeightTowardsTheTarget) {
    const struct {
        const char* name;
        double x, y, z, tx, ty, tz;
        double dx, dy, dz;
    } cases[] = {
        // (30, 40, -30) over its length sqrt(3400).
        {"oblique", 10, 20, 30, 40, 60, 0, 30 / std::sqrt(3400.0), 40 / std::sqrt(3400.0), -30 / std::sqrt(3400.0)},
        {"target right below: straight down", 5, 7, 12, 5, 7, 0, 0, 0, -1},
        {"the target's height is not used", 5, 7, 12, 5, 7, 99, 0, 0, -1},
        {"in the image plane, aimed sideways", 0, 0, 0, -3, 4, 0, -0.6, 0.8, 0},
        {"height 0 aimed at its own foot keeps a zero direction", 8, 9, 0, 8, 9, 0, 0, 0, 0},
        {"below the image, aimed up", 1, 1, -2, 1, 1, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto light = std::make_unique<cLightSource>();
        light->InitTargeted(3, cLightSource::kTargeted, cProfile(), c.x, c.y, c.z, c.tx, c.ty, c.tz, 30.0f, 100.0f,
                            cRGBAPixel{10, 20, 30, 255});
        EXPECT_EQ(light->mIndex, 3);
        EXPECT_EQ(light->mKind, cLightSource::kTargeted);
        ExpectDirection(*light, c.dx, c.dy, c.dz);
        EXPECT_EQ(light->mPosition[0], c.x);
        EXPECT_EQ(light->mPosition[2], c.z);
        EXPECT_EQ(light->mTarget[1], c.ty);
        // The target height must survive in the record even where the direction ignores it, as in
        // the row with 99.
        EXPECT_EQ(light->mTarget[2], c.tz);
        EXPECT_EQ(light->mColour, (cRGBAPixel{10, 20, 30, 255}));
    }
}

TEST(LightSource, VerticalLightsShineStraightAtTheImagePlane) {
    const struct {
        double z, dz;
    } cases[] = {{50, -1}, {0.25, -1}, {-5, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        const auto light = std::make_unique<cLightSource>();
        light->InitVertical(1, cLightSource::kVertical, cProfile(), 12, 34, c.z, 20.0f, 50.0f,
                            cRGBAPixel{255, 255, 255, 255});
        ExpectDirection(*light, 0, 0, c.dz);
        // States the height 0 case outright: without its guard, -z / |z| would be 0 / 0.
        EXPECT_FALSE(std::isnan(light->mDirection[2]));
        EXPECT_EQ(light->mTarget[0], 0.0);
        EXPECT_EQ(light->mPosition[1], 34.0);
        EXPECT_EQ(light->mKind, cLightSource::kVertical);
    }
}

TEST(LightSource, ConeAndIntensityFields) {
    const struct {
        // The rows include the angle 0 with its infinite inverse, a right angle whose cosine is
        // only nearly 0 in single precision, and 150 percent, which must come out as 1.5 because
        // intensity is not clamped.
        float halfAngle, percent;
    } cases[] = {{0.0f, 100.0f}, {45.0f, 100.0f}, {90.0f, 50.0f}, {12.5f, 150.0f}, {30.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.halfAngle);
        const auto light = std::make_unique<cLightSource>();
        light->InitTargeted(0, cLightSource::kTargeted, cProfile(), 0, 0, 10, 3, 3, 0, c.halfAngle, c.percent,
                            cRGBAPixel{});
        const double radians = c.halfAngle * M_PI / 180.0;
        EXPECT_NEAR(light->mCosHalfAngle, std::cos(radians), 1e-6);
        if (c.halfAngle == 0.0f) {
            EXPECT_EQ(light->mCosHalfAngle, 1.0f);
            EXPECT_TRUE(std::isinf(light->mInverseHalfAngle));
            // An infinity of either sign satisfies isinf, so the sign is checked separately.
            EXPECT_GT(light->mInverseHalfAngle, 0.0f);
        } else {
            // The tolerance grows with the expected value, making it a relative error of 1e-5. For
            // 12.5 degrees the inverse is about 4.584 and the permitted error about 0.000046.
            EXPECT_NEAR(light->mInverseHalfAngle, 1.0 / radians, 1e-5 / radians);
        }
        // At 100 % a full byte gives 1.
        EXPECT_NEAR(double(light->mIntensity) * 255.0, c.percent / 100.0, 1e-6);
    }
}

TEST(LightSource, TheFalloffTableSamplesTheProfileBackwards) {
    // The straight rising curve: entry k holds the curve at 1 - k / 4096.
    const auto rising = std::make_unique<cLightSource>();
    rising->InitVertical(0, cLightSource::kVertical, cProfile(), 0, 0, 5, 10.0f, 100.0f, cRGBAPixel{});
    // A falling curve through a middle point: 1 at x = 0, 0.25 at x = 0.5, 0 at x = 1.
    cProfile falling;
    // Points 0 and 1 are the two ends a default profile already has, so they are moved; only the
    // middle point is added, which makes the three points counted below.
    falling.SetPoint(0, cProfilePoint{0.0, 1.0});
    falling.SetPoint(1, cProfilePoint{1.0, 0.0});
    falling.AddPoint(0.5, 0.25);
    const auto shaped = std::make_unique<cLightSource>();
    shaped->InitTargeted(2, cLightSource::kTargeted, falling, 0, 0, 5, 1, 0, 0, 10.0f, 100.0f, cRGBAPixel{});
    EXPECT_EQ(shaped->mFalloffProfile.PointCount(), 3);
    // Entry 1024 stands for x = 0.75, halfway between the points (0.5, 0.25) and (1, 0), hence
    // 0.125. Entry 3072 stands for x = 0.25, halfway between 1 and 0.25, hence 0.625. The falling
    // curve is not symmetric, so a table in forward order would fail.
    const struct {
        int32_t entry;
        double rising, shaped;
    } cases[] = {
        {0, 1.0, 0.0}, {1024, 0.75, 0.125}, {2048, 0.5, 0.25}, {3072, 0.25, 0.625}, {4096, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Two steps of the 16-bit table allow for its rounding. Neighbouring entries of the rising
        // curve differ by 1 / 4096, about eight times as much, so a shift by one entry is still
        // caught.
        EXPECT_NEAR(rising->mFalloff[c.entry], c.rising, 2.0 / 65535);
        EXPECT_NEAR(shaped->mFalloff[c.entry], c.shaped, 2.0 / 65535);
    }
    // ASSERT ends the test at the first bad entry instead of reporting up to 4097 of them.
    for (float entry : rising->mFalloff) {
        ASSERT_GE(entry, 0.0f);
        ASSERT_LE(entry, 1.0f);
    }
}

TEST(LightSource, RecordsMadeOverUsedOnesKeepNothingOfThem) {
    const auto light = std::make_unique<cLightSource>();
    light->InitTargeted(4, cLightSource::kTargeted, cProfile(), 10, 20, 30, 40, 50, 0, 25.0f, 80.0f,
                        cRGBAPixel{1, 2, 3, 255});
    // Makes sure there is something to erase; otherwise the zero check after InitAmbient would
    // prove nothing.
    ASSERT_FALSE(LightTableIsZero(*light));
    light->InitAmbient(6, cLightSource::kAmbient, 40.0f, cRGBAPixel{9, 8, 7, 255});
    EXPECT_EQ(light->mIndex, 6);
    EXPECT_EQ(light->mKind, cLightSource::kAmbient);
    EXPECT_TRUE(LightTableIsZero(*light));
    ExpectDirection(*light, 0, 0, 0);
    EXPECT_EQ(light->mPosition[0], 0.0);
    EXPECT_EQ(light->mTarget[0], 0.0);
    EXPECT_EQ(light->mInverseHalfAngle, 0.0f);
    EXPECT_EQ(light->mCosHalfAngle, 0.0f);
    EXPECT_NEAR(double(light->mIntensity) * 255.0, 0.4, 1e-6);
    EXPECT_EQ(light->mColour, (cRGBAPixel{9, 8, 7, 255}));
    // These are the points of the cProfile(0) that InitAmbient stores.
    EXPECT_EQ(light->mFalloffProfile.PointCount(), 2);

    // A vertical light made over a targeted one has no target left.
    light->InitTargeted(1, cLightSource::kTargeted, cProfile(), 1, 2, 3, 4, 5, 6, 10.0f, 100.0f, cRGBAPixel{});
    // InitVertical does not reset the record as InitAmbient does, so the old target (4, 5, 6) goes
    // only because it is cleared explicitly.
    light->InitVertical(1, cLightSource::kVertical, cProfile(), 1, 2, 3, 10.0f, 100.0f, cRGBAPixel{});
    EXPECT_EQ(light->mTarget[0], 0.0);
    EXPECT_EQ(light->mTarget[2], 0.0);
    ExpectDirection(*light, 0, 0, -1);

    MakeTargetedSpotLightRecord(*light, 2, cLightSource::kTargeted, cProfile(), 0, 0, 4, 3, 0, 0, 10.0f, 100.0f,
                                cRGBAPixel{});
    // (3, 0, -4) over its length 5.
    ExpectDirection(*light, 0.6, 0, -0.8);
    // Runs over the targeted record just made, so the zeros below come from the reset.
    MakeEmptyLightRecord(*light);
    EXPECT_TRUE(LightTableIsZero(*light));
    ExpectDirection(*light, 0, 0, 0);
    EXPECT_EQ(light->mIntensity, 0.0f);
}

} // namespace
