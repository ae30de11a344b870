// The Blender filter over a 1920 x 1080 frame (the source copied into the destination, then shuffled by strip
// rotations) beside OpenCV doing the same memory work: the same copy and the same rotations of the same strips by the
// same shifts, each strip through a buffer Mat and ROI copies. The shuffle is serial by design, so "all cores" only
// lets OpenCV use its threads where it will; both runs are reported. Checked once to give the same picture.
#include <opencv2/core.hpp>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_stack.h"
#include "foundation/random.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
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
    for (int32_t sx = kWidth - 1, sy = kHeight - 1; sx > 0 || sy > 0; sx /= 2, sy /= 2) {
        for (int32_t e = 0; sx > 0 && e < kWidth; e += sx)
            strips.push_back({true, e, std::min(sx, kWidth - e), shift(sx, kHeight)});
        for (int32_t e = 0; sy > 0 && e < kHeight; e += sy)
            strips.push_back({false, e, std::min(sy, kHeight - e), shift(sy, kWidth)});
    }
    return strips;
}

void OpenCVShuffle(const cv::Mat& source, cv::Mat& image, const std::vector<cStrip>& strips, cv::Mat& buffer) {
    source.copyTo(image);
    for (const cStrip& s : strips) {
        if (s.shift == 0)
            continue;
        if (s.columns) {
            cv::Mat strip = image(cv::Rect(s.first, 0, s.size, kHeight));
            strip.copyTo(buffer);
            buffer.rowRange(s.shift, kHeight).copyTo(strip.rowRange(0, kHeight - s.shift));
            buffer.rowRange(0, s.shift).copyTo(strip.rowRange(kHeight - s.shift, kHeight));
        } else {
            cv::Mat strip = image(cv::Rect(0, s.first, kWidth, s.size));
            strip.copyTo(buffer);
            buffer.colRange(s.shift, kWidth).copyTo(strip.colRange(0, kWidth - s.shift));
            buffer.colRange(0, s.shift).copyTo(strip.colRange(kWidth - s.shift, kWidth));
        }
    }
}

// Args: threads (0: every core).
void BM_BlenderFilter(benchmark::State& state) {
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads > 0 ? threads : -1);

    cRGBABlock source(kWidth, kHeight);
    for (int64_t i = 0; i < int64_t(kWidth) * kHeight; ++i)
        source.Pixels()[i] = ArgbPixel(0xFF000000u | uint32_t(i * 2654435761u) >> 8);
    cRGBABlock destination(kWidth, kHeight);
    nFilterStack::cFSFBlender filter(nullptr);
    cFilterRenderContext context(kWidth, kHeight, 25.0, 1.0, 0, 0, 0, 0, 1.0, false);
    filter.SetTime(0);

    const std::vector<cStrip> strips = PlanStrips();
    const cv::Mat cvSource(kHeight, kWidth, CV_8UC4, source.Pixels());
    cv::Mat cvImage(kHeight, kWidth, CV_8UC4);
    cv::Mat buffer;

    filter.Render(&source, &destination, context);
    OpenCVShuffle(cvSource, cvImage, strips, buffer);
    if (std::memcmp(cvImage.data, destination.Pixels(), size_t(kWidth) * kHeight * 4) != 0)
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
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    state.counters["vs_opencv"] = ratio;
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_BlenderFilter)->Arg(1)->Arg(0)->ArgName("threads")->UseManualTime()->Unit(benchmark::kMillisecond);
