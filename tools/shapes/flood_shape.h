#pragma once
// The flood shape ("flood"): a click on the canvas paints the area around it with the fill tool, made current with
// its flood variant when the shape is chosen. While the button is held the tool's hover preview follows the pointer
// and the fill happens at the release position; a fill that needs a direction (a gradient) first waits for a second
// drag that gives the fill vector. Apply repeats the last fill, over the selected images. User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/shape.h"

// States of the record.
inline constexpr int32_t kFloodIdle = 0;
inline constexpr int32_t kFloodHeld = 1;
inline constexpr int32_t kFloodAwaitingVector = 2;
inline constexpr int32_t kFloodDraggingVector = 4;

class cFloodShape : public cShape {
public:
    cPenEvent fillPoint; // the press; follows the pointer while the button is held
    int32_t state;
    int32_t pressSeen;  // 1 once a press was made: Apply can repeat the fill
    uint32_t feedback;  // bit 1: the hover preview is shown; bit 2: the fill vector is drawn
    int32_t vectorMode; // the fill's answer for the fill point: 0 no vector needed
    cPenEvent vectorStart;
    cPenEvent vectorEnd;
};

// The record with its descriptor filled in.
cShape* SelectFloodShape();
// Back to the start state (tests).
void ResetFloodShape();

// The colour picked at a press while the fill tool's "AutoPickColor" is on: the application installs the pick from
// the previous image into the A pen; without it nothing is picked.
void SetFloodPickColorHook(void (*pick)(double x, double y));
