#pragma once
#include <cstdint>

// A growable array of untyped pointers {count, capacity, items}. It never owns what it points to.
// Growth rule shared by every array of the program: when capacity < count + n, the new capacity is
// count + n + 16; the tail beyond the count is null after every reallocation.
class cPointerArray {
public:
    cPointerArray();                           // count 0, capacity 16, 16 null slots
    cPointerArray(const cPointerArray& other); // shallow: the pointers are copied
    cPointerArray& operator=(const cPointerArray& other);
    ~cPointerArray();

    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    void** Items() const { return mItems; }
    void* operator[](int32_t index) const { return mItems[index]; }
    void*& At(int32_t index) { return mItems[index]; }
    void* Last() const { return mItems[mCount - 1]; }

    void Append(void* item, int32_t n = 1);
    void AppendAll(const cPointerArray& other);
    void InsertAt(int32_t index, void* item, int32_t n = 1);
    int32_t IndexOf(const void* item) const;
    void RemoveAt(int32_t index, int32_t n = 1);
    int32_t RemoveAll(const void* item);
    int32_t Remove(const void* item);
    void SetCapacity(int32_t n);
    // Removes and returns the last item; the array must not be empty.
    void* PopLast();

private:
    void Grow(int32_t needed);

    int32_t mCount;
    int32_t mCapacity;
    void** mItems;
};
