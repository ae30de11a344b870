#pragma once
// The layers a registration pass paints (the auto-paint tool's scribbles layer, the texturizer's texture layer) grow
// with the pass: a frame it paints outside the layer is first brought into it, and the frames it walks past are
// covered by the drawings they show. User-interface thread only.
#include <cstdint>

class cLayer;

// Grows the layer's range to take in first..last (it never shrinks), the frames it adds filled as the stretch mode
// says (kStretchHold: they hold the drawings at its ends; kStretchHoldBreak: the same, the new end a drawing of its
// own), as one undo record of the open undo group; the layer panel shows it. False when the layer is locked or could
// not grow.
bool ExtendPassLayer(cLayer* layer, int32_t mode, int32_t first, int32_t last);

// Brings the frame into the layer so that it can be painted there: the frames added between it and the layer's end
// are one new, empty drawing. True when the frame lies inside the layer afterwards.
bool ReachPassFrame(cLayer* layer, int32_t frame);
