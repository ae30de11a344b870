#pragma once
// The brush grab tool, tool kind 1004: it takes a part of the picture and makes it the custom brush. The cut-brush
// shapes drive it: a rectangle, polygon or freehand outline ("cutrect", "cutpoly", "cutfreehand") or, in its flood
// variant, a click ("cutflood") that takes the region of similar colour under the pen; the grab itself is
// tools/custom_brush/brush_grab.h. Its two drawing modes copy (0) or cut the area out of the picture (6); the second
// button held at the press cuts too. While the flood shape's button is held the tool shows what a click would take
// as a checkerboard.
//
// The keep, optimize and display settings each have a program-wide copy that the grabs read; the sub-pixel choice
// exists only program-wide. User-interface thread only.
#include <cstdint>

#include "tools/framework/tool.h"

class cAIRequester;
class cPaintContext;
class cWString;
struct cPenEvent;

struct cBrushGrabTool : cTool {
    int32_t smooth;       // 0-100: the radius by which the taken area's edge is softened
    int32_t antiAliasing; // 0/1
    int32_t display;      // 0/1: take the picture as displayed instead of the current layer
    int32_t keep;         // 0/1: the custom brush tool keeps its settings for the new brush
    int32_t optimize;     // 0/1: the new brush is cropped to its content
    cAIRequester* panel;
    int32_t floodVariant; // 0/1: the tool takes areas by a click
    int32_t contiguous;   // 0/1
    int32_t separation;   // 0-25
    int32_t expand;       // -50 to 50
    int32_t tolerance;    // 0-255
    int32_t matchMode;    // 0-4
    // Not settings: the second button was down at the last BeginStroke; where the sub-pixel row of the open panel
    // stands.
    int32_t secondButton;
    int32_t subPixelRowTop;
};

// The drawing modes: take a copy, cut the area out.
inline constexpr uint32_t kBrushGrabModeCopy = 0;
inline constexpr uint32_t kBrushGrabModeCut = 6;

// Gadgets of the panel.
inline constexpr int32_t kGrabPanelSmoothField = 25;
inline constexpr int32_t kGrabPanelSmoothArrows = 26;
inline constexpr int32_t kGrabPanelAntiAliasing = 28;
inline constexpr int32_t kGrabPanelKeep = 30;
inline constexpr int32_t kGrabPanelOptimize = 32;
inline constexpr int32_t kGrabPanelDisplay = 34;
inline constexpr int32_t kGrabPanelSubPixel = 36;
inline constexpr int32_t kGrabPanelSubPixelLabel = 37;
inline constexpr int32_t kGrabPanelSeparationField = 100;
inline constexpr int32_t kGrabPanelSeparationArrows = 101;
inline constexpr int32_t kGrabPanelExpandField = 110;
inline constexpr int32_t kGrabPanelExpandArrows = 111;
inline constexpr int32_t kGrabPanelToleranceField = 120;
inline constexpr int32_t kGrabPanelToleranceArrows = 121;
inline constexpr int32_t kGrabPanelMatchMode = 131;
inline constexpr int32_t kGrabPanelContiguous = 190;
// The panel's height in interface units in the flood variant and otherwise.
inline constexpr int32_t kGrabPanelFloodHeight = 188;
inline constexpr int32_t kGrabPanelHeight = 112;

// A new tool with the defaults (and the program-wide options at theirs); null when memory runs out.
cTool* CreateBrushGrabTool();
// Registers the factory of kind 1004 and the variant setter with which the cut shapes set the flood flag.
void RegisterBrushGrabTool();
// The tool when it is a brush grab tool made here, else null.
cBrushGrabTool* AsBrushGrabTool(cTool* tool);
// The flood flag (0 or 1) of the tool of kind 1004; nothing while there is none.
void SetBrushGrabFloodVariant(int32_t flag);

// The program-wide grab options.
void SetGrabOptimize(int32_t on);
int32_t GetGrabOptimize();
int32_t GetGrabKeep();
int32_t GetGrabDisplay();
int32_t GetGrabSubPixel();

// The slots, for the tests and the shapes.
int32_t SaveBrushGrabSettings(cTool* tool, tConfigFileHandle file, const cWString& section);
int32_t LoadBrushGrabSettings(cTool* tool, tConfigFileHandle file, const cWString& section);
void ParseBrushGrabArgs(cTool* tool, const cWString& arguments, cWString& answer);
// The flood preview at the sample: the region a click would take, marked as a checkerboard on the screen only.
void PreviewFloodGrab(cPaintContext* context, const cPenEvent& sample);

// The panel: opened (or raised) in the tools panel's area; its event handler (the panel's user data is the tool);
// the sub-pixel row shown while keep is off; the labels of the sub-pixel and match-mode value fields (values out of
// range leave them).
void BuildBrushGrabPanel(cBrushGrabTool* tool);
int64_t OnBrushGrabPanelEvent(cAIRequester* panel, uint32_t code, void* data);
void ShowSubPixelChoice(cBrushGrabTool* tool);
void ShowSubPixelLabel(cAIRequester* panel, int32_t value);
void ShowFloodModeLabel(cAIRequester* panel, int32_t value);
