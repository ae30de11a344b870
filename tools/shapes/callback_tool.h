#pragma once
// Temporary callback tools: a shape made on the fly whose operations forward to the starter's callbacks, pushed over
// the current shape as a temporary paint target until it ends; the shape before it then comes back. Only one runs at
// a time: starting another replaces the first and returns to the same shape. The interactive adjust is one of them:
// the user drags a circle on the canvas whose radius becomes a tool's value (the brushes' size). User-interface
// thread only.
#include <cstdint>

class cHudContext;
class cShape;
class cTool;
struct cPenEvent;

using tCallbackEventHandler = void (*)(void* userData, cPenEvent& event);
using tCallbackAction = void (*)(cShape* shape, cPenEvent& event);
using tCallbackEnd = void (*)(cShape* shape);
using tCallbackOverlay = void (*)(cHudContext* overlay);

// Starts a callback tool (its display name text 60205, key "meta"); with announce, the tools are told of the context
// change first. Neither handler nor action, or no onEnd, ends the running one instead. False when nothing started.
bool StartCallbackToolFull(void* userData, tCallbackEventHandler eventHandler, tCallbackAction action,
                           tCallbackEnd onEnd, tCallbackEnd onApply, tCallbackOverlay overlay, bool announce);
bool StartCallbackTool(tCallbackAction action, tCallbackEnd onEnd);
bool StartCallbackToolWithOverlay(tCallbackAction action, tCallbackEnd onEnd, tCallbackEnd onApply,
                                  tCallbackOverlay overlay);
// Without announcing the context change.
bool StartCallbackToolQuiet(tCallbackAction action, tCallbackEnd onEnd, tCallbackOverlay overlay);
// Ends the running callback tool: its onEnd runs, it is freed and the shape before it is current again, announced.
void EndCallbackTool();
// The running callback tool's action, or null (also for one started with an event handler).
tCallbackAction GetCallbackToolData();

// The interactive adjust of a tool's value between the limits, starting at the value; the setter gets every new
// value. Nothing when an adjust is already running. The circle about the centre is dragged: the press puts the pointer
// on the circle of the current value, each move while pressed sets the distance from the centre (within the limits),
// the release sets it once more and ends the adjust; the second button ends it without setting.
using tAdjustSetter = void (*)(cTool* tool, double value);
bool BeginInteractiveAdjust(tAdjustSetter setter, cTool* tool, double minimum, double maximum, double start);
// While the adjust runs: its centre and value (for its overlay and tests).
void GetInteractiveAdjust(double* centreX, double* centreY, double* value);

// What the adjust's overlay reads from the display options: whether the reticule is shown and its colour
// (0xAARRGGBB). Without them no reticule is drawn.
struct cAdjustDisplayHooks {
    bool (*isReticuleShown)() = nullptr;
    uint32_t (*getReticuleColor)() = nullptr;
};
void SetAdjustDisplayHooks(const cAdjustDisplayHooks& hooks);
// The hooks installed; the shapes draw their reticule by them too.
const cAdjustDisplayHooks& GetAdjustDisplayHooks();
