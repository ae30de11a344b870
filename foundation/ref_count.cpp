/*
 * Implements reference-counted objects and a growable array that holds one reference for each
 * non-null slot. Insertions funnel into InsertItems, which makes room, retains and stores; single
 * removals go through Detach, which closes the gap and hands the slot's reference to the caller to
 * release. Releasing may run a destructor, so removals update the array first. Index and count
 * errors come back as four-character codes and success as 0, while running out of room ends the
 * process.
 */
#include "foundation/ref_count.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/result_code.h"

namespace nBase {

namespace {

constexpr int32_t kObjectSpareSlots = 16;

// Prints the reason and aborts, so callers need no failure path after it.
[[noreturn]] void ObjectArrayOutOfRoom(const char* what) {
    std::fprintf(stderr, "cArrayGenericRCA: %s\n", what);
    std::abort();
}

// The block comes zeroed, so slots beyond the count start as null.
cRefCountObject** NewObjectBlock(int32_t n) {
    auto** block = static_cast<cRefCountObject**>(std::calloc(size_t(n), sizeof(cRefCountObject*)));
    if (block == nullptr) {
        ObjectArrayOutOfRoom("out of memory");
    }
    return block;
}

// Null items may be stored; they take up a slot but carry no reference.
void Retain(cRefCountObject* item) {
    if (item != nullptr) {
        item->AddRef();
    }
}

} // namespace

// A new object starts with one reference, which belongs to its creator and must be given up
// through Release.
cRefCountObject::cRefCountObject() : mCount(1) {}

// The copy is a separate object with its own single reference; taking over the source's count
// would keep it alive for holders it does not have.
cRefCountObject::cRefCountObject(const cRefCountObject&) : mCount(1) {}

cRefCountObject::~cRefCountObject() = default;

void cRefCountObject::DeleteThis() {
    delete this;
}

// Add yields the count from before the change, so 1 means this call gave up the last reference and
// the object goes.
void cRefCountObject::Release(cRefCountObject* object) {
    if (object != nullptr && object->mCount.Add(-1) == 1) {
        object->DeleteThis();
    }
}

cArrayGenericRCA::cArrayGenericRCA() : mCount(0), mCapacity(0), mItems(nullptr) {}

// Copies the slots, not the objects: both arrays then share the items, each with its own
// references. The block fits exactly, without spare slots, so the next insertion reallocates.
cArrayGenericRCA::cArrayGenericRCA(const cArrayGenericRCA& other)
    : cRefCountObject(other), mCount(0), mCapacity(0), mItems(nullptr) {
    const int32_t n = other.mCount;
    if (n > 0) {
        mItems = NewObjectBlock(n);
        mCapacity = n;
        for (int32_t i = 0; i < n; ++i) {
            mItems[i] = other.mItems[i];
            Retain(mItems[i]);
        }
        mCount = n;
    }
}

cArrayGenericRCA::~cArrayGenericRCA() {
    for (int32_t i = 0; i < mCount; ++i) {
        Release(mItems[i]);
    }
    std::free(mItems);
}

bool cArrayGenericRCA::Contains(const cRefCountObject* item) const {
    return IndexOf(item) >= 0;
}

int32_t cArrayGenericRCA::Count() const {
    return mCount;
}

// The pointer is returned without a new reference. Null means an empty array or a null stored in
// the slot; the count tells them apart.
cRefCountObject* cArrayGenericRCA::First() const {
    return mCount > 0 ? mItems[0] : nullptr;
}

cRefCountObject* cArrayGenericRCA::Last() const {
    return mCount > 0 ? mItems[mCount - 1] : nullptr;
}

// The index is not checked; it must satisfy IsValidIndex.
cRefCountObject* cArrayGenericRCA::Get(int32_t index) const {
    return mItems[index];
}

bool cArrayGenericRCA::IsValidIndex(int32_t index) const {
    return index >= 0 && index < mCount;
}

// Compares addresses, not contents, and gives the first match; a null item finds the first null
// slot.
int32_t cArrayGenericRCA::IndexOf(const cRefCountObject* item) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mItems[i] == item) {
            return i;
        }
    }
    return -1;
}

// Equal means the same objects in the same order, with repeats counting.
bool cArrayGenericRCA::Equals(const cArrayGenericRCA& other) const {
    if (other.Count() != mCount) {
        return false;
    }
    for (int32_t i = 0; i < mCount; ++i) {
        if (mItems[i] != other.mItems[i]) {
            return false;
        }
    }
    return true;
}

// Opens n slots at index and fills them from source, or with n copies of item when source is null.
// Callers ensure that index is from 0 to the count and n is positive.
void cArrayGenericRCA::InsertItems(int32_t index, cRefCountObject* const* source, cRefCountObject* item, int32_t n,
                                   int32_t spare) {
    // Items copied from this very array are taken before the storage moves.
    std::vector<cRefCountObject*> copy;
    const auto from = reinterpret_cast<uintptr_t>(source);
    const auto base = reinterpret_cast<uintptr_t>(mItems);
    // Happens when an array is appended to or inserted into itself: source points into the block
    // that is about to be freed or shifted.
    if (source != nullptr && mItems != nullptr && from >= base && from < base + sizeof(*mItems) * size_t(mCapacity)) {
        copy.assign(source, source + n);
        source = copy.data();
    }
    // The sum is taken in 64 bits so that it cannot overflow. For example, 4 items in 4 slots plus
    // 3 new ones with 16 spare give a block of 23, leaving the gap at index open between the two
    // copies.
    if (int64_t(mCapacity) < int64_t(mCount) + n) {
        const int64_t wanted = int64_t(mCount) + n + spare;
        if (wanted > INT32_MAX) {
            ObjectArrayOutOfRoom("array too large");
        }
        cRefCountObject** block = NewObjectBlock(int32_t(wanted));
        if (mCount > 0) {
            std::memcpy(block, mItems, sizeof(cRefCountObject*) * size_t(index));
            std::memcpy(block + index + n, mItems + index, sizeof(cRefCountObject*) * size_t(mCount - index));
        }
        std::free(mItems);
        mItems = block;
        mCapacity = int32_t(wanted);
    } else if (mCount > index) {
        // The ranges overlap when the tail is longer than the gap, hence memmove.
        std::memmove(mItems + index + n, mItems + index, sizeof(cRefCountObject*) * size_t(mCount - index));
    }
    for (int32_t i = 0; i < n; ++i) {
        cRefCountObject* stored = source != nullptr ? source[i] : item;
        // Each slot takes its own reference, so inserting one item n times raises its count by n.
        Retain(stored);
        mItems[index + i] = stored;
    }
    mCount += n;
}

int32_t cArrayGenericRCA::Append(cRefCountObject* item, int32_t n) {
    if (n > 0) {
        InsertItems(mCount, nullptr, item, n, kObjectSpareSlots);
    }
    return 0;
}

int32_t cArrayGenericRCA::Add(cRefCountObject* item) {
    // A single item grows the storage to count + 16.
    InsertItems(mCount, nullptr, item, 1, kObjectSpareSlots - 1);
    return 0;
}

int32_t cArrayGenericRCA::AppendAll(const cArrayGenericRCA& other) {
    const int32_t n = other.Count();
    if (n > 0) {
        InsertItems(mCount, other.mItems, nullptr, n, kObjectSpareSlots);
    }
    return 0;
}

// The count is checked before the index, so a call wrong in both reports the count. An index equal
// to the count appends.
int32_t cArrayGenericRCA::InsertAt(cRefCountObject* item, int32_t index, int32_t n) {
    if (n <= 0) {
        return FourCC("!cnt");
    }
    if (index < 0 || index > mCount) {
        return FourCC("rnge");
    }
    InsertItems(index, nullptr, item, n, kObjectSpareSlots);
    return 0;
}

int32_t cArrayGenericRCA::Insert(cRefCountObject* item, int32_t index) {
    if (index < 0 || index > mCount) {
        return FourCC("rnge");
    }
    InsertItems(index, nullptr, item, 1, kObjectSpareSlots - 1);
    return 0;
}

// Takes a slot out without releasing it: the array's reference passes to the caller. The index
// must be valid. The capacity stays, and the vacated last slot is nulled.
cRefCountObject* cArrayGenericRCA::Detach(int32_t index) {
    cRefCountObject* item = mItems[index];
    std::memmove(mItems + index, mItems + index + 1, sizeof(cRefCountObject*) * size_t(mCount - index - 1));
    mItems[--mCount] = nullptr;
    return item;
}

int32_t cArrayGenericRCA::Clear() {
    // The count drops first, so a destructor run by a release sees a consistent (empty) array.
    const int32_t count = mCount;
    mCount = 0;
    // With capacity 0 the next insertion allocates a new block and frees this one.
    mCapacity = 0;
    for (int32_t i = 0; i < count; ++i) {
        cRefCountObject* item = mItems[i];
        mItems[i] = nullptr;
        Release(item);
    }
    return 0;
}

int32_t cArrayGenericRCA::RemoveFirst() {
    if (mCount == 0) {
        return FourCC("rnge");
    }
    Release(Detach(0));
    return 0;
}

int32_t cArrayGenericRCA::RemoveLast() {
    if (mCount == 0) {
        return FourCC("rnge");
    }
    Release(Detach(mCount - 1));
    return 0;
}

// Removes every occurrence, sliding the kept items down in order. Removing A from A, B, A, C
// leaves B, C with kept 2 and removed 2, so A is released twice.
int32_t cArrayGenericRCA::Remove(cRefCountObject* item) {
    int32_t kept = 0;
    int32_t removed = 0;
    for (int32_t i = 0; i < mCount; ++i) {
        if (mItems[i] != item) {
            mItems[kept++] = mItems[i];
        } else {
            ++removed;
        }
    }
    for (int32_t i = kept; i < mCount; ++i) {
        mItems[i] = nullptr;
    }
    mCount = kept;
    // Each occurrence held its own reference; they go after the array is consistent again.
    for (int32_t i = 0; i < removed; ++i) {
        Release(item);
    }
    return 0;
}

// Unlike Remove, drops only the first occurrence; an absent item is no error.
int32_t cArrayGenericRCA::Take(cRefCountObject* item) {
    const int32_t index = IndexOf(item);
    if (index >= 0) {
        Release(Detach(index));
    }
    return 0;
}

int32_t cArrayGenericRCA::RemoveAt(int32_t index) {
    if (!IsValidIndex(index)) {
        return FourCC("rnge");
    }
    Release(Detach(index));
    return 0;
}

// Reallocates to exactly n slots; zero or less frees the storage. With 5 items and n = 2, the
// first 2 stay and the other 3 are released.
int32_t cArrayGenericRCA::SetCapacity(int32_t n) {
    // Items that no longer fit hold references that must go with them.
    const int32_t kept = n <= 0 ? 0 : (mCount < n ? mCount : n);
    // Saved before the old block is freed, so the releases can wait until the new state is in
    // place.
    std::vector<cRefCountObject*> dropped(mItems + kept, mItems + mCount);
    cRefCountObject** block = n > 0 ? NewObjectBlock(n) : nullptr;
    if (kept > 0) {
        std::memcpy(block, mItems, sizeof(cRefCountObject*) * size_t(kept));
    }
    std::free(mItems);
    mItems = block;
    mCapacity = n > 0 ? n : 0;
    mCount = kept;
    for (cRefCountObject* item : dropped) {
        Release(item);
    }
    return 0;
}

int32_t cArrayGenericRCA::InsertRange(int32_t index, const cArrayGenericRCA& other, int32_t start, int32_t n) {
    const int32_t available = other.Count();
    // Nothing to copy counts as success, and this test comes first, so even an invalid index then
    // returns 0.
    if (start >= available || n <= 0) {
        return 0;
    }
    if (start < 0 || index < 0 || index > mCount) {
        return FourCC("rnge");
    }
    // Compared by subtraction because start + n could overflow. From 5 items, start 3 and n 10
    // give 2.
    if (n > available - start) {
        n = available - start;
    }
    InsertItems(index, other.mItems + start, nullptr, n, kObjectSpareSlots);
    return 0;
}

int32_t cArrayGenericRCA::InsertAllAt(int32_t index, const cArrayGenericRCA& other) {
    return InsertRange(index, other, 0, other.Count());
}

int32_t cArrayGenericRCA::AppendRange(const cArrayGenericRCA& other, int32_t start, int32_t n) {
    // The current count as index places the range at the end; the clamping and start checks of
    // InsertRange apply.
    return InsertRange(mCount, other, start, n);
}

} // namespace nBase
