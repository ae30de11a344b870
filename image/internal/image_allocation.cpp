/*
 * Wraps the C heap with a size limit and one retry after releasing memory; a shared atomic counter
 * can force attempts to fail.
 */
#include "image/internal/image_allocation.h"

#include <atomic>
#include <cstdlib>

#include "foundation/memory_releaser.h"

namespace nImageAllocation {

namespace {

std::atomic<int32_t> gForcedFailures{0};

void* TryAllocate(int64_t byteCount, bool zero) {
    int32_t pending = gForcedFailures.load(std::memory_order_relaxed);
    while (pending > 0) {
        // A failed exchange reloads pending, so racing threads never take the count below zero.
        if (gForcedFailures.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed)) {
            return nullptr;
        }
    }
    // Never ask the C library for 0 bytes (it may answer null).
    const size_t size = byteCount > 0 ? size_t(byteCount) : 1;
    return zero ? std::calloc(size, 1) : std::malloc(size);
}

} // namespace

void* Allocate(int64_t byteCount, bool zero) {
    if (byteCount < 0 || byteCount > kMaxBytes) {
        return nullptr;
    }
    void* block = TryAllocate(byteCount, zero);
    if (!block) {
        ReleaseMemory();
        // Forced failures count attempts, not calls: with 1 pending this retry reaches the C
        // library, with 2 Allocate returns null.
        block = TryAllocate(byteCount, zero);
    }
    return block;
}

void Free(void* block) {
    // A null block is allowed and does nothing.
    std::free(block);
}

void ForceFailuresForTesting(int32_t count) {
    gForcedFailures.store(count, std::memory_order_relaxed);
}

} // namespace nImageAllocation
