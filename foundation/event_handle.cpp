#include "foundation/event_handle.h"

// Set stores the signal before it reads the sleeper count, and a waiter counts itself before the kernel compares the
// word with 0 (both sequentially consistent): a Set that finds no sleeper has made its signal visible to the
// comparison of every waiter that counts itself afterwards, so no waiter sleeps through it.
void cEventHandle::Set() {
    if (mSignalled.exchange(1) == 0 && mSleepers.load() != 0)
        mSignalled.notify_one();
}

bool cEventHandle::TryWait() {
    return mSignalled.load(std::memory_order_relaxed) != 0 && mSignalled.exchange(0, std::memory_order_acquire) != 0;
}

void cEventHandle::Wait() {
    // A wake-up that another waiter beat to the signal, or a spurious one, goes back to sleep.
    while (mSignalled.exchange(0, std::memory_order_acquire) == 0) {
        mSleepers.fetch_add(1);
        mSignalled.wait(0);
        mSleepers.fetch_sub(1, std::memory_order_relaxed);
    }
}
