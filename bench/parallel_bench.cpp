// The overhead of one parallel run of 1,000 trivial items: the worker pool beside a fork/join of fresh std::threads
// and beside oneTBB's parallel_for. Wall-clock time, since the work is spread over threads.
#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "foundation/parallel.h"
#include "foundation/system_info.h"

namespace {

constexpr int32_t kItems = 1000;

class cTrivialItems : public nOS::cParallelProcess {
public:
    void Run() override { RunParallel(0, kItems - 1); }
    void ProcessItem(int32_t index) override { mOut[index] = index * 3; }

    int32_t mOut[kItems] = {};
};

// The same items worked on as contiguous jobs, without the shared item counter.
class cTrivialRanges : public cTrivialItems {
public:
    void ProcessRange(int32_t first, int32_t last) override {
        for (int32_t i = first; i <= last; i++)
            mOut[i] = i * 3;
    }
};

// Args: worker spin off (0) or on (1); items handed out one at a time (0) or contiguous jobs (1).
void BM_RunParallel(benchmark::State& state) {
    nOS::SetWorkerSpin(state.range(0) != 0);
    cTrivialItems items;
    cTrivialRanges ranges;
    cTrivialItems& process = state.range(1) != 0 ? ranges : items;
    process.Run(); // the first run creates the workers
    for (auto _ : state) {
        process.Run();
        benchmark::DoNotOptimize(process.mOut);
    }
    nOS::SetWorkerSpin(false);
    state.counters["threads"] = nOS::GetProcessorCount();
    state.SetItemsProcessed(state.iterations() * kItems);
}

// One thread per processor, created and joined every run, each on a contiguous part of the items.
void BM_ForkJoinThreads(benchmark::State& state) {
    const int32_t count = nOS::GetProcessorCount();
    std::vector<int32_t> out(kItems);
    std::vector<std::thread> threads;
    threads.reserve(size_t(count));
    for (auto _ : state) {
        for (int32_t t = 0; t < count; t++) {
            const int32_t first = kItems * t / count;
            const int32_t end = kItems * (t + 1) / count;
            threads.emplace_back([&out, first, end] {
                for (int32_t i = first; i < end; i++)
                    out[size_t(i)] = i * 3;
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = count;
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_TbbParallelFor(benchmark::State& state) {
    std::vector<int32_t> out(kItems);
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int32_t>(0, kItems), [&out](const tbb::blocked_range<int32_t>& range) {
            for (int32_t i = range.begin(); i < range.end(); i++)
                out[size_t(i)] = i * 3;
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

} // namespace

BENCHMARK(BM_RunParallel)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"spin", "ranges"})->UseRealTime();
BENCHMARK(BM_ForkJoinThreads)->UseRealTime();
BENCHMARK(BM_TbbParallelFor)->UseRealTime();
