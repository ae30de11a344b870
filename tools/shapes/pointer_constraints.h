#pragma once
// The Shift constraints the shapes share: with Shift held alone, a pointer position far enough from an anchor is put
// on the horizontal, the vertical or the diagonal through it. Each shape gives its own slopes, the distance test and
// how the pixel aspect ratio enters.
#include <cstdint>

#include "shell/input_queue.h"

// The constraint starts once the pointer is this far from its anchor (on either axis, or in length).
inline constexpr double kPointerConstraintStart = 16.0;

// The slopes |dy / dx| that part horizontal, diagonal and vertical: for a pointer kept to the last position seen
// without Shift, and for a point dragged from an anchor (a box corner, a fill vector).
inline constexpr double kPointerHorizontalBelow = 0.726;
inline constexpr double kPointerVerticalAbove = 1.376;
inline constexpr double kAnchorHorizontalBelow = 0.414;
inline constexpr double kAnchorVerticalAbove = 2.414;

// True when Shift is held without Ctrl and Alt.
bool IsShiftAlone(const cPenEvent& event);

struct cDirectionLock {
    // The slope |dy / dx| (dy scaled by slopeAspect) below horizontalBelow is horizontal, above verticalAbove vertical,
    // in between the diagonal.
    double horizontalBelow = 0.0;
    double verticalAbove = 0.0;
    double slopeAspect = 1.0;
    // On the diagonal the vertical motion is the horizontal one divided by this.
    double diagonalAspect = 1.0;
    // Start when the distance from the anchor reaches the start distance, rather than either axis.
    bool startByLength = false;
    // The diagonal keeps the larger of the two distances on both axes (the aspects do not enter).
    bool squareDiagonal = false;
};

// Puts the event on the horizontal, vertical or diagonal through the anchor once it is far enough from it.
void LockPointerDirection(double anchorX, double anchorY, cPenEvent& event, const cDirectionLock& lock);

// The constraint of a hover or a press with no anchor of its own: with Shift alone the event keeps to a direction
// through the last position seen without Shift alone; any other event becomes that position. With needsAnchor the
// constraint waits for the first such position; otherwise it starts at the origin.
class cPointerReference {
public:
    explicit cPointerReference(bool needsAnchor = false) : mAnchored(!needsAnchor) {}
    void Apply(cPenEvent& event, const cDirectionLock& lock);

private:
    bool mAnchored;
    double mX = 0.0;
    double mY = 0.0;
};
