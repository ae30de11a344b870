#pragma once
// The three-point spline ("Spline 3 Pts"): one smooth curve painted with the current tool from three points given in
// two gestures. The user drags from the start to the end and releases, then moves the pointer to bend the curve
// through a third point and clicks to paint it. The painted stroke is one quadratic Bezier curve that passes through
// the third point at its middle. While the gesture runs the curve shows on the clip's overlay and, for a tool with a
// live preview, as that preview. With Ctrl held the click paints and keeps the same ends for bending again.
// User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/shape.h"

class cThreePointSplineShape : public cShape {
public:
    cPenEvent currentEvent; // the last pointer event, constrained
    cPenEvent startEvent;   // A: where the drag began
    cPenEvent endEvent;     // B: where the drag ended
    cPenEvent middleEvent;  // P: the point the curve passes through halfway
    // -1 painted, waiting for the primary button to be released; 0 idle; 1 dragging from start to end; 2 bending;
    // 3 painted with Ctrl held, waiting for the release to bend again.
    int32_t state;
};

// The record with its descriptor filled in (key "Spline 3 Pts"). The events persist across selections, so that
// Apply when idle brings the last curve back for bending.
cShape* SelectThreePointSplineShape();
// Back to the start state: header and events cleared, idle (tests).
void ResetThreePointSplineShape();

// The control event of the curve from start to end that passes through the middle point halfway: every channel
// halfway between start and end, at the position 2P - (A + B) / 2.
cPenEvent ThreePointSplineControl(const cPenEvent& start, const cPenEvent& end, const cPenEvent& middle);
