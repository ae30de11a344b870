#include "image/mask_morphology.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include <immintrin.h>

#include "foundation/parallel.h"
#include "foundation/polygon_scan_converter.h"
#include "foundation/result_code.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "image/internal/mask_marks.h"
#include "image/internal/mask_results.h"
#include "image/mask_block.h"

namespace {

// Work of more rows than this goes to the worker pool.
constexpr int32_t kSerialRows = 14;
// The rows a band of the grow and shrink decides at least (its marks stay in the cache between marking and deciding).
constexpr int32_t kBandRows = 64;

// Calls rows(first, last) over the rows first..last, split over the workers when there are enough of them.
template <typename tRows> void ForRows(int32_t first, int32_t last, tRows& rows) {
    if (last < first) {
        return;
    }
    if (last - first + 1 <= kSerialRows) {
        rows(first, last);
        return;
    }
    nOS::RunParallelCallback(
        [](nOS::cParallelProcess*, int32_t from, int32_t to, void* user) { (*static_cast<tRows*>(user))(from, to); },
        first, last, &rows);
}

// Row kernels of the morphology. RaiseToSamples: best = max(best, sample), the best values kept with the top bit
// flipped so that a signed maximum orders them as unsigned samples. MarkWithin: mark |= (distance <= limit).
void RaiseToSamplesPlain(int16_t* best, const uint16_t* samples, int32_t count) {
    for (int32_t c = 0; c < count; ++c) {
        best[c] = std::max(best[c], int16_t(samples[c] ^ 0x8000));
    }
}

void MarkWithinPlain(uint8_t* marks, const int32_t* distances, int32_t limit, int32_t count) {
    for (int32_t c = 0; c < count; ++c) {
        marks[c] |= uint8_t(distances[c] <= limit);
    }
}

#if defined(__SSE2__)
// Eight samples at a time, the tail one by one.
void RaiseToSamplesVector(int16_t* best, const uint16_t* samples, int32_t count) {
    const __m128i flip = _mm_set1_epi16(int16_t(-32768));
    int32_t c = 0;
    for (; c + 8 <= count; c += 8) {
        const __m128i s = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + c)), flip);
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(best + c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(best + c), _mm_max_epi16(b, s));
    }
    RaiseToSamplesPlain(best + c, samples + c, count - c);
}

// Sixteen distances at a time: the comparisons give 0 or -1, packed down to bytes and cut to 0 or 1.
void MarkWithinVector(uint8_t* marks, const int32_t* distances, int32_t limit, int32_t count) {
    if (limit == INT32_MAX) {
        limit = INT32_MAX - 1; // every distance is within; keeps limit + 1 below from wrapping
    }
    const __m128i bound = _mm_set1_epi32(limit + 1);
    const __m128i one = _mm_set1_epi8(1);
    int32_t c = 0;
    for (; c + 16 <= count; c += 16) {
        const __m128i* d = reinterpret_cast<const __m128i*>(distances + c);
        const __m128i w0 =
            _mm_packs_epi32(_mm_cmpgt_epi32(bound, _mm_loadu_si128(d)), _mm_cmpgt_epi32(bound, _mm_loadu_si128(d + 1)));
        const __m128i w1 = _mm_packs_epi32(_mm_cmpgt_epi32(bound, _mm_loadu_si128(d + 2)),
                                           _mm_cmpgt_epi32(bound, _mm_loadu_si128(d + 3)));
        const __m128i within = _mm_and_si128(_mm_packs_epi16(w0, w1), one);
        __m128i* m = reinterpret_cast<__m128i*>(marks + c);
        _mm_storeu_si128(m, _mm_or_si128(_mm_loadu_si128(m), within));
    }
    MarkWithinPlain(marks + c, distances + c, limit, count - c);
}
#endif

void RaiseToSamples(int16_t* best, const uint16_t* samples, int32_t count) {
#if defined(__SSE2__)
    if (nOS::UseSSE()) {
        RaiseToSamplesVector(best, samples, count);
        return;
    }
#endif
    RaiseToSamplesPlain(best, samples, count);
}

void MarkWithin(uint8_t* marks, const int32_t* distances, int32_t limit, int32_t count) {
#if defined(__SSE2__)
    if (nOS::UseSSE()) {
        MarkWithinVector(marks, distances, limit, count);
        return;
    }
#endif
    MarkWithinPlain(marks, distances, limit, count);
}

void RaiseToProducts(uint32_t* best, const uint16_t* samples, uint32_t weight, int32_t count) {
    for (int32_t c = 0; c < count; ++c) {
        best[c] = std::max(best[c], samples[c] * weight);
    }
}

// A two-level ellipse as the half width of its cells in each row: row offset i in [-ry, ry] holds the cells
// j in [-half[i + ry], half[i + ry]] (a negative half width: none). Cell (j, i) is in when limit >= j^2 + k i^2 and
// |j| <= rx. Both radii are at least 0.
std::vector<int32_t> EllipseHalfWidths(int32_t rx, int32_t ry, double k, double limit) {
    std::vector<int32_t> half(size_t(2 * ry + 1), -1);
    for (int32_t i = -ry; i <= ry; ++i) {
        for (int32_t j = rx; j >= 0; --j) {
            if (limit >= double(j) * j + k * double(i) * i) {
                half[size_t(i + ry)] = j;
                break;
            }
        }
    }
    return half;
}

// The two-level element itself (cells 255 or `on`), for the code that wants a mask record.
cMask8Block* TwoLevelElement(int32_t rx, int32_t ry, const std::vector<int32_t>& half, uint8_t on) {
    auto* element = new (std::nothrow) cMask8Block(2 * rx + 1, 2 * ry + 1, 1);
    if (!element || !element->HasSamples()) {
        delete element;
        return nullptr;
    }
    for (int32_t i = 0; i <= 2 * ry; ++i) {
        uint8_t* row = element->Row(i);
        for (int32_t j = -half[size_t(i)]; j <= half[size_t(i)]; ++j) {
            row[rx + j] = on;
        }
    }
    return element;
}

// Maxima over runs of element cells, for the maximum dilation and for two-level grow and shrink (on 0/255 bytes that
// mark the wanted samples, where the maximum is their union). Where each row of the element covers one run of cells,
// the largest sample under the run is the larger of the maxima of two windows of 2^k samples that together cover it
// (2^k <= run < 2^(k+1)). The window maxima of every width up to the longest run are found once per source row by
// doubling (2^k from two windows of 2^(k-1)), and every output row reads two of them per element row: a few maxima
// per sample instead of one per element cell. Samples outside the source count as 0, which never raises a maximum.
// The kernels take sixteen or thirty-two samples a step and need AVX2.

bool HasMorphologyAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

template <typename tSample> __attribute__((target("avx2"))) inline __m256i MaxOf(__m256i a, __m256i b) {
    if constexpr (sizeof(tSample) == 1) {
        return _mm256_max_epu8(a, b);
    } else {
        return _mm256_max_epu16(a, b);
    }
}

// out[q] = the largest of sources[s][q] over the n sources, for q in [0, count): two vectors a step, then one, the
// tail one by one.
template <typename tSample>
__attribute__((target("avx2"))) void MaxOfRowsAvx2(const tSample* const* sources, int32_t n, tSample* out,
                                                   int32_t count) {
    constexpr int32_t lanes = 32 / int32_t(sizeof(tSample));
    int32_t q = 0;
    for (; q + 2 * lanes <= count; q += 2 * lanes) {
        __m256i a = _mm256_setzero_si256(), b = _mm256_setzero_si256();
        for (int32_t s = 0; s < n; ++s) {
            const tSample* p = sources[s] + q;
            a = MaxOf<tSample>(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
            b = MaxOf<tSample>(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + lanes)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + q), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + q + lanes), b);
    }
    for (; q + lanes <= count; q += lanes) {
        __m256i a = _mm256_setzero_si256();
        for (int32_t s = 0; s < n; ++s) {
            a = MaxOf<tSample>(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources[s] + q)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + q), a);
    }
    for (; q < count; ++q) {
        tSample best = 0;
        for (int32_t s = 0; s < n; ++s) {
            best = std::max(best, sources[s][q]);
        }
        out[q] = best;
    }
}

// window[p] = max(half[p], half[p + offset]) for p in [0, length - offset); the last offset samples, whose windows
// would run past the row, keep half's (read by no output).
template <typename tSample>
__attribute__((target("avx2"))) void DoubleWindowsAvx2(const tSample* half, int32_t offset, tSample* window,
                                                       int32_t length) {
    constexpr int32_t lanes = 32 / int32_t(sizeof(tSample));
    const int32_t count = length - offset;
    int32_t p = 0;
    for (; p + lanes <= count; p += lanes) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(half + p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(half + p + offset));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(window + p), MaxOf<tSample>(a, b));
    }
    for (; p < count; ++p) {
        window[p] = std::max(half[p], half[p + offset]);
    }
    std::copy(half + std::max(count, 0), half + length, window + std::max(count, 0));
}

// One row of an element: the cells first..last of element row `row` (cell column hw is the centre).
struct tElementRun {
    int32_t row, first, last;
};

// window[p] = max(S(p), S(p + 1)) for p in [0, length), where S(p) is source[base + p] for base + p in [0, columns)
// and 0 elsewhere, and S(length) is 0: the windows of two straight from a source row, without a padded copy of it.
template <typename tSample>
__attribute__((target("avx2"))) void PairWindowsAvx2(const tSample* source, int32_t base, int32_t columns,
                                                     tSample* window, int32_t length) {
    constexpr int32_t lanes = 32 / int32_t(sizeof(tSample));
    auto sample = [&](int32_t p) {
        const int64_t x = int64_t(base) + p;
        return p < length && x >= 0 && x < columns ? source[x] : tSample(0);
    };
    // Both samples inside the row from p0 up to p1.
    const int32_t p0 = std::clamp(-base, 0, length);
    const int32_t p1 = int32_t(std::clamp<int64_t>(int64_t(columns) - 1 - base, p0, length - 1));
    int32_t p = 0;
    for (; p < p0; ++p) {
        window[p] = std::max(sample(p), sample(p + 1));
    }
    const tSample* at = source + (int64_t(base) + p0);
    for (; p + lanes <= p1; p += lanes, at += lanes) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(window + p), MaxOf<tSample>(a, b));
    }
    for (; p < length; ++p) {
        window[p] = std::max(sample(p), sample(p + 1));
    }
}

template <typename tSample> class cRunMaxima {
public:
    using tRun = tElementRun;

    cRunMaxima(std::vector<tRun> runs, int32_t halfWidth, int32_t halfHeight, int32_t height)
        : mRuns(std::move(runs)), mHalfWidth(halfWidth), mHalfHeight(halfHeight), mHeight(height) {
        int32_t longest = 1;
        for (const tRun& run : mRuns) {
            longest = std::max(longest, run.last - run.first + 1);
            mSingles = mSingles || run.first == run.last;
        }
        while ((int64_t(2) << (mLevels - 1)) <= longest) {
            ++mLevels;
        }
    }

    // The samples of window maxima a worker keeps for an output width.
    int64_t ScratchSamples(int32_t width) const {
        return int64_t(mHeight) * mLevels * (int64_t(width) + 2 * int64_t(mHalfWidth));
    }

    // Output rows from..to, columns [left, right): rowOf(row) gives source row `row` (0 <= row < rows, columns
    // samples), row r's maxima go to targetOf(r) (right - left samples, never a source row still to be read), then
    // done(r, target) runs. False when the scratch cannot be allocated (nothing is written then).
    template <class tRowOf, class tTargetOf, class tDone>
    bool Rows(tRowOf rowOf, int32_t columns, int32_t rows, int32_t left, int32_t right, int32_t from, int32_t to,
              tTargetOf targetOf, tDone done) const {
        // Index p of a row's buffers is source column left - hw + p.
        const int32_t base = left - mHalfWidth;
        const int32_t width = right - left;
        const int32_t length = int32_t(ScratchSamples(width) / (int64_t(mHeight) * mLevels));
        // One slot per element row, reused as the source rows move down: slot (row mod height), levels 0 .. levels-1.
        std::unique_ptr<tSample[]> scratch(new (std::nothrow) tSample[size_t(ScratchSamples(width))]);
        if (!scratch) {
            return false;
        }
        auto level = [&](int32_t row, int32_t k) {
            return scratch.get() + (int64_t(row % mHeight) * mLevels + k) * length;
        };
        auto fill = [&](int32_t row) {
            // The windows of one cell (a padded copy of the row) only where a run is a single cell; the windows of two
            // otherwise straight from the row.
            int32_t k = 1;
            if (mSingles || mLevels == 1) {
                tSample* samples = level(row, 0);
                const int32_t first = std::clamp(0, base, base + length);
                const int32_t last = std::clamp(columns, first, base + length);
                std::fill(samples, samples + (first - base), tSample(0));
                std::copy(rowOf(row) + first, rowOf(row) + last, samples + (first - base));
                std::fill(samples + (last - base), samples + length, tSample(0));
            } else {
                PairWindowsAvx2<tSample>(rowOf(row), base, columns, level(row, 1), length);
                k = 2;
            }
            for (; k < mLevels; ++k) {
                DoubleWindowsAvx2<tSample>(level(row, k - 1), 1 << (k - 1), level(row, k), length);
            }
        };
        std::vector<const tSample*> sources;
        sources.reserve(2 * mRuns.size());
        int32_t filled = std::max(from - mHalfHeight, 0) - 1; // the last source row whose maxima are in the slots
        for (int32_t r = from; r <= to; ++r) {
            const int32_t wanted = int32_t(std::min<int64_t>(int64_t(r) - mHalfHeight + mHeight - 1, rows - 1));
            while (filled < wanted) {
                fill(++filled);
            }
            sources.clear();
            for (const tRun& run : mRuns) {
                const int64_t row = int64_t(r) - mHalfHeight + run.row;
                if (row < 0 || row >= rows) {
                    continue;
                }
                const int32_t span = run.last - run.first + 1;
                int32_t k = 0;
                while ((int64_t(2) << k) <= span) {
                    ++k;
                }
                // A run of 2^k cells is one window.
                const tSample* windows = level(int32_t(row), k);
                sources.push_back(windows + run.first);
                if (span != 1 << k) {
                    sources.push_back(windows + run.last + 1 - (1 << k));
                }
            }
            tSample* target = targetOf(r);
            MaxOfRowsAvx2<tSample>(sources.data(), int32_t(sources.size()), target, width);
            done(r, target);
        }
        return true;
    }

private:
    std::vector<tRun> mRuns;
    int32_t mHalfWidth, mHalfHeight, mHeight;
    int32_t mLevels = 1;
    bool mSingles = false; // some run is a single cell
};

// The most samples of window maxima kept per worker; larger elements take the other paths.
constexpr int64_t kRunScratchLimit = int64_t(32) << 20;

// The runs of an element's rows; false when a row's cells are not one run.
bool ElementRuns(const cMask8Block& element, std::vector<tElementRun>* runs) {
    for (int32_t i = 0; i < element.mHeight; ++i) {
        const uint8_t* cells = element.Row(i);
        int32_t first = -1, last = -1;
        for (int32_t j = 0; j < element.mWidth; ++j) {
            if (cells[j] != 0) {
                if (first >= 0 && last != j - 1) {
                    return false;
                }
                first = first < 0 ? j : first;
                last = j;
            }
        }
        if (first >= 0) {
            runs->push_back({i, first, last});
        }
    }
    return true;
}

// samples[x] = result where marks[x] is not 0, for x in [0, count).
__attribute__((target("avx2"))) void SetMarkedAvx2(uint16_t* samples, const uint8_t* marks, uint16_t result,
                                                   int32_t count) {
    const __m256i value = _mm256_set1_epi16(int16_t(result));
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(marks + x));
        const __m256i set = _mm256_cvtepi8_epi16(_mm_xor_si128(_mm_cmpeq_epi8(m, zero), _mm_set1_epi8(-1)));
        __m256i* at = reinterpret_cast<__m256i*>(samples + x);
        _mm256_storeu_si256(at, _mm256_blendv_epi8(_mm256_loadu_si256(at), value, set));
    }
    for (; x < count; ++x) {
        samples[x] = marks[x] ? result : samples[x];
    }
}

// Grow and shrink: a sample changes when a sample equal to `wanted` lies under the element placed on it. First the
// horizontal distance from every sample to the nearest wanted one in its row is found for every row the element
// reaches; then each row of the rectangle is decided from those distances alone and written at once. The decision
// never reads the mask again, so the changes (whatever the grow value, 1 included) can never be taken for samples
// of the mask, and the workers never read a row another one writes.
int32_t GrowOrShrink(cMask16Block* mask, double k, int64_t radiusX, int64_t radiusY, int32_t x0, int32_t y0,
                     int32_t width, int32_t height, bool grow, uint16_t value) {
    if (!mask || !mask->HasSamples()) {
        return 0;
    }
    radiusX = std::max<int64_t>(radiusX, 0);
    radiusY = std::max<int64_t>(radiusY, 0);
    // The radii give the element its shape; it is only made as far as it can reach. A row offset beyond the mask's
    // height meets no row of it, and a half width beyond its width already covers every distance within a row, so the
    // element is cut to the mask's size: the same samples change for any radii, in time bounded by the mask's size.
    const double limit = double(radiusX) * double(radiusY);
    const int32_t rx = int32_t(std::min<int64_t>(radiusX, mask->mWidth - 1));
    const int32_t ry = int32_t(std::min<int64_t>(radiusY, mask->mHeight - 1));
    const int32_t left = std::max(x0, 0);
    const int32_t top = std::max(y0, 0);
    const int32_t right = int32_t(std::min<int64_t>(int64_t(x0) + width, mask->mWidth));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(y0) + height, mask->mHeight));
    if (right <= left || bottom <= top) {
        return 0;
    }
    const uint16_t wanted = grow ? value : 0;
    const std::vector<int32_t> half = EllipseHalfWidths(rx, ry, k, limit);
    const int32_t firstRow = std::max(top - ry, 0);
    const int32_t lastRow = std::min(bottom - 1 + ry, mask->mHeight - 1);
    const int32_t maskWidth = mask->mWidth;
    const uint16_t result = grow ? value : 0;
    // On the vector path, where the processor has AVX2: the wanted samples of the rows the element reaches marked 255
    // in bytes, then each row of the rectangle decided from the maxima of those marks under the element's runs.
    if (nOS::UseSSE() && HasMorphologyAvx2()) {
        std::vector<tElementRun> runs;
        for (int32_t i = 0; i <= 2 * ry; ++i) {
            if (half[size_t(i)] >= 0) {
                runs.push_back({i, rx - half[size_t(i)], rx + half[size_t(i)]});
            }
        }
        const cRunMaxima<uint8_t> maxima(runs, rx, ry, 2 * ry + 1);
        if (maxima.ScratchSamples(right - left) <= kRunScratchLimit) {
            std::unique_ptr<uint8_t[]> marks(new (std::nothrow)
                                                 uint8_t[size_t(int64_t(maskWidth) * (lastRow - firstRow + 1))]);
            if (!marks) {
                return kOutOfMemory;
            }
            auto marksOf = [&](int32_t row) { return marks.get() + int64_t(row - firstRow) * maskWidth; };
            auto markRows = [&](int32_t from, int32_t to) {
                for (int32_t y = std::max(from, firstRow); y <= std::min(to, lastRow); ++y) {
                    MarkWantedAvx2(mask->Row(y), wanted, marksOf(y), maskWidth);
                }
            };
            // The rows are decided in bands, each marking the rows only it reads just before deciding its own, so
            // that its marks are still in the cache, and one parallel run takes every band. The rows within ry of an
            // edge between two bands are read by both: they are marked first, before any band writes its rows in place.
            const int32_t bandRows = std::max(kBandRows, 4 * ry);
            const int32_t bands = (bottom - top + bandRows - 1) / bandRows;
            auto bandTop = [&](int32_t band) { return top + band * bandRows; };
            for (int32_t band = 1; band < bands; ++band) {
                markRows(bandTop(band) - ry, bandTop(band) + ry - 1);
            }
            auto decideBands = [&](int32_t fromBand, int32_t toBand) {
                std::vector<uint8_t> hits(size_t(right - left));
                auto targetOf = [&](int32_t) { return hits.data(); };
                auto write = [&](int32_t r, const uint8_t* hit) {
                    SetMarkedAvx2(mask->Row(r) + left, hit, result, right - left);
                };
                for (int32_t band = fromBand; band <= toBand; ++band) {
                    const int32_t from = bandTop(band), to = std::min(bandTop(band + 1), bottom) - 1;
                    markRows(band == 0 ? firstRow : from + ry, band == bands - 1 ? lastRow : to - ry);
                    if (maxima.Rows(marksOf, maskWidth, mask->mHeight, left, right, from, to, targetOf, write)) {
                        continue;
                    }
                    // Without scratch for the window maxima: each sample tries the marks under every run.
                    for (int32_t y = from; y <= to; ++y) {
                        uint16_t* samples = mask->Row(y);
                        for (int32_t x = left; x < right; ++x) {
                            bool hit = false;
                            for (size_t n = 0; n < runs.size() && !hit; ++n) {
                                const int32_t row = y - ry + runs[n].row;
                                if (row < 0 || row >= mask->mHeight) {
                                    continue;
                                }
                                const uint8_t* rowMarks = marksOf(row);
                                const int32_t c0 = std::max(x - rx + runs[n].first, 0);
                                const int32_t c1 = std::min(x - rx + runs[n].last, maskWidth - 1);
                                for (int32_t c = c0; c <= c1 && !hit; ++c) {
                                    hit = rowMarks[c] != 0;
                                }
                            }
                            samples[x] = hit ? result : samples[x];
                        }
                    }
                }
            };
            if (bottom - top <= kSerialRows) {
                decideBands(0, bands - 1);
            } else {
                nOS::RunParallelCallback(
                    [](nOS::cParallelProcess*, int32_t from, int32_t to, void* user) {
                        (*static_cast<decltype(decideBands)*>(user))(from, to);
                    },
                    0, bands - 1, &decideBands);
            }
            return 0;
        }
    }
    std::unique_ptr<int32_t[]> distances(new (std::nothrow)
                                             int32_t[size_t(int64_t(maskWidth) * (lastRow - firstRow + 1))]);
    if (!distances) {
        return kOutOfMemory;
    }
    auto distanceRows = [&](int32_t from, int32_t to) {
        constexpr int32_t kFar = INT32_MAX / 2;
        for (int32_t y = from; y <= to; ++y) {
            const uint16_t* samples = mask->Row(y);
            int32_t* distance = distances.get() + int64_t(y - firstRow) * maskWidth;
            int32_t near = -kFar;
            for (int32_t x = 0; x < maskWidth; ++x) {
                near = samples[x] == wanted ? x : near;
                distance[x] = x - near;
            }
            near = maskWidth + kFar;
            for (int32_t x = maskWidth - 1; x >= 0; --x) {
                near = samples[x] == wanted ? x : near;
                distance[x] = std::min(distance[x], near - x);
            }
        }
    };
    ForRows(firstRow, lastRow, distanceRows);
    auto decideRows = [&](int32_t from, int32_t to) {
        std::vector<uint8_t> marks(static_cast<size_t>(right - left));
        for (int32_t y = from; y <= to; ++y) {
            uint8_t* mark = marks.data() - left;
            std::fill(marks.begin(), marks.end(), uint8_t(0));
            for (int32_t i = -ry; i <= ry; ++i) {
                const int32_t h = half[size_t(i + ry)];
                const int32_t row = y + i;
                if (h < 0 || row < 0 || row >= mask->mHeight) {
                    continue;
                }
                const int32_t* distance = distances.get() + int64_t(row - firstRow) * maskWidth;
                MarkWithin(mark + left, distance + left, h, right - left);
            }
            // Samples that already hold the result stay as they are, so every mark may be written.
            uint16_t* samples = mask->Row(y);
            for (int32_t x = left; x < right; ++x) {
                samples[x] = mark[x] ? result : samples[x];
            }
        }
    };
    ForRows(top, bottom - 1, decideRows);
    return 0;
}

// The painters' element rx^2 >= j^2 + k i^2 with cells of 1; warns when it cannot be made.
cMask8Block* PainterElement(double k, int32_t rx, int32_t ry) {
    rx = std::max(rx, 0);
    ry = std::max(ry, 0);
    cMask8Block* element = TwoLevelElement(rx, ry, EllipseHalfWidths(rx, ry, k, double(rx) * rx), 1);
    if (!element) {
        nBase::nUserInteraction::WarningDefault();
    }
    return element;
}

// The checks the painters over a grown mask share, then their element: a result to give back at once with no
// element (0 where there is nothing to paint), or 0 with the element.
template <class tMask>
int32_t GrownMaskElement(const tMask* mask, const cRGBABlock* image, double k, int32_t rx, int32_t ry,
                         std::unique_ptr<cMask8Block>& element) {
    if (!mask || !image || !mask->HasSamples() || !image->HasPixels()) {
        return 0;
    }
    if (mask->mWidth != image->Width() || mask->mHeight != image->Height()) {
        return FourCC("size");
    }
    element.reset(PainterElement(k, rx, ry));
    return element ? 0 : kOutOfMemory;
}

} // namespace

cMask8Block* EllipseCoverageMask(double rx, double ry) {
    if (!(rx >= 0) || !(ry >= 0) || rx > 65535 || ry > 65535) {
        return nullptr;
    }
    const int32_t width = 2 * int32_t(std::ceil(rx)) + 1;
    const int32_t height = 2 * int32_t(std::ceil(ry)) + 1;
    auto* element = new (std::nothrow) cMask8Block(width, height, 1);
    if (!element || !element->HasSamples()) {
        delete element;
        return nullptr;
    }
    // A 36-point polygon around the centre of the middle cell, scan-converted with 32 sub-rows per row.
    cPolygonScanConverter converter(height, 32);
    converter.Restart();
    for (int32_t k = 0; k < 36; ++k) {
        const double angle = k * 0.17453292519943295;
        converter.AddPoint(float(std::cos(angle) * rx + width * 0.5), float(std::sin(angle) * ry + height * 0.5));
    }
    converter.CloseContour();
    std::vector<float> coverage(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        if (!converter.RowCoverage(y, 0, width, coverage.data(), true)) {
            continue;
        }
        uint8_t* row = element->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            row[x] = uint8_t(std::clamp(coverage[size_t(x)], 0.0f, 1.0f) * 255);
        }
    }
    return element;
}

uint16_t cMask16Block::MaxUnderElement(int32_t x, int32_t y, const cMask8Block& element) const {
    const int32_t firstRow = std::max(y, 0);
    const int32_t lastRow = int32_t(std::min<int64_t>(int64_t(y) + element.mHeight, mHeight));
    const int32_t firstColumn = std::max(x, 0);
    const int32_t lastColumn = int32_t(std::min<int64_t>(int64_t(x) + element.mWidth, mWidth));
    uint16_t best = 0;
    for (int32_t row = firstRow; row < lastRow; ++row) {
        const uint8_t* cells = element.Row(row - y) - x;
        const uint16_t* samples = Row(row);
        for (int32_t column = firstColumn; column < lastColumn; ++column) {
            if (cells[column] != 0 && samples[column] > best) {
                best = samples[column];
                if (best == 65535) {
                    return best;
                }
            }
        }
    }
    return best;
}

void cMask16Block::DilateRect(cMask16Block* destination, double rx, double ry, int32_t x, int32_t y, int32_t width,
                              int32_t height, int32_t mode) const {
    if (!mSamples || !destination || !destination->mSamples || (mode != kDilateMaximum && mode != kDilateWeighted)) {
        return;
    }
    // Clipped to this mask, and to the destination so that no write leaves it.
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    const int32_t right = int32_t(std::min<int64_t>({int64_t(x) + width, mWidth, destination->mWidth}));
    const int32_t bottom = int32_t(std::min<int64_t>({int64_t(y) + height, mHeight, destination->mHeight}));
    if (right <= left || bottom <= top) {
        return;
    }
    std::unique_ptr<cMask8Block> element(EllipseCoverageMask(rx, ry));
    if (!element) {
        return;
    }
    // Dilating a mask into itself reads a copy, so that no written row is read again.
    const cMask16Block* source = this;
    std::unique_ptr<cMask16Block> copy;
    if (destination == this) {
        copy.reset(new (std::nothrow) cMask16Block(mWidth, mHeight, 0));
        if (!copy || !copy->HasSamples()) {
            return;
        }
        CopyRectTo(this, 0, 0, copy.get(), 0, 0, mWidth, mHeight);
        source = copy.get();
    }
    const int32_t hw = element->mWidth / 2;
    const int32_t hh = element->mHeight / 2;
    // Cell by cell over a whole row at a time: each element cell raises the row's running maximum with the source row
    // it covers, shifted by the cell's column. The same maximum as cell by cell per sample, in an order that the
    // compiler turns into vector code.
    auto rows = [&](int32_t from, int32_t to) {
        // The maximum mode keeps its running maximum in 16 bits (twice the lanes), with the top bit flipped so that the
        // signed maximum every vector unit has orders the samples as unsigned; the weighted one its products in 32.
        std::vector<int16_t> best16(static_cast<size_t>(right - left));
        std::vector<uint32_t> best(static_cast<size_t>(right - left));
        for (int32_t r = from; r <= to; ++r) {
            std::fill(best16.begin(), best16.end(), int16_t(-32768));
            if (mode != kDilateMaximum) {
                std::fill(best.begin(), best.end(), 0u);
            }
            int16_t* out16 = best16.data() - left;
            uint32_t* out = best.data() - left;
            for (int32_t i = 0; i < element->mHeight; ++i) {
                const int32_t row = r - hh + i;
                if (row < 0 || row >= mHeight) {
                    continue;
                }
                const uint8_t* cells = element->Row(i);
                const uint16_t* samples = source->Row(row);
                for (int32_t j = 0; j < element->mWidth; ++j) {
                    const uint32_t e = cells[j];
                    if (mode == kDilateMaximum ? e == 0 : e <= 1) {
                        continue;
                    }
                    const int32_t shift = j - hw;
                    const int32_t first = std::max(left, -shift);
                    const int32_t last = std::min(right, mWidth - shift);
                    const uint16_t* shifted = samples + shift;
                    if (mode == kDilateMaximum) {
                        RaiseToSamples(out16 + first, shifted + first, last - first);
                    } else {
                        RaiseToProducts(out + first, shifted + first, e, last - first);
                    }
                }
            }
            uint16_t* written = destination->Row(r);
            for (int32_t c = left; c < right; ++c) {
                written[c] = mode == kDilateMaximum ? uint16_t(out16[c] ^ 0x8000) : uint16_t(out[c] / 255);
            }
        }
    };
    // The maximum mode by runs on the vector path, where the processor has AVX2 and the element's rows are runs; rows
    // whose scratch cannot be had go cell by cell.
    std::vector<tElementRun> runs;
    if (mode == kDilateMaximum && nOS::UseSSE() && HasMorphologyAvx2() && ElementRuns(*element, &runs)) {
        const cRunMaxima<uint16_t> maxima(std::move(runs), hw, hh, element->mHeight);
        if (maxima.ScratchSamples(right - left) <= kRunScratchLimit) {
            auto runRows = [&](int32_t from, int32_t to) {
                auto rowOf = [&](int32_t row) { return source->Row(row); };
                auto targetOf = [&](int32_t r) { return destination->Row(r) + left; };
                if (!maxima.Rows(rowOf, mWidth, mHeight, left, right, from, to, targetOf, [](int32_t, uint16_t*) {})) {
                    rows(from, to);
                }
            };
            ForRows(top, bottom - 1, runRows);
            return;
        }
    }
    ForRows(top, bottom - 1, rows);
}

void DilateMask16(const cMask16Block* source, cMask16Block* destination, double rx, double ry, int32_t mode) {
    if (!source || !destination) {
        return;
    }
    source->DilateRect(destination, rx, ry, 0, 0, source->mWidth, destination->mHeight, mode);
}

int32_t MaskGrowShrink(cMask16Block* mask, double k, int32_t rx, int32_t ry, int32_t x0, int32_t y0, int32_t width,
                       int32_t height, int32_t value) {
    if (rx < 0 && ry < 0) {
        return GrowOrShrink(mask, k, -int64_t(rx), -int64_t(ry), x0, y0, width, height, false, 0);
    }
    return GrowOrShrink(mask, k, rx, ry, x0, y0, width, height, true, uint16_t(value < 0 ? 65535 : value));
}

int32_t MaskShrink(cMask16Block* mask, double k, int32_t rx, int32_t ry, int32_t x0, int32_t y0, int32_t width,
                   int32_t height) {
    return GrowOrShrink(mask, k, rx, ry, x0, y0, width, height, false, 0);
}

int32_t PaintBehindGrownMask(const cMask8Block* mask, cRGBABlock* image, cRGBAPixel colour, double k, int32_t rx,
                             int32_t ry) {
    std::unique_ptr<cMask8Block> element;
    if (const int32_t result = GrownMaskElement(mask, image, k, rx, ry, element); result != 0 || !element) {
        return result;
    }
    const int32_t hw = element->mWidth / 2;
    const int32_t hh = element->mHeight / 2;
    const int32_t width = mask->mWidth;
    const int32_t height = mask->mHeight;
    auto rows = [&](int32_t from, int32_t to) {
        for (int32_t r = from; r <= to; ++r) {
            cRGBAPixel* pixels = image->Row(r);
            const uint8_t* own = mask->Row(r);
            for (int32_t c = 0; c < width; ++c) {
                cRGBAPixel& p = pixels[c];
                if (p.a == 255) {
                    continue;
                }
                int32_t h = own[c];
                for (int32_t i = 0; i < element->mHeight && h < 255; ++i) {
                    const int32_t row = r - hh + i;
                    if (row < 0 || row >= height) {
                        continue;
                    }
                    const uint8_t* cells = element->Row(i);
                    const uint8_t* samples = mask->Row(row);
                    for (int32_t j = 0; j < element->mWidth; ++j) {
                        const int32_t column = c - hw + j;
                        if (cells[j] != 0 && column >= 0 && column < width) {
                            h = std::max<int32_t>(h, samples[column]);
                        }
                    }
                }
                if (h == 0) {
                    continue;
                }
                if (p.a != 0) {
                    const double f = (255 - p.a) * h * (1.0 / 65025);
                    auto add = [f](uint8_t& byte, uint8_t c) { byte = uint8_t(std::min(byte + int32_t(c * f), 255)); };
                    add(p.b, colour.b);
                    add(p.g, colour.g);
                    add(p.r, colour.r);
                    add(p.a, colour.a);
                } else if (h == 255) {
                    p = colour;
                } else {
                    auto scale = [h](uint8_t c) {
                        const int32_t t = h * c + 128;
                        return uint8_t(((t >> 8) + t) >> 8);
                    };
                    p = {scale(colour.b), scale(colour.g), scale(colour.r), scale(colour.a)};
                }
            }
        }
    };
    ForRows(0, height - 1, rows);
    return 0;
}

int32_t PaintOverGrownMask(const cMask16Block* mask, cRGBABlock* image, cRGBAPixel colour, double k, int32_t rx,
                           int32_t ry) {
    std::unique_ptr<cMask8Block> element;
    if (const int32_t result = GrownMaskElement(mask, image, k, rx, ry, element); result != 0 || !element) {
        return result;
    }
    const int32_t hw = element->mWidth / 2;
    const int32_t hh = element->mHeight / 2;
    auto rows = [&](int32_t from, int32_t to) {
        for (int32_t r = from; r <= to; ++r) {
            cRGBAPixel* pixels = image->Row(r);
            for (int32_t c = 0; c < mask->mWidth; ++c) {
                const uint32_t e = mask->MaxUnderElement(c - hw, r - hh, *element);
                cRGBAPixel& p = pixels[c];
                if (e == 0) {
                    continue;
                }
                if (e == 65535) {
                    p = colour;
                    continue;
                }
                // Almost e / 65535, in single precision.
                const float f = float(e * 65537u) * (1.0f / 4294967296.0f);
                if (p.a != 0) {
                    auto mix = [f](uint8_t& byte, uint8_t c) { byte = uint8_t(byte + int32_t(float(c - byte) * f)); };
                    mix(p.b, colour.b);
                    mix(p.g, colour.g);
                    mix(p.r, colour.r);
                    mix(p.a, colour.a);
                } else {
                    p = {uint8_t(colour.b * f), uint8_t(colour.g * f), uint8_t(colour.r * f), uint8_t(colour.a * f)};
                }
            }
        }
    };
    ForRows(0, mask->mHeight - 1, rows);
    return 0;
}
