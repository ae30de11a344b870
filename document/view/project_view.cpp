/*
 * Holds how a clip lies on a canvas (centre, zoom, rotation, flips) and converts points between
 * the two. The centre is the canvas point where the clip's middle lands, and the matrices are
 * rebuilt from the fields at each call. Interactive zooming goes through ApplyZoomAt, which holds
 * one clip point still; the scroll bars, title and picture are then refreshed through mHost, which
 * may be null. The setters ending in Only, ScaleAndTurn, the flips and the size setters change
 * fields without telling the host, so their caller must refresh. mZoomY has to stay equal to mZoom
 * times mAspectFactor.
 */
#include "document/view/project_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The steps must stay in ascending order, because both searches stop at the first match. The last
// element is 0 and lies past the searched range.
const double kZoomSteps[cProjectView::kZoomStepCount + 1] = {
    0.01, 0.02, 0.025, 1.0 / 30, 0.05, 1.0 / 15, 0.1, 0.125, 1.0 / 6, 0.2, 0.25, 1.0 / 3, 0.5, 0.75, 1,  1.5, 2, 3,
    4,    5,    6,     7,        8,    9,        10,  12,    14,      16,  18,   20,      30,  40,   50, 100, 0,
};

// Rotation reduced into [0, 360), for choosing the exact right-angle matrices.
double ReducedRotation(double rotation) {
    // fmod keeps the sign of its argument, so -90 stays -90 here and becomes 270 in the next step.
    double a = std::fmod(rotation, 360.0);
    if (a < 0)
        a += 360;
    // Needed after the addition: a tiny negative angle such as -1e-20 plus 360 rounds to exactly
    // 360, which must become 0.
    if (a >= 360)
        a -= 360;
    return a;
}

// The rotation part of the clip-to-canvas matrix: exact at multiples of 90 degrees, else the turn by -rotation.
void ViewRotation(double rotation, double r[4]) {
    const double a = ReducedRotation(rotation);
    // The fixed matrices keep right angles free of rounding residue; std::cos of a quarter turn
    // gives about 6e-17 rather than 0.
    if (std::fabs(a) < 0.001) {
        r[0] = 1, r[1] = 0, r[2] = 0, r[3] = 1;
    } else if (std::fabs(a - 180) < 0.001) {
        r[0] = -1, r[1] = 0, r[2] = 0, r[3] = -1;
    } else if (std::fabs(a - 90) < 0.001) {
        r[0] = 0, r[1] = 1, r[2] = -1, r[3] = 0;
    } else if (std::fabs(a - 270) < 0.001) {
        r[0] = 0, r[1] = -1, r[2] = 1, r[3] = 0;
    } else {
        const double t = -rotation * M_PI / 180;
        r[0] = std::cos(t), r[1] = -std::sin(t), r[2] = std::sin(t), r[3] = std::cos(t);
    }
}

// Its inverse, with the same exact cases.
void InverseViewRotation(double rotation, double r[4]) {
    // The branches and the tolerance must match ViewRotation. If one function took the exact
    // matrix and the other the computed one, the two mappings would no longer undo each other as
    // closely.
    const double a = ReducedRotation(rotation);
    if (std::fabs(a) < 0.001) {
        r[0] = 1, r[1] = 0, r[2] = 0, r[3] = 1;
    } else if (std::fabs(a - 180) < 0.001) {
        r[0] = -1, r[1] = 0, r[2] = 0, r[3] = -1;
    } else if (std::fabs(a - 90) < 0.001) {
        r[0] = 0, r[1] = -1, r[2] = 1, r[3] = 0;
    } else if (std::fabs(a - 270) < 0.001) {
        r[0] = 0, r[1] = 1, r[2] = -1, r[3] = 0;
    } else {
        const double t = rotation * M_PI / 180;
        r[0] = std::cos(t), r[1] = -std::sin(t), r[2] = std::sin(t), r[3] = std::cos(t);
    }
}

cMatrix3 Translation(double x, double y) {
    cMatrix3 m;
    m.Set(1, 0, x, 0, 1, y, 0, 0, 1);
    return m;
}

cMatrix3 Scaling(double x, double y) {
    cMatrix3 m;
    m.Set(x, 0, 0, 0, y, 0, 0, 0, 1);
    return m;
}

cMatrix3 Linear(const double r[4]) {
    cMatrix3 m;
    m.Set(r[0], r[1], 0, r[2], r[3], 0, 0, 0, 1);
    return m;
}

cMatrix3 Turn(double radians) {
    const double r[4] = {std::cos(radians), -std::sin(radians), std::sin(radians), std::cos(radians)};
    return Linear(r);
}

cViewPoint ApplyMatrix(const cMatrix3& m, double x, double y) {
    // Reads the upper two rows and does no perspective division, which suits the matrices built
    // here, whose bottom row is 0, 0, 1.
    return {m.m[0] * x + m.m[1] * y + m.m[2], m.m[3] * x + m.m[4] * y + m.m[5]};
}

// Guards each zoom that is about to be stored where it is checked: CanvasToClip divides by the
// zooms, so zero, infinity or NaN would ruin the mapping.
bool IsPositiveFinite(double value) {
    return std::isfinite(value) && value > 0;
}

// A scroll number from a double: saturated to the int32 range, 0 for NaN.
int32_t ToScrollNumber(double value) {
    if (std::isnan(value))
        return 0;
    // The clamp has to come before the cast, because converting an out-of-range double to an
    // integer is undefined. The cast then drops the fraction.
    value = std::clamp(value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
    return int32_t(value);
}

// The centre along one axis that a scroll bar's value stands for: the bar spans the canvas plus the mapped clip.
double CentreOfScroll(int32_t canvas, double mappedExtent, int32_t value) {
    // Reverses the value formula in UpdateScrollBars, apart from fractions lost to whole numbers.
    // With canvas 400, extent 200 and value 200 it gives 600 - 200 - 200 = 200, the canvas middle.
    return double(ToScrollNumber(canvas + mappedExtent)) - double(canvas / 2) - double(value);
}

} // namespace

const double* cProjectView::GetZoomSteps() {
    return kZoomSteps;
}

double cProjectView::NextZoomStepIn(double zoom) {
    for (int32_t i = 0; i < kZoomStepCount; ++i) {
        // Strictly greater, so a zoom that sits on a step moves on: 1 gives 1.5, and so does 1.2.
        // At 100 or above the zoom comes back unchanged.
        if (kZoomSteps[i] > zoom)
            return kZoomSteps[i];
    }
    return zoom;
}

double cProjectView::NextZoomStepOut(double zoom) {
    // Starts at 1 so that a step below exists. Zoom 1 gives 0.75, 1.2 gives 1, and 0.01 stays at
    // 0.01.
    for (int32_t i = 1; i < kZoomStepCount; ++i) {
        if (kZoomSteps[i] >= zoom)
            return kZoomSteps[i - 1];
    }
    return zoom;
}

void cProjectView::SetClipSize(int32_t width, int32_t height) {
    // Negative sizes count as 0, an empty clip.
    mClipWidth = std::max(width, 0);
    mClipHeight = std::max(height, 0);
}

void cProjectView::SetCanvasSize(int32_t width, int32_t height) {
    mCanvasWidth = std::max(width, 0);
    mCanvasHeight = std::max(height, 0);
}

bool cProjectView::SetClipAspect(double ratio) {
    if (!IsPositiveFinite(ratio))
        return false;
    // The ratio is remembered even while aspect display is off; the factor then stays 1 until
    // SetAspectDisplay turns it on. Both checks come before the first assignment, so a refused
    // ratio changes nothing.
    const double factor = mAspectDisplay ? ratio : 1.0;
    if (!IsPositiveFinite(mZoom * factor))
        return false;
    mClipAspect = ratio;
    mAspectFactor = factor;
    mZoomY = mZoom * factor;
    return true;
}

void cProjectView::SetMonitorRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    mHasMonitor = true;
    mMonitor[0] = x, mMonitor[1] = y, mMonitor[2] = width, mMonitor[3] = height;
}

cMatrix3 cProjectView::ClipToCanvasMatrix() const {
    double r[4];
    ViewRotation(mRotation, r);
    // A clip point passes through the factors from last to first: the clip's middle moves to the
    // origin, flips and zoom apply, then the rotation, then the shift to the centre. Flipping
    // before turning mirrors the clip along its own axes.
    cMatrix3 m = Translation(mCentreX, mCentreY);
    m.MultiplyBy(Linear(r));
    m.MultiplyBy(Scaling(mFlipX * mZoom, mFlipY * mZoomY));
    m.MultiplyBy(Translation(-mClipWidth / 2.0, -mClipHeight / 2.0));
    return m;
}

cViewPoint cProjectView::ClipToCanvas(double x, double y) const {
    return ApplyMatrix(ClipToCanvasMatrix(), x, y);
}

cMatrix3 cProjectView::CanvasToClip(double s) const {
    double r[4];
    InverseViewRotation(mRotation, r);
    // The inverse steps in reverse order, with the result scaled by s for a clip image of another
    // size. A flip of 1 or -1 is its own inverse. With s 1, clip width 200, zoom 2, centre 300 and
    // no turn or flip, canvas x 320 gives 20 / 2 + 100 = 110.
    cMatrix3 m = Translation(mClipWidth * s / 2, mClipHeight * s / 2);
    m.MultiplyBy(Scaling(s * mFlipX / mZoom, s * mFlipY / mZoomY));
    m.MultiplyBy(Linear(r));
    m.MultiplyBy(Translation(-mCentreX, -mCentreY));
    return m;
}

cViewPoint cProjectView::CanvasToClipPoint(double x, double y) const {
    return ApplyMatrix(CanvasToClip(1), x, y);
}

cMatrix3 cProjectView::ClipToCanvasDirections() const {
    // For directions rather than positions: there is no shift and no zoom, so lengths are kept.
    cMatrix3 m = Turn(-mRotation * M_PI / 180);
    m.MultiplyBy(Scaling(mFlipX, mFlipY));
    return m;
}

cMatrix3 cProjectView::CanvasToClipDirections() const {
    // Undoes ClipToCanvasDirections, so the flips come after the turn here.
    cMatrix3 m = Scaling(mFlipX, mFlipY);
    m.MultiplyBy(Turn(mRotation * M_PI / 180));
    return m;
}

void cProjectView::MappedBounds(double* minX, double* minY, double* maxX, double* maxY) const {
    const cMatrix3 m = ClipToCanvasMatrix();
    // All four corners are needed because a turned clip has its extremes at any of them. A 100 by
    // 50 clip at zoom 1 turned by 90 degrees measures 50 by 100.
    const double xs[4] = {0, double(mClipWidth), double(mClipWidth), 0};
    const double ys[4] = {0, 0, double(mClipHeight), double(mClipHeight)};
    for (int32_t i = 0; i < 4; ++i) {
        const cViewPoint p = ApplyMatrix(m, xs[i], ys[i]);
        *minX = i == 0 ? p.x : std::min(*minX, p.x);
        *maxX = i == 0 ? p.x : std::max(*maxX, p.x);
        *minY = i == 0 ? p.y : std::min(*minY, p.y);
        *maxY = i == 0 ? p.y : std::max(*maxY, p.y);
    }
}

// The zoom change itself: checked first, so a refused zoom leaves every field as it was.
bool cProjectView::ApplyZoomAt(double zoom, double x, double y) {
    const double zoomY = zoom * mAspectFactor;
    if (!IsPositiveFinite(zoom) || !IsPositiveFinite(zoomY))
        return false;
    // The centre is moved by the drift of the held point. With clip width 200, centre 300 and x
    // 150, the point lies at 350 under zoom 1 and at 400 under zoom 2, so the centre becomes 250
    // and the point is back at 350.
    const cViewPoint p0 = ClipToCanvas(x, y);
    const double oldZoom = mZoom, oldZoomY = mZoomY;
    mZoom = zoom;
    mZoomY = zoomY;
    const cViewPoint p1 = ClipToCanvas(x, y);
    const double centreX = mCentreX + p0.x - p1.x;
    const double centreY = mCentreY + p0.y - p1.y;
    // An extreme zoom can push the centre out of range even though the zoom itself passed the
    // check, so both zooms are put back.
    if (!std::isfinite(centreX) || !std::isfinite(centreY)) {
        mZoom = oldZoom;
        mZoomY = oldZoomY;
        return false;
    }
    mCentreX = centreX;
    mCentreY = centreY;
    return true;
}

bool cProjectView::ZoomAtClipPoint(double zoom, double x, double y) {
    // A refused zoom ends here without any host call; FitToCanvas and AutoFit refresh for
    // themselves in that case.
    if (!ApplyZoomAt(zoom, x, y))
        return false;
    UpdateScrollBars();
    UpdateTitle();
    Redraw(true);
    return true;
}

int32_t cProjectView::SetZoom(double zoom) {
    // A zoom chosen directly ends automatic fitting, even if the zoom is then refused.
    SetAutoFit(false);
    // Holds whatever clip point lies under the canvas middle.
    const cViewPoint c = CanvasToClipPoint(mCanvasWidth * 0.5, mCanvasHeight * 0.5);
    return ZoomAtClipPoint(zoom, c.x, c.y) ? 1 : 0;
}

void cProjectView::SetZoomKeepingCentre(double zoom, bool noRedraw) {
    SetAutoFit(false);
    const cViewPoint c = CanvasToClipPoint(mCanvasWidth * 0.5, mCanvasHeight * 0.5);
    if (!ApplyZoomAt(zoom, c.x, c.y))
        return;
    UpdateScrollBars();
    UpdateTitle();
    // Skips just the redraw; the scroll bars and the title are already up to date.
    if (!noRedraw)
        Redraw(true);
}

void cProjectView::FitToCanvas() {
    SetAutoFit(false);
    // The margin is the total for both sides, and at most a quarter of the canvas, so a canvas 40
    // wide gives up 10 and not 18.
    const int32_t margin = std::min({18, mCanvasWidth / 4, mCanvasHeight / 4});
    mCentreX = mCanvasWidth / 2;
    mCentreY = mCanvasHeight / 2;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    MappedBounds(&minX, &minY, &maxX, &maxY);
    // The bounds already contain the present zoom and rotation, so these are factors on mZoom. A
    // canvas of 418 by 318 and a clip showing at 200 by 100 give 2 and 3, and the smaller one fits
    // both ways.
    const double fx = (mCanvasWidth - margin) / (maxX - minX);
    const double fy = (mCanvasHeight - margin) / (maxY - minY);
    // A clip or canvas without area gives no zoom; the view then keeps its zoom about the canvas centre.
    if (!ZoomAtClipPoint(mZoom * std::min(fx, fy), mClipWidth / 2, mClipHeight / 2)) {
        UpdateScrollBars();
        Redraw(true);
    }
}

void cProjectView::AutoFit() {
    if (mHost != nullptr)
        mHost->TransformsChanged();
    const int32_t margin = std::min({18, mCanvasWidth / 4, mCanvasHeight / 4});
    mCentreX = mCanvasWidth / 2;
    mCentreY = mCanvasHeight / 2;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    MappedBounds(&minX, &minY, &maxX, &maxY);
    const double zx = mZoom * ((mCanvasWidth - margin) / (maxX - minX));
    const double zy = mZoom * ((mCanvasHeight - margin) / (maxY - minY));
    // Unlike FitToCanvas this does not enlarge beyond 1. With 400 by 300 usable, an 800 by 300
    // clip gets zoom 0.5, while a 200 by 100 clip stays at 1.
    const double zoom = zx >= 1 && zy >= 1 ? 1.0 : std::min(zx, zy);
    // Goes through ZoomAtClipPoint and not SetZoom, which would switch automatic fitting off.
    if (!ZoomAtClipPoint(zoom, mClipWidth * 0.5, mClipHeight * 0.5)) {
        UpdateScrollBars();
        Redraw(true);
    }
}

void cProjectView::ResetView() {
    mCentreX = mCanvasWidth * 0.5;
    mCentreY = mCanvasHeight * 0.5;
    mRotation = 0;
    mFlipX = mFlipY = 1;
    UpdateScrollBars();
    UpdateTitle();
    Redraw(true);
    // Comes last because SetZoom holds the clip point under the canvas middle; with the centre
    // already there, that point is the clip's middle.
    SetZoom(1);
}

void cProjectView::ResetRotationAndFlips() {
    mRotation = 0;
    mFlipX = mFlipY = 1;
    UpdateScrollBars();
    UpdateTitle();
    Redraw(true);
}

void cProjectView::SetRotation(double degrees) {
    int32_t pivotX = (mCanvasWidth - 1) / 2;
    int32_t pivotY = (mCanvasHeight - 1) / 2;
    if (mHasMonitor) {
        // The pivot is the middle of the part of the monitor rectangle that lies on the canvas.
        // With x 200, width 400 and canvas width 500 it is (200 + 500 - 1) / 2 = 349.
        pivotX = (std::max(mMonitor[0], 0) + std::min(mMonitor[0] + mMonitor[2], mCanvasWidth) - 1) / 2;
        pivotY = (std::max(mMonitor[1], 0) + std::min(mMonitor[1] + mMonitor[3], mCanvasHeight) - 1) / 2;
    }
    // Must be taken before mRotation changes; the clip point found here is moved back under the
    // pivot afterwards.
    const cViewPoint c = CanvasToClipPoint(pivotX, pivotY);
    mRotation = degrees;
    const cViewPoint p = ClipToCanvas(c.x, c.y);
    mCentreX += pivotX - p.x;
    mCentreY += pivotY - p.y;
    // The turned clip has other bounds, so automatic fitting measures it anew and replaces the
    // centre computed above.
    if (mAutoFit) {
        AutoFit();
    } else {
        UpdateScrollBars();
        UpdateTitle();
        Redraw(false);
    }
}

void cProjectView::SetFlipX(double value) {
    if ((value != 1 && value != -1) || value == mFlipX)
        return;
    mFlipX = value;
    if (mKeepPosition) {
        // This already uses the new flip, and mirroring the clip's middle about it keeps the old
        // clip point under the canvas middle. With canvas middle 400, centre 300, zoom 1 and clip
        // width 200, clip x 200 was there; now c is 0, the centre becomes 500 and clip x 200 is
        // there again. Without mKeepPosition the clip mirrors about its own middle.
        const double c = CanvasToClipPoint(mCanvasWidth * 0.5, mCanvasHeight * 0.5).x;
        const cViewPoint centre = ClipToCanvas(2 * c - mClipWidth / 2.0, mClipHeight / 2.0);
        mCentreX = centre.x;
        mCentreY = centre.y;
    }
}

void cProjectView::SetFlipY(double value) {
    if ((value != 1 && value != -1) || value == mFlipY)
        return;
    mFlipY = value;
    if (mKeepPosition) {
        // The same correction along the clip's y axis.
        const double c = CanvasToClipPoint(mCanvasWidth * 0.5, mCanvasHeight * 0.5).y;
        const cViewPoint centre = ClipToCanvas(mClipWidth / 2.0, 2 * c - mClipHeight / 2.0);
        mCentreX = centre.x;
        mCentreY = centre.y;
    }
}

void cProjectView::UpdateScrollBars() {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    MappedBounds(&minX, &minY, &maxX, &maxY);
    const double ex = maxX - minX, ey = maxY - minY;
    // The range leaves one mapped clip extent beyond the canvas on either side. Canvas 400, extent
    // 200 and centre 200 give total 800, visible 400 and value 200, the middle of the travel.
    mScrollX.total = ToScrollNumber(mCanvasWidth + 2 * ex);
    mScrollX.visible = mCanvasWidth;
    mScrollX.value = ToScrollNumber(mCanvasWidth + ex - mCentreX - mCanvasWidth * 0.5);
    mScrollY.total = ToScrollNumber(mCanvasHeight + 2 * ey);
    mScrollY.visible = mCanvasHeight;
    mScrollY.value = ToScrollNumber(mCanvasHeight + ey - mCentreY - mCanvasHeight * 0.5);
    ScrollBarsChanged();
}

void cProjectView::ScrollX(int32_t value, bool refreshBars) {
    ScrollAxis(true, value, refreshBars);
}

void cProjectView::ScrollY(int32_t value, bool refreshBars) {
    ScrollAxis(false, value, refreshBars);
}

void cProjectView::ScrollAxis(bool horizontal, int32_t value, bool refreshBars) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    MappedBounds(&minX, &minY, &maxX, &maxY);
    const double centre = horizontal ? CentreOfScroll(mCanvasWidth, maxX - minX, value)
                                     : CentreOfScroll(mCanvasHeight, maxY - minY, value);
    double& current = horizontal ? mCentreX : mCentreY;
    // A value that changes nothing leaves automatic fitting on and causes no redraw.
    if (centre == current)
        return;
    current = centre;
    SetAutoFit(false);
    if (refreshBars)
        UpdateScrollBars();
    Redraw(false);
}

void cProjectView::ScrollXY(int32_t valueX, int32_t valueY) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    MappedBounds(&minX, &minY, &maxX, &maxY);
    const double centreX = CentreOfScroll(mCanvasWidth, maxX - minX, valueX);
    const double centreY = CentreOfScroll(mCanvasHeight, maxY - minY, valueY);
    if (centreY == mCentreY)
        return;
    mCentreX = centreX;
    mCentreY = centreY;
    SetAutoFit(false);
    UpdateScrollBars();
    Redraw(false);
}

void cProjectView::ScrollStep(int32_t direction) {
    int32_t dx = 0, dy = 0;
    // The directions are laid out as on a numeric keypad: 4 and 6 go sideways, 8 and 2 up and
    // down, and the odd corners diagonally. Other numbers do nothing.
    switch (direction) {
    case 4:
        dx = -32;
        break;
    case 6:
        dx = 32;
        break;
    case 8:
        dy = -32;
        break;
    case 2:
        dy = 32;
        break;
    case 7:
        dx = -32, dy = -32;
        break;
    case 9:
        dx = 32, dy = -32;
        break;
    case 1:
        dx = -32, dy = 32;
        break;
    case 3:
        dx = 32, dy = 32;
        break;
    default:
        return;
    }
    // The stored values may be out of date, for instance after a setter that changes fields alone,
    // and the step is added to them.
    UpdateScrollBars();
    // Added in 64 bits, since a saturated scroll value plus 32 would overflow int32_t;
    // ToScrollNumber then limits the sum.
    const int64_t x = int64_t(mScrollX.value) + dx, y = int64_t(mScrollY.value) + dy;
    if (dx != 0)
        ScrollX(ToScrollNumber(double(x)), true);
    if (dy != 0)
        ScrollY(ToScrollNumber(double(y)), true);
}

void cProjectView::CentreOnClipPoint(double x, double y) {
    // Only the distance between the two mapped points matters, so the old centre cancels out. With
    // clip width 200, zoom 2 and canvas width 400, x 150 gives centre 200 - 100 = 100, which puts
    // the point at 200.
    const cViewPoint middle = ClipToCanvas(mClipWidth * 0.5, mClipHeight * 0.5);
    const cViewPoint point = ClipToCanvas(x, y);
    mCentreX = mCanvasWidth * 0.5 + middle.x - point.x;
    mCentreY = mCanvasHeight * 0.5 + middle.y - point.y;
    SetAutoFit(false);
    UpdateScrollBars();
    Redraw(false);
}

void cProjectView::SetCentre(double x, double y) {
    SetAutoFit(false);
    mCentreX = x;
    mCentreY = y;
    UpdateScrollBars();
    UpdateTitle();
    Redraw(false);
}

bool cProjectView::SetRotationOnly(double degrees) {
    if (!std::isfinite(degrees))
        return false;
    mRotation = degrees;
    return true;
}

bool cProjectView::SetCentreOnly(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    mCentreX = x;
    mCentreY = y;
    return true;
}

bool cProjectView::SetZoomOnly(double zoom) {
    const double zoomY = zoom * mAspectFactor;
    if (!IsPositiveFinite(zoom) || !IsPositiveFinite(zoomY))
        return false;
    mZoom = zoom;
    mZoomY = zoomY;
    return true;
}

void cProjectView::ZoomToRect(cViewPoint p, cViewPoint q, bool outward) {
    // The corners are clip points, and the distance is measured in clip units before zooming. The
    // negated comparison also turns away NaN.
    if (!(std::hypot(p.x - q.x, p.y - q.y) >= 8))
        return;
    SetAutoFit(false);
    const cViewPoint a = ClipToCanvas(p.x, p.y);
    const cViewPoint b = ClipToCanvas(q.x, q.y);
    // A rectangle with no width gives infinity here, and the minimum below then takes the other
    // axis.
    double fx = mCanvasWidth / std::fabs(b.x - a.x);
    double fy = mCanvasHeight / std::fabs(b.y - a.y);
    if (outward) {
        // Turns the share of the canvas that the rectangle covers into a reduction: a quarter
        // gives factor 4 inward and 0.75 outward. A rectangle as large as the canvas gives 0,
        // which ApplyZoomAt refuses.
        fx = 1 - 1 / fx;
        fy = 1 - 1 / fy;
    }
    // The rectangle's middle keeps its place on the canvas and is not moved to the canvas middle.
    ApplyZoomAt(mZoom * std::min(fx, fy), (p.x + q.x) / 2, (p.y + q.y) / 2);
    UpdateScrollBars();
    UpdateTitle();
    Redraw(true);
}

void cProjectView::SetAspectDisplay(bool on) {
    if (!IsPositiveFinite(mZoom * (on ? mClipAspect : 1.0)))
        return;
    mAspectDisplay = on;
    if (mHost != nullptr)
        mHost->AspectDisplayChanged(on);
    // Must be set before SetZoom, which derives mZoomY from it. Passing the unchanged zoom applies
    // the new factor about the canvas middle.
    mAspectFactor = on ? mClipAspect : 1.0;
    // If the zoom is refused because the centre would not be finite, mZoomY is still brought in
    // line with the factor.
    if (SetZoom(mZoom) == 0)
        mZoomY = mZoom * mAspectFactor;
    UpdateScrollBars();
    Redraw(true);
}

bool cProjectView::ScaleAndTurn(double factor, double degrees) {
    // Both products are checked before either is stored. Scaling the two zooms by one factor keeps
    // their ratio, and the untouched centre means the clip grows and turns about its own middle.
    if (!IsPositiveFinite(mZoom * factor) || !IsPositiveFinite(mZoomY * factor) || !std::isfinite(degrees))
        return false;
    mZoom *= factor;
    mZoomY *= factor;
    mRotation += degrees;
    return true;
}

void cProjectView::SetAutoFit(bool on) {
    // The host hears of real changes alone. Switching on sets the flag but fits nothing by itself;
    // that takes a call to AutoFit.
    if (mAutoFit == on)
        return;
    mAutoFit = on;
    if (mHost != nullptr)
        mHost->AutoFitChanged(on);
}

void cProjectView::ScrollBarsChanged() {
    if (mHost != nullptr)
        mHost->ScrollBarsChanged();
}

void cProjectView::Redraw(bool refreshReducedCopy) {
    if (mHost != nullptr)
        mHost->Redraw(refreshReducedCopy);
}

void cProjectView::UpdateTitle() {
    if (mHost != nullptr)
        mHost->UpdateTitle();
}
