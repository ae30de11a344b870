/*
 * Shifts the picture, and with two point pairs also turns and scales it, so that a tracked point
 * lands on its reference point. Each Render works out where the four corners of the source belong
 * in the destination, and StabMap draws the picture onto them. StabEachPass runs this once for a
 * progressive frame or once per field, moving the filter's time in between, so the points have to
 * be read inside the pass. Both filters start with tracked and reference points in the same
 * places, which leaves the picture where it is.
 */
#include "effects/motion/motion_stab_filters.h"

#include <cmath>
#include <functional>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_path.h"
#include "effects/motion/internal/motion_parameters.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_point.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextStab1Name = 27900;
constexpr uint32_t kTextStab2Name = 27905;
constexpr uint32_t kTextStabTile = 27912;
constexpr uint32_t kTextStabTileTip = 27950;
constexpr uint32_t kTextStabScale = 27913;
constexpr uint32_t kTextStabScaleTip = 27952;
constexpr uint32_t kTextStabRotation = 27914;
constexpr uint32_t kTextStabRotationTip = 27953;
constexpr uint32_t kTextStab1Tracked = 27925;
constexpr uint32_t kTextStab1TrackedTip = 27955;
constexpr uint32_t kTextStab1Reference = 27927;
constexpr uint32_t kTextStab1ReferenceTip = 27957;
// Tracked 1, tracked 2, reference 1, reference 2.
constexpr uint32_t kTextStab2Point[4] = {27930, 27931, 27932, 27933};
// In the order of the labels above; one index serves both tables and mPoints.
constexpr uint32_t kTextStab2PointTip[4] = {27960, 27961, 27962, 27963};
constexpr int32_t kStabHandlePlacement = 5;
constexpr int32_t kStabEdgeTile = 1;
constexpr int32_t kStabSincQuality = 2;

// The current clip's size (0 x 0 without a clip).
void StabClipSize(double& width, double& height) {
    width = height = 0.0;
    if (const cMultiProject* clip = GetCurrentProject()) {
        width = clip->mWidth;
        height = clip->mHeight;
    }
}

// Turns fractions of the clip's size into a position: (0.5, 0.5) in a 76 x 56 clip is (38, 28).
// Without a clip every fraction gives (0, 0).
cPathPoint2D StabClipPoint(double fx, double fy) {
    double w = 0.0, h = 0.0;
    StabClipSize(w, h);
    cPathPoint2D point;
    point.x = w * fx;
    point.y = h * fy;
    return point;
}

// Takes the value the point has at the moment of the call, so a result kept from one field doesn't
// hold for the next.
cPoint2D StabPoint(cParameterPoint2* point) {
    const cPathPoint2D p = point->Value();
    return cPoint2D(p.x, p.y);
}

// The passes of a stabilising render: the source itself with field 0 when the frame is progressive; otherwise the
// context's work image rebuilt from the source keeping the pass's field, the first field the field mode's and the
// second at the context frame + 0.5. pass answers false to stop before the next field (without moving the time).
// False when an interlaced render has no work image.
bool StabEachPass(cFilter& filter, const cRGBABlock* source, cFilterRenderContext& context,
                  const std::function<bool(const cRGBABlock* from, int32_t field)>& pass) {
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        // The answer is ignored here, as there is no second field to hold back.
        pass(source, 0);
        return true;
    }
    cRGBABlock* work = context.WorkImage();
    // Checked before any pass runs, so on false the destination still holds what the caller left
    // in it.
    if (work == nullptr || work->Width() != source->Width() || work->Height() != source->Height())
        return false;
    int32_t field = context.FieldMode;
    for (int32_t i = 0; i < 2; ++i) {
        // Overwrites the work image for each field, so a pass must finish with it before
        // returning.
        source->DeinterlaceTo(field, work, 0);
        if (!pass(work, field))
            break;
        if (i == 0) {
            // Moved only after the first pass, which thus runs at the time the caller had set.
            // With field mode 2 at frame 10, field 2 is drawn first and field 1 follows at 10.5.
            // The filter is still at that time when the function returns.
            filter.SetTime(double(context.Frame) + 0.5);
            field = field == 1 ? 2 : 1;
        }
    }
    return true;
}

// Maps the whole of the image onto the corners of the destination with the Copy mode, sampled as the context's
// quality asks: windowed-sinc areas in a final render, nearest points in a preview.
void StabMap(const cRGBABlock* image, cRGBABlock* destination, const cPoint2D (&corners)[4], int32_t field, bool tile,
             const cFilterRenderContext& context) {
    // One flag sets both the pixel source's quality and the mapper's, so the two can't disagree.
    const bool antiAliased = context.Quality >= 1.0;
    std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(
        nImage8::CreatePixelSource(image, antiAliased ? kStabSincQuality : 0, tile ? kStabEdgeTile : 0));
    if (!pixels)
        return;
    // Constructing the mapper does the drawing; no call follows. It is declared after pixels and
    // so destroyed before it, which keeps the source alive as long as the mapper needs it. The
    // tile flag goes to both objects: one for reading past the edge, one for the area to be
    // covered.
    nImage8::cPerspectiveWrappingPixelSource mapper(pixels.get(), destination, corners[0], corners[1], corners[2],
                                                    corners[3], antiAliased ? 1 : 0, field, kBlendCopy, 256, false,
                                                    tile);
}

// Points and labels are parallel arrays, each with at least count entries.
void StabAddPaths(cMetaHudContext* context, cParameterPoint2* const* points, const uint32_t* labels, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        AddLabelledMetaPath(context, points[i], GetLocalizedText(labels[i]), kStabHandlePlacement)->SetEnabled(1);
}

} // namespace

// One point.

const cGUID& cFSFMotionStab1Pts::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("329a6df4-bc40-11d7-813a-00105aafaaab");
    return id;
}

const cGUID& cFSFMotionStab1Pts::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32c7f9f4-bc40-11d7-8d25-00105aafaaab");
    return id;
}

void cFSFMotionStab1Pts::Register() {
    RegisterFilterClassAndBin<cFSFMotionStab1Pts>(cWString(u"MotionStab1Pts"));
}

cFSFMotionStab1Pts::cFSFMotionStab1Pts(cFilterStack* stack)
    : cFilter(stack, cWString(u"MotionStab1Pts"), GetLocalizedText(kTextStab1Name), true) {
    // Both points start at the clip's centre, so the shift is zero until one of them is moved.
    mTracked = new cParameterPoint2(this, GetLocalizedText(kTextStab1Tracked), StabClipPoint(0.5, 0.5), false, 0, 0,
                                    GetLocalizedText(kTextStab1TrackedTip));
    AddParameter(mTracked);
    mReference = new cParameterPoint2(this, GetLocalizedText(kTextStab1Reference), StabClipPoint(0.5, 0.5), false, 0,
                                      0, GetLocalizedText(kTextStab1ReferenceTip));
    AddParameter(mReference);
    mTile = new cParameterBool(this, GetLocalizedText(kTextStabTile), false, true, 0, 0,
                               GetLocalizedText(kTextStabTileTip));
    AddParameter(mTile);
}

cFSFMotionStab1Pts::~cFSFMotionStab1Pts() = default;

cFilter* cFSFMotionStab1Pts::NewInstance() {
    return new (std::nothrow) cFSFMotionStab1Pts(Stack());
}

void cFSFMotionStab1Pts::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    // The centre is worked out anew from the clip current at this moment, which may differ in size
    // from the one at construction. Other parameters are left alone.
    if (parameter == mTracked || parameter == mReference)
        static_cast<cParameterPoint2*>(parameter)->SetValue(StabClipPoint(0.5, 0.5));
}

void cFSFMotionStab1Pts::Reset() {
    // The base goes first, so the values set below are the ones that remain.
    cFilter::Reset();
    mTracked->SetValue(StabClipPoint(0.5, 0.5));
    mReference->SetValue(StabClipPoint(0.5, 0.5));
    mTile->SetValue(false);
}

void cFSFMotionStab1Pts::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!MotionImagesFit(source, destination))
        return;
    const bool tile = mTile->Value();
    // A shifted picture leaves strips uncovered: a shift of 10 to the right bares the 10 leftmost
    // columns, which must not keep old pixels. With tiling, copies of the picture fill them. The
    // clear comes before the passes so as not to wipe the first field.
    if (!tile)
        destination->Clear();
    const double w = source->Width(), h = source->Height();
    StabEachPass(*this, source, context, [&](const cRGBABlock* from, int32_t field) {
        const cPoint2D t = StabPoint(mTracked), r = StabPoint(mReference);
        const double dx = r.x - t.x, dy = r.y - t.y;
        // The corners run clockwise from the top left, the order StabMap expects. With the tracked
        // point at (40, 30) and the reference at (38, 28), the shift is (-2, -2) and a 76 x 56
        // picture spans (-2, -2) to (74, 54).
        const cPoint2D corners[4] = {{dx, dy}, {w + dx, dy}, {w + dx, h + dy}, {dx, h + dy}};
        StabMap(from, destination, corners, field, tile, context);
        return true;
    });
}

cMetaHudContext* cFSFMotionStab1Pts::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    cParameterPoint2* const points[2] = {mTracked, mReference};
    const uint32_t labels[2] = {kTextStab1Tracked, kTextStab1Reference};
    StabAddPaths(context, points, labels, 2);
    return context;
}

// Two points.

const cGUID& cFSFMotionStab2Pts::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("329b4d82-bc40-11d7-948d-00105aafaaab");
    return id;
}

const cGUID& cFSFMotionStab2Pts::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32c9c022-bc40-11d7-9853-00105aafaaab");
    return id;
}

void cFSFMotionStab2Pts::Register() {
    RegisterFilterClassAndBin<cFSFMotionStab2Pts>(cWString(u"MotionStab2Pts"));
}

namespace {

// The default place of the two-point filter's point: the first of each pair at a third of the width, the second at
// two thirds, both half-way down.
cPathPoint2D Stab2Default(int32_t index) {
    // Points 0 and 2 coincide, as do 1 and 3, so the defaults give no shift, turn or scaling. The
    // two points of a pair must lie apart, or DestinationCorners has no direction or length to
    // work with; without a clip all four fall on (0, 0).
    return StabClipPoint(index % 2 == 0 ? 1.0 / 3.0 : 2.0 / 3.0, 0.5);
}

} // namespace

cFSFMotionStab2Pts::cFSFMotionStab2Pts(cFilterStack* stack)
    : cFilter(stack, cWString(u"MotionStab2Pts"), GetLocalizedText(kTextStab2Name), true) {
    for (int32_t i = 0; i < 4; ++i) {
        mPoints[i] = new cParameterPoint2(this, GetLocalizedText(kTextStab2Point[i]), Stab2Default(i), false, 0, 0,
                                          GetLocalizedText(kTextStab2PointTip[i]));
        AddParameter(mPoints[i]);
    }
    mTile = new cParameterBool(this, GetLocalizedText(kTextStabTile), false, true, 0, 0,
                               GetLocalizedText(kTextStabTileTip));
    AddParameter(mTile);
    mScale = new cParameterBool(this, GetLocalizedText(kTextStabScale), true, true, 0, 0,
                                GetLocalizedText(kTextStabScaleTip));
    AddParameter(mScale);
    mRotation = new cParameterBool(this, GetLocalizedText(kTextStabRotation), true, true, 0, 0,
                                   GetLocalizedText(kTextStabRotationTip));
    AddParameter(mRotation);
}

cFSFMotionStab2Pts::~cFSFMotionStab2Pts() = default;

cFilter* cFSFMotionStab2Pts::NewInstance() {
    return new (std::nothrow) cFSFMotionStab2Pts(Stack());
}

void cFSFMotionStab2Pts::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    for (int32_t i = 0; i < 4; ++i)
        if (parameter == mPoints[i])
            mPoints[i]->SetValue(Stab2Default(i));
}

void cFSFMotionStab2Pts::Reset() {
    cFilter::Reset();
    for (int32_t i = 0; i < 4; ++i)
        mPoints[i]->SetValue(Stab2Default(i));
    mTile->SetValue(false);
    mScale->SetValue(true);
    mRotation->SetValue(true);
}

// Carries each source corner through four steps: relative to the first tracked point, turned,
// scaled, then placed relative to the first reference point. The first pair therefore meets
// whatever the switches say, while the second meets in general only with both rotation and scale
// on. On false the corners are left unset.
bool cFSFMotionStab2Pts::DestinationCorners(double w, double h, cPoint2D (&corners)[4]) const {
    const cPoint2D t1 = StabPoint(mPoints[0]), t2 = StabPoint(mPoints[1]);
    const cPoint2D r1 = StabPoint(mPoints[2]), r2 = StabPoint(mPoints[3]);
    const float dT = float(std::hypot(t1.x - t2.x, t1.y - t2.y));
    const float dR = float(std::hypot(r1.x - r2.x, r1.y - r2.y));
    // Tested after narrowing to float, since those are the values divided below; q is then neither
    // zero nor a division by zero.
    if (dT == 0.0f || dR == 0.0f)
        return false;
    const double q = double(dT) / double(dR);
    // Both angles are taken from the second point towards the first, so their difference is the
    // turn between the pairs. It may go beyond half a circle, which doesn't matter as only its
    // sine and cosine are used.
    const double aT = t1.x == t2.x && t1.y == t2.y ? 0.0 : std::atan2(t1.y - t2.y, t1.x - t2.x);
    const double aR = r1.x == r2.x && r1.y == r2.y ? 0.0 : std::atan2(r1.y - r2.y, r1.x - r2.x);
    const double theta = aT - aR;
    const double c = std::cos(theta), s = std::sin(theta);
    const bool rotate = mRotation->Value(), scale = mScale->Value();
    const cPoint2D source[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int32_t i = 0; i < 4; ++i) {
        double u = source[i].x - t1.x, v = source[i].y - t1.y;
        if (rotate) {
            // Turns by minus theta; ru holds the new u because the next line still needs the old
            // one. With tracked points (100, 100) and (100, 200) and references (100, 100) and
            // (200, 100), theta is -270 degrees, so the offset (0, 100) becomes (100, 0) and the
            // second point lands on its reference.
            const double ru = u * c + v * s;
            v = v * c - u * s;
            u = ru;
        }
        if (scale) {
            // Tracked points 200 apart with references 100 apart give q = 2, which halves the
            // picture.
            u /= q;
            v /= q;
        }
        corners[i] = cPoint2D(r1.x + u, r1.y + v);
    }
    return true;
}

void cFSFMotionStab2Pts::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!MotionImagesFit(source, destination))
        return;
    // Cleared even when tiling, unlike in the one-point filter, because a pass can end without
    // drawing anything.
    destination->Clear();
    const bool tile = mTile->Value();
    const double w = source->Width(), h = source->Height();
    StabEachPass(*this, source, context, [&](const cRGBABlock* from, int32_t field) {
        cPoint2D corners[4];
        // Coinciding points stop the render. If that happens only at the second field's time, the
        // first field is already drawn and the other rows stay cleared.
        if (!DestinationCorners(w, h, corners))
            return false;
        StabMap(from, destination, corners, field, tile, context);
        return true;
    });
}

cMetaHudContext* cFSFMotionStab2Pts::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    StabAddPaths(context, mPoints, kTextStab2Point, 4);
    return context;
}

} // namespace nFilterStack
