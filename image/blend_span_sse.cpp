#include <emmintrin.h>

#include "image/internal/blend_arithmetic.h"

// SSE2 twins of the commonest paint modes: four pixels per step in 16-bit lanes. Each operation works on a register
// of up to four packed pixels; the lead-in pixels of a run go through the same operation one at a time, so the
// result does not depend on where the groups of four start.

namespace nBlendVector {

namespace {

struct cHalves {
    __m128i lo; // pixels 0 and 1, one 16-bit lane per byte
    __m128i hi; // pixels 2 and 3
};

inline cHalves Unpack(__m128i v) {
    __m128i zero = _mm_setzero_si128();
    return {_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
}

inline __m128i Pack(const cHalves& h) {
    return _mm_packus_epi16(h.lo, h.hi);
}

// x * y / 255 rounded, lane by lane, for values 0-255: (t + (t >> 8)) >> 8 with t = x * y + 128 equals
// (t * 257) >> 16.
inline __m128i Mul255Sse(__m128i x, __m128i y) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// The alpha lane of each pixel copied into its four lanes.
inline __m128i Alpha(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}

// (x * o) >> 8 lane by lane; o up to 256.
inline __m128i ScaleSse(__m128i x, __m128i o) {
    return _mm_srli_epi16(_mm_mullo_epi16(x, o), 8);
}

// Lanes of the colour bytes set, alpha lanes clear.
inline __m128i ColourMask() {
    return _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
}

// Colour lanes from result, alpha lanes from original.
inline __m128i KeepAlphaSse(__m128i result, __m128i original) {
    __m128i mask = ColourMask();
    return _mm_or_si128(_mm_and_si128(mask, result), _mm_andnot_si128(mask, original));
}

template <class tOp> inline __m128i Halves(__m128i s8, __m128i d8, tOp op) {
    cHalves s = Unpack(s8);
    cHalves d = Unpack(d8);
    return Pack({op(s.lo, d.lo), op(s.hi, d.hi)});
}

// Runs op over the run: the first count mod 4 pixels one at a time, then groups of four.
template <class tOp> void RunSse(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, tOp op) {
    int32_t lead = count & 3;
    for (int32_t i = 0; i < lead; ++i) {
        __m128i s = _mm_cvtsi32_si128(int32_t(nBlendArithmetic::Word(source + i)));
        __m128i d = _mm_cvtsi32_si128(int32_t(nBlendArithmetic::Word(destination + i)));
        uint32_t out = uint32_t(_mm_cvtsi128_si32(op(s, d)));
        std::memcpy(destination + i, &out, 4);
    }
    for (int32_t i = lead; i < count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), op(s, d));
    }
}

// Source weight in 16-bit lanes: x itself at full opacity, (x * o) >> 8 below it.
inline __m128i Weigh(__m128i x, int32_t opacity) {
    return opacity >= 256 ? x : ScaleSse(x, _mm_set1_epi16(int16_t(opacity)));
}

inline bool AllZeroSse(__m128i v) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
}

// Every alpha byte is 255.
inline bool AllOpaqueSse(__m128i v) {
    __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(v, colour), _mm_set1_epi8(-1))) == 0xFFFF;
}

// As Run, with a group of four source pixels that are all 0 left alone (every twin here leaves such a destination
// unchanged), and, where opaqueStores is set, a group of four opaque source pixels stored as it is.
template <class tOp>
void RunSkipping(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, bool opaqueStores, tOp op) {
    int32_t lead = count & 3;
    RunSse(source, destination, lead, op);
    for (int32_t i = lead; i < count; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        if (AllZeroSse(s))
            continue;
        __m128i* d = reinterpret_cast<__m128i*>(destination + i);
        _mm_storeu_si128(d, opaqueStores && AllOpaqueSse(s) ? s : op(s, _mm_loadu_si128(d)));
    }
}

} // namespace

void Color(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    if (opacity <= 0)
        return;
    // At full strength an opaque source pixel replaces the destination, which is what the formula gives.
    RunSkipping(source, destination, count, opacity >= 256, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            s = Weigh(s, opacity);
            __m128i uncovered = _mm_sub_epi16(_mm_set1_epi16(255), Alpha(s));
            return _mm_add_epi16(s, Mul255Sse(d, uncovered));
        });
    });
}

void Behind(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    RunSse(source, destination, count, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            __m128i uncovered = _mm_sub_epi16(_mm_set1_epi16(255), Alpha(d));
            if (opacity >= 256)
                return _mm_add_epi16(d, Mul255Sse(s, uncovered));
            __m128i f = Mul255Sse(uncovered, _mm_set1_epi16(int16_t(opacity)));
            return _mm_add_epi16(d, ScaleSse(s, f));
        });
    });
}

void Erase(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    RunSse(source, destination, count, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            if (opacity >= 256)
                return Mul255Sse(d, _mm_sub_epi16(_mm_set1_epi16(255), Alpha(s)));
            __m128i f = _mm_sub_epi16(_mm_set1_epi16(256), Mul255Sse(_mm_set1_epi16(int16_t(opacity)), Alpha(s)));
            return ScaleSse(d, f);
        });
    });
}

void Shade(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    RunSse(source, destination, count, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            __m128i amount = _mm_and_si128(Weigh(Alpha(s), opacity), ColourMask());
            return _mm_subs_epu16(d, amount);
        });
    });
}

void Light(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    RunSse(source, destination, count, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            return _mm_min_epi16(_mm_add_epi16(d, Weigh(Alpha(s), opacity)), _mm_set1_epi16(255));
        });
    });
}

void Add(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    // min(255, d + w) is the unsigned saturating byte add; the weighted source (s * o) >> 8 fits a byte.
    if (opacity >= 256) {
        RunSkipping(source, destination, count, false, [](__m128i s8, __m128i d8) { return _mm_adds_epu8(d8, s8); });
        return;
    }
    RunSkipping(source, destination, count, false, [opacity](__m128i s8, __m128i d8) {
        cHalves s = Unpack(s8);
        return _mm_adds_epu8(d8, Pack({Weigh(s.lo, opacity), Weigh(s.hi, opacity)}));
    });
}

void Sub(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    RunSse(source, destination, count, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            __m128i amount = _mm_and_si128(Weigh(_mm_subs_epu16(Alpha(s), s), opacity), ColourMask());
            return _mm_subs_epu16(d, amount);
        });
    });
}

namespace {

// Straight colour of the two pixels in 16-bit lanes: c x 255 / A truncated, 0 where A is 0. The quotient of two
// small integers in single precision truncates to the exact integer quotient: a non-integer quotient lies at
// least 1 / 255 from the next integer, far beyond the rounding error.
inline __m128i StraightColourLanes(__m128i pixels) {
    __m128i zero = _mm_setzero_si128();
    __m128i numerator = _mm_mullo_epi16(pixels, _mm_set1_epi16(255));
    auto pixel = [zero](__m128i n, __m128i p) {
        __m128i alpha = _mm_shuffle_epi32(p, 0xFF);
        __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(alpha)));
        return _mm_and_si128(q, _mm_cmpgt_epi32(alpha, zero));
    };
    __m128i first = pixel(_mm_unpacklo_epi16(numerator, zero), _mm_unpacklo_epi16(pixels, zero));
    __m128i second = pixel(_mm_unpackhi_epi16(numerator, zero), _mm_unpackhi_epi16(pixels, zero));
    return _mm_packs_epi32(first, second);
}

} // namespace

void Multiply(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    RunSse(source, destination, count, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            __m128i k = Weigh(Alpha(s), opacity);
            __m128i m = Mul255Sse(StraightColourLanes(s), d);
            __m128i mixed = _mm_add_epi16(Mul255Sse(m, k), Mul255Sse(d, _mm_sub_epi16(_mm_set1_epi16(255), k)));
            return KeepAlphaSse(_mm_min_epi16(mixed, _mm_set1_epi16(255)), d);
        });
    });
}

void Screen(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    RunSse(source, destination, count, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            __m128i room = _mm_subs_epu16(Alpha(d), d);
            __m128i added = Mul255Sse(Mul255Sse(room, Weigh(s, opacity)), Weigh(Alpha(s), opacity));
            return KeepAlphaSse(_mm_add_epi16(d, added), d);
        });
    });
}

void Sub2(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    RunSse(source, destination, count, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            __m128i k = Weigh(Alpha(s), opacity);
            __m128i kept = Mul255Sse(d, _mm_sub_epi16(_mm_set1_epi16(255), k));
            __m128i result = _mm_add_epi16(kept, Mul255Sse(k, _mm_subs_epu16(d, s)));
            return KeepAlphaSse(result, d);
        });
    });
}

void Copy(const cRGBAPixel* source, cRGBAPixel* destination, int32_t count, int32_t opacity) {
    // d + ((o * (s - d)) >> 8) equals (d * (256 - o) + s * o) >> 8, which stays within unsigned 16-bit lanes.
    RunSse(source, destination, count, [opacity](__m128i s8, __m128i d8) {
        return Halves(s8, d8, [opacity](__m128i s, __m128i d) {
            __m128i o = _mm_set1_epi16(int16_t(opacity));
            __m128i rest = _mm_set1_epi16(int16_t(256 - opacity));
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, rest), _mm_mullo_epi16(s, o)), 8);
        });
    });
}

uint64_t PaintedChunks(const cRGBAPixel* source, int32_t count) {
    uint64_t bits = 0;
    int32_t k = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; (k + 1) * 16 <= count; ++k) {
        const auto* p = reinterpret_cast<const __m128i*>(source + k * 16);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                         _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF)
            bits |= uint64_t(1) << k;
    }
    for (int32_t i = k * 16; i < count; ++i) {
        if (nBlendArithmetic::Word(source + i) != 0) {
            bits |= uint64_t(1) << k;
            break;
        }
    }
    return bits;
}

bool RowsEmpty(const cRGBAPixel* source, int64_t stride, int32_t count, int32_t rows) {
    for (int32_t row = 0; row < rows; ++row) {
        const cRGBAPixel* p = source + row * stride;
        __m128i any = _mm_setzero_si128();
        int32_t i = 0;
        for (; i + 16 <= count; i += 16) {
            const auto* q = reinterpret_cast<const __m128i*>(p + i);
            any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                                 _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3))));
        }
        for (; i + 4 <= count; i += 4)
            any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        uint32_t rest = 0;
        for (; i < count; ++i)
            rest |= nBlendArithmetic::Word(p + i);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF || rest != 0)
            return false;
    }
    return true;
}

} // namespace nBlendVector
