#pragma once
// The pictures of the saving benchmarks: soft gradients with a little noise and areas of partial and no alpha, and
// the same pictures as the straight R, G, B, A bytes outside coders take.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rgba_block.h"

// Premultiplied, shifted per picture.
inline void FillSoftPicture(cRGBABlock& image, int32_t shift) {
    uint32_t state = 2024u + uint32_t(shift);
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const int32_t sx = x + shift * 37;
            const uint8_t a = (sx / 96 + y / 96) % 7 == 0 ? 0 : uint8_t(255 - (sx * y / 4096) % 128);
            auto colour = [&](int32_t base) { return uint8_t(a == 0 ? 0 : (base + next() % 8) % (a + 1)); };
            image.At(x, y) = {colour(sx / 8), colour(y / 5), colour((sx + y) / 12), a};
        }
}

// The picture's pixels made straight, as R, G, B, A bytes row after row.
inline std::vector<uint8_t> StraightRgbaBytes(const cRGBABlock& picture) {
    std::vector<uint8_t> rgba(size_t(picture.Width()) * size_t(picture.Height()) * 4);
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const cRGBAPixel p = picture.At(x, y);
            uint8_t* out = &rgba[(size_t(y) * size_t(picture.Width()) + size_t(x)) * 4];
            auto straight = [&](uint8_t c) { return p.a == 0 ? uint8_t(0) : uint8_t(c * 255 / p.a); };
            out[0] = straight(p.r);
            out[1] = straight(p.g);
            out[2] = straight(p.b);
            out[3] = p.a;
        }
    return rgba;
}
