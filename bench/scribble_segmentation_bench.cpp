// The scribble segmentation's max-flow beside OpenCV's graph cut (cv::detail::GCGraph, the Boykov-Kolmogorov solver
// behind cv::grabCut), timed alternately in one loop (TimeInTurns); the counter "vs_opencv" is OpenCV's time over ours
// (above 1: we are faster).
//
// The drawing: 1920 x 1080, transparent paper with 160 closed outlines (ellipses of 3-pixel lines, each with a gap of
// 2 pixels at a random place) and 60 straight strokes across them, from a fixed random sequence; one scribble stroke
// of one of four colours inside each outline, the image border labelled background, as the scribbles layer hands the
// segmentation its drawing.
//
// - One cut, the same graph: every pixel a node, the edges to the right and lower neighbours weighted by the pixel's
//   cutting cost (1 on a line, 2W + 2H + 1 on paper), the background pixels tied to the source and the scribbled ones
//   to the sink with capacity 3200: the graph of the first label's cut of the sequential segmentation. Each side builds
//   the graph from the same weight and label grids and runs to the maximum flow; both must find the same flow. This
//   is the fair pair: one problem, one exact answer, two solvers of the same algorithm family (two search trees with
//   adoption), ours on the 8 x 8 blocked grid, OpenCV's on a general adjacency list.
// - The whole colouring: SegmentByScribbles (coarse pass, band and region nodes, one cut per label) beside OpenCV
//   cutting the same labels one after another on the full-resolution grid. Ours solves a smaller graph by design, so
//   this row compares speed only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgproc/detail/gcgraph.hpp>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "image/rgba_block.h"
#include "tools/inkweave/hybrid_graph.h"
#include "tools/inkweave/inkweave_basic.h"
#include "tools/inkweave/scribble_segmentation.h"

namespace {

// The full HD frame (the sanitized smoke run's frame is a quarter of each side).
constexpr int32_t kDrawingWidth = kFrameWidth;
constexpr int32_t kDrawingHeight = kFrameHeight;
constexpr int32_t kOutlines = int32_t(MeasuredOr(160, 10));
constexpr int32_t kStrokes = int32_t(MeasuredOr(60, 4));
constexpr int32_t kTerminal = 3200;
constexpr uint32_t kScribbleColours[4] = {0xffe02020u, 0xff20c040u, 0xff2040e0u, 0xffe0c020u};

struct cRandom {
    uint64_t state = 0x9e3779b97f4a7c15ull;
    int32_t Next(int32_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return int32_t((state >> 33) % uint64_t(below));
    }
};

struct cSegmentationInput {
    cRGBABlock lines{kDrawingWidth, kDrawingHeight};
    cRGBABlock scribbles{kDrawingWidth, kDrawingHeight};
    // Per pixel: the cutting cost and the label (0 background on the border, k >= 1 scribbled, -1 unknown).
    std::vector<int32_t> weights;
    std::vector<int32_t> labels;
    int32_t labelCount = 5;
};

void Ink(cRGBABlock& image, int32_t x, int32_t y, int32_t radius, cRGBAPixel pixel) {
    for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < kDrawingWidth && y + dy < kDrawingHeight)
                image.At(x + dx, y + dy) = pixel;
}

void BuildInput(cSegmentationInput& in) {
    {
        in.lines.Clear();
        in.scribbles.Clear();
        cRandom random;
        const cRGBAPixel ink{0, 0, 0, 255};
        const cRGBAPixel paper{0, 0, 0, 0};
        for (int32_t i = 0; i < kOutlines; ++i) {
            const int32_t cx = 60 + random.Next(kDrawingWidth - 120);
            const int32_t cy = 60 + random.Next(kDrawingHeight - 120);
            const int32_t rx = 25 + random.Next(60);
            const int32_t ry = 25 + random.Next(60);
            const double gapAt = random.Next(628) / 100.0;
            for (int32_t s = 0; s < 2000; ++s) {
                const double t = s * 6.2831853 / 2000;
                Ink(in.lines, cx + int32_t(rx * std::cos(t)), cy + int32_t(ry * std::sin(t)), 1, ink);
            }
            // A gap of 2 pixels across the line.
            const int32_t gx = cx + int32_t(rx * std::cos(gapAt));
            const int32_t gy = cy + int32_t(ry * std::sin(gapAt));
            for (int32_t dy = -3; dy <= 3; ++dy)
                for (int32_t dx = -3; dx <= 3; ++dx) {
                    const bool across = std::abs(std::cos(gapAt)) > 0.7 ? (dy == 0 || dy == 1) : (dx == 0 || dx == 1);
                    if (across && gx + dx >= 0 && gy + dy >= 0 && gx + dx < kDrawingWidth && gy + dy < kDrawingHeight)
                        in.lines.At(gx + dx, gy + dy) = paper;
                }
            const cRGBAPixel colour = ArgbPixel(kScribbleColours[random.Next(4)]);
            for (int32_t dx = -rx / 3; dx <= rx / 3; ++dx)
                Ink(in.scribbles, cx + dx, cy, 1, colour);
        }
        for (int32_t i = 0; i < kStrokes; ++i) {
            const int32_t x0 = random.Next(kDrawingWidth);
            const int32_t y0 = random.Next(kDrawingHeight);
            const int32_t x1 = random.Next(kDrawingWidth);
            const int32_t y1 = random.Next(kDrawingHeight);
            for (int32_t s = 0; s <= 3000; ++s)
                Ink(in.lines, x0 + (x1 - x0) * s / 3000, y0 + (y1 - y0) * s / 3000, 1, ink);
        }
        // The scribbles keep only what lies on paper, as a user would scribble between the lines.
        const int32_t count = kDrawingWidth * kDrawingHeight;
        in.weights.resize(size_t(count));
        in.labels.resize(size_t(count));
        const float perimeter = float(2 * kDrawingWidth + 2 * kDrawingHeight);
        int32_t table[256];
        for (int32_t v = 0; v < 256; ++v)
            table[v] = int32_t(std::pow(float(v) * (1.0f / 255.0f), 6.0f) * perimeter + 1.0f);
        for (int32_t y = 0; y < kDrawingHeight; ++y)
            for (int32_t x = 0; x < kDrawingWidth; ++x) {
                const int32_t k = x + y * kDrawingWidth;
                in.weights[size_t(k)] = table[uint8_t(~in.lines.At(x, y).a)];
                uint32_t value = 0;
                const cRGBAPixel s = in.scribbles.At(x, y);
                if (in.lines.At(x, y).a != 0)
                    in.scribbles.At(x, y) = paper;
                else
                    value = uint32_t(s.b) | uint32_t(s.g) << 8 | uint32_t(s.r) << 16 | uint32_t(s.a) << 24;
                int32_t label = -1;
                for (int32_t c = 0; c < 4; ++c)
                    if (value == kScribbleColours[c])
                        label = c + 1;
                if (label < 0 && (x == 0 || y == 0 || x == kDrawingWidth - 1 || y == kDrawingHeight - 1))
                    label = 0;
                in.labels[size_t(k)] = label;
            }
    }
}

const cSegmentationInput& Input() {
    static cSegmentationInput input;
    static const bool built = (BuildInput(input), true);
    (void)built;
    return input;
}

// Ours: the cut of `label` against the later labels on the cells still active.
int64_t OursCut(const cSegmentationInput& in, int32_t label, std::vector<uint8_t>& active) {
    nInkweave::cHybridGraph graph(kDrawingWidth, kDrawingHeight, 0);
    for (int32_t y = 0; y < kDrawingHeight; ++y)
        for (int32_t x = 0; x < kDrawingWidth; ++x) {
            const int32_t k = x + y * kDrawingWidth;
            if (active[size_t(k)] == 0)
                continue;
            const int32_t d = graph.GridNode(x, y);
            const int32_t l = in.labels[size_t(k)];
            if (l == label)
                graph.SetTerminal(d, nInkweave::cHybridGraph::kSourceTree, kTerminal);
            else if (l > label)
                graph.SetTerminal(d, nInkweave::cHybridGraph::kSinkTree, kTerminal);
            const int32_t w = in.weights[size_t(k)];
            if (x + 1 < kDrawingWidth && active[size_t(k + 1)] != 0) {
                graph.SetCapacity(d, nInkweave::cHybridGraph::kRight, w);
                graph.SetCapacity(graph.Neighbour(d, nInkweave::cHybridGraph::kRight), nInkweave::cHybridGraph::kLeft,
                                  w);
            }
            if (y + 1 < kDrawingHeight && active[size_t(k + kDrawingWidth)] != 0) {
                graph.SetCapacity(d, nInkweave::cHybridGraph::kDown, w);
                graph.SetCapacity(graph.Neighbour(d, nInkweave::cHybridGraph::kDown), nInkweave::cHybridGraph::kUp, w);
            }
        }
    graph.MaxFlow();
    for (int32_t y = 0; y < kDrawingHeight; ++y)
        for (int32_t x = 0; x < kDrawingWidth; ++x)
            if (graph.Tree(graph.GridNode(x, y)) != nInkweave::cHybridGraph::kSinkTree)
                active[size_t(x + y * kDrawingWidth)] = 0;
    return graph.Flow();
}

// OpenCV: the same graph on its adjacency list; source side = label, sink side = later labels.
int64_t PeerCut(const cSegmentationInput& in, int32_t label, std::vector<uint8_t>& active) {
    const int32_t count = kDrawingWidth * kDrawingHeight;
    cv::detail::GCGraph<int32_t> graph(unsigned(count), unsigned(2 * count));
    for (int32_t k = 0; k < count; ++k)
        graph.addVtx();
    for (int32_t y = 0; y < kDrawingHeight; ++y)
        for (int32_t x = 0; x < kDrawingWidth; ++x) {
            const int32_t k = x + y * kDrawingWidth;
            if (active[size_t(k)] == 0)
                continue;
            const int32_t l = in.labels[size_t(k)];
            if (l == label)
                graph.addTermWeights(k, kTerminal, 0);
            else if (l > label)
                graph.addTermWeights(k, 0, kTerminal);
            const int32_t w = in.weights[size_t(k)];
            if (x + 1 < kDrawingWidth && active[size_t(k + 1)] != 0)
                graph.addEdges(k, k + 1, w, w);
            if (y + 1 < kDrawingHeight && active[size_t(k + kDrawingWidth)] != 0)
                graph.addEdges(k, k + kDrawingWidth, w, w);
        }
    const int64_t flow = graph.maxFlow();
    for (int32_t k = 0; k < count; ++k)
        if (active[size_t(k)] != 0 && graph.inSourceSegment(k))
            active[size_t(k)] = 0;
    return flow;
}

void BM_ScribbleMaxFlowOneCut(benchmark::State& state) {
    const cSegmentationInput& in = Input();
    const size_t count = size_t(kDrawingWidth) * kDrawingHeight;
    std::vector<uint8_t> oursActive(count);
    std::vector<uint8_t> peerActive(count);
    int64_t oursFlow = 0;
    int64_t peerFlow = 0;
    const double ratio = TimeInTurns(
        state,
        [&] {
            std::fill(oursActive.begin(), oursActive.end(), 1);
            oursFlow = OursCut(in, 0, oursActive);
            benchmark::DoNotOptimize(oursFlow);
        },
        [&] {
            std::fill(peerActive.begin(), peerActive.end(), 1);
            peerFlow = PeerCut(in, 0, peerActive);
            benchmark::DoNotOptimize(peerFlow);
        });
    if (oursFlow != peerFlow) {
        state.SkipWithError("the two solvers found different flows");
        return;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
    state.counters["flow"] = double(oursFlow);
    state.counters["vs_opencv"] = ratio;
}
BENCHMARK(BM_ScribbleMaxFlowOneCut)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ScribbleColouringWhole(benchmark::State& state) {
    const cSegmentationInput& in = Input();
    const size_t count = size_t(kDrawingWidth) * kDrawingHeight;
    cRGBABlock result(kDrawingWidth, kDrawingHeight);
    std::vector<uint32_t> colours;
    std::vector<uint8_t> peerActive(count);
    const double ratio = TimeInTurns(
        state,
        [&] {
            nInkweave::SegmentByScribbles(colours, result, in.lines, in.scribbles, 0xff00ffffu);
            benchmark::ClobberMemory();
        },
        [&] {
            std::fill(peerActive.begin(), peerActive.end(), 1);
            for (int32_t label = 0; label + 1 < in.labelCount; ++label)
                PeerCut(in, label, peerActive);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
    MarkSpeedOnly(state, "opencv");
    state.counters["vs_opencv"] = ratio;
}
BENCHMARK(BM_ScribbleColouringWhole)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
