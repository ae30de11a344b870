#pragma once
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

// One stored byte string of the disk block store. Callers hold it as an opaque handle; its content never changes
// after creation. Every function accepts a null handle.
class cDiskMapEntry {
public:
    // The size in bytes; 0 for null.
    static int32_t Size(const cDiskMapEntry* entry);
    // Copies the bytes into the buffer; size must equal the entry's size (otherwise a warning and false). Null and
    // empty entries, and a failed read from the backing file, give false.
    static bool Read(const cDiskMapEntry* entry, void* buffer, int32_t size);
    // Read for each of count entries into its own buffer, under one hold of the store's lock: workers that read many
    // small entries each would otherwise queue on the lock once per entry. ok[i] is 1 where Read gave true.
    static void ReadMany(const cDiskMapEntry* const* entries, void* const* buffers, const int32_t* sizes, int32_t count,
                         uint8_t* ok);
    // True when the entry holds exactly these size bytes; false for null and when a read fails.
    static bool Equals(const cDiskMapEntry* entry, const void* data, int32_t size);
    // Brings every block of the entry into the cache, as far as the cache can hold them.
    static void Prefetch(const cDiskMapEntry* entry);
    // Asks the processor to fetch the bytes of the entry's blocks that are in memory, without waiting for them: a
    // Read soon after finds them in its caches. Changes nothing.
    static void WarmUp(const cDiskMapEntry* entry);
    // Where the entry's bytes lie, for reading them in place: the address of each of its blocks in order, every block
    // holding cDiskMap::kBlockSize bytes but the last, which holds the rest. The blocks are brought into the cache
    // first (and count as used, as by Read). Returns how many addresses were written, or 0 for a null or empty entry,
    // one of more than `capacity` blocks, and when a block could not be cached or read. The addresses stay valid while
    // the caller holds a cDiskMap::cCacheHold taken before the call and a reference to the entry.
    static int32_t CachedBlocks(const cDiskMapEntry* entry, const uint8_t** blocks, int32_t capacity);

protected:
    cDiskMapEntry() = default;
    ~cDiskMapEntry() = default;
};

// The process-wide disk block store. It keeps byte strings of any length in an unnamed temporary file of 2048-byte
// blocks, with a least-recently-used cache of blocks in memory bounded by a budget; blocks changed in the cache are
// written lazily, by eviction or by the background writer. One recursive lock guards the store; reference counts are
// atomic, and an entry is freed under the lock when its last reference goes.
class cDiskMap {
public:
    static constexpr int32_t kBlockSize = 2048;
    static constexpr int32_t kGrowthBlocks = 16384; // the file grows by 32 MiB at a time
    static constexpr int32_t kCacheBlockBytes = 2080;
    static constexpr int32_t kChunkBlocks = 128;    // cache memory comes and goes in chunks of 128 blocks
    static constexpr int64_t kAutomaticBudget = -1; // half of the physical memory

    // Opens the store with a budget in bytes (kAutomaticBudget: half of the physical memory). The backing file is
    // made without a name in the preferred temporary folder, else (after a warning) in the system's; it is gone when
    // the process ends, whichever way. False when neither folder takes it. True when already open.
    static bool Initialise(int64_t budget);
    // Closes the store: the backing file, the cache and the block table go. Entries still held by callers read as
    // false from then on and are recycled by their last ReleaseEntry. Runs at process exit; Initialise may follow.
    static void Shutdown();
    static bool IsOpen();

    // The budget that ResizeCache applies (kAutomaticBudget or bytes).
    static void SetBudget(int64_t budget);
    static int64_t Budget();
    // Applies the current budget: cache chunks are given back while the cache is above it by a chunk or more.
    static void ResizeCache();
    // Half of the physical memory in bytes.
    static int64_t DefaultCacheBudget();

    // A new entry with a copy of the bytes and one reference; null when the store is not open or storing failed.
    // When the file cannot grow, the bytes are kept as a memory copy instead.
    static cDiskMapEntry* CreateEntry(const void* data, int32_t size);
    // While one lives, CreateEntry on this thread writes the cache blocks it fills past the processor's caches, for
    // many stores in a row whose bytes are not read again soon (a project's pictures as it opens): a plain copy would
    // first fetch every line of the cold cache memory it overwrites. The bytes stored are the same.
    class cStreamedStores {
    public:
        cStreamedStores();
        ~cStreamedStores();
        cStreamedStores(const cStreamedStores&) = delete;
        cStreamedStores& operator=(const cStreamedStores&) = delete;

    private:
        bool mWasOn;
    };
    static void AddRef(cDiskMapEntry* entry);
    // One reference less; true when that was the last (the entry is freed) or for null.
    static bool ReleaseEntry(cDiskMapEntry* entry);
    static int32_t RefCount(const cDiskMapEntry* entry);

    // One step of the background writer, for idle time: writes the least recently used changed block, walking
    // towards the most recent; after the walk, a step with full = true rebuilds the free list. Returns false at once
    // when the store's lock is held, and when there is nothing left to do.
    static bool BackgroundStep(bool full);

    // While a hold lives no block leaves the cache (nothing is evicted, no cache memory is given back), so that the
    // addresses CachedBlocks gave stay valid without the store's lock; stores and reads that find no free cache
    // block meanwhile go to the file directly. Cached blocks read meanwhile keep their place in the least recently
    // used order and are marked instead; eviction moves a marked block to the most recent end rather than taking it.
    // Holds are short (one composed frame) and may be taken on any thread.
    class cCacheHold {
    public:
        cCacheHold();
        ~cCacheHold();
        cCacheHold(const cCacheHold&) = delete;
        cCacheHold& operator=(const cCacheHold&) = delete;
    };
    static int32_t SuspendBackground();
    static int32_t ResumeBackground();

    // Memory releaser: gives back every cache chunk (changed blocks are written first) and lowers the allowance.
    static void ReleaseCacheMemory();

    // 0 bytes cached; 1 bytes of the file in use; 2 memory of the cache; 3 size of the file; 4 fill ratio of the
    // blocks of the live entries in percent (0 when none holds a block); other kinds 0.
    static int64_t Statistics(int32_t kind);
    // Inverts debug flag n (1 to 32). Flag 2 counts stores and stored blocks.
    static void ToggleDebugFlag(int32_t n);
    static int64_t StoreCount();
    static int64_t StoredBlockCount();
    // Writes to the backing file that failed since the process started.
    static int64_t FailedWriteCount();
    // True while the last attempt to grow the file failed; growth is not tried again for 10 seconds.
    static bool IsGrowthBlocked();

    // Tests only. Faults injected into the coming operations: each count makes that many of the next operations of
    // its kind fail (-1: every one until reset). Writes and reads are those of the backing file.
    struct cFaults {
        int32_t writes = 0;
        int32_t reads = 0;
        int32_t growths = 0;
        int32_t stores = 0;           // CreateEntry
        int32_t storesLetThrough = 0; // stores that succeed before the store faults begin
    };
    static void SetFaultsForTesting(const cFaults& faults);
    // The clock (seconds) of the growth retry delay; null restores the system's.
    static void SetClockForTesting(double (*clock)());
    static uint32_t FirstBlockForTesting(const cDiskMapEntry* entry);
    // Told of every run of blocks written to the backing file: its first block and its block count (null: nobody).
    static void SetWriteObserverForTesting(void (*observer)(int64_t first, uint32_t count));
    // Runs of blocks written to a backing file opened from now on end on boundaries of this many blocks (a power of
    // two up to 64); 0 restores the file system's block size as the unit.
    static void SetRunAlignmentForTesting(uint32_t blocks);
    static int64_t DirtyBlockCountForTesting();
    // Reads take runs of uncached blocks from the file in one transfer (true, the default) or block by block.
    static void SetRunReadsForTesting(bool enabled);
    // The block numbers of the cached blocks, most recently used first, as far as capacity allows; returns the count.
    static int64_t CachedBlockOrderForTesting(uint32_t* blocks, int64_t capacity);
    static bool IsFileDirectForTesting();
};

// The temporary folder chosen in the preferences (empty: none chosen, the system's is used).
void SetPreferredTempFolder(const cWString& folder);
cWString GetPreferredTempFolder();
// The preferred temporary folder (else the system's) followed by "corvana<process id>.<number>.tmp".
cFilePath MakeTempFilePath(int32_t number);
