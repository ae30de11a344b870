/*
 * Turns pen presses and drags into moves, turns and scalings of one light-table level's placement,
 * and keeps the canvas in step through a worker thread. Each drag step goes through the hooks to
 * the store, is read back into the shape's copy and asks for a recomposition; a request that
 * arrives while the job runs sets a flag that the main-loop callback picks up later. The copy is
 * written back whenever a job starts, at release and when the shape is suspended or ended, so it
 * must be reread after a change made elsewhere. Ending runs through ActivatePaintTargetEx to
 * OutOfPegDeactivate, which frees the shape.
 */
#include "tools/shapes/out_of_peg_shape.h"

#include <cmath>
#include <new>
#include <numbers>

#include "config/localisation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/system_info.h"
#include "gui/menu.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape_selection.h"

namespace {

using nShapeParts::kCtrl;
using nShapeParts::kFirstButton;
using nShapeParts::kSecondButton;
using nShapeParts::kShift;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextOutOfPegShape = 9581138;
constexpr uint32_t kTextResetPosition = 9582011;
constexpr uint32_t kTextResetZoom = 9582013;
constexpr uint32_t kTextResetAngle = 9582012;
// Identifiers that the reset menu's Popup hands back; PegResetMenu takes a result outside these
// three as no choice.
constexpr int32_t kItemPosition = 10;
constexpr int32_t kItemAngle = 20;
constexpr int32_t kItemZoom = 30;

constexpr int32_t kPegModeMove = 0;
constexpr int32_t kPegModeRotate = 1;
constexpr int32_t kPegModeZoom = 2;
constexpr int32_t kPegModeNone = 3;

constexpr uint32_t kDisplacedColour = 0xFFFF0000;
constexpr uint32_t kIdentityColour = 0xFF00FF00;
constexpr double kDoubleClickPixels = 5.0;

cShapeOutOfPeg* gCurrentOutOfPeg = nullptr;
// The last press that started a drag, shared by every shape: its window position and time.
double gLastPressX = -1e9;
// The far negative start values keep the first press from matching as the second half of a double
// click.
double gLastPressY = -1e9;
double gLastPressTime = -1e9;

nOutOfPegShape::cOutOfPegHooks gDefaultOutOfPegHooks;
// Never null: InstallHooks puts the default table back when it is given null, so PegLightTable can
// dereference it unchecked.
nOutOfPegShape::cOutOfPegHooks* gOutOfPegHooks = &gDefaultOutOfPegHooks;
int32_t gDefaultCurrentKey = 0;

nOutOfPegShape::cOutOfPegHooks& PegLightTable() {
    return *gOutOfPegHooks;
}

cShapeOutOfPeg* OutOfPeg(cShape* shape) {
    return static_cast<cShapeOutOfPeg*>(shape);
}

void PegMarkClipForRedraw() {
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->SetRedrawPending();
    }
}

void PegUpdateClip() {
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr) {
        clip->UpdateAll();
    }
}

void PegClearStatus() {
    PegLightTable().SetStatusText(cWString(), cWString());
}

// The corners of the drawing through the shape's placement: top-left, top-right, bottom-right, bottom-left.
void PegQuad(cShapeOutOfPeg* s, cPoint2D (&corners)[4]) {
    const cPaintContext* ctx = ShapeContext(s);
    s->placement.MapCorners(ctx->width, ctx->height, nShapeParts::CurrentPixelAspect(), corners);
}

// The mean of the corners stays the centre when the frame is turned. A 200 x 100 drawing at its
// identity placement gives (100, 50).
cPoint2D PegCentre(const cPoint2D (&c)[4]) {
    return cPoint2D((c[0].x + c[1].x + c[2].x + c[3].x) / 4.0, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0);
}

// The middle of the edge between the top-right and bottom-right corners, so the handle turns with
// the drawing.
cPoint2D PegRotationHandle(const cPoint2D (&c)[4]) {
    return cPoint2D((c[1].x + c[2].x) / 2.0, (c[1].y + c[2].y) / 2.0);
}

bool PegIsNear(const cPoint2D& a, const cPenEvent& event, double tolerance) {
    return std::fabs(a.x - event.x) <= tolerance && std::fabs(a.y - event.y) <= tolerance;
}

// Corners are tried first, then the rotation handle, then the inside, so a handle wins where it
// overlaps the frame's interior. A corner hit also records its number, from 1 to 4, in the shape
// for the highlight.
int32_t PegHitTest(cShapeOutOfPeg* s, const cPenEvent& event) {
    cPoint2D c[4];
    PegQuad(s, c);
    const double t = nShapeParts::HitTolerance(s);
    for (int32_t i = 0; i < 4; ++i) {
        if (PegIsNear(c[i], event, t)) {
            s->corner = i + 1;
            return kPegModeZoom;
        }
    }
    if (PegIsNear(PegRotationHandle(c), event, t)) {
        return kPegModeRotate;
    }
    // Counts the edges along whose direction the point lies ahead of the starting corner. Inside a
    // rectangle all four count; for a 200 x 100 frame, (300, 300) passes the left and top tests
    // but fails the right and bottom ones, so the count is 2 and the gesture is none. A frame
    // collapsed to a point counts 0 and is treated as a move.
    int32_t positive = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D& a = c[i];
        const cPoint2D& b = c[(i + 1) % 4];
        if ((b.x - a.x) * (event.x - a.x) + (b.y - a.y) * (event.y - a.y) > 0) {
            ++positive;
        }
    }
    return positive == 4 || positive == 0 ? kPegModeMove : kPegModeNone;
}

// The direction from p to q in radians, 0 to 2 pi, growing counter-clockwise on the canvas (y downward).
double PegDirection(const cPoint2D& p, const cPoint2D& q) {
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    double a = 0.0;
    // A vertical direction is handled apart because the slope would divide by zero; two equal
    // points end up here too and read as straight up.
    if (dx != 0.0) {
        a = std::atan(-dy / dx);
    } else {
        a = dy > 0 ? 3.0 * std::numbers::pi / 2.0 : std::numbers::pi / 2.0;
    }
    if (dx < 0) {
        a += std::numbers::pi;
    }
    // This adds a constant half turn: a point to the right gives pi and one straight above gives 3
    // pi / 2. PegDrag uses only the difference of two directions, where the offset cancels,
    // leaving a quarter turn for that pair. A caller needing an absolute angle must allow for it.
    a += std::numbers::pi;
    if (a > 2.0 * std::numbers::pi) {
        a -= 2.0 * std::numbers::pi;
    }
    return a;
}

// Keeps the zoom ratio in PegDrag finite and above zero when the pointer is on the centre.
// Starting there and moving to 3 right and 4 down gives 5 / 1, a zoom factor of 5.
double PegDistanceOrOne(const cPoint2D& a, const cPoint2D& b) {
    const double d = (a - b).Length();
    return d < 1e-5 ? 1.0 : d;
}

// Drops the fraction toward zero and turns infinities and NaN into 0, since converting those to an
// integer is undefined.
int32_t PegWhole(double value) {
    return std::isfinite(value) ? int32_t(std::trunc(value)) : 0;
}

// The event's position in the window (the view's pixels), for the double-click test.
cPoint2D PegWindowPosition(cShapeOutOfPeg* s, const cPenEvent& event) {
    cHudContext* overlay = ShapeContext(s)->clipAlias;
    const cPoint2D canvas(event.x, event.y);
    // Window pixels keep the double-click distance independent of the view's zoom; without an
    // overlay the canvas position stands in.
    return overlay != nullptr ? overlay->CanvasToScreen(canvas) : canvas;
}

void PegReadPlacement(cShapeOutOfPeg* s) {
    s->placement = PegLightTable().GetOutOfPeg(s->level, nullptr);
}

void PegStartJob(cShapeOutOfPeg* s) {
    PegLightTable().SetStatusText(cWString(u"..."), cWString());
    // A running job still uses its clip and work image, so nothing of it is touched here. The
    // request is only noted, and several requests during one run merge into a single restart.
    if (s->job != nullptr && s->job->IsRunning()) {
        s->restartPending = 1;
        return;
    }
    // A finished result that the main loop has not yet shown is shown now, before the flag that
    // announces it is cleared.
    if (s->job != nullptr && s->job->done != 0) {
        s->job->Stop();
        PegUpdateClip();
    }
    if (s->job == nullptr) {
        s->job = new cShapeOutOfPeg::cJob();
    }
    // The clip and a work image of its size, set on this thread before the job starts.
    cMultiProject* clip = GetCurrentProject();
    s->job->clip = clip;
    if (clip != nullptr && (s->job->work == nullptr || s->job->work->Width() != clip->mWidth ||
                            s->job->work->Height() != clip->mHeight)) {
        delete s->job->work;
        // If this allocation fails, work is null and Run skips the drawing but still reports
        // completion.
        s->job->work = new (std::nothrow) cRGBABlock(clip->mWidth, clip->mHeight);
    }
    s->restartPending = 0;
    // The store must hold the shape's copy before the job starts, because the recomposition draws
    // the levels through their stored placements.
    PegLightTable().SetOutOfPeg(s->level, s->placement);
    // Cleared before the start; clearing it afterwards could wipe out the completion of a quick
    // run.
    s->job->done = 0;
    s->job->Start();
}

// Discards the job together with any queued restart, so the main loop does not start a new one
// behind the caller's back. Works without a job as well.
void PegStopJob(cShapeOutOfPeg* s) {
    if (s->job != nullptr) {
        s->job->Stop();
        delete s->job;
        s->job = nullptr;
    }
    s->restartPending = 0;
    PegClearStatus();
}

// Each main-loop turn while no button is held: a finished recomposition is shown, a queued one started.
void OutOfPegMainLoop(void* data) {
    cShapeOutOfPeg* s = static_cast<cShapeOutOfPeg*>(data);
    // Both tests are needed: done is set inside Run, a moment before the thread itself has ended.
    if (s->job != nullptr && s->job->done != 0 && !s->job->IsRunning()) {
        s->job->Stop();
        s->job->done = 0;
        PegUpdateClip();
        // With a restart queued, the busy text stays up for the next run.
        if (s->restartPending == 0) {
            PegClearStatus();
        }
    }
    if (s->restartPending != 0 && (s->job == nullptr || !s->job->IsRunning())) {
        PegStartJob(s);
    }
}

void PegResetMenu(cShapeOutOfPeg* s) {
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kTextResetPosition), kItemPosition, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextResetZoom), kItemZoom, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextResetAngle), kItemAngle, 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    if (chosen != kItemPosition && chosen != kItemAngle && chosen != kItemZoom) {
        return;
    }
    // Read afresh so that resetting one component keeps the present values of the other two.
    PegReadPlacement(s);
    if (chosen == kItemPosition) {
        s->placement.SetPosition(0.0, 0.0);
    } else if (chosen == kItemAngle) {
        s->placement.SetAngle(0.0);
    } else {
        s->placement.SetZoom(1.0);
    }
    PegLightTable().SetOutOfPeg(s->level, s->placement);
    PegLightTable().RefreshOutOfPegGadgets();
    PegMarkClipForRedraw();
    RefreshCurrentImage(true);
}

// Applies the step between the previous event and this one to the level being edited. The centre
// comes from the placement before the step, so both pointer positions are measured against the
// same point.
void PegDrag(cShapeOutOfPeg* s, const cPenEvent& event) {
    const int32_t key = PegLightTable().GetCurrentOutOfPegKey();
    cPoint2D c[4];
    PegQuad(s, c);
    const cPoint2D centre = PegCentre(c);
    const cPoint2D now(event.x, event.y);
    const cPoint2D last(s->lastEvent.x, s->lastEvent.y);
    switch (s->mode) {
    case kPegModeMove:
        // Positions are cut to whole pixels before subtracting, so fractions do not build up over
        // a drag: x going 60, 70.9, 85.5 moves by 10 and then 15, which is 25 in all.
        PegLightTable().MoveOutOfPeg(key, double(PegWhole(event.x) - PegWhole(s->lastEvent.x)),
                                  double(PegWhole(event.y) - PegWhole(s->lastEvent.y)));
        break;
    case kPegModeRotate:
        PegLightTable().RotateOutOfPeg(key, PegDirection(centre, now) - PegDirection(centre, last));
        break;
    case kPegModeZoom:
        PegLightTable().ZoomOutOfPeg(key, PegDistanceOrOne(now, centre) / PegDistanceOrOne(last, centre));
        break;
    default:
        break;
    }
    // The hooks changed the store, not the shape. Without this reread, the next PegStartJob would
    // write the old copy back and undo the step.
    PegReadPlacement(s);
    s->lastEvent = event;
    PegLightTable().RefreshOutOfPegGadgets();
}

void OutOfPegPenEvent(cShape* shape, cPenEvent& event) {
    cShapeOutOfPeg* s = OutOfPeg(shape);
    const bool first = (event.buttons & kFirstButton) != 0;
    const bool second = (event.buttons & kSecondButton) != 0;
    const bool ctrl = (event.modifiers & kCtrl) != 0;
    const bool shift = (event.modifiers & kShift) != 0;
    // With no button held, this branch also runs for hovering, so the mode follows the pointer and
    // DrawFeedback can highlight the handle a press would take.
    if (s->state == 0) {
        if (second && !shift && !ctrl) {
            PegResetMenu(s);
            return;
        }
        PegReadPlacement(s);
        if (second && ctrl) {
            s->mode = kPegModeZoom;
        } else if (ctrl) {
            s->mode = kPegModeRotate;
        } else {
            s->mode = PegHitTest(s, event);
        }
        s->lastEvent = event;
        if (first || second) {
            const cPoint2D at = PegWindowPosition(s, event);
            const double now = nOS::GetTime();
            if (std::fabs(at.x - gLastPressX) < kDoubleClickPixels && std::fabs(at.y - gLastPressY) < kDoubleClickPixels &&
                now - gLastPressTime < GetDoubleClickSeconds()) {
                // Forgets the press so that a third quick one is not taken as another double
                // click. The shape is freed by the call that follows, hence the immediate return.
                gLastPressTime = -1e9;
                ActivatePaintTargetEx(nullptr, false);
                return;
            }
            gLastPressX = at.x;
            gLastPressY = at.y;
            gLastPressTime = now;
            PegStartJob(s);
            s->state = 1;
        }
        PegMarkClipForRedraw();
        return;
    }
    // The release ends the drag without applying its own position; the last move event has the
    // final word. The job is stopped first, then the placement is stored and the image refreshed.
    if (!first && !second) {
        PegStopJob(s);
        PegLightTable().SetOutOfPeg(s->level, s->placement);
        PegLightTable().RefreshOutOfPegGadgets();
        RefreshCurrentImage(true);
        s->state = 0;
        return;
    }
    PegDrag(s, event);
    PegStartJob(s);
    PegMarkClipForRedraw();
}

void OutOfPegDrawFeedback(cShape* shape) {
    cShapeOutOfPeg* s = OutOfPeg(shape);
    cHudContext* overlay = ShapeContext(s)->clipAlias;
    if (overlay == nullptr) {
        return;
    }
    cPoint2D c[4];
    PegQuad(s, c);
    const cPoint2D centre = PegCentre(c);
    const cPoint2D handle = PegRotationHandle(c);
    // One colour marks a displaced drawing and another an undisplaced one, for the whole frame and
    // its handles.
    const cHudStyle style(s->placement.IsDisplaced() ? kDisplacedColour : kIdentityColour);
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawLine(c[i], c[(i + 1) % 4], style);
    }
    overlay->DrawLine(centre, handle, style);
    for (int32_t i = 0; i < 4; ++i) {
        overlay->DrawPointHandle(c[i], 0, style, s->mode == kPegModeZoom && s->corner == i + 1 ? 1 : 0);
    }
    overlay->DrawPointHandle(handle, 3, style, s->mode == kPegModeRotate ? 1 : 0);
    overlay->DrawPointHandle(centre, 0, style, s->mode == kPegModeMove ? 1 : 0);
}

void OutOfPegActivate(cShape* shape) {
    cShapeOutOfPeg* s = OutOfPeg(shape);
    PegLightTable().SetCurrentOutOfPegKey(s->level);
    PegLightTable().RefreshOutOfPegGadgets();
    s->state = 0;
}

void OutOfPegSuspend(cShape* shape) {
    cShapeOutOfPeg* s = OutOfPeg(shape);
    PegLightTable().SetOutOfPeg(s->level, s->placement);
    PegLightTable().SetCurrentOutOfPegKey(0);
    PegLightTable().RefreshOutOfPegGadgets();
    s->state = 0;
}

void OutOfPegDeactivate(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cShapeOutOfPeg* s = OutOfPeg(shape);
    PegLightTable().SetOutOfPeg(s->level, s->placement);
    // Key 0 is what the shape leaves behind when it no longer edits a level.
    PegLightTable().SetCurrentOutOfPegKey(0);
    PegLightTable().RefreshOutOfPegGadgets();
    // Clears the record only if it still names this shape, so that another shape's record
    // survives.
    if (gCurrentOutOfPeg == s) {
        gCurrentOutOfPeg = nullptr;
    }
    // The callback holds a plain pointer to the shape, so it has to be gone before the delete
    // below.
    nToolkit::Hooks().RemoveMainLoopCallback(OutOfPegMainLoop, s);
    PegStopJob(s);
    delete s;
}

// Ends the shape just as Apply does; the placement is not rolled back, because OutOfPegDeactivate
// stores the current copy.
void OutOfPegAbort(cShape* shape, const cWString* arguments) {
    (void)shape;
    (void)arguments;
    ActivatePaintTargetEx(nullptr, false);
}

uint8_t OutOfPegApply(cShape* shape) {
    (void)shape;
    ActivatePaintTargetEx(nullptr, false);
    return 0;
}

} // namespace

cShapeOutOfPeg::cJob::cJob() : nOS::cThread(cWString(u"cShapeOutOfPeg::cJob")) {}

cShapeOutOfPeg::cJob::~cJob() {
    // The thread has to end before its work image is deleted, since Run draws into it.
    Stop();
    delete work;
}

// The stack of the clip rebuilt for its current frame, every light-table level drawn through its placement, with the
// job's own work image: the display buffer stays the views' while the job runs.
void cShapeOutOfPeg::cJob::Run() {
    if (clip != nullptr && work != nullptr && work->HasPixels()) {
        clip->RebuildBlendingStack(work);
    }
    // Set even when nothing was drawn, so the main loop can finish the cycle and clear the status
    // text.
    done = 1;
}

namespace nOutOfPegShape {

cOutOfPegs::cValue cOutOfPegHooks::GetOutOfPeg(int32_t key, bool* found) {
    return GetOutOfPegs().GetValue(key, found);
}

void cOutOfPegHooks::SetOutOfPeg(int32_t key, const cOutOfPegs::cValue& placement) {
    GetOutOfPegs().SetValue(key, placement);
}

// The default move, turn and zoom read the value, change it and write it back, so successive steps
// accumulate: offsets and angles add up, zoom factors multiply.
void cOutOfPegHooks::MoveOutOfPeg(int32_t key, double dx, double dy) {
    cOutOfPegs::cValue v = GetOutOfPegs().GetValue(key, nullptr);
    v.SetPosition(v.x + dx, v.y + dy);
    GetOutOfPegs().SetValue(key, v);
}

void cOutOfPegHooks::RotateOutOfPeg(int32_t key, double radians) {
    cOutOfPegs::cValue v = GetOutOfPegs().GetValue(key, nullptr);
    v.SetAngle(v.angle + radians);
    GetOutOfPegs().SetValue(key, v);
}

void cOutOfPegHooks::ZoomOutOfPeg(int32_t key, double factor) {
    cOutOfPegs::cValue v = GetOutOfPegs().GetValue(key, nullptr);
    v.SetZoom(v.zoom * factor);
    GetOutOfPegs().SetValue(key, v);
}

int32_t cOutOfPegHooks::GetCurrentOutOfPegKey() {
    return gDefaultCurrentKey;
}

void cOutOfPegHooks::SetCurrentOutOfPegKey(int32_t key) {
    gDefaultCurrentKey = key;
}

cOutOfPegHooks& Hooks() {
    return *gOutOfPegHooks;
}

// The table is kept by pointer and not owned, so it must outlive its use or be replaced first by
// installing null.
void InstallHooks(cOutOfPegHooks* hooks) {
    gOutOfPegHooks = hooks != nullptr ? hooks : &gDefaultOutOfPegHooks;
}

} // namespace nOutOfPegShape

cShapeOutOfPeg* CreateOutOfPegShape(int32_t key) {
    cShapeOutOfPeg* s = new cShapeOutOfPeg();
    s->displayName = &GetLocalizedText(kTextOutOfPegShape);
    s->level = key;
    static_cast<cShape*>(s)->key = "Out Of Peg";
    s->cursor = 0;
    s->paints = 0;
    s->deferredEvents = 1;
    s->PenEvent = OutOfPegPenEvent;
    s->Idle = nullptr;
    s->HideFeedback = ShapeNoOp;
    s->RefreshArea = nullptr;
    s->DrawFeedback = OutOfPegDrawFeedback;
    s->Deactivate = OutOfPegDeactivate;
    s->Activate = OutOfPegActivate;
    s->Suspend = OutOfPegSuspend;
    s->EraseLast = nullptr;
    s->Abort = OutOfPegAbort;
    s->Apply = OutOfPegApply;
    s->Undo = nullptr;
    s->Redo = nullptr;
    s->lastEvent.Clear();
    // Makes the first main-loop turn start a composition, without waiting for a press.
    s->restartPending = 1;
    s->placement = PegLightTable().GetOutOfPeg(key, nullptr);
    nToolkit::Hooks().AddMainLoopCallback(OutOfPegMainLoop, s);
    // Activation comes after the callbacks and the placement are set, because it puts them to use.
    // A shape being replaced is deactivated here, before the new one is recorded.
    ActivatePaintTargetEx(s, true);
    gCurrentOutOfPeg = s;
    return s;
}

cShapeOutOfPeg* GetCurrentOutOfPegShape() {
    return gCurrentOutOfPeg;
}

void ReloadOutOfPegShape(bool start) {
    cShapeOutOfPeg* s = gCurrentOutOfPeg;
    if (s == nullptr) {
        return;
    }
    // Read before the job starts, since PegStartJob writes the shape's copy to the store and would
    // otherwise overwrite the outside change.
    s->placement = PegLightTable().GetOutOfPeg(s->level, nullptr);
    if (start) {
        PegStartJob(s);
    } else {
        PegStopJob(s);
        PegUpdateClip();
    }
    PegMarkClipForRedraw();
}

void EndOutOfPegShape() {
    // Checks that this shape is the active target, so that the call does not end some other
    // temporary one.
    if (gCurrentOutOfPeg != nullptr && GetCurrentShape() == gCurrentOutOfPeg) {
        ActivatePaintTargetEx(nullptr, false);
    }
}
