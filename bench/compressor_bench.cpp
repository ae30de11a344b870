// The compressed container on the worker pool (zlib level 1, 64 KiB blocks) beside one plain zlib call over the same
// 800 x 600 x 4 bytes of random test image at the same level, for 1, 2, 4 and 8 threads. Wall-clock time, since the
// work is spread over threads. Counters: "vs_zlib" is the plain zlib call's time divided by the container's (above 1:
// the container is faster), "size_vs_zlib" the container's size divided by the plain stream's.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "foundation/compressor.h"
#include "foundation/compressor_multi_thread.h"
#include "foundation/system_info.h"

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;
constexpr int32_t kLevel = 1;

// The benchmarks' random test image: runs of 1 to 8 pixels, each transparent, one colour, or noise; every pixel a
// valid premultiplied colour (alpha the largest of R, G, B). The C library's generator sequence, seeded.
std::vector<uint8_t> RandomTestImage(uint32_t seed) {
    uint32_t state = seed;
    auto rand15 = [&state] {
        state = state * 214013u + 2531011u;
        return int32_t((state >> 16) & 0x7FFF);
    };
    std::vector<uint8_t> image(kBytes);
    auto setPixel = [&image](size_t pixel, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = image.data() + pixel * 4;
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = std::max({r, g, b});
    };
    const size_t pixels = size_t(kWidth) * kHeight;
    for (size_t at = 0; at < pixels;) {
        const size_t run = std::min<size_t>(size_t(rand15() % 8 + 1), pixels - at);
        if (rand15() & 1) {
            if (rand15() & 1) {
                for (size_t i = 0; i < run; i++)
                    setPixel(at + i, 0, 0, 0);
            } else {
                const uint8_t r = uint8_t(rand15()), g = uint8_t(rand15()), b = uint8_t(rand15());
                for (size_t i = 0; i < run; i++)
                    setPixel(at + i, r, g, b);
            }
        } else {
            for (size_t i = 0; i < run; i++) {
                const uint8_t r = uint8_t(rand15()), g = uint8_t(rand15()), b = uint8_t(rand15());
                setPixel(at + i, r, g, b);
            }
        }
        at += run;
    }
    return image;
}

const std::vector<uint8_t>& Image() {
    static const std::vector<uint8_t> image = RandomTestImage(12345);
    return image;
}

const std::vector<uint8_t>& Container() {
    static const std::vector<uint8_t> container = [] {
        nBase::cCompressorMultiThread compressor(nBase::kCompressionZLib, kLevel);
        compressor.Compress(Image().data(), int64_t(kBytes));
        std::vector<uint8_t> bytes(size_t(compressor.ContainerSize()));
        compressor.WriteContainer(bytes.data(), int64_t(bytes.size()));
        return bytes;
    }();
    return container;
}

const std::vector<uint8_t>& PlainStream() {
    static const std::vector<uint8_t> stream = [] {
        std::vector<uint8_t> bytes(compressBound(uLong(kBytes)));
        uLongf size = uLongf(bytes.size());
        compress2(bytes.data(), &size, Image().data(), uLong(kBytes), kLevel);
        bytes.resize(size);
        return bytes;
    }();
    return stream;
}

template <typename tWork> double SecondsPerCall(tWork work) {
    double best = 1e30;
    for (int round = 0; round < 5; round++) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double PlainCompressSeconds() {
    static const double seconds = SecondsPerCall([] {
        std::vector<uint8_t> out(compressBound(uLong(kBytes)));
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, Image().data(), uLong(kBytes), kLevel);
        benchmark::DoNotOptimize(out.data());
    });
    return seconds;
}

double PlainUncompressSeconds() {
    static const double seconds = SecondsPerCall([] {
        std::vector<uint8_t> out(kBytes);
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, PlainStream().data(), uLong(PlainStream().size()));
        benchmark::DoNotOptimize(out.data());
    });
    return seconds;
}

// Runs the loop with the processor count given by the argument and sets the throughput and the ratio counters.
template <typename tWork> void RunWithThreads(benchmark::State& state, double plainSeconds, tWork work) {
    nOS::SetProcessorOverride(int32_t(state.range(0)));
    work(); // the first run creates the workers
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    nOS::SetProcessorOverride(0);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    state.counters["vs_zlib"] = plainSeconds / (seconds / double(state.iterations()));
}

void BM_ContainerCompress(benchmark::State& state) {
    const double plain = PlainCompressSeconds();
    int64_t containerSize = 0;
    RunWithThreads(state, plain, [&containerSize] {
        nBase::cCompressorMultiThread compressor(nBase::kCompressionZLib, kLevel);
        compressor.Compress(Image().data(), int64_t(kBytes));
        containerSize = compressor.ContainerSize();
        benchmark::DoNotOptimize(containerSize);
    });
    state.counters["size_vs_zlib"] = double(containerSize) / double(PlainStream().size());
}

void BM_ContainerDecompress(benchmark::State& state) {
    const double plain = PlainUncompressSeconds();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 5); // 5 bytes per pixel, as the program's buffer
    RunWithThreads(state, plain, [&out] {
        nBase::cDecompressorMultiThread decompressor;
        decompressor.Decompress(Container().data(), int64_t(Container().size()));
        benchmark::DoNotOptimize(decompressor.CopyOut(out.data(), int64_t(out.size())));
    });
}

void BM_ZLibCompress2(benchmark::State& state) {
    std::vector<uint8_t> out(compressBound(uLong(kBytes)));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, Image().data(), uLong(kBytes), kLevel);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_ZLibUncompress(benchmark::State& state) {
    std::vector<uint8_t> out(kBytes);
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, PlainStream().data(), uLong(PlainStream().size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

} // namespace

BENCHMARK(BM_ContainerCompress)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseRealTime();
BENCHMARK(BM_ZLibCompress2)->UseRealTime();
BENCHMARK(BM_ContainerDecompress)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseRealTime();
BENCHMARK(BM_ZLibUncompress)->UseRealTime();
