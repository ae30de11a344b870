#include "effects/engines/median_blur.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/rgba_block.h"

namespace nRender8 {

namespace {

// Largest k in 0 .. radius with k^2 + v^2 <= radius^2, 0 when none.
int32_t DiscHalfWidth(int32_t radius, double v) {
    const double room = double(radius) * radius - v * v;
    if (room < 0.0)
        return 0;
    int32_t k = std::min(radius, int32_t(std::sqrt(room)) + 1);
    while (k > 0 && double(k) * k > room)
        --k;
    return k;
}

constexpr int32_t kHashBuckets = 347;
constexpr int32_t kMaxVerticalRadius = 1 << 20;

// The radius, no less than 0 and no more than the picture's diagonal: the blur's reach stops there, and the disc's
// tables and windows stay the picture's size.
int32_t ReachInPicture(const cRGBABlock* source, int32_t radius) {
    const double diagonal =
        source != nullptr ? std::ceil(std::hypot(double(source->Width()), double(source->Height()))) : 0.0;
    return int32_t(std::clamp(double(radius), 0.0, diagonal));
}

} // namespace

cMedianBlur::cMedianBlur(const cRGBABlock* source, cRGBABlock* destination, int32_t radius, int32_t mode, int32_t field,
                         double pixelAspect)
    : cRowEngine(const_cast<cRGBABlock*>(source), destination), mRadius(ReachInPicture(source, radius)), mVerticalRadius(0),
      mRowCount(1), mMode(mode), mField(field), mPixelAspect(pixelAspect) {
    const double aspect = pixelAspect > 0.0 ? pixelAspect : 1.0;
    // A vanishing aspect would ask for rows without end; no image is that high.
    mVerticalRadius =
        mRadius == 0 ? 0 : int32_t(std::min(std::ceil(double(mRadius) / aspect), double(kMaxVerticalRadius)));
    mRowCount = 2 * mVerticalRadius + 1;
    mHalfWidths.assign(size_t(mRowCount), 0);
    for (int32_t i = 0; mVerticalRadius > 0 && i < mRowCount; ++i)
        mHalfWidths[size_t(i)] =
            DiscHalfWidth(mRadius, (2.0 * mRadius / (2.0 * mVerticalRadius)) * i - double(mRadius));
    mDisc.resize(size_t(2 * mRadius + 1));
    for (int32_t j = -mRadius; j <= mRadius; ++j)
        mDisc[size_t(j + mRadius)] = DiscHalfWidth(mRadius, double(j));
}

void cMedianBlur::ProcessRange(int32_t first, int32_t last) {
    switch (mMode) {
    case kMean:
        MeanRows(first, last);
        break;
    case kMeanOfMaxima:
    case kMeanOfMinima:
    case kSimilarityMean:
        CentreRows(first, last);
        break;
    case kMaximum:
        ExtremeRows(first, last, true);
        break;
    case kMinimum:
        ExtremeRows(first, last, false);
        break;
    case kMostFrequent:
        MostFrequentRows(first, last);
        break;
    default:
        break;
    }
}

// Sums along each disc row from running sums of the source rows: per pixel one difference per disc row.
void cMedianBlur::MeanRows(int32_t first, int32_t last) {
    const cRGBABlock& source = *mImage;
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const int32_t r = mRadius;
    const int32_t slots = std::min(2 * r + 1, height);
    // Running sums of source row q (four channels, one entry per column plus the leading 0) in slot q mod slots.
    std::vector<uint32_t> sums(size_t(slots) * size_t(width + 1) * 4);
    std::vector<int32_t> held(size_t(slots), -1);
    auto rowSums = [&](int32_t q) {
        uint32_t* p = sums.data() + size_t(q % slots) * size_t(width + 1) * 4;
        if (held[size_t(q % slots)] != q) {
            held[size_t(q % slots)] = q;
            const cRGBAPixel* in = source.Row(q);
            p[0] = p[1] = p[2] = p[3] = 0;
            for (int32_t x = 0; x < width; ++x) {
                p[4 * x + 4] = p[4 * x] + in[x].b;
                p[4 * x + 5] = p[4 * x + 1] + in[x].g;
                p[4 * x + 6] = p[4 * x + 2] + in[x].r;
                p[4 * x + 7] = p[4 * x + 3] + in[x].a;
            }
        }
        return static_cast<const uint32_t*>(p);
    };
    std::vector<const uint32_t*> rows(static_cast<size_t>(slots));
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        const int32_t top = std::max(0, y - r);
        const int32_t bottom = std::min(height - 1, y + r);
        for (int32_t q = top; q <= bottom; ++q)
            rows[size_t(q - top)] = rowSums(q);
        cRGBAPixel* out = mTarget->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            __m128i sum = _mm_setzero_si128();
            uint32_t count = 0;
            for (int32_t q = top; q <= bottom; ++q) {
                const int32_t h = mDisc[size_t(q - y + r)];
                const int32_t x0 = std::max(0, x - h);
                const int32_t x1 = std::min(width - 1, x + h);
                const uint32_t* p = rows[size_t(q - top)];
                const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * (x1 + 1)));
                const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * x0));
                sum = _mm_add_epi32(sum, _mm_sub_epi32(right, left));
                count += uint32_t(x1 - x0 + 1);
            }
            alignas(16) uint32_t total[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(total), sum);
            // floor(total / count): the half added keeps the product off the integer below an exact quotient.
            const double inverse = 1.0 / double(count);
            out[x] = {uint8_t((total[0] + 0.5) * inverse), uint8_t((total[1] + 0.5) * inverse),
                      uint8_t((total[2] + 0.5) * inverse), uint8_t((total[3] + 0.5) * inverse)};
        }
    }
}

// The largest or smallest byte over the disc. Each source row is padded with the neutral byte (0 for the maximum,
// 255 for the minimum, so outside pixels count for nothing) and turned into its running extremes over the spans
// 2h + 1 for h = 0 .. radius, each from the one before: E(h)[x] = extreme of E(h - 1)[x - 1] and E(h - 1)[x + 1]
// (with E(0)[x] itself for h = 1). An output pixel is then the extreme of one entry per disc row.
void cMedianBlur::ExtremeRows(int32_t first, int32_t last, bool maximum) {
    if (maximum)
        ExtremeBand<true>(first, last);
    else
        ExtremeBand<false>(first, last);
}

template <bool kMaximum> void cMedianBlur::ExtremeBand(int32_t first, int32_t last) {
    constexpr bool maximum = kMaximum;
    const cRGBABlock& source = *mImage;
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const int32_t r = std::min(mRadius, std::max(width, height));
    const int32_t slots = std::min(2 * r + 1, height);
    const size_t padded = size_t(width + 2 * r) * 4; // bytes of one padded row
    const uint8_t neutral = maximum ? 0 : 255;
    const size_t cache = size_t(slots) * size_t(r + 1) * padded;
    if (cache > mSpanCacheLimit) {
        DirectExtremeRows(first, last, maximum);
        return;
    }
    // Slot of source row q: q mod slots, holding E(0) .. E(r) one after another.
    std::vector<uint8_t> extremes(cache);
    std::vector<int32_t> held(size_t(slots), -1);
    auto combine = [](__m128i a, __m128i b) {
        if constexpr (kMaximum)
            return _mm_max_epu8(a, b);
        else
            return _mm_min_epu8(a, b);
    };
    auto combineByte = [](uint8_t a, uint8_t b) { return kMaximum ? std::max(a, b) : std::min(a, b); };
    auto spans = [&](int32_t q) {
        uint8_t* slot = extremes.data() + size_t(q % slots) * size_t(r + 1) * padded;
        if (held[size_t(q % slots)] == q)
            return static_cast<const uint8_t*>(slot);
        held[size_t(q % slots)] = q;
        std::memset(slot, neutral, size_t(r) * 4);
        std::memcpy(slot + size_t(r) * 4, source.Row(q), size_t(width) * 4);
        std::memset(slot + size_t(r + width) * 4, neutral, size_t(r) * 4);
        for (int32_t h = 1; h <= r; ++h) {
            const uint8_t* previous = slot + size_t(h - 1) * padded;
            uint8_t* current = slot + size_t(h) * padded;
            // Pixels h .. width + 2r - 1 - h of the padded row: all that the next half-width and the output read.
            const size_t begin = size_t(h) * 4;
            const size_t end = padded - size_t(h) * 4;
            size_t i = begin;
            for (; i + 16 <= end; i += 16) {
                const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + i - 4));
                const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + i + 4));
                __m128i v = combine(left, right);
                if (h == 1)
                    v = combine(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + i)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(current + i), v);
            }
            for (; i < end; ++i) {
                uint8_t v = combineByte(previous[i - 4], previous[i + 4]);
                if (h == 1)
                    v = combineByte(v, previous[i]);
                current[i] = v;
            }
        }
        return static_cast<const uint8_t*>(slot);
    };
    std::vector<const uint8_t*> rows(static_cast<size_t>(2 * r + 1));
    const int32_t bytes = width * 4;
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        int32_t count = 0;
        for (int32_t q = std::max(0, y - r); q <= std::min(height - 1, y + r); ++q) {
            const int32_t h = std::min(mDisc[size_t(q - y + mRadius)], r);
            rows[size_t(count++)] = spans(q) + size_t(h) * padded + size_t(r) * 4;
        }
        uint8_t* out = reinterpret_cast<uint8_t*>(mTarget->Row(y));
        int32_t i = 0;
        for (; i + 16 <= bytes; i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + i));
            for (int32_t k = 1; k < count; ++k)
                v = combine(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[size_t(k)] + i)));
            if constexpr (!kMaximum) {
                // Alpha raised to the largest colour minimum: byte 0 of max(v, v >> 8, v >> 16) moved to byte 3.
                const __m128i colours = _mm_max_epu8(v, _mm_max_epu8(_mm_srli_epi32(v, 8), _mm_srli_epi32(v, 16)));
                v = _mm_max_epu8(v, _mm_slli_epi32(colours, 24));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        }
        const int32_t tail = i;
        for (; i < bytes; ++i) {
            uint8_t v = rows[0][i];
            for (int32_t k = 1; k < count; ++k)
                v = combineByte(v, rows[size_t(k)][i]);
            out[i] = v;
        }
        if constexpr (!kMaximum) {
            cRGBAPixel* pixels = mTarget->Row(y);
            for (int32_t x = tail / 4; x < width; ++x)
                pixels[x].a = std::max({pixels[x].a, pixels[x].b, pixels[x].g, pixels[x].r});
        }
    }
}

// The same without the cache, for radii whose running extremes would not fit it: every disc row's span extreme is
// worked out when it is needed, by the block method (extremes from each block start forwards and from each block end
// backwards, blocks of the span's width; a span covers the tail of one block and the head of the next), so the cost
// per pixel grows with the disc's height, not its area.
void cMedianBlur::DirectExtremeRows(int32_t first, int32_t last, bool maximum) {
    const cRGBABlock& source = *mImage;
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const int32_t r = mRadius;
    const uint8_t neutral = maximum ? 0 : 255;
    auto pick = [maximum](uint8_t a, uint8_t b) { return maximum ? std::max(a, b) : std::min(a, b); };
    std::vector<uint8_t> accumulator(size_t(width) * 4);
    std::vector<uint8_t> forwards;
    std::vector<uint8_t> backwards;
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        std::memset(accumulator.data(), neutral, accumulator.size());
        for (int32_t q = std::max(0, y - r); q <= std::min(height - 1, y + r); ++q) {
            const cRGBAPixel* in = source.Row(q);
            // Beyond width - 1 a span holds the whole row whatever its width.
            const int32_t h = std::min(mDisc[size_t(q - y + r)], width - 1);
            const int32_t block = 2 * h + 1;
            // Pixel i of the padded row is source column i - h (neutral outside): output x needs i = x .. x + 2h.
            const int32_t padded = width + 2 * h;
            const int32_t blocks = (padded + block - 1) / block;
            forwards.assign(size_t(blocks) * size_t(block) * 4, neutral);
            backwards.assign(forwards.size(), neutral);
            auto at = [&](int32_t i, int32_t c) {
                const int32_t column = i - h;
                if (column < 0 || column >= width)
                    return neutral;
                const cRGBAPixel& p = in[column];
                return c == 0 ? p.b : c == 1 ? p.g : c == 2 ? p.r : p.a;
            };
            for (int32_t start = 0; start < padded; start += block) {
                const int32_t end = std::min(start + block, padded);
                for (int32_t c = 0; c < 4; ++c) {
                    uint8_t run = neutral;
                    for (int32_t i = start; i < end; ++i)
                        forwards[size_t(i) * 4 + size_t(c)] = run = pick(run, at(i, c));
                    run = neutral;
                    for (int32_t i = end - 1; i >= start; --i)
                        backwards[size_t(i) * 4 + size_t(c)] = run = pick(run, at(i, c));
                }
            }
            // The span x .. x + 2h of padded pixels: the backward extreme from x to its block's end and the forward
            // extreme from the next block's start to x + 2h (one block when x starts a block).
            for (int32_t x = 0; x < width; ++x)
                for (int32_t c = 0; c < 4; ++c) {
                    const size_t k = size_t(x) * 4 + size_t(c);
                    const uint8_t span = pick(backwards[k], forwards[size_t(x + 2 * h) * 4 + size_t(c)]);
                    accumulator[k] = pick(accumulator[k], span);
                }
        }
        cRGBAPixel* out = mTarget->Row(y);
        std::memcpy(out, accumulator.data(), accumulator.size());
        if (!maximum)
            for (int32_t x = 0; x < width; ++x)
                out[x].a = std::max({out[x].a, out[x].b, out[x].g, out[x].r});
    }
}

// The modes that compare every neighbour with the centre pixel.
void cMedianBlur::CentreRows(int32_t first, int32_t last) {
    const cRGBABlock& source = *mImage;
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const int32_t r = mRadius;
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        cRGBAPixel* out = mTarget->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel c = source.At(x, y);
            const int32_t centre[4] = {c.b, c.g, c.r, c.a};
            uint64_t sum[4] = {};
            uint64_t weight = 0;
            for (int32_t q = std::max(0, y - r); q <= std::min(height - 1, y + r); ++q) {
                const int32_t h = mDisc[size_t(q - y + r)];
                const cRGBAPixel* in = source.Row(q);
                for (int32_t p = std::max(0, x - h); p <= std::min(width - 1, x + h); ++p) {
                    const int32_t n[4] = {in[p].b, in[p].g, in[p].r, in[p].a};
                    if (mMode == kSimilarityMean) {
                        int32_t d2 = 0;
                        for (int32_t k = 0; k < 4; ++k)
                            d2 += (n[k] - centre[k]) * (n[k] - centre[k]);
                        if (d2 >= 4096)
                            continue;
                        const uint64_t w = uint64_t(8192 - d2);
                        for (int32_t k = 0; k < 4; ++k)
                            sum[k] += w * uint64_t(n[k]);
                        weight += w;
                    } else {
                        for (int32_t k = 0; k < 4; ++k)
                            sum[k] += uint64_t(mMode == kMeanOfMaxima ? std::max(n[k], centre[k])
                                                                      : std::min(n[k], centre[k]));
                        ++weight;
                    }
                }
            }
            out[x] = {uint8_t(sum[0] / weight), uint8_t(sum[1] / weight), uint8_t(sum[2] / weight),
                      uint8_t(sum[3] / weight)};
        }
    }
}

// The most frequent pixel value over the elliptical disc, values compared only within their hash bucket.
void cMedianBlur::MostFrequentRows(int32_t first, int32_t last) {
    const cRGBABlock& source = *mImage;
    const int32_t width = source.Width();
    const int32_t height = source.Height();
    const int32_t e = mVerticalRadius;
    const int32_t top = std::max(0, first - e);
    const int32_t bottom = std::min(height - 1, last + e);
    if (bottom < top)
        return;
    auto word = [](const cRGBAPixel& p) {
        return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
    };
    std::vector<uint16_t> hashes(size_t(bottom - top + 1) * size_t(width));
    for (int32_t q = top; q <= bottom; ++q)
        for (int32_t x = 0; x < width; ++x)
            hashes[size_t(q - top) * width + x] = uint16_t(word(source.At(x, q)) % kHashBuckets);
    struct cEntry {
        uint32_t value;
        int32_t count;
    };
    std::vector<std::vector<cEntry>> buckets(kHashBuckets);
    std::vector<uint16_t> used;
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        cRGBAPixel* out = mTarget->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            for (uint16_t b : used)
                buckets[b].clear();
            used.clear();
            uint32_t best = word(source.At(x, y));
            int32_t bestCount = 1;
            for (int32_t i = 0; i < mRowCount; ++i) {
                const int32_t q = y - e + i;
                if (q < 0 || q >= height)
                    continue;
                const int32_t h = mHalfWidths[size_t(i)];
                const cRGBAPixel* in = source.Row(q);
                const uint16_t* hash = hashes.data() + size_t(q - top) * width;
                for (int32_t p = std::max(0, x - h); p <= std::min(width - 1, x + h); ++p) {
                    const uint32_t value = word(in[p]);
                    std::vector<cEntry>& bucket = buckets[hash[p]];
                    if (bucket.empty())
                        used.push_back(hash[p]);
                    auto found = std::find_if(bucket.begin(), bucket.end(),
                                              [value](const cEntry& entry) { return entry.value == value; });
                    if (found == bucket.end()) {
                        bucket.push_back({value, 1});
                    } else if (++found->count > bestCount) {
                        best = value;
                        bestCount = found->count;
                    }
                }
            }
            out[x] = ArgbPixel(best);
        }
    }
}

void RenderMedianBlur(const cRGBABlock* source, cRGBABlock* destination, int32_t radius, int32_t mode, int32_t field,
                      double pixelAspect) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height() ||
        mode < cMedianBlur::kMean || mode > cMedianBlur::kMostFrequent)
        return;
    cMedianBlur engine(source, destination, radius, mode, field, pixelAspect);
    engine.Run();
}

} // namespace nRender8
