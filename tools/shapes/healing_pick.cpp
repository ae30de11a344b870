/*
 * Lets the user pick the healing source point with a temporary callback tool, and keeps that point
 * in the configuration. ToggleHealingSourcePick seeds the shared record gHealingPick and starts
 * the tool; each pen event then goes to HealingPickAction, which updates the record, reports to
 * the hooks and moves the step on. A release after a press stores the point, while the second
 * button leads to an end without storing. The overlay draws from the same record, so it shows the
 * position of the last event the action accepted.
 */
#include "tools/shapes/healing_pick.h"

#include <cmath>

#include "config/config_access.h"
#include "document/neighbours.h"
#include "foundation/wide_string.h"
#include "shell/input_queue.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/internal/shape_parts.h"

namespace {

constexpr uint32_t kHealingPickSourceColour = 0xFFFF0000;  // opaque red
constexpr uint32_t kHealingPickPointerColour = 0xFFFFFF00; // opaque yellow
constexpr int32_t kHealingPickReticule = 8;
constexpr const char16_t* kHealingSection = u"ShapeSettings";

// Where the pick stands: waiting for the press, pressed, or cancelled by the second button.
enum class eHealingPickStep { kWaiting, kPressed, kCancelled };

// One record serves every pick and is not cleared at the end, so GetHealingSourcePickPoint still
// returns the last position after the tool has gone.
struct cHealingPick {
    int32_t x = 0;
    int32_t y = 0;
    eHealingPickStep step = eHealingPickStep::kWaiting;
};
cHealingPick gHealingPick;
cHealingPickHooks gHealingPickHooks;

// Cuts the fraction towards zero, so 50.7 gives 50 and -3.2 gives -3.
int32_t CanvasCoordinate(double value) {
    // The negated comparison also catches NaN, which fails every ordering test. What passes lies
    // within one billion either way and fits int32_t, so the cast below is defined.
    if (!(std::fabs(value) < 1.0e9)) {
        return 0;
    }
    return int32_t(std::trunc(value));
}

void HealingPickEnd(cShape* shape) {
    (void)shape;
    GetMainPaintContext().RequestRedraw();
    if (gHealingPickHooks.ended != nullptr) {
        gHealingPickHooks.ended();
    }
}

void HealingPickAction(cShape* shape, cPenEvent& event) {
    (void)shape;
    const bool main = (event.buttons & nShapeParts::kFirstButton) != 0;
    const bool second = (event.buttons & nShapeParts::kSecondButton) != 0;
    // A cancelled pick stays alive until both buttons are up, ignoring positions meanwhile. With
    // buttons 3, 1, 0 the first event cancels, the second is swallowed and the third ends the
    // tool, so releasing the main button cannot set the point.
    if (gHealingPick.step == eHealingPickStep::kCancelled) {
        if (!main && !second) {
            EndCallbackTool();
        }
        return;
    }
    gHealingPick.x = CanvasCoordinate(event.x);
    gHealingPick.y = CanvasCoordinate(event.y);
    // The hook runs before the buttons are judged, so at the release it still finds the old source
    // point.
    if (gHealingPickHooks.moved != nullptr) {
        gHealingPickHooks.moved(gHealingPick.x, gHealingPick.y);
    }
    // Tested before the main button, so holding both cancels, even in the middle of a drag.
    if (second) {
        gHealingPick.step = eHealingPickStep::kCancelled;
    } else if (main) {
        gHealingPick.step = eHealingPickStep::kPressed;
    } else if (gHealingPick.step == eHealingPickStep::kPressed) {
        // The release's own position is taken, since x and y were stored above from this event.
        SetHealingSourcePoint(gHealingPick.x, gHealingPick.y);
        EndCallbackTool();
        return;
    }
    GetMainPaintContext().RequestRedraw();
}

int32_t ReadHealingKey(const char16_t* key) {
    return GetConfigString(cWString(kHealingSection), cWString(key), cWString(u"0")).ToInt();
}

} // namespace

bool IsHealingSourcePickRunning() {
    // The action's address identifies the pick, so there is no separate flag to keep in step with
    // the tool.
    return GetCallbackToolData() == HealingPickAction;
}

void ToggleHealingSourcePick() {
    if (IsHealingSourcePickRunning()) {
        EndCallbackTool();
        return;
    }
    // Gives the overlay a pointer position before the first event arrives.
    const cPenEvent pointer = GetLastPenEvent();
    gHealingPick.x = CanvasCoordinate(pointer.x);
    gHealingPick.y = CanvasCoordinate(pointer.y);
    // A finished pick leaves kPressed or kCancelled behind. With a stale kPressed, the first hover
    // without buttons would set the source point.
    gHealingPick.step = eHealingPickStep::kWaiting;
    // The record is filled before the start, and the hook hears of the pick only if the start
    // succeeded.
    if (StartCallbackToolWithOverlay(HealingPickAction, HealingPickEnd, nullptr, DrawHealingPickOverlay) &&
        gHealingPickHooks.started != nullptr) {
        gHealingPickHooks.started();
    }
}

void SetHealingPickHooks(const cHealingPickHooks& hooks) {
    gHealingPickHooks = hooks;
}

void GetHealingSourcePickPoint(int32_t* x, int32_t* y) {
    *x = gHealingPick.x;
    *y = gHealingPick.y;
}

void DrawHealingPickOverlay(cHudContext* overlay) {
    if (overlay == nullptr) {
        return;
    }
    overlay->DrawHandleAt(cPoint2D{double(GetHealingSourceX()), double(GetHealingSourceY())}, 0,
                          cHudStyle(kHealingPickSourceColour), 0);
    overlay->DrawHandleAt(cPoint2D{double(gHealingPick.x), double(gHealingPick.y)}, kHealingPickReticule,
                          cHudStyle(kHealingPickPointerColour), 0);
}

void LoadHealingSourcePoint() {
    const int32_t y = ReadHealingKey(u"HealingY");
    const int32_t x = ReadHealingKey(u"HealingX");
    SetHealingSourcePoint(x, y);
}

void SaveHealingSourcePoint() {
    const cWString section(kHealingSection);
    SetConfigString(section, cWString(u"HealingX"), cWString::Format(u"%d", GetHealingSourceX()));
    SetConfigString(section, cWString(u"HealingY"), cWString::Format(u"%d", GetHealingSourceY()));
}
