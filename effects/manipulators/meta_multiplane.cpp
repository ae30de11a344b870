/*
 * Draws a perspective camera's view of a set of planes, lets the pointer move and roll that
 * camera, and lets one image plane be drawn, moved, turned and selected inside the same view. Both
 * handles rebuild their view from the current parameter values before they project anything, so a
 * value written by a drag shows at the next draw. A press stores the pointer position, each drag
 * event adds the step since the stored one to the parameters, and then stores the new position.
 * Hovering or a rubber band marks the plane as hot, and its plain drag depends on that mark.
 */
#include "effects/manipulators/meta_multiplane.h"

#include <algorithm>
#include <cmath>

#include "document/multi_project.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

constexpr double kPlanePi = 3.14159265358979323846;
// Compared with distances in view pixels when a context is attached. At ten million it takes in
// practically the whole canvas, so a plane answers to a pointer far from its anchor.
constexpr double kPlaneReach = 1e7;
// Colours here are packed as alpha, red, green, blue from the top byte down, the order ColourWord
// produces; this one is opaque yellow and the fallback below is opaque red.
constexpr uint32_t kPlaneHighlight = 0xFFFFFF00u;
constexpr uint32_t kPlaneFallbackColour = 0xFFFF0000u;

cVector3 PlaneVector(double x, double y, double z) {
    cVector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// The factor applies to b alone, so a negative f steps backwards along an edge from a.
cVector3 PlaneAdd(const cVector3& a, const cVector3& b, double f = 1) {
    return PlaneVector(a.x + b.x * f, a.y + b.y * f, a.z + b.z * f);
}

cVector3 PlaneSub(const cVector3& a, const cVector3& b) {
    return PlaneVector(a.x - b.x, a.y - b.y, a.z - b.z);
}

// A missing parameter yields a default-constructed point, which spares the callers their own null
// checks.
cPathPoint3D CameraPoint(cParameterPoint3* parameter) {
    return parameter != nullptr ? parameter->Value() : cPathPoint3D{};
}

// The plane's frame: translated to its position, scaled, turned about z, the anchor moved to the origin.
void PlaceFrame(cView3D& view, double x, double y, double z, double scale, double degrees, double anchorX,
                double anchorY) {
    view.Translate(x, y, z);
    // Depth keeps a factor of 1, since the plane is flat and its corners have z = 0.
    view.Scale(scale, scale, 1);
    view.RotateZ(-degrees * kPlanePi / 180);
    view.Translate(-anchorX, -anchorY, 0);
}

uint32_t ColourWord(cParameterColor* colour) {
    if (colour == nullptr)
        return kPlaneFallbackColour;
    const cRGBAPixel p = colour->Value();
    // Each channel is widened before its shift so that alpha can reach the top byte. Opaque red, a
    // = 255 and r = 255, gives 0xFFFF0000.
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// Divides each of the four bytes by 3, alpha included, so the result is more transparent as well
// as darker: 0xFFFFFF00 becomes 0x55555500.
uint32_t Dimmed(uint32_t colour) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
        out |= (((colour >> shift) & 0xFF) / 3) << shift;
    return out;
}

} // namespace

// Reads the camera's parameters and passes them on with the angles turned from degrees to radians.
// A missing roll or field of view counts as 0. The target is not consulted: the view looks
// straight along -z from the eye.
void BuildCameraView(cView3D& view, int32_t width, int32_t height, const cMPCCameraParameters& camera) {
    const cPathPoint3D eye = CameraPoint(camera.position);
    const double fov = camera.fieldOfView != nullptr ? camera.fieldOfView->Value() : 0;
    const double roll = camera.roll != nullptr ? camera.roll->Value() * kPlanePi / 180 : 0;
    BuildCameraViewFrom(view, width, height, PlaneVector(eye.x, eye.y, eye.z), roll, fov * kPlanePi / 180);
}

void BuildCameraViewFrom(cView3D& view, int32_t width, int32_t height, const cVector3& eye, double roll, double fov) {
    view.Reset();
    view.SetViewport(0, 0, width, height);
    view.matrixMode = cView3D::kProjection;
    view.LoadIdentity();
    // The cast keeps the aspect ratio fractional, so 1920 by 1080 gives about 1.78 and not 1; a
    // height of 0 falls back to a square aspect and avoids the division.
    view.Perspective(fov, height != 0 ? double(width) / height : 1, 1, 1000);
    // Model-view mode is left active on return. PlaceFrame relies on this, because its
    // translations, scale and turn must not land in the projection.
    view.matrixMode = cView3D::kModelView;
    view.LoadIdentity();
    // The up vector (0, 1, 0) turned by -roll about the axis (0, 0, -1000), that is by the roll about +z.
    view.LookAt(eye, PlaneVector(eye.x, eye.y, eye.z - 1000), PlaneVector(-std::sin(roll), std::cos(roll), 0));
}

// ---- camera -----------------------------------------------------------------------------------------------------

cFilterStackMetaMPCCamera::cFilterStackMetaMPCCamera(const tMetaCallable& begin, int32_t width, int32_t height,
                                                     const cMPCCameraParameters& camera,
                                                     const std::vector<cMPCPlaneRecord>& planes)
    : mWidth(width), mHeight(height), mCamera(camera), mPlanes(planes) {
    SetBeginCallback(begin);
}

// Outlines each plane record as the camera sees it, with the camera read afresh from its
// parameters on each call.
void cFilterStackMetaMPCCamera::Draw(cMetaHudContext& context) {
    BuildCameraView(mView, mWidth, mHeight, mCamera);
    for (const cMPCPlaneRecord& plane : mPlanes) {
        // The push and the matching pop confine a plane's placement to that plane; without them
        // each frame would be stacked on the one before it.
        mView.PushMatrix();
        PlaceFrame(mView, plane.x, plane.y, plane.z, plane.scale, plane.angle, plane.anchorX, plane.anchorY);
        // Half sizes put the rectangle's middle at the plane's own origin, and the anchor is
        // measured from there.
        const double w = plane.width / 2.0, h = plane.height / 2.0;
        const cPoint2D p0 = mView.Project2D(PlaneVector(-w, -h, 0));
        const cPoint2D p1 = mView.Project2D(PlaneVector(w, -h, 0));
        const cPoint2D p2 = mView.Project2D(PlaneVector(w, h, 0));
        const cPoint2D p3 = mView.Project2D(PlaneVector(-w, h, 0));
        mView.PopMatrix();
        // Ten projected edge lengths, v along the width and u along the height. The extension is
        // made on the canvas after projection, whereas the plane handle's Draw extends its edges
        // in space first.
        const cPoint2D v = (p1 - p0) * 10, u = (p3 - p0) * 10;
        const cHudStyle style(plane.colour);
        // Mode 0 closes the rectangle, 1 lengthens the two edges along the width, 2 the two along
        // the height, and 3 all four. A lengthened edge spans 21 edge lengths: the edge and ten
        // more at either end. Other values draw nothing.
        switch (plane.tileMode) {
        case 0:
            context.DrawLine(p0, p1, style);
            context.DrawLine(p1, p2, style);
            context.DrawLine(p2, p3, style);
            context.DrawLine(p3, p0, style);
            break;
        case 1:
            context.DrawLine(p0 - v, p1 + v, style);
            context.DrawLine(p1, p2, style);
            context.DrawLine(p2 + v, p3 - v, style);
            context.DrawLine(p3, p0, style);
            break;
        case 2:
            context.DrawLine(p0, p1, style);
            context.DrawLine(p1 + u, p2 - u, style);
            context.DrawLine(p2, p3, style);
            context.DrawLine(p3 - u, p0 + u, style);
            break;
        case 3:
            context.DrawLine(p0 - v, p1 + v, style);
            context.DrawLine(p1 + u, p2 - u, style);
            context.DrawLine(p2 + v, p3 - v, style);
            context.DrawLine(p3 - u, p0 + u, style);
            break;
        default:
            break;
        }
    }
}

// Accepts the pointer wherever it is and offers its own position as the anchor, because the camera
// has no spot of its own to be grabbed by.
bool cFilterStackMetaMPCCamera::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    anchor = EventSecondPosition(event);
    return true;
}

// Direction from the clip's centre to the point, in degrees from 0 up to 360, counterclockwise
// with the canvas's y pointing down. A point straight above the centre gives 90, one straight
// below gives -90 and so 270. Without a current clip the origin serves as centre, and a point
// exactly on the centre gives 0.
double cFilterStackMetaMPCCamera::PointerAngle(const cPoint2D& point) {
    const cMultiProject* clip = GetCurrentProject();
    const cPoint2D centre = clip != nullptr ? cPoint2D(clip->mWidth / 2.0, clip->mHeight / 2.0) : cPoint2D(0, 0);
    cPoint2D d = point - centre;
    if (cMetaHudContext* context = HudContext())
        d = context->ScreenToCanvasVector(context->CanvasToScreen(point) - context->CanvasToScreen(centre));
    if (d.x == 0 && d.y == 0)
        return 0;
    double theta = std::atan2(-d.y, d.x) * 180 / kPlanePi;
    if (theta < 0)
        theta += 360;
    return theta;
}

// The begin callback fires before a parameter changes. Both stored values must be set here, since
// the first Drag measures its step from them.
void cFilterStackMetaMPCCamera::BeginDrag(const cPenEvent& event) {
    FireBegin();
    mLast = EventSecondPosition(event);
    mLastRoll = PointerAngle(EventPosition(event));
}

// Shift with the first button moves the camera in depth, Shift with the right button rolls it, and
// the first button without Shift or Control pans. Other combinations change no parameter.
void cFilterStackMetaMPCCamera::Drag(const cPenEvent& event) {
    const cPoint2D second = EventSecondPosition(event);
    const bool shift = (event.modifiers & kMetaShift) != 0;
    const bool control = (event.modifiers & kMetaControl) != 0;
    const bool left = (event.buttons & kMetaFirstButton) != 0;
    const bool right = (event.buttons & kMetaRightButton) != 0;
    const auto moveCamera = [&](double dx, double dy, double dz) {
        // Position and target take the same step, which keeps the offset between them; either may
        // be missing. Reading the whole point and writing it back preserves the fields that are
        // not touched.
        for (cParameterPoint3* point : {mCamera.position, mCamera.target}) {
            if (point == nullptr)
                continue;
            cPathPoint3D v = point->Value();
            v.x += dx;
            v.y += dy;
            v.z += dz;
            point->SetValue(v);
        }
    };
    if (shift && left) {
        cMetaHudContext* context = HudContext();
        // With a context, depth follows vertical travel in view pixels, so the zoom does not
        // change its speed: 12 pixels down adds 12 to z. Without one, canvas units are used.
        const double delta = context != nullptr ? context->CanvasToScreen(second).y - context->CanvasToScreen(mLast).y
                                                : second.y - mLast.y;
        moveCamera(0, 0, delta);
    } else if (shift && right) {
        const double e = PointerAngle(EventPosition(event));
        // The angle jumps at 0/360, so the step is brought back to the short way round: from 350
        // to 10 the raw step is -340, which becomes +20. The roll itself is not wrapped and can
        // grow past a full turn.
        double f = e - mLastRoll;
        if (f > 180)
            f -= 360;
        else if (f < -180)
            f += 360;
        if (mCamera.roll != nullptr)
            mCamera.roll->SetValue(mCamera.roll->Value() + f);
        mLastRoll = e;
    } else if (!shift && !control && left) {
        // The camera goes against the pointer, which makes the scene appear to follow it: 5 units
        // to the right lowers x by 5.
        moveCamera(-(second.x - mLast.x), -(second.y - mLast.y), 0);
    }
    // Stored even when no branch applied, so a change of modifier in mid-drag does not turn the
    // skipped travel into a jump.
    mLast = second;
}

void cFilterStackMetaMPCCamera::EndDrag(const cPenEvent& event) {
    if ((event.modifiers & kMetaShift) == 0 || (event.buttons & kMetaRightButton) == 0 || mCamera.roll == nullptr)
        return;
    // The roll snaps to whole radians.
    const double radians = std::floor(mCamera.roll->Value() * kPlanePi / 180 + 0.5);
    mCamera.roll->SetValue(radians * 180 / kPlanePi);
}

bool cFilterStackMetaMPCCamera::ControlPress(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(!IsSelected());
    return true;
}

bool cFilterStackMetaMPCCamera::RubberBandEnd(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
    // The band's extent is not looked at and the selection stays as it was, unlike the plane's
    // version, which tests its anchor.
    return true;
}

void cFilterStackMetaMPCCamera::Pick(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(true);
}

void cFilterStackMetaMPCCamera::Deselect(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(false);
}

// ---- plane ------------------------------------------------------------------------------------------------------

cFilterStackMetaMPCPlane::cFilterStackMetaMPCPlane(const tMetaCallable& begin, cParameterColor* colour,
                                                   cParameterEnumA* tileMode, int32_t width, int32_t height,
                                                   const cMPCCameraParameters& camera, cParameterImageSource* image,
                                                   cParameterPoint2* anchor, cParameterPoint3* position,
                                                   cParameterAngle* angle, cParameterBoundedDouble* scale)
    : mWidth(width), mHeight(height), mColour(colour), mTileMode(tileMode), mCamera(camera), mImage(image),
      mAnchor(anchor), mPosition(position), mAngle(angle), mScale(scale) {
    SetBeginCallback(begin);
}

// Leaves mView in the plane's frame and mCorners in the plane's own units. Code that projects
// through mView must run this first, directly or through ProjectedAnchor, or it works with old
// parameter values.
void cFilterStackMetaMPCPlane::SetUp() {
    BuildCameraView(mView, mWidth, mHeight, mCamera);
    const cPathPoint3D p = CameraPoint(mPosition);
    // The scale parameter is a percentage: 150 gives a factor of 1.5. Without the parameter the
    // plane keeps its natural size.
    const double s = mScale != nullptr ? mScale->Value() * 0.01 : 1;
    const double degrees = mAngle != nullptr ? mAngle->Value() : 0;
    const cPathPoint2D a = mAnchor != nullptr ? mAnchor->Value() : cPathPoint2D{};
    PlaceFrame(mView, p.x, p.y, p.z, s, degrees, a.x, a.y);
    double w = 0, h = 0;
    // Without an image both sizes stay 0 and the four corners fall together, a case MoveBy has to
    // catch.
    if (mImage != nullptr) {
        w = mImage->ValueAddress()->GetSourceWidth();
        h = mImage->ValueAddress()->GetSourceHeight();
    }
    // The corners run round the rectangle, so 0 to 1 is the width edge and 0 to 3 the height edge;
    // Draw and MoveBy depend on this order. A 200 by 100 image starts at (-100, -50).
    mCorners[0] = PlaneVector(-w / 2, -h / 2, 0);
    mCorners[1] = PlaneVector(w / 2, -h / 2, 0);
    mCorners[2] = PlaneVector(w / 2, h / 2, 0);
    mCorners[3] = PlaneVector(-w / 2, h / 2, 0);
}

// Rebuilds the view and returns the anchor's place on the canvas. PlaceFrame moves the anchor to
// the frame's origin, so this equals the projected position and does not shift with angle or
// scale. A non-null corners must have room for four points.
cPoint2D cFilterStackMetaMPCPlane::ProjectedAnchor(cPoint2D* corners) {
    SetUp();
    if (corners != nullptr)
        for (int32_t i = 0; i < 4; ++i)
            corners[i] = mView.Project2D(mCorners[i]);
    const cPathPoint2D a = mAnchor != nullptr ? mAnchor->Value() : cPathPoint2D{};
    return mView.Project2D(PlaneVector(a.x, a.y, 0));
}

double cFilterStackMetaMPCPlane::ScreenDistanceToAnchor(const cPoint2D& point) {
    const cPoint2D anchor = ProjectedAnchor();
    // View pixels when a context is attached, otherwise plain canvas units.
    if (cMetaHudContext* context = HudContext())
        return (context->CanvasToScreen(anchor) - context->CanvasToScreen(point)).Length();
    return (anchor - point).Length();
}

void cFilterStackMetaMPCPlane::Draw(cMetaHudContext& context) {
    SetUp();
    const uint32_t own = ColourWord(mColour);
    // A current or selected plane is outlined in the highlight colour, and its extensions, dimmed
    // from the same colour, follow suit.
    const uint32_t main = mCurrent != 0 || IsSelected() ? kPlaneHighlight : own;
    const cHudStyle m(main), n(Dimmed(main));
    const cVector3 e1 = PlaneSub(mCorners[1], mCorners[0]);
    const cVector3 e2 = PlaneSub(mCorners[3], mCorners[0]);
    const auto line = [&](const cVector3& a, const cVector3& b, const cHudStyle& style) {
        context.DrawLine(mView.Project2D(a), mView.Project2D(b), style);
    };
    const cVector3* c = mCorners;
    // Extends by ten edge lengths in the plane itself before projection, so perspective shortens
    // the extension as it does the edge. With a width of 200, the corner at x = -100 reaches x =
    // -2100.
    const auto ext = [&](const cVector3& p, const cVector3& e, double f) { return PlaneAdd(p, e, 10 * f); };
    // The plane's own edges use the main style and the tiling extensions the dimmed one. A missing
    // tile mode draws the plain rectangle.
    switch (mTileMode != nullptr ? mTileMode->Value() : 0) {
    case 0:
        for (int32_t k = 0; k < 4; ++k)
            line(c[k], c[(k + 1) % 4], m);
        break;
    case 1:
        line(ext(c[0], e1, -1), c[0], n);
        line(c[0], c[1], m);
        line(c[1], ext(c[1], e1, 1), n);
        line(c[1], c[2], m);
        line(ext(c[2], e1, 1), c[2], n);
        line(c[2], c[3], m);
        line(c[3], ext(c[3], e1, -1), n);
        line(c[3], c[0], m);
        break;
    case 2:
        line(c[0], c[1], m);
        line(ext(c[1], e2, -1), c[1], n);
        line(c[1], c[2], m);
        line(c[2], ext(c[2], e2, 1), n);
        line(c[2], c[3], m);
        line(ext(c[3], e2, 1), c[3], n);
        line(c[3], c[0], m);
        line(c[0], ext(c[0], e2, -1), n);
        break;
    case 3:
        line(ext(c[0], e1, -1), c[0], n);
        line(c[0], c[1], m);
        line(c[1], ext(c[1], e1, 1), n);
        line(ext(c[1], e2, -1), c[1], n);
        line(c[1], c[2], m);
        line(c[2], ext(c[2], e2, 1), n);
        line(ext(c[2], e1, 1), c[2], n);
        line(c[2], c[3], m);
        line(c[3], ext(c[3], e1, -1), n);
        line(ext(c[3], e2, 1), c[3], n);
        line(c[3], c[0], m);
        line(c[0], ext(c[0], e2, -1), n);
        break;
    default:
        break;
    }
    const cPathPoint2D a = mAnchor != nullptr ? mAnchor->Value() : cPathPoint2D{};
    const cPoint2D at = mView.Project2D(PlaneVector(a.x, a.y, 0));
    if (mImage != nullptr) {
        const cNarrowText name(mImage->ValueAddress()->Name(), true);
        // The name keeps the plane's own colour even while the outline is highlighted.
        context.DrawText(at, name.Data(), 0, cHudStyle(own));
    }
    // Only the current plane's handle departs from its own colour: yellow if it is also selected,
    // red if not. Selection alone changes the outline but not the handle.
    const uint32_t handle = mCurrent != 0 ? (IsSelected() ? kPlaneHighlight : kPlaneFallbackColour) : own;
    context.DrawHandleAt(at, 0, cHudStyle(handle), mHot != 0 ? 1 : 0);
}

// Returns false on both paths; what it delivers is the anchor. Without a context no distance can
// be measured in view pixels, so the projected anchor is handed over directly.
bool cFilterStackMetaMPCPlane::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    const cPoint2D at = ProjectedAnchor();
    cMetaHudContext* context = HudContext();
    if (context == nullptr) {
        anchor = at;
        return false;
    }
    const cPoint2D screen = context->CanvasToScreen(at);
    if ((screen - context->CanvasToScreen(EventPosition(event))).Length() < kPlaneReach)
        anchor = context->ScreenToCanvas(screen);
    else
        anchor = context->ScreenToCanvas(anchor);
    return false;
}

void cFilterStackMetaMPCPlane::Hover(const cPoint2D& anchor) {
    // Drag tests this mark, so a plain drag moves the plane only after a hover or a rubber band
    // has set it.
    mHot = ScreenDistanceToAnchor(anchor) < kPlaneReach ? 1 : 0;
}

bool cFilterStackMetaMPCPlane::AnchorInside(const cPoint2D& start, const cPoint2D& end) {
    return InsideBand(ProjectedAnchor(), start, end);
}

void cFilterStackMetaMPCPlane::RubberBandTrack(const cPoint2D& start, const cPoint2D& end) {
    // A band that misses the anchor leaves the mark as it was; clearing it is left to
    // RubberBandUntrack and Hover.
    if (AnchorInside(start, end))
        mHot = 1;
}

void cFilterStackMetaMPCPlane::RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) {
    if (AnchorInside(start, end))
        mHot = 0;
}

void cFilterStackMetaMPCPlane::BeginDrag(const cPenEvent& event) {
    FireBegin();
    mLast = EventSecondPosition(event);
}

// Shift with the first button changes depth, Shift with the right button turns the plane about its
// projected anchor, and the first button alone moves it if it is hot. The depth step here is in
// canvas units, not view pixels as for the camera.
void cFilterStackMetaMPCPlane::Drag(const cPenEvent& event) {
    const cPoint2D q = EventSecondPosition(event);
    const double dx = q.x - mLast.x, dy = q.y - mLast.y;
    const bool shift = (event.modifiers & kMetaShift) != 0;
    const bool control = (event.modifiers & kMetaControl) != 0;
    const bool left = (event.buttons & kMetaFirstButton) != 0;
    const bool right = (event.buttons & kMetaRightButton) != 0;
    if (shift && left) {
        if (mPosition != nullptr) {
            cPathPoint3D v = mPosition->Value();
            v.z += dy;
            mPosition->SetValue(v);
        }
    } else if (shift && right) {
        const cPoint2D a = ProjectedAnchor();
        const auto direction = [&](const cPoint2D& p) {
            // The vertical difference is reversed because canvas y points down, which makes
            // counterclockwise positive: going from right of the anchor to straight above it adds
            // 90 degrees. A point on the anchor itself counts as direction 0.
            const double y = a.y - p.y, x = p.x - a.x;
            return x == 0 && y == 0 ? 0.0 : std::atan2(y, x);
        };
        if (mAngle != nullptr)
            mAngle->SetValue(mAngle->Value() + (direction(q) - direction(mLast)) * 180 / kPlanePi);
    } else if (!shift && !control && left && mHot == 1) {
        MoveBy({dx, dy});
    }
    mLast = q;
}

// Turns a canvas step into a step of the position parameter, using the projected edges as the
// measure; depth is left alone.
void cFilterStackMetaMPCPlane::MoveBy(const cPoint2D& delta) {
    if (mPosition == nullptr)
        return;
    cPoint2D corners[4];
    ProjectedAnchor(corners);
    const double b = mImage != nullptr ? mImage->ValueAddress()->GetSourceWidth() : 0;
    const cPoint2D across = corners[1] - corners[0], down = corners[3] - corners[0];
    const double c = across.Length(), d = down.Length();
    // Edges without length, as when there is no image, give no scale to convert with, and the
    // divisions below would fail.
    if (c == 0 || d == 0)
        return;
    // b / c is source pixels per canvas unit along the width edge. If a 200 wide image projects to
    // across (100, 0) and down (0, 50), a step of (10, 4) gives h = 2 * 10 = 20 and l = 2 * 4 = 8.
    const double h = (b / c) * (across.x * delta.x / c + down.x * delta.y / d);
    const double l = (b / c) * (across.y * delta.x / c + down.y * delta.y / d);
    const double roll = mCamera.roll != nullptr ? mCamera.roll->Value() : 0;
    const double theta = (mAngle != nullptr ? mAngle->Value() : 0) * kPlanePi / 180 + roll * kPlanePi / 90;
    cPathPoint3D v = mPosition->Value();
    v.x += h * std::cos(theta) - l * std::sin(theta);
    v.y += h * std::sin(theta) + l * std::cos(theta);
    mPosition->SetValue(v);
}

bool cFilterStackMetaMPCPlane::ControlPress(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(!IsSelected());
    return true;
}

bool cFilterStackMetaMPCPlane::RubberBandEnd(const cPoint2D& start, const cPoint2D& end) {
    if (!AnchorInside(start, end))
        return false;
    // Toggles, so a second band round the anchor takes the plane out of the selection again;
    // SelectInRect and DeselectInRect set a fixed state instead.
    SetSelected(!IsSelected());
    return true;
}

void cFilterStackMetaMPCPlane::Pick(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(true);
}

void cFilterStackMetaMPCPlane::SelectInRect(const cPoint2D& start, const cPoint2D& end) {
    if (AnchorInside(start, end))
        SetSelected(true);
}

void cFilterStackMetaMPCPlane::Deselect(const cPoint2D& anchor) {
    (void)anchor;
    SetSelected(false);
}

void cFilterStackMetaMPCPlane::DeselectInRect(const cPoint2D& start, const cPoint2D& end) {
    if (AnchorInside(start, end))
        SetSelected(false);
}

} // namespace nFilterStack
