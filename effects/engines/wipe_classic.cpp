/*
 * Wipes a picture away in place behind a moving edge, with an optional coloured border and an
 * optional soft fade along that edge. RenderWipeClassic builds a short-lived engine and calls
 * Render, which handles the two ends of the progress itself and otherwise picks one edge method,
 * or two in a row for corners and the box. The edge methods turn progress into an edge position,
 * clear what lies behind it, then tint the border and fade the soft band, both measured from the
 * same edge. Since they all work on the same pixels, a second method continues from the result of
 * the first.
 */
#include "effects/engines/wipe_classic.h"

#include <algorithm>
#include <cmath>

namespace nRender8 {

// Negative widths become 0, which switches the band off. The fades divide by mSoftness, and each
// one is guarded by a test for 0. The centre is not clamped; the loops that use it limit their
// ranges to the image instead.
cWipeClassic::cWipeClassic(cRGBABlock* image, cRGBABlock* secondImage, double progress, int32_t type,
                           cRGBAPixel borderColour, int32_t borderWidth, int32_t softness, int32_t centreX,
                           int32_t centreY, double pixelAspect)
    : mImage(image), mSecondImage(secondImage), mProgress(progress), mType(type), mBorderColour(borderColour),
      mBorderWidth(std::max(borderWidth, 0)), mSoftness(std::max(softness, 0)), mCentreX(centreX), mCentreY(centreY),
      mPixelAspect(pixelAspect) {}

// Colours are stored multiplied by alpha, so the border colour is scaled by the pixel's own alpha,
// which stays as it is: 200 at alpha 128 becomes 200 * 128 / 255 = 100. The border therefore
// follows the shape of the layer. The alpha of the border colour is not used.
void cWipeClassic::TintPixel(int32_t x, int32_t y) {
    cRGBAPixel& p = mImage->At(x, y);
    const uint32_t a = p.a;
    p.b = uint8_t(mBorderColour.b * a / 255u);
    p.g = uint8_t(mBorderColour.g * a / 255u);
    p.r = uint8_t(mBorderColour.r * a / 255u);
}

// The factor is in 256ths: 256 leaves the pixel unchanged and 128 halves it. Alpha is scaled
// together with the colours to keep them premultiplied. The clamp keeps the products within a byte
// after the shift.
void cWipeClassic::FadePixel(int32_t x, int32_t y, int32_t factor) {
    cRGBAPixel& p = mImage->At(x, y);
    if (p.a == 0)
        return;
    const uint32_t f = uint32_t(std::clamp(factor, 0, 256));
    p.b = uint8_t((p.b * f) >> 8);
    p.g = uint8_t((p.g * f) >> 8);
    p.r = uint8_t((p.r * f) >> 8);
    p.a = uint8_t((p.a * f) >> 8);
}

namespace {

// Border and soft band start at the same edge and overlap, so the room they need beyond the
// picture is the larger of the two, not their sum.
int32_t WipeBandMax(int32_t border, int32_t soft) {
    return std::max(border, soft);
}

} // namespace

void cWipeClassic::FromLeft() {
    const int32_t w = mImage->Width();
    const int32_t h = mImage->Height();
    const int32_t m = WipeBandMax(mBorderWidth, mSoftness);
    // The travel is lengthened by m and shifted back by m, so that the bands start outside the
    // picture and slide in. With w = 100, border 10, softness 20 and progress 0.5, e = int(59.5) -
    // 20 = 39: columns 0 to 38 are cleared, 39 to 48 tinted and 39 to 58 faded.
    const int32_t e = int32_t(double(w + m - 1) * mProgress) - m;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < std::min(e, w); ++x)
            ClearPixel(x, y);
        if (mBorderWidth != 0)
            for (int32_t x = std::max(e, 0); x < std::min(e + mBorderWidth, w); ++x)
                TintPixel(x, y);
        if (mSoftness != 0)
            for (int32_t x = std::max(e, 0); x < std::min(e + mSoftness, w); ++x)
                FadePixel(x, y, ((x - e) * 256) / mSoftness);
    }
}

void cWipeClassic::FromRight() {
    const int32_t w = mImage->Width();
    const int32_t h = mImage->Height();
    const int32_t m = WipeBandMax(mBorderWidth, mSoftness);
    // Here the edge moves down from w - 1 + m, so the bands, which lie to its left, start beyond
    // the right side. With w = 100, m = 20 and progress 0.5, u = 59 and columns 59 to 99 are
    // cleared.
    const int32_t u = int32_t(double(w - 1 + m) * (1.0 - mProgress));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = std::max(u, 0); x < w; ++x)
            ClearPixel(x, y);
        if (mBorderWidth != 0)
            for (int32_t x = std::min(u, w - 1); x >= std::max(u - mBorderWidth + 1, 0); --x)
                TintPixel(x, y);
        if (mSoftness != 0)
            for (int32_t x = std::max(u - mSoftness + 1, 0); x <= std::min(u, w - 1); ++x)
                FadePixel(x, y, ((u - x) * 256) / mSoftness);
    }
}

void cWipeClassic::FromTop() {
    const int32_t w = mImage->Width();
    const int32_t h = mImage->Height();
    const int32_t m = WipeBandMax(mBorderWidth, mSoftness);
    // The same edge as in FromLeft, measured in rows: e is the first row that is kept, and it is
    // negative while the bands are still above the picture.
    const int32_t e = int32_t(double(h + m - 1) * mProgress) - m;
    for (int32_t y = 0; y < std::min(e, h); ++y)
        for (int32_t x = 0; x < w; ++x)
            ClearPixel(x, y);
    if (mBorderWidth != 0)
        for (int32_t y = std::max(e, 0); y < std::min(e + mBorderWidth, h); ++y)
            for (int32_t x = 0; x < w; ++x)
                TintPixel(x, y);
    if (mSoftness != 0)
        for (int32_t y = std::max(e, 0); y < std::min(e + mSoftness, h); ++y)
            for (int32_t x = 0; x < w; ++x)
                FadePixel(x, y, ((y - e) * 256) / mSoftness);
}

void cWipeClassic::FromBottom() {
    const int32_t w = mImage->Width();
    const int32_t h = mImage->Height();
    const int32_t m = WipeBandMax(mBorderWidth, mSoftness);
    const int32_t u = int32_t(double(h - 1 + m) * (1.0 - mProgress));
    for (int32_t y = std::max(u, 0); y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            ClearPixel(x, y);
    if (mBorderWidth != 0)
        for (int32_t y = std::min(u, h - 1); y >= std::max(u - mBorderWidth + 1, 0); --y)
            for (int32_t x = 0; x < w; ++x)
                TintPixel(x, y);
    if (mSoftness != 0)
        for (int32_t y = std::min(u, h - 1); y >= std::max(u - mSoftness, 0); --y)
            for (int32_t x = 0; x < w; ++x)
                FadePixel(x, y, ((u - y) * 256) / mSoftness);
}

void cWipeClassic::ToVerticalLine() {
    const int32_t w = mImage->Width();
    const int32_t h = mImage->Height();
    const int32_t m = WipeBandMax(mBorderWidth, mSoftness);
    const int32_t cx = mCentreX;
    // g is half the width of the strip still open around cx. Taking the longer side makes the
    // start reach both picture edges even when the centre is not in the middle. With w = 100, cx =
    // 50, m = 20 and progress 0.5, g = 35, so columns up to 15 and from 85 on are cleared.
    const int32_t g = int32_t(double(m + std::max(cx, w - cx)) * (1.0 - mProgress));
    const int32_t left = cx - g;
    const int32_t right = cx + g;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            if (x <= left || x >= right)
                ClearPixel(x, y);
        if (mBorderWidth != 0) {
            // Each side's border stops at the centre, so that it does not run into the other half
            // once the strip is narrower than the bands.
            for (int32_t x = std::max(left, 0); x < std::min(left + mBorderWidth, std::min(cx, w)); ++x)
                TintPixel(x, y);
            for (int32_t x = std::max(std::max(right - mBorderWidth + 1, cx), 0); x <= std::min(right, w - 1); ++x)
                TintPixel(x, y);
        }
        if (mSoftness != 0) {
            for (int32_t x = std::max(left, 0); x <= std::min(std::min(cx, left + mSoftness), w - 1); ++x)
                FadePixel(x, y, ((x - left) * 256) / mSoftness);
            for (int32_t x = std::max(std::max(right - mSoftness, cx), 0); x <= std::min(right, w - 1); ++x)
                FadePixel(x, y, 256 + ((right - mSoftness - x) * 256) / mSoftness);
        }
    }
}

void cWipeClassic::ToHorizontalLine() {
    const int32_t w = mImage->Width();
    const int32_t h = mImage->Height();
    const int32_t m = WipeBandMax(mBorderWidth, mSoftness);
    const int32_t cy = mCentreY;
    const int32_t v = int32_t(double(m + std::max(cy, h - cy)) * (1.0 - mProgress));
    const int32_t top = cy - v;
    const int32_t bottom = cy + v;
    for (int32_t y = 0; y < h; ++y)
        if (y <= top || y >= bottom)
            for (int32_t x = 0; x < w; ++x)
                ClearPixel(x, y);
    // Both borders may reach row cy. Tinting it twice does no harm, since the result depends only
    // on the alpha, which tinting leaves alone.
    if (mBorderWidth != 0) {
        for (int32_t y = std::max(top, 0); y <= std::min(std::min(top + mBorderWidth - 1, cy), h - 1); ++y)
            for (int32_t x = 0; x < w; ++x)
                TintPixel(x, y);
        for (int32_t y = std::max(std::max(bottom - mBorderWidth, cy), 0); y <= std::min(bottom, h - 1); ++y)
            for (int32_t x = 0; x < w; ++x)
                TintPixel(x, y);
    }
    if (mSoftness != 0) {
        for (int32_t y = std::max(top, 0); y <= std::min(std::min(cy, top + mSoftness), h - 1); ++y)
            for (int32_t x = 0; x < w; ++x)
                FadePixel(x, y, ((y - top) * 256) / mSoftness);
        // Starts at cy + 1 because the upper band may already have faded row cy, and a second fade
        // would darken it again.
        for (int32_t y = std::max(std::max(bottom - mSoftness, cy + 1), 0); y <= std::min(bottom, h - 1); ++y)
            for (int32_t x = 0; x < w; ++x)
                FadePixel(x, y, 256 + ((bottom - mSoftness - y) * 256) / mSoftness);
    }
}

// Treats each row as a wipe from the left whose edge q moves back as the row gets further from the
// starting corner. Mirroring the columns and counting rows from the bottom turn this one case into
// all four corners.
void cWipeClassic::Diagonal(bool mirrored, bool bottomOrigin) {
    const int32_t w = mImage->Width();
    const int32_t h = mImage->Height();
    const int32_t m = WipeBandMax(mBorderWidth, mSoftness);
    const int32_t e = int32_t(double(std::max(w, h) + m + w - 2) * mProgress) - m;
    auto column = [&](int32_t x) { return mirrored ? w - 1 - x : x; };
    for (int32_t y = 0; y < h; ++y) {
        const int32_t k = bottomOrigin ? h - y : y;
        // The edge falls by w over the full height, which makes it parallel to the picture's
        // diagonal. For 100 x 50 without bands at progress 0.5, e = 99, so q is 99 in row 0, 49 in
        // row 25 and 1 in row 49. The product is taken in 64 bits to avoid overflow.
        const int32_t q = e - int32_t((int64_t(k) * w) / h);
        for (int32_t x = 0; x < std::min(std::max(q, 0), w); ++x)
            ClearPixel(column(x), y);
        if (mBorderWidth != 0)
            for (int32_t x = std::max(q, 0); x < std::min(std::max(q + mBorderWidth, 0), w); ++x)
                TintPixel(column(x), y);
        if (mSoftness != 0)
            for (int32_t x = std::max(q, 0); x < std::min(q + mSoftness, w); ++x)
                FadePixel(column(x), y, ((x - q) * 256) / mSoftness);
    }
}

void cWipeClassic::RenderCircle() {
    const int32_t w = mImage->Width();
    const int32_t h = mImage->Height();
    const int32_t cx = mCentreX;
    const int32_t cy = mCentreY;
    auto distance = [&](int32_t x, int32_t y) {
        const double dx = double(cx - x);
        const double dy = double(cy - y);
        return int32_t(std::sqrt(dx * dx + dy * dy));
    };
    // The farthest corner sets the starting radius, so an off-centre circle still begins outside
    // the picture's other corners.
    const int32_t r0 = std::max({distance(0, 0), distance(0, h), distance(w, h), distance(w, 0)});
    const int32_t bigM = WipeBandMax(mBorderWidth, mSoftness);
    const double m = double(r0 + bigM) * (1.0 - mProgress);
    const int64_t o = int64_t(m);
    const double r2 = double(o * o);
    // Gives the squared inner radius of a band of this width inside the circle. Once the circle is
    // smaller than the band it returns 0, and the band fills the whole disc.
    auto ring = [&](int32_t width) {
        if (r2 < double(width) * double(width))
            return 0.0;
        const double t = double(int64_t(m - width));
        return t * t;
    };
    const double t = ring(mBorderWidth);
    const double u = ring(mSoftness);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double dx = double(cx - x);
            const double dy = double(cy - y) * mPixelAspect;
            // Squared distances are compared, so a root is needed only for the fade. With m = 30,
            // border 5 and softness 10 the limits are 900, 625 and 400; a pixel at distance 25 is
            // tinted and faded by 5 * 256 / 10 = 128. An mPixelAspect of 2 makes the shape half as
            // tall in pixels as it is wide.
            const double a = dx * dx + dy * dy;
            if (a > r2) {
                ClearPixel(x, y);
                continue;
            }
            if (mBorderWidth != 0 && a >= t)
                TintPixel(x, y);
            if (mSoftness != 0 && a >= u)
                FadePixel(x, y, int32_t(int64_t(double(o) - std::sqrt(a)) * 256 / mSoftness));
        }
}

void cWipeClassic::Render(int32_t type) {
    mType = type;
    if (mImage == nullptr || !mImage->HasPixels() || mProgress <= 0.0 || type < 0 || type > kFromTopLeftCorner)
        return;
    // The edge formulas stop short of the end: at progress 1 FromLeft has e = w - 1 and would not
    // clear the last column. Clearing everything here makes the wipe finish completely.
    if (mProgress >= 0.999) {
        mImage->Clear();
        return;
    }
    switch (type) {
    case kFromLeft:
        FromLeft();
        break;
    case kFromRight:
        FromRight();
        break;
    case kFromTop:
        FromTop();
        break;
    case kFromBottom:
        FromBottom();
        break;
    case kToVerticalLine:
        ToVerticalLine();
        break;
    case kToHorizontalLine:
        ToHorizontalLine();
        break;
    // Two passes leave the part that both keep. Where their soft bands cross, the factors
    // multiply: 128 and 128 leave about a quarter.
    case kFromRightAndBottom:
        FromRight();
        FromBottom();
        break;
    case kFromRightAndTop:
        FromRight();
        FromTop();
        break;
    case kFromLeftAndBottom:
        FromLeft();
        FromBottom();
        break;
    case kFromLeftAndTop:
        FromLeft();
        FromTop();
        break;
    case kToBox:
        ToVerticalLine();
        ToHorizontalLine();
        break;
    case kCircle:
        RenderCircle();
        break;
    case kFromBottomRightCorner:
        Diagonal(true, true);
        break;
    case kFromTopRightCorner:
        Diagonal(true, false);
        break;
    case kFromBottomLeftCorner:
        Diagonal(false, true);
        break;
    case kFromTopLeftCorner:
        Diagonal(false, false);
        break;
    default:
        break;
    }
}

void RenderWipeClassic(cRGBABlock* image, cRGBABlock* secondImage, double progress, int32_t type,
                       const cRGBAPixel* borderColour, int32_t borderWidth, int32_t softness, int32_t centreX,
                       int32_t centreY, double pixelAspect) {
    if (image == nullptr)
        return;
    // Without a border colour a default pixel is passed; the colour is read only when the border
    // width is above 0.
    cWipeClassic engine(image, secondImage, progress, type, borderColour ? *borderColour : cRGBAPixel{}, borderWidth,
                        softness, centreX, centreY, pixelAspect);
    engine.Render(type);
}

} // namespace nRender8
