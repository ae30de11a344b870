/*
 * Checks the geometry of cProjectView through its public methods, with no window. Most tests take
 * a view from MakeView, apply a few changes, then map points between canvas and clip pixels and
 * compare where they land. Order matters in these set-ups, because zooming, turning and flipping
 * may move the centre, so a test that needs a known centre sets it last. The auto-fit flag is the
 * other state to watch: several operations clear it, and while it is on a rotation refits the
 * picture. The last test attaches a recording host and compares the refresh requests that each
 * kind of change produces.
 */
#include "document/view/project_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// NaN compares false with every number, so a refusal written as value <= 0 would let it through;
// the refusal tests need it beside the infinities.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The centre is half the canvas in integer division, so a 501 x 351 canvas gives (250, 175).
// SetCentre also switches auto-fit off, so the returned view has the flag cleared and a test that
// needs it on must set it again.
cProjectView MakeView(int32_t clipW, int32_t clipH, int32_t canvasW, int32_t canvasH) {
    cProjectView view;
    view.SetClipSize(clipW, clipH);
    view.SetCanvasSize(canvasW, canvasH);
    view.SetCentre(canvasW / 2, canvasH / 2);
    return view;
}

// Holds the least that any view must satisfy, even one fitted to an empty clip: positive finite
// scales, a finite centre, and transforms that undo each other. A zero scale would have no
// inverse, and the round trip of canvas point (3, 4) would then fail.
void ExpectFiniteInvertibleView(const cProjectView& view) {
    EXPECT_TRUE(std::isfinite(view.GetZoom()) && view.GetZoom() > 0) << view.GetZoom();
    EXPECT_TRUE(std::isfinite(view.GetZoomY()) && view.GetZoomY() > 0) << view.GetZoomY();
    EXPECT_TRUE(std::isfinite(view.GetCentre().x) && std::isfinite(view.GetCentre().y));
    const cViewPoint clip = view.CanvasToClipPoint(3, 4);
    const cViewPoint back = view.ClipToCanvas(clip.x, clip.y);
    EXPECT_NEAR(back.x, 3, 1e-6);
    EXPECT_NEAR(back.y, 4, 1e-6);
}

TEST(ProjectView, ZoomStepsInAndOut) {
    const double* steps = cProjectView::GetZoomSteps();
    // The closing 0 sits at index kZoomStepCount, one past the last real step, so the count leaves
    // it out and the loop below stops before it.
    EXPECT_EQ(steps[cProjectView::kZoomStepCount], 0);
    // Strictly increasing order, with no equal neighbours, is what gives "next step above" and
    // "next step below" a single answer.
    for (int32_t i = 1; i < cProjectView::kZoomStepCount; ++i)
        EXPECT_LT(steps[i - 1], steps[i]) << i;
    EXPECT_EQ(steps[0], 0.01);
    EXPECT_EQ(steps[cProjectView::kZoomStepCount - 1], 100);

    struct cCase {
        double zoom;
        double in;
        double out;
    };
    // The exact cases are the ends. Below the first step both directions give 0.01, so stepping
    // out from 0.005 actually enlarges; at 100 stepping in stays put while stepping out gives 50;
    // above the table, 150 is returned unchanged both ways. Between steps the neighbours are
    // taken, so 37 goes to 40 or 30.
    const cCase cases[] = {
        {100, 100, 50},       {150, 150, 150},      {0.01, 0.02, 0.01}, {0.015, 0.02, 0.01}, {0.02, 0.025, 0.01},
        {0.005, 0.01, 0.01},  {0.3, 1.0 / 3, 0.25}, {1, 1.5, 0.75},     {0.75, 1, 0.5},      {37, 40, 30},
        {1.0 / 3, 0.5, 0.25}, {0.37, 0.5, 1.0 / 3}, {20, 30, 18},       {99.9, 100, 50},
    };
    for (const cCase& c : cases) {
        // Compared without tolerance, so the step near 0.333 has to be the same double as 1.0 / 3.
        EXPECT_EQ(cProjectView::NextZoomStepIn(c.zoom), c.in) << c.zoom;
        EXPECT_EQ(cProjectView::NextZoomStepOut(c.zoom), c.out) << c.zoom;
    }
}

TEST(ProjectView, RightAngleRotationsMapPixelCentresExactly) {
    // Clip 40 x 30 at zoom 2 around canvas point (50, 40); the pixel centre (0.5, 0.5) lies (-39, -29) canvas pixels
    // from the clip centre before the turn.
    struct cCase {
        double rotation;
        double x;
        double y;
    };
    // With offset (-39, -29) from centre (50, 40), no turn gives (11, 11). A turn of 90 sends (dx,
    // dy) to (dy, -dx), which is (-29, 39) and so (21, 79); 180 negates both, giving (89, 69). The
    // second row covers angles outside 0 to 360, where 450 acts as 90 and -90 as 270, and 90.0005,
    // which is close enough to count as 90.
    const cCase cases[] = {
        {0, 11, 11},   {90, 21, 79}, {180, 89, 69},     {270, 79, 1},
        {450, 21, 79}, {-90, 79, 1}, {90.0005, 21, 79}, {-180, 89, 69},
    };
    for (const cCase& c : cases) {
        cProjectView view = MakeView(40, 30, 100, 80);
        view.SetZoom(2);
        view.SetCentre(50, 40);
        view.SetRotation(c.rotation);
        // The turn may move the centre while it holds its pivot. Setting the centre again keeps
        // rounding from that step out of the exact comparisons below.
        view.SetCentre(50, 40);
        const cViewPoint p = view.ClipToCanvas(0.5, 0.5);
        EXPECT_EQ(p.x, c.x) << c.rotation;
        EXPECT_EQ(p.y, c.y) << c.rotation;
        const cViewPoint back = view.CanvasToClipPoint(c.x, c.y);
        EXPECT_EQ(back.x, 0.5) << c.rotation;
        EXPECT_EQ(back.y, 0.5) << c.rotation;
    }
    // Just past the exact band the trigonometric matrix is used.
    cProjectView view = MakeView(40, 30, 100, 80);
    // m[0] carries the cosine of the angle. A computed cosine of 90 degrees would be tiny but not
    // 0, so an exact 0 shows that the right-angle case was taken; 0.01 degrees off must fall
    // outside it and 0.0005 off inside it.
    view.SetRotation(90.01);
    EXPECT_NE(view.ClipToCanvasMatrix().m[0], 0);
    view.SetRotation(90.0005);
    EXPECT_EQ(view.ClipToCanvasMatrix().m[0], 0);
}

// Goes through all combinations of 34 zoom steps, 5 rotations, 4 flip pairs and 2 aspects, 1360
// views with 6 points each. The 30 degree entry exercises the general matrix, the others the exact
// right-angle cases.
TEST(ProjectView, CanvasToClipToCanvasRoundTripsAtEveryZoomStepRotationAndFlip) {
    const double rotations[] = {0, 90, 180, 270, 30};
    const double flips[][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    const double aspects[] = {1, 0.9};
    const double points[][2] = {{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320.5, 240.5}, {17, 401}};
    const double* steps = cProjectView::GetZoomSteps();
    for (double aspect : aspects) {
        for (int32_t i = 0; i < cProjectView::kZoomStepCount; ++i) {
            for (double rotation : rotations) {
                for (const auto& flip : flips) {
                    cProjectView view = MakeView(1920, 1080, 640, 480);
                    view.SetClipAspect(aspect);
                    view.SetAspectDisplay(true);
                    ASSERT_EQ(view.SetZoom(steps[i]), 1);
                    view.SetRotation(rotation);
                    view.SetFlipX(flip[0]);
                    view.SetFlipY(flip[1]);
                    // Set after the zoom, rotation and flips, since those may move the centre. The
                    // fractional values keep the picture off whole pixels.
                    view.SetCentre(300.25, 250.75);
                    for (const auto& point : points) {
                        const cViewPoint clip = view.CanvasToClipPoint(point[0], point[1]);
                        const cViewPoint back = view.ClipToCanvas(clip.x, clip.y);
                        // The tolerance is half a canvas pixel, so a point that goes to the clip
                        // and back still belongs to the pixel it came from.
                        EXPECT_NEAR(back.x, point[0], 0.5) << steps[i] << " " << rotation << " " << flip[0];
                        EXPECT_NEAR(back.y, point[1], 0.5) << steps[i] << " " << rotation << " " << flip[1];
                    }
                    // The reduced copy's pixels are clip pixels divided by the reduction factor.
                    const cMatrix3 reduced = view.CanvasToClip(1.0 / 3);
                    // The matrix is applied by hand here: it is stored row by row, with the
                    // translations in m[2] and m[5]. Those must shrink by 3 as well, or the copy
                    // would be displaced.
                    const cViewPoint clip = view.CanvasToClipPoint(17, 401);
                    EXPECT_NEAR(reduced.m[0] * 17 + reduced.m[1] * 401 + reduced.m[2], clip.x / 3, 1e-6);
                    EXPECT_NEAR(reduced.m[3] * 17 + reduced.m[4] * 401 + reduced.m[5], clip.y / 3, 1e-6);
                }
            }
        }
    }
}

TEST(ProjectView, DirectionTransformsFollowTheViewWithoutScale) {
    cProjectView view = MakeView(200, 100, 300, 300);
    view.SetZoom(3);
    view.SetRotation(30);
    view.SetFlipX(-1);
    const cMatrix3 toCanvas = view.ClipToCanvasDirections();
    const cMatrix3 toClip = view.CanvasToClipDirections();
    // The difference of two mapped points cancels the translation, leaving the clip vector (5, 2)
    // turned, flipped and scaled. Dividing by the zoom of 3 removes the scale; this works for both
    // axes because the aspect is 1.
    const cViewPoint a = view.ClipToCanvas(10, 20), b = view.ClipToCanvas(15, 22);
    EXPECT_NEAR(toCanvas.m[0] * 5 + toCanvas.m[1] * 2, (b.x - a.x) / 3, 1e-9);
    EXPECT_NEAR(toCanvas.m[3] * 5 + toCanvas.m[4] * 2, (b.y - a.y) / 3, 1e-9);
    EXPECT_EQ(toCanvas.m[2], 0);
    // The two direction matrices must be inverses of each other, so their product is compared with
    // a default matrix, which stands for the identity.
    const cMatrix3 product = cMatrix3::Multiply(toClip, toCanvas);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_NEAR(product.m[i], cMatrix3().m[i], 1e-12) << i;
}

TEST(ProjectView, FitToCanvasAndAutoFit) {
    struct cCase {
        int32_t clipW, clipH, canvasW, canvasH;
        double rotation;
        double fit;     // FitToCanvas
        double autoFit; // AutoFit
    };
    // The fit leaves 18 pixels of the canvas free and takes the smaller ratio: 1920 x 1080 in 1600
    // x 900 gives min(1582 / 1920, 882 / 1080) = 882 / 1080. Turned by 90 the clip's sides swap,
    // hence 882 / 1920. AutoFit has the same result but stops at 1, so 782 / 100 becomes 1. The 40
    // x 40 canvas expects 30 / 100 and not 22 / 100, so the plain margin does not hold for so
    // small a canvas.
    const cCase cases[] = {
        {1920, 1080, 1600, 900, 0, 882.0 / 1080, 882.0 / 1080},
        {1920, 1080, 1600, 900, 90, 882.0 / 1920, 882.0 / 1920},
        {100, 50, 800, 600, 0, 782.0 / 100, 1},
        {100, 100, 40, 40, 0, 30.0 / 100, 30.0 / 100},
        {640, 480, 640, 480, 0, 462.0 / 480, 462.0 / 480},
        {300, 200, 400, 300, 180, 382.0 / 300, 1},
    };
    for (const cCase& c : cases) {
        cProjectView fit = MakeView(c.clipW, c.clipH, c.canvasW, c.canvasH);
        // A starting zoom unrelated to the expected one shows that the fit is computed afresh and
        // not scaled from the current view.
        fit.SetZoom(0.37);
        fit.SetRotation(c.rotation);
        // Switched on so that the check below can see FitToCanvas clear it.
        fit.SetAutoFit(true);
        fit.FitToCanvas();
        EXPECT_NEAR(fit.GetZoom(), c.fit, 1e-12) << c.clipW << "x" << c.clipH << " in " << c.canvasW;
        EXPECT_FALSE(fit.GetAutoFit());
        const cViewPoint middle = fit.ClipToCanvas(c.clipW / 2, c.clipH / 2);
        EXPECT_NEAR(middle.x, c.canvasW / 2, 1e-9);
        EXPECT_NEAR(middle.y, c.canvasH / 2, 1e-9);

        cProjectView autoFit = MakeView(c.clipW, c.clipH, c.canvasW, c.canvasH);
        autoFit.SetZoom(5);
        autoFit.SetRotation(c.rotation);
        autoFit.AutoFit();
        EXPECT_NEAR(autoFit.GetZoom(), c.autoFit, 1e-12) << c.clipW << "x" << c.clipH << " in " << c.canvasW;
        // MakeView and SetZoom left the flag off, and AutoFit must not turn it on; the lines below
        // check that it does not turn it off either.
        EXPECT_FALSE(autoFit.GetAutoFit()) << "auto-fit leaves the flag alone";
        autoFit.SetAutoFit(true);
        autoFit.AutoFit();
        EXPECT_TRUE(autoFit.GetAutoFit());
    }
}

// A side of length 0 would make a plain fit divide by zero or arrive at zoom 0. After each such
// operation the view must still be finite and invertible.
TEST(ProjectView, FitOfAnEmptyOrFlatClipOrCanvasGivesAValidView) {
    struct cCase {
        int32_t clipW, clipH, canvasW, canvasH;
    };
    const cCase cases[] = {{0, 0, 640, 480}, {0, 100, 640, 480}, {100, 0, 640, 480},
                           {100, 100, 0, 0}, {0, 0, 0, 0},       {100, 100, 0, 480}};
    for (const cCase& c : cases) {
        for (double rotation : {0.0, 30.0}) {
            cProjectView view = MakeView(c.clipW, c.clipH, c.canvasW, c.canvasH);
            view.SetRotation(rotation);
            view.FitToCanvas();
            ExpectFiniteInvertibleView(view);
            view.SetAutoFit(true);
            view.AutoFit();
            ExpectFiniteInvertibleView(view);
            // With auto-fit on, the turn refits too, so the degenerate sizes are also reached
            // through SetRotation.
            view.SetRotation(rotation + 45);
            ExpectFiniteInvertibleView(view);
            view.ResetView();
            ExpectFiniteInvertibleView(view);
        }
    }
}

TEST(ProjectView, ZoomAndAspectThatAreNotPositiveFiniteNumbersAreRefused) {
    const double bad[] = {0, -0.0, -1, kNaN, kInfinity, -kInfinity};
    // The state is built anew for each value, with zoom 2 and aspect 1.5 making a vertical zoom of
    // 3. Each refused call must leave all of it unchanged, so the checks come once, after the
    // whole series.
    for (double value : bad) {
        cProjectView view = MakeView(320, 240, 400, 300);
        view.SetClipAspect(1.5);
        view.SetZoom(2);
        view.SetCentre(170, 140);
        const double zoom = view.GetZoom(), zoomY = view.GetZoomY();
        EXPECT_FALSE(view.ZoomAtClipPoint(value, 10, 10)) << value;
        EXPECT_EQ(view.SetZoom(value), 0) << value;
        view.SetZoomKeepingCentre(value, false);
        EXPECT_FALSE(view.SetClipAspect(value)) << value;
        EXPECT_FALSE(view.SetZoomOnly(value)) << value;
        // Zero and negative numbers are valid centres and angles, so just NaN and the infinities
        // are expected to be refused here.
        if (!std::isfinite(value)) {
            EXPECT_FALSE(view.SetCentreOnly(value, 1)) << value;
            EXPECT_FALSE(view.SetCentreOnly(1, value)) << value;
            EXPECT_FALSE(view.SetRotationOnly(value)) << value;
        }
        EXPECT_EQ(view.GetRotation(), 0);
        EXPECT_EQ(view.GetZoom(), zoom);
        EXPECT_EQ(view.GetZoomY(), zoomY);
        EXPECT_EQ(view.GetAspectFactor(), 1.5);
        EXPECT_EQ(view.GetCentre().x, 170);
        EXPECT_EQ(view.GetCentre().y, 140);
        ExpectFiniteInvertibleView(view);
    }
    // A zoom whose vertical scale overflows with the aspect is refused as well, and so is an aspect that would
    // overflow the vertical scale.
    cProjectView view = MakeView(320, 240, 400, 300);
    view.SetClipAspect(2);
    // 1e308 is itself finite and positive, but times the aspect of 2 it exceeds the range of a
    // double. The vertical zoom therefore stays at 1 * 2 = 2.
    EXPECT_EQ(view.SetZoom(1e308), 0);
    EXPECT_EQ(view.GetZoomY(), 2);
    EXPECT_FALSE(view.SetZoomOnly(1e308));
    view.SetZoom(100);
    // The same overflow from the other side: 100 * 1e307 is too large, so the aspect remains 2 and
    // the vertical zoom 200.
    EXPECT_FALSE(view.SetClipAspect(1e307));
    EXPECT_EQ(view.GetZoomY(), 200);
}

// With keep-position on, the clip point under the canvas centre stays there, so the picture's
// centre has to move. With it off, the clip's own centre stays where it is and the picture turns
// over in place.
TEST(ProjectView, FlipsKeepTheClipPointUnderTheCanvasCentreOrTheClipCentre) {
    for (double rotation : {0.0, 30.0, 90.0, 180.0}) {
        for (bool keep : {true, false}) {
            for (int32_t axis = 0; axis < 2; ++axis) {
                cProjectView view = MakeView(400, 300, 500, 350);
                view.SetZoom(2);
                view.SetRotation(rotation);
                // Away from the canvas centre (250, 175), so that the two flip modes give
                // different results.
                view.SetCentre(180.5, 140.25);
                view.SetKeepPosition(keep);
                const cViewPoint underCentre = view.CanvasToClipPoint(250, 175);
                const cViewPoint clipCentre = view.ClipToCanvas(200, 150);
                if (axis == 0)
                    view.SetFlipX(-1);
                else
                    view.SetFlipY(-1);
                EXPECT_EQ(axis == 0 ? view.GetFlipX() : view.GetFlipY(), -1);
                if (keep) {
                    const cViewPoint now = view.CanvasToClipPoint(250, 175);
                    EXPECT_NEAR(now.x, underCentre.x, 1e-9) << rotation << " axis " << axis;
                    EXPECT_NEAR(now.y, underCentre.y, 1e-9) << rotation << " axis " << axis;
                } else {
                    const cViewPoint now = view.ClipToCanvas(200, 150);
                    EXPECT_NEAR(now.x, clipCentre.x, 1e-9);
                    EXPECT_NEAR(now.y, clipCentre.y, 1e-9);
                    // The picture is mirrored about the clip's centre.
                    const cViewPoint mirrored = view.CanvasToClipPoint(250, 175);
                    // A clip x of 100 under the canvas centre becomes 400 - 100 = 300. That this
                    // holds at 30 degrees as well means the flip acts along the clip's axes,
                    // before the rotation.
                    if (axis == 0)
                        EXPECT_NEAR(mirrored.x, 400 - underCentre.x, 1e-9);
                    else
                        EXPECT_NEAR(mirrored.y, 300 - underCentre.y, 1e-9);
                }
            }
        }
    }
    // Flips other than +1 and -1 are refused.
    cProjectView view = MakeView(400, 300, 500, 350);
    for (double bad : {0.0, 2.0, kNaN}) {
        view.SetFlipX(bad);
        view.SetFlipY(bad);
        EXPECT_EQ(view.GetFlipX(), 1);
        EXPECT_EQ(view.GetFlipY(), 1);
    }
}

TEST(ProjectView, ZoomingKeepsItsClipPointInPlace) {
    for (double rotation : {0.0, 30.0, 270.0}) {
        for (double flip : {1.0, -1.0}) {
            cProjectView view = MakeView(800, 600, 640, 480);
            view.SetClipAspect(1.25);
            view.SetRotation(rotation);
            view.SetFlipX(flip);
            view.SetCentre(301, 222);
            const cViewPoint before = view.ClipToCanvas(123, 456);
            ASSERT_TRUE(view.ZoomAtClipPoint(3, 123, 456));
            // The vertical zoom is the zoom times the aspect: 3 * 1.25 = 3.75, exact in binary.
            EXPECT_EQ(view.GetZoomY(), 3.75);
            const cViewPoint after = view.ClipToCanvas(123, 456);
            EXPECT_NEAR(after.x, before.x, 1e-9);
            EXPECT_NEAR(after.y, before.y, 1e-9);

            const cViewPoint middle = view.CanvasToClipPoint(320, 240);
            // Turning the flag on does not refit by itself, so the point measured just above is
            // still valid; SetZoom then has to clear the flag.
            view.SetAutoFit(true);
            EXPECT_EQ(view.SetZoom(0.25), 1);
            EXPECT_FALSE(view.GetAutoFit());
            const cViewPoint still = view.CanvasToClipPoint(320, 240);
            EXPECT_NEAR(still.x, middle.x, 1e-9);
            EXPECT_NEAR(still.y, middle.y, 1e-9);
        }
    }
}

TEST(ProjectView, RotationTurnsAboutThePivot) {
    cProjectView view = MakeView(400, 300, 501, 351);
    view.SetAutoFit(false);
    view.SetZoom(1.5);
    // The picture's centre is placed away from the pivot (250, 175), so the turn has to move it.
    // About the picture's own centre, the pivot check would fail.
    view.SetCentre(200, 160);
    const cViewPoint pivot = view.CanvasToClipPoint(250, 175);
    view.SetRotation(37);
    EXPECT_EQ(view.GetRotation(), 37);
    const cViewPoint after = view.ClipToCanvas(pivot.x, pivot.y);
    EXPECT_NEAR(after.x, 250, 1e-9);
    EXPECT_NEAR(after.y, 175, 1e-9);
    EXPECT_EQ(view.GetZoom(), 1.5);

    // On a canvas that runs off its monitor the pivot is the middle of the part on the monitor.
    view.SetMonitorRect(-100, 50, 301, 1000);
    const cViewPoint monitorPivot = view.CanvasToClipPoint(100, 200);
    view.SetRotation(-10);
    const cViewPoint moved = view.ClipToCanvas(monitorPivot.x, monitorPivot.y);
    EXPECT_NEAR(moved.x, 100, 1e-9);
    EXPECT_NEAR(moved.y, 200, 1e-9);

    // With auto-fit on, a rotation refits the turned clip.
    cProjectView fitted = MakeView(1920, 1080, 1600, 900);
    fitted.SetAutoFit(true);
    fitted.SetRotation(90);
    EXPECT_TRUE(fitted.GetAutoFit());
    EXPECT_NEAR(fitted.GetZoom(), 882.0 / 1920, 1e-12);
}

TEST(ProjectView, ScrollCentreAndZoomToRect) {
    cProjectView view = MakeView(400, 300, 200, 100);
    view.SetZoom(1);
    view.SetCentre(100, 50);
    // The picture scrolls until its box leaves the canvas on either side.
    EXPECT_EQ(view.GetScrollBarX().total, 200 + 800);
    EXPECT_EQ(view.GetScrollBarX().visible, 200);
    // That is 400 across and 300 down. The value runs against the centre: a larger scroll value
    // means a picture further left or up.
    EXPECT_EQ(view.GetScrollBarX().value, 200 + 400 - 100 - 100);
    EXPECT_EQ(view.GetScrollBarY().value, 100 + 300 - 50 - 50);

    // Scrolling to the current value changes nothing and leaves auto-fit on.
    view.SetAutoFit(true);
    view.ScrollX(view.GetScrollBarX().value);
    view.ScrollY(view.GetScrollBarY().value);
    EXPECT_TRUE(view.GetAutoFit());
    EXPECT_EQ(view.GetCentre().x, 100);

    // Direction 6 moves the bar right by 32, which takes the picture left, from 100 to 68.
    // Direction 7 is left and up together, so x returns to 100 and y goes from 50 to 82; 5, the
    // middle key, moves nothing.
    view.ScrollStep(6);
    EXPECT_EQ(view.GetCentre().x, 68);
    EXPECT_FALSE(view.GetAutoFit());
    view.ScrollStep(7);
    EXPECT_EQ(view.GetCentre().x, 100);
    EXPECT_EQ(view.GetCentre().y, 82);
    view.ScrollStep(5);
    EXPECT_EQ(view.GetCentre().y, 82);

    view.CentreOnClipPoint(50, 60);
    const cViewPoint p = view.ClipToCanvas(50, 60);
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 50, 1e-9);

    // A rectangle smaller than 8 clip pixels across does nothing; a larger one fills the canvas.
    view.ZoomToRect({10, 10}, {15, 15}, false);
    EXPECT_EQ(view.GetZoom(), 1);
    view.ZoomToRect({100, 100}, {150, 200}, false);
    EXPECT_NEAR(view.GetZoom(), 1.0, 1e-12); // min(200 / 50, 100 / 100)
    view.ZoomToRect({100, 100}, {200, 125}, false);
    EXPECT_NEAR(view.GetZoom(), 2.0, 1e-12); // min(200 / 100, 100 / 25)
    // Zooming out of a rectangle as wide as the canvas would give zoom 0: refused.
    view.ZoomToRect({100, 100}, {200, 125}, true);
    EXPECT_NEAR(view.GetZoom(), 2.0, 1e-12);
    // Clip point (125, 105) is the middle of the next rectangle, and zooming outward has to leave
    // it in place on the canvas.
    const cViewPoint middle = view.ClipToCanvas(125, 105);
    view.ZoomToRect({100, 100}, {150, 110}, true);
    EXPECT_NEAR(view.GetZoom(), 2.0 * 0.5, 1e-12); // min(1 - 1 / 2, 1 - 1 / 5) of the mapped rectangle
    const cViewPoint kept = view.ClipToCanvas(125, 105);
    EXPECT_NEAR(kept.x, middle.x, 1e-9);
    EXPECT_NEAR(kept.y, middle.y, 1e-9);
}

TEST(ProjectView, ResetsAndAspectDisplay) {
    cProjectView view = MakeView(400, 300, 500, 350);
    view.SetClipAspect(1.5);
    view.SetZoom(3);
    view.SetRotation(45);
    view.SetFlipX(-1);
    view.SetFlipY(-1);
    // Comes after the flips and the turn, as they may move the centre; the reset below must then
    // leave exactly (10, 20) and zoom 3 in place.
    view.SetCentre(10, 20);
    view.ResetRotationAndFlips();
    EXPECT_EQ(view.GetRotation(), 0);
    EXPECT_EQ(view.GetFlipX(), 1);
    EXPECT_EQ(view.GetFlipY(), 1);
    EXPECT_EQ(view.GetCentre().x, 10);
    EXPECT_EQ(view.GetZoom(), 3);

    // Hiding the aspect sets the factor to 1 and so the vertical zoom to 3, but the clip's ratio
    // is remembered: showing it again gives 3 * 1.5 = 4.5.
    view.SetAspectDisplay(false);
    EXPECT_EQ(view.GetAspectFactor(), 1);
    EXPECT_EQ(view.GetZoomY(), 3);
    view.SetAspectDisplay(true);
    EXPECT_EQ(view.GetZoomY(), 4.5);

    view.SetRotation(20);
    view.ResetView();
    EXPECT_EQ(view.GetZoom(), 1);
    // A reset leaves the pixel aspect alone, so the vertical zoom is 1 * 1.5 and not 1.
    EXPECT_EQ(view.GetZoomY(), 1.5);
    EXPECT_EQ(view.GetRotation(), 0);
    const cViewPoint middle = view.ClipToCanvas(200, 150);
    EXPECT_EQ(middle.x, 250);
    EXPECT_EQ(middle.y, 175);
}

// What the window is asked to do: a redraw that rebuilds the reduced copy ("R"), one that reuses it ("r"), scroll
// bars ("s"), title ("t"), auto-fit switched ("a0"/"a1").
class cRecordingHost : public cProjectViewHost {
public:
    void ScrollBarsChanged() override { Add("s"); }
    void UpdateTitle() override { Add("t"); }
    void Redraw(bool refreshReducedCopy) override { Add(refreshReducedCopy ? "R" : "r"); }
    void AutoFitChanged(bool on) override { Add(on ? "a1" : "a0"); }
    // Keeps the first occurrence of each request, so repeats inside one operation do not matter
    // but the order of first requests does. The search relies on no code being part of another;
    // "r" and "R" differ by case.
    void Add(const char* what) {
        if (calls.find(what) == std::string::npos)
            calls += what;
    }
    std::string calls;
};

TEST(ProjectView, ChangesAskTheWindowForTheRightRefresh) {
    struct cCase {
        const char* name;
        std::function<void(cProjectView&)> change;
        const char* calls; // each kind once, in the order first asked
    };
    // The views start with auto-fit on, so "a0" appears wherever the change clears it. A capital R
    // goes with a new scale, including a rotation that refits; a pan or scroll gives "r". A flip
    // asks for nothing, leaving the refresh to its caller.
    const cCase cases[] = {
        {"zoom", [](cProjectView& v) { v.SetZoom(2); }, "a0stR"},
        {"zoom without redraw", [](cProjectView& v) { v.SetZoomKeepingCentre(2, true); }, "a0st"},
        {"fit", [](cProjectView& v) { v.FitToCanvas(); }, "a0stR"},
        {"auto-fit keeps its flag", [](cProjectView& v) { v.AutoFit(); }, "stR"},
        {"rotation with auto-fit", [](cProjectView& v) { v.SetRotation(30); }, "stR"},
        {"pan", [](cProjectView& v) { v.SetCentre(10, 10); }, "a0str"},
        {"scroll step", [](cProjectView& v) { v.ScrollStep(2); }, "sa0r"},
        {"flip", [](cProjectView& v) { v.SetFlipX(-1); }, ""},
        {"reset", [](cProjectView& v) { v.ResetView(); }, "stRa0"},
        {"small rectangle",
         [](cProjectView& v) {
             v.ZoomToRect({1, 1}, {4, 4}, false);
         },
         ""},
    };
    for (const cCase& c : cases) {
        // Not taken from MakeView, whose SetCentre would clear auto-fit before the change under
        // test. The host is attached after the sizes are set, so nothing from the set-up is
        // recorded.
        cProjectView view;
        view.SetClipSize(300, 200);
        view.SetCanvasSize(400, 300);
        cRecordingHost host;
        view.SetHost(&host);
        c.change(view);
        EXPECT_EQ(host.calls, c.calls) << c.name;
    }
    // A rotation without auto-fit reuses the reduced copy.
    cProjectView view;
    view.SetClipSize(300, 200);
    view.SetCanvasSize(400, 300);
    // Switched off before the host is attached, so "a0" is not in the record. Compared with the
    // rotation case in the table, the scale stays the same and "R" becomes "r".
    view.SetAutoFit(false);
    cRecordingHost host;
    view.SetHost(&host);
    view.SetRotation(30);
    EXPECT_EQ(host.calls, "str");
}

} // namespace
