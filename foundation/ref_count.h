#pragma once
#include <cstdint>

#include "foundation/atomic_int.h"

namespace nBase {

// Base of objects that several owners share. A new object's count is 1, held by its creator; the owner that drops
// the last reference deletes it, on whatever thread that happens. Only the count is thread-safe.
class cRefCountObject {
public:
    cRefCountObject();
    // A copy is a new object with its own count of 1.
    cRefCountObject(const cRefCountObject& other);
    cRefCountObject& operator=(const cRefCountObject&) { return *this; }
    virtual ~cRefCountObject() = 0;

    // Deletes the object through its virtual destructor; called by Release when the last reference goes.
    virtual void DeleteThis();

    void AddRef() { mCount.Increment(); }
    // Drops one reference of the object; null is allowed and does nothing.
    static void Release(cRefCountObject* object);

    int32_t RefCount() const { return mCount.Get(); }

private:
    cAtomicInt mCount;
};

// An array of shared objects that holds one reference on every non-null item it stores and drops it when the item
// leaves. Items may be null. Growth: when the capacity is short it becomes count + n + 16 (count + 16 for one item).
// Result codes: 'rnge' for a removal from an empty array or at an invalid index, and for an insertion index outside
// 0..count or a range start below 0; '!cnt' for an insertion of zero copies. The array takes no locks.
class cArrayGenericRCA : public cRefCountObject {
public:
    cArrayGenericRCA();
    // The copy has the other's items, one new reference each, and no spare capacity.
    cArrayGenericRCA(const cArrayGenericRCA& other);
    cArrayGenericRCA& operator=(const cArrayGenericRCA&) = delete;
    // Releases every item.
    ~cArrayGenericRCA() override;

    virtual bool Contains(const cRefCountObject* item) const;
    virtual int32_t Count() const;
    // Null when empty.
    virtual cRefCountObject* First() const;
    virtual cRefCountObject* Last() const;
    // No range test.
    virtual cRefCountObject* Get(int32_t index) const;
    virtual bool IsValidIndex(int32_t index) const;
    // -1 when absent.
    virtual int32_t IndexOf(const cRefCountObject* item) const;
    // The same pointers in the same order.
    virtual bool Equals(const cArrayGenericRCA& other) const;

    // Insertions: one reference for each stored copy of a non-null item.
    virtual int32_t Append(cRefCountObject* item, int32_t n);
    virtual int32_t Add(cRefCountObject* item);
    virtual int32_t AppendAll(const cArrayGenericRCA& other);
    virtual int32_t InsertAt(cRefCountObject* item, int32_t index, int32_t n);
    virtual int32_t Insert(cRefCountObject* item, int32_t index);

    // Releases every item; count and capacity become 0 (the storage is replaced at the next growth).
    virtual int32_t Clear();
    virtual int32_t RemoveFirst();
    virtual int32_t RemoveLast();
    // Every occurrence.
    virtual int32_t Remove(cRefCountObject* item);
    // The first occurrence only; nothing when absent.
    virtual int32_t Take(cRefCountObject* item);
    virtual int32_t RemoveAt(int32_t index);
    // Storage for exactly n items; items beyond it are released. n <= 0 frees the storage.
    virtual int32_t SetCapacity(int32_t n);

    // The other's items [start, start + n) (n cut to what the other holds; nothing when start is past its end).
    virtual int32_t InsertRange(int32_t index, const cArrayGenericRCA& other, int32_t start, int32_t n);
    virtual int32_t InsertAllAt(int32_t index, const cArrayGenericRCA& other);
    virtual int32_t AppendRange(const cArrayGenericRCA& other, int32_t start, int32_t n);

    int32_t Capacity() const { return mCapacity; }

private:
    // Opens a gap of n slots before index, growing to count + n + spare when the capacity is short, and fills it
    // with source[0..n) (or n copies of item when source is null), taking a reference for each non-null item.
    void InsertItems(int32_t index, cRefCountObject* const* source, cRefCountObject* item, int32_t n, int32_t spare);
    // Takes the item at index out of the storage without releasing it.
    cRefCountObject* Detach(int32_t index);

    int32_t mCount;
    int32_t mCapacity;
    cRefCountObject** mItems;
};

// The typed form: the same array whose items are T.
template <typename T> class cArrayRCA : public cArrayGenericRCA {
public:
    cArrayRCA() = default;
    cArrayRCA(const cArrayRCA& other) = default;

    int32_t IndexOf(const T* item) const { return cArrayGenericRCA::IndexOf(item); }
    int32_t Append(T* item, int32_t n) { return cArrayGenericRCA::Append(item, n); }
    int32_t Add(T* item) { return cArrayGenericRCA::Add(item); }
    int32_t InsertAt(T* item, int32_t index, int32_t n) { return cArrayGenericRCA::InsertAt(item, index, n); }
    int32_t Insert(T* item, int32_t index) { return cArrayGenericRCA::Insert(item, index); }
    int32_t Remove(T* item) { return cArrayGenericRCA::Remove(item); }
    int32_t Take(T* item) { return cArrayGenericRCA::Take(item); }
    bool Contains(const T* item) const { return cArrayGenericRCA::Contains(item); }
    bool Equals(const cArrayRCA& other) const { return cArrayGenericRCA::Equals(other); }
    int32_t AppendAll(const cArrayRCA& other) { return cArrayGenericRCA::AppendAll(other); }
};

} // namespace nBase
