/*
 * Splits a colour budget n into level counts for red, green and blue, then turns those counts into
 * per-channel lookup tables and a palette laid out in the same order. An index is the sum of three
 * table reads, one per channel, each taken at the channel value plus a dither offset. Both
 * conversions run through ToPalette, which builds its own tables through Build, straightens each
 * row and then maps it. BuildColorCube and FreeColorCube work on one shared set of tables instead,
 * which the conversions do not touch.
 */
#include "image/color_cube.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// The 16 x 16 ordered-dither thresholds (Bayer), with the corners nudged off 0 and 255.
constexpr uint8_t kThreshold[16][16] = {
    {1, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170},
    {192, 64, 224, 96, 200, 72, 232, 104, 194, 66, 226, 98, 202, 74, 234, 106},
    {48, 176, 16, 144, 56, 184, 24, 152, 50, 178, 18, 146, 58, 186, 26, 154},
    {240, 112, 208, 80, 248, 120, 216, 88, 242, 114, 210, 82, 250, 122, 218, 90},
    {12, 140, 44, 172, 4, 132, 36, 164, 14, 142, 46, 174, 6, 134, 38, 166},
    {204, 76, 236, 108, 196, 68, 228, 100, 206, 78, 238, 110, 198, 70, 230, 102},
    {60, 188, 28, 156, 52, 180, 20, 148, 62, 190, 30, 158, 54, 182, 22, 150},
    {252, 124, 220, 92, 244, 116, 212, 84, 254, 126, 222, 94, 246, 118, 214, 86},
    {3, 131, 35, 163, 11, 139, 43, 171, 1, 129, 33, 161, 9, 137, 41, 169},
    {195, 67, 227, 99, 203, 75, 235, 107, 193, 65, 225, 97, 201, 73, 233, 105},
    {51, 179, 19, 147, 59, 187, 27, 155, 49, 177, 17, 145, 57, 185, 25, 153},
    {243, 115, 211, 83, 251, 123, 219, 91, 241, 113, 209, 81, 249, 121, 217, 89},
    {15, 143, 47, 175, 7, 135, 39, 167, 13, 141, 45, 173, 5, 133, 37, 165},
    {207, 79, 239, 111, 199, 71, 231, 103, 205, 77, 237, 109, 197, 69, 229, 101},
    {63, 191, 31, 159, 55, 183, 23, 151, 61, 189, 29, 157, 53, 181, 21, 149},
    {254, 127, 223, 95, 247, 119, 215, 87, 253, 125, 221, 93, 254, 117, 213, 85},
};

struct cCubeLevels {
    int32_t red = 0, green = 0, blue = 0;
};

// Level counts for n colours; false when n is refused.
bool LevelsFor(int32_t n, cCubeLevels* levels) {
    if (n <= 7)
        return false;
    // Fixed splits for budgets the general path could serve less well. For 245 it would give 6 x 6
    // x 6 = 216 entries, while 7 x 7 x 5 uses all 245. For exact cubes such as 64, a
    // floating-point root landing just under 4 would truncate to 3.
    switch (n) {
    case 64:
        *levels = {4, 4, 4};
        return true;
    case 125:
        *levels = {5, 5, 5};
        return true;
    case 180:
        *levels = {6, 6, 5};
        return true;
    case 210:
        *levels = {6, 7, 5};
        return true;
    case 216:
        *levels = {6, 6, 6};
        return true;
    case 245:
        *levels = {7, 7, 5};
        return true;
    default:
        break;
    }
    cCubeLevels l;
    // Truncating at each stage keeps the product at or below n. For 255, blue is 6 (root 6.34),
    // red is 6 (root of 42) and green is 255 / 36 = 7, a cube of 252 entries.
    l.blue = int32_t(std::pow(double(n), 1.0 / 3.0));
    if (l.blue < 2)
        return false;
    l.red = int32_t(std::sqrt(double(n / l.blue)));
    if (l.red < 2)
        return false;
    l.green = n / (l.blue * l.red);
    if (l.green < 2)
        return false;
    *levels = l;
    return true;
}

// Level lookups (index = channel value + dither offset) and dither offsets (16 rows of `width`) per channel.
struct cCubeTables {
    std::vector<int32_t> level[3];
    std::vector<uint8_t> dither[3];
    int32_t width = 0;

    // Swapping with an empty vector gives the storage back, whereas clear() would keep the
    // capacity.
    void Free() {
        for (int c = 0; c < 3; ++c) {
            std::vector<int32_t>().swap(level[c]);
            std::vector<uint8_t>().swap(dither[c]);
        }
        width = 0;
    }
};

// Written by BuildColorCube and emptied by FreeColorCube. No lock guards it, so callers must keep
// those two from overlapping.
cCubeTables gTables;

// Fills the tables (channel 0 red, 1 green, 2 blue) and the palette; the entry count or 0.
int32_t Build(cCubeTables& tables, int32_t width, int32_t n, int32_t first, uint8_t* palette) {
    // The old tables go first, so even a refused request leaves them empty rather than stale.
    tables.Free();
    cCubeLevels l;
    if (!LevelsFor(n, &l) || width < 0 || first < 0)
        return 0;
    const int32_t count = l.red * l.green * l.blue;
    // The cube must fit the 256 palette entries from `first` on, or indices would not fit a byte.
    if (count > 256 - first)
        return 0;
    const int32_t levels[3] = {l.red, l.green, l.blue};
    // Blue varies fastest, then green, then red, matching the palette loop below. With 6 x 7 x 5
    // levels one red step is 35 entries and one green step is 5.
    const int32_t scale[3] = {l.blue * l.green, l.blue, 1};
    // The offset sits in one channel only, so the three-way sum adds `first` exactly once.
    const int32_t base[3] = {0, first, 0};
    try {
        for (int c = 0; c < 3; ++c) {
            const int32_t spacing = 256 / levels[c];
            const int64_t top = int64_t(levels[c]) * 65536;
            // Fixed-point level per table position, 16 fraction bits. With 4 levels, spacing is 64
            // and step is 262144 / 319 = 821, so the level rises at 80, 160 and 240. The last
            // position, 318, still gives level 3, which keeps the index inside the cube.
            const int64_t step = top / (spacing + 255);
            tables.level[c].resize(size_t(255 + spacing));
            for (int32_t i = 0; i < 255 + spacing; ++i)
                tables.level[c][size_t(i)] = base[c] + int32_t(std::min(i * step, top) >> 16) * scale[c];
            // Thresholds run from 1 to 254, so an offset is at most spacing - 1. Channel 255 plus
            // that offset is the last position of the level table, which is why the table has 255
            // + spacing elements.
            tables.dither[c].resize(size_t(16) * size_t(width));
            for (int32_t r = 0; r < 16; ++r)
                for (int32_t x = 0; x < width; ++x)
                    tables.dither[c][size_t(r) * size_t(width) + size_t(x)] =
                        uint8_t((spacing * kThreshold[r][x % 16]) >> 8);
        }
    } catch (const std::bad_alloc&) {
        tables.Free();
        return 0;
    }
    tables.width = width;
    // The palette is optional and is written only after all tables exist, so a failed build leaves
    // the caller's bytes alone.
    if (palette) {
        for (int32_t kR = 0; kR < l.red; ++kR) {
            for (int32_t kG = 0; kG < l.green; ++kG) {
                for (int32_t kB = 0; kB < l.blue; ++kB) {
                    uint8_t* entry = palette + 4 * (first + kB + l.blue * kG + l.blue * l.green * kR);
                    // The divisors here and below cannot be zero, because LevelsFor refuses any
                    // count below 2. Byte 0 is blue and byte 2 is red.
                    entry[0] = uint8_t(std::min(255, int32_t((255.0 / (l.blue - 1)) * kB)));
                    entry[1] = uint8_t(std::min(255, int32_t(kG * 255.0 / (l.green - 1))));
                    entry[2] = uint8_t(std::min(255, int32_t(kR * 255.0 / (l.red - 1))));
                    entry[3] = 255;
                }
            }
        }
    }
    return count;
}

std::unique_ptr<uint8_t[]> ToPalette(const cRGBABlock& image, int32_t n, std::unique_ptr<uint8_t[]>* outPalette,
                                     bool dithered) {
    // Cleared before the first check, so each early return leaves the caller without a palette.
    if (outPalette)
        outPalette->reset();
    if (!image.HasPixels() || image.Width() < 0 || image.Height() < 0)
        return nullptr;
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    // The trailing () zeroes the buffer, so entries past the cube stay 0 in all four bytes, alpha
    // included.
    std::unique_ptr<uint8_t[]> palette(new (std::nothrow) uint8_t[kColorCubePaletteBytes]());
    std::unique_ptr<cRGBAPixel[]> row(new (std::nothrow) cRGBAPixel[size_t(width)]);
    std::unique_ptr<uint8_t[]> result(new (std::nothrow) uint8_t[size_t(width) * size_t(height)]);
    if (!palette || !row || !result) {
        nBase::nUserInteraction::WarningDefault();
        return nullptr;
    }
    // Tables of our own per conversion, so conversions on several threads do not share them.
    cCubeTables tables;
    if (Build(tables, width, n, 0, palette.get()) == 0)
        return nullptr;
    const int32_t* red = tables.level[0].data();
    const int32_t* green = tables.level[1].data();
    const int32_t* blue = tables.level[2].data();
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* source = image.Row(y);
        // Straight colour; a channel above its alpha (not a valid premultiplied pixel) is held at 255.
        for (int32_t x = 0; x < width; ++x) {
            cRGBAPixel p = source[x];
            // Alpha 255 needs no division and alpha 0 permits none; both keep their bytes.
            // Example: 64 at alpha 128 becomes 64 * 255 / 128 = 127.
            if (p.a != 0 && p.a != 255) {
                p.r = uint8_t(std::min(255, p.r * 255 / p.a));
                p.g = uint8_t(std::min(255, p.g * 255 / p.a));
                p.b = uint8_t(std::min(255, p.b * 255 / p.a));
            }
            row[size_t(x)] = p;
        }
        // The dither pattern is anchored to the bottom edge: the last row always takes dither row
        // 1. As y < height, the difference is at least 1 and the remainder is never negative.
        const size_t r = size_t((height - y) % 16);
        const uint8_t* dR = tables.dither[0].data() + r * size_t(width);
        const uint8_t* dG = tables.dither[1].data() + r * size_t(width);
        const uint8_t* dB = tables.dither[2].data() + r * size_t(width);
        // Without dithering each pixel uses the first offset. Its threshold is 1 and spacing is at
        // most 128, so it comes to 0. An image of width 0 has no offsets, hence the empty check.
        const int32_t fixedR = tables.dither[0].empty() ? 0 : tables.dither[0][0];
        const int32_t fixedG = tables.dither[1].empty() ? 0 : tables.dither[1][0];
        const int32_t fixedB = tables.dither[2].empty() ? 0 : tables.dither[2][0];
        uint8_t* out = result.get() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel& p = row[size_t(x)];
            const int32_t oR = dithered ? dR[x] : fixedR;
            const int32_t oG = dithered ? dG[x] : fixedG;
            const int32_t oB = dithered ? dB[x] : fixedB;
            // The cube starts at entry 0 here and has at most 256 entries, so the sum fits a byte.
            // With n = 64 and no dither, (79, 80, 240) gives 0 + 4 + 3 = 7.
            out[x] = uint8_t(red[p.r + oR] + green[p.g + oG] + blue[p.b + oB]);
        }
    }
    // Ownership passes to the caller only on success; without outPalette the palette is dropped on
    // return.
    if (outPalette)
        *outPalette = std::move(palette);
    return result;
}

} // namespace

int32_t BuildColorCube(int32_t width, int32_t n, int32_t first, uint8_t* palette) {
    return Build(gTables, width, n, first, palette);
}

void FreeColorCube() {
    gTables.Free();
}

std::unique_ptr<uint8_t[]> ToPaletteDithered(const cRGBABlock& image, int32_t n,
                                             std::unique_ptr<uint8_t[]>* outPalette) {
    return ToPalette(image, n, outPalette, true);
}

std::unique_ptr<uint8_t[]> ToPaletteUndithered(const cRGBABlock& image, int32_t n,
                                               std::unique_ptr<uint8_t[]>* outPalette) {
    return ToPalette(image, n, outPalette, false);
}

std::unique_ptr<uint8_t[]> MakeColorCubePalette(int32_t n) {
    std::unique_ptr<uint8_t[]> palette(new (std::nothrow) uint8_t[kColorCubePaletteBytes]());
    if (!palette)
        return nullptr;
    cCubeTables tables;
    // The width sizes the dither rows only and has no effect on the palette, so any non-negative
    // value would do.
    if (Build(tables, 32, n, 0, palette.get()) == 0)
        return nullptr;
    return palette;
}
