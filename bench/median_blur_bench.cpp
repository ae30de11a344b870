// The Median blur engine's mean, maximum and minimum modes over a 1920 x 1080 premultiplied frame on every core,
// each a row of its own name, beside OpenCV on the same pixels with the same disc (the pixels with i^2 + j^2 <= R^2,
// given to OpenCV as an explicit 0/1 kernel). The engine has no mode that cv::medianBlur matches: its nearest, the
// most frequent value (mode 7), picks a mode of the disc rather than its median, so it has no pair here.
// - maximum (mode 4) beside cv::dilate, minimum (mode 5) beside cv::erode. OpenCV's default border for these ignores
//   outside pixels, as ours skips them, and on premultiplied input our minimum's alpha rule changes nothing, so the
//   results are identical (checked once).
// - mean (mode 1) beside cv::filter2D with the disc kernel divided by its pixel count. Inside the frame both average
//   the same pixels; at the edges ours averages only the pixels inside while OpenCV reflects (BORDER_REFLECT_101), and
//   ours truncates where OpenCV rounds, so this pair compares speed only.
// Wall-clock time, since both spread rows over threads; "vs_opencv" is OpenCV's time over ours (above 1: we are
// faster).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "effects/engines/median_blur.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// Args: radius, threads (0: every core).
void RunMedianEngineMode(benchmark::State& state, int32_t mode) {
    const int32_t radius = int32_t(state.range(0));
    const int32_t threads = RowThreads(int32_t(state.range(1)));
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads > 0 ? threads : -1);

    cRGBABlock source(kFrameWidth, kFrameHeight);
    FillPatchedFrame(source);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    cv::Mat disc = cv::Mat::zeros(2 * radius + 1, 2 * radius + 1, CV_8U);
    int32_t count = 0;
    for (int32_t j = -radius; j <= radius; ++j)
        for (int32_t i = -radius; i <= radius; ++i)
            if (i * i + j * j <= radius * radius) {
                disc.at<uint8_t>(j + radius, i + radius) = 1;
                ++count;
            }
    cv::Mat meanKernel;
    disc.convertTo(meanKernel, CV_32F, 1.0 / count);

    const cv::Mat cvSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat cvDestination(kFrameHeight, kFrameWidth, CV_8UC4);
    auto ours = [&] {
        nRender8::RenderMedianBlur(&source, &destination, radius, mode, 0, 1.0);
        benchmark::ClobberMemory();
    };
    auto peer = [&] {
        if (mode == nRender8::cMedianBlur::kMaximum)
            cv::dilate(cvSource, cvDestination, disc);
        else if (mode == nRender8::cMedianBlur::kMinimum)
            cv::erode(cvSource, cvDestination, disc);
        else
            cv::filter2D(cvSource, cvDestination, -1, meanKernel, cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
        benchmark::ClobberMemory();
    };
    ours();
    peer();
    if (mode == nRender8::cMedianBlur::kMean)
        MarkSpeedOnly(state, "opencv");
    else if (std::memcmp(cvDestination.data, destination.Pixels(), size_t(kFrameWidth) * kFrameHeight * 4) != 0)
        state.SkipWithError("OpenCV's morphology differs from ours");
    state.counters["vs_opencv"] = TimeInTurns(state, ours, peer);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

void BM_MedianEngineMean(benchmark::State& state) {
    RunMedianEngineMode(state, nRender8::cMedianBlur::kMean);
}

void BM_MedianEngineMaximum(benchmark::State& state) {
    RunMedianEngineMode(state, nRender8::cMedianBlur::kMaximum);
}

void BM_MedianEngineMinimum(benchmark::State& state) {
    RunMedianEngineMode(state, nRender8::cMedianBlur::kMinimum);
}

} // namespace

BENCHMARK(BM_MedianEngineMaximum)
    ->Args({3, 0})
    ->Args({8, 0})
    ->ArgNames({"radius", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianEngineMinimum)
    ->Args({3, 0})
    ->Args({8, 0})
    ->ArgNames({"radius", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianEngineMean)
    ->Args({3, 0})
    ->Args({8, 0})
    ->Args({20, 0})
    ->ArgNames({"radius", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
