/*
 * Keeps two pixel layers the size of one view, a base for pictures and an overlay for lines,
 * handles, text and fills, and shows the overlay composed over the base in a requester. Overlay
 * drawing maps canvas points through the matrices last given to SetTransforms, writes pixels,
 * widens one pending rectangle and drops the mark that the overlay is empty. Flush composes that
 * rectangle into a third surface, while FlushPending can skip the surface and leave it stale.
 * While the overlay is empty the base itself stands in for the surface. A requester can be shown
 * without its back buffer being filled; that debt is settled before a different requester is shown
 * and before the layers are destroyed.
 */
#include "projectwindow/hud.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/wide_string.h"
#include "gui/background_effect.h"
#include "gui/requester.h"
#include "image/blending_modes.h"
#include "image/draw_on_image.h"
#include "image/perspective_map.h"
#include "shell/canvas_pixel_block.h"

namespace {

constexpr double kTwoPiSingle = 6.2831854820251465; // 2 pi rounded to single precision: the step's numerator
constexpr double kTwoPi = 6.283185307179586;
// Curves are split at most this deep; far below a pixel long before.
constexpr int32_t kCurveDepth = 24;
// Sub-rows per pixel row of the polygon fill.
constexpr int32_t kPolygonSubRows = 4;

// Reads the first two matrix rows and makes no perspective division, so straight lines stay
// straight and mapping their ends is enough. The translation terms m[2] and m[5] are added for
// directions too, so a direction matrix must hold zeros there for an offset to remain a pure
// offset.
cPoint2D TransformHudPoint(const cMatrix3& m, const cPoint2D& p) {
    return {m.m[0] * p.x + m.m[1] * p.y + m.m[2], m.m[3] * p.x + m.m[4] * p.y + m.m[5]};
}

bool Finite(const cPoint2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The box of four view-pixel corners: min x, min y, max x, max y; false when a corner is not finite.
bool CornerBox(const cPoint2D (&corners)[4], double box[4]) {
    // The box starts from corner 0 before that corner is tested, but the loop tests it as well.
    // When the answer is false the box is partly filled and must not be used.
    box[0] = box[2] = corners[0].x;
    box[1] = box[3] = corners[0].y;
    for (const cPoint2D& p : corners) {
        if (!Finite(p))
            return false;
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    }
    return true;
}

// Truncation toward zero into the view's range; far-off values are pinned first so the conversion is defined.
int32_t TruncClamp(double v, int32_t limit) {
    // The negated test sends NaN to 0 together with negative values. With limit 100, -3 gives 0,
    // 42.9 gives 42 and 250.7 gives 100. The limit itself can come back, so callers that index
    // pixels pass size - 1; those that pass the size feed MarkDirty, whose rectangle is trimmed
    // later.
    if (!(v > 0))
        return 0;
    if (v >= limit)
        return limit;
    return int32_t(v);
}

// Adds the colour to the pixel's remaining share, pixel * (255 - alpha) / 255, rounded without a
// division. With pixel 200 and alpha 128, v is 25400 and the shifts give 100 (exactly 99.6); a
// colour of 60 then yields 160. The colour counts as already multiplied by its alpha: the sum fits
// a byte as long as colour is not above alpha.
uint8_t ComposeChannel(uint8_t colour, uint8_t pixel, uint8_t alpha) {
    const int32_t v = int32_t(pixel) * (255 - alpha);
    return uint8_t(colour + ((v + 128 + ((v + 128) >> 8)) >> 8));
}

cRGBAPixel ComposeOver(const cRGBAPixel& colour, const cRGBAPixel& pixel) {
    return {ComposeChannel(colour.b, pixel.b, colour.a), ComposeChannel(colour.g, pixel.g, colour.a),
            ComposeChannel(colour.r, pixel.r, colour.a), ComposeChannel(colour.a, pixel.a, colour.a)};
}

// An overlay pixel with all four channels zero means nothing was drawn there, which lets the
// drawing code store a colour directly instead of composing it.
bool IsZero(const cRGBAPixel& p) {
    return p.b == 0 && p.g == 0 && p.r == 0 && p.a == 0;
}

// The colour with its red, green and blue halved, alpha kept.
uint32_t ShadowOf(uint32_t colour) {
    // Each channel is halved on its own before it is shifted back, so no bit spills into the
    // channel below: 0xFFFF8040 becomes 0xFF7F4020.
    return (colour & 0xff000000u) | (((colour >> 16) & 0xff) / 2) << 16 | (((colour >> 8) & 0xff) / 2) << 8 |
           ((colour & 0xff) / 2);
}

// The numbers of the two scales do not match: quality 1 selects mapper mode 2 and every other
// value mode 1. Without smoothing the quality is ignored and the mode is 0.
int32_t MapperQuality(bool smooth, int32_t quality) {
    if (!smooth)
        return 0;
    return quality == 1 ? 2 : 1;
}

} // namespace

// Negative sizes become 0, which leaves mScreen unallocated and the object unusable for composing.
// The centre is computed from mWidth and mHeight, and the pivot from the centre, so the class must
// declare these members in that order, as members are initialised in order of declaration.
cHud::cHud(int32_t width, int32_t height)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)), mCentre(mWidth / 2.0, mHeight / 2.0), mPivot(mCentre),
      mBase(std::max(width, 0), std::max(height, 0)), mOverlay(std::max(width, 0), std::max(height, 0)) {
    // Both layers start clear: a new block's pixels are zero.
    if (mWidth > 0 && mHeight > 0)
        mScreen = CreateCanvasPixelBlock(mWidth, mHeight);
    // The dirty bounds are inclusive. A view of width 0 gets -1 here, which GetDirtyRect reads as
    // an empty rectangle.
    mDirtyX1 = mWidth - 1;
    mDirtyY1 = mHeight - 1;
}

// The debt has to be settled first: settling calls back into SettleOwed, which reads the base and
// the overlay of this object, and those are still alive while the destructor body runs.
cHud::~cHud() {
    SettleDebt();
    delete mSavedBase;
    delete mSavedOverlay;
    delete mScreen;
}

bool cHud::IsUsable() const {
    return mBase.HasPixels() && mOverlay.HasPixels() && mScreen != nullptr;
}

// Null when there is no surface; CopyClipped takes a null picture as nothing to copy. Which image
// is current is decided by the last Flush, so callers flush before they ask.
const cRGBABlock* cHud::ScreenImage() const {
    if (mScreen == nullptr)
        return nullptr;
    return mScreenIsBase ? &mBase : mScreen->GetImage();
}

// Stores the matrices without touching the overlay or the dirty mark. What is already drawn keeps
// its place until it is cleared and drawn again.
void cHud::SetTransforms(const cMatrix3& canvasToScreen, const cMatrix3& screenToCanvas,
                         const cMatrix3& canvasToScreenDirection, const cMatrix3& screenToCanvasDirection) {
    mCanvasToScreen = canvasToScreen;
    mScreenToCanvas = screenToCanvas;
    mDirectionToScreen = canvasToScreenDirection;
    mDirectionToCanvas = screenToCanvasDirection;
}

// ---- the pending rectangle ---------------------------------------------------------------------------------------

void cHud::MarkDirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Takes two opposite corners in any order, both inclusive and not yet clipped to the view. The
    // first mark after a flush replaces the old bounds, later ones widen them: (10, 10)-(20, 20)
    // followed by (50, 5)-(40, 8) gives (10, 5)-(50, 20).
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    if (!mDirty) {
        mDirtyX0 = x0;
        mDirtyY0 = y0;
        mDirtyX1 = x1;
        mDirtyY1 = y1;
        mDirty = true;
        return;
    }
    mDirtyX0 = std::min(mDirtyX0, x0);
    mDirtyY0 = std::min(mDirtyY0, y0);
    mDirtyX1 = std::max(mDirtyX1, x1);
    mDirtyY1 = std::max(mDirtyY1, y1);
}

// Clips the mark to the view and turns inclusive bounds into a size, hence the + 1: columns 62 to
// 129 are 68 wide. The mark is left set, and rect is untouched when the answer is false, which
// also covers a mark wholly outside the view.
bool cHud::GetDirtyRect(int32_t rect[4]) const {
    if (!mDirty)
        return false;
    const int32_t x0 = std::max(mDirtyX0, 0);
    const int32_t y0 = std::max(mDirtyY0, 0);
    const int32_t x1 = std::min(mDirtyX1, mWidth - 1);
    const int32_t y1 = std::min(mDirtyY1, mHeight - 1);
    if (x1 < x0 || y1 < y0)
        return false;
    rect[0] = x0;
    rect[1] = y0;
    rect[2] = x1 - x0 + 1;
    rect[3] = y1 - y0 + 1;
    return true;
}

// The caller gets the base to write into, and what it will change is unknown, so the whole view is
// marked. The mark is made now, before the writing: a caller that keeps the pointer past a flush
// has to ask again for later changes to be shown.
cRGBABlock* cHud::GetCanvasImage() {
    MarkAllDirty();
    return &mBase;
}

cRGBABlock* cHud::GetCanvasImage(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The far edge is computed in 64 bits and pinned, so a rectangle near the end of the integer
    // range cannot wrap to a negative edge. An empty size marks nothing, yet the image is still
    // returned.
    if (width > 0 && height > 0)
        MarkDirty(x, y, int32_t(std::min<int64_t>(int64_t(x) + width - 1, INT32_MAX)),
                  int32_t(std::min<int64_t>(int64_t(y) + height - 1, INT32_MAX)));
    return &mBase;
}

// ---- composing and presenting ----------------------------------------------------------------------------------

void cHud::Flush() {
    // The mark is used up even when the layers turn out to be unusable. With nothing pending, rect
    // stays unset; the code then goes on only for a stale surface, where either the empty-overlay
    // branch returns or the whole view is put into rect before it is read.
    int32_t rect[4];
    const bool any = GetDirtyRect(rect);
    mDirty = false;
    if ((!any && !mScreenStale) || !IsUsable())
        return;
    // An empty overlay is all zero pixels, which the composition would pass through unchanged: the base is shown
    // as it is, without a copy.
    if (mOverlayEmpty) {
        mScreenIsBase = true;
        mScreenStale = false;
        return;
    }
    if (mScreenIsBase || mScreenStale) {
        // The surface missed the changes made while the overlay was empty, or those composed straight into a
        // requester.
        rect[0] = rect[1] = 0;
        rect[2] = mWidth;
        rect[3] = mHeight;
        mScreenIsBase = false;
        mScreenStale = false;
    }
    mScreen->ComposeOverInto(&mBase, rect[0], rect[1], &mOverlay, rect[0], rect[1], rect[0], rect[1], rect[2], rect[3]);
}

namespace {

// Copies a rectangle of the picture into the image at (destX, destY), clipped to both; false when nothing of it lies
// in both. With `over` (an image of the picture's size) that image is composed over the picture on the way. The
// rectangle copied is left in the destination and size arguments.
bool CopyClipped(const cRGBABlock* picture, const cRGBABlock* over, cRGBABlock* image, int32_t sourceX, int32_t sourceY,
                 int32_t& destX, int32_t& destY, int32_t& width, int32_t& height) {
    if (picture == nullptr || image == nullptr || !image->HasPixels())
        return false;
    // The 64-bit copies keep the sums below from overflowing. With source x 0, destination x -10
    // and width 50, the shift is 10: the copy starts at source column 10 and destination column 0
    // and is 40 wide.
    int64_t sx = sourceX, sy = sourceY, dx = destX, dy = destY, w = width, h = height;
    // Negative positions on either side shorten the rectangle and move both starts.
    const int64_t shiftX = std::max<int64_t>({0, -sx, -dx});
    const int64_t shiftY = std::max<int64_t>({0, -sy, -dy});
    sx += shiftX;
    dx += shiftX;
    w -= shiftX;
    sy += shiftY;
    dy += shiftY;
    h -= shiftY;
    // The width and height left after the shift are cut again by what remains of either image to
    // the right and below. They may end up zero or negative, which means that nothing overlaps.
    w = std::min({w, int64_t(picture->Width()) - sx, int64_t(image->Width()) - dx});
    h = std::min({h, int64_t(picture->Height()) - sy, int64_t(image->Height()) - dy});
    if (w <= 0 || h <= 0)
        return false;
    for (int64_t row = 0; row < h; ++row) {
        cRGBAPixel* out = &image->At(int32_t(dx), int32_t(dy + row));
        const cRGBAPixel* under = &picture->At(int32_t(sx), int32_t(sy + row));
        if (over != nullptr)
            ComposeOverRow(under, &over->At(int32_t(sx), int32_t(sy + row)), out, int32_t(w));
        else
            CopyPixels32(out, under, w);
    }
    // Reports the clipped rectangle so that callers flush just the pixels written. On every
    // earlier return the arguments keep the caller's values.
    destX = int32_t(dx);
    destY = int32_t(dy);
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

// Rows of one band of a large show: the copy into the back buffer and the copy from it to the screen take a band
// each in turn, so that the second reads rows the first has just left in the processor's cache (a band of a canvas
// as wide as a full HD screen is half a megabyte) instead of a whole picture that the caches no longer hold.
constexpr int32_t kShowBandRows = 64;

// Copies a rectangle of the picture (with `over` composed over it, as CopyClipped) into the requester's back buffer at
// (destX, destY) (requester pixels) and shows it, everything clipped to both. A rectangle of more than two bands goes
// band by band where each flush works on its own rectangle alone.
void ShowInRequester(const cRGBABlock* picture, const cRGBABlock* over, cAIRequester* requester, int32_t sourceX,
                     int32_t sourceY, int32_t destX, int32_t destY, int32_t width, int32_t height) {
    if (requester == nullptr || !IsRequesterValid(requester))
        return;
    // Up to 128 rows go in one piece; 300 rows go as bands of 64, 64, 64, 64 and 44. Bands are
    // used only if the requester says that a flush handles its rectangle alone, since otherwise
    // each band could cost a larger flush.
    if (height <= 2 * kShowBandRows || !requester->FlushesRectAlone()) {
        if (CopyClipped(picture, over, requester->mBackBuffer, sourceX, sourceY, destX, destY, width, height))
            requester->FlushRect(destX, destY, width, height);
        return;
    }
    // Validity is asked again before each band, so a requester that goes away during the loop ends
    // it before its back buffer is touched.
    for (int32_t row = 0; row < height && IsRequesterValid(requester); row += kShowBandRows) {
        // Each band starts from fresh copies because CopyClipped overwrites its position and size
        // arguments. Reusing them would let the clipping of one band distort the next.
        int32_t x = destX, y = destY + row, w = width, h = std::min(kShowBandRows, height - row);
        if (CopyClipped(picture, over, requester->mBackBuffer, sourceX, sourceY + row, x, y, w, h))
            requester->FlushRect(x, y, w, h);
    }
}

} // namespace

// The callback given to ShowStraight, with this object as owner. It copies the layers as they are
// when the debt is settled, and it also looks at the overlay-empty mark at that moment, not at the
// time of showing. The rectangle is copied to locals because clipping changes them.
void cHud::SettleOwed(void* owner, cRGBABlock* pixels, const cOwedRect& rect) {
    const auto* hud = static_cast<const cHud*>(owner);
    int32_t x = rect.x, y = rect.y, width = rect.width, height = rect.height;
    CopyClipped(&hud->mBase, hud->mOverlayEmpty ? nullptr : &hud->mOverlay, pixels, rect.sourceX, rect.sourceY, x, y,
                width, height);
}

// The picture and over arguments serve the back-buffer route; the straight route uses the base and
// the overlay themselves. Callers must therefore pass images that show the same result as those
// two layers, which is why they flush first or pass the layers directly.
void cHud::Show(const cRGBABlock* picture, const cRGBABlock* over, cAIRequester* requester, int32_t sourceX,
                int32_t sourceY, int32_t destX, int32_t destY, int32_t width, int32_t height) {
    if (requester == nullptr || !IsRequesterValid(requester))
        return;
    // What another window still owes of this surface goes in before this one is shown.
    if (mOwedTo != requester)
        SettleDebt();
    // The screen straight from the base (and the overlay) where nothing is over the rectangle; the back buffer
    // takes it when it is next used.
    if (IsUsable() &&
        requester->ShowStraight(mBase, mOverlayEmpty ? nullptr : &mOverlay,
                                cOwedRect{sourceX, sourceY, destX, destY, width, height}, &cHud::SettleOwed, this)) {
        // Remembering the requester lets SettleDebt find it later. There is one such field, so the
        // previous debtor has been settled above before it is replaced.
        mOwedTo = requester;
        return;
    }
    ShowInRequester(picture, over, requester, sourceX, sourceY, destX, destY, width, height);
}

// A requester that is no longer valid is forgotten without being touched. The field is cleared in
// either case, so calling this again does nothing.
void cHud::SettleDebt() {
    if (mOwedTo != nullptr && IsRequesterValid(mOwedTo))
        mOwedTo->mBackBuffer.SettleOwedBy(this);
    mOwedTo = nullptr;
}

// Shows the pending rectangle with the view's top left corner at (x, y) of the requester: a mark
// at (62, 30) in a view placed at (100, 50) lands at (162, 80). The rectangle is read before Flush
// is called, because Flush clears the mark.
void cHud::FlushPending(cAIRequester* requester, int32_t x, int32_t y) {
    int32_t rect[4];
    if (!GetDirtyRect(rect)) {
        mDirty = false;
        return;
    }
    if (mOverlayEmpty || !IsUsable()) {
        Flush();
        Show(ScreenImage(), nullptr, requester, rect[0], rect[1], x + rect[0], y + rect[1], rect[2], rect[3]);
        return;
    }
    // The overlay is composed over the base straight into the requester's back buffer (or the screen), without a
    // stop in the surface: the surface misses the rectangle until it is composed whole again.
    mDirty = false;
    // Flush reacts to this mark by composing the whole view, so a later CopyToRequester or
    // DrawIntoImage does not read a surface that lacks this rectangle.
    mScreenStale = true;
    Show(&mBase, &mOverlay, requester, rect[0], rect[1], x + rect[0], y + rect[1], rect[2], rect[3]);
}

// Works for any rectangle, pending or not; the flush brings the surface up to date first. That
// flush also uses up the whole pending mark, even where the copied rectangle covers just a part of
// it.
void cHud::CopyToRequester(cAIRequester* requester, int32_t sourceX, int32_t sourceY, int32_t destX, int32_t destY,
                           int32_t width, int32_t height) {
    Flush();
    Show(ScreenImage(), nullptr, requester, sourceX, sourceY, destX, destY, width, height);
}

void cHud::DrawIntoImage(cRGBABlock* image, int32_t sourceX, int32_t sourceY, int32_t destX, int32_t destY,
                         int32_t width, int32_t height) {
    Flush();
    CopyClipped(ScreenImage(), nullptr, image, sourceX, sourceY, destX, destY, width, height);
}

// Uses the whole image as source, its corners going round from (0, 0) along the top edge. The
// target corners must follow the same order, or the picture comes out turned, mirrored or crossed.
void cHud::WarpImage(const cRGBABlock& image, const cPoint2D (&corners)[4], bool smooth, int32_t quality) {
    const double w = image.Width(), h = image.Height();
    const cPoint2D whole[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    WarpImage(image, whole, corners, smooth, quality);
}

// Draws into the base, so Clear does not remove the result and the overlay may still count as
// empty. The target corners are view pixels and are not mapped through the canvas matrices, unlike
// those of DrawWarpedImage.
void cHud::WarpImage(const cRGBABlock& image, const cPoint2D (&source)[4], const cPoint2D (&corners)[4], bool smooth,
                     int32_t quality) {
    if (!image.HasPixels() || !mBase.HasPixels())
        return;
    double box[4];
    if (!CornerBox(corners, box))
        return;
    nImage8::cPerspectiveWrappingPixel(&image, &mBase, source[0], source[1], source[2], source[3], corners[0],
                                       corners[1], corners[2], corners[3], MapperQuality(smooth, quality), 0,
                                       kBlendCopy, 256, false);
    // The bounds are inclusive and cut to whole numbers: a right corner at 99.6 includes column
    // 99. A value equal to the view's size lies one past the last pixel and is trimmed by
    // GetDirtyRect.
    MarkDirty(TruncClamp(box[0], mWidth), TruncClamp(box[1], mHeight), TruncClamp(box[2], mWidth),
              TruncClamp(box[3], mHeight));
}

// Composes the one pixel from the two layers instead of reading the surface, so the answer is
// current without a flush. A position outside the view, or a missing layer, answers opaque red.
cRGBAPixel cHud::GetPixel(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= mWidth || row >= mHeight || !mBase.HasPixels() || !mOverlay.HasPixels())
        return {0, 0, 255, 255};
    const cRGBAPixel b = mBase.At(column, row);
    const cRGBAPixel o = mOverlay.At(column, row);
    if (IsZero(b) || o.a == 255)
        return o;
    if (IsZero(o))
        return b;
    return ComposeOver(o, b);
}

// Both copies must exist before either layer is altered, so a failed allocation leaves the two
// layers unchanged. The copies are kept for the next use and hold one state each: apply and remove
// have to alternate, or the second apply would save pixels that already carry the effect.
void cHud::ApplyRequesterEffect(bool on) {
    if (!on)
        return;
    MarkAllDirty();
    if (!mBase.HasPixels() || !mOverlay.HasPixels())
        return;
    if (mSavedBase == nullptr)
        mSavedBase = new (std::nothrow) cRGBABlock(mWidth, mHeight);
    if (mSavedOverlay == nullptr)
        mSavedOverlay = new (std::nothrow) cRGBABlock(mWidth, mHeight);
    if (mSavedBase == nullptr || mSavedOverlay == nullptr || !mSavedBase->HasPixels() || !mSavedOverlay->HasPixels())
        return;
    cBackgroundEffect* effect = GetBackgroundEffect();
    // The effect saves each image before it alters it.
    ApplyBackgroundEffectToImage(effect, &mBase, mSavedBase);
    RunBackgroundEffect(effect);
    ApplyBackgroundEffectToImage(effect, &mOverlay, mSavedOverlay);
    RunBackgroundEffect(effect);
}

// Puts back the copies taken by ApplyRequesterEffect, so anything drawn into the layers between
// the two calls is overwritten. Without an earlier apply there are no copies, and the view is just
// marked.
void cHud::RemoveRequesterEffect(bool on) {
    if (!on)
        return;
    MarkAllDirty();
    if (mSavedBase != nullptr && mSavedBase->HasPixels() && mBase.HasPixels())
        CopyPixels32(mBase.Pixels(), mSavedBase->Pixels(), int64_t(mWidth) * mHeight);
    if (mSavedOverlay != nullptr && mSavedOverlay->HasPixels() && mOverlay.HasPixels())
        CopyPixels32(mOverlay.Pixels(), mSavedOverlay->Pixels(), int64_t(mWidth) * mHeight);
}

// ---- the line pipeline -----------------------------------------------------------------------------------------

void cHud::PlotOverlay(int32_t x, int32_t y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    cRGBAPixel& pixel = mOverlay.At(x, y);
    const cRGBAPixel c = ArgbPixel(colour);
    if (c.a == 255 || IsZero(pixel))
        pixel = c;
    else if (colour != 0)
        pixel = ComposeOver(c, pixel);
}

void cHud::RasteriseSegment(double x0, double y0, double x1, double y1, uint32_t colour) {
    if (!mOverlay.HasPixels())
        return;
    // The ends arrive clipped, and a value such as mHeight - 0.0001 truncates to the last row. A
    // line stays inside the box of its two ends, so marking that box is enough.
    const int32_t ax = TruncClamp(x0, mWidth - 1), ay = TruncClamp(y0, mHeight - 1);
    const int32_t bx = TruncClamp(x1, mWidth - 1), by = TruncClamp(y1, mHeight - 1);
    MarkDirty(ax, ay, bx, by);
    mOverlayEmpty = false;
    struct cPlot {
        cHud* hud;
        uint32_t colour;
    } plot{this, colour};
    // The walker takes a plain callback with a user pointer, so the lambda captures nothing and
    // gets the object and the colour through cPlot.
    WalkLine(
        ax, ay, bx, by,
        [](int32_t x, int32_t y, void* user) {
            auto* p = static_cast<cPlot*>(user);
            p->hud->PlotOverlay(x, y, p->colour);
        },
        &plot);
}

// Clips a segment in view pixels by cutting one end at one side per pass. In a 100 x 100 view,
// (-50, 50) to (150, 50) becomes (0, 50) to (150, 50), then (0, 50) to (99.9999, 50), and the
// third pass finds both ends inside and draws columns 0 to 99. Non-finite ends are refused first,
// because NaN fails each side test and would pass as inside.
void cHud::DrawScreenSegment(double x0, double y0, double x1, double y1, uint32_t colour) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || mWidth <= 0 ||
        mHeight <= 0)
        return;
    constexpr int32_t kTop = 1, kBottom = 2, kRight = 4, kLeft = 8;
    const auto code = [&](double x, double y) {
        return (y < 0 ? kTop : 0) | (y >= mHeight ? kBottom : 0) | (x >= mWidth ? kRight : 0) | (x < 0 ? kLeft : 0);
    };
    // Each pass cuts one end at one side; four sides per end bound the passes.
    for (int32_t pass = 0; pass < 9; ++pass) {
        const int32_t c0 = code(x0, y0);
        const int32_t c1 = code(x1, y1);
        if ((c0 | c1) == 0) {
            RasteriseSegment(x0, y0, x1, y1, colour);
            return;
        }
        // Both ends lie beyond the same side, so the segment cannot meet the view. This also keeps
        // the divisions below from dividing by zero: the end being cut is past a side that the
        // other end is not past, so their coordinates differ.
        if ((c0 & c1) != 0)
            return;
        const bool first = c0 != 0;
        const int32_t c = first ? c0 : c1;
        double x = 0, y = 0;
        if (c & kTop) {
            y = 0;
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        } else if (c & kBottom) {
            // Just inside the edge, since a value equal to mHeight still counts as outside and the
            // end would be cut again without progress. The right side does the same with mWidth.
            y = mHeight - 0.0001;
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        } else if (c & kRight) {
            x = mWidth - 0.0001;
            y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        } else {
            x = 0;
            y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
        if (first) {
            x0 = x;
            y0 = y;
        } else {
            x1 = x;
            y1 = y;
        }
    }
}

void cHud::Segment(const cPoint2D& a, const cPoint2D& b, bool screenSpace, uint32_t colour) {
    if (screenSpace)
        DrawScreenSegment(a.x, a.y, b.x, b.y, colour);
    else
        DrawLine(a, b, cHudStyle(colour));
}

// ---- cHudContext -------------------------------------------------------------------------------------------------

void cHud::Clear() {
    // An overlay marked empty must really be all zero, because Flush then leaves it out. Returning
    // here without a mark lets a caller clear at each redraw at no cost when nothing was drawn.
    if (mOverlayEmpty)
        return;
    const uint32_t zero = 0;
    if (mOverlay.HasPixels())
        mOverlay.Fill(&zero);
    mOverlayEmpty = true;
    MarkAllDirty();
}

void cHud::DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) {
    const cPoint2D a = CanvasToScreen(from);
    const cPoint2D b = CanvasToScreen(to);
    DrawScreenSegment(a.x, a.y, b.x, b.y, style.mColor);
}

namespace {

struct cCurveWalk {
    cHud* hud;
    const cHudStyle* style;
    // Halves the curve until its control point is close to the chord; cross is that distance times
    // the chord's length, so the limit is about half a canvas unit. For (0, 0), (50, 50), (100, 0)
    // cross is 5000 and 10000 exceeds 100, so it splits at m = (50, 25) with new controls (25, 25)
    // and (75, 25). Both halves share m, which leaves no gap.
    void Split(const cPoint2D& p0, const cPoint2D& control, const cPoint2D& p1, int32_t depth) {
        const cPoint2D d = p1 - p0;
        const cPoint2D e = control - p0;
        const double cross = std::fabs(e.x * d.y - e.y * d.x);
        if (depth >= kCurveDepth || !(2 * cross > std::max(std::fabs(d.x), std::fabs(d.y)))) {
            hud->DrawLine(p0, p1, *style);
            return;
        }
        const cPoint2D a = (p0 + control) * 0.5;
        const cPoint2D b = (control + p1) * 0.5;
        const cPoint2D m = (p0 + control * 2 + p1) * 0.25;
        Split(p0, a, m, depth + 1);
        Split(m, b, p1, depth + 1);
    }
};

} // namespace

void cHud::DrawQuadraticCurve(const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                              const cHudStyle& style) {
    if (!Finite(start) || !Finite(control) || !Finite(end))
        return;
    cCurveWalk walk{this, &style};
    walk.Split(start, control, end, 0);
}

// A single point draws nothing when open and one pixel when closed. Neighbouring lines share their
// end pixel, and two closed points run the same line back, so a translucent colour is composed
// twice there.
void cHud::DrawPolyline(const cPoint2D* points, int32_t count, uint8_t closed, const cHudStyle& style) {
    if (points == nullptr || count <= 0)
        return;
    for (int32_t i = 0; i + 1 < count; ++i)
        DrawLine(points[i], points[i + 1], style);
    if (closed != 0)
        DrawLine(points[count - 1], points[0], style);
}

void cHud::DrawHandle(const cPoint2D& position, const cPoint2D& screenOffset, int32_t type, uint32_t colour,
                      int32_t size) {
    // The offset goes through the direction matrix and is added after the position is mapped. The
    // sizes below are view pixels, so a handle keeps its size at any zoom.
    const cPoint2D p = CanvasToScreen(position) + CanvasToScreenVector(screenOffset);
    if (!Finite(p))
        return;
    const double x = p.x, y = p.y;
    // Only the low byte counts, so 256 is the same as 0. DrawPointHandle passes its highlight flag
    // here, which makes a highlighted handle simply the next larger size.
    size &= 0xff;
    if (type == kHandleCircle) {
        const int32_t r = size != 0 ? 6 : 3;
        // Keeps the conversion to integers defined and leaves room for adding the radius; NaN
        // fails the test as well.
        if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9))
            return;
        const int32_t cx = int32_t(x), cy = int32_t(y);
        // Midpoint circle: the eight symmetric points of each step.
        int32_t dx = r, dy = 0, err = 1 - r;
        // Walks one eighth of the circle and mirrors it. For radius 3 the steps are (3, 0), (3, 1)
        // and (2, 2), and the walk ends when dy passes dx.
        while (dx >= dy) {
            const int32_t pts[8][2] = {{dx, dy},   {dy, dx},   {-dy, dx}, {-dx, dy},
                                       {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}};
            for (const auto& q : pts)
                PlotOverlay(cx + q[0], cy + q[1], colour);
            ++dy;
            if (err < 0) {
                err += 2 * dy + 1;
            } else {
                --dx;
                err += 2 * (dy - dx) + 1;
            }
        }
        // PlotOverlay leaves no mark, so the circle's box is marked here. Parts outside the view
        // are trimmed when the mark is read.
        MarkDirty(cx - r, cy - r, cx + r, cy + r);
        mOverlayEmpty = false;
        return;
    }
    if (type == kHandleCrossHair) {
        // The cross hair spans the whole view, so it ignores the size and is drawn without a
        // shadow.
        DrawScreenSegment(x, 0, x, mHeight - 1, colour);
        DrawScreenSegment(0, y, mWidth - 1, y, colour);
        return;
    }
    std::vector<double> s; // x0, y0, x1, y1 per segment
    const auto add = [&](double ax, double ay, double bx, double by) { s.insert(s.end(), {ax, ay, bx, by}); };
    switch (type) {
    case kHandleDiagonalCross: {
        // Half the side in pixels: size 0 gives 2 and size 1 gives 6. The other shapes grow more
        // slowly, the plus from 2 to 4 and the square from 4 to 6.
        const double h = 4 * size + 2;
        add(x - h, y - h, x + h, y + h);
        add(x + h, y - h, x - h, y + h);
        break;
    }
    case kHandlePlus: {
        const double h = 2 * size + 2;
        add(x - h, y, x + h, y);
        add(x, y - h, x, y + h);
        break;
    }
    case kHandleChevronUp:
    case kHandleChevronDown: {
        const double h = 2 * size + 6;
        const double tip = type == kHandleChevronUp ? y - h : y + h;
        add(x - h, y, x, tip);
        add(x, tip, x + h, y);
        break;
    }
    case kHandleChevronLeft:
    case kHandleChevronRight: {
        const double h = 2 * size + 6;
        const double tip = type == kHandleChevronLeft ? x - h : x + h;
        add(x, y - h, tip, y);
        add(tip, y, x, y + h);
        break;
    }
    default: {
        const double h = 2 * size + 4;
        add(x - h, y - h, x + h, y - h);
        add(x + h, y - h, x + h, y + h);
        add(x + h, y + h, x - h, y + h);
        add(x - h, y + h, x - h, y - h);
        break;
    }
    }
    const uint32_t shadow = ShadowOf(colour);
    // All shadows, one pixel right and down, go in before the first coloured segment. Drawn pair
    // by pair, the shadow of a later segment could cover the colour of an earlier one.
    for (size_t i = 0; i < s.size(); i += 4)
        DrawScreenSegment(s[i] + 1, s[i + 1] + 1, s[i + 2] + 1, s[i + 3] + 1, shadow);
    for (size_t i = 0; i < s.size(); i += 4)
        DrawScreenSegment(s[i], s[i + 1], s[i + 2], s[i + 3], colour);
}

void cHud::DrawPointHandle(const cPoint2D& point, int32_t kind, const cHudStyle& style, uint8_t highlighted) {
    DrawHandle(point, cPoint2D(0, 0), kind, style.mColor, highlighted);
}

void cHud::DrawHandleAt(const cPoint2D& point, int32_t kind, const cHudStyle& style, int32_t size) {
    DrawHandle(point, cPoint2D(0, 0), kind, style.mColor, size);
}

void cHud::DrawHandle(const cPoint2D& point, const cPoint2D& screenOffset, int32_t kind, const cHudStyle& style,
                      int32_t size) {
    DrawHandle(point, screenOffset, kind, style.mColor, size);
}

// The anchor is mapped as a point and the offsets as directions, so the line moves along with its
// anchor while its length and slope follow the direction matrix.
void cHud::DrawOffsetLine(const cPoint2D& anchor, const cPoint2D& offsetA, const cPoint2D& offsetB,
                          const cHudStyle& style) {
    const cPoint2D p = CanvasToScreen(anchor);
    const cPoint2D a = p + CanvasToScreenVector(offsetA);
    const cPoint2D b = p + CanvasToScreenVector(offsetB);
    DrawScreenSegment(a.x, a.y, b.x, b.y, style.mColor);
}

void cHud::DrawText(const cPoint2D& point, const char* text, uint32_t placement, const cHudStyle& style) {
    if (text == nullptr || !mOverlay.HasPixels())
        return;
    const cWString wide = MultiByteToWString(text, 1);
    const int32_t w = GetTextWidth(wide);
    const cPoint2D p = CanvasToScreen(point);
    // Keeps the conversions to integers below defined, and refuses a point that is not finite.
    if (!(std::fabs(p.x) < 1e8 && std::fabs(p.y) < 1e8))
        return;
    // For a point at y = 100 the text is drawn at 90, at 88 when placed above and at 104 when
    // placed below. If both flags are set, above wins; likewise left wins over right.
    double y = p.y - 10;
    if (placement & kPlaceAbove)
        y -= 2;
    else if (placement & kPlaceBelow)
        y += 14;
    double x;
    if (placement & kPlaceLeft)
        x = p.x - (w + 3);
    else if (placement & kPlaceRight)
        x = p.x + 3;
    else
        x = p.x - w / 2;
    const cRGBAPixel colour = ArgbPixel(style.mColor);
    const int32_t tx = int32_t(x), ty = int32_t(y);
    cRGBABlock::DrawText(&mOverlay, tx, ty, wide, &colour);
    // The marked height is a fixed band from ty - 10 to ty + 8, not measured from the glyphs.
    // Drawing taller text here needs a wider band, or its outer rows would not be shown.
    MarkDirty(tx, ty - 10, tx + w, ty + 8);
    mOverlayEmpty = false;
}

// Steps along an ellipse and draws the segments through Segment, in view pixels when screenSized
// and in canvas units otherwise. The two forms turn opposite ways for the same sa; DrawArc passes
// the sine of the negated rotation with arcForm, so arcs and ellipses of equal rotation lie on the
// same curve.
void cHud::DrawConic(const cPoint2D& centre, double rx, double ry, double sa, double ca, double from, double to,
                     double end, bool screenSized, uint32_t colour, bool arcForm) {
    // About one unit of arc per radian-sized share: the larger radius sets the number of steps,
    // with at least 20 per turn. The numerator is slightly above 2 pi, so for a radius of 20 the
    // quotient for a full turn is just under 20, last becomes 19, and the closing point makes
    // exactly 20 segments without a sliver.
    const double step = kTwoPiSingle / std::max({rx, ry, 20.0});
    const auto at = [&](double t) {
        const double ct = std::cos(t), st = std::sin(t);
        if (arcForm)
            return cPoint2D(centre.x + rx * ct * ca - ry * st * sa, centre.y + rx * ct * sa + ry * st * ca);
        return cPoint2D(centre.x + rx * ct * ca + ry * st * sa, centre.y + ry * st * ca - rx * ct * sa);
    };
    // The points are at(from + i * step) while below `to`, the last one i = last, then at(end). A curve far larger
    // than the view would take a segment per pixel of its radius: only the runs of points that can reach the view
    // are stepped. Around point i, the points of i - n to i + n lie within n steps of the curve's speed (at most
    // rx + ry, times the scale to the screen), and so do the segments between them.
    const double steps = (to - from) / step;
    if (!(steps >= 0) || steps > 0x1p52)
        return; // a curve whose points double precision cannot tell apart shows nothing
    int64_t last = int64_t(steps);
    // The division may round either way, so the two loops settle last on the greatest index whose
    // parameter is still below the end; it is 0 when the range is empty.
    while (last > 0 && !(from + double(last) * step < to))
        --last;
    while (from + double(last + 1) * step < to)
        ++last;
    const cMatrix3& m = mCanvasToScreen;
    // The root of the squared coefficients is at least the matrix's greatest stretch in any
    // direction. Too large a value merely steps more runs, while too small a one would drop
    // visible parts.
    const double scale =
        screenSized ? 1.0 : std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[3] * m.m[3] + m.m[4] * m.m[4]);
    const double speed = (rx + ry) * scale * step;
    if (!std::isfinite(speed))
        return;
    const auto parameter = [&](int64_t i) { return i <= last ? from + double(i) * step : end; };
    const auto onScreen = [&](const cPoint2D& p) { return screenSized ? p : CanvasToScreen(p); };
    constexpr double kMargin = 2; // the line's own width
    const auto reachesView = [&](int64_t i, int64_t n) {
        const cPoint2D p = onScreen(at(parameter(i)));
        if (!Finite(p))
            return false;
        const double dx = std::max({0.0, -p.x, p.x - mWidth}), dy = std::max({0.0, -p.y, p.y - mHeight});
        // For a circle of radius above 20 drawn in view pixels, speed is about 12.6 pixels. A run
        // of 64 segments has n = 32, so it is skipped when its middle point lies more than about
        // 404 pixels from the view.
        return std::hypot(dx, dy) <= double(n) * speed + kMargin;
    };
    // Segments lo to hi - 1 (from point lo to point hi): drawn when few, halved while they may reach the view.
    const auto run = [&](auto& self, int64_t lo, int64_t hi) -> void {
        // Short runs are drawn untested, as DrawScreenSegment drops what lies outside.
        // Neighbouring runs share their boundary point, so the curve stays joined.
        if (hi - lo <= 32) {
            cPoint2D previous = at(parameter(lo));
            for (int64_t i = lo + 1; i <= hi; ++i) {
                const cPoint2D next = at(parameter(i));
                Segment(previous, next, screenSized, colour);
                previous = next;
            }
            return;
        }
        const int64_t mid = lo + (hi - lo) / 2;
        if (!reachesView(mid, std::max(mid - lo, hi - mid)))
            return;
        self(self, lo, mid);
        self(self, mid, hi);
    };
    run(run, 0, last + 1);
}

void cHud::DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double rotation, const cHudStyle& style,
                       uint8_t screenUnits) {
    const double rx = std::fabs(radiusX), ry = std::fabs(radiusY);
    if ((rx == 0 && ry == 0) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rotation) || !Finite(centre))
        return;
    // With screen units the centre is mapped here once and the radii stay in view pixels;
    // otherwise the centre stays in canvas units and each point is mapped later. The closing
    // parameter passed is 0, not 2 pi, so the last point equals the first exactly.
    const cPoint2D c = screenUnits != 0 ? CanvasToScreen(centre) : centre;
    DrawConic(c, rx, ry, std::sin(rotation), std::cos(rotation), 0, kTwoPi, 0, screenUnits != 0, style.mColor, false);
}

void cHud::DrawArc(const cPoint2D& centre, double radiusX, double radiusY, double rotation, double fromAngle,
                   double toAngle, const cHudStyle& style, uint8_t screenUnits) {
    const double rx = std::fabs(radiusX), ry = std::fabs(radiusY);
    if ((rx == 0 && ry == 0) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rotation) ||
        !std::isfinite(fromAngle) || !std::isfinite(toAngle) || !Finite(centre))
        return;
    // A polar angle of the ellipse as its parameter, in [0, 2 pi).
    const auto parameter = [&](double theta) {
        const double a = rx * std::sin(theta), b = ry * std::cos(theta);
        if (a == 0 && b == 0)
            return 0.0;
        double u = std::atan2(a, b);
        if (u < 0)
            u += kTwoPi;
        return u;
    };
    // The parameters are negated, so the curve is stepped from the end angle up to the start
    // angle. On a circle, 0 to 90 degrees runs from -90 to 0; 90 to 0 degrees has its end above
    // its start, so a turn is added and it runs from 0 to 270.
    double tS = -parameter(fromAngle);
    const double tE = -parameter(toAngle);
    if (tE > tS)
        tS += kTwoPi;
    const cPoint2D c = screenUnits != 0 ? CanvasToScreen(centre) : centre;
    DrawConic(c, rx, ry, std::sin(-rotation), std::cos(-rotation), tE, tS, tS, screenUnits != 0, style.mColor, true);
}

void cHud::DrawGrid(const cPoint2D& offset, double cellWidth, double cellHeight, const cHudStyle& style) {
    // The negated comparisons refuse NaN along with cells too small to draw, negative ones being
    // judged by their absolute size.
    if (!(std::fabs(cellWidth) >= 0.1) || !(std::fabs(cellHeight) >= 0.1) || !Finite(offset))
        return;
    const cPoint2D c = ScreenToCanvas(cPoint2D(mWidth * 0.5, mHeight * 0.5));
    // Picks the grid line next to the view's centre, toward zero: a centre at 437 with cells of
    // 100 and no offset gives 400. Starting there keeps the lines near the view however far it is
    // panned.
    const double gx = std::trunc(c.x / cellWidth) * cellWidth + offset.x;
    const double gy = std::trunc(c.y / cellHeight) * cellHeight + offset.y;
    const cPoint2D a = CanvasToScreen(cPoint2D(0, 0));
    const cPoint2D b = CanvasToScreen(cPoint2D(cellWidth, cellHeight));
    const auto lines = [](double extent, double spacing) {
        const double n = std::trunc(extent / std::fabs(spacing)) + 1;
        return int32_t(std::clamp(std::isfinite(n) ? n : extent, 0.0, extent));
    };
    const int32_t nx = std::min(mWidth, lines(mWidth, b.x - a.x));
    const int32_t ny = std::min(mHeight, lines(mHeight, b.y - a.y));
    constexpr double kReach = 100000;
    const cHudStyle colour(style.mColor);
    DrawLine(cPoint2D(gx, gy - kReach), cPoint2D(gx, gy + kReach), colour);
    DrawLine(cPoint2D(gx - kReach, gy), cPoint2D(gx + kReach, gy), colour);
    for (int32_t i = 1; i < nx; ++i) {
        DrawLine(cPoint2D(gx + i * cellWidth, gy - kReach), cPoint2D(gx + i * cellWidth, gy + kReach), colour);
        DrawLine(cPoint2D(gx - i * cellWidth, gy - kReach), cPoint2D(gx - i * cellWidth, gy + kReach), colour);
    }
    for (int32_t i = 1; i < ny; ++i) {
        DrawLine(cPoint2D(gx - kReach, gy + i * cellHeight), cPoint2D(gx + kReach, gy + i * cellHeight), colour);
        DrawLine(cPoint2D(gx - kReach, gy - i * cellHeight), cPoint2D(gx + kReach, gy - i * cellHeight), colour);
    }
}

void cHud::DrawAnimatorDisk(const cHudStyle& style) {
    const cPoint2D c = ScreenToCanvas(mCentre);
    const double r = 0.8 * std::min(mWidth / 2, mHeight / 2);
    const cPoint2D origin = ScreenToCanvas(cPoint2D(0, 0));
    // The length of r view pixels in canvas units, across and down; subtracting the mapped origin
    // removes the translation. The rectangles are drawn in canvas units and the circles in view
    // pixels, so this conversion keeps the parts in proportion. In a 400 x 300 view r is 120, and
    // at an unrotated scale of 2 ex is 60.
    const double ex = (ScreenToCanvas(cPoint2D(r, 0)) - origin).Length();
    const double ey = (ScreenToCanvas(cPoint2D(0, r)) - origin).Length();
    const auto rectangle = [&](double cx, double cy, double hx, double hy) {
        const cPoint2D p[4] = {{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}};
        for (int32_t i = 0; i < 4; ++i)
            DrawLine(p[i], p[(i + 1) % 4], style);
    };
    DrawEllipse(c, r, r, 0, style, 1);
    rectangle(c.x, c.y, 0.65 * ex, 0.46 * ey);
    rectangle(c.x, c.y + 0.7 * ey, 1.05 * ex, 0.125 * ey);
    DrawEllipse(cPoint2D(c.x, c.y - 0.76 * ey), 0.1 * r, 0.1 * r, 0, style, 1);
    DrawEllipse(cPoint2D(c.x, c.y + 0.7 * ey), 0.02 * r, 0.02 * r, 0, style, 1);
    rectangle(c.x - 0.6 * ex, c.y + 0.7 * ey, 0.04 * ex, 0.02 * ey);
    rectangle(c.x + 0.6 * ex, c.y + 0.7 * ey, 0.04 * ex, 0.02 * ey);
}

void cHud::DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3,
                           const cPoint2D& p4, double opacity) {
    if (!image.HasPixels() || !mOverlay.HasPixels() || !std::isfinite(opacity))
        return;
    const cPoint2D c[4] = {CanvasToScreen(p1), CanvasToScreen(p2), CanvasToScreen(p3), CanvasToScreen(p4)};
    double box[4];
    if (!CornerBox(c, box))
        return;
    // The mapper's weight runs from 0 to 256, so an opacity of 0.5 becomes 128. Values outside 0
    // to 1 are clamped, and a non-finite opacity was refused above.
    const int32_t weight = int32_t(std::clamp(opacity, 0.0, 1.0) * 256);
    nImage8::cPerspectiveWrappingPixel(&image, &mOverlay, c[0], c[1], c[2], c[3], 1, 0, kBlendColor, weight, false);
    MarkDirty(TruncClamp(box[0], mWidth), TruncClamp(box[1], mHeight), TruncClamp(box[2], mWidth),
              TruncClamp(box[3], mHeight));
    mOverlayEmpty = false;
}

void cHud::DrawFilledPolygon(const cPoint2D* points, int32_t count, const cHudStyle& style, uint8_t outside) {
    if (points == nullptr || count < 3 || !mOverlay.HasPixels())
        return;
    std::vector<cPoint2D> p(static_cast<size_t>(count));
    double minY = 0, maxY = 0;
    for (int32_t i = 0; i < count; ++i) {
        p[size_t(i)] = CanvasToScreen(points[i]);
        if (!Finite(p[size_t(i)]))
            return;
        minY = i == 0 ? p[0].y : std::min(minY, p[size_t(i)].y);
        maxY = i == 0 ? p[0].y : std::max(maxY, p[size_t(i)].y);
    }
    const cRGBAPixel colour = ArgbPixel(style.mColor);
    // Every row is visited when the outside is filled; else only the rows the polygon spans.
    const int32_t firstRow = outside ? 0 : std::clamp(int32_t(std::floor(std::max(minY, -1.0))), 0, mHeight);
    // For a polygon wholly above the view this is -1 while firstRow is 0, and for one wholly below
    // it firstRow is mHeight, so in both cases the row loop does not run.
    const int32_t lastRow =
        outside ? mHeight - 1 : std::clamp(int32_t(std::floor(std::min(maxY, 1e9))), -1, mHeight - 1);
    // One entry more than the view is wide, because a span that ends exactly at mWidth still
    // writes, with a share of zero, at that index.
    std::vector<float> coverage(size_t(mWidth) + 1);
    std::vector<double> crossings;
    int32_t boxX0 = mWidth, boxY0 = mHeight, boxX1 = -1, boxY1 = -1;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        std::fill(coverage.begin(), coverage.end(), 0.0f);
        for (int32_t sub = 0; sub < kPolygonSubRows; ++sub) {
            const double y = row + (sub + 0.5) / kPolygonSubRows;
            crossings.clear();
            for (int32_t i = 0; i < count; ++i) {
                const cPoint2D& a = p[size_t(i)];
                const cPoint2D& b = p[size_t((i + 1) % count)];
                // Counting a vertex on the sub-row with one side only makes a line through a
                // corner cross once, not twice, and keeps the crossings paired. A horizontal edge
                // fails the test, so the division cannot be by zero.
                if ((a.y <= y) != (b.y <= y))
                    crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
            std::sort(crossings.begin(), crossings.end());
            // Even-odd spans, each adding its exact horizontal share to the pixels it covers.
            for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const double xa = std::clamp(crossings[k], 0.0, double(mWidth));
                const double xb = std::clamp(crossings[k + 1], 0.0, double(mWidth));
                if (xb <= xa)
                    continue;
                // A span from 2.25 to 5.5 adds 0.1875 to column 2, 0.25 to columns 3 and 4, and
                // 0.125 to column 5. Four sub-rows of full cover add up to 1.
                const int32_t ia = int32_t(xa), ib = int32_t(xb);
                const float share = 1.0f / kPolygonSubRows;
                if (ia == ib) {
                    coverage[size_t(ia)] += float(xb - xa) * share;
                    continue;
                }
                coverage[size_t(ia)] += float(ia + 1 - xa) * share;
                for (int32_t x = ia + 1; x < ib; ++x)
                    coverage[size_t(x)] += share;
                coverage[size_t(ib)] += float(xb - ib) * share;
            }
        }
        for (int32_t x = 0; x < mWidth; ++x) {
            float weight = std::min(coverage[size_t(x)], 1.0f);
            if (outside)
                weight = 1.0f - weight;
            if (weight <= 0.0f)
                continue;
            // Half cover becomes 128, and full cover 256, which leaves the colour exactly as it
            // is. All four channels are scaled alike, so the alpha stays in step with the colour
            // for ComposeOver.
            const int32_t w = int32_t(weight * 256.0f + 0.5f);
            if (w <= 0)
                continue;
            const cRGBAPixel scaled{uint8_t(colour.b * w >> 8), uint8_t(colour.g * w >> 8), uint8_t(colour.r * w >> 8),
                                    uint8_t(colour.a * w >> 8)};
            cRGBAPixel& pixel = mOverlay.At(x, row);
            pixel = IsZero(pixel) ? scaled : ComposeOver(scaled, pixel);
            boxX0 = std::min(boxX0, x);
            boxX1 = std::max(boxX1, x);
            boxY0 = std::min(boxY0, row);
            boxY1 = std::max(boxY1, row);
        }
    }
    // The box grows with written pixels alone, so a polygon that covers nothing in the view
    // neither marks the view nor ends the overlay's empty state.
    if (boxX1 >= boxX0 && boxY1 >= boxY0) {
        MarkDirty(boxX0, boxY0, boxX1, boxY1);
        mOverlayEmpty = false;
    }
}

cPoint2D cHud::CanvasToScreen(const cPoint2D& point) {
    return TransformHudPoint(mCanvasToScreen, point);
}

cPoint2D cHud::ScreenToCanvas(const cPoint2D& point) {
    return TransformHudPoint(mScreenToCanvas, point);
}

cPoint2D cHud::CanvasToScreenVector(const cPoint2D& direction) {
    return TransformHudPoint(mDirectionToScreen, direction);
}

cPoint2D cHud::ScreenToCanvasVector(const cPoint2D& direction) {
    return TransformHudPoint(mDirectionToCanvas, direction);
}

// Mapping both points and subtracting cancels the translation, so the result is right even if the
// direction matrices differ from the point matrices.
cPoint2D cHud::ScreenDelta(const cPoint2D& from, const cPoint2D& to) {
    return CanvasToScreen(to) - CanvasToScreen(from);
}
