#pragma once
// The paint context's coverage operations: outlines (shape point lists) rasterised into the context's coverage
// buffer (0 not covered, 65535 fully), the work image filled with one colour, and the current image cleared, erased
// or cut where the coverage or an outline says. The fill, selection and brush-cut tools, the custom-brush cut, the
// "Clear" action and the script command cv_clear use them. The coverage buffer is the clip's own, kept at the clip's
// size across strokes: nothing here allocates one. User-interface thread only.
#include <cstdint>

class cPaintContext;
class cPolygonSpanSource;
struct cRGBAPixel;
struct cShapePointList;

// Writes rows y .. y + rows - 1, columns x .. x + width - 1 of the coverage buffer from the span source: in the rows
// the source reports as touched, every sample whose coverage c is not 0 becomes trunc(c x 65535) with antialias,
// else 65535; the others are left. Returns 1.
int32_t RasterizeSpans(cPaintContext* context, const cPolygonSpanSource* source, int32_t x, int32_t y, int32_t width,
                       int32_t rows, int32_t antialias);
// Replaces the coverage under the list's outline by its rasterised interior (clipped to the context). 0 when nothing
// was drawn: an empty list, an outline wholly outside, or no coverage buffer.
int32_t RasterizePointList(cPaintContext* context, const cShapePointList* list, int32_t antialias);
// Every pixel of the work image becomes the colour (the stencil's protected pixels come back), and the whole image
// is shown again.
void FillWorkImage(cPaintContext* context, const cRGBAPixel& colour);
// Clears the current image of the current layer to the colour, with undo; nothing when the layer is locked or the
// image cannot be edited.
void ClearCurrentImage(const cRGBAPixel& colour);
// Scales every pixel of the current image down by its coverage (65535 erases, 1 keeps 255/256), with undo.
void EraseWorkImageByCoverage(cPaintContext* context);
// Erases the outline's interior from the current image, with undo: with feather, through the coverage buffer
// blurred by the feather radius and hardened (the buffer is cleared afterwards); without, straight from the span
// source. The colour is carried for the operation's record only.
void CutPointListFromImage(const cRGBAPixel& colour, const cShapePointList* list, cPaintContext* context,
                           int32_t feather);
