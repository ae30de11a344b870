#pragma once
// The navigation shapes: "zoomin" zooms in a step at the clicked point, "zoomout" zooms out a step, "zoomhand" drags
// the view, "zoomrect" zooms so that a dragged rectangle fills the view. The secondary button reverses the steps and
// makes the rectangle zoom out. None touches an image; while one is current the zoom tool (kind 1008) is the current
// tool. The main view is reached through hooks the application installs. User-interface thread only.
#include <cstdint>

#include "tools/shapes/shape.h"

// The main view's operations the shapes use; until installed, the shapes move nothing.
struct cZoomShapeHooks {
    // A zoom step about the clip point: +1 in, -1 out.
    void (*zoomStep)(double x, double y, int32_t direction) = nullptr;
    // The clip point at the view's centre, and moving it there.
    void (*getCentre)(double* x, double* y) = nullptr;
    void (*setCentre)(double x, double y) = nullptr;
    // Zooms so that the clip rectangle between the corners fills the view; with zoomOut the view zooms out instead.
    void (*zoomToRect)(double x0, double y0, double x1, double y1, bool zoomOut) = nullptr;
};
void SetZoomShapeHooks(const cZoomShapeHooks& hooks);

cShape* SelectZoomInShape();
cShape* SelectZoomOutShape();
cShape* SelectZoomHandShape();
cShape* SelectZoomRectShape();
// Back to the idle state (tests).
void ResetZoomShapes();
