#include "image/mask_distance.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/parallel.h"
#include "foundation/result_code.h"
#include "foundation/system_info.h"
#include "image/internal/cpu_features.h"
#include "image/internal/mask_marks.h"
#include "image/internal/mask_results.h"
#include "image/mask_block.h"

namespace {

constexpr int32_t kSerialItems = 16;

template <typename tWork> void ForRange(int32_t first, int32_t last, tWork& work) {
    if (last < first) {
        return;
    }
    if (last - first + 1 <= kSerialItems) {
        work(first, last);
        return;
    }
    nOS::RunParallelCallback(
        [](nOS::cParallelProcess*, int32_t from, int32_t to, void* user) { (*static_cast<tWork*>(user))(from, to); },
        first, last, &work);
}

// The row pass: d[u] = min over i of (u - i)^2 + g[i]^2 for the n column distances g of a row, given by their squares
// (square(i) = g[i]^2), written into out (which may be where g is: every g is read before the first write), at most
// far. The lower envelope of the parabolas is built without division: s holds the columns of the envelope's
// parabolas and e their offsets i^2 + g[i]^2; a parabola leaves the envelope when the next one takes over from it no
// later than it took over from the one before (the takeover points, compared by cross-multiplying, rise along the
// envelope). A walk along the row then follows the envelope. tWide holds the cross products: (2 cap^2) x cap must fit.
template <typename tWide, typename tSquare>
void RowEnvelope(tSquare square, int32_t n, int32_t* s, int64_t* e, uint64_t far, uint32_t* out) {
    int32_t k = 0;
    s[0] = 0;
    e[0] = square(0);
    for (int32_t u = 1; u < n; ++u) {
        const int64_t offset = square(u) + int64_t(u) * u;
        while (k > 0 && tWide(e[k] - e[k - 1]) * (u - s[k]) >= tWide(offset - e[k]) * (s[k] - s[k - 1])) {
            --k;
        }
        ++k;
        s[k] = u;
        e[k] = offset;
    }
    const int32_t top = k;
    k = 0;
    for (int32_t u = 0; u < n; ++u) {
        // The next parabola lies no higher at u from its takeover point on.
        while (k < top && e[k + 1] - e[k] <= 2 * int64_t(u) * (s[k + 1] - s[k])) {
            ++k;
        }
        const int64_t d = e[k] - 2 * int64_t(u) * s[k] + int64_t(u) * u;
        out[u] = uint32_t(std::min(uint64_t(d), far));
    }
}

// The vector row pass searches the neighbours directly where a block of eight samples has small column distances: no
// sample i with |u - i| >= g[u] can come nearer than g[u] itself, so for a block whose largest g is G the columns up to
// G - 1 away decide. Blocks with a larger G take the envelope. The squares are kept in 32 bits, which holds
// cap^2 + kWindow^2 while cap is at most kWindowCap.
constexpr int32_t kWindow = 16;
constexpr uint32_t kWindowCap = 46340;

// The work rows of one worker of the row pass.
struct cRowWork {
    explicit cRowWork(int32_t width, bool window)
        : s(new (std::nothrow) int32_t[size_t(width)]), e(new (std::nothrow) int64_t[size_t(width)]),
          squares(window ? new (std::nothrow) uint32_t[size_t(width) + 2 * kWindow + 8] : nullptr),
          envelope(window ? new (std::nothrow) uint32_t[size_t(width)] : nullptr) {}
    bool Ready(bool window) const { return s && e && (!window || (squares && envelope)); }

    std::unique_ptr<int32_t[]> s;
    std::unique_ptr<int64_t[]> e;
    std::unique_ptr<uint32_t[]> squares;
    std::unique_ptr<uint32_t[]> envelope;
};

// The row pass of one row with the vector search (cap at most kWindowCap, far = cap^2), in place.
CORVANA_AVX2 void RowWindowAvx2(uint32_t* g, int32_t n, cRowWork& work, uint32_t far) {
    // squares[kWindow + i] = g[i]^2; beyond the row on either side far, which never wins: every result is at most
    // g[u]^2 <= far.
    uint32_t* squares = work.squares.get();
    std::fill_n(squares, kWindow, far);
    for (int32_t i = 0; i < n; ++i) {
        squares[kWindow + i] = g[i] * g[i];
    }
    std::fill_n(squares + kWindow + n, kWindow + 8, far);
    const uint32_t* centre = squares + kWindow;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    bool enveloped = false;
    for (int32_t u = 0; u < n; u += 8) {
        const int32_t count = std::min(8, n - u);
        const __m256i own = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre + u));
        // The largest square of the block's samples (lanes past the row left out).
        __m256i largest = _mm256_and_si256(own, _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane));
        largest = _mm256_max_epu32(largest, _mm256_permute2x128_si256(largest, largest, 1));
        largest = _mm256_max_epu32(largest, _mm256_shuffle_epi32(largest, _MM_SHUFFLE(1, 0, 3, 2)));
        largest = _mm256_max_epu32(largest, _mm256_shuffle_epi32(largest, _MM_SHUFFLE(2, 3, 0, 1)));
        const uint32_t largestSquare = uint32_t(_mm256_cvtsi256_si32(largest));
        uint32_t result[8];
        if (largestSquare < uint32_t(kWindow * kWindow)) {
            // G^2 below 256: the float root is exact.
            const int32_t reach = int32_t(std::sqrt(float(largestSquare))) - 1;
            __m256i best = own;
            for (int32_t j = 1; j <= reach; ++j) {
                const __m256i j2 = _mm256_set1_epi32(j * j);
                const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre + u + j));
                const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centre + u - j));
                best = _mm256_min_epu32(best, _mm256_add_epi32(_mm256_min_epu32(left, right), j2));
            }
            if (count == 8) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(g + u), best);
                continue;
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(result), best);
            std::copy_n(result, count, g + u);
            continue;
        }
        if (!enveloped) {
            RowEnvelope<int64_t>([centre](int32_t i) { return int64_t(centre[i]); }, n, work.s.get(), work.e.get(),
                                 far, work.envelope.get());
            enveloped = true;
        }
        std::copy_n(work.envelope.get() + u, count, g + u);
    }
}

// The vector twin of the column pass runs where the processor has AVX2 and vector kernels are on; both give the same
// integers.
bool UseVectorColumns() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has && nOS::UseSSE();
}

// One row of a column sweep over n columns: near[i] becomes at where row[i] is the wanted value. With write set the
// column distance (at - near[i] sweeping down, near[i] - at sweeping up, at most limit) goes into out, or, with
// keepLower set, the smaller of it and what out holds.
template <bool tDown>
void SweepRowPlain(const uint16_t* row, uint16_t wanted, int32_t at, int32_t* near, uint32_t* out, bool write,
                   bool keepLower, int32_t limit, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        near[i] = row[i] == wanted ? at : near[i];
    }
    if (!write) {
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t d = uint32_t(std::min(tDown ? at - near[i] : near[i] - at, limit));
        out[i] = keepLower ? std::min(out[i], d) : d;
    }
}

template <bool tDown>
CORVANA_AVX2 void SweepRowAvx2(const uint16_t* row, uint16_t wanted, int32_t at, int32_t* near, uint32_t* out,
                               bool write, bool keepLower, int32_t limit, int32_t n) {
    const __m128i wantedLanes = _mm_set1_epi16(int16_t(wanted));
    const __m256i atLanes = _mm256_set1_epi32(at);
    const __m256i limitLanes = _mm256_set1_epi32(limit);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m256i hit = _mm256_cvtepi16_epi32(_mm_cmpeq_epi16(samples, wantedLanes));
        __m256i* nearLanes = reinterpret_cast<__m256i*>(near + i);
        const __m256i updated = _mm256_blendv_epi8(_mm256_loadu_si256(nearLanes), atLanes, hit);
        _mm256_storeu_si256(nearLanes, updated);
        if (write) {
            __m256i d = _mm256_min_epi32(
                tDown ? _mm256_sub_epi32(atLanes, updated) : _mm256_sub_epi32(updated, atLanes), limitLanes);
            __m256i* outLanes = reinterpret_cast<__m256i*>(out + i);
            if (keepLower) {
                // Both are at least 0, so the signed minimum is the unsigned one.
                d = _mm256_min_epi32(d, _mm256_loadu_si256(outLanes));
            }
            _mm256_storeu_si256(outLanes, d);
        }
    }
    if (i < n) {
        SweepRowPlain<tDown>(row + i, wanted, at, near + i, write ? out + i : nullptr, write, keepLower, limit, n - i);
    }
}

// Column distances of rows first..last (written into g, `stride` entries a row, columns c0..c1 - 1 at 0..), looking
// for wanted samples in rows scanFirst..scanLast; a distance beyond cap becomes cap. Row-wise sweeps down and up keep
// the reads sequential. Columns are split among workers.
void ColumnPass(const cMask16Block& mask, uint16_t wanted, int32_t c0, int32_t c1, int32_t first, int32_t last,
                int32_t scanFirst, int32_t scanLast, uint32_t cap, uint32_t* g, int32_t stride) {
    constexpr int32_t kChunk = 128;
    const int32_t chunks = (c1 - c0 + kChunk - 1) / kChunk;
    // Distances are kept below cap + 1 <= 2^31 (the reach is at most the mask's width plus height).
    const int32_t far = int32_t(cap) + 1;
    const bool vector = UseVectorColumns();
    auto work = [&](int32_t from, int32_t to) {
        int32_t near[kChunk];
        for (int32_t chunk = from; chunk <= to; ++chunk) {
            const int32_t a = c0 + chunk * kChunk;
            const int32_t n = std::min(a + kChunk, c1) - a;
            // Rows above the scan count as far away: near is the row of the last wanted sample seen, kept relative to
            // the scan so that it never overflows.
            std::fill_n(near, n, -far);
            for (int32_t y = scanFirst; y <= last; ++y) {
                const uint16_t* row = mask.Row(y) + a;
                const int32_t at = y - scanFirst;
                uint32_t* out = y >= first ? g + int64_t(y - first) * stride + (a - c0) : nullptr;
                if (vector) {
                    SweepRowAvx2<true>(row, wanted, at, near, out, out != nullptr, false, far - 1, n);
                } else {
                    SweepRowPlain<true>(row, wanted, at, near, out, out != nullptr, false, far - 1, n);
                }
            }
            std::fill_n(near, n, (scanLast - scanFirst) + far);
            for (int32_t y = scanLast; y >= first; --y) {
                const uint16_t* row = mask.Row(y) + a;
                const int32_t at = y - scanFirst;
                uint32_t* out = y <= last ? g + int64_t(y - first) * stride + (a - c0) : nullptr;
                if (vector) {
                    SweepRowAvx2<false>(row, wanted, at, near, out, out != nullptr, true, far - 1, n);
                } else {
                    SweepRowPlain<false>(row, wanted, at, near, out, out != nullptr, true, far - 1, n);
                }
            }
        }
    };
    if (chunks > 1) {
        nOS::RunParallelCallback(
            [](nOS::cParallelProcess*, int32_t from, int32_t to, void* user) {
                (*static_cast<decltype(work)*>(user))(from, to);
            },
            0, chunks - 1, &work);
    } else {
        work(0, chunks - 1);
    }
}

// Small discs are laid directly: a sample of the rectangle is reached when some wanted sample lies dy rows and at most
// DiscHalf(reach, |dy|) columns away, so each row takes the union of the disc's 2 reach + 1 rows of wanted samples,
// each spread along the row by its half width. The wanted samples are first marked as bytes (0xFF) in a band of rows
// that reaches `reach` beyond the rectangle's columns and the band's rows; a band's marks are all made before any of
// its rows is written, and its last 2 reach rows of marks (made before those writes) begin the next band, so every
// sample is judged by the mask as it was before the call. Up to this reach the direct union costs less than the
// column pass and the envelope.
constexpr int32_t kDirectReach = 7;
constexpr int32_t kDirectBand = 128;

// floor(sqrt(reach^2 - dy^2)) for 0 <= dy <= reach.
constexpr int32_t DiscHalf(int32_t reach, int32_t dy) {
    int32_t h = 0;
    while ((h + 1) * (h + 1) + dy * dy <= reach * reach) {
        ++h;
    }
    return h;
}

void MarkWantedPlain(const uint16_t* row, uint16_t wanted, int32_t n, uint8_t* out) {
    for (int32_t i = 0; i < n; ++i) {
        out[i] = row[i] == wanted ? 0xFF : 0;
    }
}

// One row of the rectangle: rows[reach + dy] is the mark row dy rows away, whose entry reach + x belongs to the row's
// sample x; samples 0..n - 1 reached by the disc become `to`.
void LayDiscRowPlain(const uint8_t* const* rows, int32_t reach, int32_t n, uint16_t to, uint16_t* samples) {
    int32_t half[kDirectReach + 1];
    for (int32_t dy = 0; dy <= reach; ++dy) {
        half[dy] = DiscHalf(reach, dy);
    }
    for (int32_t x = 0; x < n; ++x) {
        uint8_t hit = 0;
        for (int32_t dy = -reach; dy <= reach; ++dy) {
            const uint8_t* marks = rows[reach + dy] + reach + x;
            const int32_t h = half[dy < 0 ? -dy : dy];
            for (int32_t dx = -h; dx <= h; ++dx) {
                hit |= marks[dx];
            }
        }
        samples[x] = hit ? to : samples[x];
    }
}

// The vector twin, 32 samples a step, with the disc's shape known to the compiler.
template <int32_t tReach>
CORVANA_AVX2 void LayDiscRowAvx2(const uint8_t* const* rows, int32_t n, uint16_t to, uint16_t* samples) {
    const __m256i toLanes = _mm256_set1_epi16(int16_t(to));
    int32_t x = 0;
    for (; x + 32 <= n; x += 32) {
        __m256i hit = _mm256_setzero_si256();
        for (int32_t dy = -tReach; dy <= tReach; ++dy) {
            const uint8_t* marks = rows[tReach + dy] + tReach + x;
            const int32_t h = DiscHalf(tReach, dy < 0 ? -dy : dy);
            for (int32_t dx = -h; dx <= h; ++dx) {
                hit = _mm256_or_si256(hit, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(marks + dx)));
            }
        }
        if (_mm256_testz_si256(hit, hit)) {
            continue;
        }
        __m256i* low = reinterpret_cast<__m256i*>(samples + x);
        __m256i* high = reinterpret_cast<__m256i*>(samples + x + 16);
        _mm256_storeu_si256(low, _mm256_blendv_epi8(_mm256_loadu_si256(low), toLanes,
                                                    _mm256_cvtepi8_epi16(_mm256_castsi256_si128(hit))));
        _mm256_storeu_si256(high, _mm256_blendv_epi8(_mm256_loadu_si256(high), toLanes,
                                                     _mm256_cvtepi8_epi16(_mm256_extracti128_si256(hit, 1))));
    }
    if (x < n) {
        const uint8_t* rest[2 * tReach + 1];
        for (int32_t k = 0; k <= 2 * tReach; ++k) {
            rest[k] = rows[k] + x;
        }
        LayDiscRowPlain(rest, tReach, n - x, to, samples + x);
    }
}

using tLayDiscRow = void (*)(const uint8_t* const* rows, int32_t n, uint16_t to, uint16_t* samples);

template <int32_t... tReach>
tLayDiscRow PickLayDiscRow(int32_t reach, std::integer_sequence<int32_t, tReach...>) {
    const tLayDiscRow rows[] = {&LayDiscRowAvx2<tReach + 1>...};
    return rows[reach - 1];
}

// The disc spread for 1 <= reach <= kDirectReach over the rectangle [left, right) x [top, bottom).
int32_t DiscSpreadDirect(cMask16Block* mask, uint16_t from, uint16_t to, int32_t reach, int32_t left, int32_t top,
                         int32_t right, int32_t bottom) {
    const int32_t maskWidth = mask->mWidth;
    const int32_t maskHeight = mask->mHeight;
    const int32_t n = right - left;
    // Mark entry j belongs to column left - reach + j; columns outside the mask are never wanted.
    const int32_t span = n + 2 * reach;
    const int32_t markFrom = std::max(left - reach, 0) - (left - reach);
    const int32_t markTo = std::min(right + reach, maskWidth) - (left - reach);
    const int32_t bandRows = std::min(kDirectBand, bottom - top);
    std::unique_ptr<uint8_t[]> marks(new (std::nothrow) uint8_t[size_t(int64_t(bandRows + 2 * reach) * span)]);
    if (!marks) {
        return kOutOfMemory;
    }
    const bool vector = UseVectorColumns();
    const tLayDiscRow layAvx2 = vector ? PickLayDiscRow(reach, std::make_integer_sequence<int32_t, kDirectReach>())
                                       : nullptr;
    int32_t carried = 0;
    for (int32_t first = top; first < bottom; first += kDirectBand) {
        const int32_t last = std::min(first + kDirectBand, bottom) - 1;
        // Mark row t belongs to mask row first - reach + t.
        const int32_t markRows = last - first + 1 + 2 * reach;
        auto mark = [&](int32_t a, int32_t b) {
            for (int32_t t = a; t <= b; ++t) {
                uint8_t* out = marks.get() + int64_t(t) * span;
                const int32_t y = first - reach + t;
                if (y < 0 || y >= maskHeight) {
                    std::memset(out, 0, size_t(span));
                    continue;
                }
                std::memset(out, 0, size_t(markFrom));
                const uint16_t* row = mask->Row(y) + (left - reach + markFrom);
                if (vector) {
                    MarkWantedAvx2(row, from, out + markFrom, markTo - markFrom);
                } else {
                    MarkWantedPlain(row, from, markTo - markFrom, out + markFrom);
                }
                std::memset(out + markTo, 0, size_t(span - markTo));
            }
        };
        ForRange(carried, markRows - 1, mark);
        auto lay = [&](int32_t a, int32_t b) {
            const uint8_t* rows[2 * kDirectReach + 1];
            for (int32_t y = a; y <= b; ++y) {
                for (int32_t k = 0; k <= 2 * reach; ++k) {
                    rows[k] = marks.get() + int64_t(y - first + k) * span;
                }
                if (layAvx2 != nullptr) {
                    layAvx2(rows, n, to, mask->Row(y) + left);
                } else {
                    LayDiscRowPlain(rows, reach, n, to, mask->Row(y) + left);
                }
            }
        };
        ForRange(first, last, lay);
        // The band's last 2 reach mark rows, made before its writes, are the next band's first.
        std::memmove(marks.get(), marks.get() + int64_t(markRows - 2 * reach) * span, size_t(2 * reach) * span);
        carried = 2 * reach;
    }
    return 0;
}

} // namespace

int32_t MaskSquaredDistance(const cMask16Block& mask, uint16_t feature, uint32_t* out) {
    if (!mask.HasSamples() || out == nullptr) {
        return FourCC("null");
    }
    const int32_t width = mask.mWidth;
    const int32_t height = mask.mHeight;
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const uint32_t cap = uint32_t(width) + uint32_t(height);
    // The column distances go into out itself; each row is then replaced by its envelope.
    ColumnPass(mask, feature, 0, width, 0, height - 1, 0, height - 1, cap, out, width);
    std::atomic<bool> failed{false};
    // Cross products of the envelope reach 2 cap^3: 64 bits hold them below a cap of 2^20.
    const bool wide = cap >= (1u << 20);
    const bool window = UseVectorColumns() && cap <= kWindowCap;
    // A distance that does not fit the output's 32 bits saturates.
    const uint64_t far = std::min<uint64_t>(uint64_t(cap) * cap, UINT32_MAX);
    auto rows = [&](int32_t from, int32_t to) {
        cRowWork work(width, window);
        if (!work.Ready(window)) {
            failed = true;
            return;
        }
        for (int32_t y = from; y <= to; ++y) {
            uint32_t* row = out + int64_t(y) * width;
            auto square = [row](int32_t i) { return int64_t(row[i]) * row[i]; };
            if (window) {
                RowWindowAvx2(row, width, work, uint32_t(far));
            } else if (wide) {
                RowEnvelope<__int128>(square, width, work.s.get(), work.e.get(), far, row);
            } else {
                RowEnvelope<int64_t>(square, width, work.s.get(), work.e.get(), far, row);
            }
        }
    };
    ForRange(0, height - 1, rows);
    return failed ? kOutOfMemory : 0;
}

int32_t MaskDiscSpread(cMask16Block* mask, uint16_t from, uint16_t to, int32_t radius, int32_t x, int32_t y,
                       int32_t width, int32_t height) {
    if (mask == nullptr || !mask->HasSamples() || radius <= 0) {
        return 0;
    }
    const int32_t maskWidth = mask->mWidth;
    const int32_t maskHeight = mask->mHeight;
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    const int32_t right = int32_t(std::min<int64_t>(int64_t(x) + width, maskWidth));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(y) + height, maskHeight));
    if (right <= left || bottom <= top) {
        return 0;
    }
    // No two samples of the mask lie further apart than its width plus its height.
    const int32_t reach = int32_t(std::min<int64_t>(radius, int64_t(maskWidth) + maskHeight));
    const uint64_t limit = uint64_t(reach) * uint64_t(reach);
    const uint32_t cap = uint32_t(reach) + 1;
    const int32_t c0 = std::max(left - reach, 0);
    const int32_t c1 = int32_t(std::min<int64_t>(int64_t(right) + reach, maskWidth));
    const int32_t columns = c1 - c0;
    if (reach <= kDirectReach) {
        return DiscSpreadDirect(mask, from, to, reach, left, top, right, bottom);
    }
    // A band is at least as tall as the reach, so a band's column pass looks no further up than the band before it,
    // whose decisions are written only after that pass: every pass reads the mask as it was.
    const int32_t band = std::max(reach, 128);
    const int32_t bandRows = std::min(band, bottom - top);
    std::unique_ptr<uint32_t[]> distances(new (std::nothrow) uint32_t[size_t(int64_t(bandRows) * columns)]);
    std::unique_ptr<uint8_t[]> marks(new (std::nothrow) uint8_t[size_t(int64_t(bandRows) * (right - left))]);
    // half[g]: how far along a row a wanted sample g rows away reaches (floor of sqrt(reach^2 - g^2)); -1 beyond.
    std::unique_ptr<int32_t[]> half(new (std::nothrow) int32_t[size_t(cap) + 1]);
    if (!distances || !marks || !half) {
        return kOutOfMemory;
    }
    for (uint32_t gy = 0; gy <= cap; ++gy) {
        const uint64_t left2 = gy <= uint32_t(reach) ? limit - uint64_t(gy) * gy : 0;
        int64_t h = gy <= uint32_t(reach) ? int64_t(std::sqrt(double(left2))) : -1;
        while (h >= 0 && uint64_t(h) * uint64_t(h) > left2) {
            --h;
        }
        while (h >= 0 && uint64_t(h + 1) * uint64_t(h + 1) <= left2) {
            ++h;
        }
        half[gy] = int32_t(h);
    }
    std::atomic<bool> failed{false};
    int32_t pendingFirst = -1;
    int32_t pendingLast = -1;
    auto writePending = [&]() {
        for (int32_t r = pendingFirst; r <= pendingLast && pendingFirst >= 0; ++r) {
            const uint8_t* mark = marks.get() + int64_t(r - pendingFirst) * (right - left);
            uint16_t* samples = mask->Row(r);
            for (int32_t c = left; c < right; ++c) {
                samples[c] = mark[c - left] ? to : samples[c];
            }
        }
        pendingFirst = pendingLast = -1;
    };
    for (int32_t first = top; first < bottom && !failed; first += band) {
        const int32_t last = std::min(first + band, bottom) - 1;
        const int32_t scanFirst = std::max(first - reach, 0);
        const int32_t scanLast = int32_t(std::min<int64_t>(int64_t(last) + reach, maskHeight - 1));
        ColumnPass(*mask, from, c0, c1, first, last, scanFirst, scanLast, cap, distances.get(), columns);
        writePending();
        // A sample is reached when some column i within the reach has a wanted sample g(i) rows away with
        // (x - i)^2 + g(i)^2 <= reach^2, that is |x - i| <= half[g(i)]: every column lays its interval onto the row.
        auto rows = [&](int32_t a, int32_t b) {
            std::unique_ptr<int32_t[]> ends(new (std::nothrow) int32_t[size_t(columns) + 1]);
            if (!ends) {
                failed = true;
                return;
            }
            for (int32_t r = a; r <= b; ++r) {
                const uint32_t* g = distances.get() + int64_t(r - first) * columns;
                int32_t* reach = ends.get();
                for (int32_t i = 0; i < columns; ++i) {
                    reach[i] = half[g[i]];
                }
                uint8_t* mark = marks.get() + int64_t(r - first) * (right - left);
                // Sweeping right, the furthest right end of the intervals begun so far; sweeping left, the furthest
                // left end of those begun after. A sample lies in an interval when either passes it.
                // A column without reach (-1) ends its interval just before itself, so it never marks a sample.
                const int32_t offset = left - c0;
                const int32_t end = right - c0;
                int32_t furthest = -1;
                for (int32_t i = 0; i < offset; ++i) {
                    furthest = std::max(furthest, i + reach[i]);
                }
                for (int32_t i = offset; i < end; ++i) {
                    furthest = std::max(furthest, i + reach[i]);
                    mark[i - offset] = uint8_t(furthest >= i);
                }
                int32_t nearest = columns;
                for (int32_t i = columns - 1; i >= end; --i) {
                    nearest = std::min(nearest, i - reach[i]);
                }
                for (int32_t i = end - 1; i >= offset; --i) {
                    nearest = std::min(nearest, i - reach[i]);
                    mark[i - offset] |= uint8_t(nearest <= i);
                }
            }
        };
        ForRange(first, last, rows);
        pendingFirst = first;
        pendingLast = last;
    }
    if (failed) {
        // Bands written before the failure stay; report it so the caller can stop.
        return kOutOfMemory;
    }
    writePending();
    return 0;
}
