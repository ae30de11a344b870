// Gaussian blur of a 1920 x 1080 colour image at radius 1.5, 15 and 50, on 1 and 4 threads: our blur (the path the
// program takes: vector twin, border mode 1, both passes) beside OpenCV's cv::GaussianBlur (BORDER_REPLICATE) and
// libvips' vips_gaussblur (which extends the edges the same way) evaluated into a memory image, each on the same
// pixels, timed alternately in one loop with the same clock. Wall-clock time, since the work spreads over threads; the
// reported time is ours, and the counters "vs_opencv" and "vs_vips" are the peer's total time over ours (above 1: we
// are faster).
//
// Radius to sigma: our weight at distance d is 256 exp(-ln 128 d^2 / r^2), which is the Gaussian exp(-d^2 / 2 s^2)
// with s = r / sqrt(2 ln 128) (about r / 3.115), cut off at the distance r where it has fallen to 1/128. So OpenCV gets
// that sigma with a kernel of 2 floor(r) + 1 taps, and libvips that sigma with min_ampl 1/128 (its kernel ends where
// the weight falls below that fraction of the centre, which is again the distance r). OpenCV and libvips work in
// fixed point on 8-bit images with weights of their own; ours are the integer weights above, summed exactly and
// scaled in single precision. The results agree within a few units, so the pairs compare speed only.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/system_info.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"

namespace {

// Premultiplied pixels from a seeded generator: smooth gradients with noise, some of them transparent.
std::vector<cRGBAPixel> MakeImage() {
    uint32_t state = 4711;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    std::vector<cRGBAPixel> pixels(size_t(kFrameWidth) * kFrameHeight);
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const uint8_t a = (x / 64 + y / 64) % 5 == 0 ? 0 : uint8_t(128 + (x + y) % 128);
            auto colour = [&](int32_t base) { return uint8_t(a == 0 ? 0 : (base + next() % 32) % (a + 1)); };
            pixels[size_t(y) * kFrameWidth + x] = {colour(x / 8), colour(y / 5), colour((x + y) / 12), a};
        }
    }
    return pixels;
}

void InitVipsUncached() {
    static const bool ready = [] {
        VIPS_INIT("bench");
        // Without this, a repeated blur of the same input would come from the operation cache.
        vips_cache_set_max(0);
        return true;
    }();
    (void)ready;
}

// Args: radius x 10, threads.
void BM_GaussBlur(benchmark::State& state) {
    const double radius = double(state.range(0)) / 10.0;
    const int32_t threads = RowThreads(int32_t(state.range(1)));
    const double sigma = radius / std::sqrt(2.0 * std::log(128.0));
    const int32_t kernel = 2 * int32_t(std::floor(radius)) + 1;
    InitVipsUncached();
    nOS::SetUseSSE(true);
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads);
    vips_concurrency_set(threads);

    const std::vector<cRGBAPixel> source = MakeImage();
    cRGBABlock image(kFrameWidth, kFrameHeight);
    std::memcpy(image.mPixels, source.data(), source.size() * 4);
    std::vector<cRGBAPixel> input = source;
    const cv::Mat cvSource(kFrameHeight, kFrameWidth, CV_8UC4, input.data());
    cv::Mat cvResult;
    const size_t bytes = source.size() * 4;

    using tClock = std::chrono::steady_clock;
    double ours = 0.0, opencv = 0.0, vips = 0.0;
    for (auto _ : state) {
        const auto start = tClock::now();
        nImage8::cFastGauss2 blur(&image, radius, radius, nImage8::cFastGauss2::kBorderExtend, false);
        benchmark::ClobberMemory();
        const auto afterOurs = tClock::now();
        cv::GaussianBlur(cvSource, cvResult, cv::Size(kernel, kernel), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
        const auto afterOpenCV = tClock::now();
        VipsImage* in =
            vips_image_new_from_memory(input.data(), bytes, kFrameWidth, kFrameHeight, 4, VIPS_FORMAT_UCHAR);
        VipsImage* out = nullptr;
        if (in && vips_gaussblur(in, &out, sigma, "min_ampl", 1.0 / 128.0, nullptr) == 0) {
            // Evaluated into a memory image of its own (the buffer goes with the image).
            VipsImage* result = vips_image_new_memory();
            if (vips_image_write(out, result) != 0) {
                state.SkipWithError("vips_image_write failed");
            }
            benchmark::DoNotOptimize(VIPS_IMAGE_ADDR(result, 0, 0));
            g_object_unref(result);
            g_object_unref(out);
        } else {
            state.SkipWithError("vips_gaussblur failed");
        }
        if (in) {
            g_object_unref(in);
        }
        const auto end = tClock::now();
        const double oursSeconds = std::chrono::duration<double>(afterOurs - start).count();
        ours += oursSeconds;
        opencv += std::chrono::duration<double>(afterOpenCV - afterOurs).count();
        vips += std::chrono::duration<double>(end - afterOpenCV).count();
        state.SetIterationTime(oursSeconds);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ours > 0.0 ? opencv / ours : 0.0;
    state.counters["vs_vips"] = ours > 0.0 ? vips / ours : 0.0;
    MarkSpeedOnly(state);
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_GaussBlur)
    ->ArgsProduct({{15, 150, 500}, {1, 4}})
    ->ArgNames({"radius_x10", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
