#include "foundation/event_handle.h"

#include <atomic>
#include <cstdint>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

// The signal is one word (1 while set) beside a count of the waiters that may be asleep on it. Set makes a system call
// only when that count is not zero, so that signalling a thread that is awake (a pool worker between runs, a caller
// whose run just ended) costs one exchange; Wait takes the signal with an exchange, so that only one of several
// waiters gets it. Both sides write their word before they read the other's (sequentially consistent), so either
// the waiter sees the signal or the signaller sees the waiter.
struct cEventHandle::cCell {
    std::atomic<uint32_t> signalled{0};
    std::atomic<int32_t> sleepers{0};
};

cEventHandle::cEventHandle() : mCell(new cCell) {}

cEventHandle::~cEventHandle() {
    delete mCell;
    mCell = nullptr;
}

void cEventHandle::Set() {
    mCell->signalled.store(1);
    if (mCell->sleepers.load() != 0)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&mCell->signalled), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
                0);
}

void cEventHandle::Wait() {
    std::atomic<uint32_t>& signalled = mCell->signalled;
    // A wake-up whose signal another waiter took goes back to sleep.
    while (signalled.exchange(0) == 0) {
        mCell->sleepers.fetch_add(1);
        if (signalled.load() == 0)
            syscall(SYS_futex, reinterpret_cast<uint32_t*>(&signalled), FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
        mCell->sleepers.fetch_sub(1);
    }
}
