#pragma once
// Fill compositing: the flush of a fill's dirty rectangle turns its coverage into paint (the A-pen colour, a gradient
// along the fill vector, the custom brush image mapped over the filled area, shaped by an opacity map, or an erase).
// Also the opacity table and the fill vector that the fill gestures and script commands read and set.
// User-interface thread only.
#include <cstdint>

class cPaintContext;
struct cFillTool;
struct cPenEvent;

// CompositeRegion slot: composes the fill through the coverage over the rectangle.
void CompositeFill(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height);
// Entry i = floor(i x Opacity x 0.01), i = 0..255.
void RebuildOpacityTable(cFillTool* tool);
// The fill vector's start and end samples, copied whole.
void GetFillVector(cPenEvent& start, cPenEvent& end);
void SetFillVector(const cPenEvent& start, const cPenEvent& end);
// The handle a fill gesture draws for the vector: 0 none, 1, 2 or 3 by gradient shape or opacity-map mode.
int32_t GetFillVectorKind(cPaintContext* ctx, const cPenEvent* sample);
// The AutoPickColor byte of the context's current tool (0 when it is no fill tool).
uint8_t GetFillAutoPickColor(cPaintContext* ctx);
// Installs the fill vector into the fill and outline shapes (their fill vector hooks).
void InstallFillVectorHooks();

// The opacity map of the colour and tool panels, reached through hooks: the X and Y mapping modes of a tool's map
// (1 max, 2 part, 3 vect, 4 center; 0 when unknown), which choose the fill vector's handle. Without hooks the modes
// are 0.
class cOpacityMapping;
struct cOpacityMapHooks {
    int32_t (*getXMode)(const cOpacityMapping* map) = nullptr;
    int32_t (*getYMode)(const cOpacityMapping* map) = nullptr;
};
void SetOpacityMapHooks(const cOpacityMapHooks& hooks);
inline constexpr int32_t kOpacityMapModeVect = 3;
inline constexpr int32_t kOpacityMapModeCenter = 4;
