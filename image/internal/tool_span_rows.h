#pragma once
// The rectangle and row walk of the tool span kernels: the rectangle a kernel works on, cut to the canvas, the mask
// and the canvas-sized images, and the rows the field skip mode paints. Shared by the tool span kernels and the filter
// drawing modes so that both clip alike.
#include <algorithm>
#include <cstdint>

#include "image/internal/kernel_rect.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"

namespace nToolSpanRows {

inline bool CoversCanvas(const cRGBABlock* image, const cToolSpanContext& context) {
    return image && image->HasPixels() && image->mWidth >= context.mWidth && image->mHeight >= context.mHeight;
}

inline bool CoversCanvas(const cMask8Block* mask, const cToolSpanContext& context) {
    return mask && mask->HasSamples() && mask->mWidth >= context.mWidth && mask->mHeight >= context.mHeight;
}

// The rectangle a kernel works on, cut so that every read stays inside the mask and the canvas-sized images (a
// kernel may be called directly, without the runner's clipping).
struct cSpan : nKernelRect::cMaskRect {
    const cMask16Block* mMask;
    const cToolSpanContext* mContext;
    const cRGBAPixel* mRamp;
    const cMask8Block* mStencil; // null when absent or too small
};

// Moves the start of one axis to 0 or more, shifting the mask origin with it, and cuts the length to the limits.
inline bool ClipAxis(int32_t& maskPos, int32_t& pos, int32_t& length, int32_t limit, int32_t maskLimit) {
    if (pos < 0) {
        maskPos = int32_t(int64_t(maskPos) - pos);
        length = int32_t(std::max<int64_t>(int64_t(length) + pos, 0));
        pos = 0;
    }
    if (maskPos < 0) {
        pos = int32_t(std::min<int64_t>(int64_t(pos) - maskPos, limit));
        length = int32_t(std::max<int64_t>(int64_t(length) + maskPos, 0));
        maskPos = 0;
    }
    length = int32_t(std::min<int64_t>({int64_t(length), int64_t(limit) - pos, int64_t(maskLimit) - maskPos}));
    return length > 0;
}

inline bool PrepareSpan(const cMask16Block& mask, int32_t maskX, int32_t maskY, int32_t x, int32_t y, int32_t width,
                        int32_t height, const cToolSpanContext& context, cSpan& span) {
    if (!mask.HasSamples() || context.mWidth <= 0 || context.mHeight <= 0 || !CoversCanvas(context.mSource, context) ||
        !CoversCanvas(context.mDestination, context))
        return false;
    if (!ClipAxis(maskX, x, width, context.mWidth, mask.mWidth) ||
        !ClipAxis(maskY, y, height, context.mHeight, mask.mHeight))
        return false;
    span = cSpan{{maskX, maskY, x, y, width, height},
                 &mask,
                 &context,
                 context.mRamp,
                 CoversCanvas(context.mStencil, context) ? context.mStencil : nullptr};
    return true;
}

// One row of a span: i counts from the rectangle's first row.
struct cSpanRow {
    const cRGBAPixel* mSource;
    cRGBAPixel* mDestination;
    const uint16_t* mCoverage;
    const uint8_t* mStencil;
    int32_t mMaskRow;
    int32_t mCanvasRow;
};

// Calls rowFunction(row) for every row that the field skip mode paints.
template <class tRowFunction> void ForEachRow(const cSpan& span, tRowFunction rowFunction) {
    const cToolSpanContext& context = *span.mContext;
    for (int32_t i = 0; i < span.mHeight; ++i) {
        const int32_t y = span.mY + i;
        if (context.IsRowSkipped(y))
            continue;
        cSpanRow row{context.mSource->Row(y) + span.mX,
                     context.mDestination->Row(y) + span.mX,
                     span.mMask->Row(span.mMaskY + i) + span.mMaskX,
                     span.mStencil ? span.mStencil->Row(y) + span.mX : nullptr,
                     span.mMaskY + i,
                     y};
        rowFunction(row);
    }
}

} // namespace nToolSpanRows
