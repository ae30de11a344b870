// Resampling a whole BGRA frame through the widest Lanczos kernel (ResampleInto: radius 7.875 source pixels, 16 x 16
// taps), beside OpenCV's cv::resize with INTER_LANCZOS4 and libswscale's sws_scale with SWS_LANCZOS doing the same
// resize on the same buffers. Cases: 1920x1080 to 960x540 (the halving of a mip-map level) and to 1280x720. Each
// iteration times ours, then OpenCV, then swscale, with the same clock; the reported time is ours, and "vs_opencv" /
// "vs_swscale" are the peer's total time divided by ours (above 1: we are faster). The thread count is an argument:
// the worker pool, OpenCV's pool (cv::setNumThreads) and swscale's slice threads (its "threads" option) get the same
// number; the vector switch is another. Ours times the whole call (its column windows, the rows in a few bands per
// participant over the pool), OpenCV the whole call (its coefficient tables made in each call, its stripes over its
// TBB pool), swscale only the scaling: its context and filters are made once before the loop. The kernels differ (OpenCV keeps 8 x 8 taps whatever the scale, swscale
// filters the two axes separately in fixed point and ours keeps the alpha of a bilinear read), so the pairs compare
// speed only.
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdint>

#include "bench/bench_support.h"
#include "foundation/system_info.h"
#include "image/resample.h"
#include "image/rgba_block.h"

namespace {

struct cResampleCase {
    int32_t sourceWidth, sourceHeight, width, height;
};

constexpr cResampleCase kResampleCases[] = {
    {1920, 1080, 960, 540},  // half the size
    {1920, 1080, 1280, 720}, // two thirds
};

// Arguments: case (0 half, 1 two thirds), threads, vector switch.
void BM_ResampleLanczos(benchmark::State& state) {
    const cResampleCase& c = kResampleCases[state.range(0)];
    const int32_t threads = RowThreads(int32_t(state.range(1)));
    nOS::SetUseSSE(state.range(2) != 0);

    cRGBABlock source(c.sourceWidth, c.sourceHeight);
    cRGBABlock destination(c.width, c.height);
    cRGBABlock peerDestination(c.width, c.height);
    FillPatchedFrame(source);
    cv::Mat cvSource(c.sourceHeight, c.sourceWidth, CV_8UC4, source.mPixels);
    cv::Mat cvDestination(c.height, c.width, CV_8UC4, peerDestination.mPixels);
    SwsContext* sws = MakeBgraSwsContext(c.sourceWidth, c.sourceHeight, c.width, c.height, SWS_LANCZOS, threads);
    if (sws == nullptr) {
        state.SkipWithError("swscale context");
        return;
    }
    const uint8_t* swsSource[4] = {reinterpret_cast<const uint8_t*>(source.mPixels), nullptr, nullptr, nullptr};
    const int swsSourceStride[4] = {c.sourceWidth * 4, 0, 0, 0};
    uint8_t* swsDestination[4] = {reinterpret_cast<uint8_t*>(peerDestination.mPixels), nullptr, nullptr, nullptr};
    const int swsDestinationStride[4] = {c.width * 4, 0, 0, 0};

    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);
    // One untimed round of each starts the thread pools.
    ResampleInto(&source, &destination);
    cv::resize(cvSource, cvDestination, cvDestination.size(), 0, 0, cv::INTER_LANCZOS4);
    sws_scale(sws, swsSource, swsSourceStride, 0, c.sourceHeight, swsDestination, swsDestinationStride);

    double oursTotal = 0.0;
    double opencvTotal = 0.0;
    double swscaleTotal = 0.0;
    for (auto _ : state) {
        tClock::time_point start = tClock::now();
        ResampleInto(&source, &destination);
        benchmark::DoNotOptimize(destination.mPixels);
        const double mine = Since(start);
        oursTotal += mine;
        state.SetIterationTime(mine);

        start = tClock::now();
        cv::resize(cvSource, cvDestination, cvDestination.size(), 0, 0, cv::INTER_LANCZOS4);
        benchmark::DoNotOptimize(cvDestination.data);
        opencvTotal += Since(start);

        start = tClock::now();
        sws_scale(sws, swsSource, swsSourceStride, 0, c.sourceHeight, swsDestination, swsDestinationStride);
        benchmark::DoNotOptimize(swsDestination[0]);
        swscaleTotal += Since(start);
    }
    sws_freeContext(sws);
    nOS::SetProcessorOverride(0);
    nOS::SetUseSSE(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * c.width * c.height);
    state.counters["vs_opencv"] = oursTotal > 0.0 ? opencvTotal / oursTotal : 0.0;
    state.counters["vs_swscale"] = oursTotal > 0.0 ? swscaleTotal / oursTotal : 0.0;
    MarkSpeedOnly(state);
}

} // namespace

BENCHMARK(BM_ResampleLanczos)
    ->ArgsProduct({{0, 1}, {1, 4}, {1}})
    ->Args({0, 1, 0})
    ->ArgNames({"case", "threads", "vector"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
