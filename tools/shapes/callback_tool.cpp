#include "tools/shapes/callback_tool.h"

#include <cmath>
#include <new>

#include "document/neighbours.h"
#include "foundation/user_interaction.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_selection.h"

namespace {

constexpr uint32_t kCallbackToolName = 60205;

// Whether a start without an explicit choice announces the change; StartCallbackToolQuiet clears it for its call.
bool gAnnounceDefault = true;

cCallbackTool* AsCallbackTool(cShape* shape);

void CallbackToolPenEvent(cShape* shape, cPenEvent& event) {
    auto* tool = static_cast<cCallbackTool*>(shape);
    // Either callback may end the tool, which frees the record: everything is read before the first call.
    const tCallbackToolHandler handler = tool->eventHandler;
    const tCallbackToolAction action = tool->action;
    void* userData = tool->userData;
    if (handler != nullptr) {
        handler(userData, event, 0, 0);
        if (action != nullptr && AsCallbackTool(GetCurrentShape()) != tool) {
            return;
        }
    }
    if (action != nullptr) {
        action(shape, event);
    }
}

void CallbackToolIdle(cShape* shape) {
    (void)shape;
}

void CallbackToolRefreshArea(cShape* shape, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)shape;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

void CallbackToolNothing(cShape* shape) {
    (void)shape;
}

void CallbackToolDrawFeedback(cShape* shape) {
    auto* tool = static_cast<cCallbackTool*>(shape);
    if (tool->overlay != nullptr) {
        // During a view redraw the paint context's clip alias holds the overlay being drawn.
        cPaintContext& context = shape->paintContext != nullptr ? *shape->paintContext : GetMainPaintContext();
        tool->overlay(context.clipAlias, shape);
    }
}

void CallbackToolDeactivate(cShape* shape, const cWString* arguments) {
    (void)arguments;
    auto* tool = static_cast<cCallbackTool*>(shape);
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
    if (tool->onApply == nullptr) {
        return 0;
    }
    tool->onApply(shape);
    return 1;
}

cCallbackTool* AsCallbackTool(cShape* shape) {
    return shape != nullptr && shape->PenEvent == CallbackToolPenEvent ? static_cast<cCallbackTool*>(shape) : nullptr;
}

// The interactive adjust: one at a time.
struct cAdjustState {
    double centreX = 0.0;
    double centreY = 0.0;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    void (*setter)(cTool* tool, double value) = nullptr;
    cTool* tool = nullptr;
    int32_t presses = 0;
};

cAdjustState gAdjust;
cAdjustDisplayHooks gDisplay;

// Half the square root of two: the press puts the centre so that the pointer lies on the circle of the current value,
// down and to the right of it.
constexpr double kDiagonal = 0.7071067811865475;

void PutCentreBehindPointer(const cPenEvent& event) {
    gAdjust.centreX = event.x - gAdjust.value * kDiagonal;
    gAdjust.centreY = event.y - gAdjust.value * kDiagonal;
}

void EndAdjustQuietly() {
    ActivatePaintTargetEx(nullptr, false);
}

void AdjustAction(cShape* shape, cPenEvent& event) {
    (void)shape;
    nShapeNeighbours::cShapeHooks& neighbours = nShapeNeighbours::Hooks();
    neighbours.ConstrainFreehandPointer(event, (event.modifiers & 1u) != 0);
    const bool held = (event.buttons & 7u) != 0;
    if ((event.buttons & 2u) != 0) {
        EndAdjustQuietly();
    } else if (held && gAdjust.presses == 0) {
        PutCentreBehindPointer(event);
        neighbours.RequestClipRedraw();
        gAdjust.presses++;
    } else if (held) {
        const double distance = std::hypot(event.x - gAdjust.centreX, event.y - gAdjust.centreY);
        double value = distance < gAdjust.minimum ? gAdjust.minimum : distance;
        value = value > gAdjust.maximum ? gAdjust.maximum : value;
        gAdjust.value = value;
        if (gAdjust.setter != nullptr) {
            gAdjust.setter(gAdjust.tool, value);
        }
        neighbours.RequestClipRedraw();
    } else if (gAdjust.presses == 0) {
        PutCentreBehindPointer(event);
        neighbours.RequestClipRedraw();
    } else {
        if (gAdjust.setter != nullptr) {
            gAdjust.setter(gAdjust.tool, gAdjust.value);
        }
        neighbours.RequestClipRedraw();
        EndAdjustQuietly();
    }
}

void AdjustEnd(cShape* shape) {
    (void)shape;
}

// A dark red circle of the value's radius about the centre, with the reticule at the centre when it is shown.
void AdjustOverlay(cHudContext* overlay, cShape* shape) {
    (void)shape;
    if (overlay == nullptr) {
        return;
    }
    const cPoint2D centre{gAdjust.centreX, gAdjust.centreY};
    if (gDisplay.isReticuleShown != nullptr && gDisplay.isReticuleShown()) {
        const uint32_t colour = gDisplay.getReticuleColor != nullptr ? gDisplay.getReticuleColor() : 0xff000000u;
        overlay->DrawReticule(centre, cHudStyle(colour), 0);
    }
    overlay->DrawEllipse(centre, gAdjust.value, gAdjust.value, 0.0, cHudStyle(0xff800000u), 0);
}

} // namespace

int32_t StartCallbackToolFull(void* userData, tCallbackToolHandler eventHandler, tCallbackToolAction action,
                              tCallbackToolEnd onEnd, tCallbackToolApply onApply, tCallbackToolOverlay overlay,
                              bool announce) {
    if ((eventHandler == nullptr && action == nullptr) || onEnd == nullptr) {
        EndCallbackTool();
        return 0;
    }
    auto* tool = new (std::nothrow) cCallbackTool{};
    if (tool == nullptr) {
        return 0;
    }
    tool->displayName = &nBase::nUserInteraction::LocalizedText(kCallbackToolName);
    tool->key = "meta";
    tool->PenEvent = CallbackToolPenEvent;
    tool->Idle = CallbackToolIdle;
    tool->HideFeedback = ShapeNoOp;
    tool->RefreshArea = CallbackToolRefreshArea;
    tool->DrawFeedback = CallbackToolDrawFeedback;
    tool->Deactivate = CallbackToolDeactivate;
    tool->Activate = CallbackToolNothing;
    tool->Suspend = CallbackToolNothing;
    tool->Abort = CallbackToolAbort;
    tool->Apply = CallbackToolApply;
    tool->eventHandler = eventHandler;
    tool->action = action;
    tool->onEnd = onEnd;
    tool->onApply = onApply;
    tool->overlay = overlay;
    tool->userData = userData;
    ActivatePaintTargetEx(tool, announce);
    return 1;
}

int32_t StartCallbackTool(tCallbackToolAction action, tCallbackToolEnd onEnd) {
    return StartCallbackToolFull(nullptr, nullptr, action, onEnd, nullptr, nullptr, gAnnounceDefault);
}

int32_t StartCallbackToolWithOverlay(tCallbackToolAction action, tCallbackToolEnd onEnd, tCallbackToolApply onApply,
                                     tCallbackToolOverlay overlay) {
    return StartCallbackToolFull(nullptr, nullptr, action, onEnd, onApply, overlay, gAnnounceDefault);
}

int32_t StartCallbackToolQuiet(tCallbackToolAction action, tCallbackToolEnd onEnd, tCallbackToolOverlay overlay) {
    const bool kept = gAnnounceDefault;
    gAnnounceDefault = false;
    const int32_t result = StartCallbackToolWithOverlay(action, onEnd, nullptr, overlay);
    gAnnounceDefault = kept;
    return result;
}

void EndCallbackTool() {
    ActivatePaintTarget(nullptr);
}

tCallbackToolAction GetCallbackToolData() {
    if (!IsPaintTargetActive()) {
        return nullptr;
    }
    const cCallbackTool* tool = AsCallbackTool(GetCurrentShape());
    return tool != nullptr ? tool->action : nullptr;
}

bool IsCallbackToolCurrent() {
    return AsCallbackTool(GetCurrentShape()) != nullptr;
}

int32_t BeginInteractiveAdjust(void (*setter)(cTool* tool, double value), cTool* tool, double minimum, double maximum,
                               double start) {
    if (GetCallbackToolData() == AdjustAction) {
        return 0;
    }
    const cPenEvent pointer = GetLastPenEvent();
    gAdjust.centreX = pointer.x;
    gAdjust.centreY = pointer.y;
    gAdjust.value = start;
    gAdjust.presses = 0;
    if (StartCallbackToolQuiet(AdjustAction, AdjustEnd, AdjustOverlay) == 0) {
        return 0;
    }
    gAdjust.maximum = maximum;
    gAdjust.minimum = minimum;
    gAdjust.setter = setter;
    gAdjust.tool = tool;
    return 1;
}

void SetAdjustDisplayHooks(const cAdjustDisplayHooks& hooks) {
    gDisplay = hooks;
}
