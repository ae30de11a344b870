/*
 * Converts rows of pixels between B, G, R, A bytes and 8-bit luma and chroma, with one set of
 * fixed-point weights written out in the plain routines and again in each vector kernel. The row
 * functions at the end run the widest kernel the processor has and pass the rest to narrower ones;
 * the two 4:2:2 functions then finish pair by pair in plain code. A kernel does only whole groups
 * and returns the pixels done, which places the pointers of the next step. A weight or offset must
 * change in every width together, or a pixel's bytes would depend on the processor and its place
 * in the row. The only state is the cached answers about processor features.
 */
#include "image/yuv_kernels.h"

#include <immintrin.h>

#include "foundation/system_info.h"
#include "image/internal/blend_arithmetic.h"
#include "image/internal/premultiply_kernels.h"

namespace {

using nBlendArithmetic::ClampByte;

// The offset 67584 is 16.5 * 4096: black level 16 plus half a unit for rounding. Black gives 67584
// >> 12 = 16, and white gives (3516 * 255 + 67584) >> 12 = 235, so the result needs no clamp.
uint8_t Luma(const cRGBAPixel& p) {
    return uint8_t((401 * p.b + 2064 * p.g + 1051 * p.r + 67584) >> 12);
}

// The offset 526336 is 128.5 * 4096, the neutral value 128 plus rounding. The weights add up to 1,
// so a grey pixel stays at 128; pure blue reaches 985081 >> 12 = 240 and yellow falls to 67846 >>
// 12 = 16.
uint8_t ChromaBlue(const cRGBAPixel& p) {
    return uint8_t((1799 * p.b - 1191 * p.g - 607 * p.r + 526336) >> 12);
}

// Same offset as ChromaBlue. The weights add up to -2, which the rounding half absorbs: white
// gives 525826 >> 12 = 128.
uint8_t ChromaRed(const cRGBAPixel& p) {
    return uint8_t((1799 * p.r - 1506 * p.g - 295 * p.b + 526336) >> 12);
}

// The constants fold the removal of the biases (16 from y, 128 from cb and cr) and the rounding
// half into one number: for blue, 8260 * 128 + 4769 * 16 - 2048 = 1131536. With neutral chroma, y
// = 235 gives 1046459 >> 12 = 255 and y = 16 gives 0. Bytes outside the nominal range overshoot,
// as y = 255 gives 278, so each channel is clamped.
cRGBAPixel FromYuv(int32_t y, int32_t cb, int32_t cr) {
    cRGBAPixel p;
    p.b = ClampByte((8260 * cb + 4769 * y - 1131536) >> 12);
    p.g = ClampByte((4769 * y - 1602 * cb - 3328 * cr + 556784) >> 12);
    p.r = ClampByte((4769 * y + 6538 * cr - 911120) >> 12);
    p.a = 255;
    return p;
}

// The vector twins compute the plain routines' integer sums exactly, with 16-bit multiply-adds into 32-bit lanes.
// Unpacking: for each pixel, B from the pair (Y, Cb), R from (Y, Cr), G from both pairs; the rounding offsets are
// added to the 32-bit sums, and the clamp is the saturation of the packs. Packing: the alpha byte of each pixel is
// replaced by 32, and its weight (2112 for luma, 16448 for chroma) makes its product the rounding offset. Every packed
// sum lies in 16..240 after the shift, so no clamp is needed there.

// Two 16-bit weights side by side in a 32-bit lane, for the multiply-adds.
constexpr int32_t Weights(int32_t low, int32_t high) {
    // The mask keeps the sign bits of a negative low weight out of the high half: Weights(-1191,
    // 16448) is 0x4040FB59. Both weights must fit a signed 16-bit lane.
    return int32_t((uint32_t(low) & 0xFFFFu) | (uint32_t(high) << 16));
}

// Lanes (Y, Cb) and (Y, Cr) per pixel from a group of four pixels' 8 bytes (Cb0 Y0 Cr0 Y1 Cb2 Y2 Cr2 Y3).
#define CORVANA_YUV_BLUE_PAIRS(o) 1 + o, -1, 0 + o, -1, 3 + o, -1, 0 + o, -1, 5 + o, -1, 4 + o, -1, 7 + o, -1, 4 + o, -1
// An index of -1 makes the byte shuffle write zero, which widens each byte to a 16-bit lane.
// Pixels 0 and 1 both take bytes 0 and 2 as chroma, and pixels 2 and 3 take bytes 4 and 6.
#define CORVANA_YUV_RED_PAIRS(o) 1 + o, -1, 2 + o, -1, 3 + o, -1, 2 + o, -1, 5 + o, -1, 6 + o, -1, 7 + o, -1, 6 + o, -1
// Bytes B0 B1 B2 B3 G0.. R0.. A0.. become B0 G0 R0 A0 B1 ...
#define CORVANA_YUV_INTERLEAVE 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15

// Reads only the low 8 bytes of its argument and returns four opaque pixels. Each step follows
// FromYuv, so the two must agree in every constant.
__attribute__((target("sse4.1"))) inline __m128i UnpackFour(__m128i bytes) {
    const __m128i bluePairs = _mm_shuffle_epi8(bytes, _mm_setr_epi8(CORVANA_YUV_BLUE_PAIRS(0)));
    const __m128i redPairs = _mm_shuffle_epi8(bytes, _mm_setr_epi8(CORVANA_YUV_RED_PAIRS(0)));
    const __m128i b = _mm_srai_epi32(
        _mm_add_epi32(_mm_madd_epi16(bluePairs, _mm_set1_epi32(Weights(4769, 8260))), _mm_set1_epi32(-1131536)), 12);
    const __m128i r = _mm_srai_epi32(
        _mm_add_epi32(_mm_madd_epi16(redPairs, _mm_set1_epi32(Weights(4769, 6538))), _mm_set1_epi32(-911120)), 12);
    // Luma is already counted through the blue pairs, so its weight in the red pairs is 0; any
    // other value would add it twice.
    const __m128i g =
        _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(bluePairs, _mm_set1_epi32(Weights(4769, -1602))),
                                                   _mm_madd_epi16(redPairs, _mm_set1_epi32(Weights(0, -3328)))),
                                     _mm_set1_epi32(556784)),
                       12);
    // The first packs only narrow, since the sums after the shift are a few hundred at most. The
    // unsigned pack then limits them to 0..255 as ClampByte does, and leaves the planes in the
    // order B, G, R, A that the interleave expects.
    const __m128i planes = _mm_packus_epi16(_mm_packs_epi32(b, g), _mm_packs_epi32(r, _mm_set1_epi32(255)));
    return _mm_shuffle_epi8(planes, _mm_setr_epi8(CORVANA_YUV_INTERLEAVE));
}

// Eight pixels; alpha holds each pixel's alpha byte in its 32-bit lane.
__attribute__((target("avx2"))) inline __m256i UnpackEight(__m256i bytes, __m256i alpha) {
    // The byte shuffle cannot cross a 128-bit lane, so the caller must supply the same 16 source
    // bytes in both lanes. The low lane picks from bytes 0-7 for pixels 0-3, the high lane from
    // bytes 8-15 for pixels 4-7.
    const __m256i bluePairs =
        _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(CORVANA_YUV_BLUE_PAIRS(0), CORVANA_YUV_BLUE_PAIRS(8)));
    const __m256i redPairs =
        _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(CORVANA_YUV_RED_PAIRS(0), CORVANA_YUV_RED_PAIRS(8)));
    const __m256i b =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(bluePairs, _mm256_set1_epi32(Weights(4769, 8260))),
                                           _mm256_set1_epi32(-1131536)),
                          12);
    const __m256i r =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(redPairs, _mm256_set1_epi32(Weights(4769, 6538))),
                                           _mm256_set1_epi32(-911120)),
                          12);
    const __m256i g = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(bluePairs, _mm256_set1_epi32(Weights(4769, -1602))),
                                          _mm256_madd_epi16(redPairs, _mm256_set1_epi32(Weights(0, -3328)))),
                         _mm256_set1_epi32(556784)),
        12);
    // The packs and the interleave both work within a lane, so pixels 0-3 stay low and 4-7 high,
    // and no permute across lanes is needed. The alpha lanes must hold 0..255 to come through the
    // packs unchanged.
    const __m256i planes = _mm256_packus_epi16(_mm256_packs_epi32(b, g), _mm256_packs_epi32(r, alpha));
    return _mm256_shuffle_epi8(planes, _mm256_setr_epi8(CORVANA_YUV_INTERLEAVE, CORVANA_YUV_INTERLEAVE));
}

// GCC 12 reports the undefined vectors that its AVX-512 intrinsics start from as read uninitialised; the AVX-512
// kernels from here to BgraToYuv422Avx512 are compiled without that warning.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Sixteen pixels (AVX-512) from 32 packed bytes: the 128-bit lanes hold bytes 0-15, 0-15, 16-31, 16-31, and each
// lane takes its four pixels from the half that the AVX2 lanes take.
__attribute__((target("avx512bw"))) inline __m512i UnpackSixteen(const uint8_t* source, __m512i alpha) {
    // The cast leaves the upper 256 bits undefined; the permute's indices stay within 0..3, so
    // only the 32 loaded bytes are used.
    const __m512i bytes =
        _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 1, 0, 1, 2, 3, 2, 3),
                                 _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source))));
    // The two-lane pattern is repeated, so lanes 0 and 2 read the first 8 bytes of their copy and
    // lanes 1 and 3 the last 8. That yields pixels 0-15 in order.
    const __m512i bluePairs = _mm512_shuffle_epi8(
        bytes, _mm512_broadcast_i64x4(_mm256_setr_epi8(CORVANA_YUV_BLUE_PAIRS(0), CORVANA_YUV_BLUE_PAIRS(8))));
    const __m512i redPairs = _mm512_shuffle_epi8(
        bytes, _mm512_broadcast_i64x4(_mm256_setr_epi8(CORVANA_YUV_RED_PAIRS(0), CORVANA_YUV_RED_PAIRS(8))));
    const __m512i b =
        _mm512_srai_epi32(_mm512_add_epi32(_mm512_madd_epi16(bluePairs, _mm512_set1_epi32(Weights(4769, 8260))),
                                           _mm512_set1_epi32(-1131536)),
                          12);
    const __m512i r =
        _mm512_srai_epi32(_mm512_add_epi32(_mm512_madd_epi16(redPairs, _mm512_set1_epi32(Weights(4769, 6538))),
                                           _mm512_set1_epi32(-911120)),
                          12);
    const __m512i g = _mm512_srai_epi32(
        _mm512_add_epi32(_mm512_add_epi32(_mm512_madd_epi16(bluePairs, _mm512_set1_epi32(Weights(4769, -1602))),
                                          _mm512_madd_epi16(redPairs, _mm512_set1_epi32(Weights(0, -3328)))),
                         _mm512_set1_epi32(556784)),
        12);
    const __m512i planes = _mm512_packus_epi16(_mm512_packs_epi32(b, g), _mm512_packs_epi32(r, alpha));
    return _mm512_shuffle_epi8(planes, _mm512_broadcast_i32x4(_mm_setr_epi8(CORVANA_YUV_INTERLEAVE)));
}

// Four pixels as 16-bit lanes B G R 32, each pair of sums added horizontally: (Y0..Y3) and (Cb0 Cr0 Cb2 Cr2)
// combined as Cb0 | Y0 << 8, Cr0 | Y1 << 8, ...
__attribute__((target("sse4.1"))) inline __m128i PackFour(__m128i pixels) {
    // 32 * 2112 = 67584 and 32 * 16448 = 526336, the offsets of the plain routines. A filler of 16
    // would need a chroma weight of 32896, which is more than a signed 16-bit lane holds. The
    // pixel's own alpha is dropped here, so it cannot affect the result.
    pixels = _mm_or_si128(_mm_and_si128(pixels, _mm_set1_epi32(0x00FFFFFF)), _mm_set1_epi32(0x20000000));
    const __m128i luma = _mm_setr_epi16(401, 2064, 1051, 2112, 401, 2064, 1051, 2112);
    const __m128i chroma = _mm_setr_epi16(1799, -1191, -607, 16448, -295, -1506, 1799, 16448);
    const __m128i zero = _mm_setzero_si128();
    // Each multiply-add leaves two partial sums per pixel, B with G and R with the filler; the
    // horizontal add joins them into Y0, Y1, Y2, Y3.
    const __m128i y = _mm_hadd_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), luma),
                                     _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), luma));
    // Pixel 0 is laid out twice, once for the Cb weights and once for the Cr weights. Pixels 1 and
    // 3 give no chroma, as in the plain loop.
    const __m128i first =
        _mm_shuffle_epi8(pixels, _mm_setr_epi8(0, -1, 1, -1, 2, -1, 3, -1, 0, -1, 1, -1, 2, -1, 3, -1));
    const __m128i third =
        _mm_shuffle_epi8(pixels, _mm_setr_epi8(8, -1, 9, -1, 10, -1, 11, -1, 8, -1, 9, -1, 10, -1, 11, -1));
    const __m128i c = _mm_hadd_epi32(_mm_madd_epi16(first, chroma), _mm_madd_epi16(third, chroma));
    // Each 32-bit lane ends as one 16-bit value, chroma in the low byte and luma above it, which
    // is the byte order of the row once the lanes are narrowed. The sums are positive, so a
    // logical shift is enough.
    return _mm_or_si128(_mm_srli_epi32(c, 12), _mm_slli_epi32(_mm_srli_epi32(y, 12), 8));
}

// Eight pixels without shuffles: (B, R) and (G, 32) 16-bit lanes by mask and shift, each sum two multiply-adds in
// pixel order; chroma of the even pixel goes to its own lane (Cb) and the next (Cr).
__attribute__((target("avx2"))) inline __m256i PackEight(__m256i pixels) {
    // B is the lowest byte of a pixel, so the mask leaves B in the low 16-bit lane and R in the
    // high one.
    const __m256i blueRed = _mm256_and_si256(pixels, _mm256_set1_epi32(0x00FF00FF));
    // The shift brings G to the low lane and alpha to the high one; the blend then replaces alpha
    // with 32, the filler that carries the rounding offset.
    const __m256i greenOffset = _mm256_blend_epi16(_mm256_srli_epi16(pixels, 8), _mm256_set1_epi32(0x00200000), 0xAA);
    const __m256i y = _mm256_add_epi32(_mm256_madd_epi16(blueRed, _mm256_set1_epi32(Weights(401, 1051))),
                                       _mm256_madd_epi16(greenOffset, _mm256_set1_epi32(Weights(2064, 2112))));
    const __m256i cb = _mm256_add_epi32(_mm256_madd_epi16(blueRed, _mm256_set1_epi32(Weights(1799, -607))),
                                        _mm256_madd_epi16(greenOffset, _mm256_set1_epi32(Weights(-1191, 16448))));
    const __m256i cr = _mm256_add_epi32(_mm256_madd_epi16(blueRed, _mm256_set1_epi32(Weights(-295, 1799))),
                                        _mm256_madd_epi16(greenOffset, _mm256_set1_epi32(Weights(-1506, 16448))));
    // Cb and Cr are computed for all eight pixels, but only the even ones count. The 64-bit shift
    // moves the Cr of pixel 0 into the lane of pixel 1 and pushes the Cr of pixel 1 out, while the
    // blend drops the Cb of pixel 1.
    const __m256i chroma = _mm256_blend_epi32(cb, _mm256_slli_epi64(cr, 32), 0xAA);
    // Shifting by 4 and masking equals shifting by 12 and then back up by 8 with one shift fewer.
    // For white, 964164 >> 4 is 0xEB64, and the mask leaves 0xEB00, which is 235 in the upper
    // byte.
    return _mm256_or_si256(_mm256_srli_epi32(chroma, 12),
                           _mm256_and_si256(_mm256_srli_epi32(y, 4), _mm256_set1_epi32(0xFF00)));
}

// PackEight's sums for sixteen pixels (AVX-512).
__attribute__((target("avx512bw"))) inline __m512i PackSixteen(__m512i pixels) {
    const __m512i blueRed = _mm512_and_si512(pixels, _mm512_set1_epi32(0x00FF00FF));
    const __m512i greenOffset =
        _mm512_mask_blend_epi16(0xAAAAAAAA, _mm512_srli_epi16(pixels, 8), _mm512_set1_epi32(0x00200000));
    const __m512i y = _mm512_add_epi32(_mm512_madd_epi16(blueRed, _mm512_set1_epi32(Weights(401, 1051))),
                                       _mm512_madd_epi16(greenOffset, _mm512_set1_epi32(Weights(2064, 2112))));
    const __m512i cb = _mm512_add_epi32(_mm512_madd_epi16(blueRed, _mm512_set1_epi32(Weights(1799, -607))),
                                        _mm512_madd_epi16(greenOffset, _mm512_set1_epi32(Weights(-1191, 16448))));
    const __m512i cr = _mm512_add_epi32(_mm512_madd_epi16(blueRed, _mm512_set1_epi32(Weights(-295, 1799))),
                                        _mm512_madd_epi16(greenOffset, _mm512_set1_epi32(Weights(-1506, 16448))));
    // The mask 0xAAAA selects the odd lanes, where Cr belongs. In the logic step below, the table
    // 0xF8 means the first input or (the second and the third).
    const __m512i chroma = _mm512_mask_blend_epi32(0xAAAA, cb, _mm512_slli_epi64(cr, 32));
    // chroma >> 12 | (y >> 4 & 0xFF00) in one three-input logic step.
    return _mm512_ternarylogic_epi32(_mm512_srli_epi32(chroma, 12), _mm512_srli_epi32(y, 4),
                                     _mm512_set1_epi32(0xFF00), 0xF8);
}

#undef CORVANA_YUV_BLUE_PAIRS
#undef CORVANA_YUV_RED_PAIRS
#undef CORVANA_YUV_INTERLEAVE

} // namespace

// The processor is asked once, on the first call, and the answer is kept for the life of the
// program.
bool YuvKernelsHaveAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool YuvKernelsHaveAvx512() {
    static const bool has = __builtin_cpu_supports("avx512bw");
    return has;
}

// Rounds the count down to a multiple of 4, so 10 pixels give 8 and the last 2 are left to the
// caller.
__attribute__((target("sse4.1"))) int32_t Yuv422ToBgraSse41(cRGBAPixel* destination, const uint8_t* source,
                                                            int32_t count) {
    const int32_t fours = count & ~3;
    for (int32_t i = 0; i < fours; i += 4) {
        // Loads exactly the 8 bytes of four pixels, so the last group does not read past the end
        // of the row. The offset is widened to 64 bits before doubling, so it cannot overflow.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + int64_t(i) * 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), UnpackFour(bytes));
    }
    return fours;
}

__attribute__((target("avx2"))) int32_t Yuv422ToBgraAvx2(cRGBAPixel* destination, const uint8_t* source,
                                                         int32_t count) {
    const int32_t eights = count & ~7;
    for (int32_t i = 0; i < eights; i += 8) {
        // Copies the 16 bytes of eight pixels into both lanes, as UnpackEight requires.
        const __m256i bytes =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + int64_t(i) * 2)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), UnpackEight(bytes, _mm256_set1_epi32(255)));
    }
    return eights;
}

__attribute__((target("avx512bw"))) int32_t Yuv422ToBgraAvx512(cRGBAPixel* destination, const uint8_t* source,
                                                              int32_t count) {
    const int32_t sixteens = count & ~15;
    for (int32_t i = 0; i < sixteens; i += 16) {
        _mm512_storeu_si512(destination + i, UnpackSixteen(source + int64_t(i) * 2, _mm512_set1_epi32(255)));
    }
    return sixteens;
}

__attribute__((target("avx2"))) int32_t Yuv422ToPremultipliedBgraAvx2(cRGBAPixel* destination, const uint8_t* source,
                                                                      const uint8_t* alpha, int32_t count) {
    const int32_t eights = count & ~7;
    for (int32_t i = 0; i < eights; i += 8) {
        const __m256i bytes =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + int64_t(i) * 2)));
        // The alpha row has one byte per pixel against two in the source, so it is indexed by i
        // and not by i * 2. Each byte is widened to the 32-bit lane that UnpackEight packs into
        // its pixel.
        const __m256i alphas = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i)));
        // The alpha has to be in the pixels before they are premultiplied, so the unpacking comes
        // first.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i),
                            nPremultiplyKernels::PremultiplyEight(UnpackEight(bytes, alphas)));
    }
    return eights;
}

__attribute__((target("avx512bw"))) int32_t Yuv422ToPremultipliedBgraAvx512(cRGBAPixel* destination,
                                                                           const uint8_t* source, const uint8_t* alpha,
                                                                           int32_t count) {
    const int32_t sixteens = count & ~15;
    for (int32_t i = 0; i < sixteens; i += 16) {
        const __m512i alphas = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i)));
        _mm512_storeu_si512(destination + i,
                            nPremultiplyKernels::PremultiplySixteen(UnpackSixteen(source + int64_t(i) * 2, alphas)));
    }
    return sixteens;
}

__attribute__((target("sse4.1"))) int32_t BgraToYuv422Sse41(uint8_t* destination, const cRGBAPixel* source,
                                                            int32_t count) {
    const int32_t eights = count & ~7;
    for (int32_t i = 0; i < eights; i += 8) {
        const __m128i a = PackFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
        const __m128i b = PackFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 4)));
        // The values reach 0xEBF0, so the pack must be the unsigned one; a signed pack would cut
        // everything above 0x7FFF. This makes SSE4.1 the minimum here.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + int64_t(i) * 2), _mm_packus_epi32(a, b));
    }
    return eights;
}

__attribute__((target("avx2"))) int32_t BgraToYuv422Avx2(uint8_t* destination, const cRGBAPixel* source,
                                                         int32_t count) {
    const int32_t sixteens = count & ~15;
    for (int32_t i = 0; i < sixteens; i += 16) {
        const __m256i a = PackEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i)));
        const __m256i b = PackEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i + 8)));
        // The pack interleaves 128-bit lanes (0-3, 8-11 | 4-7, 12-15): the permute restores pixel order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + int64_t(i) * 2),
                            _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8));
    }
    return sixteens;
}

__attribute__((target("avx512bw"))) int32_t BgraToYuv422Avx512(uint8_t* destination, const cRGBAPixel* source,
                                                              int32_t count) {
    const int32_t groups = count & ~31;
    // The pack interleaves 64-bit pieces of the two halves (a0 b0 a1 b1 ...): the permute restores pixel order.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    for (int32_t i = 0; i < groups; i += 32) {
        const __m512i a = PackSixteen(_mm512_loadu_si512(source + i));
        const __m512i b = PackSixteen(_mm512_loadu_si512(source + i + 16));
        _mm512_storeu_si512(destination + int64_t(i) * 2, _mm512_permutexvar_epi64(order, _mm512_packus_epi32(a, b)));
    }
    return groups;
}

#pragma GCC diagnostic pop

namespace {

bool HasSse41() {
    static const bool has = __builtin_cpu_supports("sse4.1");
    return has;
}

} // namespace

// With all widths available, 63 pixels split into 32, 16 and 8 by vectors and three pairs in the
// loop; pixel 62 has no partner and is not written. Every group size is even, so a pair is never
// split between two steps.
void BgraToYuv422(uint8_t* destination, const cRGBAPixel* source, int32_t count) {
    int32_t i = 0;
    if (count >= 8 && nOS::UseSSE() && HasSse41()) {
        i = YuvKernelsHaveAvx512() ? BgraToYuv422Avx512(destination, source, count) : 0;
        i += YuvKernelsHaveAvx2() ? BgraToYuv422Avx2(destination + int64_t(i) * 2, source + i, count - i) : 0;
        i += BgraToYuv422Sse41(destination + int64_t(i) * 2, source + i, count - i);
        // Only the destination pointer moves past the vector part; the source is still indexed by
        // i, so moving it as well would skip pixels.
        destination += int64_t(i) * 2;
    }
    for (; i + 1 < count; i += 2) {
        destination[0] = ChromaBlue(source[i]);
        destination[1] = Luma(source[i]);
        destination[2] = ChromaRed(source[i]);
        destination[3] = Luma(source[i + 1]);
        destination += 4;
    }
}

// Each pixel has its own chroma, so an odd count is converted in full. The destination must not be
// the source's memory: the first byte is written before the pixel's other values are computed from
// it.
void BgraToYuva444(uint8_t* destination, const cRGBAPixel* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        destination[0] = ChromaBlue(source[i]);
        destination[1] = Luma(source[i]);
        destination[2] = ChromaRed(source[i]);
        destination[3] = source[i].a;
        destination += 4;
    }
}

// The row may be left partly done by each width: 15 pixels take 8 with AVX2, 4 with SSE4.1 and one
// pair in the loop, and pixel 14 stays untouched. Here the source pointer moves on and the
// destination is indexed by i.
void Yuv422ToBgra(cRGBAPixel* destination, const uint8_t* source, int32_t count) {
    int32_t i = 0;
    if (count >= 4 && nOS::UseSSE() && HasSse41()) {
        i = YuvKernelsHaveAvx512() ? Yuv422ToBgraAvx512(destination, source, count) : 0;
        i += YuvKernelsHaveAvx2() ? Yuv422ToBgraAvx2(destination + i, source + int64_t(i) * 2, count - i) : 0;
        i += Yuv422ToBgraSse41(destination + i, source + int64_t(i) * 2, count - i);
        source += int64_t(i) * 2;
    }
    for (; i + 1 < count; i += 2) {
        // Both pixels of a pair use the same Cb and Cr without blending towards the neighbouring
        // pair, so pairs can be converted independently.
        const int32_t cb = source[0];
        const int32_t cr = source[2];
        destination[i] = FromYuv(source[1], cb, cr);
        destination[i + 1] = FromYuv(source[3], cb, cr);
        source += 4;
    }
}

// There is no SSE4.1 or plain step here, so the result is a multiple of 8 and the caller must
// finish the rest: 30 pixels give 16 + 8 = 24 with both widths, leaving 6. Fewer than 8 pixels
// give 0.
int32_t Yuv422ToPremultipliedBgraGroups(cRGBAPixel* destination, const uint8_t* source, const uint8_t* alpha,
                                        int32_t count) {
    if (!nOS::UseSSE()) {
        return 0;
    }
    int32_t i = YuvKernelsHaveAvx512() ? Yuv422ToPremultipliedBgraAvx512(destination, source, alpha, count) : 0;
    if (YuvKernelsHaveAvx2()) {
        i += Yuv422ToPremultipliedBgraAvx2(destination + i, source + int64_t(i) * 2, alpha + i, count - i);
    }
    return i;
}
