#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/process_lock.h"
#include "foundation/wide_string.h"

namespace nOS {

struct cThreadPrivate;

// Base of every background thread. Cooperative: Run polls the request flags and returns by itself.
class cThread {
public:
    explicit cThread(const cWString& name);
    virtual ~cThread();
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;

    virtual void Stop();
    virtual void Run() = 0;

    bool Start();
    void Wake();
    void StopIfRunning();
    bool IsRunning() const;
    bool IsStopRequested() const;
    bool IsWakeRequested() const;
    void SetAutoDelete();
    void SetPriority(int32_t value);
    cProcessLock* GetLock();
    const cWString& GetName() const { return mName; }

private:
    // Ends the running thread's socket waits (its wake descriptor).
    void SignalWake();

    cThreadPrivate* mPrivate;
    cWString mName;
};

// The wake descriptor of the thread object running on the calling thread, or -1 (another thread, or the system
// gave none): readable once the thread is asked to stop or wake, so that a wait that also watches it ends at once.
int GetCurrentThreadWakeDescriptor();

void Sleep(int32_t milliseconds);
void SleepSeconds(int32_t seconds);
void SleepSeconds(double seconds);

// A thread that calls registered callbacks after a delay, once or periodically.
class cTimer : public cThread {
public:
    typedef void (*tCallback)(void* object);

    cTimer(double delay, double period, bool oneShot);
    ~cTimer() override;

    void Run() override;
    virtual void Tick();

    void AddCallback(tCallback function, void* object);
    void SetInterval(double seconds);
    void StartIfStopped();
    double GetPeriod() const;

private:
    struct cCallback {
        tCallback function;
        void* object;
    };
    // Read by the running timer while SetInterval may change them from another thread.
    std::atomic<double> mDelay;
    std::atomic<double> mPeriod;
    bool mOneShot;
    int32_t mCallbackCount;
    int32_t mCallbackCapacity;
    cCallback* mCallbacks;
    cProcessLock mLock;
};

} // namespace nOS
