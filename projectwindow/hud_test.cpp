#include "projectwindow/hud.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <numbers>

#include "image/draw_on_image.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
// Half-transparent blue, premultiplied.
constexpr uint32_t kHalfBlue = 0x80000080;

bool Same(const cRGBAPixel& a, const cRGBAPixel& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

int32_t CountSet(const cRGBABlock& image) {
    int32_t count = 0;
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x)
            count += Same(image.At(x, y), cRGBAPixel{0, 0, 0, 0}) ? 0 : 1;
    return count;
}

TEST(HudTest, TheOverlayIsComposedOverTheBaseOnlyInThePendingRectangle) {
    cHud hud(40, 30);
    ASSERT_TRUE(hud.IsUsable());
    // At first everything is pending and the overlay is empty.
    int32_t rect[4];
    ASSERT_TRUE(hud.GetDirtyRect(rect));
    EXPECT_EQ(rect[2], 40);
    EXPECT_EQ(rect[3], 30);
    EXPECT_TRUE(hud.IsOverlayEmpty());
    const uint32_t red = kRed;
    hud.GetCanvasImage()->Fill(&red);
    hud.Flush();
    EXPECT_FALSE(hud.IsDirty());
    EXPECT_TRUE(Same(hud.ScreenImage()->At(39, 29), ArgbPixel(kRed)));

    // A translucent line on row 5 from column 2 to 30.
    hud.DrawLine(cPoint2D(2.5, 5.5), cPoint2D(30.5, 5.5), cHudStyle(kHalfBlue));
    EXPECT_FALSE(hud.IsOverlayEmpty());
    ASSERT_TRUE(hud.GetDirtyRect(rect));
    EXPECT_EQ(rect[0], 2);
    EXPECT_EQ(rect[1], 5);
    EXPECT_EQ(rect[2], 29);
    EXPECT_EQ(rect[3], 1);
    hud.Flush();
    const cRGBABlock& screen = *hud.ScreenImage();
    // overlay + base x (255 - alpha) / 256, truncated: red and alpha 255 x 127 / 256 = 126.
    const cRGBAPixel composed{0x80, 0, 126, 0x80 + 126};
    EXPECT_TRUE(Same(screen.At(2, 5), composed));
    EXPECT_TRUE(Same(screen.At(30, 5), composed));
    EXPECT_TRUE(Same(screen.At(1, 5), ArgbPixel(kRed)));
    EXPECT_TRUE(Same(screen.At(31, 5), ArgbPixel(kRed)));
    // The colour asked at a view pixel rounds where the composition truncates: they differ by one at most.
    const cRGBAPixel asked = hud.GetPixel(10, 5);
    EXPECT_LE(std::abs(int32_t(asked.r) - composed.r), 1);
    EXPECT_EQ(asked.b, composed.b);

    // Row 20 of the base changes without being marked; only row 5 is pending.
    for (int32_t x = 0; x < 40; ++x)
        hud.Base().At(x, 20) = ArgbPixel(kGreen);
    hud.MarkDirty(0, 5, 39, 5);
    hud.Flush();
    EXPECT_TRUE(Same(screen.At(10, 20), ArgbPixel(kRed))) << "a row outside the pending rectangle was composed";
    EXPECT_TRUE(Same(screen.At(2, 5), composed));

    // Once marked, the changed row is composed too.
    hud.MarkDirty(0, 20, 39, 20);
    hud.Flush();
    EXPECT_TRUE(Same(screen.At(10, 20), ArgbPixel(kGreen)));
}

// While the overlay is empty the base is shown as it is; the first flush with an overlay again shows every change
// the base took meanwhile, also outside the overlay's own rectangle.
TEST(HudTest, ChangesMadeWhileTheOverlayWasEmptyReachTheComposedPicture) {
    cHud hud(40, 30);
    const uint32_t red = kRed;
    hud.GetCanvasImage()->Fill(&red);
    hud.DrawLine(cPoint2D(0.5, 1.5), cPoint2D(39.5, 1.5), cHudStyle(kHalfBlue));
    hud.Flush();
    hud.Clear();
    hud.Flush();
    ASSERT_TRUE(hud.IsOverlayEmpty());
    EXPECT_TRUE(Same(hud.ScreenImage()->At(5, 1), ArgbPixel(kRed)));
    // Painting with an empty overlay: marked rectangles show at once.
    for (int32_t y = 10; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            hud.Base().At(x, y) = ArgbPixel(kGreen);
    hud.MarkDirty(0, 10, 39, 29);
    hud.Flush();
    EXPECT_TRUE(Same(hud.ScreenImage()->At(20, 25), ArgbPixel(kGreen)));
    // A small outline appears on row 3: the painted rows stay green in the composed picture.
    hud.DrawLine(cPoint2D(2.5, 3.5), cPoint2D(6.5, 3.5), cHudStyle(kHalfBlue));
    hud.Flush();
    const cRGBABlock& screen = *hud.ScreenImage();
    EXPECT_TRUE(Same(screen.At(20, 25), ArgbPixel(kGreen)));
    EXPECT_TRUE(Same(screen.At(5, 1), ArgbPixel(kRed)));
    EXPECT_TRUE(Same(screen.At(3, 3), cRGBAPixel{0x80, 0, 126, 0x80 + 126}));
}

TEST(HudTest, SegmentsAreClippedToTheViewAndComposedByTheirAlpha) {
    cHud hud(50, 20);
    // A grid-length segment across the view lights exactly the view's width.
    hud.DrawLine(cPoint2D(-100000, 7.5), cPoint2D(100000, 7.5), cHudStyle(kGreen));
    EXPECT_EQ(CountSet(hud.OverlayImage()), 50);
    // A segment wholly outside draws nothing and leaves the rest as it is.
    hud.DrawLine(cPoint2D(-10, -5), cPoint2D(60, -1), cHudStyle(kRed));
    hud.DrawLine(cPoint2D(-10, 2), cPoint2D(-1, 19), cHudStyle(kRed));
    EXPECT_EQ(CountSet(hud.OverlayImage()), 50);
    // A diagonal entering at the top and leaving at the right is cut at both.
    hud.DrawLine(cPoint2D(30, -10), cPoint2D(80, 40), cHudStyle(kRed));
    EXPECT_TRUE(Same(hud.OverlayImage().At(40, 0), ArgbPixel(kRed)));
    EXPECT_TRUE(Same(hud.OverlayImage().At(49, 9), ArgbPixel(kRed)));

    // Translucent over translucent: channel = colour + pixel x (255 - alpha) / 255, rounded.
    hud.DrawLine(cPoint2D(0, 12), cPoint2D(0, 12), cHudStyle(kHalfBlue));
    hud.DrawLine(cPoint2D(0, 12), cPoint2D(0, 12), cHudStyle(kHalfBlue));
    const cRGBAPixel twice = hud.OverlayImage().At(0, 12);
    EXPECT_EQ(twice.b, 0x80 + 64); // 128 x 127 / 255 = 63.75
    EXPECT_EQ(twice.a, 0x80 + 64);
    // Colour 0 leaves the pixel unchanged; an opaque colour overwrites it.
    hud.DrawLine(cPoint2D(0, 12), cPoint2D(0, 12), cHudStyle(0));
    EXPECT_TRUE(Same(hud.OverlayImage().At(0, 12), twice));
    hud.DrawLine(cPoint2D(0, 12), cPoint2D(0, 12), cHudStyle(kRed));
    EXPECT_TRUE(Same(hud.OverlayImage().At(0, 12), ArgbPixel(kRed)));
}

TEST(HudTest, ClearEmptiesTheOverlayAndASecondClearMarksNothing) {
    cHud hud(16, 16);
    hud.Flush();
    hud.Clear();
    EXPECT_FALSE(hud.IsDirty());
    hud.DrawLine(cPoint2D(1, 1), cPoint2D(3, 1), cHudStyle(kRed));
    hud.Flush();
    hud.Clear();
    EXPECT_TRUE(hud.IsOverlayEmpty());
    EXPECT_EQ(CountSet(hud.OverlayImage()), 0);
    int32_t rect[4];
    ASSERT_TRUE(hud.GetDirtyRect(rect));
    EXPECT_EQ(rect[2], 16);
    EXPECT_EQ(rect[3], 16);
    hud.Flush();
    hud.Clear();
    EXPECT_FALSE(hud.IsDirty());
}

TEST(HudTest, WarpImageMapsTheImageCornersOntoTheQuadrilateral) {
    // A 4 x 4 image of four 2 x 2 quarters.
    const cRGBAPixel quarter[4] = {ArgbPixel(0xffff0000), ArgbPixel(0xff00ff00), ArgbPixel(0xff0000ff),
                                   ArgbPixel(0xffffff00)}; // top-left, top-right, bottom-right, bottom-left
    cRGBABlock image(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            image.At(x, y) = quarter[y < 2 ? (x < 2 ? 0 : 1) : (x < 2 ? 3 : 2)];
    const cRGBAPixel grey = ArgbPixel(0xff808080);

    struct cCase {
        const char* name;
        cPoint2D corners[4];
        int32_t shown[4]; // the quarters near the view's quadrants, clockwise from the top left
    };
    const cCase cases[] = {
        {"upright", {{10, 10}, {50, 10}, {50, 50}, {10, 50}}, {0, 1, 2, 3}},
        {"quarter turn clockwise", {{50, 10}, {50, 50}, {10, 50}, {10, 10}}, {3, 0, 1, 2}},
        {"mirrored", {{50, 10}, {10, 10}, {10, 50}, {50, 50}}, {1, 0, 3, 2}},
    };
    for (const cCase& c : cases) {
        cHud hud(60, 60);
        const uint32_t g = 0xff808080;
        hud.GetCanvasImage()->Fill(&g);
        hud.Flush();
        hud.WarpImage(image, c.corners, false, 0);
        const cRGBABlock& base = hud.BaseImage();
        // The view's quadrants around the quadrilateral's centre, clockwise from the top left.
        const int32_t probes[4][2] = {{15, 15}, {45, 15}, {45, 45}, {15, 45}};
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_TRUE(Same(base.At(probes[i][0], probes[i][1]), quarter[c.shown[i]])) << c.name << " probe " << i;
        EXPECT_TRUE(Same(base.At(5, 5), grey)) << c.name;
        EXPECT_TRUE(Same(base.At(55, 30), grey)) << c.name;
        int32_t rect[4];
        ASSERT_TRUE(hud.GetDirtyRect(rect)) << c.name;
        EXPECT_EQ(rect[0], 10) << c.name;
        EXPECT_EQ(rect[1], 10) << c.name;
        EXPECT_EQ(rect[2], 41) << c.name;
    }

    // With a source quadrilateral only that part of the image is drawn: the top-left quarter over the whole area.
    cHud hud(60, 60);
    const cPoint2D source[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const cPoint2D corners[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
    hud.WarpImage(image, source, corners, false, 0);
    for (const auto& probe : {std::pair{12, 12}, std::pair{48, 12}, std::pair{48, 48}, std::pair{12, 48}})
        EXPECT_TRUE(Same(hud.BaseImage().At(probe.first, probe.second), quarter[0]));
}

TEST(HudTest, HandlesShapesAndQueriesFollowTheirTables) {
    const auto overlayOf = [](int32_t kind, int32_t size) {
        auto* hud = new cHud(40, 40);
        hud->DrawHandleAt(cPoint2D(20.5, 20.5), kind, cHudStyle(kRed), size);
        return hud;
    };
    // An unknown type draws the square of type 0.
    cHud* square = overlayOf(cHud::kHandleSquare, 0);
    cHud* unknown = overlayOf(9, 0);
    int32_t differing = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            differing += Same(square->OverlayImage().At(x, y), unknown->OverlayImage().At(x, y)) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    // Half size 4 around (20, 20), with the shadow one pixel down and right in half the colour.
    EXPECT_TRUE(Same(square->OverlayImage().At(16, 20), ArgbPixel(kRed)));
    EXPECT_TRUE(Same(square->OverlayImage().At(25, 21), ArgbPixel(0xff7f0000)));
    delete square;
    delete unknown;
    // The circle: radius 6 with a size, 3 without.
    for (const auto& [size, radius] : {std::pair{1, 6}, std::pair{0, 3}}) {
        cHud* circle = overlayOf(cHud::kHandleCircle, size);
        EXPECT_TRUE(Same(circle->OverlayImage().At(20 + radius, 20), ArgbPixel(kRed))) << radius;
        EXPECT_TRUE(Same(circle->OverlayImage().At(20 + radius + 1, 20), cRGBAPixel{0, 0, 0, 0})) << radius;
        EXPECT_TRUE(Same(circle->OverlayImage().At(20, 20 - radius), ArgbPixel(kRed))) << radius;
        delete circle;
    }

    cHud hud(30, 20);
    hud.Flush();
    // Both radii 0, a grid finer than a tenth: nothing.
    hud.DrawEllipse(cPoint2D(10, 10), 0, 0, 0, cHudStyle(kRed), 0);
    hud.DrawGrid(cPoint2D(0, 0), 0.05, 10, cHudStyle(kRed));
    EXPECT_TRUE(hud.IsOverlayEmpty());
    EXPECT_FALSE(hud.IsDirty());
    // Outside the view the colour asked is opaque red; on an empty overlay it is the base pixel.
    EXPECT_TRUE(Same(hud.GetPixel(-1, 0), cRGBAPixel{0, 0, 255, 255}));
    EXPECT_TRUE(Same(hud.GetPixel(30, 0), cRGBAPixel{0, 0, 255, 255}));
    hud.Base().At(3, 4) = ArgbPixel(kGreen);
    EXPECT_TRUE(Same(hud.GetPixel(3, 4), ArgbPixel(kGreen)));
    // A flat ellipse of radii 0 and 8 is a vertical segment twice 8 long.
    hud.DrawEllipse(cPoint2D(15.5, 10.5), 0, 8, 0, cHudStyle(kRed), 0);
    int32_t rect[4];
    ASSERT_TRUE(hud.GetDirtyRect(rect));
    EXPECT_EQ(rect[0], 15);
    EXPECT_EQ(rect[2], 1);
    EXPECT_EQ(rect[1], 2);
    EXPECT_EQ(rect[3], 17);
}

TEST(HudTest, TextPlacementBitsPutTheLabelBesideThePoint) {
    const int32_t w = GetTextWidth(cWString(u"Wg"));
    // Placement 5 (above, ending left): its line 12 pixels above the point, ending 3 pixels left of it. Placement 10
    // (below, starting right): 4 pixels below, starting 3 pixels right. Neither: 10 above, centred.
    struct cCase {
        uint32_t placement;
        int32_t left;
        int32_t line;
    };
    const cCase cases[] = {{5, 100 - (w + 3), 48}, {10, 103, 64}, {0, 100 - w / 2, 50}};
    for (const cCase& c : cases) {
        cHud hud(200, 120);
        hud.Flush();
        hud.DrawText(cPoint2D(100, 60), "Wg", c.placement, cHudStyle(kRed));
        int32_t rect[4];
        ASSERT_TRUE(hud.GetDirtyRect(rect)) << c.placement;
        EXPECT_EQ(rect[0], c.left) << c.placement;
        EXPECT_EQ(rect[1], c.line - 10) << c.placement;
        EXPECT_EQ(rect[2], w + 1) << c.placement;
        EXPECT_FALSE(hud.IsOverlayEmpty());
    }
}

TEST(HudTest, TheRequesterEffectDimsBaseAndOverlayAndItsRemovalPutsThemBack) {
    cHud hud(20, 10);
    const uint32_t white = 0xffffffff;
    hud.GetCanvasImage()->Fill(&white);
    hud.DrawLine(cPoint2D(0, 5), cPoint2D(19, 5), cHudStyle(kGreen));
    hud.Flush();
    hud.ApplyRequesterEffect(true);
    EXPECT_TRUE(hud.IsDirty());
    EXPECT_FALSE(Same(hud.BaseImage().At(3, 3), ArgbPixel(white)));
    EXPECT_FALSE(Same(hud.OverlayImage().At(3, 5), ArgbPixel(kGreen)));
    hud.Flush();
    hud.RemoveRequesterEffect(true);
    EXPECT_TRUE(hud.IsDirty());
    EXPECT_TRUE(Same(hud.BaseImage().At(3, 3), ArgbPixel(white)));
    EXPECT_TRUE(Same(hud.OverlayImage().At(3, 5), ArgbPixel(kGreen)));
}

TEST(HudTest, CanvasPointsMapThroughTheViewTransforms) {
    cHud hud(100, 80);
    // Zoom 2, turned a quarter: canvas x runs down the view, canvas y to the left.
    cMatrix3 toScreen;
    toScreen.Set(0, -2, 70, 2, 0, 10, 0, 0, 1);
    cMatrix3 toCanvas;
    toCanvas.Set(0, 0.5, -5, -0.5, 0, 35, 0, 0, 1);
    cMatrix3 direction;
    direction.Set(0, -1, 0, 1, 0, 0, 0, 0, 1);
    cMatrix3 back;
    back.Set(0, 1, 0, -1, 0, 0, 0, 0, 1);
    hud.SetTransforms(toScreen, toCanvas, direction, back);
    const cPoint2D p = hud.CanvasToScreen(cPoint2D(3, 4));
    EXPECT_EQ(p, cPoint2D(62, 16));
    EXPECT_EQ(hud.ScreenToCanvas(p), cPoint2D(3, 4));
    EXPECT_EQ(hud.ScreenDelta(cPoint2D(0, 0), cPoint2D(1, 0)), cPoint2D(0, 2));
    // A handle moved by a view-pixel offset follows the view's orientation, not its zoom.
    hud.DrawHandle(cPoint2D(3, 4), cPoint2D(5, 0), cHud::kHandlePlus, kRed, 0);
    EXPECT_TRUE(Same(hud.OverlayImage().At(62, 21), ArgbPixel(kRed)));
}

} // namespace

namespace {

// A curve far larger than the view is stepped only where it can be seen: at a radius of 10^12 the whole curve would
// take a segment per pixel of radius, hours of work, for the few hundred segments that cross the view.
TEST(HudTest, ACurveFarLargerThanTheViewIsDrawnWhereItCrossesTheView) {
    constexpr double kHuge = 1e12;
    struct cCase {
        const char* name;
        bool arc;
        cPoint2D centre;
        double rx, ry, rotation;
        uint8_t screenUnits;
        bool zoomed;
        // A view pixel the curve crosses, or -1 when it stays outside the view.
        int32_t x, y;
    };
    const cCase cases[] = {
        // Its leftmost point at column 15, its left side a vertical line there.
        {"circle, view units", false, {kHuge + 15.5, 30}, kHuge, kHuge, 0, 1, false, 15, 7},
        {"circle, canvas units", false, {kHuge + 15.5, 30}, kHuge, kHuge, 0, 0, false, 15, 50},
        // Canvas x doubled: the leftmost point 15.5 lands on column 31.
        {"circle, zoomed canvas", false, {kHuge + 15.5, 30}, kHuge, kHuge, 0, 0, true, 31, 20},
        // Turned a quarter, its long axis across: its lowest point on row 40.
        {"ellipse turned", false, {30.5, 40.5 - kHuge / 2}, kHuge / 2, kHuge, std::numbers::pi / 2, 1, false, 12, 40},
        {"arc over the view", true, {kHuge + 15.5, 30}, kHuge, kHuge, 0, 1, false, 15, 60},
        {"circle around the view", false, {50, 40}, kHuge, kHuge, 0, 1, false, -1, -1},
        {"circle far from the view", false, {3 * kHuge, 40}, kHuge, kHuge, 0, 0, false, -1, -1},
        {"beyond double precision", false, {50, 40}, 1e300, 1e300, 0, 1, false, -1, -1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cHud hud(100, 80);
        if (c.zoomed) {
            cMatrix3 toScreen;
            toScreen.Set(2, 0, 0, 0, 1, 0, 0, 0, 1);
            cMatrix3 toCanvas;
            toCanvas.Set(0.5, 0, 0, 0, 1, 0, 0, 0, 1);
            hud.SetTransforms(toScreen, toCanvas, toScreen, toCanvas);
        }
        const auto start = std::chrono::steady_clock::now();
        if (c.arc)
            hud.DrawArc(c.centre, c.rx, c.ry, c.rotation, std::numbers::pi / 2, 3 * std::numbers::pi / 2,
                        cHudStyle(kRed), c.screenUnits);
        else
            hud.DrawEllipse(c.centre, c.rx, c.ry, c.rotation, cHudStyle(kRed), c.screenUnits);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        if (c.x < 0) {
            EXPECT_EQ(CountSet(hud.OverlayImage()), 0);
            continue;
        }
        EXPECT_TRUE(Same(hud.OverlayImage().At(c.x, c.y), ArgbPixel(kRed)));
        // The visible part is one line across the view, unbroken.
        EXPECT_GE(CountSet(hud.OverlayImage()), c.zoomed || c.arc || c.rotation == 0 ? 80 : 100);
    }
}

} // namespace
