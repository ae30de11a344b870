// Pixel sources read along rows, as the mappers use them: an output whose rows are straight lines through a
// 1920 x 1080 source turned by 20 degrees (SampleLine, so the footprint follows the sample spacing): 1024 x 768 at
// scale 1, 256 x 192 at scale 4 (each covering the same part of the source), beside OpenCV over the same positions.
// One thread each (cv::setNumThreads(1)); items are output samples; each counter is OpenCV's total time over ours
// (above 1: we are faster). Kinds and peers:
// 0 bilinear, 1 tiled mip-map at scale 1 (a step of one pixel reads level 0 only), 2 nearest point: cv::warpAffine
//   INTER_LINEAR / INTER_NEAREST over the same turned rows, BGRA, transparent border ("vs_opencv").
// "vector:1" rows run our vector kernels beside OpenCV's. "vector:0" rows run our portable path, the one the program
// takes with its vector kernels turned off, but OpenCV keeps its SIMD there: cv::setUseOptimized(false) turns off only
// the paths it picks at run time, not the SSE2/SSE3 baseline its universal intrinsics are built for, and no OpenCV
// build without them is at hand. No peer does the portable read, so those pairs compare speed only.
// At scale 4 the step along a row is (3.76, 1.37) source pixels and each filtered kind reads as follows.
// 3 mip-map, tiled: footprint (3.76 + 1.37) / 2 = 2.56, so a blend of levels 1 (960 x 540) and 2 (480 x 270) with
//   weight log2(2.56 / 2) = 0.36 on level 2: two bilinear reads with wrapped neighbours and a byte blend per sample.
//   Peer ("vs_opencv_pyramid"): the same two levels made by cv::resize INTER_AREA by halves (the 2 x 2 mean) in the
//   untimed first pass, as ours makes its levels on the first read; timed, cv::warpAffine INTER_LINEAR BORDER_WRAP on
//   each level at the same positions and cv::addWeighted of the two with the same weight. Left different: OpenCV
//   rounds positions to 1/32 pixel and its blend rounds where ours truncates, and our levels are made by our own
//   shrinking blit (ScaleTo), not by cv::resize.
// 4 windowed-sinc mip-map: footprint sqrt(3.76 x 1.37) = 2.27, so level 1 (960 x 540, made with our widest Lanczos
//   kernel) read through the Lanczos kernel of radius 4 stretched by 1.125: 10 x 10 taps, plus the bilinear read
//   whose alpha the result keeps. Peer ("vs_opencv_lanczos"): level 1 made by cv::resize INTER_LANCZOS4 (not widened
//   for the shrink, as ours is) in the untimed first pass; timed, cv::warpAffine INTER_LANCZOS4 (radius 4, 8 x 8
//   taps, the nearest OpenCV filter of this support) on it at the same positions, transparent border. Left
//   different: 64 taps against our 100 plus a bilinear read; OpenCV's kernel is not widened with the footprint and
//   its positions are rounded to 1/32 pixel. The two kernels give different pictures, so this pair compares speed
//   only.
// 5 box surface: each sample the average of the 3.76 x 1.37 box centred on it, borders weighted by their exact
//   coverage, pixels outside counting as transparent. Ours sums the pixels under each box (no table). OpenCV has no
//   box read at a free position; its closest path is a summed-area table ("vs_opencv_integral"): cv::integral
//   (64-bit float sums, made in the untimed first pass, which favours the peer), and timed, the table read at the
//   four corners of every box by cv::warpAffine INTER_LINEAR BORDER_REPLICATE (the bilinear read of the table at a
//   corner is the exact-coverage sum up to that corner, and the replicated border is what lies outside), the
//   corners combined and divided by the box's area into bytes. Left different: corners rounded to 1/32 pixel. The
//   table (66 MB of doubles) pushes the source out of the caches between turns, so our turns run on a colder cache
//   here than beside a plain warp: this pair understates us rather than the peer.
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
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

// How the peer reads: one cv::warpAffine, a two-level pyramid blend, Lanczos on a level, or a summed-area table.
enum class ePeer { kWarp, kPyramid, kLanczosLevel, kIntegral };

struct cKind {
    int32_t quality;
    int32_t edge;
    double scale;
    int interpolation;
    ePeer peer;
};

// 0 bilinear, 1 mip-map at scale 1, 2 nearest point, 3 mip-map shrinking (tiled), 4 windowed-sinc shrinking, 5 box
// surface shrinking. Kind 0 builds the plain bilinear class directly.
constexpr cKind kKinds[] = {
    {-1, 0, 1.0, cv::INTER_LINEAR, ePeer::kWarp},          {1, 1, 1.0, cv::INTER_LINEAR, ePeer::kWarp},
    {0, 0, 1.0, cv::INTER_NEAREST, ePeer::kWarp},          {1, 1, 4.0, cv::INTER_LINEAR, ePeer::kPyramid},
    {2, 0, 4.0, cv::INTER_LANCZOS4, ePeer::kLanczosLevel}, {1, 0, 4.0, cv::INTER_LINEAR, ePeer::kIntegral},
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

// OpenCV's inverse map for output (i, j) reading at s * (origin + (i + 0.5) across + (j + 0.5) down) + shift on an
// image s times the source's size: OpenCV puts pixel centres on integers, so shift -0.5 reads at the same place as
// ours does on that image; a summed-area table is indexed by pixel edges, so it takes shift 0.
cv::Matx23d PeerAffine(const cMapping& m, double sx, double sy, double shiftx, double shifty) {
    return {sx * m.ax, sx * m.dx, sx * (m.ox + 0.5 * (m.ax + m.dx)) + shiftx,
            sy * m.ay, sy * m.dy, sy * (m.oy + 0.5 * (m.ay + m.dy)) + shifty};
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

    cv::Mat cvSource(kSourceHeight, kSourceWidth, CV_8UC4, source.mPixels);
    cv::Mat cvDestination(height, width, CV_8UC4, peerDestination.mPixels);
    cv::setNumThreads(1);
    // What each peer builds in the untimed first pass, and its intermediate results.
    cv::Mat level1, level2, first, second;
    cv::Mat table, corners[4], sum;
    std::function<void()> peer;
    switch (kind.peer) {
    case ePeer::kWarp:
        peer = [&] {
            cv::warpAffine(cvSource, cvDestination, PeerAffine(m, 1.0, 1.0, -0.5, -0.5), cvDestination.size(),
                           kind.interpolation | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar());
        };
        break;
    case ePeer::kPyramid: {
        // The same level choice as ours: the footprint's mean side picks levels k and k + 1 and the weight.
        const double f = (std::fabs(m.ax) + std::fabs(m.ay)) * 0.5;
        const int32_t k = int32_t(std::floor(std::log2(f)));
        const double t = std::log2(f / std::ldexp(1.0, k));
        peer = [&, k, t] {
            if (level1.empty()) {
                cv::Mat upper = cvSource;
                for (int32_t j = 1; j <= k + 1; ++j) {
                    cv::Mat half;
                    cv::resize(upper, half, cv::Size(upper.cols / 2, upper.rows / 2), 0, 0, cv::INTER_AREA);
                    (j == k ? level1 : level2) = half;
                    upper = half;
                }
            }
            const double s1 = 1.0 / double(1 << k), s2 = 0.5 * s1;
            cv::warpAffine(level1, first, PeerAffine(m, s1, s1, -0.5, -0.5), cvDestination.size(),
                           cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_WRAP);
            cv::warpAffine(level2, second, PeerAffine(m, s2, s2, -0.5, -0.5), cvDestination.size(),
                           cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_WRAP);
            cv::addWeighted(first, 1.0 - t, second, t, 0.0, cvDestination);
        };
        break;
    }
    case ePeer::kLanczosLevel: {
        // Ours reads level k for a footprint of sqrt(dx dy) between 2^k and 2^(k + 1).
        const int32_t k = int32_t(std::floor(std::log2(std::sqrt(std::fabs(m.ax) * std::fabs(m.ay)))));
        peer = [&, k] {
            if (level1.empty())
                cv::resize(cvSource, level1, cv::Size(kSourceWidth >> k, kSourceHeight >> k), 0, 0, cv::INTER_LANCZOS4);
            const double s1 = 1.0 / double(1 << k);
            cv::warpAffine(level1, cvDestination, PeerAffine(m, s1, s1, -0.5, -0.5), cvDestination.size(),
                           cv::INTER_LANCZOS4 | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar());
        };
        break;
    }
    case ePeer::kIntegral: {
        // The box of each sample is |step| wide and high, as SampleLine hands the step to the box read.
        const double halfWidth = std::fabs(m.ax) * 0.5, halfHeight = std::fabs(m.ay) * 0.5;
        const double area = std::fabs(m.ax) * std::fabs(m.ay);
        peer = [&, halfWidth, halfHeight, area] {
            if (table.empty())
                cv::integral(cvSource, table, CV_64F);
            for (int32_t c = 0; c < 4; ++c)
                cv::warpAffine(table, corners[c],
                               PeerAffine(m, 1.0, 1.0, (c & 1) != 0 ? halfWidth : -halfWidth,
                                          (c & 2) != 0 ? halfHeight : -halfHeight),
                               cvDestination.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
            sum = corners[3] - corners[2] - corners[1] + corners[0];
            sum.convertTo(cvDestination, CV_8UC4, 1.0 / area);
        };
        break;
    }
    }

    auto ours = [&] {
        for (int32_t j = 0; j < height; ++j) {
            const double x0 = m.ox + 0.5 * m.ax + (j + 0.5) * m.dx;
            const double y0 = m.oy + 0.5 * m.ay + (j + 0.5) * m.dy;
            pixels->SampleLine(destination.Row(j), x0, y0, x0 + (width - 1) * m.ax, y0 + (width - 1) * m.ay, width);
        }
        benchmark::DoNotOptimize(destination.mPixels);
    };
    auto peerRead = [&] {
        peer();
        benchmark::DoNotOptimize(cvDestination.data);
    };
    ours();
    peerRead();
    static constexpr const char* kCounters[] = {"vs_opencv", "vs_opencv_pyramid", "vs_opencv_lanczos",
                                                "vs_opencv_integral"};
    state.counters[kCounters[int32_t(kind.peer)]] = TimeInTurns(state, ours, peerRead);
    // The windowed-sinc pair reads through kernels of other sizes on the two sides (see above).
    if (kind.peer == ePeer::kLanczosLevel)
        MarkSpeedOnly(state, "opencv_lanczos");
    // Our portable path beside OpenCV's baseline SIMD (see above).
    if (state.range(1) == 0)
        MarkSpeedOnly(state, "opencv");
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
