#pragma once
#include <atomic>

// An auto-reset wake-up signal between threads: it starts not signalled; a successful Wait consumes the signal, and
// one Set releases at most one waiting thread. A Set while nobody waits stays pending until the next Wait; several
// Sets before a Wait count as one. The owner creates and destroys it while no thread waits on it.
//
// The signal is one atomic word that a waiter sleeps on (a futex on Linux), with a count of the sleeping waiters: a
// Set with nobody asleep, or a Wait that finds the signal pending, makes no system call.
class cEventHandle {
public:
    cEventHandle() = default;
    cEventHandle(const cEventHandle&) = delete;
    cEventHandle& operator=(const cEventHandle&) = delete;

    void Set();
    // Waits without a time-out until the event is signalled.
    void Wait();
    // Consumes the signal if it is pending, without waiting; true when it was.
    bool TryWait();

private:
    std::atomic<int> mSignalled{0};
    std::atomic<int> mSleepers{0};
};
