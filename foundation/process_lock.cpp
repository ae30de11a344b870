#include "foundation/process_lock.h"

namespace nOS {

cProcessLock::cProcessLock() : mSection(new std::recursive_mutex) {}

cProcessLock::~cProcessLock() {
    delete mSection;
    mSection = nullptr;
}

void cProcessLock::Lock() {
    mSection->lock();
    // Only the holder changes the depth, after entering and before leaving.
    mDepth.store(mDepth.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void cProcessLock::Unlock() {
    mDepth.store(mDepth.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    mSection->unlock();
}

} // namespace nOS
