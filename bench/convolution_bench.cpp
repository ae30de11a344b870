// The Convolution engine over a 1920 x 1080 premultiplied frame with square kernels of side 3, 5 and 7 (up to 7 x 7
// OpenCV convolves directly; from 50 coefficients on it switches to a transform whose rounding no longer agrees within
// 1), on every core, beside OpenCV's cv::filter2D doing the same convolution: the same pixels, the same coefficients
// divided by their sum (our engine normalises the scale by the kernel's sum, so OpenCV gets the normalised kernel), the
// same border rule (our "extend" is BORDER_REPLICATE), all four channels, results rounded to the nearest byte on both
// sides (our vector path rounds ties to even as cvRound does). Both accumulate in single precision. The outputs are
// checked once to agree within 1 per byte, OpenCV's colours limited to its alpha as ours are. The kernel has no zero
// coefficient, so our skipping of zero taps gives no advantage. Wall-clock time, since both spread rows over threads;
// "vs_opencv" is OpenCV's time over ours (above 1: we are faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_support.h"
#include "effects/engines/convolution.h"
#include "effects/values/convolve_matrix.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// Args: kernel side, threads (0: every core).
void BM_ConvolutionEngine(benchmark::State& state) {
    const int32_t side = int32_t(state.range(0));
    const int32_t threads = RowThreads(int32_t(state.range(1)));
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads > 0 ? threads : -1);
    nOS::SetUseSSE(true);

    cRGBABlock source(kFrameWidth, kFrameHeight);
    FillPatchedFrame(source);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    // A smooth bump with a negative ring: every coefficient non-zero, not separable.
    nValue::cConvolveMatrix kernel(side);
    cv::Mat cvKernel(side, side, CV_32F);
    double sum = 0.0;
    for (int32_t j = 0; j < side; ++j)
        for (int32_t i = 0; i < side; ++i) {
            const int32_t dx = i - side / 2, dy = j - side / 2;
            const double w = 10.0 - double(dx * dx + dy * dy) * 0.7 + double((i * 3 + j) % 4) * 0.25;
            kernel.Set(j, i, w == 0.0 ? 0.5 : w);
            sum += kernel.At(j, i);
        }
    for (int32_t j = 0; j < side; ++j)
        for (int32_t i = 0; i < side; ++i)
            cvKernel.at<float>(j, i) = float(kernel.At(j, i) / sum);

    const cv::Mat cvSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat cvDestination(kFrameHeight, kFrameWidth, CV_8UC4);
    auto ours = [&] {
        nRender8::RenderConvolution(&source, &destination, kernel, 0, nRender8::cConvolution::kExtend, 1.0, 1);
        benchmark::ClobberMemory();
    };
    auto peer = [&] {
        cv::filter2D(cvSource, cvDestination, -1, cvKernel, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
        benchmark::ClobberMemory();
    };
    ours();
    peer();
    // OpenCV's colours limited to its alpha, as ours are (a kernel with negative weights can push a colour above it).
    const uint8_t* theirs = cvDestination.data;
    const uint8_t* mine = reinterpret_cast<const uint8_t*>(destination.Pixels());
    for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight * 4; ++i) {
        const int32_t limited = i % 4 == 3 ? theirs[i] : std::min(theirs[i], theirs[i - i % 4 + 3]);
        if (std::abs(limited - int32_t(mine[i])) > 1) {
            state.SkipWithError("OpenCV's convolution differs from ours by more than 1");
            break;
        }
    }
    state.counters["vs_opencv"] = TimeInTurns(state, ours, peer);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_ConvolutionEngine)
    ->Args({3, 0})
    ->Args({5, 0})
    ->Args({7, 0})
    ->ArgNames({"side", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
