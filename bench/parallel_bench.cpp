// The cost of one parallel run of 1,000 trivial items on 1, 2 and 4 threads (at most the processors the process may run
// on, on both sides, as oneTBB itself caps its workers): the worker pool beside oneTBB's
// parallel_for in a task arena of the same size, each run timed alike on the same output buffer; and beside
// a fork/join of fresh std::threads. Wall-clock time, since the work is spread over threads. The counter "vs_tbb" is
// oneTBB's time over ours (above 1: ours is faster). oneTBB's body is inlined over its range, while items handed out
// one at a time reach ProcessItem through one virtual call each; "vs_tbb_item_call" is oneTBB's time when its body
// makes that same call for every item (runs of items only).
#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/own_process.h"
#include "foundation/parallel.h"
#include "foundation/system_info.h"

namespace {

constexpr int32_t kItems = 1000;

class cTrivialItems : public nOS::cParallelProcess {
public:
    explicit cTrivialItems(int32_t* out) : mOut(out) {}
    void Run() override { RunParallel(0, kItems - 1); }
    void ProcessItem(int32_t index) override { mOut[index] = index * 3; }

    int32_t* mOut;
};

// The same items worked on as contiguous jobs, without the shared item counter.
class cTrivialRanges : public cTrivialItems {
public:
    using cTrivialItems::cTrivialItems;
    void ProcessRange(int32_t first, int32_t last) override {
        for (int32_t i = first; i <= last; i++)
            mOut[i] = i * 3;
    }
};

// Args: threads; worker spin off (0) or on (1); items handed out by the default loop (0) or contiguous jobs (1). The
// pool's workers and oneTBB's stay as the rows before left them (their number, whether they sleep, the memory they
// took): each row runs in a process of its own.
void BM_RunParallel(benchmark::State& state) {
    const int32_t threads = int32_t(state.range(0));
    const int32_t runThreads = RowThreads(threads);
    if (!nOwnProcess::InOwnProcess()) {
        nOwnProcess::ReportFromOwnProcess(state, "BM_RunParallel/threads:" + std::to_string(threads) +
                                                     "/spin:" + std::to_string(state.range(1)) +
                                                     "/ranges:" + std::to_string(state.range(2)) + "/manual_time");
        return;
    }
    nOS::SetProcessorOverride(runThreads);
    nOS::SetWorkerSpin(state.range(1) != 0);
    std::vector<int32_t> out(kItems);
    cTrivialItems items(out.data());
    cTrivialRanges ranges(out.data());
    cTrivialItems& process = state.range(2) != 0 ? ranges : items;
    tbb::task_arena arena(runThreads);
    auto tbbRun = [&] {
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<int32_t>(0, kItems), [&out](const tbb::blocked_range<int32_t>& range) {
                for (int32_t i = range.begin(); i < range.end(); i++)
                    out[size_t(i)] = i * 3;
            });
        });
    };
    // The same work per item as ours: ProcessItem through the base class, read from a volatile slot so that the
    // compiler can neither inline nor devirtualize the call.
    nOS::cParallelProcess* volatile opaque = &process;
    auto tbbItemCallRun = [&] {
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<int32_t>(0, kItems),
                              [&opaque](const tbb::blocked_range<int32_t>& range) {
                                  nOS::cParallelProcess* items = opaque;
                                  for (int32_t i = range.begin(); i < range.end(); i++)
                                      items->ProcessItem(i);
                              });
        });
    };
    // The first runs create the workers on both sides.
    process.Run();
    tbbRun();
    double ours = 0;
    for (auto _ : state) {
        const tClock::time_point start = tClock::now();
        process.Run();
        benchmark::DoNotOptimize(out.data());
        const double pass = Since(start);
        state.SetIterationTime(pass);
        ours += pass;
    }
    // oneTBB as many times, each run timed alike. Not interleaved with ours: oneTBB's workers keep spinning for a
    // while after a run and would take the processors our workers are woken on (and the other way round).
    double theirs = 0;
    for (int64_t i = 0; i < int64_t(state.iterations()); i++) {
        const tClock::time_point start = tClock::now();
        tbbRun();
        benchmark::DoNotOptimize(out.data());
        theirs += Since(start);
    }
    if (state.range(2) == 0) {
        double itemCalls = 0;
        for (int64_t i = 0; i < int64_t(state.iterations()); i++) {
            const tClock::time_point start = tClock::now();
            tbbItemCallRun();
            benchmark::DoNotOptimize(out.data());
            itemCalls += Since(start);
        }
        state.counters["vs_tbb_item_call"] = itemCalls / ours;
    }
    nOS::SetWorkerSpin(false);
    nOS::SetProcessorOverride(0);
    state.counters["vs_tbb"] = theirs / ours;
    state.SetItemsProcessed(state.iterations() * kItems);
}

// One thread per participant, created and joined every run, each on a contiguous part of the items.
void BM_ForkJoinThreads(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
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
    state.SetItemsProcessed(state.iterations() * kItems);
}

} // namespace

BENCHMARK(BM_RunParallel)
    ->ArgsProduct({{1, 2, 4}, {0, 1}, {0, 1}})
    ->ArgNames({"threads", "spin", "ranges"})
    ->UseManualTime()
    ->Apply(nOwnProcess::OwnProcessRow);
BENCHMARK(BM_ForkJoinThreads)->Arg(1)->Arg(2)->Arg(4)->ArgName("threads")->UseRealTime();
