// The vector motion blur engine over a 1920 x 1080 frame beside OpenCV doing the same work with remap: a vector grid
// interpolated to every pixel, 12 samples per pixel along each pixel's vector (the engine's cap, reached by every
// vector here), each read bilinearly (the engine through the bilinear pixel source, OpenCV with INTER_LINEAR),
// averaged per byte. Both sides do the whole job inside their time: the engine interpolates each pixel's vector from
// the grid, and the peer interpolates the same grid to the frame with its cubic resize (4 x 4 taps, cheaper than the
// engine's 6 x 6), forms its twelve position maps on its own threads, then runs the twelve remap passes and the
// average. (The peer's maps used to be built before its clock started while the engine's vectors were timed; now
// both sides time the same steps.) The peer's cubic lattice puts the nodes at slightly different places than the
// engine's, which changes no cost: every vector stays between 14 and 40 pixels. Both run on every core (the engine's
// rows over the worker pool, OpenCV over its threads) and on one.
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

    // The peer's grid as two single-channel images, and the pixel centres its maps start from (OpenCV puts pixel
    // centres on integers). The centres depend on the frame's size alone.
    cv::Mat gridX(kBlurGridRows, kBlurGridColumns, CV_32F), gridY(kBlurGridRows, kBlurGridColumns, CV_32F);
    for (int32_t r = 0; r < kBlurGridRows; ++r)
        for (int32_t c = 0; c < kBlurGridColumns; ++c) {
            gridX.at<float>(r, c) = float(grid[size_t(r) * kBlurGridColumns + size_t(c)].dx);
            gridY.at<float>(r, c) = float(grid[size_t(r) * kBlurGridColumns + size_t(c)].dy);
        }
    std::vector<cv::Mat> mapsX(kBlurSamples), mapsY(kBlurSamples);
    for (int32_t i = 0; i < kBlurSamples; ++i) {
        mapsX[size_t(i)].create(kFrameHeight, kFrameWidth, CV_32F);
        mapsY[size_t(i)].create(kFrameHeight, kFrameWidth, CV_32F);
    }
    cv::Mat fieldX, fieldY;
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
            cv::resize(gridX, fieldX, cv::Size(kFrameWidth, kFrameHeight), 0.0, 0.0, cv::INTER_CUBIC);
            cv::resize(gridY, fieldY, cv::Size(kFrameWidth, kFrameHeight), 0.0, 0.0, cv::INTER_CUBIC);
            cv::parallel_for_(cv::Range(0, kFrameHeight), [&](const cv::Range& rows) {
                for (int32_t y = rows.start; y < rows.end; ++y) {
                    const float* vx = fieldX.ptr<float>(y);
                    const float* vy = fieldY.ptr<float>(y);
                    for (int32_t i = 0; i < kBlurSamples; ++i) {
                        const float t = float(i) / float(kBlurSamples - 1) - 0.5f;
                        float* mx = mapsX[size_t(i)].ptr<float>(y);
                        float* my = mapsY[size_t(i)].ptr<float>(y);
                        for (int32_t x = 0; x < kFrameWidth; ++x) {
                            mx[x] = float(x) + t * vx[x];
                            my[x] = float(y) + t * vy[x];
                        }
                    }
                }
            });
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
