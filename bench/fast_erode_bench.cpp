// The fast erosion engine over a 1920 x 1080 frame of anti-aliased shapes beside OpenCV's erode doing the same work:
// the minimum over an elliptical brush of the same radii, on the same four-channel frame, writing a new four-channel
// frame. OpenCV's brush is the binary ellipse of the same size (getStructuringElement), and it takes the minimum of
// all four bytes; the engine takes the weighted minimum of the alpha and rescales the colour to it, which is at least
// as much work per pixel. Both run on every core (the engine's rows over the worker pool, OpenCV over its threads)
// and on one.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <random>

#include "bench/bench_support.h"
#include "effects/engines/fast_erode.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// Soft-edged discs of random colours on transparency: what an erosion usually works on.
void ErodeBenchFrame(cRGBABlock& frame) {
    std::mt19937 random(126);
    for (int32_t k = 0; k < 400; ++k) {
        const double cx = random() % kFrameWidth, cy = random() % kFrameHeight, r = 10 + random() % 90;
        const uint32_t colour = random();
        const int32_t x0 = std::max(0, int32_t(cx - r - 1)), x1 = std::min(kFrameWidth - 1, int32_t(cx + r + 1));
        const int32_t y0 = std::max(0, int32_t(cy - r - 1)), y1 = std::min(kFrameHeight - 1, int32_t(cy + r + 1));
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
                if (cover <= 0.0)
                    continue;
                const uint32_t a = uint32_t(cover * 255.0);
                cRGBAPixel& p = frame.At(x, y);
                if (a > p.a)
                    p = cRGBAPixel{uint8_t((colour & 0xFF) * a / 255), uint8_t((colour >> 8 & 0xFF) * a / 255),
                                   uint8_t((colour >> 16 & 0xFF) * a / 255), uint8_t(a)};
            }
    }
}

// Args: radius, threads (0: every core).
void BM_FastErode(benchmark::State& state) {
    const double radius = double(state.range(0));
    const int32_t threads = RowThreads(int32_t(state.range(1)));
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads > 0 ? threads : -1);

    cRGBABlock source(kFrameWidth, kFrameHeight);
    ErodeBenchFrame(source);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    const int32_t side = 2 * int32_t(std::ceil(radius)) + 1;
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side));
    const cv::Mat peerSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat peerDestination(kFrameHeight, kFrameWidth, CV_8UC4);

    const double ratio = TimeInTurns(
        state,
        [&] {
            nRender8::RenderFastErode(&destination, &source, radius, radius);
            benchmark::ClobberMemory();
        },
        [&] {
            cv::erode(peerSource, peerDestination, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                      cv::Scalar::all(255));
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_FastErode)
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({6, 0})
    ->ArgNames({"radius", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
