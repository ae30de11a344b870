#include "foundation/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/internal/parallel_internal.h"
#include "foundation/system_info.h"

namespace {

using nOS::cParallelJob;
using nOS::cParallelProcess;

// Generous: a participant that never arrives fails the test instead of hanging it.
constexpr auto kGateTimeout = std::chrono::seconds(60);

// Lets `needed` threads through only once all of them have arrived.
class cGate {
public:
    explicit cGate(int needed) : mNeeded(needed) {}
    bool ArriveAndWait() {
        std::unique_lock<std::mutex> lock(mMutex);
        if (++mArrived >= mNeeded)
            mCondition.notify_all();
        return mCondition.wait_for(lock, kGateTimeout, [&] { return mArrived >= mNeeded; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    int mArrived = 0;
    int mNeeded;
};

struct cRangeCall {
    std::thread::id thread;
    int32_t first;
    int32_t last;
};

// Records every ProcessRange call; optionally holds each job until `gateSize` jobs run at once, which forces every
// job onto a thread of its own.
class cRangeRecorder : public cParallelProcess {
public:
    explicit cRangeRecorder(int gateSize = 0) : mGate(gateSize > 0 ? std::make_unique<cGate>(gateSize) : nullptr) {}

    void Run() override {}
    void ProcessItem(int32_t index) override { mItems.fetch_add(1); }
    void ProcessRange(int32_t first, int32_t last) override {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mCalls.push_back({std::this_thread::get_id(), first, last});
        }
        if (mGate && !mGate->ArriveAndWait())
            mGateTimedOut = true;
        cParallelProcess::ProcessRange(first, last);
    }

    std::vector<cRangeCall> Calls() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }
    int Items() const { return mItems.load(); }
    bool GateTimedOut() const { return mGateTimedOut.load(); }

private:
    std::unique_ptr<cGate> mGate;
    std::mutex mMutex;
    std::vector<cRangeCall> mCalls;
    std::atomic<int> mItems{0};
    std::atomic<bool> mGateTimedOut{false};
};

// Counts how often each item reaches ProcessItem.
class cItemCounter : public cParallelProcess {
public:
    cItemCounter(int32_t first, int32_t last) : mBase(first), mCounts(size_t(int64_t(last) - first + 1)) {}

    void Run() override {}
    void ProcessItem(int32_t index) override {
        int64_t slot = int64_t(index) - mBase;
        if (slot < 0 || slot >= int64_t(mCounts.size()))
            mOutside.fetch_add(1);
        else
            mCounts[size_t(slot)].fetch_add(1);
    }

    // Indices that were not processed exactly once, and items outside the range.
    int Faults() const {
        int faults = mOutside.load();
        for (const auto& count : mCounts)
            faults += count.load() != 1;
        return faults;
    }

private:
    int32_t mBase;
    std::vector<std::atomic<int>> mCounts;
    std::atomic<int> mOutside{0};
};

std::u16string WorkerName(int index) {
    std::string text = "cParallelThread " + std::to_string(index);
    return std::u16string(text.begin(), text.end());
}

std::vector<int64_t> WakeCounts() {
    std::vector<int64_t> counts;
    for (int32_t i = 0; i < 64; i++)
        counts.push_back(nOS::GetParallelWakeCount(i));
    return counts;
}

class ParallelTest : public ::testing::Test {
protected:
    void SetUp() override { nOS::SetWorkerSpin(false); }
    void TearDown() override {
        nOS::SetProcessorOverride(0);
        nOS::SetWorkerSpin(false);
    }
};

TEST_F(ParallelTest, EmptyRangeCallsNothingAndSingleItemRunsInline) {
    nOS::SetProcessorOverride(8);
    const std::vector<int64_t> wakesBefore = WakeCounts();

    cRangeRecorder empty;
    empty.RunParallel(5, 4);
    EXPECT_TRUE(empty.Calls().empty());
    EXPECT_EQ(empty.Items(), 0);

    cRangeRecorder single;
    single.RunParallel(3, 3);
    const std::vector<cRangeCall> calls = single.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[0].first, 3);
    EXPECT_EQ(calls[0].last, 3);
    EXPECT_EQ(single.Items(), 1);

    EXPECT_EQ(WakeCounts(), wakesBefore) << "no worker is woken for an empty or single-item range";
    EXPECT_FALSE(nOS::IsParallelRunActive());
}

TEST_F(ParallelTest, OneProcessorRunsEverythingInline) {
    nOS::SetProcessorOverride(1);
    const std::vector<int64_t> wakesBefore = WakeCounts();

    cRangeRecorder process;
    process.RunParallel(0, 99);
    const std::vector<cRangeCall> calls = process.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[0].first, 0);
    EXPECT_EQ(calls[0].last, 99);
    EXPECT_EQ(process.Items(), 100);
    EXPECT_EQ(WakeCounts(), wakesBefore);
}

// The split of a range into jobs, and who runs them: each job is held until all of them run at once, so every job
// must be on a thread of its own, and the caller must be one of them.
TEST_F(ParallelTest, SplitsRangeIntoJobsAndWakesOneWorkerLessThanJobs) {
    struct cCase {
        int32_t first;
        int32_t last;
        int32_t processors;
        std::vector<std::pair<int32_t, int32_t>> jobs;
    };
    const std::vector<cCase> cases = {
        {0, 9, 4, {{0, 1}, {2, 3}, {4, 5}, {6, 9}}},
        {0, 2, 8, {{0, 0}, {1, 1}, {2, 2}}},
        {5, 14, 3, {{5, 7}, {8, 10}, {11, 14}}},
        {-3, 3, 2, {{-3, -1}, {0, 3}}},
        {0, 1, 64, {{0, 0}, {1, 1}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.first << ".." << c.last << " on " << c.processors);
        nOS::SetProcessorOverride(c.processors);
        const int32_t count = int32_t(c.jobs.size());
        const std::vector<int64_t> wakesBefore = WakeCounts();

        cRangeRecorder process(count);
        process.RunParallel(c.first, c.last);
        EXPECT_FALSE(process.GateTimedOut()) << "not every job found a thread of its own";

        const std::vector<cParallelJob> jobs = nOS::GetParallelJobs();
        ASSERT_EQ(int32_t(jobs.size()), count);
        for (int32_t i = 0; i < count; i++) {
            EXPECT_EQ(jobs[size_t(i)].process, &process);
            EXPECT_EQ(jobs[size_t(i)].first, c.jobs[size_t(i)].first) << "job " << i;
            EXPECT_EQ(jobs[size_t(i)].last, c.jobs[size_t(i)].second) << "job " << i;
        }

        const std::vector<cRangeCall> calls = process.Calls();
        std::set<std::pair<int32_t, int32_t>> ranges;
        std::set<std::thread::id> threads;
        for (const cRangeCall& call : calls) {
            ranges.insert({call.first, call.last});
            threads.insert(call.thread);
        }
        EXPECT_EQ(calls.size(), c.jobs.size());
        const std::set<std::pair<int32_t, int32_t>> expectedRanges(c.jobs.begin(), c.jobs.end());
        EXPECT_EQ(ranges, expectedRanges);
        EXPECT_EQ(int32_t(threads.size()), count);
        EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u) << "the caller takes part";
        EXPECT_EQ(process.Items(), c.last - c.first + 1);

        const std::vector<int64_t> wakesAfter = WakeCounts();
        for (int32_t j = 0; j < 64; j++)
            EXPECT_EQ(wakesAfter[size_t(j)] - wakesBefore[size_t(j)], j < count - 1 ? 1 : 0) << "worker " << j + 1;
        EXPECT_GE(nOS::GetParallelWorkerCount(), count - 1);
        EXPECT_FALSE(nOS::IsParallelRunActive());
    }
}

TEST_F(ParallelTest, CreatesWorkersOnFirstNeedAndReusesThem) {
    const int32_t before = nOS::GetParallelWorkerCount();
    std::vector<nOS::cParallelThread*> existing;
    for (int32_t i = 0; i < before; i++)
        existing.push_back(nOS::GetParallelWorker(i));

    // A run that needs two workers more than the pool holds creates exactly those two.
    const int32_t needed = before + 2;
    if (needed > 63)
        GTEST_SKIP() << "the pool already holds " << before << " workers";
    nOS::SetProcessorOverride(needed + 1);
    cItemCounter first(0, 999);
    first.RunParallel(0, 999);
    EXPECT_EQ(first.Faults(), 0);
    ASSERT_EQ(nOS::GetParallelWorkerCount(), needed);
    for (int32_t i = 0; i < needed; i++) {
        nOS::cParallelThread* worker = nOS::GetParallelWorker(i);
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(std::u16string(worker->GetName().View()), WorkerName(i + 1));
        EXPECT_EQ(worker->Index(), i + 1);
        EXPECT_TRUE(worker->IsRunning()) << "workers are never stopped";
        if (i < before) {
            EXPECT_EQ(worker, existing[size_t(i)]);
        }
    }

    std::vector<nOS::cParallelThread*> pool;
    for (int32_t i = 0; i < needed; i++)
        pool.push_back(nOS::GetParallelWorker(i));

    // Runs that need no more workers create none.
    for (int32_t processors : {3, needed + 1}) {
        nOS::SetProcessorOverride(processors);
        cItemCounter again(0, 999);
        again.RunParallel(0, 999);
        EXPECT_EQ(again.Faults(), 0);
        ASSERT_EQ(nOS::GetParallelWorkerCount(), needed);
        for (int32_t i = 0; i < needed; i++)
            EXPECT_EQ(nOS::GetParallelWorker(i), pool[size_t(i)]);
    }
}

// Every index reaches ProcessItem exactly once, whatever the number of threads, with and without spinning workers.
TEST_F(ParallelTest, DefaultProcessRangeHandsOutEveryItemOnce) {
    struct cCase {
        int32_t first;
        int32_t last;
        int32_t processors;
    };
    const std::vector<cCase> cases = {
        {0, 0, 4},
        {0, 1, 2},
        {0, 9, 4},
        {0, 2, 8},
        {-5, 5, 3},
        {0, 999, 64},
        {100, 163, 64},
        {0, 200000, 16},
        {0, 63, 64},
        {0, 64, 64},
        {7, 7000, 5},
        {0, 1000, 1},
        {2147483600, 2147483647, 8},
        {-2147483648, -2147483600, 8},
    };
    for (bool spin : {false, true}) {
        nOS::SetWorkerSpin(spin);
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "range " << c.first << ".." << c.last << " on " << c.processors
                                            << (spin ? " with spin" : ""));
            nOS::SetProcessorOverride(c.processors);
            // Back-to-back runs exercise workers that are still spinning, or waking late, from the previous run.
            for (int repeat = 0; repeat < 3; repeat++) {
                cItemCounter process(c.first, c.last);
                process.RunParallel(c.first, c.last);
                EXPECT_EQ(process.Faults(), 0);
            }
        }
    }
}

// Items that each take a while: every item waits until two threads have started items of the run (after one time-out,
// none waits any more).
class cMeetingItems : public cParallelProcess {
public:
    void Run() override {}
    void ProcessItem(int32_t index) override {
        std::unique_lock<std::mutex> lock(mMutex);
        mThreads.insert(std::this_thread::get_id());
        mCondition.notify_all();
        if (!mAlone && !mCondition.wait_for(lock, std::chrono::seconds(5), [&] { return mThreads.size() >= 2; }))
            mAlone = true;
    }

    std::mutex mMutex;
    std::condition_variable mCondition;
    std::set<std::thread::id> mThreads;
    bool mAlone = false;
};

// On two threads the caller's job holds the remainder, more than half of the range: it must still take the items a
// chunk at a time and leave some for the worker, instead of taking them all at once as if it ran alone.
TEST_F(ParallelTest, CallerWithTheRemainderLeavesItemsForTheWorker) {
    nOS::SetProcessorOverride(2);
    for (int32_t last : {2, 16}) {
        SCOPED_TRACE(testing::Message() << last + 1 << " items");
        cMeetingItems process;
        process.RunParallel(0, last);
        EXPECT_FALSE(process.mAlone) << "one thread took every item";
        EXPECT_EQ(process.mThreads.size(), 2u);
    }
}

// A run started from a job runs its whole range on that job's thread; the outer run stays active meanwhile.
class cNestingProcess : public cParallelProcess {
public:
    void Run() override {}
    void ProcessItem(int32_t index) override {
        cRangeRecorder inner;
        inner.RunParallel(0, 9);
        const std::vector<cRangeCall> calls = inner.Calls();
        bool inline_ = calls.size() == 1 && calls[0].thread == std::this_thread::get_id() && calls[0].first == 0 &&
                       calls[0].last == 9 && inner.Items() == 10;
        if (!inline_)
            mFaults.fetch_add(1);
        if (!nOS::IsParallelRunActive())
            mFlagCleared.fetch_add(1);
        mItems.fetch_add(1);
    }

    std::atomic<int> mFaults{0};
    std::atomic<int> mFlagCleared{0};
    std::atomic<int> mItems{0};
};

TEST_F(ParallelTest, NestedRunRunsInlineAndLeavesOuterRunActive) {
    nOS::SetProcessorOverride(4);
    cNestingProcess outer;
    outer.RunParallel(0, 15);
    EXPECT_EQ(outer.mItems.load(), 16);
    EXPECT_EQ(outer.mFaults.load(), 0);
    EXPECT_EQ(outer.mFlagCleared.load(), 0);
    EXPECT_FALSE(nOS::IsParallelRunActive());

    // The flag is cleared after the outer run: the next run is split again.
    cRangeRecorder after(4);
    after.RunParallel(0, 9);
    EXPECT_EQ(after.Calls().size(), 4u);
    EXPECT_FALSE(after.GateTimedOut());
}

// A run requested from another thread while one is active runs on that thread alone.
class cOuterWithSecondThread : public cParallelProcess {
public:
    void Run() override {}
    void ProcessRange(int32_t first, int32_t last) override {
        if (first != 0)
            return;
        std::thread other([this] {
            mOtherThread = std::this_thread::get_id();
            mInner.RunParallel(0, 49);
        });
        other.join();
    }

    std::thread::id mOtherThread;
    cRangeRecorder mInner;
};

TEST_F(ParallelTest, RunFromAnotherThreadWhileActiveRunsOnThatThread) {
    nOS::SetProcessorOverride(4);
    cOuterWithSecondThread outer;
    outer.RunParallel(0, 3);
    const std::vector<cRangeCall> calls = outer.mInner.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].thread, outer.mOtherThread);
    EXPECT_EQ(calls[0].first, 0);
    EXPECT_EQ(calls[0].last, 49);
    EXPECT_EQ(outer.mInner.Items(), 50);
    EXPECT_FALSE(nOS::IsParallelRunActive());
}

struct cCallbackData {
    std::mutex mutex;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::atomic<int> wrongProcess{0};
    std::vector<std::atomic<int>> taken = std::vector<std::atomic<int>>(100);
};

TEST_F(ParallelTest, RunParallelCallbackPassesUserPointerAndJobs) {
    nOS::SetProcessorOverride(4);

    // Contiguous jobs: together they cover the range once.
    cCallbackData data;
    nOS::RunParallelCallback(
        [](cParallelProcess* process, int32_t first, int32_t last, void* user) {
            auto* d = static_cast<cCallbackData*>(user);
            if (process == nullptr)
                d->wrongProcess.fetch_add(1);
            std::lock_guard<std::mutex> lock(d->mutex);
            d->ranges.push_back({first, last});
        },
        0, 99, &data);
    EXPECT_EQ(data.wrongProcess.load(), 0);
    std::set<std::pair<int32_t, int32_t>> ranges(data.ranges.begin(), data.ranges.end());
    EXPECT_EQ(ranges, (std::set<std::pair<int32_t, int32_t>>{{0, 24}, {25, 49}, {50, 74}, {75, 99}}));

    // Items taken one at a time with NextItem against the callback's own bound.
    cCallbackData items;
    nOS::RunParallelCallback(
        [](cParallelProcess* process, int32_t first, int32_t last, void* user) {
            auto* d = static_cast<cCallbackData*>(user);
            for (int32_t i = process->NextItem(); i <= 99; i = process->NextItem())
                d->taken[size_t(i)].fetch_add(1);
        },
        0, 99, &items);
    for (int32_t i = 0; i < 100; i++)
        EXPECT_EQ(items.taken[size_t(i)].load(), 1) << "item " << i;

    // An empty range never calls back.
    cCallbackData none;
    nOS::RunParallelCallback(
        [](cParallelProcess*, int32_t, int32_t, void* user) { static_cast<cCallbackData*>(user)->wrongProcess++; }, 1,
        0, &none);
    EXPECT_EQ(none.wrongProcess.load(), 0);
}

// Who took the jobs of one run: the calling thread, and the pool workers by their 1-based index.
class cParticipants : public cParallelProcess {
public:
    void Run() override {}
    void ProcessRange(int32_t first, int32_t last) override {
        if (std::this_thread::get_id() == mCaller)
            mCallerTook.store(true);
        const int32_t worker = nOS::GetCurrentParallelWorker();
        if (worker > 0)
            mWorkers.fetch_or(uint64_t(1) << (worker & 63));
        cParallelProcess::ProcessRange(first, last);
    }

    const std::thread::id mCaller = std::this_thread::get_id();
    std::atomic<bool> mCallerTook{false};
    std::atomic<uint64_t> mWorkers{0};
};

// Back-to-back runs of many jobs and of few, with tiny jobs: workers woken for a large run often find its jobs gone
// and wake late, or spin on, while the next run is open. In every run the caller takes part, and no worker other
// than the ones woken for that run (pool positions 1 to count - 1) takes a job.
TEST_F(ParallelTest, CallerTakesPartAndOnlyWokenWorkersJoin) {
    constexpr int kRuns = 500;
    for (bool spin : {false, true}) {
        SCOPED_TRACE(spin ? "with spin" : "without spin");
        nOS::SetWorkerSpin(spin);
        int callerAbsent = 0;
        int strangers = 0;
        std::string first;
        for (int run = 0; run < kRuns; run++) {
            const int32_t count = run % 2 == 0 ? 8 : 2;
            nOS::SetProcessorOverride(count);
            cParticipants process;
            process.RunParallel(0, 63);
            const uint64_t woken = ((uint64_t(1) << count) - 1) & ~uint64_t(1); // bits 1 .. count - 1
            const bool absent = !process.mCallerTook.load();
            const uint64_t others = process.mWorkers.load() & ~woken;
            callerAbsent += absent;
            strangers += others != 0;
            if ((absent || others != 0) && first.empty())
                first = "run " + std::to_string(run) + " of " + std::to_string(count) + " jobs: caller " +
                        (absent ? "absent" : "present") + ", workers outside the run " + std::to_string(others);
        }
        EXPECT_EQ(callerAbsent, 0) << first;
        EXPECT_EQ(strangers, 0) << first;
    }
}

// A worker stops when asked, whether it sleeps (never woken) or still watches for its next wake-up on the processor
// (just woken, for a run that has no jobs for it). A worker that missed the request would hang the test.
TEST_F(ParallelTest, WorkerStopsWhetherAsleepOrWatching) {
    for (bool woken : {false, true}) {
        SCOPED_TRACE(woken ? "woken" : "asleep");
        nOS::cParallelThread worker(99);
        worker.Start();
        if (woken)
            worker.Signal(0);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        worker.Stop();
        EXPECT_FALSE(worker.IsRunning());
    }
}

TEST_F(ParallelTest, WorkerSpinSetting) {
    EXPECT_FALSE(nOS::GetWorkerSpin());
    nOS::SetWorkerSpin(true);
    EXPECT_TRUE(nOS::GetWorkerSpin());
    nOS::SetWorkerSpin(false);
    EXPECT_FALSE(nOS::GetWorkerSpin());
}

} // namespace
