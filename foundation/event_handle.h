#pragma once

// An auto-reset wake-up signal between threads: it starts not signalled; a successful Wait consumes the signal, and
// one Set releases at most one waiting thread. A Set while nobody waits stays pending until the next Wait; several
// Sets before a Wait count as one. The owner creates and destroys it while no thread waits on it.
class cEventHandle {
public:
    cEventHandle();
    ~cEventHandle();
    cEventHandle(const cEventHandle&) = delete;
    cEventHandle& operator=(const cEventHandle&) = delete;

    void Set();
    // Waits without a time-out until the event is signalled.
    void Wait();

private:
    struct cCell;
    cCell* mCell;
};
