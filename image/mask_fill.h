#pragma once
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/paged_array.h"

class cMask16Block;

// Scanline seed fill on 16-bit masks: marks with 65535 in the target every sample of the connected region whose
// source samples equal the sample at the seed. The rectangle operations of cMask16Block (Fill, Resize, CopyRectTo,
// FillRect) are defined in image/mask_fill.cpp as well.

// The state of one fill. The stack holds x in the low 32 bits and y in the high 32 bits of each entry.
struct cMaskSeedFillState {
    const cMask16Block* source = nullptr;
    cMask16Block* target = nullptr;
    uint16_t seedValue = 0;
    cPagedArray stack{32};
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    int32_t lastLeft = 0;
    int32_t lastRight = 0;
    uint16_t fillValue = 65535;
    uint8_t eightConnected = 0;
};

// Fills from (x, y); the bounding box of the visited spans is left in the state (starting at the seed). Results: 0;
// FourCC("null") when a mask has no samples or the two sizes differ; FourCC("rnge") for a seed outside the masks
// (nothing is filled); FourCC("mem ") when the stack cannot grow (the fill stops with what it has marked).
int32_t MaskSeedFill(const cMask16Block* source, cMask16Block* target, int32_t x, int32_t y, bool eightConnected,
                     cMaskSeedFillState* state);

// The fill with 4- or 8-connectivity, returning the bounding box of the region ({0, 0, 0, 0} for a seed outside the
// target). A seed whose target sample is already set fills nothing and gives the 1 x 1 rectangle at the seed.
cIntRect MaskSeedFillBounds4(const cMask16Block* source, cMask16Block* target, int32_t x, int32_t y);
cIntRect MaskSeedFillBounds8(const cMask16Block* source, cMask16Block* target, int32_t x, int32_t y);
