#pragma once
// The rectangle shapes: two opposite corners from one drag. "rect" paints the outline with the current tool,
// "rectfill" fills the pixel cells the rectangle touches with the flood-fill tool (with a fill vector dragged
// afterwards when the fill asks for one), "selectrect" makes those cells the selection through the selection tool,
// and a click without a drag clears the selection. One record serves the three keys. User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_seams.h"

// Modes.
inline constexpr int32_t kRectangleOutline = 0;
inline constexpr int32_t kRectangleFill = 1;
inline constexpr int32_t kRectangleSelect = 2;

// States.
inline constexpr int32_t kRectangleAborted = -1; // waits for every button to be up
inline constexpr int32_t kRectangleIdle = 0;
inline constexpr int32_t kRectangleDragging = 1;
inline constexpr int32_t kRectangleWaitRelease = 2; // waits for the release before the vector
inline constexpr int32_t kRectangleWaitVector = 3;  // waits for the press that starts the vector
inline constexpr int32_t kRectangleDraggingVector = 4;

class cRectangleShape : public cShape {
public:
    cPenEvent currentEvent; // the last pointer event
    cPenEvent cornerA;      // the press
    cPenEvent cornerB;      // the opposite corner
    cPenEvent vectorStart;  // the fill vector
    cPenEvent vectorEnd;
    int32_t state;
    int32_t still; // 1 from the press until the pointer first leaves corner A
    int32_t mode;
    int32_t vectorMode; // the fill's answer to GetFillVectorMode
};

// The record with the descriptor of "rect", "rectfill" or "selectrect" filled in. The fill and select variants make
// the flood-fill tool (variant 0) or the selection tool (variant 0) current.
cShape* SelectRectangleShape();
cShape* SelectRectangleFillShape();
cShape* SelectSelectionRectangleShape();
// Back to the start state (tests).
void ResetRectangleShape();

// The PenEvent slot.
void RectanglePenEvent(cShape* shape, cPenEvent& event);
