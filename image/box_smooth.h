#pragma once
// In-place box smoothing: every sample becomes the truncated mean of the size x size window centred on it, positions
// outside the image mirrored about the edge sample (without repeating it). Running column sums and a running row sum
// make the cost per sample independent of the window; a ring of saved rows stands in for a second image. The image
// operations cRGBABlock::Smooth and cRGBABlock::SmoothDensity (declared with the image) are built on them.
#include <cstdint>

struct cRGBAPixel;

// Smooths an 8-bit plane (width x height bytes, rows contiguous) in place. The size must be odd (an even size leaves
// the plane unchanged); a window larger than the plane shrinks to fit its height, then its width. A plane without
// samples is left alone, and so is everything when working storage cannot be had.
void BoxSmooth8(uint8_t* plane, int32_t width, int32_t height, int32_t size);
// The same on 32-bit pixels, each byte position a channel of its own.
void BoxSmooth32(cRGBAPixel* pixels, int32_t width, int32_t height, int32_t size);
