#pragma once
// The page-turn wipe: curls a corner of the page away. The corner region is cleared, a band next to it shows the
// page bending over a cylinder (darkened towards the fold) and the back of the page, coloured from a 256-entry
// colour table, is drawn over the rest.
#include <cstdint>

#include "image/rgba_block.h"

namespace nRender8 {

// A serial engine; the work is done by the free functions below.
class cWipePageTurn {
public:
    // The corner the curl starts from: 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
    enum eDirection : int32_t { kTopLeft = 0, kBottomLeft = 1, kBottomRight = 2, kTopRight = 3 };
    virtual ~cWipePageTurn() = default;
};

// What a mapped line does at each of its points with the source pixel there (0 outside the source).
using tPageTurnSpan = void (*)(cRGBAPixel* destination, cRGBAPixel source, cRGBAPixel colour);

// The bend band: colour alpha h = 0 shows the source pixel, 255 its alpha with colour 0, otherwise the source's
// colour bytes x (255 - h) / 255 (truncated) with its alpha.
void PageTurnBendSpan(cRGBAPixel* destination, cRGBAPixel source, cRGBAPixel colour);
// The back of the page: the table colour mixed into the source pixel by the colour's alpha, then composed over the
// destination by the source pixel's alpha.
void PageTurnBackSpan(cRGBAPixel* destination, cRGBAPixel source, cRGBAPixel colour);

// Draws the line (x0, y0) - (x1, y1) of the page by Bresenham steps, as if the curl started at the top-left corner:
// the corner mirrors every destination coordinate (1 y, 2 x and y, 3 x) and the source offsets with them. At each
// point the span callback gets the source pixel at the point minus the offsets; points outside the page are
// skipped. Returns 1.
int32_t DrawMappedLine(cRGBABlock* page, int32_t x0, int32_t y0, int32_t x1, int32_t y1, cRGBAPixel colour,
                       const cRGBABlock* source, int32_t sourceOffsetX, int32_t sourceOffsetY, tPageTurnSpan span,
                       int32_t corner);

// Draws the curl of size s (in pixels along the diagonal) from the unchanged source onto the page. Returns 1, or 0
// when s <= 1 (nothing drawn) or an image is missing.
int32_t RenderPageTurn(int32_t s, const cRGBABlock* source, cRGBABlock* page, const cRGBAPixel* table, int32_t corner);

// The page (changed in place) turned by the progress (0..1) from the corner, its back coloured from the 256-entry
// table (all zero: a transparent back showing only the page's own pixels). Returns 1, or 0 when nothing was drawn.
int32_t PageTurn(cRGBABlock* page, const cRGBABlock* source, double progress, int32_t corner, const cRGBAPixel* table);

} // namespace nRender8
