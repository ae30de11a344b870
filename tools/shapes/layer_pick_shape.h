#pragma once
// The layer pick: a temporary shape that lets the user choose the current layer by pointing at the canvas. While the
// button is held the layer under the pointer becomes current (at the frame that was current when the pick began);
// the release gives the canvas back to the shape that had it; the right button, before any pick, cancels and brings
// back the layer that was current. User-interface thread only.
#include <cstdint>

#include "tools/shapes/shape.h"

class cLayer;

class cLayerPickShape : public cShape {
public:
    cLayer* startingLayer; // the clip's current layer when the pick began; not owned
    int32_t startingFrame;
    int32_t state;       // 0 waiting, 1 picking, 2 finished
    int32_t savedCursor; // the shape cursor in use when the pick began
};

// Makes a pick record on the heap (its Deactivate frees it) and pushes it over the current shape as a temporary paint
// target. Nothing without a current clip.
void StartLayerPick();
