#pragma once
// The flood selection shape ("selectflood"): a click selects the region of similar colour under the pen with the
// selection tool, made current with its flood variant when the shape is chosen. While the button is held the tool
// previews the region at the pointer (PreviewDab with flag 1); the release selects at the release position (Dab with
// flag 2) as one stroke. Apply repeats the last click: the selection on the current image, the cut over the images the
// layer's frame selection gives. User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/shape.h"

class cFloodSelectShape : public cShape {
public:
    int32_t down;          // 1 while the button is held
    uint32_t pressButtons; // the buttons of the press, which the release no longer has
    cPenEvent fillPoint;   // the last click's release, with the buttons of its press
    int32_t pressSeen;     // 1 once a click was made (Apply can then repeat it)
};

// The record with its descriptor filled in; the selection tool becomes current with the flood shape flag set.
cShape* SelectSelectFloodShape();
// The flood cut shape ("cutflood"): the same gestures with the brush grab tool, made current with its flood
// variant, which takes the clicked region as the custom brush.
cShape* SelectCutFloodShape();
// The PenEvent slot.
void FloodSelectPenEvent(cShape* shape, cPenEvent& event);
