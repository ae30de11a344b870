/*
 * Turns pixel coordinates into line segments and hands each one to DrawLineOnViews with a style
 * number, so a shape is just a series of separate lines. The public drawing functions differ only
 * in the shape they pick and the style they pass. GetDisplayPixel stands apart: it reads the
 * current clip's display buffer and draws nothing.
 */
#include "document/view_overlay.h"

#include <algorithm>

#include "document/clip_views.h"
#include "document/multi_project.h"

namespace {

constexpr uint32_t kStyleCrosshairAlt = 0;
constexpr uint32_t kStyleCrosshair = 1;
constexpr uint32_t kStyleRect = 2;
constexpr uint32_t kStyleRectAlt = 3;
// The far edge reaches just short of the next pixel.
constexpr double kPixelSpan = 0.9999;
constexpr double kCrosshairReach = 100000;

void DrawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t style) {
    // The corners may come in any order; sorting first puts the added span on the larger edge. A
    // single pixel still gives a box 0.9999 wide and high.
    const double left = std::min(x0, x1);
    const double top = std::min(y0, y1);
    const double right = std::max(x0, x1) + kPixelSpan;
    const double bottom = std::max(y0, y1) + kPixelSpan;
    DrawLineOnViews(left, top, right, top, style);
    DrawLineOnViews(right, top, right, bottom, style);
    DrawLineOnViews(right, bottom, left, bottom, style);
    DrawLineOnViews(left, bottom, left, top, style);
}

void DrawCrosshair(int32_t x, int32_t y, uint32_t style) {
    DrawLineOnViews(x + 0.5, -kCrosshairReach, x + 0.5, kCrosshairReach, style);
    DrawLineOnViews(-kCrosshairReach, y + 0.5, kCrosshairReach, y + 0.5, style);
}

} // namespace

void DrawViewRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    DrawRect(x0, y0, x1, y1, kStyleRect);
}

void DrawViewRectAlt(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    DrawRect(x0, y0, x1, y1, kStyleRectAlt);
}

void DrawViewCrosshair(int32_t x, int32_t y) {
    DrawCrosshair(x, y, kStyleCrosshair);
}

void DrawViewCrosshairAlt(int32_t x, int32_t y) {
    DrawCrosshair(x, y, kStyleCrosshairAlt);
}

cRGBAPixel GetDisplayPixel(int32_t x, int32_t y) {
    const cMultiProject* clip = GetCurrentProject();
    // The negative checks also serve the display read below, which tests only its upper bounds.
    if (!clip || x < 0 || y < 0 || x >= clip->mWidth || y >= clip->mHeight)
        return {};
    const cRGBABlock* display = clip->GetDisplayBuffer();
    // The display may lag behind a resize: it is read only where it has pixels.
    if (!display || !display->HasPixels() || x >= display->mWidth || y >= display->mHeight)
        return {};
    return display->At(x, y);
}
