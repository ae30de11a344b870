#pragma once
// The freehand line: the shape the program starts with. A press begins a stroke of the current tool, each move draws
// one quadratic piece through the midpoints of the last samples, a release ends the stroke. With line smoothing the
// samples pass through the shape's smoother, which then draws the pieces. With Ctrl held (and the "CtrlAnimation"
// setting on) the line steps to the next frame, or field, after each piece. Ctrl and Shift on a press join the new
// stroke to the end of the last one by a straight segment. User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/line_smoothing.h"
#include "tools/shapes/shape.h"

class cFreehandShape : public cShape {
public:
    cPenEvent currentEvent; // the last pointer event: the hover position
    cPenEvent pressEvent;   // the sample that began the last stroke
    cPenEvent previousButOne;
    cPenEvent previous;
    int32_t drawing;    // 1 between press and release
    uint8_t firstPiece; // 1 until the first curve of a stroke is drawn
    uint8_t smoothed;   // 1: the smoother's output draws the pieces while the stroke is drawn
    cStrokeSmoother smoother;
    uint8_t strokeShown; // 1 while a stroke is in progress
};

// The freehand line's record with its descriptor filled in (key "freehandline"), for the main panel's entry and the
// first tool activation.
cShape* SelectFreehandLineShape();
// Back to the start state: header and events cleared, not drawing, smoothed on, no stroke kept (tests).
void ResetFreehandLineShape();

// The PenEvent slot.
void FreehandPenEvent(cShape* shape, cPenEvent& event);
// One quadratic piece from the midpoint of a and b to the midpoint of b and c, with b as its control point.
void DrawFreehandPiece(cShape* shape, const cPenEvent& a, const cPenEvent& b, const cPenEvent& c);
// The smoother's output: one piece to the sample.
void FreehandSmoothedOutput(cShape* shape, const cPenEvent& sample);

// The main setting "CtrlAnimation" (section "Main", default on), read once and then kept; the setter writes it.
bool GetCtrlAnimation();
void SetCtrlAnimation(bool on);
// Forgets the kept value, so that the next read asks the settings again (tests).
void ForgetCtrlAnimation();
