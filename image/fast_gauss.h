#pragma once
#include <cstdint>

#include "foundation/parallel.h"

class cRGBABlock;
class cMask16Block;

namespace nImage8 {

// Separable Gaussian blur of a colour image, in place: a pass along the rows with radius x, then one along the columns
// with radius y. Constructing the object runs the whole blur (spread over the worker pool) before the constructor
// returns; the caller then destroys it.
//
// Weights of a pass with radius r > 0: floor(r) + 1 taps, w[0] = 256 and w[i] = trunc(256 exp(-ln 128 i^2 / r^2)), so
// a tap at distance r weighs 2; the total is T = 256 + 2 (w[1] + ... + w[n - 1]). Each radius is clamped to the
// image's size - 2; a radius of 0 or less skips its pass. The plain routines truncate the result, the vector twin
// rounds to nearest, so the two may differ by one in a channel.
//
// With confine set, a fully transparent pixel stays transparent and blurring stops at one: each side of a pixel only
// gathers up to the first fully transparent pixel, and the sum is divided by the weights actually used.
class cFastGauss2 : public nOS::cParallelProcess {
public:
    // Taps outside the line: left out while the sum is still divided by T (edges fade to transparent), the first or
    // last sample of the line repeated, or taken from the other end.
    enum eBorderMode : int32_t { kBorderZero = 0, kBorderExtend = 1, kBorderWrap = 2 };

    cFastGauss2(cRGBABlock* image, double radiusX, double radiusY, int32_t borderMode, bool confine);
    // The same blur of the source written into the destination, the source left as it is: the bytes of copying the
    // source into the destination and blurring that in place, without the copy where both passes sweep together.
    // Images of different sizes (or without pixels) do nothing.
    cFastGauss2(const cRGBABlock* source, cRGBABlock* destination, double radiusX, double radiusY, int32_t borderMode,
                bool confine);
    ~cFastGauss2() override;

    // Both passes; the row pass is complete before the column pass starts. Rebuilds the weight tables.
    void Run() override;
    // One band of rows (pass 0) or columns (pass 1).
    void ProcessRange(int32_t first, int32_t last) override;

    cRGBABlock* mImage = nullptr;
    double mRadiusX = 0.0;
    double mRadiusY = 0.0;
    int32_t mBorderMode = kBorderZero;
    // The tables of the last run stay until the object is destroyed: weights w[0 .. taps - 1] and their total.
    uint16_t* mRowWeights = nullptr;
    int32_t mRowTaps = 0;
    int32_t mRowTotal = 0;
    uint16_t* mColumnWeights = nullptr;
    int32_t mColumnTaps = 0;
    int32_t mColumnTotal = 0;
    uint8_t mPass = 0;
    uint8_t mConfine = 0;
    // The image blurred into mImage; null when mImage is blurred in place.
    const cRGBABlock* mSource = nullptr;

private:
    // Brings the source's pixels into the image before passes that work in place.
    void CopySource();
};

// The same blur on a 16-bit mask (plain routines only, no confining), on the whole mask or on a rectangle of it. With
// a rectangle, the row pass rewrites the rectangle's rows over the full mask width and the column pass the rectangle's
// columns over the full mask height; samples outside both bands are not touched.
class cFastGaussMask : public nOS::cParallelProcess {
public:
    cFastGaussMask(cMask16Block* mask, double radiusX, double radiusY, int32_t borderMode);
    // The rectangle is clipped to the mask; nothing happens when nothing of it is left.
    cFastGaussMask(cMask16Block* mask, double radiusX, double radiusY, int32_t x, int32_t y, int32_t width,
                   int32_t height, int32_t borderMode);
    ~cFastGaussMask() override;

    void Run() override;
    void ProcessRange(int32_t first, int32_t last) override;

    cMask16Block* mMask = nullptr;
    double mRadiusX = 0.0;
    double mRadiusY = 0.0;
    int32_t mBorderMode = cFastGauss2::kBorderZero;
    uint16_t* mRowWeights = nullptr;
    int32_t mRowTaps = 0;
    int32_t mRowTotal = 0;
    uint16_t* mColumnWeights = nullptr;
    int32_t mColumnTaps = 0;
    int32_t mColumnTotal = 0;
    uint8_t mPass = 0;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

} // namespace nImage8
