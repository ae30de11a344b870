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

// Forgets the current page's bytes (unstored changes included); the next access reloads from the store.
void cFileCache::DropPageBuffer() {
    mCurrentPage = -1;
    mDirty = false;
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
        if (mDirty && mCurrentPage != page && !Flush()) {
            DropPageBuffer();
        }
        if (!LoadPage(page)) {
            break;
        }
        std::memcpy(out + done, mPage + offset, size_t(chunk));
        done += chunk;
        mPosition += chunk;
    }
    return done;
}

int32_t cFileCache::Write(const void* buffer, int32_t length) {
    if (length <= 0 || mPosition < 0) {
        return 0;
    }
    const int64_t start = mPosition;
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    int32_t stored = 0; // bytes of this call that are in the store
    bool failed = false;
    while (done < length) {
        const int64_t page = mPosition / kPageSize;
        const int32_t offset = int32_t(mPosition % kPageSize);
        const int32_t chunk = std::min(length - done, kPageSize - offset);
        if (mDirty && mCurrentPage != page) {
            if (!Flush()) {
                failed = true;
                break;
            }
            stored = done;
        }
        if (!LoadPage(page)) {
            failed = true;
            break;
        }
        std::memcpy(mPage + offset, in + done, size_t(chunk));
        mDirty = true;
        done += chunk;
        mPosition += chunk;
    }
    if (!failed) {
        if (Flush()) {
            stored = done;
        } else {
            failed = true;
        }
    }
    if (failed) {
        DropPageBuffer();
    }
    mPosition = start + stored;
    mSize = std::max(mSize, mPosition);
    return stored;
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
    if (mDirty && !Flush()) {
        DropPageBuffer();
    }
    auto* clone = new cFileCache;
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
    std::free(mPage);
    mPage = nullptr;
    mCurrentPage = -1;
    mDirty = false;
    return clone;
}

const cDiskMapEntry* cFileCache::PageEntry(int32_t page) const {
    return page >= 0 && page < mEntries.Count() ? static_cast<const cDiskMapEntry*>(mEntries[page]) : nullptr;
}
