// Whole-image transforms that move pixels inside one image.
#include <algorithm>
#include <cstdint>

#include "image/rgba_block.h"

void cRGBABlock::MirrorHorizontal() {
    if (mPixels == nullptr)
        return;
    for (int32_t y = 0; y < mHeight; ++y) {
        cRGBAPixel* row = Row(y);
        std::reverse(row, row + mWidth);
    }
}

void cRGBABlock::MirrorVertical() {
    if (mPixels == nullptr)
        return;
    for (int32_t y = 0; y < mHeight / 2; ++y)
        std::swap_ranges(Row(y), Row(y) + mWidth, Row(mHeight - 1 - y));
}
