#pragma once
// The speed-fill brush (kind 12) and the speed-fill eraser (kind 14): hard-edged round strokes of one flat colour laid
// into the current image of a scribbles layer. The brush paints the current colour, or the scribbles layer's exclude
// colour while its exclude switch is on, and erases with a stroke begun with the second button; the eraser always
// erases. A stroke's capsules are scanned into the paint context's coverage buffer without antialiasing: a pixel more
// than half covered gets full coverage, any other keeps its value. The tool switch lets these kinds become current
// only on a scribbles layer, so the tools do not test the layer themselves. User-interface thread only.
#include <cstdint>

#include "tools/framework/tool.h"

class cAIRequester;
class cOutlineRasterizer;
class cRGBABlock;
class cWString;
struct cRGBAPixel;

// Gadget ids of the options panel.
inline constexpr int32_t kSpeedFillPanelRadius = 1;
inline constexpr int32_t kSpeedFillPanelRadiusStep = 2;
inline constexpr int32_t kSpeedFillPanelRadiusLabel = 3;
inline constexpr int32_t kSpeedFillPanelReset = 4;
inline constexpr int32_t kSpeedFillPanelExclude = 5;
inline constexpr int32_t kSpeedFillPanelExcludeLabel = 6;

// The radius's default and its limits: typed or set, and stepped; the leading number of the script arguments.
inline constexpr double kSpeedFillDefaultRadius = 5.0;
inline constexpr double kSpeedFillMinimumRadius = 0.1;
inline constexpr double kSpeedFillMinimumStepRadius = 0.5;
inline constexpr double kSpeedFillMaximumRadius = 1000000.0;
inline constexpr double kSpeedFillMaximumScriptRadius = 100.0;

// A coverage above this share of a pixel puts the pixel into the stroke.
inline constexpr double kSpeedFillCoverageThreshold = 127.0 / 255.0;

struct cSpeedFillTool : cTool {
    double Radius;                    // pixels, horizontal; vertically divided by the pixel aspect
    cRGBABlock* previewCache;         // owned: the canvas patch under the cursor preview
    cAIRequester* panel;              // the open options panel, or null
    cOutlineRasterizer* coverageSink; // owned: made on the first segment, rows = the canvas height
    int32_t secondButton;             // brush: the stroke began with the pen's second button
    uint8_t ScribblesExclude;         // brush: paint with the scribbles layer's exclude colour
    uint8_t eraser;                   // 1 for kind 14
    // The inclusive box of the coverage laid since it was last cleared.
    int32_t strokeBoxValid;
    int32_t strokeX0, strokeY0, strokeX1, strokeY1;
};

// A new speed-fill brush or eraser with its defaults and slots; null when memory runs out. The caller sets its kind.
cTool* NewSpeedFillTool();
cTool* NewSpeedFillEraser();
// Registers the factories of kinds 12 and 14.
void RegisterSpeedFillTools();
// The tool when it is a speed-fill brush or eraser made here, else null.
cSpeedFillTool* AsSpeedFillTool(cTool* tool);
// Writes the radius into field 1 with "%.2f" and the exclude switch into toggle 5; nothing while the panel is closed.
void RefreshSpeedFillPanel(cSpeedFillTool* tool);

// The exclude switch of the current tool, only while it is the speed-fill brush (kind 12); for any other current tool
// the setters change nothing and IsSpeedFillExclude gives 0. The open panel's toggle follows.
void SpeedFillExcludeOn();
void SpeedFillExcludeOff();
int32_t IsSpeedFillExclude();
void ToggleSpeedFillExclude();

// The exclude colour of the context's current layer (the scribbles layer's background entry) as a premultiplied
// pixel; false when the context has no current layer with one.
bool GetSpeedFillExcludeColour(const cPaintContext* ctx, cRGBAPixel& colour);
