#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace nOS {

// The one lock type of the program: a recursive mutual-exclusion lock with a count of the current holds.
class cProcessLock {
public:
    cProcessLock();
    ~cProcessLock();
    cProcessLock(const cProcessLock&) = delete;
    cProcessLock& operator=(const cProcessLock&) = delete;

    void Lock();
    void Unlock();
    // True while any thread holds the lock. Read without taking the lock: a hint, not a synchronised answer.
    bool IsLocked() const { return mDepth.load(std::memory_order_relaxed) != 0; }

private:
    std::atomic<int32_t> mDepth{0};
    std::recursive_mutex* mSection;
};

// Scoped hold of a cProcessLock.
class cProcessLockGuard {
public:
    explicit cProcessLockGuard(cProcessLock& lock) : mLock(lock) { mLock.Lock(); }
    ~cProcessLockGuard() { mLock.Unlock(); }
    cProcessLockGuard(const cProcessLockGuard&) = delete;
    cProcessLockGuard& operator=(const cProcessLockGuard&) = delete;

private:
    cProcessLock& mLock;
};

} // namespace nOS
