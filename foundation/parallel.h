#pragma once
#include <cstdint>
#include <mutex>

#include "foundation/atomic_int.h"

namespace nOS {

// Data-parallel work over an inclusive range of item indices. A subclass either overrides ProcessItem and keeps
// the default ProcessRange (items handed out from one shared counter, in chunks that shrink to single items as the
// range runs out, to whichever thread asks next), or overrides
// ProcessRange to work on one contiguous job [first, last], possibly taking items with NextItem.
//
// RunParallel spreads the range over the program-wide worker pool plus the calling thread and returns when every
// item is done. The calling thread always takes part, and only the workers woken for a run take its jobs. Only one run
// is active in the whole program at a time; a run requested while another is active (from inside a job, or from another
// thread) runs its whole range on the calling thread.
class cParallelProcess {
public:
    cParallelProcess();
    virtual ~cParallelProcess();
    cParallelProcess(const cParallelProcess&) = delete;
    cParallelProcess& operator=(const cParallelProcess&) = delete;

    // The subclass's entry: sets up its work and calls RunParallel.
    virtual void Run() = 0;
    virtual void ProcessItem(int32_t index);
    // Default: takes chunks of items from the shared counter until they pass the run's last index; the job's bounds
    // only tell how many participants share the range.
    virtual void ProcessRange(int32_t first, int32_t last);

    void RunParallel(int32_t first, int32_t last);
    // Hands out the next item index (the counter's value before the increment).
    int32_t NextItem() { return mItemCounter.Increment(); }
    // Takes the next chunk of items from the shared counter into begin .. end, as the default ProcessRange takes them
    // (about a share of what is left per participant, judged from the job first .. last it was given); false when
    // none is left.
    bool TakeChunk(int32_t first, int32_t last, int32_t& begin, int32_t& end);

    int32_t First() const { return mFirst; }
    int32_t Last() const { return mLast; }

private:
    // How many pieces what is left is cut into for the job first .. last (1: the job holds the whole range).
    int64_t ChunkSplit(int32_t first, int32_t last) const;
    // TakeChunk with the job's split worked out once.
    bool TakeChunkOfSplit(int64_t split, int32_t& begin, int32_t& end);

    // The item counter and bounds belong to one run at a time: runs of one object from several threads (an engine
    // called from the rows of another) take turns instead of sharing the counter.
    std::mutex mRunMutex;
    cAtomicInt mItemCounter;
    int32_t mFirst;
    int32_t mLast;
};

// A parallel run of a plain function: callback(process, first, last, user) is called for every job.
class cRunParallel : public cParallelProcess {
public:
    typedef void (*tCallback)(cParallelProcess* process, int32_t first, int32_t last, void* user);

    cRunParallel(tCallback callback, int32_t first, int32_t last, void* user);

    void Run() override;
    void ProcessRange(int32_t first, int32_t last) override;

private:
    tCallback mCallback;
    int32_t mFirst;
    int32_t mLast;
    void* mUser;
};

// One contiguous part of a run's range.
struct cParallelJob {
    cParallelProcess* process;
    int32_t first;
    int32_t last;
};

// The worker thread of the pool; defined in foundation/internal/parallel_internal.h.
class cParallelThread;

void RunParallelCallback(cRunParallel::tCallback callback, int32_t first, int32_t last, void* user);

// Called after finishing job `finished`: the index of the next job to run, or a negative value when none is left.
int32_t TakeParallelJob(int32_t finished);

// With spin on, workers of even index poll for new jobs for up to 5 ms after their last job instead of blocking.
void SetWorkerSpin(bool spin);
bool GetWorkerSpin();

} // namespace nOS
