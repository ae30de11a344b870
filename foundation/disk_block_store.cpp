#include "foundation/disk_block_store.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <new>

#include "foundation/block_file.h"
#include "foundation/global_objects.h"
#include "foundation/memory_releaser.h"
#include "foundation/process_lock.h"
#include "foundation/system_folders.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "platform/direct_io.h"
#include "platform/system_info.h"

namespace nUI = nBase::nUserInteraction;

namespace {

constexpr uint32_t kBlockSize = uint32_t(cDiskMap::kBlockSize);
constexpr uint32_t kPageRecords = uint32_t(cDiskMap::kGrowthBlocks);
constexpr int32_t kChunkBlocks = cDiskMap::kChunkBlocks;
constexpr int32_t kEntriesPerAllocation = 4096;
constexpr int32_t kMaxEvictions = 4096;
constexpr int32_t kBackgroundCleanLimit = 100001;
constexpr double kGrowthRetryDelay = 10.0;
constexpr uint32_t kWriteBufferBlocks = 146;
constexpr uint32_t kFirstRunSlot = 16; // where runs start before the first write-out
constexpr uint32_t kLaterRunSlot = 12; // and after it
constexpr uint32_t kMaxRunBlocks = 127;
constexpr uint32_t kReadAheadBlocks = 32;
// The read-ahead of a stream of runs (below): each transfer from the file takes this many blocks, since the device
// takes few large transfers much faster than many of 64 KiB.
constexpr uint32_t kStreamBlocks = 128;
constexpr uint32_t kReadBufferBlocks = kStreamBlocks;
// Runs of at least this many uncached blocks that a read meets are read from the file in one transfer straight into
// their cache blocks (or, in a stream, through the read-ahead); shorter ones go through the read-ahead of 32 blocks,
// which serves the blocks after them as well.
constexpr uint32_t kWholeRunBlocks = kReadAheadBlocks;
constexpr uint32_t kTextCannotCreateFile = 9302;
constexpr uint32_t kTextReleasingCache = 9303;

// ---- records ----

enum eCacheList : int32_t { kOnNoList = 0, kOnUsedList = 1, kOnFreeList = 2 };

// One cached block: its record of 32 bytes and its 2048 bytes of data, 2080 bytes in all. A chunk of virtual memory
// holds the data of 128 blocks one after another, then their records: the data of blocks handed out one after another
// lies in one piece, which a reader walking an entry in place streams through.
struct cCacheBlock {
    cCacheBlock* prev; // towards the most recently used end
    cCacheBlock* next; // towards the least recently used end
    uint8_t* data;     // kBlockSize bytes in the chunk
    uint32_t block;
    uint8_t list;
    uint8_t clean; // 1 when the data equals the block in the file
    // 1 when the block was read under a cache hold since it last moved to the front: such reads leave the used list
    // as it is, and eviction moves the block to the front instead of taking it.
    uint8_t readWhileHeld;
    uint8_t reserved;
};
static_assert(sizeof(cCacheBlock) + kBlockSize == size_t(cDiskMap::kCacheBlockBytes), "a cache block is 2080 bytes");
constexpr size_t kChunkDataBytes = size_t(kBlockSize) * kChunkBlocks;
constexpr size_t kChunkBytes = size_t(cDiskMap::kCacheBlockBytes) * kChunkBlocks;

// The records of a chunk's blocks, after its data.
cCacheBlock* ChunkBlocks(uint8_t* chunk) {
    return reinterpret_cast<cCacheBlock*>(chunk + kChunkDataBytes);
}

struct cEntryRecord : cDiskMapEntry {
    cEntryRecord* prev = nullptr; // live list, or (next only) the list of free records
    cEntryRecord* next = nullptr;
    uint32_t firstBlock = 0;
    int32_t size = 0;
    std::atomic<int32_t> refCount{0};
    uint8_t* memoryCopy = nullptr; // used instead of blocks when no block could be had
};

// Entry records are allocated 4096 at a time and kept until the process ends.
struct cEntryAllocation {
    cEntryAllocation* next;
    cEntryRecord records[kEntriesPerAllocation];
};

struct cBlockRecord {
    cEntryRecord* owner; // null when free
    cCacheBlock* cache;  // null when not cached
    uint32_t next;       // next block of the owner's chain or of the free list; 0 ends
};

// Owner of block 0, which is never handed out.
cEntryRecord gReservedOwner;

// A list of cache blocks, most recently used at the head.
struct cCacheList {
    cCacheBlock* head = nullptr;
    cCacheBlock* tail = nullptr;
    int64_t count = 0;
    int32_t id = kOnNoList;

    void PushFront(cCacheBlock* block) {
        block->prev = nullptr;
        block->next = head;
        if (head != nullptr) {
            head->prev = block;
        } else {
            tail = block;
        }
        head = block;
        block->list = uint8_t(id);
        ++count;
    }
    // Puts the block right behind `at`, a block of this list (null: at the front).
    void InsertAfter(cCacheBlock* at, cCacheBlock* block) {
        if (at == nullptr) {
            PushFront(block);
            return;
        }
        block->prev = at;
        block->next = at->next;
        if (at->next != nullptr) {
            at->next->prev = block;
        } else {
            tail = block;
        }
        at->next = block;
        block->list = uint8_t(id);
        ++count;
    }
    void Remove(cCacheBlock* block) {
        if (block->prev != nullptr) {
            block->prev->next = block->next;
        } else {
            head = block->next;
        }
        if (block->next != nullptr) {
            block->next->prev = block->prev;
        } else {
            tail = block->prev;
        }
        block->prev = block->next = nullptr;
        block->list = kOnNoList;
        --count;
    }
};

// ---- the backing file ----

// Counts of injected faults: n > 0 fails the next n operations, -1 every one.
bool TakeFault(int32_t& count) {
    if (count == 0) {
        return false;
    }
    if (count > 0) {
        --count;
    }
    return true;
}

// Tests only: told of every run written to a backing file (first block, block count); and the run alignment in
// blocks for the next file opened (0: the file system's).
void (*gWriteObserver)(int64_t first, uint32_t count) = nullptr;
uint32_t gRunAlignmentOverride = 0;
bool gRunReads = true; // tests only: false reads block by block

// How many of our blocks make one block of the file system (a power of two, at most half a full run); 1 when its
// blocks are no larger than ours or the size is unknown or odd.
uint32_t RunAlignment(int64_t fileSystemBlock) {
    uint32_t blocks = 1;
    while (blocks < (kMaxRunBlocks + 1) / 2) {
        const int64_t bytes = int64_t(blocks) * 2 * kBlockSize;
        if (fileSystemBlock < bytes || fileSystemBlock % bytes != 0) {
            break;
        }
        blocks *= 2;
    }
    return blocks;
}

// The backing file with its write buffer, which gathers one run of consecutive blocks, and its read-ahead buffer.
// A run that cannot be written stays pending, so its blocks keep their data (reads are served from the run) and the
// write is tried again; a block enters the run only when the run has room for it.
// A long run goes out when its growing end reaches a boundary of the file system's blocks, so that the writes of a
// stream of consecutive blocks cover whole file system blocks: one that starts or ends inside a block the file has not
// written yet is padded by the file system and, on some devices, taken many times more slowly.
class cDiskMapFile {
public:
    cDiskMapFile()
        : mFile(nullptr), mWriteBuffer(kWriteBufferBlocks, kBlockSize), mReadBuffer(kReadBufferBlocks, kBlockSize) {}
    ~cDiskMapFile() { delete mFile; }
    cDiskMapFile(const cDiskMapFile&) = delete;
    cDiskMapFile& operator=(const cDiskMapFile&) = delete;

    bool Open(const cWString& folder, const char* namePrefix) {
        if (mWriteBuffer.Memory() == nullptr || mReadBuffer.Memory() == nullptr || folder.IsEmpty()) {
            return false;
        }
        delete mFile;
        mFile = new cBlockFile(cFilePath(folder), kBlockSize);
        if (!mFile->CreateUnnamed(namePrefix)) {
            return false;
        }
        mAlignBlocks = gRunAlignmentOverride != 0 ? gRunAlignmentOverride : RunAlignment(mFile->FileSystemBlockSize());
        return true;
    }

    bool Enlarge(int64_t blocks) { return mFile->EnsureBlocks(blocks); }
    bool IsDirect() const { return mFile != nullptr && mFile->IsDirect(); }

    // Stores bytes (at most one block; the rest of the block is zero) as block b.
    bool WriteBlock(uint32_t b, const uint8_t* data, uint32_t bytes, int32_t& faults, int64_t& failures) {
        if (mRunCount > 0) {
            const bool inside = b >= mRunFirst && b <= mRunLast;
            const bool above = b == mRunLast + 1 && mRunSlot + mRunCount < kWriteBufferBlocks;
            const bool below = b + 1 == mRunFirst && mRunSlot > 0;
            if (!inside && !above && !below && !FlushRun(faults, failures)) {
                return false;
            }
        }
        if (mReadFirst >= 0 && int64_t(b) + 1 >= mReadFirst &&
            int64_t(b) <= mReadFirst + std::max<int64_t>(mReadCount, kReadAheadBlocks)) {
            mReadFirst = -1;
        }
        if (mRunCount == 0) {
            mRunFirst = mRunLast = b;
            mRunSlot = mWrittenOnce ? kLaterRunSlot : kFirstRunSlot;
            mRunCount = 1;
        } else if (b + 1 == mRunFirst) {
            mRunFirst = b;
            --mRunSlot;
            ++mRunCount;
        } else if (b == mRunLast + 1) {
            mRunLast = b;
            ++mRunCount;
        }
        uint8_t* slot = mWriteBuffer.Block(mRunSlot + (b - mRunFirst));
        std::memcpy(slot, data, bytes);
        std::memset(slot + bytes, 0, kBlockSize - bytes);
        if (mRunCount > kMaxRunBlocks || mRunSlot <= 1 || FullAtBoundary(b)) {
            // A failure keeps the run pending; it is reported when the run is in the way of a later write.
            FlushRun(faults, failures);
        }
        return true;
    }

    // Copies the first bytes of block b.
    bool ReadBlock(uint32_t b, uint8_t* out, uint32_t bytes, int32_t& faults) {
        if (mRunCount > 0 && b >= mRunFirst && b <= mRunLast) {
            std::memcpy(out, mWriteBuffer.Block(mRunSlot + (b - mRunFirst)), bytes);
            return true;
        }
        if (mReadFirst < 0 || int64_t(b) < mReadFirst || int64_t(b) >= mReadFirst + mReadCount) {
            mReadFirst = -1;
            int64_t arrived = 0;
            if (TakeFault(faults) || !mFile->ReadBlocks(b, kReadAheadBlocks, mReadBuffer, &arrived) ||
                arrived < int64_t(kBlockSize)) {
                return false;
            }
            mReadFirst = b;
            mReadCount = arrived / kBlockSize;
        }
        std::memcpy(out, mReadBuffer.Block(uint32_t(b - mReadFirst)), bytes);
        return true;
    }

    // True when blocks first .. first + count - 1 can be read as one run: none of them waits in the pending run (the
    // file has older bytes there), and the read-ahead holds all of them or not the first.
    bool ReadsWholeRun(uint32_t first, uint32_t count) const {
        if (mRunCount > 0 && first <= mRunLast && first + count > mRunFirst) {
            return false;
        }
        return !Ahead(first, 1) || Ahead(first, count);
    }

    // Reads count blocks from block first into memory in one piece, aligned as cache blocks are: from the read-ahead
    // when it holds them; else, when the run follows the one read before (a stream, as of an image's tiles read in
    // order), with the blocks after it into the read-ahead in one transfer; else with one transfer straight into the
    // memory.
    bool ReadRun(uint32_t first, uint32_t count, uint8_t* memory, int32_t& faults) {
        const size_t bytes = size_t(count) * kBlockSize;
        if (!Ahead(first, count)) {
            int64_t arrived = 0;
            if (TakeFault(faults)) {
                return false;
            }
            if (int64_t(first) == mStreamNext && count <= kStreamBlocks) {
                mReadFirst = -1;
                if (!mFile->ReadBlocks(first, kStreamBlocks, mReadBuffer, &arrived) || arrived < int64_t(bytes)) {
                    return false;
                }
                mReadFirst = first;
                mReadCount = arrived / kBlockSize;
            } else if (!mFile->ReadBlocksInto(first, count, memory, &arrived) || arrived != int64_t(bytes)) {
                return false;
            } else {
                mStreamNext = int64_t(first) + count;
                return true;
            }
        }
        std::memcpy(memory, mReadBuffer.Block(uint32_t(first - mReadFirst)), bytes);
        mStreamNext = int64_t(first) + count;
        return true;
    }

    // Writes the pending run; it stays pending when that fails.
    bool FlushRun(int32_t& faults, int64_t& failures) {
        if (mRunCount == 0) {
            return true;
        }
        uint32_t first = mRunFirst;
        uint32_t slot = mRunSlot;
        uint32_t count = mRunCount;
        // Block 0 is never handed out: a run from block 1 takes it along as zeros and so starts on a boundary.
        if (first == 1 && slot > 0 && mAlignBlocks > 1) {
            --first;
            --slot;
            ++count;
            std::memset(mWriteBuffer.Block(slot), 0, kBlockSize);
        }
        if (TakeFault(faults) || !mFile->WriteBlocksFrom(first, count, slot, mWriteBuffer)) {
            ++failures;
            return false;
        }
        if (gWriteObserver != nullptr) {
            gWriteObserver(first, count);
        }
        // The read-ahead may hold what the file had before this run.
        if (mReadFirst >= 0 && mReadFirst <= int64_t(mRunLast) && mReadFirst + mReadCount > int64_t(mRunFirst)) {
            mReadFirst = -1;
        }
        mRunCount = 0;
        mWrittenOnce = true;
        return true;
    }

private:
    // True when the read-ahead holds blocks first .. first + count - 1.
    bool Ahead(uint32_t first, uint32_t count) const {
        return mReadFirst >= 0 && int64_t(first) >= mReadFirst && int64_t(first) + count <= mReadFirst + mReadCount;
    }

    // True when the run is long enough to go out and block b, just added at one of its ends, puts that end on a
    // boundary of the file system's blocks.
    bool FullAtBoundary(uint32_t b) const {
        if (mRunCount + mAlignBlocks <= kMaxRunBlocks + 1) {
            return false;
        }
        return b == mRunLast ? (b + 1) % mAlignBlocks == 0 : b == mRunFirst && b % mAlignBlocks == 0;
    }

    cBlockFile* mFile;
    uint32_t mAlignBlocks = 1; // our blocks in one block of the file system
    cBlockBuffer mWriteBuffer;
    uint32_t mRunCount = 0;
    uint32_t mRunSlot = 0; // buffer slot of the run's first block
    uint32_t mRunFirst = 0;
    uint32_t mRunLast = 0;
    bool mWrittenOnce = false;
    cBlockBuffer mReadBuffer;
    int64_t mReadFirst = -1;
    int64_t mReadCount = 0;
    int64_t mStreamNext = -1; // the block after the last run read
};

// ---- the store ----

enum eBackgroundState : int32_t { kBackgroundStart, kBackgroundWalking, kBackgroundRebuild, kBackgroundIdle };

struct cStore {
    nOS::cProcessLock lock;
    bool open = false;
    int64_t budget = cDiskMap::kAutomaticBudget;
    int64_t allowance = 0;       // more cache blocks that may be allocated; may be negative
    int64_t allocatedBlocks = 0; // cache blocks allocated
    cDiskMapFile* file = nullptr;
    cWString* folder = nullptr; // where the backing file was made

    // Block table, in pages of 16384 records.
    cBlockRecord** pages = nullptr;
    uint32_t pageCount = 0;
    uint32_t blockCount = 0;
    uint32_t freeHead = 0;
    uint32_t freeTail = 0;
    uint32_t freeCount = 0;

    cEntryAllocation* entryAllocations = nullptr;
    cEntryRecord* freeEntries = nullptr;
    cEntryRecord* liveEntries = nullptr;

    uint8_t** chunks = nullptr;
    int32_t chunkCount = 0;
    int32_t chunkCapacity = 0;
    cCacheList used{nullptr, nullptr, 0, kOnUsedList};
    cCacheList freeCache{nullptr, nullptr, 0, kOnFreeList};

    int32_t backgroundState = kBackgroundIdle;
    cCacheBlock* cursor = nullptr;
    std::atomic<int32_t> suspension{0};
    int32_t cacheHolds = 0; // live cCacheHold objects: no block leaves the cache while above 0

    bool growthBlocked = false;
    double failedGrowthTime = 0.0;
    uint32_t debugFlags = 0;
    int64_t storeCount = 0;
    int64_t storedBlocks = 0;
    int64_t failedWrites = 0;
    cDiskMap::cFaults faults;
    double (*clock)() = nullptr;
    bool exitHandlerInstalled = false;
};

CORVANA_FOUNDATION_GLOBAL cStore gStore;
std::atomic<int32_t> gUniqueNumber{0};
cWString* gPreferredTempFolder = nullptr;

class cLockHold {
public:
    cLockHold() { gStore.lock.Lock(); }
    ~cLockHold() { gStore.lock.Unlock(); }
    cLockHold(const cLockHold&) = delete;
    cLockHold& operator=(const cLockHold&) = delete;
};

using nUI::cWaitCursor;

void SetInfoBarText(const cWString& text) {
    const nUI::cMainWindowHooks& hooks = nUI::GetMainWindowHooks();
    if (hooks.setInfoBarText != nullptr) {
        hooks.setInfoBarText(text, cWString(), false);
    }
}

void SetInfoBarProgress(double fraction) {
    const nUI::cMainWindowHooks& hooks = nUI::GetMainWindowHooks();
    if (hooks.setInfoBarProgress != nullptr) {
        hooks.setInfoBarProgress(fraction);
    }
}

double Now() {
    return gStore.clock != nullptr ? gStore.clock() : nOS::GetTime();
}

cEntryRecord* AsRecord(const cDiskMapEntry* entry) {
    return const_cast<cEntryRecord*>(static_cast<const cEntryRecord*>(entry));
}

cBlockRecord& Record(uint32_t b) {
    return gStore.pages[b / kPageRecords][b % kPageRecords];
}

// Every change of the cache lists sends the background writer back to the least recently used block.
void Touch() {
    gStore.backgroundState = kBackgroundStart;
    gStore.cursor = nullptr;
}

void MoveToFront(cCacheBlock* block) {
    block->readWhileHeld = 0;
    if (gStore.used.head != block) {
        gStore.used.Remove(block);
        gStore.used.PushFront(block);
    }
    Touch();
}

int64_t AllowanceTarget() {
    if (gStore.budget == cDiskMap::kAutomaticBudget) {
        return nPlatform::GetPhysicalMemorySize() / (2 * cDiskMap::kCacheBlockBytes);
    }
    return std::max<int64_t>(gStore.budget, 0) / cDiskMap::kCacheBlockBytes;
}

// ---- blocks ----

// Runs the memory releasers once and tries the allocation again.
void* AllocateRetrying(void* (*allocate)(void* old, size_t bytes), void* old, size_t bytes) {
    void* memory = allocate(old, bytes);
    if (memory == nullptr) {
        ReleaseMemory();
        memory = allocate(old, bytes);
    }
    return memory;
}

bool Grow() {
    const double now = Now();
    if (gStore.growthBlocked && now - gStore.failedGrowthTime < kGrowthRetryDelay) {
        return false;
    }
    const uint32_t blocks = gStore.blockCount;
    if (blocks > UINT32_MAX - kPageRecords || TakeFault(gStore.faults.growths) ||
        !gStore.file->Enlarge(int64_t(blocks) + kPageRecords)) {
        gStore.growthBlocked = true;
        gStore.failedGrowthTime = now;
        return false;
    }
    gStore.growthBlocked = false;
    gStore.failedGrowthTime = 0.0;

    const size_t recordBytes = sizeof(cBlockRecord);
    void* pages = AllocateRetrying([](void* old, size_t bytes) { return std::realloc(old, bytes); }, gStore.pages,
                                   sizeof(cBlockRecord*) * (gStore.pageCount + 1));
    if (pages == nullptr) {
        nUI::WarningDefaultButton(cWString::Format(u"Panic: no memory for disk map (realloc %lld to %lld Bytes)",
                                                   (long long)(int64_t(blocks) * int64_t(recordBytes)),
                                                   (long long)((int64_t(blocks) + kPageRecords) * recordBytes)));
        return false;
    }
    gStore.pages = static_cast<cBlockRecord**>(pages);
    auto* page = static_cast<cBlockRecord*>(AllocateRetrying([](void*, size_t bytes) { return std::calloc(1, bytes); },
                                                             nullptr, recordBytes * kPageRecords));
    if (page == nullptr) {
        nUI::WarningDefaultButton(cWString(u"Panic: no memory for disk map"));
        return false;
    }
    gStore.pages[gStore.pageCount++] = page;

    uint32_t first = blocks;
    if (blocks == 0) {
        page[0].owner = &gReservedOwner;
        first = 1;
    }
    const uint32_t last = blocks + kPageRecords - 1;
    for (uint32_t b = first; b < last; ++b) {
        page[b - blocks].next = b + 1;
    }
    if (gStore.freeTail != 0) {
        Record(gStore.freeTail).next = first;
    } else {
        gStore.freeHead = first;
    }
    gStore.freeTail = last;
    gStore.freeCount += last - first + 1;
    gStore.blockCount = blocks + kPageRecords;
    return true;
}

// A free block for the owner, from the head of the free list; 0 when none can be had.
uint32_t AllocateStoreBlock(cEntryRecord* owner) {
    if (gStore.freeCount == 0 && !Grow()) {
        return 0;
    }
    const uint32_t b = gStore.freeHead;
    cBlockRecord& record = Record(b);
    gStore.freeHead = record.next;
    if (gStore.freeHead == 0) {
        gStore.freeTail = 0;
    }
    --gStore.freeCount;
    record.next = 0;
    record.owner = owner;
    return b;
}

void AppendFreeBlock(uint32_t b) {
    cBlockRecord& record = Record(b);
    record.owner = nullptr;
    record.next = 0;
    if (gStore.freeTail != 0) {
        Record(gStore.freeTail).next = b;
    } else {
        gStore.freeHead = b;
    }
    gStore.freeTail = b;
    ++gStore.freeCount;
}

// Relinks the free blocks in ascending order, so that new data fills the file from its start.
void RebuildFreeList() {
    if (gStore.freeCount == 0) {
        return;
    }
    uint32_t head = 0;
    uint32_t tail = 0;
    for (uint32_t b = 1; b < gStore.blockCount; ++b) {
        cBlockRecord& record = Record(b);
        if (record.owner != nullptr) {
            continue;
        }
        record.next = 0;
        if (tail != 0) {
            Record(tail).next = b;
        } else {
            head = b;
        }
        tail = b;
    }
    gStore.freeHead = head;
    gStore.freeTail = tail;
}

// ---- cache blocks ----

bool AllocateChunk() {
    if (gStore.chunkCount == gStore.chunkCapacity) {
        const int32_t capacity = gStore.chunkCapacity + 16;
        void* grown = std::realloc(gStore.chunks, sizeof(uint8_t*) * size_t(capacity));
        if (grown == nullptr) {
            return false;
        }
        gStore.chunks = static_cast<uint8_t**>(grown);
        gStore.chunkCapacity = capacity;
    }
    auto* memory = static_cast<uint8_t*>(nPlatform::AllocatePages(kChunkBytes));
    if (memory == nullptr) {
        return false;
    }
    gStore.chunks[gStore.chunkCount++] = memory;
    cCacheBlock* chunk = ChunkBlocks(memory);
    for (int32_t i = 0; i < kChunkBlocks; ++i) {
        chunk[i].data = memory + size_t(i) * kBlockSize;
    }
    // Handed out lowest address first: an entry stored into fresh blocks lies at rising addresses, which a reader
    // walking it in place streams through.
    for (int32_t i = kChunkBlocks - 1; i >= 0; --i) {
        gStore.freeCache.PushFront(&chunk[i]);
    }
    gStore.allocatedBlocks += kChunkBlocks;
    gStore.allowance -= kChunkBlocks;
    Touch();
    return true;
}

// Writes the block when it changed (it stays changed when that fails) and returns it to the free list: at its front,
// or right behind `after`, a block evicted just before.
bool Evict(cCacheBlock* block, cCacheBlock* after = nullptr) {
    if (!block->clean) {
        if (!gStore.file->WriteBlock(block->block, block->data, kBlockSize, gStore.faults.writes,
                                     gStore.failedWrites)) {
            return false;
        }
        block->clean = 1;
    }
    Record(block->block).cache = nullptr;
    gStore.used.Remove(block);
    gStore.freeCache.InsertAfter(after, block);
    Touch();
    return true;
}

// A cache block for block b, at the front of the used list; null when none can be had. The caller fills it and
// sets its clean flag.
cCacheBlock* GetCacheBlock(uint32_t b) {
    if (gStore.freeCache.head == nullptr && gStore.allowance >= kChunkBlocks) {
        AllocateChunk();
    }
    if (gStore.freeCache.head == nullptr && gStore.cacheHolds == 0) {
        // The evicted blocks are handed out again in the order they were used, so that blocks once taken one after
        // another, whose data lies in one piece, are taken together again.
        cCacheBlock* evicted = nullptr;
        for (int32_t i = 0; i < kMaxEvictions && gStore.used.tail != nullptr;) {
            cCacheBlock* tail = gStore.used.tail;
            if (tail->readWhileHeld) {
                // Used while held, after the blocks before it: it takes the place that use would have given it.
                MoveToFront(tail);
                continue;
            }
            if (!Evict(tail, evicted)) {
                break;
            }
            evicted = tail;
            ++i;
        }
    }
    cCacheBlock* block = gStore.freeCache.head;
    if (block == nullptr) {
        return nullptr;
    }
    gStore.freeCache.Remove(block);
    gStore.used.PushFront(block);
    block->block = b;
    block->clean = 0;
    block->readWhileHeld = 0;
    Touch();
    return block;
}

// Puts a cache block that could not be filled, or whose data went, back on the free list: at its front, or right
// behind `after`, a block returned just before.
void ReturnCacheBlock(cCacheBlock* block, cCacheBlock* after = nullptr) {
    gStore.used.Remove(block);
    gStore.freeCache.InsertAfter(after, block);
    Touch();
}

// Gives the last chunk back to the system; false when one of its changed blocks cannot be written.
bool GiveBackChunk() {
    if (gStore.chunkCount == 0 || gStore.cacheHolds > 0) {
        return false;
    }
    uint8_t* memory = gStore.chunks[gStore.chunkCount - 1];
    cCacheBlock* chunk = ChunkBlocks(memory);
    for (int32_t i = 0; i < kChunkBlocks; ++i) {
        if (chunk[i].list == kOnUsedList && !Evict(&chunk[i])) {
            return false;
        }
    }
    for (int32_t i = 0; i < kChunkBlocks; ++i) {
        gStore.freeCache.Remove(&chunk[i]);
    }
    nPlatform::FreePages(memory, kChunkBytes);
    --gStore.chunkCount;
    gStore.allocatedBlocks -= kChunkBlocks;
    gStore.allowance += kChunkBlocks;
    Touch();
    return true;
}

// ---- entries ----

cEntryRecord* TakeEntryRecord() {
    if (gStore.freeEntries == nullptr) {
        void* memory = std::malloc(sizeof(cEntryAllocation));
        if (memory == nullptr) {
            return nullptr;
        }
        auto* allocation = new (memory) cEntryAllocation;
        allocation->next = gStore.entryAllocations;
        gStore.entryAllocations = allocation;
        for (int32_t i = kEntriesPerAllocation - 1; i >= 0; --i) {
            allocation->records[i].next = gStore.freeEntries;
            gStore.freeEntries = &allocation->records[i];
        }
    }
    cEntryRecord* record = gStore.freeEntries;
    gStore.freeEntries = record->next;
    record->prev = nullptr;
    record->next = gStore.liveEntries;
    if (gStore.liveEntries != nullptr) {
        gStore.liveEntries->prev = record;
    }
    gStore.liveEntries = record;
    record->firstBlock = 0;
    record->size = 0;
    record->refCount.store(0, std::memory_order_relaxed);
    record->memoryCopy = nullptr;
    return record;
}

void RecycleEntryRecord(cEntryRecord* record) {
    if (record->prev != nullptr) {
        record->prev->next = record->next;
    } else {
        gStore.liveEntries = record->next;
    }
    if (record->next != nullptr) {
        record->next->prev = record->prev;
    }
    record->prev = nullptr;
    record->next = gStore.freeEntries;
    gStore.freeEntries = record;
}

// Frees the entry's memory copy and blocks (cached data is dropped unwritten; the blocks go to the free list's tail).
void FreeChain(cEntryRecord* record) {
    std::free(record->memoryCopy);
    record->memoryCopy = nullptr;
    uint32_t b = gStore.open ? record->firstBlock : 0;
    // The cache blocks go back in the entry's order, so that the next entry stored takes them in that order again.
    cCacheBlock* returned = nullptr;
    while (b != 0 && b < gStore.blockCount) {
        cBlockRecord& block = Record(b);
        const uint32_t next = block.next;
        if (block.cache != nullptr) {
            ReturnCacheBlock(block.cache, returned);
            returned = block.cache;
            block.cache = nullptr;
        }
        AppendFreeBlock(b);
        b = next;
    }
    record->firstBlock = 0;
    record->size = 0;
}

// The chain of an entry's blocks as the store holds it: false when the entry has no blocks to read.
bool HasBlocks(const cEntryRecord* record) {
    return gStore.open && record->firstBlock != 0 && record->firstBlock < gStore.blockCount;
}

// Brings block b into a cache block (moved to the front); null when no cache block can be had, or, with failed set,
// when the read from the file failed. Under a cache hold a block found in the cache is only marked as used: a frame
// reads thousands of blocks in place, and moving each one would touch two other blocks' records scattered in memory;
// eviction, which nothing does while held, moves the marked blocks to the front when it reaches them.
cCacheBlock* CachedBlock(uint32_t b, bool& failed) {
    failed = false;
    cBlockRecord& record = Record(b);
    if (record.cache != nullptr) {
        if (gStore.cacheHolds > 0) {
            record.cache->readWhileHeld = 1;
        } else {
            MoveToFront(record.cache);
        }
        return record.cache;
    }
    cCacheBlock* block = GetCacheBlock(b);
    if (block == nullptr) {
        return nullptr;
    }
    if (!gStore.file->ReadBlock(b, block->data, kBlockSize, gStore.faults.reads)) {
        ReturnCacheBlock(block);
        failed = true;
        return nullptr;
    }
    block->clean = 1;
    record.cache = block;
    return block;
}

// Brings a run of uncached blocks of a chain into the cache with one read of the file: from block b on, at most
// `limit` blocks numbered one after another, none of them cached, each taken into the free cache block whose data
// follows the last one's, as long as the free list's head does. The blocks end attached, clean and at the front of
// the used list in chain order, as caching them one by one leaves them. Nothing is evicted meanwhile: the blocks are
// only taken while the free list has some, so the run's blocks, not yet filled, stay with it. Returns the count
// brought in; 0 when the run is too short or not to be read from the file in one piece (cache the blocks one by one
// then), and, with failed set, when the read failed (the cache blocks are back on the free list).
uint32_t CacheRun(uint32_t b, uint32_t limit, bool& failed) {
    failed = false;
    if (gStore.freeCache.head == nullptr || !gRunReads) {
        return 0;
    }
    uint32_t count = 1;
    while (count < limit && Record(b + count - 1).next == b + count && Record(b + count).cache == nullptr) {
        ++count;
    }
    if (count < kWholeRunBlocks || !gStore.file->ReadsWholeRun(b, count)) {
        return 0;
    }
    cCacheBlock* first = GetCacheBlock(b);
    uint32_t got = 1;
    while (got < count && gStore.freeCache.head != nullptr &&
           gStore.freeCache.head->data == first->data + size_t(got) * kBlockSize) {
        GetCacheBlock(b + got);
        ++got;
    }
    // The run's blocks lie at the front of the used list, the last taken first: from the first on, each one's more
    // recently used neighbour is the next.
    const bool read = gStore.file->ReadRun(b, got, first->data, gStore.faults.reads);
    cCacheBlock* block = first;
    cCacheBlock* returned = nullptr;
    for (uint32_t i = 0; i < got; ++i) {
        cCacheBlock* next = block->prev;
        if (read) {
            block->clean = 1;
            Record(b + i).cache = block;
        } else {
            // Back on the free list in their order.
            ReturnCacheBlock(block, returned);
            returned = block;
        }
        block = next;
    }
    failed = !read;
    return read ? got : 0;
}

} // namespace

// ---- cDiskMapEntry ----

int32_t cDiskMapEntry::Size(const cDiskMapEntry* entry) {
    return entry == nullptr ? 0 : AsRecord(entry)->size;
}

bool cDiskMapEntry::Read(const cDiskMapEntry* entry, void* buffer, int32_t size) {
    if (entry == nullptr) {
        return false;
    }
    cEntryRecord* record = AsRecord(entry);
    cLockHold hold;
    if (size != record->size) {
        nUI::WarningDefaultButton(cWString::Format(u"panic: Cache File bad size (%d - %d)", size, record->size));
        return false;
    }
    if (size <= 0 || buffer == nullptr) {
        return false;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    if (record->memoryCopy != nullptr) {
        std::memcpy(out, record->memoryCopy, size_t(size));
        return true;
    }
    if (!HasBlocks(record)) {
        return false;
    }
    int32_t offset = 0;
    uint32_t b = record->firstBlock;
    while (b != 0 && offset < size) {
        bool failed = false;
        if (Record(b).cache == nullptr) {
            const uint32_t left = uint32_t((int64_t(size - offset) + kBlockSize - 1) / kBlockSize);
            const uint32_t run = CacheRun(b, left, failed);
            if (failed) {
                return false;
            }
            if (run > 0) {
                // The run's data lies in one piece.
                const int32_t n = int32_t(std::min<int64_t>(int64_t(run) * kBlockSize, size - offset));
                std::memcpy(out + offset, Record(b).cache->data, size_t(n));
                offset += n;
                b = Record(b + run - 1).next;
                continue;
            }
        }
        const uint32_t n = uint32_t(std::min<int32_t>(int32_t(kBlockSize), size - offset));
        cCacheBlock* block = CachedBlock(b, failed);
        if (failed) {
            return false;
        }
        if (block != nullptr) {
            std::memcpy(out + offset, block->data, n);
        } else if (!gStore.file->ReadBlock(b, out + offset, n, gStore.faults.reads)) {
            return false;
        }
        offset += int32_t(n);
        b = Record(b).next;
    }
    return offset == size;
}

void cDiskMapEntry::ReadMany(const cDiskMapEntry* const* entries, void* const* buffers, const int32_t* sizes,
                             int32_t count, uint8_t* ok) {
    if (count <= 0 || entries == nullptr || buffers == nullptr || sizes == nullptr || ok == nullptr) {
        return;
    }
    cLockHold hold;
    for (int32_t i = 0; i < count; ++i) {
        ok[i] = Read(entries[i], buffers[i], sizes[i]) ? 1 : 0;
    }
}

bool cDiskMapEntry::Equals(const cDiskMapEntry* entry, const void* data, int32_t size) {
    if (entry == nullptr) {
        return false;
    }
    cEntryRecord* record = AsRecord(entry);
    cLockHold hold;
    if (size != record->size) {
        if (HasBlocks(record)) {
            for (uint32_t b = record->firstBlock; b != 0; b = Record(b).next) {
                if (Record(b).cache != nullptr) {
                    MoveToFront(Record(b).cache);
                }
            }
        }
        return false;
    }
    if (size == 0) {
        return true;
    }
    if (data == nullptr) {
        return false;
    }
    const auto* in = static_cast<const uint8_t*>(data);
    if (record->memoryCopy != nullptr) {
        return std::memcmp(in, record->memoryCopy, size_t(size)) == 0;
    }
    if (!HasBlocks(record)) {
        return false;
    }
    uint8_t local[kBlockSize];
    int32_t offset = 0;
    for (uint32_t b = record->firstBlock; b != 0 && offset < size; b = Record(b).next) {
        const uint32_t n = uint32_t(std::min<int32_t>(int32_t(kBlockSize), size - offset));
        bool failed = false;
        cCacheBlock* block = CachedBlock(b, failed);
        if (failed) {
            return false;
        }
        const uint8_t* stored = local;
        if (block != nullptr) {
            stored = block->data;
        } else if (!gStore.file->ReadBlock(b, local, n, gStore.faults.reads)) {
            return false;
        }
        if (std::memcmp(stored, in + offset, n) != 0) {
            return false;
        }
        offset += int32_t(n);
    }
    return offset == size;
}

void cDiskMapEntry::Prefetch(const cDiskMapEntry* entry) {
    if (entry == nullptr) {
        return;
    }
    cEntryRecord* record = AsRecord(entry);
    cLockHold hold;
    if (!HasBlocks(record)) {
        return;
    }
    for (uint32_t b = record->firstBlock; b != 0; b = Record(b).next) {
        bool failed = false;
        CachedBlock(b, failed);
        if (failed) {
            return;
        }
    }
}

void cDiskMapEntry::WarmUp(const cDiskMapEntry* entry) {
    if (entry == nullptr) {
        return;
    }
    const cEntryRecord* record = AsRecord(entry);
    cLockHold hold;
    if (record->memoryCopy != nullptr) {
        for (int32_t line = 0; line < record->size; line += 64) {
            __builtin_prefetch(record->memoryCopy + line);
        }
        return;
    }
    if (!HasBlocks(record)) {
        return;
    }
    int32_t offset = 0;
    for (uint32_t b = record->firstBlock; b != 0 && offset < record->size; b = Record(b).next) {
        if (const cCacheBlock* block = Record(b).cache) {
            const int32_t n = std::min<int32_t>(int32_t(kBlockSize), record->size - offset);
            for (int32_t line = 0; line < n; line += 64) {
                __builtin_prefetch(block->data + line);
            }
        }
        offset += int32_t(kBlockSize);
    }
}

int32_t cDiskMapEntry::CachedBlocks(const cDiskMapEntry* entry, const uint8_t** blocks, int32_t capacity) {
    if (entry == nullptr || blocks == nullptr) {
        return 0;
    }
    const cEntryRecord* record = AsRecord(entry);
    const int32_t count = int32_t((int64_t(record->size) + kBlockSize - 1) / kBlockSize);
    if (count <= 0 || count > capacity) {
        return 0;
    }
    cLockHold hold;
    if (record->memoryCopy != nullptr) {
        // A memory copy is one piece: its blocks are consecutive slices of it.
        for (int32_t i = 0; i < count; ++i) {
            blocks[i] = record->memoryCopy + size_t(i) * kBlockSize;
        }
        return count;
    }
    if (!HasBlocks(record)) {
        return 0;
    }
    int32_t found = 0;
    for (uint32_t b = record->firstBlock; b != 0 && found < count; b = Record(b).next) {
        bool failed = false;
        const cCacheBlock* block = CachedBlock(b, failed);
        if (block == nullptr) {
            return 0;
        }
        blocks[found++] = block->data;
    }
    return found == count ? count : 0;
}

// ---- cDiskMap ----

cDiskMap::cCacheHold::cCacheHold() {
    cLockHold hold;
    ++gStore.cacheHolds;
}

cDiskMap::cCacheHold::~cCacheHold() {
    cLockHold hold;
    --gStore.cacheHolds;
}

bool cDiskMap::Initialise(int64_t budget) {
    cLockHold hold;
    if (gStore.open) {
        return true;
    }
    gStore.budget = budget;
    gStore.allowance = AllowanceTarget() - gStore.allocatedBlocks;

    const int32_t number = gUniqueNumber.fetch_add(1);
    const int32_t pid = nPlatform::GetProcessIdentifier();
    gStore.file = new cDiskMapFile;
    cWString folder = GetPreferredTempFolder();
    const cWString systemFolder = GetTempFolder();
    if (folder.IsEmpty()) {
        folder = systemFolder;
    }
    cNarrowText prefix(cWString::Format(u"corvana%d.%d.", pid, number));
    if (!gStore.file->Open(folder, prefix.Data())) {
        cWString message = nUI::LocalizedText(kTextCannotCreateFile);
        const cWString path = MakeTempFilePath(number).GetText();
        if (message.Find(u"%s") >= 0) {
            message.ReplaceAll(u"%s", 2, path.Text(), path.Length());
        } else {
            message += message.IsEmpty() ? path : u" " + path;
        }
        nUI::WarningDefaultButton(message);
        cNarrowText systemPrefix(cWString::Format(u"Corvana%d-%d-", pid, number));
        if (systemFolder == folder || !gStore.file->Open(systemFolder, systemPrefix.Data())) {
            delete gStore.file;
            gStore.file = nullptr;
            return false;
        }
        folder = systemFolder;
    }
    delete gStore.folder;
    gStore.folder = new cWString(folder);
    gStore.open = true;
    gStore.backgroundState = kBackgroundIdle;
    gStore.cursor = nullptr;
    gStore.growthBlocked = false;
    AddMemoryReleaser(&cDiskMap::ReleaseCacheMemory);
    if (!gStore.exitHandlerInstalled) {
        gStore.exitHandlerInstalled = true;
        std::atexit([] { cDiskMap::Shutdown(); });
    }
    return true;
}

void cDiskMap::Shutdown() {
    cLockHold hold;
    if (!gStore.open) {
        return;
    }
    // Entries still held lose their blocks; their memory copies stay until their last release.
    for (cEntryRecord* record = gStore.liveEntries; record != nullptr; record = record->next) {
        record->firstBlock = 0;
    }
    delete gStore.file;
    gStore.file = nullptr;
    delete gStore.folder;
    gStore.folder = nullptr;
    for (int32_t i = 0; i < gStore.chunkCount; ++i) {
        nPlatform::FreePages(gStore.chunks[i], kChunkBytes);
    }
    std::free(gStore.chunks);
    gStore.chunks = nullptr;
    gStore.chunkCount = gStore.chunkCapacity = 0;
    gStore.used = cCacheList{nullptr, nullptr, 0, kOnUsedList};
    gStore.freeCache = cCacheList{nullptr, nullptr, 0, kOnFreeList};
    gStore.allocatedBlocks = 0;
    for (uint32_t i = 0; i < gStore.pageCount; ++i) {
        std::free(gStore.pages[i]);
    }
    std::free(gStore.pages);
    gStore.pages = nullptr;
    gStore.pageCount = 0;
    gStore.blockCount = 0;
    gStore.freeHead = gStore.freeTail = gStore.freeCount = 0;
    gStore.backgroundState = kBackgroundIdle;
    gStore.cursor = nullptr;
    gStore.growthBlocked = false;
    gStore.open = false;
}

bool cDiskMap::IsOpen() {
    cLockHold hold;
    return gStore.open;
}

void cDiskMap::SetBudget(int64_t budget) {
    cLockHold hold;
    gStore.budget = budget;
}

int64_t cDiskMap::Budget() {
    cLockHold hold;
    return gStore.budget;
}

void cDiskMap::ResizeCache() {
    cWaitCursor wait;
    cLockHold hold;
    gStore.allowance = AllowanceTarget() - gStore.allocatedBlocks;
    if (gStore.allowance < 0) {
        nUI::cProgressBarInterface* progress = nullptr;
        nUI::CreateProgressBar(progress);
        const int32_t total = int32_t(std::min<int64_t>(-gStore.allowance / kChunkBlocks, INT32_MAX));
        if (progress != nullptr) {
            progress->SetTitle(cWString(u"Resizing Cache"));
            progress->SetTotal(std::max(total, 1));
            progress->Show();
        }
        int32_t done = 0;
        while (gStore.allowance < -(kChunkBlocks - 1) && GiveBackChunk()) {
            gStore.allowance = AllowanceTarget() - gStore.allocatedBlocks;
            if (progress != nullptr) {
                progress->SetPosition(++done);
            }
        }
        if (progress != nullptr) {
            progress->Hide();
            delete progress;
        }
    }
    if (gStore.open) {
        RebuildFreeList();
    }
}

int64_t cDiskMap::DefaultCacheBudget() {
    return nPlatform::GetPhysicalMemorySize() / 2;
}

namespace {

// Set while a cDiskMap::cStreamedStores lives on this thread.
thread_local bool tStreamedStores = false;

// Copies count bytes into a cache block's data (2048-byte aligned) with streaming stores, whole 64-byte lines first;
// the caller fences before the block is shared.
void StreamIntoBlock(uint8_t* to, const uint8_t* from, uint32_t count) {
    uint32_t k = 0;
    for (; k + 64 <= count; k += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + k), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + k + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + k + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + k + 48), d);
    }
    std::memcpy(to + k, from + k, count - k);
}

} // namespace

cDiskMap::cStreamedStores::cStreamedStores() : mWasOn(tStreamedStores) {
    tStreamedStores = true;
}

cDiskMap::cStreamedStores::~cStreamedStores() {
    tStreamedStores = mWasOn;
}

cDiskMapEntry* cDiskMap::CreateEntry(const void* data, int32_t size) {
    if (size < 0 || (size > 0 && data == nullptr)) {
        return nullptr;
    }
    cLockHold hold;
    if (!gStore.open) {
        return nullptr;
    }
    if (gStore.faults.storesLetThrough > 0) {
        --gStore.faults.storesLetThrough;
    } else if (TakeFault(gStore.faults.stores)) {
        return nullptr;
    }
    cEntryRecord* record = TakeEntryRecord();
    if (record == nullptr) {
        return nullptr;
    }
    const auto* in = static_cast<const uint8_t*>(data);
    const uint32_t needed = uint32_t((int64_t(size) + kBlockSize - 1) / kBlockSize);
    uint32_t last = 0;
    for (uint32_t i = 0; i < needed; ++i) {
        const uint32_t b = AllocateStoreBlock(record);
        if (b == 0) {
            // No block to be had: the bytes stay in memory.
            FreeChain(record);
            record->memoryCopy = static_cast<uint8_t*>(std::malloc(size_t(size)));
            if (record->memoryCopy == nullptr) {
                RecycleEntryRecord(record);
                return nullptr;
            }
            std::memcpy(record->memoryCopy, in, size_t(size));
            record->size = size;
            record->refCount.store(1, std::memory_order_release);
            return record;
        }
        if (last != 0) {
            Record(last).next = b;
        } else {
            record->firstBlock = b;
        }
        last = b;
    }
    record->size = size;
    if (gStore.debugFlags & 2u) {
        ++gStore.storeCount;
        gStore.storedBlocks += needed;
    }
    const bool streamed = tStreamedStores;
    int32_t offset = 0;
    for (uint32_t b = record->firstBlock; b != 0; b = Record(b).next) {
        const uint32_t n = uint32_t(std::min<int32_t>(int32_t(kBlockSize), size - offset));
        cBlockRecord& blockRecord = Record(b);
        if (blockRecord.cache == nullptr) {
            blockRecord.cache = GetCacheBlock(b);
        }
        if (cCacheBlock* block = blockRecord.cache) {
            MoveToFront(block);
            // The bytes after the entry's end in its last block are never read (the backing file has no name and
            // goes with the process), so they are left as they are rather than cleared on every store.
            if (streamed) {
                StreamIntoBlock(block->data, in + offset, n);
            } else {
                std::memcpy(block->data, in + offset, n);
            }
            block->clean = 0;
        } else if (!gStore.file->WriteBlock(b, in + offset, n, gStore.faults.writes, gStore.failedWrites)) {
            FreeChain(record);
            RecycleEntryRecord(record);
            return nullptr;
        }
        offset += int32_t(n);
    }
    if (streamed) {
        // Streaming stores are ordered by no later store: the bytes are out before the lock lets the entry go.
        _mm_sfence();
    }
    record->refCount.store(1, std::memory_order_release);
    return record;
}

void cDiskMap::AddRef(cDiskMapEntry* entry) {
    if (entry != nullptr) {
        AsRecord(entry)->refCount.fetch_add(1, std::memory_order_relaxed);
    }
}

bool cDiskMap::ReleaseEntry(cDiskMapEntry* entry) {
    if (entry == nullptr) {
        return true;
    }
    cEntryRecord* record = AsRecord(entry);
    if (record->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return false;
    }
    cLockHold hold;
    FreeChain(record);
    RecycleEntryRecord(record);
    return true;
}

int32_t cDiskMap::RefCount(const cDiskMapEntry* entry) {
    return entry == nullptr ? 0 : AsRecord(entry)->refCount.load(std::memory_order_acquire);
}

bool cDiskMap::BackgroundStep(bool full) {
    if (gStore.lock.IsLocked()) {
        return false;
    }
    cLockHold hold;
    const int32_t state = gStore.backgroundState;
    if (!gStore.open || state == kBackgroundIdle || (state == kBackgroundRebuild && !full)) {
        return false;
    }
    if (gStore.suspension.load(std::memory_order_relaxed) > 0) {
        return true;
    }
    if (state == kBackgroundRebuild) {
        RebuildFreeList();
        gStore.file->FlushRun(gStore.faults.writes, gStore.failedWrites);
        gStore.backgroundState = kBackgroundIdle;
        return true;
    }
    if (state == kBackgroundStart) {
        gStore.cursor = gStore.used.tail;
        gStore.backgroundState = kBackgroundWalking;
    }
    int32_t cleanBlocks = 0;
    while (gStore.cursor != nullptr) {
        cCacheBlock* block = gStore.cursor;
        gStore.cursor = block->prev;
        if (!block->clean) {
            // A failed write leaves the block changed; the next walk tries it again.
            if (gStore.file->WriteBlock(block->block, block->data, kBlockSize, gStore.faults.writes,
                                        gStore.failedWrites)) {
                block->clean = 1;
            }
            return true;
        }
        if (++cleanBlocks > kBackgroundCleanLimit) {
            return true;
        }
    }
    gStore.backgroundState = kBackgroundRebuild;
    return true;
}

int32_t cDiskMap::SuspendBackground() {
    return gStore.suspension.fetch_add(1) + 1;
}

int32_t cDiskMap::ResumeBackground() {
    int32_t value = gStore.suspension.load();
    while (value > 0 && !gStore.suspension.compare_exchange_weak(value, value - 1)) {
    }
    return std::max(value - 1, 0);
}

void cDiskMap::ReleaseCacheMemory() {
    cWaitCursor wait;
    cLockHold hold;
    if (gStore.chunkCount > 0) {
        const int32_t total = gStore.chunkCount;
        if (GiveBackChunk()) {
            SetInfoBarText(nUI::LocalizedText(kTextReleasingCache));
            while (gStore.chunkCount > 0 && GiveBackChunk()) {
                SetInfoBarProgress(double(total - gStore.chunkCount) / total);
            }
            SetInfoBarProgress(0.0);
            SetInfoBarText(cWString());
        }
    }
    gStore.allowance = gStore.allowance * 3 / 4;
}

int64_t cDiskMap::Statistics(int32_t kind) {
    cLockHold hold;
    switch (kind) {
    case 0:
        return gStore.used.count * kBlockSize;
    case 1:
        return (int64_t(gStore.blockCount) - gStore.freeCount) * kBlockSize;
    case 2:
        return gStore.allocatedBlocks * cDiskMap::kCacheBlockBytes;
    case 3:
        return int64_t(gStore.blockCount) * kBlockSize;
    case 4: {
        int64_t bytes = 0;
        int64_t blocks = 0;
        for (const cEntryRecord* record = gStore.liveEntries; record != nullptr; record = record->next) {
            if (HasBlocks(record)) {
                bytes += record->size;
                blocks += (int64_t(record->size) + kBlockSize - 1) / kBlockSize;
            }
        }
        return blocks == 0 ? 0 : bytes * 100 / (blocks * kBlockSize);
    }
    default:
        return 0;
    }
}

void cDiskMap::ToggleDebugFlag(int32_t n) {
    if (n >= 1 && n <= 32) {
        cLockHold hold;
        gStore.debugFlags ^= 1u << (n - 1);
    }
}

int64_t cDiskMap::StoreCount() {
    cLockHold hold;
    return gStore.storeCount;
}

int64_t cDiskMap::StoredBlockCount() {
    cLockHold hold;
    return gStore.storedBlocks;
}

int64_t cDiskMap::FailedWriteCount() {
    cLockHold hold;
    return gStore.failedWrites;
}

bool cDiskMap::IsGrowthBlocked() {
    cLockHold hold;
    return gStore.growthBlocked;
}

void cDiskMap::SetFaultsForTesting(const cFaults& faults) {
    cLockHold hold;
    gStore.faults = faults;
}

void cDiskMap::SetClockForTesting(double (*clock)()) {
    cLockHold hold;
    gStore.clock = clock;
}

uint32_t cDiskMap::FirstBlockForTesting(const cDiskMapEntry* entry) {
    cLockHold hold;
    return entry == nullptr ? 0 : AsRecord(entry)->firstBlock;
}

void cDiskMap::SetWriteObserverForTesting(void (*observer)(int64_t first, uint32_t count)) {
    cLockHold hold;
    gWriteObserver = observer;
}

void cDiskMap::SetRunAlignmentForTesting(uint32_t blocks) {
    cLockHold hold;
    gRunAlignmentOverride = blocks;
}

int64_t cDiskMap::DirtyBlockCountForTesting() {
    cLockHold hold;
    int64_t count = 0;
    for (const cCacheBlock* block = gStore.used.head; block != nullptr; block = block->next) {
        count += block->clean ? 0 : 1;
    }
    return count;
}

void cDiskMap::SetRunReadsForTesting(bool enabled) {
    cLockHold hold;
    gRunReads = enabled;
}

int64_t cDiskMap::CachedBlockOrderForTesting(uint32_t* blocks, int64_t capacity) {
    cLockHold hold;
    int64_t count = 0;
    for (const cCacheBlock* block = gStore.used.head; block != nullptr && count < capacity; block = block->next) {
        blocks[count++] = block->block;
    }
    return count;
}

bool cDiskMap::IsFileDirectForTesting() {
    cLockHold hold;
    return gStore.file != nullptr && gStore.file->IsDirect();
}

// ---- temporary folder and main-window hooks ----

void SetPreferredTempFolder(const cWString& folder) {
    cLockHold hold;
    delete gPreferredTempFolder;
    gPreferredTempFolder = folder.IsEmpty() ? nullptr : new cWString(folder);
}

cWString GetPreferredTempFolder() {
    cLockHold hold;
    return gPreferredTempFolder != nullptr ? *gPreferredTempFolder : cWString();
}

cFilePath MakeTempFilePath(int32_t number) {
    cWString folder = GetPreferredTempFolder();
    if (folder.IsEmpty()) {
        folder = GetTempFolder();
    }
    cFilePath path(folder);
    path.AppendComponent(cWString::Format(u"corvana%d.%d.tmp", nPlatform::GetProcessIdentifier(), number));
    return path;
}
