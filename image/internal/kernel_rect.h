#pragma once
// The rectangles the dab coverage kernels and the tool span kernels work on, and the clipping the plain dab kernels
// share with their vector twins (both must cut a dab the same way to give the same bytes).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/dab_coverage.h"
#include "image/mask_block.h"

namespace nKernelRect {

// Where a kernel's rectangle starts in the mask and on the canvas (or coverage buffer), and its size.
struct cMaskRect {
    int32_t mMaskX;
    int32_t mMaskY;
    int32_t mX;
    int32_t mY;
    int32_t mWidth;
    int32_t mHeight;
};

// The rectangle a dab kernel works on, cut so that every read stays inside the mask, the coverage and the paper.
struct cDabRect : cMaskRect {
    int32_t mU; // horizontal weight of the right neighbour (sub-pixel modes), 1-256
    int32_t mV; // vertical weight of the lower neighbour
    bool mPaper;
};

// Sub-pixel modes read one column right and one row down, so the mask rectangle is cut by one more sample; every
// neighbour read therefore stays inside the mask (a wrapped mask has no spare row to read into).
inline bool PrepareDabRect(const cMask16Block& mask, int32_t maskX, int32_t maskY, const cDabTarget& target, double x,
                           double y, int32_t width, int32_t height, bool subPixel, cDabRect& rect) {
    const cMask16Block* coverage = target.mCoverage;
    if (!coverage || !coverage->HasSamples() || !mask.HasSamples() || maskX < 0 || maskY < 0 || !(x >= 0.0) ||
        !(y >= 0.0) || x >= coverage->mWidth || y >= coverage->mHeight)
        return false;
    rect.mX = int32_t(x);
    rect.mY = int32_t(y);
    const int32_t spare = subPixel ? 1 : 0;
    width = int32_t(std::min<int64_t>({width, int64_t(mask.mWidth) - maskX - spare, coverage->mWidth - rect.mX}));
    height = int32_t(std::min<int64_t>({height, int64_t(mask.mHeight) - maskY - spare, coverage->mHeight - rect.mY}));
    if (width <= 0 || height <= 0)
        return false;
    const cMask8Block* paper = target.mPaper;
    rect.mPaper =
        paper && paper->HasSamples() && paper->mWidth == coverage->mWidth && paper->mHeight >= coverage->mHeight;
    rect.mMaskX = maskX;
    rect.mMaskY = maskY;
    rect.mWidth = width;
    rect.mHeight = height;
    rect.mU = 256 - int32_t((x - std::floor(x)) * 256.0);
    rect.mV = 256 - int32_t((y - std::floor(y)) * 256.0);
    return true;
}

// A dab kernel's opacity as a non-negative fixed-point factor (a negative opacity adds or takes nothing).
inline uint64_t FixedOpacity(double opacity, double one) {
    const double d = std::trunc(opacity * one);
    return d > 0.0 ? uint64_t(std::min(d, 1e9)) : 0;
}

} // namespace nKernelRect
