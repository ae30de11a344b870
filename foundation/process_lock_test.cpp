#include "foundation/process_lock.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Takes and releases the lock on another thread; used only where the lock is expected to be free (else it blocks).
bool OtherThreadCanTake(nOS::cProcessLock& lock) {
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    other.join();
    return taken;
}

TEST(ProcessLock, RecursiveHoldsAreCounted) {
    nOS::cProcessLock lock;
    EXPECT_FALSE(lock.IsLocked());
    lock.Lock();
    lock.Lock();
    EXPECT_TRUE(lock.IsLocked());
    lock.Unlock();
    EXPECT_TRUE(lock.IsLocked()) << "one unlock of two holds leaves it held";
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(OtherThreadCanTake(lock));
    EXPECT_FALSE(lock.IsLocked());
}

TEST(ProcessLock, OtherThreadWaitsUntilEveryHoldIsReleased) {
    nOS::cProcessLock lock;
    std::atomic<int> phase{0};
    lock.Lock();
    lock.Lock();
    std::thread other([&] {
        phase = 1;
        lock.Lock(); // blocks until the main thread has released both holds
        phase = 2;
        EXPECT_TRUE(lock.IsLocked());
        lock.Unlock();
    });
    while (phase.load() != 1) {
        std::this_thread::yield();
    }
    lock.Unlock();
    // Still held once: the other thread must not have got in.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(phase.load(), 1);
    EXPECT_TRUE(lock.IsLocked());
    lock.Unlock();
    other.join();
    EXPECT_EQ(phase.load(), 2);
    EXPECT_FALSE(lock.IsLocked());
}

TEST(ProcessLock, IsLockedSeenFromAnotherThread) {
    nOS::cProcessLock lock;
    lock.Lock();
    bool seen = false;
    std::thread other([&] { seen = lock.IsLocked(); });
    other.join();
    EXPECT_TRUE(seen);
    lock.Unlock();
}

} // namespace
