#include "tools/brushes/pen.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <vector>

#include "config/localisation.h"
#include "foundation/geometry.h"
#include "foundation/polygon_scan_converter.h"
#include "foundation/system_info.h"
#include "gui/requester.h"
#include "image/capsule_scan.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "platform/wide_text.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/brush_script.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/internal/brush_parts.h"
#include "tools/framework/connection.h"
#include "tools/framework/healing.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/outline_rasterizer.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

using namespace nBrushParts;

namespace {

constexpr uint32_t kPenNameText = 23353;
constexpr uint32_t kPenSizeText = 23250;
constexpr uint32_t kPenPowerText = 23251;
// Below this a hard-edged pen leaves a pixel alone: 127/255.
constexpr double kHardEdgeThreshold = 127.0 / 255.0;

// The pen's defaults.
constexpr double kDefaultRadius = 5.0;
constexpr int32_t kDefaultPower = 100;
constexpr int32_t kDefaultOpacity = 100;
constexpr int32_t kDefaultAliasing = 1;

cPenParams& PenParams(cTool* tool) {
    return static_cast<cPenTool*>(tool)->pen;
}

const cPenParams& PenParams(const cTool* tool) {
    return static_cast<const cPenTool*>(tool)->pen;
}

void DeletePenParts(cPenParams& p) {
    delete p.previewImage;
    p.previewImage = nullptr;
    delete p.rasterizer;
    p.rasterizer = nullptr;
    delete p.ConPower;
    delete p.ConSize;
    p.ConPower = p.ConSize = nullptr;
}

// A 16-bit coverage from a real value, truncated and kept inside the sample's range (the conversion truncates, so
// callers need no trunc of their own).
uint16_t CoverageOf(double value) {
    if (!(value > 0.0)) {
        return 0;
    }
    return value >= 65535.0 ? uint16_t(65535) : uint16_t(value);
}

// The paper's bytes for a band: only while a paper texture is applied that matches the coverage buffer, and never in
// the healing mode.
const cMask8Block* PaperFor(const cPaintContext* ctx) {
    const cMask8Block* paper = ctx->paperMask;
    if (paper == nullptr || !paper->HasSamples() || ctx->coverage == nullptr ||
        paper->mWidth != ctx->coverage->mWidth || paper->mHeight < ctx->coverage->mHeight ||
        ctx->tool->drawingMode == kBrushHealingMode) {
        return nullptr;
    }
    return paper;
}

// Writes one row of a band into the coverage buffer: painting keeps the larger of the coverage and the band's
// strength, erasing takes the band's share away.
void PenCoverageSpan(int32_t column, int32_t row, int32_t count, const double* coverage, cPaintContext* ctx) {
    if (ctx->coverage == nullptr) {
        return;
    }
    ctx->AddChangedSpan(row, column, column + count - 1);
    const cPenParams& p = ContextPen(ctx)->pen;
    const cMask8Block* paperMask = PaperFor(ctx);
    const uint8_t* paper = paperMask != nullptr ? paperMask->Row(row) + column : nullptr;
    uint16_t* c = ctx->coverage->Row(row) + column;
    const double s = p.pieceStrength;
    const bool soft = p.Aliasing != 0;
    // Painting without paper, the common case, in loops of their own.
    if (p.eraseSegment == 0 && paper == nullptr) {
        if (soft) {
            for (int32_t i = 0; i < count; ++i) {
                if (coverage[i] != 0.0) {
                    c[i] = std::max(c[i], CoverageOf(std::min(coverage[i], 1.0) * s * 65535.0));
                }
            }
        } else {
            const uint16_t full = CoverageOf(s * 65535.0);
            for (int32_t i = 0; i < count; ++i) {
                if (coverage[i] > kHardEdgeThreshold) {
                    c[i] = std::max(c[i], full);
                }
            }
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const double v = coverage[i];
        if (soft ? v == 0.0 : !(v > kHardEdgeThreshold)) {
            continue;
        }
        if (p.eraseSegment != 0) {
            int32_t taken = 0;
            if (paper != nullptr) {
                taken = soft ? int32_t(std::trunc(paper[i] * v)) * 257 : paper[i] * 257;
            } else {
                taken = soft ? int32_t(std::trunc(v * 255.0)) * 257 : 65535;
            }
            c[i] = uint16_t(std::clamp(int32_t(c[i]) - taken, 0, 65535));
        } else {
            const double v1 = soft ? std::min(v, 1.0) : 1.0;
            const double value =
                paper != nullptr ? std::trunc(v1 * paper[i] * s * 256.0) : std::trunc(v1 * s * 65535.0);
            c[i] = std::max(c[i], CoverageOf(value));
        }
    }
}

// Paints the context's colour straight into the target, for the hover preview.
void PenPreviewSpan(int32_t column, int32_t row, int32_t count, const double* coverage, cPaintContext* ctx) {
    if (ctx->currentImage == nullptr || ctx->aPenColour == nullptr) {
        return;
    }
    const cRGBAPixel colour = *ctx->aPenColour;
    cRGBAPixel* pixels = ctx->currentImage->Row(row) + column;
    for (int32_t i = 0; i < count; ++i) {
        const double v = coverage[i];
        if (v >= 1.0) {
            pixels[i] = colour;
        } else if (v > 0.0) {
            auto toward = [v](uint8_t from, uint8_t to) { return uint8_t(from + (to - from) * v); };
            cRGBAPixel& px = pixels[i];
            px = cRGBAPixel{toward(px.b, colour.b), toward(px.g, colour.g), toward(px.r, colour.r), toward(px.a, 255)};
        }
    }
}

// The cosine and sine along an angle walked in equal steps: taken afresh at every 16th step and turned by the step
// in between, which spares most of the trigonometry of an outline's corners and stays within a few units in the last
// place of the values themselves.
class cAngleWalk {
public:
    explicit cAngleWalk(double step) : mCosStep(std::cos(step)), mSinStep(std::sin(step)) {}

    // The next angle of the walk, one step after the last.
    void Next(double angle, double& c, double& s) {
        if (mSince == 0) {
            mCos = std::cos(angle);
            mSin = std::sin(angle);
        } else {
            const double turned = mCos * mCosStep - mSin * mSinStep;
            mSin = mSin * mCosStep + mCos * mSinStep;
            mCos = turned;
        }
        mSince = (mSince + 1) % 16;
        c = mCos;
        s = mSin;
    }

private:
    double mCosStep;
    double mSinStep;
    double mCos = 1.0;
    double mSin = 0.0;
    int32_t mSince = 0;
};

// Adds the arc of a disc from one angle to another (increasing), ending exactly at the end angle.
void AddArc(cOutlineSink& outline, bool start, double cx, double cy, double r, double aspect, double from, double to) {
    const double step = 2.0 * std::numbers::pi / std::max(r, 4.0);
    bool first = start;
    auto add = [&](double c, double s) {
        const double x = cx + r * c;
        const double y = cy + r * s / aspect;
        if (first) {
            outline.StartContour(x, y);
            first = false;
        } else {
            outline.LineTo(x, y);
        }
    };
    cAngleWalk walk(step);
    for (double angle = from; angle < to; angle += step) {
        double c = 0.0, s = 0.0;
        walk.Next(angle, c, s);
        add(c, s);
    }
    add(std::cos(to), std::sin(to));
}

// The strength of a sample: the power curve's value at the pen's power.
double StrengthAt(const cPenParams& p, const cPenEvent& sample) {
    return Evaluate(p.ConPower, sample) * p.Power * 0.01;
}

void SubdividePenSegment(cPaintContext* ctx, cPenTool* pen, const cPenEvent& from, double s0, double p0,
                         const cPenEvent& to, double s1, double p1) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    if (std::fabs(p1 - p0) > 1.0 / 64.0 && dx * dx + dy * dy > 0.5) {
        cPenEvent middle;
        cPenEvent::Interpolate(middle, from, to, 0.5);
        const double sm = (s0 + s1) * 0.5;
        const double pm = (p0 + p1) * 0.5;
        SubdividePenSegment(ctx, pen, from, s0, p0, middle, sm, pm);
        SubdividePenSegment(ctx, pen, middle, sm, pm, to, s1, p1);
        return;
    }
    cPenParams& p = pen->pen;
    p.pieceStrength = p1;
    FillPenBand(from.x, from.y, p.Radius * s0, to.x, to.y, p.Radius * s1, ctx, pen, PenCoverageSpan);
}

// Truncation toward zero held inside a range wide enough for any real picture (NaN gives 0).
int64_t TruncWide(double v) {
    constexpr double kLimit = 4e15;
    if (!(v > -kLimit)) {
        return v != v ? 0 : -int64_t(kLimit);
    }
    return v > kLimit ? int64_t(kLimit) : int64_t(v);
}

int64_t FloorWide(double v) {
    return TruncWide(std::floor(v));
}

// The sub-row spans of one pixel row: from[k] .. to[k] for each of its sub-rows (an empty span, from = to = 0, where a
// sub-row has none), how many sub-rows have one, and the least and greatest of their starts and ends.
struct cRowSpans {
    alignas(16) double from[kPenSubRows];
    alignas(16) double to[kPenSubRows];
    int32_t held = 0;
    double minFrom = 0.0, maxFrom = 0.0, minTo = 0.0, maxTo = 0.0;

    // The coverage of pixel column x: the share of each sub-row's span inside the pixel, summed over the sub-rows.
    double Coverage(int32_t x) const {
        const __m128d left = _mm_set1_pd(double(x));
        const __m128d right = _mm_set1_pd(double(x) + 1.0);
        const __m128d zero = _mm_setzero_pd();
        __m128d sum = zero;
        for (int32_t k = 0; k < kPenSubRows; k += 2) {
            const __m128d inside =
                _mm_sub_pd(_mm_min_pd(_mm_load_pd(to + k), right), _mm_max_pd(_mm_load_pd(from + k), left));
            sum = _mm_add_pd(sum, _mm_max_pd(inside, zero));
        }
        return (_mm_cvtsd_f64(sum) + _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum))) * (1.0 / kPenSubRows);
    }
};

// The least and the greatest of the two lanes.
double LeastLane(__m128d v) {
    return _mm_cvtsd_f64(_mm_min_sd(v, _mm_unpackhi_pd(v, v)));
}

double GreatestLane(__m128d v) {
    return _mm_cvtsd_f64(_mm_max_sd(v, _mm_unpackhi_pd(v, v)));
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Whether a band is filled with the AVX2 forms below (same values as the 128-bit forms): with the processor switch on
// and AVX2 there.
bool BandVectors() {
    return nOS::UseSSE() && HasAvx2();
}

// The coverage of pixel columns x and x + 1, each summed as cRowSpans::Coverage sums it (its even sub-rows in one
// lane and its odd ones in the other, in order, then the two lanes added), so the values are the same bits.
__attribute__((target("avx2"))) void CoverageOfTwoAvx2(const cRowSpans& spans, int32_t x, double& first,
                                                       double& second) {
    const double at = double(x);
    const __m256d left = _mm256_setr_pd(at, at, at + 1.0, at + 1.0);
    const __m256d right = _mm256_setr_pd(at + 1.0, at + 1.0, at + 2.0, at + 2.0);
    const __m256d zero = _mm256_setzero_pd();
    __m256d sum = zero;
    for (int32_t k = 0; k < kPenSubRows; k += 2) {
        const __m256d from = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(spans.from + k));
        const __m256d to = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(spans.to + k));
        const __m256d inside = _mm256_sub_pd(_mm256_min_pd(to, right), _mm256_max_pd(from, left));
        sum = _mm256_add_pd(sum, _mm256_max_pd(inside, zero));
    }
    const __m128d both = _mm_mul_pd(_mm_hadd_pd(_mm256_castpd256_pd128(sum), _mm256_extractf128_pd(sum, 1)),
                                    _mm_set1_pd(1.0 / kPenSubRows));
    first = _mm_cvtsd_f64(both);
    second = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both));
}

// The spans of kPenSubRows sub-rows that both directions cross, with their least and greatest starts and ends, four
// sub-rows a step.
__attribute__((target("avx2"))) void WholeRowSpansAvx2(const double* down, const double* up, cRowSpans& spans) {
    __m256d minFrom = _mm256_set1_pd(INFINITY), maxFrom = _mm256_set1_pd(-INFINITY);
    __m256d minTo = minFrom, maxTo = maxFrom;
    for (int32_t k = 0; k < kPenSubRows; k += 4) {
        const __m256d a = _mm256_loadu_pd(down + k);
        const __m256d b = _mm256_loadu_pd(up + k);
        const __m256d from = _mm256_min_pd(a, b);
        const __m256d to = _mm256_max_pd(a, b);
        _mm256_storeu_pd(spans.from + k, from);
        _mm256_storeu_pd(spans.to + k, to);
        minFrom = _mm256_min_pd(minFrom, from);
        maxFrom = _mm256_max_pd(maxFrom, from);
        minTo = _mm256_min_pd(minTo, to);
        maxTo = _mm256_max_pd(maxTo, to);
    }
    spans.held = kPenSubRows;
    spans.minFrom = LeastLane(_mm_min_pd(_mm256_castpd256_pd128(minFrom), _mm256_extractf128_pd(minFrom, 1)));
    spans.maxFrom = GreatestLane(_mm_max_pd(_mm256_castpd256_pd128(maxFrom), _mm256_extractf128_pd(maxFrom, 1)));
    spans.minTo = LeastLane(_mm_min_pd(_mm256_castpd256_pd128(minTo), _mm256_extractf128_pd(minTo, 1)));
    spans.maxTo = GreatestLane(_mm_max_pd(_mm256_castpd256_pd128(maxTo), _mm256_extractf128_pd(maxTo, 1)));
}

// Writes an edge's crossings xs[base + i * dir] = x0 + i * step for i = first .. last four at a time, as long as
// four remain; returns the first i not written.
__attribute__((target("avx2"))) int64_t StepCrossingsAvx2(double* xs, int64_t base, int64_t dir, double x0, double step,
                                                          int64_t first, int64_t last) {
    const __m256d origin = _mm256_set1_pd(x0);
    const __m256d steps = _mm256_set1_pd(step);
    const __m256d four = _mm256_set1_pd(4.0);
    const auto i0 = double(first);
    int64_t i = first;
    if (dir > 0) {
        __m256d at = _mm256_setr_pd(i0, i0 + 1.0, i0 + 2.0, i0 + 3.0);
        for (; i + 3 <= last; i += 4) {
            _mm256_storeu_pd(xs + base + i, _mm256_add_pd(origin, _mm256_mul_pd(at, steps)));
            at = _mm256_add_pd(at, four);
        }
    } else {
        // Stored from the lowest address up: i + 3 first.
        __m256d at = _mm256_setr_pd(i0 + 3.0, i0 + 2.0, i0 + 1.0, i0);
        for (; i + 3 <= last; i += 4) {
            _mm256_storeu_pd(xs + base - i - 3, _mm256_add_pd(origin, _mm256_mul_pd(at, steps)));
            at = _mm256_add_pd(at, four);
        }
    }
    return i;
}

// The crossings of a band's outline with the sub-rows of the pixel rows it is read in. They are found by the rules of
// the polygon scan converter the pen's outline rasterizer holds (each edge stepped from its first sub-row by a fixed
// x step a sub-row, a vertex the outline passes through recorded once, a turning vertex by both of its edges, the
// start vertex by the closing edge only where the outline turns there), so that a row's coverage read from them is the
// converter's. A band is convex: its edges going down cross each sub-row between its top and bottom once, and so do
// its edges going up, so each sub-row keeps one crossing of each instead of a sorted list. An outline for which that
// does not hold (the edges of one direction leave a gap, overlap, or come in more than two runs) is not held, and its
// band is filled through the converter.
class cBandCrossings final : public cOutlineSink {
public:
    // Readies sub-rows first .. first + count - 1 for a new outline; crossings of other sub-rows are not kept. With
    // vectors the crossings are stepped and read by the AVX2 forms.
    void Begin(int64_t first, int64_t count, bool vectors) {
        mVectors = vectors;
        mFirst = first;
        mLastSubRow = first + count - 1;
        if (mDown.size() < size_t(count)) {
            mDown.resize(size_t(count));
            mUp.resize(size_t(count));
        }
        mHeld = true;
        mRestart = false;
        mTop = 0;
        mBottom = -1;
        mContours = 0;
        mPreviousDirection = 0;
        for (cChain& chain : mChains) {
            chain = cChain{};
        }
    }

    void StartContour(double x, double y) override {
        if (++mContours > 1) {
            mHeld = false;
        }
        mRestart = true;
        AddPoint(x, y);
    }
    void LineTo(double x, double y) override { AddPoint(x, y); }
    void CloseContour() override {
        AddEdge(mLast.x, mLast.y, mStart.x, mStart.y, kClosing);
        // Each direction's runs join into one range of sub-rows (a second run is the one that ends where the first
        // began), and both directions cross the same range.
        for (cChain& chain : mChains) {
            if (chain.runs == 2 && chain.end + chain.step != chain.firstStart) {
                mHeld = false;
            }
        }
        const cChain& down = mChains[0];
        const cChain& up = mChains[1];
        if (down.runs != 0 || up.runs != 0) {
            if (down.runs == 0 || up.runs == 0 || down.least != up.least || down.greatest != up.greatest) {
                mHeld = false;
            }
            mTop = down.least;
            mBottom = down.greatest;
        }
    }

    bool Held() const { return mHeld; }

    // The spans of the kPenSubRows sub-rows from `first` (counted from the first readied); kVectors is Begin's
    // `vectors`.
    template <bool kVectors> __attribute__((always_inline)) void RowSpans(int64_t first, cRowSpans& spans) const {
        const int64_t top = mTop - mFirst;
        const int64_t bottom = mBottom - mFirst;
        if (mTop > mBottom || bottom < first || top > first + kPenSubRows - 1) {
            spans.held = 0;
            return;
        }
        const double* down = mDown.data() + first;
        const double* up = mUp.data() + first;
        if (top <= first && bottom >= first + kPenSubRows - 1) {
            // Every sub-row crossed, the common case inside a band.
            if constexpr (kVectors) {
                WholeRowSpansAvx2(down, up, spans);
                return;
            }
            __m128d minFrom = _mm_set1_pd(INFINITY), maxFrom = _mm_set1_pd(-INFINITY);
            __m128d minTo = minFrom, maxTo = maxFrom;
            for (int32_t k = 0; k < kPenSubRows; k += 2) {
                const __m128d a = _mm_loadu_pd(down + k);
                const __m128d b = _mm_loadu_pd(up + k);
                const __m128d from = _mm_min_pd(a, b);
                const __m128d to = _mm_max_pd(a, b);
                _mm_store_pd(spans.from + k, from);
                _mm_store_pd(spans.to + k, to);
                minFrom = _mm_min_pd(minFrom, from);
                maxFrom = _mm_max_pd(maxFrom, from);
                minTo = _mm_min_pd(minTo, to);
                maxTo = _mm_max_pd(maxTo, to);
            }
            spans.held = kPenSubRows;
            spans.minFrom = LeastLane(minFrom);
            spans.maxFrom = GreatestLane(maxFrom);
            spans.minTo = LeastLane(minTo);
            spans.maxTo = GreatestLane(maxTo);
            return;
        }
        spans.held = 0;
        for (int32_t k = 0; k < kPenSubRows; ++k) {
            double& from = spans.from[k];
            double& to = spans.to[k];
            if (first + k < top || first + k > bottom) {
                from = to = 0.0;
                continue;
            }
            from = std::min(down[k], up[k]);
            to = std::max(down[k], up[k]);
            if (spans.held++ == 0) {
                spans.minFrom = spans.maxFrom = from;
                spans.minTo = spans.maxTo = to;
            } else {
                spans.minFrom = std::min(spans.minFrom, from);
                spans.maxFrom = std::max(spans.maxFrom, from);
                spans.minTo = std::min(spans.minTo, to);
                spans.maxTo = std::max(spans.maxTo, to);
            }
        }
    }

private:
    enum eEdge : int32_t { kNormal, kStart, kClosing };

    // The sub-rows the edges of one direction recorded: in up to two runs (the outline may start inside them), each
    // edge continuing the one before.
    struct cChain {
        int32_t runs = 0;
        int64_t step = 0;       // +1 going down, -1 going up
        int64_t firstStart = 0; // where the first run began
        int64_t end = 0;        // the last sub-row recorded
        int64_t least = INT64_MAX;
        int64_t greatest = INT64_MIN;
    };

    void AddPoint(double x, double y) {
        if (mRestart) {
            mRestart = false;
            mStart = mLast = cPoint2D(x, y);
            AddEdge(x, y, x, y, kStart);
            return;
        }
        AddEdge(mLast.x, mLast.y, x, y, kNormal);
        mLast = cPoint2D(x, y);
    }

    void AddEdge(double x0, double y0, double x1, double y1, eEdge kind) {
        if (kind == kNormal && x0 == x1 && y0 == y1) {
            return;
        }
        const int64_t s0 = TruncWide(kPenSubRows * y0 + 1e-10);
        const int64_t s1 = TruncWide(kPenSubRows * y1 + 1e-10);
        const int32_t dir = s0 < s1 ? 1 : (s0 > s1 ? -1 : 0);
        if (kind == kStart) {
            mFirstEdgePending = true;
        }
        if (dir == 0) {
            // The converter records the start vertex once more here: a third crossing this layout cannot keep.
            if (kind == kClosing && x1 == x0 && mLastDirection == mFirstDirection) {
                mHeld = false;
            }
            return;
        }
        int64_t lastInserted = -1;
        if (mFirstEdgePending) {
            mFirstDirection = dir;
            mFirstEdgePending = false;
        } else {
            lastInserted = dir == mLastDirection ? s0 : -1;
        }
        mLastDirection = dir;
        int64_t n = s1 > s0 ? s1 - s0 : s0 - s1;
        const double step = (x1 - x0) / double(n);
        if (kind == kClosing && dir == mFirstDirection) {
            --n;
        }
        // The sub-rows the edge records: i = from .. n (only the first can be the one the previous edge recorded).
        int64_t from = 0;
        if (s0 == lastInserted) {
            from = 1;
        }
        const bool continues = dir == mPreviousDirection;
        mPreviousDirection = dir;
        if (from > n) {
            return;
        }
        cChain& chain = mChains[dir > 0 ? 0 : 1];
        const int64_t start = s0 + from * dir;
        const int64_t end = s0 + n * dir;
        if (continues && chain.runs != 0) {
            if (start != chain.end + dir) {
                mHeld = false;
            }
        } else if (++chain.runs > 2) {
            mHeld = false;
        } else if (chain.runs == 1) {
            chain.step = dir;
            chain.firstStart = start;
        }
        chain.end = end;
        chain.least = std::min({chain.least, start, end});
        chain.greatest = std::max({chain.greatest, start, end});
        // Only the readied sub-rows are written.
        int64_t first = from;
        int64_t last = n;
        if (dir > 0) {
            first = std::max(first, mFirst - s0);
            last = std::min(last, mLastSubRow - s0);
        } else {
            first = std::max(first, s0 - mLastSubRow);
            last = std::min(last, s0 - mFirst);
        }
        double* xs = dir > 0 ? mDown.data() : mUp.data();
        const int64_t base = s0 - mFirst;
        if (mVectors && first <= last) {
            first = StepCrossingsAvx2(xs, base, dir, x0, step, first, last);
        }
        for (int64_t i = first; i <= last; ++i) {
            xs[base + i * dir] = x0 + double(i) * step;
        }
    }

    int64_t mFirst = 0;
    int64_t mLastSubRow = -1;
    std::vector<double> mDown; // the crossing of each sub-row by the edges going down
    std::vector<double> mUp;   // and by those going up
    cChain mChains[2];         // going down, going up
    int64_t mTop = 0;          // the sub-rows both cross
    int64_t mBottom = -1;
    int32_t mContours = 0;
    int32_t mPreviousDirection = 0;
    bool mHeld = true;
    bool mVectors = false;
    bool mRestart = false;
    bool mFirstEdgePending = false;
    // Like the converter's, the directions carry over from one outline to the next.
    int32_t mFirstDirection = 0;
    int32_t mLastDirection = 0;
    cPoint2D mStart;
    cPoint2D mLast;
};

// Raises every one of count samples to at least value, eight at a time; first and last take the bounds of the
// groups of eight (or single samples) that held a smaller one, first > last when none did.
inline __attribute__((always_inline)) void KeepAtLeast(uint16_t* samples, int32_t count, uint16_t value, int32_t& first,
                                                       int32_t& last) {
    const __m128i v = _mm_set1_epi16(int16_t(value));
    const __m128i zero = _mm_setzero_si128();
    first = count;
    last = -1;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m128i*>(samples + i);
        const __m128i a = _mm_loadu_si128(at);
        // Lanes below the value leave v - a above 0.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, a), zero)) == 0xffff) {
            continue;
        }
        first = std::min(first, i);
        last = i + 7;
        // max(a, v) = (a - v, held at 0) + v on unsigned lanes.
        _mm_storeu_si128(at, _mm_adds_epu16(_mm_subs_epu16(a, v), v));
    }
    for (; i < count; ++i) {
        if (samples[i] < value) {
            samples[i] = value;
            first = std::min(first, i);
            last = i;
        }
    }
}

// What a band's rows are read with, kept from band to band (the pen paints on the user-interface thread only).
struct cBandScratch {
    cBandCrossings crossings;
    std::vector<double> values;
};

cBandScratch& BandScratch() {
    static cBandScratch* scratch = new cBandScratch();
    return *scratch;
}

// Sends columns first .. first + count - 1 of a row to the callback, only the covered part of them.
void SendCovered(int32_t first, int32_t row, const double* values, int32_t count, cPaintContext* ctx,
                 tPenSpanCallback span) {
    int32_t from = 0;
    while (from < count && values[from] == 0.0) {
        ++from;
    }
    int32_t to = count - 1;
    while (to > from && values[to] == 0.0) {
        --to;
    }
    if (from < count) {
        span(first + from, row, to - from + 1, values + from, ctx);
    }
}

// Fills a band through the pen's outline rasterizer: the outline into its scan converter, then each of the rows'
// coverage read back over columns column .. lastColumn.
void FillBandThroughConverter(double x0, double y0, double r0, double x1, double y1, double r1, double aspect,
                              int32_t column, int32_t lastColumn, int32_t firstRow, int32_t lastRow, cPaintContext* ctx,
                              cPenTool* pen, tPenSpanCallback span) {
    cOutlineRasterizer& rasterizer = *pen->pen.rasterizer;
    BuildCapsuleOutline(aspect, rasterizer, x0, y0, r0, x1, y1, r1);
    const cPolygonScanConverter& converter = rasterizer.Converter();
    const int32_t count = lastColumn - column + 1;
    std::vector<double>& values = BandScratch().values;
    values.resize(size_t(count));
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        if (converter.RowCoverageDouble(row, column, count, values.data(), true)) {
            SendCovered(column, row, values.data(), count, ctx, span);
        }
    }
    rasterizer.Converter().Reset();
}

// A real bound as a pixel column or row, kept far inside the integers.
int32_t PixelBound(double value) {
    return int32_t(std::clamp(value, -1.0e9, 1.0e9));
}

bool EnsurePenPreviewImage(cPenParams& p, int32_t width, int32_t height) {
    if (p.previewImage != nullptr && p.previewImage->Width() == width && p.previewImage->Height() == height) {
        return true;
    }
    delete p.previewImage;
    p.previewImage = nullptr;
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    if (image == nullptr || !image->HasPixels()) {
        delete image;
        return false;
    }
    p.previewImage = image;
    return true;
}

void ShowField(cPenTool* pen, int32_t gadget, const cWString& text) {
    cPenParams& p = pen->pen;
    if (p.panel != nullptr && IsRequesterValid(p.panel)) {
        cAIRequester::SetStringGadgetText(p.panel, gadget, text);
    }
}

void ChangePenRadius(cPenTool* pen, double delta) {
    cPenParams& p = pen->pen;
    p.Radius = std::clamp(p.Radius + delta, kPenMinimumRadius, kPenMaximumRadius);
    ShowField(pen, kBrushPanelSizeField, cWString::Format(u"%.2f", p.Radius));
}

void ChangePenPower(cPenTool* pen, int32_t delta) {
    cPenParams& p = pen->pen;
    p.Power = std::clamp(p.Power + delta, 0, 100);
    ShowField(pen, kBrushPanelPowerField, cWString::Format(u"%d", p.Power));
}

void ResetPenSettings(cPenTool* pen) {
    cPenParams& p = pen->pen;
    p.Radius = kDefaultRadius;
    p.Power = kDefaultPower;
    p.Opacity = kDefaultOpacity;
    p.Dry = 0;
    p.Aliasing = kDefaultAliasing;
    pen->usesGradient = 0;
    SetConnectionDefault(p.ConPower, kConnectionNone);
    SetConnectionDefault(p.ConSize, kConnectionPressure);
    BuildPenOpacityTable(p);
}

// --- slots -------------------------------------------------------------------------------------------------------

bool PenEquals(const cTool* tool, const cTool* other) {
    if (tool == other) {
        return true;
    }
    if (ToolHeadersDiffer(tool, other)) {
        return false;
    }
    const cPenParams& a = PenParams(tool);
    const cPenParams& b = PenParams(other);
    return a.Radius == b.Radius && a.Power == b.Power && a.Opacity == b.Opacity && a.Dry == b.Dry &&
           a.Aliasing == b.Aliasing && !ConnectionsDiffer(a.ConPower, b.ConPower) &&
           !ConnectionsDiffer(a.ConSize, b.ConSize);
}

void PenFree(cTool* tool, int32_t flags) {
    (void)flags;
    auto* pen = static_cast<cPenTool*>(tool);
    ReleasePenPanel(pen);
    DeletePenParts(pen->pen);
    ReleaseToolDisplayName(pen);
    delete pen;
}

cTool* PenClone(const cTool* tool);

int32_t PenResetDefaults(cTool* tool) {
    auto* pen = static_cast<cPenTool*>(tool);
    ResetPenSettings(pen);
    RefreshPenPanel(pen);
    ToolContextChanged(kContextGradient);
    ApplyDefaultDrawingMode(tool);
    return 1;
}

void PenIncreaseParameter(cPaintContext* ctx, int32_t which) {
    nBrushParts::StepRadiusOrPower(ContextPen(ctx), which, 1, ChangePenRadius, ChangePenPower);
}

void PenDecreaseParameter(cPaintContext* ctx, int32_t which) {
    nBrushParts::StepRadiusOrPower(ContextPen(ctx), which, -1, ChangePenRadius, ChangePenPower);
}

struct cMaskSpan {
    cMask16Block* mask;
};

void StoreMaskSpan(int32_t column, int32_t row, int32_t count, const uint8_t* coverage, void* user) {
    cMask16Block& mask = *static_cast<cMaskSpan*>(user)->mask;
    if (row < 0 || row >= mask.mHeight) {
        return;
    }
    uint16_t* samples = mask.Row(row);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = column + i;
        if (x >= 0 && x < mask.mWidth) {
            samples[x] = uint16_t(coverage[i] * 257);
        }
    }
}

// The nib at full strength: a disc of the radius centred at radius + 1.5 in a square of 2 x radius + 3.
cMask16Block* PenGetDabMask(cTool* tool) {
    const double radius = PenParams(tool).Radius;
    const double side = 2.0 * radius + 3.0;
    if (!(side >= 1.0) || side > 65536.0) {
        return nullptr;
    }
    const auto size = int32_t(side);
    auto* mask = new (std::nothrow) cMask16Block(size, size, 1);
    if (mask == nullptr || !mask->HasSamples()) {
        delete mask;
        return nullptr;
    }
    std::vector<uint8_t> buffer(size_t(size) * 2 + 64, 0);
    cMaskSpan span{mask};
    const double centre = radius + 1.5;
    ScanCapsuleRows(nullptr, centre, centre, radius, centre, centre, radius, StoreMaskSpan, buffer.data(), &span);
    return mask;
}

int32_t PenGetLabel(cTool* tool, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    std::snprintf(buffer, size_t(size), "%.1f", PenParams(tool).Radius);
    return 1;
}

void PenShowDabPreview(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cPenTool* pen = ContextPen(ctx);
    if (pen->hasLivePreview == 0 || IsBrushDrawDisplayed() || ctx->currentImage == nullptr) {
        return;
    }
    cPenParams& p = pen->pen;
    const double b = Evaluate(p.ConSize, sample) * p.Radius;
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    const double wide = std::ceil(2.0 * b + 4.0);
    const double high = std::ceil(2.0 * b / aspect + 4.0);
    // Sizes beyond the integers cannot be an image; the image refuses any other size it cannot hold.
    if (!(wide >= 1.0 && high >= 1.0) || wide > 1.0e9 || high > 1.0e9) {
        return;
    }
    const auto w = int32_t(wide);
    const auto h = int32_t(high);
    if (!EnsurePenPreviewImage(p, w, h)) {
        return;
    }
    const int32_t x = PixelBound(std::floor(sample.x)) - w / 2;
    const int32_t y = PixelBound(std::floor(sample.y)) - h / 2;
    LockTools();
    ctx->currentImage->CopyRectTo(x, y, p.previewImage, 0, 0, w, h);
    FillPenBand(sample.x, sample.y, b, sample.x, sample.y, b, ctx, pen, PenPreviewSpan);
    ctx->SetFeedbackRect(x, y, w, h);
    p.previewImage->CopyRectTo(0, 0, ctx->currentImage, x, y, w, h);
    UnlockTools();
}

// --- presets and script ---------------------------------------------------------------------------------------------

int32_t Flag(int32_t value) {
    return value != 0 ? 1 : 0;
}

int32_t PenSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    const cPenParams& p = PenParams(tool);
    WritePresetText(file, section, u"Radius", cWString::Format(u"%.2f", p.Radius));
    WritePresetText(file, section, u"Power", cWString::Format(u"%d", p.Power));
    WritePresetText(file, section, u"Opacity", cWString::Format(u"%d", p.Opacity));
    WritePresetText(file, section, u"Dry", cWString::Format(u"%d", p.Dry));
    WritePresetText(file, section, u"ConPower2", ConnectionText(p.ConPower));
    WritePresetText(file, section, u"ConSize2", ConnectionText(p.ConSize));
    WritePresetText(file, section, u"Gradient", cWString::Format(u"%d", tool->usesGradient));
    WritePresetText(file, section, u"Aliasing", cWString::Format(u"%d", p.Aliasing));
    WritePresetText(file, section, u"Mode", cWString::Format(u"%d", int32_t(tool->drawingMode)));
    return 1;
}

// Preset texts may come from anywhere: every number is brought into the pen's limits before it is used.
int32_t PenLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    cPenParams& p = PenParams(tool);
    ReadPresetReal(file, section, u"Radius", p.Radius);
    p.Radius = std::clamp(p.Radius, kPenMinimumRadius, kPenMaximumRadius);
    p.Power = std::clamp(PresetInt(file, section, u"Power", p.Power), 0, 100);
    p.Opacity = std::clamp(PresetInt(file, section, u"Opacity", p.Opacity), 1, 100);
    p.Dry = Flag(PresetInt(file, section, u"Dry", p.Dry));
    ReadPresetConnection(file, section, u"ConSize", u"ConSize2", p.ConSize);
    ReadPresetConnection(file, section, u"ConPower", u"ConPower2", p.ConPower);
    tool->usesGradient = Flag(PresetInt(file, section, u"Gradient", tool->usesGradient));
    p.Aliasing = Flag(PresetInt(file, section, u"Aliasing", p.Aliasing));
    tool->drawingMode = uint32_t(PresetInt(file, section, u"Mode", int32_t(tool->drawingMode)));
    BuildPenPresetOpacityTable(p);
    return 1;
}

cWString PenBackupLine(const cPenTool* pen) {
    const cPenParams& p = pen->pen;
    cWString line(u"cv_penbrush ");
    AnswerQuoted(line, u"mode", nBrushScriptHooks::Hooks().GetDrawingModeName(pen->drawingMode));
    line += cWString::Format(u"size %f power %d opacity %d dry %d aaliasing %d gradient %d ", p.Radius, p.Power,
                             p.Opacity, p.Dry, p.Aliasing, pen->usesGradient);
    AnswerQuoted(line, u"csize", ConnectionText(p.ConSize));
    AnswerQuoted(line, u"cpower", ConnectionText(p.ConPower));
    return line;
}

void SelectCheck(cPenTool* pen, int32_t gadget, int32_t on) {
    cPenParams& p = pen->pen;
    if (p.panel != nullptr && IsRequesterValid(p.panel)) {
        cAIRequester::SelectGadget(p.panel, gadget, on != 0);
    }
}

void ApplyPenPair(cPenTool* pen, const cWString& key, const cWString& value, cWString& answer) {
    cPenParams& p = pen->pen;
    if (key.EqualsNoCase(u"reset")) {
        pen->ResetDefaults(pen);
    } else if (key.EqualsNoCase(u"mode")) {
        AnswerQuoted(answer, u"mode", nBrushScriptHooks::Hooks().GetDrawingModeName(pen->drawingMode));
        nBrushScriptHooks::Hooks().SetDrawingModeByName(pen, value);
    } else if (KeyIs(key, u"size", 4)) {
        answer += cWString::Format(u"size %f ", p.Radius);
        p.Radius = std::clamp(ReadLeadingReal(value.Text()), kPenMinimumRadius, kPenMaximumRadius);
        ShowField(pen, kBrushPanelSizeField, cWString::Format(u"%.2f", p.Radius));
    } else if (KeyIs(key, u"power", 5)) {
        answer += cWString::Format(u"power %d ", p.Power);
        p.Power = std::clamp(nWideText::ReadLong(value.Text()), 1, 100);
        ShowField(pen, kBrushPanelPowerField, cWString::Format(u"%d", p.Power));
    } else if (KeyIs(key, u"opacity", 7)) {
        answer += cWString::Format(u"opacity %d ", p.Opacity);
        p.Opacity = std::clamp(nWideText::ReadLong(value.Text()), 1, 100);
        ShowField(pen, kBrushPanelOpacityField, cWString::Format(u"%d", p.Opacity));
        BuildPenOpacityTable(p);
    } else if (KeyIs(key, u"dry", 3)) {
        answer += cWString::Format(u"dry %d ", p.Dry);
        p.Dry = Flag(nWideText::ReadLong(value.Text()));
        SelectCheck(pen, kBrushPanelDryCheck, p.Dry);
    } else if (KeyIs(key, u"aaliasing", 3)) {
        answer += cWString::Format(u"aaliasing %d ", p.Aliasing);
        p.Aliasing = Flag(nWideText::ReadLong(value.Text()));
        SelectCheck(pen, kPenPanelAliasingCheck, p.Aliasing);
    } else if (KeyIs(key, u"gradient", 4)) {
        answer += cWString::Format(u"gradient %d ", pen->usesGradient);
        pen->usesGradient = Flag(nWideText::ReadLong(value.Text()));
        SelectCheck(pen, kBrushPanelGradientCheck, pen->usesGradient);
        GetMainPaintContext().FlushDirtyRect();
        ToolContextChanged(kContextGradient);
    } else if (!ApplyConnectionPair(p.ConSize, u"csize", u"con_size", key, value, answer)) {
        ApplyConnectionPair(p.ConPower, u"cpower", u"con_power", key, value, answer);
    }
}

void PenParseScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    auto* pen = static_cast<cPenTool*>(tool);
    const cLeadingRadius leading = {&pen->pen.Radius, u"size", kPenLeadingMinimumRadius, kPenLeadingMaximumRadius};
    ReadScriptArguments(
        arguments, answer, &leading, [&] { return PenBackupLine(pen); },
        [&](const cWString& key, const cWString& value) { ApplyPenPair(pen, key, value, answer); });
    // The leading radius is read without the panel: the open panel shows every setting as it now is.
    RefreshPenPanel(pen);
}

cTool* MakePen() {
    return NewPen(nullptr);
}

void FillPenSlots(cTool* tool) {
    tool->Equals = PenEquals;
    tool->Free = PenFree;
    tool->BuildPanel = PenBuildPanel;
    tool->SavePreset = PenSavePreset;
    tool->LoadPreset = PenLoadPreset;
    tool->ResetDefaults = PenResetDefaults;
    tool->ParseScriptArgs = PenParseScriptArgs;
    tool->Clone = PenClone;
    tool->IncreaseParameter = PenIncreaseParameter;
    tool->DecreaseParameter = PenDecreaseParameter;
    tool->GetDabMask = PenGetDabMask;
    tool->GetLabel = PenGetLabel;
    tool->CompositeRegion = PenCompositeRegion;
    tool->Hover = PenShowDabPreview;
    tool->hasLivePreview = 1;
    tool->BeginStroke = PenBeginStroke;
    tool->EndStroke = PenEndStroke;
    tool->ContextChanged = PenContextChanged;
    tool->Dab = PenDab;
    tool->Segment = PenSegment;
}

cTool* PenClone(const cTool* tool) {
    const auto* source = static_cast<const cPenTool*>(tool);
    auto* pen = NewToolRecord<cPenTool>();
    if (pen == nullptr) {
        return nullptr;
    }
    FillPenSlots(pen);
    pen->kind = source->kind;
    pen->drawingMode = source->drawingMode;
    pen->usesGradient = source->usesGradient;
    pen->modeList = source->modeList;
    pen->modeList2 = source->modeList2;
    SetToolDisplayName(pen, GetToolDisplayName(source));
    const cPenParams& s = source->pen;
    cPenParams& p = pen->pen;
    p.Radius = s.Radius;
    p.Power = s.Power;
    p.Opacity = s.Opacity;
    p.Dry = s.Dry;
    p.Aliasing = s.Aliasing;
    p.ConPower = CopyConnection(s.ConPower);
    p.ConSize = CopyConnection(s.ConSize);
    if ((s.ConPower != nullptr && p.ConPower == nullptr) || (s.ConSize != nullptr && p.ConSize == nullptr)) {
        PenFree(pen, 0);
        return nullptr;
    }
    BuildPenOpacityTable(p);
    return pen;
}

} // namespace

cPenTool* ContextPen(cPaintContext* ctx) {
    return static_cast<cPenTool*>(ctx->tool);
}

void BuildPenOpacityTable(cPenParams& p) {
    FillOpacityTableInReals(p.opacityTable, p.Opacity);
}

void BuildPenPresetOpacityTable(cPenParams& p) {
    for (int32_t i = 0; i < 256; ++i) {
        p.opacityTable[i] = uint8_t(std::clamp(std::trunc(double(i * p.Opacity) * 0.01), 0.0, 255.0));
    }
}

cPenTool* NewPen(cToolKind* kind) {
    auto* pen = NewToolRecord<cPenTool>();
    if (pen == nullptr) {
        return nullptr;
    }
    FillPenSlots(pen);
    pen->kind = kind;
    SetToolDisplayName(pen, GetLocalizedText(kPenNameText));
    cPenParams& p = pen->pen;
    p.ConPower = new (std::nothrow) cConnection(GetLocalizedText(kPenPowerText), kConnectionNone);
    p.ConSize = new (std::nothrow) cConnection(GetLocalizedText(kPenSizeText), kConnectionPressure);
    if (p.ConPower == nullptr || p.ConSize == nullptr) {
        PenFree(pen, 0);
        return nullptr;
    }
    ResetPenSettings(pen);
    return pen;
}

void RegisterPenTool() {
    RegisterToolFactory(kToolKindPen, MakePen);
}

void BuildCapsuleOutline(double aspect, cOutlineSink& outline, double x0, double y0, double r0, double x1, double y1,
                         double r1) {
    if (r0 <= 0.0 && r1 <= 0.0) {
        return;
    }
    if (!(aspect > 0.0)) {
        aspect = 1.0;
    }
    // The hull is found where the discs are round: y stretched by the aspect.
    const double dx = x1 - x0;
    const double dy = (y1 - y0) * aspect;
    const double distance = std::hypot(dx, dy);
    if (distance >= 0.00001 && std::fabs(r1 - r0) <= distance) {
        const double direction = std::atan2(dy, dx);
        // The outer tangents touch both discs where the normal n satisfies n . d = r0 - r1.
        const double spread = std::acos(std::clamp((r0 - r1) / distance, -1.0, 1.0));
        AddArc(outline, true, x1, y1, std::max(r1, 0.0), aspect, direction - spread, direction + spread);
        AddArc(outline, false, x0, y0, std::max(r0, 0.0), aspect, direction + spread,
               direction - spread + 2.0 * std::numbers::pi);
        outline.CloseContour();
        return;
    }
    const bool second = r1 > r0;
    const double cx = second ? x1 : x0;
    const double cy = second ? y1 : y0;
    const double r = second ? r1 : r0;
    const double step = 2.0 * std::numbers::pi / std::max(r, 8.0);
    outline.StartContour(cx + r, cy);
    cAngleWalk walk(step);
    for (double angle = step; angle < 2.0 * std::numbers::pi; angle += step) {
        double c = 0.0, s = 0.0;
        walk.Next(angle, c, s);
        outline.LineTo(cx + r * c, cy + r * s / aspect);
    }
    outline.CloseContour();
}

namespace {

// A band whose outline the crossings hold, and how its rows are written.
struct cHeldBand {
    const cBandCrossings* crossings;
    cPaintContext* ctx;
    tPenSpanCallback span;
    std::vector<double>* values;
    int32_t column, lastColumn, firstRow, lastRow;
    bool direct; // painting without paper straight into the coverage buffer
    bool soft;
    uint16_t full; // the band's full strength as a coverage sample
    double strength;
};

// Fills the rows of a held band; with kVectors the edge pixels are summed two at a time by the AVX2 form, and the
// caller compiles the whole loop for AVX2.
template <bool kVectors> inline __attribute__((always_inline)) void FillHeldRows(const cHeldBand& band) {
    // Where every sub-row of a row covers a pixel whole its coverage is exactly 1: painting without paper keeps the
    // larger of the coverage there and the band's full strength straight in the buffer. Only the pixels the outline
    // passes through are summed from the sub-rows' spans, and painting skips those whose coverage already holds the
    // full strength, which no pixel of the band can exceed.
    const bool direct = band.direct;
    const uint16_t full = band.full;
    const bool soft = band.soft;
    const int32_t column = band.column;
    const int32_t lastColumn = band.lastColumn;
    const int32_t firstRow = band.firstRow;
    const int32_t lastRow = band.lastRow;
    cPaintContext* ctx = band.ctx;
    const tPenSpanCallback span = band.span;
    std::vector<double>& values = *band.values;
    cRowSpans spans;
    // The raised pixels of the row being filled, left to right: pieces less than two composite blocks apart are
    // reported as one span, once the next piece lies farther or the row is done.
    constexpr int32_t kJoinGap = 32;
    int32_t raisedFirst = 0, raisedLast = -1;
    const auto raised = [&](int32_t row, int32_t first, int32_t last) __attribute__((always_inline)) {
        if (raisedLast >= 0 && first - raisedLast > kJoinGap) {
            ctx->AddChangedSpan(row, raisedFirst, raisedLast);
            raisedLast = -1;
        }
        if (raisedLast < 0) {
            raisedFirst = first;
        }
        raisedLast = std::max(raisedLast, last);
    };
    const auto rowDone = [&](int32_t row) __attribute__((always_inline)) {
        if (raisedLast >= 0) {
            ctx->AddChangedSpan(row, raisedFirst, raisedLast);
            raisedLast = -1;
        }
    };
    // Columns a .. b of the row (held to the band's columns) summed from the spans.
    auto edge = [&](int64_t a, int64_t b, int32_t row) __attribute__((always_inline)) {
        a = std::max<int64_t>(a, column);
        b = std::min<int64_t>(b, lastColumn);
        if (a > b) {
            return;
        }
        const auto first = int32_t(a);
        const auto count = int32_t(b - a + 1);
        const int32_t end = first + count;
        if (direct) {
            uint16_t* c = ctx->coverage->Row(row);
            int32_t raised0 = INT32_MAX, raised1 = -1;
            const auto keep = [&](int32_t x, double v) __attribute__((always_inline)) {
                const uint16_t was = c[x];
                if (!soft) {
                    c[x] = v > kHardEdgeThreshold ? full : c[x];
                } else if (v != 0.0) {
                    c[x] = std::max(c[x], CoverageOf(std::min(v, 1.0) * band.strength * 65535.0));
                }
                if (c[x] != was) {
                    raised0 = std::min(raised0, x);
                    raised1 = x;
                }
            };
            int32_t x = first;
            if constexpr (kVectors) {
                for (; x + 1 < end; x += 2) {
                    if (c[x] >= full && c[x + 1] >= full) {
                        continue;
                    }
                    double v0 = 0.0, v1 = 0.0;
                    CoverageOfTwoAvx2(spans, x, v0, v1);
                    if (c[x] < full) {
                        keep(x, v0);
                    }
                    if (c[x + 1] < full) {
                        keep(x + 1, v1);
                    }
                }
            }
            for (; x < end; ++x) {
                if (c[x] < full) {
                    keep(x, spans.Coverage(x));
                }
            }
            if (raised1 >= 0) {
                raised(row, raised0, raised1);
            }
            return;
        }
        values.resize(size_t(count));
        int32_t x = first;
        if constexpr (kVectors) {
            for (; x + 1 < end; x += 2) {
                CoverageOfTwoAvx2(spans, x, values[size_t(x - first)], values[size_t(x - first + 1)]);
            }
        }
        for (; x < end; ++x) {
            values[size_t(x - first)] = spans.Coverage(x);
        }
        SendCovered(first, row, values.data(), count, ctx, span);
    };
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        band.crossings->template RowSpans<kVectors>(int64_t(row - firstRow) * kPenSubRows, spans);
        if (spans.held == 0) {
            continue;
        }
        const int64_t a = FloorWide(spans.minFrom);
        const int64_t b = FloorWide(spans.maxTo);
        if (direct && row < lastRow) {
            // The next row's edges lie near this row's: ask for their coverage while this row is filled.
            const uint16_t* next = ctx->coverage->Row(row + 1);
            __builtin_prefetch(next + std::clamp<int64_t>(a, column, lastColumn));
            __builtin_prefetch(next + std::clamp<int64_t>(b, column, lastColumn));
        }
        // The pixels every sub-row covers whole: from the first at or right of every span's start to the last that
        // ends at or left of every span's end.
        int64_t inner0 = 1, inner1 = 0;
        if (spans.held == kPenSubRows) {
            inner0 = std::max<int64_t>(TruncWide(std::ceil(spans.maxFrom)), column);
            inner1 = std::min<int64_t>(FloorWide(spans.minTo) - 1, lastColumn);
        }
        if (inner0 > inner1) {
            edge(a, b, row);
            rowDone(row);
            continue;
        }
        edge(a, inner0 - 1, row);
        const auto i0 = int32_t(inner0);
        const auto count = int32_t(inner1 - inner0 + 1);
        if (direct) {
            int32_t raised0 = 0, raised1 = 0;
            KeepAtLeast(ctx->coverage->Row(row) + i0, count, full, raised0, raised1);
            if (raised0 <= raised1) {
                raised(row, i0 + raised0, i0 + raised1);
            }
        } else {
            values.assign(size_t(count), 1.0);
            span(i0, row, count, values.data(), ctx);
        }
        edge(inner1 + 1, b, row);
        rowDone(row);
    }
}

// Built for AVX2 with every call it can take inlined (the row's spans, the edge sums, the raising of the middle).
__attribute__((target("avx2"), flatten)) void FillHeldRowsAvx2(const cHeldBand& band) {
    FillHeldRows<true>(band);
}

void FillHeldRowsPlain(const cHeldBand& band) {
    FillHeldRows<false>(band);
}

} // namespace

void FillPenBand(double x0, double y0, double r0, double x1, double y1, double r1, cPaintContext* ctx, cPenTool* pen,
                 tPenSpanCallback span) {
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(r0, r1);
    }
    r0 = std::max(r0, 0.1);
    r1 = std::max(r1, 0.1);
    const int32_t width = ctx->width;
    const int32_t height = ctx->height;
    if (width <= 0 || height <= 0 || !std::isfinite(x0 + y0 + r0 + x1 + y1 + r1)) {
        return;
    }
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    const int32_t left = PixelBound(std::floor(std::min(x0 - r0, x1 - r1)));
    const int32_t right = PixelBound(std::ceil(std::max(x0 + r0, x1 + r1)));
    const int32_t top = PixelBound(std::floor(std::min(y0 - r0 / aspect, y1 - r1 / aspect)));
    const int32_t bottom = PixelBound(std::ceil(std::max(y0 + r0 / aspect, y1 + r1 / aspect)));
    if (right < -1 || bottom < -1 || left > width || top > height) {
        return;
    }
    cPenParams& p = pen->pen;
    if (p.rasterizer == nullptr || p.rasterizer->Rows() < height) {
        delete p.rasterizer;
        p.rasterizer = NewOutlineRasterizer(height, kPenSubRows);
        if (p.rasterizer == nullptr) {
            return;
        }
    }
    const int32_t column = std::max(left - 1, 0);
    const int32_t lastColumn = std::min(right + 1, width - 1);
    const int32_t firstRow = std::max(top - 1, 0);
    const int32_t lastRow = std::min(bottom + 1, height - 1);
    if (column > lastColumn || firstRow > lastRow) {
        return;
    }
    cBandScratch& scratch = BandScratch();
    cBandCrossings& crossings = scratch.crossings;
    const bool vectors = BandVectors();
    crossings.Begin(int64_t(firstRow) * kPenSubRows, int64_t(lastRow - firstRow + 1) * kPenSubRows, vectors);
    BuildCapsuleOutline(aspect, crossings, x0, y0, r0, x1, y1, r1);
    if (!crossings.Held()) {
        FillBandThroughConverter(x0, y0, r0, x1, y1, r1, aspect, column, lastColumn, firstRow, lastRow, ctx, pen, span);
        return;
    }
    const cHeldBand band{&crossings,
                         ctx,
                         span,
                         &scratch.values,
                         column,
                         lastColumn,
                         firstRow,
                         lastRow,
                         span == PenCoverageSpan && ctx->coverage != nullptr && p.eraseSegment == 0 &&
                             PaperFor(ctx) == nullptr,
                         p.Aliasing != 0,
                         CoverageOf(p.pieceStrength * 65535.0),
                         p.pieceStrength};
    if (vectors) {
        FillHeldRowsAvx2(band);
    } else {
        FillHeldRowsPlain(band);
    }
}

namespace {

// The kernel the pen's composite runs.
tToolSpanKernel CompositeKernel(const cPaintContext* ctx, const cPenParams& p) {
    tToolSpanKernel kernel = p.dryErase != 0 ? GetToolSpanKernel(int32_t(kBrushEraseMode)) : ctx->spanKernel;
    if (kernel == nullptr) {
        kernel = GetToolSpanKernel(int32_t(ctx->tool->drawingMode));
    }
    return kernel;
}

// True when the composite gives each pixel from its own coverage and the stroke's fixed images alone (the colour
// and erase kernels, without the gradient ramp, which reads the coverage around the pixel): then every pixel whose
// coverage the band leaves as it was keeps its value, and the flush needs only the spans the band changed.
bool CompositesPixelByPixel(const cPaintContext* ctx, const cPenParams& p) {
    if (ctx->gradientValues != nullptr || ctx->tool == nullptr) {
        return false;
    }
    const tToolSpanKernel kernel = CompositeKernel(ctx, p);
    return kernel == GetToolSpanKernel(0) || kernel == GetToolSpanKernel(int32_t(kBrushEraseMode));
}

} // namespace

void PenSegment(cPaintContext* ctx, const cPenEvent& from, const cPenEvent& to, int32_t first) {
    if (first == 0 && from.x == to.x && from.y == to.y) {
        return;
    }
    cPenTool* pen = ContextPen(ctx);
    cPenParams& p = pen->pen;
    cPenEvent start = from;
    cPenEvent end = to;
    start.ComputeDirection(end, ctx->pixelAspect);
    p.eraseSegment = (start.buttons & kSecondButton) != 0 && p.dryErase == 0 ? 1 : 0;
    if (first != 0) {
        p.previousSizeFactor = Evaluate(p.ConSize, start);
        p.previousStrength = StrengthAt(p, start);
    }
    const double s0 = p.previousSizeFactor;
    const double p0 = p.previousStrength;
    const double s1 = Evaluate(p.ConSize, end);
    const double p1 = StrengthAt(p, end);
    if (s0 != 0.0 || s1 != 0.0) {
        SubdividePenSegment(ctx, pen, start, s0, p0, end, s1, p1);
    }

    // The stroke box and the dirty rectangle take the band's bounds, also when nothing was filled.
    const double aspect = ctx->pixelAspect > 0.0 ? ctx->pixelAspect : 1.0;
    const double m0 = std::max(0.1, p.Radius * s0);
    const double m1 = std::max(0.1, p.Radius * s1);
    const int32_t x0 = std::max(PixelBound(std::floor(std::min(from.x - m0, to.x - m1))) - 1, 0);
    const int32_t x1 = std::min(PixelBound(std::ceil(std::max(from.x + m0, to.x + m1))) + 1, ctx->width - 1);
    const int32_t y0 = std::max(PixelBound(std::floor(std::min(from.y - m0 / aspect, to.y - m1 / aspect))) - 1, 0);
    const int32_t y1 =
        std::min(PixelBound(std::ceil(std::max(from.y + m0 / aspect, to.y + m1 / aspect))) + 1, ctx->height - 1);
    if (x0 <= x1 && y0 <= y1) {
        GrowStrokeBox(p, x0, y0, x1, y1);
        if (CompositesPixelByPixel(ctx, p)) {
            ctx->AddDirtyRectOfSpans(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        } else {
            ctx->AddDirtyRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
    }
    p.previousSizeFactor = s1;
    p.previousStrength = p1;
}

void PenDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    PenSegment(ctx, sample, sample, flags & kToolDabFirst);
}

void PenBeginStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)flags;
    cPenParams& p = ContextPen(ctx)->pen;
    BeginHealingStroke(sample);
    p.dryErase = (sample.buttons & kSecondButton) != 0 && p.Dry != 0 ? 1 : 0;
}

void PenEndStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)sample;
    (void)flags;
    cPenTool* pen = ContextPen(ctx);
    if (HealStroke(ctx, pen->pen)) {
        return;
    }
    if (pen->pen.Dry != 0) {
        pen->ContextChanged(ctx, kContextGeneral);
    }
}

void PenContextChanged(cPaintContext* ctx, uint32_t reason) {
    if (reason == kContextBPenColour) {
        return;
    }
    cPenParams& p = ContextPen(ctx)->pen;
    if (reason == kContextToolReplaced2) {
        delete p.previewImage;
        p.previewImage = nullptr;
        delete p.rasterizer;
        p.rasterizer = nullptr;
    }
    CommitStrokeBox(ctx, p);
}

void PenCompositeRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (ctx->coverage == nullptr) {
        return;
    }
    const cPenParams& p = ContextPen(ctx)->pen;
    RunToolSpanKernel(*ctx->coverage, x, y, x, y, width, height, ctx->GetSpanContext(), p.opacityTable,
                      CompositeKernel(ctx, p));
}
