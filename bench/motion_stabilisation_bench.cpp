// One-point motion stabilisation of a run of 100 full HD frames beside OpenCV's cv::warpAffine doing the same moves on
// the same buffers. Ours runs the stabilisation filter itself: its tracked point is keyed at a different sub-pixel
// place in each frame (a shake of up to 8 pixels each way), the filter's time is set to the frame and it renders
// the frame (the destination cleared, then the frame mapped by the filter's perspective mapper with the Copy mode).
// OpenCV clears the same destination and warps the same frame by the same translation, the matrix of the frame's
// reference - tracked offset with the half-pixel shift of its own pixel centres (none for a translation), with a
// transparent constant border. The final render (quality 1) samples each pixel through the radius-4 Lanczos window
// (8 x 8 taps), against INTER_LANCZOS4 (the same 8 x 8 Lanczos window); the canvas preview (quality 0.1) samples
// nearest points, against INTER_NEAREST. Four different frames are cycled so that the caches do not hold one
// frame; the translations are made once before the loop, and each side's time holds its 100 renders. Both run on
// one thread and on four (the filter's rows over the worker pool, OpenCV over its own threads).
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/motion/motion_stab_filters.h"
#include "effects/params/parameter_point.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kStabBenchSources = 4;

// Arguments: final render (1) or preview (0), threads.
void BM_MotionStabilisation(benchmark::State& state) {
    const bool final = state.range(0) != 0;
    const int32_t threads = RowThreads(int32_t(state.range(1)));
    const int32_t frames = int32_t(MeasuredOr(100, 2));

    std::mt19937 random(2024);
    std::vector<std::unique_ptr<cRGBABlock>> sources;
    for (int32_t s = 0; s < kStabBenchSources; ++s) {
        auto image = std::make_unique<cRGBABlock>(kFrameWidth, kFrameHeight);
        for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight; ++i) {
            const uint32_t v = random();
            image->Pixels()[i] = cRGBAPixel{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
        }
        sources.push_back(std::move(image));
    }
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    cRGBABlock peerDestination(kFrameWidth, kFrameHeight);

    // The shake: the tracked point of frame f is the reference moved by up to 8 pixels each way, in 1/64 pixels.
    nFilterStack::cFSFMotionStab1Pts filter(nullptr);
    const double rx = kFrameWidth / 2.0, ry = kFrameHeight / 2.0;
    filter.Reference()->SetValue(nFilterStack::cPathPoint2D{rx, ry, 0});
    std::vector<cv::Matx23d> moves;
    for (int32_t f = 0; f < frames; ++f) {
        const double sx = double(int32_t(random() % 1025) - 512) / 64.0;
        const double sy = double(int32_t(random() % 1025) - 512) / 64.0;
        filter.KeyList()->SetTime(f, false);
        filter.Tracked()->SetValue(nFilterStack::cPathPoint2D{rx + sx, ry + sy, 0});
        if (f == 0)
            filter.Tracked()->ToggleKey();
        moves.emplace_back(1, 0, -sx, 0, 1, -sy);
    }
    cFilterRenderContext context(kFrameWidth, kFrameHeight, 25.0, 1.0, 0, 0, frames - 1, 0, final ? 1.0 : 0.1,
                                 !final);
    std::vector<cv::Mat> peerSources;
    for (const auto& image : sources)
        peerSources.emplace_back(kFrameHeight, kFrameWidth, CV_8UC4, image->Pixels());
    cv::Mat peerOut(kFrameHeight, kFrameWidth, CV_8UC4, peerDestination.Pixels());
    const int flags = final ? cv::INTER_LANCZOS4 : cv::INTER_NEAREST;

    auto ours = [&] {
        for (int32_t f = 0; f < frames; ++f) {
            context.Frame = f;
            filter.SetTime(f);
            filter.Render(sources[size_t(f % kStabBenchSources)].get(), &destination, context);
        }
        benchmark::DoNotOptimize(destination.Pixels());
    };
    auto peer = [&] {
        for (int32_t f = 0; f < frames; ++f) {
            peerOut.setTo(cv::Scalar::all(0));
            cv::warpAffine(peerSources[size_t(f % kStabBenchSources)], peerOut, moves[size_t(f)], peerOut.size(),
                           flags, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        }
        benchmark::DoNotOptimize(peerDestination.Pixels());
    };

    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);
    ours();
    peer();
    const double ratio = TimeInTurns(state, ours, peer);
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
    state.SetItemsProcessed(int64_t(state.iterations()) * frames * kFrameWidth * kFrameHeight);
    state.counters["frames"] = frames;
    state.counters["vs_opencv"] = ratio;
}

void MotionStabilisationArguments(benchmark::internal::Benchmark* b) {
    for (int64_t final : {1, 0})
        for (int64_t threads : {1, 4})
            b->Args({final, threads});
}

} // namespace

BENCHMARK(BM_MotionStabilisation)
    ->Apply(MotionStabilisationArguments)
    ->ArgNames({"final", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
