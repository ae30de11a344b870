/*
 * Keeps a short list of rectangles whose pixels are on the screen but not yet in the back buffer,
 * and copies them in through the owner's callback. Owe merges each new rectangle into the list;
 * Settle empties the whole list, SettleWithin just the part a use touches. The list belongs to one
 * owner and callback at a time, so a different pair forces a settlement first.
 */
#include "gui/back_buffer.h"

#include <cstdint>

namespace {

// True when `inner` lies inside `outer` and both take their pixels from the same place of the owner's image.
bool OwedWithin(const cOwedRect& inner, const cOwedRect& outer) {
    // Equal source-minus-window offsets mean equal pixels: source 0 at window 10 and source 5 at
    // window 15 both give -10, while source 6 at window 15 gives -9.
    return inner.sourceX - inner.x == outer.sourceX - outer.x && inner.sourceY - inner.y == outer.sourceY - outer.y &&
           inner.x >= outer.x && inner.y >= outer.y &&
           int64_t(inner.x) + inner.width <= int64_t(outer.x) + outer.width &&
           int64_t(inner.y) + inner.height <= int64_t(outer.y) + outer.height;
}

} // namespace

void cBackBuffer::Owe(const cOwedRect& rect, tSettleOwed settle, void* owner) {
    if (mPixels == nullptr || settle == nullptr || rect.width <= 0 || rect.height <= 0)
        return;
    if (mCount > 0 && (mOwner != owner || mSettle != settle))
        Settle();
    int32_t kept = 0;
    for (int32_t i = 0; i < mCount; ++i) {
        // No entry lies within another, so when this returns early the loop has dropped nothing
        // and the list is unchanged.
        if (OwedWithin(rect, mOwed[i]))
            return;
        if (!OwedWithin(mOwed[i], rect))
            mOwed[kept++] = mOwed[i];
    }
    mCount = kept;
    if (mCount == kMaxOwed)
        Settle();
    mSettle = settle;
    mOwner = owner;
    mOwed[mCount++] = rect;
}

void cBackBuffer::Settle() const {
    if (mCount == 0)
        return;
    // The list is emptied before the owner runs, so that nothing it reaches settles again.
    cOwedRect owed[kMaxOwed];
    const int32_t count = mCount;
    for (int32_t i = 0; i < count; ++i)
        owed[i] = mOwed[i];
    mCount = 0;
    const tSettleOwed settle = mSettle;
    void* owner = mOwner;
    if (mPixels == nullptr || settle == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        settle(owner, mPixels, owed[i]);
}

void cBackBuffer::SettleWithin(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    cOwedRect meeting[kMaxOwed];
    int32_t count = 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < mCount; ++i) {
        const cOwedRect& rect = mOwed[i];
        // x2 and y2 are inclusive, the rectangle's far edge is exclusive: x 10 with width 10 meets
        // x1 = 19 but not x1 = 20.
        const bool meets = int64_t(rect.x) <= x2 && int64_t(rect.x) + rect.width > x1 && int64_t(rect.y) <= y2 &&
                           int64_t(rect.y) + rect.height > y1;
        if (meets)
            meeting[count++] = rect;
        else
            mOwed[kept++] = rect;
    }
    mCount = kept;
    if (mPixels == nullptr || mSettle == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
        mSettle(mOwner, mPixels, meeting[i]);
}
