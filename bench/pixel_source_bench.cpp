// Pixel sources read along rows, as the mappers use them: an output whose rows are straight lines through a
// 1920 x 1080 source turned by 20 degrees (SampleLine, so the footprint follows the sample spacing): 1024 x 768 at
// scale 1, 256 x 192 at scale 4 (each covering the same part of the source),
// beside OpenCV's cv::warpAffine over the same positions (the same turned rows, BGRA, transparent border). Kinds: the
// bilinear source and the mip-map source at scale 1 against INTER_LINEAR, the nearest-point source against
// INTER_NEAREST, and the filtered kinds (mip-map, windowed-sinc mip-map, box surface) at scale 4 against INTER_LINEAR
// (OpenCV does not filter a shrink in warpAffine, so those pairs show what the filtering costs). One thread each
// (cv::setNumThreads(1)); items are output samples. "vs_opencv" is OpenCV's total time over ours (above 1: we are
// faster). Mip-map levels are built by an untimed first pass.
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/system_info.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kSourceWidth = 1920;
constexpr int32_t kSourceHeight = 1080;
constexpr int32_t kOutputWidth = 1024;
constexpr int32_t kOutputHeight = 768;

struct cKind {
    int32_t quality;
    int32_t edge;
    double scale;
    int interpolation;
};

// 0 bilinear, 1 mip-map at scale 1, 2 nearest point, 3 mip-map shrinking, 4 windowed-sinc shrinking, 5 box surface
// shrinking. Kind 0 builds the plain bilinear class directly.
constexpr cKind kKinds[] = {
    {-1, 0, 1.0, cv::INTER_LINEAR}, {1, 1, 1.0, cv::INTER_LINEAR}, {0, 0, 1.0, cv::INTER_NEAREST},
    {1, 1, 4.0, cv::INTER_LINEAR},  {2, 0, 4.0, cv::INTER_LINEAR}, {1, 0, 4.0, cv::INTER_LINEAR},
};

// Output (i, j) reads the source at origin + i * across + j * down (pixel centres at half-integers).
struct cMapping {
    double ox, oy, ax, ay, dx, dy;
};

cMapping MakeMapping(double scale, int32_t width, int32_t height) {
    const double angle = 20.0 * 3.14159265358979 / 180.0;
    const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    return {kSourceWidth * 0.5 - (c * width - s * height) * 0.5,
            kSourceHeight * 0.5 - (s * width + c * height) * 0.5,
            c,
            s,
            -s,
            c};
}

// Arguments: kind, vector switch.
void BM_PixelSourceRows(benchmark::State& state) {
    const cKind& kind = kKinds[state.range(0)];
    nOS::SetUseSSE(state.range(1) != 0);
    const int32_t width = int32_t(kOutputWidth / kind.scale);
    const int32_t height = int32_t(kOutputHeight / kind.scale);
    cRGBABlock source(kSourceWidth, kSourceHeight);
    FillPatchedFrame(source);
    cRGBABlock destination(width, height);
    cRGBABlock peerDestination(width, height);
    std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(
        kind.quality < 0 ? new nImage8::cPixelSourceRGBABilinear(&source)
                         : nImage8::CreatePixelSource(&source, kind.quality, kind.edge));
    const cMapping m = MakeMapping(kind.scale, width, height);

    // OpenCV puts pixel centres on integers: output (i, j) reads at origin + (i + 0.5) across + (j + 0.5) down - 0.5.
    const cv::Matx23d affine(m.ax, m.dx, m.ox + 0.5 * (m.ax + m.dx) - 0.5, m.ay, m.dy,
                             m.oy + 0.5 * (m.ay + m.dy) - 0.5);
    cv::Mat cvSource(kSourceHeight, kSourceWidth, CV_8UC4, source.mPixels);
    cv::Mat cvDestination(height, width, CV_8UC4, peerDestination.mPixels);
    cv::setNumThreads(1);

    auto ours = [&] {
        for (int32_t j = 0; j < height; ++j) {
            const double x0 = m.ox + 0.5 * m.ax + (j + 0.5) * m.dx;
            const double y0 = m.oy + 0.5 * m.ay + (j + 0.5) * m.dy;
            pixels->SampleLine(destination.Row(j), x0, y0, x0 + (width - 1) * m.ax, y0 + (width - 1) * m.ay, width);
        }
        benchmark::DoNotOptimize(destination.mPixels);
    };
    auto peer = [&] {
        cv::warpAffine(cvSource, cvDestination, affine, cvDestination.size(), kind.interpolation | cv::WARP_INVERSE_MAP,
                       cv::BORDER_CONSTANT, cv::Scalar());
        benchmark::DoNotOptimize(cvDestination.data);
    };
    ours();
    peer();
    state.counters["vs_opencv"] = TimeInTurns(state, ours, peer);
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
    nOS::SetUseSSE(true);
}

} // namespace

BENCHMARK(BM_PixelSourceRows)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1}})
    ->Args({0, 0})
    ->Args({2, 0})
    ->ArgNames({"kind", "vector"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
