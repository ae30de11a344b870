/*
 * Turns pointer events over a project window into pan, zoom and rotation of its view.
 * HandleProjectWindowGestureEvent picks a handler by event code and gadget. For the canvas and the
 * two handles, a press fills the one record that GetViewGesture returns, drags work out the view
 * from what the press stored, and a release clears the record. Drags check window and gadget
 * against the record, so one without a matching press moves nothing. The wheel and the jog need no
 * press and change the zoom directly.
 */
#include "projectwindow/project_window_gestures.h"

#include <algorithm>
#include <cmath>

#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "projectwindow/hud.h"
#include "projectwindow/project_window.h"
#include "projectwindow/view_gesture.h"
#include "shell/desktop_services.h"

namespace {

// Toolkit events.
constexpr uint32_t kEventPointerEntered = 130;
constexpr uint32_t kEventPointerLeft = 131;
constexpr uint32_t kEventPress = 200;
constexpr uint32_t kEventRelease = 201;
constexpr uint32_t kEventReleaseAway = 202;
constexpr uint32_t kEventDrag = 209;
constexpr uint32_t kEventJogStep = 212;
constexpr uint32_t kEventPixelQuery = 217;
constexpr uint32_t kEventWheel = 260;

// Modifiers are bits and tested with a mask, so other keys held down do not matter. The buttons
// below are compared as whole values, so two buttons held together match neither.
constexpr int32_t kCtrl = 2;
constexpr int32_t kAlt = 4;
constexpr int32_t kLeftButton = 1;
constexpr int32_t kGestureRightButton = 2;

// Answer to a wheel step that was used for zooming; the other handlers here answer 1, or kPassOn
// for a plain canvas press.
constexpr int64_t kConsumed = 42;
// A canvas press without a gesture goes on to the current tool.
constexpr int64_t kPassOn = 0;

// The view never zooms out further than this by a gesture, the jog or the wheel.
constexpr double kSmallestZoom = 0.05;
// Zoom factors per pixel of a right-button drag, per jog step and per wheel step.
constexpr double kDragZoomFactor = 1.005;
// The factors multiply, so 10 jog steps give 1.02^10, about 1.22 times the zoom, and a step up
// followed by a step down cancels out.
constexpr double kJogZoomFactor = 1.02;
constexpr double kWheelZoomFactor = 1.05;
// Two contacts turn the view once their angle is this far (degrees) from the view's rotation, or once their spread
// leaves this band around the zoom.
constexpr double kTurnLatch = 10.0;
// The band applies to the spread divided by the present zoom: at zoom 2 the contacts may ask for
// 1.7 to 2.3 before it counts as a pinch.
constexpr double kSpreadLow = 0.85;
constexpr double kSpreadHigh = 1.15;
// The pan handle moves the picture this many times faster than the pointer.
constexpr double kPanHandleSpeed = 4.0;

// Borrowed and not deleted here. Null means an ordinary pointer: CanvasPress then looks at the
// modifiers, and a two-contact drag does nothing.
const cTwoContactTouch* gTouch = nullptr;

// Holds canvas, clip and screen positions alike. The type does not tell them apart, so mixing them
// up still compiles; convert with the helpers below.
struct cPoint {
    double x = 0.0;
    double y = 0.0;
};

// atan2 in degrees; 0 when both differences are 0.
double AngleDegrees(double dy, double dx) {
    // atan2 of two zeros gives 0 or 180 degrees depending on their signs. This makes it a plain 0,
    // so a pointer exactly on the pivot has a fixed angle.
    if (dy == 0.0 && dx == 0.0)
        return 0.0;
    return std::atan2(dy, dx) * 180.0 / M_PI;
}

// The screen position of the canvas's top left corner (pixels of the main window's client area).
cPoint CanvasOrigin(const cProjectWindow* window) {
    // The screen's origin in local coordinates is the requester's position with its sign turned: a
    // frame at (100, 50) gives (-100, -50). Negating it brings the position back, and the inner
    // and canvas offsets are added.
    const cAIRequester* requester = window->mRequester;
    cPoint2D local;
    cAIRequester::ScreenToLocal(requester, cPoint2D(0, 0), &local);
    return {-local.x + requester->mInnerLeft + window->mCanvas[0],
            -local.y + requester->mInnerTop + window->mCanvas[1]};
}

// A position relative to a gadget of the window (0: relative to the inner area) in canvas pixels.
cPoint ToCanvas(const cProjectWindow* window, int32_t gadgetId, double x, double y) {
    const cAIRequester* requester = window->mRequester;
    // Events count from the gadget's corner, the result from the canvas's. With a gadget at mX1 =
    // 387, an inner left of 4 and a canvas at 0, x = 5 becomes 5 + 387 - 4 = 388. A gadget that is
    // not found is treated like id 0.
    double left = requester->mInnerLeft;
    double top = requester->mInnerTop;
    if (gadgetId != 0) {
        if (const cAIButton* gadget = cAIRequester::FindGadget(requester, gadgetId)) {
            left = gadget->mX1;
            top = gadget->mY1;
        }
    }
    return {x + left - requester->mInnerLeft - window->mCanvas[0], y + top - requester->mInnerTop - window->mCanvas[1]};
}

cPoint ScreenToCanvas(const cProjectWindow* window, double x, double y) {
    const cPoint origin = CanvasOrigin(window);
    return {x - origin.x, y - origin.y};
}

// Uses the view as it is at the moment of the call, so a press has to take its clip points before
// rotation or zoom change.
cPoint ClipPointUnder(const cProjectWindow* window, cPoint canvas) {
    const cViewPoint p = window->mView.CanvasToClipPoint(canvas.x, canvas.y);
    return {p.x, p.y};
}

// Moves the centre so that the clip point is shown at the canvas point.
void BringClipPointTo(cProjectWindow* window, cPoint clip, cPoint canvas) {
    // Finds where the clip point is shown now and shifts the centre by the distance still missing:
    // shown at (200, 100) and wanted at (210, 95), the centre moves by (10, -5). Call it after
    // setting rotation and zoom, which would move the point away again.
    cProjectView& view = window->mView;
    const cViewPoint now = view.ClipToCanvas(clip.x, clip.y);
    const cViewPoint centre = view.GetCentre();
    view.SetCentreOnly(centre.x + canvas.x - now.x, centre.y + canvas.y - now.y);
}

// The scroll bars, the title and a full redraw after a gesture step.
void ShowViewChange(cProjectWindow* window, bool refreshReducedCopy) {
    // refreshReducedCopy is true for steps that may have changed the zoom, and false for a pan or
    // a turn with one pointer.
    window->mView.UpdateScrollBars();
    window->UpdateTitle();
    window->RedrawCanvas(refreshReducedCopy);
}

// The centre of the part of the canvas that lies on the monitor showing the canvas point, in whole pixels.
cPoint VisibleCanvasCentre(const cProjectWindow* window, cPoint point) {
    const int32_t width = window->mView.GetCanvasWidth();
    const int32_t height = window->mView.GetCanvasHeight();
    const cPoint origin = CanvasOrigin(window);
    int32_t left = 0, top = 0, w = 0, h = 0;
    if (!GetMonitorArea(int32_t(std::floor(origin.x + point.x)), int32_t(std::floor(origin.y + point.y)), left, top, w,
                        h))
        return {double((width - 1) / 2), double((height - 1) / 2)};
    // The monitor's area is moved into canvas pixels, cut to the canvas and halved. A canvas 800
    // wide at screen x 1600 on a monitor from 0 to 1920 has x0 = -1600 and shows 0 to 319, so the
    // pivot is (0 + 320 - 1) / 2 = 159; the canvas's own middle, 399, would be out of sight.
    const int32_t x0 = left - int32_t(std::floor(origin.x));
    const int32_t y0 = top - int32_t(std::floor(origin.y));
    return {double((std::max(x0, 0) + std::min(x0 + w, width) - 1) / 2),
            double((std::max(y0, 0) + std::min(y0 + h, height) - 1) / 2)};
}

// The rotation of the pointer about the pivot, degrees counter-clockwise on the screen.
double PointerAngle(cPoint pivot, cPoint pointer) {
    // Left of the pivot is 0 degrees, below it 90, to the right 180 and above -90. Where zero lies
    // does not matter, since the callers add an offset taken with the same function at the press.
    return AngleDegrees(pointer.y - pivot.y, pivot.x - pointer.x);
}

void SetRecompose(cProjectWindow* window) {
    window->mNeedsRecompose = true;
}

// The overlay draws the rotation disk about its pivot: the gesture's pivot while a canvas gesture runs, else the
// canvas centre.
void SetOverlayPivot(cProjectWindow* window, cPoint pivot) {
    if (window->mOverlay != nullptr)
        window->mOverlay->SetPivot(cPoint2D(pivot.x, pivot.y));
}

cPoint CanvasCentre(const cProjectWindow* window) {
    return {window->mView.GetCanvasWidth() * 0.5, window->mView.GetCanvasHeight() * 0.5};
}

// Needed after a canvas gesture, whose pivot may lie off the middle. The rotation handle turns
// about the canvas centre and can do without it.
void ResetOverlayPivot(cProjectWindow* window) {
    SetOverlayPivot(window, CanvasCentre(window));
}

uint32_t PackedColour(const cRGBAPixel& pixel) {
    // The channels are widened before shifting, as an alpha of 255 moved up 24 bits does not fit a
    // signed int. Opaque red becomes 0xFFFF0000.
    return uint32_t(pixel.a) << 24 | uint32_t(pixel.r) << 16 | uint32_t(pixel.g) << 8 | pixel.b;
}

// The press of a gesture that may turn the view about the pivot: the pivot, the rotation offset of the press point
// about it, the zoom, the press point and the clip points under it and under the pivot.
void StorePressAndPivot(cProjectWindow* window, cPoint press, cPoint pivot) {
    cViewGesture& gesture = GetViewGesture();
    const cProjectView& view = window->mView;
    gesture.pivotX = pivot.x;
    gesture.pivotY = pivot.y;
    // Makes the turn relative to the press, so the picture does not jump. At rotation 30 with the
    // press left of the pivot (angle 0) the offset is 30; a drag to below the pivot (angle 90)
    // then gives 90 + 30 = 120.
    gesture.rotationOffset = view.GetRotation() - PointerAngle(pivot, press);
    gesture.startZoom = view.GetZoom();
    gesture.pressX = gesture.lastX = press.x;
    gesture.pressY = gesture.lastY = press.y;
    // Stored once, so rounding errors do not add up from drag to drag. A right-button zoom holds
    // the point under the press in place, a turn the one under the pivot.
    const cPoint pressClip = ClipPointUnder(window, press);
    gesture.pressClipX = pressClip.x;
    gesture.pressClipY = pressClip.y;
    const cPoint pivotClip = ClipPointUnder(window, pivot);
    gesture.pivotClipX = pivotClip.x;
    gesture.pivotClipY = pivotClip.y;
}

// ---- the canvas ------------------------------------------------------------------------------------------------

int64_t CanvasPress(cProjectWindow* window, const cAIPointerEvent& event) {
    cAIRequester* requester = window->mRequester;
    const cTwoContactTouch* touch = GetCurrentTwoContactTouch();
    // A plain press starts no gesture. If ActivateWindowClip answers true, the press ends there
    // with 1 and does not reach OnPress or the tool.
    if ((event.modifiers & kAlt) == 0 && touch == nullptr) {
        if (ActivateWindowClip(requester)) {
            ClearViewGesture();
            return 1;
        }
        // Asked before the user value is set, because the question is which window was active
        // until now. The navigator needs an update just when that was another one.
        const bool navigatorFollows = GetActiveZoomWindow() == requester;
        requester->SetGadgetUserValue(cProjectWindow::kCanvasGadget, 1);
        ClearViewGesture();
        if (!navigatorFollows)
            window->UpdateNavigator();
        window->OnPress();
        return kPassOn;
    }

    // The result is not looked at here: a gesture goes ahead even when the same press activates
    // the clip. Clearing first keeps fields of an earlier gesture out of this one.
    ActivateWindowClip(requester);
    ClearViewGesture();
    cViewGesture& gesture = GetViewGesture();
    gesture.active = true;
    gesture.window = window;
    gesture.gadget = cProjectWindow::kCanvasGadget;
    cProjectView& view = window->mView;
    if (touch != nullptr) {
        gesture.twoContacts = true;
        // Remembers the clip point under each contact. The drag derives turn, zoom and shift from
        // these two points and the contacts' new places, so no pivot or button is stored.
        for (int32_t i = 0; i < 2; ++i) {
            const cPoint clip = ClipPointUnder(window, ScreenToCanvas(window, touch->x[i], touch->y[i]));
            gesture.contactClip[i][0] = clip.x;
            gesture.contactClip[i][1] = clip.y;
        }
        SetRotationDiskGestureBit(true);
        gesture.rotating = true;
        SetRecompose(window);
        view.SetAutoFit(false);
        return 1;
    }

    const cPoint press{event.x, event.y};
    const cPoint pivot = VisibleCanvasCentre(window, press);
    SetOverlayPivot(window, pivot);
    const cViewPoint centre = view.GetCentre();
    gesture.startCentreX = centre.x;
    gesture.startCentreY = centre.y;
    gesture.button = event.buttons;
    StorePressAndPivot(window, press, pivot);
    // With Alt held, Ctrl and the left button turn the view, the left button alone pans and the
    // right one zooms. A turn leaves auto-fit as it is, so CanvasRelease can fit the turned
    // picture; pan and zoom switch it off, since a fit would undo them.
    if (event.buttons == kLeftButton && (event.modifiers & kCtrl) != 0) {
        SetRotationDiskGestureBit(true);
        gesture.rotating = true;
        SetRecompose(window);
    } else {
        view.SetAutoFit(false);
    }
    return 1;
}

void TwoContactDrag(cProjectWindow* window, const cTwoContactTouch& touch) {
    cViewGesture& gesture = GetViewGesture();
    cProjectView& view = window->mView;
    const cPoint a = ScreenToCanvas(window, touch.x[0], touch.y[0]);
    const cPoint b = ScreenToCanvas(window, touch.x[1], touch.y[1]);
    const cPoint h{gesture.contactClip[0][0], gesture.contactClip[0][1]};
    const cPoint m{gesture.contactClip[1][0], gesture.contactClip[1][1]};
    // The angle of the line between the contacts on the canvas, less that of the same line in the
    // clip. Both y differences are reversed because y grows downwards. Clip points (0, 0) and
    // (100, 0) now seen at (200, 200) and (200, 100) give a turn of 90 - 0 = 90.
    const double turn = AngleDegrees(a.y - b.y, b.x - a.x) - AngleDegrees(-(m.y - h.y), m.x - h.x);
    const double clipDistance = std::hypot(m.x - h.x, m.y - h.y);
    // Canvas distance over clip distance is the zoom itself: 100 clip pixels shown 150 apart give
    // 1.5. Two contacts on one clip point would divide by zero, so the present zoom is kept.
    const double spread = clipDistance > 0 ? std::hypot(a.x - b.x, a.y - b.y) / clipDistance : view.GetZoom();
    // Until a limit is passed the drag just pans, so unsteady fingers neither turn nor zoom. From
    // rotation 0 a turn of 12 passes the limit and one of 8 does not. Both marks are set together
    // and hold for the rest of the gesture.
    if (!gesture.rotationStarted && std::fmod(std::fabs(view.GetRotation() - turn), 360.0) > kTurnLatch) {
        gesture.rotationStarted = true;
        gesture.zoomStarted = true;
    }
    const double ratio = spread / view.GetZoom();
    if (gesture.zoomStarted || (ratio >= kSpreadLow && ratio <= kSpreadHigh)) {
        if (gesture.rotationStarted)
            view.SetRotationOnly(turn);
    } else {
        // The pinch limit: at zoom 1 a spread of 1.2 is above 1.15, so turning starts with the
        // zoom in this same step.
        gesture.rotationStarted = true;
        gesture.zoomStarted = true;
        view.SetRotationOnly(turn);
    }
    if (gesture.zoomStarted)
        view.SetZoomOnly(spread);
    // The clip point midway between the contacts at the press follows the midpoint of the
    // contacts, which gives the pan.
    BringClipPointTo(window, {(h.x + m.x) / 2, (h.y + m.y) / 2}, {(a.x + b.x) / 2, (a.y + b.y) / 2});
    ShowViewChange(window, gesture.rotationStarted || gesture.zoomStarted);
}

int64_t CanvasDrag(cProjectWindow* window, const cAIPointerEvent& event) {
    cViewGesture& gesture = GetViewGesture();
    // A drag after a plain press, or one that belongs to another window or gadget, changes nothing
    // but is still answered with 1.
    if (!gesture.active || gesture.window != window || gesture.gadget != cProjectWindow::kCanvasGadget)
        return 1;
    if (gesture.rotating)
        SetRecompose(window);
    cProjectView& view = window->mView;
    if (gesture.twoContacts) {
        if (const cTwoContactTouch* touch = GetCurrentTwoContactTouch())
            TwoContactDrag(window, *touch);
        return 1;
    }
    const cPoint pointer{event.x, event.y};
    if (gesture.button == kLeftButton && gesture.rotating) {
        // An unmoved pointer would give the same angle again, so the redraw is spared.
        if (pointer.x == gesture.lastX && pointer.y == gesture.lastY)
            return 1;
        const cPoint pivot{gesture.pivotX, gesture.pivotY};
        view.SetRotationOnly(PointerAngle(pivot, pointer) + gesture.rotationOffset);
        BringClipPointTo(window, {gesture.pivotClipX, gesture.pivotClipY}, pivot);
        ShowViewChange(window, false);
        gesture.lastX = pointer.x;
        gesture.lastY = pointer.y;
    } else if (gesture.button == kLeftButton) {
        // Counted from the press and not from the last drag, so a lost event does no harm: centre
        // 160, press at 50 and pointer at 80 give 160 - 50 + 80 = 190.
        view.SetCentreOnly(gesture.startCentreX - gesture.pressX + pointer.x,
                           gesture.startCentreY - gesture.pressY + pointer.y);
        ShowViewChange(window, false);
    } else if (gesture.button == kGestureRightButton) {
        // Dragging right zooms in and left zooms out: 100 pixels to the right give 1.005^100,
        // about 1.65 times the zoom at the press. The clip point stays under the place of the
        // press, not under the moving pointer.
        const double zoom =
            std::max(kSmallestZoom, gesture.startZoom * std::pow(kDragZoomFactor, pointer.x - gesture.pressX));
        view.SetZoomOnly(zoom);
        BringClipPointTo(window, {gesture.pressClipX, gesture.pressClipY}, {gesture.pressX, gesture.pressY});
        ShowViewChange(window, true);
    }
    return 1;
}

// The end of a canvas gesture; a release on the canvas fits the picture again when auto-fit is on.
int64_t CanvasRelease(cProjectWindow* window, bool away) {
    const cViewGesture& gesture = GetViewGesture();
    if (!gesture.active || gesture.window != window || gesture.gadget != cProjectWindow::kCanvasGadget)
        return 1;
    if (away)
        SetRotationDiskFlags(0);
    else
        SetRotationDiskGestureBit(false);
    ResetOverlayPivot(window);
    window->RedrawCanvas(true);
    ClearViewGesture();
    // Auto-fit can still be on after a turn, because the other canvas gestures switched it off
    // when they began.
    if (!away && window->mView.GetAutoFit())
        window->mView.AutoFit();
    return 1;
}

// ---- the rotation handle ---------------------------------------------------------------------------------------

int64_t RotationHandlePress(cProjectWindow* window, const cAIPointerEvent& event) {
    ActivateWindowClip(window->mRequester);
    ClearViewGesture();
    cViewGesture& gesture = GetViewGesture();
    gesture.active = true;
    gesture.window = window;
    gesture.gadget = cProjectWindow::kRotationHandleGadget;
    gesture.button = event.buttons;
    SetRotationDiskGestureBit(true);
    gesture.rotating = true;
    SetRecompose(window);
    // The pivot is the middle of the whole canvas, even if part of it is off the monitor, unlike
    // the pivot of a canvas gesture.
    StorePressAndPivot(window, ToCanvas(window, cProjectWindow::kRotationHandleGadget, event.x, event.y),
                       CanvasCentre(window));
    return 1;
}

bool IsRotationHandleGesture(const cProjectWindow* window) {
    const cViewGesture& gesture = GetViewGesture();
    return gesture.active && gesture.window == window && gesture.gadget == cProjectWindow::kRotationHandleGadget;
}

int64_t RotationHandleDrag(cProjectWindow* window, const cAIPointerEvent& event) {
    cViewGesture& gesture = GetViewGesture();
    const cPoint pointer = ToCanvas(window, cProjectWindow::kRotationHandleGadget, event.x, event.y);
    const cPoint centre = CanvasCentre(window);
    window->mView.SetRotationOnly(PointerAngle(centre, pointer) + gesture.rotationOffset);
    // The clip point that was in the middle at the press goes back there after the turn.
    BringClipPointTo(window, {gesture.pivotClipX, gesture.pivotClipY}, centre);
    gesture.lastX = pointer.x;
    gesture.lastY = pointer.y;
    ShowViewChange(window, false);
    return 1;
}

int64_t RotationHandleRelease(cProjectWindow* window, bool away) {
    if (away) {
        SetRotationDiskFlags(0);
        window->RedrawCanvas(true);
    } else {
        SetRotationDiskGestureBit(false);
        // Fitting takes the place of the redraw here; a release away from the handle leaves the
        // turned view without a fit.
        if (window->mView.GetAutoFit())
            window->mView.AutoFit();
        else
            window->RedrawCanvas(false);
    }
    ClearViewGesture();
    return 1;
}

// ---- the pan handle --------------------------------------------------------------------------------------------

int64_t PanHandlePress(cProjectWindow* window, const cAIPointerEvent& event) {
    ClearViewGesture();
    cViewGesture& gesture = GetViewGesture();
    gesture.active = true;
    gesture.window = window;
    gesture.gadget = cProjectWindow::kPanHandleGadget;
    gesture.button = event.buttons;
    const cPoint press = ToCanvas(window, cProjectWindow::kPanHandleGadget, event.x, event.y);
    gesture.pressX = gesture.lastX = press.x;
    gesture.pressY = gesture.lastY = press.y;
    const cViewPoint centre = window->mView.GetCentre();
    gesture.startCentreX = centre.x;
    gesture.startCentreY = centre.y;
    // The right button previews a shift by writing into the current image, so its pixels are
    // cloned first. The gesture record holds the clone, and PanHandleRelease deletes it.
    if (event.buttons == kGestureRightButton)
        gesture.wrapCopy = cRGBABlock::Clone(GetCurrentImage());
    return 1;
}

bool IsPanHandleGesture(const cProjectWindow* window) {
    const cViewGesture& gesture = GetViewGesture();
    return gesture.active && gesture.window == window && gesture.gadget == cProjectWindow::kPanHandleGadget;
}

// The wrap preview: the copy of the current image drawn shifted by the pointer's way in clip pixels, wrapped round
// the image's edges.
void WrapPreview(cProjectWindow* window, cPoint pointer) {
    const cViewGesture& gesture = GetViewGesture();
    cRGBABlock* image = GetCurrentImage();
    const cRGBABlock* copy = gesture.wrapCopy;
    // Nothing is drawn if the current image is gone or differs in size from the copy. The tests
    // against 0 also keep the remainders below from dividing by zero.
    if (image == nullptr || copy == nullptr || image->Width() != copy->Width() || image->Height() != copy->Height() ||
        image->Width() <= 0 || image->Height() <= 0)
        return;
    const cPoint from = ClipPointUnder(window, {gesture.pressX, gesture.pressY});
    const cPoint to = ClipPointUnder(window, pointer);
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    const int32_t shiftY = int32_t(to.y - from.y) % height;
    const int32_t shiftX = int32_t(to.x - from.x) % width;
    // Nine copies, one image size apart, cover the image for a shift of either sign. At width 320
    // a shift of 330 leaves 10, and the copies at -310 and 10 fill 0 to 319 between them. They
    // come from the untouched copy, so shifts do not pile up from drag to drag.
    for (int32_t row = -1; row <= 1; ++row)
        for (int32_t column = -1; column <= 1; ++column)
            copy->CopyRectTo(0, 0, image, shiftX + column * width, shiftY + row * height, width, height);
    if (window->mClip != nullptr)
        window->mClip->UpdateRegion(0, 0, window->mClip->mWidth, window->mClip->mHeight, 0);
}

int64_t PanHandleDrag(cProjectWindow* window, const cAIPointerEvent& event) {
    cViewGesture& gesture = GetViewGesture();
    const cPoint pointer = ToCanvas(window, cProjectWindow::kPanHandleGadget, event.x, event.y);
    if (gesture.button == kGestureRightButton) {
        WrapPreview(window, pointer);
    } else if (gesture.button == kLeftButton) {
        // 10 pixels of pointer movement shift the centre by 40, counted from the press. Zoom and
        // rotation stay as they are, so the title is not touched.
        window->mView.SetCentreOnly(gesture.startCentreX + (pointer.x - gesture.pressX) * kPanHandleSpeed,
                                    gesture.startCentreY + (pointer.y - gesture.pressY) * kPanHandleSpeed);
        window->mView.UpdateScrollBars();
        window->RedrawCanvas(false);
    }
    gesture.lastX = pointer.x;
    gesture.lastY = pointer.y;
    return 1;
}

// The end of the pan handle's press: a wrap preview puts the image back as it was.
int64_t PanHandleRelease(const cAIPointerEvent& event, bool away) {
    cViewGesture& gesture = GetViewGesture();
    // A copy exists after a right press alone. Its pixels go back over the preview, and it is
    // deleted before the record that holds the pointer is cleared.
    if (gesture.wrapCopy != nullptr && (event.buttons == kGestureRightButton || !away)) {
        cRGBABlock* image = GetCurrentImage();
        if (image != nullptr)
            gesture.wrapCopy->CopyRectTo(0, 0, image, 0, 0, gesture.wrapCopy->Width(), gesture.wrapCopy->Height());
        delete gesture.wrapCopy;
        gesture.wrapCopy = nullptr;
        RefreshCurrentImage(true);
    }
    ClearViewGesture();
    return 1;
}

// ---- the other events ------------------------------------------------------------------------------------------

int64_t Wheel(cProjectWindow* window, const cAIPointerEvent& event) {
    if ((event.modifiers & kCtrl) == 0)
        return 1;
    cProjectView& view = window->mView;
    // The clip point under the pointer is the one the zoom works about. Two steps up from zoom 1
    // give 1.05^2 = 1.1025, and at 0.05 further steps down change nothing.
    const cPoint clip = ClipPointUnder(window, ToCanvas(window, event.gadget, event.x, event.y));
    view.ZoomAtClipPoint(std::max(kSmallestZoom, view.GetZoom() * std::pow(kWheelZoomFactor, event.value)), clip.x,
                         clip.y);
    return kConsumed;
}

bool OverCanvas(const cProjectWindow* window, double frameX, double frameY) {
    const cAIRequester* requester = window->mRequester;
    const double x = frameX - requester->mInnerLeft - window->mCanvas[0];
    const double y = frameY - requester->mInnerTop - window->mCanvas[1];
    // The right and bottom edges are outside: with a canvas 383 wide, 382 is over it and 383 is
    // not.
    return x >= 0 && y >= 0 && x < window->mCanvas[2] && y < window->mCanvas[3];
}

// The pointer over the window: Ctrl and Alt over the canvas show the rotation disk until they are let go or the
// pointer leaves.
int64_t PointerEntered(cProjectWindow* window, const cAIPointerEvent& event) {
    if (!OverCanvas(window, event.x, event.y))
        return 1;
    const bool show = (event.modifiers & (kCtrl | kAlt)) == (kCtrl | kAlt);
    const bool shown = (GetRotationDiskFlags() & kRotationDiskGesture) != 0;
    // Acts on a change alone, so moving the pointer with the keys held does not ask for a
    // recompose at each event.
    if (show != shown) {
        SetRotationDiskGestureBit(show);
        SetRecompose(window);
    }
    return 1;
}

int64_t PointerLeft(cProjectWindow* window) {
    if ((GetRotationDiskFlags() & kRotationDiskGesture) != 0) {
        SetRotationDiskGestureBit(false);
        SetRecompose(window);
    }
    return 1;
}

int64_t PixelQuery(cProjectWindow* window, cAIColorReadEvent& query) {
    // What the overlay shows there answers first, when it is not wholly transparent.
    if (window->mOverlay != nullptr) {
        const uint32_t shown = PackedColour(window->mOverlay->GetPixel(query.x, query.y));
        // Alpha is the top byte, so a value above 0xFFFFFF has an alpha of at least 1.
        if (shown > 0xFFFFFF) {
            query.color = shown;
            return 1;
        }
    }
    const cPoint clip = ClipPointUnder(window, {double(query.x), double(query.y)});
    const cRGBABlock* display = window->mClip != nullptr ? window->mClip->GetDisplayBuffer() : nullptr;
    // As a negated range this also turns away NaN, and the casts to int below stay within range.
    // Where there is no pixel, the query's colour stays as the caller set it.
    if (display == nullptr ||
        !(clip.x >= 0 && clip.y >= 0 && clip.x < window->mClip->mWidth && clip.y < window->mClip->mHeight))
        return 1;
    const int32_t x = int32_t(clip.x);
    const int32_t y = int32_t(clip.y);
    // The display buffer is tested by its own size as well, since it may differ from the clip's.
    if (x >= display->Width() || y >= display->Height())
        return 1;
    query.color = PackedColour(display->At(x, y));
    return 1;
}

} // namespace

// Keeps the pointer and makes no copy, so the contacts must live until another pointer or null is
// set.
void SetCurrentTwoContactTouch(const cTwoContactTouch* touch) {
    gTouch = touch;
}

const cTwoContactTouch* GetCurrentTwoContactTouch() {
    return gTouch;
}

// Returns whether the event was handled here, and writes the answer just in that case. False
// leaves the event to the caller, as with a right press on the rotation handle.
bool HandleProjectWindowGestureEvent(cProjectWindow* window, uint32_t code, void* data, int64_t* answer) {
    if (window == nullptr || window->mRequester == nullptr || answer == nullptr)
        return false;
    // Stands before the null test because leaving the window needs no event data.
    if (code == kEventPointerLeft) {
        *answer = PointerLeft(window);
        return true;
    }
    if (data == nullptr)
        return false;
    // This event brings another type of data, so it has to be dealt with before the cast to a
    // pointer event.
    if (code == kEventPixelQuery) {
        auto& query = *static_cast<cAIColorReadEvent*>(data);
        if (query.gadget != cProjectWindow::kCanvasGadget)
            return false;
        *answer = PixelQuery(window, query);
        return true;
    }
    const auto& event = *static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    // Entering and the wheel are taken whichever gadget the event names; the cases after them go
    // by gadget.
    case kEventPointerEntered:
        *answer = PointerEntered(window, event);
        return true;
    case kEventWheel:
        *answer = Wheel(window, event);
        return true;
    case kEventJogStep:
        if (event.gadget != cProjectWindow::kZoomJogGadget)
            return false;
        window->mView.SetZoomKeepingCentre(
            std::max(kSmallestZoom, window->mView.GetZoom() * std::pow(kJogZoomFactor, event.value)), false);
        *answer = 1;
        return true;
    default:
        break;
    }
    const bool away = code == kEventReleaseAway;
    switch (event.gadget) {
    case cProjectWindow::kCanvasGadget:
        if (code == kEventPress)
            *answer = CanvasPress(window, event);
        else if (code == kEventDrag)
            *answer = CanvasDrag(window, event);
        else if (code == kEventRelease || away)
            *answer = CanvasRelease(window, away);
        else
            return false;
        return true;
    case cProjectWindow::kZoomJogGadget:
        if (code != kEventRelease)
            return false;
        window->RedrawCanvas(true);
        *answer = 1;
        return true;
    // A drag or release without this window's own handle gesture gives false, here and for the pan
    // handle; the canvas answers 1 in that case.
    case cProjectWindow::kRotationHandleGadget:
        // The right button opens the rotation menu.
        if (code == kEventPress && event.buttons == kLeftButton)
            *answer = RotationHandlePress(window, event);
        else if (code == kEventDrag && IsRotationHandleGesture(window))
            *answer = RotationHandleDrag(window, event);
        else if ((code == kEventRelease || away) && IsRotationHandleGesture(window))
            *answer = RotationHandleRelease(window, away);
        else
            return false;
        return true;
    case cProjectWindow::kPanHandleGadget:
        if (code == kEventPress)
            *answer = PanHandlePress(window, event);
        else if (code == kEventDrag && IsPanHandleGesture(window))
            *answer = PanHandleDrag(window, event);
        else if ((code == kEventRelease || away) && IsPanHandleGesture(window))
            *answer = PanHandleRelease(event, away);
        else
            return false;
        return true;
    default:
        return false;
    }
}

int32_t ProjectWindowPointerTest(cProjectWindow* window, intptr_t data) {
    // data is the address of a cPointerTestRecord passed as an integer. Its result is written just
    // when the function answers 1, so otherwise the caller's value stands.
    if (window == nullptr || data == 0)
        return 0;
    auto& record = *reinterpret_cast<cPointerTestRecord*>(data);
    cAIRequester* requester = nullptr;
    int32_t gadget = 0;
    if (window->mRequester == nullptr || !FindGadgetAtScreen(record.x, record.y, &requester, &gadget) ||
        requester != window->mRequester)
        return 0;
    // The controls that work while playing: the frame's sizing, maximise and restore gadgets, the title bar, the
    // inner area, the zoom controls, fit, 1:1, the rotation handle, the aspect button and the scroll bars.
    static constexpr int32_t kThrough[] = {-6, -5, -4, -2, 0, 3, 4, 5, 6, 7, 8, 10, 12, 13};
    const bool control = std::find(std::begin(kThrough), std::end(kThrough), gadget) != std::end(kThrough);
    // The canvas counts just for what CanvasPress would make a gesture, Alt or touch contacts; a
    // plain press there belongs to the tool and gives 0.
    const bool canvasGesture =
        gadget == cProjectWindow::kCanvasGadget && ((record.modifiers & kAlt) != 0 || record.touch != nullptr);
    if (!control && !canvasGesture)
        return 0;
    record.result = 1;
    return 1;
}
