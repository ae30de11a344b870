#pragma once
// The straight line and the polygons. The line: a press starts a rubber line on the views, the drag moves its end
// (with a live preview of the current tool where it has one), the release paints it as one stroke of the current
// tool. The polygons collect vertices with successive presses and then fill the outline with the fill tool
// ("linefill"), cut a custom brush out of it ("cutpoly") or make it a selection ("selectpoly"); the three keys share
// one record. A fill that needs a vector (a gradient fill) asks for one more drag before it runs. Polygons with fewer
// than three distinct vertices draw nothing. User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/shape.h"

struct cShapePointList;

class cLineShape : public cShape {
public:
    cPenEvent hoverEvent;  // the pointer while no button is held; the rubber line's end while dragging
    cPenEvent rubberStart; // the rubber line drawn on the views
    cPenEvent rubberEnd;
    cPenEvent startEvent; // the line to paint
    cPenEvent endEvent;
    int32_t state;        // -1 aborted (waits for all buttons up), 0 idle, 1 dragging
    int32_t applyPending; // set by the first press: Apply repaints the last line
    int32_t rubberShown;  // 1 while the rubber line is on the views
};

// The polygon modes.
inline constexpr int32_t kPolygonFill = 0;
inline constexpr int32_t kPolygonCut = 1;
inline constexpr int32_t kPolygonSelect = 2;

class cPolygonShape : public cShape {
public:
    cPenEvent firstEvent;      // the press that started the polygon
    cPenEvent lastVertexEvent; // the last vertex added; the fill vector's start while the vector is dragged
    cPenEvent endEvent;        // the rubber end (the pointer) and the fill vector's end
    cPenEvent currentEvent;    // the last pointer event
    // -1 finished (waits for all buttons up), 0 idle, 1 rubber drag with the button held, 2 collecting vertices,
    // 3 waiting for the release before the vector, 4 waiting for the vector press, 5 dragging the vector.
    int32_t state;
    cShapePointList* vertices; // owned, or null
    int32_t vectorMode;        // the fill's vector kind, 0 when the fill needs none
    int32_t polygonMode;       // kPolygonFill, kPolygonCut or kPolygonSelect
};

// The line's record with its descriptor filled in (key "line").
cShape* SelectLineShape();
// The polygon record for the mode (keys "linefill", "cutpoly", "selectpoly").
cShape* SelectPolygonShape(int32_t mode);
cShape* SelectPolygonFillShape();
cShape* SelectPolygonCutShape();
cShape* SelectPolygonSelectShape();
// Back to the start state: header and events cleared, idle, nothing pending, no vertex list (tests).
void ResetLineShape();
void ResetPolygonShape();

// True when the list holds at least three points at different positions: the least a polygon needs to cover area.
bool HasPolygonArea(const cShapePointList* list);

// What the polygons need from the tools above them and the views (the fill vector and the reticule come through
// shape_seams.h). The defaults: the copy variant of the brush cut does nothing and the cut variant erases the outline's
// interior from the current image, and screen lengths are canvas lengths.
struct cPolygonShapeHooks {
    // A custom brush made from the outlined area of the image: copied, or cut out of the image.
    void (*makeBrushFromOutline)(cPaintContext* context, cShapePointList* outline, bool cut) = nullptr;
    // A length in pixels of the main view in canvas pixels.
    double (*screenToCanvasLength)(double length) = nullptr;
};
void SetPolygonShapeHooks(const cPolygonShapeHooks& hooks);
