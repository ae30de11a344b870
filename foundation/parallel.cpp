#include "foundation/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "foundation/atomic_int.h"
#include "foundation/event_handle.h"
#include "foundation/internal/parallel_internal.h"
#include "foundation/pointer_array.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"

namespace nOS {

namespace {

constexpr int32_t kMaxWorkers = 64;
// How long the caller waits on the processor for the workers' last jobs before it sleeps.
constexpr double kCallerSpinSeconds = 50e-6;
// How long a worker watches for its next wake-up on the processor after a run before it sleeps. Runs come back to
// back (a view drawn band after band, rows in several passes): a worker still watching joins the next one at once and
// its caller's signal makes no system call, where waking a sleeping worker costs the caller a futex wake and the run
// the tens of microseconds until the worker is scheduled. Short enough that an idle program's workers are asleep
// within a fraction of a millisecond.
constexpr double kWorkerWatchSeconds = 100e-6;

// The next-job word: the run's generation in the high half, the index of the next job to take in the low half
// (counted downwards, -1 when none is left). One word, so that taking a job and checking its run are one step.
constexpr uint64_t PackJob(uint32_t generation, int32_t index) {
    return uint64_t(generation) << 32 | uint32_t(index);
}

constexpr uint32_t GenerationOf(uint64_t word) {
    return uint32_t(word >> 32);
}

constexpr int32_t IndexOf(uint64_t word) {
    return int32_t(uint32_t(word));
}

thread_local int32_t tWorkerIndex = 0;

// The framework's program-wide state. Made on first use and never destroyed: workers stay blocked on their events
// until the process ends, so nothing they touch may be torn down by the exit-time destructors.
struct cParallelState {
    // Set by the run that holds the pool; a run that finds it set (exchange) runs on its own thread.
    std::atomic<bool> running{false};

    // Jobs of the current run: written only while closed is 1 and the next-job index is -1.
    int32_t jobCount = 0;
    int32_t jobCapacity = 16;
    cParallelJob* jobs = new cParallelJob[16]();

    // Every split run gets the next generation; a worker is told the generation it is woken for and takes jobs of
    // that run only, so a wake-up that comes late (after its run ended) cannot join a later run. Written by the
    // caller that holds the run flag.
    uint32_t generation = 0;
    std::atomic<uint64_t> nextJob{PackJob(0, -1)};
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

// Takes the next job of the run of that generation: its index, or -1 when that run has no job left or has ended.
int32_t TakeJobOf(cParallelState& state, uint32_t generation) {
    uint64_t word = state.nextJob.load();
    for (;;) {
        const int32_t index = IndexOf(word);
        if (GenerationOf(word) != generation || index < 0)
            return -1;
        if (state.nextJob.compare_exchange_weak(word, PackJob(generation, index - 1)))
            return index;
    }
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

int64_t cParallelProcess::ChunkSplit(int32_t first, int32_t last) const {
    // Chunks shrink with what is left (a share of it per participant), so that a run of many small items costs a few
    // interlocked steps per participant instead of one per item, and its last items still go one at a time to
    // whichever thread is free. The number of participants is judged from the share of the range this job was given
    // (a rounded-down count: the job with the remainder holds more than its share). A job that holds the whole range
    // (a run on one thread) takes it in one chunk; any other job leaves items for the rest.
    const int64_t total = int64_t(mLast) - int64_t(mFirst) + 1;
    const int64_t share = std::max<int64_t>(int64_t(last) - int64_t(first) + 1, 1);
    return share >= total ? 1 : 2 * std::clamp<int64_t>(total / share, 1, kMaxWorkers);
}

inline bool cParallelProcess::TakeChunkOfSplit(int64_t split, int32_t& begin, int32_t& end) {
    const int64_t next = mItemCounter.Get();
    // The counter runs a little past the last item (once per participant); a range that ends near the top of the
    // int32 range would wrap around, which the lower bound catches.
    if (next > mLast || next < mFirst)
        return false;
    // A single participant takes the rest in one chunk, without the division.
    const int64_t rest = int64_t(mLast) - next + 1;
    const int32_t chunk = int32_t(split == 1 ? rest : std::max<int64_t>(rest / split, 1));
    const int64_t taken = mItemCounter.Add(chunk);
    if (taken > mLast || taken < mFirst)
        return false;
    begin = int32_t(taken);
    end = int32_t(std::min<int64_t>(taken + chunk - 1, mLast));
    return true;
}

bool cParallelProcess::TakeChunk(int32_t first, int32_t last, int32_t& begin, int32_t& end) {
    return TakeChunkOfSplit(ChunkSplit(first, last), begin, end);
}

void cParallelProcess::ProcessRange(int32_t first, int32_t last) {
    // The split is the job's: worked out once, not per chunk (the items can be as small as a call).
    const int64_t split = ChunkSplit(first, last);
    int32_t begin = 0;
    int32_t end = 0;
    while (TakeChunkOfSplit(split, begin, end)) {
        // Four calls a step: the same calls in the same order, with a quarter of the loop's own branches, which
        // matters when the items are as small as the call.
        int64_t i = begin;
        for (; i + 3 <= end; i += 4) {
            ProcessItem(int32_t(i));
            ProcessItem(int32_t(i + 1));
            ProcessItem(int32_t(i + 2));
            ProcessItem(int32_t(i + 3));
        }
        for (; i <= end; i++)
            ProcessItem(int32_t(i));
    }
}

void cParallelProcess::RunParallel(int32_t first, int32_t last) {
    if (last < first)
        return;
    const std::lock_guard<std::mutex> ownRun(mRunMutex);
    mItemCounter.Set(first);
    mFirst = first;
    mLast = last;

    cParallelState& state = State();
    if (state.running.exchange(true, std::memory_order_acquire)) {
        // Nested run (from a job) or a run from another thread while one is active: all of it on this thread.
        ProcessRange(first, last);
        return;
    }

    const int32_t processors = GetProcessorCount();
    if (processors < 2 || first == last) {
        ProcessRange(first, last);
    } else {
        state.closed.Set(1);
        const int64_t n = int64_t(last) - int64_t(first) + 1;
        const int32_t count = int32_t(std::min<int64_t>(processors, n));
        const int64_t part = n / count;

        const uint32_t generation = ++state.generation;
        state.jobCount = 0;
        state.nextJob.store(PackJob(generation, -1));
        state.remaining.Set(0);
        for (int32_t i = 0; i < count; i++) {
            cParallelJob job;
            job.process = this;
            job.first = int32_t(first + i * part);
            job.last = (i == count - 1) ? last : int32_t(first + (i + 1) * part - 1);
            state.AppendJob(job);
        }
        // The calling thread is the count-th participant: it keeps the highest job (the one with the remainder) for
        // itself before any job can be taken, so it takes part whatever the workers do.
        const int32_t own = count - 1;
        state.remaining.Set(count);
        state.nextJob.store(PackJob(generation, own - 1));
        state.closed.Set(0);

        // count - 1 workers are woken for this run.
        for (int32_t j = 0; j < count - 1; j++) {
            if (state.pool.Count() <= j) {
                cParallelThread* worker = new cParallelThread(j + 1);
                // A worker that cannot be started stays in the pool: the other participants take its jobs.
                worker->Start();
                state.pool.Append(worker);
            }
            static_cast<cParallelThread*>(state.pool[j])->Signal(generation);
            state.wakeCounts[j].fetch_add(1, std::memory_order_relaxed);
        }

        RunJobs(state, own);
        // The jobs still held by workers are mostly short: wait for them on the processor for a moment before
        // sleeping, since a sleep and its wake-up cost more than a short job. The done event is consumed either way.
        if (state.remaining.Get() > 0) {
            const double until = GetMonotonicTime() + kCallerSpinSeconds;
            while (state.remaining.Get() > 0 && GetMonotonicTime() < until) {
                for (int32_t i = 0; i < 16; i++)
                    CpuRelax();
            }
        }
        state.done.Wait();
    }

    state.running.store(false, std::memory_order_release);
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
    // The finished job keeps its run open, so the current generation is the run of the caller.
    int32_t result = state.closed.Get() != 0 ? -1 : TakeJobOf(state, GenerationOf(state.nextJob.load()));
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
    tWorkerIndex = mIndex;
    // Intervals on the monotonic clock, so that a change of the wall clock cannot make a worker spin on.
    double t = GetMonotonicTime();
    // Set after a wake-up: the next one is watched for a moment before the worker sleeps.
    bool watch = false;
    while (!IsStopRequested()) {
        if (mQuit.load())
            break;
        bool waited = false;
        if (!GetWorkerSpin() || (mIndex & 1) != 0 || GetMonotonicTime() > t + 0.005) {
            if (!watch || !WatchForWake())
                mWake.Wait();
            if (IsStopRequested() || mQuit.load())
                break;
            waited = true;
        }
        // Only the run this worker was last woken for; a spinning worker sees a new run once it is told of it.
        if (state.closed.Get() == 0 && RunJobs(state, TakeJobOf(state, mRun.load())))
            t = GetMonotonicTime();
        else if (!waited)
            CpuRelax();
        watch = waited;
    }
}

bool cParallelThread::WatchForWake() {
    const double until = GetMonotonicTime() + kWorkerWatchSeconds;
    do {
        for (int32_t i = 0; i < 8; i++) {
            if (mWake.TryWait())
                return true;
            CpuRelax();
        }
        // Gives the processor to any other thread that is ready to run on it: the watch is worth only an idle one.
        std::this_thread::yield();
    } while (GetMonotonicTime() < until);
    return mWake.TryWait();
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

int32_t GetCurrentParallelWorker() {
    return tWorkerIndex;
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
    return State().running.load(std::memory_order_acquire);
}

} // namespace nOS
