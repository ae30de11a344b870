/*
 * Lets the user edit a clip's camera path on the canvas: keys are placed, moved, zoomed, rotated,
 * deleted or copied from a neighbouring drawing, and the path is drawn over the clip.
 * CameraPathPenEvent routes an event to the context menu, a drag step, the release, the hover
 * search or the press, depending on the buttons and the dragging flag. These steps share one
 * static cCameraPathTool, so what a press stores there steers the following drag steps and the
 * highlights in the overlay. Drags change the clip's path in place and are recorded on release,
 * while deletions, insertions and menu commands prepare a changed copy and hand it to
 * RecordCameraPathChange.
 */
#include "tools/shapes/camera_shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/localisation.h"
#include "document/camera/camera_path_curve.h"
#include "document/camera/camera_path_file.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "tools/camera/camera_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape.h"

namespace {

constexpr uint32_t kTextCameraShape = 23362;
constexpr uint32_t kTextDeleteKey = 23810;
constexpr uint32_t kTextInsertKey = 23811;
constexpr uint32_t kTextPreviousClipKey = 9523815;
constexpr uint32_t kTextNextClipKey = 9523816;
constexpr uint32_t kTextFitKey = 9523817;
constexpr uint32_t kTextResetKey = 11023817;
constexpr uint32_t kTextNoPreviousClip = 9523820;
constexpr uint32_t kTextNoNextClip = 9523821;
constexpr uint32_t kTextPreviousClipHasNoKey = 9523822;
constexpr uint32_t kTextNextClipHasNoKey = 9523823;

// Handles: the four corners, the whole path (Ctrl), the rotation handle, a key's centre.
constexpr int32_t kHandleNone = -1;
constexpr int32_t kHandleWholePath = 5;
constexpr int32_t kHandleRotation = 6;
constexpr int32_t kHandleCentre = 7;

// Frame points: the centre, the corners 1 to 4, the rotation handle.
constexpr int32_t kFramePoints = 6;
// An index into the frame points, not a handle number: rotation is point 5 but handle 6, whereas
// the corners have the same number 1 to 4 in both.
constexpr int32_t kRotationPoint = 5;

cShape gCameraShape;
// Stands in for the real popup when set; null shows the menu itself.
int32_t (*gMenuPopup)(cAIMenu& menu) = nullptr;

// What the tool keeps between events.
struct cCameraPathTool {
    cCameraKeyTransform transform;
    cPoint2D localPoints[kFramePoints];
    // Holds the points of whichever key went through ComputeFramePoints last, so they must be used
    // before the next call.
    cPoint2D framePoints[kFramePoints];
    // Where the previous whole-path step ended; the next step moves by the difference from it.
    cPenEvent lastEvent{};
    // Set by a press that has something to drag and cleared by the release or by activating the
    // shape.
    int32_t dragging = 0;
    int32_t handle = kHandleNone;
    // Tells which key's centre is highlighted, since every key has one; corners and rotation are
    // searched on the current key only.
    int32_t hoveredKey = -1;
    // The rotation of the dragged key in degrees. It is not wrapped at 360, so several turns in
    // one drag add up.
    double angle = 0.0;
    cCameraPath snapshot; // the clip's path at the last press: the drag's state before
    // Keeps a held button on a locked path from sounding again with each event; hovering clears
    // it.
    uint8_t beeped = 0;
};

cCameraPathTool& Tool() {
    static cCameraPathTool tool;
    return tool;
}

cPaintContext* Context(cShape* shape) {
    return nShapeParts::ShapeContext(shape);
}

// The six frame points of a key, in frame coordinates and in the clip.
void ComputeFramePoints(const cPlacement& key) {
    cCameraPathTool& tool = Tool();
    const cStoryboard* document = GetCurrentStoryboard();
    const cStoryboardCamera camera =
        document != nullptr ? const_cast<cStoryboard*>(document)->GetCamera() : cStoryboardCamera();
    // Half sizes, because the key's position is the centre of its frame and the corners lie on
    // either side of it.
    const double w = camera.width * 0.5;
    const double h = camera.height * 0.5;
    tool.localPoints[0] = cPoint2D(0, 0);
    tool.localPoints[1] = cPoint2D(-w, -h);
    tool.localPoints[2] = cPoint2D(w, -h);
    tool.localPoints[3] = cPoint2D(w, h);
    tool.localPoints[4] = cPoint2D(-w, h);
    tool.localPoints[kRotationPoint] = cPoint2D(w, 0);
    SetCameraKeyTransform(tool.transform, key);
    for (int32_t i = 0; i < kFramePoints; ++i) {
        tool.framePoints[i] = tool.transform.Map(tool.localPoints[i]);
    }
}

// A frame point under the event: within the hit distance in a square, strict bounds, whole pixels.
bool HitsFramePoint(cShape* shape, int32_t point, const cPenEvent& event) {
    // The tolerance loses its fraction here and the comparison is strict: with 6, a point 5.9
    // pixels away is hit and one exactly 6 away is not.
    const int32_t r = int32_t(nShapeParts::HitTolerance(shape));
    const cPoint2D& p = Tool().framePoints[point];
    return std::fabs(p.x - double(int32_t(event.x))) < r && std::fabs(p.y - double(int32_t(event.y))) < r;
}

// The handle under the event: the current key's corners and rotation handle first, then each key's centre. Sets the
// handle (and the hovered key) and gives the key it stopped at, or -1.
int32_t SearchHandle(cShape* shape, const cPenEvent& event) {
    cCameraPathTool& tool = Tool();
    // Needs a current clip; the callers have checked for one. A miss leaves the handle as it was,
    // so callers reset it to kHandleNone beforehand.
    const cCameraPath& path = GetCurrentProject()->mCameraPath;
    for (int32_t i = 0; i < int32_t(path.mPoints.size()); ++i) {
        ComputeFramePoints(path.mPoints[size_t(i)]);
        // Keys are tested in index order, so the centre of a key before the current one wins over
        // the current key's corners. Within the current key, corners and rotation come before its
        // centre, which keeps them reachable when the frame is small.
        if (i == path.mEditedPoint) {
            for (int32_t corner = 1; corner <= 4; ++corner) {
                if (HitsFramePoint(shape, corner, event)) {
                    tool.handle = corner;
                    return i;
                }
            }
            if (HitsFramePoint(shape, kRotationPoint, event)) {
                tool.handle = kHandleRotation;
                return i;
            }
        }
        if (HitsFramePoint(shape, 0, event)) {
            tool.handle = kHandleCentre;
            tool.hoveredKey = i;
            return i;
        }
    }
    return -1;
}

void Redraw(cMultiProject* clip) {
    clip->SetRedrawPending();
    nShapeParts::RequestClipRedraw();
}

void Edited(cShape* shape, cMultiProject* clip) {
    Redraw(clip);
    RefreshCameraToolPanel(Context(shape));
}

cPlacement DefaultKey() {
    cPlacement key;
    if (const cStoryboard* document = GetCurrentStoryboard()) {
        // A pixel aspect ratio of zero or less counts as 1, which keeps the division below valid.
        // A height of 1000 with ratio 2 gives y = 250.
        const double aspect = document->GetPixelAspectRatio() > 0 ? document->GetPixelAspectRatio() : 1.0;
        key.x = double(document->GetWidth() / 2);
        key.y = document->GetHeight() / aspect * 0.5;
    }
    return key;
}

// One drag step of the handle.
void DragStep(cShape* shape, cMultiProject* clip, cPenEvent& event) {
    cCameraPathTool& tool = Tool();
    cCameraPath& path = clip->mCameraPath;
    // A current key is required even when the whole path is dragged, as the frame points are taken
    // from it.
    if (path.mEditedPoint < 0 || path.mEditedPoint >= int32_t(path.mPoints.size())) {
        return;
    }
    cPlacement& key = path.mPoints[size_t(path.mEditedPoint)];
    // Computed anew at each step, because the previous step may have changed the key and the
    // distances below must match its present frame.
    ComputeFramePoints(key);
    const cPoint2D centre = tool.framePoints[0];
    const cPoint2D at = nShapeParts::PointOf(event);
    switch (tool.handle) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // The zoom grows by the ratio of the pointer's distance to the corner's distance from the
        // centre: zoom 1 with the corner at 100 and the pointer at 150 becomes 1.5. The 0.01
        // limits prevent a division by zero and a zoom that collapses to nothing, from which no
        // later drag could recover.
        const double a = centre.Distance(tool.framePoints[tool.handle]);
        const double b = centre.Distance(at);
        if (std::fabs(b) > 0.01 && std::fabs(a) > 0.01 && path.mZoomLock == 0) {
            key.zoom = key.zoom / a * b;
        }
        break;
    }
    // Every key gets the same whole-pixel shift, so the shape of the path is kept.
    case kHandleWholePath: {
        const double dx = double(int32_t(event.x - tool.lastEvent.x));
        const double dy = double(int32_t(event.y - tool.lastEvent.y));
        for (cPlacement& each : path.mPoints) {
            each.x += dx;
            each.y += dy;
        }
        tool.lastEvent = event;
        break;
    }
    case kHandleRotation: {
        const double ex = event.x - centre.x;
        const double ey = event.y - centre.y;
        // The y difference is negated because y grows downwards on the canvas, which makes
        // counter-clockwise positive. A pointer exactly on the centre has no direction and counts
        // as 0.
        double angle0 = ex == 0 && ey == 0 ? 0.0 : std::atan2(-ey, ex) * 180.0 / M_PI;
        if (angle0 < 0) {
            angle0 += 360.0;
        }
        // The factor is 1/360. The stored angle is reduced to a single turn for the comparison,
        // then the shorter way round is added to the full angle. From 350 with the pointer at 10,
        // the difference of -340 becomes 20 and the result is 370, so the key does not spin back
        // when it passes zero.
        const double turns = std::floor(tool.angle * 0.002777777777777778);
        double d = angle0 - (tool.angle - 360.0 * turns);
        if (d > 180) {
            d -= 360;
        } else if (d < -180) {
            d += 360;
        }
        // Rounds to whole degrees. The angle is followed even under the rotation lock; only the
        // key is left alone then.
        tool.angle = std::floor(tool.angle + d + 0.5);
        if (path.mRotationLock == 0) {
            key.rotation = tool.angle;
        }
        break;
    }
    case kHandleCentre:
        if (path.mXLock == 0) {
            // Moves by whole pixels and keeps the key's fraction: from 10.5 with the pointer at
            // 14.2 the step is 3 and the key lands on 13.5. Each axis has its own lock.
            key.x += double(int32_t(event.x - key.x));
        }
        if (path.mYLock == 0) {
            key.y += double(int32_t(event.y - key.y));
        }
        break;
    default:
        break;
    }
    Edited(shape, clip);
}

void Press(cShape* shape, cMultiProject* clip, cPenEvent& event) {
    cCameraPathTool& tool = Tool();
    // A locked path never starts a drag, so further events with the button held arrive here again;
    // the flag limits them to one sound.
    if (clip->mCameraPath.mLockAll != 0) {
        if (tool.beeped == 0) {
            PlayFeedbackSound(0);
        }
        tool.beeped = 1;
        return;
    }
    tool.lastEvent = event;
    if (GetCurrentStoryboard() == nullptr || Context(shape)->clipAlias == nullptr) {
        return;
    }
    // SearchHandle writes the handle only on a hit, so an old one has to be cleared first.
    tool.handle = kHandleNone;
    if ((event.modifiers & nShapeParts::kCtrl) != 0) {
        tool.handle = kHandleWholePath;
        tool.dragging = 1;
    } else {
        const int32_t found = SearchHandle(shape, event);
        // A miss gives -1 and so deselects the current key, unless the branch below finds or
        // creates another.
        clip->mCameraPath.mEditedPoint = found;
        if (found < 0) {
            ApplyPointerConstraint(event);
            if ((event.buttons & nShapeParts::kFirstButton) != 0) {
                // The order matters: an existing key is taken before a new one is put on the path.
                // The first test also catches a key exactly at the edge of the tolerance, which
                // the strict test in SearchHandle passes over.
                if (HitCameraKeyPosition(shape, event) || InsertCameraKeyOnPath(shape, event, false)) {
                    // The key found or inserted is current.
                } else if (clip->mCameraPath.mPoints.size() < 2) {
                    cCameraPath& path = clip->mCameraPath;
                    // Free placement works only while the path has fewer than two keys; with more,
                    // a press away from the path merely deselects. The new key takes rotation and
                    // zoom from the last one, so the frame keeps its size and tilt.
                    cPlacement key{event.x, event.y, 0.0, 1.0};
                    if (!path.mPoints.empty()) {
                        key.rotation = path.mPoints.back().rotation;
                        key.zoom = path.mPoints.back().zoom;
                    }
                    path.mPoints.push_back(key);
                    path.mEditedPoint = int32_t(path.mPoints.size()) - 1;
                    tool.lastEvent = event;
                    tool.dragging = 1;
                } else {
                    clip->mCameraPath.mEditedPoint = -1;
                }
                Redraw(clip);
                tool.handle = kHandleCentre;
            }
        }
    }
    const cCameraPath& path = clip->mCameraPath;
    if (path.mEditedPoint >= 0 && path.mEditedPoint < int32_t(path.mPoints.size())) {
        // The rotation drag continues from the key's own angle, including any full turns it
        // already has.
        tool.angle = path.mPoints[size_t(path.mEditedPoint)].rotation;
        tool.dragging = 1;
    }
    Edited(shape, clip);
}

void CameraShapeRefresh(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)shape;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    // Repainting is also a moment at which an empty path gets its default key, so there is
    // something to show.
    EnsureCameraKey();
}

void CameraShapeHideFeedback(cShape* shape, const cWString* arguments) {
    (void)arguments;
    Context(shape)->ClearFeedbackRect();
}

void CameraShapeActivate(cShape* shape) {
    (void)shape;
    ActivateCameraTool();
    // A drag under way ends without an undo step.
    Tool().dragging = 0;
    if (cMultiProject* clip = GetCurrentProject()) {
        Redraw(clip);
    }
}

// The colour with each channel at a quarter.
uint32_t Quarter(uint32_t colour) {
    // The shift pushes the low bits of each channel into the one below, and the mask removes them.
    // Alpha is quartered too: 0xFF800000 becomes 0x3F200000.
    return (colour >> 2) & 0x3f3f3f3fu;
}

// Linear interpolation: 0 gives the first point, 1 the second.
cPoint2D Along(const cPoint2D& from, const cPoint2D& to, double f) {
    return from + (to - from) * f;
}

// Overwrites the shared frame points with those of the given key. An index outside the path draws
// nothing.
void DrawCameraKeyFrame(cShape* shape, cHudContext& overlay, int32_t index, uint32_t colour, bool withHandles) {
    (void)shape;
    cStoryboard* document = GetCurrentStoryboard();
    cMultiProject* clip = GetCurrentProject();
    if (document == nullptr || clip == nullptr || index < 0 || index >= int32_t(clip->mCameraPath.mPoints.size())) {
        return;
    }
    cCameraPathTool& tool = Tool();
    ComputeFramePoints(clip->mCameraPath.mPoints[size_t(index)]);
    const cPoint2D* p = tool.framePoints;
    const cHudStyle style(colour);
    for (int32_t i = 1; i <= 4; ++i) {
        // The modulo closes the outline: corner 4 is joined to corner 1.
        overlay.DrawLine(p[i], p[i % 4 + 1], style);
    }
    const cStoryboardCamera& camera = document->GetCamera();
    const cHudStyle quarter(Quarter(colour));
    if (camera.show43Border != 0) {
        // Cutting an eighth off each side leaves three quarters of the width, which turns a 16:9
        // frame into 4:3. The lines run between the top and bottom edges of the frame, so they
        // tilt with it.
        overlay.DrawDottedLine(4, Along(p[1], p[2], 0.125), Along(p[4], p[3], 0.125), quarter);
        overlay.DrawDottedLine(4, Along(p[1], p[2], 0.875), Along(p[4], p[3], 0.875), quarter);
    }
    if (camera.safeArea != 0) {
        for (const double f : {camera.safeAreaBorderOut, camera.safeAreaBorderIn}) {
            // The border is the share of an edge taken off at each end: 0.1 leaves the middle 80
            // percent. Both offsets are vectors along the frame's own edges, so the inset follows
            // its rotation.
            const cPoint2D e1 = (p[2] - p[1]) * f;
            const cPoint2D e2 = (p[4] - p[1]) * f;
            const cPoint2D inset[4] = {p[1] + e1 + e2, p[2] - e1 + e2, p[3] - e1 - e2, p[4] + e1 - e2};
            overlay.DrawPolyline(inset, 4, 1, quarter);
        }
    }
    if (withHandles) {
        overlay.DrawLine(p[0], p[kRotationPoint], style);
        overlay.DrawPointHandle(p[0], 0, style, tool.handle == kHandleCentre && tool.hoveredKey == index ? 1 : 0);
        for (int32_t corner = 1; corner <= 4; ++corner) {
            overlay.DrawPointHandle(p[corner], 0, style, tool.handle == corner ? 1 : 0);
        }
        overlay.DrawPointHandle(p[kRotationPoint], 3, style, tool.handle == kHandleRotation ? 1 : 0);
    }
}

int32_t PopupMenu(cAIMenu& menu) {
    return gMenuPopup != nullptr ? gMenuPopup(menu) : menu.Popup(2);
}

// Gives a pointer into the neighbouring drawing's content, which the caller does not own. Null
// when there is no current drawing or no neighbour with content, for example with step -1 at index
// 0.
cCameraPath* NeighbourPath(cStoryboard* document, int32_t step) {
    if (document == nullptr || document->GetCurrentDrawing() == nullptr) {
        return nullptr;
    }
    const int32_t index = document->GetDrawingIndex(document->GetCurrentDrawing());
    if (index < 0 || index + step < 0) {
        return nullptr;
    }
    cStoryboard::cDrawing* drawing = document->GetDrawingAt(index + step);
    return drawing != nullptr && drawing->GetContent() != nullptr ? &drawing->GetContent()->mCameraPath : nullptr;
}

void Warn(uint32_t text) {
    nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(text));
}

} // namespace

cShape* InitCameraPathShape() {
    cShape& shape = gCameraShape;
    // Resets the one static shape, so a repeated call starts from defaults and returns the same
    // address. The shape is not allocated, and its deactivation has nothing to free.
    shape = cShape{};
    shape.displayName = &GetLocalizedText(kTextCameraShape);
    shape.key = "camera";
    shape.cursor = 0;
    shape.paints = 0;
    shape.deferredEvents = 0;
    shape.PenEvent = CameraPathPenEvent;
    shape.HideFeedback = CameraShapeHideFeedback;
    shape.Deactivate = ShapeNoOp;
    shape.Abort = ShapeNoOp;
    shape.RefreshArea = CameraShapeRefresh;
    shape.DrawFeedback = DrawCameraPathOverlay;
    shape.Activate = CameraShapeActivate;
    shape.EraseLast = DeleteCurrentCameraKey;
    shape.Apply = [](cShape*) -> uint8_t { return 1; };
    return &shape;
}

// True only when a key was added. The default key goes straight into the path without being
// recorded as a change.
bool EnsureCameraKey() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || !clip->mCameraPath.mPoints.empty()) {
        return false;
    }
    clip->mCameraPath.mPoints.push_back(DefaultKey());
    clip->mCameraPath.mEditedPoint = 0;
    Redraw(clip);
    return true;
}

void SetCameraPathMenuPopup(int32_t (*popup)(cAIMenu& menu)) {
    gMenuPopup = popup;
}

void CameraPathPenEvent(cShape* shape, cPenEvent& event) {
    if (shape == nullptr) {
        return;
    }
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    cCameraPathTool& tool = Tool();
    EnsureCameraKey();
    // Tested before the dragging flag, so the second button opens the menu whatever state the tool
    // is in.
    if ((event.buttons & nShapeParts::kSecondButton) != 0) {
        CameraPathContextMenu(shape, event);
        return;
    }
    ApplyPointerConstraint(event);
    if (tool.dragging != 0) {
        if (nShapeParts::IsButtonHeld(event)) {
            if (GetCurrentStoryboard() != nullptr && Context(shape)->clipAlias != nullptr) {
                DragStep(shape, clip, event);
            }
        } else {
            // The release: the whole drag is one undo step, even one that moved nothing.
            RecordCameraPathChange(tool.snapshot, clip->mCameraPath);
            tool.dragging = 0;
            Redraw(clip);
        }
        return;
    }
    // Taken at every event outside a drag, and before Press can alter anything, so the release can
    // hand over the path as it was before the press.
    tool.snapshot = clip->mCameraPath;
    if (!nShapeParts::IsButtonHeld(event)) {
        tool.beeped = 0;
        tool.hoveredKey = -1;
        // Cleared before the search so that leaving a handle also removes its highlight.
        tool.handle = kHandleNone;
        SearchHandle(shape, event);
        Redraw(clip);
        return;
    }
    Press(shape, clip, event);
}

void DrawCameraPathOverlay(cShape* shape) {
    if (shape == nullptr) {
        return;
    }
    cHudContext* overlay = Context(shape)->clipAlias;
    cMultiProject* clip = GetCurrentProject();
    if (overlay == nullptr || clip == nullptr) {
        return;
    }
    const cCameraPath& path = clip->mCameraPath;
    const std::vector<cPlacement> points = path.GetControlPoints();
    const int32_t n = int32_t(points.size());
    if (n == 0) {
        return;
    }
    if (n == 1) {
        DrawCameraKeyFrame(shape, *overlay, 0, kCameraFirstKeyColour, true);
        return;
    }
    // The end frames come first and the current key's frame afterwards, so when the current key is
    // an end key its colour and handles lie on top.
    DrawCameraKeyFrame(shape, *overlay, 0, kCameraFirstKeyColour, false);
    DrawCameraKeyFrame(shape, *overlay, n - 1, kCameraLastKeyColour, false);
    const cCameraPathTool& tool = Tool();
    for (int32_t i = 0; i < n; ++i) {
        if (i == path.mEditedPoint) {
            DrawCameraKeyFrame(shape, *overlay, i, kCameraCurrentKeyColour, true);
        } else {
            overlay->DrawPointHandle(cPoint2D(path.mPoints[size_t(i)].x, path.mPoints[size_t(i)].y), 0,
                                     cHudStyle(kCameraLastKeyColour),
                                     tool.handle == kHandleCentre && tool.hoveredKey == i ? 1 : 0);
        }
    }
    cCameraPathCurve curve;
    curve.Build(path.mMode, points);
    if (curve.n > 1) {
        const cHudStyle blue(kCameraPathColour);
        cPlacement a = curve.Evaluate(0.0);
        for (double s = 0.01; s <= 1.0; s += 0.01) {
            const cPlacement b = curve.Evaluate(s);
            overlay->DrawLine(cPoint2D(a.x, a.y), cPoint2D(b.x, b.y), blue);
            a = b;
        }
        // Adding 0.01 repeatedly is not exact in binary, so the loop may stop just short of 1.
        // This last piece makes the line reach the end of the path.
        const cPlacement end = curve.Evaluate(1.0);
        overlay->DrawLine(cPoint2D(a.x, a.y), cPoint2D(end.x, end.y), blue);
    }
}

void DeleteCurrentCameraKey(cShape* shape, const cWString* arguments) {
    (void)arguments;
    cMultiProject* clip = GetCurrentProject();
    if (shape == nullptr || clip == nullptr) {
        return;
    }
    if (clip->mCameraPath.mLockAll != 0) {
        PlayFeedbackSound(0);
        return;
    }
    const int32_t old = clip->mCameraPath.mEditedPoint;
    if (old < 0 || old >= int32_t(clip->mCameraPath.mPoints.size())) {
        return;
    }
    // The change is made on a copy, so the clip still holds the old path when the new one is
    // recorded.
    cCameraPath after = clip->mCameraPath;
    Context(shape)->ClearFeedbackRect();
    after.mPoints.erase(after.mPoints.begin() + old);
    // Deleting the last key makes the one before it current; deleting any other leaves none. With
    // keys 0 to 3, removing 3 selects 2 and removing 1 selects nothing. Removing the only key
    // gives -1 as well.
    after.mEditedPoint = old == int32_t(after.mPoints.size()) ? old - 1 : -1;
    RecordCameraPathChange(after);
    Edited(shape, clip);
}

bool HitCameraKeyPosition(cShape* shape, const cPenEvent& event) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return false;
    }
    const double r = nShapeParts::HitTolerance(shape);
    cCameraPath& path = clip->mCameraPath;
    for (int32_t i = 0; i < int32_t(path.mPoints.size()); ++i) {
        const cPlacement& key = path.mPoints[size_t(i)];
        // Unlike HitsFramePoint, this includes the edge of the tolerance and does not round the
        // pointer. A hit makes the key current as a side effect; a miss leaves the selection
        // alone.
        if (std::fabs(event.x - key.x) <= r && std::fabs(event.y - key.y) <= r) {
            path.mEditedPoint = i;
            return true;
        }
    }
    return false;
}

bool HitCameraPath(cShape* shape, cPlacement& point, double& parameter) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return false;
    }
    const std::vector<cPlacement> points = clip->mCameraPath.GetControlPoints();
    // One key alone makes no path to hit. This return leaves the parameter untouched, so callers
    // set it beforehand.
    if (points.size() < 2) {
        return false;
    }
    const double r = nShapeParts::HitTolerance(shape);
    parameter = -1;
    cCameraPathCurve curve;
    curve.Build(clip->mCameraPath.mMode, points);
    cPlacement a = curve.Evaluate(0.0);
    for (double s = 0.01; s <= 1.0; s += 0.01) {
        const cPlacement b = curve.Evaluate(s);
        // The test uses the upright box around each short piece, widened by the tolerance, so next
        // to a slanting piece it accepts slightly more than the line itself.
        if (point.x >= std::min(a.x, b.x) - r && point.x <= std::max(a.x, b.x) + r &&
            point.y >= std::min(a.y, b.y) - r && point.y <= std::max(a.y, b.y) + r) {
            parameter = s + 0.005;
            // The caller's point is replaced by the placement on the curve, which supplies the
            // rotation and zoom there along with the position.
            point = curve.Evaluate(parameter);
            return true;
        }
        a = b;
    }
    return false;
}

bool InsertCameraKeyOnPath(cShape* shape, const cPenEvent& event, bool testOnly) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return false;
    }
    cCameraPath copy = clip->mCameraPath;
    const std::vector<cPlacement> points = copy.GetControlPoints();
    cPlacement hit{event.x, event.y, 0.0, 0.0};
    double p = -1;
    // The zero rotation and zoom given above do not survive a hit, since HitCameraPath overwrites
    // the whole placement.
    if (!HitCameraPath(shape, hit, p)) {
        return false;
    }
    if (testOnly) {
        return true;
    }
    cCameraPathCurve curve;
    curve.Build(copy.mMode, points);
    const int32_t count = int32_t(points.size());
    int32_t first = -1;
    for (int32_t i = 0; i < curve.n; ++i) {
        // The first knot beyond the parameter ends the piece that was hit, and the new key goes in
        // front of it. If there is none, the key goes to the end.
        if (p < curve.knots[size_t(i)]) {
            first = i;
            break;
        }
    }
    int32_t c = count;
    if (first >= 0) {
        c = first;
        // The points the local spline inserts for three and four keys are not keys.
        if (copy.mMode == cCameraPath::kModeLocalSpline && count == 3) {
            // With three keys the curve has five points, the extra ones at 1 and 3. Knots 1 and 2
            // both bound the stretch between the first two keys and give index 1; knots 3 and 4
            // give index 2.
            c = first == 4 ? 2 : (first == 2 || first == 3 ? first - 1 : first);
        } else if (copy.mMode == cCameraPath::kModeLocalSpline && count == 4) {
            // With four keys the one extra point is at 2, between the second and third key. Knots
            // 2 and 3 therefore both give index 2, and knot 4 gives 3.
            c = first > 2 ? first - 1 : first;
        }
    }
    // Keeps the insertion position inside the vector, as inserting beyond its end would be
    // undefined.
    c = std::clamp(c, 0, int32_t(copy.mPoints.size()));
    copy.mPoints.insert(copy.mPoints.begin() + c, hit);
    copy.mEditedPoint = c;
    RecordCameraPathChange(clip->mCameraPath, copy);
    Tool().lastEvent = event;
    return true;
}

void CameraPathContextMenu(cShape* shape, const cPenEvent& event) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    cPenEvent copy = event;
    if (clip->mCameraPath.mLockAll != 0) {
        PlayFeedbackSound(0);
        return;
    }
    // Also selects the key under the pointer, and the commands below then act on that key.
    const bool near = HitCameraKeyPosition(shape, copy);
    // The menu does not offer to delete the only key.
    const bool canDelete = clip->mCameraPath.mPoints.size() > 1 && near;
    cAIMenu menu;
    const uint32_t disabled = kMenuItemDisabled;
    menu.AddItem(GetLocalizedText(kTextDeleteKey), kCameraPathMenuDelete, canDelete ? 0 : disabled, nullptr, nullptr);
    // Asked in test mode, which leaves the path unchanged. Deleting and inserting are never both
    // on offer.
    const bool canInsert = !canDelete && InsertCameraKeyOnPath(shape, copy, true);
    menu.AddItem(GetLocalizedText(kTextInsertKey), kCameraPathMenuInsert, canInsert ? 0 : disabled, nullptr, nullptr);
    menu.AddSeparator();
    const uint32_t nearFlags = near ? 0 : disabled;
    menu.AddItem(GetLocalizedText(kTextPreviousClipKey), kCameraPathMenuPrevious, nearFlags, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextNextClipKey), kCameraPathMenuNext, nearFlags, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextFitKey), kCameraPathMenuFit, nearFlags, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextResetKey), kCameraPathMenuReset, nearFlags, nullptr, nullptr);
    const int32_t id = PopupMenu(menu);
    // A negative result means that nothing was chosen.
    if (id < 0) {
        return;
    }
    // Read after the popup has closed, together with the range check that protects the index uses
    // below.
    const int32_t current = clip->mCameraPath.mEditedPoint;
    const bool hasCurrent = current >= 0 && current < int32_t(clip->mCameraPath.mPoints.size());
    cCameraPath after = clip->mCameraPath;
    bool record = false;
    if (id == kCameraPathMenuInsert) {
        // Records its own change, so the record flag stays false here; otherwise the copy taken
        // before the insertion would be recorded over it.
        InsertCameraKeyOnPath(shape, copy, false);
    } else if (id >= kCameraPathMenuPrevious && id <= kCameraPathMenuReset && clip->mCameraPath.mLockAll != 0) {
        PlayFeedbackSound(0);
    } else if (id == kCameraPathMenuDelete && hasCurrent) {
        after.mPoints.erase(after.mPoints.begin() + current);
        // The key before the deleted one becomes current: removing 2 selects 1. Removing 0 selects
        // the new first key, or -1 if the path is now empty.
        after.mEditedPoint = current >= 1 ? current - 1 : (after.mPoints.empty() ? -1 : 0);
        record = true;
    } else if ((id == kCameraPathMenuPrevious || id == kCameraPathMenuNext) && hasCurrent) {
        const bool previous = id == kCameraPathMenuPrevious;
        const cCameraPath* neighbour = NeighbourPath(GetCurrentStoryboard(), previous ? -1 : 1);
        if (neighbour == nullptr) {
            Warn(previous ? kTextNoPreviousClip : kTextNoNextClip);
        } else if (neighbour->mPoints.empty()) {
            Warn(previous ? kTextPreviousClipHasNoKey : kTextNextClipHasNoKey);
        } else {
            // The previous drawing gives its last key and the next one its first, so the camera
            // placements match where the two meet. Position, rotation and zoom are all taken over.
            after.mPoints[size_t(current)] = previous ? neighbour->mPoints.back() : neighbour->mPoints.front();
            record = true;
        }
    } else if ((id == kCameraPathMenuFit || id == kCameraPathMenuReset) && hasCurrent) {
        // Fit and reset both centre the key and clear its rotation; reset stops at zoom 1.
        cPlacement key{double(clip->mWidth / 2), double(clip->mHeight / 2), 0.0, 1.0};
        const cStoryboard* document = GetCurrentStoryboard();
        if (id == kCameraPathMenuFit && document != nullptr) {
            const cStoryboardCamera& camera = const_cast<cStoryboard*>(document)->GetCamera();
            if (camera.width > 0 && camera.height > 0) {
                // The smaller ratio is used so that neither side exceeds the clip: 3000 by 2000
                // with a camera of 1500 by 800 gives 2 and 2.5, hence zoom 2. A camera without a
                // size keeps zoom 1 and avoids dividing by zero.
                key.zoom = std::min(double(clip->mWidth) / camera.width, double(clip->mHeight) / camera.height);
            }
        }
        after.mPoints[size_t(current)] = key;
        record = true;
    }
    if (record) {
        RecordCameraPathChange(after);
        if (id == kCameraPathMenuDelete) {
            Context(shape)->ClearFeedbackRect();
        }
    }
    // Runs even when no command applied, since opening the menu may already have changed the
    // current key.
    Edited(shape, clip);
}
