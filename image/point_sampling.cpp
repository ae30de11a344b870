#include "image/point_sampling.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/system_info.h"
#include "image/internal/bilinear_kernels.h"
#include "image/internal/sampling_support.h"
#include "image/mask_block.h"

using nBilinear::Channel;
using nBilinear::Interpolate;
using nSampling::kClear;
using nSampling::Usable;
using nSampling::WrapIndex;
using nSampling::WrapReal;

namespace {

// The unit-step test of SampleNearestLine uses 1e-5 as a single-precision constant.
constexpr double kStepTolerance = double(1e-5f);
// The bias of the field kernels: 0.001 in single precision, widened.
constexpr double kFieldBias = double(0.001f);

// The pixel at (i, j), or transparent outside the image.
inline const cRGBAPixel& PixelOrClear(const cRGBABlock* image, int32_t i, int32_t j) {
    if (uint32_t(i) < uint32_t(image->mWidth) && uint32_t(j) < uint32_t(image->mHeight))
        return image->At(i, j);
    return kClear;
}

// floor(v) limited to [0, size - 1]; NaN reads as 0.
inline int32_t ClampedFloor(double v, int32_t size) {
    const double f = std::floor(v);
    if (!(f >= 0.0))
        return 0;
    if (f > double(size - 1))
        return size - 1;
    return int32_t(f);
}

// Field rows for a position v with l = floor(v): the upper and lower rows and the weight of the lower one. Mode 1
// reads only odd rows and mode 2 only even rows, so one field of an interlaced frame is not mixed with the other.
struct cFieldRows {
    int64_t upper;
    int64_t lower;
    double fy;
};

inline cFieldRows FieldRows(double v, int32_t fieldMode) {
    const double fl = std::floor(v);
    const int64_t l = int64_t(fl);
    const bool odd = (l & 1) != 0;
    const bool sameParity = (fieldMode == 1 && odd) || (fieldMode == 2 && !odd);
    if (fieldMode != 1 && fieldMode != 2)
        return {l, l + 1, v - fl};
    if (sameParity)
        return {l, l + 2, (v - fl) / 2.0};
    return {l - 1, l + 1, (v - fl + 1.0) / 2.0};
}

// The pixel at (x, y) as SampleNearest reads it, for a usable image.
// floor(v) lies in [0, size) exactly when v does (size a whole number), and there it is v truncated: no floor call.
inline cRGBAPixel NearestInImage(const cRGBABlock* image, double x, double y) {
    if (!(x >= 0.0 && x < double(image->mWidth) && y >= 0.0 && y < double(image->mHeight)))
        return kClear;
    return image->At(int32_t(x), int32_t(y));
}

// Two neighbouring pixels widened to 16-bit lanes: the first in the low half, the second in the high half.
inline __attribute__((always_inline)) __m128i PairToWords(const cRGBAPixel* pair) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)), _mm_setzero_si128());
}

// nBilinear::BlendVector with the same arithmetic lane by lane; where both neighbours of both rows are inside, each
// row's pair is read with one load.
inline __attribute__((always_inline)) cRGBAPixel BlendVectorPaired(const cRGBABlock* image, const nBilinear::cAxis& x,
                                                                   const nBilinear::cAxis& y) {
    if (x.first < 0 || x.second < 0 || y.first < 0 || y.second < 0)
        return nBilinear::BlendVector(image, x, y);
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = PairToWords(image->Row(y.first) + x.first);
    const __m128i lower = PairToWords(image->Row(y.second) + x.first);
    const float fx = float(x.fraction);
    const float fy = float(y.fraction);
    const __m128 wx = _mm_set1_ps(fx);
    const __m128 wx0 = _mm_set1_ps(1.0f - fx);
    const __m128 top = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(upper, zero)), wx0),
                                  _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(upper, zero)), wx));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lower, zero)), wx0),
                                     _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lower, zero)), wx));
    const __m128 sum = _mm_add_ps(_mm_mul_ps(top, _mm_set1_ps(1.0f - fy)), _mm_mul_ps(bottom, _mm_set1_ps(fy)));
    const __m128i words = _mm_cvtps_epi32(sum);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), zero);
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes));
    cRGBAPixel result;
    std::memcpy(&result, &packed, 4);
    return result;
}

// The four channels of a pixel as 32-bit lanes.
inline __m128i PixelToInts(const cRGBAPixel& p) {
    uint32_t word;
    std::memcpy(&word, &p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(word)), zero), zero);
}

// Two channels of nBilinear::Channel<double> at once: the same integer differences and the same double operations
// in the same order, truncated.
inline __m128i ChannelPair(__m128i c00, __m128i d10, __m128i d01, __m128i d11, __m128d fx, __m128d fy, __m128d bias) {
    const __m128d base = _mm_add_pd(_mm_cvtepi32_pd(c00), _mm_mul_pd(_mm_cvtepi32_pd(d10), fx));
    const __m128d rise = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(d01), _mm_mul_pd(_mm_cvtepi32_pd(d11), fx)), fy);
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_add_pd(base, rise), bias));
}

// nBilinear::Interpolate<double> with the channels two at a time: the same bytes, alpha 0 giving transparent.
inline cRGBAPixel InterpolateDoublePaired(const cRGBAPixel& p00, const cRGBAPixel& p10, const cRGBAPixel& p01,
                                          const cRGBAPixel& p11, double fx, double fy, double bias) {
    const __m128i c00 = PixelToInts(p00);
    const __m128i c10 = PixelToInts(p10);
    const __m128i c01 = PixelToInts(p01);
    const __m128i c11 = PixelToInts(p11);
    const __m128i d10 = _mm_sub_epi32(c10, c00);
    const __m128i d01 = _mm_sub_epi32(c01, c00);
    const __m128i d11 = _mm_sub_epi32(_mm_sub_epi32(_mm_add_epi32(c11, c00), c10), c01);
    const __m128d wx = _mm_set1_pd(fx);
    const __m128d wy = _mm_set1_pd(fy);
    const __m128d b = _mm_set1_pd(bias);
    const __m128i low = ChannelPair(c00, d10, d01, d11, wx, wy, b);
    const __m128i high = ChannelPair(_mm_srli_si128(c00, 8), _mm_srli_si128(d10, 8), _mm_srli_si128(d01, 8),
                                     _mm_srli_si128(d11, 8), wx, wy, b);
    const __m128i truncated = _mm_unpacklo_epi64(low, high);
    if (_mm_cvtsi128_si32(_mm_srli_si128(truncated, 12)) == 0)
        return kClear;
    // Each truncated value keeps its low byte, as the narrowing of the plain kernel does.
    const __m128i values = _mm_and_si128(truncated, _mm_set1_epi32(0xFF));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(values, values), _mm_setzero_si128());
    const uint32_t packed = uint32_t(_mm_cvtsi128_si32(bytes));
    cRGBAPixel result;
    std::memcpy(&result, &packed, 4);
    return result;
}

// nBilinear::BlendPlain, with the paired channels while the processor switch is on.
inline cRGBAPixel BlendDouble(const cRGBABlock* image, const nBilinear::cAxis& x, const nBilinear::cAxis& y,
                              double bias) {
    if (!nOS::UseSSE())
        return nBilinear::BlendPlain(image, x, y, bias);
    return InterpolateDoublePaired(nBilinear::Fetch(image, x.first, y.first),
                                   nBilinear::Fetch(image, x.second, y.first),
                                   nBilinear::Fetch(image, x.first, y.second),
                                   nBilinear::Fetch(image, x.second, y.second), x.fraction, y.fraction, bias);
}

// SampleBilinear for a usable image, in the mode the caller has read.
template <bool tVector> inline cRGBAPixel BilinearInImage(const cRGBABlock* image, double x, double y) {
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    if constexpr (tVector) {
        if (!nBilinear::SplitClearDouble(x, image->mWidth, &ax) || !nBilinear::SplitClearDouble(y, image->mHeight, &ay))
            return kClear;
        return BlendVectorPaired(image, ax, ay);
    } else {
        if (!nBilinear::SplitClearSingle(x, image->mWidth, &ax) || !nBilinear::SplitClearSingle(y, image->mHeight, &ay))
            return kClear;
        return nBilinear::BlendPlain(image, ax, ay, 1e-5);
    }
}

inline cRGBAPixel BilinearTileInImage(const cRGBABlock* image, double x, double y) {
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    if (!nBilinear::SplitTile(x, image->mWidth, &ax) || !nBilinear::SplitTile(y, image->mHeight, &ay))
        return kClear;
    return BlendDouble(image, ax, ay, 0.0);
}

// values[k] = read(image, x_k, y_k) along positions advanced by addition; transparent for an unusable image.
template <typename tRead>
inline void ReadSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                      int32_t count, tRead read) {
    if (count <= 0)
        return;
    if (!Usable(image)) {
        std::fill(values, values + count, kClear);
        return;
    }
    for (int32_t k = 0; k < count; ++k) {
        values[k] = read(image, x, y);
        x += stepx;
        y += stepy;
    }
}

// values[k] = read(image, xs[k], ys[k]); transparent for an unusable image.
template <typename tRead>
inline void ReadPoints(const cRGBABlock* image, const double* xs, const double* ys, cRGBAPixel* values, int32_t count,
                       tRead read) {
    if (count <= 0)
        return;
    if (!Usable(image)) {
        std::fill(values, values + count, kClear);
        return;
    }
    for (int32_t k = 0; k < count; ++k)
        values[k] = read(image, xs[k], ys[k]);
}

} // namespace

void SampleNearestSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                        int32_t count) {
    ReadSteps(image, x, y, stepx, stepy, values, count, NearestInImage);
}

void SampleBilinearSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                         int32_t count) {
    if (nOS::UseSSE())
        ReadSteps(image, x, y, stepx, stepy, values, count, BilinearInImage<true>);
    else
        ReadSteps(image, x, y, stepx, stepy, values, count, BilinearInImage<false>);
}

void SampleBilinearPoints(const cRGBABlock* image, const double* xs, const double* ys, cRGBAPixel* values,
                          int32_t count) {
    // Lambdas rather than function pointers, so that the kernel is inlined into the loop.
    if (nOS::UseSSE())
        ReadPoints(image, xs, ys, values, count,
                   [](const cRGBABlock* i, double x, double y) { return BilinearInImage<true>(i, x, y); });
    else
        ReadPoints(image, xs, ys, values, count,
                   [](const cRGBABlock* i, double x, double y) { return BilinearInImage<false>(i, x, y); });
}

void SampleBilinearTileSteps(const cRGBABlock* image, double x, double y, double stepx, double stepy,
                             cRGBAPixel* values, int32_t count) {
    ReadSteps(image, x, y, stepx, stepy, values, count, BilinearTileInImage);
}

cRGBAPixel SampleNearest(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    return NearestInImage(image, x, y);
}

cRGBAPixel SampleNearestClamped(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    return image->At(ClampedFloor(x, image->mWidth), ClampedFloor(y, image->mHeight));
}

cRGBAPixel SampleNearestTile(const cRGBABlock* image, double x, double y) {
    int32_t i;
    int32_t j;
    if (!Usable(image) || !WrapIndex(std::floor(x), image->mWidth, &i) || !WrapIndex(std::floor(y), image->mHeight, &j))
        return kClear;
    return image->At(i, j);
}

cRGBAPixel SampleNearestTileX(const cRGBABlock* image, double x, double y) {
    int32_t i;
    if (!Usable(image) || !WrapIndex(std::trunc(x), image->mWidth, &i))
        return kClear;
    const double fy = std::floor(y);
    if (!(fy >= 0.0 && fy < double(image->mHeight)))
        return kClear;
    return image->At(i, int32_t(fy));
}

cRGBAPixel SampleNearestTileY(const cRGBABlock* image, double x, double y) {
    int32_t j;
    if (!Usable(image) || !WrapIndex(std::trunc(y), image->mHeight, &j))
        return kClear;
    const double fx = std::floor(x);
    if (!(fx >= 0.0 && fx < double(image->mWidth)))
        return kClear;
    return image->At(int32_t(fx), j);
}

cRGBAPixel SampleNearestInside(const cRGBABlock* image, double x, double y) {
    if (!Usable(image) || x < 0.0 || y < 0.0)
        return kClear;
    const double tx = std::trunc(x);
    const double ty = std::trunc(y);
    if (!(tx < double(image->mWidth) && ty < double(image->mHeight)))
        return kClear;
    return image->At(int32_t(tx), int32_t(ty));
}

cRGBAPixel SampleNearestUnchecked(const cRGBABlock* image, double x, double y) {
    return image->At(int32_t(std::floor(x)), int32_t(std::floor(y)));
}

void SampleNearestLine(const cRGBABlock* image, double x, double y, double stepx, double stepy, cRGBAPixel* values,
                       int32_t count) {
    if (count <= 0)
        return;
    if (!Usable(image)) {
        std::fill(values, values + count, kClear);
        return;
    }
    const double w = image->mWidth;
    const double h = image->mHeight;
    auto inside = [w, h](double px, double py) { return px >= 0.0 && px < w && py >= 0.0 && py < h; };
    if (inside(x, y) && inside(x + double(count - 1) * stepx, y + double(count - 1) * stepy)) {
        if (std::fabs(stepx - 1.0) < kStepTolerance && std::fabs(stepy) < kStepTolerance) {
            // A step a little below 1 keeps the last position inside while the copied run would pass the end of
            // the row: copy only what the row holds.
            const int32_t column = int32_t(x);
            const int32_t n = std::min(count, image->mWidth - column);
            std::memcpy(values, image->Row(int32_t(y)) + column, size_t(n) * sizeof(cRGBAPixel));
            return;
        }
        for (int32_t k = 0; k < count; ++k) {
            const int32_t column = int32_t(x + double(k) * stepx);
            const int32_t row = int32_t(y + double(k) * stepy);
            if (column >= image->mWidth || row >= image->mHeight)
                return;
            values[k] = image->At(column, row);
        }
        return;
    }
    if (stepy != 0.0) {
        for (int32_t k = 0; k < count; ++k) {
            const double px = x + double(k) * stepx;
            const double py = y + double(k) * stepy;
            values[k] = inside(px, py) ? image->At(int32_t(px), int32_t(py)) : kClear;
        }
        return;
    }
    if (!(y >= 0.0 && y < h)) {
        std::fill(values, values + count, kClear);
        return;
    }
    const cRGBAPixel* row = image->Row(int32_t(y));
    for (int32_t k = 0; k < count; ++k) {
        const double px = x + double(k) * stepx;
        values[k] = px >= 0.0 && px < w ? row[int32_t(px)] : kClear;
    }
}

cRGBAPixel SampleBilinear(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    if (nOS::UseSSE())
        return BilinearInImage<true>(image, x, y);
    return BilinearInImage<false>(image, x, y);
}

cRGBAPixel SampleBilinearFloat(const cRGBABlock* image, float x, float y) {
    if (!Usable(image))
        return kClear;
    const float u = x - 0.5f;
    const float v = y - 0.5f;
    if (!(u > -1.0f && v > -1.0f && double(u) < double(image->mWidth) && double(v) < double(image->mHeight)))
        return kClear;
    const float fi = std::floor(u);
    const float fj = std::floor(v);
    const int32_t i = int32_t(fi);
    const int32_t j = int32_t(fj);
    return Interpolate<float>(PixelOrClear(image, i, j), PixelOrClear(image, i + 1, j), PixelOrClear(image, i, j + 1),
                              PixelOrClear(image, i + 1, j + 1), u - fi, v - fj, 0.001f);
}

cRGBAPixel SampleBilinearUnchecked(const cRGBABlock* image, float x, float y) {
    const float u = x - 0.5f;
    const float v = y - 0.5f;
    const float fi = std::floor(u);
    const float fj = std::floor(v);
    const int32_t i = int32_t(fi);
    const int32_t j = int32_t(fj);
    return Interpolate<float>(image->At(i, j), image->At(i + 1, j), image->At(i, j + 1), image->At(i + 1, j + 1),
                              u - fi, v - fj, 0.001f);
}

cRGBAPixel SampleBilinearClamp(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    nBilinear::SplitClamp(x, image->mWidth, &ax);
    nBilinear::SplitClamp(y, image->mHeight, &ay);
    return BlendDouble(image, ax, ay, 0.0);
}

cRGBAPixel SampleBilinearTile(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    return BilinearTileInImage(image, x, y);
}

cRGBAPixel SampleBilinearTileX(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    if (image->mWidth == 1 && image->mHeight == 1)
        return image->At(0, 0);
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    if (!nBilinear::SplitClearDouble(y, image->mHeight, &ay) || !nBilinear::SplitTile(x, image->mWidth, &ax))
        return kClear;
    return BlendDouble(image, ax, ay, 0.0);
}

cRGBAPixel SampleBilinearTileY(const cRGBABlock* image, double x, double y) {
    if (!Usable(image))
        return kClear;
    if (image->mWidth == 1 && image->mHeight == 1)
        return image->At(0, 0);
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    if (!nBilinear::SplitClearDouble(x, image->mWidth, &ax) || !nBilinear::SplitTile(y, image->mHeight, &ay))
        return kClear;
    return BlendDouble(image, ax, ay, 0.0);
}

cRGBAPixel SampleBilinearField(const cRGBABlock* image, double x, double y, int32_t fieldMode) {
    if (!Usable(image))
        return kClear;
    const int32_t w = image->mWidth;
    const int32_t h = image->mHeight;
    if (!(x > -0.5 && y > -0.5 && x <= double(float(w) - 0.5f) && y <= double(float(h) - 0.5f)))
        return kClear;
    const double u = std::max(x - 0.5, 0.0);
    const int32_t i = int32_t(u);
    const cFieldRows rows = FieldRows(y - 0.5, fieldMode);
    // Rows above and below the image read the edge rows.
    const int32_t upper = int32_t(std::clamp<int64_t>(rows.upper, 0, h - 1));
    const int32_t lower = int32_t(std::clamp<int64_t>(rows.lower, 0, h - 1));
    return Interpolate<double>(PixelOrClear(image, i, upper), PixelOrClear(image, i + 1, upper),
                               PixelOrClear(image, i, lower), PixelOrClear(image, i + 1, lower), u - i, rows.fy,
                               kFieldBias);
}

cRGBAPixel SampleBilinearFieldTile(const cRGBABlock* image, double x, double y, int32_t fieldMode) {
    double u;
    double v;
    if (!Usable(image) || !WrapReal(x - 0.5, image->mWidth, &u) || !WrapReal(y - 0.5, image->mHeight, &v))
        return kClear;
    const int32_t h = image->mHeight;
    const int32_t i = int32_t(u);
    const int32_t i1 = i + 1 < image->mWidth ? i + 1 : 0;
    const cFieldRows rows = FieldRows(v, fieldMode);
    // A row past the end wraps to the first row of the field; an image of one row has no odd row and reads row 0.
    const int32_t firstOfField = fieldMode == 1 && h > 1 ? 1 : 0;
    const int32_t lower = rows.lower < h ? int32_t(rows.lower) : firstOfField;
    int32_t upper = int32_t(rows.upper);
    if (upper < 0) // only in mode 1, above row 0: the last odd row
        upper = h == 1 ? 0 : ((h - 1) & 1) != 0 ? h - 1 : h - 2;
    return Interpolate<double>(image->At(i, upper), image->At(i1, upper), image->At(i, lower), image->At(i1, lower),
                               u - i, rows.fy, kFieldBias);
}

int32_t SampleMaskBilinearTile(const cMask8Block* mask, double x, double y) {
    double u;
    double v;
    if (mask == nullptr || mask->mSamples == nullptr || mask->mWidth <= 0 || mask->mHeight <= 0 ||
        !WrapReal(x - 0.5, mask->mWidth, &u) || !WrapReal(y - 0.5, mask->mHeight, &v))
        return 0;
    const int32_t i = int32_t(u);
    const int32_t j = int32_t(v);
    const int32_t i1 = i + 1 < mask->mWidth ? i + 1 : 0;
    const int32_t j1 = j + 1 < mask->mHeight ? j + 1 : 0;
    const uint8_t* row0 = mask->Row(j);
    const uint8_t* row1 = mask->Row(j1);
    return Channel<double>(row0[i], row0[i1], row1[i], row1[i1], u - i, v - j, 0.0);
}
