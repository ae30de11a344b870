// The coverage blits of cMask16Block: clearing a rectangle of a coverage buffer, and blending an image or filling a
// colour into an image through it (see image/mask_block.h).
#include <algorithm>
#include <cstring>

#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

// c + round((d - c) x w / 255), with arithmetic shifts.
inline uint8_t Toward(int32_t c, int32_t d, int32_t w) {
    const int32_t e = (d - c) * w + 128;
    return uint8_t(c + ((e + (e >> 8)) >> 8));
}

inline cRGBAPixel TowardPixel(cRGBAPixel p, cRGBAPixel q, int32_t w) {
    return cRGBAPixel{Toward(p.b, q.b, w), Toward(p.g, q.g, w), Toward(p.r, q.r, w), Toward(p.a, q.a, w)};
}

// round(a x b / 255) of two bytes.
inline int32_t Scale255(int32_t a, int32_t b) {
    const int32_t u = a * b + 128;
    return (u + (u >> 8)) >> 8;
}

// Clips a run of `length` starting at `at` against [0, limit): the start of the run moves right by `shift`, which
// the caller applies to the runs that go with it. False when nothing is left.
bool ClipRun(int32_t& at, int32_t& length, int32_t limit, int32_t& shift) {
    shift = 0;
    if (at < 0) {
        shift = -at;
        length += at;
        at = 0;
    }
    if (int64_t(at) + length > limit) {
        length = limit - at;
    }
    return length > 0;
}

// The stencil when it has the target's size at least, else none.
const cMask8Block* UsableStencil(const cMask8Block* stencil, int32_t width, int32_t height) {
    if (stencil == nullptr || stencil->mSamples == nullptr || stencil->mWidth < width || stencil->mHeight < height) {
        return nullptr;
    }
    return stencil;
}

} // namespace

void cMask16Block::ClearRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (mSamples == nullptr) {
        return;
    }
    int32_t shift = 0;
    if (!ClipRun(x, width, mWidth, shift) || !ClipRun(y, height, mHeight, shift)) {
        return;
    }
    for (int32_t row = y; row < y + height; ++row) {
        std::memset(Row(row) + x, 0, size_t(width) * sizeof(uint16_t));
    }
}

void cMask16Block::BlendImageThrough(int32_t cx, int32_t cy, const cRGBABlock& source, int32_t sx, int32_t sy,
                                     cRGBABlock& destination, int32_t dx, int32_t dy, int32_t width, int32_t height,
                                     const cMask8Block* stencil, int32_t opacity) const {
    if (mSamples == nullptr || !source.HasPixels() || !destination.HasPixels()) {
        return;
    }
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    if (!ClipRun(dx, width, destination.Width(), shiftX) || !ClipRun(dy, height, destination.Height(), shiftY)) {
        return;
    }
    cx += shiftX;
    sx += shiftX;
    cy += shiftY;
    sy += shiftY;
    // The coverage and the source are meant to cover the rectangle; what they do not cover is left alone.
    if (cx < 0 || cy < 0 || sx < 0 || sy < 0) {
        return;
    }
    width = std::min({width, mWidth - cx, source.Width() - sx});
    height = std::min({height, mHeight - cy, source.Height() - sy});
    if (width <= 0 || height <= 0) {
        return;
    }
    stencil = UsableStencil(stencil, destination.Width(), destination.Height());
    for (int32_t j = 0; j < height; ++j) {
        const uint16_t* coverage = Row(cy + j) + cx;
        const cRGBAPixel* from = source.Row(sy + j) + sx;
        cRGBAPixel* to = destination.Row(dy + j) + dx;
        const uint8_t* s = stencil != nullptr ? stencil->Row(dy + j) + dx : nullptr;
        for (int32_t i = 0; i < width; ++i) {
            const int32_t v = coverage[i];
            if (v == 0) {
                continue;
            }
            const int32_t a = v >> 8;
            const int32_t w = s != nullptr ? (opacity * Scale255(s[i], a)) >> 8 : (opacity * a) >> 8;
            to[i] = TowardPixel(to[i], from[i], std::clamp(w, 0, 255));
        }
    }
}

void cMask16Block::FillColourThrough(int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t width, int32_t height,
                                     cRGBABlock& target, int32_t clipWidth, int32_t clipHeight,
                                     const cMask8Block* stencil, cRGBAPixel colour, const uint8_t* table,
                                     int32_t opacity) const {
    if (mSamples == nullptr || !target.HasPixels()) {
        return;
    }
    const int32_t right = std::min(clipWidth, target.Width());
    const int32_t bottom = std::min(clipHeight, target.Height());
    int32_t shiftX = 0;
    int32_t shiftY = 0;
    if (!ClipRun(x, width, right, shiftX) || !ClipRun(y, height, bottom, shiftY)) {
        return;
    }
    cx += shiftX;
    cy += shiftY;
    if (cx < 0 || cy < 0) {
        return;
    }
    width = std::min(width, mWidth - cx);
    height = std::min(height, mHeight - cy);
    if (width <= 0 || height <= 0) {
        return;
    }
    stencil = UsableStencil(stencil, right, bottom);
    for (int32_t j = 0; j < height; ++j) {
        const uint16_t* coverage = Row(cy + j) + cx;
        cRGBAPixel* to = target.Row(y + j) + x;
        const uint8_t* s = stencil != nullptr ? stencil->Row(y + j) + x : nullptr;
        for (int32_t i = 0; i < width; ++i) {
            const int32_t v = coverage[i];
            if (v == 0) {
                continue;
            }
            int32_t a = v >> 8;
            if (table != nullptr) {
                a = table[a];
            }
            int32_t w = (opacity * a) >> 8;
            if (s != nullptr) {
                w = Scale255(w, s[i]);
            }
            w = std::clamp(w, 0, 255);
            if (w == 255) {
                to[i] = colour;
            } else if (w != 0) {
                to[i] = TowardPixel(to[i], colour, w);
            }
        }
    }
}
