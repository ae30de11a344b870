#include "effects/engines/posterize.h"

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
    const int32_t width = source->Width();
    for (int32_t y = 0; y < source->Height(); ++y) {
        if (!RowInField(y, field))
            continue;
        const cRGBAPixel* in = source->Row(y);
        cRGBAPixel* out = destination->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel p = in[x];
            if (p.a == 0) {
                out[x] = cRGBAPixel{};
            } else if (p.a == 255) {
                out[x] = cRGBAPixel{table[p.b], table[p.g], table[p.r], 255};
            } else {
                // A colour byte above its alpha (an image that is not premultiplied) reads as full.
                const uint32_t a = p.a;
                auto level = [&](uint8_t c) {
                    const uint32_t straight = c * 255u / a;
                    return uint8_t(ScaleRounded255(table[straight > 255 ? 255 : straight], a));
                };
                out[x] = cRGBAPixel{level(p.b), level(p.g), level(p.r), p.a};
            }
        }
    }
}

} // namespace nRender8
