#include "foundation/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "foundation/atomic_int.h"
#include "foundation/event_handle.h"
#include "foundation/internal/parallel_internal.h"
#include "foundation/pointer_array.h"
#include "foundation/process_lock.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"

namespace nOS {

namespace {

constexpr int32_t kMaxWorkers = 64;

// The framework's program-wide state. Made on first use and never destroyed: workers stay blocked on their events
// until the process ends, so nothing they touch may be torn down by the exit-time destructors.
struct cParallelState {
    cProcessLock runLock; // guards `running` only
    bool running = false;

    // Jobs of the current run: written only while closed is 1 and the next-job counter is -1.
    int32_t jobCount = 0;
    int32_t jobCapacity = 16;
    cParallelJob* jobs = new cParallelJob[16]();

    cAtomicInt nextJob{-1}; // counted downwards
    cAtomicInt remaining{0};
    cAtomicInt closed{1};
    cEventHandle done;

    cPointerArray pool; // of cParallelThread, grows on demand, never shrinks
    std::atomic<int64_t> wakeCounts[kMaxWorkers] = {};

    void AppendJob(const cParallelJob& job) {
        if (jobCount == jobCapacity) {
            int32_t capacity = jobCount + 17;
            cParallelJob* grown = new cParallelJob[capacity]();
            std::memcpy(grown, jobs, sizeof(cParallelJob) * size_t(jobCount));
            delete[] jobs;
            jobs = grown;
            jobCapacity = capacity;
        }
        jobs[jobCount++] = job;
    }
};

cParallelState& State() {
    static cParallelState* const state = new cParallelState;
    return *state;
}

std::atomic<bool> gWorkerSpin{false};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Runs jobs from index j downwards until none is left; true when at least one job ran.
bool RunJobs(cParallelState& state, int32_t j) {
    bool ran = false;
    while (j >= 0) {
        const cParallelJob job = state.jobs[j];
        job.process->ProcessRange(job.first, job.last);
        ran = true;
        j = TakeParallelJob(j);
    }
    return ran;
}

} // namespace

// ---- cParallelProcess -----------------------------------------------------------------------------------------

cParallelProcess::cParallelProcess() : mItemCounter(0), mFirst(0), mLast(0) {}

cParallelProcess::~cParallelProcess() = default;

void cParallelProcess::ProcessItem(int32_t index) {}

void cParallelProcess::ProcessRange(int32_t first, int32_t last) {
    for (;;) {
        int32_t i = NextItem();
        // The counter runs a little past the last item (once per participant); a range that ends near the top of
        // the int32 range would wrap around, which the second test catches.
        if (i > mLast || i < mFirst)
            return;
        ProcessItem(i);
    }
}

void cParallelProcess::RunParallel(int32_t first, int32_t last) {
    if (last < first)
        return;
    mItemCounter.Set(first);
    mFirst = first;
    mLast = last;

    cParallelState& state = State();
    state.runLock.Lock();
    if (state.running) {
        // Nested run (from a job) or a run from another thread while one is active: all of it on this thread.
        state.runLock.Unlock();
        ProcessRange(first, last);
        return;
    }
    state.running = true;
    state.runLock.Unlock();

    const int32_t processors = GetProcessorCount();
    if (processors < 2 || first == last) {
        ProcessRange(first, last);
    } else {
        state.closed.Set(1);
        const int64_t n = int64_t(last) - int64_t(first) + 1;
        const int32_t count = int32_t(std::min<int64_t>(processors, n));
        const int64_t part = n / count;

        state.jobCount = 0;
        state.nextJob.Set(-1);
        state.remaining.Set(0);
        for (int32_t i = 0; i < count; i++) {
            cParallelJob job;
            job.process = this;
            job.first = int32_t(first + i * part);
            job.last = (i == count - 1) ? last : int32_t(first + (i + 1) * part - 1);
            state.AppendJob(job);
        }
        state.nextJob.Set(count - 1);
        state.remaining.Set(count);
        state.closed.Set(0);

        // count - 1 workers are woken; the calling thread is the count-th participant.
        for (int32_t j = 0; j < count - 1; j++) {
            if (state.pool.Count() <= j) {
                cParallelThread* worker = new cParallelThread(j + 1);
                // A worker that cannot be started stays in the pool: the other participants take its jobs.
                worker->Start();
                state.pool.Append(worker);
            }
            static_cast<cParallelThread*>(state.pool[j])->Signal();
            state.wakeCounts[j].fetch_add(1, std::memory_order_relaxed);
        }

        if (state.closed.Get() == 0)
            RunJobs(state, state.nextJob.Add(-1));
        state.done.Wait();
    }

    state.runLock.Lock();
    state.running = false;
    state.runLock.Unlock();
}

// ---- cRunParallel ---------------------------------------------------------------------------------------------

cRunParallel::cRunParallel(tCallback callback, int32_t first, int32_t last, void* user)
    : mCallback(callback), mFirst(first), mLast(last), mUser(user) {}

void cRunParallel::Run() {
    RunParallel(mFirst, mLast);
}

void cRunParallel::ProcessRange(int32_t first, int32_t last) {
    mCallback(this, first, last, mUser);
}

void RunParallelCallback(cRunParallel::tCallback callback, int32_t first, int32_t last, void* user) {
    cRunParallel process(callback, first, last, user);
    process.RunParallel(first, last);
}

// ---- jobs and workers -----------------------------------------------------------------------------------------

int32_t TakeParallelJob(int32_t finished) {
    cParallelState& state = State();
    int32_t result = state.closed.Get() != 0 ? -1 : state.nextJob.Add(-1);
    if (state.remaining.Add(-1) <= 1) {
        // The last unfinished job of the run: close it and release the caller.
        state.closed.Set(1);
        state.done.Set();
    }
    return result;
}

void SetWorkerSpin(bool spin) {
    gWorkerSpin.store(spin, std::memory_order_relaxed);
}

bool GetWorkerSpin() {
    return gWorkerSpin.load(std::memory_order_relaxed);
}

cParallelThread::cParallelThread(int32_t index)
    : cThread(cWString::Format(u"cParallelThread %d", int(index))), mIndex(index) {}

cParallelThread::~cParallelThread() {
    mQuit.store(true);
    mWake.Set();
    cThread::Stop();
}

void cParallelThread::Stop() {
    mQuit.store(true);
    mWake.Set();
    cThread::Stop();
}

void cParallelThread::Run() {
    cParallelState& state = State();
    // Intervals on the monotonic clock, so that a change of the wall clock cannot make a worker spin on.
    double t = GetMonotonicTime();
    while (!IsStopRequested()) {
        if (mQuit.load())
            break;
        bool waited = false;
        if (!GetWorkerSpin() || (mIndex & 1) != 0 || GetMonotonicTime() > t + 0.005) {
            mWake.Wait();
            if (IsStopRequested() || mQuit.load())
                break;
            waited = true;
        }
        if (state.closed.Get() == 0) {
            if (RunJobs(state, state.nextJob.Add(-1)))
                t = GetMonotonicTime();
        } else if (!waited) {
            CpuRelax();
        }
    }
}

// ---- what the tests observe -----------------------------------------------------------------------------------

int32_t GetParallelWorkerCount() {
    return State().pool.Count();
}

cParallelThread* GetParallelWorker(int32_t position) {
    cParallelState& state = State();
    if (position < 0 || position >= state.pool.Count())
        return nullptr;
    return static_cast<cParallelThread*>(state.pool[position]);
}

int64_t GetParallelWakeCount(int32_t position) {
    if (position < 0 || position >= kMaxWorkers)
        return 0;
    return State().wakeCounts[position].load(std::memory_order_relaxed);
}

std::vector<cParallelJob> GetParallelJobs() {
    cParallelState& state = State();
    return std::vector<cParallelJob>(state.jobs, state.jobs + state.jobCount);
}

bool IsParallelRunActive() {
    cParallelState& state = State();
    cProcessLockGuard guard(state.runLock);
    return state.running;
}

} // namespace nOS
