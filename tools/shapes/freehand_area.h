#pragma once
// The freehand area shapes and the rectangle cut. One freehand stroke encircles an area; at the release the outline
// (the freehand line's midpoint quadratics, flattened into a point list, after the stroke smoother) is closed and
// filled by the flood-fill tool ("freehandfill"), cut out as a custom brush ("cutfreehand") or made the clip's
// selection ("selectfreehand"). The rectangle cut ("cutrect") drags a pixel-aligned rectangle and cuts it out as a
// custom brush. User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/line_smoothing.h"
#include "tools/shapes/shape.h"

class cPaintContext;
struct cShapePointList;

// Area modes of the freehand area shapes.
inline constexpr int32_t kAreaModeFill = 0;
inline constexpr int32_t kAreaModeCut = 1;
inline constexpr int32_t kAreaModeSelect = 2;

// States of the freehand area record.
inline constexpr int32_t kAreaIdle = 0;
inline constexpr int32_t kAreaPressed = 1;
inline constexpr int32_t kAreaDrawing = 2;
inline constexpr int32_t kAreaAwaitingVector = 3;
inline constexpr int32_t kAreaDraggingVector = 4;

class cFreehandAreaShape : public cShape {
public:
    cPenEvent startEvent; // the press of the last stroke
    cPenEvent previousButOne;
    cPenEvent previous;
    cPenEvent pointerEvent; // the pointer while the fill vector is awaited or dragged
    cPenEvent vectorStart;
    cPenEvent vectorEnd;
    int32_t state;
    cShapePointList* outline; // owned, or null
    uint8_t firstPiece;       // 1 until the first piece has been added to the outline
    int32_t vectorMode;
    int32_t areaMode;
    cStrokeSmoother* smoother; // owned
};

class cCutRectShape : public cShape {
public:
    cPenEvent currentEvent;
    cPenEvent pressEvent;
    cPenEvent endEvent;
    int32_t state; // -1 aborted, 0 idle, 1 dragging
    int32_t hasCut;
};

// The selectors: the shared area record (or the rectangle cut's) with its descriptor filled in.
cShape* SelectFreehandFillShape();
cShape* SelectFreehandCutShape();
cShape* SelectFreehandSelectShape();
cShape* SelectCutRectShape();
// Back to the start state: no outline, idle, empty smoother (tests).
void ResetFreehandAreaShapes();

// Adds one midpoint quadratic piece ending at the midpoint of the previous sample and the sample to the outline.
void AddFreehandAreaPiece(cShape* shape, const cPenEvent& sample);
// Rebuilds the outline from the smoothed stroke, closes it and applies it by the area mode.
void FinishFreehandArea(cShape* shape);
// Cuts the whole-pixel rectangle from the press event to the final event as a custom brush.
void CutRectBrush(cShape* shape, const cPenEvent& finalEvent);

// What the area shapes need from the brush-cut tools, which answer them once they exist: the brush cuts of a polygon
// (-1, -1: the polygon's own position). Until installed a plain cut makes nothing and a cut with erase erases the
// polygon's interior from the current image. The fill vector and the reticule come through shape_seams.h; until the
// fill tool takes the vector the area shapes keep it here.
struct cFreehandAreaHooks {
    void (*cutCustomBrush)(cPaintContext* context, cShapePointList* list, int32_t x, int32_t y) = nullptr;
    void (*cutCustomBrushAndErase)(cPaintContext* context, cShapePointList* list, int32_t x, int32_t y) = nullptr;
};
void SetFreehandAreaHooks(const cFreehandAreaHooks& hooks);
