#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// The shared mip chain of the tiled perspective mapper: one process-wide table of 16 levels, level 0 the texture
// itself (not owned) and levels 1 to 15 its successive halvings (max(1, w / 2) x max(1, h / 2)), sampled with a
// footprint-driven blend of two levels and a tiling rule. Positions and footprints are in texture pixels.
//
// The table has no lock: one tiled run at a time builds it on its own thread, samples it from its workers while it is
// complete and unchanged, and frees it afterwards. A sampler that needs a level a failed build left out reads the
// deepest level there is; with no texture at all it returns transparent.

// Builds levels 1 to 15 from the texture. False (after the default warning) when memory ran out; the levels built so
// far stay in the table and the rest are null. A null texture or one without pixels gives false without a warning.
bool BuildSharedMipChain(const cRGBABlock* texture);
// Deletes levels 1 to 15 and clears their entries; entry 0 stays.
void FreeSharedMipChain();
// Entry k of the table (null outside 0 .. 15 or where no level is).
const cRGBABlock* SharedMipLevel(int32_t k);

// Fills destination (the half size of source) from source by 2 x 2 averaging; odd sizes above 1 go through the
// area-averaging scaler. Null or pixel-less images do nothing.
void HalveInto(const cRGBABlock* source, cRGBABlock* destination);

// Footprint-blended reads of the chain. The image argument is not read: the shared table is always used.
cRGBAPixel SampleSharedMipTile(const cRGBABlock* image, double x, double y, double dx, double dy);
// Tiled in x, transparent above and below the texture.
cRGBAPixel SampleSharedMipTileX(const cRGBABlock* image, double x, double y, double dx, double dy);
// Tiled in y, transparent left and right of the texture.
cRGBAPixel SampleSharedMipTileY(const cRGBABlock* image, double x, double y, double dx, double dy);

// One level of the chain read bilinearly at texture coordinates (no half-pixel shift: the callers apply it).
cRGBAPixel SampleSharedLevelTile(int32_t level, double x, double y);
cRGBAPixel SampleSharedLevelTileX(int32_t level, double x, double y);
cRGBAPixel SampleSharedLevelTileY(int32_t level, double x, double y);
