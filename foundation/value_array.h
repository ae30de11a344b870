#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

// A growable array of values {count, capacity, items} with the same layout and growth rule as cPointerArray:
// when capacity < count + n, the new capacity is count + n + 16. The storage always holds `capacity` constructed
// elements (those beyond the count are default values or leftovers of removed ones) and is destroyed as a whole.
// Copies are deep. A value-initialised T is the default: zero for plain records.
template <class T> class cValueArray {
public:
    static constexpr int32_t kSpareSlots = 16;

    // count 0, capacity 16, 16 default elements
    cValueArray() : mCount(0), mCapacity(kSpareSlots), mItems(NewBlock(kSpareSlots)) {}

    // count elements that are all default values; capacity = count (no storage for 0).
    explicit cValueArray(int32_t count) : mCount(0), mCapacity(0), mItems(nullptr) {
        if (count > 0) {
            mItems = NewBlock(count);
            mCapacity = count;
            mCount = count;
        }
    }

    cValueArray(const cValueArray& other) : mCount(0), mCapacity(0), mItems(nullptr) {
        if (other.mCount > 0) {
            mItems = NewBlock(other.mCount);
            mCapacity = other.mCount;
            for (int32_t i = 0; i < other.mCount; ++i) {
                mItems[i] = other.mItems[i];
            }
            mCount = other.mCount;
        }
    }

    // Self-assignment does nothing; an empty other frees the storage; the storage is reused when its capacity
    // holds the other's count, else it is replaced by a block of exactly that count.
    cValueArray& operator=(const cValueArray& other) {
        if (this == &other) {
            return *this;
        }
        if (other.mCount == 0) {
            Clear();
            return *this;
        }
        if (mCapacity < other.mCount) {
            T* block = NewBlock(other.mCount);
            for (int32_t i = 0; i < other.mCount; ++i) {
                block[i] = other.mItems[i];
            }
            delete[] mItems;
            mItems = block;
            mCapacity = other.mCount;
        } else {
            for (int32_t i = 0; i < other.mCount; ++i) {
                mItems[i] = other.mItems[i];
            }
        }
        mCount = other.mCount;
        return *this;
    }

    ~cValueArray() { Clear(); }

    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    T* Items() { return mItems; }
    const T* Items() const { return mItems; }
    const T& operator[](int32_t index) const { return mItems[index]; }
    T& operator[](int32_t index) { return mItems[index]; }
    T& At(int32_t index) { return mItems[index]; }

    // Appends n copies of the value; n <= 0 does nothing. The value may be an element of this array.
    void Append(const T& value, int32_t n = 1) { InsertAt(mCount, value, n); }

    // Appends one value; when the array is full its capacity doubles (16 at least) instead of growing by 16. For
    // arrays whose length comes from outside data (the words of a text, the components of a path): growing 16 at a
    // time copies the whole array every 16 elements, which takes time quadratic in its length. The value is taken by
    // copy, so it may be one of the array's own elements.
    void AppendDoubling(T value) {
        if (mCount == mCapacity) {
            const int64_t doubled = mCapacity < kSpareSlots ? int64_t(kSpareSlots) : int64_t(mCapacity) * 2;
            const int32_t capacity = doubled <= INT32_MAX ? int32_t(doubled) : GrownCapacity(1);
            T* block = NewBlock(capacity);
            for (int32_t i = 0; i < mCount; ++i) {
                block[i] = std::move(mItems[i]);
            }
            delete[] mItems;
            mItems = block;
            mCapacity = capacity;
        }
        mItems[mCount++] = std::move(value);
    }

    // Inserts n copies of the value before index (0 <= index <= count). When the storage must grow, the new block is
    // filled directly (head, copies, tail); otherwise the tail moves up by n from its last element down.
    void InsertAt(int32_t index, const T& value, int32_t n = 1) {
        if (n <= 0) {
            return;
        }
        if (mCapacity < static_cast<int64_t>(mCount) + n) {
            const int32_t capacity = GrownCapacity(n);
            T* block = NewBlock(capacity);
            // The copies go first, while a value that lives in the old block is still intact.
            for (int32_t i = 0; i < n; ++i) {
                block[index + i] = value;
            }
            for (int32_t i = 0; i < index; ++i) {
                block[i] = std::move(mItems[i]);
            }
            for (int32_t i = index; i < mCount; ++i) {
                block[i + n] = std::move(mItems[i]);
            }
            delete[] mItems;
            mItems = block;
            mCapacity = capacity;
        } else {
            // The tail moves over the value when it is one of our own elements: take a copy first.
            const T copy(value);
            for (int32_t i = mCount - 1; i >= index; --i) {
                mItems[i + n] = mItems[i];
            }
            for (int32_t i = 0; i < n; ++i) {
                mItems[index + i] = copy;
            }
        }
        mCount += n;
    }

    // Assigns the following elements down over the n removed from index and lowers the count. Elements left beyond
    // the new count keep their contents until they are overwritten or the array is destroyed.
    void RemoveRange(int32_t index, int32_t n) {
        if (n <= 0 || index < 0 || index >= mCount) {
            return;
        }
        const int32_t end = (static_cast<int64_t>(index) + n < mCount) ? index + n : mCount;
        for (int32_t i = end; i < mCount; ++i) {
            mItems[index + (i - end)] = mItems[i];
        }
        mCount -= end - index;
    }

    // Destroys every element and frees the storage; count and capacity become 0.
    void Clear() {
        delete[] mItems;
        mItems = nullptr;
        mCount = 0;
        mCapacity = 0;
    }

private:
    static T* NewBlock(int32_t n) { return new T[static_cast<size_t>(n)](); }

    int32_t GrownCapacity(int32_t n) const {
        const int64_t wanted = static_cast<int64_t>(mCount) + n + kSpareSlots;
        if (wanted > INT32_MAX) {
            std::fprintf(stderr, "cValueArray: array too large\n");
            std::abort();
        }
        return static_cast<int32_t>(wanted);
    }

    int32_t mCount;
    int32_t mCapacity;
    T* mItems;
};
