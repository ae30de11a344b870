/*
 * Composes premultiplied four-byte pixels over one another, mixes two runs by weight, and fills,
 * flattens or paints rectangles. The entry points for runs that have a vector twin ask
 * nOS::UseSSE() and then take either a loop over a one-pixel rule or that twin. A twin sends the
 * first count mod 4 pixels through the same one-pixel rule and the rest through registers of four,
 * so a change to a rule has to be made in both forms. Functions over several rows turn their
 * extras or pitches into 64-bit row steps first. Two things outlive a call: a colour table per
 * thread and the atomic dirty-rectangle hook.
 */
#include "image/compositing.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "foundation/system_info.h"
#include "image/blend_span.h"
#include "image/blending_modes.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/sse_arithmetic.h"

using nBlendArithmetic::Bytes;
using nBlendArithmetic::Mul255;
using nBlendArithmetic::Word;

namespace {

// Bounds the top end alone, so v must not be negative: -1 would wrap to 255. The callers pass sums
// of non-negative terms.
inline uint8_t Saturate(int32_t v) {
    return uint8_t(std::min(v, 255));
}

// Exact over of one pixel, byte by byte.
inline void OverPixel(const uint8_t* s, const uint8_t* d, uint8_t* out) {
    // The alpha is read before anything is written, so out may be the same pixel as s or d. With
    // s.c = 100, s.A = 128 and d.c = 255, k is 127 and the result is 100 + 127 = 227.
    int32_t k = 255 - s[3];
    uint8_t r[4];
    for (int32_t c = 0; c < 4; ++c)
        r[c] = Saturate(s[c] + Mul255(d[c], k));
    std::memcpy(out, r, 4);
}

// Fast over of one pixel: T.c + ((B.c x (255 - T.A)) >> 8).
inline void FastOverPixel(const uint8_t* t, const uint8_t* b, uint8_t* out) {
    // Dividing by 256 instead of 255 can land one below the exact over: b.c = 255 with k = 127
    // adds 126, not 127. At alpha 0 it would turn a bottom byte of 255 into 254, which is why the
    // callers handle transparent tops before coming here.
    int32_t k = 255 - t[3];
    uint8_t r[4];
    for (int32_t c = 0; c < 4; ++c)
        r[c] = Saturate(t[c] + ((b[c] * k) >> 8));
    std::memcpy(out, r, 4);
}

inline void CopyPixel(const cRGBAPixel* from, cRGBAPixel* to) {
    // The two pointers may name the same pixel when the output run is an input, and memcpy does
    // not allow overlap.
    std::memmove(to, from, 4);
}

// ---- plain rules, one pixel at a time ----

inline void ComposeOverPixel(const cRGBAPixel* top, const cRGBAPixel* bottom, cRGBAPixel* out) {
    // Both conditions only save arithmetic. Over a bottom of 0 the formula adds nothing to the
    // top, and at alpha 255 the factor for the bottom is 0. A top with alpha 0 but non-zero colour
    // bytes is not caught by either test and goes through the formula.
    if (Word(bottom) == 0 || top->a == 255)
        CopyPixel(top, out);
    else if (Word(top) == 0)
        CopyPixel(bottom, out);
    else
        OverPixel(Bytes(top), Bytes(bottom), Bytes(out));
}

inline void ComposeOverFastPixel(const cRGBAPixel* top, const cRGBAPixel* bottom, cRGBAPixel* out) {
    // The test is on alpha alone, so colour bytes in a top pixel of alpha 0 are dropped. The
    // in-place rule below tests the whole word instead: a top of {10, 0, 0, 0} over a blue byte of
    // 200 gives 200 here and 10 + 199 = 209 there. For premultiplied pixels the two tests agree.
    if (top->a == 0)
        CopyPixel(bottom, out);
    else if (top->a == 255)
        CopyPixel(top, out);
    else
        FastOverPixel(Bytes(top), Bytes(bottom), Bytes(out));
}

inline void ComposeOverFastInPlacePixel(const cRGBAPixel* top, cRGBAPixel* destination) {
    if (Word(top) == 0)
        return;
    if (top->a == 255)
        CopyPixel(top, destination);
    else
        FastOverPixel(Bytes(top), Bytes(destination), Bytes(destination));
}

// Needs w in 0-256, which MixSpans ensures. The weights then add up to 256, so the sum is at most
// 65280 and its shift at most 255, with no saturation needed. w = 256 gives the first pixel and w
// = 0 the second, unchanged; w = 128 with bytes 10 and 21 gives 3968 >> 8 = 15.
inline void MixPixelBytes(const cRGBAPixel* first, const cRGBAPixel* second, cRGBAPixel* out, int32_t w) {
    const uint8_t* f = Bytes(first);
    const uint8_t* s = Bytes(second);
    uint8_t r[4];
    for (int32_t c = 0; c < 4; ++c)
        r[c] = uint8_t((w * f[c] + (256 - w) * s[c]) >> 8);
    std::memcpy(Bytes(out), r, 4);
}

// ---- vector twins (SSE2): the first count mod 4 pixels by the plain rules, then groups of four ----

inline __m128i LoadFour(const cRGBAPixel* p) {
    // The unaligned form is required: a group starts after up to three lead pixels, at an address
    // that need not be a multiple of 16.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void StoreFour(cRGBAPixel* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The alpha lane of each pixel copied into its four 16-bit lanes.
inline __m128i AlphaLanes(__m128i v) {
    // Takes pixels already widened to 16-bit lanes, two per register. The selector 0xFF picks lane
    // 3, the alpha, for all four lanes of a half.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}

// 255 - alpha in every lane of each unpacked pixel.
inline __m128i InverseAlphaLanes(__m128i unpacked) {
    return _mm_sub_epi16(_mm_set1_epi16(255), AlphaLanes(unpacked));
}

// Per 32-bit pixel: all ones where the pixel's alpha byte equals the value.
inline __m128i AlphaEquals(__m128i v, int32_t alpha) {
    // Alpha is the highest byte of the little-endian pixel word, so the logical shift leaves it
    // alone in the lane. The all-ones result serves both as a Select mask and as movemask input.
    return _mm_cmpeq_epi32(_mm_srli_epi32(v, 24), _mm_set1_epi32(alpha));
}

// Four exact overs; every shortcut of the plain rules gives the same bytes as the formula.
__m128i OverFour(__m128i top, __m128i bottom) {
    __m128i zero = _mm_setzero_si128();
    __m128i tLo = _mm_unpacklo_epi8(top, zero);
    __m128i tHi = _mm_unpackhi_epi8(top, zero);
    __m128i lo = Mul255Lanes(_mm_unpacklo_epi8(bottom, zero), InverseAlphaLanes(tLo));
    __m128i hi = Mul255Lanes(_mm_unpackhi_epi8(bottom, zero), InverseAlphaLanes(tHi));
    // The pack clamps at 255 as Saturate does on the plain path. It reads its lanes as signed,
    // which is fine because a sum is at most 255 + 255 = 510.
    return _mm_packus_epi16(_mm_add_epi16(tLo, lo), _mm_add_epi16(tHi, hi));
}

// Four fast overs by the formula alone.
__m128i FastOverFour(__m128i top, __m128i bottom) {
    __m128i zero = _mm_setzero_si128();
    __m128i tLo = _mm_unpacklo_epi8(top, zero);
    __m128i tHi = _mm_unpackhi_epi8(top, zero);
    // The largest product, 255 x 255 = 65025, fills an unsigned 16-bit lane, so the low half kept
    // by mullo is the whole product. The shift has to be the logical one, since an arithmetic
    // shift would take the top bit for a sign.
    __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), InverseAlphaLanes(tLo)), 8);
    __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), InverseAlphaLanes(tHi)), 8);
    return _mm_packus_epi16(_mm_add_epi16(tLo, lo), _mm_add_epi16(tHi, hi));
}

void ComposeSpansOverVector(cRGBAPixel* output, const cRGBAPixel* top, const cRGBAPixel* bottom, int32_t count) {
    // Doing the odd pixels first leaves a multiple of four, so the group loop ends exactly at
    // count and no load or store runs past the end. A count of 7 gives three single pixels and one
    // group at 3 to 6.
    int32_t lead = count & 3;
    for (int32_t i = 0; i < lead; ++i)
        ComposeOverPixel(top + i, bottom + i, output + i);
    for (int32_t i = lead; i < count; i += 4)
        StoreFour(output + i, OverFour(LoadFour(top + i), LoadFour(bottom + i)));
}

void ComposeSpansOverFastVector(const cRGBAPixel* bottom, const cRGBAPixel* top, cRGBAPixel* output, int32_t count) {
    int32_t lead = count & 3;
    for (int32_t i = 0; i < lead; ++i)
        ComposeOverFastPixel(top + i, bottom + i, output + i);
    for (int32_t i = lead; i < count; i += 4) {
        __m128i t = LoadFour(top + i);
        __m128i b = LoadFour(bottom + i);
        // The mask tests alpha alone, matching ComposeOverFastPixel. Opaque pixels need no such
        // mask in a mixed group, because with a factor of 0 the formula already returns the top.
        __m128i clear = AlphaEquals(t, 0);
        int32_t clearBits = _mm_movemask_epi8(clear);
        // movemask yields one bit per byte, so 0xFFFF means that all four pixels match. This exit
        // and the opaque one below save arithmetic without changing the bytes.
        if (clearBits == 0xFFFF) {
            StoreFour(output + i, b);
            continue;
        }
        if (_mm_movemask_epi8(AlphaEquals(t, 255)) == 0xFFFF) {
            StoreFour(output + i, t);
            continue;
        }
        // A transparent top pixel inside a mixed group keeps its bottom pixel, as on the plain path.
        StoreFour(output + i, Select(clear, b, FastOverFour(t, b)));
    }
}

void ComposeSpanOverFastVector(const cRGBAPixel* top, cRGBAPixel* destination, int32_t count) {
    int32_t lead = count & 3;
    for (int32_t i = 0; i < lead; ++i)
        ComposeOverFastInPlacePixel(top + i, destination + i);
    for (int32_t i = lead; i < count; i += 4) {
        __m128i t = LoadFour(top + i);
        // Compares the whole pixel with 0, not just its alpha, to agree with
        // ComposeOverFastInPlacePixel. A group of four zeros is skipped without reading or writing
        // the destination.
        __m128i empty = _mm_cmpeq_epi32(t, _mm_setzero_si128());
        if (_mm_movemask_epi8(empty) == 0xFFFF)
            continue;
        __m128i d = LoadFour(destination + i);
        // A top pixel of 0 leaves its destination pixel, as on the plain path.
        StoreFour(destination + i, Select(empty, d, FastOverFour(t, d)));
    }
}

void MixSpansVector(const cRGBAPixel* first, const cRGBAPixel* second, cRGBAPixel* output, int32_t count, int32_t w) {
    int32_t lead = count & 3;
    for (int32_t i = 0; i < lead; ++i)
        MixPixelBytes(first + i, second + i, output + i, w);
    __m128i zero = _mm_setzero_si128();
    __m128i wf = _mm_set1_epi16(int16_t(w));
    __m128i ws = _mm_set1_epi16(int16_t(256 - w));
    // Each lane sum is at most 256 x 255, which fits an unsigned 16-bit lane.
    auto mix = [&](__m128i f, __m128i s) {
        // The sum may pass 32767, so the lanes must be treated as unsigned: a wrapping add and a
        // logical shift do that, while a saturating signed add would cut bright pixels.
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(f, wf), _mm_mullo_epi16(s, ws)), 8);
    };
    for (int32_t i = lead; i < count; i += 4) {
        __m128i f = LoadFour(first + i);
        __m128i s = LoadFour(second + i);
        __m128i lo = mix(_mm_unpacklo_epi8(f, zero), _mm_unpacklo_epi8(s, zero));
        __m128i hi = mix(_mm_unpackhi_epi8(f, zero), _mm_unpackhi_epi8(s, zero));
        StoreFour(output + i, _mm_packus_epi16(lo, hi));
    }
}

// The background table of FillColorThroughWeights: entry a is the colour scaled by (255 - a) / 255, as a packed
// word. One per thread, so that callers on different threads with different colours never see each other's table;
// the initial state (colour 0, all entries 0) is already the right table for colour 0.
struct cWeightTable {
    uint32_t colour = 0;
    uint32_t entries[256] = {};
};

// Refills the table only when the colour differs from the one this thread used last. The pointer
// stays good for the thread's lifetime, but a later call on the same thread with another colour
// overwrites the entries behind it.
const uint32_t* WeightTableFor(cRGBAPixel colour) {
    thread_local cWeightTable table;
    uint32_t word = Word(&colour);
    if (word != table.colour) {
        const uint8_t* c = Bytes(&colour);
        for (int32_t a = 0; a < 256; ++a) {
            uint32_t entry = 0;
            // Byte n goes to bits 8n and up, and FillColorThroughWeights takes it out with the
            // same shift. Entry 0 is the colour itself and entry 255 is 0; a colour byte of 255 in
            // entry 128 becomes 127.
            for (int32_t byte = 0; byte < 4; ++byte)
                entry |= uint32_t(Mul255(c[byte], 255 - a)) << (8 * byte);
            table.entries[a] = entry;
        }
        table.colour = word;
    }
    return table.entries;
}

std::atomic<tAddMainDirtyRectHook> gAddMainDirtyRectHook{nullptr};

} // namespace

cRGBAPixel ComposePixelOverWithOpacity(cRGBAPixel* result, cRGBAPixel source, cRGBAPixel destination, int32_t opacity) {
    // The opacity is a byte in the composition; 256 (the usual full value) must not wrap to 0.
    opacity = std::clamp(opacity, 0, 255);
    // Starting from the destination means that the skipped cases, a source of 0 or an opacity of
    // 0, need no branch of their own.
    cRGBAPixel out = destination;
    if (Word(&source) != 0 && opacity > 0) {
        // Alpha is scaled along with the colour, so the pixel stays premultiplied. {0, 0, 128,
        // 128} at opacity 128 becomes {0, 0, 64, 64}, and over white that gives {191, 191, 255,
        // 255}.
        cRGBAPixel scaled;
        uint8_t* s = Bytes(&scaled);
        const uint8_t* from = Bytes(&source);
        for (int32_t c = 0; c < 4; ++c)
            s[c] = uint8_t(Mul255(from[c], opacity));
        OverPixel(s, Bytes(&destination), Bytes(&out));
    }
    if (result)
        *result = out;
    return out;
}

void ComposeSpansOver(cRGBAPixel* output, const cRGBAPixel* top, const cRGBAPixel* bottom, int32_t count) {
    if (count <= 0)
        return;
    if (nOS::UseSSE()) {
        ComposeSpansOverVector(output, top, bottom, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        ComposeOverPixel(top + i, bottom + i, output + i);
}

void ComposeSpansOverPlain(const cRGBAPixel* top, const cRGBAPixel* bottom, cRGBAPixel* output, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Tests alpha alone where ComposeOverPixel tests whole words. For a premultiplied top,
        // alpha 0 means that all four bytes are 0, so both forms give the same bytes.
        if (top[i].a == 255)
            CopyPixel(top + i, output + i);
        else if (top[i].a == 0)
            CopyPixel(bottom + i, output + i);
        else
            OverPixel(Bytes(top + i), Bytes(bottom + i), Bytes(output + i));
    }
}

// The bottom run comes first here, while ComposeSpansOver takes the output, then top, then bottom.
// All runs are pixel pointers, so swapped inputs still compile.
void ComposeSpansOverFast(const cRGBAPixel* bottom, const cRGBAPixel* top, cRGBAPixel* output, int32_t count) {
    if (count <= 0)
        return;
    if (nOS::UseSSE()) {
        ComposeSpansOverFastVector(bottom, top, output, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        ComposeOverFastPixel(top + i, bottom + i, output + i);
}

void ComposeSpanOverFast(const cRGBAPixel* top, cRGBAPixel* destination, int32_t count) {
    if (count <= 0)
        return;
    if (nOS::UseSSE()) {
        ComposeSpanOverFastVector(top, destination, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        ComposeOverFastInPlacePixel(top + i, destination + i);
}

void MixSpans(const cRGBAPixel* first, const cRGBAPixel* second, cRGBAPixel* output, int32_t count, int32_t weight) {
    if (count <= 0)
        return;
    // Outside 0-256 the weights would leave the byte range.
    int32_t w = std::clamp(weight, 0, 256);
    if (nOS::UseSSE()) {
        MixSpansVector(first, second, output, count, w);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        MixPixelBytes(first + i, second + i, output + i, w);
}

void cRGBABlock::ScaleByOpacity(int32_t factor) {
    // A block without pixels has no rows to hand out, so it is left before Row is called. The
    // factor is passed on as given, without a clamp here.
    if (!HasPixels())
        return;
    for (int32_t y = 0; y < mHeight; ++y)
        ScaleSpanByOpacity(Row(y), mWidth, factor);
}

void FillColorThroughWeights(cRGBAPixel colour, const cRGBAPixel* source, cRGBAPixel* destination, int32_t width,
                             int32_t rowCount, int32_t sourceExtra, int32_t destinationExtra) {
    if (width <= 0 || rowCount <= 0)
        return;
    // The pointer is fetched once and holds for all rows, since nothing in the loops asks for
    // another colour on this thread.
    const uint32_t* table = WeightTableFor(colour);
    bool inPlace = source == destination;
    // The step is 64-bit so that y times the step cannot overflow 32 bits on large images, as
    // 50000 rows of 50000 pixels would.
    int64_t sourceStep = int64_t(width) + sourceExtra;
    int64_t destinationStep = inPlace ? sourceStep : int64_t(width) + destinationExtra;
    for (int32_t y = 0; y < rowCount; ++y) {
        const cRGBAPixel* s = source + y * sourceStep;
        cRGBAPixel* d = destination + y * destinationStep;
        for (int32_t x = 0; x < width; ++x) {
            // Byte by byte: for a premultiplied pixel no sum exceeds 255, and one that is not must not carry into
            // the next byte.
            uint32_t entry = table[s[x].a];
            const uint8_t* p = Bytes(s + x);
            uint8_t out[4];
            for (int32_t c = 0; c < 4; ++c)
                out[c] = Saturate(p[c] + int32_t((entry >> (8 * c)) & 0xFF));
            std::memcpy(d + x, out, 4);
        }
    }
}

void FlattenOntoOpaqueColor(cRGBAPixel colour, const cRGBAPixel* source, cRGBAPixel* destination, int32_t width,
                            int32_t rowCount, int32_t sourceExtra, int32_t destinationExtra) {
    if (width <= 0 || rowCount <= 0)
        return;
    const uint8_t* c = Bytes(&colour);
    int64_t sourceStep = int64_t(width) + sourceExtra;
    int64_t destinationStep = int64_t(width) + destinationExtra;
    for (int32_t y = 0; y < rowCount; ++y) {
        const cRGBAPixel* s = source + y * sourceStep;
        cRGBAPixel* d = destination + y * destinationStep;
        for (int32_t x = 0; x < width; ++x) {
            int32_t a = s[x].a;
            // Nearly transparent pixels become transparent black instead of the colour, so the
            // output is not opaque everywhere.
            if (a <= 3) {
                d[x] = cRGBAPixel{0, 0, 0, 0};
            } else if (a == 255) {
                d[x] = s[x];
            } else {
                const uint8_t* p = Bytes(s + x);
                cRGBAPixel out;
                uint8_t* o = Bytes(&out);
                // The loop stops before alpha, which is set to 255 below, so the colour's own
                // alpha has no effect. A byte of 4 at alpha 4 over a colour byte of 200 gives 4 +
                // 197 = 201.
                for (int32_t ch = 0; ch < 3; ++ch)
                    o[ch] = Saturate(p[ch] + Mul255(c[ch], 255 - a));
                o[3] = 255;
                d[x] = out;
            }
        }
    }
}

void ComposeRectOver(cRGBAPixel* destination, const cRGBAPixel* source, int32_t width, int32_t rowCount,
                     int32_t opacity, int32_t destinationExtra, int32_t sourceExtra) {
    if (width <= 0 || rowCount <= 0)
        return;
    tBlendSpanKernel kernel = GetBlendingModeSpanKernel(kBlendColor);
    int64_t sourceStep = int64_t(width) + sourceExtra;
    int64_t destinationStep = int64_t(width) + destinationExtra;
    // The kernel takes the source row first, the reverse of this function's own parameters, and
    // receives the opacity unclamped.
    for (int32_t y = 0; y < rowCount; ++y)
        kernel(source + y * sourceStep, destination + y * destinationStep, width, opacity);
}

void PaintColorThroughMask(cRGBAPixel* destination, cRGBAPixel colour, const uint8_t* mask, int32_t width,
                           int32_t opacity, int32_t rowCount, int32_t destinationPitch, int32_t maskPitch) {
    if (width <= 0 || rowCount <= 0)
        return;
    opacity = std::clamp(opacity, 0, 255);
    // A pitch runs from row start to row start and replaces the width, unlike the extras above,
    // which are added to it.
    int64_t destinationStep = destinationPitch != 0 ? destinationPitch : width;
    int64_t maskStep = maskPitch != 0 ? maskPitch : width;
    const uint8_t* c = Bytes(&colour);
    for (int32_t y = 0; y < rowCount; ++y) {
        cRGBAPixel* d = destination + y * destinationStep;
        const uint8_t* m = mask + y * maskStep;
        for (int32_t x = 0; x < width; ++x) {
            if (m[x] == 0)
                continue;
            // Mask and opacity merge into one coverage before the colour is scaled, so 128 with
            // 128 gives 64.
            int32_t g = Mul255(opacity, m[x]);
            cRGBAPixel scaled;
            uint8_t* s = Bytes(&scaled);
            for (int32_t ch = 0; ch < 4; ++ch)
                s[ch] = uint8_t(Mul255(c[ch], g));
            // Both cases match what the over would give and just avoid it. The scaled alpha
            // reaches 255 only if the colour's alpha, the opacity and the mask byte are all 255.
            if (Word(d + x) == 0 || scaled.a == 255)
                d[x] = scaled;
            else if (Word(&scaled) != 0)
                OverPixel(s, Bytes(d + x), Bytes(d + x));
        }
    }
}

void SetAddMainDirtyRectHook(tAddMainDirtyRectHook hook) {
    // The release store pairs with the acquire load in AddMainDirtyRect, so whatever the
    // installing thread wrote beforehand is visible to the thread that runs the hook.
    gAddMainDirtyRectHook.store(hook, std::memory_order_release);
}

void AddMainDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // One load serves both the test and the call. Reading the atomic twice could find a function
    // first and null second, if another thread uninstalls in between.
    if (tAddMainDirtyRectHook hook = gAddMainDirtyRectHook.load(std::memory_order_acquire))
        hook(x0, y0, x1, y1);
}
