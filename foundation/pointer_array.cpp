/*
 * Keeps a counted run of raw pointers in one heap block and replaces that block when it runs out
 * of slots. Appends pass through Grow, while InsertAt builds its larger block itself so that each
 * tail pointer is copied once. Both take the new size from GrownCapacity and the zeroed block from
 * NewPointerBlock. Removals shift pointers down in place and leave the block as it is. Every path
 * keeps the slots from mCount up to mCapacity null, and a null mItems goes with a capacity of 0.
 */
#include "foundation/pointer_array.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The string pool keeps its free lists in pointer arrays, so this storage comes straight from malloc/free and
// never from the pool or from strings.

namespace {

// Serves both as the capacity of a default array and as the slack added by each growth, so 16
// further single appends follow before the next reallocation.
constexpr int32_t kPointerSpareSlots = 16;

// Ends the process, so no caller has to handle a failed allocation or a half-changed array.
[[noreturn]] void PointerArrayOutOfRoom(const char* what) {
    std::fprintf(stderr, "cPointerArray: %s\n", what);
    std::abort();
}

// A block of n slots, all null. n > 0.
void** NewPointerBlock(int32_t n) {
    // The null tail comes from calloc: callers copy only the live pointers and leave the rest of
    // the block untouched.
    void** block = static_cast<void**>(std::calloc(static_cast<size_t>(n), sizeof(void*)));
    if (block == nullptr) {
        PointerArrayOutOfRoom("out of memory");
    }
    return block;
}

// The capacity that holds count + n elements plus the spare slots, refusing sizes beyond int32.
int32_t GrownCapacity(int32_t count, int32_t n) {
    // Summed in 64 bits so the limit is tested before anything can wrap. With count 16 and n 1 the
    // result is 16 + 1 + 16 = 33.
    const int64_t wanted = static_cast<int64_t>(count) + n + kPointerSpareSlots;
    if (n < 0 || wanted > INT32_MAX) {
        PointerArrayOutOfRoom("array too large");
    }
    return static_cast<int32_t>(wanted);
}

} // namespace

cPointerArray::cPointerArray()
    : mCount(0), mCapacity(kPointerSpareSlots), mItems(NewPointerBlock(kPointerSpareSlots)) {}

// The copy gets exactly as many slots as the source has items, without slack, so its first append
// reallocates. An empty source leaves the copy without storage.
cPointerArray::cPointerArray(const cPointerArray& other) : mCount(0), mCapacity(0), mItems(nullptr) {
    if (other.mCount > 0) {
        mItems = NewPointerBlock(other.mCount);
        mCapacity = other.mCount;
        std::memcpy(mItems, other.mItems, sizeof(void*) * static_cast<size_t>(other.mCount));
        mCount = other.mCount;
    }
}

cPointerArray& cPointerArray::operator=(const cPointerArray& other) {
    if (this == &other) {
        return *this;
    }
    if (other.mCount == 0) {
        std::free(mItems);
        mItems = nullptr;
        mCount = 0;
        mCapacity = 0;
        return *this;
    }
    // The old pointers are about to be replaced, so the block is freed before the new one is
    // allocated and nothing is carried over.
    if (mCapacity < other.mCount) {
        std::free(mItems);
        mItems = NewPointerBlock(other.mCount);
        mCapacity = other.mCount;
    }
    std::memcpy(mItems, other.mItems, sizeof(void*) * static_cast<size_t>(other.mCount));
    // Slots beyond the new count are null again, as after any reallocation.
    if (mCount > other.mCount) {
        // mCount is still the old count here. A freshly allocated block never gets this far, since
        // the old count was below the new one.
        std::memset(mItems + other.mCount, 0, sizeof(void*) * static_cast<size_t>(mCount - other.mCount));
    }
    mCount = other.mCount;
    return *this;
}

cPointerArray::~cPointerArray() {
    std::free(mItems);
    mItems = nullptr;
    mCount = 0;
    mCapacity = 0;
}

// Ensures room for needed more items but leaves mCount to the caller. The block may move, so a
// previously fetched Items() pointer can dangle afterwards.
void cPointerArray::Grow(int32_t needed) {
    if (mCapacity >= mCount + needed) {
        return;
    }
    const int32_t capacity = GrownCapacity(mCount, needed);
    void** block = NewPointerBlock(capacity);
    if (mCount > 0) {
        std::memcpy(block, mItems, sizeof(void*) * static_cast<size_t>(mCount));
    }
    std::free(mItems);
    mItems = block;
    mCapacity = capacity;
}

void cPointerArray::Append(void* item, int32_t n) {
    if (n <= 0) {
        return;
    }
    Grow(n);
    for (int32_t i = 0; i < n; ++i) {
        mItems[mCount + i] = item;
    }
    mCount += n;
}

void cPointerArray::AppendAll(const cPointerArray& other) {
    const int32_t n = other.mCount;
    if (n <= 0) {
        return;
    }
    // When other is this array, its items pointer is read after Grow, so the copy comes from the new block.
    Grow(n);
    std::memmove(mItems + mCount, other.mItems, sizeof(void*) * static_cast<size_t>(n));
    mCount += n;
}

// index runs from 0 to mCount; mCount itself appends.
void cPointerArray::InsertAt(int32_t index, void* item, int32_t n) {
    if (n <= 0) {
        return;
    }
    if (mCapacity < mCount + n) {
        // Fill the new block directly: head, inserted copies, tail.
        const int32_t capacity = GrownCapacity(mCount, n);
        void** block = NewPointerBlock(capacity);
        if (index > 0) {
            std::memcpy(block, mItems, sizeof(void*) * static_cast<size_t>(index));
        }
        for (int32_t i = 0; i < n; ++i) {
            block[index + i] = item;
        }
        if (mCount > index) {
            std::memcpy(block + index + n, mItems + index, sizeof(void*) * static_cast<size_t>(mCount - index));
        }
        std::free(mItems);
        mItems = block;
        mCapacity = capacity;
    } else {
        // Walks down from the end so that no pointer is overwritten before it has moved. Inserting
        // two at 0 into {1, 2, 3} moves 3 to slot 4, then 2 to slot 3, then 1 to slot 2.
        for (int32_t i = mCount - 1; i >= index; --i) {
            mItems[i + n] = mItems[i];
        }
        for (int32_t i = 0; i < n; ++i) {
            mItems[index + i] = item;
        }
    }
    mCount += n;
}

int32_t cPointerArray::IndexOf(const void* item) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mItems[i] == item) {
            return i;
        }
    }
    return -1;
}

void cPointerArray::RemoveAt(int32_t index, int32_t n) {
    if (n <= 0 || index >= mCount) {
        return;
    }
    // Clamps the range to the count, with the sum in 64 bits so a huge n cannot wrap. Count 5,
    // index 2 and n 10 give end 5 and three removed.
    const int32_t end = (static_cast<int64_t>(index) + n < mCount) ? index + n : mCount;
    const int32_t removed = end - index;
    if (mCount > end) {
        std::memmove(mItems + index, mItems + end, sizeof(void*) * static_cast<size_t>(mCount - end));
    }
    mCount -= removed;
    std::memset(mItems + mCount, 0, sizeof(void*) * static_cast<size_t>(removed));
}

// Compacts in one pass, keeping the order. kept never runs ahead of i, so a write never hits an
// unread slot.
int32_t cPointerArray::RemoveAll(const void* item) {
    int32_t kept = 0;
    for (int32_t i = 0; i < mCount; ++i) {
        if (mItems[i] != item) {
            mItems[kept++] = mItems[i];
        }
    }
    const int32_t removed = mCount - kept;
    if (removed > 0) {
        std::memset(mItems + kept, 0, sizeof(void*) * static_cast<size_t>(removed));
    }
    mCount = kept;
    return removed;
}

// Takes out the first match only; later duplicates stay. Returns the number removed, 0 or 1.
int32_t cPointerArray::Remove(const void* item) {
    const int32_t index = IndexOf(item);
    if (index < 0) {
        return 0;
    }
    RemoveAt(index, 1);
    return 1;
}

// Sets the capacity to exactly n, without spare slots. Zero or less drops the contents and the
// storage.
void cPointerArray::SetCapacity(int32_t n) {
    if (n <= 0) {
        std::free(mItems);
        mItems = nullptr;
        mCount = 0;
        mCapacity = 0;
        return;
    }
    void** block = NewPointerBlock(n);
    const int32_t kept = mCount < n ? mCount : n;
    if (kept > 0) {
        std::memcpy(block, mItems, sizeof(void*) * static_cast<size_t>(kept));
    }
    std::free(mItems);
    mItems = block;
    mCapacity = n;
    // Callers never shrink below the count; should one do so, the count follows so no slot past the block is read.
    mCount = kept;
}

void* cPointerArray::PopLast() {
    void* item = mItems[mCount - 1];
    mItems[--mCount] = nullptr;
    return item;
}
