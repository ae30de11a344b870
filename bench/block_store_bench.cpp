// The disk block store and the page-cache file beside plain file calls and memory.
//
// Store: 64 MiB in entries of 64 KiB (image tiles) written into the store with a 16 MiB cache, so most of it goes
// to the backing file, then read back. Beside it, the same chunks written with pwrite and read with pread on an
// unnamed file in the same folder (through the system's cache, and with the cache bypassed), and copied into and
// out of std::vector buffers in memory (a floor, not a peer).
// Page cache: 1 MiB written as 262,144 int32 values, one Write each, beside appending to a std::vector in the same
// loop (a floor, not a peer: it keeps everything in memory), and one pwrite of 4 bytes each for scale.
// Counters: "vs_pwrite", "vs_pwrite_direct" and "vs_vector_floor" are the baseline's time divided by the measured
// one (above 1: faster than the baseline), measured in turns in the same loop; "direct" tells whether the store's file
// bypasses the system's cache. Of the two plain files only the one that goes the same way as the store's file is its
// peer: where the store bypasses the cache, a buffered pwrite ends in memory (its pages reach the disk after the
// timing) and a buffered pread copies from memory, so that pair compares speed only, and the direct file is the fair
// pair; where the store's file is buffered, it is the other way round.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/own_process.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_cache.h"
#include "foundation/system_folders.h"
#include "foundation/wide_string.h"
#include "platform/direct_io.h"

namespace {

constexpr int32_t kEntryBytes = 64 * 1024;
constexpr int32_t kEntries = 1024;
constexpr int64_t kStoreBytes = int64_t(kEntryBytes) * kEntries;
constexpr int64_t kBudget = 16 * 1024 * 1024;
constexpr int32_t kValues = 256 * 1024;

const std::vector<uint8_t>& Tiles() {
    static const std::vector<uint8_t> tiles = [] {
        std::vector<uint8_t> bytes(static_cast<size_t>(kStoreBytes));
        uint32_t state = 12345;
        for (uint8_t& byte : bytes) {
            state = state * 214013u + 2531011u;
            byte = uint8_t(state >> 16);
        }
        return bytes;
    }();
    return tiles;
}

const uint8_t* Tile(int32_t i) {
    return Tiles().data() + size_t(i) * kEntryBytes;
}

void OpenStore() {
    if (!cDiskMap::IsOpen()) {
        cDiskMap::Initialise(kBudget);
    }
    cDiskMap::SetBudget(kBudget);
    cDiskMap::ResizeCache();
}

// ---- one pass of each kind ----

double StoreWrite(std::vector<cDiskMapEntry*>& entries) {
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < kEntries; ++i) {
        entries[size_t(i)] = cDiskMap::CreateEntry(Tile(i), kEntryBytes);
    }
    return Since(start);
}

double StoreRead(const std::vector<cDiskMapEntry*>& entries, std::vector<uint8_t>& out) {
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < kEntries; ++i) {
        cDiskMapEntry::Read(entries[size_t(i)], out.data(), kEntryBytes);
    }
    return Since(start);
}

void ReleaseAll(std::vector<cDiskMapEntry*>& entries) {
    for (cDiskMapEntry*& entry : entries) {
        cDiskMap::ReleaseEntry(entry);
        entry = nullptr;
    }
}

// An unnamed file in the system's temporary folder; buffered or with the cache bypassed.
int ScratchFile(bool direct) {
    nPlatform::SetDirectIORefusedForTesting(!direct);
    bool isDirect = false;
    const int fd =
        nPlatform::CreateUnnamedFile(std::string(cNarrowText(GetTempFolder()).Data()).c_str(), "bench.", isDirect);
    nPlatform::SetDirectIORefusedForTesting(false);
    return fd;
}

double PlainWrite(int fd, const uint8_t* aligned) {
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < kEntries; ++i) {
        std::memcpy(const_cast<uint8_t*>(aligned), Tile(i), kEntryBytes);
        benchmark::DoNotOptimize(::pwrite(fd, aligned, kEntryBytes, off_t(i) * kEntryBytes));
    }
    return Since(start);
}

double PlainRead(int fd, uint8_t* aligned, std::vector<uint8_t>& out) {
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < kEntries; ++i) {
        benchmark::DoNotOptimize(::pread(fd, aligned, kEntryBytes, off_t(i) * kEntryBytes));
        std::memcpy(out.data(), aligned, kEntryBytes);
    }
    return Since(start);
}

double VectorWrite(std::vector<std::vector<uint8_t>>& chunks) {
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < kEntries; ++i) {
        chunks[size_t(i)].assign(Tile(i), Tile(i) + kEntryBytes);
    }
    return Since(start);
}

double VectorRead(const std::vector<std::vector<uint8_t>>& chunks, std::vector<uint8_t>& out) {
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < kEntries; ++i) {
        std::memcpy(out.data(), chunks[size_t(i)].data(), kEntryBytes);
        benchmark::DoNotOptimize(out.data());
    }
    return Since(start);
}

// The store's baselines, run in turns with the store in the same loop on the same sizes: pwrite/pread on a file
// through the system's cache, the same with the cache bypassed, and std::vector copies (a floor: memory only).
class cStorePeers {
public:
    cStorePeers()
        : mAligned(static_cast<uint8_t*>(nPlatform::AllocatePages(kEntryBytes))), mFiles{ScratchFile(false),
                                                                                         ScratchFile(true)},
          mChunks(kEntries), mOut(kEntryBytes) {}
    ~cStorePeers() {
        for (int fd : mFiles) {
            ::close(fd);
        }
        nPlatform::FreePages(mAligned, kEntryBytes);
    }
    cStorePeers(const cStorePeers&) = delete;
    cStorePeers& operator=(const cStorePeers&) = delete;

    void Write() {
        for (int kind = 0; kind < 2; ++kind) {
            mSeconds[kind] += PlainWrite(mFiles[kind], mAligned);
        }
        mSeconds[2] += VectorWrite(mChunks);
        // Untimed: the system writes the buffered file's pages back now rather than during the store's next pass.
        ::fdatasync(mFiles[0]);
    }
    // Reading needs the data in place first (not timed).
    void Fill() {
        for (int kind = 0; kind < 2; ++kind) {
            PlainWrite(mFiles[kind], mAligned);
        }
        VectorWrite(mChunks);
    }
    void Read() {
        for (int kind = 0; kind < 2; ++kind) {
            mSeconds[kind] += PlainRead(mFiles[kind], mAligned, mOut);
        }
        mSeconds[2] += VectorRead(mChunks, mOut);
    }

    // Ratios of the peers' time over ours.
    void SetCounters(benchmark::State& state, double ours) const {
        state.SetBytesProcessed(int64_t(state.iterations()) * kStoreBytes);
        if (ours > 0) {
            state.counters["vs_pwrite"] = mSeconds[0] / ours;
            state.counters["vs_pwrite_direct"] = mSeconds[1] / ours;
            state.counters["vs_vector_floor"] = mSeconds[2] / ours;
        }
        const bool direct = cDiskMap::IsFileDirectForTesting();
        state.counters["direct"] = direct ? 1 : 0;
        // Only the file that takes the same way as the store's is its peer: a buffered write ends in memory, a
        // direct one on the disk.
        MarkSpeedOnly(state, direct ? "pwrite" : "pwrite_direct");
    }

private:
    uint8_t* mAligned;
    int mFiles[2];
    std::vector<std::vector<uint8_t>> mChunks;
    std::vector<uint8_t> mOut;
    double mSeconds[3] = {};
};

// ---- store ----

// Ours and the peers in turns, each first every other iteration.
void BM_DiskMapWrite(benchmark::State& state) {
    // The tiles are made before the timing: whichever side touched them first would pay for making them.
    benchmark::DoNotOptimize(Tiles().data());
    OpenStore();
    cStorePeers peers;
    std::vector<cDiskMapEntry*> entries(kEntries);
    double seconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (!oursFirst) {
            peers.Write();
        }
        const double pass = StoreWrite(entries);
        state.SetIterationTime(pass);
        seconds += pass;
        ReleaseAll(entries);
        if (oursFirst) {
            peers.Write();
        }
        oursFirst = !oursFirst;
    }
    peers.SetCounters(state, seconds);
}
BENCHMARK(BM_DiskMapWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DiskMapRead(benchmark::State& state) {
    OpenStore();
    cStorePeers peers;
    peers.Fill();
    std::vector<cDiskMapEntry*> entries(kEntries);
    std::vector<uint8_t> out(kEntryBytes);
    StoreWrite(entries);
    while (cDiskMap::BackgroundStep(true)) {
    }
    double seconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (!oursFirst) {
            peers.Read();
        }
        const double pass = StoreRead(entries, out);
        state.SetIterationTime(pass);
        seconds += pass;
        if (oursFirst) {
            peers.Read();
        }
        oursFirst = !oursFirst;
    }
    ReleaseAll(entries);
    peers.SetCounters(state, seconds);
}
BENCHMARK(BM_DiskMapRead)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baselines alone, for their own MB/s: 0 pwrite/pread through the system's cache, 1 bypassing it, 2 vectors.
void BM_PlainWrite(benchmark::State& state) {
    const int kind = int(state.range(0));
    std::vector<std::vector<uint8_t>> chunks(kEntries);
    auto* aligned = static_cast<uint8_t*>(nPlatform::AllocatePages(kEntryBytes));
    const int fd = kind < 2 ? ScratchFile(kind == 1) : -1;
    benchmark::DoNotOptimize(Tiles().data());
    for (auto _ : state) {
        state.SetIterationTime(kind < 2 ? PlainWrite(fd, aligned) : VectorWrite(chunks));
    }
    if (fd >= 0) {
        ::close(fd);
    }
    nPlatform::FreePages(aligned, kEntryBytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * kStoreBytes);
}
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    const int kind = int(state.range(0));
    std::vector<std::vector<uint8_t>> chunks(kEntries);
    std::vector<uint8_t> out(kEntryBytes);
    auto* aligned = static_cast<uint8_t*>(nPlatform::AllocatePages(kEntryBytes));
    const int fd = kind < 2 ? ScratchFile(kind == 1) : -1;
    if (kind < 2) {
        PlainWrite(fd, aligned);
    } else {
        VectorWrite(chunks);
    }
    for (auto _ : state) {
        state.SetIterationTime(kind < 2 ? PlainRead(fd, aligned, out) : VectorRead(chunks, out));
    }
    if (fd >= 0) {
        ::close(fd);
    }
    nPlatform::FreePages(aligned, kEntryBytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * kStoreBytes);
}
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- page cache: small typed values ----

// Negative when a value could not be stored.
double CacheValues() {
    cFileCache cache;
    int32_t written = 0;
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < kValues; ++i) {
        written += cache.Write(&i, 4);
    }
    const double seconds = Since(start);
    return written == kValues * 4 && cache.Size() == kValues * 4 ? seconds : -1.0;
}

double PwriteValues(int fd) {
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < kValues; ++i) {
        benchmark::DoNotOptimize(::pwrite(fd, &i, 4, off_t(i) * 4));
    }
    return Since(start);
}

double VectorValues() {
    std::vector<uint8_t> bytes;
    const tClock::time_point start = tClock::now();
    for (int32_t i = 0; i < kValues; ++i) {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &i, 4);
    }
    benchmark::DoNotOptimize(bytes.data());
    return Since(start);
}

// The page cache and a fresh std::vector appended to, in the same loop. The vector is only a floor: it keeps
// everything in memory, while the cache keeps one page and stores the others in the block store. Both grow through
// the allocator, whose thresholds and free lists are what the rows before left them: the row runs in a process of
// its own.
void BM_PageCacheSmallWritesVsVectorFloor(benchmark::State& state) {
    if (!nOwnProcess::InOwnProcess()) {
        nOwnProcess::ReportFromOwnProcess(state, "BM_PageCacheSmallWritesVsVectorFloor/manual_time");
        return;
    }
    OpenStore();
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const double pass = CacheValues();
        if (pass < 0) {
            state.SkipWithError("a value was not stored");
            break;
        }
        state.SetIterationTime(pass);
        ours += pass;
        theirs += VectorValues();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kValues * 4);
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
    state.counters["vs_vector_floor"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_PageCacheSmallWritesVsVectorFloor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(nOwnProcess::OwnProcessRow);

// The same values with one pwrite each (through the system's cache), for scale.
void BM_PwriteSmallValues(benchmark::State& state) {
    const int fd = ScratchFile(false);
    for (auto _ : state) {
        state.SetIterationTime(PwriteValues(fd));
    }
    ::close(fd);
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}
BENCHMARK(BM_PwriteSmallValues)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
