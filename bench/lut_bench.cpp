// The LUT engine over a 1920 x 1080 frame beside OpenCV's LUT doing the same work: four 256-entry tables (one per
// channel, here random permutations so that the frame stays as varied as it starts) looked up for every byte of the
// same frame, in place on both sides. OpenCV's four-channel table applies channel c's table to byte c of each pixel,
// which is what the engine does with its blue, green, red and alpha tables; the two are checked once to give the same
// bytes. On one thread both sides run serially; on "all cores" the engine spreads the frame's rows over the
// program's worker pool and OpenCV's LUT its own threads, each with as many processors as the process may use.
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

#include "bench/bench_support.h"
#include "effects/engines/lut.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"

namespace {

// Args: threads (0: every core).
void BM_LutEngine(benchmark::State& state) {
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    nOS::SetProcessorOverride(threads);
    cv::setNumThreads(threads > 0 ? threads : -1);

    std::mt19937 random(84);
    int32_t tables[4][256];
    cv::Mat table(1, 256, CV_8UC4);
    for (int32_t c = 0; c < 4; ++c) {
        std::iota(tables[c], tables[c] + 256, 0);
        std::shuffle(tables[c], tables[c] + 256, random);
        for (int32_t i = 0; i < 256; ++i)
            table.at<cv::Vec4b>(0, i)[c] = uint8_t(tables[c][i]);
    }
    cRGBABlock image(kFrameWidth, kFrameHeight);
    for (int64_t i = 0; i < int64_t(kFrameWidth) * kFrameHeight; ++i)
        image.Pixels()[i] = ArgbPixel(uint32_t(random()));
    cv::Mat peer(kFrameHeight, kFrameWidth, CV_8UC4);
    std::memcpy(peer.data, image.Pixels(), size_t(kFrameWidth) * kFrameHeight * 4);

    auto ours = [&] { nRender8::ApplyLUT(&image, tables[2], tables[1], tables[0], tables[3]); };
    auto theirs = [&] { cv::LUT(peer, table, peer); };
    ours();
    theirs();
    if (std::memcmp(peer.data, image.Pixels(), size_t(kFrameWidth) * kFrameHeight * 4) != 0)
        state.SkipWithError("OpenCV's LUT differs from the engine's");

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
    nOS::SetProcessorOverride(0);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_LutEngine)->Arg(1)->Arg(0)->ArgName("threads")->UseManualTime()->Unit(benchmark::kMillisecond);
