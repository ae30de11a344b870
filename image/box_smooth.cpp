#include "image/box_smooth.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "image/rgba_block.h"

namespace {

// floor(e / n) for every window sum e <= 255 x n, as a multiply and shift: with 2^shift > 255 x n^2 and
// multiplier = ceil(2^shift / n), the error of the product stays below 1 / n and never crosses an integer.
struct cBoxDivider {
    explicit cBoxDivider(uint32_t n) : n(n) {
        const unsigned __int128 bound = (unsigned __int128)255u * n * n;
        shift = 0;
        while (shift < 64 && ((unsigned __int128)1 << shift) <= bound)
            ++shift;
        const unsigned __int128 m = (((unsigned __int128)1 << shift) + n - 1) / n;
        exact = shift < 64 && m <= 0xFFFFFFFFu;
        multiplier = exact ? uint64_t(m) : 0;
    }
    uint32_t operator()(uint32_t e) const { return exact ? uint32_t((uint64_t(e) * multiplier) >> shift) : e / n; }

    uint32_t n;
    uint32_t shift;
    bool exact;
    uint64_t multiplier;
};

template <class T> std::unique_ptr<T[]> BoxSmoothAllocate(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// sums[i] += entering[i] - leaving[i] over count bytes, sixteen at a time.
void UpdateColumnSums(int32_t* sums, const uint8_t* entering, const uint8_t* leaving, size_t count) {
    size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + i));
        const __m128i out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + i));
        const __m128i low = _mm_sub_epi16(_mm_unpacklo_epi8(in, zero), _mm_unpacklo_epi8(out, zero));
        const __m128i high = _mm_sub_epi16(_mm_unpackhi_epi8(in, zero), _mm_unpackhi_epi8(out, zero));
        const __m128i parts[4] = {
            _mm_srai_epi32(_mm_unpacklo_epi16(low, low), 16), _mm_srai_epi32(_mm_unpackhi_epi16(low, low), 16),
            _mm_srai_epi32(_mm_unpacklo_epi16(high, high), 16), _mm_srai_epi32(_mm_unpackhi_epi16(high, high), 16)};
        for (int32_t k = 0; k < 4; ++k) {
            __m128i* at = reinterpret_cast<__m128i*>(sums + i + 4 * size_t(k));
            _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), parts[k]));
        }
    }
    for (; i < count; ++i)
        sums[i] += int32_t(entering[i]) - int32_t(leaving[i]);
}

// One output row of four-channel pixels from the column sums: the window sum of all four channels slides along in
// one vector, and floor(e / n) is taken as (e + 0.5) x (1 / n), which lands at least 0.5 / n away from any integer.
// In single precision (for windows up to 63 x 63, where the product's error stays below 0.5 / n) or in double
// precision (window sums below 2^31).
template <bool kSingle> void SlideRow4(const int32_t* columns, int32_t r, int32_t width, double inverse, uint8_t* out) {
    __m128i e = _mm_setzero_si128();
    for (int32_t k = -r; k <= r; ++k)
        e = _mm_add_epi32(e, _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + 4 * k)));
    const __m128 halfSingle = _mm_set1_ps(0.5f);
    const __m128 scaleSingle = _mm_set1_ps(float(inverse));
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d scale = _mm_set1_pd(inverse);
    for (int32_t x = 0; x < width; ++x) {
        __m128i q;
        if constexpr (kSingle) {
            q = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(e), halfSingle), scaleSingle));
        } else {
            const __m128d low = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(e), half), scale);
            const __m128d high = _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(e, 0x4E)), half), scale);
            q = _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
        }
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), q);
        const int32_t word = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + 4 * x, &word, 4);
        if (x + 1 < width) {
            const __m128i entering = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + 4 * (x + r + 1)));
            const __m128i leaving = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + 4 * (x - r)));
            e = _mm_add_epi32(e, _mm_sub_epi32(entering, leaving));
        }
    }
}

// The smoother over `channels` interleaved bytes per sample.
template <int32_t kChannels> void BoxSmoothChannels(uint8_t* data, int32_t width, int32_t height, int32_t size) {
    if (data == nullptr || width <= 0 || height <= 0 || size % 2 == 0)
        return;
    int32_t r = size / 2;
    if (r > height - 1)
        r = height - 1;
    if (r > width - 1)
        r = width - 1;
    if (r <= 0)
        return;
    const int32_t side = 2 * r + 1;
    const cBoxDivider divide(uint32_t(side) * uint32_t(side));
    const size_t stride = size_t(width) * kChannels;
    // The vector row needs window sums that fit a signed 32-bit lane.
    const bool vectorRow = kChannels == 4 && uint64_t(255) * side * side < (uint64_t(1) << 31);
    const double inverse = 1.0 / (double(side) * double(side));

    // Column sums for the columns -r .. width + r - 1, one per channel; the ring holds the last r + 1 source rows
    // (row q in slot q mod (r + 1)) once they have been overwritten by results.
    auto sums = BoxSmoothAllocate<int32_t>((size_t(width) + 2 * size_t(r)) * kChannels);
    auto ring = BoxSmoothAllocate<uint8_t>(stride * size_t(r + 1));
    if (!sums || !ring)
        return;
    int32_t* columns = sums.get() + size_t(r) * kChannels;
    auto row = [&](int32_t q) { return data + size_t(q) * stride; };
    auto mirror = [&](int32_t q) { return q < 0 ? -q : q >= height ? 2 * (height - 1) - q : q; };
    // The source content of row q while row y is the last one written: from the image while it is still there.
    auto source = [&](int32_t q, int32_t y) -> const uint8_t* {
        return q > y ? row(q) : ring.get() + size_t(q % (r + 1)) * stride;
    };
    auto mirrorEntries = [&] {
        for (int32_t j = 1; j <= r; ++j)
            for (int32_t c = 0; c < kChannels; ++c) {
                columns[-j * kChannels + c] = columns[j * kChannels + c];
                columns[(width - 1 + j) * kChannels + c] = columns[(width - 1 - j) * kChannels + c];
            }
    };

    for (int32_t j = -r; j <= r; ++j) {
        const uint8_t* in = row(mirror(j));
        for (size_t i = 0; i < stride; ++i)
            columns[i] += in[i];
    }
    mirrorEntries();

    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = row(y);
        std::memcpy(ring.get() + size_t(y % (r + 1)) * stride, out, stride);
        if (vectorRow) {
            if (side <= 63)
                SlideRow4<true>(columns, r, width, inverse, out);
            else
                SlideRow4<false>(columns, r, width, inverse, out);
        } else {
            uint32_t e[kChannels] = {};
            for (int32_t k = -r; k <= r; ++k)
                for (int32_t c = 0; c < kChannels; ++c)
                    e[c] += uint32_t(columns[k * kChannels + c]);
            for (int32_t x = 0; x < width; ++x) {
                const int32_t* entering = columns + (x + r + 1) * kChannels;
                const int32_t* leaving = columns + (x - r) * kChannels;
                for (int32_t c = 0; c < kChannels; ++c) {
                    out[x * kChannels + c] = uint8_t(divide(e[c]));
                    if (x + 1 < width)
                        e[c] += uint32_t(entering[c] - leaving[c]);
                }
            }
        }
        if (y == height - 1)
            break;
        const uint8_t* enteringRow = source(mirror(y + r + 1), y);
        const uint8_t* leavingRow = source(mirror(y - r), y);
        UpdateColumnSums(columns, enteringRow, leavingRow, stride);
        mirrorEntries();
    }
}

} // namespace

void BoxSmooth8(uint8_t* plane, int32_t width, int32_t height, int32_t size) {
    BoxSmoothChannels<1>(plane, width, height, size);
}

void BoxSmooth32(cRGBAPixel* pixels, int32_t width, int32_t height, int32_t size) {
    BoxSmoothChannels<4>(reinterpret_cast<uint8_t*>(pixels), width, height, size);
}

namespace {

// The window of a radius: the smoother shrinks any window to the picture, so a radius beyond the picture's larger
// side smooths as that side does (and 2 x radius + 1 stays within int32).
int32_t SmoothWindow(int32_t radius, int32_t width, int32_t height) {
    return 2 * std::min(radius, std::max(width, height)) + 1;
}

} // namespace

void cRGBABlock::Smooth(int32_t radius) {
    if (radius <= 0 || !HasPixels())
        return;
    BoxSmooth32(mPixels, mWidth, mHeight, SmoothWindow(radius, mWidth, mHeight));
}

void cRGBABlock::SmoothDensity(int32_t radius) {
    if (radius <= 0 || !HasPixels() || mWidth <= 0 || mHeight <= 0)
        return;
    const size_t count = size_t(mWidth) * size_t(mHeight);
    auto plane = BoxSmoothAllocate<uint8_t>(count);
    if (!plane)
        return;
    for (size_t i = 0; i < count; ++i)
        plane[i] = mPixels[i].a;
    BoxSmooth8(plane.get(), mWidth, mHeight, SmoothWindow(radius, mWidth, mHeight));
    for (size_t i = 0; i < count; ++i) {
        const int32_t f = 2 * int32_t(plane[i]) - 254;
        cRGBAPixel& p = mPixels[i];
        if (f <= 0) {
            p = {0, 0, 0, 0};
        } else if (f <= 255) {
            auto scale = [f](uint8_t c) {
                const uint32_t t = uint32_t(c) * uint32_t(f) + 128;
                return uint8_t((t + (t >> 8)) >> 8);
            };
            p = {scale(p.b), scale(p.g), scale(p.r), scale(p.a)};
        }
    }
}
