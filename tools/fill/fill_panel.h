#pragma once
// The fill tool's settings panel: the content of the shared tool-options window while the fill tool is current. It is
// laid out by the variant (flood or path fill) and by the switches that open sections (boundary colours, fill inside,
// gradient, brush map, opacity map), and every change goes straight into the tool. User-interface thread only.
#include <cstdint>

class cAIRequester;
class cPaintContext;
struct cFillTool;

// Gadget ids.
inline constexpr int32_t kFillPanelGradientCheck = 10;
inline constexpr int32_t kFillPanelGradientPreview = 12;
inline constexpr int32_t kFillPanelFirstShapeButton = 13; // 13 to 17: linear, circle, center, radial, square
inline constexpr int32_t kFillPanelBrushMapCheck = 30;
inline constexpr int32_t kFillPanelXMapMode = 32;
inline constexpr int32_t kFillPanelYMapMode = 34;
inline constexpr int32_t kFillPanelOpacityMapCheck = 50;
inline constexpr int32_t kFillPanelOpacityMapPreview = 52;
inline constexpr int32_t kFillPanelAliasingCheck = 71;
inline constexpr int32_t kFillPanelSmoothField = 80;
inline constexpr int32_t kFillPanelSmoothSlider = 81;
inline constexpr int32_t kFillPanelOpacityField = 90;
inline constexpr int32_t kFillPanelOpacitySlider = 91;
inline constexpr int32_t kFillPanelGapField = 100;
inline constexpr int32_t kFillPanelGapSlider = 101;
inline constexpr int32_t kFillPanelExpandField = 110;
inline constexpr int32_t kFillPanelExpandSlider = 111;
inline constexpr int32_t kFillPanelIncludeLinesCheck = 115;
inline constexpr int32_t kFillPanelRangeField = 120;
inline constexpr int32_t kFillPanelRangeSlider = 121;
inline constexpr int32_t kFillPanelAutoPickCheck = 125;
inline constexpr int32_t kFillPanelFloodMode = 131;
inline constexpr int32_t kFillPanelSource = 133;
inline constexpr int32_t kFillPanelResetButton = 150;
inline constexpr int32_t kFillPanelFillInsideCheck = 170;
inline constexpr int32_t kFillPanelContiguousCheck = 190;
inline constexpr int32_t kFillPanelBoundaryCheck = 200;
inline constexpr int32_t kFillPanelBoundaryRangeField = 205;
inline constexpr int32_t kFillPanelBoundaryRangeSlider = 206;
inline constexpr int32_t kFillPanelBoundaryExpandField = 215;
inline constexpr int32_t kFillPanelBoundaryExpandSlider = 216;
inline constexpr int32_t kFillPanelAddColors = 999;
inline constexpr int32_t kFillPanelFirstSwatch = 1000;  // 1000 + r
inline constexpr int32_t kFillPanelFirstDelete = 2000;  // 2000 + r
inline constexpr int32_t kFillPanelFirstActive = 3000;  // 3000 + r

// The BuildPanel slot: BuildFillPanel(the context's current tool, 0).
void OpenFillPanel(cPaintContext* ctx);
// Builds the panel when the tool has none or rebuild is 1 (in the same window, at the new height); else raises it.
void BuildFillPanel(cFillTool* tool, int32_t rebuild);
int64_t FillPanelEvent(cAIRequester* panel, uint32_t code, void* data);
// The content height in interface units for the tool's present settings.
int32_t GetFillPanelHeight(const cFillTool* tool);

// Whether the tool's panel is open; closing it as the tool goes away.
bool IsFillPanelOpen(const cFillTool* tool);
void CloseFillPanel(cFillTool* tool);
// The boundary expand entry shows the tool's value (when the panel has it).
void ShowFillPanelBoundaryExpand(cFillTool* tool);

// Gadget 12 of the context's fill tool shows the gradient ramp over a checkerboard.
void UpdateGradientPreview(cPaintContext* ctx);
// Gadget 52 of the open fill panel shows the opacity map's preview.
void RefreshFillOpacityPreview();

// The popup of the three mapping modes with the given one ticked: the chosen mode, or the given one when cancelled.
int32_t ChooseMapModeMenu(cAIRequester* panel, int32_t mode);
// Labels of the mapping modes (0 stretch, 1 tile, 2 wrap), the flood modes (0 to 4) and the sources (0 to 3); a value
// outside leaves the label.
void SetXMapModeLabel(cAIRequester* panel, int32_t mode);
void SetYMapModeLabel(cAIRequester* panel, int32_t mode);
void SetFloodModeLabel(cAIRequester* panel, int32_t gadget, int32_t mode);
void SetFloodSourceLabel(cAIRequester* panel, int32_t source);
// Gadget 13 + shape is selected and the other shape buttons cleared (shapes 0 to 4).
void SelectGradientShapeButton(cAIRequester* panel, int32_t shape);
