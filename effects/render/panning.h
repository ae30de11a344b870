#pragma once
#include <cstdint>

class cMask8Block;

namespace nRender8 {

// Renders the source mask shifted by (dx, dy) into the destination (every destination byte is written), split over
// the worker pool. Without bilinear the shift is by the floor of the offset; with it the source is sampled at
// (x - dx, y - dy) with bilinear weights, the result truncated. With tile the source wraps around; without, what
// falls outside it reads as 0. The selection's moves use it.
void PanMask(const cMask8Block* source, cMask8Block* destination, double dx, double dy, int32_t tile, int32_t bilinear);

} // namespace nRender8
