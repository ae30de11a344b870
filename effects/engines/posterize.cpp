#include "effects/engines/posterize.h"

#include <cstring>
#include <immintrin.h>

#include "effects/engines/engine.h"
#include "effects/engines/internal/engine_pixels.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace nRender8 {

namespace {

// The level of a byte c worked out instead of looked up, sixteen bytes in 16-bit lanes at a time: the level index
// k = ceil(c x levels / 255) - 1 (at least 0), the ceiling as (c x levels + 254) / 255 by a multiply-high; then the
// level k x 255 / d with d = levels - 1, taken as k + k x (255 - d) / d (the smaller products leave room for a 16-bit
// reciprocal), the division by a multiply-high with a reciprocal and a shift (none for 2 levels, where d is 1). Used
// only when it gives the table's byte for all 256 values, which is checked before each image.
struct cPosterizeSteps {
    uint16_t levels = 0;
    uint16_t excess = 0;     // 255 - (levels - 1)
    uint16_t reciprocal = 0; // 0: no division
    int32_t shift = 0;
    bool usable = false;
};

uint32_t PosterizeStepLevel(const cPosterizeSteps& steps, uint32_t c) {
    const uint32_t q = (((c * steps.levels + 254) * 32897u) >> 16) >> 7;
    const uint32_t k = q > 0 ? q - 1 : 0;
    const uint32_t z = (k * steps.excess) & 0xFFFF;
    return (k + (steps.reciprocal == 0 ? z : ((z * steps.reciprocal) >> 16) >> steps.shift)) & 0xFFFF;
}

cPosterizeSteps PosterizeStepsFor(int32_t levels, const uint8_t* table) {
    cPosterizeSteps steps;
    if (levels < 2 || levels > 255)
        return steps;
    steps.levels = uint16_t(levels);
    const uint32_t divisor = uint32_t(levels - 1);
    steps.excess = uint16_t(255 - divisor);
    if (divisor > 1) {
        // The smallest shift whose rounded-up reciprocal divides every k x excess exactly.
        for (int32_t shift = 0; shift < 16 && steps.reciprocal == 0; ++shift) {
            const uint32_t reciprocal = ((1u << (16 + shift)) + divisor - 1) / divisor;
            if (reciprocal > 0xFFFF)
                continue;
            bool exact = true;
            for (uint32_t k = 0; k <= divisor && exact; ++k)
                exact = ((((k * steps.excess) * reciprocal) >> 16) >> shift) == k * steps.excess / divisor;
            if (exact) {
                steps.reciprocal = uint16_t(reciprocal);
                steps.shift = shift;
            }
        }
        if (steps.reciprocal == 0)
            return steps;
    }
    for (uint32_t c = 0; c < 256; ++c)
        if (PosterizeStepLevel(steps, c) != table[c])
            return steps;
    steps.usable = true;
    return steps;
}

// A pixel that is not opaque: alpha 0 gives 0, else the straight colour through the table, premultiplied back. A
// colour byte above its alpha (an image that is not premultiplied) reads as full.
inline cRGBAPixel PosterizeTranslucent(cRGBAPixel p, const uint8_t* table) {
    if (p.a == 0)
        return cRGBAPixel{};
    const uint32_t alpha = p.a;
    auto level = [&](uint8_t c) {
        const uint32_t straight = c * 255u / alpha;
        return uint8_t(ScaleRounded255(table[straight > 255 ? 255 : straight], alpha));
    };
    return cRGBAPixel{level(p.b), level(p.g), level(p.r), p.a};
}

bool PosterizeHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) inline __m256i PosterizeWords(__m256i c, __m256i levels, __m256i excess,
                                                              __m256i reciprocal, __m128i shift, bool divide) {
    const __m256i q =
        _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(c, levels), _mm256_set1_epi16(254)),
                                             _mm256_set1_epi16(int16_t(32897))),
                          7);
    const __m256i k = _mm256_subs_epu16(q, _mm256_set1_epi16(1));
    const __m256i z = _mm256_mullo_epi16(k, excess);
    return _mm256_add_epi16(k, divide ? _mm256_srl_epi16(_mm256_mulhi_epu16(z, reciprocal), shift) : z);
}

// One row, eight pixels at a time: the colour bytes of all eight are worked out, the alpha bytes kept; pixels that are
// not opaque are then redone one by one. The rest of the row goes pixel by pixel.
__attribute__((target("avx2"))) void PosterizeRowAvx2(const cRGBAPixel* in, cRGBAPixel* out, int32_t width,
                                                      const cPosterizeSteps& steps, const uint8_t* table) {
    const __m256i levels = _mm256_set1_epi16(int16_t(steps.levels));
    const __m256i excess = _mm256_set1_epi16(int16_t(steps.excess));
    const __m256i reciprocal = _mm256_set1_epi16(int16_t(steps.reciprocal));
    const __m128i shift = _mm_cvtsi32_si128(steps.shift);
    const bool divide = steps.reciprocal != 0;
    const __m256i alphaMask = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i lo = PosterizeWords(_mm256_unpacklo_epi8(v, zero), levels, excess, reciprocal, shift, divide);
        const __m256i hi = PosterizeWords(_mm256_unpackhi_epi8(v, zero), levels, excess, reciprocal, shift, divide);
        const __m256i colour = _mm256_andnot_si256(alphaMask, _mm256_packus_epi16(lo, hi));
        const __m256i alpha = _mm256_and_si256(v, alphaMask);
        const int32_t opaque = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(alpha, alphaMask)));
        if (opaque == 0xFF) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(colour, alpha));
            continue;
        }
        // Read the eight before writing any: the source and the destination may be the same row.
        cRGBAPixel pixels[8];
        std::memcpy(pixels, in + x, sizeof pixels);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(colour, alpha));
        for (int32_t n = 0; n < 8; ++n)
            if ((opaque & (1 << n)) == 0)
                out[x + n] = PosterizeTranslucent(pixels[n], table);
    }
    for (; x < width; ++x) {
        const cRGBAPixel p = in[x];
        out[x] = p.a == 255 ? cRGBAPixel{table[p.b], table[p.g], table[p.r], 255} : PosterizeTranslucent(p, table);
    }
}

} // namespace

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
    // The worked-out levels where they equal the table (every level count the filter offers); the processor switch
    // off keeps the table form (both give the same bytes).
    const cPosterizeSteps steps = PosterizeStepsFor(levels < 2 ? 2 : levels, table);
    if (steps.usable && nOS::UseSSE() && PosterizeHasAvx2()) {
        for (int32_t y = 0; y < source->Height(); ++y)
            if (RowInField(y, field))
                PosterizeRowAvx2(source->Row(y), destination->Row(y), width, steps, table);
        return;
    }
    // Opaque pixels, the common case, go through three tables of the level already in its byte's place.
    uint32_t blue[256];
    uint32_t green[256];
    uint32_t red[256];
    for (int32_t i = 0; i < 256; ++i) {
        blue[i] = table[i];
        green[i] = uint32_t(table[i]) << 8;
        red[i] = uint32_t(table[i]) << 16;
    }
    for (int32_t y = 0; y < source->Height(); ++y) {
        if (!RowInField(y, field))
            continue;
        const cRGBAPixel* in = source->Row(y);
        cRGBAPixel* out = destination->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t word;
            std::memcpy(&word, in + x, 4);
            if (word >> 24 == 255) {
                word = 0xFF000000u | red[(word >> 16) & 0xFF] | green[(word >> 8) & 0xFF] | blue[word & 0xFF];
                std::memcpy(out + x, &word, 4);
            } else {
                out[x] = PosterizeTranslucent(in[x], table);
            }
        }
    }
}

} // namespace nRender8
