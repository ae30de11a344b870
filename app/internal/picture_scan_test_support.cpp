#include "app/internal/picture_scan_test_support.h"

#include <algorithm>
#include <cstring>

namespace nPictureScan {

void CopyRowsWithoutAlpha(uint32_t* out, const char* in, int32_t width, int32_t height, size_t inStride) {
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = out + size_t(y) * size_t(width);
        std::memcpy(row, in + size_t(y) * inStride, size_t(width) * sizeof(uint32_t));
        for (int32_t x = 0; x < width; ++x)
            row[x] &= 0xFFFFFFu;
    }
}

namespace {

template <class tTake>
cPixelBox BoxOfRows(int32_t width, int32_t fromRow, int32_t toRow, const tTake& take) {
    cPixelBox box;
    for (int32_t y = std::max(fromRow, 0); y < toRow; ++y) {
        int32_t first = -1, last = -1;
        int64_t count = 0;
        for (int32_t x = 0; x < width; ++x) {
            if (take(size_t(y) * size_t(width) + size_t(x))) {
                if (first < 0)
                    first = x;
                last = x;
                ++count;
            }
        }
        if (count == 0)
            continue;
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last);
        box.top = std::min(box.top, y);
        box.bottom = y;
        box.count += count;
    }
    return box;
}

} // namespace

cPixelBox BoxOfColour(const uint32_t* pixels, int32_t width, int32_t fromRow, int32_t toRow, uint32_t colour) {
    return BoxOfRows(width, fromRow, toRow, [&](size_t i) { return pixels[i] == colour; });
}

cPixelBox BoxOfDifference(const uint32_t* a, const uint32_t* b, int32_t width, int32_t fromRow, int32_t toRow) {
    return BoxOfRows(width, fromRow, toRow, [&](size_t i) { return a[i] != b[i]; });
}

void ToRgbBytes(const uint32_t* pixels, size_t count, unsigned char* out) {
    for (size_t i = 0; i < count; ++i) {
        out[3 * i] = static_cast<unsigned char>(pixels[i] >> 16);
        out[3 * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        out[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
    }
}

} // namespace nPictureScan
