#include "image/mask_distance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "foundation/parallel.h"
#include "foundation/result_code.h"
#include "image/mask_block.h"

namespace {

constexpr int32_t kOutOfMemory = FourCC("mem ");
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

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The row pass over the column distances g[0..n-1]: d[u] = min over i of (u - i)^2 + g[i]^2, for every u. s and t are
// work arrays of n entries.
void LowerEnvelope(const uint32_t* g, int32_t n, int32_t* s, int32_t* t, uint64_t* d) {
    auto f = [g](int64_t x, int64_t i) { return (x - i) * (x - i) + int64_t(g[i]) * g[i]; };
    int32_t q = 0;
    s[0] = 0;
    t[0] = 0;
    for (int32_t u = 1; u < n; ++u) {
        while (q >= 0 && f(t[q], s[q]) > f(t[q], u)) {
            --q;
        }
        if (q < 0) {
            q = 0;
            s[0] = u;
        } else {
            const int64_t i = s[q];
            const int64_t sep =
                FloorDiv(int64_t(u) * u - i * i + int64_t(g[u]) * g[u] - int64_t(g[i]) * g[i], 2 * (int64_t(u) - i));
            const int64_t w = 1 + sep;
            if (w < n) {
                ++q;
                s[q] = u;
                t[q] = int32_t(w);
            }
        }
    }
    for (int32_t u = n - 1; u >= 0; --u) {
        d[u] = uint64_t(f(u, s[q]));
        if (u == t[q]) {
            --q;
        }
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
                for (int32_t i = 0; i < n; ++i) {
                    near[i] = row[i] == wanted ? at : near[i];
                }
                if (y >= first) {
                    uint32_t* out = g + int64_t(y - first) * stride + (a - c0);
                    for (int32_t i = 0; i < n; ++i) {
                        out[i] = uint32_t(std::min(at - near[i], far - 1));
                    }
                }
            }
            std::fill_n(near, n, (scanLast - scanFirst) + far);
            for (int32_t y = scanLast; y >= first; --y) {
                const uint16_t* row = mask.Row(y) + a;
                const int32_t at = y - scanFirst;
                for (int32_t i = 0; i < n; ++i) {
                    near[i] = row[i] == wanted ? at : near[i];
                }
                if (y <= last) {
                    uint32_t* out = g + int64_t(y - first) * stride + (a - c0);
                    for (int32_t i = 0; i < n; ++i) {
                        out[i] = std::min(out[i], uint32_t(std::min(near[i] - at, far - 1)));
                    }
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
    bool failed = false;
    auto rows = [&](int32_t from, int32_t to) {
        std::unique_ptr<int32_t[]> s(new (std::nothrow) int32_t[size_t(width)]);
        std::unique_ptr<int32_t[]> t(new (std::nothrow) int32_t[size_t(width)]);
        std::unique_ptr<uint64_t[]> d(new (std::nothrow) uint64_t[size_t(width)]);
        if (!s || !t || !d) {
            failed = true;
            return;
        }
        const uint64_t far = uint64_t(cap) * cap;
        for (int32_t y = from; y <= to; ++y) {
            uint32_t* row = out + int64_t(y) * width;
            LowerEnvelope(row, width, s.get(), t.get(), d.get());
            for (int32_t x = 0; x < width; ++x) {
                row[x] = uint32_t(std::min(d[x], far));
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
    bool failed = false;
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
