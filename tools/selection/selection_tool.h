#pragma once
// The selection tool, tool kind 1005. It paints nothing: every gesture of the selection shapes changes the current
// clip's selection mask. A rectangle, polygon, freehand or spline outline handed to FillPolygon and an ellipse handed
// to EllipseOutline are rasterised and added to (or subtracted from) the selection as one undo step; a click of the
// flood shape ("selectflood", Dab with flag 2) selects the region of similar colour under the pen, with gap closing,
// growing or shrinking, anti-aliasing and feathering; while its button is held the flood shape previews that region
// as a checkerboard (PreviewDab with flag 1). The three drawing modes add (21), subtract (22) or replace (35); the
// second button held at the start of a gesture subtracts too. The tool switches the stencil on when it becomes
// current, so that painting stays inside the selection.
//
// The settings last for the run (the tool has no preset keys); scripts set them by key and value pairs, and
// "backup" answers a command line that restores them. User-interface thread only.
#include <cstdint>

#include "tools/framework/tool.h"

class cAIRequester;
class cMask16Block;
class cPaintContext;
struct cRGBAPixel;

struct cSelectionToolParams {
    cAIRequester* panel = nullptr;
    int32_t smooth = 0;                // feathering radius in pixels; the panel keeps it within 0-100
    bool secondButtonSubtract = false; // the second button was down at the last BeginStroke
    bool aliasing = false;
    int32_t floodShape = 0; // 1 while the flood shape drives the tool
    int32_t gap = 0;        // 0-25
    bool contiguous = true;
    int32_t expand = 0; // -50 to 50
    int32_t range = 25; // 0-255
    int32_t floodMode = 0;
    bool display = false; // flood selections match against the composed frame
};

struct cSelectionTool : cTool {
    cSelectionToolParams params;
};

// The drawing modes: add, subtract, replace.
inline constexpr uint32_t kSelectionModeAdd = 21;
inline constexpr uint32_t kSelectionModeSubtract = 22;
inline constexpr uint32_t kSelectionModeReplace = 35;

// Gadgets of the panel.
inline constexpr int32_t kSelectionPanelSmoothField = 10;
inline constexpr int32_t kSelectionPanelSmoothDrag = 11;
inline constexpr int32_t kSelectionPanelAliasing = 15;
inline constexpr int32_t kSelectionPanelCopyToLayer = 20;
inline constexpr int32_t kSelectionPanelCopyToBrush = 21;
inline constexpr int32_t kSelectionPanelCutToLayer = 22;
inline constexpr int32_t kSelectionPanelCutToBrush = 23;
inline constexpr int32_t kSelectionPanelNewProject = 24;
inline constexpr int32_t kSelectionPanelClear = 40;
inline constexpr int32_t kSelectionPanelInvert = 50;
inline constexpr int32_t kSelectionPanelDisplay = 60;
inline constexpr int32_t kSelectionPanelGapField = 100;
inline constexpr int32_t kSelectionPanelGapDrag = 101;
inline constexpr int32_t kSelectionPanelExpandField = 110;
inline constexpr int32_t kSelectionPanelExpandDrag = 111;
inline constexpr int32_t kSelectionPanelRangeField = 120;
inline constexpr int32_t kSelectionPanelRangeDrag = 121;
inline constexpr int32_t kSelectionPanelFloodMode = 131;
inline constexpr int32_t kSelectionPanelContiguous = 190;
// The panel's height in interface units with the flood rows and without them.
inline constexpr int32_t kSelectionPanelFloodHeight = 291;
inline constexpr int32_t kSelectionPanelHeight = 177;

// A new selection tool with the default settings and its slots; null when memory runs out. The caller sets its kind.
cTool* CreateSelectionTool();
// Registers the factory for kind 1005 and the variant setter with which the shapes' activators set the flood-shape
// flag.
void RegisterSelectionTool();
// The tool when it is a selection tool made here, else null.
cSelectionTool* AsSelectionTool(cTool* tool);
// Stores the flood-shape flag (0 or 1) in the selection tool of kind 1005; nothing while there is none.
void SetSelectionFloodShape(int32_t flag);

// The panel's event handler; the panel's user data is the tool. Answers 1.
int64_t SelectionPanelEvent(cAIRequester* panel, uint32_t code, void* data);
// Writes every setting into its gadget of the open panel; nothing while it is closed.
void RefreshSelectionPanel(cSelectionTool* tool);
// The name of a flood mode (0-4) as the panel shows it; an empty text for other modes.
const cWString& FloodModeName(int32_t mode);

// The panel's button: with a selection that selects something, a new project of the selection's bounding box holding
// every clip of the current one cut out there and masked by the selection becomes current, and main panel entry 2 is
// selected. Nothing happens without a selection or when the copy cannot be made.
void NewProjectFromSelection();
