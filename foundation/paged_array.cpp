#include "foundation/paged_array.h"

#include <cstddef>
#include <new>

namespace {

constexpr int32_t kTableStep = 16;

} // namespace

cPagedArray::cPagedArray(int32_t pageSize) : mPageSize(pageSize > 0 ? pageSize : 32) {
    mPages = new (std::nothrow) uint64_t*[kTableStep]();
    mPageCount = mPages ? kTableStep : 0;
}

cPagedArray::~cPagedArray() {
    FreePointerList(this);
}

uint64_t* cPagedArray::Slot(int32_t index) {
    if (index < 0) {
        return nullptr;
    }
    const int32_t page = index / mPageSize;
    if (page >= mPageCount || !mPages) {
        const int64_t slots = (int64_t(page) / kTableStep + 1) * kTableStep;
        auto** table = new (std::nothrow) uint64_t*[size_t(slots)]();
        if (!table) {
            return nullptr;
        }
        for (int32_t i = 0; i < mPageCount && mPages; ++i) {
            table[i] = mPages[i];
        }
        delete[] mPages;
        mPages = table;
        mPageCount = int32_t(slots);
    }
    if (!mPages[page]) {
        mPages[page] = new (std::nothrow) uint64_t[size_t(mPageSize)];
        if (!mPages[page]) {
            return nullptr;
        }
    }
    return mPages[page] + index % mPageSize;
}

void FreePointerList(cPagedArray* array) {
    if (!array || !array->mPages) {
        return;
    }
    for (int32_t i = 0; i < array->mPageCount; ++i) {
        delete[] array->mPages[i];
        array->mPages[i] = nullptr;
    }
    delete[] array->mPages;
    array->mPages = nullptr;
    array->mPageCount = 0;
}
