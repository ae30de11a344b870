#pragma once
// The perspective warp tool (kind 1006): it maps a rectangle of the current image, the source rectangle, onto a free
// quadrilateral of four corners through a projective transform. The "wrap" shape drags the corners on the canvas,
// asks the tool for its preview while the user drags and runs the tool's stroke slots once per image when the user
// applies. Drawing mode 26 draws the warped source inside the quadrilateral only and clears the rest; mode 27 repeats
// the source over the whole image. User-interface thread only, apart from the tool lock its preview holds.
#include <cstdint>

#include "foundation/geometry.h"
#include "tools/framework/tool.h"

class cAIRequester;
class cMask8Block;
class cSelectionMask;

// Drawing modes of the warp tool.
inline constexpr uint32_t kWarpModeInside = 26;
inline constexpr uint32_t kWarpModeTiled = 27;
// Stroke kinds with which the shape runs the apply: once per image (image only), and once for the selection.
inline constexpr int32_t kWarpPassImage = 8;
inline constexpr int32_t kWarpPassSelection = 4;

struct cWarpToolParams {
    cAIRequester* panel = nullptr;
    uint8_t transformImage = 1;
    uint8_t transformSelection = 1;
    int32_t AAType = 1; // 0 nearest pixel, 1 mip-mapped, 2 mip-mapped with the fine filter
    uint8_t sourceValid = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    cPoint2D corners[4]; // where the source corners top-left, top-right, bottom-right, bottom-left go
    int32_t layerScope = 0; // 0 current layer, 1 its colour group, 2 all layers, 3 the selected layers
};

struct cWarpTool : cTool {
    cWarpToolParams params;
};

// The warp as the tool and the "wrap" shape exchange it.
struct cWarpState {
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    cPoint2D corners[4];
    int32_t analysisFlags = 0; // bit 0: vanishing point 1 is an intersection, bit 1: vanishing point 2
    cPoint2D vanishing1;
    cPoint2D vanishing2;
    uint8_t horizonValid = 0;
    cPoint2D horizon[2];
    uint8_t transformImage = 1;
    uint8_t transformSelection = 1;
    uint8_t scopeSameGroup = 0;
    uint8_t scopeAllLayers = 0;
    uint8_t scopeSelectedLayers = 0;
};

// The factory of kind 1006: a new warp tool with the default settings; null when memory runs out.
cTool* CreateWarpTool();
// The tool when it is a warp tool, else null.
cWarpTool* AsWarpTool(cTool* tool);
// Registers the factory of kind 1006.
void RegisterWarpTool();

// Measures the source rectangle when it is not current: while the tool carries the selection and something is
// selected with the stencil on, the selection's bounding box; else the bounding box of the work image's non-zero
// pixels, or the whole clip when it has none. A new measurement keeps the present perspective while the corners are
// convex.
void EnsureWarpSource(cWarpTool* tool, cPaintContext* ctx);
// A new source rectangle: the corners follow it through the present transform while they form a strictly convex
// quadrilateral and a source was set before; otherwise they become its corners.
void SetWarpSource(cWarpTool* tool, int32_t x, int32_t y, int32_t width, int32_t height);
// The corners back on the source rectangle's corners.
void ResetWarpCorners(cWarpTool* tool, cPaintContext* ctx);

// The source rectangle's corners in the corner order.
void WarpSourceQuad(const cWarpToolParams& params, cPoint2D (&quad)[4]);
// Renders the clean copy through the source-to-corners transform into the work image with the tool's mode
// (mode 27 tiles, mode 26 clears outside the quadrilateral) at the quality; false when the corners are not a strictly
// convex quadrilateral or the source is empty, leaving the work image alone.
bool RenderWarpImage(const cWarpTool* tool, cPaintContext* ctx, int32_t quality);

// Renders a mask through the same transform and mode into the destination mask (mode 26 clears the rest of it);
// false, leaving the destination alone, when the corners are not strictly convex or the source is empty.
bool RenderWarpMask(const cWarpTool* tool, const cMask8Block* source, cMask8Block* destination, int32_t quality);
// The image and the selection warped together: the selection's mask into its display copy, the clean copy into the
// work image, and the work image then made of the warped pixels inside the warped selection laid over the clean copy
// with the selected area cut out, so that only the selected pixels move. False when nothing could be rendered.
bool WarpImageAndSelection(const cWarpTool* tool, cPaintContext* ctx, cSelectionMask* selection, int32_t quality);

// The settings of the context's warp tool for the shape (source measured first), and the shape's corners back into
// the tool; with withBox the source rectangle is replaced as well and marked for measuring again. Both do nothing
// unless the context's tool is a warp tool (Get then answers false).
bool GetWrapSettings(cPaintContext* ctx, cWarpState& state);
void SetWrapSettings(cPaintContext* ctx, const cWarpState& state, bool withBox);

// Vanishing points and horizon of the state's corners within the analysis rectangle; false when two consecutive
// corners coincide, when both pairs of opposite sides are parallel, or when the lines do not meet.
bool ComputeWrapVanishingPoints(cWarpState& state, int32_t top, int32_t bottom, int32_t left, int32_t right);
// Moves corners a and b (0 to 3) so that vanishing point which (0 or 1) follows the offset; each keeps its place on
// the ray from its anchor corner.
void MoveWrapVanishingPoint(cWarpState& state, int32_t which, int32_t a, int32_t b, const cPoint2D& offset);

// The quick corner operations of the actions WrapFlipX, WrapFlipY, WrapRotate90 and WrapRotateCounter90: the corners
// of the context's warp tool reordered (nothing unless the context's tool is a warp tool).
void WrapFlipCornersX(cPaintContext* ctx);
void WrapFlipCornersY(cPaintContext* ctx);
void WrapRotateCorners90(cPaintContext* ctx);
void WrapRotateCornersCounter90(cPaintContext* ctx);

// The tool's panel in the tools panel: the image / selection / both choice, the eight corner coordinates (typed or
// dragged), the reset of the corners, the quality, the layers the apply covers and the apply button. An open panel is
// only raised.
void BuildWarpPanel(cWarpTool* tool, cPaintContext* ctx);
int64_t WarpPanelEvent(cAIRequester* panel, uint32_t code, void* data);
// The open panel shows the tool's corners and choice.
void ShowWarpCorners(cWarpTool* tool);

// Gadget ids of the warp panel.
inline constexpr int32_t kWarpPanelImageOnly = 1;
inline constexpr int32_t kWarpPanelSelectionOnly = 3;
inline constexpr int32_t kWarpPanelBoth = 5;
inline constexpr int32_t kWarpPanelFirstCorner = 10; // fields 10, 15, ... 45; their drag gadgets 2 further
inline constexpr int32_t kWarpPanelReset = 70;
inline constexpr int32_t kWarpPanelApply = 80;
inline constexpr int32_t kWarpPanelQuality = 78;
inline constexpr int32_t kWarpPanelScope = 81;
