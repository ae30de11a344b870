#pragma once
// The page flips: the drawings of the current layer mirrored directly (not through an effect stack), left to right,
// top to bottom or both, over the current image or the layer's selected images, as one undo step. The bodies of the
// actions "FlipPageX", "FlipPageY" and "FlipPageXY".
#include <cstdint>

class cRGBABlock;

// The flip modes, read as bits.
constexpr int32_t kFlipPageLeftToRight = 1;
constexpr int32_t kFlipPageTopToBottom = 2;

// Runs the flip of the mode over the current layer's range: the number of frames in the range, 0 when nothing ran.
int32_t FlipPagesX();
int32_t FlipPagesY();
int32_t FlipPagesXY();

// Mirrors one image by the mode. With a field order (1 or 2) each field is mirrored top to bottom on its own, so that
// every field stays a field; left to right needs no such care. 1, or 0 when the work image cannot be made.
int32_t FlipPageImage(cRGBABlock& image, int32_t mode, int32_t fieldOrder);
