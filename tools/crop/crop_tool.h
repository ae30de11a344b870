#pragma once
// The crop tool (kind 1007): it paints nothing and carries the crop rectangle that the "crop" shape shows and drags
// on the canvas, with an optional fixed width-to-height ratio. Script arguments set the rectangle by position; its
// presets keep the ratio lock and the ratio. User-interface thread only.
#include <cstdint>

#include "tools/framework/tool.h"

class cAIRequester;

// The rectangle handed between the crop shape and the crop tool: inclusive pixel bounds (the rectangle covers
// right - left + 1 by bottom - top + 1 pixels), the ratio lock and the ratio (width / height, used with the lock).
struct cCropRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    uint8_t constrain = 0;
    double ratio = 0.0;
};

struct cCropTool : cTool {
    cAIRequester* panel; // the open panel, or null
    cCropRect rect;
};

// A new crop tool with the settings at their defaults; null when memory runs out. The caller sets its kind.
cTool* NewCropTool();
// The tool when it is a crop tool made by NewCropTool, else null.
cCropTool* AsCropTool(cTool* tool);
// The shape's rectangle copied into the tool.
void SetCropToolRect(cTool* tool, const cCropRect& rect);
// The crop's integer frame of a rectangle: width = floor(right - left + 1.0000000001), height likewise, x =
// floor(left + 1e-10), y = floor(top + 1e-10).
void CropFrameOf(const cCropRect& rect, int32_t& width, int32_t& height, int32_t& x, int32_t& y);
// Registers the factory of kind 1007.
void RegisterCropTool();

// The crop tool's panel in the tools panel: the rectangle's left and top, the ratio lock, the width and the height,
// each field with a drag gadget, the reset to the whole clip and the crop. An open panel is only raised.
void BuildCropPanel(cCropTool* tool);
int64_t CropPanelEvent(cAIRequester* panel, uint32_t code, void* data);
// The open panel shows the tool's rectangle and ratio lock.
void ShowCropRect(cCropTool* tool);

// Gadget ids of the crop panel.
inline constexpr int32_t kCropPanelX = 10;
inline constexpr int32_t kCropPanelXDrag = 11;
inline constexpr int32_t kCropPanelXLabel = 12;
inline constexpr int32_t kCropPanelY = 13;
inline constexpr int32_t kCropPanelYDrag = 14;
inline constexpr int32_t kCropPanelYLabel = 15;
inline constexpr int32_t kCropPanelConstrain = 16;
inline constexpr int32_t kCropPanelConstrainLabel = 17;
inline constexpr int32_t kCropPanelWidth = 19;
inline constexpr int32_t kCropPanelWidthDrag = 20;
inline constexpr int32_t kCropPanelWidthLabel = 21;
inline constexpr int32_t kCropPanelHeight = 22;
inline constexpr int32_t kCropPanelHeightDrag = 23;
inline constexpr int32_t kCropPanelHeightLabel = 24;
inline constexpr int32_t kCropPanelReset = 25;
inline constexpr int32_t kCropPanelSeparator = 30;
inline constexpr int32_t kCropPanelCrop = 40;
// The toolkit's detail code of an entry reported without a new value.
inline constexpr int32_t kCropEntryWithoutValue = 11;
