// Box averages of a 1920 x 1080 colour image beside OpenCV, single-threaded, timed alternately in one loop
// (TimeInTurns); the counter "vs_opencv" is OpenCV's time over ours (above 1: we are faster).
//
// - Reduction by a whole or fractional factor: one SampleBoxAverageLine per output row (boxes of the factor's size
//   with fractional borders) beside cv::resize with INTER_AREA, which averages the same boxes with the same border
//   weights.
// - Dense 5 x 5 means: one SampleBoxLine per row with a unit step (whole-pixel boxes, kept inside the image) beside
//   cv::blur with a 5 x 5 kernel (BORDER_REPLICATE), which computes a 5 x 5 mean at every pixel by running sums.
// Both run the program's path (the vector twins, nOS::UseSSE on); the values agree within rounding.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/system_info.h"
#include "image/box_sampling.h"
#include "image/rgba_block.h"

namespace {

void FillImage(cRGBABlock& image) {
    uint32_t state = 1234;
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            state = state * 214013u + 2531011u;
            const uint8_t a = uint8_t(96 + (x + y) % 160);
            const uint8_t noise = uint8_t((state >> 16) & 31);
            image.At(x, y) = {uint8_t((x / 8 + noise) % (a + 1)), uint8_t((y / 5 + noise) % (a + 1)),
                              uint8_t(((x + y) / 12) % (a + 1)), a};
        }
}

// Args: reduction factor x 10.
void BM_BoxReduce(benchmark::State& state) {
    const double factor = double(state.range(0)) / 10.0;
    const int32_t width = int32_t(kFrameWidth / factor), height = int32_t(kFrameHeight / factor);
    nOS::SetUseSSE(true);
    cv::setNumThreads(1);
    cRGBABlock image(kFrameWidth, kFrameHeight);
    FillImage(image);
    std::vector<cRGBAPixel> ours(size_t(width) * height);
    const cv::Mat source(kFrameHeight, kFrameWidth, CV_8UC4, image.mPixels);
    cv::Mat theirs;
    const double ratio = TimeInTurns(
        state,
        [&] {
            for (int32_t y = 0; y < height; ++y)
                SampleBoxAverageLine(&image, factor / 2, (y + 0.5) * factor, factor, factor, factor, 0,
                                     ours.data() + size_t(y) * width, width);
            benchmark::ClobberMemory();
        },
        [&] {
            cv::resize(source, theirs, cv::Size(width, height), 0, 0, cv::INTER_AREA);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
    cv::setNumThreads(-1);
}

void BM_BoxMean5x5(benchmark::State& state) {
    nOS::SetUseSSE(true);
    cv::setNumThreads(1);
    cRGBABlock image(kFrameWidth, kFrameHeight);
    FillImage(image);
    std::vector<cRGBAPixel> ours(size_t(kFrameWidth) * kFrameHeight);
    const cv::Mat source(kFrameHeight, kFrameWidth, CV_8UC4, image.mPixels);
    cv::Mat theirs;
    const double ratio = TimeInTurns(
        state,
        [&] {
            for (int32_t y = 0; y < kFrameHeight; ++y)
                SampleBoxLine(&image, 0.5, y + 0.5, 5, 5, 1, 0, ours.data() + size_t(y) * kFrameWidth, kFrameWidth);
            benchmark::ClobberMemory();
        },
        [&] {
            cv::blur(source, theirs, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REPLICATE);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_BoxReduce)
    ->Arg(20)
    ->Arg(40)
    ->Arg(33)
    ->ArgName("factor_x10")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxMean5x5)->UseManualTime()->Unit(benchmark::kMillisecond);
