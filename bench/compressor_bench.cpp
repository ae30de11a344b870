// The compressed container on the worker pool (zlib streams at level 1, 64 KiB blocks) beside libdeflate and plain
// zlib coding the same 800 x 600 x 4 bytes of random test image at the same level, for 1, 2, 4 and 8 threads, timed
// in turns. On one thread the peers make (or decode) one zlib stream of the whole buffer in one call, as a program
// using them alone would. On 2 and more threads both sides are threaded alike: the peers code the same 64 KiB blocks
// as the container, each block its own zlib stream, spread over a oneTBB arena of the same thread count (each thread
// with a libdeflate coder of its own; zlib makes its own per call), so every pair compares the same work on the same
// number of threads. Ours keeps one compressor for the row, as the program keeps one per thread from record to record
// (its blocks' output buffers made once, as the peers' streams are). Wall-clock time, since the work is spread over
// threads. Counters: "vs_libdeflate" / "vs_zlib" are the peer's time divided by the container's (above 1: the
// container is faster), "size_vs_libdeflate" / "size_vs_zlib" the container's size divided by the peer's whole stream.
// On 2 and more threads the coder bounds both sides alike: measured on two threads, our worker starts its first
// block 87 us into a call of 6 ms and the peer's arena thread 82 us (a sleeping thread's wake-up), and the last
// block's tail is most of the rest on both, so the compress pair sits at parity (0.99-1.01 timed alone) and
// decompress leads (1.04-1.08); see docs/performance.md.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/compressor.h"
#include "foundation/compressor_multi_thread.h"
#include "foundation/system_info.h"

namespace {

constexpr int32_t kCompressorWidth = 800;
constexpr int32_t kCompressorHeight = 600;
constexpr size_t kBytes = size_t(kCompressorWidth) * kCompressorHeight * 4;
constexpr int32_t kCompressorLevel = 1;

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
    const size_t pixels = size_t(kCompressorWidth) * kCompressorHeight;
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
        nBase::cCompressorMultiThread compressor(nBase::kCompressionZLib, kCompressorLevel);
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
        compress2(bytes.data(), &size, Image().data(), uLong(kBytes), kCompressorLevel);
        bytes.resize(size);
        return bytes;
    }();
    return stream;
}

// libdeflate's own stream of the same bytes at the same level, for the size comparison.
const std::vector<uint8_t>& LibdeflateStream() {
    static const std::vector<uint8_t> stream = [] {
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(kCompressorLevel);
        std::vector<uint8_t> bytes(libdeflate_zlib_compress_bound(compressor, kBytes));
        bytes.resize(libdeflate_zlib_compress(compressor, Image().data(), kBytes, bytes.data(), bytes.size()));
        libdeflate_free_compressor(compressor);
        return bytes;
    }();
    return stream;
}

constexpr size_t kPeerBlock = size_t(nBase::kContainerBlockSize);
constexpr int32_t kPeerBlocks = int32_t((kBytes + kPeerBlock - 1) / kPeerBlock);

// The bytes of block i of the buffer.
size_t PeerBlockBytes(int32_t i) {
    return std::min(kPeerBlock, kBytes - size_t(i) * kPeerBlock);
}

// The peers on 2 and more threads: the same 64 KiB blocks as the container's, each its own zlib stream, spread over
// an arena of the row's thread count.
class cBlockPeers {
public:
    explicit cBlockPeers(int32_t threads)
        : mArena(threads), mStreams(size_t(kPeerBlocks)), mSizes(size_t(kPeerBlocks)),
          mCompressors([] { return libdeflate_alloc_compressor(kCompressorLevel); }),
          mDecompressors([] { return libdeflate_alloc_decompressor(); }) {
        for (int32_t i = 0; i < kPeerBlocks; ++i) {
            mStreams[size_t(i)].resize(compressBound(uLong(kPeerBlock)));
        }
        mArena.initialize();
    }
    ~cBlockPeers() {
        for (libdeflate_compressor* compressor : mCompressors)
            libdeflate_free_compressor(compressor);
        for (libdeflate_decompressor* decompressor : mDecompressors)
            libdeflate_free_decompressor(decompressor);
    }
    cBlockPeers(const cBlockPeers&) = delete;
    cBlockPeers& operator=(const cBlockPeers&) = delete;

    void CompressLibdeflate() {
        Each([this](int32_t i) {
            std::vector<uint8_t>& stream = mStreams[size_t(i)];
            mSizes[size_t(i)] = libdeflate_zlib_compress(mCompressors.local(), Image().data() + size_t(i) * kPeerBlock,
                                                         PeerBlockBytes(i), stream.data(), stream.size());
        });
    }
    void CompressZLib() {
        Each([this](int32_t i) {
            std::vector<uint8_t>& stream = mStreams[size_t(i)];
            uLongf size = uLongf(stream.size());
            compress2(stream.data(), &size, Image().data() + size_t(i) * kPeerBlock, uLong(PeerBlockBytes(i)),
                      kCompressorLevel);
            mSizes[size_t(i)] = size;
        });
    }
    // Makes the blocks' streams with zlib, as the container's blocks are made, for the decoding rows.
    void PrepareZLibStreams() { CompressZLib(); }
    void DecompressLibdeflate(uint8_t* out) {
        Each([this, out](int32_t i) {
            libdeflate_zlib_decompress(mDecompressors.local(), mStreams[size_t(i)].data(), mSizes[size_t(i)],
                                       out + size_t(i) * kPeerBlock, PeerBlockBytes(i), nullptr);
        });
    }
    void DecompressZLib(uint8_t* out) {
        Each([this, out](int32_t i) {
            uLongf size = uLongf(PeerBlockBytes(i));
            uncompress(out + size_t(i) * kPeerBlock, &size, mStreams[size_t(i)].data(), uLong(mSizes[size_t(i)]));
        });
    }

private:
    template <class tBlock> void Each(tBlock&& block) {
        mArena.execute([&] { tbb::parallel_for(0, kPeerBlocks, [&](int32_t i) { block(i); }); });
    }

    tbb::task_arena mArena;
    std::vector<std::vector<uint8_t>> mStreams;
    std::vector<size_t> mSizes;
    tbb::enumerable_thread_specific<libdeflate_compressor*> mCompressors;
    tbb::enumerable_thread_specific<libdeflate_decompressor*> mDecompressors;
};

// Times ours, libdeflate and zlib once each per iteration, the order turning from one iteration to the next; the
// iteration's time is ours. Sets "vs_libdeflate" and "vs_zlib" (the peer's time over ours).
template <typename tOurs, typename tLibdeflate, typename tZLib>
void TimeThreeInTurns(benchmark::State& state, tOurs&& ours, tLibdeflate&& libdeflate, tZLib&& zlib) {
    double totals[3] = {0, 0, 0};
    TimeThreeWaysInTurns(
        state, ours, [] {}, libdeflate, zlib, totals);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
    state.counters["vs_libdeflate"] = totals[0] > 0 ? totals[1] / totals[0] : 0.0;
    state.counters["vs_zlib"] = totals[0] > 0 ? totals[2] / totals[0] : 0.0;
}

// The container on the worker pool (the thread count is the argument) beside one libdeflate call and one zlib call
// over the whole buffer on one thread, or the peers over the same blocks on as many threads;
// "size_vs_libdeflate" / "size_vs_zlib" compare the sizes with the whole-buffer streams.
void BM_ContainerCompress(benchmark::State& state) {
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    nOS::SetProcessorOverride(threads);
    cBlockPeers blocks(threads);
    int64_t containerSize = 0;
    std::vector<uint8_t> out(compressBound(uLong(kBytes)));
    libdeflate_compressor* libdeflate = libdeflate_alloc_compressor(kCompressorLevel);
    nBase::cCompressorMultiThread compressor(nBase::kCompressionZLib, kCompressorLevel);
    auto ours = [&containerSize, &compressor] {
        compressor.Compress(Image().data(), int64_t(kBytes));
        containerSize = compressor.ContainerSize();
        benchmark::DoNotOptimize(containerSize);
    };
    ours(); // the first run creates the workers
    blocks.CompressLibdeflate();
    TimeThreeInTurns(
        state, ours,
        [&] {
            if (threads > 1)
                blocks.CompressLibdeflate();
            else
                benchmark::DoNotOptimize(
                    libdeflate_zlib_compress(libdeflate, Image().data(), kBytes, out.data(), out.size()));
        },
        [&] {
            if (threads > 1) {
                blocks.CompressZLib();
                return;
            }
            uLongf size = uLongf(out.size());
            compress2(out.data(), &size, Image().data(), uLong(kBytes), kCompressorLevel);
            benchmark::DoNotOptimize(out.data());
        });
    libdeflate_free_compressor(libdeflate);
    nOS::SetProcessorOverride(0);
    state.counters["size_vs_libdeflate"] = double(containerSize) / double(LibdeflateStream().size());
    state.counters["size_vs_zlib"] = double(containerSize) / double(PlainStream().size());
}

// The container's blocks decoded on the worker pool straight into the destination, as the program reads them,
// beside libdeflate and zlib decoding into the same destination: on one thread one call each over zlib's whole
// stream of the same bytes at the same level; on more, zlib's streams of the same 64 KiB blocks over as many threads.
// The container's blocks come from zlib too, so all three decode the same coder's choice of matches and literals (a
// stream from libdeflate's own compressor decodes at another speed).
void BM_ContainerDecompress(benchmark::State& state) {
    const int32_t threads = RowThreads(int32_t(state.range(0)));
    nOS::SetProcessorOverride(threads);
    cBlockPeers blocks(threads);
    blocks.PrepareZLibStreams();
    std::vector<uint8_t> out(size_t(kCompressorWidth) * kCompressorHeight *
                             5); // 5 bytes per pixel, as the program's buffer
    libdeflate_decompressor* libdeflate = libdeflate_alloc_decompressor();
    auto ours = [&out] {
        nBase::cDecompressorMultiThread decompressor;
        benchmark::DoNotOptimize(decompressor.DecompressInto(Container().data(), int64_t(Container().size()),
                                                             out.data(), int64_t(out.size())));
    };
    ours(); // the first run creates the workers
    blocks.DecompressLibdeflate(out.data());
    TimeThreeInTurns(
        state, ours,
        [&] {
            if (threads > 1)
                blocks.DecompressLibdeflate(out.data());
            else
                benchmark::DoNotOptimize(libdeflate_zlib_decompress(libdeflate, PlainStream().data(),
                                                                    PlainStream().size(), out.data(), kBytes, nullptr));
        },
        [&] {
            if (threads > 1) {
                blocks.DecompressZLib(out.data());
                return;
            }
            uLongf size = uLongf(kBytes);
            uncompress(out.data(), &size, PlainStream().data(), uLong(PlainStream().size()));
            benchmark::DoNotOptimize(out.data());
        });
    libdeflate_free_decompressor(libdeflate);
    nOS::SetProcessorOverride(0);
}

void BM_ZLibCompress2(benchmark::State& state) {
    std::vector<uint8_t> out(compressBound(uLong(kBytes)));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, Image().data(), uLong(kBytes), kCompressorLevel);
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

BENCHMARK(BM_ContainerCompress)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseManualTime();
BENCHMARK(BM_ZLibCompress2)->UseRealTime();
BENCHMARK(BM_ContainerDecompress)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")->UseManualTime();
BENCHMARK(BM_ZLibUncompress)->UseRealTime();
