#pragma once
#include <atomic>
#include <bit>
#include <cstdint>

#include "foundation/small_block_pool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// The per-thread cache of free blocks in front of the process-wide pool, shared by the pool and by the string
// buffers, so that a cached allocation or free compiles into its caller with no call and no lock.
namespace nPoolCache {

constexpr int32_t kCachedClasses = cSmallBlockPool::kLastChunkedClass + 1; // classes 1 to 9; 0 holds no blocks
constexpr int32_t kCacheSlots = 64;

// Free blocks kept per class: 64 (32 of the 2048-byte class), taken and given back half at a time.
constexpr int32_t CacheLimit(int32_t sizeClass) {
    return sizeClass == cSmallBlockPool::kLastChunkedClass ? kCacheSlots / 2 : kCacheSlots;
}

// Blocks on a free list or in a cache, and every block header, are poisoned under AddressSanitizer, so that it sees
// reads and writes of freed string buffers and overruns into the next block.
inline void Poison(void* address, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(address, size);
#else
    (void)address, (void)size;
#endif
}

inline void Unpoison(void* address, size_t size) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(address, size);
#else
    (void)address, (void)size;
#endif
}

// One thread's cache. It lives in the thread's own storage, so the hot paths reach its counts and slots at a fixed
// offset from the thread pointer. Only its thread touches it; `total` is also read by other threads (under the
// shared lock) for the live count, and the list links are changed under the shared lock.
struct cThreadCache {
    int32_t count[kCachedClasses] = {};
    // Blocks cached over all classes.
    std::atomic<int32_t> total{0};
    // True from the thread's first cached use until its end; frees before and after go through the lock.
    bool live = false;
    // True from the thread's first cached use on, also after its end, so that the cache is set up once only.
    bool tried = false;
    cThreadCache* previous = nullptr;
    cThreadCache* next = nullptr;
    void* blocks[kCachedClasses][kCacheSlots] = {};
};

extern constinit thread_local cThreadCache tCache;

// The shared pool's own live count, mirrored after every change under the lock so that a cached free can see without
// the lock whether the pool might have nothing left in use.
extern constinit std::atomic<int32_t> gSharedOut;

// The smallest power of two of at least 8 bytes that holds the request and the header: 2^(class + 2).
inline int32_t ClassOf(int32_t size) {
    const uint64_t needed = uint64_t(size < 0 ? 0 : size) + cSmallBlockPool::kHeaderBytes;
    return int32_t(std::bit_width(needed - 1)) - 2;
}

// The size class in a block's header (the block starts at the header); classes outside the pool's read as such.
inline int32_t HeaderClass(void* blockStart) {
    Unpoison(blockStart, sizeof(int32_t) * 2);
    int32_t sizeClass;
    __builtin_memcpy(&sizeClass, blockStart, sizeof sizeClass);
    if (uint32_t(sizeClass) < uint32_t(cSmallBlockPool::kClassCount)) {
        Poison(blockStart, sizeof(int32_t) * 2);
    }
    return sizeClass;
}

// The payload of a cached block of the class (the memory after its header), or null when the cache has none: the
// caller then goes to the pool.
inline void* TakeCached(int32_t sizeClass) {
    cThreadCache& cache = tCache;
    if (sizeClass < kCachedClasses) {
        const int32_t count = cache.count[sizeClass];
        if (count > 0) {
            void* block = cache.blocks[sizeClass][count - 1];
            cache.count[sizeClass] = count - 1;
            cache.total.store(cache.total.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
            auto* payload = static_cast<unsigned char*>(block) + cSmallBlockPool::kHeaderBytes;
            Unpoison(payload, size_t(cSmallBlockPool::BlockBytes(sizeClass) - cSmallBlockPool::kHeaderBytes));
            return payload;
        }
    }
    return nullptr;
}

// Puts a block of the class (its start) in the cache when there is room and the free cannot be the pool's last
// in-use block; false leaves it to the locked path. The pool has out at least the blocks in use and those cached
// here: when this free may bring the two together, or this thread has not yet seen a change of the pool, it is
// settled under the lock.
inline bool GiveCached(void* blockStart, int32_t sizeClass) {
    cThreadCache& cache = tCache;
    if (sizeClass > 0 && sizeClass < kCachedClasses && cache.live && cache.count[sizeClass] < CacheLimit(sizeClass)) {
        const int32_t total = cache.total.load(std::memory_order_relaxed) + 1;
        if (total < gSharedOut.load(std::memory_order_relaxed)) {
            // A free block is the pool's again: the whole of it is poisoned, header included.
            Poison(blockStart, size_t(cSmallBlockPool::BlockBytes(sizeClass)));
            cache.blocks[sizeClass][cache.count[sizeClass]++] = blockStart;
            cache.total.store(total, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

} // namespace nPoolCache
