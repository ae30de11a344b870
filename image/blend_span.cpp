/*
 * Blends a span of source pixels into a destination span in place, one kernel per blend mode, with
 * an opacity from 0 to full strength at 255 and above. The public kernels pick a plain loop or a
 * vector twin on each call, by the processor switch and the AVX2 test. The direct modes work on
 * the stored bytes, while the separable ones take the alpha out of both colours, apply a
 * per-channel function and scale the result back to the destination's alpha. The row functions at
 * the end scan the source first and hand a kernel only the stretches that hold paint.
 */
#include "image/blend_span.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "foundation/byte_helpers.h"
#include "foundation/system_info.h"
#include "image/blend_span_avx2.h"
#include "image/internal/blend_arithmetic.h"

using nBlendArithmetic::Blend255;
using nBlendArithmetic::Bytes;
using nBlendArithmetic::ClampByte;
using nBlendArithmetic::Mul255;
using nBlendArithmetic::StraightColour;
using nBlendArithmetic::Word;

namespace {

// Weight of a source pixel: its alpha at full strength, scaled by the opacity below it.
inline int32_t Weight(int32_t sourceAlpha, int32_t opacity) {
    // The shift divides by 256, so full strength has to bypass it: 255 * 255 >> 8 would give 254.
    // At opacity 128 an alpha of 255 weighs 127.
    return opacity >= 255 ? sourceAlpha : (opacity * sourceAlpha) >> 8;
}

// Calls op(s, d) for every pixel pair where neither the skip test on the source nor on the destination hits.
template <bool SkipZeroSource, bool SkipZeroDestination, class tOp>
inline void ForEachPixel(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, tOp op) {
    // The skip tests look at the whole word, not at alpha, so a pixel with colour but zero alpha
    // still reaches op. Modes that can paint on an empty destination must leave the destination
    // test off.
    for (int32_t i = 0; i < count; ++i) {
        if (SkipZeroSource && Word(source + i) == 0)
            continue;
        if (SkipZeroDestination && Word(destination + i) == 0)
            continue;
        op(Bytes(source + i), Bytes(destination + i));
    }
}

// ---- direct modes, plain paths ----

void ColorPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    // Source over destination. The opacity scales all four source bytes first, and the later tests
    // use the scaled pixel, so one that fades to zero is skipped.
    if (opacity <= 0)
        return;
    bool full = opacity >= 255;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* s0 = Bytes(source + i);
        uint8_t* d = Bytes(destination + i);
        uint8_t s[4];
        for (int32_t c = 0; c < 4; ++c)
            s[c] = full ? s0[c] : uint8_t(Mul255(s0[c], opacity));
        uint32_t sw;
        std::memcpy(&sw, s, 4);
        if (sw == 0)
            continue;
        // Both cases give what the formula below would give, since either the destination's share
        // or the destination itself is 0. The sum below stays within a byte as long as no source
        // colour exceeds its alpha.
        if (s[3] == 255 || Word(destination + i) == 0) {
            std::memcpy(d, s, 4);
            continue;
        }
        for (int32_t c = 0; c < 4; ++c)
            d[c] = uint8_t(s[c] + Mul255(d[c], 255 - s[3]));
    }
}

// Destination over source: the source only fills what the destination's alpha leaves uncovered. An
// opaque destination pixel is therefore never changed, and one with zero alpha is replaced whole
// at full opacity.
void BehindPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    if (opacity >= 255) {
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* s = Bytes(source + i);
            uint8_t* d = Bytes(destination + i);
            if (d[3] == 255)
                continue;
            if (d[3] == 0) {
                std::memcpy(d, s, 4);
                continue;
            }
            int32_t uncovered = 255 - d[3];
            for (int32_t c = 0; c < 4; ++c)
                d[c] = uint8_t(d[c] + Mul255(s[c], uncovered));
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* s = Bytes(source + i);
        uint8_t* d = Bytes(destination + i);
        if (d[3] == 255)
            continue;
        // The uncovered part and the opacity are joined into one factor. With alpha 55 and opacity
        // 128 it is about 200 * 128 / 255 = 100, and a source byte of 200 then adds 200 * 100 >> 8
        // = 78.
        int32_t f = Mul255(255 - d[3], opacity);
        for (int32_t c = 0; c < 4; ++c)
            d[c] = uint8_t(d[c] + ((s[c] * f) >> 8));
    }
}

// Only the source's alpha matters here; its colour is ignored. All four destination bytes shrink
// by the same factor, which keeps the colours in proportion to the alpha.
void ErasePlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    if (opacity >= 255) {
        ForEachPixel<true, true>(source, destination, count, [](const uint8_t* s, uint8_t* d) {
            for (int32_t c = 0; c < 4; ++c)
                d[c] = uint8_t(Mul255(d[c], 255 - s[3]));
        });
        return;
    }
    ForEachPixel<true, true>(source, destination, count, [opacity](const uint8_t* s, uint8_t* d) {
        // The factor counts from 256 to match the shift below: a product of 0 gives 256 and leaves
        // the byte unchanged, and a product of 128 turns 200 into 200 * 128 >> 8 = 100.
        int32_t f = 256 - Mul255(opacity, s[3]);
        for (int32_t c = 0; c < 4; ++c)
            d[c] = uint8_t((d[c] * f) >> 8);
    });
}

// Takes the same amount, the weighted source alpha, off each colour byte and stops at 0. The
// destination's alpha stays, so the pixel gets darker but not more transparent.
void ShadePlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    ForEachPixel<true, true>(source, destination, count, [opacity](const uint8_t* s, uint8_t* d) {
        int32_t amount = Weight(s[3], opacity);
        for (int32_t c = 0; c < 3; ++c)
            d[c] = uint8_t(std::max(0, d[c] - amount));
    });
}

// Raises alpha along with the colours, so an empty destination pixel becomes painted: a source
// alpha of 100 at full opacity turns four zeros into four 100s. That is why empty destinations are
// not skipped.
void LightPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    ForEachPixel<true, false>(source, destination, count, [opacity](const uint8_t* s, uint8_t* d) {
        int32_t amount = Weight(s[3], opacity);
        for (int32_t c = 0; c < 4; ++c)
            d[c] = uint8_t(std::min(255, d[c] + amount));
    });
}

// Unlike the mode above, each channel adds its own weighted source byte, alpha included, and
// saturates at 255.
void AddPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    ForEachPixel<true, false>(source, destination, count, [opacity](const uint8_t* s, uint8_t* d) {
        for (int32_t c = 0; c < 4; ++c)
            d[c] = uint8_t(std::min(255, d[c] + Weight(s[c], opacity)));
    });
}

// Subtracts how far each source colour falls short of its alpha, so white takes nothing away. For
// an opaque source with a colour byte of 55, full opacity subtracts 200.
void SubPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    ForEachPixel<true, true>(source, destination, count, [opacity](const uint8_t* s, uint8_t* d) {
        for (int32_t c = 0; c < 3; ++c)
            d[c] = uint8_t(std::max(0, d[c] - Weight(s[3] - s[c], opacity)));
    });
}

// Multiplies the destination by the source colour with its alpha taken out, then moves towards
// that product by the weighted alpha. Using the stored colour instead would count the source's
// alpha twice.
void MultiplyPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    ForEachPixel<true, true>(source, destination, count, [opacity](const uint8_t* s, uint8_t* d) {
        int32_t u[4];
        StraightColour(s, u);
        int32_t k = Weight(s[3], opacity);
        for (int32_t c = 0; c < 3; ++c)
            d[c] = uint8_t(Blend255(d[c], Mul255(u[c], d[c]), k));
    });
}

void ScreenPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    ForEachPixel<true, true>(source, destination, count, [opacity](const uint8_t* s, uint8_t* d) {
        int32_t a = Weight(s[3], opacity);
        // The room left is measured up to the destination's alpha, not up to 255, so a colour that
        // starts within its alpha is not pushed past it. The opacity enters through both weights,
        // so the effect falls off faster than the opacity does.
        for (int32_t c = 0; c < 3; ++c)
            d[c] = uint8_t(d[c] + Mul255(Mul255(d[3] - d[c], Weight(s[c], opacity)), a));
    });
}

// Mixes the destination with its difference from the stored source colour, taking 0 where the
// source is larger. With an opaque source at full opacity, 200 against 50 gives 150, and 200
// against 220 gives 0.
void Sub2Plain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    ForEachPixel<true, true>(source, destination, count, [opacity](const uint8_t* s, uint8_t* d) {
        int32_t k = Weight(s[3], opacity);
        for (int32_t c = 0; c < 3; ++c)
            d[c] = uint8_t(Mul255(d[c], 255 - k) + (d[c] >= s[c] ? Mul255(k, d[c] - s[c]) : 0));
    });
}

// Moves all four bytes towards the source. No pixel is skipped, because an empty source pixel must
// fade the destination as well.
void CopyPlain(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* s = Bytes(source + i);
        uint8_t* d = Bytes(destination + i);
        // The difference may be negative, and the shift then rounds down: from 200 towards 100 at
        // opacity 128 the step is -12800 >> 8 = -50, giving 150.
        for (int32_t c = 0; c < 4; ++c)
            d[c] = uint8_t(d[c] + ((opacity * (s[c] - d[c])) >> 8));
    }
}

// ---- separable modes ----

template <class tF>
void Separable(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity, tF f) {
    // The function f gets the source channel first and the destination channel second, both with
    // alpha taken out. The destination's alpha is never written, so these modes recolour existing
    // paint and add no coverage.
    ForEachPixel<true, true>(source, destination, count, [opacity, f](const uint8_t* s, uint8_t* d) {
        int32_t u[4], v[4];
        StraightColour(s, u);
        StraightColour(d, v);
        int32_t k = Weight(s[3], opacity);
        int32_t a = d[3];
        for (int32_t c = 0; c < 3; ++c) {
            int32_t target = f(u[c], v[c]);
            // A pixel can get here with zero alpha, because the skip test only drops words that
            // are entirely 0. Its target is then 0, and an opaque pixel needs no scaling.
            if (a == 0)
                target = 0;
            else if (a != 255)
                target = Mul255(target, a);
            d[c] = uint8_t(Blend255(d[c], target, k));
        }
    });
}

int32_t Difference(int32_t u, int32_t v) {
    return std::abs(v - u);
}
// Adding 1 avoids dividing by zero and makes 255 neutral: v * 256 / 256 is v. A source of 127
// doubles the destination, up to 255.
int32_t Divide(int32_t u, int32_t v) {
    return std::min(255, (v * 256) / (u + 1));
}
int32_t Overlay(int32_t u, int32_t v) {
    // Adding 128 and folding the high byte back in divides by 255 with rounding. With u = 0 and v
    // = 128, t is 16512 and the result is 64.
    int32_t t = v * (v + 2 * Mul255(u, 255 - v)) + 128;
    return (t + (t >> 8)) >> 8;
}
// The divisor is at least 1 for a byte value of u. A source of 0 leaves v alone, and 128 turns 100
// into 25600 / 128 = 200.
int32_t Light2(int32_t u, int32_t v) {
    return std::min(255, (v * 256) / (256 - u));
}
int32_t Shade2(int32_t u, int32_t v) {
    // Works on the distance from white, which is zero or negative, so white stays white. For u =
    // 127 and v = 200 it is -55 * 256 / 128 = -110, giving 145; anything below -255 ends at black.
    int32_t r = ((v - 255) * 256) / (u + 1);
    return r < -255 ? 0 : r + 255;
}
// The source picks the branch: up to 128 it darkens, above that it lightens. At 128 the first
// branch returns v unchanged, and at 255 the second returns 255 for every v.
int32_t HardLight(int32_t u, int32_t v) {
    if (u <= 128)
        return std::min(255, (2 * u * v) >> 8);
    return 255 - (((255 - v) * (511 - 2 * u)) >> 8);
}
int32_t SoftLight(int32_t u, int32_t v) {
    // c is the screen of the two values. The result weighs it against their product by v itself,
    // so there is no branch, and black and white destinations stay as they are.
    int32_t c = 255 - Mul255(255 - u, 255 - v);
    return Mul255(c, v) + Mul255(Mul255(u, v), 255 - v);
}
// Equal values give the middle value 128. GrainMerge undoes this where neither clamps: 150 with
// source 100 gives 178, and merging 178 with 100 gives 150 again.
int32_t GrainExtract(int32_t u, int32_t v) {
    return ClampByte(v - u + 128);
}
int32_t GrainMerge(int32_t u, int32_t v) {
    return ClampByte(v + u - 128);
}
int32_t Darken(int32_t u, int32_t v) {
    return std::min(u, v);
}
int32_t Lighten(int32_t u, int32_t v) {
    return std::max(u, v);
}
// Here the destination picks the branch, where HardLight lets the source do it. With u = 100, a v
// of 64 gives 50 by the multiplying half, and a v of 128 gives 101 by the screening half.
int32_t Overlay2(int32_t u, int32_t v) {
    if (v < 128) {
        int32_t t = 2 * u * v + 128;
        return (t + (t >> 8)) >> 8;
    }
    int32_t t = 2 * (255 - u) * (255 - v) + 128;
    return 255 - ((t + (t >> 8)) >> 8);
}

} // namespace

// ---- kernels: plain path or vector twin by the processor switch ----

#define CORVANA_TWIN_KERNELS(name)                                                                                     \
    void BlendSpan##name(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {          \
        if (count <= 0)                                                                                                \
            return;                                                                                                    \
        opacity = opacity >= 255 ? 256 : std::max(opacity, 0);                                                         \
        if (nOS::UseSSE())                                                                                             \
            nBlendVector::name(source, destination, count, opacity);                                                   \
        else                                                                                                           \
            name##Plain(source, destination, count, opacity);                                                          \
    }                                                                                                                  \
    void BlendSpan##name##Full(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {                     \
        BlendSpan##name(source, destination, count, 256);                                                              \
    }

// The same, taking the eight-pixel twin where the processor has AVX2.
#define CORVANA_TWIN_KERNELS_AVX2(name)                                                                                \
    void BlendSpan##name(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {          \
        if (count <= 0)                                                                                                \
            return;                                                                                                    \
        opacity = opacity >= 255 ? 256 : std::max(opacity, 0);                                                         \
        if (!nOS::UseSSE())                                                                                            \
            name##Plain(source, destination, count, opacity);                                                          \
        else if (HasBlendSpanAvx2())                                                                                   \
            nBlendVectorAvx2::name(source, destination, count, opacity);                                               \
        else                                                                                                           \
            nBlendVector::name(source, destination, count, opacity);                                                   \
    }                                                                                                                  \
    void BlendSpan##name##Full(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {                     \
        BlendSpan##name(source, destination, count, 256);                                                              \
    }

// Each line defines a kernel and its Full form. The name must match a Plain function above and a
// vector twin, plus an AVX2 twin for the AVX2 macro. Opacity is normalised before the choice,
// negative to 0 and 255 or more to 256, so the paths never see 255 itself. An empty or negative
// count returns early.
CORVANA_TWIN_KERNELS_AVX2(Color)
CORVANA_TWIN_KERNELS(Behind)
CORVANA_TWIN_KERNELS(Erase)
CORVANA_TWIN_KERNELS(Shade)
CORVANA_TWIN_KERNELS(Light)
CORVANA_TWIN_KERNELS_AVX2(Add)
CORVANA_TWIN_KERNELS(Sub)
CORVANA_TWIN_KERNELS(Multiply)
CORVANA_TWIN_KERNELS(Screen)
CORVANA_TWIN_KERNELS(Sub2)

#define CORVANA_SEPARABLE_KERNELS(name)                                                                                \
    void BlendSpan##name(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {          \
        Separable(source, destination, count, std::max(opacity, 0), name);                                             \
    }                                                                                                                  \
    void BlendSpan##name##Full(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {                     \
        Separable(source, destination, count, 256, name);                                                              \
    }

// Darken, Lighten and Difference also have an AVX2 form with the plain bytes, taken while the processor switch is on.
#define CORVANA_SEPARABLE_KERNELS_AVX2(name)                                                                           \
    void BlendSpan##name(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {          \
        if (count > 0 && nOS::UseSSE() && HasBlendSpanAvx2())                                                          \
            nBlendVectorAvx2::name(source, destination, count, opacity);                                               \
        else                                                                                                           \
            Separable(source, destination, count, std::max(opacity, 0), name);                                         \
    }                                                                                                                  \
    void BlendSpan##name##Full(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {                     \
        BlendSpan##name(source, destination, count, 256);                                                              \
    }

CORVANA_SEPARABLE_KERNELS_AVX2(Difference)
CORVANA_SEPARABLE_KERNELS(Divide)
CORVANA_SEPARABLE_KERNELS(Overlay)
CORVANA_SEPARABLE_KERNELS(Light2)
CORVANA_SEPARABLE_KERNELS(Shade2)
CORVANA_SEPARABLE_KERNELS(HardLight)
CORVANA_SEPARABLE_KERNELS(SoftLight)
CORVANA_SEPARABLE_KERNELS(GrainExtract)
CORVANA_SEPARABLE_KERNELS(GrainMerge)
CORVANA_SEPARABLE_KERNELS_AVX2(Darken)
CORVANA_SEPARABLE_KERNELS_AVX2(Lighten)
CORVANA_SEPARABLE_KERNELS(Overlay2)

void BlendSpanReplace(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    opacity = std::max(opacity, 0);
    bool full = opacity >= 255;
    // Gives existing paint the source's colour while keeping the destination's own alpha. Below
    // full opacity the source's alpha enters the weight twice, so faint source pixels lose
    // influence faster.
    ForEachPixel<true, true>(source, destination, count, [full, opacity](const uint8_t* s, uint8_t* d) {
        // A source word can be non-zero with zero alpha; this return keeps the division below from
        // dividing by 0.
        if (s[3] == 0)
            return;
        int32_t w = full ? s[3] : Mul255(s[3], (opacity * s[3]) >> 8);
        if (w == 0)
            return;
        for (int32_t c = 0; c < 3; ++c) {
            // Rescales the source colour from the source's alpha to the destination's. A colour of
            // 100 at alpha 200, moved to alpha 128, gives 100 * 128 * 256 / 200 >> 8 = 64. The
            // largest product, 255 * 255 * 256, fits in 32 bits.
            int32_t target = ((s[c] * d[3] * 256) / s[3]) >> 8;
            d[c] = uint8_t(Blend255(d[c], target, w));
        }
    });
}

void BlendSpanReplaceFull(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    BlendSpanReplace(source, destination, count, 256);
}

void BlendSpanCopy(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    if (count <= 0 || opacity <= 0)
        return;
    // Full strength has to be an exact copy, which the shift in the plain path cannot give: at
    // 255, going from 0 to 255 would stop at 254.
    if (opacity >= 255) {
        BlendSpanCopyFull(source, destination, count);
        return;
    }
    if (nOS::UseSSE())
        nBlendVector::Copy(source, destination, count, opacity);
    else
        CopyPlain(source, destination, count, opacity);
}

void BlendSpanCopyFull(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    // The count is widened before the multiplication, so the byte size cannot overflow 32 bits.
    CopyBytes(destination, source, int64_t(count) * 4);
}

// Source inside destination: scales by the opacity at every value and clears wherever the source is 0.
void BlendSpanInside(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    // Outside 0-256 the factor would leave the byte range; clamp it.
    opacity = std::clamp(opacity, 0, 256);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* d = Bytes(destination + i);
        if (Word(source + i) == 0) {
            std::memset(d, 0, 4);
            continue;
        }
        // Merely a shortcut, as the factor would be 0 and the pixel would stay empty.
        if (Word(destination + i) == 0)
            continue;
        const uint8_t* s = Bytes(source + i);
        // Of the destination only the alpha is used; its colour is replaced by the scaled source.
        // At opacity 256 the factor is exactly that alpha, and at opacity 128 an alpha of 200
        // gives 100.
        int32_t f = (opacity * d[3]) >> 8;
        for (int32_t c = 0; c < 4; ++c)
            d[c] = uint8_t(Mul255(s[c], f));
    }
}

void BlendSpanInsideFull(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count) {
    BlendSpanInside(source, destination, count, 256);
}

namespace {

// The plain chunk bits: a word at a time.
uint64_t PaintedChunksPlain(const cRGBAPixel* source, int32_t count) {
    // Bit n stands for pixels 16n to 16n + 15, so the count must not exceed 1024 for the bits to
    // fit. A painted pixel at 20 sets bit 1 and moves i to 31, and the loop goes on at 32.
    uint64_t bits = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (Word(source + i) != 0) {
            bits |= uint64_t(1) << (i / 16);
            i = (i / 16) * 16 + 15; // on to the next chunk
        }
    }
    return bits;
}

// The plain emptiness test: a word at a time, stopping at the first painted one.
bool RowsEmptyPlain(const cRGBAPixel* source, int64_t stride, int32_t count, int32_t rows) {
    // The stride counts pixels, and its 64-bit type keeps the row offset from overflowing. With no
    // rows or no pixels the answer is true.
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t i = 0; i < count; ++i) {
            if (Word(source + row * stride + i) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// The kernel must leave the destination alone where the source word is 0, since chunks without
// paint are never passed to it. Copy and Inside kernels do not qualify, because they clear there.
// A painted chunk is passed whole, so the kernel still meets empty pixels inside it.
void BlendRowsPaintedRuns(tBlendSpanKernel kernel, const cRGBAPixel* source, int64_t sourceStride,
                          cRGBAPixel* destination, int64_t destinationStride, int32_t count, int32_t rows,
                          int32_t opacity) {
    constexpr int32_t kChunk = 16;
    constexpr int32_t kPiece = 64 * kChunk; // the pixels one word of chunk bits covers
    // Spans of at most this many pixels (a few tiles of a region update) are first tested over a group of rows in
    // one tight pass, and a group with no painted word is passed over without a scan per row. Wider spans are not:
    // their rows are scanned in the order memory holds them, which the prefetchers follow, where a test down a
    // narrow column of rows would break that order and read the painted ones twice.
    constexpr int32_t kNarrow = 256;
    constexpr int32_t kGroupRows = 64;
    // The scans are chosen once for all the rows.
    const bool vector = nOS::UseSSE();
    // AVX2 counts only while the processor switch is on, so turning the switch off selects the
    // plain scans as well.
    const bool avx2 = vector && HasBlendSpanAvx2();
    uint64_t (*const scan)(const cRGBAPixel*, int32_t) = avx2     ? nBlendVectorAvx2::PaintedChunks
                                                         : vector ? nBlendVector::PaintedChunks
                                                                  : PaintedChunksPlain;
    bool (*const empty)(const cRGBAPixel*, int64_t, int32_t, int32_t) = avx2     ? nBlendVectorAvx2::RowsEmpty
                                                                        : vector ? nBlendVector::RowsEmpty
                                                                                 : RowsEmptyPlain;
    for (int32_t top = 0; top < rows; top += kGroupRows) {
        const int32_t groupRows = std::min(kGroupRows, rows - top);
        if (count <= kNarrow && empty(source + top * sourceStride, sourceStride, count, groupRows))
            continue;
        for (int32_t row = top; row < top + groupRows; ++row) {
            const cRGBAPixel* sourceRow = source + row * sourceStride;
            cRGBAPixel* destinationRow = destination + row * destinationStride;
            // A row is cut into pieces that fit one word of bits: 2500 pixels are scanned as 1024,
            // 1024 and 452.
            for (int32_t start = 0; start < count; start += kPiece) {
                const int32_t length = std::min(kPiece, count - start);
                const cRGBAPixel* s = sourceRow + start;
                uint64_t bits = scan(s, length);
                // Each run of set bits is one call over its chunks.
                while (bits != 0) {
                    // For bits 1110 in binary, first is 1 and chunks is 3, so the call covers
                    // pixels 16 to 63. The last chunk may be partial, and the minimum with length
                    // keeps the call inside the row.
                    const int32_t first = std::countr_zero(bits);
                    const int32_t chunks = std::countr_one(bits >> first);
                    const int32_t from = first * kChunk;
                    const int32_t to = std::min(length, (first + chunks) * kChunk);
                    kernel(s + from, destinationRow + start + from, to - from, opacity);
                    // Clears the run just handled. A run that reaches bit 63 is treated apart,
                    // because shifting a 64-bit value by 64 is undefined.
                    bits = chunks + first >= 64 ? 0 : bits & ~((uint64_t(1) << (first + chunks)) - 1);
                }
            }
        }
    }
}

// Each destination row ends up as the source blended over a solid fill of word; its old content is
// lost. The source must not overlap the destination, as the fill could overwrite source pixels
// before they are read.
void BlendRowsColorOverWord(const cRGBAPixel* source, int64_t sourceStride, cRGBAPixel* destination,
                            int64_t destinationStride, int32_t count, int32_t rows, int32_t opacity, uint32_t word) {
    if (count <= 0)
        return;
    // The opacity as BlendSpanColor takes it: at or above 255 full strength, at or below 0 the fill alone.
    const int32_t strength = opacity >= 255 ? 256 : std::max(opacity, 0);
    // At strength 0 the fill is the whole result, so the combined pass is not taken and the branch
    // below does the work.
    const bool avx2 = strength > 0 && nOS::UseSSE() && HasBlendSpanAvx2();
    for (int32_t row = 0; row < rows; ++row) {
        const cRGBAPixel* sourceRow = source + row * sourceStride;
        cRGBAPixel* destinationRow = destination + row * destinationStride;
        if (avx2) {
            nBlendVectorAvx2::ColorOverWord(sourceRow, destinationRow, count, strength, word);
        } else {
            // The fill has to come first, because the blend reads it as its background and skips
            // stretches without source paint, where the bare fill must show.
            FillPixels32(destinationRow, count, &word);
            BlendSpanPaintedRuns(BlendSpanColor, sourceRow, destinationRow, count, opacity);
        }
    }
}

void BlendSpanPaintedRuns(tBlendSpanKernel kernel, const cRGBAPixel* source, cRGBAPixel* destination, int32_t count,
                          int32_t opacity) {
    // With a single row the row index stays 0, so the strides are never used and can be 0.
    BlendRowsPaintedRuns(kernel, source, 0, destination, 0, count, 1, opacity);
}

#undef CORVANA_TWIN_KERNELS
#undef CORVANA_TWIN_KERNELS_AVX2
#undef CORVANA_SEPARABLE_KERNELS
#undef CORVANA_SEPARABLE_KERNELS_AVX2
