#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/event_handle.h"
#include "foundation/parallel.h"
#include "foundation/thread.h"

namespace nOS {

// One worker of the parallel-processing pool: blocks on its wake event, then takes jobs until none is left. After a
// wake-up it watches for the next one on the processor for a moment (well under a millisecond) before it blocks again.
// Workers are created on first need and never stopped while the program runs.
class cParallelThread : public cThread {
public:
    explicit cParallelThread(int32_t index);
    ~cParallelThread() override;

    void Stop() override;
    void Run() override;

    int32_t Index() const { return mIndex; }
    // Wakes the worker for the run of that generation; it takes jobs of that run only.
    void Signal(uint32_t run) {
        mRun.store(run);
        mWake.Set();
    }

private:
    // Watches for a wake-up for a moment on the processor; true when one came (its signal is consumed).
    bool WatchForWake();

    int32_t mIndex; // 1-based position in the pool
    cEventHandle mWake;
    std::atomic<bool> mQuit{false};
    std::atomic<uint32_t> mRun{0}; // generation of the run it was last woken for
};

// What the tests observe of the framework's state.
int32_t GetParallelWorkerCount();
cParallelThread* GetParallelWorker(int32_t position);
// The 1-based index of the pool worker running on the calling thread; 0 on any other thread.
int32_t GetCurrentParallelWorker();
// How often the worker at this pool position has been signalled since it was created.
int64_t GetParallelWakeCount(int32_t position);
// The jobs of the most recent run that was split (rebuilt by every such run).
std::vector<cParallelJob> GetParallelJobs();
// True while a run is active.
bool IsParallelRunActive();

} // namespace nOS
