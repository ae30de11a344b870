#pragma once
// A window's back buffer: the pixels the toolkit repaints the window from (uncovered, gadgets drawn again, dimmed
// behind a dialog, moved, composed with the windows over it). A canvas surface may put a rectangle on the screen
// straight and leave it owed here instead of copying it in first; every use of the pixels through this holder (the
// arrow, the conversion to the image pointer, the star) settles what is owed before it hands them on: the owner
// copies its rectangles in as it would have when it showed them. Readers and writers therefore never see pixels the
// screen no longer shows. Checks against null and `Unsettled` leave the debt where it is.
//
// User-interface thread only.
#include <cstddef>
#include <cstdint>

class cRGBABlock;

// A rectangle owed to the back buffer: where it lies in the owner's image and in the window (window pixels).
struct cOwedRect {
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Copies the owner's pixels of `rect` into `pixels` (the back buffer, never null).
using tSettleOwed = void (*)(void* owner, cRGBABlock* pixels, const cOwedRect& rect);

class cBackBuffer {
public:
    // At most this many rectangles stay owed; one more settles the others first.
    static constexpr int32_t kMaxOwed = 8;

    cBackBuffer() = default;
    cBackBuffer(const cBackBuffer&) = delete;
    cBackBuffer& operator=(const cBackBuffer&) = delete;

    // Takes other pixels (or none): what was owed goes into the old ones first.
    cBackBuffer& operator=(cRGBABlock* pixels) {
        Settle();
        mPixels = pixels;
        return *this;
    }
    operator cRGBABlock*() const { return Get(); }
    cRGBABlock* operator->() const { return Get(); }
    cRGBABlock& operator*() const { return *Get(); }
    explicit operator bool() const { return mPixels != nullptr; }
    friend bool operator==(const cBackBuffer& buffer, std::nullptr_t) { return buffer.mPixels == nullptr; }

    // The pixels, everything owed copied in.
    cRGBABlock* Get() const {
        if (mCount > 0)
            Settle();
        return mPixels;
    }
    // The pixels for a use that reads or writes only the inclusive rectangle x1, y1 - x2, y2 (window pixels): the
    // owed rectangles that meet it are copied in, the others stay owed.
    cRGBABlock* GetFor(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
        if (mCount > 0)
            SettleWithin(x1, y1, x2, y2);
        return mPixels;
    }
    // The pixels as they are, owed rectangles still missing.
    cRGBABlock* Unsettled() const { return mPixels; }

    // Records the rectangle as owed by `owner`. A rectangle that lies inside one already owed (at the same place of
    // the owner's image) adds nothing, and one that covers owed ones replaces them. Another owner's debt and a full
    // list are settled first. Ignored without pixels or without a settling function.
    void Owe(const cOwedRect& rect, tSettleOwed settle, void* owner);
    int32_t OwedCount() const { return mCount; }
    const cOwedRect& OwedAt(int32_t index) const { return mOwed[index]; }
    bool IsOwedBy(const void* owner) const { return mCount > 0 && mOwner == owner; }
    // Copies everything owed in (through the owner) and clears the list.
    void Settle() const;
    // Settles only when `owner` is the one owed: for an owner about to change or drop its pixels.
    void SettleOwedBy(const void* owner) const {
        if (IsOwedBy(owner))
            Settle();
    }

private:
    void SettleWithin(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

    cRGBABlock* mPixels = nullptr;
    mutable cOwedRect mOwed[kMaxOwed];
    mutable int32_t mCount = 0;
    mutable tSettleOwed mSettle = nullptr;
    mutable void* mOwner = nullptr;
};
