#pragma once
// Temporary callback tools: panels, guides, script commands and tools that need the canvas for a moment start a
// shape made on the fly whose operations forward to callbacks the starter supplies. It is pushed as a temporary paint
// target over the current shape (tools/shapes/shape_selection.h) and the shape before it comes back when it ends.
// One runs at a time; starting another replaces the first, which ends, and the second returns to the same shape.
//
// The interactive value adjust runs on top: the user drags a circle on the canvas whose radius becomes a value of a
// tool (a brush's radius for "MetaResizeTool"). User-interface thread only.
#include <cstdint>

#include "tools/shapes/shape.h"

class cHudContext;
class cTool;

// Receives every pointer event with the starter's user data.
using tCallbackToolHandler = void (*)(void* userData, cPenEvent& event, int32_t a, int32_t b);
// Receives every pointer event with the shape; its address also tells which temporary tool is running.
using tCallbackToolAction = void (*)(cShape* shape, cPenEvent& event);
// Called once when the tool ends, and as the tool's Apply.
using tCallbackToolEnd = void (*)(cShape* shape);
using tCallbackToolApply = void (*)(cShape* shape);
// Draws the tool's feedback on the overlay being drawn.
using tCallbackToolOverlay = void (*)(cHudContext* overlay, cShape* shape);

// The callback tool's record: a shape followed by the starter's callbacks. Made on the heap, freed by its Deactivate.
class cCallbackTool : public cShape {
public:
    tCallbackToolHandler eventHandler;
    tCallbackToolAction action;
    tCallbackToolEnd onEnd;
    tCallbackToolApply onApply;
    tCallbackToolOverlay overlay;
    void* userData;
};

// Starts a callback tool with the callbacks (a starter gives either an event handler with user data or an action).
// With neither handler nor action, or without onEnd, it ends the running temporary tool instead. With announce, the
// tool context change (reason 0) is sent first. 1 when started; 0 when it ended a tool instead or memory ran out.
int32_t StartCallbackToolFull(void* userData, tCallbackToolHandler eventHandler, tCallbackToolAction action,
                              tCallbackToolEnd onEnd, tCallbackToolApply onApply, tCallbackToolOverlay overlay,
                              bool announce);
// The same with only an action and an end callback, announced as the default says.
int32_t StartCallbackTool(tCallbackToolAction action, tCallbackToolEnd onEnd);
int32_t StartCallbackToolWithOverlay(tCallbackToolAction action, tCallbackToolEnd onEnd, tCallbackToolApply onApply,
                                     tCallbackToolOverlay overlay);
// Starts one without announcing the change: the announce default is 0 for the duration of the call.
int32_t StartCallbackToolQuiet(tCallbackToolAction action, tCallbackToolEnd onEnd, tCallbackToolOverlay overlay);
// Ends the running temporary tool: its feedback hidden, its onEnd run, its record freed and the shape before it made
// current again, the change announced. Nothing when no temporary tool runs.
void EndCallbackTool();
// The action of the running callback tool; null when no temporary tool runs, when the current shape is no callback
// tool, and for one started with an event handler.
tCallbackToolAction GetCallbackToolData();
// True while the current shape is a callback tool.
bool IsCallbackToolCurrent();

// The interactive adjust: the value follows the distance of the pointer from a centre while a button is held,
// between the minimum and the maximum, and the setter receives the tool and each new value; the release sets it once
// more and ends the adjust, the second button cancels it. 0 when an adjust already runs or the tool cannot start.
int32_t BeginInteractiveAdjust(void (*setter)(cTool* tool, double value), cTool* tool, double minimum, double maximum,
                               double start);

// What the adjust's overlay reads from the display options: whether the reticule is shown and its colour
// (0xAARRGGBB). Without them no reticule is drawn.
struct cAdjustDisplayHooks {
    bool (*isReticuleShown)() = nullptr;
    uint32_t (*getReticuleColor)() = nullptr;
};
void SetAdjustDisplayHooks(const cAdjustDisplayHooks& hooks);
