// The Blender filter over a 1920 x 1080 frame (the source copied into the destination, then shuffled by strip
// rotations) beside OpenCV doing the same memory work: the same copy and the same rotations of the same strips by the
// same shifts, each strip through a buffer Mat and ROI copies. The shuffle is serial by design, so "all cores" only
// lets OpenCV use its threads where it will; both runs are reported. Checked once to give the same picture.
#include <opencv2/core.hpp>

#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "bench_support.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_stack.h"
#include "foundation/random.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kSeed = 1234;

// The strips of the shuffle in the engine's order: a column strip (true) or row strip, its first column or row,
// its size and its shift, with the shifts drawn as the engine draws them after seeding.
struct cStrip {
    bool columns;
    int32_t first, size, shift;
};

std::vector<cStrip> PlanStrips() {
    std::vector<cStrip> strips;
    RuntimeSrand(kSeed);
    auto shift = [](int32_t limit, int32_t size) {
        const int32_t r1 = RuntimeRand();
        const int32_t r2 = RuntimeRand();
        int32_t m = r1 % limit + 1;
        if ((r2 & 1) != 0)
            m = -m;
        return (m % size + size) % size;
    };
    for (int32_t sx = kFrameWidth - 1, sy = kFrameHeight - 1; sx > 0 || sy > 0; sx /= 2, sy /= 2) {
        for (int32_t e = 0; sx > 0 && e < kFrameWidth; e += sx)
            strips.push_back({true, e, std::min(sx, kFrameWidth - e), shift(sx, kFrameHeight)});
        for (int32_t e = 0; sy > 0 && e < kFrameHeight; e += sy)
            strips.push_back({false, e, std::min(sy, kFrameHeight - e), shift(sy, kFrameWidth)});
    }
    return strips;
}

void OpenCVShuffle(const cv::Mat& source, cv::Mat& image, const std::vector<cStrip>& strips, cv::Mat& buffer) {
    source.copyTo(image);
    for (const cStrip& s : strips) {
        if (s.shift == 0)
            continue;
        if (s.columns) {
            cv::Mat strip = image(cv::Rect(s.first, 0, s.size, kFrameHeight));
            strip.copyTo(buffer);
            buffer.rowRange(s.shift, kFrameHeight).copyTo(strip.rowRange(0, kFrameHeight - s.shift));
            buffer.rowRange(0, s.shift).copyTo(strip.rowRange(kFrameHeight - s.shift, kFrameHeight));
        } else {
            cv::Mat strip = image(cv::Rect(0, s.first, kFrameWidth, s.size));
            strip.copyTo(buffer);
            buffer.colRange(s.shift, kFrameWidth).copyTo(strip.colRange(0, kFrameWidth - s.shift));
            buffer.colRange(0, s.shift).copyTo(strip.colRange(kFrameWidth - s.shift, kFrameWidth));
        }
    }
}

// Args: threads (0: every core).
void BM_BlenderFilter(benchmark::State& state) {
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads > 0 ? threads : -1);

    cRGBABlock source(kFrameWidth, kFrameHeight);
    for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight; ++i)
        source.Pixels()[i] = ArgbPixel(0xFF000000u | uint32_t(i * 2654435761u) >> 8);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    nFilterStack::cFSFBlender filter(nullptr);
    cFilterRenderContext context(kFrameWidth, kFrameHeight, 25.0, 1.0, 0, 0, 0, 0, 1.0, false);
    filter.SetTime(0);

    const std::vector<cStrip> strips = PlanStrips();
    const cv::Mat cvSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat cvImage(kFrameHeight, kFrameWidth, CV_8UC4);
    cv::Mat buffer;

    filter.Render(&source, &destination, context);
    OpenCVShuffle(cvSource, cvImage, strips, buffer);
    if (std::memcmp(cvImage.data, destination.Pixels(), size_t(kFrameWidth) * kFrameHeight * 4) != 0)
        state.SkipWithError("the OpenCV shuffle differs from the filter's");

    const double ratio = TimeInTurns(
        state,
        [&] {
            filter.Render(&source, &destination, context);
            benchmark::ClobberMemory();
        },
        [&] {
            OpenCVShuffle(cvSource, cvImage, strips, buffer);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_BlenderFilter)->Arg(1)->Arg(0)->ArgName("threads")->UseManualTime()->Unit(benchmark::kMillisecond);
