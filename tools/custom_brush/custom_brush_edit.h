#pragma once
// The custom brush edit: the brush edit parameters (the size, rotation, outline, flips, transparency, cropping,
// opacity map and scaling quality the edited brush is rebuilt with), the one-step operations of the actions that
// change one or two of them and rebuild at once, and the floating edit panel "CustomBrushEdit" that shows and edits
// them, with the free resize and rotation of the brush on the canvas.
//
// The parameters are one program-wide working copy of the custom brush tool's fields: every operation loads them from
// the tool first, so that a change made elsewhere is never overwritten by a stale copy. The operations do nothing
// while the custom brush tool is not current or has no brush. User-interface thread only.
#include <cstdint>

#include "foundation/geometry.h"
#include "tools/custom_brush/custom_brush_tool.h"

class cAIRequester;
class cHudContext;
class cPaintContext;
class cShape;
struct cPenEvent;

// The program-wide working copy.
cCustomBrushEditParams& GetBrushEditParams();

// The one-step changes of the actions.
enum class eBrushEditStep : int32_t {
    kOutline,            // outline width + 1, at most 20 ("OutlineBrush")
    kHalf,               // width and height halved, at least 1 ("HalfBrush")
    kHalveWidth,         // "BrushHalveWidth"
    kHalveHeight,        // "BrushHalveHeight"
    kDouble,             // width and height doubled, at most 65536 ("DoubleBrush")
    kDoubleWidth,        // "DoubleBrushX"
    kDoubleHeight,       // "DoubleBrushY"
    kRotate90,           // rotation + 90, kept within -359 to 359 ("RotBrush90", "RotBrush270")
    kFlipX,              // "FlipBrushX"
    kFlipY,              // "FlipBrushY"
    kOptimize,           // "OptimizeBrush"
    kRemoveTransparency, // "BrushRemoveTrans"
};
// The change alone, on a set of parameters.
void StepBrushEditParams(cCustomBrushEditParams& params, eBrushEditStep step);
// The operation of the action: the parameters loaded from the custom brush tool, changed, shown in the open edit
// panel, written back and the brush rebuilt. Nothing while the custom brush tool is not current or has no brush.
void RunBrushEditStep(eBrushEditStep step);
// The script command's outline: as kOutline, and the outline colour becomes the A-pen colour.
void OutlineCustomBrush();
// The action "SelectFreeResizeBrush": a temporary tool over the canvas resizes the brush by a frame that follows the
// pointer; the new size is applied when it ends. Nothing while the custom brush tool is not current.
void SelectFreeResizeBrush();

// The parameters written into the custom brush tool and the edited brush rebuilt from the source brush (the edit
// panel's apply and every operation above); PreviewBrushEditParams writes them and shows the transformed brush on the
// canvas for a moment without rebuilding. Both act on the current tool when it is the custom brush tool.
void CommitBrushEditParams(const cCustomBrushEditParams& params);
void PreviewBrushEditParams(const cCustomBrushEditParams& params);

// --- the edit panel ---

// Gadgets of the panel.
inline constexpr int32_t kBrushEditWidthField = 5;
inline constexpr int32_t kBrushEditWidthArrows = 6;
inline constexpr int32_t kBrushEditWidthResize = 7;
inline constexpr int32_t kBrushEditHeightField = 10;
inline constexpr int32_t kBrushEditHeightArrows = 11;
inline constexpr int32_t kBrushEditHeightResize = 12;
inline constexpr int32_t kBrushEditRotationField = 15;
inline constexpr int32_t kBrushEditRotationArrows = 16;
inline constexpr int32_t kBrushEditRotate = 17;
inline constexpr int32_t kBrushEditOutlineField = 20;
inline constexpr int32_t kBrushEditOutlineArrows = 21;
inline constexpr int32_t kBrushEditOutlineColour = 22;
inline constexpr int32_t kBrushEditProportional = 24;
inline constexpr int32_t kBrushEditQuality = 25;
inline constexpr int32_t kBrushEditFlipX = 30;
inline constexpr int32_t kBrushEditFlipY = 31;
inline constexpr int32_t kBrushEditOptimize = 55;
inline constexpr int32_t kBrushEditOpaque = 60;
inline constexpr int32_t kBrushEditReset = 70;
inline constexpr int32_t kBrushEditApply = 75;
inline constexpr int32_t kBrushEditDouble = 80;
inline constexpr int32_t kBrushEditDoubleWidth = 81;
inline constexpr int32_t kBrushEditDoubleHeight = 82;
inline constexpr int32_t kBrushEditHalf = 83;
inline constexpr int32_t kBrushEditHalveWidth = 84;
inline constexpr int32_t kBrushEditHalveHeight = 85;
inline constexpr int32_t kBrushEditRotateLeft = 86;
inline constexpr int32_t kBrushEditRotateRight = 87;
inline constexpr int32_t kBrushEditOpacityMap = 90;
inline constexpr int32_t kBrushEditOpacityPicture = 91;
// The window's size in interface units.
inline constexpr int32_t kBrushEditPanelWidth = 191;
inline constexpr int32_t kBrushEditPanelHeight = 339;

// The panel's state, program-wide.
struct cBrushEditPanelState {
    cAIRequester* panel = nullptr;
    cIntRect rect{false, 100, 100, kBrushEditPanelWidth, kBrushEditPanelHeight};
    int32_t proportional = 0;
    int32_t applyAtEnd = 0; // set by the action "SelectFreeResizeBrush" only
    int32_t widthLeads = 0; // the free resize started from the width row
    // The transform frame of the free resize and the rotation.
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t dragWidth = 0;
    int32_t dragHeight = 0;
    int32_t dragCount = 0;
    double dragRotation = 0.0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    double cornerX[4] = {};
    double cornerY[4] = {};
};
cBrushEditPanelState& GetBrushEditPanelState();

// Opens the panel (an open one is only raised) with the parameters loaded from the tool.
void OpenBrushEditPanel(cPaintContext* context);
// Deletes the panel's window when it is open.
void CloseBrushEditPanel();
// At start-up: the saved position (section "CustomBrushEdit", "WIN_X" and "WIN_Y"; the popup position of the last
// click without them). At shut-down: the panel closed and its position saved.
void LoadBrushEditPanelPosition();
void SaveBrushEditPanelPosition();
// When open: the parameters reloaded and width and height shown.
void RefreshBrushEditSize();
// When open: the opacity map's picture renewed; with apply the parameters are shown on the brush.
void RefreshCustomBrushOpacityPreview(int32_t apply);
// The quality's text on the value field (0-3; other values change nothing).
void ShowBrushEditFilter(cAIRequester* panel, int32_t value);
// The colour picker's choice for the outline (0xAARRGGBB): stored and shown. Returns 1.
int32_t OnOutlineColorChosen(cPaintContext* context, uint32_t colour);
// The panel's event callback; returns 1.
int64_t CustomBrushEditEvent(cAIRequester* panel, uint32_t code, void* data);

// The transform frame's corners from the origin, the size, the rotation in degrees and the pixel aspect.
void ComputeBrushEditCorners(double x0, double y0, double width, double height, double degrees, double aspect,
                             double cornerX[4], double cornerY[4]);
// The free resize: started from the action or the panel's buttons, its drag handler, frame drawing and end.
void BeginFreeResize();
void CustomBrushResizeDrag(cShape* shape, cPenEvent& event);
void DrawFreeResizeFrame(cHudContext* overlay);
void EndFreeResize(cShape* shape);
// The rotation started from the panel's button, its drag handler, frame drawing and end.
void CustomBrushRotateDrag(cShape* shape, cPenEvent& event);
void DrawRotateFrame(cHudContext* overlay);
void EndRotate(cShape* shape);
