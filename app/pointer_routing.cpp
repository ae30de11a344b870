#include "app/pointer_routing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/mouse_channels.h"
#include "app/rooms.h"
#include "app/shared_state.h"
#include "app/tablet_tools.h"
#include "app/tool_seams.h"
#include "app/used_tools.h"
#include "config/localisation.h"
#include "document/clip_views.h"
#include "document/frame_composition.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/event_routing.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/modal_loop.h"
#include "gui/notifications.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "guidelines/guidelines.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace nPointerRouting {

namespace {

namespace nUI = nBase::nUserInteraction;

constexpr int32_t kTextNoImageAtFrame = 95191000;
constexpr int32_t kTextLayerLocked = 95191001;
constexpr int32_t kTextEmptyPreservedLayer = 100200210;
constexpr int32_t kTextStencilOn = 110200215;
constexpr int32_t kTextClickChangesName = 10085035;
constexpr int32_t kWarningSound = 0;
constexpr int64_t kConsumed = 42;
constexpr int32_t kArrowCursor = 0;
// A free window is kept this far inside the right and bottom edges of a smaller main window.
constexpr int32_t kKeepInsideX = 30;
constexpr int32_t kKeepInsideY = 20;
// No direction is chosen before the pointer moved this many whole pixels on one axis.
constexpr int32_t kDirectionSlack = 16;
// tan 22.5 and tan 67.5 degrees: the direction snaps to the nearest multiple of 45 degrees.
constexpr double kFlatSlope = 0.414;
constexpr double kSteepSlope = 2.414;

cPointerRoutingHooks gDefaultHooks;
cPointerRoutingHooks* gHooks = &gDefaultHooks;

bool gPressHappened = false;
// The window that took the last press keeps the pointer until the buttons are up; remembered with its serial.
cAIRequester* gCaptured = nullptr;
int32_t gCapturedSerial = 0;
// A window took the offered press: the rest of that press is its own, not a stroke on the canvas.
bool gPressTaken = false;
bool gGadgetPressed = false;
int32_t gConstraintMode = kConstraintFree;
int32_t gAnchorX = 0;
int32_t gAnchorY = 0;
// Made on first use and kept: the toolkit may already be gone when static objects are destroyed.
nAITools::cNotification* gStencilNotice = nullptr;

bool AnyButtonHeld() {
    const cInputState& state = GetInputState();
    return state.leftDown != 0 || state.rightDown != 0;
}

bool PressedThisPass() {
    const cInputState& state = GetInputState();
    return state.leftPressed != 0 || state.rightPressed != 0;
}

// The window the pointer is over: the modal window while one is open, else the front-most window there (descending
// into the windows that area gadgets host).
cAIRequester* WindowUnderPointer(int32_t x, int32_t y) {
    if (cAIRequester* modal = FindModalRequester(); modal != nullptr) {
        return modal;
    }
    return RequesterAt(x, y, true);
}

bool StillValid(const cAIRequester* window, int32_t serial) {
    return IsRequesterValid(window) && window->mSerial == serial;
}

void ReleaseCapture() {
    gCaptured = nullptr;
    gCapturedSerial = 0;
    gPressTaken = false;
}

// A window holds the pointer: the one that took the last press (while it exists), or one running its own loop.
bool IsPointerCaptured() {
    if (gCaptured != nullptr && !StillValid(gCaptured, gCapturedSerial)) {
        ReleaseCapture();
    }
    return gCaptured != nullptr || gPressTaken || GetGrabRequester() != nullptr;
}

// The hover state forgotten: the lit gadget goes dark and no gadget is under the pointer.
void ResetHover() {
    if (cAIButton* gadget = GetHoverGadget(); gadget != nullptr) {
        SetHoverGadget(nullptr);
        if (IsRequesterValid(gadget->mOwner)) {
            cAIButton::SetLit(gadget, false);
        }
    }
}

// The cursor for the window under the pointer, and telling the input layer where the pointer is now.
void UpdateCursorAndPointerWindow(int32_t x, int32_t y) {
    cAIRequester* window = WindowUnderPointer(x, y);
    if (window == nullptr) {
        SetCursorShape(kArrowCursor);
        SetPointerRequester(nullptr, 0, 0);
        return;
    }
    int32_t localX = 0;
    int32_t localY = 0;
    cAIRequester::ScreenToLocalInt(window, x, y, &localX, &localY);
    cAIButton* gadget = cAIRequester::GadgetAt(window, localX, localY);
    int32_t shape = kArrowCursor;
    // Frame gadgets (negative identifiers) keep the arrow.
    if (gadget == nullptr || gadget->mId >= 0) {
        shape = window->mCursorHandler != nullptr ? window->mCursorHandler(window, gadget, localX, localY)
                                                  : int32_t(window->mDefaultCursor);
    }
    SetCursorShape(shape);
    SetPointerRequester(window, localX, localY);
}

// The current layer of the current clip, or null.
cLayer* CurrentLayer(cMultiProject* clip) {
    return clip != nullptr ? clip->mCurrentLayer : nullptr;
}

// A refusal: the text in the info bar, the warning sound, and the press swallowed until the buttons are up.
void RefusePress(int32_t text) {
    Hooks().ShowInfoText(GetLocalizedText(uint32_t(text)));
    PlayFeedbackSound(kWarningSound);
    WaitUntilButtonsUp();
}

// The stencil notice: a small popup at the pointer with the text's lines, and its first line in the info bar.
void ShowStencilNotice() {
    cWString text = GetLocalizedText(kTextStencilOn);
    nAITools::cNotification::cContent content;
    content.AddText(text);
    const cInputState& state = GetInputState();
    if (gStencilNotice == nullptr) {
        gStencilNotice = new nAITools::cNotification();
    }
    gStencilNotice->ShowAt(state.windowX, state.windowY, 1, 1, 0, content);
    int32_t end = 0;
    while (end < text.Length() && text[end] != u'\n') {
        ++end;
    }
    Hooks().ShowInfoText(cWString(text.Left(end)));
}

// The after-stroke check once the buttons are up: the stroke is saved for undo, and a stroke begun on an empty image
// of a layer that preserves transparency is pointed out.
void FinishStroke(cShape* shape) {
    nToolFramework::cToolFrameworkHooks& tools = nToolFramework::Hooks();
    cMultiProject* clip = GetCurrentProject();
    if (clip != nullptr) {
        cMultiProject::SaveImageForUndo(clip);
    }
    if (!gPressHappened) {
        return;
    }
    cLayer* layer = CurrentLayer(clip);
    if (shape != nullptr && layer != nullptr && layer->IsPreserveTransparency() &&
        tools.ShapeNeedsEditableImage(shape) && clip->IsCurrentImageEditable() &&
        layer->IsImageEmpty(clip->mCurrentFrame)) {
        const cWString& text = GetLocalizedText(kTextEmptyPreservedLayer);
        nUI::WarningDefaultButton(text);
        Hooks().ShowInfoText(text);
    }
    gPressHappened = false;
    // The state the stroke was painted with joins the used-tools history.
    PushUsedToolState(nullptr);
    tools.FollowToolPresets();
}

// Sets the integer canvas position from the fixed-point one.
void FollowFixedPosition(cInputState& state) {
    state.canvasX = static_cast<int16_t>(state.canvasXFixed >> 16);
    state.canvasY = static_cast<int16_t>(state.canvasYFixed >> 16);
}

bool WithinSlack(int64_t dx, int64_t dy) {
    const int64_t slack = int64_t(kDirectionSlack) << 16;
    return std::llabs(dx) < slack && std::llabs(dy) < slack;
}

// The direction of a move: horizontal, vertical, diagonal or anti-diagonal.
int32_t DirectionOf(int64_t dx, int64_t dy) {
    if (dx == 0) {
        return kConstraintVertical;
    }
    const double slope = std::fabs(double(dy) / double(dx));
    if (slope < kFlatSlope) {
        return kConstraintHorizontal;
    }
    if (slope > kSteepSlope) {
        return kConstraintVertical;
    }
    return (dx < 0) != (dy < 0) ? kConstraintAntiDiagonal : kConstraintDiagonal;
}

// Puts the position on the line of the direction through the anchor. Results beyond the 32-bit range are held at its
// ends.
void ApplyDirection(cInputState& state, int32_t mode, int32_t anchorX, int32_t anchorY) {
    const int64_t dx = int64_t(state.canvasXFixed) - anchorX;
    auto clamp = [](int64_t value) {
        return int32_t(value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value));
    };
    switch (mode) {
    case kConstraintHorizontal:
        state.canvasYFixed = anchorY;
        break;
    case kConstraintVertical:
        state.canvasXFixed = anchorX;
        break;
    case kConstraintDiagonal:
        state.canvasYFixed = clamp(int64_t(anchorY) + dx);
        break;
    case kConstraintAntiDiagonal:
        state.canvasYFixed = clamp(int64_t(anchorY) - dx);
        break;
    default:
        break;
    }
}

} // namespace

cPointerRoutingHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cPointerRoutingHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

void RouteToCanvas() {
    nToolFramework::cToolFrameworkHooks& tools = nToolFramework::Hooks();
    cInputState& state = GetInputState();
    // Extending the layer to the current frame starts the check again; once is enough, as the extension either made
    // the image editable or cannot.
    for (int32_t pass = 0; pass < 2; ++pass) {
        if (PressedThisPass()) {
            gPressHappened = true;
        }
        SendPointerMoveInput(nullptr);
        ApplyTabletTool(state.currentPenEvent);
        tools.PaintContextFollowPen(state.currentPenEvent);
        Hooks().NormalisePenRotation(state.currentPenEvent);
        Hooks().RequestCoordinatesRefresh();

        cShape* shape = tools.GetCurrentShape();
        if (shape == nullptr) {
            break;
        }
        cMultiProject* clip = GetCurrentProject();
        cLayer* layer = CurrentLayer(clip);
        const bool needsEditable = tools.ShapeNeedsEditableImage(shape);
        if (!needsEditable || (clip != nullptr && clip->IsCurrentImageEditable())) {
            if (needsEditable && layer != nullptr && (layer->mFlags & cLayer::kFlagStencil) != 0 && PressedThisPass()) {
                ShowStencilNotice();
            }
        } else if (PressedThisPass()) {
            const bool paintable = clip != nullptr && clip->IsLayerUnlocked(layer) &&
                                   (layer->mFlags & (cLayer::kFlagLocked | cLayer::kFlagHidden)) == 0;
            if (!paintable) {
                RefusePress(kTextLayerLocked);
            } else if (pass == 0 && layer->IsAutoBreakInstance()) {
                Hooks().SelectImagesToCurrent();
                continue;
            } else {
                RefusePress(kTextNoImageAtFrame);
            }
        }
        // The shape hears every sample, refused ones too: it keeps its own gesture state.
        tools.CallShapePenEvent(shape, state.currentPenEvent);
        break;
    }
    // While a button is held the shape tracks the pen: every move reaches it before the events queued behind it, so
    // that a release taken in the same pass as the last move (a busy machine) does not end the gesture short of it.
    SetStopAfterEachMove(AnyButtonHeld());

    // While an assist guideline exists the canvas is redrawn after every step, so that its ruler follows.
    if (cGuidelines* guidelines = GetCurrentGuidelines(); guidelines != nullptr)
        guidelines->RequestRedrawIfAssisting();
    Hooks().RefreshCoordinates();
    tools.FlushDirtyRect();
    if (AnyButtonHeld()) {
        return;
    }
    FinishStroke(tools.GetCurrentShape());
}

bool CanvasPointUnder(double windowX, double windowY, double& clipX, double& clipY) {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return false;
    }
    for (cIntrusiveNode* node = clip->mViews.Head(); node != nullptr; node = node->next) {
        if (static_cast<cClipView*>(node)->WindowToClip(windowX, windowY, clipX, clipY)) {
            return true;
        }
    }
    return false;
}

void RoutePointer() {
    cInputState& state = GetInputState();
    const int32_t x = state.windowX;
    const int32_t y = state.windowY;

    if (state.buttonTransition == 0 && !PressedThisPass()) {
        if (!AnyButtonHeld()) {
            ReleaseCapture();
            TrackPointerHover(x, y, FindModalRequester());
            gGadgetPressed = false;
            UpdateCursorAndPointerWindow(x, y);
        }
        if (!IsPointerCaptured() || !AnyButtonHeld()) {
            RouteToCanvas();
        }
        // Off the canvas (over a panel, the menu bar or a menu) or out of the window the brush preview does not stay
        // behind. A preview that the canvas keeps through whole-clip updates (the area-update hook of the warp, pan
        // and position shapes) is the picture the user is about to apply, not a preview under the pointer: it stays
        // while the pointer goes to the menu that applies it.
        double clipX = 0;
        double clipY = 0;
        if (!AnyButtonHeld() && GetUpdateCallback() == nullptr &&
            (!IsPointerInMainWindow() ||
             !CanvasPointUnder(state.windowXFixed / 65536.0, state.windowYFixed / 65536.0, clipX, clipY))) {
            nToolFramework::Hooks().ClearFeedbackRect();
        }
        return;
    }

    // A release that ends a stroke on the canvas belongs to the canvas, wherever the pointer went meanwhile. Any
    // other release only updates the cursor: pressing a gadget with it would run the gadget.
    if (!PressedThisPass()) {
        if (gPressHappened) {
            RouteToCanvas();
        } else {
            UpdateCursorAndPointerWindow(x, y);
        }
        return;
    }

    if (IsUndoGroupOpen()) {
        EndUndoGroup(GetLocalizedText(kTextClickChangesName));
    }
    if (OfferPressToRequesters() == kConsumed) {
        gPressTaken = true;
        return;
    }

    cAIRequester* window = WindowUnderPointer(x, y);
    if (window == nullptr) {
        // The canvas is not inside a toolkit window yet: a press on a view of the current clip goes to the canvas.
        double canvasX = 0;
        double canvasY = 0;
        if (PressedThisPass() &&
            PickViewPoint(state.windowXFixed / 65536.0, state.windowYFixed / 65536.0, canvasX, canvasY)) {
            RouteToCanvas();
            return;
        }
        ResetHover();
        ReleaseCapture();
        WaitUntilButtonsUp();
        return;
    }

    const int32_t serial = window->mSerial;
    gCaptured = window;
    gCapturedSerial = serial;
    int32_t localX = 0;
    int32_t localY = 0;
    cAIRequester::ScreenToLocalInt(window, x, y, &localX, &localY);
    cAIRequester::DispatchInput(window, nullptr, kAIInputPressAtPoint);
    if (!StillValid(window, serial)) {
        return;
    }

    if (cAIButton* gadget = cAIRequester::GadgetAt(window, localX, localY); gadget != nullptr) {
        gGadgetPressed = true;
        const int64_t answer =
            HandleGadgetPress(window, gadget, state.leftPressed != 0 ? kGadgetPressLeft : kGadgetPressRight);
        // A view of the current clip that lets the press pass on has taken it as the start of a stroke: the press,
        // the moves and the release are the canvas's, not the window's.
        if (answer == 0 && GetPointerView() != nullptr && AnyButtonHeld()) {
            ReleaseCapture();
            gGadgetPressed = false;
            RouteToCanvas();
            return;
        }
    } else {
        ResetHover();
        if (StillValid(window, serial) && window->mFramePressHandler != nullptr) {
            const bool leftPressed = state.leftPressed != 0;
            if (window->mFramePressHandler(window, localX, localY) == 0 && leftPressed && StillValid(window, serial)) {
                cAIRequester::BringToFront(window, false);
                WaitUntilButtonsUp();
            }
        }
    }
    UpdateCursorAndPointerWindow(state.windowX, state.windowY);
}

void ConstrainPointer() {
    cInputState& state = GetInputState();
    if (state.shiftDown == 0) {
        gConstraintMode = kConstraintFree;
        return;
    }
    if (gConstraintMode == kConstraintFree) {
        gAnchorX = state.canvasXFixed;
        gAnchorY = state.canvasYFixed;
        gConstraintMode = kConstraintWaiting;
        return;
    }
    if (gConstraintMode == kConstraintWaiting) {
        const int64_t dx = int64_t(state.canvasXFixed) - gAnchorX;
        const int64_t dy = int64_t(state.canvasYFixed) - gAnchorY;
        if (WithinSlack(dx, dy)) {
            return;
        }
        gConstraintMode = DirectionOf(dx, dy);
    }
    ApplyDirection(state, gConstraintMode, gAnchorX, gAnchorY);
    FollowFixedPosition(state);
}

void ConstrainPointerFrom(int32_t anchorX, int32_t anchorY) {
    cInputState& state = GetInputState();
    if (state.shiftDown == 0) {
        return;
    }
    const int64_t dx = int64_t(state.canvasXFixed) - anchorX;
    const int64_t dy = int64_t(state.canvasYFixed) - anchorY;
    if (WithinSlack(dx, dy)) {
        return;
    }
    ApplyDirection(state, DirectionOf(dx, dy), anchorX, anchorY);
    FollowFixedPosition(state);
}

void RecomputeCanvasPointer() {
    cInputState& state = GetInputState();
    if (IsQuitRequestPending() == 0) {
        double canvasX = 0;
        double canvasY = 0;
        if (PickViewPoint(state.windowXFixed / 65536.0, state.windowYFixed / 65536.0, canvasX, canvasY)) {
            auto toFixed = [](double value) {
                const double scaled = value * 65536.0;
                return int32_t(scaled <= -2147483648.0 ? INT32_MIN : (scaled >= 2147483647.0 ? INT32_MAX : scaled));
            };
            state.canvasXFixed = toFixed(canvasX);
            state.canvasYFixed = toFixed(canvasY);
            FollowFixedPosition(state);
            state.currentPenEvent.x = canvasX;
            state.currentPenEvent.y = canvasY;
            // A guideline being placed follows the pointer's unsnapped canvas position.
            if (cGuidelines* guidelines = GetCurrentGuidelines(); guidelines != nullptr)
                guidelines->PendingPenMove(cPoint2D(canvasX, canvasY));
        }
        SendPointerMoveInput(nullptr);
        Hooks().RefreshCoordinates();
    }
    if (state.fromPen == 0)
        DeriveMouseChannels(state.currentPenEvent);
}

int32_t OnMainWindowResized() {
    if (GetMainDisplay() == nullptr) {
        return 0;
    }
    ApplyViewRefresh();
    nRooms::Hooks().RelayoutWindows();
    RedrawAllRequesters(false);
    int32_t width = 0;
    int32_t height = 0;
    GetScreenArea(nullptr, nullptr, &width, &height);
    // Front to back over the free windows; maximised ones are fitted to their monitor by the toolkit itself.
    for (cAIRequester* window = GetFrontRequester(); window != nullptr; window = window->mBackLink) {
        if (window->IsMaximised()) {
            continue;
        }
        if (window->mX > width - kKeepInsideX || window->mY > height - kKeepInsideY) {
            cAIRequester::MoveTo(window, std::min(window->mX, width - kKeepInsideX),
                                 std::min(window->mY, height - kKeepInsideY));
        }
    }
    return 1;
}

int32_t GetConstraintMode() {
    return gConstraintMode;
}

bool IsGadgetPressed() {
    return gGadgetPressed;
}

bool HasPressHappened() {
    return gPressHappened;
}

void ResetPointerRouting() {
    ReleaseCapture();
    gPressHappened = false;
    gGadgetPressed = false;
    gConstraintMode = kConstraintFree;
    gAnchorX = 0;
    gAnchorY = 0;
    if (gStencilNotice != nullptr) {
        gStencilNotice->Close();
        delete gStencilNotice;
        gStencilNotice = nullptr;
    }
}

} // namespace nPointerRouting
