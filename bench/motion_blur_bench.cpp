// The vector motion blur engine over a 1920 x 1080 frame beside OpenCV doing the same work with remap: the same
// vector grid, the same 12 samples per pixel along each pixel's vector (the engine's cap, reached by every vector
// here), each read bilinearly (the engine through the bilinear pixel source, OpenCV with INTER_LINEAR), averaged per
// byte. The peer gets its twelve position maps built before the clock starts, so it is timed on the twelve remap
// passes and the average alone, while the engine also interpolates every pixel's vector from the grid inside its
// time: the pairing favours the peer. Both run on every core (the engine's rows over the worker pool, OpenCV over its
// threads).
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "effects/engines/motion_blur.h"
#include "foundation/system_info.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kBlurGridColumns = 9;
constexpr int32_t kBlurGridRows = 6;
constexpr int32_t kBlurSamples = 12;

// Args: threads (0: every core).
void BM_VectorMotionBlur(benchmark::State& state) {
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads > 0 ? threads : -1);

    std::mt19937 random(128);
    cRGBABlock source(kFrameWidth, kFrameHeight);
    for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight; ++i) {
        const uint32_t v = random();
        source.Pixels()[i] = cRGBAPixel{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
    }
    // Vectors of 14 to 40 pixels in every direction: every pixel takes 12 samples.
    std::vector<nRender8::cGridVector> grid(size_t(kBlurGridColumns) * kBlurGridRows);
    for (nRender8::cGridVector& v : grid) {
        const double angle = double(random() % 3600) * 3.14159265358979 / 1800.0;
        const double length = 24.0 + double(random() % 160) / 10.0;
        v = {std::cos(angle) * length, std::sin(angle) * length};
    }
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    nImage8::cPixelSourceRGBABilinear bilinear(&source);

    // The peer's maps: each pixel's vector as the engine interpolates it, then the twelve sample positions along it
    // (OpenCV puts pixel centres on integers).
    cRGBABlock scratch(8, 8);
    nImage8::cPixelSourceRGBABilinear scratchSource(&scratch);
    const nRender8::cMotionBlur vectors(grid.data(), kBlurGridColumns, kBlurGridRows, &scratchSource, &destination, 0,
                                        1);
    std::vector<cv::Mat> mapsX(kBlurSamples), mapsY(kBlurSamples);
    for (int32_t i = 0; i < kBlurSamples; ++i) {
        mapsX[size_t(i)].create(kFrameHeight, kFrameWidth, CV_32F);
        mapsY[size_t(i)].create(kFrameHeight, kFrameWidth, CV_32F);
    }
    const double spacingX = double(kFrameWidth) / (kBlurGridColumns - 1);
    const double spacingY = double(kFrameHeight) / (kBlurGridRows - 1);
    for (int32_t y = 0; y < kFrameHeight; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const nRender8::cGridVector v = vectors.InterpolateVector((x + 0.5) / spacingX, (y + 0.5) / spacingY);
            for (int32_t i = 0; i < kBlurSamples; ++i) {
                const double t = double(i) / (kBlurSamples - 1) - 0.5;
                mapsX[size_t(i)].at<float>(y, x) = float(x + t * v.dx);
                mapsY[size_t(i)].at<float>(y, x) = float(y + t * v.dy);
            }
        }
    const cv::Mat peerSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat pass, sum, peerDestination;

    const double ratio = TimeInTurns(
        state,
        [&] {
            nRender8::RenderVectorMotionBlur(grid.data(), kBlurGridColumns, kBlurGridRows, &bilinear, &destination, 0,
                                             1);
            benchmark::ClobberMemory();
        },
        [&] {
            sum = cv::Mat::zeros(kFrameHeight, kFrameWidth, CV_16UC4);
            for (int32_t i = 0; i < kBlurSamples; ++i) {
                cv::remap(peerSource, pass, mapsX[size_t(i)], mapsY[size_t(i)], cv::INTER_LINEAR,
                          cv::BORDER_REFLECT_101);
                cv::add(sum, pass, sum, cv::noArray(), CV_16UC4);
            }
            sum.convertTo(peerDestination, CV_8UC4, 1.0 / kBlurSamples);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_VectorMotionBlur)->Arg(0)->Arg(1)->ArgName("threads")->UseManualTime()->Unit(benchmark::kMillisecond);
