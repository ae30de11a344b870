#include "foundation/atomic_int.h"

cAtomicInt::cAtomicInt() : mValue(new std::atomic<int32_t>(0)) {}

cAtomicInt::cAtomicInt(int32_t value) : mValue(new std::atomic<int32_t>(value)) {}

cAtomicInt::~cAtomicInt() {
    delete mValue;
    mValue = nullptr;
}

// fetch_add wraps on overflow like the interlocked instruction does, without undefined behaviour.
int32_t cAtomicInt::Add(int32_t delta) {
    return mValue->fetch_add(delta, std::memory_order_seq_cst);
}

int32_t cAtomicInt::Increment() {
    return mValue->fetch_add(1, std::memory_order_seq_cst);
}

// Acquire and release, so that a value published with Set (the parallel framework opening a run) carries the data
// written before it to the thread that reads it with Get. On x86 both are still plain moves.
int32_t cAtomicInt::Get() const {
    return mValue->load(std::memory_order_acquire);
}

void cAtomicInt::Set(int32_t value) {
    mValue->store(value, std::memory_order_release);
}
