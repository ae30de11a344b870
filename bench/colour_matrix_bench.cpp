// The colour matrix and posterize over a 1920 x 1080 frame beside OpenCV doing the same work. The colour matrix
// (premultiplied form, four output channels from the four inputs and a constant) beside OpenCV's transform with the
// same 4 x 5 matrix, its rows and columns put in memory order (blue, green, red, alpha); the frame is opaque and the
// matrix keeps the alpha, so the premultiplied limits do not bind and the two differ only by OpenCV rounding where
// the engine truncates (checked once: within one unit). Posterize is a staircase per channel, which no matrix can
// express; its peer is OpenCV's LUT with the staircase as the table on the same opaque frame (the same bytes,
// checked once). Both sides use every core where they thread.
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>
#include <random>

#include "bench/bench_support.h"
#include "effects/engines/posterize.h"
#include "foundation/system_info.h"
#include "image/pixel_matrix.h"
#include "image/rgba_block.h"

namespace {

void ColourMatrixBenchFrame(cRGBABlock& image) {
    std::mt19937 random(133);
    for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight; ++i) {
        const uint32_t v = random();
        image.Pixels()[i] = cRGBAPixel{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
    }
}

int32_t ColourMatrixBenchWorst(const cRGBABlock& ours, const cv::Mat& peer) {
    int32_t worst = 0;
    const uint8_t* a = reinterpret_cast<const uint8_t*>(ours.Pixels());
    for (size_t i = 0; i < size_t(kFrameWidth) * kFrameHeight * 4; ++i)
        worst = std::max(worst, std::abs(int32_t(a[i]) - int32_t(peer.data[i])));
    return worst;
}

void BM_ColourMatrixEngine(benchmark::State& state) {
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
    // A sepia tone with a little lift, alpha kept: rows red, green, blue, alpha over red, green, blue, alpha, 1.
    const float matrix[20] = {0.393f, 0.769f, 0.189f, 0, 4.5f, 0.349f, 0.686f, 0.168f, 0, 2.5f,
                              0.272f, 0.534f, 0.131f, 0, 1.5f, 0,      0,      0,      1, 0};
    cv::Mat peerMatrix(4, 5, CV_32F);
    const int32_t fromMemory[4] = {2, 1, 0, 3}; // memory channel b, g, r, a -> matrix row / column
    for (int32_t out = 0; out < 4; ++out) {
        for (int32_t in = 0; in < 4; ++in)
            peerMatrix.at<float>(out, in) = matrix[fromMemory[out] * 5 + fromMemory[in]];
        peerMatrix.at<float>(out, 4) = matrix[fromMemory[out] * 5 + 4];
    }
    cRGBABlock source(kFrameWidth, kFrameHeight);
    ColourMatrixBenchFrame(source);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    cv::Mat peerSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat peer(kFrameHeight, kFrameWidth, CV_8UC4);

    auto ours = [&] { ApplyPixelMatrix(source, destination, matrix, 1); };
    auto theirs = [&] { cv::transform(peerSource, peer, peerMatrix); };
    ours();
    theirs();
    if (ColourMatrixBenchWorst(destination, peer) > 1)
        state.SkipWithError("OpenCV's transform differs from the colour matrix");
    const double ratio = TimeInTurns(
        state,
        [&] {
            ours();
            benchmark::ClobberMemory();
        },
        [&] {
            theirs();
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
}

// Args: levels.
void BM_PosterizeEngine(benchmark::State& state) {
    const int32_t levels = int32_t(state.range(0));
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
    uint8_t staircase[256];
    nRender8::BuildPosterizeTable(levels, staircase);
    cv::Mat table(1, 256, CV_8UC4);
    for (int32_t i = 0; i < 256; ++i)
        table.at<cv::Vec4b>(0, i) = cv::Vec4b(staircase[i], staircase[i], staircase[i], uint8_t(i));
    cRGBABlock source(kFrameWidth, kFrameHeight);
    ColourMatrixBenchFrame(source);
    cRGBABlock destination(kFrameWidth, kFrameHeight);
    cv::Mat peerSource(kFrameHeight, kFrameWidth, CV_8UC4, source.Pixels());
    cv::Mat peer(kFrameHeight, kFrameWidth, CV_8UC4);

    auto ours = [&] { nRender8::Posterize(&source, &destination, 0, levels); };
    auto theirs = [&] { cv::LUT(peerSource, table, peer); };
    ours();
    theirs();
    if (ColourMatrixBenchWorst(destination, peer) != 0)
        state.SkipWithError("OpenCV's LUT differs from posterize");
    const double ratio = TimeInTurns(
        state,
        [&] {
            ours();
            benchmark::ClobberMemory();
        },
        [&] {
            theirs();
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
}

} // namespace

BENCHMARK(BM_ColourMatrixEngine)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosterizeEngine)->Arg(2)->Arg(5)->ArgName("levels")->UseManualTime()->Unit(benchmark::kMillisecond);
