/*
 * Applies a square weight kernel to an image, one band of rows at a time. The constructor turns
 * the kernel into lists of nonzero taps, one list per kernel row, and folds the sum of the weights
 * into the scale. ProcessRange slides a window of float rows down the image, filled by FetchRow,
 * which asks MapRow and MapColumn what to read beyond the edges. A band reads source rows above
 * and below its own range, so the destination needs to be a different image from the source.
 */
#include "effects/engines/convolution.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace nRender8 {

// A scale of 0 is taken as 1. The const_cast only serves the base constructor; the methods here do
// no more than read from mImage.
cConvolution::cConvolution(const cRGBABlock* source, cRGBABlock* destination, const nValue::cConvolveMatrix& kernel,
                           int32_t field, int32_t border, double scale, uint8_t alpha)
    : cRowEngine(const_cast<cRGBABlock*>(source), destination), mKernel(kernel), mField(field), mBorder(border),
      mScale(scale == 0.0 ? 1.0 : scale), mAlpha(alpha), mRadius(kernel.Size() / 2), mSize(kernel.Size()) {
    double sum = 0.0;
    mTaps.resize(size_t(std::max(mSize, 0)));
    for (int32_t j = 0; j < mSize; ++j)
        for (int32_t c = 0; c < mSize; ++c) {
            const double k = mKernel.At(j, c);
            if (k != 0.0) {
                mTaps[size_t(j)].push_back({c, float(k)});
                sum += k;
            }
        }
    // Normalises the result: nine weights of 1 with scale 1 give 1/9. A kernel that sums to 0,
    // such as an edge filter, keeps the scale as given, which also avoids dividing by 0.
    if (sum != 0.0)
        mScale /= sum;
}

int32_t cConvolution::MapColumn(int32_t i, int32_t n) const {
    if (i >= 0 && i < n)
        return i;
    switch (mBorder) {
    case kMirror:
        // Repeats the edge column: -1 maps to 0, -2 to 1, and n to n - 1.
        i = i < 0 ? -1 - i : 2 * n - 1 - i;
        break;
    case kWrap:
        // The remainder of a negative number is never positive in C++, so n is added before the
        // second one: with n = 5, column -1 goes to 4.
        i = ((i % n) + n) % n;
        break;
    case kExtend:
        break;
    default:
        return -1;
    }
    // An image narrower than the kernel's reach: what is still outside takes the nearest edge.
    return std::clamp(i, 0, n - 1);
}

int32_t cConvolution::MapRow(int32_t i, int32_t n) const {
    if (i >= 0 && i < n)
        return i;
    switch (mBorder) {
    case kMirror:
        i = i < 0 ? -i : 2 * n - 1 - i;
        break;
    case kWrap:
        i = ((i % n) + n) % n;
        break;
    case kExtend:
        break;
    default:
        return -1;
    }
    return std::clamp(i, 0, n - 1);
}

// Fills buffer with width + mSize - 1 pixels of four floats in b, g, r, a order. Source column 0
// sits at index mRadius, so kernel column c for pixel x is found at index x + c and the inner
// loops need no border test.
void cConvolution::FetchRow(int32_t v, float* buffer) const {
    const cRGBABlock& source = *mImage;
    const int32_t width = source.Width();
    const int32_t padded = width + mSize - 1;
    const int32_t row = MapRow(v, source.Height());
    if (row < 0) {
        std::memset(buffer, 0, sizeof(float) * 4 * size_t(padded));
        return;
    }
    const cRGBAPixel* in = source.Row(row);
    // The image's own columns first, then the padding on both sides by the border rule.
    const __m128i zero = _mm_setzero_si128();
    for (int32_t x = 0; x < width; ++x) {
        const __m128i p = _mm_cvtsi32_si128(
            int32_t(uint32_t(in[x].b) | uint32_t(in[x].g) << 8 | uint32_t(in[x].r) << 16 | uint32_t(in[x].a) << 24));
        _mm_storeu_ps(buffer + 4 * (x + mRadius),
                      _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(p, zero), zero)));
    }
    for (int32_t i = 0; i < padded; ++i) {
        // Jumps over the image columns already written. With kernel size 1 or 2 there is no
        // padding on the right, so i lands on padded and the check below has to end the loop.
        if (i == mRadius)
            i += width;
        if (i >= padded)
            break;
        const int32_t column = MapColumn(i - mRadius, width);
        float* out = buffer + 4 * i;
        if (column < 0) {
            out[0] = out[1] = out[2] = out[3] = 0.0f;
        } else {
            const cRGBAPixel p = in[column];
            out[0] = p.b, out[1] = p.g, out[2] = p.r, out[3] = p.a;
        }
    }
}

void cConvolution::ProcessRange(int32_t first, int32_t last) {
    const cRGBABlock& source = *mImage;
    const int32_t width = source.Width();
    const int32_t n = mSize;
    const size_t padded = size_t(width + n - 1) * 4;
    std::unique_ptr<float[]> storage(new float[padded * size_t(n)]());
    std::vector<float*> buffers(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j)
        buffers[size_t(j)] = storage.get() + padded * size_t(j);
    // Loads the window except for its last row, which the loop below adds for each y. With n = 3
    // and first = 10 these are rows 9 and 10, and y = 10 fetches row 11.
    for (int32_t j = 0; j < n - 1; ++j)
        FetchRow(first - mRadius + j, buffers[size_t(j)]);

    // Chooses only the conversion to integers, since the SSE2 arithmetic runs either way: 99.7
    // becomes 100 with it and 99 without.
    const bool rounding = nOS::UseSSE();
    const __m128 scale = _mm_set1_ps(float(mScale));
    const __m128 zero = _mm_setzero_ps();
    const __m128 top = _mm_set1_ps(255.0f);
    for (int32_t y = first; y <= last; ++y) {
        FetchRow(y - mRadius + n - 1, buffers[size_t(n - 1)]);
        // Rows outside the field keep what the destination holds, yet the fetch above and the
        // rotation below still run for them, or the window would fall out of step with y.
        if (RowInField(y, mField)) {
            const cRGBAPixel* in = source.Row(y);
            cRGBAPixel* out = mTarget->Row(y);
            // Four pixels at a time, each with its own sum taken tap by tap in the same order as a single pixel's,
            // so that the sums do not wait on each other.
            auto finish = [&](int32_t x, __m128 sum) {
                const __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(scale, sum), zero), top);
                // Ties to even on the vector path, towards 0 on the plain one.
                const __m128i bytes = rounding ? _mm_cvtps_epi32(v) : _mm_cvttps_epi32(v);
                alignas(16) int32_t c[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(c), bytes);
                const uint8_t a = mAlpha != 0 ? uint8_t(c[3]) : in[x].a;
                // Limiting each colour to alpha keeps the pixel valid as premultiplied colour.
                out[x] = {uint8_t(std::min<int32_t>(c[0], a)), uint8_t(std::min<int32_t>(c[1], a)),
                          uint8_t(std::min<int32_t>(c[2], a)), a};
            };
            int32_t x = 0;
            for (; x + 4 <= width; x += 4) {
                __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
                for (int32_t j = 0; j < n; ++j) {
                    const float* row = buffers[size_t(j)] + 4 * x;
                    for (const cTap& tap : mTaps[size_t(j)]) {
                        const __m128 w = _mm_set1_ps(tap.weight);
                        const float* p = row + 4 * tap.column;
                        s0 = _mm_add_ps(s0, _mm_mul_ps(w, _mm_loadu_ps(p)));
                        s1 = _mm_add_ps(s1, _mm_mul_ps(w, _mm_loadu_ps(p + 4)));
                        s2 = _mm_add_ps(s2, _mm_mul_ps(w, _mm_loadu_ps(p + 8)));
                        s3 = _mm_add_ps(s3, _mm_mul_ps(w, _mm_loadu_ps(p + 12)));
                    }
                }
                // The four pixels packed to bytes together, alpha taken from the source when asked, then every
                // colour byte limited to its pixel's alpha.
                auto level = [&](__m128 sum) {
                    const __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(scale, sum), zero), top);
                    return rounding ? _mm_cvtps_epi32(v) : _mm_cvttps_epi32(v);
                };
                // The levels are already within 0 .. 255, so both saturating packs leave their
                // values unchanged.
                __m128i v =
                    _mm_packus_epi16(_mm_packs_epi32(level(s0), level(s1)), _mm_packs_epi32(level(s2), level(s3)));
                if (mAlpha == 0) {
                    const __m128i alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
                    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
                    v = _mm_or_si128(_mm_andnot_si128(alphaMask, v), _mm_and_si128(alphaMask, kept));
                }
                // Copies alpha into all four bytes, 0x80 becoming 0x80808080, so the bytewise
                // minimum caps the colours and leaves alpha as it is.
                const __m128i a = _mm_srli_epi32(v, 24);
                const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 8));
                const __m128i limit = _mm_or_si128(a2, _mm_slli_epi32(a2, 16));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_min_epu8(v, limit));
            }
            for (; x < width; ++x) {
                __m128 sum = _mm_setzero_ps();
                for (int32_t j = 0; j < n; ++j) {
                    const float* row = buffers[size_t(j)] + 4 * x;
                    for (const cTap& tap : mTaps[size_t(j)])
                        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(tap.weight), _mm_loadu_ps(row + 4 * tap.column)));
                }
                finish(x, sum);
            }
        }
        // Moves pointers, not pixels: the oldest row goes to the end, where the next fetch
        // overwrites it, and buffers[j] again lines up with kernel row j.
        std::rotate(buffers.begin(), buffers.begin() + 1, buffers.end());
    }
}

void RenderConvolution(const cRGBABlock* source, cRGBABlock* destination, const nValue::cConvolveMatrix& kernel,
                       int32_t field, int32_t border, double scale, uint8_t alpha) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height() || kernel.Size() < 1)
        return;
    cConvolution engine(source, destination, kernel, field, border, scale, alpha);
    engine.Run();
}

} // namespace nRender8
