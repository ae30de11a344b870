#pragma once
// Helpers shared by the point, bilinear and windowed-sinc samplers and the resampler.
#include <cmath>
#include <cstdint>

#include "image/rgba_block.h"

namespace nSampling {

inline constexpr cRGBAPixel kClear = {0, 0, 0, 0};

inline constexpr double kLog2E = 1.4426950408889634;
inline constexpr double kMaxFootprint = 65535.0;

// |v| limited to 65535; a footprint that is not a number counts as the largest, so it never reaches an integer
// conversion.
inline double LimitFootprint(double v) {
    const double a = std::fabs(v);
    return a < kMaxFootprint ? a : kMaxFootprint;
}

// True when the image has pixels to read.
inline bool Usable(const cRGBABlock* image) {
    return image != nullptr && image->mPixels != nullptr && image->mWidth > 0 && image->mHeight > 0;
}

// A real coordinate wrapped into [0, size) (size > 0). A value that rounds up to size after the wrap reads as 0, its
// continuous limit. False for NaN and infinities.
inline bool WrapReal(double value, int32_t size, double* wrapped) {
    if (value >= 0.0 && value < double(size)) {
        *wrapped = value;
        return true;
    }
    double r = std::fmod(value, double(size));
    if (r < 0.0)
        r += double(size);
    if (r >= double(size))
        r = 0.0;
    if (!(r >= 0.0))
        return false;
    *wrapped = r;
    return true;
}

// An integer-valued double wrapped into [0, size) as an index; false for NaN and infinities.
inline bool WrapIndex(double value, int32_t size, int32_t* index) {
    double r;
    if (!WrapReal(value, size, &r))
        return false;
    *index = int32_t(r);
    return true;
}

// Coordinates far outside any image are held at +-2^30 so that floor and the tap offsets stay within int32; NaN
// goes to the low end. Within that range nothing changes.
inline double LimitCoordinate(double value) {
    constexpr double kLimit = 1073741824.0;
    if (!(value >= -kLimit))
        return -kLimit;
    return value > kLimit ? kLimit : value;
}

} // namespace nSampling
