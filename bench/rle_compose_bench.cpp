// Run kernels over one 64 x 64 tile coded as run-length rows: all transparent, flat opaque, noisy literal and a round
// brush edge (transparent outside, a soft ring, opaque inside). Beside each, in the same run: the span kernel of the
// same mode over the decoded tile, decoding then the span kernel, the bounds-checked row readers of document/ and,
// for the normal mode, pixman's OVER on the tile as a plain a8r8g8b8 image (half opacity: a solid mask of 128), also
// beside the normal mode's SSE2 and AVX2 walks one by one.
// Every side restores the 16 KB destination tile before each pass. Throughput is in pixels per second; the counters
// vs_* are the other side's time over the run kernel's (above 1: the run kernel is faster). The span kernel over the
// decoded tile ("vs_span_floor") is a floor, not a peer: it composes pixels that are already decoded, the part of the
// run kernel's work left once the runs are read, where the program keeps its tiles as run-length rows; decoding then
// the span kernel ("vs_decode_span") is the fair pair of the same work. pixman ("vs_pixman") stands for a program
// that keeps its tiles as plain a8r8g8b8 pixels, for which the OVER of a tile is the whole of the work.
// Like with like: at "vector:1" our kernels take their vector paths and pixman its own (SSE2 and SSSE3 here). At
// "vector:0" ours take the portable path, the one the program runs with its vector kernels turned off; pixman can drop
// its vector paths only as it loads (it reads PIXMAN_DISABLE then), so the normal mode's "vector:0" rows run in a
// process of their own with PIXMAN_DISABLE="mmx sse2 ssse3", and their pixman pair, "vs_pixman_plain", is pixman's
// portable path (its C fast paths and general path, both left on) beside ours. The row fails unless that process
// printed pixman's own word that it dropped each of the three ("pixman: Disabled sse2 implementation"); in the
// parent those rows' names gain "/iterations:1/manual_time", the time being the one their own process measured.
// Every side of a counter, ours included, is timed the same way: the best of five batches of 200 calls.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/own_process.h"
#include "bench/internal/smoke_run.h"
#include "document/layers/run_length_row.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/rle_block.h"
#include "image/rle_compose_avx2.h"

namespace {

constexpr int32_t kRleTile = 64;

enum eTile : int32_t { kClear, kFlat, kNoisy, kBrushEdge };

std::vector<cRGBAPixel> MakeTile(eTile kind) {
    std::vector<cRGBAPixel> pixels(kRleTile * kRleTile);
    uint32_t state = 12345;
    for (int32_t y = 0; y < kRleTile; ++y)
        for (int32_t x = 0; x < kRleTile; ++x) {
            cRGBAPixel& p = pixels[y * kRleTile + x];
            state = state * 214013u + 2531011u;
            const uint8_t noise = uint8_t(state >> 16);
            switch (kind) {
            case kClear:
                p = {0, 0, 0, 0};
                break;
            case kFlat:
                p = {40, 90, 200, 255};
                break;
            case kNoisy:
                p = {uint8_t(noise / 2), uint8_t(noise / 3), uint8_t(noise / 4), noise};
                break;
            case kBrushEdge: {
                const double r = std::hypot(x - 31.5, y - 31.5);
                const int32_t a = r < 20 ? 255 : r > 30 ? 0 : int32_t((30 - r) * 25.5);
                p = {uint8_t(a * 40 / 255), uint8_t(a * 90 / 255), uint8_t(a * 200 / 255), uint8_t(a)};
                break;
            }
            }
        }
    return pixels;
}

std::vector<uint8_t> Encode(const std::vector<cRGBAPixel>& pixels) {
    std::vector<uint8_t> coded;
    for (int32_t y = 0; y < kRleTile; ++y)
        EncodeRLEBlock32(pixels.data() + y * kRleTile, kRleTile, coded);
    return coded;
}

// One tile, its coding and a destination, with every way of composing it.
struct cTileBench {
    std::vector<cRGBAPixel> tile;
    std::vector<uint8_t> coded;
    std::vector<cRGBAPixel> base;
    std::vector<cRGBAPixel> frame;
    std::vector<cRGBAPixel> decoded;
    int32_t mode;
    int32_t opacity;

    cTileBench(eTile kind, int32_t mode, int32_t opacity)
        : tile(MakeTile(kind)), coded(Encode(tile)), base(kRleTile * kRleTile, cRGBAPixel{30, 60, 90, 200}),
          frame(base), decoded(kRleTile * kRleTile), mode(mode), opacity(opacity) {}

    void RunKernel(tBlendRunKernel kernel) {
        frame = base;
        const uint8_t* at = coded.data();
        for (int32_t y = 0; y < kRleTile; ++y)
            at = kernel(frame.data() + y * kRleTile, at, kRleTile, opacity);
        benchmark::DoNotOptimize(frame.data());
    }
    void SpanKernel(tBlendSpanKernel kernel) {
        frame = base;
        for (int32_t y = 0; y < kRleTile; ++y)
            kernel(tile.data() + y * kRleTile, frame.data() + y * kRleTile, kRleTile, opacity);
        benchmark::DoNotOptimize(frame.data());
    }
    void DecodeThenSpan(tBlendSpanKernel kernel) {
        frame = base;
        const uint8_t* at = coded.data();
        const uint8_t* end = coded.data() + coded.size();
        for (int32_t y = 0; y < kRleTile; ++y) {
            at = RunLengthDecodeRow(decoded.data(), at, end, kRleTile);
            kernel(decoded.data(), frame.data() + y * kRleTile, kRleTile, opacity);
        }
        benchmark::DoNotOptimize(frame.data());
    }
    void BoundedRow() {
        frame = base;
        const uint8_t* at = coded.data();
        const uint8_t* end = coded.data() + coded.size();
        for (int32_t y = 0; y < kRleTile; ++y)
            at = mode == 0 ? BlendRunLengthRow(frame.data() + y * kRleTile, at, end, kRleTile, opacity)
                           : BlendRunLengthRowMode(frame.data() + y * kRleTile, at, end, kRleTile, opacity, mode);
        benchmark::DoNotOptimize(frame.data());
    }
};

// pixman's OVER of the decoded tile (a8r8g8b8 has the same bytes in memory) onto the destination tile.
class cPixmanTile {
public:
    explicit cPixmanTile(cTileBench& bench) : mBench(bench) {
        mSource = pixman_image_create_bits(PIXMAN_a8r8g8b8, kRleTile, kRleTile,
                                           reinterpret_cast<uint32_t*>(bench.tile.data()), kRleTile * 4);
        mDestination = pixman_image_create_bits(PIXMAN_a8r8g8b8, kRleTile, kRleTile,
                                                reinterpret_cast<uint32_t*>(bench.frame.data()), kRleTile * 4);
        if (bench.opacity < 255) {
            const uint16_t level = uint16_t(bench.opacity * 257);
            const pixman_color_t grey = {level, level, level, level};
            mMask = pixman_image_create_solid_fill(&grey);
        }
    }
    ~cPixmanTile() {
        if (mMask != nullptr)
            pixman_image_unref(mMask);
        pixman_image_unref(mDestination);
        pixman_image_unref(mSource);
    }
    cPixmanTile(const cPixmanTile&) = delete;
    cPixmanTile& operator=(const cPixmanTile&) = delete;

    void Compose() {
        std::copy(mBench.base.begin(), mBench.base.end(), mBench.frame.begin());
        pixman_image_composite32(PIXMAN_OP_OVER, mSource, mMask, mDestination, 0, 0, 0, 0, 0, 0, kRleTile, kRleTile);
        benchmark::DoNotOptimize(mBench.frame.data());
    }

private:
    cTileBench& mBench;
    pixman_image_t* mSource = nullptr;
    pixman_image_t* mDestination = nullptr;
    pixman_image_t* mMask = nullptr;
};

// Seconds per call, best of a few batches.
template <typename tCall> double KernelSecondsPerCall(tCall call) {
    double best = 1e30;
    const int64_t calls = MeasuredOr(200);
    for (int64_t batch = 0; batch < MeasuredOr(5); ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < calls; ++i)
            call();
        best = std::min(best,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(calls));
    }
    return best;
}

// What the process of a row beside pixman's portable path is started with, and what pixman prints there as it drops
// each vector path.
nOwnProcess::cOwnProcessSetup PixmanPlainSetup() {
    nOwnProcess::cOwnProcessSetup setup;
    setup.environment.push_back("PIXMAN_DISABLE=mmx sse2 ssse3");
    for (const char* path : {"mmx", "sse2", "ssse3"})
        setup.confirmations.push_back(std::string("pixman: Disabled ") + path + " implementation");
    return setup;
}

// Arguments: tile kind, mode, opacity, vector switch.
void BM_RunKernelTile(benchmark::State& state) {
    const bool besidePlainPixman = state.range(1) == 0 && state.range(3) == 0;
    if (besidePlainPixman &&
        nOwnProcess::RanInOwnProcess(state,
                                     "BM_RunKernelTile/tile:" + std::to_string(state.range(0)) +
                                         "/mode:0/opacity:" + std::to_string(state.range(2)) + "/vector:0",
                                     PixmanPlainSetup()))
        return;
    cTileBench bench(eTile(state.range(0)), int32_t(state.range(1)), int32_t(state.range(2)));
    nOS::SetUseSSE(state.range(3) != 0);
    const tBlendRunKernel kernel = GetBlendingModeRunKernel(bench.mode);
    const tBlendSpanKernel span = GetBlendingModeSpanKernel(bench.mode);
    for (auto _ : state)
        bench.RunKernel(kernel);
    state.SetItemsProcessed(state.iterations() * kRleTile * kRleTile);
    // Timed for the counters as every other side is, so that no side gains from the spread between batches.
    const double ours = KernelSecondsPerCall([&] { bench.RunKernel(kernel); });
    state.counters["vs_span_floor"] = KernelSecondsPerCall([&] { bench.SpanKernel(span); }) / ours;
    state.counters["vs_decode_span"] = KernelSecondsPerCall([&] { bench.DecodeThenSpan(span); }) / ours;
    state.counters["vs_bounded_row"] = KernelSecondsPerCall([&] { bench.BoundedRow(); }) / ours;
    if (bench.mode == 0) {
        cPixmanTile pixman(bench);
        state.counters[besidePlainPixman ? "vs_pixman_plain" : "vs_pixman"] =
            KernelSecondsPerCall([&] { pixman.Compose(); }) / ours;
    }
    // A clear tile is all transparent, a flat one opaque; noise and a brush's edge mix alpha values.
    const eTile tileKind = eTile(state.range(0));
    MarkKernel(state, tileKind == kClear ? "transparent" : tileKind == kFlat ? "opaque" : "mixed");
    nOS::SetUseSSE(true);
}

// The normal mode's two vector walks, each beside pixman. Arguments: tile kind, opacity, walk (0 SSE2, 1 AVX2).
void BM_ColorWalkTile(benchmark::State& state) {
    cTileBench bench(eTile(state.range(0)), 0, int32_t(state.range(1)));
    const bool avx2 = state.range(2) != 0;
    if (avx2 && !HasRunKernelAvx2()) {
        state.SkipWithError("no AVX2");
        return;
    }
    const tBlendRunKernel kernel = avx2 ? BlendRunRowColorAVX2 : BlendRunRowColorSSE2;
    for (auto _ : state)
        bench.RunKernel(kernel);
    state.SetItemsProcessed(state.iterations() * kRleTile * kRleTile);
    const double ours = KernelSecondsPerCall([&] { bench.RunKernel(kernel); });
    cPixmanTile pixman(bench);
    state.counters["vs_pixman"] = KernelSecondsPerCall([&] { pixman.Compose(); }) / ours;
}

void BM_SpanKernelTile(benchmark::State& state) {
    cTileBench bench(eTile(state.range(0)), int32_t(state.range(1)), int32_t(state.range(2)));
    nOS::SetUseSSE(state.range(3) != 0);
    const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(bench.mode);
    for (auto _ : state)
        bench.SpanKernel(kernel);
    state.SetItemsProcessed(state.iterations() * kRleTile * kRleTile);
    nOS::SetUseSSE(true);
}

// Arguments: tile kind, opacity.
void BM_PixmanOverTile(benchmark::State& state) {
    cTileBench bench(eTile(state.range(0)), 0, int32_t(state.range(1)));
    cPixmanTile pixman(bench);
    for (auto _ : state)
        pixman.Compose();
    state.SetItemsProcessed(state.iterations() * kRleTile * kRleTile);
}

// Every tile, mode, opacity and vector switch; `plainNormal` says which of the normal mode's "vector:0" rows are
// taken: only those (1), all but those (0), or all (-1).
void AddTileArguments(benchmark::internal::Benchmark* b, int32_t plainNormal) {
    for (int64_t tile : {kClear, kFlat, kNoisy, kBrushEdge})
        for (int64_t mode : {0, 9, 12, 6})
            for (int64_t opacity : {128, 255})
                for (int64_t vector : {0, 1})
                    if (plainNormal < 0 || (mode == 0 && vector == 0) == (plainNormal == 1))
                        b->Args({tile, mode, opacity, vector});
}

void TileArguments(benchmark::internal::Benchmark* b) {
    AddTileArguments(b, -1);
}

void RunKernelArguments(benchmark::internal::Benchmark* b) {
    AddTileArguments(b, 0);
}

void PlainNormalArguments(benchmark::internal::Benchmark* b) {
    AddTileArguments(b, 1);
}

void WalkArguments(benchmark::internal::Benchmark* b) {
    for (int64_t tile : {kClear, kFlat, kNoisy, kBrushEdge})
        for (int64_t opacity : {128, 255})
            for (int64_t walk : {0, 1})
                b->Args({tile, opacity, walk});
}

void PixmanArguments(benchmark::internal::Benchmark* b) {
    for (int64_t tile : {kClear, kFlat, kNoisy, kBrushEdge})
        for (int64_t opacity : {128, 255})
            b->Args({tile, opacity});
}

} // namespace

BENCHMARK(BM_RunKernelTile)->Apply(RunKernelArguments)->ArgNames({"tile", "mode", "opacity", "vector"});
BENCHMARK(BM_RunKernelTile)
    ->Apply(PlainNormalArguments)
    ->ArgNames({"tile", "mode", "opacity", "vector"})
    ->Apply(nOwnProcess::OwnProcessRowTimedByItsLoop);
BENCHMARK(BM_ColorWalkTile)->Apply(WalkArguments)->ArgNames({"tile", "opacity", "avx2"});
BENCHMARK(BM_SpanKernelTile)->Apply(TileArguments)->ArgNames({"tile", "mode", "opacity", "vector"});
BENCHMARK(BM_PixmanOverTile)->Apply(PixmanArguments)->ArgNames({"tile", "opacity"});
