// Span conversions over 1920-pixel rows (one video line), our plain and vector twins beside libyuv doing the same
// work on the same bytes: premultiply (ARGBAttenuate), un-premultiply (ARGBUnattenuate), packing to 4:2:2
// (ARGBToUYVY: the same Cb Y Cr Y order) and unpacking (UYVYToARGB). Throughput is in pixels per second
// ("items_per_second"); the counter "vs_libyuv" is libyuv's time per row divided by ours (above 1: we are faster).
// libyuv uses its own colour matrix, so the 4:2:2 pairs compare speed only, not bytes.
#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "foundation/system_info.h"
#include "image/pixel_conversion.h"

namespace {

constexpr int32_t kRow = 1920;

// A row of mixed pixels: runs of transparent, opaque and translucent colour, seeded generator.
std::vector<cRGBAPixel> MixedRow(bool premultiplied) {
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    std::vector<cRGBAPixel> row(kRow);
    for (cRGBAPixel& p : row) {
        const uint32_t kind = next() % 3;
        const uint8_t a = kind == 0 ? 0 : (kind == 1 ? 255 : uint8_t(1 + next() % 254));
        auto colour = [&] { return uint8_t(premultiplied ? next() % (a + 1u) : next() % 256); };
        p = cRGBAPixel{colour(), colour(), colour(), a};
    }
    return row;
}

// Seconds per call of the libyuv routine, best of a few batches.
template <typename tCall> double SecondsPerCall(tCall call) {
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 200; ++i) {
            call();
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 200);
    }
    return best;
}

// Runs our routine in the benchmark loop and sets the throughput and the ratio to libyuv.
template <typename tOurs, typename tTheirs> void Measure(benchmark::State& state, tOurs ours, tTheirs theirs) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(int64_t(state.iterations()) * kRow);
    state.counters["vs_libyuv"] = SecondsPerCall(theirs) / (seconds / double(state.iterations()));
}

// Argument 0: plain path, 1: vector twin.
void BM_Premultiply(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    const std::vector<cRGBAPixel> source = MixedRow(false);
    std::vector<cRGBAPixel> destination(kRow);
    auto* in = reinterpret_cast<const uint8_t*>(source.data());
    auto* out = reinterpret_cast<uint8_t*>(destination.data());
    Measure(
        state, [&] { PremultiplySpan(source.data(), destination.data(), kRow); },
        [&] { libyuv::ARGBAttenuate(in, kRow * 4, out, kRow * 4, kRow, 1); });
}

void BM_Unpremultiply(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    const std::vector<cRGBAPixel> source = MixedRow(true);
    std::vector<cRGBAPixel> destination(kRow);
    auto* in = reinterpret_cast<const uint8_t*>(source.data());
    auto* out = reinterpret_cast<uint8_t*>(destination.data());
    Measure(
        state, [&] { UnpremultiplySpan(source.data(), destination.data(), kRow); },
        [&] { libyuv::ARGBUnattenuate(in, kRow * 4, out, kRow * 4, kRow, 1); });
}

void BM_SpanToYuv422(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    std::vector<cRGBAPixel> source = MixedRow(false);
    MakeSpanOpaque(source.data(), kRow);
    std::vector<uint8_t> packed(size_t(kRow) * 2);
    auto* in = reinterpret_cast<const uint8_t*>(source.data());
    Measure(
        state, [&] { SpanToYuv422(source.data(), packed.data(), kRow); },
        [&] { libyuv::ARGBToUYVY(in, kRow * 4, packed.data(), kRow * 2, kRow, 1); });
}

void BM_Yuv422ToSpan(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    std::vector<cRGBAPixel> source = MixedRow(false);
    MakeSpanOpaque(source.data(), kRow);
    std::vector<uint8_t> packed(size_t(kRow) * 2);
    SpanToYuv422(source.data(), packed.data(), kRow);
    std::vector<cRGBAPixel> destination(kRow);
    auto* out = reinterpret_cast<uint8_t*>(destination.data());
    Measure(
        state, [&] { Yuv422ToSpan(packed.data(), nullptr, destination.data(), kRow); },
        [&] { libyuv::UYVYToARGB(packed.data(), kRow * 2, out, kRow * 4, kRow, 1); });
}

// With an alpha plane: unpack, set alpha, premultiply; libyuv: unpack, copy alpha in, attenuate.
void BM_Yuv422WithAlphaToSpan(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    const std::vector<cRGBAPixel> source = MixedRow(true);
    std::vector<uint8_t> packed(size_t(kRow) * 2), alpha(kRow);
    SpanToYuv422WithAlpha(source.data(), packed.data(), alpha.data(), kRow);
    std::vector<cRGBAPixel> destination(kRow);
    auto* out = reinterpret_cast<uint8_t*>(destination.data());
    Measure(
        state, [&] { Yuv422ToSpan(packed.data(), alpha.data(), destination.data(), kRow); },
        [&] {
            libyuv::UYVYToARGB(packed.data(), kRow * 2, out, kRow * 4, kRow, 1);
            libyuv::ARGBCopyYToAlpha(alpha.data(), kRow, out, kRow * 4, kRow, 1);
            libyuv::ARGBAttenuate(out, kRow * 4, out, kRow * 4, kRow, 1);
        });
}

BENCHMARK(BM_Premultiply)->Arg(0)->Arg(1)->ArgName("vector");
BENCHMARK(BM_Unpremultiply)->Arg(0)->Arg(1)->ArgName("vector");
BENCHMARK(BM_SpanToYuv422)->Arg(0)->Arg(1)->ArgName("vector");
BENCHMARK(BM_Yuv422ToSpan)->Arg(0)->Arg(1)->ArgName("vector");
BENCHMARK(BM_Yuv422WithAlphaToSpan)->Arg(0)->Arg(1)->ArgName("vector");

} // namespace
