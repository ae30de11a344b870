#include "foundation/hash_table.h"

#include <cmath>

#include "foundation/wide_string.h"

int32_t ModuloAbs(int32_t key, int32_t size) {
    if (size == 0) {
        return 0;
    }
    // In 64 bits so that INT32_MIN mod -1 cannot overflow.
    const int64_t r = static_cast<int64_t>(key) % size;
    return static_cast<int32_t>(r < 0 ? -r : r);
}

namespace {

// Truncation toward zero; NaN and values outside the int range give INT32_MIN like the processor's conversion.
int32_t TruncateToInt(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(x);
}

} // namespace

int32_t HashDouble(double x, int32_t size) {
    return ModuloAbs(TruncateToInt(x) ^ TruncateToInt(x * 1000.0), size);
}

int32_t cHashKey<cWString>::Hash(const cWString& key, int32_t size) {
    // The string hash needs at least two buckets; a single bucket takes every key.
    if (size < 2) {
        return 0;
    }
    return static_cast<int32_t>(key.Hash(static_cast<uint32_t>(size)));
}

bool cHashKey<cWString>::Equal(const cWString& a, const cWString& b) {
    return a.Compare(b) == 0;
}
