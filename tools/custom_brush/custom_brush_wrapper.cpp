/*
 * Works out where a scaled, turned and tilted brush rectangle lands on the image, then resamples
 * the frame and paints it there span by span. GetCustomBrushDabCorners is the shared geometry: the
 * stamping constructor and GetDabBox both call it, so the reported box follows the painted area.
 * The constructor picks the quality, creates the pixel source, gives the corner mapping to the
 * perspective base and runs it. Resampled spans come back through ComposeSpan to EmitSpan, which
 * does pick-up, shift and kernel in that order. Spans share the live image and the atomic sums;
 * their other working data is local or per thread.
 */
#include "tools/custom_brush/custom_brush_wrapper.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "image/box_sampling.h"
#include "image/mask_block.h"
#include "image/pixel_source.h"
#include "image/quad_mapping.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"

namespace nCustomBrushWrapper {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Read without a lock whenever wrapToScreen corners are placed, so install a mapping before such
// work starts and not while it runs.
cCustomBrushViewMapping gViewMapping;

// The angle brought into [0, 2 pi); anything that is not a number counts as 0.
double NormalAngle(double angle) {
    if (!std::isfinite(angle))
        return 0.0;
    // fmod keeps the sign of its argument, so -pi / 2 stays negative here and becomes 3 pi / 2 in
    // the next step.
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0)
        angle += kTwoPi;
    // A tiny negative angle plus 2 pi can round to exactly 2 pi, which this brings back to 0 to
    // keep the range half open.
    if (angle >= kTwoPi)
        angle -= kTwoPi;
    return angle;
}

// x x m / 255, rounded as the kernels round.
inline int32_t Scale255(int32_t c, int32_t m) {
    // The product may be negative, as the shift step passes differences of channels; the right
    // shifts then round downwards. 200 x 128 gives e = 25728, then (25728 + 100) >> 8 = 100. A
    // factor of 255 returns the other factor unchanged.
    const int32_t e = c * m + 128;
    return (e + (e >> 8)) >> 8;
}

// A missing mapping or one that reports failure falls back to the identity for this point alone,
// overwriting whatever the callback left in the outputs.
void ImageToView(double x, double y, double& vx, double& vy) {
    if (gViewMapping.imageToView == nullptr || !gViewMapping.imageToView(x, y, vx, vy)) {
        vx = x;
        vy = y;
    }
}

void ViewToImage(double x, double y, double& ix, double& iy) {
    if (gViewMapping.viewToImage == nullptr || !gViewMapping.viewToImage(x, y, ix, iy)) {
        ix = x;
        iy = y;
    }
}

int32_t ClampToImage(double value, int32_t size) {
    // Written as a negated comparison so that a NaN also gives 0 and does not reach the integer
    // cast.
    if (!(value > 0.0))
        return 0;
    // Compared as doubles before the cast, because a far-off corner may not fit in 32 bits. The
    // result is the last valid index, not the size.
    if (value >= double(size - 1))
        return std::max(size - 1, 0);
    return int32_t(value);
}

// The row selection of the mapper for the paint context's field skip: the mapper names the rows it keeps.
int32_t RowSelection(const cPaintContext* ctx) {
    if (ctx->skipField == 1)
        return 2;
    if (ctx->skipField == 2)
        return 1;
    return 0;
}

} // namespace nCustomBrushWrapper

using namespace nCustomBrushWrapper;

void SetCustomBrushViewMapping(const cCustomBrushViewMapping& mapping) {
    gViewMapping = mapping;
}

int32_t ResolveCustomBrushQuality(int32_t quality, double scale, double angle) {
    if (quality != 3)
        return quality;
    // Shrinking takes the filtered mip-map whatever the angle is. With setting 3, scale 0.5 gives
    // 2, scale 1 at pi / 2 gives 0, scale 1 at 0.3 gives 1 and scale 2 gives 1.
    if (scale < 0.99999)
        return 2;
    if (scale <= 1.00001) {
        angle = NormalAngle(angle);
        const double pi = std::numbers::pi;
        for (const double right : {0.0, pi / 4.0, pi / 2.0, 3.0 * pi / 4.0})
            if (std::fabs(angle - right) <= 1e-5)
                return 0;
    }
    return 1;
}

void GetBrushFrameCorners(double width, double height, double pixelAspect, double handleX, double handleY,
                          double positionX, double positionY, double scale, double angle, cPoint2D (&corners)[4]) {
    // A zero, negative or NaN aspect counts as square pixels, which also keeps the division by a
    // below defined.
    const double a = pixelAspect > 0.0 ? pixelAspect : 1.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double left = -handleX, right = width - handleX;
    // Heights are stretched by the aspect so that the turn happens in square units, and Y is
    // divided by it again afterwards. For a 10 x 10 brush with handle (5, 5), aspect 2 and angle
    // pi / 2, the top left corner starts at (-5, -10) and ends at offset (-10, 2.5).
    const double top = (-handleY) * a, bottom = (height - handleY) * a;
    const cPoint2D relative[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int32_t i = 0; i < 4; ++i) {
        const double X = relative[i].x * c + relative[i].y * s;
        const double Y = (relative[i].y * c - relative[i].x * s) / a;
        corners[i] = {positionX + X * scale, positionY + Y * scale};
    }
}

void GetCustomBrushDabCorners(const cPenEvent* projection, bool wrapToScreen, double width, double height,
                              double pixelAspect, double handleX, double handleY, double x, double y, double scale,
                              double angle, cPoint2D (&corners)[4]) {
    const double left = -handleX, right = width - handleX;
    const double top = -handleY, bottom = height - handleY;
    const cPoint2D relative[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Without wrapToScreen this is the same turn as in GetBrushFrameCorners, so a change to one
    // has to be matched in the other for frame and dab to agree.
    if (!wrapToScreen) {
        const double a = pixelAspect > 0.0 ? pixelAspect : 1.0;
        for (int32_t i = 0; i < 4; ++i) {
            const double X = relative[i].x, Y = relative[i].y;
            const double u = c * X + s * a * Y;
            const double v = (c * a * Y - s * X) / a;
            corners[i] = {u * scale + x, v * scale + y};
        }
    } else {
        // Only the placing point goes to the view; the scaled offsets are turned and added there,
        // so the brush size counts in view units and the pixel aspect is not used. Each corner
        // then returns to the image on its own.
        double viewX = 0.0, viewY = 0.0;
        ImageToView(x, y, viewX, viewY);
        for (int32_t i = 0; i < 4; ++i) {
            const double X = relative[i].x * scale, Y = relative[i].y * scale;
            double imageX = 0.0, imageY = 0.0;
            ViewToImage(viewX + X * c + Y * s, viewY + Y * c - X * s, imageX, imageY);
            corners[i] = {imageX, imageY};
        }
    }
    // The tilt comes last, in image pixels, and so acts on the final corners of either branch.
    ProjectBrushQuad(projection, corners);
}

void ProjectBrushQuad(const cPenEvent* sample, cPoint2D (&corners)[4]) {
    if (sample == nullptr || !sample->altitude.valid || sample->altitude.value == 1.0 ||
        !std::isfinite(sample->altitude.value))
        return;
    const double pi = std::numbers::pi;
    cPoint2D centre{0.0, 0.0};
    for (const cPoint2D& corner : corners) {
        centre.x += corner.x * 0.25;
        centre.y += corner.y * 0.25;
    }
    // The largest distance from centre to corner, so the square built from it encloses the whole
    // quad at any turn.
    double radius = 0.0;
    for (const cPoint2D& corner : corners)
        radius = std::max(radius, std::hypot(corner.x - centre.x, corner.y - centre.y));
    // Azimuth is a fraction of a full turn, so 0.25 is pi / 2; an invalid one counts as 0.
    const double u = (sample->azimuth.valid ? sample->azimuth.value : 0.0) * 2.0 * pi;
    const double v = u - pi / 2.0;
    double k = sample->altitude.value;
    // The component is the larger of |cos v| and |sin v| within a turn, so it lies between about
    // 0.707 and 1 and the division can only raise k. Altitude 0.6 with azimuth 0.375 gives v = pi
    // / 4 and k of about 0.85. For negative v the altitude is used as it is.
    if (v >= 0.0) {
        double component = 1.0;
        if (v <= pi / 4.0 || v >= 7.0 * pi / 4.0)
            component = std::cos(v);
        else if (v <= 3.0 * pi / 4.0)
            component = std::sin(v);
        else if (v <= 5.0 * pi / 4.0)
            component = -std::cos(v);
        else
            component = -std::sin(v);
        if (component != 0.0)
            k /= component;
    }
    // The lower bound limits how strongly the quad is distorted. std::max returns a NaN first
    // argument unchanged, as an infinite azimuth produces, so the finite test has to follow.
    k = std::max(k, 0.5);
    if (!std::isfinite(k))
        return;
    const double C = std::cos(u), S = std::sin(u);
    // Turns an offset by the azimuth about the centre, so both quads below are aligned with the
    // tilt and not with the image axes.
    auto place = [&](double a, double b) { return cPoint2D{centre.x + C * a + S * b, centre.y + C * b - S * a}; };
    const double R = radius;
    const cPoint2D square[4] = {place(-R, -R), place(R, -R), place(R, R), place(-R, R)};
    // One edge grows by 1 / k and the opposite one shrinks by k. With R = 10 and k = 0.5 the first
    // edge spans -20 to 20 at -20 and the other -5 to 5 at 5. At k = 1 the trapezoid equals the
    // square and nothing moves.
    const cPoint2D trapezoid[4] = {place(-R / k, -R / k), place(R / k, -R / k), place(k * R, k * R),
                                   place(-k * R, k * R)};
    cProjectiveMatrix m;
    QuadToQuad(m, trapezoid, square);
    for (cPoint2D& corner : corners) {
        cPoint2D mapped;
        if (m.MapPoint(corner, mapped))
            corner = mapped;
    }
}

cCustomBrushRect GetDabBox(const cPenEvent* projection, bool wrapToScreen, double width, double height,
                           double pixelAspect, double handleX, double handleY, double x, double y, double scale,
                           double angle) {
    cPoint2D corners[4];
    GetCustomBrushDabCorners(projection, wrapToScreen, width, height, pixelAspect, handleX, handleY, x, y, scale, angle,
                             corners);
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const cPoint2D& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    cCustomBrushRect box;
    // Corners that are not numbers (a scale or handle that is not one) give an empty box.
    for (const cPoint2D& p : corners)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return box;
    // Limiting to 1e9 either way keeps the cast defined and lets the width, at most about 2e9,
    // still fit in 32 bits.
    const auto toInt = [](double value) { return int32_t(std::clamp(value, -1e9, 1e9)); };
    // The margin also takes in the half pixel that the wrapper adds and this box leaves out. An
    // extent of 10.3 to 20.6 gives x = 9 and w = 14, columns 9 to 22; the wrapper's 10.8 to 21.1
    // covers columns 10 to 22.
    box.x = toInt(std::floor(minX)) - 1;
    box.y = toInt(std::floor(minY)) - 1;
    box.w = toInt(std::ceil(maxX)) - box.x + 2;
    box.h = toInt(std::ceil(maxY)) - box.y + 2;
    return box;
}

cWrappingCustomBrushImage::cWrappingCustomBrushImage(const cPenEvent* projection, bool wrapToScreen,
                                                     const cRGBABlock* frame, double handleX, double handleY,
                                                     cPaintContext* ctx, double x, double y, double scale,
                                                     double opacity, tToolImageSpanKernel kernel, int32_t quality,
                                                     double angle, double shiftStrength, const cRGBABlock* shiftImage,
                                                     int32_t shiftOriginX, int32_t shiftOriginY, bool pickUp,
                                                     const uint32_t* pickUpColour, const cRGBABlock* pickUpImage)
    : mFrame(frame), mHandleX(handleX), mHandleY(handleY), mContext(ctx), mX(x), mY(y), mScale(scale),
      mOpacity(opacity), mKernel(kernel), mShiftStrength(float(shiftStrength)), mShiftImage(shiftImage),
      mShiftOriginX(shiftOriginX), mShiftOriginY(shiftOriginY), mPickUp(pickUp),
      mPickUpColour(pickUpColour != nullptr ? *pickUpColour : 0), mPickUpImage(pickUpImage) {
    // The quality is settled before any early return, so Quality() is meaningful even when nothing
    // is stamped. Each early return leaves mStamped false and the rectangle empty. The frame,
    // context and images are kept as plain pointers and must stay alive while the stamp runs.
    angle = NormalAngle(angle);
    mQuality = ResolveCustomBrushQuality(quality, scale, angle);
    if (frame == nullptr || !frame->HasPixels() || frame->Width() <= 0 || frame->Height() <= 0 || ctx == nullptr ||
        ctx->currentImage == nullptr || !ctx->currentImage->HasPixels() || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(scale))
        return;
    // Owned by this object and deleted in the destructor. SampleSpan uses it without a test, so it
    // must exist before Run.
    mPixelSource = nImage8::CreatePixelSource(frame, mQuality, 0);
    if (mPixelSource == nullptr)
        return;
    mSpanContext = ctx->GetSpanContext();
    // The smaller of both sizes, so that the mapper's bounds hold for the context and for the
    // actual pixels.
    const int32_t imageWidth = std::min(ctx->width, ctx->currentImage->Width());
    const int32_t imageHeight = std::min(ctx->height, ctx->currentImage->Height());
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    double px = x + 0.5, py = y + 0.5;
    // Nearest sampling snaps the placing point to a whole pixel: x = 10.3 becomes 10 and 10.5
    // becomes 11. An unscaled, unturned frame with a whole handle then falls exactly on the pixel
    // grid.
    if (mQuality == 0 && !wrapToScreen) {
        px = std::floor(px);
        py = std::floor(py);
    }
    GetCustomBrushDabCorners(projection, wrapToScreen, frame->Width(), frame->Height(), ctx->pixelAspect, handleX,
                             handleY, px, py, scale, angle, mCorners);
    double minX = mCorners[0].x, maxX = mCorners[0].x, minY = mCorners[0].y, maxY = mCorners[0].y;
    for (const cPoint2D& p : mCorners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    mRect.x = ClampToImage(std::floor(minX), imageWidth);
    mRect.w = ClampToImage(std::ceil(maxX), imageWidth) - mRect.x + 1;
    mRect.y = ClampToImage(std::floor(minY), imageHeight);
    mRect.h = ClampToImage(std::ceil(maxY), imageHeight) - mRect.y + 1;
    const double w = frame->Width(), h = frame->Height();
    // Listed in the same order as mCorners, top left first and then clockwise; the mapping pairs
    // them by index, so a different order would flip or twist the brush.
    const cPoint2D source[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Setup(imageWidth, imageHeight, source, mCorners, mQuality != 0 ? 1 : 0, RowSelection(ctx), false, false);
    // Clamping turns a dab wholly above or below the image into a one-row rectangle at the border,
    // so the unclamped extents are tested and the rectangle is emptied.
    if (!Prepare() || std::floor(maxY) < 0.0 || std::floor(minY) >= imageHeight) {
        mRect = cCustomBrushRect{};
        return;
    }
    mStamped = true;
    // Runs inside the constructor, so virtual calls resolve to this class's overrides; a class
    // derived from this one could not replace them for the stamp.
    Run();
}

cWrappingCustomBrushImage::~cWrappingCustomBrushImage() {
    delete mPixelSource;
}

int64_t cWrappingCustomBrushImage::PickUpSum(int32_t index) const {
    return index >= 0 && index < 5 ? mSums[index].load() : 0;
}

cRGBAPixel cWrappingCustomBrushImage::SampleArea(double x, double y, double width, double height) {
    return SampleBoxAverage(mFrame, x, y, width, height);
}

cRGBAPixel cWrappingCustomBrushImage::SamplePoint(double x, double y) {
    // The range test comes before the cast because truncation would turn -0.5 into column 0. The
    // negated form sends NaN to transparent too.
    if (!(x >= 0.0) || !(y >= 0.0) || x >= mFrame->Width() || y >= mFrame->Height())
        return cRGBAPixel{0, 0, 0, 0};
    return mFrame->Row(int32_t(y))[int32_t(x)];
}

void cWrappingCustomBrushImage::SampleSpan(double x, double y, double stepX, double stepY, double footprintWidth,
                                           double footprintHeight, cRGBAPixel* out, int32_t count) {
    // The line's end is the last sample itself: x = 10, step 0.5 and count 5 end at 12.
    const double last = count - 1;
    mPixelSource->SampleLineFiltered(out, x, y, x + last * stepX, y + last * stepY, count, footprintWidth,
                                     footprintHeight);
}

void cWrappingCustomBrushImage::SampleSpanNearest(double x, double y, double stepX, double stepY, cRGBAPixel* out,
                                                  int32_t count) {
    // Each position is computed from the start and not by repeated adding, so rounding errors do
    // not build up along a long span.
    for (int32_t i = 0; i < count; ++i)
        out[i] = SamplePoint(x + i * stepX, y + i * stepY);
}

void cWrappingCustomBrushImage::SamplePoints(const double* xs, const double* ys, cRGBAPixel* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        out[i] = SamplePoint(xs[i], ys[i]);
}

void cWrappingCustomBrushImage::ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) {
    EmitSpan(span, x, y, count);
}

void cWrappingCustomBrushImage::EmitSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) {
    if (count <= 0 || y < 0 || x < 0)
        return;
    cRGBABlock* live = mContext->currentImage;
    // A span that does not fit the live row is dropped whole, not trimmed.
    if (live == nullptr || y >= live->Height() || x + count > live->Width())
        return;
    // The pick-up output, one spare pixel past the end for readers that look one pixel ahead.
    thread_local std::vector<cRGBAPixel> pickUpSpan;
    // Replaces the span with the pick-up colour scaled by the brush alpha, so the steps below see
    // that colour and its alpha, not the frame's. The colours underneath are read before the shift
    // step changes this row.
    if (mPickUp) {
        pickUpSpan.assign(size_t(count) + 1, cRGBAPixel{0, 0, 0, 0});
        const cRGBAPixel colour = ArgbPixel(mPickUpColour);
        const cRGBABlock* under = mPickUpImage != nullptr ? mPickUpImage : live;
        const bool rowInside = under->HasPixels() && y < under->Height();
        const cRGBAPixel* underRow = rowInside ? under->Row(y) : nullptr;
        int64_t sums[5] = {};
        for (int32_t i = 0; i < count; ++i) {
            const int32_t m = span[i].a;
            if (m == 0)
                continue;
            pickUpSpan[size_t(i)] = cRGBAPixel{uint8_t(Scale255(colour.b, m)), uint8_t(Scale255(colour.g, m)),
                                               uint8_t(Scale255(colour.r, m)), uint8_t(Scale255(colour.a, m))};
            if (underRow != nullptr && x + i < under->Width()) {
                const cRGBAPixel p = underRow[x + i];
                sums[0] += int64_t(p.r) * m;
                sums[1] += int64_t(p.g) * m;
                sums[2] += int64_t(p.b) * m;
                sums[3] += int64_t(p.a) * m;
            }
            // The weight counts even where the pick-up image has no pixel, so such places act as
            // transparent black in an average taken from the sums.
            sums[4] += m;
        }
        // Totals are gathered per span and added once, which keeps atomic traffic low. Integer
        // addition makes the result independent of the order in which the workers finish.
        for (int32_t k = 0; k < 5; ++k)
            if (sums[k] != 0)
                mSums[k].fetch_add(sums[k]);
        span = pickUpSpan.data();
    }
    if (mShiftStrength > 0.0f && mShiftImage != nullptr && mShiftImage->HasPixels()) {
        const int32_t sy = y - mShiftOriginY;
        const cMask8Block* stencil = mContext->stencilMask;
        // The stencil is used only when it covers the whole span; otherwise the shift weight stays
        // unmasked.
        const uint8_t* stencilRow =
            stencil != nullptr && stencil->HasSamples() && y < stencil->mHeight && x + count <= stencil->mWidth
                ? stencil->Row(y) + x
                : nullptr;
        if (sy >= 0 && sy < mShiftImage->Height()) {
            const cRGBAPixel* shiftRow = mShiftImage->Row(sy);
            cRGBAPixel* liveRow = live->Row(y) + x;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t m = span[i].a;
                const int32_t sx = x + i - mShiftOriginX;
                if (m == 0 || sx < 0 || sx >= mShiftImage->Width())
                    continue;
                // Alpha 200 at strength 0.5 gives weight 100, and a stencil value of 128 lowers it
                // to 50. Strengths above 1 saturate at 255.
                int32_t w = int32_t(std::lround(double(m) * double(mShiftStrength)));
                w = std::clamp(w, 0, 255);
                if (stencilRow != nullptr)
                    w = Scale255(w, stencilRow[i]);
                const cRGBAPixel s = shiftRow[sx];
                cRGBAPixel& t = liveRow[i];
                // Moves the channel towards the shift image by w / 255: from 200 towards 100 with
                // w = 50 gives 180. The result stays between the two values, so it fits a byte; w
                // = 255 copies the source exactly.
                t.b = uint8_t(t.b + Scale255(w, s.b - t.b));
                t.g = uint8_t(t.g + Scale255(w, s.g - t.g));
                t.r = uint8_t(t.r + Scale255(w, s.r - t.r));
                t.a = uint8_t(t.a + Scale255(w, s.a - t.a));
            }
        }
    }
    // The kernel paints over pixels the shift step has already changed; without a kernel those
    // changes remain. Opacity enters only here and affects neither the shift nor the sums.
    if (mKernel != nullptr) {
        // Presents the span as an image one row high. It points into the caller's span or this
        // thread's pick-up buffer, so it is valid only during this call.
        const cRGBABlock row = cRGBABlock::ConstructWrapping(const_cast<cRGBAPixel*>(span), count, 1, 0);
        mKernel(row, 0, 0, mSpanContext, x, y, count, 1, mOpacity);
    }
}
