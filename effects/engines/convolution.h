#pragma once
// The Convolution engine: convolves a premultiplied image with a square kernel of any size, all four channels alike,
// with one of four border rules, a scale normalised by the kernel's sum, the option to keep the source alpha and row
// selection for video fields.
#include <cstdint>
#include <vector>

#include "effects/engines/engine.h"
#include "effects/values/convolve_matrix.h"

class cRGBABlock;

namespace nRender8 {

// A row-parallel engine: the source is its first image, the destination (same size) its second; Run covers the
// destination's rows in bands, each band sliding a window of source rows down.
class cConvolution : public cRowEngine {
public:
    // How pixels outside the image are found, for columns -1 - m / W + m and rows -m / H + m (m >= 1 for rows above).
    enum eBorder : int32_t {
        kZero = 0,   // transparent
        kMirror = 1, // columns m / W - 1 - m (the edge repeated); rows m / H - 1 - m (the top edge not repeated)
        kWrap = 2,   // the other side of the image
        kExtend = 3, // the edge pixel
    };

    // A scale of exactly 0 counts as 1. Alpha 1 convolves alpha too; 0 keeps the source alpha.
    cConvolution(const cRGBABlock* source, cRGBABlock* destination, const nValue::cConvolveMatrix& kernel,
                 int32_t field, int32_t border, double scale, uint8_t alpha);

    void Run() override { RunOverTargetRows(); }
    void ProcessRange(int32_t first, int32_t last) override;

    // The scale after normalising by the kernel's sum (unchanged when the sum is 0).
    double Scale() const { return mScale; }

private:
    struct cTap {
        int32_t column;
        float weight;
    };

    // Source row v (any number) into a padded buffer of width + N - 1 pixels, four floats each.
    void FetchRow(int32_t v, float* buffer) const;
    // The column or row of the image that stands for index i outside 0 .. n - 1; -1 for a transparent pixel.
    int32_t MapColumn(int32_t i, int32_t n) const;
    int32_t MapRow(int32_t i, int32_t n) const;

    nValue::cConvolveMatrix mKernel;
    int32_t mField;
    int32_t mBorder;
    double mScale;
    uint8_t mAlpha;
    std::vector<std::vector<cTap>> mTaps; // one list per kernel row, non-zero coefficients only
    int32_t mRadius;
    int32_t mSize;
};

// Convolves source into destination (same size); see cConvolution. Nothing happens for a missing image, unequal
// sizes or an empty kernel.
void RenderConvolution(const cRGBABlock* source, cRGBABlock* destination, const nValue::cConvolveMatrix& kernel,
                       int32_t field, int32_t border, double scale, uint8_t alpha);

} // namespace nRender8
