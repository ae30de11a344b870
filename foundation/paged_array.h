#pragma once
#include <cstdint>

// An array of 8-byte entries (pointers, or pairs of 32-bit values) kept in pages of a fixed number of entries, so
// that entries never move when the array grows. The page table starts with 16 null slots and grows in steps of 16;
// a page is allocated (uninitialised) the first time one of its entries is asked for. The count and the cached top
// entry belong to the user: Slot does not change them.
class cPagedArray {
public:
    explicit cPagedArray(int32_t pageSize = 32);
    ~cPagedArray();
    cPagedArray(const cPagedArray&) = delete;
    cPagedArray& operator=(const cPagedArray&) = delete;

    // The entry at index (0 or more), growing the page table and allocating the page when needed. Null for a
    // negative index or when memory runs out; the array is unchanged then.
    uint64_t* Slot(int32_t index);

    int32_t mCount = 0;
    int32_t mPageSize = 32;
    int32_t mPageCount = 0;
    uint64_t** mPages = nullptr;
    uint64_t* mTop = nullptr;
};

// Frees every page and the page table; the array is left with no table (Slot makes a new one when used again).
void FreePointerList(cPagedArray* array);
