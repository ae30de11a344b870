// Scaling a whole BGRA image: ScaleTo (bilinear when enlarging, area averaging when shrinking) and, for thumbnails,
// CopyScaledFastTrilinearTo, beside OpenCV's cv::resize and libswscale's sws_scale doing the same resize on the same
// buffers. Cases: 960x540 enlarged twice (to 1920x1080), 1920x1080 shrunk twice (to 960x540) and a 1920x1080 frame
// made a 96x54 thumbnail. The peers' filter is the one doing ours' work: linear (INTER_LINEAR, SWS_BILINEAR) when
// enlarging, area (INTER_AREA, SWS_AREA) when shrinking. Each iteration times ours, OpenCV and swscale in turns (the
// first of them rotating), with the same clock; the reported time is ours, and
// "vs_opencv" / "vs_swscale" are the peer's total time divided by ours (above 1: we are faster). The thread count is an
// argument: the worker pool, OpenCV's pool (cv::setNumThreads) and swscale's slice threads (its "threads" option,
// where the library has it) get the same number. The filters differ in detail, so the pairs compare speed only.
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

struct cScaleCase {
    int32_t sourceWidth, sourceHeight, width, height;
};

constexpr cScaleCase kScaleCases[] = {
    {960, 540, 1920, 1080}, // twice as large
    {1920, 1080, 960, 540}, // half the size
    {1920, 1080, 96, 54},   // thumbnail
};

// A frame of smooth gradients with translucent and transparent patches, premultiplied.
void FillScaleFrame(cRGBABlock& image) {
    for (int32_t y = 0; y < image.mHeight; ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.mWidth; ++x) {
            const int32_t patch = ((x >> 6) + (y >> 6)) % 4;
            const uint8_t a = patch == 0 ? 0 : patch == 1 ? 128 : 255;
            auto channel = [a](int32_t v) { return uint8_t((v & 255) * a / 255); };
            row[x] = cRGBAPixel{channel(x), channel(y), channel(x + y), a};
        }
    }
}

// Arguments: case (0 enlarge, 1 shrink, 2 thumbnail), ours (0 ScaleTo, 1 CopyScaledFastTrilinearTo), the peers'
// filter (0 linear, 1 area), threads.
void BM_ScaleImage(benchmark::State& state) {
    const cScaleCase& c = kScaleCases[state.range(0)];
    const bool fast = state.range(1) != 0;
    const bool area = state.range(2) != 0;
    const int32_t threads = RowThreads(int32_t(state.range(3)));

    cRGBABlock source(c.sourceWidth, c.sourceHeight);
    cRGBABlock destination(c.width, c.height);
    FillScaleFrame(source);
    cv::Mat cvSource(c.sourceHeight, c.sourceWidth, CV_8UC4, source.mPixels);
    cv::Mat cvDestination(c.height, c.width, CV_8UC4, destination.mPixels);
    SwsContext* sws =
        MakeBgraSwsContext(c.sourceWidth, c.sourceHeight, c.width, c.height, area ? SWS_AREA : SWS_BILINEAR, threads);
    if (sws == nullptr) {
        state.SkipWithError("swscale context");
        return;
    }
    const uint8_t* swsSource[4] = {reinterpret_cast<const uint8_t*>(source.mPixels), nullptr, nullptr, nullptr};
    const int swsSourceStride[4] = {c.sourceWidth * 4, 0, 0, 0};
    uint8_t* swsDestination[4] = {reinterpret_cast<uint8_t*>(destination.mPixels), nullptr, nullptr, nullptr};
    const int swsDestinationStride[4] = {c.width * 4, 0, 0, 0};
    const int cvFilter = area ? cv::INTER_AREA : cv::INTER_LINEAR;

    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);
    auto ours = [&] {
        if (fast) {
            source.CopyScaledFastTrilinearTo(0, &destination, 0);
        } else {
            source.ScaleTo(0, &destination, 0);
        }
        benchmark::DoNotOptimize(destination.mPixels);
    };
    // One untimed round of each starts the thread pools.
    ours();
    cv::resize(cvSource, cvDestination, cvDestination.size(), 0, 0, cvFilter);
    sws_scale(sws, swsSource, swsSourceStride, 0, c.sourceHeight, swsDestination, swsDestinationStride);

    // In turns, the one that goes first rotating.
    double totals[3] = {0.0, 0.0, 0.0};
    TimeThreeWaysInTurns(
        state, ours, [] {},
        [&] {
            cv::resize(cvSource, cvDestination, cvDestination.size(), 0, 0, cvFilter);
            benchmark::DoNotOptimize(cvDestination.data);
        },
        [&] {
            sws_scale(sws, swsSource, swsSourceStride, 0, c.sourceHeight, swsDestination, swsDestinationStride);
            benchmark::DoNotOptimize(swsDestination[0]);
        },
        totals);
    const double oursTotal = totals[0];
    const double opencvTotal = totals[1];
    const double swscaleTotal = totals[2];
    sws_freeContext(sws);
    nOS::SetProcessorOverride(0);
    state.SetItemsProcessed(int64_t(state.iterations()) * c.width * c.height);
    state.counters["vs_opencv"] = oursTotal > 0.0 ? opencvTotal / oursTotal : 0.0;
    state.counters["vs_swscale"] = oursTotal > 0.0 ? swscaleTotal / oursTotal : 0.0;
    MarkSpeedOnly(state);
}

// The peers' filter follows ours: bilinear when enlarging, area averaging when shrinking and for the thumbnail.
void ScaleArguments(benchmark::internal::Benchmark* b) {
    for (int64_t threads : {1, 4}) {
        b->Args({0, 0, 0, threads});
        b->Args({1, 0, 1, threads});
        b->Args({2, 0, 1, threads});
        b->Args({2, 1, 1, threads});
    }
}

} // namespace

BENCHMARK(BM_ScaleImage)
    ->Apply(ScaleArguments)
    ->ArgNames({"case", "fast", "area", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
