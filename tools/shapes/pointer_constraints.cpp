#include "tools/shapes/pointer_constraints.h"

#include <cmath>
#include <numbers>

#include "tools/shapes/internal/shape_parts.h"

namespace {

using nShapeParts::kAlt;
using nShapeParts::kCtrl;
using nShapeParts::kShift;

// The held axes the coordinates display highlights.
constexpr int32_t kAxesNone = 0;
constexpr int32_t kAxesY = 1;
constexpr int32_t kAxesX = 2;
constexpr int32_t kAxesBoth = 3;

enum class eMeasure { kLine, kBox, kOffset };

cPointerConstraintDisplay gDisplay;

double gStrokeAnchorX = 0.0;
double gStrokeAnchorY = 0.0;
ePointerDirection gStroke = kDirectionNone;
ePointerDirection gAnchorDecision = kDirectionNone;

void ShowAxes(int32_t axes) {
    if (gDisplay.showAxes != nullptr)
        gDisplay.showAxes(axes);
}

void ShowPointer(const cPenEvent& event) {
    if (gDisplay.showPointer != nullptr)
        gDisplay.showPointer(event.x, event.y);
}

int32_t AxesOf(ePointerDirection direction) {
    switch (direction) {
    case kDirectionHorizontal:
        return kAxesY;
    case kDirectionVertical:
        return kAxesX;
    case kDirectionFalling:
    case kDirectionRising:
        return kAxesBoth;
    default:
        return kAxesNone;
    }
}

// The diagonal through the anchor that the offset lies nearest: falling when x and y move the same way.
ePointerDirection DiagonalOf(double dx, double dy) {
    return (dx >= 0.0 && dy >= 0.0) || (dx < 0.0 && dy <= 0.0) ? kDirectionFalling : kDirectionRising;
}

// Puts the event on the direction through the anchor; on a diagonal x stays and y follows it.
void PutOnDirection(ePointerDirection direction, double anchorX, double anchorY, double aspect, cPenEvent& event) {
    const double dx = event.x - anchorX;
    switch (direction) {
    case kDirectionHorizontal:
        event.y = anchorY;
        break;
    case kDirectionVertical:
        event.x = anchorX;
        break;
    case kDirectionFalling:
        event.y = anchorY + dx / aspect;
        break;
    case kDirectionRising:
        event.y = anchorY - dx / aspect;
        break;
    default:
        break;
    }
}

// The direction of (u, v) in degrees, anticlockwise from the positive x axis with y upwards, in 0 .. 360.
double ConstraintDirectionDegrees(double u, double v) {
    if (u == 0.0)
        return v >= 0.0 ? 90.0 : 270.0;
    double degrees = std::atan2(v, u) * 180.0 / std::numbers::pi;
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees;
}

void ConstrainFromAnchor(double anchorX, double anchorY, cPenEvent& event, eMeasure measure) {
    const double dx = event.x - anchorX;
    const double dy = event.y - anchorY;
    const double aspect = nShapeParts::CurrentPixelAspect();
    int32_t axes = kAxesNone;
    if (IsShiftAlone(event)) {
        if (std::fabs(dx) < kPointerConstraintStart && std::fabs(dy) < kPointerConstraintStart &&
            gAnchorDecision == kDirectionNone) {
            ShowPointer(event);
            return;
        }
        // Decided anew on every event, so the point can swing from one sector to the next.
        if (dx == 0.0) {
            gAnchorDecision = kDirectionVertical;
        } else {
            const double r = std::fabs(dy * aspect / dx);
            gAnchorDecision = r < kAnchorHorizontalBelow ? kDirectionHorizontal
                              : r > kAnchorVerticalAbove ? kDirectionVertical
                                                         : DiagonalOf(dx, dy);
        }
        PutOnDirection(gAnchorDecision, anchorX, anchorY, aspect, event);
        axes = AxesOf(gAnchorDecision);
    } else {
        gAnchorDecision = kDirectionNone;
    }
    switch (measure) {
    case eMeasure::kLine:
        // The measures of a line come from the offset as it came in.
        if (gDisplay.showLine != nullptr)
            gDisplay.showLine(axes, ConstraintDirectionDegrees(dx, -dy * aspect), int32_t(std::sqrt(dx * dx + dy * dy)));
        break;
    case eMeasure::kBox: {
        // The pixel cells the box covers: a corner on a cell's edge does not reach into the next cell.
        const auto extent = [](double a, double b) {
            return int32_t(std::ceil(std::max(a, b)) - 0.00001) - int32_t(std::floor(std::min(a, b)));
        };
        if (gDisplay.showBox != nullptr)
            gDisplay.showBox(axes, extent(event.x, anchorX), extent(event.y, anchorY));
        break;
    }
    case eMeasure::kOffset:
        if (gDisplay.showOffset != nullptr)
            gDisplay.showOffset(axes, int32_t(std::fabs(event.x - anchorX)), int32_t(std::fabs(event.y - anchorY)));
        break;
    }
    ShowPointer(event);
}

} // namespace

void SetPointerConstraintDisplay(const cPointerConstraintDisplay& display) {
    gDisplay = display;
}

bool IsShiftAlone(const cPenEvent& event) {
    return (event.modifiers & (kShift | kCtrl | kAlt)) == kShift;
}

void ApplyPointerConstraint(cPenEvent& event) {
    ConstrainFreehandPointer(event, IsShiftAlone(event));
}

void ConstrainFreehandPointer(cPenEvent& event, bool constrain) {
    int32_t axes = kAxesNone;
    if (!constrain || gStroke == kDirectionNone) {
        // Off, or the first event with the constraint on: the stroke anchors here.
        gStrokeAnchorX = event.x;
        gStrokeAnchorY = event.y;
        gStroke = constrain ? kDirectionUndecided : kDirectionNone;
    } else {
        const double dx = event.x - gStrokeAnchorX;
        const double dy = event.y - gStrokeAnchorY;
        if (gStroke == kDirectionUndecided &&
            (std::fabs(dx) >= kPointerConstraintStart || std::fabs(dy) >= kPointerConstraintStart)) {
            if (dx == 0.0) {
                gStroke = kDirectionVertical;
            } else {
                const double r = std::fabs(dy / dx);
                gStroke = r < kPointerHorizontalBelow ? kDirectionHorizontal
                          : r > kPointerVerticalAbove ? kDirectionVertical
                                                      : DiagonalOf(dx, dy);
            }
        }
        // The direction holds for the rest of the stroke.
        PutOnDirection(gStroke, gStrokeAnchorX, gStrokeAnchorY, nShapeParts::CurrentPixelAspect(), event);
        axes = AxesOf(gStroke);
    }
    ShowAxes(axes);
    ShowPointer(event);
}

void ConstrainLineFromAnchor(const cPenEvent& anchor, cPenEvent& event) {
    ConstrainFromAnchor(anchor.x, anchor.y, event, eMeasure::kLine);
}

void ConstrainBoxFromAnchor(const cPenEvent& anchor, cPenEvent& event) {
    ConstrainFromAnchor(anchor.x, anchor.y, event, eMeasure::kBox);
}

void ConstrainOffsetFromAnchor(const cPenEvent& anchor, cPenEvent& event) {
    ConstrainFromAnchor(anchor.x, anchor.y, event, eMeasure::kOffset);
}

void ConstrainLineFromPoint(double x, double y, cPenEvent& event) {
    ConstrainFromAnchor(x, y, event, eMeasure::kLine);
}

ePointerDirection GetStrokeConstraintDirection() {
    return gStroke;
}

ePointerDirection GetAnchorConstraintDirection() {
    return gAnchorDecision;
}

void ResetPointerConstraints() {
    gStrokeAnchorX = 0.0;
    gStrokeAnchorY = 0.0;
    gStroke = kDirectionNone;
    gAnchorDecision = kDirectionNone;
}
