// Run kernels over one 64 x 64 tile coded as run-length rows, against expanding nothing: the tile kinds are all
// transparent, flat opaque, noisy literal and a round brush edge (transparent outside, a soft ring, opaque inside).
// Beside each, the span kernel of the same mode over the decoded tile. Throughput is in pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/rle_block.h"

namespace {

constexpr int32_t kTile = 64;

enum eTile : int32_t { kClear, kFlat, kNoisy, kBrushEdge };

std::vector<cRGBAPixel> MakeTile(eTile kind) {
    std::vector<cRGBAPixel> pixels(kTile * kTile);
    uint32_t state = 12345;
    for (int32_t y = 0; y < kTile; ++y)
        for (int32_t x = 0; x < kTile; ++x) {
            cRGBAPixel& p = pixels[y * kTile + x];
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
    for (int32_t y = 0; y < kTile; ++y)
        EncodeRLEBlock32(pixels.data() + y * kTile, kTile, coded);
    return coded;
}

// Arguments: tile kind, mode, opacity, vector switch.
void BM_RunKernelTile(benchmark::State& state) {
    const auto tile = MakeTile(eTile(state.range(0)));
    const auto coded = Encode(tile);
    nOS::SetUseSSE(state.range(3) != 0);
    const tBlendRunKernel kernel = GetBlendingModeRunKernel(int32_t(state.range(1)));
    const int32_t opacity = int32_t(state.range(2));
    const std::vector<cRGBAPixel> base(kTile * kTile, cRGBAPixel{30, 60, 90, 200});
    std::vector<cRGBAPixel> frame = base;
    for (auto _ : state) {
        frame = base;
        const uint8_t* at = coded.data();
        for (int32_t y = 0; y < kTile; ++y)
            at = kernel(frame.data() + y * kTile, at, kTile, opacity);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * kTile * kTile);
}

void BM_SpanKernelTile(benchmark::State& state) {
    const auto tile = MakeTile(eTile(state.range(0)));
    nOS::SetUseSSE(state.range(3) != 0);
    const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(int32_t(state.range(1)));
    const int32_t opacity = int32_t(state.range(2));
    const std::vector<cRGBAPixel> base(kTile * kTile, cRGBAPixel{30, 60, 90, 200});
    std::vector<cRGBAPixel> frame = base;
    for (auto _ : state) {
        frame = base;
        for (int32_t y = 0; y < kTile; ++y)
            kernel(tile.data() + y * kTile, frame.data() + y * kTile, kTile, opacity);
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * kTile * kTile);
}

void TileArguments(benchmark::internal::Benchmark* b) {
    for (int64_t tile : {kClear, kFlat, kNoisy, kBrushEdge})
        for (int64_t mode : {0, 9, 12, 6})
            for (int64_t opacity : {128, 255})
                for (int64_t vector : {0, 1})
                    b->Args({tile, mode, opacity, vector});
}

} // namespace

BENCHMARK(BM_RunKernelTile)->Apply(TileArguments)->ArgNames({"tile", "mode", "opacity", "vector"});
BENCHMARK(BM_SpanKernelTile)->Apply(TileArguments)->ArgNames({"tile", "mode", "opacity", "vector"});
