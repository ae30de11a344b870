#pragma once
#include <cstdint>

namespace nValue {

// A square kernel of convolution coefficients, row by row: the coefficient of row r and column c is at r * size + c.
// Copies are deep; an assignment reuses the storage when the other's coefficients fit into it.
class cConvolveMatrix {
public:
    // The largest side a stored kernel may give itself: a damaged size must not ask for storage without end.
    static constexpr int32_t kMaxSize = 255;

    // The identity kernel of the size: all 0 but the coefficient at (size / 2) * (size + 1), which is 1. A size below
    // 1 gives an empty matrix (size 0, no coefficients).
    explicit cConvolveMatrix(int32_t size);
    cConvolveMatrix(const cConvolveMatrix& other);
    cConvolveMatrix& operator=(const cConvolveMatrix& other);
    virtual ~cConvolveMatrix();

    int32_t Size() const { return mSize; }
    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    const double* Coefficients() const { return mCoefficients; }
    double* Coefficients() { return mCoefficients; }
    // 0 outside the matrix; a write outside changes nothing.
    double At(int32_t row, int32_t column) const;
    void Set(int32_t row, int32_t column, double value);

    // Same size and the same coefficients.
    bool operator==(const cConvolveMatrix& other) const;

private:
    int32_t mSize = 0;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    double* mCoefficients = nullptr; // owned
};

} // namespace nValue
