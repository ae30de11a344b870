// The optic-flow filter over a 1920 x 1080 frame beside OpenCV's cv::remap moving the same frame along the same
// displacement field. The filter holds its default 20 x 15 grid of vectors (4 to 24 pixels in every direction); it
// renders as the stack asks (the source copied into the context's work image, each pixel's vector interpolated from
// the grid through the 6 x 6 windowed sinc, the source read bilinearly at the pixel's position plus the vector,
// transparent outside). The peer does the same job in its time: the same grid interpolated to every pixel by its
// cubic resize (4 x 4 taps, cheaper than the filter's 6 x 6), the two position maps formed on its own threads, then
// one INTER_LINEAR remap with a transparent constant border. Neither computes any flow. Both run on one thread and
// on four (the filter's rows over the worker pool, OpenCV over its own threads).
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <random>

#include "bench/bench_support.h"
#include "effects/filters/filter_stack.h"
#include "effects/motion/motion_grid_filters.h"
#include "effects/params/parameter_array_vector.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// Args: threads.
void BM_OpticFlowFilter(benchmark::State& state) {
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    std::mt19937 random(77);
    cRGBABlock source(kFrameWidth, kFrameHeight);
    for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight; ++i) {
        const uint32_t v = random();
        source.Pixels()[i] = cRGBAPixel{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
    }
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    cRGBABlock peerDestination(kFrameWidth, kFrameHeight);

    nFilterStack::cFSFOpticFlow filter(nullptr);
    const int32_t columns = nFilterStack::cMotionAreaFilter::kDefaultColumns;
    const int32_t rows = nFilterStack::cMotionAreaFilter::kDefaultRows;
    nFilterStack::cArrayVector grid(columns, rows);
    cv::Mat gridX(rows, columns, CV_32F), gridY(rows, columns, CV_32F);
    for (int32_t i = 0; i < grid.Count(); ++i) {
        const double angle = double(random() % 3600) * 3.14159265358979 / 1800.0;
        const double length = 4.0 + double(random() % 200) / 10.0;
        grid.At(i)->x = std::cos(angle) * length;
        grid.At(i)->y = std::sin(angle) * length;
        gridX.at<float>(i / columns, i % columns) = float(grid.At(i)->x);
        gridY.at<float>(i / columns, i % columns) = float(grid.At(i)->y);
    }
    filter.Grid()->SetValue(grid);
    cFilterRenderContext context(kFrameWidth, kFrameHeight, 25.0, 1.0, 0, 0, 0, 0, 1.0, false);

    const cv::Mat peerSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat peerOut(kFrameHeight, kFrameWidth, CV_8UC4, peerDestination.Pixels());
    cv::Mat fieldX, fieldY;
    cv::Mat mapX(kFrameHeight, kFrameWidth, CV_32F), mapY(kFrameHeight, kFrameWidth, CV_32F);

    auto ours = [&] {
        filter.Render(&source, &destination, context);
        benchmark::DoNotOptimize(destination.Pixels());
    };
    auto peer = [&] {
        cv::resize(gridX, fieldX, cv::Size(kFrameWidth, kFrameHeight), 0.0, 0.0, cv::INTER_CUBIC);
        cv::resize(gridY, fieldY, cv::Size(kFrameWidth, kFrameHeight), 0.0, 0.0, cv::INTER_CUBIC);
        cv::parallel_for_(cv::Range(0, kFrameHeight), [&](const cv::Range& band) {
            for (int32_t y = band.start; y < band.end; ++y) {
                const float* vx = fieldX.ptr<float>(y);
                const float* vy = fieldY.ptr<float>(y);
                float* mx = mapX.ptr<float>(y);
                float* my = mapY.ptr<float>(y);
                for (int32_t x = 0; x < kFrameWidth; ++x) {
                    mx[x] = float(x) + vx[x];
                    my[x] = float(y) + vy[x];
                }
            }
        });
        cv::remap(peerSource, peerOut, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        benchmark::DoNotOptimize(peerDestination.Pixels());
    };

    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);
    ours();
    peer();
    const double ratio = TimeInTurns(state, ours, peer);
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
}

} // namespace

BENCHMARK(BM_OpticFlowFilter)->Arg(1)->Arg(4)->ArgName("threads")->UseManualTime()->Unit(benchmark::kMillisecond);
