#pragma once
// Small pieces every shape record uses: its paint context, the held-button test, the clip's pixel aspect ratio and
// the current tool's hover at the shape's pointer.
#include <cmath>
#include <cstdint>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/shape.h"

namespace nShapeParts {

// The shape's own paint context, else the main one.
inline cPaintContext* ShapeContext(cShape* shape) {
    return shape->paintContext != nullptr ? shape->paintContext : &GetMainPaintContext();
}

// Any of the three buttons down.
inline bool IsButtonHeld(const cPenEvent& event) {
    constexpr uint32_t kHeldButtons = 7;
    return (event.buttons & kHeldButtons) != 0;
}

// The current clip's pixel aspect ratio; 1 without a clip or for one that is not positive.
inline double CurrentPixelAspect() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mPixelAspect > 0.0 ? clip->mPixelAspect : 1.0;
}

// The current tool of the shape's context shows its hover at the event.
inline void HoverWithCurrentTool(cShape* shape, const cPenEvent& event) {
    cPaintContext* context = ShapeContext(shape);
    if (context->tool != nullptr) {
        context->tool->Hover(context, event, 0);
    }
}

// How far from a handle a press still takes it: 8 screen pixels in canvas pixels at the shape's view zoom.
inline double HitTolerance(cShape* shape) {
    constexpr double kHitScreenPixels = 8.0;
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    if (overlay == nullptr) {
        return kHitScreenPixels;
    }
    const double length =
        (overlay->ScreenToCanvas(cPoint2D(kHitScreenPixels, 0)) - overlay->ScreenToCanvas(cPoint2D(0, 0))).Length();
    return std::isfinite(length) && length > 0.0 ? length : kHitScreenPixels;
}

} // namespace nShapeParts
