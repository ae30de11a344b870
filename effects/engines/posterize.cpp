#include "effects/engines/posterize.h"

#include <cstring>

#include "effects/engines/engine.h"
#include "effects/engines/internal/engine_pixels.h"
#include "image/rgba_block.h"

namespace nRender8 {

void BuildPosterizeTable(int32_t levels, uint8_t* table) {
    if (levels < 2)
        levels = 2;
    const double inv = 1.0 / levels;
    int32_t thr = int32_t(inv * 255);
    int32_t k = 0;
    int32_t val = 0;
    for (int32_t i = 0; i < 256; ++i) {
        table[i] = uint8_t(val > 255 ? 255 : val);
        if (i >= thr) {
            ++k;
            thr = int32_t((k + 1) * 255 * inv);
            val = k * 255 / (levels - 1);
        }
    }
}

void Posterize(const cRGBABlock* source, cRGBABlock* destination, int32_t field, int32_t levels) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    uint8_t table[256];
    BuildPosterizeTable(levels, table);
    // Opaque pixels, the common case, go through three tables of the level already in its byte's place.
    uint32_t blue[256];
    uint32_t green[256];
    uint32_t red[256];
    for (int32_t i = 0; i < 256; ++i) {
        blue[i] = table[i];
        green[i] = uint32_t(table[i]) << 8;
        red[i] = uint32_t(table[i]) << 16;
    }
    const int32_t width = source->Width();
    for (int32_t y = 0; y < source->Height(); ++y) {
        if (!RowInField(y, field))
            continue;
        const cRGBAPixel* in = source->Row(y);
        cRGBAPixel* out = destination->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t word;
            std::memcpy(&word, in + x, 4);
            const uint32_t alpha = word >> 24;
            if (alpha == 255) {
                word = 0xFF000000u | red[(word >> 16) & 0xFF] | green[(word >> 8) & 0xFF] | blue[word & 0xFF];
                std::memcpy(out + x, &word, 4);
            } else if (alpha == 0) {
                out[x] = cRGBAPixel{};
            } else {
                // A colour byte above its alpha (an image that is not premultiplied) reads as full.
                const cRGBAPixel p = in[x];
                auto level = [&](uint8_t c) {
                    const uint32_t straight = c * 255u / alpha;
                    return uint8_t(ScaleRounded255(table[straight > 255 ? 255 : straight], alpha));
                };
                out[x] = cRGBAPixel{level(p.b), level(p.g), level(p.r), p.a};
            }
        }
    }
}

} // namespace nRender8
