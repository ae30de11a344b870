// The anti-aliasing passes (edge detection, blending weights, neighbourhood blending) over a 1920 x 1080 line
// drawing: hard-edged strokes of every direction and width, circles and filled shapes in black and colours over
// transparency, as an inked frame looks before it is smoothed. No public library runs these passes on the CPU: the
// published morphological anti-aliasing exists only as GPU shaders with precomputed area textures, and the image
// libraries (OpenCV, libvips, pixman) offer no edge-following smoothing of this kind. So the row reports our own time
// alone: frame_ms is the time per 1080p frame, on every core and on one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "bench/bench_support.h"
#include "effects/engines/anti_aliasing.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// Strokes in all directions with round ends, rings and filled discs, hard-edged (no coverage in between).
void AntiAliasBenchFrame(cRGBABlock& frame) {
    std::mt19937 random(2016);
    const auto colour = [&random](bool ink) {
        const uint32_t c = random();
        return ink ? cRGBAPixel{0, 0, 0, 255} : cRGBAPixel{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255};
    };
    const auto plot = [&frame](int32_t x, int32_t y, cRGBAPixel p) {
        if (x >= 0 && y >= 0 && x < frame.Width() && y < frame.Height())
            frame.At(x, y) = p;
    };
    for (int32_t k = 0; k < 60; ++k) {
        const double cx = random() % kFrameWidth, cy = random() % kFrameHeight, r = 15 + random() % 120;
        const bool ring = random() % 2 == 0;
        const double width = 1.0 + random() % 4;
        const cRGBAPixel p = colour(ring);
        for (int32_t y = int32_t(cy - r - width); y <= int32_t(cy + r + width); ++y)
            for (int32_t x = int32_t(cx - r - width); x <= int32_t(cx + r + width); ++x) {
                const double d = std::hypot(x - cx, y - cy);
                if (ring ? std::fabs(d - r) < width / 2 : d < r)
                    plot(x, y, p);
            }
    }
    for (int32_t k = 0; k < 500; ++k) {
        const double x0 = random() % kFrameWidth, y0 = random() % kFrameHeight;
        const double angle = double(random() % 3600) * M_PI / 1800.0, length = 20 + random() % 400;
        const double half = 0.5 + double(random() % 6) * 0.5;
        const double dx = std::cos(angle), dy = std::sin(angle);
        const cRGBAPixel p = colour(random() % 4 != 0);
        for (double t = 0; t <= length; t += 0.5)
            for (int32_t oy = -int32_t(half); oy <= int32_t(half); ++oy)
                for (int32_t ox = -int32_t(half); ox <= int32_t(half); ++ox)
                    if (ox * ox + oy * oy <= half * half)
                        plot(int32_t(x0 + t * dx) + ox, int32_t(y0 + t * dy) + oy, p);
    }
}

// Args: threads (0: every core).
void BM_AntiAliasing(benchmark::State& state) {
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    nOS::SetProcessorOverride(threads);
    cRGBABlock source(kFrameWidth, kFrameHeight);
    AntiAliasBenchFrame(source);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    double seconds = 0.0;
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        nRender8::RenderAntiAliasing(&source, &destination, 0.9, 50, 50, 1.0, 1.0);
        benchmark::ClobberMemory();
        seconds += Since(start);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["frame_ms"] = state.iterations() > 0 ? seconds * 1000.0 / double(state.iterations()) : 0.0;
    nOS::SetProcessorOverride(0);
}

} // namespace

BENCHMARK(BM_AntiAliasing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
