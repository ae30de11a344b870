// The string pool beside the C library's malloc, and string churn beside std::u16string, on 1, 2 and 4 threads.
// The peers' rows ("BM_MallocFree", "BM_U16String...") run alone first with the same loop and the same batch; ours
// then print "vs_malloc" and "vs_u16string": the peer's wall time per iteration over ours (above 1 we are faster).
// The pairs ("Pair/...") time a batch of ours and a batch of the peer's in turns within one loop, so that both see the
// same moment of a shared machine; their time is ours, their counter the same ratio. Every thread does the whole
// loop, so a thread count above the cores given measures sharing, not scaling.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "bench/bench_support.h"
#include "foundation/small_block_pool.h"
#include "foundation/wide_string.h"

namespace {

constexpr int kBatch = 32;

// Every block is stored here once, so that no allocation can be optimised away. (DoNotOptimize on each block
// miscompiled under the test kind's sanitizers: the frees then received garbage pointers.)
void* volatile gSink = nullptr;

// The shared pool dies when its live count reaches zero; one string kept for the whole run keeps it alive, as the
// program's global strings do.
void KeepPoolAlive() {
    static const cWString keeper(u"keeps the pool alive");
    benchmark::DoNotOptimize(keeper.Text());
}

// Wall time per iteration of the peers' runs, by (size, threads), measured on thread 0.
std::mutex gPeerLock;
std::map<std::pair<int64_t, int>, double> gMallocNs;
std::map<std::pair<int64_t, int>, double> gU16StringNs;

// Runs the loop body for every iteration and returns the wall time per iteration of this thread.
template <typename tBody> double TimedLoop(benchmark::State& state, tBody body) {
    const auto start = tClock::now();
    for (auto _ : state) {
        body();
    }
    const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
    return state.iterations() ? seconds * 1e9 / double(state.iterations()) : 0.0;
}

void RecordPeer(benchmark::State& state, std::map<std::pair<int64_t, int>, double>& table, int64_t key, double ns) {
    if (state.thread_index() == 0) {
        std::lock_guard<std::mutex> hold(gPeerLock);
        table[{key, state.threads()}] = ns;
    }
}

void ReportRatio(benchmark::State& state, const std::map<std::pair<int64_t, int>, double>& table, int64_t key,
                 double ns, const char* counter) {
    if (state.thread_index() != 0 || ns <= 0.0) {
        return;
    }
    std::lock_guard<std::mutex> hold(gPeerLock);
    const auto peer = table.find({key, state.threads()});
    if (peer != table.end()) {
        state.counters[counter] = peer->second / ns;
    }
}

// Each iteration takes a batch of blocks and returns them, so both allocators see some blocks live at once.
void BM_MallocFree(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    void* blocks[kBatch];
    const double ns = TimedLoop(state, [&] {
        for (void*& block : blocks) {
            block = malloc(size);
            gSink = block;
        }
        for (void* block : blocks) {
            free(block);
        }
    });
    RecordPeer(state, gMallocNs, state.range(0), ns);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PoolAllocFree(benchmark::State& state) {
    KeepPoolAlive();
    const int32_t size = int32_t(state.range(0));
    void* blocks[kBatch];
    const double ns = TimedLoop(state, [&] {
        for (void*& block : blocks) {
            int32_t granted = 0;
            block = cSmallBlockPool::SharedAlloc(size, &granted);
            gSink = block;
        }
        for (void* block : blocks) {
            cSmallBlockPool::SharedFree(block);
        }
    });
    ReportRatio(state, gMallocNs, state.range(0), ns, "vs_malloc");
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_U16StringCreateAppendDestroy(benchmark::State& state) {
    const double ns = TimedLoop(state, [] {
        std::u16string s(u"layer");
        s += u" name";
        s += u" with a longer suffix";
        std::u16string copy(s);
        benchmark::DoNotOptimize(copy.data());
    });
    RecordPeer(state, gU16StringNs, 0, ns);
    state.SetItemsProcessed(state.iterations());
}

void BM_WStringCreateAppendDestroy(benchmark::State& state) {
    KeepPoolAlive();
    const double ns = TimedLoop(state, [] {
        cWString s(u"layer");
        s += u" name";
        s += u" with a longer suffix";
        cWString copy(s);
        benchmark::DoNotOptimize(copy.Text());
    });
    ReportRatio(state, gU16StringNs, 0, ns, "vs_u16string");
    state.SetItemsProcessed(state.iterations());
}

// Ours and the peer's body in turns, each timed over kTurn runs; the iteration time is that of one turn of ours.
constexpr int kTurn = 64;

template <typename tOurs, typename tTheirs>
void RunPair(benchmark::State& state, tOurs ours, tTheirs theirs, const char* counter) {
    auto timed = [](auto& body) {
        const auto start = tClock::now();
        for (int i = 0; i < kTurn; ++i) {
            body();
        }
        return std::chrono::duration<double>(tClock::now() - start).count();
    };
    double oursSeconds = 0.0, theirSeconds = 0.0;
    bool oursFirst = true;
    for (auto _ : state) {
        double mine;
        if (oursFirst) {
            mine = timed(ours);
            theirSeconds += timed(theirs);
        } else {
            theirSeconds += timed(theirs);
            mine = timed(ours);
        }
        oursFirst = !oursFirst;
        oursSeconds += mine;
        state.SetIterationTime(mine);
    }
    if (state.thread_index() == 0) {
        state.counters[counter] = oursSeconds > 0.0 ? theirSeconds / oursSeconds : 0.0;
    }
}

void BM_PairPoolVsMalloc(benchmark::State& state) {
    KeepPoolAlive();
    const int32_t size = int32_t(state.range(0));
    void* blocks[kBatch];
    auto ours = [&] {
        for (void*& block : blocks) {
            int32_t granted = 0;
            block = cSmallBlockPool::SharedAlloc(size, &granted);
            gSink = block;
        }
        for (void* block : blocks) {
            cSmallBlockPool::SharedFree(block);
        }
    };
    auto theirs = [&] {
        for (void*& block : blocks) {
            block = malloc(size_t(size));
            gSink = block;
        }
        for (void* block : blocks) {
            free(block);
        }
    };
    RunPair(state, ours, theirs, "vs_malloc");
    state.SetItemsProcessed(state.iterations() * kBatch * kTurn);
}

void BM_PairWStringVsU16String(benchmark::State& state) {
    KeepPoolAlive();
    auto ours = [] {
        cWString s(u"layer");
        s += u" name";
        s += u" with a longer suffix";
        cWString copy(s);
        benchmark::DoNotOptimize(copy.Text());
    };
    auto theirs = [] {
        std::u16string s(u"layer");
        s += u" name";
        s += u" with a longer suffix";
        std::u16string copy(s);
        benchmark::DoNotOptimize(copy.data());
    };
    RunPair(state, ours, theirs, "vs_u16string");
    state.SetItemsProcessed(state.iterations() * kTurn);
}

} // namespace

BENCHMARK(BM_MallocFree)->Arg(24)->Arg(120)->Arg(1000)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(BM_PoolAllocFree)->Arg(24)->Arg(120)->Arg(1000)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(BM_U16StringCreateAppendDestroy)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(BM_WStringCreateAppendDestroy)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(BM_PairPoolVsMalloc)
    ->Name("Pair/PoolAllocFree_vs_malloc")
    ->Arg(24)
    ->Arg(120)
    ->Arg(1000)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->UseManualTime();
BENCHMARK(BM_PairWStringVsU16String)
    ->Name("Pair/WStringCreateAppendDestroy_vs_u16string")
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->UseManualTime();
