#pragma once
// The oil brush, tool kind 1: thick paint in relief. Its dabs pile a paint height into the coverage buffer instead of
// laying colour; composing turns the height into colour: how much paint lies on a pixel decides through a ramp how far
// the colour covers the layer, and the slope of the height along the diagonal picks a lighter or darker shade of the
// colour from a light palette, as if lit from the upper left. A dab is smooth or made of bristles scattered from a
// seed that stays fixed, so that every dab of a stroke carries the same bristles and the stroke shows streaks. The
// second pen button scrapes height away.
//
// User-interface thread only.
#include <cstdint>

#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "tools/brushes/brush_template.h"

class cToolKind;

// Dab kinds (Grain): smooth, and bristles of radius 8, 4 and 1.5.
inline constexpr int32_t kOilGrainSmooth = 0;
inline constexpr int32_t kOilGrainCount = 4;
// Limits of the settings of the oil brush's own.
inline constexpr double kOilMinimumLight = 1.0;
inline constexpr double kOilMaximumLight = 500.0;
// The size of the light palette: 256 lighter shades then 256 darker ones.
inline constexpr int32_t kOilPaletteSize = 512;

// What the oil brush adds to the dab brushes' settings.
struct cOilParams {
    int32_t Grain = 2;   // dab kind 0 to 3
    double Light = 40.0; // percent, 1 to 500: strength of the relief lighting
    uint32_t bristleSeed = 0;
    tOilSpanKernel compositeKernel = nullptr; // of the current drawing mode
    cRGBAPixel lightPalette[kOilPaletteSize] = {};
};

struct cOilBrushTool : cBrushTool {
    cOilParams oil;
};

// The oil brush's defaults: radius 30, power 50, opacity 100, one dab per pixel of path (spacing off at 12.5), size on
// pen pressure, the straight profile.
cBrushDefaults OilBrushDefaults();

// A new oil brush of the kind with its defaults, its own drawing-mode lists, a fresh bristle seed and colour tables
// for white; null when memory runs out.
cOilBrushTool* NewOilBrush(cToolKind* kind);

// Registers the oil brush's factory for kind 1.
void RegisterOilBrushTool();

// The mask of the settings with the factors (size x Radius, aspect x Aspect, angle in turns added to Angle) at the
// clip's pixel aspect, at strength 1: smooth or bristles from the seed. False (no mask) when it cannot be made.
bool RebuildOilDabMask(cOilBrushTool* brush, double sizeFactor, double aspectFactor, double angleFactor);
// The ramp (amount of colour by paint height: rising over the first 25 steps to Opacity) and the light palette
// (entries 0 to 255 the colour lightened by up to Light x 2.55, 256 to 511 darkened) for the colour.
void BuildOilColorTables(cOilBrushTool* brush, cRGBAPixel colour);
// The bristle radius of a dab kind (0 for the smooth dab). The kind is limited to 0 to 3.
double OilBristleRadius(int32_t grain);
// The oil dab: the sample's paint height deposited into the coverage (or scraped away with the second button).
void OilDab(cPaintContext* ctx, const cPenEvent& sample);
// The oil brush's script arguments (leading radius, "backup", key and value pairs).
void OilParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer);
// Draws a new bristle seed and rebuilds mask and previews after the profile changed.
void OilProfileChanged(cOilBrushTool* brush);
// The settings read from a preset section or a script clamped to their limits.
void ClampOilSettings(cOilBrushTool* brush);

// The panel (tools/brushes/oil_brush_panel.cpp).
void OilBuildPanel(cPaintContext* ctx);
int64_t OilPanelEvent(cAIRequester* panel, uint32_t code, void* data);
// Writes every setting into its gadget of the open panel and redraws the images.
void RefreshOilPanel(cOilBrushTool* brush);
// Redraws the dab preview of the open panel.
void RedrawOilDabPreview(cOilBrushTool* brush);
// The dab preview image: the dab of the settings in grey on white, scaled down by the smallest whole factor that fits
// the current mask, with "1:n" in red when scaled. False when nothing could be drawn.
bool DrawOilDabPreview(cAIRequester* panel, const cOilBrushTool* brush, int32_t gadget, int32_t size);
