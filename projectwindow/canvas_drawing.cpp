/*
 * Paints a clip's display image onto a canvas through the current view, and draws lines, ellipses,
 * boxes and labels over it. RedrawClipRegion turns a clip rectangle into a canvas rectangle,
 * refreshing a reduced copy of the image at zooms up to 0.5, and RenderCanvasRect resamples that
 * rectangle. Changed canvas areas gather in one pending rectangle, which IdleRefresh hands to the
 * host. The host can hold drawing back, so a full redraw refused by it stays flagged until a later
 * idle call. The feedback shapes end in PlotCanvasPixel, whose mode is either a colour or a set of
 * flags.
 */
#include "projectwindow/canvas_drawing.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "document/multi_project.h"
#include "document/view/project_view.h"
#include "foundation/geometry.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "image/display_area.h"
#include "image/draw_on_image.h"
#include "image/mip_map_builder.h"
#include "image/rgba_block.h"

namespace {

// Zooms below this value on either axis are drawn smoothed; one value shared by all drawings.
double gSubPixelZoomRatio = 1.5;
// Shift of the dash pattern in canvas pixels, shared by all drawings so that their dashes move
// together.
int32_t gDashPhase = 0;
double gLastDashTime = 0;
// Replaces nOS::GetTime as the time source of AdvanceDashPhase when set; null means the system
// clock.
double (*gDashClock)() = nullptr;

// Stands in for drawings without a host of their own, so Host() can return a reference and callers
// need no null test.
cCanvasHost gDefaultHost;

struct cPointD {
    double x;
    double y;
};

// Row-major affine transform: elements 2 and 5 are the offsets. For x, the row (2, 0, 10) takes 3
// to 16.
cPointD TransformPoint(const cMatrix3& m, double x, double y) {
    return {m.m[0] * x + m.m[1] * y + m.m[2], m.m[3] * x + m.m[4] * y + m.m[5]};
}

// A canvas coordinate as an integer, rounded down; far-off points are pinned well outside any canvas so that the
// conversion stays defined and the clipping still sees them outside.
int32_t FloorToCanvas(double v) {
    // Written as a negation so that NaN, which fails any comparison, is pinned too instead of
    // reaching the integer conversion.
    if (!(v > -1e8))
        return -100000000;
    if (v > 1e8)
        return 100000000;
    return int32_t(std::floor(v));
}

constexpr cRGBAPixel kWhitePixel{255, 255, 255, 255};
constexpr cRGBAPixel kBlackPixel{0, 0, 0, 255};

// Fills a whole canvas with the background. A canvas larger than this is written with streaming stores, which do
// not read each line before writing it and do not push the rest of the caches out for pixels that the clip's redraw
// mostly writes over at once.
constexpr int64_t kStreamingFillBytes = int64_t(2) << 20;

void FillCanvas(cRGBABlock* canvas, uint32_t argb) {
    const int64_t count = int64_t(canvas->Width()) * canvas->Height();
    // The limit is in bytes at four per pixel: 1024 x 512 pixels make exactly 2 MiB and already
    // take the streaming path, while a smaller canvas uses the plain fill.
    if (count * 4 < kStreamingFillBytes) {
        canvas->Fill(&argb);
        return;
    }
    // The rows follow each other without a gap: one run over all of them.
    cRGBAPixel* pixels = canvas->Pixels();
    int64_t i = 0;
    // _mm_stream_si128 needs a 16-byte aligned address, so the leading pixels are written singly
    // until one is reached.
    for (; i < count && (reinterpret_cast<uintptr_t>(pixels + i) & 15) != 0; ++i)
        std::memcpy(pixels + i, &argb, 4);
    const __m128i words = _mm_set1_epi32(int32_t(argb));
    for (; i + 4 <= count; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(pixels + i), words);
    // Streaming stores are weakly ordered; the fence completes them before any store that follows,
    // so another thread told of the canvas later cannot see old pixels.
    _mm_sfence();
    for (; i < count; ++i)
        std::memcpy(pixels + i, &argb, 4);
}

// The background around the canvas rectangle [x0, x1] x [y0, y1] (inclusive), which the clip's drawing paints over.
void FillCanvasAround(cRGBABlock* canvas, uint32_t argb, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t width = canvas->Width();
    auto rows = [&](int32_t from, int32_t to) {
        for (int32_t y = from; y <= to; ++y)
            FillPixels32(canvas->Row(y), width, &argb);
    };
    // With y0 at 0 the range is 0 to -1 and the loop does not run; the same holds below when y1 is
    // the last row.
    rows(0, y0 - 1);
    for (int32_t y = y0; y <= y1; ++y) {
        FillPixels32(canvas->Row(y), x0, &argb);
        // The right-hand strip starts just after x1: with width 100 and x1 = 89 it is 10 pixels
        // from column 90.
        FillPixels32(canvas->Row(y) + x1 + 1, width - 1 - x1, &argb);
    }
    rows(y1 + 1, canvas->Height() - 1);
}

// The canvas pixels that a whole redraw of the clip certainly paints (false: none known): through a view without
// turn or shear, those whose centres map at least `margin` clip pixels inside the clip's edges, less one more canvas
// pixel on each side for the rounding of the drawing's single-precision coordinates.
bool CoveredCanvasRect(const cMatrix3& canvasToClip, int32_t clipWidth, int32_t clipHeight, double margin,
                       int32_t canvasWidth, int32_t canvasHeight, int32_t rect[4]) {
    const double* m = canvasToClip.m;
    // The off-diagonal terms must be exactly zero, as any turn or shear makes the covered area
    // something other than an upright rectangle. The negated tests also refuse NaN and scales too
    // small to divide by.
    if (m[1] != 0 || m[3] != 0 || !(std::fabs(m[0]) > 1e-9) || !(std::fabs(m[4]) > 1e-9))
        return false;
    for (int32_t i = 0; i < 6; ++i) {
        if (!std::isfinite(m[i]) || std::fabs(m[i]) > 1e7)
            return false;
    }
    // Canvas positions v with low <= scale v + offset <= high, as whole pixels inside the canvas.
    auto range = [](double scale, double offset, double low, double high, int32_t size, int32_t& from, int32_t& to) {
        // Solves the mapping for the canvas position. With scale 0.5, offset 0, a margin of 4 and
        // a clip 100 wide, low is 4 and high 95, giving 8 and 190, and after the extra pixel on
        // each side the columns 9 to 189.
        double a = (low - offset) / scale;
        double b = (high - offset) / scale;
        // A negative scale, as in a mirrored view, exchanges the two ends.
        if (a > b)
            std::swap(a, b);
        // Clamped as doubles first, so the integer conversion cannot overflow. A range wholly off
        // the canvas ends with from greater than to and is reported as not covered.
        a = std::clamp(std::ceil(a) + 1, -1.0, double(size));
        b = std::clamp(std::floor(b) - 1, -1.0, double(size));
        from = std::max(int32_t(a), 0);
        to = std::min(int32_t(b), size - 1);
        return from <= to;
    };
    return range(m[0], m[2], margin, clipWidth - 1 - margin, canvasWidth, rect[0], rect[2]) &&
           range(m[4], m[5], margin, clipHeight - 1 - margin, canvasHeight, rect[1], rect[3]);
}

} // namespace

// Copies the view's values into a plain structure, so that drawing works from one consistent set
// rather than asking the view again for each matrix.
cCanvasView CanvasViewOf(const cProjectView& view) {
    cCanvasView out;
    out.zoom = view.GetZoom();
    out.zoomY = view.GetZoomY();
    out.rotation = view.GetRotation();
    out.clipToCanvas = view.ClipToCanvasMatrix();
    out.canvasToClip = view.CanvasToClip(1);
    return out;
}

double GetSubPixelZoomRatio() {
    return gSubPixelZoomRatio;
}

// Changes the ratio without redrawing anything; SetSubPixelZoomRatio also updates the current
// project, if there is one.
void StoreSubPixelZoomRatio(double ratio) {
    gSubPixelZoomRatio = ratio;
}

void SetSubPixelZoomRatio(double ratio) {
    gSubPixelZoomRatio = ratio;
    if (cMultiProject* clip = GetCurrentProject())
        clip->UpdateAll();
}

bool IsCanvasSmoothed(double zoom, double zoomY, double rotation, double ratio) {
    // 1:1 at a right angle maps pixel centres onto pixel centres: nothing to smooth.
    if (zoom == 1 && zoomY == 1 && std::fabs(std::fmod(rotation, 90.0)) < 0.001)
        return false;
    // One axis below the ratio is enough. With a ratio of 1.5, zoom 1 turned by 45 degrees is
    // smoothed, while zoom 2 on both axes shows plain pixels.
    return zoom < ratio || zoomY < ratio;
}

int32_t GetDashPhase() {
    return gDashPhase;
}

void SetDashPhaseClock(double (*clock)()) {
    gDashClock = clock;
}

double AdvanceDashPhase() {
    const double now = gDashClock != nullptr ? gDashClock() : nOS::GetTime();
    // Calls within the same clock reading leave the phase alone, so several drawings advanced at
    // one moment do not speed up the dashes. A clock that steps back moves nothing, but becomes
    // the new reference.
    if (now > gLastDashTime)
        ++gDashPhase;
    gLastDashTime = now;
    return now;
}

cCanvasDrawing::cCanvasDrawing() = default;

// The reduced copy is the only image deleted here; the canvas and the display image are merely
// pointed to and must outlive their use by this object.
cCanvasDrawing::~cCanvasDrawing() {
    DropReducedCopy();
}

void cCanvasDrawing::SetHost(cCanvasHost* host) {
    mHost = host;
}

cCanvasHost& cCanvasDrawing::Host() const {
    return mHost ? *mHost : gDefaultHost;
}

void cCanvasDrawing::SetCanvas(cRGBABlock* canvas) {
    // An image without pixels is stored as null, so later code tests the pointer alone.
    mCanvas = canvas && canvas->HasPixels() ? canvas : nullptr;
    // The pending rectangle belongs to the previous canvas and is meaningless on the new one.
    mPendingCount = 0;
}

void cCanvasDrawing::SetClipImage(const cRGBABlock* display) {
    mDisplay = display && display->HasPixels() ? display : nullptr;
}

int32_t cCanvasDrawing::ClipWidth() const {
    return mDisplay ? mDisplay->Width() : 0;
}

int32_t cCanvasDrawing::ClipHeight() const {
    return mDisplay ? mDisplay->Height() : 0;
}

// Resets the factor together with the pointer, so a factor is never left describing a copy that is
// gone.
void cCanvasDrawing::DropReducedCopy() {
    delete mReducedCopy;
    mReducedCopy = nullptr;
    mReductionFactor = 0;
}

void cCanvasDrawing::AddPending(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return;
    // The host hears of each rectangle separately, before it is merged into the pending one.
    Host().CanvasRectDrawn(x, y, width, height);
    if (mPendingCount == 0) {
        mPendingLeft = x;
        mPendingTop = y;
        mPendingRight = x + width;
        mPendingBottom = y + height;
    } else {
        // Keeps one bounding box with exclusive right and bottom edges. Adding 5 x 5 at (20, 5) to
        // 10 x 10 at (0, 0) gives 25 x 10 at the origin, including the gap between them.
        mPendingLeft = std::min(mPendingLeft, x);
        mPendingTop = std::min(mPendingTop, y);
        mPendingRight = std::max(mPendingRight, x + width);
        mPendingBottom = std::max(mPendingBottom, y + height);
    }
    ++mPendingCount;
}

// Gives left, top, width and height, and leaves rect untouched when nothing is pending. Reading
// does not clear it; IdleRefresh does that after the flush.
bool cCanvasDrawing::GetPendingRect(int32_t rect[4]) const {
    if (mPendingCount == 0)
        return false;
    rect[0] = mPendingLeft;
    rect[1] = mPendingTop;
    rect[2] = mPendingRight - mPendingLeft;
    rect[3] = mPendingBottom - mPendingTop;
    return true;
}

// Repaints the canvas area showing a clip rectangle. True means the area was passed on to
// RenderCanvasRect, not that canvas pixels changed: it may lie wholly off the canvas.
bool cCanvasDrawing::RedrawClipRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    cCanvasHost& host = Host();
    if (host.IsDrawingFrozen() || host.IsUpdateLocked() || host.IsParked())
        return false;
    // Cleared only once the host allows drawing, so a full redraw refused above stays pending for
    // IdleRefresh.
    mFullRedrawPending = false;
    if (!mDisplay || !mCanvas)
        return false;
    // Only the part of the rectangle that lies on the clip is redrawn: a rectangle beside the clip draws nothing,
    // and neither the reduction nor the resampling below is asked for pixels the display image does not have.
    const int32_t clipWidth = ClipWidth();
    const int32_t clipHeight = ClipHeight();
    // Sums are taken in 64 bits, since x + width could overflow 32 bits for a far-off rectangle.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, clipWidth);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, clipHeight);
    if (right <= left || bottom <= top)
        return false;
    x = int32_t(left);
    y = int32_t(top);
    width = int32_t(right - left);
    height = int32_t(bottom - top);

    const double zoom = mView.zoom;
    if (!(zoom > 0))
        return false;
    // With kRedrawKeepReducedCopy the copy is left as it is, and RenderCanvasRect still samples it
    // at small zooms.
    if (zoom > 0.5 || (flags & kRedrawKeepReducedCopy)) {
        // One pixel around for the smoothing's neighbours.
        --x;
        --y;
        width += 2;
        height += 2;
    } else {
        // The reduction factor is capped where a copy would be one block anyway.
        const int32_t k = int32_t(std::min(1 / zoom, 1e8));
        const int32_t g = 1 + k;
        const int32_t x0 = std::max(0, x - g);
        const int32_t y0 = std::max(0, y - g);
        width = std::min(width + 2 * g, clipWidth - x0);
        height = std::min(height + 2 * g, clipHeight - y0);
        x = x0;
        y = y0;
        if (width >= 1 && height >= 1) {
            // Clip pixels to block indices. At k = 3, a single pixel at x = 10 has grown to 9
            // pixels from 6, so blocks 2 to 5 are rebuilt.
            int32_t rx0 = x0 / k, ry0 = y0 / k, rx1 = (x0 + width) / k, ry1 = (y0 + height) / k;
            // A copy made for another factor cannot be patched, so it is replaced and the region
            // widened to the whole clip, as a new copy holds nothing yet.
            if (!mReducedCopy || mReductionFactor != k) {
                DropReducedCopy();
                // Rounded up so that leftover clip pixels get a block: 100 pixels at k = 3 need
                // 34. The size is never below 2.
                const int32_t copyWidth = std::max(2, (clipWidth + k - 1) / k);
                const int32_t copyHeight = std::max(2, (clipHeight + k - 1) / k);
                mReducedCopy = new (std::nothrow) cRGBABlock(copyWidth, copyHeight);
                // Failing to get the object or its pixels is not an error: with no copy,
                // RenderCanvasRect samples the full display image instead.
                if (mReducedCopy && !mReducedCopy->HasPixels())
                    DropReducedCopy();
                if (mReducedCopy) {
                    mReducedCopy->Fill(&mBackground);
                    mReductionFactor = k;
                    ++mWholeReductions;
                    rx0 = ry0 = 0;
                    rx1 = clipWidth / k;
                    ry1 = clipHeight / k;
                }
            }
            // The region's bounds are both taken, so the partial block at the right and bottom edges is rebuilt
            // too (the builder repeats the clip's last column and row into it).
            if (mReducedCopy)
                nImage8::cMipMapBuilder(mDisplay, mReducedCopy, rx0, ry0, rx1 - rx0 + 1, ry1 - ry0 + 1, k);
        }
    }

    const cMatrix3& m = mView.clipToCanvas;
    const cPointD corners[4] = {TransformPoint(m, x, y), TransformPoint(m, double(x) + width, y),
                                TransformPoint(m, double(x) + width, double(y) + height),
                                TransformPoint(m, x, double(y) + height)};
    // Under a rotated view the region becomes a tilted quadrilateral, so its upright bounding box
    // is what gets redrawn.
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const cPointD& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Limited to a little beyond the canvas before the integer conversion; RenderCanvasRect clips exactly.
    const double limitX = double(mCanvas->Width()) + 1, limitY = double(mCanvas->Height()) + 1;
    // The small allowance pushes edges outwards, so a corner that rounding left just short of a
    // pixel boundary does not lose that pixel.
    const int32_t cx0 = FloorToCanvas(std::clamp(minX - 1e-5, -1.0, limitX));
    const int32_t cy0 = FloorToCanvas(std::clamp(minY - 1e-5, -1.0, limitY));
    const int32_t cx1 = FloorToCanvas(std::clamp(maxX + 1e-5, -1.0, limitX));
    const int32_t cy1 = FloorToCanvas(std::clamp(maxY + 1e-5, -1.0, limitY));
    RenderCanvasRect(cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1);
    return true;
}

// Takes no colour: it shows on the canvas what the display image already holds at that clip pixel,
// so the image must be changed first.
void cCanvasDrawing::SetPixel(int32_t x, int32_t y, uint32_t flags) {
    if (Host().IsParked())
        return;
    RedrawClipRegion(x, y, 1, 1, flags);
}

void cCanvasDrawing::RenderCanvasRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cCanvasHost& host = Host();
    if (host.IsParked() || host.IsUpdateLocked())
        return;
    // Comes before the tests below, so the overlay is marked even when there is nothing to paint.
    host.MarkOverlayDirty();
    if (!mCanvas || !mDisplay)
        return;
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, mCanvas->Width());
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, mCanvas->Height());
    if (right <= left || bottom <= top)
        return;
    x = int32_t(left);
    y = int32_t(top);
    width = int32_t(right - left);
    height = int32_t(bottom - top);
    AddPending(x, y, width, height);

    const bool smooth = IsCanvasSmoothed(mView.zoom, mView.zoomY, mView.rotation, gSubPixelZoomRatio);
    // Weight 256 replaces the canvas pixels fully. During video-in an opacity of 0.5 gives 128,
    // and values outside 0 to 1 are clamped.
    const int32_t weight = host.IsVideoIn() ? int32_t(std::clamp(host.GetVideoInOpacity(), 0.0, 1.0) * 256) : 256;
    cTransform2D transform;
    transform.current = mView.canvasToClip;
    const cRGBABlock* source = mDisplay;
    // The canvas-to-clip matrix, offsets included, is divided by the factor to land in the copy:
    // clip position 30 at factor 3 becomes 10. The copy's own factor is used, not one from the
    // current zoom, because a kept copy may stem from another zoom.
    if (mView.zoom <= 0.5 && mReducedCopy) {
        const double s = 1.0 / mReductionFactor;
        for (int32_t i = 0; i < 6; ++i)
            transform.current.m[i] *= s;
        source = mReducedCopy;
    }
    nImage8::cDisplayAreaFLOAT::Draw(transform, source, mCanvas, x, y, width, height, smooth ? 1 : 0, weight);
    mPixelsResampled += int64_t(width) * height;
}

// Repaints background and clip. With refreshCopy false the reduced copy is reused as it stands,
// which saves the reduction but shows its old contents.
void cCanvasDrawing::RedrawAll(bool refreshCopy) {
    cCanvasHost& host = Host();
    host.RefreshTransforms();
    if (mCanvas) {
        // The clip's drawing below paints the canvas under the clip (at full weight, unless drawing is held): the
        // background goes only around the part it certainly covers, rather than under it too.
        int32_t covered[4];
        const double zoom = mView.zoom;
        // Clip pixels per reduced block, which sets the safety margin: zoom 0.3 gives 3 and a
        // margin of 8, while zooms above 0.5 give 1 and a margin of 4.
        const double block = zoom > 0 && zoom <= 0.5 ? std::floor(std::min(1 / zoom, 1e8)) : 1.0;
        // Repeats the conditions under which the clip drawing would be refused or blended. In
        // those cases the middle would keep old pixels or show through, so the whole canvas is
        // filled.
        const bool draws = mDisplay && zoom > 0 && !host.IsDrawingFrozen() && !host.IsUpdateLocked() &&
                           !host.IsParked() && !host.IsVideoIn();
        if (draws && CoveredCanvasRect(mView.canvasToClip, ClipWidth(), ClipHeight(), 2 * block + 2,
                                       mCanvas->Width(), mCanvas->Height(), covered))
            FillCanvasAround(mCanvas, mBackground, covered[0], covered[1], covered[2], covered[3]);
        else
            FillCanvas(mCanvas, mBackground);
        AddPending(0, 0, mCanvas->Width(), mCanvas->Height());
    }
    host.RequestRecompose();
    if (!host.IsQuitting())
        host.RecomposeIfNeeded();
    // Set before the call because RedrawClipRegion clears it when it may draw; if the host
    // refuses, it stays set.
    mFullRedrawPending = true;
    RedrawClipRegion(0, 0, ClipWidth(), ClipHeight(), refreshCopy ? 0 : kRedrawKeepReducedCopy);
}

void cCanvasDrawing::IdleRefresh() {
    cCanvasHost& host = Host();
    if (!host.CanRefreshAtIdle() || host.IsUpdateLocked())
        return;
    host.RecomposeIfNeeded();
    // Runs with no flags, so the catch-up redraw also refreshes the reduced copy.
    if (mFullRedrawPending)
        RedrawClipRegion(0, 0, ClipWidth(), ClipHeight(), 0);
    int32_t rect[4];
    // During video-in or while the pointer is captured the pending rectangle is kept and goes on
    // growing until a later idle call can flush it.
    if (!host.IsVideoIn() && !host.IsPointerCaptured() && GetPendingRect(rect)) {
        host.FlushCanvasRect(rect[0], rect[1], rect[2], rect[3]);
        mPendingCount = 0;
    }
}

// ---- Feedback drawing -------------------------------------------------------------------------------------------

void cCanvasDrawing::PlotCanvasPixel(int32_t x, int32_t y, uint32_t mode) {
    // The point must lie on the canvas; DrawCanvasLine clips beforehand.
    cRGBAPixel& pixel = mCanvas->At(x, y);
    // Values from 256 up are ARGB colours, smaller ones are flags, so a colour whose upper three
    // bytes are zero cannot be passed.
    if (mode >= 256) {
        pixel = ArgbPixel(mode);
    } else if (mode & kLineDashed) {
        // A checkerboard of 4 x 4 pixel squares. In row 0 at phase 0, columns 0 to 3 are black and
        // 4 to 7 white; at phase 1 column 3 turns white, so the pattern moves left.
        pixel = (((y >> 2) & 1) ^ (((x + gDashPhase) >> 2) & 1)) ? kWhitePixel : kBlackPixel;
    } else if (mode & kLineContrast) {
        const cPointD p = TransformPoint(mView.canvasToClip, x, y);
        const double px = p.x + 1e-5, py = p.y + 1e-5;
        cRGBAPixel under = ArgbPixel(mBackground);
        // Truncation towards zero; the bounds are tested on the double first so that the conversion is defined.
        if (mDisplay && px > -1 && py > -1 && px < ClipWidth() && py < ClipHeight())
            under = mDisplay->At(int32_t(px), int32_t(py));
        // Chooses the opposite of what lies beneath, judged by the channel sum: 383 gives white,
        // 384 gives black. Off the clip, the background colour is judged.
        pixel = int32_t(under.r) + under.g + under.b < 384 ? kWhitePixel : kBlackPixel;
    } else {
        // Without a drawing flag the pixel is restored: background first, then the clip redrawn
        // over it where the point falls on the clip. This is how feedback is erased.
        pixel = ArgbPixel(mBackground);
        AddPending(x, y, 1, 1);
        const cPointD p = TransformPoint(mView.canvasToClip, x, y);
        const double px = p.x + 1e-5, py = p.y + 1e-5;
        if (px > -1 && py > -1 && px < ClipWidth() && py < ClipHeight())
            RedrawClipRegion(int32_t(px), int32_t(py), 1, 1, 0);
        return;
    }
    AddPending(x, y, 1, 1);
}

namespace {

// State carried through the line walk's user pointer. The mode changes on the way, as the skip
// flag is removed after the first point.
struct cLineWalk {
    cCanvasDrawing* drawing;
    uint32_t mode;
    void (*plot)(cCanvasDrawing*, int32_t, int32_t, uint32_t);
};

// Must start with found false: it stays so when no part of the line lies on the canvas.
struct cClippedPiece {
    int32_t x0, y0, x1, y1;
    bool found;
};

int32_t TakeInsidePiece(int32_t x0, int32_t y0, int32_t x1, int32_t y1, void* user) {
    auto* piece = static_cast<cClippedPiece*>(user);
    *piece = {x0, y0, x1, y1, true};
    return 0;
}

} // namespace

void cCanvasDrawing::DrawCanvasLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t mode) {
    if (!mCanvas)
        return;
    cClippedPiece piece{0, 0, 0, 0, false};
    // The clip bounds are inclusive, hence the last column and row.
    ClipSegmentInt(x0, y0, x1, y1, 0, 0, mCanvas->Width() - 1, mCanvas->Height() - 1, &TakeInsidePiece, nullptr,
                   &piece);
    if (!piece.found)
        return;
    // The clipping may hand the piece back reversed; the walk keeps the line's own direction, so that the skipped
    // first point is the one nearest the line's start.
    auto distance = [&](int32_t px, int32_t py) { return std::fabs(double(px) - x0) + std::fabs(double(py) - y0); };
    if (distance(piece.x1, piece.y1) < distance(piece.x0, piece.y0)) {
        std::swap(piece.x0, piece.x1);
        std::swap(piece.y0, piece.y1);
    }
    cLineWalk walk{this, mode, [](cCanvasDrawing* drawing, int32_t x, int32_t y, uint32_t m) {
                       drawing->PlotCanvasPixel(x, y, m);
                   }};
    WalkLine(
        piece.x0, piece.y0, piece.x1, piece.y1,
        [](int32_t x, int32_t y, void* user) {
            auto* w = static_cast<cLineWalk*>(user);
            // The flag is read only in flag modes, since the same bit in a colour is part of the
            // colour. It is cleared after use, so just one point is left out.
            if (w->mode < 256 && (w->mode & kLineSkipFirst)) {
                w->mode &= ~kLineSkipFirst;
                return;
            }
            w->plot(w->drawing, x, y, w->mode);
        },
        &walk);
}

// Takes clip coordinates, unlike DrawCanvasLine, which takes canvas pixels.
void cCanvasDrawing::DrawLine(double x0, double y0, double x1, double y1, uint32_t mode) {
    cCanvasHost& host = Host();
    if (host.IsParked() || host.AreRequesterUpdatesHeld())
        return;
    const cPointD a = TransformPoint(mView.clipToCanvas, x0, y0);
    const cPointD b = TransformPoint(mView.clipToCanvas, x1, y1);
    DrawCanvasLine(FloorToCanvas(a.x), FloorToCanvas(a.y), FloorToCanvas(b.x), FloorToCanvas(b.y), mode);
}

// Centre and radii are in clip pixels, the angle in degrees. The outline is a polygon of short
// canvas lines.
void cCanvasDrawing::DrawEllipse(double x, double y, double radiusX, double radiusY, double angle, uint32_t mode) {
    if (Host().IsParked())
        return;
    const cPointD c = TransformPoint(mView.clipToCanvas, x, y);
    const double rx = radiusX * mView.zoom;
    const double ry = radiusY * mView.zoomY;
    if (rx == 0 && ry == 0)
        return;
    const double theta = angle * M_PI / 180.0;
    const double cosT = std::cos(theta), sinT = std::sin(theta);
    // The number of steps equals the larger canvas radius, with 20 as the least: radius 100 gives
    // 100 steps about 6 pixels long.
    const double step = 2 * M_PI / std::max({rx, ry, 20.0});
    const uint32_t joinMode = mode | kLineSkipFirst;
    // Sine is subtracted because canvas rows count downwards: at 90 degrees the start lies
    // straight above the centre.
    const double startX = c.x + cosT * rx, startY = c.y - sinT * rx;
    double lastX = startX, lastY = startY;
    auto join = [&](double px, double py) {
        const int32_t ax = FloorToCanvas(lastX), ay = FloorToCanvas(lastY);
        const int32_t bx = FloorToCanvas(px), by = FloorToCanvas(py);
        // Steps that stay within one pixel are dropped and the last point is kept, so small moves
        // add up until a new pixel is reached. Skipping the first point keeps shared joints from
        // being plotted twice in flag modes.
        if (ax != bx || ay != by) {
            DrawCanvasLine(ax, ay, bx, by, joinMode);
            lastX = px;
            lastY = py;
        }
    };
    for (int64_t i = 1; double(i) * step < 2 * M_PI; ++i) {
        const double t = double(i) * step;
        const double ct = std::cos(t), st = std::sin(t);
        join(c.x + rx * ct * cosT + ry * st * sinT, c.y + ry * st * cosT - rx * ct * sinT);
    }
    // Closes the outline; the loop stops short of the full turn.
    join(startX, startY);
}

void cCanvasDrawing::DrawBox(double x, double y, double size, uint32_t mode) {
    cCanvasHost& host = Host();
    if (host.IsParked() || host.AreRequesterUpdatesHeld())
        return;
    const cPointD c = TransformPoint(mView.clipToCanvas, x, y);
    const int32_t cx = FloorToCanvas(c.x), cy = FloorToCanvas(c.y);
    // Half the side length in canvas pixels, independent of zoom: size 3 around column 50 puts the
    // sides at 47 and 53.
    const int32_t a = int32_t(std::clamp(size, -1e6, 1e6));
    if (mode & kBoxCross) {
        DrawCanvasLine(cx, cy - a, cx, cy + a, mode);
        DrawCanvasLine(cx - a, cy, cx + a, cy, mode);
        return;
    }
    // The sides run round in one direction, so each corner skipped at the start of a side is the
    // end point of another.
    const uint32_t side = mode | kLineSkipFirst;
    DrawCanvasLine(cx - a, cy - a, cx + a, cy - a, side);
    DrawCanvasLine(cx + a, cy - a, cx + a, cy + a, side);
    DrawCanvasLine(cx + a, cy + a, cx - a, cy + a, side);
    DrawCanvasLine(cx - a, cy + a, cx - a, cy - a, side);
}

void cCanvasDrawing::DrawText(double x, double y, const char* text, uint32_t flags) {
    cCanvasHost& host = Host();
    if (host.IsParked() || host.AreRequesterUpdatesHeld() || !mCanvas)
        return;
    const cPointD p = TransformPoint(mView.clipToCanvas, x, y);
    const int32_t px = FloorToCanvas(p.x), py = FloorToCanvas(p.y);
    const cWString wide = MultiByteToWString(text, 1);
    if (wide.IsEmpty())
        return;
    // The rectangle depends on the text's width, so erasing a label needs the same text, position
    // and flags apart from kLabelBlend.
    const int32_t c = GetTextWidth(wide);
    const int32_t top = py + ((flags & kLabelAbove) ? -18 : (flags & kLabelBelow) ? 4 : -10);
    // For a text 40 wide at column 100, the label starts at 106 to the right, 52 to the left, or
    // 80 when centred.
    const int32_t left = (flags & kLabelRightOfPoint) ? px + 6 : (flags & kLabelLeftOfPoint) ? px - c - 8 : px - c / 2;
    const int32_t width = c + 6, height = 22;
    if (flags & kLabelBlend) {
        cRGBABlock image(width, height);
        cRGBABlock::DrawText(&image, 2, 4, wide, &kWhitePixel);
        image.BlendOnto(0, 0, mCanvas, left, top, width, height, 256);
    } else {
        // Without kLabelBlend no text is drawn: the label's rectangle is filled with background
        // and the clip under it redrawn, which removes an earlier label.
        const cRGBAPixel background = ArgbPixel(mBackground);
        mCanvas->FillRect(left, top, left + width - 1, top + height - 1, &background);
        // The clip area under the rectangle, its corners mapped back.
        const cMatrix3& n = mView.canvasToClip;
        const cPointD corners[4] = {TransformPoint(n, left, top), TransformPoint(n, double(left) + width, top),
                                    TransformPoint(n, double(left) + width, double(top) + height),
                                    TransformPoint(n, left, double(top) + height)};
        double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const cPointD& q : corners) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        const int32_t x0 = FloorToCanvas(minX + 1e-5), y0 = FloorToCanvas(minY + 1e-5);
        // Negating around the floor rounds up: 12.3 becomes 13, so a partly touched clip pixel is
        // included.
        const int32_t x1 = -FloorToCanvas(-maxX), y1 = -FloorToCanvas(-maxY);
        RedrawClipRegion(x0, y0, x1 - x0, y1 - y0, 0);
    }
    // A label wholly off the canvas yields a width or height of zero or less, which AddPending
    // ignores.
    const int32_t l = std::max(left, 0), t = std::max(top, 0);
    AddPending(l, t, std::min(left + width, mCanvas->Width()) - l, std::min(top + height, mCanvas->Height()) - t);
}
