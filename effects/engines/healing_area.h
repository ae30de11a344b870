#pragma once
// The healing engine: a region of an image is repaired with texture from elsewhere. Inside the region every pixel
// takes the colour of a source pixel at a fixed offset, corrected by the difference between the colours around the
// region in the target and around the matching region in the source, so that the patch has no visible seam. The
// region is a 16-bit coverage mask and the patch is composed over the unhealed pixels by that coverage. The healing
// brushes and the HealingTracking filter share it.
#include <atomic>
#include <cstdint>

class cMask16Block;
class cRGBABlock;

// The localised question asked before healing more than kHealingAskPixels pixels.
inline constexpr uint32_t kHealingLargeAreaText = 11022984;
inline constexpr int64_t kHealingAskPixels = 10000;

// Heals the rectangle of the output: each covered pixel is the healed value composed over the input pixel by its
// coverage, each uncovered one the input pixel; pixels outside the rectangle are not written. The rectangle is clipped
// to the output; field 1 heals only odd rows, 2 only even rows. Above kHealingAskPixels the user is asked first, and a
// refusal copies the whole input into the output. Half resolution repeats, at an odd distance from the left edge, the
// result of a covered left neighbour. The rows run on the worker pool; a row stops
// early once the abort flag (when given) is set.
void HealImageArea(int32_t field, const cRGBABlock* input, const cMask16Block* mask, const cRGBABlock* source,
                   cRGBABlock* output, int32_t x, int32_t y, int32_t width, int32_t height, int32_t offsetX,
                   int32_t offsetY, bool halfResolution, const std::atomic<uint8_t>* abort = nullptr);
