#pragma once
// The clipping the mask blocks share for copying a rectangle from one block into another. It works in 64 bits so
// that no sum of a position and a size wraps.
#include <algorithm>
#include <cstdint>

namespace nCopyRectClip {

// A rectangle of width x height read at (mSourceX, mSourceY) and written at (mX, mY).
struct cCopyRect {
    int64_t mSourceX;
    int64_t mSourceY;
    int64_t mX;
    int64_t mY;
    int64_t mWidth;
    int64_t mHeight;
};

// Moves a start below zero up to zero, moving the other start along and shortening the length by as much.
inline void ShiftOffNegative(int64_t& start, int64_t& otherStart, int64_t& length) {
    if (start < 0) {
        length += start;
        otherStart -= start;
        start = 0;
    }
}

// Cuts the rectangle to the destination; false where nothing is left.
inline bool ClipToDestination(cCopyRect& rect, int64_t destinationWidth, int64_t destinationHeight) {
    ShiftOffNegative(rect.mX, rect.mSourceX, rect.mWidth);
    ShiftOffNegative(rect.mY, rect.mSourceY, rect.mHeight);
    rect.mWidth = std::min(rect.mWidth, destinationWidth - rect.mX);
    rect.mHeight = std::min(rect.mHeight, destinationHeight - rect.mY);
    return rect.mWidth > 0 && rect.mHeight > 0;
}

// Cuts the rectangle to the destination and to the source as well, so that no read leaves the source.
inline bool ClipToBoth(cCopyRect& rect, int64_t destinationWidth, int64_t destinationHeight, int64_t sourceWidth,
                       int64_t sourceHeight) {
    ShiftOffNegative(rect.mX, rect.mSourceX, rect.mWidth);
    ShiftOffNegative(rect.mY, rect.mSourceY, rect.mHeight);
    ShiftOffNegative(rect.mSourceX, rect.mX, rect.mWidth);
    ShiftOffNegative(rect.mSourceY, rect.mY, rect.mHeight);
    rect.mWidth = std::min(rect.mWidth, sourceWidth - rect.mSourceX);
    rect.mHeight = std::min(rect.mHeight, sourceHeight - rect.mSourceY);
    return ClipToDestination(rect, destinationWidth, destinationHeight);
}

} // namespace nCopyRectClip
