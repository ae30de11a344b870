// The wheel's picture: anti-aliased discs blended into the wheel image (the rings are discs with a smaller disc held
// out by a mask), the shaded triangle and the markers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/color_space.h"
#include "panels/colour/color_panel_chromatic_wheel.h"
#include "panels/colour/internal/colour_panel_common.h"

namespace {

// One band of a disc's row in which each side of the disc is a straight segment: from y0 to y1, the left boundary
// runs from left0 to left1 and the right one from right0 to right1.
struct cDiscBand {
    double y0, y1;
    double left0, left1;
    double right0, right1;
};

// The integral of min(max(u, 0), 1) from 0 to u.
inline double ClampIntegral(double u) {
    return u <= 0 ? 0 : (u <= 1 ? 0.5 * u * u : u - 0.5);
}

// The area of the pixel column [x, x + 1] over a band of height h that lies left of the straight boundary running
// from e0 (top of the band) to e1 (bottom).
inline double AreaLeftOf(double e0, double e1, double h, double x) {
    const double u0 = e0 - x;
    const double u1 = e1 - x;
    if (u0 >= 1 && u1 >= 1)
        return h;
    if (u0 <= 0 && u1 <= 0)
        return 0;
    if (u0 == u1)
        return h * std::clamp(u0, 0.0, 1.0);
    return h * (ClampIntegral(u1) - ClampIntegral(u0)) / (u1 - u0);
}

// Whether the horizontal line y meets the circle in two points; left and right receive them.
bool RowCrossings(double cx, double cy, double rho, double y, double* left, double* right) {
    cPoint2D first;
    cPoint2D second;
    if (IntersectCircleLine({cx, cy}, rho, {0, y}, {1, 0}, &first, &second) != 2)
        return false;
    // The first crossing has the larger parameter along the direction (1, 0): it is the right one.
    *left = second.x;
    *right = first.x;
    return true;
}

// Turns the bands of one pixel row (the region between a left and a right straight side in each) into coverage
// bytes and hands the row's span, from its first to its last covered pixel inside the image, to span(x, row, length,
// coverage bytes). Columns wholly between the sides of a band that fills the row get 255.
template <class tSpan>
void EmitRowSpan(const cDiscBand* bands, int32_t bandCount, int32_t row, int32_t width, std::vector<uint8_t>& coverage,
                 tSpan&& span) {
    double minLeft = bands[0].left0, maxLeft = bands[0].left0;
    double minRight = bands[0].right0, maxRight = bands[0].right0;
    for (int32_t b = 0; b < bandCount; ++b) {
        minLeft = std::min({minLeft, bands[b].left0, bands[b].left1});
        maxLeft = std::max({maxLeft, bands[b].left0, bands[b].left1});
        minRight = std::min({minRight, bands[b].right0, bands[b].right1});
        maxRight = std::max({maxRight, bands[b].right0, bands[b].right1});
    }
    const int32_t x0 = std::max(int32_t(std::floor(std::clamp(minLeft, -1.0, double(width)))), 0);
    const int32_t x1 = std::min(int32_t(std::ceil(std::clamp(maxRight, -1.0, double(width)))), width);
    if (x0 >= x1)
        return;
    const bool fullHeight = bandCount == 1 && bands[0].y0 == row && bands[0].y1 == row + 1.0;
    int32_t solid0 = x1;
    int32_t solid1 = x1;
    if (fullHeight) {
        solid0 = std::clamp(int32_t(std::ceil(std::clamp(maxLeft, -1.0, double(width)))), x0, x1);
        solid1 = std::clamp(int32_t(std::floor(std::clamp(minRight, -1.0, double(width)))), solid0, x1);
    }
    auto partial = [&](int32_t x) {
        double area = 0;
        for (int32_t b = 0; b < bandCount; ++b) {
            const cDiscBand& band = bands[b];
            const double h = band.y1 - band.y0;
            area += AreaLeftOf(band.right0, band.right1, h, x) - AreaLeftOf(band.left0, band.left1, h, x);
        }
        return uint8_t(std::clamp(area * 255.0, 0.0, 255.0));
    };
    for (int32_t x = x0; x < solid0; ++x)
        coverage[size_t(x)] = partial(x);
    std::fill(coverage.begin() + solid0, coverage.begin() + solid1, uint8_t(255));
    for (int32_t x = solid1; x < x1; ++x)
        coverage[size_t(x)] = partial(x);
    int32_t first = x0;
    int32_t last = x1 - 1;
    while (first <= last && coverage[size_t(first)] == 0)
        ++first;
    while (last >= first && coverage[size_t(last)] == 0)
        --last;
    if (first <= last)
        span(first, row, last - first + 1, coverage.data() + first);
}

// Calls span(x, row, length, coverage bytes) for every row of the anti-aliased disc that has covered pixels inside
// a width x height image. Between the lines y = i and y = i + 1 the disc's sides are taken as straight; in its top
// and bottom rows, where one of the two lines misses the circle, the side runs to the circle's top or bottom point.
template <class tSpan>
void ForEachDiscSpan(int32_t width, int32_t height, double cx, double cy, double rho, tSpan&& span) {
    if (!(rho > 0) || width <= 0 || height <= 0 || !std::isfinite(cx) || !std::isfinite(cy))
        return;
    const double top = cy - rho;
    const double bottom = cy + rho;
    const int32_t firstRow = int32_t(std::clamp(std::floor(top), 0.0, double(height)));
    const int32_t endRow = int32_t(std::clamp(std::ceil(bottom), 0.0, double(height)));
    std::vector<uint8_t> coverage(static_cast<size_t>(width));
    for (int32_t row = firstRow; row < endRow; ++row) {
        const double y0 = row;
        const double y1 = row + 1.0;
        double la = 0, ra = 0, lb = 0, rb = 0;
        const bool upper = RowCrossings(cx, cy, rho, y0, &la, &ra);
        const bool lower = RowCrossings(cx, cy, rho, y1, &lb, &rb);
        cDiscBand bands[2];
        int32_t bandCount = 1;
        if (upper && lower) {
            bands[0] = {y0, y1, la, lb, ra, rb};
        } else if (lower) {
            bands[0] = {top, y1, cx, lb, cx, rb};
        } else if (upper) {
            bands[0] = {y0, bottom, la, cx, ra, cx};
        } else {
            // A disc smaller than the row: its sides run through the ends of its horizontal diameter.
            bands[0] = {top, cy, cx, cx - rho, cx, cx + rho};
            bands[1] = {cy, bottom, cx - rho, cx, cx + rho, cx};
            bandCount = 2;
        }
        EmitRowSpan(bands, bandCount, row, width, coverage, span);
    }
}

// Where the horizontal line y crosses the triangle: false when it misses it.
bool TriangleCrossing(const cPoint2D* v, double y, double* left, double* right) {
    bool any = false;
    for (int32_t i = 0; i < 3; ++i) {
        const cPoint2D& a = v[i];
        const cPoint2D& b = v[(i + 1) % 3];
        if ((y < a.y && y < b.y) || (y > a.y && y > b.y))
            continue;
        double xs[2];
        int32_t n = 0;
        if (a.y == b.y) {
            xs[n++] = a.x;
            xs[n++] = b.x;
        } else {
            xs[n++] = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
        }
        for (int32_t k = 0; k < n; ++k) {
            *left = any ? std::min(*left, xs[k]) : xs[k];
            *right = any ? std::max(*right, xs[k]) : xs[k];
            any = true;
        }
    }
    return any;
}

// Calls span(x, row, length, coverage bytes) for every row of the anti-aliased triangle inside a width x height
// image; each row is cut at the corners that lie in it, so that both sides are straight in every band.
template <class tSpan> void ForEachTriangleSpan(int32_t width, int32_t height, const cPoint2D* v, tSpan&& span) {
    for (int32_t i = 0; i < 3; ++i)
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y))
            return;
    const double top = std::min({v[0].y, v[1].y, v[2].y});
    const double bottom = std::max({v[0].y, v[1].y, v[2].y});
    if (width <= 0 || height <= 0 || !(top < bottom))
        return;
    const int32_t firstRow = int32_t(std::clamp(std::floor(top), 0.0, double(height)));
    const int32_t endRow = int32_t(std::clamp(std::ceil(bottom), 0.0, double(height)));
    std::vector<uint8_t> coverage(static_cast<size_t>(width));
    for (int32_t row = firstRow; row < endRow; ++row) {
        double cuts[5];
        int32_t cutCount = 0;
        cuts[cutCount++] = std::max(double(row), top);
        double corners[3] = {v[0].y, v[1].y, v[2].y};
        std::sort(corners, corners + 3);
        for (double c : corners)
            if (c > cuts[0] && c < std::min(row + 1.0, bottom))
                cuts[cutCount++] = c;
        cuts[cutCount++] = std::min(row + 1.0, bottom);
        cDiscBand bands[4];
        int32_t bandCount = 0;
        for (int32_t c = 0; c + 1 < cutCount; ++c) {
            cDiscBand& band = bands[bandCount];
            band.y0 = cuts[c];
            band.y1 = cuts[c + 1];
            if (band.y1 <= band.y0)
                continue;
            if (TriangleCrossing(v, band.y0, &band.left0, &band.right0) &&
                TriangleCrossing(v, band.y1, &band.left1, &band.right1))
                ++bandCount;
        }
        if (bandCount > 0)
            EmitRowSpan(bands, bandCount, row, width, coverage, span);
    }
}

cRGBAPixel OpaqueHSV(double h, double s, double v) {
    double r = 0, g = 0, b = 0;
    HSVToRGB(h, s, v, &r, &g, &b);
    return {ChannelByte(b), ChannelByte(g), ChannelByte(r), 255};
}

inline uint8_t MoveTowards(uint8_t x, uint8_t t, int32_t k) {
    const int32_t m = (int32_t(t) - int32_t(x)) * k + 128;
    return uint8_t(int32_t(x) + (((m >> 8) + m) >> 8));
}

// Fills the triangle with the colours of its corners interpolated at each pixel's centre, anti-aliased at its edges
// and composed over the image at full opacity. A triangle without area draws nothing.
void FillShadedTriangle(cRGBABlock* image, const cPoint2D* v, const cRGBAPixel* colors) {
    if (image == nullptr || !image->HasPixels())
        return;
    const double area2 = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (!(std::fabs(area2) > 1e-9))
        return;
    // The weight of corner i is affine in the position: weight(x, y) = a[i] * x + b[i] * y + c[i].
    double a[3], b[3], c[3];
    for (int32_t i = 0; i < 3; ++i) {
        const cPoint2D& p = v[(i + 1) % 3];
        const cPoint2D& q = v[(i + 2) % 3];
        a[i] = (p.y - q.y) / area2;
        b[i] = (q.x - p.x) / area2;
        c[i] = (p.x * q.y - q.x * p.y) / area2;
    }
    // Each channel is affine too: its value at the origin and its steps along x and y.
    double base[4], stepX[4], stepY[4];
    for (int32_t ch = 0; ch < 4; ++ch) {
        base[ch] = stepX[ch] = stepY[ch] = 0;
        for (int32_t i = 0; i < 3; ++i) {
            const double value = (&colors[i].b)[ch];
            base[ch] += c[i] * value;
            stepX[ch] += a[i] * value;
            stepY[ch] += b[i] * value;
        }
    }
    ForEachTriangleSpan(image->mWidth, image->mHeight, v,
                        [&](int32_t x, int32_t row, int32_t length, const uint8_t* coverage) {
                            cRGBAPixel* pixels = image->Row(row);
                            const double y = row + 0.5;
                            for (int32_t i = 0; i < length; ++i) {
                                const int32_t k = coverage[i];
                                const double px = x + i + 0.5;
                                uint8_t* channels = &pixels[x + i].b;
                                for (int32_t ch = 0; ch < 4; ++ch) {
                                    const double t = base[ch] + stepX[ch] * px + stepY[ch] * y;
                                    const uint8_t target = uint8_t(std::clamp(t + 0.5, 0.0, 255.0));
                                    channels[ch] = MoveTowards(channels[ch], target, k);
                                }
                            }
                        });
}

} // namespace

void cColorPanelChromaticWheel::FillDiscCoverage(const cDrawContext& context, double cx, double cy, double rho) const {
    if (context.image == nullptr || !context.image->HasPixels())
        return;
    ForEachDiscSpan(context.image->mWidth, context.image->mHeight, cx, cy, rho,
                    [&](int32_t x, int32_t row, int32_t length, const uint8_t* coverage) {
                        BlendCoverageSpan(x, row, length, coverage, context);
                    });
}

void cColorPanelChromaticWheel::FillDiscMask(uint8_t* mask, int32_t width, int32_t height, double cx, double cy,
                                             double rho) {
    if (mask == nullptr)
        return;
    ForEachDiscSpan(width, height, cx, cy, rho, [&](int32_t x, int32_t row, int32_t length, const uint8_t* coverage) {
        std::copy(coverage, coverage + length, mask + size_t(row) * size_t(width) + size_t(x));
    });
}

void cColorPanelChromaticWheel::BlendCoverageSpan(int32_t x, int32_t row, int32_t length, const uint8_t* coverage,
                                                  const cDrawContext& context) const {
    cRGBABlock* image = context.image;
    if (image == nullptr || !image->HasPixels() || row < 0 || row >= image->mHeight || x < 0 || length <= 0 ||
        x + length > image->mWidth)
        return;
    cRGBAPixel* pixels = image->Row(row);
    const uint8_t* maskRow = context.mask ? context.mask + size_t(row) * size_t(image->mWidth) : nullptr;
    cRGBAPixel target = context.mode == ePaintMode::kColor ? context.color : cRGBAPixel{0, 0, 0, 255};
    const bool byHue = context.mode == ePaintMode::kHueAtSaturationValue || context.mode == ePaintMode::kPureHue;
    const double s = context.mode == ePaintMode::kPureHue ? 1.0 : mSaturation;
    const double v = context.mode == ePaintMode::kPureHue ? 1.0 : mValue;
    const double dy = double(mCentreY - row);
    double* hues = nullptr;
    if (byHue && image == mWheelImage && mPixelHues.size() == size_t(image->mWidth) * size_t(image->mHeight))
        hues = mPixelHues.data() + size_t(row) * size_t(image->mWidth);
    for (int32_t i = 0; i < length; ++i) {
        int32_t k = coverage[i];
        if (k == 0)
            continue;
        const int32_t column = x + i;
        if (maskRow) {
            const int32_t held = maskRow[column];
            if (held == 255)
                continue;
            const int32_t m = (255 - held) * k + 128;
            k = ((m >> 8) + m) >> 8;
        }
        if (byHue) {
            // A pixel's hue depends on the wheel's geometry only: it is worked out once and kept until the next
            // layout.
            double* hue = hues ? hues + column : nullptr;
            double h = hue ? *hue : std::numeric_limits<double>::quiet_NaN();
            if (std::isnan(h)) {
                double angle = std::atan2(dy, double(column - mCentreX));
                if (angle < 0)
                    angle += kTwoPi;
                double turn = angle - kZeroAngle;
                if (turn < 0)
                    turn += kTwoPi;
                h = turn / kTwoPi;
                if (hue)
                    *hue = h;
            }
            target = OpaqueHSV(h, s, v);
        }
        cRGBAPixel& p = pixels[column];
        p.b = MoveTowards(p.b, target.b, k);
        p.g = MoveTowards(p.g, target.g, k);
        p.r = MoveTowards(p.r, target.r, k);
        p.a = MoveTowards(p.a, target.a, k);
    }
}

void cColorPanelChromaticWheel::DrawWheelRings() {
    if (mWheelImage == nullptr || !mWheelImage->HasPixels())
        return;
    const int32_t d = mWheelImage->mWidth;
    std::vector<uint8_t> mask(static_cast<size_t>(d) * static_cast<size_t>(mWheelImage->mHeight));
    const double cx = mCentreX;
    const double cy = mCentreY;
    struct cPass {
        double outer;
        double heldOut;
        ePaintMode mode;
    };
    const cPass passes[] = {
        {double(mOuterRadius), mMiddleRadius + 0.25, ePaintMode::kHueAtSaturationValue},
        {mMiddleRadius + 0.25, double(mMiddleRadius), ePaintMode::kBlack},
        {double(mMiddleRadius), double(mInnerRadius), ePaintMode::kPureHue},
    };
    for (const cPass& pass : passes) {
        std::fill(mask.begin(), mask.end(), uint8_t(0));
        FillDiscMask(mask.data(), d, mWheelImage->mHeight, cx, cy, pass.heldOut);
        cDrawContext context;
        context.image = mWheelImage;
        context.mode = pass.mode;
        context.mask = mask.data();
        FillDiscCoverage(context, cx, cy, pass.outer);
    }
}

void cColorPanelChromaticWheel::DrawWheelMarkers() {
    if (mWheelImage == nullptr || !mWheelImage->HasPixels())
        return;
    const int32_t k = mOuterRadius - mInnerRadius;
    auto marker = [&](const cPoint2D& at, int32_t radius, cRGBAPixel color) {
        const double x = std::trunc(at.x);
        const double y = std::trunc(at.y);
        cDrawContext context;
        context.image = mWheelImage;
        context.mode = ePaintMode::kColor;
        context.color = {64, 64, 64, 255};
        FillDiscCoverage(context, x, y, radius + 1);
        context.color = color;
        FillDiscCoverage(context, x, y, radius);
    };
    const cRGBAPixel current = OpaqueHSV(mHue, mSaturation, mValue);
    marker(PointAtHue(mHue, mMiddleRadius), k / 3, current);
    marker(PointFromSatVal(mSaturation, mValue), k / 3, current);
    for (int32_t i = 0; i < mModel.GetOffsetCount(); ++i) {
        const double h = std::fmod(mModel.GetOffset(i) + mHue, 1.0);
        marker(PointAtHue(h, mMiddleRadius), k / 5, OpaqueHSV(h, mSaturation, mValue));
    }
}

void cColorPanelChromaticWheel::DrawWheelPicture() {
    if (mWheelImage == nullptr || !mWheelImage->HasPixels())
        return;
    mWheelImage->Clear();
    if (mAreaImage)
        mAreaImage->Clear();
    DrawWheelRings();
    const cPoint2D corners[3] = {mHueVertex, mBlackVertex, mWhiteVertex};
    const cRGBAPixel colors[3] = {OpaqueHSV(mHue, 1, 1), {0, 0, 0, 255}, {255, 255, 255, 255}};
    FillShadedTriangle(mWheelImage, corners, colors);
    DrawWheelMarkers();
    if (mAreaImage)
        mWheelImage->CopyRectClipDst(0, 0, mAreaImage, mOffsetX, mOffsetY, mWheelImage->mWidth, mWheelImage->mHeight);
}
