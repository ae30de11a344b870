#pragma once
// The panning shape ("panning", the main panel's "Pan"): dragging on the canvas slides the current image by whole
// pixels. While the button is held the offset tool (kind 1002) shows the image moved by the drag so far; on release
// the move is applied with undo, to every image the layer paint operation gives, and then, by the tool's settings,
// to the selection or the camera path. Apply repeats the last move. User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/shape.h"

class cPanningShape : public cShape {
public:
    int32_t state;       // 0 idle, 1 dragging
    cPenEvent press;     // the event that started the drag
    cPenEvent current;   // the latest event of the drag
    int32_t offsetShown; // 1 from a press until the move is applied or aborted: the frames are drawn
    int32_t offsetX;     // the move to apply, as it stood before the latest event
    int32_t offsetY;
};

// The record with its descriptor filled in.
cShape* SelectPanningShape();
// Back to the start state (tests).
void ResetPanningShape();
// Marks the clip for redrawing and, with preview, shows the tool's move again (the tool's panel after each change).
void RefreshPanningShape(bool preview);
// The move applied with undo: the images, then the selection and the camera, then the move set back to (0, 0).
void ApplyPan(cPanningShape* shape, int32_t x, int32_t y);
