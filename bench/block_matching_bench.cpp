// Block matching beside OpenCV's cv::matchTemplate, on the same pixels, timed in turns with the same clock.
//
// Our measure is the sum of absolute differences over all four bytes; OpenCV has no sum of absolute differences in
// matchTemplate, so the peer is TM_SQDIFF (the sum of squared differences over all four channels), the nearest of its
// methods: it also scores every position of the window by a plain per-byte difference, and its minimum is the best
// match. OpenCV computes that score for every position (by direct sums or by a DFT correlation, as it judges best); we
// abandon a position once its running sum passes the worst kept record.
//
// BM_FindBlockMatches: one search of a (2h + 1)-pixel block in a window of radius d around the reference (keeping 1
// record), against matchTemplate of the same block over the same window. Single thread.
//
// BM_TrackPoints: the whole tracker on two 1920 x 1080 frames (the second the first moved by a few pixels): pyramids of
// both frames and 1000 points tracked coarse to fine, against the same job done with OpenCV: cv::pyrDown twice for
// each frame, then per point matchTemplate at the coarsest level (radius s / 2) and one refinement at each finer level
// (radius s) around the best position. Both spread the points over the given number of threads. The counter "vs_opencv"
// is OpenCV's time over ours (above 1: we are faster).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "foundation/system_info.h"
#include "image/block_matching.h"
#include "image/rgba_block.h"

namespace {

// Opaque texture with smooth gradients and noise from a seeded generator, shifted by (dx, dy).
void FillShiftedFrame(cRGBABlock& image, int32_t dx, int32_t dy) {
    for (int32_t y = 0; y < image.mHeight; ++y)
        for (int32_t x = 0; x < image.mWidth; ++x) {
            const uint32_t sx = uint32_t(x - dx), sy = uint32_t(y - dy);
            const uint32_t noise = (sx * 73856093u) ^ (sy * 19349663u);
            image.At(x, y) = {uint8_t((sx / 3 + noise % 61)), uint8_t((sy / 2 + (noise >> 8) % 53)),
                              uint8_t(((sx + sy) / 5 + (noise >> 16) % 47)), 255};
        }
}

cv::Mat WrapForOpenCv(const cRGBABlock& image) {
    return cv::Mat(image.mHeight, image.mWidth, CV_8UC4, image.mPixels);
}

// Args: half-size h, radius d.
void BM_FindBlockMatches(benchmark::State& state) {
    const int32_t h = int32_t(state.range(0)), d = int32_t(state.range(1));
    const int32_t size = 2 * h + 1;
    nOS::SetUseSSE(true);
    cv::setNumThreads(1);
    cRGBABlock search(size + 2 * d + 1, size + 2 * d + 1);
    FillShiftedFrame(search, 0, 0);
    cRGBABlock block(size, size);
    search.CopyRectTo(d - 1, d + 2, &block, 0, 0, size, size);
    const cv::Mat cvSearch = WrapForOpenCv(search), cvBlock = WrapForOpenCv(block);
    cv::Mat scores;
    cBlockMatchArray result;
    const double ratio = TimeInTurns(
        state,
        [&] {
            nImage8::FindBlockMatches(result, block, search, d, d, d, 1);
            benchmark::DoNotOptimize(result.Count());
        },
        [&] {
            // The whole window: positions 0 .. 2d on each axis, as ours searches.
            cv::matchTemplate(cvSearch(cv::Rect(0, 0, size + 2 * d, size + 2 * d)), cvBlock, scores, cv::TM_SQDIFF);
            cv::Point best;
            cv::minMaxLoc(scores, nullptr, nullptr, &best);
            benchmark::DoNotOptimize(best);
        });
    state.counters["vs_opencv"] = ratio;
    cv::setNumThreads(-1);
}

// The OpenCV form of the tracker: pyramids by pyrDown, the best position at each level refined at the next.
class cOpenCVTracker {
public:
    cOpenCVTracker(const cRGBABlock& first, const cRGBABlock& second, int32_t h, int32_t s) : mH(h), mS(s) {
        const int32_t margin = 2 * (2 * h + 1);
        for (int32_t i = 0; i < 2; ++i) {
            cv::copyMakeBorder(WrapForOpenCv(i == 0 ? first : second), mLevels[i][0], margin, margin, margin, margin,
                               cv::BORDER_CONSTANT, cv::Scalar::all(0));
            cv::pyrDown(mLevels[i][0], mLevels[i][1]);
            cv::pyrDown(mLevels[i][1], mLevels[i][2]);
        }
    }

    void Track(double* point) const {
        const int32_t margin = 2 * (2 * mH + 1);
        const int32_t sizes[3] = {2 * mH + 1, mH + 1, mH + 1};
        const int32_t radii[3] = {mS, mS, mS / 2};
        int32_t bestX = 0, bestY = 0;
        for (int32_t level = 2; level >= 0; --level) {
            const int32_t scale = 1 << level;
            const int32_t bx = (int32_t(point[0]) + margin - mH) / scale,
                          by = (int32_t(point[1]) + margin - mH) / scale;
            const int32_t cx = level == 2 ? bx : bestX * 2, cy = level == 2 ? by : bestY * 2;
            const cv::Mat& from = mLevels[0][level];
            const cv::Mat& to = mLevels[1][level];
            const int32_t size = sizes[level], r = radii[level];
            const cv::Rect blockRect(bx, by, size, size);
            const cv::Rect window =
                cv::Rect(cx - r, cy - r, size + 2 * r, size + 2 * r) & cv::Rect(0, 0, to.cols, to.rows);
            if ((blockRect & cv::Rect(0, 0, from.cols, from.rows)) != blockRect || window.width < size ||
                window.height < size)
                return;
            cv::Mat scores;
            cv::matchTemplate(to(window), from(blockRect), scores, cv::TM_SQDIFF);
            cv::Point best;
            cv::minMaxLoc(scores, nullptr, nullptr, &best);
            bestX = window.x + best.x;
            bestY = window.y + best.y;
        }
        point[0] += bestX - (int32_t(point[0]) + margin - mH);
        point[1] += bestY - (int32_t(point[1]) + margin - mH);
    }

private:
    int32_t mH, mS;
    cv::Mat mLevels[2][3];
};

// Args: half-size h, search range s, threads.
void BM_TrackPoints(benchmark::State& state) {
    const int32_t h = int32_t(state.range(0)), s = int32_t(state.range(1)), threads = RowThreads(int32_t(state.range(2)));
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);
    cRGBABlock first(kFrameWidth, kFrameHeight), second(kFrameWidth, kFrameHeight);
    FillShiftedFrame(first, 0, 0);
    FillShiftedFrame(second, 3, -2);
    std::vector<double> start;
    for (int64_t i = 0; i < MeasuredOr(1000, 20); ++i)
        start.insert(start.end(), {40.0 + (i * 97) % (kFrameWidth - 80), 40.0 + (i * 61) % (kFrameHeight - 80)});
    std::vector<double> ours = start, theirs = start;
    cBlockMatchPoints list;
    list.count = int32_t(start.size() / 2);
    list.capacity = list.count;
    list.points = ours.data();
    const double ratio = TimeInTurns(
        state,
        [&] {
            ours = start;
            list.points = ours.data();
            nImage8::cBlockMatching matching(&first, &second, &list, h, s);
            matching.Run();
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            theirs = start;
            const cOpenCVTracker tracker(first, second, h, s);
            cv::parallel_for_(cv::Range(0, list.count), [&](const cv::Range& range) {
                for (int32_t i = range.start; i < range.end; ++i)
                    tracker.Track(theirs.data() + 2 * i);
            });
            benchmark::DoNotOptimize(theirs.data());
        });
    state.counters["vs_opencv"] = ratio;
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_FindBlockMatches)
    ->ArgsProduct({{4, 10}, {4, 10}})
    ->ArgNames({"h", "d"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackPoints)
    ->ArgsProduct({{8, 20}, {4, 10}, {1, 2}})
    ->ArgNames({"h", "s", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
