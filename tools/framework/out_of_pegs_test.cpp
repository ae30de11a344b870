// The out-of-pegs store: placements by key with the identity for a key without one, the angle kept in -pi..pi, the
// scale kept above 0.01, and whether a placement moves its drawing at all; an image drawn through a placement; the
// pegs of each bar type and the bar drawn over the canvas.
#include "tools/framework/out_of_pegs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "image/rgba_block.h"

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
    ASSERT_EQ(store.GetPegs().size(), 3u);
    EXPECT_EQ(store.GetPegs()[0].kind, cPeg::kFlat);
    EXPECT_EQ(store.GetPegs()[1].kind, cPeg::kCircular);
    EXPECT_EQ(store.GetPegs()[2].x, 101.6);
}

uint32_t Argb(const cRGBABlock& image, int32_t x, int32_t y) {
    const cRGBAPixel p = image.Row(y)[x];
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

TEST(OutOfPegsStore, APlacementMovesTurnsAndScalesTheDrawing) {
    // A 100 x 80 image with one opaque pixel block at (20..29, 30..39).
    cRGBABlock source(100, 80);
    source.Clear();
    const cRGBAPixel ink = ArgbPixel(0xFF102030u);
    source.FillRect(20, 30, 29, 39, &ink);
    cRGBABlock destination(100, 80);
    const cRGBAPixel old = ArgbPixel(0xFFFFFFFFu);
    destination.FillRect(0, 0, 99, 79, &old);
    cOutOfPegPlacement shifted;
    shifted.SetPosition(10, -5);
    shifted.DrawMapped(source, destination, 1.0, 0);
    // Shifted 10 right and 5 up on a transparent background.
    EXPECT_EQ(Argb(destination, 30, 25), 0xFF102030u);
    EXPECT_EQ(Argb(destination, 39, 34), 0xFF102030u);
    EXPECT_EQ(Argb(destination, 29, 25), 0u);
    EXPECT_EQ(Argb(destination, 25, 35), 0u);
    EXPECT_EQ(Argb(destination, 90, 70), 0u);

    // The frame's corners: a quarter turn about the centre (50, 40) with the scale 2.
    cOutOfPegPlacement turned;
    turned.SetAngle(kHalfTurn / 2);
    turned.SetZoom(2);
    cPoint2D corners[4];
    turned.MapCorners(100, 80, 1.0, corners);
    EXPECT_NEAR(corners[0].x, 50 - 80, 1e-9);
    EXPECT_NEAR(corners[0].y, 40 + 100, 1e-9);
    EXPECT_NEAR(corners[2].x, 50 + 80, 1e-9);
    EXPECT_NEAR(corners[2].y, 40 - 100, 1e-9);
    // Composed over the destination, what lies outside the drawing keeps its pixels.
    destination.FillRect(0, 0, 99, 79, &old);
    shifted.ComposeMapped(source, destination, 1.0, 1, 0, 256);
    EXPECT_EQ(Argb(destination, 35, 30), 0xFF102030u);
    EXPECT_EQ(Argb(destination, 80, 60), 0xFFFFFFFFu);
}

TEST(OutOfPegsStore, EachBarTypeHasItsPegsAndTheBarIsDrawnAtItsEdge) {
    cOutOfPegs store;
    struct cCase {
        int32_t type;
        std::vector<int32_t> kinds;
        double sideX;
    };
    const cCase cases[] = {{0, {}, 0},
                           {1, {cPeg::kCircular, cPeg::kCircular, cPeg::kCircular}, 107.95},
                           {2, {cPeg::kFlat, cPeg::kCircular, cPeg::kFlat}, 101.6},
                           {3, {cPeg::kOblong, cPeg::kCircular, cPeg::kOblong}, 101.6},
                           {4, {cPeg::kFlat, cPeg::kCircular, cPeg::kFlat}, 88.9},
                           {5, {}, 0}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.type);
        store.SetPegsBarType(c.type);
        std::vector<int32_t> kinds;
        for (const cPeg& peg : store.GetPegs())
            kinds.push_back(peg.kind);
        EXPECT_EQ(kinds, c.kinds);
        if (!kinds.empty()) {
            EXPECT_EQ(store.GetPegs()[0].x, -c.sideX);
            EXPECT_EQ(store.GetPegs()[2].x, c.sideX);
        }
    }
    // No pegs: nothing drawn.
    cRGBABlock canvas(640, 480);
    canvas.Clear();
    store.SetPegsBarType(0);
    store.DrawPegsBar(canvas);
    int32_t inked = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            inked += canvas.Row(y)[x].a != 0 ? 1 : 0;
    EXPECT_EQ(inked, 0);

    // The 330 x 267 mm field fitted into 640 x 480: 480 / 267 pixels a millimetre (the height decides); the centre
    // peg, round and black, at the canvas's centre 12 mm below the top, or above the last row.
    const double s = std::floor(330.0 * 480 / 267) / 330.0;
    store.SetPegsBarType(2);
    for (const int32_t position : {0, 1}) {
        SCOPED_TRACE(position);
        store.SetPegsBarPosition(position);
        canvas.Clear();
        store.DrawPegsBar(canvas);
        const int32_t y = int32_t(position == 0 ? 12 * s : 479 - 12 * s);
        EXPECT_EQ(Argb(canvas, 320, y), 0xFF000000u);
        // The flat side pegs, 101.6 mm from the centre.
        EXPECT_EQ(Argb(canvas, int32_t(320 + 101.6 * s), y), 0xFF000000u);
        EXPECT_EQ(Argb(canvas, int32_t(320 - 101.6 * s), y), 0xFF000000u);
        // Between the pegs, and on the far edge, nothing.
        EXPECT_EQ(Argb(canvas, int32_t(320 + 50 * s), y), 0u);
        EXPECT_EQ(Argb(canvas, 320, position == 0 ? 470 : 9), 0u);
    }
    // A round peg of 6.096 mm at 1 pixel a millimetre is a 10 x 10 picture.
    cPeg round;
    round.width = round.height = 6.096;
    const cRGBABlock* picture = round.Render(1.0, 0xFF000000u);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 10);
    EXPECT_EQ(picture->Height(), 10);
}

} // namespace
