#include "image/sinc_sampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/system_info.h"
#include "image/internal/sinc_kernels.h"

namespace nSinc {

double gBlackmanWeights[kBlackmanPhases][kBlackmanTaps];
float gBlackmanWeightsSingle[kBlackmanPhases][kBlackmanTaps];
alignas(16) float gLanczosWeights[kLanczosWidths][kLanczosPhases][kLanczosTaps];
int32_t gLanczosHalfWidth[kLanczosWidths];

} // namespace nSinc

using nSinc::BilinearOfRule;
using nSinc::cAxisTaps;
using nSinc::eEdge;
using nSinc::FinishLanczos;
using nSinc::gBlackmanWeights;
using nSinc::gBlackmanWeightsSingle;
using nSinc::gLanczosHalfWidth;
using nSinc::gLanczosWeights;
using nSinc::kBlackmanPhases;
using nSinc::kBlackmanTaps;
using nSinc::kEdgeClamp;
using nSinc::kEdgeClear;
using nSinc::kEdgeTile;
using nSinc::kLanczosPhases;
using nSinc::kLanczosTaps;
using nSinc::kLanczosWidths;
using nSinc::LanczosAxis;
using nSinc::LanczosWidthIndex;
using nSinc::LimitRounded;
using nSinc::LimitTruncated;
using nSinc::ResolveTaps;
using nSinc::SumWindowPlain;
using nSinc::SumWindowVector;

namespace {

// Row p weighs the pixel at distance t = (k - 6) - p / 256 with a Blackman window over 6 pixels times sin(b) / b
// (b = t x pi, with pi rounded to single precision); each row is normalised to sum 1.
void BuildBlackmanTable() {
    for (int32_t p = 0; p < kBlackmanPhases; ++p) {
        const float a = float(p) / 256.0f;
        double sum = 0.0;
        for (int32_t k = 0; k < kBlackmanTaps; ++k) {
            const double t = double(float(k - 6) - a);
            double weight = 1.0;
            if (t != 0.0) {
                const double b = t * 3.1415927410125732;
                const double c = b * (1.0 / 6.0);
                weight = (0.42 + 0.5 * std::cos(c) + 0.08 * std::cos(2.0 * c)) * std::sin(b) / b;
            }
            gBlackmanWeights[p][k] = weight;
            sum += weight;
        }
        for (int32_t k = 0; k < kBlackmanTaps; ++k) {
            gBlackmanWeights[p][k] /= sum;
            gBlackmanWeightsSingle[p][k] = float(gBlackmanWeights[p][k]);
        }
    }
}

// The tables are filled while the library starts, before any thread samples.
struct cTablesAtStart {
    cTablesAtStart() {
        BuildBlackmanTable();
        BuildLanczosTable();
    }
};
const cTablesAtStart gTablesAtStart;

bool HasWindowAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The vector sums of the window: four columns at a time where the processor has AVX2 (the same sums).
__m128 SumWindow(const cRGBABlock* image, const cAxisTaps& columns, const cAxisTaps& rows) {
    if (HasWindowAvx2())
        return SumWindowAvx2(image, columns, rows);
    return SumWindowVector(image, columns, rows);
}

template <eEdge tEdge> cRGBAPixel SampleBlackmanRule(const cRGBABlock* image, double x, double y) {
    if (!nSampling::Usable(image))
        return nSampling::kClear;
    const int32_t w = image->mWidth;
    const int32_t h = image->mHeight;
    const double xs = double(float(x - 6.5));
    const double ys = double(float(y - 6.5));
    // A window whose first tap is at -12 or below, or at the size or beyond, lies wholly outside.
    if (tEdge != kEdgeTile && !(xs >= -11.0 && xs < double(w) && ys >= -11.0 && ys < double(h)))
        return nSampling::kClear;
    const double fx = std::floor(xs);
    const double fy = std::floor(ys);
    int32_t ix;
    int32_t iy;
    if constexpr (tEdge == kEdgeTile) {
        if (!nSampling::WrapIndex(fx, w, &ix) || !nSampling::WrapIndex(fy, h, &iy))
            return nSampling::kClear;
    } else {
        ix = int32_t(fx);
        iy = int32_t(fy);
    }
    const int32_t px = int32_t((xs - fx) * 256.0);
    const int32_t py = int32_t((ys - fy) * 256.0);
    cAxisTaps columns;
    cAxisTaps rows;
    ResolveTaps(ix, gBlackmanWeightsSingle[px], 0, kBlackmanTaps - 1, w, tEdge, &columns);
    ResolveTaps(iy, gBlackmanWeightsSingle[py], 0, kBlackmanTaps - 1, h, tEdge, &rows);
    if (nOS::UseSSE())
        return LimitRounded(SumWindow(image, columns, rows));
    float sums[4];
    SumWindowPlain(image, columns, rows, sums);
    return LimitTruncated(sums);
}

template <eEdge tX, eEdge tY> cRGBAPixel SampleLanczosRule(const cRGBABlock* image, double x, double y, double blend) {
    const cRGBAPixel bilinear = BilinearOfRule<tX, tY>(image, x, y);
    if (bilinear.a < 2)
        return bilinear;
    const int32_t s = LanczosWidthIndex(blend);
    const int32_t hw = gLanczosHalfWidth[s];
    int32_t ix;
    int32_t iy;
    int32_t px;
    int32_t py;
    if (!LanczosAxis(x - 8.5, image->mWidth, tX, &ix, &px) || !LanczosAxis(y - 8.5, image->mHeight, tY, &iy, &py))
        return nSampling::kClear;
    cAxisTaps columns;
    cAxisTaps rows;
    ResolveTaps(ix, gLanczosWeights[s][px], 8 - hw, 7 + hw, image->mWidth, tX, &columns);
    ResolveTaps(iy, gLanczosWeights[s][py], 8 - hw, 7 + hw, image->mHeight, tY, &rows);
    cRGBAPixel summed;
    if (nOS::UseSSE()) {
        summed = LimitRounded(SumWindow(image, columns, rows));
    } else {
        float sums[4];
        SumWindowPlain(image, columns, rows, sums);
        summed = LimitTruncated(sums);
    }
    return FinishLanczos(summed, bilinear.a);
}

// The column sums of a row of Lanczos windows that share their rows: entry c is column c's sum over the rows, each
// row's pixel times its weight added in row order from zero (B, G, R, A), which is what SumWindowAvx2 sums first for
// every column of a window; the sums are made when a window first needs them, or for a range of columns at once, and
// kept for the rest of the row.
class cLanczosColumnSums {
public:
    cLanczosColumnSums(const cRGBABlock* image, const cAxisTaps& rows, int32_t width) : mRows(rows.count) {
        for (int32_t r = 0; r < rows.count; ++r) {
            mRowStart[r] = image->Row(rows.index[r]);
            mRowWeight[r] = rows.weight[r];
        }
        thread_local std::vector<float> sums;
        thread_local std::vector<uint8_t> made;
        if (sums.size() < 4 * size_t(width))
            sums.resize(4 * size_t(width));
        made.assign(size_t(width), 0);
        mSums = sums.data();
        mMade = made.data();
    }

    // Makes the sums of columns first .. last (inside the image); windows within them need no further look.
    void MakeRange(int32_t first, int32_t last) {
        Make(first, last);
        mFirstMade = first;
        mLastMade = last;
    }

    // The columns of a window made.
    void Need(const cAxisTaps& columns) {
        const int32_t count = columns.count;
        if (count == 0)
            return;
        const int32_t first = columns.index[0];
        const int32_t last = columns.index[count - 1];
        if (last == first + count - 1) {
            if (first < mFirstMade || last > mLastMade)
                Make(first, last);
            return;
        }
        for (int32_t c = 0; c < count; ++c)
            Make(columns.index[c], columns.index[c]);
    }

    // The weighted sum of a window's columns (made), column by column in order.
    __attribute__((target("avx2"))) __m128 Window(const cAxisTaps& columns) const {
        __m128 total = _mm_setzero_ps();
        for (int32_t c = 0; c < columns.count; ++c)
            total = _mm_add_ps(total,
                               _mm_mul_ps(_mm_set1_ps(columns.weight[c]), _mm_loadu_ps(mSums + 4 * columns.index[c])));
        return total;
    }

    // The sums of two windows of the same count (made), each in its own order, side by side in one register.
    __attribute__((target("avx2"))) void Windows(const cAxisTaps& a, const cAxisTaps& b, __m128& first,
                                                 __m128& second) const {
        __m256 total = _mm256_setzero_ps();
        for (int32_t c = 0; c < a.count; ++c) {
            const __m256 weights = _mm256_setr_m128(_mm_set1_ps(a.weight[c]), _mm_set1_ps(b.weight[c]));
            const __m256 sums =
                _mm256_setr_m128(_mm_loadu_ps(mSums + 4 * a.index[c]), _mm_loadu_ps(mSums + 4 * b.index[c]));
            total = _mm256_add_ps(total, _mm256_mul_ps(weights, sums));
        }
        first = _mm256_castps256_ps128(total);
        second = _mm256_extractf128_ps(total, 1);
    }

private:
    // The sums of columns first .. last not made yet: two neighbouring columns to a register, an odd one alone.
    __attribute__((target("avx2"))) void Make(int32_t first, int32_t last) {
        for (int32_t c = first; c <= last; ++c) {
            if (mMade[c] != 0)
                continue;
            if (c < last && mMade[c + 1] == 0) {
                __m256 pair = _mm256_setzero_ps();
                for (int32_t r = 0; r < mRows; ++r) {
                    const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mRowStart[r] + c));
                    pair = _mm256_add_ps(
                        pair, _mm256_mul_ps(_mm256_set1_ps(mRowWeight[r]), _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(two))));
                }
                _mm256_storeu_ps(mSums + 4 * c, pair);
                mMade[c] = mMade[c + 1] = 1;
                ++c;
                continue;
            }
            __m128 sum = _mm_setzero_ps();
            for (int32_t r = 0; r < mRows; ++r)
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(mRowWeight[r]), nBilinear::PixelToFloats(mRowStart[r][c])));
            _mm_storeu_ps(mSums + 4 * c, sum);
            mMade[c] = 1;
        }
    }

    const cRGBAPixel* mRowStart[kLanczosTaps];
    float mRowWeight[kLanczosTaps];
    int32_t mRows;
    float* mSums = nullptr;
    uint8_t* mMade = nullptr;
    // Columns made at once (none when first > last).
    int32_t mFirstMade = 0;
    int32_t mLastMade = -1;
};

// SampleLanczosRule at (xs[i], y) for every i: the rows of the windows and their weights are found once, and each
// column's sum over them is made once for the row (the same single-precision operations in the same order as the
// read of one position, so the same bytes). Without the vector path, each position is read alone. The positions go
// in batches: first each one's bilinear read and window, then the window sums, two positions to a register where
// their windows have the same count, then the results.
template <eEdge tX, eEdge tY>
void SampleLanczosRowRule(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                          int32_t count) {
    const int32_t s = LanczosWidthIndex(blend);
    const int32_t hw = gLanczosHalfWidth[s];
    int32_t iy = 0;
    int32_t py = 0;
    if (count <= 0)
        return;
    if (!nSampling::Usable(image) || !nOS::UseSSE() || !HasWindowAvx2() ||
        !LanczosAxis(y - 8.5, image->mHeight, tY, &iy, &py)) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = SampleLanczosRule<tX, tY>(image, xs[i], y, blend);
        return;
    }
    const int32_t width = image->mWidth;
    cAxisTaps rows;
    ResolveTaps(iy, gLanczosWeights[s][py], 8 - hw, 7 + hw, image->mHeight, tY, &rows);
    cLanczosColumnSums sums(image, rows, width);
    if constexpr (tX != kEdgeTile) {
        // The columns the windows between the least and the greatest position can reach, made at once when they are
        // not many more than the positions.
        double least = xs[0];
        double greatest = xs[0];
        for (int32_t i = 1; i < count; ++i) {
            least = std::min(least, xs[i]);
            greatest = std::max(greatest, xs[i]);
        }
        if (least >= -1e6 && greatest <= 1e6) {
            const int32_t first = std::max(int32_t(std::floor(least - 8.5)) + 8 - hw, 0);
            const int32_t last = std::min(int32_t(std::floor(greatest - 8.5)) + 7 + hw, width - 1);
            if (first <= last && last - first < 4 * count + 64)
                sums.MakeRange(first, last);
        }
    }
    constexpr int32_t kBatch = 32;
    cAxisTaps columns[kBatch];
    uint8_t alpha[kBatch];
    bool summed[kBatch];
    for (int32_t done = 0; done < count; done += kBatch) {
        const int32_t n = std::min(kBatch, count - done);
        for (int32_t k = 0; k < n; ++k) {
            const double x = xs[done + k];
            const cRGBAPixel bilinear = BilinearOfRule<tX, tY>(image, x, y);
            summed[k] = false;
            if (bilinear.a < 2) {
                out[done + k] = bilinear;
                continue;
            }
            int32_t ix = 0;
            int32_t px = 0;
            if (!LanczosAxis(x - 8.5, width, tX, &ix, &px)) {
                out[done + k] = nSampling::kClear;
                continue;
            }
            ResolveTaps(ix, gLanczosWeights[s][px], 8 - hw, 7 + hw, width, tX, &columns[k]);
            sums.Need(columns[k]);
            alpha[k] = bilinear.a;
            summed[k] = true;
        }
        for (int32_t k = 0; k < n; ++k) {
            if (!summed[k])
                continue;
            int32_t next = k + 1;
            while (next < n && !summed[next])
                ++next;
            if (next < n && columns[next].count == columns[k].count) {
                __m128 first;
                __m128 second;
                sums.Windows(columns[k], columns[next], first, second);
                out[done + k] = FinishLanczos(LimitRounded(first), alpha[k]);
                out[done + next] = FinishLanczos(LimitRounded(second), alpha[next]);
                k = next;
                continue;
            }
            out[done + k] = FinishLanczos(LimitRounded(sums.Window(columns[k])), alpha[k]);
        }
    }
}

} // namespace

void BuildLanczosTable() {
    constexpr double kPi = 3.141592653589793;
    for (int32_t s = 0; s < kLanczosWidths; ++s) {
        const float e = 1.0f + float(s) * 0.03125f;
        const int32_t hw = int32_t(std::ceil(4.0f * e));
        const float m = 1.0f / e;
        gLanczosHalfWidth[s] = hw;
        for (int32_t p = 0; p < kLanczosPhases; ++p) {
            const float o = float(p) * 0.0078125f;
            float* row = gLanczosWeights[s][p];
            for (int32_t k = 0; k < kLanczosTaps; ++k) {
                const double t = double((float(k - 8) - o) * m);
                const double u = std::fabs(t);
                double weight = 0.0;
                if (u < 4.0) {
                    const double b = kPi * u;
                    const double sinc = u == 0.0 ? 1.0 : std::sin(b) / b;
                    const double window = u == 0.0 ? 1.0 : std::sin(b / 4.0) / (b / 4.0);
                    weight = sinc * window;
                }
                row[k] = float(weight);
            }
            float sum = 0.0f;
            for (int32_t k = 8 - hw; k <= 7 + hw; ++k)
                sum += row[k];
            const float scale = 1.0f / sum;
            for (int32_t k = 0; k < kLanczosTaps; ++k)
                row[k] *= scale;
        }
    }
}

cRGBAPixel SampleBlackman(const cRGBABlock* image, double x, double y) {
    return SampleBlackmanRule<kEdgeClear>(image, x, y);
}

cRGBAPixel SampleBlackmanClamp(const cRGBABlock* image, double x, double y) {
    return SampleBlackmanRule<kEdgeClamp>(image, x, y);
}

cRGBAPixel SampleBlackmanTile(const cRGBABlock* image, double x, double y) {
    return SampleBlackmanRule<kEdgeTile>(image, x, y);
}

cRGBAPixel SampleLanczos(const cRGBABlock* image, double x, double y, double blend) {
    return SampleLanczosRule<kEdgeClear, kEdgeClear>(image, x, y, blend);
}

cRGBAPixel SampleLanczosClamp(const cRGBABlock* image, double x, double y, double blend) {
    return SampleLanczosRule<kEdgeClamp, kEdgeClamp>(image, x, y, blend);
}

cRGBAPixel SampleLanczosTile(const cRGBABlock* image, double x, double y, double blend) {
    return SampleLanczosRule<kEdgeTile, kEdgeTile>(image, x, y, blend);
}

cRGBAPixel SampleLanczosTileX(const cRGBABlock* image, double x, double y, double blend) {
    return SampleLanczosRule<kEdgeTile, kEdgeClear>(image, x, y, blend);
}

cRGBAPixel SampleLanczosTileY(const cRGBABlock* image, double x, double y, double blend) {
    return SampleLanczosRule<kEdgeClear, kEdgeTile>(image, x, y, blend);
}

void SampleLanczosRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                      int32_t count) {
    SampleLanczosRowRule<kEdgeClear, kEdgeClear>(image, xs, y, blend, out, count);
}

void SampleLanczosClampRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                           int32_t count) {
    SampleLanczosRowRule<kEdgeClamp, kEdgeClamp>(image, xs, y, blend, out, count);
}

void SampleLanczosTileRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                          int32_t count) {
    SampleLanczosRowRule<kEdgeTile, kEdgeTile>(image, xs, y, blend, out, count);
}

void SampleLanczosTileXRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                           int32_t count) {
    SampleLanczosRowRule<kEdgeTile, kEdgeClear>(image, xs, y, blend, out, count);
}

void SampleLanczosTileYRow(const cRGBABlock* image, const double* xs, double y, double blend, cRGBAPixel* out,
                           int32_t count) {
    SampleLanczosRowRule<kEdgeClear, kEdgeTile>(image, xs, y, blend, out, count);
}

const double* BlackmanWeightRow(int32_t phase) {
    return gBlackmanWeights[std::clamp(phase, 0, kBlackmanPhases - 1)];
}

const float* LanczosWeightRow(int32_t widthIndex, int32_t phase) {
    return gLanczosWeights[std::clamp(widthIndex, 0, kLanczosWidths - 1)][std::clamp(phase, 0, kLanczosPhases - 1)];
}

int32_t LanczosHalfWidth(int32_t widthIndex) {
    return gLanczosHalfWidth[std::clamp(widthIndex, 0, kLanczosWidths - 1)];
}
