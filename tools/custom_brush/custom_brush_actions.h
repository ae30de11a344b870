#pragma once
// The actions that work on the custom brush, and the three edits the user makes with the pointer on the canvas while
// the brush follows it: moving the brush's handle, turning the brush and resizing it. Each edit is a temporary
// callback tool over the current shape: until the first button goes down the brush follows the pointer, a drag with
// the first button sets the value, the release keeps it and ends the edit; the second button ends it at once
// without change. User-interface thread only.
#include <cstdint>

class cPaintContext;
struct cImageOperation;

// The frame of an animated custom brush one step on (1) or back (-1). The plain step stays on the first and the last
// frame; the loop goes from the last to the first and back. Nothing unless the current tool is the custom brush with
// a brush.
void StepCustomBrushFrame(int32_t step);
void StepCustomBrushFrameLoop(int32_t step);

// "ChangeBrushHandle": ends a running handle move; the handle goes to the next of its six places (after the free
// place the centre), shown in the tool's panel.
void ChangeCustomBrushHandle();
// "MoveBrushHandle": ends a running handle move; the handle becomes free and the handle move starts.
void MoveCustomBrushHandle();
// "ToggleStamp": the stamp mode one on (after 7 back to 0).
void ToggleCustomBrushStamp();
// "OptimizeSourceBrush": the source brush cropped to its content (forced).
void OptimizeCustomBrushSourceAction();
// "ReplaceCBrush": stamps the brush back where it was grabbed, on the current image or on each image of the chosen
// range of the current layer, as one undo step.
void ReplaceCustomBrush();
// One image of the replace: the current custom brush tool stamps its brush once with its top-left corner on the
// place the brush was grabbed from (the handle put back afterwards), in the operation's paint context. 1.
int32_t ReplaceBrushCallback(cImageOperation* op);

// The three edits; each starts unless it already runs, and false when it did not start. The handle move and the
// resize are also started by the tool itself (a free handle, the interactive size change).
bool StartCustomBrushMoveHandleTool();
bool StartCustomBrushRotateTool();
bool StartCustomBrushResizeTool();
// The tool's interactive size change (its AdjustInteractive slot, the action "MetaResizeTool"): the resize starts
// unless it runs already. 0.
int32_t CustomBrushAdjustSizeInteractive(cPaintContext* ctx, int32_t flags);
// Which of them runs now: 0 none, 1 the handle move, 2 the rotation, 3 the resize.
int32_t GetRunningCustomBrushEdit();

// The brush grab tool's sub-pixel choice (0 to 3) handed to the custom brush tool as its "subpixel" argument; other
// values change nothing.
void SetCustomBrushSubPixel(int32_t mode);

// What the edits keep while they run, for their overlays and the tests: the pointer, the brush's top-left corner
// (handle move), the rotation centre and working angle (rotation), the anchor (resize) and the four corners.
struct cCustomBrushEditState {
    int32_t dragCount = 0;
    bool feedback = false;
    double pointerX = 0.0;
    double pointerY = 0.0;
    double topLeftX = 0.0;
    double topLeftY = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;
    double angle = 0.0;
    double anchorX = 0.0;
    double anchorY = 0.0;
    double startX = 0.0;
    double startY = 0.0;
    double startSize = 0.0;
    double cornersX[4] = {};
    double cornersY[4] = {};
};
const cCustomBrushEditState& GetCustomBrushEditState();
