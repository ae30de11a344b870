#pragma once
#include <cstdint>

#include "image/blend_span.h"
#include "image/rgba_block.h"

// Convex polygons filled with Gouraud-shaded colour and anti-aliased edges. Each pixel is sampled on a grid of
// 16 x 8 sub-samples; the coverage becomes the opacity handed to a span kernel, one pixel per call. Vertices are kept
// in sub-sample units (x in sixteenths, y in eighths of a pixel) and form a closed ring in the order added, which
// should be counter-clockwise on screen (y down) so that the forward walk from the top vertex runs down the left side.
//
// Vertex nodes come from, and go back to, one process-wide free list that is never released (taking and returning a
// node holds a small lock). Filling takes no lock: the state of a fill lives on the stack, so several polygons may be
// filled at once into different images, or into different rows of one image (as cMultiPolygon does), as long as the
// span kernel keeps no shared state (the paint-mode kernels keep none). Cells are clipped to the image on every side
// and cells without coverage are left alone; a vertex that is not finite or lies beyond 2^28 sub-samples makes Fill
// draw nothing.

struct cShadedPolygonNode {
    double x = 0; // sixteenths of a pixel
    double y = 0; // eighths of a pixel
    cRGBAPixel color = {};
    cShadedPolygonNode* previous = nullptr;
    cShadedPolygonNode* next = nullptr;
};

class cShadedPolygon {
public:
    cShadedPolygon();
    // A triangle of three points in pixels and their colours.
    cShadedPolygon(double x0, double y0, cRGBAPixel c0, double x1, double y1, cRGBAPixel c1, double x2, double y2,
                   cRGBAPixel c2);
    ~cShadedPolygon();
    cShadedPolygon(const cShadedPolygon&) = delete;
    cShadedPolygon& operator=(const cShadedPolygon&) = delete;

    // Appends a vertex given in pixels, stored as (16x, 8y).
    void AddVertex(double x, double y, cRGBAPixel color);
    // Appends a vertex given in sub-sample units and closes the ring.
    void AddScaledVertex(double x, double y, cRGBAPixel color);
    // Returns every vertex to the free list and resets the span kernel to BlendSpanColor.
    void Clear();
    // Draws the polygon into the image; fewer than three vertices draw nothing.
    void Fill(cRGBABlock* image);

    // Draws only pixel rows firstRow .. lastRow - 1 (clipped to the image), exactly as Fill draws them there: bands
    // of rows may be filled by different threads at once, since the state of a fill lives on the caller's stack.
    void FillRows(cRGBABlock* image, int32_t firstRow, int32_t lastRow) const;
    // Truncated y of the highest and the lowest vertex, in eighths; false with fewer than three vertices.
    bool VerticalExtent(int32_t* top, int32_t* bottom) const;

    int32_t VertexCount() const { return mVertexCount; }
    cShadedPolygonNode* FirstVertex() const { return mFirstVertex; }

    cShadedPolygonNode* mFirstVertex = nullptr;
    cShadedPolygonNode* mLastVertex = nullptr;
    int32_t mVertexCount = 0;
    tBlendSpanKernel mSpanKernel = BlendSpanColor;
};
