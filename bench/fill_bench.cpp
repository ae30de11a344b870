// The fill engine beside OpenCV, timed alternately in one loop (TimeInTurns); the counter "vs_opencv" is OpenCV's
// time over ours (above 1: we are faster).
//
// - Region fill: a 1920 x 1080 line-art image of 10,000 cells (125 x 80, one-pixel lines); every cell is flooded once
//   from a seed inside it, ours with the scanline seed fill on the similarity mask, OpenCV with cv::floodFill
//   (4-connected, fixed range, mask only) on the 8-bit image.
// - The line network: one flood of the 290,000 line pixels, which reach every corner of the image.
// - Distances: the exact squared distance transform of the same image (to the nearest line pixel) beside
//   cv::distanceTransform with DIST_L2 and the precise mask (exact distances, as floats); and gap closing by a disc of
//   radius 2 and 5 (our disc spread, written back into the mask) beside the distance transform plus a threshold. The
//   fill tool runs the disc spread; the whole transform is called by nothing else in the program, and shares the
//   column sweeps with the spread.
// - The click: a whole flood through the fill tool's Dab slot (similarity mask, gap 3, region, growth, anti-aliasing,
//   compositing) and its hover preview on a 1920 x 1080 clip, timed alone (the preview must stay under 16 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/bench_stroke.h"
#include "image/mask_block.h"
#include "image/mask_distance.h"
#include "image/mask_fill.h"
#include "tools/fill/fill_engine.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr int32_t kColumns = 125;
constexpr int32_t kRows = 80;

int32_t LineX(int32_t i) {
    return i * kFrameWidth / kColumns;
}
int32_t LineY(int32_t j) {
    return j * kFrameHeight / kRows;
}

// 1 on the lines of the cell grid, 0 inside the cells.
std::vector<uint8_t> LineArt() {
    std::vector<uint8_t> art(size_t(kFrameWidth) * kFrameHeight, 0);
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t i = 0; i < kColumns; ++i) {
            art[size_t(y) * kFrameWidth + LineX(i)] = 1;
        }
    }
    for (int32_t j = 0; j < kRows; ++j) {
        std::memset(&art[size_t(LineY(j)) * kFrameWidth], 1, kFrameWidth);
    }
    return art;
}

void ToMask(const std::vector<uint8_t>& art, cMask16Block& mask, uint16_t line, uint16_t cell) {
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            mask.Row(y)[x] = art[size_t(y) * kFrameWidth + x] ? line : cell;
        }
    }
}

cv::Mat ToMat(const std::vector<uint8_t>& art, uint8_t line, uint8_t cell) {
    cv::Mat mat(kFrameHeight, kFrameWidth, CV_8UC1);
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            mat.at<uint8_t>(y, x) = art[size_t(y) * kFrameWidth + x] ? line : cell;
        }
    }
    return mat;
}

// Args: 0 every cell, 1 the line network.
void BM_FloodRegions(benchmark::State& state) {
    const bool network = state.range(0) != 0;
    const std::vector<uint8_t> art = LineArt();
    cMask16Block similarity(kFrameWidth, kFrameHeight, 1), coverage(kFrameWidth, kFrameHeight, 1);
    ToMask(art, similarity, 0, 65535);
    const cv::Mat image = ToMat(art, 0, 255);
    cv::Mat peerMask(kFrameHeight + 2, kFrameWidth + 2, CV_8UC1);
    std::vector<std::pair<int32_t, int32_t>> seeds;
    if (network) {
        seeds.push_back({0, 0});
    } else {
        for (int32_t j = 0; j < kRows; ++j)
            for (int32_t i = 0; i < kColumns; ++i)
                seeds.push_back({LineX(i) + 1, LineY(j) + 1});
    }
    const double ratio = TimeInTurns(
        state,
        [&] {
            coverage.Fill(0);
            cMaskSeedFillState fill;
            fill.stack.mPageSize = 4096;
            for (const auto& [x, y] : seeds) {
                MaskSeedFill(&similarity, &coverage, x, y, false, &fill);
            }
            benchmark::ClobberMemory();
        },
        [&] {
            peerMask.setTo(0);
            for (const auto& [x, y] : seeds) {
                cv::floodFill(image, peerMask, cv::Point(x, y), cv::Scalar(255), nullptr, cv::Scalar(0),
                              cv::Scalar(0), 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
            }
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
}

void BM_SquaredDistance(benchmark::State& state) {
    const std::vector<uint8_t> art = LineArt();
    cMask16Block mask(kFrameWidth, kFrameHeight, 1);
    ToMask(art, mask, 0, 65535);
    const cv::Mat image = ToMat(art, 0, 255);
    std::vector<uint32_t> ours(size_t(kFrameWidth) * kFrameHeight);
    cv::Mat theirs;
    const double ratio = TimeInTurns(
        state,
        [&] {
            MaskSquaredDistance(mask, 0, ours.data());
            benchmark::ClobberMemory();
        },
        [&] {
            cv::distanceTransform(image, theirs, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
}

// Args: radius.
void BM_GapClosing(benchmark::State& state) {
    const int32_t radius = int32_t(state.range(0));
    const std::vector<uint8_t> art = LineArt();
    cMask16Block input(kFrameWidth, kFrameHeight, 1), ours(kFrameWidth, kFrameHeight, 1);
    ToMask(art, input, 0, 65535);
    const cv::Mat image = ToMat(art, 0, 255);
    cv::Mat distance, closed;
    const double ratio = TimeInTurns(
        state,
        [&] {
            cMask16Block::CopyRectTo(&input, 0, 0, &ours, 0, 0, kFrameWidth, kFrameHeight);
            MaskDiscSpread(&ours, 0, 0, radius, 0, 0, kFrameWidth, kFrameHeight);
            benchmark::ClobberMemory();
        },
        [&] {
            cv::distanceTransform(image, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
            cv::threshold(distance, closed, radius, 255, cv::THRESH_BINARY);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
}

// The clip, made once, with the line art in black on white on its only layer.
struct cFillBench {
    cFillBench() {
        const std::vector<uint8_t> art = LineArt();
        ready = MakeBenchClip(
            layers, kFrameWidth, kFrameHeight, cWString(u"fill"), 1, kOpaqueWhite,
            [&](cRGBABlock& image, int32_t) {
                for (int32_t y = 0; y < kFrameHeight; ++y)
                    for (int32_t x = 0; x < kFrameWidth; ++x)
                        image.Row(y)[x] = art[size_t(y) * kFrameWidth + x] ? cRGBAPixel{0, 0, 0, 255}
                                                                           : cRGBAPixel{255, 255, 255, 255};
            },
            [&](const cRGBABlock& image, int32_t) {
                original.assign(image.Row(0), image.Row(0) + size_t(kFrameWidth) * kFrameHeight);
            });
        InitToolBase(&tool);
        SetFillToolDefaults(&tool);
        InstallFillEngineSlots(&tool);
        tool.kind = GetToolKind(kToolKindFloodFill);
        tool.Gap = 3;
    }
    cBenchClipLayers layers;
    std::vector<cRGBAPixel> original;
    cFillTool tool{};
    bool ready = false;
};

// Args: 0 the flood, 1 the preview.
void BM_FillClick(benchmark::State& state) {
    static cFillBench bench;
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const bool preview = state.range(0) != 0;
    cMultiProject* before = nBenchStroke::MakeCurrentAsMade(bench.layers.clip, bench.original);
    nBenchStroke::cBenchNeighbours neighbours;
    nToolNeighbours::InstallHooks(&neighbours);
    cPaintContext& context = nBenchStroke::BindMainContext(&bench.tool);
    cPenEvent at{};
    at.x = 960.5;
    at.y = 540.5;
    for (auto _ : state) {
        if (preview) {
            FillPreviewAt(&context, at);
        } else {
            FloodFillAt(&context, at, 2);
        }
        benchmark::ClobberMemory();
    }
    ClearPendingCoverage(&context);
    context = cPaintContext{};
    nToolNeighbours::InstallHooks(nullptr);
    nBenchStroke::MakeCurrentAgain(before, bench.layers.clip);
}

} // namespace

BENCHMARK(BM_FloodRegions)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquaredDistance)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GapClosing)->Arg(2)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillClick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
