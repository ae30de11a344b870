#pragma once
// The dot shapes: dabs of the current tool at the pointer positions themselves, never joined. "dot" paints one dab
// for every pointer event while a button is held, "singledot" one dab per press. The dabs of the last stroke are
// recorded, so that Apply paints them again on other images; with Ctrl held (and the "CtrlAnimation" setting on)
// each dab steps on to the next frame or field, as the freehand line does. One record serves both variants.
// User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/shape.h"

struct cShapePointList;

class cDotShape : public cShape {
public:
    cPenEvent currentEvent;        // the last pointer event
    int32_t state;                 // -1 the single dot is down and waits for the release, 0 idle, 1 painting
    int32_t single;                // 1 for "singledot"
    cShapePointList* recordedDabs; // owned: one point, with its pen event, per dab of the last stroke; or null
};

// The record with the descriptor of "dot" or "singledot" filled in.
cShape* SelectDotShape();
cShape* SelectSingleDotShape();
// Back to the start state, the recorded dabs freed (tests and the end of the run).
void ResetDotShape();

// The PenEvent slot.
void DotPenEvent(cShape* shape, cPenEvent& event);
// After a dab with Ctrl held (Shift and Alt up) and "CtrlAnimation" on: the stroke ends, the next field or frame
// (wrapping from the layer's last frame to its first) becomes current and a new stroke begins there.
void DotCtrlAnimationStep(cShape* shape, const cPenEvent& event);
