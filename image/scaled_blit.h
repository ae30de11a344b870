#pragma once
#include <cstdint>

#include "foundation/parallel.h"
#include "image/blend_span.h"
#include "image/rgba_block.h"

// Scaled blits (the destination pixels are replaced) and scaled blends (composed with a paint mode's span kernel at an
// opacity) of one image into a rectangle of another. The entry points are members of cRGBABlock (image/rgba_block.h);
// the free functions and the row workers are here.
//
// Shared arguments: the field mode (0 whole frame, 1 the odd source rows only, 2 the even ones) makes a field source
// interpolate between rows of its own field only; the row selection (0 every row, 1 odd, 2 even, by the absolute
// destination row) limits the rows written; the opacity is 0-256 as the span kernels take it; the angle takes the
// half-turn paths when it is not 0. Clipping removes destination pixels only: a pixel that is written samples the
// source where it would in the unclipped rectangle. Reads never leave the source rows: the last row and the last
// column are repeated where a neighbour beyond them would be read, so wrapped buffers without spare rows are safe.
//
// Each worker is made on the stack by its entry point; its constructor clips and runs every row at once on the worker
// pool (rows are the items; each destination row is written by one thread); Run runs the same rows again.

namespace nField {

// Bilinear blit of a source rectangle (float, in source pixels) into a destination rectangle.
class cBlitBilinear : public nOS::cParallelProcess {
public:
    cBlitBilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                  float sourceX, float sourceY, float sourceWidth, float sourceHeight, int32_t x, int32_t y,
                  int32_t width, int32_t height);
    ~cBlitBilinear() override;
    void Run() override;
    void ProcessItem(int32_t row) override;

    const cRGBABlock* mSource;
    int32_t mFieldMode;
    cRGBABlock* mDestination;
    int32_t mRowSelection;
    float mSourceX;
    float mSourceY;
    float mSourceWidth;
    float mSourceHeight;
    int32_t mX;
    int32_t mY;
    int32_t mWidth;
    int32_t mHeight;
    float mStepX;
    float mStepY;
};

// Area-averaging blit of the whole source: covered rows averaged with their exact coverage, then each row resampled
// by area.
class cBlitTrilinear : public nOS::cParallelProcess {
public:
    cBlitTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                   int32_t x, int32_t y, int32_t width, int32_t height);
    ~cBlitTrilinear() override;
    void Run() override;
    void ProcessItem(int32_t item) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    int32_t mFieldMode;
    int32_t mXOffset;
    int32_t mYOffset;
    int32_t mWidthUsed;
    int32_t mHeightUsed;
    cRGBABlock* mDestination;
    int32_t mRowSelection;
    int32_t mX;
    int32_t mY;
    int32_t mWidth;
    int32_t mHeight;
    float mScaleX;
    float mScaleY;
};

// As cBlitTrilinear, each row shrunk by averaging whole pixels.
class cBlitFastTrilinear : public nOS::cParallelProcess {
public:
    cBlitFastTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                       int32_t x, int32_t y, int32_t width, int32_t height);
    ~cBlitFastTrilinear() override;
    void Run() override;
    void ProcessItem(int32_t item) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    int32_t mFieldMode;
    int32_t mXOffset;
    int32_t mYOffset;
    int32_t mWidthUsed;
    int32_t mHeightUsed;
    cRGBABlock* mDestination;
    int32_t mRowSelection;
    int32_t mX;
    int32_t mY;
    int32_t mWidth;
    int32_t mHeight;
};

// Bilinear blend of the whole source, upright or turned by a half-turn.
class cBlendBilinear : public nOS::cParallelProcess {
public:
    cBlendBilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                   int32_t x, int32_t y, int32_t width, int32_t height, int32_t opacity, int32_t angle,
                   int32_t paintMode);
    ~cBlendBilinear() override;
    void Run() override;
    void ProcessItem(int32_t item) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    int32_t mFieldMode;
    cRGBABlock* mDestination;
    int32_t mRowSelection;
    int32_t mX;
    int32_t mY;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mOpacity;
    int32_t mAngle;
    float mStepX;
    float mStepY;
    float mSourceXStart;
    tBlendSpanKernel mKernel;
};

// Area-averaging blend of the whole source (linear between rows where the image grows taller but not wider).
class cBlendTrilinear : public nOS::cParallelProcess {
public:
    cBlendTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                    int32_t x, int32_t y, int32_t width, int32_t height, int32_t opacity, int32_t paintMode);
    ~cBlendTrilinear() override;
    void Run() override;
    void ProcessItem(int32_t item) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    int32_t mFieldMode;
    cRGBABlock* mDestination;
    int32_t mRowSelection;
    int32_t mX;
    int32_t mY;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mOpacity;
    float mScaleX;
    float mScaleY;
    int32_t mWidthUsed;
    float mSourceXOffset;
    uint8_t mGrowsTaller;
    tBlendSpanKernel mKernel;
};

// As cBlendTrilinear, each row shrunk by averaging whole pixels.
class cBlendFastTrilinear : public nOS::cParallelProcess {
public:
    cBlendFastTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                        int32_t x, int32_t y, int32_t width, int32_t height, int32_t opacity, int32_t paintMode);
    ~cBlendFastTrilinear() override;
    void Run() override;
    void ProcessItem(int32_t item) override;
    void ProcessRange(int32_t first, int32_t last) override;

    const cRGBABlock* mSource;
    int32_t mFieldMode;
    cRGBABlock* mDestination;
    int32_t mRowSelection;
    int32_t mX;
    int32_t mY;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mOpacity;
    float mScaleX;
    float mScaleY;
    int32_t mWidthUsed;
    float mSourceXOffset;
    uint8_t mGrowsTaller;
    tBlendSpanKernel mKernel;
};

} // namespace nField

// Runs nField::cBlitFastTrilinear.
void BlitFastTrilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                       int32_t x, int32_t y, int32_t width, int32_t height);
// Runs nField::cBlendBilinear with the paint mode's span kernel.
void BlendBilinear(const cRGBABlock* source, int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection,
                   int32_t x, int32_t y, int32_t width, int32_t height, int32_t opacity, int32_t angle,
                   int32_t paintMode);

// The largest size of the image's shape (width x height at the pixel aspect) that fits the box (at the box's pixel
// aspect), truncated to whole pixels. Sizes or aspects that are not positive give 0 x 0.
void FitSizeKeepAspect(int32_t width, int32_t height, double pixelAspect, int32_t boxWidth, int32_t boxHeight,
                       double boxPixelAspect, int32_t* outWidth, int32_t* outHeight);
