#pragma once
// Exact steps of a double by integer additions on its bits, for the vector readers that walk positions along a row.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace nBitSteps {

// The additions of one coordinate taken eight at a time in the bits of the double. While the values stay inside one
// binade [2^e, 2^(e+1)) on one side of 0, every sum fl(v + s) is v plus s rounded to the binade's spacing u (s / u
// not a tie), so the bit patterns of the next values are the current one's plus k times that rounded step: whole
// integer additions give the same doubles as the chain of additions. A plan holds for one sign and exponent.
struct cBitSteps {
    bool planned = false;
    int64_t top = 0;  // the sign and exponent bits the plan is for
    int64_t step = 0; // the step in units of u, negative where the magnitude shrinks
    __m256i offsets[2];

    // True when the eight values from the one with these bits on, and the one after them, follow the plan.
    __attribute__((target("avx2"))) bool Fits(int64_t bits, double s) {
        if ((!planned || (bits >> 52) != top) && !Plan(bits, s))
            return false;
        constexpr int64_t kMantissa = (int64_t(1) << 52) - 1;
        const int64_t first = (bits & kMantissa) + step;
        const int64_t last = (bits & kMantissa) + 8 * step;
        // Every value strictly inside the binade, so that no exact sum reaches a neighbouring binade's spacing.
        return std::min(first, last) >= 1 && std::max(first, last) <= kMantissa;
    }

    __attribute__((target("avx2"))) bool Plan(int64_t bits, double s) {
        planned = false;
        const int64_t exponent = (bits >> 52) & 0x7FF;
        // Zero, the smallest binades (their spacing is below what the scaling below reaches) and infinities or
        // values that are not numbers take the chain of additions.
        if (exponent < 64 || exponent == 0x7FF)
            return false;
        // |s| / u with u = 2^(exponent - 1075): a scaling by a power of two, exact unless it overflows.
        double scale;
        const uint64_t scaleBits = uint64_t(2098 - exponent) << 52;
        std::memcpy(&scale, &scaleBits, 8);
        const double q = std::fabs(s) * scale;
        if (!(q < 4503599627370496.0 / 16.0))
            return false;
        const double whole = std::floor(q);
        if (q - whole == 0.5)
            return false;
        int64_t d = int64_t(whole) + (q - whole > 0.5 ? 1 : 0);
        // The magnitude grows when the step has the value's sign.
        if ((s < 0.0) != (bits < 0))
            d = -d;
        step = d;
        offsets[0] = _mm256_setr_epi64x(0, d, 2 * d, 3 * d);
        offsets[1] = _mm256_setr_epi64x(4 * d, 5 * d, 6 * d, 7 * d);
        top = bits >> 52;
        planned = true;
        return true;
    }
};

} // namespace nBitSteps
