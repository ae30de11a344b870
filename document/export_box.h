#pragma once
#include <cstdint>

// The box of a block of a storyboard's HTML page, in pixels: on each axis, from outside in and out again, margin,
// border, padding, the content, padding, border, margin.
class cExportBox {
public:
    cExportBox() = default;

    // Horizontal, left to right; the content is the width.
    int32_t mLeftMargin = 2;
    int32_t mLeftBorder = 1;
    int32_t mLeftPadding = 2;
    int32_t mWidth = 0;
    int32_t mRightPadding = 2;
    int32_t mRightBorder = 1;
    int32_t mRightMargin = 2;
    // Vertical, top to bottom; the content is the height.
    int32_t mTopMargin = 2;
    int32_t mTopBorder = 1;
    int32_t mTopPadding = 2;
    int32_t mHeight = 0;
    int32_t mBottomPadding = 2;
    int32_t mBottomBorder = 1;
    int32_t mBottomMargin = 2;
};
