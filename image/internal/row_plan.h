#pragma once
#include <cstdint>
#include <vector>

#include "image/rgba_block.h"

// Planned forms of the vector row routines of the scaled blits. What the routines work out for each output column (the
// source index, the fraction, the covered pixels and their weights) does not depend on the row, so a job computes it
// once and applies it to every row. The planned forms give exactly the bytes of the vector twins in
// image/row_resample.cpp (the same single-precision operations on every pixel); they run several pixels per step with
// AVX2 where the processor has it. The plain twins are not planned: callers use the row routines when nOS::UseSSE()
// is off.

namespace nRowPlan {

// With allowed false the planned forms keep to SSE2 even where the processor has AVX2 (for tests comparing the two).
void SetWideKernels(bool allowed);

// A source row as float lanes, four per pixel: the width pixels, then the pixel a bilinear reader fetches just past
// the row (kept as the caller's buffer holds it), then the last pixel twice (the pair read where the last pixel is
// repeated as its own neighbour).
constexpr int32_t kFloatRowSpare = 3;
void ConvertRowToFloat(const cRGBAPixel* row, const cRGBAPixel* beyond, int32_t width, float* output);

// Bilinear columns: for each output pixel the float row index of its left pixel (the right one follows it) and its
// fraction, plus both as four-lane groups of two columns for the wide kernel.
class cBilinearColumns {
public:
    void Clear(int32_t width);
    // count columns sampled at x, x + step, ... (added up step by step, as the row sampler does) from pixel base on.
    // In the last span the pixels past the last one repeat it.
    void Add(float x, float step, int32_t count, int32_t base, bool lastSpan);
    // Prepares the grouped forms; after the last Add.
    void Finish();
    int32_t Count() const { return mCount; }

    int32_t mWidth = 0;
    int32_t mCount = 0;
    std::vector<int32_t> mIndex;
    std::vector<float> mFraction;
    std::vector<float> mGrouped;
};

// One output row of the bilinear sampler from two float rows: row A with weight 1 - fy, row B with fy.
void SampleRowPair(const float* rowA, const float* rowB, const cBilinearColumns& columns, float fy, cRGBAPixel* output);
// SampleRowPair for two output rows at fy0 and fy1 from the same rows, with the bytes of two calls.
void SampleRowPairs(const float* rowA, const float* rowB, const cBilinearColumns& columns, float fy0, float fy1,
                    cRGBAPixel* output0, cRGBAPixel* output1);

// Area columns of ResampleRowArea for a row of sourceCount pixels made outputCount long.
class cAreaColumns {
public:
    void Plan(int32_t sourceCount, int32_t outputCount);

    int32_t mSourceCount = 0;
    int32_t mOutputCount = 0;
    // First covered pixel, whole pixels after it, the pixel of the end fraction (the first one when it has no weight).
    std::vector<int32_t> mFirst;
    std::vector<int32_t> mMiddle;
    std::vector<int32_t> mEnd;
    std::vector<float> mFirstWeight;
    std::vector<float> mEndWeight;
    // The weights as four-lane groups of two columns.
    std::vector<float> mGrouped;
    // Every column has this many whole pixels (-1 when they differ).
    int32_t mSameMiddle = -1;
    float mDivisor = 1.0f;
    // A power of two divides exactly as a product with its reciprocal.
    bool mExactReciprocal = false;
    // Every column averages whole pixels, a power of two of them (at most 32), starting on a multiple of that count:
    // then sum / count + 0.01 never lies near a rounding boundary, and the output is the integer average rounded half
    // up, (sum + count / 2) >> log2(count). 0 when the columns are not of that kind.
    int32_t mWholeGroup = 0;
};

// ResampleRowArea with the columns planned (vector twin only).
void ResampleArea(const cRGBAPixel* source, const cAreaColumns& columns, cRGBAPixel* output);

// Vertical accumulation of the area blits: rows[0] is copied, then each further row is laid over the result with the
// Copy span kernel at its opacity (nothing at 0 or below, a plain copy at 255 and above), all in one pass.
void MixRows(const cRGBAPixel* const* rows, const int32_t* opacities, int32_t rowCount, int32_t width,
             cRGBAPixel* output);

// The two steps of a halving area row in one pass, with their bytes: the rows mixed as MixRows mixes upper with lower
// laid over it at opacity 128 (the floor of their average), then pairs of those averaged as ResampleArea does for
// columns of two whole pixels (rounded up). Reads 2n pixels of each row. False (nothing written) when the wide
// kernels are not at hand: the caller takes the two steps.
bool HalveRowPair(const cRGBAPixel* upper, const cRGBAPixel* lower, int32_t n, cRGBAPixel* output);

} // namespace nRowPlan
