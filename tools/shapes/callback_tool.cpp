/*
 * Runs short-lived tools by allocating a shape that carries the starter's function pointers and
 * handing it to ActivatePaintTargetEx. Calls on that shape land in small forwarding functions,
 * which cast it back and pass the call on; the deactivate one also runs the end callback and
 * deletes the shape. The interactive adjust is one client of this: its action and overlay share
 * the single gAdjust record, which BeginInteractiveAdjust fills when it starts. A tool is ended by
 * activating a null paint target, not by deleting its shape.
 */
#include "tools/shapes/callback_tool.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_selection.h"

namespace {

constexpr uint32_t kCallbackToolNameText = 60205;
using nShapeParts::kFirstButton;
using nShapeParts::kSecondButton;

// The casts from cShape back to this type hold only for shapes built by StartCallbackToolFull,
// which installs the functions that do the casting.
struct cCallbackTool : cShape {
    tCallbackEventHandler eventHandler;
    tCallbackAction action;
    tCallbackEnd onEnd;
    tCallbackEnd onApply;
    tCallbackOverlay overlay;
    void* userData;
};

// Announce flag read by the two shorter starters; StartCallbackToolQuiet lowers it for the length
// of one call.
bool gAnnounce = true;

// With both callbacks set, the handler runs first and the action gets the same event object, so it
// sees whatever the handler changed in it.
void CallbackToolPenEvent(cShape* shape, cPenEvent& event) {
    auto* tool = static_cast<cCallbackTool*>(shape);
    if (tool->eventHandler != nullptr) {
        tool->eventHandler(tool->userData, event);
    }
    if (tool->action != nullptr) {
        tool->action(shape, event);
    }
}

void CallbackToolDrawFeedback(cShape* shape) {
    auto* tool = static_cast<cCallbackTool*>(shape);
    // The overlay pointer is passed on as it is, so an overlay callback has to cope with null
    // itself, as AdjustOverlay does.
    if (tool->overlay != nullptr && shape->paintContext != nullptr) {
        tool->overlay(shape->paintContext->clipAlias);
    }
}

void CallbackToolDeactivate(cShape* shape, const cWString* arguments) {
    (void)arguments;
    auto* tool = static_cast<cCallbackTool*>(shape);
    // The end callback runs before the delete because it receives the shape; nobody may keep that
    // pointer afterwards.
    if (tool->onEnd != nullptr) {
        tool->onEnd(shape);
    }
    delete tool;
}

void CallbackToolAbort(cShape* shape, const cWString* arguments) {
    (void)shape;
    (void)arguments;
    EndCallbackTool();
}

uint8_t CallbackToolApply(cShape* shape) {
    auto* tool = static_cast<cCallbackTool*>(shape);
    // A result of 0 tells the caller that this tool has no apply step.
    if (tool->onApply == nullptr) {
        return 0;
    }
    tool->onApply(shape);
    return 1;
}

void IgnoreArea(cShape*, int32_t, int32_t, int32_t, int32_t) {}
void IgnoreShape(cShape*) {}

// The running temporary shape when it is a callback tool.
cCallbackTool* CurrentCallbackTool() {
    cShape* current = GetCurrentShape();
    // The PenEvent pointer serves as the type check: a shape with another handler is not a
    // cCallbackTool and must not be cast to one.
    if (!IsPaintTargetActive() || current == nullptr || current->PenEvent != CallbackToolPenEvent) {
        return nullptr;
    }
    return static_cast<cCallbackTool*>(current);
}

// The interactive adjust.
struct cAdjust {
    double centreX = 0.0;
    double centreY = 0.0;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    tAdjustSetter setter = nullptr;
    cTool* tool = nullptr;
    // Stays 0 while hovering and becomes 1 at the first press, which switches AdjustAction from
    // placing the centre to measuring the distance.
    int32_t presses = 0;
};
cAdjust gAdjust;
cAdjustDisplayHooks gAdjustDisplay;

// The sine and cosine of 45 degrees: moving the centre by value times this on both axes puts it
// exactly value away from the pointer. With value 10 and the pointer at (100, 80) the centre is
// about (92.93, 72.93).
constexpr double kHalfRootTwo = 0.7071067811865475;
constexpr uint32_t kAdjustCircleColour = 0xFF800000; // opaque dark red

void RequestMainRedraw() {
    GetMainPaintContext().RequestRedraw();
}

void EndQuietly() {
    ActivatePaintTargetEx(nullptr, false);
}

void AdjustAction(cShape* shape, cPenEvent& event) {
    (void)shape;
    // With Shift the pointer follows the constraint line.
    nShapeNeighbours::Hooks().ConstrainFreehandPointer(event, (event.modifiers & 1u) != 0);
    // Values already set by earlier moves stay in the tool; this only stops the adjust.
    if ((event.buttons & kSecondButton) != 0) {
        EndQuietly();
        return;
    }
    const bool pressed = (event.buttons & kFirstButton) != 0;
    if (gAdjust.presses == 0) {
        // Before and at the press the pointer lies on the circle of the current value.
        gAdjust.centreX = event.x - gAdjust.value * kHalfRootTwo;
        gAdjust.centreY = event.y - gAdjust.value * kHalfRootTwo;
        RequestMainRedraw();
        // The press itself does not call the setter; the first change comes with the next event
        // while the button is held.
        gAdjust.presses += pressed ? 1 : 0;
        return;
    }
    if (pressed) {
        const double distance = std::hypot(event.x - gAdjust.centreX, event.y - gAdjust.centreY);
        // A pointer 30 across and 40 down from the centre gives 50 before limiting. Should the
        // limits cross, the maximum wins.
        gAdjust.value = std::min(std::max(distance, gAdjust.minimum), gAdjust.maximum);
        gAdjust.setter(gAdjust.tool, gAdjust.value);
        RequestMainRedraw();
        return;
    }
    // The pointer position of the release is ignored, so letting go cannot shift the value.
    gAdjust.setter(gAdjust.tool, gAdjust.value);
    RequestMainRedraw();
    // Ending comes last because it disposes of the shape this action was called for.
    EndQuietly();
}

// Empty but needed, since StartCallbackToolFull refuses a null end callback.
void AdjustEnd(cShape* shape) {
    (void)shape;
}

void AdjustOverlay(cHudContext* overlay) {
    if (overlay == nullptr) {
        return;
    }
    const cPoint2D centre{gAdjust.centreX, gAdjust.centreY};
    if (gAdjustDisplay.isReticuleShown != nullptr && gAdjustDisplay.isReticuleShown()) {
        const uint32_t colour =
            gAdjustDisplay.getReticuleColor != nullptr ? gAdjustDisplay.getReticuleColor() : 0xff000000u;
        overlay->DrawReticule(centre, cHudStyle(colour), 0);
    }
    overlay->DrawEllipse(centre, gAdjust.value, gAdjust.value, 0.0, cHudStyle(kAdjustCircleColour), 0);
}

} // namespace

bool StartCallbackToolFull(void* userData, tCallbackEventHandler eventHandler, tCallbackAction action,
                           tCallbackEnd onEnd, tCallbackEnd onApply, tCallbackOverlay overlay, bool announce) {
    if ((eventHandler == nullptr && action == nullptr) || onEnd == nullptr) {
        EndCallbackTool();
        return false;
    }
    // On failed allocation nothing has been touched yet, so a tool already running goes on.
    auto* tool = new (std::nothrow) cCallbackTool{};
    if (tool == nullptr) {
        return false;
    }
    tool->displayName = &GetLocalizedText(kCallbackToolNameText);
    tool->key = "meta";
    tool->PenEvent = CallbackToolPenEvent;
    tool->Idle = IgnoreShape;
    tool->HideFeedback = ShapeNoOp;
    tool->RefreshArea = IgnoreArea;
    tool->DrawFeedback = CallbackToolDrawFeedback;
    tool->Deactivate = CallbackToolDeactivate;
    tool->Activate = IgnoreShape;
    tool->Suspend = IgnoreShape;
    tool->Abort = CallbackToolAbort;
    tool->Apply = CallbackToolApply;
    tool->eventHandler = eventHandler;
    tool->action = action;
    tool->onEnd = onEnd;
    tool->onApply = onApply;
    tool->overlay = overlay;
    tool->userData = userData;
    ActivatePaintTargetEx(tool, announce);
    return true;
}

bool StartCallbackTool(tCallbackAction action, tCallbackEnd onEnd) {
    return StartCallbackToolFull(nullptr, nullptr, action, onEnd, nullptr, nullptr, gAnnounce);
}

bool StartCallbackToolWithOverlay(tCallbackAction action, tCallbackEnd onEnd, tCallbackEnd onApply,
                                  tCallbackOverlay overlay) {
    return StartCallbackToolFull(nullptr, nullptr, action, onEnd, onApply, overlay, gAnnounce);
}

bool StartCallbackToolQuiet(tCallbackAction action, tCallbackEnd onEnd, tCallbackOverlay overlay) {
    gAnnounce = false;
    const bool started = StartCallbackToolWithOverlay(action, onEnd, nullptr, overlay);
    gAnnounce = true;
    return started;
}

void EndCallbackTool() {
    ActivatePaintTarget(nullptr);
}

tCallbackAction GetCallbackToolData() {
    const cCallbackTool* tool = CurrentCallbackTool();
    return tool != nullptr ? tool->action : nullptr;
}

bool BeginInteractiveAdjust(tAdjustSetter setter, cTool* tool, double minimum, double maximum, double start) {
    // Only a running adjust blocks the start; any other callback tool is replaced.
    if (GetCallbackToolData() == AdjustAction) {
        return false;
    }
    // A provisional centre at the last pointer position; the first event handled by AdjustAction
    // replaces it.
    const cPenEvent pointer = GetLastPenEvent();
    gAdjust.centreX = pointer.x;
    gAdjust.centreY = pointer.y;
    gAdjust.value = start;
    gAdjust.presses = 0;
    // The limits, setter and tool are stored after a successful start; AdjustAction first needs
    // them after the press.
    if (!StartCallbackToolQuiet(AdjustAction, AdjustEnd, AdjustOverlay)) {
        return false;
    }
    gAdjust.maximum = maximum;
    gAdjust.minimum = minimum;
    gAdjust.setter = setter;
    gAdjust.tool = tool;
    return true;
}

void GetInteractiveAdjust(double* centreX, double* centreY, double* value) {
    *centreX = gAdjust.centreX;
    *centreY = gAdjust.centreY;
    *value = gAdjust.value;
}

void SetAdjustDisplayHooks(const cAdjustDisplayHooks& hooks) {
    gAdjustDisplay = hooks;
}

const cAdjustDisplayHooks& GetAdjustDisplayHooks() {
    return gAdjustDisplay;
}
