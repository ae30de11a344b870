#include "foundation/small_block_pool.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/internal/pool_thread_cache.h"

namespace {

struct cBlockHeader {
    int32_t sizeClass;
    int32_t words; // block size / 8, classes 1 to 9 only
};

void* SystemMalloc(size_t bytes) {
    return malloc(bytes);
}

// One lock for the life of the process, constant-initialised so that it needs no construction and is usable by
// strings made and destroyed during static initialisation and exit. It guards the holder and the pool together.
constinit std::mutex gSharedLock;
constinit cSmallBlockPool* gSharedPool = nullptr;
constinit cSmallBlockPool::tSystemAlloc gSharedSystemAlloc = nullptr;

// Headers stay poisoned while their blocks are in use; a header naming no class is not ours and is left alone.
// The process-wide pool asks through here, under the shared lock, so a replaced allocator applies at once.
void* SharedSystemAlloc(size_t bytes) {
    return gSharedSystemAlloc ? gSharedSystemAlloc(bytes) : malloc(bytes);
}

using nPoolCache::ClassOf;

cBlockHeader ReadHeader(void* blockStart) {
    nPoolCache::Unpoison(blockStart, sizeof(cBlockHeader));
    cBlockHeader header;
    memcpy(&header, blockStart, sizeof header);
    if (uint32_t(header.sizeClass) < uint32_t(cSmallBlockPool::kClassCount)) {
        nPoolCache::Poison(blockStart, sizeof(cBlockHeader));
    }
    return header;
}

} // namespace

cSmallBlockPool::cSmallBlockPool(tSystemAlloc systemAlloc) : mSystemAlloc(systemAlloc ? systemAlloc : SystemMalloc) {}

cSmallBlockPool::~cSmallBlockPool() {
    for (int32_t i = 0; i < mChunks.Count(); ++i) {
        void* chunk = mChunks[i];
        const cBlockHeader header = ReadHeader(chunk);
        const int64_t bytes = header.sizeClass <= kLastChunkedClass ? BlockBytes(header.sizeClass) * kBlocksPerChunk
                                                                    : BlockBytes(header.sizeClass);
        nPoolCache::Unpoison(chunk, size_t(bytes));
        (void)bytes;
        free(chunk);
    }
}

int32_t cSmallBlockPool::SizeClass(int32_t size) {
    return ClassOf(size);
}

void cSmallBlockPool::Push(cPointerArray& list, void* item) {
    // Free lists grow geometrically: they can hold hundreds of thousands of blocks after a burst of frees, and
    // the arrays' own growth of 16 slots at a time would copy the whole list again and again.
    if (list.Count() == list.Capacity()) {
        list.SetCapacity(list.Capacity() < 16 ? 32 : list.Capacity() * 2);
    }
    list.Append(item);
}

bool cSmallBlockPool::Refill(int32_t sizeClass) {
    const int64_t blockBytes = BlockBytes(sizeClass);
    const bool chunked = sizeClass <= kLastChunkedClass;
    const int64_t chunkBytes = chunked ? blockBytes * kBlocksPerChunk : blockBytes;
    auto* chunk = static_cast<unsigned char*>(mSystemAlloc(size_t(chunkBytes)));
    if (!chunk) {
        return false;
    }
    Push(mChunks, chunk);
    cPointerArray& list = mFreeLists[sizeClass];
    const int32_t count = chunked ? kBlocksPerChunk : 1;
    if (list.Capacity() < list.Count() + count) {
        list.SetCapacity(list.Count() + count + list.Capacity());
    }
    for (int32_t i = 0; i < count; ++i) {
        unsigned char* block = chunk + i * blockBytes;
        const cBlockHeader header{sizeClass, chunked ? int32_t(blockBytes / 8) : 0};
        memcpy(block, &header, sizeof header);
        list.Append(block);
    }
    nPoolCache::Poison(chunk, size_t(chunkBytes));
    return true;
}

void* cSmallBlockPool::Alloc(int32_t size, int32_t* granted) {
    const int32_t sizeClass = ClassOf(size);
    const int64_t blockBytes = BlockBytes(sizeClass);
    if (granted) {
        *granted = int32_t(blockBytes - kHeaderBytes);
    }
    cPointerArray& list = mFreeLists[sizeClass];
    if (list.Count() == 0 && !Refill(sizeClass)) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(list.PopLast());
    ++mLiveCount;
    nPoolCache::Unpoison(block + kHeaderBytes, size_t(blockBytes - kHeaderBytes));
    return block + kHeaderBytes;
}

int32_t cSmallBlockPool::TakeBlocks(int32_t sizeClass, void** blocks, int32_t n) {
    cPointerArray& list = mFreeLists[sizeClass];
    if (list.Count() == 0 && !Refill(sizeClass)) {
        return 0;
    }
    const int32_t taken = list.Count() < n ? list.Count() : n;
    const int32_t first = list.Count() - taken;
    memcpy(blocks, list.Items() + first, sizeof(void*) * size_t(taken));
    list.RemoveAt(first, taken);
    mLiveCount += taken;
    return taken;
}

void cSmallBlockPool::ReturnBlocks(int32_t sizeClass, void* const* blocks, int32_t n) {
    cPointerArray& list = mFreeLists[sizeClass];
    if (list.Capacity() < list.Count() + n) {
        list.SetCapacity(list.Count() + n + list.Capacity());
    }
    for (int32_t i = 0; i < n; ++i) {
        list.Append(blocks[i]);
    }
    mLiveCount -= n;
}

void cSmallBlockPool::Free(void* address) {
    if (!address) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(address) - kHeaderBytes;
    const cBlockHeader header = ReadHeader(block);
    if (uint32_t(header.sizeClass) >= uint32_t(kClassCount)) {
        return;
    }
    nPoolCache::Poison(block, size_t(BlockBytes(header.sizeClass)));
    Push(mFreeLists[header.sizeClass], block);
    --mLiveCount;
}

// ---------------------------------------------------------------------------------------------------------------
// The process-wide pool and the thread caches in front of it.
//
// The shared pool counts a block live from the moment it leaves a free list, so its own live count is the blocks in
// use plus those resting in thread caches. The pool dies when that count equals what the freeing thread caches
// itself: then no block is in use and no other thread holds one, and the caller's cache is simply emptied.
// A cache is touched only by its thread; batches move under the shared lock.

namespace nPoolCache {

constinit thread_local cThreadCache tCache;
// On its own cache line: written only on slow paths.
alignas(64) constinit std::atomic<int32_t> gSharedOut{0};

} // namespace nPoolCache

namespace {

using nPoolCache::CacheLimit;
using nPoolCache::cThreadCache;
using nPoolCache::gSharedOut;
using nPoolCache::kCachedClasses;
using nPoolCache::tCache;

// Every registered cache, so that the live count can leave out cached blocks. Under the shared lock.
constinit cThreadCache* gCaches = nullptr;

void SetTotal(cThreadCache* cache, int32_t total) {
    cache->total.store(total, std::memory_order_relaxed);
}

void MirrorLiveCount() {
    gSharedOut.store(gSharedPool ? gSharedPool->LiveCount() : 0, std::memory_order_relaxed);
}

// Under the lock: destroys the pool when every block it has out sits in the given cache (or there is none and no
// block is out). The cache is emptied with it.
void DieIfIdle(cThreadCache* cache) {
    const int32_t cached = cache ? cache->total.load(std::memory_order_relaxed) : 0;
    if (gSharedPool && gSharedPool->LiveCount() == cached) {
        if (cache) {
            for (int32_t& count : cache->count) {
                count = 0;
            }
            SetTotal(cache, 0);
        }
        delete gSharedPool;
        gSharedPool = nullptr;
    }
    MirrorLiveCount();
}

// Under the lock: gives the class's oldest cached blocks back to the pool, keeping `keep`.
void GiveBack(cThreadCache* cache, int32_t sizeClass, int32_t keep) {
    int32_t& count = cache->count[sizeClass];
    const int32_t given = count - keep;
    if (given <= 0) {
        return;
    }
    void** blocks = cache->blocks[sizeClass];
    gSharedPool->ReturnBlocks(sizeClass, blocks, given);
    memmove(blocks, blocks + given, sizeof(void*) * size_t(keep));
    count = keep;
    SetTotal(cache, cache->total.load(std::memory_order_relaxed) - given);
}

void ReleaseCache(cThreadCache* cache) {
    std::lock_guard<std::mutex> hold(gSharedLock);
    if (gSharedPool) {
        for (int32_t sizeClass = 1; sizeClass < kCachedClasses; ++sizeClass) {
            GiveBack(cache, sizeClass, 0);
        }
    }
    DieIfIdle(cache);
}

// The calling thread's cache while it is set up and the thread is not ending, else null.
cThreadCache* LiveCache() {
    return tCache.live ? &tCache : nullptr;
}

// Gives the cache back at the thread's end; frees from later destructors of the thread go straight to the pool.
struct cCacheOwner {
    ~cCacheOwner() {
        cThreadCache* cache = LiveCache();
        tCache.live = false;
        if (!cache) {
            return;
        }
        ReleaseCache(cache);
        std::lock_guard<std::mutex> hold(gSharedLock);
        (cache->previous ? cache->previous->next : gCaches) = cache->next;
        if (cache->next) {
            cache->next->previous = cache->previous;
        }
    }
};

// The calling thread's cache, set up on its first use; null once the thread is ending.
cThreadCache* ThreadCache() {
    if (tCache.tried) {
        return LiveCache();
    }
    tCache.tried = true;
    thread_local cCacheOwner owner; // registers the give-back at the thread's end
    (void)owner;
    cThreadCache* cache = &tCache;
    {
        std::lock_guard<std::mutex> hold(gSharedLock);
        cache->next = gCaches;
        if (gCaches) {
            gCaches->previous = cache;
        }
        gCaches = cache;
    }
    cache->live = true;
    return cache;
}

[[noreturn]] void OutOfMemory(int32_t size) {
    fprintf(stderr, "Out of memory: the string pool could not obtain a block of %d bytes.\n", size);
    fflush(stderr);
    abort();
}

void* UnpoisonedPayload(void* block, int32_t sizeClass, int32_t* granted) {
    const int32_t payload = int32_t(cSmallBlockPool::BlockBytes(sizeClass)) - cSmallBlockPool::kHeaderBytes;
    if (granted) {
        *granted = payload;
    }
    auto* address = static_cast<unsigned char*>(block) + cSmallBlockPool::kHeaderBytes;
    nPoolCache::Unpoison(address, size_t(payload));
    return address;
}

} // namespace

// The paths that take the lock, kept out of line so that a cached allocation or free stays a leaf.
[[gnu::noinline]] void* cSmallBlockPool::SharedAllocLocked(int32_t size, int32_t sizeClass, int32_t* granted) {
    const bool cacheable = sizeClass < kCachedClasses;
    cThreadCache* cache = LiveCache();
    if (!cache && cacheable) {
        cache = ThreadCache();
    }
    void* block = nullptr;
    {
        std::lock_guard<std::mutex> hold(gSharedLock);
        if (!gSharedPool) {
            gSharedPool = new cSmallBlockPool(SharedSystemAlloc);
        }
        if (cacheable && cache) {
            // An empty cache takes half its room at once and hands out first what the free list would have.
            int32_t& count = cache->count[sizeClass];
            count = gSharedPool->TakeBlocks(sizeClass, cache->blocks[sizeClass], CacheLimit(sizeClass) / 2);
            if (count > 0) {
                block = cache->blocks[sizeClass][--count];
                SetTotal(cache, cache->total.load(std::memory_order_relaxed) + count);
            }
        } else if (void* address = gSharedPool->Alloc(size, granted)) {
            block = static_cast<unsigned char*>(address) - kHeaderBytes;
        }
        if (!block) {
            DieIfIdle(cache);
        }
        MirrorLiveCount();
    }
    if (!block) {
        OutOfMemory(size);
    }
    return UnpoisonedPayload(block, sizeClass, granted);
}

[[gnu::noinline]] void cSmallBlockPool::SharedFreeLocked(void* address, int32_t sizeClass) {
    unsigned char* block = static_cast<unsigned char*>(address) - kHeaderBytes;
    const bool cacheable = sizeClass > 0 && sizeClass < kCachedClasses;
    cThreadCache* cache = LiveCache();
    if (!cache && cacheable) {
        cache = ThreadCache();
    }
    std::lock_guard<std::mutex> hold(gSharedLock);
    if (!gSharedPool) {
        return;
    }
    if (cacheable && cache) {
        // A full cache gives back its older half.
        if (cache->count[sizeClass] == CacheLimit(sizeClass)) {
            GiveBack(cache, sizeClass, CacheLimit(sizeClass) / 2);
        }
        nPoolCache::Poison(block, size_t(BlockBytes(sizeClass)));
        cache->blocks[sizeClass][cache->count[sizeClass]++] = block;
        SetTotal(cache, cache->total.load(std::memory_order_relaxed) + 1);
    } else {
        gSharedPool->Free(address);
    }
    // The last block in use may just have come back.
    DieIfIdle(cache);
}

void* cSmallBlockPool::SharedAlloc(int32_t size, int32_t* granted) {
    const int32_t sizeClass = ClassOf(size);
    if (void* payload = nPoolCache::TakeCached(sizeClass)) {
        if (granted) {
            *granted = int32_t(BlockBytes(sizeClass)) - kHeaderBytes;
        }
        return payload;
    }
    return SharedAllocLocked(size, sizeClass, granted);
}

void cSmallBlockPool::SharedFree(void* address) {
    if (!address) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(address) - kHeaderBytes;
    const int32_t sizeClass = nPoolCache::HeaderClass(block);
    if (uint32_t(sizeClass) >= uint32_t(kClassCount)) {
        return;
    }
    if (!nPoolCache::GiveCached(block, sizeClass)) {
        SharedFreeLocked(address, sizeClass);
    }
}

int32_t cSmallBlockPool::SharedLiveCount() {
    std::lock_guard<std::mutex> hold(gSharedLock);
    if (!gSharedPool) {
        return 0;
    }
    int32_t live = gSharedPool->LiveCount();
    for (const cThreadCache* cache = gCaches; cache; cache = cache->next) {
        live -= cache->total.load(std::memory_order_relaxed);
    }
    return live;
}

bool cSmallBlockPool::SharedExists() {
    std::lock_guard<std::mutex> hold(gSharedLock);
    return gSharedPool != nullptr;
}

void cSmallBlockPool::SetSharedSystemAlloc(tSystemAlloc systemAlloc) {
    std::lock_guard<std::mutex> hold(gSharedLock);
    gSharedSystemAlloc = systemAlloc;
}

void cSmallBlockPool::ReleaseThreadCache() {
    if (cThreadCache* cache = LiveCache()) {
        ReleaseCache(cache);
    }
}
