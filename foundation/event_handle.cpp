#include "foundation/event_handle.h"

#include <condition_variable>
#include <mutex>

struct cEventHandle::cCell {
    std::mutex mutex;
    std::condition_variable condition;
    bool signalled = false;
};

cEventHandle::cEventHandle() : mCell(new cCell) {}

cEventHandle::~cEventHandle() {
    delete mCell;
    mCell = nullptr;
}

void cEventHandle::Set() {
    {
        std::lock_guard<std::mutex> lock(mCell->mutex);
        mCell->signalled = true;
    }
    mCell->condition.notify_one();
}

void cEventHandle::Wait() {
    std::unique_lock<std::mutex> lock(mCell->mutex);
    // Spurious wake-ups go back to waiting.
    while (!mCell->signalled) {
        mCell->condition.wait(lock);
    }
    mCell->signalled = false;
}
