// The fill engine beside OpenCV, timed alternately in one loop (TimeInTurns); the counter "vs_opencv" is OpenCV's
// time over ours (above 1: we are faster).
//
// - Region fill: a 1920 x 1080 line-art image of 10,000 cells (125 x 80, one-pixel lines); every cell is flooded once
//   from a seed inside it, ours with the scanline seed fill on the similarity mask, OpenCV with cv::floodFill
//   (4-connected, fixed range, mask only) on the 8-bit image. Speed only: a cell holds about 190 pixels, so the row
//   times mostly cv::floodFill's set-up for each call (it checks and borders its mask every time) against our
//   reused state, not the flooding.
// - A drawing's regions: a 1920 x 1080 line drawing (30 circles and 12 strokes, three pixels wide, crossing each
//   other), whose regions range from slivers to the open ground around them; one flood per region, from a seed found
//   before timing, on both sides the same way (ours MaskSeedFill with its state made for each flood, OpenCV
//   cv::floodFill as above into one mask), and, as a second row, the largest region alone (about 215,000 pixels). Both
//   sides flood the same pixels (same_as_opencv), one call per region, so the pair is fair.
// - The line network: one flood of the 290,000 line pixels, which reach every corner of the image.
// - Distances: the exact squared distance transform of the same image (to the nearest line pixel) beside
//   cv::distanceTransform with DIST_L2 and the precise mask (exact distances, as floats); and gap closing by a disc of
//   radius 2 and 5 (our disc spread, written back into the mask) beside the distance transform plus a threshold. The
//   fill tool runs the disc spread; the whole transform is called by nothing else in the program, and shares the
//   column sweeps with the spread.
// - The click: a whole flood through the fill tool's Dab slot (similarity mask, gap 3, region, growth, anti-aliasing,
//   compositing) and its hover preview on a 1920 x 1080 clip, timed alone (the preview must stay under 16 ms).
// - The fill tool's own path beside OpenCV (BM_FillToolClick): a click in the largest region of the line drawing above,
//   black on white on the clip's only layer, through the fill tool's Dab slot with its defaults but no
//   anti-aliasing (range 25 on all four channels, no gap, no growth): the similarity mask of the whole picture, the
//   flood, and the composite of the paint colour through the region into the layer. Beside it, in turns, OpenCV doing
//   the same on the same pixels: cv::inRange of the picture within 25 of the seed's colour on all four channels,
//   cv::floodFill of that mask from the seed (4-connected, mask only), and the paint colour set through the region
//   (cv::Mat::setTo with the mask). Both make the same three passes; ours also keeps the fill's box and state for the
//   tool, so the pair is fair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

// A line drawing: 1 on 30 circles and 12 straight strokes, three pixels wide, 0 elsewhere.
std::vector<uint8_t> LineDrawing() {
    std::vector<uint8_t> art(size_t(kFrameWidth) * kFrameHeight, 0);
    uint32_t state = 12345;
    auto next = [&state](int32_t below) {
        state = state * 1664525u + 1013904223u;
        return int32_t((state >> 8) % uint32_t(below));
    };
    auto dot = [&art](int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < kFrameWidth && y + dy >= 0 && y + dy < kFrameHeight)
                    art[size_t(y + dy) * kFrameWidth + size_t(x + dx)] = 1;
    };
    for (int32_t circle = 0; circle < 30; ++circle) {
        const double cx = next(kFrameWidth), cy = next(kFrameHeight), r = 20 + next(kFrameHeight / 4);
        const int32_t steps = int32_t(r * 8);
        for (int32_t i = 0; i < steps; ++i) {
            const double angle = 6.283185307 * i / steps;
            dot(int32_t(cx + r * std::cos(angle)), int32_t(cy + r * std::sin(angle)));
        }
    }
    for (int32_t stroke = 0; stroke < 12; ++stroke) {
        const double x0 = next(kFrameWidth), y0 = next(kFrameHeight), x1 = next(kFrameWidth), y1 = next(kFrameHeight);
        const int32_t steps = int32_t(std::hypot(x1 - x0, y1 - y0)) * 2 + 1;
        for (int32_t i = 0; i <= steps; ++i) {
            dot(int32_t(x0 + (x1 - x0) * i / steps), int32_t(y0 + (y1 - y0) * i / steps));
        }
    }
    return art;
}

// One seed in each region of the drawing's open pixels (found by flooding them in turn), the largest region's first.
std::vector<std::pair<int32_t, int32_t>> RegionSeeds(const cMask16Block& similarity) {
    cMask16Block seen(kFrameWidth, kFrameHeight, 1);
    seen.Fill(0);
    std::vector<std::pair<int32_t, int32_t>> seeds;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            if (similarity.Row(y)[x] == 0 || seen.Row(y)[x] != 0 || seeds.size() >= 65535) {
                continue;
            }
            // Each region marked with its own number, to count its pixels afterwards.
            cMaskSeedFillState fill;
            fill.fillValue = uint16_t(seeds.size() + 1);
            MaskSeedFill(&similarity, &seen, x, y, false, &fill);
            seeds.push_back({x, y});
        }
    }
    std::vector<int64_t> pixels(seeds.size() + 1, 0);
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            ++pixels[seen.Row(y)[x]];
        }
    }
    if (!seeds.empty()) {
        const size_t largest = size_t(std::max_element(pixels.begin() + 1, pixels.end()) - pixels.begin() - 1);
        std::swap(seeds[0], seeds[largest]);
    }
    return seeds;
}

// Args: 0 every region of the line drawing, 1 its largest region alone.
void BM_FloodDrawing(benchmark::State& state) {
    const bool ground = state.range(0) != 0;
    const std::vector<uint8_t> art = LineDrawing();
    cMask16Block similarity(kFrameWidth, kFrameHeight, 1), coverage(kFrameWidth, kFrameHeight, 1);
    ToMask(art, similarity, 0, 65535);
    const cv::Mat image = ToMat(art, 0, 255);
    cv::Mat peerMask(kFrameHeight + 2, kFrameWidth + 2, CV_8UC1);
    std::vector<std::pair<int32_t, int32_t>> seeds = RegionSeeds(similarity);
    const size_t regions = seeds.size();
    if (ground) {
        seeds.resize(1);
    }
    const double ratio = TimeInTurns(
        state,
        [&] {
            coverage.Fill(0);
            for (const auto& [x, y] : seeds) {
                cMaskSeedFillState fill;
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
    bool same = true;
    int64_t flooded = 0;
    for (int32_t y = 0; y < kFrameHeight; ++y) {
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            flooded += coverage.Row(y)[x] != 0 ? 1 : 0;
            same = same && (coverage.Row(y)[x] != 0) == (peerMask.at<uint8_t>(y + 1, x + 1) != 0);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
    state.counters["regions"] = double(regions);
    state.counters["pixels"] = double(flooded);
    state.counters["same_as_opencv"] = same ? 1 : 0;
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
    if (!network) {
        MarkSpeedOnly(state);
    }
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

// The clip, made once, with the line art (the cells, or the drawing) in black on white on its only layer.
struct cFillBench {
    explicit cFillBench(const std::vector<uint8_t>& art) {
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
    static cFillBench bench(LineArt());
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

// The fill tool's click in the drawing's largest region beside OpenCV's three passes (see the header).
void BM_FillToolClick(benchmark::State& state) {
    static cFillBench bench(LineDrawing());
    if (!bench.ready) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    cMask16Block similarity(kFrameWidth, kFrameHeight, 1);
    ToMask(LineDrawing(), similarity, 0, 65535);
    const auto [seedX, seedY] = RegionSeeds(similarity).front();
    bench.tool.Gap = 0;
    bench.tool.Aliasing = 0;
    cMultiProject* before = nBenchStroke::MakeCurrentAsMade(bench.layers.clip, bench.original);
    nBenchStroke::cBenchNeighbours neighbours;
    nToolNeighbours::InstallHooks(&neighbours);
    cPaintContext& context = nBenchStroke::BindMainContext(&bench.tool);
    cPenEvent at{};
    at.x = seedX + 0.5;
    at.y = seedY + 0.5;
    std::vector<cRGBAPixel> peerPixels = bench.original;
    cv::Mat picture(kFrameHeight, kFrameWidth, CV_8UC4, peerPixels.data());
    cv::Mat similar, region(kFrameHeight + 2, kFrameWidth + 2, CV_8UC1);
    const cv::Rect inner(1, 1, kFrameWidth, kFrameHeight);
    constexpr int32_t kRange = 25;
    const double ratio = TimeInTurns(
        state,
        [&] {
            FloodFillAt(&context, at, 2);
            benchmark::ClobberMemory();
        },
        [&] {
            const cv::Vec4b seed = picture.at<cv::Vec4b>(seedY, seedX);
            cv::Scalar low, high;
            for (int32_t c = 0; c < 4; ++c) {
                low[c] = std::max(0, seed[c] - kRange);
                high[c] = std::min(255, seed[c] + kRange);
            }
            cv::inRange(picture, low, high, similar);
            region.setTo(0);
            cv::floodFill(similar, region, cv::Point(seedX, seedY), cv::Scalar(255), nullptr, cv::Scalar(0),
                          cv::Scalar(0), 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
            picture.setTo(cv::Scalar(40, 120, 200, 255), region(inner));
            benchmark::ClobberMemory();
        });
    ClearPendingCoverage(&context);
    context = cPaintContext{};
    nToolNeighbours::InstallHooks(nullptr);
    nBenchStroke::MakeCurrentAgain(before, bench.layers.clip);
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrameWidth * kFrameHeight);
    state.counters["vs_opencv"] = ratio;
}

} // namespace

BENCHMARK(BM_FloodDrawing)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillToolClick)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodRegions)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquaredDistance)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GapClosing)->Arg(2)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillClick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
