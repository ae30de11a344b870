#pragma once
#include <cstdint>

#include "image/rgba_block.h"

class cWString;

// Simple drawing into colour images with a solid colour. The drawers that are methods of cRGBABlock (lines, runs,
// pixels, circles, discs, frames and interface text) are declared in image/rgba_block.h and defined in
// draw_on_image.cpp; colours are written as they are unless a drawer says "over", and endpoints and corners are
// inclusive.
//
// Lines walk from (x0, y0) to (x1, y1) along the longer axis with an integer error term (a diagonal step whenever
// the error is not negative), max(|dx|, |dy|) + 1 points, the last one (x1, y1).

// Calls the callback for every point of the walk from (x0, y0) to (x1, y1).
using tWalkLineCallback = void (*)(int32_t x, int32_t y, void* user);
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, tWalkLineCallback callback, void* user);

// A corner of a gradient triangle: a real-valued position in pixels.
struct cGradientCorner {
    double x = 0;
    double y = 0;
};

// Fills a triangle whose colour varies between the corner colours: the triangle is split at its edge midpoints until
// every edge is shorter than largestEdge, the pieces are added into a scratch image the size of the bounding box,
// and the scratch image is composed over the target. A largestEdge of 0 or less is taken as 1.
void FillGradientTriangle(cRGBABlock* image, const cGradientCorner& point0, cRGBAPixel colour0,
                          const cGradientCorner& point1, cRGBAPixel colour1, const cGradientCorner& point2,
                          cRGBAPixel colour2, double largestEdge);

// The interface text renderer lives above the image library; the toolkit installs it here. Without one every width
// is 0 and the text drawers draw nothing (the background box is still filled).
struct cImageTextRenderer {
    // Width in pixels of the first count UTF-16 units of the text.
    int32_t (*measure)(const char16_t* text, int32_t count) = nullptr;
    // Blends the NUL-terminated text in the colour (ARGB, premultiplied) with its left edge at x and its baseline at
    // y, inside the inclusive clip rectangle (x0, y0) - (x1, y1).
    void (*draw)(const char16_t* text, cRGBABlock* target, uint32_t colour, int32_t x, int32_t y, int32_t x0,
                 int32_t y0, int32_t x1, int32_t y1) = nullptr;
    // The font's ascent and descent in pixels.
    int32_t (*ascent)() = nullptr;
    int32_t (*descent)() = nullptr;
    // A size in interface units scaled to pixels.
    int32_t (*scale)(int32_t units) = nullptr;
};
// Installs the renderer (copied); null removes it. User-interface thread only.
void SetImageTextRenderer(const cImageTextRenderer* renderer);

// The offset from the top of a text line to its baseline: 8 interface units in pixels. The argument is ignored.
int32_t GetTextLineHeight(int32_t ignored = 0);
// Width of the whole string.
int32_t GetTextWidth(const cWString& text);
// Width of the first count characters; count < 0 counts as 0 and a count above the length as the length.
int32_t GetTextPrefixWidth(const cWString& text, int32_t count);
// Width of NUL-terminated wide text; 0 for null.
int32_t GetWideTextWidth(const char16_t* text);
// Width of count characters; 0 for null or count <= 0.
int32_t GetWideTextCountWidth(const char16_t* text, int32_t count);
// Width of the first min(count, length) characters; 0 when count < 0 or no renderer is installed.
int32_t GetTextPrefixWidthClamped(const cWString& text, int32_t count);
