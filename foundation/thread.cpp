#include "foundation/thread.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/internal/thread_internal.h"
#include "foundation/small_block_pool.h"
#include "foundation/system_info.h"
#include "platform/thread.h"

namespace nOS {

// The state a thread object shares with its running thread.
struct cThreadPrivate {
    explicit cThreadPrivate(cThread* ownerThread) : owner(ownerThread) {}

    cThread* owner;
    cProcessLock lock; // for the users of the thread; the class itself never takes it
    std::atomic<bool> running{false};
    // Serialises Start, Stop and the release of the handle, so that a handle is never joined twice.
    std::mutex control;
    nPlatform::cThreadHandle handle;
    // Kernel id of the thread while Run executes, 0 otherwise; guarded so SetPriority never reaches a finished thread.
    std::mutex idMutex;
    int32_t threadId = 0;
    // The running thread's wake descriptor (guarded by idMutex; -1 while it does not run): signalled by Stop and
    // Wake, so that the thread's socket waits end at once.
    int wakeDescriptor = -1;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> wakeRequested{false};
    std::atomic<int32_t> priority{0};
    std::atomic<bool> autoDelete{false};
    std::atomic<bool> startComplete{false};
};

namespace {

// Numbers every thread object constructed in the program, named or not; the first gets 1.
std::atomic<int32_t> gThreadCounter{1};

std::atomic<double (*)()> gTimerNow{nullptr};
std::atomic<void (*)(double)> gTimerSleep{nullptr};

// The wake descriptor of the thread object that runs on this thread (-1 on other threads).
thread_local int tWakeDescriptor = -1;

double TimerNow() {
    double (*now)() = gTimerNow.load();
    return now ? now() : GetMonotonicTime();
}

void TimerSleep(double seconds) {
    void (*sleepSeconds)(double) = gTimerSleep.load();
    if (sleepSeconds)
        sleepSeconds(seconds);
    else
        SleepSeconds(seconds);
}

void ThreadEntry(void* argument) {
    cThreadPrivate* state = static_cast<cThreadPrivate*>(argument);
    cThread* owner = state->owner;
    {
        cNarrowText name(owner->GetName());
        nPlatform::SetCurrentThreadName(name.View());
    }
    {
        std::lock_guard<std::mutex> hold(state->idMutex);
        state->threadId = nPlatform::GetCurrentThreadId();
        state->wakeDescriptor = nPlatform::CreateWakeDescriptor();
        // A request made before the descriptor existed still ends the first wait.
        if (state->stopRequested.load() || state->wakeRequested.load())
            nPlatform::SignalWakeDescriptor(state->wakeDescriptor);
        tWakeDescriptor = state->wakeDescriptor;
    }
    owner->Run();
    // The blocks this thread cached go back to the shared lists now, before anyone can see it has stopped, rather
    // than when the system ends the thread after a detached owner is deleted.
    cSmallBlockPool::ReleaseThreadCache();
    // Once running is false the owner may delete the object, so everything needed afterwards is read first.
    bool autoDelete = state->autoDelete.load();
    {
        std::lock_guard<std::mutex> hold(state->idMutex);
        state->threadId = 0;
        tWakeDescriptor = -1;
        nPlatform::CloseWakeDescriptor(state->wakeDescriptor);
        state->wakeDescriptor = -1;
    }
    state->running.store(false);
    if (!autoDelete)
        return;
    // Start writes the handle after the thread already runs: wait until it has finished.
    while (!state->startComplete.load())
        SleepSeconds(0.001);
    state->startComplete.store(false);
    {
        std::lock_guard<std::mutex> hold(state->control);
        nPlatform::DetachThread(state->handle);
    }
    delete owner;
}

} // namespace

namespace nInternal {

void SetTimerClockForTesting(double (*now)(), void (*sleepSeconds)(double)) {
    gTimerNow.store(now);
    gTimerSleep.store(sleepSeconds);
}

int32_t SecondsToMilliseconds(double seconds) {
    double milliseconds = std::trunc(seconds * 1000.0);
    if (!(milliseconds > 0.0)) // negative, zero or not a number
        return 0;
    if (milliseconds >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(milliseconds);
}

} // namespace nInternal

cThread::cThread(const cWString& name) : mPrivate(new cThreadPrivate(this)) {
    int32_t number = gThreadCounter.fetch_add(1);
    mName = name.IsEmpty() ? cWString::Format(u"CRV:%d", number) : name;
}

cThread::~cThread() {
    {
        std::lock_guard<std::mutex> hold(mPrivate->control);
        // The thread of a run that ended by itself may still be leaving its entry: wait for it.
        nPlatform::JoinThread(mPrivate->handle);
    }
    delete mPrivate;
    mPrivate = nullptr;
}

bool cThread::Start() {
    std::lock_guard<std::mutex> hold(mPrivate->control);
    if (mPrivate->running.load())
        return false;
    if (mPrivate->handle.valid) {
        // The earlier run ended by itself; its stop request is already clear.
        nPlatform::JoinThread(mPrivate->handle);
        mPrivate->wakeRequested.store(false);
    }
    mPrivate->running.store(true);
    bool started = nPlatform::CreateThread(ThreadEntry, mPrivate, mPrivate->handle);
    if (!started)
        mPrivate->running.store(false);
    mPrivate->startComplete.store(true);
    return started;
}

void cThread::Stop() {
    std::lock_guard<std::mutex> hold(mPrivate->control);
    if (!mPrivate->running.load())
        return;
    mPrivate->stopRequested.store(true);
    mPrivate->wakeRequested.store(true);
    SignalWake();
    nPlatform::JoinThread(mPrivate->handle);
    mPrivate->stopRequested.store(false);
    mPrivate->wakeRequested.store(false);
}

void cThread::Wake() {
    if (!mPrivate->running.load())
        return;
    mPrivate->wakeRequested.store(true);
    SignalWake();
}

void cThread::SignalWake() {
    std::lock_guard<std::mutex> hold(mPrivate->idMutex);
    nPlatform::SignalWakeDescriptor(mPrivate->wakeDescriptor);
}

int GetCurrentThreadWakeDescriptor() {
    return tWakeDescriptor;
}

void cThread::StopIfRunning() {
    if (!mPrivate->running.load())
        return;
    Wake();
    Stop();
}

bool cThread::IsRunning() const {
    return mPrivate->running.load();
}

bool cThread::IsStopRequested() const {
    return mPrivate->stopRequested.load();
}

bool cThread::IsWakeRequested() const {
    return mPrivate->wakeRequested.load();
}

void cThread::SetAutoDelete() {
    mPrivate->autoDelete.store(true);
}

void cThread::SetPriority(int32_t value) {
    mPrivate->priority.store(value);
    std::lock_guard<std::mutex> hold(mPrivate->idMutex);
    if (mPrivate->running.load() && mPrivate->threadId != 0)
        nPlatform::SetThreadPriority(mPrivate->threadId, value);
}

cProcessLock* cThread::GetLock() {
    return &mPrivate->lock;
}

void Sleep(int32_t milliseconds) {
    nPlatform::SleepMilliseconds(milliseconds);
}

void SleepSeconds(int32_t seconds) {
    nPlatform::SleepMilliseconds(int64_t(seconds) * 1000);
}

void SleepSeconds(double seconds) {
    nPlatform::SleepMilliseconds(nInternal::SecondsToMilliseconds(seconds));
}

cTimer::cTimer(double delay, double period, bool oneShot)
    : cThread(cWString(u"cTimer")), mDelay(delay), mPeriod(period), mOneShot(oneShot), mCallbackCount(0),
      mCallbackCapacity(16), mCallbacks(new cCallback[16]) {}

cTimer::~cTimer() {
    StopIfRunning();
    delete[] mCallbacks;
    mCallbacks = nullptr;
}

void cTimer::Run() {
    double now = TimerNow();
    double deadline = now + mDelay.load();
    while (now < deadline) {
        TimerSleep(std::min(deadline - now, 0.02));
        if (IsWakeRequested())
            return;
        now = TimerNow();
    }
    if (mOneShot) {
        Tick();
        return;
    }
    // Deadlines advance by whole periods from the first tick, so an overrun is caught up by ticks back to back.
    double next = now;
    while (!IsWakeRequested()) {
        Tick();
        next += mPeriod.load();
        for (now = TimerNow(); !IsWakeRequested() && now < next; now = TimerNow())
            TimerSleep(std::min(next - now, 0.02));
    }
}

void cTimer::Tick() {
    cProcessLockGuard hold(mLock);
    // A callback may add callbacks (and so move the array): read the count and the array afresh on every step.
    for (int32_t i = 0; i < mCallbackCount; ++i) {
        cCallback callback = mCallbacks[i];
        callback.function(callback.object);
    }
}

void cTimer::AddCallback(tCallback function, void* object) {
    cProcessLockGuard hold(mLock);
    if (mCallbackCount == mCallbackCapacity) {
        int32_t capacity = mCallbackCount + 17;
        cCallback* callbacks = new cCallback[capacity];
        std::copy(mCallbacks, mCallbacks + mCallbackCount, callbacks);
        delete[] mCallbacks;
        mCallbacks = callbacks;
        mCallbackCapacity = capacity;
    }
    mCallbacks[mCallbackCount++] = cCallback{function, object};
}

void cTimer::SetInterval(double seconds) {
    mDelay.store(seconds);
    mPeriod.store(seconds);
}

void cTimer::StartIfStopped() {
    if (!IsRunning())
        Start();
}

double cTimer::GetPeriod() const {
    return mPeriod.load();
}

} // namespace nOS
