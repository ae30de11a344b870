/*
 * Wipes a picture away in equal blinds as progress goes from 0 to 1. The constructor does all the
 * work: it stores the parameters and calls Run, which picks Cut, Slide or Squeeze by type. Cut
 * only blanks parts of what the destination already holds, while the other two fetch pixels from
 * the source, which must therefore be a separate image of at least the destination's size. Slide
 * hands the middle direction to SlideQuarters and ends the corner directions with Cut. Blind edges
 * are mostly computed as j * size / blinds, so that neighbours meet without gaps.
 */
#include "effects/engines/wipe_blind.h"

#include <algorithm>
#include <memory>
#include <new>

#include "foundation/geometry.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/rgba_block.h"

namespace {

// From here on the whole destination is blanked, as truncation would otherwise leave slivers: a
// blind 100 wide at progress 0.9995 would lose only 99 columns.
constexpr double kBlindCleared = 0.999;

// Towards zero, as the blinds' sizes are measured.
int32_t Trunc(double value) {
    return int32_t(value);
}

} // namespace

// The corners are x, y pairs, which the callers below give in the order top left, top right,
// bottom right, bottom left. No call follows the construction of the mapper, so the drawing is
// done by the object's creation and end alone.
void MapImageOntoQuad(const cRGBABlock* image, cRGBABlock* destination, const double (&corners)[8]) {
    const cPoint2D p0(corners[0], corners[1]), p1(corners[2], corners[3]), p2(corners[4], corners[5]),
        p3(corners[6], corners[7]);
    nImage8::cPerspectiveWrappingPixel mapper(image, destination, p0, p1, p2, p3, 1, 0, kBlendColor, 256, false);
}

// The picture is finished when the constructor returns. At least one blind is enforced because the
// blind count is a divisor throughout.
cRenderWipeBlind::cRenderWipeBlind(cRGBABlock* destination, const cRGBABlock* source, double progress,
                                   int32_t direction, int32_t blinds, int32_t type)
    : mDestination(destination), mSource(source), mProgress(progress), mDirection(direction),
      mBlinds(std::max(blinds, 1)), mType(type) {
    Run();
}

// The count comes before the start. Both ends are clipped to the image and a negative count clears
// nothing, so callers may pass ranges that reach past the edges.
void cRenderWipeBlind::ClearColumns(int32_t count, int32_t start) {
    const int32_t first = std::max(start, 0);
    const int32_t last = std::min(start + std::max(count, 0), mDestination->Width());
    for (int32_t y = 0; y < mDestination->Height(); ++y)
        for (int32_t x = first; x < last; ++x)
            mDestination->At(x, y) = cRGBAPixel{};
}

void cRenderWipeBlind::ClearRows(int32_t count, int32_t start) {
    const int32_t first = std::max(start, 0);
    const int32_t last = std::min(start + std::max(count, 0), mDestination->Height());
    for (int32_t y = first; y < last; ++y)
        for (int32_t x = 0; x < mDestination->Width(); ++x)
            mDestination->At(x, y) = cRGBAPixel{};
}

void cRenderWipeBlind::Run() {
    if (mDestination == nullptr || mSource == nullptr || !mDestination->HasPixels() || !mSource->HasPixels())
        return;
    // Tested before direction and type, so a completed wipe blanks the destination even when one
    // of these is unknown; below the threshold an unknown value leaves it unchanged.
    if (mProgress >= kBlindCleared) {
        mDestination->Clear();
        return;
    }
    // Relies on kLeft being the lowest and kMiddle the highest direction value.
    if (mDirection < kLeft || mDirection > kMiddle)
        return;
    switch (mType) {
    case kCut:
        Cut();
        break;
    case kSlide:
        Slide();
        break;
    case kSqueeze:
        Squeeze();
        break;
    default:
        break;
    }
}

// Halving changes the member itself, so for the middle direction this may run just once per
// object.
void cRenderWipeBlind::Cut() {
    const int32_t w = mDestination->Width();
    const int32_t h = mDestination->Height();
    // Closing from both sides, each side takes half the way.
    if (mDirection == kMiddle)
        mProgress *= 0.5;
    // A straight direction names the side where clearing begins, a corner the place where the
    // picture remains: kTopRight clears from the left and the bottom of each blind. Columns and
    // rows are cleared across the full image, so corners leave a grid of cells.
    const bool left = mDirection == kLeft || mDirection == kTopRight || mDirection == kBottomRight ||
                      mDirection == kMiddle;
    const bool right = mDirection == kRight || mDirection == kTopLeft || mDirection == kBottomLeft ||
                       mDirection == kMiddle;
    const bool top = mDirection == kTop || mDirection == kBottomLeft || mDirection == kBottomRight ||
                     mDirection == kMiddle;
    const bool bottom = mDirection == kBottom || mDirection == kTopLeft || mDirection == kTopRight ||
                        mDirection == kMiddle;
    for (int32_t j = 0; j < mBlinds; ++j) {
        // Multiplying before dividing spreads the remainder: width 100 in 3 blinds gives edges 0,
        // 33, 66 and 100. The 64-bit product keeps large sizes from overflowing.
        const int32_t x0 = int32_t(int64_t(j) * w / mBlinds);
        const int32_t x1 = int32_t(int64_t(j + 1) * w / mBlinds);
        const int32_t y0 = int32_t(int64_t(j) * h / mBlinds);
        const int32_t y1 = int32_t(int64_t(j + 1) * h / mBlinds);
        const int32_t c = Trunc((x1 - x0) * mProgress);
        const int32_t r = Trunc((y1 - y0) * mProgress);
        if (left)
            ClearColumns(c, x0);
        if (right)
            ClearColumns(c, x1 - c);
        if (top)
            ClearRows(r, y0);
        if (bottom)
            ClearRows(r, y1 - r);
    }
}

void cRenderWipeBlind::Slide() {
    const int32_t w = mDestination->Width();
    const int32_t h = mDestination->Height();
    if (mDirection == kMiddle) {
        SlideQuarters();
        return;
    }
    // Takes in the four straight directions, which must be numbered before the corners; kBottom is
    // the default case of the inner switch.
    if (mDirection <= kBottom) {
        // Needed because the copies cover only what is left of each blind, and the uncovered bands
        // would keep their old pixels.
        mDestination->Clear();
        for (int32_t j = 0; j < mBlinds; ++j) {
            const int32_t x0 = int32_t(int64_t(j) * w / mBlinds);
            const int32_t x1 = int32_t(int64_t(j + 1) * w / mBlinds);
            const int32_t y0 = int32_t(int64_t(j) * h / mBlinds);
            const int32_t y1 = int32_t(int64_t(j + 1) * h / mBlinds);
            const int32_t c = Trunc((x1 - x0) * mProgress);
            const int32_t r = Trunc((y1 - y0) * mProgress);
            switch (mDirection) {
            case kLeft:
                // The blind moves right and is cut off at its own far edge. For the blind 33 to 66
                // at progress 0.5, c is 16 and source columns 33 to 49 land on 49 to 65.
                mSource->CopyRectTo(x0, 0, mDestination, x0 + c, 0, x1 - c - x0, h);
                break;
            case kRight:
                mSource->CopyRectTo(x0 + c, 0, mDestination, x0, 0, x1 - x0 - c, h);
                break;
            case kTop:
                mSource->CopyRectTo(0, y0, mDestination, 0, y0 + r, w, y1 - r - y0);
                break;
            default:
                mSource->CopyRectTo(0, y0 + r, mDestination, 0, y0, w, y1 - y0 - r);
                break;
            }
        }
        return;
    }
    // The corner directions move the whole picture once by the first blind's share, then cut as the cut does,
    // which also clears the band the move uncovered.
    const int32_t sx = Trunc(double(w / mBlinds) * mProgress);
    const int32_t sy = Trunc(double(h / mBlinds) * mProgress);
    // These offsets say where a pixel is read, so positive ones move the picture left and up,
    // towards the corner named.
    int32_t ox = 0, oy = 0;
    switch (mDirection) {
    case kTopLeft:
        ox = sx;
        oy = sy;
        break;
    case kBottomLeft:
        ox = sx;
        oy = -sy;
        break;
    case kTopRight:
        ox = -sx;
        oy = sy;
        break;
    default:
        ox = -sx;
        oy = -sy;
        break;
    }
    for (int32_t y = 0; y < h; ++y) {
        const int32_t fromY = y + oy;
        if (fromY < 0 || fromY >= h)
            continue;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t fromX = x + ox;
            if (fromX >= 0 && fromX < w)
                mDestination->At(x, y) = mSource->At(fromX, fromY);
        }
    }
    // Destination pixels without a source were skipped above and still hold old content. The blind
    // at the uncovered edge is at least w / mBlinds wide, so its cut is no narrower than the move
    // and removes them all; the same holds for rows.
    Cut();
}

// Each cell is split into four quarters that slide towards its middle and are cropped there, so
// the cell closes in from all sides. The halving is done here, since this path does not pass
// through Cut.
void cRenderWipeBlind::SlideQuarters() {
    const int32_t w = mDestination->Width();
    const int32_t h = mDestination->Height();
    mDestination->Clear();
    for (int32_t j = 0; j < mBlinds; ++j) {
        const int32_t x0 = int32_t(int64_t(j) * w / mBlinds);
        const int32_t x1 = int32_t(int64_t(j + 1) * w / mBlinds);
        const int32_t sw = x1 - x0;
        const int32_t cx = Trunc(sw * mProgress * 0.5);
        const int32_t hx = sw / 2;
        // The right quarters are one column wider than the left. With sw 11 they start at column 5
        // and cover the middle one; with sw 10 they start at 4 and overwrite the left quarter's
        // last column, which is why they are copied after it.
        const int32_t rx = sw > 0 ? (sw - 1) / 2 : 0;
        for (int32_t k = 0; k < mBlinds; ++k) {
            const int32_t y0 = int32_t(int64_t(k) * h / mBlinds);
            const int32_t y1 = int32_t(int64_t(k + 1) * h / mBlinds);
            const int32_t sh = y1 - y0;
            const int32_t cy = Trunc(sh * mProgress * 0.5);
            const int32_t hy = sh / 2;
            mSource->CopyRectTo(x0, y0, mDestination, x0 + cx, y0 + cy, hx - cx, hy - cy);
            mSource->CopyRectTo(x0, y1 - 1 - hy + cy, mDestination, x0 + cx, y0 + hy, hx - cx, hy - cy);
            mSource->CopyRectTo(x1 - 1 - hx + cx, y0, mDestination, x0 + rx, y0 + cy, hx - cx + 1, hy - cy);
            mSource->CopyRectTo(x1 - 1 - hx + cx, y1 - 1 - hy + cy, mDestination, x0 + rx, y0 + hy, hx - cx + 1,
                                hy - cy);
        }
    }
}

// Scales each blind into its remaining part instead of cropping it. This path does not call Clear,
// unlike Slide, so what the scaled blinds leave uncovered is not blanked here.
void cRenderWipeBlind::Squeeze() {
    const int32_t w = mDestination->Width();
    const int32_t h = mDestination->Height();
    const double p = mProgress;
    const double fw = double(w) / mBlinds;
    const double fh = double(h) / mBlinds;
    switch (mDirection) {
    case kLeft:
    case kRight:
    case kTop:
        for (int32_t j = 0; j < mBlinds; ++j) {
            // kLeft squeezes a blind against its right edge, kRight against its left. With blinds
            // 25 wide and progress 0.25, blind 1 is drawn 18 wide, from column 31 for kLeft and
            // from 25 for kRight.
            if (mDirection == kLeft)
                mSource->BlitRectTo(float(j * fw), 0.0f, float(fw), float(h), 0, mDestination, 0,
                                    Trunc((j + p) * fw), 0, Trunc((1 - p) * fw), h);
            else if (mDirection == kRight)
                mSource->BlitRectTo(float(j * fw), 0.0f, float(fw), float(h), 0, mDestination, 0, Trunc(j * fw), 0,
                                    Trunc((1 - p) * fw), h);
            else
                mSource->BlitRectTo(0.0f, float(j * fh), float(w), float(fh), 0, mDestination, 0, 0,
                                    Trunc((j + p) * fh), w, Trunc((1 - p) * fh));
        }
        return;
    case kBottom: {
        std::unique_ptr<cRGBABlock> strip(new (std::nothrow) cRGBABlock(w, std::max(1, h / mBlinds), 1));
        for (int32_t j = 0; j < mBlinds; ++j) {
            mSource->BlitRectTo(0.0f, float(j * fh), float(w), float(fh), 0, mDestination, 0, 0, Trunc(j * fh), w,
                                Trunc((1 - p) * fh));
            // Without the strip the scaled copy just drawn stands as the result; with it, the same
            // blind is mapped over that copy.
            if (!strip || !strip->HasPixels())
                continue;
            mSource->CopyRectTo(0, int32_t(int64_t(j) * h / mBlinds), strip.get(), 0, 0, strip->Width(),
                                strip->Height());
            const double top = std::min(Trunc(j * fh), h);
            const double bottom = std::min(Trunc((j + 1 - p) * fh), h);
            // The left and top edges lie one pixel further out than the area. For height 90, 3
            // blinds and progress 0.5, blind 1 spans y from 29 to 45.
            const double corners[8] = {-1.0, top - 1.0, double(w), top - 1.0, double(w), bottom, -1.0, bottom};
            MapImageOntoQuad(strip.get(), mDestination, corners);
        }
        return;
    }
    default:
        break;
    }
    // One buffer serves all cells in turn, each copy replacing the last. If it cannot be had, the
    // corner and middle squeezes draw nothing.
    std::unique_ptr<cRGBABlock> cell(
        new (std::nothrow) cRGBABlock(std::max(1, w / mBlinds), std::max(1, h / mBlinds), 1));
    if (!cell || !cell->HasPixels())
        return;
    for (int32_t k = 0; k < mBlinds; ++k) {
        const int32_t x0 = int32_t(int64_t(k) * w / mBlinds);
        const int32_t x1 = int32_t(int64_t(k + 1) * w / mBlinds);
        for (int32_t l = 0; l < mBlinds; ++l) {
            const int32_t y0 = int32_t(int64_t(l) * h / mBlinds);
            const int32_t y1 = int32_t(int64_t(l + 1) * h / mBlinds);
            mSource->CopyRectTo(x0, y0, cell.get(), 0, 0, cell->Width(), cell->Height());
            double a = 0, b = 0, c = 0, d = 0;
            double xl = 0, xr = 0, yt = 0, yb = 0;
            if (mDirection == kMiddle) {
                // Both sides give way by half the progress: a cell from 0 to 40 at 0.5 has cx 10
                // and corners at x 9 and 29.
                const int32_t cx = Trunc((x1 - x0) * p * 0.5);
                const int32_t cy = Trunc((y1 - y0) * p * 0.5);
                xl = x0 + cx - 1;
                xr = x1 - 1 - cx;
                yt = y0 + cy - 1;
                yb = y1 - cy;
            } else {
                const bool towardsLeft = mDirection == kTopLeft || mDirection == kBottomLeft;
                const bool towardsTop = mDirection == kTopLeft || mDirection == kTopRight;
                // The edge on the named side stays and the opposite one moves in. For cells 40
                // wide and progress 0.25, cell 1 covers 40 to 70 towards the left and 50 to 80
                // towards the right, before the left edge is moved out by one.
                a = towardsLeft ? k * fw : (k + p) * fw;
                b = towardsLeft ? (k + 1 - p) * fw : (k + 1) * fw;
                c = towardsTop ? l * fh : (l + p) * fh;
                d = towardsTop ? (l + 1 - p) * fh : (l + 1) * fh;
                xl = std::min(Trunc(a), w) - 1;
                xr = std::min(Trunc(b), w);
                yt = std::min(Trunc(c), h) - 1;
                yb = std::min(Trunc(d), h);
            }
            const double corners[8] = {xl, yt, xr, yt, xr, yb, xl, yb};
            MapImageOntoQuad(cell.get(), mDestination, corners);
        }
    }
}
