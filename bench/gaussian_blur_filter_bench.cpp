// The Gaussian blur filter rendering a 1920 x 1080 colour frame from its source into its destination at the radii a
// user sets (2, 5 = the default, 20 and 60 pixels, both directions alike, edges repeated), on 1 and 4 threads, beside
// OpenCV's cv::GaussianBlur from the same source into a destination of its own (BORDER_REPLICATE), both timed in turns
// with the same clock. Wall-clock time, since both spread the work over threads: the program's worker pool and
// OpenCV's are each held to the row's thread count. The counter "vs_opencv" is OpenCV's total time over ours (above
// 1: we are faster).
//
// Why the pair is fair: both read one image and write another, with nothing prepared between runs (our render copies
// the source into the destination and blurs it there, which is the filter's whole work; OpenCV allocates nothing once
// its destination exists). Radius to sigma as in the blur's own weights: 256 exp(-ln 128 d^2 / r^2) is the Gaussian
// exp(-d^2 / 2 s^2) with s = r / sqrt(2 ln 128), cut off at the distance r where it has fallen to 1/128, so OpenCV gets
// that sigma with 2 floor(r) + 1 taps. Both replicate the edge pixels. OpenCV works in fixed point with weights of its
// own and ours are integer weights summed exactly, so the results agree within a few units: the pair compares speed
// only. The pixels are a general picture (gradients with noise, some transparent), never shaped to a shortcut.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_support.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/gaussian_blur_filter.h"
#include "effects/params/parameter_double.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// Premultiplied pixels from a seeded generator: smooth gradients with noise, some of them transparent.
void GaussFilterBenchPicture(cRGBABlock& image) {
    uint32_t state = 90210;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint8_t a = (x / 48 + y / 40) % 6 == 0 ? 0 : uint8_t(100 + (x * 3 + y) % 156);
            auto colour = [&](int32_t base) { return uint8_t(a == 0 ? 0 : (base + next() % 40) % (a + 1)); };
            image.At(x, y) = {colour(x / 7), colour(y / 4), colour((x + 2 * y) / 11), a};
        }
    }
}

// Args: radius x 10, threads.
void BM_GaussianBlurFilter(benchmark::State& state) {
    const double radius = double(state.range(0)) / 10.0;
    const int32_t threads = RowThreads(int32_t(state.range(1)));
    const double sigma = radius / std::sqrt(2.0 * std::log(128.0));
    const int32_t kernel = 2 * int32_t(std::floor(radius)) + 1;
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);

    cRGBABlock source(kFrameWidth, kFrameHeight);
    GaussFilterBenchPicture(source);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    nFilterStack::cFSFGaussianBlur filter(nullptr);
    filter.RadiusX()->SetValue(radius);
    filter.RadiusY()->SetValue(radius);
    cFilterRenderContext context(kFrameWidth, kFrameHeight, 25.0, 1.0, 0, 0, 0, 0, 1.0, false);
    filter.SetTime(0);

    std::vector<cRGBAPixel> input(source.Pixels(), source.Pixels() + int64_t(kFrameWidth) * kFrameHeight);
    const cv::Mat cvSource(kFrameHeight, kFrameWidth, CV_8UC4, input.data());
    cv::Mat cvResult(kFrameHeight, kFrameWidth, CV_8UC4);

    const double ratio = TimeInTurns(
        state,
        [&] {
            filter.Render(&source, &destination, context);
            benchmark::ClobberMemory();
        },
        [&] {
            cv::GaussianBlur(cvSource, cvResult, cv::Size(kernel, kernel), sigma, sigma, cv::BORDER_REPLICATE);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
    MarkSpeedOnly(state);
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_GaussianBlurFilter)
    ->ArgsProduct({{20, 50, 200, 600}, {1, 4}})
    ->ArgNames({"radius_x10", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
