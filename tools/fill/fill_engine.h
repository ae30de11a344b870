#pragma once
// The fill engine of the fill tool (kind 1001): a click floods a region of the source image by colour into a 16-bit
// coverage mask, or a closed outline is rasterised into one; the mask's edge is then shaped (gap closing, growing or
// shrinking, boundary colours, anti-aliasing, soft edge, paper grain) and the dirty rectangle's flush composes paint
// through it (tools/fill/fill_compositing.h). It also draws the checkered hover preview of a flood and takes the
// colour census the panel offers as boundary colours.
//
// Gap closing and growing use an exact Euclidean distance transform (a disc, never a square), and the flood is a
// scanline fill with an explicit span stack, so any image size works without recursion.
//
// Everything runs on the user-interface thread, inside the tool slots the framework calls; the work masks and the
// fill map state are process-wide and unguarded.
#include <cstdint>
#include <vector>

#include "shell/input_queue.h"
#include "tools/framework/tool.h"

class cAIRequester;
class cMask16Block;
class cOpacityMapping;
class cPaintContext;
class cRGBABlock;
struct cRGBAPixel;
struct cShapePointList;

// A colour of the lines a fill may cover: A << 24 | R << 16 | G << 8 | B, and whether it takes part.
struct cBoundaryColor {
    uint32_t color;
    uint8_t active;
};

// A plain list (the tool record is cleared, not constructed): {count, capacity, items}.
struct cBoundaryColorList {
    int32_t count;
    int32_t capacity;
    cBoundaryColor* items;
};
// Appends n items; a full list is reallocated to count + n + 16 items. False (list unchanged) when memory runs out.
bool AppendBoundaryColors(cBoundaryColorList* list, const cBoundaryColor* items, int32_t n);
// Frees the storage and sets count and capacity to 0.
void ClearBoundaryColors(cBoundaryColorList* list);

// One colour of the census: opaque colour 0xFF000000 | R << 16 | G << 8 | B, its pixel count, and active.
struct cFillColorCount {
    uint32_t color;
    int32_t count;
    uint8_t active;
};

// The fields of the fill tool after the common header.
struct cFillTool : cTool {
    cAIRequester* panel;
    int32_t pendingBoxValid;
    int32_t pendingX0, pendingY0, pendingX1, pendingY1; // inclusive
    int32_t fillX0, fillY0, fillX1, fillY1;             // inclusive; the mapping box of gradients and maps
    uint8_t opacityTable[256];
    double Opacity;
    double Smooth;
    uint8_t Aliasing;
    double vectorStartX, vectorStartY, vectorEndX, vectorEndY; // the fill vector at the last fill
    int32_t erase;
    uint8_t opacityMapOn;
    cOpacityMapping* opacityMap;
    int32_t Flood; // 0 path fill, 2 flood fill
    uint8_t FillInside;
    int32_t FloodSrc; // 0 current layer, 1 layers above, 2 layers below, 3 all layers
    int32_t Gap;
    int32_t Expand;
    int32_t Range;
    uint8_t IncludeLines;
    uint8_t Contiguous;
    int32_t FloodMode;
    uint8_t AutoPickColor;
    uint8_t FloodBoundary;
    int32_t BoundaryExpand;
    int32_t BoundaryRange;
    cBoundaryColorList boundaryColors;
};

// Puts the default of every field after the header (the header and the slots are left alone); the boundary colour
// list must be empty or freed before. The opacity table follows the default Opacity.
void SetFillToolDefaults(cFillTool* tool);

// The mapping modes, the gradient shape, the brush-map switch and the fill vector: process-wide, shared by every
// fill tool.
struct cFillMapState {
    int32_t xMappingMode;  // 0 "stretch", 1 "tile", 2 "wrap"
    int32_t yMappingMode;  // the same along Y
    int32_t gradientShape; // 0 "linear", 1 "circle", 2 "center", 3 "radial", 4 "square"
    uint8_t brushMapOn;
    cPenEvent vectorStart; // only the positions of the vector's samples are read by the fill
    cPenEvent vectorEnd;
};
cFillMapState& GetFillMapState();

// Outline point of TraceMaskContour.
struct cContourPoint {
    int32_t x;
    int32_t y;
};

// The tool when it is a fill tool (kind 1001), else null.
cFillTool* AsFillTool(cTool* tool);

// Puts the engine's slots into a fill tool: Dab (FloodFillAt), FillPolygon (FillPathFill), EllipseOutline
// (FillEllipse), Hover (FillPreview) and CompositeRegion (CompositeFill).
void InstallFillEngineSlots(cTool* tool);

// Dab slot: with flag 2 a flood fill at the sample's position; any other flag: nothing.
void FloodFillAt(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
// FillPolygon slot: fills the inside of the closed outline; the vector is stored as the tool's snapshot. The
// anti-alias argument is not read (the tool's Aliasing decides). Returns 0.
int32_t FillPathFill(cPaintContext* ctx, cShapePointList* path, double startX, double startY, double endX,
                     double endY, int32_t antialias);
// EllipseOutline slot: the ellipse as an outline through FillPathFill with the current fill vector.
void FillEllipse(cPaintContext* ctx, double centreX, double centreY, double radiusX, double radiusY, double angle,
                 const cPenEvent& sample);
// Hover slot: FillPreviewAt under the tool lock.
void FillPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
// The checkered overlay of the region a click at the sample would flood.
void FillPreviewAt(cPaintContext* ctx, const cPenEvent& sample);

// Writes 0 or 0xFFFF for every pixel of the work image (the mask must be at least the clip's size) by the flood
// mode: 0 all four stored channels within range, 1 un-premultiplied R, G, B within range, 2 alpha within range,
// 4 luminance B + 2R + 3G within 6 x range; 3 and any other mode: out where all four channels lie within range of
// the B-pen colour.
void BuildSimilarityMask(cPaintContext* ctx, cMask16Block* mask, const cRGBAPixel& seed, int32_t range,
                         int32_t mode);
// Sets 0xFFFF where a non-transparent pixel's un-premultiplied R, G, B lie within range of the colour's; other
// samples are left.
void MarkBoundaryColors(const cRGBABlock& source, cMask16Block* mask, uint32_t color, int32_t range);
// Keeps only the parts of the path coverage enclosed by lines (source alpha above the tool's Range) inside the box.
// Results: 0, FourCC("mem ") (coverage unchanged).
int32_t FillInsideLines(cPaintContext* ctx, cMask16Block* coverage, const cRGBABlock& source, int32_t x, int32_t y,
                        int32_t width, int32_t height, int32_t gap);
// Appends the outline of the covered area (inside the inclusive box, mask value not 0) from the start pixel.
void TraceMaskContour(const cMask16Block& mask, int32_t startX, int32_t startY, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, std::vector<cContourPoint>& points);
// The census of the tool's source image: distinct colours, most frequent first, near colours merged.
std::vector<cFillColorCount> CollectSourceColors(cFillTool* tool);
// The census of one image (pixels with alpha above 24), as CollectSourceColors does it.
std::vector<cFillColorCount> CountImageColors(const cRGBABlock& image);
// Clears the coverage over the pending box (clamped to the clip) and drops the box.
void ClearPendingCoverage(cPaintContext* ctx);
// Unites the rectangle with the pending box, or starts it.
void GrowPendingBox(cFillTool* tool, int32_t x, int32_t y, int32_t width, int32_t height);

// The panel's gradient preview, refreshed before every fill and preview; nothing until the panel installs it.
void SetFillGradientPreviewHook(void (*hook)(cPaintContext* ctx));
