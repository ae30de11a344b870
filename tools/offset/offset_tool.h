#pragma once
// The offset tool (kind 1002): it moves the current image, the selection outline, or the selected pixels with their
// selection, and optionally the clip's camera path, by whole pixels. The "panning" shape turns drags into a move and
// asks the tool to show it (Hover) and to apply it (BeginStroke, Dab, EndStroke with kind 8 for each image, then
// once with kind 4 for the selection and the camera). The arrow nudges and the size steps move by one pixel at once.
// Drawing mode 28 leaves the uncovered areas empty, mode 29 wraps the content around. User-interface thread only.
#include <cstdint>

#include "tools/framework/tool.h"

class cAIRequester;
class cPaintContext;

// Drawing-mode codes.
inline constexpr uint32_t kOffsetModePlain = 28;
inline constexpr uint32_t kOffsetModeWrapped = 29;
// The stroke kinds of the apply: 8 once per image, 4 once for the selection and the camera, 0 for a nudge.
inline constexpr int32_t kOffsetApplyNudge = 0;
inline constexpr int32_t kOffsetApplySelectionAndCamera = 4;
inline constexpr int32_t kOffsetApplyImage = 8;

// Gadget ids of the options panel.
inline constexpr int32_t kOffsetPanelImage = 1;
inline constexpr int32_t kOffsetPanelSelection = 2;
inline constexpr int32_t kOffsetPanelImageAndSelection = 3;
inline constexpr int32_t kOffsetPanelCamera = 4;

struct cOffsetTool : cTool {
    cAIRequester* panel; // the open options panel, or null
    int32_t image;       // settings key "image"
    int32_t selection;   // settings key "selection"
    int32_t camera;      // settings key "camera"
    int32_t moveX;
    int32_t moveY;
};

// A new offset tool: image and selection on, camera off, no move, drawing mode 28; null when memory runs out.
cTool* NewOffsetTool();
// The tool when it is an offset tool, else null.
cOffsetTool* AsOffsetTool(cTool* tool);
// Registers the factory of kind 1002.
void RegisterOffsetTool();

// What the "panning" shape reads and sets of the current tool; false / nothing when it is not the offset tool.
bool GetOffsetToolCameraTarget(cPaintContext* ctx);
bool GetOffsetToolSelectionTarget(cPaintContext* ctx);
void GetOffsetToolMove(cPaintContext* ctx, int32_t& dx, int32_t& dy);
void SetOffsetToolMove(cPaintContext* ctx, int32_t dx, int32_t dy);

// The options panel: an open panel is only raised.
void BuildOffsetPanel(cOffsetTool* tool);
// Closes an open panel (the tool is going away).
void CloseOffsetPanel(cAIRequester* panel);
int64_t OffsetPanelEvent(cAIRequester* panel, uint32_t code, void* data);
