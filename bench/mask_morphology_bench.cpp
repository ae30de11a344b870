// Mask morphology beside OpenCV, timed alternately in one loop (TimeInTurns); the counter "vs_opencv" is OpenCV's
// time over ours (above 1: we are faster). Both run as they would in the program: ours on the worker pool, OpenCV
// with its own threads.
//
// - Grey dilation in the maximum mode of a 16-bit mask (DilateMask16) beside cv::dilate on CV_16U with an elliptical
//   element of the same size. Timed: one dilation of the source into a separate destination on each side.
// - Two-level grow and shrink in place (MaskGrowShrink, MaskShrink) beside cv::dilate and cv::erode with an
//   elliptical element, on the same 16-bit samples (0 or 65535, CV_16U): the peer's result holds the same values as
//   ours. Timed: the grow or shrink alone on each side. Ours works in place, so its mask is restored from the input
//   after each of its turns, untimed (TimeInTurnsWithReset); the peer writes to a separate matrix. Each of these rows
//   runs in a process of its own, so that what the rows before it leave in the suite's process (the allocator's
//   state, threads) does not change its figures.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "bench/bench_support.h"
#include "bench/internal/own_process.h"
#include "image/mask_block.h"
#include "image/mask_morphology.h"

namespace {

constexpr int32_t kMaskWidth = 1280;
constexpr int32_t kMaskHeight = 720;

// Blobs: a few discs of varying level on an empty background, and some scattered samples.
void FillMask(cMask16Block& mask, bool twoLevel) {
    uint32_t state = 99;
    for (int32_t y = 0; y < kMaskHeight; ++y) {
        for (int32_t x = 0; x < kMaskWidth; ++x) {
            state = state * 214013u + 2531011u;
            const int32_t dx = x % 160 - 80, dy = y % 120 - 60;
            const bool inside = dx * dx + dy * dy < 45 * 45 || ((state >> 16) & 255) == 0;
            mask.Row(y)[x] = inside ? uint16_t(twoLevel ? 65535 : 20000 + (x * 7 + y * 13) % 40000) : 0;
        }
    }
}

cv::Mat Ellipse(int32_t radius) {
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
}

// Args: radius.
void BM_DilateMaximum16(benchmark::State& state) {
    const int32_t radius = int32_t(state.range(0));
    cMask16Block source(kMaskWidth, kMaskHeight, 1), ours(kMaskWidth, kMaskHeight, 1);
    FillMask(source, false);
    const cv::Mat peerSource(kMaskHeight, kMaskWidth, CV_16UC1, source.mSamples);
    const cv::Mat element = Ellipse(radius);
    cv::Mat theirs;
    const double ratio = TimeInTurns(
        state,
        [&] {
            DilateMask16(&source, &ours, radius, radius, kDilateMaximum);
            benchmark::ClobberMemory();
        },
        [&] {
            cv::dilate(peerSource, theirs, element);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kMaskWidth * kMaskHeight);
    state.counters["vs_opencv"] = ratio;
}

// Args: radius, grow (1) or shrink (0).
void BM_GrowShrink(benchmark::State& state) {
    const int32_t radius = int32_t(state.range(0));
    const bool grow = state.range(1) != 0;
    if (nOwnProcess::RanInOwnProcess(state, "BM_GrowShrink/" + std::to_string(radius) + "/" +
                                                std::to_string(int(grow)) + "/manual_time")) {
        return;
    }
    cMask16Block input(kMaskWidth, kMaskHeight, 1), ours(kMaskWidth, kMaskHeight, 1);
    FillMask(input, true);
    cMask16Block::CopyRectTo(&input, 0, 0, &ours, 0, 0, kMaskWidth, kMaskHeight);
    const cv::Mat peerSource(kMaskHeight, kMaskWidth, CV_16UC1, input.mSamples);
    const cv::Mat element = Ellipse(radius);
    cv::Mat theirs;
    double oursTotal = 0.0, theirsTotal = 0.0;
    TimeInTurnsWithReset(
        state,
        [&] {
            if (grow) {
                MaskGrowShrink(&ours, 1, radius, radius, 0, 0, kMaskWidth, kMaskHeight, 65535);
            } else {
                MaskShrink(&ours, 1, radius, radius, 0, 0, kMaskWidth, kMaskHeight);
            }
            benchmark::ClobberMemory();
        },
        [&] { cMask16Block::CopyRectTo(&input, 0, 0, &ours, 0, 0, kMaskWidth, kMaskHeight); },
        [&] {
            if (grow) {
                cv::dilate(peerSource, theirs, element);
            } else {
                cv::erode(peerSource, theirs, element);
            }
            benchmark::ClobberMemory();
        },
        oursTotal, theirsTotal);
    const double ratio = oursTotal > 0.0 ? theirsTotal / oursTotal : 0.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * kMaskWidth * kMaskHeight);
    state.counters["vs_opencv"] = ratio;
}

} // namespace

BENCHMARK(BM_DilateMaximum16)->Arg(2)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowShrink)
    ->Args({2, 1})
    ->Args({6, 1})
    ->Args({2, 0})
    ->Args({6, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRow);
