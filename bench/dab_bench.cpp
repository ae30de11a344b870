// Dab throughput of a brush stroke on a 2048 x 2048 layer: each dab is a round soft tip (hard inside half its radius,
// falling linearly to the rim) accumulated into the coverage buffer (build-up), then its rectangle of the layer is
// composed from the stroke's source with the colour drawing mode. Beside it, in the same run, libmypaint draws the
// same number of dabs of the same size and hardness 0.5 with an opaque colour on its fixed tiled surface (one
// begin/end atomic pair around the dabs, so its tile work is counted). Counters: our dabs per second, libmypaint's,
// and our rate over libmypaint's (above 1: faster). libmypaint renders with OpenMP; run with OMP_NUM_THREADS=1 to
// compare one thread with one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/dab_coverage.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"

#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>

namespace {

constexpr int32_t kLayer = 2048;
constexpr double kOpacity = 0.8;

// The dab positions: a diagonal line across the layer, stepping a quarter of the tip, wrapping back to the start.
struct cStrokePath {
    explicit cStrokePath(int32_t tip) : mTip(tip), mStep(std::max(1.0, tip / 4.0)) {}
    void Next(double& x, double& y) {
        const double room = kLayer - mTip - 1;
        x = std::fmod(mAt, room) + 0.25;
        y = std::fmod(mAt * 0.5, room) + 0.5;
        mAt += mStep;
    }
    int32_t mTip;
    double mStep;
    double mAt = 0.0;
};

void FillTip(cMask16Block& mask, int32_t tip) {
    const double centre = (tip - 1) / 2.0, radius = tip / 2.0;
    for (int32_t y = 0; y < tip; ++y)
        for (int32_t x = 0; x < tip; ++x) {
            const double r = std::hypot(x - centre, y - centre);
            mask.Row(y)[x] = uint16_t(std::lround(65535.0 * std::clamp((radius - r) / (radius / 2), 0.0, 1.0)));
        }
}

// libmypaint: the same count of dabs along the same path, timed with the wall clock. Returns dabs per second. A first
// untimed pass touches the tiles along the path, as our layer and coverage are touched when they are made.
double MyPaintDabsPerSecond(int32_t tip, int64_t count) {
    MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kLayer, kLayer);
    MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
    const float radius = float(tip) / 2.0f;
    auto stroke = [&]() {
        cStrokePath path(tip);
        mypaint_surface_begin_atomic(surface);
        for (int64_t i = 0; i < count; ++i) {
            double x, y;
            path.Next(x, y);
            mypaint_surface_draw_dab(surface, float(x) + radius, float(y) + radius, radius, 0.63f, 0.35f, 0.16f,
                                     float(kOpacity), 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        }
        MyPaintRectangle roi{};
        mypaint_surface_end_atomic(surface, &roi);
        benchmark::DoNotOptimize(roi);
    };
    stroke();
    const auto begin = std::chrono::steady_clock::now();
    stroke();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    mypaint_surface_unref(surface);
    return seconds > 0 ? double(count) / seconds : 0.0;
}

// Arguments: the tip size in pixels; the passes run (0 both, with libmypaint beside; 1 coverage only; 2 span only,
// over a coverage that one dab filled).
void BM_DabStroke(benchmark::State& state) {
    const int32_t tip = int32_t(state.range(0));
    const int64_t passes = state.range(1);
    cMask16Block mask(tip, tip, 1);
    FillTip(mask, tip);
    const uint32_t paper = 0xFFE0E8F0u;
    const cRGBABlock source = cRGBABlock::ConstructFilled(kLayer, kLayer, &paper);
    cRGBABlock layer = cRGBABlock::CopyConstruct(source);
    cMask16Block coverage(kLayer, kLayer, 1);
    const cRGBAPixel colour{40, 90, 160, 255};
    cToolSpanContext context;
    context.mDab = {&coverage, nullptr};
    context.mWidth = kLayer;
    context.mHeight = kLayer;
    context.mSource = &source;
    context.mDestination = &layer;
    context.mColour = &colour;
    const tDabCoverageKernel buildUp = GetDabCoverageKernel(0);
    const tToolSpanKernel paint = GetToolSpanKernel(0);
    cStrokePath path(tip);
    if (passes == 2)
        RunDabCoverageKernel(mask, 0, 0, context.mDab, 0.0, 0.0, tip, tip, kOpacity, buildUp);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        double x, y;
        path.Next(x, y);
        if (passes != 2)
            RunDabCoverageKernel(mask, 0, 0, context.mDab, x, y, tip, tip, kOpacity, buildUp);
        const int32_t ix = passes == 2 ? 0 : int32_t(x), iy = passes == 2 ? 0 : int32_t(y);
        if (passes != 1)
            RunToolSpanKernel(coverage, ix, iy, ix, iy, tip, tip, context, nullptr, paint);
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double ours = seconds > 0 ? double(state.iterations()) / seconds : 0.0;
    state.counters["dabs_per_s"] = ours;
    if (passes == 0) {
        const double theirs = MyPaintDabsPerSecond(tip, state.iterations());
        state.counters["mypaint_dabs_per_s"] = theirs;
        state.counters["ratio_vs_mypaint"] = theirs > 0 ? ours / theirs : 0.0;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_DabStroke)
    ->ArgsProduct({{32, 128, 512}, {0, 1, 2}})
    ->ArgNames({"tip", "passes"})
    ->Unit(benchmark::kMicrosecond);
