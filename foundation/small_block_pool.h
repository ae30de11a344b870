#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/pointer_array.h"

// The small-block allocator behind string buffers and narrow texts. Blocks come in power-of-two size classes:
// class i (1 to 31) holds blocks of 2^(i+2) bytes, each starting with an 8-byte header {int32 class; int32 block
// size in 8-byte words (classes 1 to 9)}; the caller gets the memory after the header. Blocks of up to 2048 bytes
// are carved 128 at a time from one chunk; larger ones are obtained one by one. Freed blocks go back on their
// class's free list and are reused; memory returns to the system only when the pool is destroyed.
//
// A pool object itself takes no lock. The process-wide pool is reached through the Shared* functions, which
// create it on first use and destroy it when its live count falls to zero. Each thread keeps a small cache of free
// blocks of up to 2048 bytes in front of the shared free lists and meets the one process-lifetime lock only to
// take or give back a batch, so threads churning strings do not queue on one lock. Cached blocks are free: the live
// count leaves them out. The pool dies when nothing is in use and every block it has out rests in the cache of the
// thread that frees or gives back (at its end, or through ReleaseThreadCache); while another thread still caches
// blocks of it, it waits for that thread.
class cSmallBlockPool {
public:
    static constexpr int32_t kClassCount = 32;
    static constexpr int32_t kHeaderBytes = 8;
    static constexpr int32_t kBlocksPerChunk = 128;
    static constexpr int32_t kLastChunkedClass = 9; // blocks of 2048 bytes

    // How the pool obtains memory from the system (malloc by default); a null result is a refusal.
    using tSystemAlloc = void* (*)(size_t bytes);

    explicit cSmallBlockPool(tSystemAlloc systemAlloc = nullptr);
    ~cSmallBlockPool();
    cSmallBlockPool(const cSmallBlockPool&) = delete;
    cSmallBlockPool& operator=(const cSmallBlockPool&) = delete;

    // A block with room for at least `size` bytes; *granted receives the usable bytes (block size - 8). Returns
    // null, with the live count unchanged, when the system refuses memory.
    void* Alloc(int32_t size, int32_t* granted);
    // Takes a block back. A null block, or one whose header names no class of the pool, is ignored.
    void Free(void* block);
    int32_t LiveCount() const { return mLiveCount; }

    // The class and block size for a request of `size` bytes.
    static int32_t SizeClass(int32_t size);
    static int64_t BlockBytes(int32_t sizeClass) { return int64_t(1) << (sizeClass + 2); }
    int32_t FreeCount(int32_t sizeClass) const { return mFreeLists[sizeClass].Count(); }
    int32_t ChunkCount() const { return mChunks.Count(); }

    // The process-wide pool. SharedAlloc never returns null: when the system refuses memory it reports the
    // failure on stderr and aborts, since string code cannot go on without its buffer.
    static void* SharedAlloc(int32_t size, int32_t* granted);
    // Returns a block to the process-wide pool and destroys the pool when nothing is left alive in it.
    static void SharedFree(void* block);
    // Live blocks of the process-wide pool (blocks in use, not those resting in thread caches); 0 when there is none.
    static int32_t SharedLiveCount();
    static bool SharedExists();
    // Replaces how the process-wide pool obtains memory from now on (null: malloc).
    static void SetSharedSystemAlloc(tSystemAlloc systemAlloc);
    // Gives the calling thread's cached free blocks back to the process-wide pool (done by itself at the thread's
    // end); a long-lived thread may call it before it goes idle, so that the pool can die with its last string.
    static void ReleaseThreadCache();

    // Batch moves between a free list and a thread cache. TakeBlocks moves up to n blocks of the class into
    // blocks[0..], the block the list would have handed out first last, and counts them live; it returns how many
    // it moved (0 when the system refuses memory). ReturnBlocks pushes blocks[0..n-1] back in that order.
    int32_t TakeBlocks(int32_t sizeClass, void** blocks, int32_t n);
    void ReturnBlocks(int32_t sizeClass, void* const* blocks, int32_t n);

private:
    static void* SharedAllocLocked(int32_t size, int32_t sizeClass, int32_t* granted);
    static void SharedFreeLocked(void* address, int32_t sizeClass);
    bool Refill(int32_t sizeClass);
    static void Push(cPointerArray& list, void* item);

    tSystemAlloc mSystemAlloc;
    cPointerArray mFreeLists[kClassCount];
    cPointerArray mChunks;
    int32_t mLiveCount = 0;
};
