#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// The byte of a pixel that a file's channel or sample number names: 0 red, 1 green, 2 blue, any other alpha.
inline uint8_t& RgbaChannel(cRGBAPixel& pixel, uint32_t channel) {
    switch (channel) {
    case 0:
        return pixel.r;
    case 1:
        return pixel.g;
    case 2:
        return pixel.b;
    default:
        return pixel.a;
    }
}
