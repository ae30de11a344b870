#pragma once
// Probes of the program's window pictures for the tests under a real X server: the box of pixels that changed between
// two pictures within a region, and the ink of text in a rectangle.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/internal/window_picture_test_support.h"

namespace nPictureProbe {

// A box of pixels, inclusive; empty while right < left.
struct cChangedBox {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

// Where `after` differs from `before` within the rows top..bottom - 1 and the columns left..right - 1.
inline cChangedBox ChangedWithin(const nWindowPicture::cWindowPicture& before,
                                 const nWindowPicture::cWindowPicture& after, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom) {
    cChangedBox box;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, after.height); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right, after.width); ++x)
            if (after.At(x, y) != before.At(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Pixels of the rectangle (inclusive) that differ from the colour most of its middle row shows: the ink of text on
// a face.
inline int32_t InkIn(const nWindowPicture::cWindowPicture& picture, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) {
    std::vector<uint32_t> row;
    for (int32_t x = left; x <= right; ++x)
        row.push_back(picture.At(x, (top + bottom) / 2));
    std::sort(row.begin(), row.end());
    const uint32_t face = row[row.size() / 2];
    int32_t ink = 0;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            ink += picture.At(x, y) != face ? 1 : 0;
    return ink;
}

} // namespace nPictureProbe
