#pragma once
// Small pieces every shape record uses: its paint context, the held-button and modifier tests, the clip's pixel
// aspect ratio, the current tool's hover at the shape's pointer, the shape cursor and the colours of the feedback.
#include <cmath>
#include <cstdint>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_neighbours.h"
#include "tools/shapes/shape_seams.h"

namespace nShapeParts {

// Modifier bits of a pen event.
inline constexpr uint32_t kShift = 1;
inline constexpr uint32_t kCtrl = 2;
inline constexpr uint32_t kAlt = 4;

// Button bits of a pen event: the pen tip (left) and the barrel (right) button.
inline constexpr uint32_t kFirstButton = 1;
inline constexpr uint32_t kSecondButton = 2;

// The progress text while a shape is applied.
inline constexpr uint32_t kTextApplyProgress = 23210;

// The fill-vector cursor, and the drawing modes a fill shape paints or erases with.
inline constexpr int32_t kVectorCursor = 15;
inline constexpr uint32_t kDrawingModeColor = 0;
inline constexpr uint32_t kDrawingModeErase = 6;

// The feedback colours: the outline in opaque red, the fill vector in opaque yellow.
inline constexpr uint32_t kOutlineColour = 0xFFFF0000;
inline constexpr uint32_t kVectorColour = 0xFFFFFF00;

// Exactly the modifiers `on` of Shift, Ctrl and Alt are held.
inline bool ModifiersAre(const cPenEvent& event, uint32_t on) {
    return (event.modifiers & (kShift | kCtrl | kAlt)) == on;
}

inline void SetChannel(cPenChannel& channel, double value) {
    channel.valid = 1;
    channel.value = value;
}

inline cPoint2D PointOf(const cPenEvent& event) {
    return cPoint2D(event.x, event.y);
}

// The shape keeps the cursor it shows, and the desktop shows it.
inline void SetShapeCursor(cShape* shape, int32_t cursor) {
    shape->cursor = cursor;
    SetCursorShape(cursor);
}

inline void RequestClipRedraw() {
    nShapeNeighbours::Hooks().RequestClipRedraw();
}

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

// The fill vector mode of the shape's context for a gesture that starts at the event.
inline int32_t FillVectorMode(cShape* shape, const cPenEvent& event) {
    return GetShapeFillVectorMode(ShapeContext(shape), event);
}

} // namespace nShapeParts
