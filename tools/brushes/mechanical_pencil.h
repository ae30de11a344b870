#pragma once
// The mechanical pencil, tool kind 4: a hard line one pixel wide between consecutive samples of a stroke, as plain
// pixels or anti-aliased, whose strength a pressure curve modulates along the line. It has no radius, mask, spacing or
// profile; like the dab brushes it paints into the coverage buffer, which the drawing mode's span kernel composes
// through the pencil's opacity table. User-interface thread only.
#include <cstdint>

#include "tools/framework/tool.h"

class cAIRequester;
class cConnection;
class cRGBABlock;
class cToolKind;

struct cMechanicalPencilParams {
    int32_t Power = 100;   // percent: the strength where the curve gives 1
    int32_t Opacity = 100; // percent: ceiling of the composed coverage
    int32_t Dry = 0;
    cConnection* ConPower = nullptr; // pressure curve of the strength
    int32_t Aliasing = 0;            // 1: anti-aliased line and preview; 0: plain pixels
    // Inclusive bounds of every pixel touched since the coverage was last cleared.
    int32_t strokeBoxValid = 0;
    int32_t strokeX0 = 0, strokeY0 = 0, strokeX1 = 0, strokeY1 = 0;
    cRGBABlock* previewImage = nullptr; // the target pixels saved under the hover preview
    cAIRequester* panel = nullptr;      // the open options panel (the toolkit's)
    uint8_t opacityTable[256] = {};
    double lineLevel = 0.0; // strength at the end of the last segment, where the next one starts
    int32_t dryErase = 0;   // the stroke began with the second button while Dry is set
};

struct cMechanicalPencilTool : cTool {
    cMechanicalPencilParams pencil;
};

// Entry i = trunc(i x (Opacity x 0.01)) in reals: Opacity 29 gives entry 100 = 28.
void FillMechanicalPencilOpacityTable(cMechanicalPencilParams& p);

// The pixel line from (x0, y0) to (x1, y1): pixel k of the n + 1 gets start + (end - start) x k / (n + 1); the first
// is skipped when skipFirst is set; coverage is added (taken away when subtract is set).
void DrawPencilPixelLine(cPaintContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, double start, double end,
                         bool skipFirst, bool subtract);
// The anti-aliased line between two real points with strengths at either end: two-pixel columns (or rows) along the
// line and a bilinear splat at each end; coverage is raised to each contribution (taken away when subtract is set).
void DrawPencilSmoothLine(cPaintContext* ctx, double x0, double y0, double level0, double x1, double y1, double level1,
                          bool subtract);

// Spreads v over the four pixels around the point (px, py) by their bilinear weights, each share raising the coverage
// (lowering it with subtract) as the anti-aliased line does; pixels outside the canvas are skipped. The touched pixels
// join the pencil's stroke box and the dirty rectangle. The context's tool must be the mechanical pencil.
void SplatCoverageBilinear(cPaintContext* ctx, double px, double py, double v, bool subtract);

// A new mechanical pencil of the kind with its defaults; null when memory runs out.
cMechanicalPencilTool* NewMechanicalPencil(cToolKind* kind);

// Registers the mechanical pencil's factory for kind 4.
void RegisterMechanicalPencilTool();
