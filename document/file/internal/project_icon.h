#pragma once
// The pixels of a project file's icon chunk, shared by its reader and its writer: rows of red, green and blue bytes,
// at most kIconBox pixels a side.
#include <cstdint>

#include "image/rgba_block.h"

namespace nProjectFile {

constexpr int32_t kIconBox = 128;
constexpr int32_t kIconRowBytes = kIconBox * 3;

// One stored row of `width` pixels (at most kIconBox); alpha is dropped.
inline void StoreIconRow(const cRGBAPixel* pixels, int32_t width, uint8_t* row) {
    for (int32_t x = 0; x < width; ++x) {
        row[x * 3] = pixels[x].r;
        row[x * 3 + 1] = pixels[x].g;
        row[x * 3 + 2] = pixels[x].b;
    }
}

// The pixels of one stored row, opaque.
inline void LoadIconRow(const uint8_t* row, int32_t width, cRGBAPixel* pixels) {
    for (int32_t x = 0; x < width; ++x) {
        pixels[x] = cRGBAPixel{row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255};
    }
}

} // namespace nProjectFile
