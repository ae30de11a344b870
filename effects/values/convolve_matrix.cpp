/*
 * Stores a square kernel in one heap array that the object owns, so the destructor, copy
 * constructor and assignment work together on the pointer and its two counts. The count is what is
 * in use and the capacity what was allocated, and only an assignment can make them differ. Element
 * access is checked against the side length.
 */
#include "effects/values/convolve_matrix.h"

#include <algorithm>

namespace nValue {

cConvolveMatrix::cConvolveMatrix(int32_t size) {
    // The upper bound also keeps size * size small: 255 * 255 is 65025.
    if (size < 1 || size > kMaxSize) {
        // Nothing sensible can be centred in it; callers keep sizes within the bounds.
        return;
    }
    mSize = size;
    mCount = size * size;
    mCapacity = mCount;
    mCoefficients = new double[size_t(mCount)];
    std::fill(mCoefficients, mCoefficients + mCount, 0.0);
    // Row size / 2, column size / 2: for size 4 that is 2 * 5 = 10, the same as 2 * 4 + 2.
    mCoefficients[(size / 2) * (size + 1)] = 1.0;
}

cConvolveMatrix::cConvolveMatrix(const cConvolveMatrix& other)
    : mSize(other.mSize), mCount(other.mCount), mCapacity(other.mCount) {
    if (mCount > 0) {
        mCoefficients = new double[size_t(mCount)];
        std::copy(other.mCoefficients, other.mCoefficients + mCount, mCoefficients);
    }
}

cConvolveMatrix& cConvolveMatrix::operator=(const cConvolveMatrix& other) {
    if (this == &other) {
        return *this;
    }
    mSize = other.mSize;
    // An empty source takes the other branch, which frees the storage.
    if (other.mCount != 0 && other.mCount <= mCapacity) {
        mCount = other.mCount;
    } else {
        delete[] mCoefficients;
        mCoefficients = other.mCount > 0 ? new double[size_t(other.mCount)] : nullptr;
        mCount = other.mCount;
        mCapacity = other.mCount;
    }
    std::copy(other.mCoefficients, other.mCoefficients + other.mCount, mCoefficients);
    return *this;
}

cConvolveMatrix::~cConvolveMatrix() {
    delete[] mCoefficients;
    mCoefficients = nullptr;
    mCount = 0;
    mCapacity = 0;
}

double cConvolveMatrix::At(int32_t row, int32_t column) const {
    if (row < 0 || column < 0 || row >= mSize || column >= mSize) {
        return 0.0;
    }
    return mCoefficients[row * mSize + column];
}

void cConvolveMatrix::Set(int32_t row, int32_t column, double value) {
    if (row < 0 || column < 0 || row >= mSize || column >= mSize) {
        return;
    }
    mCoefficients[row * mSize + column] = value;
}

bool cConvolveMatrix::operator==(const cConvolveMatrix& other) const {
    // Capacity is left out, so a kernel in reused larger storage still equals its source.
    return mSize == other.mSize && mCount == other.mCount &&
           std::equal(mCoefficients, mCoefficients + mCount, other.mCoefficients);
}

} // namespace nValue
