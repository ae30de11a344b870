// The string pool beside the C library's malloc, and string churn beside std::u16string.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "foundation/small_block_pool.h"
#include "foundation/wide_string.h"

namespace {

constexpr int kBatch = 32;

// The shared pool dies when its live count reaches zero; one string kept for the whole run keeps it alive, as the
// program's global strings do.
void KeepPoolAlive() {
    static const cWString keeper(u"keeps the pool alive");
    benchmark::DoNotOptimize(keeper.Text());
}

// Each iteration takes a batch of blocks and returns them, so both allocators see some blocks live at once.
void BM_PoolAllocFree(benchmark::State& state) {
    KeepPoolAlive();
    const int32_t size = int32_t(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (void*& block : blocks) {
            int32_t granted = 0;
            block = cSmallBlockPool::SharedAlloc(size, &granted);
            benchmark::DoNotOptimize(block);
        }
        for (void* block : blocks) {
            cSmallBlockPool::SharedFree(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocFree(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state) {
        for (void*& block : blocks) {
            block = malloc(size);
            benchmark::DoNotOptimize(block);
        }
        for (void* block : blocks) {
            free(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_WStringCreateAppendDestroy(benchmark::State& state) {
    KeepPoolAlive();
    for (auto _ : state) {
        cWString s(u"layer");
        s += u" name";
        s += u" with a longer suffix";
        cWString copy(s);
        benchmark::DoNotOptimize(copy.Text());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_U16StringCreateAppendDestroy(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string s(u"layer");
        s += u" name";
        s += u" with a longer suffix";
        std::u16string copy(s);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_PoolAllocFree)->Arg(24)->Arg(120)->Arg(1000);
BENCHMARK(BM_MallocFree)->Arg(24)->Arg(120)->Arg(1000);
BENCHMARK(BM_PoolAllocFree)->Arg(24)->Arg(120)->Arg(1000)->Threads(4)->UseRealTime();
BENCHMARK(BM_MallocFree)->Arg(24)->Arg(120)->Arg(1000)->Threads(4)->UseRealTime();
BENCHMARK(BM_WStringCreateAppendDestroy);
BENCHMARK(BM_U16StringCreateAppendDestroy);
BENCHMARK(BM_WStringCreateAppendDestroy)->Threads(4)->UseRealTime();
BENCHMARK(BM_U16StringCreateAppendDestroy)->Threads(4)->UseRealTime();
