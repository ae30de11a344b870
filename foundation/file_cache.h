#pragma once
#include <cstdint>
#include <functional>

#include "foundation/file.h"
#include "foundation/pointer_array.h"

class cDiskMapEntry;

// A memory-like file for large temporary data: its content lives in 4096-byte pages stored as entries of the disk
// block store (foundation/disk_block_store.h), and only the page being read or written is held in memory. Clones
// share the stored pages, so a snapshot of a large buffer copies no data. A page never written reads as zeros.
// The page being written is kept in memory until the file moves to another page, so small writes store each page
// once. A changed page that cannot be stored (the store is closed or full) stays in memory with its changes, and a
// Read or Write that needs another page stops short there. One thread at a time.
class cFileCache : public cFileInterface {
public:
    static constexpr int32_t kPageSize = 4096;

    // Size 0, position 0, mode 3.
    cFileCache();
    ~cFileCache() override;
    cFileCache(const cFileCache&) = delete;
    cFileCache& operator=(const cFileCache&) = delete;

    // Empties the cache (size and position 0); it can be written again. 0.
    int32_t Close() override;
    int32_t OpenReadWrite(const cFilePath&) override { return 0; }
    int32_t OpenRead(const cFilePath&) override { return 0; }
    int32_t OpenWrite(const cFilePath&) override { return 0; }
    // Never past the size; 0 at a position outside the content. A page that cannot be read back ends it early.
    int32_t Read(void* buffer, int32_t length) override;
    // Read without a copy: the bytes from the position on are handed to `use` piece by piece, where they lie (the
    // store's blocks held in memory, the page in memory, zeros for a page never written); a piece is valid only
    // during its call. The same bytes as Read, stopping short where Read does; the position moves by the bytes
    // handed, which are returned.
    int32_t ReadInPlace(int32_t length, const std::function<void(const uint8_t*, int32_t)>& use);
    // The bytes taken (see above); the position moves by exactly that much.
    int32_t Write(const void* buffer, int32_t length) override;
    // Origin 0 sets the position, 1 adds to it, 2 sets it to size minus offset (as the memory file does); any other
    // origin leaves it. No bounds check; always 0.
    int32_t Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() const override { return mPosition; }
    int64_t Size() override { return mSize; }
    bool IsOpen() const override { return true; }
    int32_t Mode() const override { return mMode; }
    void SetDeleteOnClose() override {}

    // A new cache (mode 3) sharing every stored page, with this one's size and position. The two change
    // independently afterwards. The caller deletes it.
    cFileCache* Clone();
    // The value Mode reports: 1 for a cache to be read back, 2 for one to be written.
    void SetMode(int32_t mode) { mMode = mode; }

    // The stored entry of a page (null when never stored); the current page's changes are not in it until the file
    // moves to another page.
    const cDiskMapEntry* PageEntry(int32_t page) const;

private:
    bool Flush();
    bool LoadPage(int64_t page);
    bool SwitchTo(int64_t page);
    void ReleasePages();

    int64_t mSize;
    int64_t mPosition;
    int32_t mMode;
    uint8_t* mPage;       // the current page's bytes, allocated on first use
    int32_t mCurrentPage; // -1 for none
    bool mDirty;
    cPointerArray mEntries; // one cDiskMapEntry per page; null for a page never written
};
