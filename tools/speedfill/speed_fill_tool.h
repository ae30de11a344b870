#pragma once
// The speed-fill brush (kind 12): a hard-edged round brush that lays scribbles of one flat colour into the current
// image of a scribbles layer, optionally with the layer's exclude colour instead of the current one.
//
// Only the settings that its options panel edits live here so far, with their defaults and their reset; the stroke
// rasteriser, the cursor preview, the presets, the script arguments and the panel's layout come with the rest of the
// tool. User-interface thread only.
#include <cstdint>

#include "tools/framework/tool.h"

class cAIRequester;

// Gadget ids of the options panel.
inline constexpr int32_t kSpeedFillPanelRadius = 1;
inline constexpr int32_t kSpeedFillPanelRadiusStep = 2;
inline constexpr int32_t kSpeedFillPanelReset = 4;
inline constexpr int32_t kSpeedFillPanelExclude = 5;

// The radius's default and its limits: typed or set, and stepped.
inline constexpr double kSpeedFillDefaultRadius = 5.0;
inline constexpr double kSpeedFillMinimumRadius = 0.1;
inline constexpr double kSpeedFillMinimumStepRadius = 0.5;
inline constexpr double kSpeedFillMaximumRadius = 1000000.0;

struct cSpeedFillTool : cTool {
    double Radius;            // pixels, horizontal
    cAIRequester* panel;      // the open options panel, or null
    uint8_t ScribblesExclude; // paint with the scribbles layer's exclude colour
};

// A new speed-fill brush with its defaults; null when memory runs out. The caller sets its kind.
cTool* NewSpeedFillTool();
// The tool when it is a speed-fill brush made by NewSpeedFillTool, else null.
cSpeedFillTool* AsSpeedFillTool(cTool* tool);
// Writes the radius into field 1 with "%.2f" and the exclude switch into toggle 5; nothing while the panel is closed.
void RefreshSpeedFillPanel(cSpeedFillTool* tool);
