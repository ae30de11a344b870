// The pixel tracker's search beside OpenCV's cv::matchTemplate, on the same search windows of the same frames, timed
// in turns with the same clock.
//
// BM_PixelTrackPatch: a 32 x 32 patch followed over a run of 1920 x 1080 frames, each the texture of the first moved
// by a few pixels more. Ours is cPixelTracker::Match in channel mode 0 (the sum of squared differences over all four
// bytes, the reference taken once) on a window of 40 x 40 candidate positions around the last centre. OpenCV's
// TM_SQDIFF scores every position by the same sum of squared differences over all four channels, so matchTemplate of
// the patch over the same (32 + 39)-pixel square, then minMaxLoc, is the same job; it computes every score in full
// (by direct sums or a DFT correlation, as it judges best), while ours scores the first row of every position, then
// the position whose first row differs least in full, and abandons any other position once a row pushes it past the
// best score any thread has seen. Both get the same number of threads. The texture is seeded noise over gradients, so
// that no position is cheap to reject by its first rows alone until the true one has been scored; the patch moves by
// 2 pixels right and 1 down per frame, and back by 6 and 3 every fourth frame. BM_PixelTrackGrainyPatch is the same
// run with grain of up to 6 levels on every byte of colour, different in every frame and in the one the patch comes
// from, so that no placement matches exactly, as in filmed footage. A row's time is ours alone; the counter
// "vs_opencv" is OpenCV's time over ours (above 1: we are faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"
#include "panels/animation/pixel_tracking.h"

namespace {

// The texture moved by (dx, dy); with grain above 0, every byte of colour moved by up to that much either way, by noise
// of its own seed, so that no placement matches exactly.
void FillTrackFrame(cRGBABlock& image, int32_t dx, int32_t dy, int32_t grain, uint32_t seed) {
    for (int32_t y = 0; y < image.mHeight; ++y)
        for (int32_t x = 0; x < image.mWidth; ++x) {
            const uint32_t sx = uint32_t(x - dx + 4096), sy = uint32_t(y - dy + 4096);
            const uint32_t noise = (sx * 73856093u) ^ (sy * 19349663u);
            cRGBAPixel p = {uint8_t((sx / 3 + noise % 61)), uint8_t((sy / 2 + (noise >> 8) % 53)),
                            uint8_t(((sx + sy) / 5 + (noise >> 16) % 47)), 255};
            if (grain > 0) {
                const uint32_t g = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ (seed * 97531u);
                const uint32_t span = uint32_t(2 * grain + 1);
                const auto add = [grain, span](uint8_t v, uint32_t bits) {
                    return uint8_t(std::clamp(int32_t(v) + int32_t(bits % span) - grain, 0, 255));
                };
                p = {add(p.b, g), add(p.g, g >> 8), add(p.r, g >> 16), 255};
            }
            image.At(x, y) = p;
        }
}

constexpr int32_t kPatch = 32;
constexpr int32_t kWindow = 40;

// Args: frames, threads.
void TrackPatchRow(benchmark::State& state, int32_t grain) {
    const int32_t frames = int32_t(MeasuredOr(state.range(0), 2));
    const int32_t threads = RowThreads(int32_t(state.range(1)));
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);
    // A few distinct frames, cycled: each frame's texture lies 2 pixels right and 1 down of the one before.
    constexpr int32_t kDistinct = 4;
    std::vector<std::unique_ptr<cRGBABlock>> images;
    for (int32_t i = 0; i < kDistinct; ++i) {
        images.push_back(std::make_unique<cRGBABlock>(kFrameWidth, kFrameHeight));
        FillTrackFrame(*images.back(), 2 * i, i, grain, uint32_t(i));
    }
    // The patch comes from a frame of its own: with grain, from none of those it is matched on.
    cRGBABlock reference(kFrameWidth, kFrameHeight);
    FillTrackFrame(reference, 0, 0, grain, uint32_t(kDistinct));
    // Near the middle of the frame, whatever its size.
    const double startX = kFrameWidth * 15 / 32, startY = kFrameHeight * 15 / 32;
    double oursX = 0, theirsX = 0;
    const double ratio = TimeInTurns(
        state,
        [&] {
            cPixelTracker tracker(reference, startX, startY, kPatch, kPatch, kWindow, kWindow);
            for (int32_t f = 1; f < frames; ++f)
                tracker.Match(*images[size_t(f % kDistinct)], 1, 0, 0);
            oursX = tracker.x;
            benchmark::ClobberMemory();
        },
        [&] {
            const cv::Mat first(kFrameHeight, kFrameWidth, CV_8UC4, reference.mPixels);
            const cv::Mat patch = first(cv::Rect(int32_t(startX) - kPatch / 2, int32_t(startY) - kPatch / 2, kPatch,
                                                 kPatch)).clone();
            int32_t x = int32_t(startX), y = int32_t(startY);
            cv::Mat scores;
            for (int32_t f = 1; f < frames; ++f) {
                const cv::Mat frame(kFrameHeight, kFrameWidth, CV_8UC4, images[size_t(f % kDistinct)]->mPixels);
                const cv::Rect window(x - kPatch / 2 - kWindow / 2, y - kPatch / 2 - kWindow / 2,
                                      kPatch + kWindow - 1, kPatch + kWindow - 1);
                cv::matchTemplate(frame(window), patch, scores, cv::TM_SQDIFF);
                cv::Point best;
                cv::minMaxLoc(scores, nullptr, nullptr, &best);
                x += best.x - kWindow / 2;
                y += best.y - kWindow / 2;
            }
            theirsX = x;
            benchmark::ClobberMemory();
        });
    state.counters["vs_opencv"] = ratio;
    state.counters["same_result"] = oursX == theirsX ? 1 : 0;
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}
void BM_PixelTrackPatch(benchmark::State& state) {
    TrackPatchRow(state, 0);
}
BENCHMARK(BM_PixelTrackPatch)->Args({100, 1})->Args({100, 4})->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PixelTrackGrainyPatch(benchmark::State& state) {
    TrackPatchRow(state, 6);
}
BENCHMARK(BM_PixelTrackGrainyPatch)->Args({100, 1})->Args({100, 4})->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
