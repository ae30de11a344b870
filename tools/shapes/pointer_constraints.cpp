#include "tools/shapes/pointer_constraints.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kShift = 1;
constexpr uint32_t kCtrl = 2;
constexpr uint32_t kAlt = 4;

} // namespace

bool IsShiftAlone(const cPenEvent& event) {
    return (event.modifiers & (kShift | kCtrl | kAlt)) == kShift;
}

void LockPointerDirection(double anchorX, double anchorY, cPenEvent& event, const cDirectionLock& lock) {
    const double dx = event.x - anchorX;
    const double dy = event.y - anchorY;
    if (lock.startByLength) {
        if (std::hypot(dx, dy) < kPointerConstraintStart) {
            return;
        }
    } else if (std::fabs(dx) < kPointerConstraintStart && std::fabs(dy) < kPointerConstraintStart) {
        return;
    }
    const double ax = std::fabs(dx);
    const double ay = std::fabs(dy) * lock.slopeAspect;
    if (ay < lock.horizontalBelow * ax) {
        event.y = anchorY;
    } else if (ay > lock.verticalAbove * ax) {
        event.x = anchorX;
    } else if (lock.squareDiagonal) {
        const double length = std::max(ax, std::fabs(dy));
        event.x = anchorX + std::copysign(length, dx);
        event.y = anchorY + std::copysign(length, dy);
    } else {
        event.y = anchorY + std::copysign(ax / lock.diagonalAspect, dy);
    }
}

void cPointerReference::Apply(cPenEvent& event, const cDirectionLock& lock) {
    if (IsShiftAlone(event) && mAnchored) {
        LockPointerDirection(mX, mY, event, lock);
        return;
    }
    mAnchored = true;
    mX = event.x;
    mY = event.y;
}
