#include "foundation/small_block_pool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Blocks on a free list and every block header are poisoned, so that AddressSanitizer sees reads and writes of
// freed string buffers and overruns into the next block.
#define POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define POOL_POISON(address, size) ((void)(address), (void)(size))
#define POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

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

cBlockHeader ReadHeader(void* blockStart) {
    POOL_UNPOISON(blockStart, sizeof(cBlockHeader));
    cBlockHeader header;
    memcpy(&header, blockStart, sizeof header);
    if (uint32_t(header.sizeClass) < uint32_t(cSmallBlockPool::kClassCount)) {
        POOL_POISON(blockStart, sizeof(cBlockHeader));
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
        POOL_UNPOISON(chunk, size_t(bytes));
        (void)bytes;
        free(chunk);
    }
}

int32_t cSmallBlockPool::SizeClass(int32_t size) {
    const int64_t needed = int64_t(size < 0 ? 0 : size) + kHeaderBytes;
    int32_t sizeClass = 1;
    int64_t blockBytes = 8;
    while (blockBytes < needed) {
        blockBytes *= 2;
        ++sizeClass;
    }
    return sizeClass;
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
    POOL_POISON(chunk, size_t(chunkBytes));
    return true;
}

void* cSmallBlockPool::Alloc(int32_t size, int32_t* granted) {
    const int32_t sizeClass = SizeClass(size);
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
    POOL_UNPOISON(block + kHeaderBytes, size_t(blockBytes - kHeaderBytes));
    return block + kHeaderBytes;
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
    POOL_POISON(block, size_t(BlockBytes(header.sizeClass)));
    Push(mFreeLists[header.sizeClass], block);
    --mLiveCount;
}

void* cSmallBlockPool::SharedAlloc(int32_t size, int32_t* granted) {
    void* block;
    {
        std::lock_guard<std::mutex> hold(gSharedLock);
        if (!gSharedPool) {
            gSharedPool = new cSmallBlockPool(SharedSystemAlloc);
        }
        block = gSharedPool->Alloc(size, granted);
        if (!block && gSharedPool->LiveCount() == 0) {
            delete gSharedPool;
            gSharedPool = nullptr;
        }
    }
    if (!block) {
        fprintf(stderr, "Out of memory: the string pool could not obtain a block of %d bytes.\n", size);
        fflush(stderr);
        abort();
    }
    return block;
}

void cSmallBlockPool::SharedFree(void* block) {
    if (!block) {
        return;
    }
    std::lock_guard<std::mutex> hold(gSharedLock);
    if (!gSharedPool) {
        return;
    }
    gSharedPool->Free(block);
    if (gSharedPool->LiveCount() == 0) {
        delete gSharedPool;
        gSharedPool = nullptr;
    }
}

int32_t cSmallBlockPool::SharedLiveCount() {
    std::lock_guard<std::mutex> hold(gSharedLock);
    return gSharedPool ? gSharedPool->LiveCount() : 0;
}

bool cSmallBlockPool::SharedExists() {
    std::lock_guard<std::mutex> hold(gSharedLock);
    return gSharedPool != nullptr;
}

void cSmallBlockPool::SetSharedSystemAlloc(tSystemAlloc systemAlloc) {
    std::lock_guard<std::mutex> hold(gSharedLock);
    gSharedSystemAlloc = systemAlloc;
}
