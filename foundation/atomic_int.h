#pragma once
#include <atomic>
#include <cstdint>

// An interlocked counter kept in its own heap cell, so the owning object holds only a pointer. Add and Increment
// are sequentially consistent; Get is an acquire load and Set a release store.
class cAtomicInt {
public:
    cAtomicInt();
    explicit cAtomicInt(int32_t value);
    ~cAtomicInt();
    cAtomicInt(const cAtomicInt&) = delete;
    cAtomicInt& operator=(const cAtomicInt&) = delete;

    // Both return the value before the change.
    int32_t Add(int32_t delta);
    int32_t Increment();

    int32_t Get() const;
    void Set(int32_t value);

private:
    std::atomic<int32_t>* mValue;
};
