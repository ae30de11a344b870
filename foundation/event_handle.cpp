#include "foundation/event_handle.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace {

// A wait polls the signal for this long before it sleeps in the kernel: a thread that is signalled again soon after
// its last wake-up (a pool worker between back-to-back runs, a caller waiting for the last short job) then takes the
// signal in well under a microsecond, and its signaller makes no system call.
constexpr auto kPollTime = std::chrono::microseconds(50);

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

// The signal is one word: 1 while set. Set stores it and wakes a sleeper only when one may be asleep
// (std::atomic's notify makes no system call while nobody waits); Wait takes the signal with an exchange, so that
// only one of several waiters gets it.
struct cEventHandle::cCell {
    std::atomic<uint32_t> signalled{0};
};

cEventHandle::cEventHandle() : mCell(new cCell) {}

cEventHandle::~cEventHandle() {
    delete mCell;
    mCell = nullptr;
}

void cEventHandle::Set() {
    if (mCell->signalled.exchange(1) == 0)
        mCell->signalled.notify_one();
}

void cEventHandle::Wait() {
    std::atomic<uint32_t>& signalled = mCell->signalled;
    const auto until = std::chrono::steady_clock::now() + kPollTime;
    do {
        for (int32_t i = 0; i < 16; i++) {
            if (signalled.load(std::memory_order_relaxed) != 0 && signalled.exchange(0) != 0)
                return;
            CpuRelax();
        }
    } while (std::chrono::steady_clock::now() < until);
    // Sleeps until a Set; a wake-up whose signal another waiter took goes back to sleep.
    while (signalled.exchange(0) == 0)
        signalled.wait(0);
}
