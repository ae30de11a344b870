#include "foundation/file_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/disk_block_store.h"

namespace {

// The page list is an int32-counted pointer array; positions beyond its reach are refused.
constexpr int64_t kMaxPages = int64_t(INT32_MAX) - 64;

} // namespace

cFileCache::cFileCache()
    : mSize(0), mPosition(0), mMode(3), mPage(nullptr), mCurrentPage(-1), mDirty(false), mEntries() {}

cFileCache::~cFileCache() {
    ReleasePages();
    std::free(mPage);
}

void cFileCache::ReleasePages() {
    for (int32_t i = 0; i < mEntries.Count(); ++i) {
        cDiskMap::ReleaseEntry(static_cast<cDiskMapEntry*>(mEntries[i]));
        mEntries.At(i) = nullptr;
    }
    mEntries.RemoveAt(0, mEntries.Count());
}

// Stores the current page as a new entry before the old one is released, so a failure leaves the old content.
bool cFileCache::Flush() {
    if (!mDirty) {
        return true;
    }
    cDiskMapEntry* entry = cDiskMap::CreateEntry(mPage, kPageSize);
    if (entry == nullptr) {
        return false;
    }
    auto* old = static_cast<cDiskMapEntry*>(mEntries[mCurrentPage]);
    mEntries.At(mCurrentPage) = entry;
    cDiskMap::ReleaseEntry(old);
    mDirty = false;
    return true;
}

bool cFileCache::LoadPage(int64_t page) {
    if (page == mCurrentPage) {
        return true;
    }
    if (page < 0 || page >= kMaxPages) {
        return false;
    }
    if (mEntries.Count() <= page) {
        // Doubling keeps a long sequential write from copying the list once every few pages.
        if (mEntries.Capacity() <= page) {
            mEntries.SetCapacity(
                int32_t(std::min<int64_t>(std::max<int64_t>(page + 1, 2 * int64_t(mEntries.Capacity())), kMaxPages)));
        }
        mEntries.Append(nullptr, int32_t(page + 1 - mEntries.Count()));
    }
    if (mPage == nullptr) {
        mPage = static_cast<uint8_t*>(std::malloc(kPageSize));
        if (mPage == nullptr) {
            return false;
        }
    }
    mCurrentPage = -1;
    const auto* entry = static_cast<const cDiskMapEntry*>(mEntries[int32_t(page)]);
    if (entry == nullptr) {
        std::memset(mPage, 0, kPageSize);
    } else if (!cDiskMapEntry::Read(entry, mPage, kPageSize)) {
        return false;
    }
    mCurrentPage = int32_t(page);
    return true;
}

// Makes `page` the current page, storing the current one first when it holds changes. A page that cannot be stored
// stays current with its changes, and the caller stops short of the other page.
bool cFileCache::SwitchTo(int64_t page) {
    if (mDirty && mCurrentPage != page && !Flush()) {
        return false;
    }
    return LoadPage(page);
}

int32_t cFileCache::Read(void* buffer, int32_t length) {
    if (length <= 0 || mPosition < 0 || mPosition >= mSize) {
        return 0;
    }
    const int32_t count = int32_t(std::min<int64_t>(length, mSize - mPosition));
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const int64_t page = mPosition / kPageSize;
        const int32_t offset = int32_t(mPosition % kPageSize);
        const int32_t chunk = std::min(count - done, kPageSize - offset);
        if (!SwitchTo(page)) {
            break;
        }
        std::memcpy(out + done, mPage + offset, size_t(chunk));
        done += chunk;
        mPosition += chunk;
    }
    return done;
}

int32_t cFileCache::ReadInPlace(int32_t length, const std::function<void(const uint8_t*, int32_t)>& use) {
    if (length <= 0 || mPosition < 0 || mPosition >= mSize) {
        return 0;
    }
    alignas(16) static const uint8_t zeros[kPageSize] = {};
    const int32_t count = int32_t(std::min<int64_t>(length, mSize - mPosition));
    // The blocks' addresses stay put while the hold lasts; the entries are this file's, referenced until it changes.
    const cDiskMap::cCacheHold hold;
    constexpr int32_t kPageBlocks = kPageSize / cDiskMap::kBlockSize;
    int32_t done = 0;
    while (done < count) {
        const int64_t page = mPosition / kPageSize;
        const int32_t offset = int32_t(mPosition % kPageSize);
        const int32_t chunk = std::min(count - done, kPageSize - offset);
        const auto* entry = page != mCurrentPage && page < mEntries.Count()
                                ? static_cast<const cDiskMapEntry*>(mEntries[int32_t(page)])
                                : nullptr;
        const uint8_t* blocks[kPageBlocks] = {};
        if (page != mCurrentPage && page < kMaxPages && entry == nullptr) {
            use(zeros, chunk);
        } else if (entry != nullptr && cDiskMapEntry::Size(entry) == kPageSize &&
                   cDiskMapEntry::CachedBlocks(entry, blocks, kPageBlocks) == kPageBlocks) {
            for (int32_t at = offset; at < offset + chunk;) {
                const int32_t block = at / cDiskMap::kBlockSize;
                const int32_t inBlock = at % cDiskMap::kBlockSize;
                const int32_t piece = std::min(offset + chunk - at, cDiskMap::kBlockSize - inBlock);
                use(blocks[block] + inBlock, piece);
                at += piece;
            }
        } else if (SwitchTo(page)) {
            use(mPage + offset, chunk);
        } else {
            break;
        }
        done += chunk;
        mPosition += chunk;
    }
    return done;
}

// The page written stays in memory until the file moves to another page (or is cloned), so a run of small writes
// stores each page once instead of once per write.
int32_t cFileCache::Write(const void* buffer, int32_t length) {
    if (length <= 0 || mPosition < 0) {
        return 0;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < length) {
        const int64_t page = mPosition / kPageSize;
        const int32_t offset = int32_t(mPosition % kPageSize);
        const int32_t chunk = std::min(length - done, kPageSize - offset);
        if (!SwitchTo(page)) {
            break;
        }
        std::memcpy(mPage + offset, in + done, size_t(chunk));
        mDirty = true;
        done += chunk;
        mPosition += chunk;
        mSize = std::max(mSize, mPosition);
    }
    return done;
}

int32_t cFileCache::Seek(int64_t offset, int32_t origin) {
    switch (origin) {
    case 0:
        mPosition = offset;
        break;
    case 1:
        mPosition += offset;
        break;
    case 2:
        mPosition = mSize - offset;
        break;
    default:
        break;
    }
    return 0;
}

int32_t cFileCache::Close() {
    ReleasePages();
    mDirty = false;
    mPosition = 0;
    mSize = 0;
    std::free(mPage);
    mPage = nullptr;
    mCurrentPage = -1;
    return 0;
}

cFileCache* cFileCache::Clone() {
    auto* clone = new cFileCache;
    if (mDirty && !Flush()) {
        // The changed page cannot be stored: each file keeps it in memory, so neither loses the changes.
        clone->mPage = static_cast<uint8_t*>(std::malloc(kPageSize));
        if (clone->mPage != nullptr) {
            std::memcpy(clone->mPage, mPage, kPageSize);
            clone->mCurrentPage = mCurrentPage;
            clone->mDirty = true;
        }
    }
    if (mEntries.Count() > 0) {
        clone->mEntries.Append(nullptr, mEntries.Count());
    }
    for (int32_t i = 0; i < mEntries.Count(); ++i) {
        auto* entry = static_cast<cDiskMapEntry*>(mEntries[i]);
        cDiskMap::AddRef(entry);
        clone->mEntries.At(i) = entry;
    }
    clone->mSize = mSize;
    clone->mPosition = mPosition;
    if (!mDirty) {
        std::free(mPage);
        mPage = nullptr;
        mCurrentPage = -1;
    }
    return clone;
}

const cDiskMapEntry* cFileCache::PageEntry(int32_t page) const {
    return page >= 0 && page < mEntries.Count() ? static_cast<const cDiskMapEntry*>(mEntries[page]) : nullptr;
}
