#include "panels/colour/color_panel_chromatic_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/color_space.h"
#include "panels/colour/internal/pixel_test_support.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A wheel laid out on an area of the given size, at hue, saturation and value.
struct cWheelFixture {
    cColorPanelChromaticWheel wheel;
    cWheelFixture(int32_t width, int32_t height, double h = 0, double s = 0, double v = 0) {
        wheel.MakeImages(width, height);
        wheel.mHue = h;
        wheel.mSaturation = s;
        wheel.mValue = v;
        wheel.UpdateTriangleVertices();
    }
};

TEST(ChromaticWheelGeometry, TheWheelIsCentredInTheAreaWithItsThreeRadii) {
    struct cCase {
        int32_t width, height;
        int32_t offsetX, offsetY, centre, r0, r1, r2;
    };
    const cCase cases[] = {
        {300, 200, 50, 0, 99, 98, 85, 72},
        {200, 300, 0, 50, 99, 98, 85, 72},
        {382, 378, 2, 0, 188, 187, 162, 137},
        {10, 10, 0, 0, 4, 3, 3, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        cColorPanelChromaticWheel wheel;
        wheel.MakeImages(c.width, c.height);
        ASSERT_NE(wheel.mWheelImage, nullptr);
        EXPECT_EQ(wheel.mWheelImage->mWidth, std::min(c.width, c.height));
        EXPECT_EQ(wheel.mAreaImage->mWidth, c.width);
        EXPECT_EQ(wheel.mAreaImage->mHeight, c.height);
        EXPECT_EQ(wheel.mOffsetX, c.offsetX);
        EXPECT_EQ(wheel.mOffsetY, c.offsetY);
        EXPECT_EQ(wheel.mCentreX, c.centre);
        EXPECT_EQ(wheel.mCentreY, c.centre);
        EXPECT_EQ(wheel.mOuterRadius, c.r0);
        EXPECT_EQ(wheel.mMiddleRadius, c.r1);
        EXPECT_EQ(wheel.mInnerRadius, c.r2);
    }
}

TEST(ChromaticWheelGeometry, HueGrowsCounterClockwiseFromTheTop) {
    cWheelFixture f(300, 200);
    struct cCase {
        double x, y, hue;
    };
    const cCase cases[] = {
        {99, 10, 0.0},
        {10, 99, 0.25},
        {99, 190, 0.5},
        {190, 99, 0.75},
        {40, 40, 0.125},
        // The centre has angle 0, a quarter turn clockwise of the top.
        {99, 99, 0.75},
    };
    for (const cCase& c : cases)
        EXPECT_NEAR(f.wheel.HueFromPoint({c.x, c.y}), c.hue, 1e-12) << c.x << ", " << c.y;

    // Point -> hue -> point on the same radius.
    for (double angle = 0; angle < 2 * kPi; angle += 0.37) {
        const cPoint2D p(99 + 80 * std::cos(angle), 99 - 80 * std::sin(angle));
        const double h = f.wheel.HueFromPoint(p);
        EXPECT_GE(h, 0.0);
        EXPECT_LT(h, 1.0);
        EXPECT_LT(f.wheel.PointAtHue(h, 80).Distance(p), 1e-9) << angle;
    }
}

TEST(ChromaticWheelGeometry, TheTriangleTurnsWithTheHue) {
    cWheelFixture f(300, 200, 0.25);
    // Hue a quarter turn: the hue vertex points left, black follows counter-clockwise (down-right), then white.
    EXPECT_NEAR(f.wheel.mHueVertex.x, 99 - 72, 1e-9);
    EXPECT_NEAR(f.wheel.mHueVertex.y, 99, 1e-9);
    EXPECT_NEAR(f.wheel.HueFromPoint(f.wheel.mBlackVertex), 0.25 + 1.0 / 3, 1e-9);
    EXPECT_NEAR(f.wheel.HueFromPoint(f.wheel.mWhiteVertex), 0.25 + 2.0 / 3, 1e-9);
}

TEST(ChromaticWheelGeometry, PointToSaturationValueAndBackWithinOneStep) {
    for (double hue : {0.0, 0.1, 0.37, 0.5, 0.81}) {
        cWheelFixture f(300, 200, hue);
        int32_t inside = 0;
        for (int32_t y = 0; y < 200; y += 3) {
            for (int32_t x = 0; x < 200; x += 3) {
                const cPoint2D p(x, y);
                double s = 0.5;
                double v = 0.5;
                f.wheel.SatValFromPoint(p, &s, &v);
                ASSERT_GE(s, 0.0);
                ASSERT_LE(s, 1.0);
                ASSERT_GE(v, 0.0);
                ASSERT_LE(v, 1.0);
                // Points inside the triangle come back to themselves.
                const cPoint2D h = f.wheel.mHueVertex, w = f.wheel.mWhiteVertex, b = f.wheel.mBlackVertex;
                auto cross = [](cPoint2D a, cPoint2D c) { return a.x * c.y - c.x * a.y; };
                const double c0 = cross(b - h, p - h), c1 = cross(w - b, p - b), c2 = cross(h - w, p - w);
                if ((c0 > 0 && c1 > 0 && c2 > 0) || (c0 < 0 && c1 < 0 && c2 < 0)) {
                    ++inside;
                    EXPECT_LT(f.wheel.PointFromSatVal(s, v).Distance(p), 1.0) << x << ", " << y;
                }
            }
        }
        EXPECT_GT(inside, 100);
    }

    // Saturation and value -> point -> saturation and value.
    cWheelFixture f(300, 200, 0.6);
    for (double s : {0.05, 0.3, 0.5, 0.95}) {
        for (double v : {0.05, 0.4, 0.99}) {
            double rs = 0, rv = 0;
            f.wheel.SatValFromPoint(f.wheel.PointFromSatVal(s, v), &rs, &rv);
            EXPECT_NEAR(rs, s, 1e-9);
            EXPECT_NEAR(rv, v, 1e-9);
        }
    }
}

TEST(ChromaticWheelGeometry, PointsOutsideTheTriangleAreTakenOntoItsBorder) {
    cWheelFixture f(300, 200, 0.0);
    const cPoint2D h = f.wheel.mHueVertex, w = f.wheel.mWhiteVertex, b = f.wheel.mBlackVertex;
    const cPoint2D centre(99, 99);
    struct cCase {
        const char* name;
        cPoint2D p;
        double s, v; // -1: unchanged from 0.5
    };
    const cCase cases[] = {
        {"past the white corner", w + (w - centre) * 0.2, 0, 1},
        {"past the hue corner", h + (h - centre) * 0.2, 1, 1},
        {"past the black corner", b + (b - centre) * 0.2, -1, 0},
        {"the black corner itself", b, -1, 0},
        {"beyond the white-hue edge's middle", (w + h) * 0.5 + ((w + h) * 0.5 - centre) * 0.5, 0.5, 1},
        {"beyond the black-hue edge's middle", (b + h) * 0.5 + ((b + h) * 0.5 - centre) * 0.5, 1, 0.5},
        {"beyond the black-white edge's middle", (b + w) * 0.5 + ((b + w) * 0.5 - centre) * 0.5, 0, 0.5},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        double s = 0.5, v = 0.5;
        f.wheel.SatValFromPoint(c.p, &s, &v);
        EXPECT_NEAR(s, c.s < 0 ? 0.5 : c.s, 1e-9);
        EXPECT_NEAR(v, c.v, 1e-9);
    }

    // A wheel too small for a triangle (all three corners on the centre) answers without dividing by zero.
    cWheelFixture tiny(3, 3, 0.3);
    EXPECT_EQ(tiny.wheel.mInnerRadius, 0);
    for (const cPoint2D& p : {cPoint2D(1, 1), cPoint2D(0, 2), cPoint2D(2, 1)}) {
        double s = 0.25, v = 0.75;
        tiny.wheel.SatValFromPoint(p, &s, &v);
        EXPECT_TRUE(std::isfinite(s) && std::isfinite(v));
        EXPECT_EQ(s, 0.25);
    }
}

TEST(ChromaticWheelGeometry, APressPicksTheRingTheTriangleOrAMarker) {
    cWheelFixture f(300, 200, 0.1, 0.5, 0.5);
    f.wheel.mModel.ChangeModel(1); // the opposite hue, 0.6
    // In the ring at hue 0.3: the hue follows at once.
    f.wheel.PressWheel(f.wheel.PointAtHue(0.3, 90));
    EXPECT_EQ(f.wheel.mDragMode, cColorPanelChromaticWheel::kDragHueRing);
    EXPECT_NEAR(f.wheel.mHue, 0.3, 1e-9);
    // Within a hundredth of a turn of the marker (now at 0.8): the marker is grabbed, the hue stays.
    f.wheel.mDragMode = 0;
    f.wheel.PressWheel(f.wheel.PointAtHue(0.805, 80));
    EXPECT_EQ(f.wheel.mDragMode, cColorPanelChromaticWheel::kDragMarker + 0);
    EXPECT_NEAR(f.wheel.mHue, 0.3, 1e-9);
    // In the triangle: saturation and value of the point.
    f.wheel.mDragMode = 0;
    f.wheel.PressWheel(f.wheel.PointFromSatVal(0.25, 0.75));
    EXPECT_EQ(f.wheel.mDragMode, cColorPanelChromaticWheel::kDragTriangle);
    EXPECT_NEAR(f.wheel.mSaturation, 0.25, 1e-9);
    EXPECT_NEAR(f.wheel.mValue, 0.75, 1e-9);
    // Outside the outer radius and the triangle, and between the triangle and the inner ring: nothing.
    for (const cPoint2D& p : {cPoint2D(1, 1), f.wheel.PointAtHue(0.3 + 1.0 / 6, 60)}) {
        f.wheel.mDragMode = 0;
        f.wheel.PressWheel(p);
        EXPECT_EQ(f.wheel.mDragMode, cColorPanelChromaticWheel::kDragNone);
        EXPECT_NEAR(f.wheel.mHue, 0.3, 1e-9);
        EXPECT_NEAR(f.wheel.mSaturation, 0.25, 1e-9);
    }
}

// Coverage sums of anti-aliased discs against their areas, whole pixels well inside and outside, and discs cut by
// the image's edges.
TEST(ChromaticWheelDrawing, DiscCoverageMatchesTheDiscArea) {
    struct cCase {
        double cx, cy, rho;
        double area; // expected covered area in pixels
    };
    const cCase cases[] = {
        {50, 50, 30, kPi * 900},   {50.5, 49.25, 12.7, kPi * 12.7 * 12.7},
        {50, 50, 2.5, kPi * 6.25}, {50.3, 50.6, 0.4, kPi * 0.16},
        {0, 50, 20, kPi * 200},    {100, 100, 40, kPi * 400},
    };
    const int32_t size = 100;
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << ", " << c.cy << " r " << c.rho);
        std::vector<uint8_t> mask(size * size);
        cColorPanelChromaticWheel::FillDiscMask(mask.data(), size, size, c.cx, c.cy, c.rho);
        double sum = 0;
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                const uint8_t k = mask[size_t(y * size + x)];
                sum += k / 255.0;
                const double d = std::hypot(x + 0.5 - c.cx, y + 0.5 - c.cy);
                if (d < c.rho - 1) {
                    EXPECT_EQ(k, 255) << x << ", " << y;
                }
                if (d > c.rho + 1) {
                    EXPECT_EQ(k, 0) << x << ", " << y;
                }
            }
        }
        // The sides are straight within each row (an inscribed polygon) and every byte is truncated: the loss is a
        // thin band along the circumference.
        EXPECT_LE(sum, c.area);
        EXPECT_GE(sum, c.area - 0.1 * 2 * kPi * c.rho);
    }
}

// Areas too small for rings or a triangle (radii 0 or below) draw what fits and nothing outside the images.
TEST(ChromaticWheelDrawing, TinyAreasDrawWithoutFault) {
    for (int32_t size : {1, 2, 3, 4, 15, 16}) {
        SCOPED_TRACE(size);
        cWheelFixture f(size, size + 3, 0.7, 0.5, 0.5);
        f.wheel.mModel.ChangeModel(4);
        f.wheel.DrawWheelPicture();
        f.wheel.PressWheel({0, 0});
        f.wheel.PressWheel({double(size / 2), double(size / 2)});
        EXPECT_TRUE(std::isfinite(f.wheel.mSaturation) && std::isfinite(f.wheel.mValue));
    }
}

TEST(ChromaticWheelDrawing, TheRingsTheTriangleAndTheMarkersAreDrawn) {
    cWheelFixture f(300, 200, 0.1, 0.5, 0.8);
    f.wheel.mModel.ChangeModel(1);
    f.wheel.DrawWheelPicture();
    const cRGBABlock& image = *f.wheel.mWheelImage;
    auto at = [&](const cPoint2D& p) { return image.Row(int32_t(p.y))[int32_t(p.x)]; };
    // Away from the markers: the outer ring at the wheel's saturation and value, the inner ring in the pure hue, the
    // thin circle between them dark, and nothing beyond the outer radius.
    for (double h : {0.3, 0.45, 0.9}) {
        SCOPED_TRACE(h);
        const cPoint2D outer = f.wheel.PointAtHue(h, 92);
        const cPoint2D inner = f.wheel.PointAtHue(h, 78);
        const cRGBAPixel o = at(outer);
        const cRGBAPixel expectedOuter =
            Opaque(f.wheel.HueFromPoint({std::floor(outer.x), std::floor(outer.y)}), 0.5, 0.8);
        EXPECT_EQ(o, expectedOuter);
        EXPECT_EQ(at(inner), Opaque(f.wheel.HueFromPoint({std::floor(inner.x), std::floor(inner.y)}), 1, 1));
        const cRGBAPixel gap = at(f.wheel.PointAtHue(h, 85.1));
        EXPECT_LT(int32_t(gap.r) + gap.g + gap.b, int32_t(o.r) + o.g + o.b);
    }
    EXPECT_EQ(at({1, 1}), (cRGBAPixel{0, 0, 0, 0}));
    // The triangle: opaque, near black at the black corner, near white at the white corner.
    const cPoint2D centre(99, 99);
    const cRGBAPixel nearBlack = at(f.wheel.mBlackVertex + (centre - f.wheel.mBlackVertex) * 0.1);
    const cRGBAPixel nearWhite = at(f.wheel.mWhiteVertex + (centre - f.wheel.mWhiteVertex) * 0.1);
    EXPECT_EQ(nearBlack.a, 255);
    EXPECT_LT(nearBlack.r, 40);
    EXPECT_GT(nearWhite.g, 215);
    // Inside, the triangle shows the colour of each point's saturation and value at the wheel's hue, opaque and
    // without seams.
    for (double s : {0.2, 0.5, 0.9}) {
        for (double v : {0.3, 0.6, 0.95}) {
            const cRGBAPixel p = at(f.wheel.PointFromSatVal(s, v));
            const cRGBAPixel e = Opaque(0.1, s, v);
            EXPECT_EQ(p.a, 255);
            EXPECT_NEAR(p.r, e.r, 3) << s << ", " << v;
            EXPECT_NEAR(p.g, e.g, 3) << s << ", " << v;
            EXPECT_NEAR(p.b, e.b, 3) << s << ", " << v;
        }
    }
    // The hue marker on the middle radius and the marker of the opposite hue have the colours of their hues.
    EXPECT_EQ(at(f.wheel.PointAtHue(0.1, f.wheel.mMiddleRadius)), Opaque(0.1, 0.5, 0.8));
    EXPECT_EQ(at(f.wheel.PointAtHue(0.6, f.wheel.mMiddleRadius)), Opaque(0.6, 0.5, 0.8));
    // The area image holds the wheel at its offset.
    EXPECT_EQ(f.wheel.mAreaImage->Row(99)[50 + 99], image.Row(99)[99]);
}

} // namespace
