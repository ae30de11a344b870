/*
 * Widens or narrows the spread of a pixel's colour bytes around their midpoint, in place, working
 * at 256 times byte scale so that integer rounding costs little.
 */
#include "effects/filters/saturation_table.h"

#include <algorithm>

#include "image/rgba_block.h"

void ApplySaturationTable(nFilterStack::cFilter* filter, cRGBABlock* image, const uint8_t table[256]) {
    (void)filter;
    if (image == nullptr || !image->HasPixels() || table == nullptr)
        return;
    const int64_t count = int64_t(image->Width()) * image->Height();
    cRGBAPixel* pixels = image->Pixels();
    for (int64_t i = 0; i < count; ++i) {
        cRGBAPixel& p = pixels[i];
        if (p.b == 0 && p.g == 0 && p.r == 0 && p.a == 0)
            continue;
        // Sorting pointers rather than values lets the results go back to the right channels.
        uint8_t* c[3] = {&p.r, &p.g, &p.b};
        // Order the three bytes: largest, middle, smallest.
        std::sort(c, c + 3, [](const uint8_t* x, const uint8_t* y) { return *x > *y; });
        const int64_t big = *c[0];
        const int64_t mid = *c[1];
        const int64_t small = *c[2];
        if (big == small)
            continue;
        const int64_t e = (big + small) * 256;
        const int64_t f = std::min(e, int64_t(130560) - e);
        const int64_t g = (big - small) * 256;
        const int64_t lightness = e / 2;
        if (f == 0)
            continue;
        // For r 200, g 150, b 100: e is 76800, f 53760 and g 25600, so entry 121 is read; an
        // identity table then gives chroma 25410 and the bytes 199, 150, 100.
        const int64_t chroma = (int64_t(table[std::clamp<int64_t>(g * 255 / f, 0, 255)]) * f) >> 8;
        *c[1] = uint8_t((lightness - (lightness - 256 * mid) * chroma / g) >> 8);
        *c[0] = uint8_t((lightness + (chroma >> 1)) >> 8);
        *c[2] = uint8_t((lightness - (chroma >> 1)) >> 8);
    }
}
