/*
 * Blurs a picture along circles around a centre by averaging, for a pixel, samples on an arc to
 * both sides of it. Render checks the pictures and goes through RenderFrame to ShadeField, which
 * stores the frame's settings and a cosine and sine table in members and then calls Run.
 * ProcessItem shades one row from those members, with ArcAverage at full quality or ArcAverageFast
 * for a preview. Rows are shaded in parallel, so the members must be complete before Run and stay
 * unchanged until it returns; one filter object can therefore shade one frame at a time.
 */
#include "effects/filters/radial_blur_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "config/localisation.h"
#include "effects/engines/engine.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextRadialName = 40400;
constexpr uint32_t kTextRadialCentre = 40410;
constexpr uint32_t kTextRadialAmount = 40411;
constexpr uint32_t kTextRadialCentreTip = 40450;
constexpr uint32_t kTextRadialAmountTip = 40451;
// 1024 / 2 pi in single precision, and a quarter of pi: the blur angle of 100 %.
constexpr float kRadialTableScale = 162.97466f;
constexpr float kRadialQuarterPi = 0.7853982f;
constexpr float kRadialHalfTurn = 3.1415927f;
// Bounds that keep a centre far off the picture from overflowing whole numbers or walking arcs without end: the
// points of an arc are held this far around the picture, and an arc half takes at most this many steps.
constexpr float kRadialReach = 65536.0f;
constexpr int32_t kRadialMostSteps = 1 << 20;

// Keeps the result between -65536 and size + 65536, so the conversion to a whole number is defined
// and the differences taken in AccumulateLine cannot overflow. The conversion cuts towards zero,
// so -0.7 becomes 0.
int32_t RadialWhole(float v, int32_t size) {
    // A value that is not a number (the arc of a centre at infinity) is held at the near end.
    return int32_t(v > -kRadialReach ? std::min(v, float(size) + kRadialReach) : -kRadialReach);
}

// The angle of (dx, dy), with the vertical directions given exactly.
float RadialAngle(float dx, float dy) {
    // Rows count downwards, so a positive dy points down. Straight up is given as three quarters
    // of a turn where atan2 would give minus a quarter; ArcAt wraps both to the same direction.
    // The centre itself gets angle 0.
    if (dx == 0)
        return dy < 0 ? 4.712389f : dy > 0 ? 1.5707964f : 0.0f;
    return std::atan2(dy, dx);
}

// The sums have room for the longest careful arc: 2 * 2^20 + 3 samples of 255 come to 534,774,525,
// well within 32 bits.
void RadialAdd(uint32_t* sums, cRGBAPixel p) {
    sums[0] += p.b;
    sums[1] += p.g;
    sums[2] += p.r;
    sums[3] += p.a;
}

// Cuts the fraction off instead of rounding. The count must not be zero; both callers start it at
// 1 with the pixel itself.
cRGBAPixel RadialMean(const uint32_t* sums, uint32_t count) {
    return cRGBAPixel{uint8_t(sums[0] / count), uint8_t(sums[1] / count), uint8_t(sums[2] / count),
                      uint8_t(sums[3] / count)};
}

} // namespace

const cGUID& cFSFRadialBlur::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32a0a200-bc40-11d7-9d4b-00105aafaaab");
    return id;
}

const cGUID& cFSFRadialBlur::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32d3367a-bc40-11d7-800a-00105aafaaab");
    return id;
}

void cFSFRadialBlur::Register() {
    RegisterFilterClassAndBin<cFSFRadialBlur>(cWString(u"RadialBlur"));
}

cFSFRadialBlur::cFSFRadialBlur(cFilterStack* stack)
    : cFilter(stack, cWString(u"RadialBlur"), GetLocalizedText(kTextRadialName), true) {
    mCentre = new cParameterPoint2(this, GetLocalizedText(kTextRadialCentre), CurrentClipCentre(), false, 0, 0,
                                   GetLocalizedText(kTextRadialCentreTip));
    AddParameter(mCentre);
    mAmount = new cParameterBoundedDouble(this, GetLocalizedText(kTextRadialAmount), kDefaultAmount, 0.0, 10000.0,
                                          false, 0, 0, GetLocalizedText(kTextRadialAmountTip), cWString(), 1.0);
    AddParameter(mAmount);
}

cFSFRadialBlur::~cFSFRadialBlur() = default;

cFilter* cFSFRadialBlur::NewInstance() {
    return new (std::nothrow) cFSFRadialBlur(Stack());
}

// Handles just the centre, whose default depends on the current clip and so has to be worked out
// at the time of the reset.
void cFSFRadialBlur::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mCentre)
        mCentre->SetValue(CurrentClipCentre());
}

void cFSFRadialBlur::Reset() {
    cFilter::Reset();
    mCentre->SetValue(CurrentClipCentre());
    mAmount->SetValue(kDefaultAmount);
}

cMetaHudContext* cFSFRadialBlur::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaPath(context, mCentre)->SetEnabled(1);
    return context;
}

void cFSFRadialBlur::RenderFrame(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context,
                                 int32_t field) {
    const cPathPoint2D centre = mCentre->Value();
    // A preview takes the fast path; Preview == 0 selects the careful one.
    ShadeField(destination, source, centre.x, centre.y, mAmount->Value(), context.PixelAspect, context.Preview == 0,
               field, &context);
}

void cFSFRadialBlur::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        RenderFrame(source, destination, context, 0);
        return;
    }
    // The work picture serves as the source here, and the field number makes ProcessItem write
    // that field's rows alone, so the two passes share one destination.
    RenderEachField(*this, source, destination, context,
                    [&](cRGBABlock* work, int32_t field) { RenderFrame(work, destination, context, field); });
}

// Sets up the members that the row workers read, then shades. The context may be null, in which
// case the rows cannot be aborted.
void cFSFRadialBlur::ShadeField(cRGBABlock* destination, const cRGBABlock* source, double centreX, double centreY,
                                double amount, double pixelAspect, bool careful, int32_t field,
                                cFilterRenderContext* context) {
    if (destination == nullptr || source == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    // A zero, negative or not-a-number aspect counts as square pixels, which also keeps the
    // inverse below from dividing by zero.
    const double aspect = pixelAspect > 0 ? pixelAspect : 1.0;
    mDestination = destination;
    mSource = source;
    // A centre is held as far around the picture as the arcs' points, and an arc's length at what the blur sweeps at
    // the picture's diagonal: a centre far outside the picture then costs no more than one in a corner.
    mCentreX = std::clamp(float(nRender8::EngineCoordinate(centreX, source->Width())), -kRadialReach,
                          float(source->Width()) + kRadialReach);
    mCentreY = std::clamp(float(nRender8::EngineCoordinate(centreY, source->Height())), -kRadialReach,
                          float(source->Height()) + kRadialReach);
    mReach = float(std::hypot(double(source->Width()), double(source->Height())));
    mFactor = float(amount * 0.01);
    mAspect = float(aspect);
    mInverseAspect = float(1.0 / aspect);
    mCareful = careful ? 1 : 0;
    mField = field;
    mContext = context;
    if (std::fabs(mFactor) < 0.01f) {
        source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
        return;
    }
    // An entry covers 2 pi / 1024, so entry 256 is a quarter turn. kRadialTableScale is the
    // inverse of this spacing, and the two must change together.
    for (int32_t i = 0; i <= kArcSteps; ++i) {
        const double angle = i * 2 * 0.0030679615757712823;
        mArc[i][0] = float(std::cos(angle));
        mArc[i][1] = float(std::sin(angle));
    }
    Run();
}

void cFSFRadialBlur::Run() {
    // The last index is inclusive, hence the height less one.
    if (mDestination != nullptr)
        RunParallel(0, mDestination->Height() - 1);
}

void cFSFRadialBlur::ProcessItem(int32_t row) {
    // The abort flag is looked at once per row, and rows not yet begun then keep what the
    // destination held. Field 1 writes the odd rows and field 2 the even ones; field 0 writes them
    // all.
    if ((mContext != nullptr && mContext->Abort.load(std::memory_order_relaxed) != 0) ||
        (mField == 1 && row % 2 == 0) || (mField == 2 && row % 2 == 1))
        return;
    // This is the whole angle, half of it to each side: 100 % gives a quarter of pi, so an arc
    // reaches 22.5 degrees either way.
    const float blurAngle = mFactor * kRadialQuarterPi;
    const int32_t width = mSource->Width();
    // Rows read pixels from all over the source while others are being written, so the destination
    // must be a separate picture, or blurred pixels would be blurred again.
    cRGBAPixel* out = mDestination->Row(row);
    if (mCareful) {
        for (int32_t c = 0; c < width; ++c)
            out[c] = ArcAverage(c, row, blurAngle);
        return;
    }
    // One arc serves two columns. With a width of 5, columns 1 and 3 fill 0 to 3, and column 4 is
    // left for the step after the loop.
    for (int32_t c = 1; c < width; c += 2) {
        const cRGBAPixel v = ArcAverageFast(c, row, blurAngle);
        out[c - 1] = v;
        out[c] = v;
    }
    // The last column of an odd width (the only one of a single column) takes its own value.
    if (width % 2 == 1)
        out[width - 1] = ArcAverageFast(width - 1, row, blurAngle);
}

// Gives the angle to one side of the pixel. The limit of half a turn is reached at 800 %. Beyond
// mReach the angle shrinks as the radius grows, so the length stays the same: with a reach of 1000
// and a radius of 4000, 0.4 becomes 0.1, and both sweep 400 pixels.
float cFSFRadialBlur::ArcHalf(float blurAngle, float radius) const {
    // Past one whole turn an arc only goes over the same pixels again.
    const float half = std::clamp(blurAngle * 0.5f, -kRadialHalfTurn, kRadialHalfTurn);
    return radius <= mReach ? half : half * (mReach / radius);
}

void cFSFRadialBlur::ArcAt(float angle, float& c, float& s) const {
    // The mask wraps angles of either sign into one turn, which works only while kArcSteps is a
    // power of two. An angle of -0.1 gives -16, which wraps to entry 1008 of 1024.
    const int32_t index = int32_t(angle * kRadialTableScale) & (kArcSteps - 1);
    c = mArc[index][0];
    s = mArc[index][1];
}

cRGBAPixel cFSFRadialBlur::ArcAverage(int32_t column, int32_t row, float blurAngle) const {
    const int32_t width = mSource->Width();
    const int32_t height = mSource->Height();
    const float dx = float(column) + 0.5f - mCentreX;
    // The aspect turns rows into units of a column's width, so the arc is a true circle on screen.
    // radiusY below turns the distance back into rows.
    const float dy = (float(row) + 0.5f - mCentreY) * mAspect;
    const float radius = std::sqrt(dx * dx + dy * dy);
    const float phi = RadialAngle(dx, dy);
    const float radiusY = radius * mInverseAspect;
    const float half = ArcHalf(blurAngle, radius);
    const float length = radius * half;
    // Tests the full circle, not just the arc, and leaves a margin for the neighbours that
    // bilinear sampling reads. When it holds, the samples need no clamping.
    const bool inside = mCentreX - radius > 1 && mCentreY - radiusY > 1 && mCentreX + radius < float(width - 2) &&
                        mCentreY + radiusY < float(height - 2);
    uint32_t sums[4] = {0, 0, 0, 0};
    RadialAdd(sums, mSource->At(column, row));
    uint32_t count = 1;
    auto sample = [&](float angle) {
        float c = 0, s = 0;
        ArcAt(angle, c, s);
        float x = mCentreX + radius * c;
        float y = mCentreY + radiusY * s;
        // An arc half of more than 50 pixels brings over a hundred samples, and whole pixels are
        // taken. A shorter one has few, so each is blended from its neighbours, as jumps between
        // pixels would weigh more in the mean.
        if (length > 50) {
            int32_t i = RadialWhole(x, width), j = RadialWhole(y, height);
            if (!inside) {
                i = std::clamp(i, 0, width - 1);
                j = std::clamp(j, 0, height - 1);
            }
            RadialAdd(sums, mSource->At(i, j));
        } else if (inside) {
            RadialAdd(sums, SampleBilinearUnchecked(mSource, x, y));
        } else {
            // Held to the pixel centres of the edges; the neighbours past the last column and row are the edge's.
            x = std::clamp(x, 0.5f, float(width) - 0.5f);
            y = std::clamp(y, 0.5f, float(height) - 0.5f);
            RadialAdd(sums, SampleBilinearClamp(mSource, x, y));
        }
    };
    if (length > 0) {
        // This equals 1 / radius, so samples lie one pixel apart along the arc. At radius 40 and
        // 100 % the length is 15.7: 15 samples to each side, the two ends and the pixel itself
        // make 33. A radius of zero skips the loop and with it the division.
        const float step = half / length;
        for (int32_t k = 1; k <= kRadialMostSteps; ++k) {
            const float t = step * float(k);
            // Stops short of the end, which is sampled once per side after the loop.
            if (!(t < half))
                break;
            sample(phi + t);
            sample(phi - t);
            count += 2;
        }
    }
    sample(phi + half);
    sample(phi - half);
    count += 2;
    return RadialMean(sums, count);
}

// Replaces the arc by straight lines between points on it and averages the whole pixels they
// cross, without any blending.
cRGBAPixel cFSFRadialBlur::ArcAverageFast(int32_t column, int32_t row, float blurAngle) const {
    const float dx = float(column) - mCentreX;
    const float dy = (float(row) - mCentreY) * mAspect;
    const float radius = std::sqrt(dx * dx + dy * dy);
    const float phi = RadialAngle(dx, dy);
    const float radiusY = radius * mInverseAspect;
    const float half = ArcHalf(blurAngle, radius);
    // A line spans about 16 pixels of arc. At radius 100 and 100 % this gives 2.45 segments: two
    // lines of 0.16 radians per side, then a shorter one to the arc's end.
    const float segments = radius * half * 0.0625f;
    const int32_t steps = int32_t(std::min(segments, float(kRadialMostSteps)));
    const float step = segments > 0 ? half / segments : 0.0f;
    uint32_t sums[4] = {0, 0, 0, 0};
    RadialAdd(sums, mSource->At(column, row));
    uint32_t count = 1;
    auto point = [&](float angle, int32_t& x, int32_t& y) {
        float c = 0, s = 0;
        ArcAt(angle, c, s);
        x = RadialWhole(mCentreX + radius * c, mSource->Width());
        y = RadialWhole(mCentreY + radiusY * s, mSource->Height());
    };
    for (const float sign : {1.0f, -1.0f}) {
        // Each side starts again from the pixel. Lines leave out their start, so neither the pixel
        // nor the joints between lines are counted twice.
        int32_t x = column, y = row;
        for (int32_t i = 1; i <= steps; ++i) {
            int32_t nx = 0, ny = 0;
            point(phi + sign * float(i) * step, nx, ny);
            count += uint32_t(AccumulateLine(x, y, nx, ny, sums, false));
            x = nx;
            y = ny;
        }
        int32_t ex = 0, ey = 0;
        point(phi + sign * half, ex, ey);
        count += uint32_t(AccumulateLine(x, y, ex, ey, sums, false));
    }
    return RadialMean(sums, count);
}

// Walks a Bresenham line and returns how many pixels it added, which the caller must add to its
// count. From (0, 0) to (3, 1) without the start it adds (1, 0), (2, 1) and (3, 1). A line that
// ends where it starts adds nothing and returns 0.
int32_t cFSFRadialBlur::AccumulateLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t* sums,
                                       bool includeStart) const {
    const int32_t width = mSource->Width();
    const int32_t height = mSource->Height();
    auto inImage = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < width && y < height; };
    // If both ends lie in the picture, so does every point between them, and the clamping can be
    // skipped. Otherwise points outside count as the nearest edge pixel.
    const bool clampPoints = !inImage(x0, y0) || !inImage(x1, y1);
    const int32_t ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
    const int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const int32_t points = std::max(ax, ay) + 1;
    int32_t x = x0, y = y0;
    int32_t error = ax - ay;
    int32_t added = 0;
    for (int32_t k = 0; k < points; ++k) {
        if (k > 0 || includeStart) {
            const int32_t px = clampPoints ? std::clamp(x, 0, width - 1) : x;
            const int32_t py = clampPoints ? std::clamp(y, 0, height - 1) : y;
            RadialAdd(sums, mSource->At(px, py));
            ++added;
        }
        // Taken before either test, so that both judge the same error; a diagonal move passes
        // both.
        const int32_t twice = 2 * error;
        if (twice > -ay) {
            error -= ay;
            x += sx;
        }
        if (twice < ax) {
            error += ax;
            y += sy;
        }
    }
    return added;
}

} // namespace nFilterStack
