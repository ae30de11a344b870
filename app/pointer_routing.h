#pragma once
// Where the pointer goes after each pass over the input: to the toolkit window and gadget under it (hover, cursor
// shape, presses), or to the canvas, where the current pen event is handed to the current shape after the current
// layer was checked. Also the Shift constraint to horizontal, vertical and diagonal lines. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

struct cPenEvent;

namespace nPointerRouting {

// Calls into subsystems that are not built yet: the info bar, the coordinates display and two
// actions of the main window. Defaults do nothing; installing null restores them. (The docked windows are re-placed
// through nRooms::Hooks().RelayoutWindows().)
class cPointerRoutingHooks {
public:
    virtual ~cPointerRoutingHooks() = default;
    // The info bar's main text.
    virtual void ShowInfoText(const cWString& text) { (void)text; }
    // The coordinates display: a refresh request, and the refresh itself.
    virtual void RequestCoordinatesRefresh() {}
    virtual void RefreshCoordinates() {}
    // Brings the pen event's rotation to one turn.
    virtual void NormalisePenRotation(cPenEvent& event) { (void)event; }
    // Extends the current layer's images so that they reach the current frame.
    virtual void SelectImagesToCurrent() {}
};
cPointerRoutingHooks& Hooks();
void InstallHooks(cPointerRoutingHooks* hooks);

// Routes the present pointer state: once per main-loop pass unless routing is suspended.
void RoutePointer();
// Hands the current pen event to the current shape (also the stylus-tip action and the plug-in host's callback tool).
void RouteToCanvas();
// The current clip's position under a main-window point, through the first of its views that holds the point (a
// window over the canvas hides it); nothing else changes. False off every view.
bool CanvasPointUnder(double windowX, double windowY, double& clipX, double& clipY);
// The Shift constraint with an anchor kept here, and against a given anchor (16.16 fixed point).
void ConstrainPointer();
void ConstrainPointerFrom(int32_t anchorX, int32_t anchorY);
// The canvas position from the screen position of the pointer (after the current clip changed).
void RecomputeCanvasPointer();
// After the main window changed size: 1, or 0 without a display.
int32_t OnMainWindowResized();

// The constraint modes: free, waiting for a direction, horizontal, vertical, diagonal (y grows with x), anti-diagonal.
enum eConstraintMode : int32_t {
    kConstraintFree = 0,
    kConstraintWaiting = 1,
    kConstraintHorizontal = 2,
    kConstraintVertical = 3,
    kConstraintDiagonal = 4,
    kConstraintAntiDiagonal = 5,
};
int32_t GetConstraintMode();
// A press went to a gadget (cleared when the pointer moves with no button held).
bool IsGadgetPressed();
// A press happened since the last after-stroke check.
bool HasPressHappened();
// Back to the start state (tests).
void ResetPointerRouting();

} // namespace nPointerRouting
