// Span conversions over 1920-pixel rows (one video line), our plain and vector twins beside libyuv doing the same
// work on the same bytes: premultiply (ARGBAttenuate), un-premultiply (ARGBUnattenuate), packing to 4:2:2
// (ARGBToUYVY: the same Cb Y Cr Y order) and unpacking (UYVYToARGB). Both sides run in the same loop on the same
// buffers: each iteration times a batch of 8 of our calls, then 8 of libyuv's, with the same clock. The reported time
// (per batch of 8 rows) and throughput ("items_per_second", pixels) are ours; the counter "vs_libyuv" is libyuv's total
// time divided by ours (above 1: we are faster). libyuv uses its own colour matrix and rounding, so the pairs compare
// speed only.
#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/system_info.h"
#include "image/pixel_conversion.h"

namespace {

constexpr int32_t kConversionPixels = 1920;

// A row of mixed pixels: runs of transparent, opaque and translucent colour, seeded generator.
std::vector<cRGBAPixel> MixedRow(bool premultiplied) {
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    std::vector<cRGBAPixel> row(kConversionPixels);
    for (cRGBAPixel& p : row) {
        const uint32_t kind = next() % 3;
        const uint8_t a = kind == 0 ? 0 : (kind == 1 ? 255 : uint8_t(1 + next() % 254));
        auto colour = [&] { return uint8_t(premultiplied ? next() % (a + 1u) : next() % 256); };
        p = cRGBAPixel{colour(), colour(), colour(), a};
    }
    return row;
}

// Each iteration: a batch of our calls timed, then a batch of libyuv's timed the same way; the benchmark's time is
// ours (manual time), and the ratio of the two totals is the counter.
template <typename tOurs, typename tTheirs> void Measure(benchmark::State& state, tOurs ours, tTheirs theirs) {
    constexpr int kBatch = 8;
    using tClock = std::chrono::steady_clock;
    double oursTotal = 0.0;
    double theirsTotal = 0.0;
    for (auto _ : state) {
        const auto start = tClock::now();
        for (int i = 0; i < kBatch; ++i) {
            ours();
            benchmark::ClobberMemory();
        }
        const auto middle = tClock::now();
        for (int i = 0; i < kBatch; ++i) {
            theirs();
            benchmark::ClobberMemory();
        }
        const auto end = tClock::now();
        const double oursSeconds = std::chrono::duration<double>(middle - start).count();
        oursTotal += oursSeconds;
        theirsTotal += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(oursSeconds);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch * kConversionPixels);
    state.counters["vs_libyuv"] = oursTotal > 0.0 ? theirsTotal / oursTotal : 0.0;
    MarkSpeedOnly(state);
}

// Argument 0: plain path, 1: vector twin.
void BM_Premultiply(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    const std::vector<cRGBAPixel> source = MixedRow(false);
    std::vector<cRGBAPixel> destination(kConversionPixels);
    auto* in = reinterpret_cast<const uint8_t*>(source.data());
    auto* out = reinterpret_cast<uint8_t*>(destination.data());
    Measure(
        state, [&] { PremultiplySpan(source.data(), destination.data(), kConversionPixels); },
        [&] { libyuv::ARGBAttenuate(in, kConversionPixels * 4, out, kConversionPixels * 4, kConversionPixels, 1); });
}

void BM_Unpremultiply(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    const std::vector<cRGBAPixel> source = MixedRow(true);
    std::vector<cRGBAPixel> destination(kConversionPixels);
    auto* in = reinterpret_cast<const uint8_t*>(source.data());
    auto* out = reinterpret_cast<uint8_t*>(destination.data());
    Measure(
        state, [&] { UnpremultiplySpan(source.data(), destination.data(), kConversionPixels); },
        [&] { libyuv::ARGBUnattenuate(in, kConversionPixels * 4, out, kConversionPixels * 4, kConversionPixels, 1); });
}

void BM_SpanToYuv422(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    std::vector<cRGBAPixel> source = MixedRow(false);
    MakeSpanOpaque(source.data(), kConversionPixels);
    std::vector<uint8_t> packed(size_t(kConversionPixels) * 2);
    auto* in = reinterpret_cast<const uint8_t*>(source.data());
    Measure(
        state, [&] { SpanToYuv422(source.data(), packed.data(), kConversionPixels); },
        [&] {
            libyuv::ARGBToUYVY(in, kConversionPixels * 4, packed.data(), kConversionPixels * 2, kConversionPixels, 1);
        });
}

void BM_Yuv422ToSpan(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    std::vector<cRGBAPixel> source = MixedRow(false);
    MakeSpanOpaque(source.data(), kConversionPixels);
    std::vector<uint8_t> packed(size_t(kConversionPixels) * 2);
    SpanToYuv422(source.data(), packed.data(), kConversionPixels);
    std::vector<cRGBAPixel> destination(kConversionPixels);
    auto* out = reinterpret_cast<uint8_t*>(destination.data());
    Measure(
        state, [&] { Yuv422ToSpan(packed.data(), nullptr, destination.data(), kConversionPixels); },
        [&] {
            libyuv::UYVYToARGB(packed.data(), kConversionPixels * 2, out, kConversionPixels * 4, kConversionPixels, 1);
        });
}

// With an alpha plane: unpack, set alpha, premultiply; libyuv: unpack, copy alpha in, attenuate.
void BM_Yuv422WithAlphaToSpan(benchmark::State& state) {
    nOS::SetUseSSE(state.range(0) != 0);
    const std::vector<cRGBAPixel> source = MixedRow(true);
    std::vector<uint8_t> packed(size_t(kConversionPixels) * 2), alpha(kConversionPixels);
    SpanToYuv422WithAlpha(source.data(), packed.data(), alpha.data(), kConversionPixels);
    std::vector<cRGBAPixel> destination(kConversionPixels);
    auto* out = reinterpret_cast<uint8_t*>(destination.data());
    Measure(
        state, [&] { Yuv422ToSpan(packed.data(), alpha.data(), destination.data(), kConversionPixels); },
        [&] {
            libyuv::UYVYToARGB(packed.data(), kConversionPixels * 2, out, kConversionPixels * 4, kConversionPixels, 1);
            libyuv::ARGBCopyYToAlpha(alpha.data(), kConversionPixels, out, kConversionPixels * 4, kConversionPixels, 1);
            libyuv::ARGBAttenuate(out, kConversionPixels * 4, out, kConversionPixels * 4, kConversionPixels, 1);
        });
}

BENCHMARK(BM_Premultiply)->Arg(0)->Arg(1)->ArgName("vector")->UseManualTime();
BENCHMARK(BM_Unpremultiply)->Arg(0)->Arg(1)->ArgName("vector")->UseManualTime();
BENCHMARK(BM_SpanToYuv422)->Arg(0)->Arg(1)->ArgName("vector")->UseManualTime();
BENCHMARK(BM_Yuv422ToSpan)->Arg(0)->Arg(1)->ArgName("vector")->UseManualTime();
BENCHMARK(BM_Yuv422WithAlphaToSpan)->Arg(0)->Arg(1)->ArgName("vector")->UseManualTime();

} // namespace
