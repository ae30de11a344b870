// The out-of-pegs store: placements by key with the identity for a key without one, the angle kept in -pi..pi, the
// scale kept above 0.01, and whether a placement moves its drawing at all.
#include "tools/framework/out_of_pegs.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double kHalfTurn = std::numbers::pi;

TEST(OutOfPegsStore, MissingKeysReadAsTheIdentityAndStoringTwiceKeepsOneEntry) {
    cOutOfPegs store;
    bool found = true;
    cOutOfPegs::cValue value = store.GetValue(-3, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(value.x, 0.0);
    EXPECT_EQ(value.y, 0.0);
    EXPECT_EQ(value.angle, 0.0);
    EXPECT_EQ(value.zoom, 1.0);

    value.SetPosition(4.5, -2.0);
    store.SetValue(-3, value);
    value.SetZoom(2.0);
    store.SetValue(-3, value);
    store.SetValue(101 - 3, cOutOfPegs::cValue()); // the same bucket as -3
    EXPECT_EQ(store.Count(), 2);
    value = store.GetValue(-3, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(value.x, 4.5);
    EXPECT_EQ(value.y, -2.0);
    EXPECT_EQ(value.zoom, 2.0);

    store.RemoveValue(-3);
    store.RemoveValue(7); // none there: nothing happens
    value = store.GetValue(-3, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(value.x, 0.0);
    EXPECT_TRUE(store.GetValue(98, nullptr).zoom == 1.0);
    store.RemoveAll();
    EXPECT_EQ(store.Count(), 0);
}

TEST(OutOfPegsStore, AngleAndScaleAreKeptInTheirRanges) {
    struct cAngleCase {
        double given;
        double kept;
    };
    for (const cAngleCase c :
         {cAngleCase{3 * kHalfTurn / 2, -kHalfTurn / 2}, cAngleCase{-3 * kHalfTurn / 2, kHalfTurn / 2},
          cAngleCase{-kHalfTurn, -kHalfTurn}, cAngleCase{kHalfTurn, kHalfTurn},
          cAngleCase{7 * kHalfTurn / 2, -kHalfTurn / 2}, cAngleCase{0.25, 0.25}}) {
        cOutOfPegs::cValue value;
        value.SetAngle(c.given);
        EXPECT_NEAR(value.GetAngle(), c.kept, 1e-12) << c.given;
    }
    struct cZoomCase {
        double given;
        double kept;
    };
    for (const cZoomCase c : {cZoomCase{0.0, 0.01}, cZoomCase{0.01, 0.01}, cZoomCase{-4.0, 0.01}, cZoomCase{0.02, 0.02},
                              cZoomCase{3.5, 3.5}}) {
        cOutOfPegs::cValue value;
        value.SetZoom(c.given);
        EXPECT_EQ(value.GetZoom(), c.kept) << c.given;
    }
}

TEST(OutOfPegsStore, OnlyTheIdentityLeavesTheDrawingInPlace) {
    cOutOfPegs::cValue value;
    EXPECT_FALSE(value.IsDisplaced());
    value.zoom = 1.0000001;
    EXPECT_TRUE(value.IsDisplaced());
    value = cOutOfPegs::cValue();
    value.SetPosition(0.0, -0.5);
    EXPECT_TRUE(value.IsDisplaced());
    value = cOutOfPegs::cValue();
    value.SetAngle(0.1);
    EXPECT_TRUE(value.IsDisplaced());
}

TEST(OutOfPegsStore, PegsBarStartsFlatCircularFlatAtTheTop) {
    const cOutOfPegs store;
    EXPECT_EQ(store.GetPegsBarType(), 2);
    EXPECT_EQ(store.GetPegsBarPosition(), 0);
}

} // namespace
