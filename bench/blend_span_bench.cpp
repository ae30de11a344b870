// Paint-mode span kernels over 1920-pixel rows: every mode, plain and vector paths, full and half opacity, over
// opaque, fully transparent and mixed sources ("Blend/..."). The pairs ("Pair/<mode>_vs_<OP>/...") run our kernel (the
// path the program takes: vector) and pixman compositing the same rows (a8r8g8b8, premultiplied, the same bytes in
// memory) with its operator closest to the mode, alternately in one loop on the same source row: OVER ~ Color,
// ADD ~ Add, MULTIPLY ~ Multiply, SCREEN ~ Screen, DARKEN ~ Darken, LIGHTEN ~ Lighten, DIFFERENCE ~ Difference; half
// opacity is a solid mask of 128. Both sides restore their destination row before every composite (a 7.5 KB copy,
// inside the timing on both sides), so the destination never drifts towards a fast case. Throughput is in pixels per
// second ("items_per_second"); a pair's time is ours, and its counter "vs_pixman" is pixman's time over ours (above
// 1: we are faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"

namespace {

constexpr int32_t kSpanPixels = 1920;

enum eSource : int32_t { kOpaque, kTransparent, kMixed };
constexpr const char* kSourceNames[] = {"opaque", "transparent", "mixed"};

// Valid premultiplied pixels from a seeded generator: opaque, all zero, or runs of transparent, opaque and
// translucent colour.
std::vector<cRGBAPixel> MakeRow(eSource kind, uint32_t seed) {
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    std::vector<cRGBAPixel> row(kSpanPixels);
    for (cRGBAPixel& p : row) {
        uint8_t a = 0;
        if (kind == kOpaque) {
            a = 255;
        } else if (kind == kMixed) {
            const uint32_t pick = next() % 3;
            a = pick == 0 ? 0 : (pick == 1 ? 255 : uint8_t(1 + next() % 254));
        }
        auto colour = [&] { return uint8_t(next() % (a + 1u)); };
        p = cRGBAPixel{colour(), colour(), colour(), a};
    }
    return row;
}

const std::vector<cRGBAPixel>& Destination() {
    static const std::vector<cRGBAPixel> row = MakeRow(kMixed, 777);
    return row;
}

void BlendBench(benchmark::State& state, int32_t mode, bool vector, int32_t opacity, eSource kind) {
    nOS::SetUseSSE(vector);
    const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(mode);
    const std::vector<cRGBAPixel> source = MakeRow(kind, 12345);
    const std::vector<cRGBAPixel>& pristine = Destination();
    std::vector<cRGBAPixel> destination(pristine);
    for (auto _ : state) {
        std::memcpy(destination.data(), pristine.data(), sizeof(cRGBAPixel) * kSpanPixels);
        kernel(source.data(), destination.data(), kSpanPixels, opacity);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpanPixels);
    nOS::SetUseSSE(true);
}

// Our kernel and pixman's composite in the same loop: batches of each in turn, the order swapped every iteration.
void PairBench(benchmark::State& state, int32_t mode, pixman_op_t op, int32_t opacity, eSource kind) {
    constexpr int32_t kBatch = 8;
    nOS::SetUseSSE(true);
    const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(mode);
    std::vector<cRGBAPixel> source = MakeRow(kind, 12345);
    const std::vector<cRGBAPixel>& pristine = Destination();
    std::vector<cRGBAPixel> ours(pristine), theirs(pristine);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpanPixels, 1,
                                                   reinterpret_cast<uint32_t*>(source.data()), kSpanPixels * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpanPixels, 1,
                                                   reinterpret_cast<uint32_t*>(theirs.data()), kSpanPixels * 4);
    pixman_image_t* mask = nullptr;
    if (opacity < 256) {
        const pixman_color_t grey = {0x8080, 0x8080, 0x8080, 0x8080};
        mask = pixman_image_create_solid_fill(&grey);
    }
    using tClock = std::chrono::steady_clock;
    auto runOurs = [&] {
        const auto start = tClock::now();
        for (int32_t i = 0; i < kBatch; ++i) {
            std::memcpy(ours.data(), pristine.data(), sizeof(cRGBAPixel) * kSpanPixels);
            kernel(source.data(), ours.data(), kSpanPixels, opacity);
            benchmark::DoNotOptimize(ours.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(tClock::now() - start).count();
    };
    auto runTheirs = [&] {
        const auto start = tClock::now();
        for (int32_t i = 0; i < kBatch; ++i) {
            std::memcpy(theirs.data(), pristine.data(), sizeof(cRGBAPixel) * kSpanPixels);
            pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, kSpanPixels, 1);
            benchmark::DoNotOptimize(theirs.data());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double>(tClock::now() - start).count();
    };
    double oursSeconds = 0.0, theirSeconds = 0.0;
    bool oursFirst = true;
    for (auto _ : state) {
        double mine = 0.0;
        if (oursFirst) {
            mine = runOurs();
            theirSeconds += runTheirs();
        } else {
            theirSeconds += runTheirs();
            mine = runOurs();
        }
        oursFirst = !oursFirst;
        oursSeconds += mine;
        state.SetIterationTime(mine / kBatch);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSpanPixels);
    state.counters["vs_pixman"] = oursSeconds > 0.0 ? theirSeconds / oursSeconds : 0.0;
    MarkKernel(state, kSourceNames[kind]);
    if (mask != nullptr) {
        pixman_image_unref(mask);
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
}

constexpr const char* kModeNames[] = {"Color",  "Behind", "Erase",     "Shade",      "Light",        "Colorize",
                                      "Hue",    "Add",    "Sub",       "Multiply",   "Screen",       "Replace",
                                      "Copy",   "Copy2",  "Inside",    "Difference", "Divide",       "Overlay",
                                      "Light2", "Shade2", "HardLight", "SoftLight",  "GrainExtract", "GrainMerge",
                                      "Sub2",   "Darken", "Lighten",   "Value",      "Saturation",   "Overlay2"};

struct sPixmanPair {
    int32_t mode;
    const char* name;
    pixman_op_t op;
};
constexpr sPixmanPair kPixmanPairs[] = {{kBlendColor, "OVER", PIXMAN_OP_OVER},
                                        {kBlendAdd, "ADD", PIXMAN_OP_ADD},
                                        {kBlendMultiply, "MULTIPLY", PIXMAN_OP_MULTIPLY},
                                        {kBlendScreen, "SCREEN", PIXMAN_OP_SCREEN},
                                        {kBlendDarken, "DARKEN", PIXMAN_OP_DARKEN},
                                        {kBlendLighten, "LIGHTEN", PIXMAN_OP_LIGHTEN},
                                        {kBlendDifference, "DIFFERENCE", PIXMAN_OP_DIFFERENCE}};

constexpr int32_t kOpacities[] = {256, 128};

// Names: Blend/<mode>/<plain|vector>/<opacity>/<source> and Pair/<mode>_vs_<OP>/<opacity>/<source>.
const bool kRegistered = [] {
    for (int32_t mode = 0; mode < int32_t(std::size(kModeNames)); ++mode) {
        for (const bool vector : {false, true}) {
            for (const int32_t opacity : kOpacities) {
                for (const eSource kind : {kOpaque, kTransparent, kMixed}) {
                    const std::string name = std::string("Blend/") + kModeNames[mode] +
                                             (vector ? "/vector/" : "/plain/") + std::to_string(opacity) + "/" +
                                             kSourceNames[kind];
                    benchmark::RegisterBenchmark(name.c_str(), BlendBench, mode, vector, opacity, kind)
                        ->MinTime(kSmokeRun ? 1e-6 : 0.05);
                }
            }
        }
    }
    for (const sPixmanPair& pair : kPixmanPairs) {
        for (const int32_t opacity : kOpacities) {
            for (const eSource kind : {kOpaque, kTransparent, kMixed}) {
                const std::string name = std::string("Pair/") + kModeNames[pair.mode] + "_vs_" + pair.name + "/" +
                                         std::to_string(opacity) + "/" + kSourceNames[kind];
                benchmark::RegisterBenchmark(name.c_str(), PairBench, pair.mode, pair.op, opacity, kind)
                    ->UseManualTime()
                    ->Iterations(MeasuredOr(200)); // a fixed count: the time limit would count our side only
            }
        }
    }
    return true;
}();

} // namespace
