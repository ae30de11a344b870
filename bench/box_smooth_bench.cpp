// Box smoothing of a 1920 x 1080 premultiplied frame (cRGBABlock::Smooth, all four channels, windows of side 3, 11 and
// 41) beside OpenCV's cv::boxFilter with the same normalised window and the same mirror (BORDER_REFLECT_101: the edge
// sample not repeated). Ours truncates the mean where OpenCV rounds it, so the outputs differ by at most 1 per byte
// (checked once). Ours smooths in place and is serial by design (it runs on the caller's thread); OpenCV writes a
// second image and may use every core where it will, so the peer has every advantage of threads. Ours is restored
// from the source untimed after each run. "vs_opencv" is OpenCV's time over ours (above 1: we are faster).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "image/box_smooth.h"
#include "image/rgba_block.h"

namespace {

// Args: radius.
void BM_BoxSmooth(benchmark::State& state) {
    const int32_t radius = int32_t(state.range(0));
    const int32_t side = 2 * radius + 1;
    cv::setNumThreads(-1);

    cRGBABlock source(kFrameWidth, kFrameHeight);
    FillPatchedFrame(source);
    cRGBABlock image = cRGBABlock::CopyConstruct(source);
    const cv::Mat cvSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat cvDestination(kFrameHeight, kFrameWidth, CV_8UC4);
    auto ours = [&] {
        image.Smooth(radius);
        benchmark::ClobberMemory();
    };
    auto reset = [&] { cRGBABlock::CopyPixelsTo(&source, &image); };
    auto peer = [&] {
        cv::boxFilter(cvSource, cvDestination, -1, cv::Size(side, side), cv::Point(-1, -1), true,
                      cv::BORDER_REFLECT_101);
        benchmark::ClobberMemory();
    };
    ours();
    peer();
    for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight * 4; ++i)
        if (std::abs(int32_t(cvDestination.data[i]) - int32_t(reinterpret_cast<uint8_t*>(image.Pixels())[i])) > 1) {
            state.SkipWithError("OpenCV's box filter differs from ours by more than 1");
            break;
        }
    reset();
    double oursTotal = 0.0;
    double peerTotal = 0.0;
    TimeInTurnsWithReset(state, ours, reset, peer, oursTotal, peerTotal);
    state.counters["vs_opencv"] = oursTotal > 0.0 ? peerTotal / oursTotal : 0.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
}

} // namespace

BENCHMARK(BM_BoxSmooth)->Arg(1)->Arg(5)->Arg(20)->ArgName("radius")->UseManualTime()->Unit(benchmark::kMillisecond);
