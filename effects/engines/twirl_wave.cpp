/*
 * Computes a twirl and a wave backwards: for a destination pixel inside the circle it works out
 * where in the source to read, gathers these positions for a row and has them sampled in one
 * batch. RenderTwirl and RenderWave are the entries; they turn away unusable input, clone the
 * source if it is also the destination, convert degrees to radians and run an engine on the stack.
 * Its ProcessRange takes chunks of rows and passes them to RenderRows. The engines share the
 * clipping in CircleBounds, but the twirl skips pixels outside the circle where the wave copies
 * them.
 */
#include "effects/engines/twirl_wave.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace nRender8 {

namespace {

constexpr double kDegreeToRadian = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;

// The null tests come first because HasPixels is called through both pointers. Equal sizes matter
// since the bounds are taken from the destination alone, while the wave reads the source at the
// same row and column.
bool SameSizeImages(const cRGBABlock* source, const cRGBABlock* destination) {
    return source != nullptr && destination != nullptr && source->HasPixels() && destination->HasPixels() &&
           source->Width() == destination->Width() && source->Height() == destination->Height();
}

// The rectangle of the circle within the image and the band: rows rowFirst .. rowLast, columns colFirst up to but
// not including colEnd.
struct cCircleBounds {
    int32_t rowFirst;
    int32_t rowLast;
    int32_t colFirst;
    int32_t colEnd;
};

// The radius is in display units, so the circle reaches r / aspect rows up and down: cy 30, r 20
// and aspect 2 give rows 20 to 40. The row last may itself be rendered. With rowLimit equal to the
// height, as the wave passes it, last must be a row of the image, as nothing else stops the loop
// there.
cCircleBounds CircleBounds(double cx, double cy, double r, double aspect, int32_t rowLimit, int32_t first, int32_t last,
                           int32_t width) {
    cCircleBounds b;
    const double top = std::floor(cy - r / aspect);
    const double bottom = std::ceil(cy + r / aspect);
    const double left = std::floor(cx - r);
    const double right = std::ceil(cx + r);
    // The doubles are capped before the cast because converting one beyond the range of int32_t is
    // undefined. A NaN edge fails its comparison and falls back to 0 or the limit. A circle wholly
    // left of the image gives a colEnd below colFirst, so the column loop does not run.
    b.rowFirst = std::max(first, top > 0.0 ? int32_t(std::min(top, 2e9)) : 0);
    b.rowLast = std::min(last, bottom < double(rowLimit) ? int32_t(std::max(bottom, -2e9)) : rowLimit);
    b.colFirst = left > 0.0 ? int32_t(std::min(left, 2e9)) : 0;
    b.colEnd = right < double(width) ? int32_t(std::max(right, -2e9)) : width;
    return b;
}

// The source itself, or a copy of it when it is also the destination.
const cRGBABlock* ReadableSource(const cRGBABlock* source, const cRGBABlock* destination,
                                 std::unique_ptr<cRGBABlock>& copy) {
    if (source != destination)
        return source;
    // Without the copy, rows already distorted would be read again as source for others. A failed
    // clone gives null, on which the callers stop.
    copy.reset(cRGBABlock::Clone(source));
    return copy && copy->HasPixels() ? copy.get() : nullptr;
}

} // namespace

cTornado::cTornado(const cRGBABlock* source, cRGBABlock* destination, double radius, double centreX, double centreY,
                   double angleRadians, int32_t field, double pixelAspect)
    : cRowEngine(destination), mSource(source), mRadius(radius), mCentreX(centreX), mCentreY(centreY),
      mAngle(angleRadians), mField(field), mPixelAspect(pixelAspect > 0.0 ? pixelAspect : 1.0) {}

void cTornado::ProcessRange(int32_t first, int32_t last) {
    int32_t begin = 0;
    int32_t end = 0;
    while (TakeChunk(first, last, begin, end))
        RenderRows(begin, end);
}

void cTornado::RenderRows(int32_t first, int32_t last) {
    const double r = mRadius;
    const double a = mPixelAspect;
    const cCircleBounds b = CircleBounds(mCentreX, mCentreY, r, a, mImage->Height() - 1, first, last, mImage->Width());
    const double r2 = r * r;
    // The pixels of a row inside the circle form one run; their positions are worked out first and read in one batch.
    std::vector<double> xs(size_t(std::max(b.colEnd - b.colFirst, 1)));
    std::vector<double> ys(xs.size());
    for (int32_t y = b.rowFirst; y <= b.rowLast; ++y) {
        if (!RowInField(y, mField))
            continue;
        cRGBAPixel* out = mImage->Row(y);
        // Pixel centres lie at half-integers, hence the 0.5. Y is stretched to display units, in
        // which the circle is round, so the sample row is divided by a again below.
        const double Y = (y - mCentreY + 0.5) * a;
        int32_t count = 0;
        int32_t runStart = -1;
        for (int32_t x = b.colFirst; x < b.colEnd; ++x) {
            const double X = x - mCentreX + 0.5;
            const double d2 = X * X + Y * Y;
            if (d2 >= r2) {
                // A row cuts the circle in one unbroken run, so the first outside pixel after it
                // ends the row; those before it are only skipped.
                if (runStart >= 0)
                    break;
                continue;
            }
            if (runStart < 0)
                runStart = x;
            // With r 20 and an angle of 90 degrees, a pixel at distance 10 gets 45 degrees and one
            // near the rim almost none, so the twirl joins the untouched surroundings without a
            // step.
            const double theta = (1.0 - std::sqrt(d2) / r) * mAngle;
            const double c = std::cos(theta);
            const double s = std::sin(theta);
            xs[size_t(count)] = c * X - s * Y + mCentreX;
            ys[size_t(count)] = (s * X + c * Y) / a + mCentreY;
            ++count;
        }
        // Entry n of xs and ys belongs to column runStart + n, which holds because the run has no
        // gaps. A row of the bounds may still miss the circle, leaving count at 0.
        if (count > 0)
            SampleBilinearPoints(mSource, xs.data(), ys.data(), out + runStart, count);
    }
}

cWave::cWave(const cRGBABlock* source, cRGBABlock* destination, double radius, double centreX, double centreY,
             double phaseRadians, double frequency, double amplitude, int32_t field, double pixelAspect)
    : cRowEngine(destination), mSource(source), mRadius(std::fabs(radius)), mCentreX(centreX), mCentreY(centreY),
      mPhase(phaseRadians), mFrequency(frequency), mAmplitude(amplitude == 0.0 ? 1e-4 : amplitude), mField(field),
      mPixelAspect(pixelAspect > 0.0 ? pixelAspect : 1.0) {}

void cWave::ProcessRange(int32_t first, int32_t last) {
    int32_t begin = 0;
    int32_t end = 0;
    while (TakeChunk(first, last, begin, end))
        RenderRows(begin, end);
}

void cWave::RenderRows(int32_t first, int32_t last) {
    const double r = mRadius;
    const double a = mPixelAspect;
    const cCircleBounds b = CircleBounds(mCentreX, mCentreY, r, a, mImage->Height(), first, last, mImage->Width());
    const double angular = mFrequency * kTwoPi;
    // The pixels of a row inside the circle form one run, read in one batch; the others are copied.
    std::vector<double> xs(size_t(std::max(b.colEnd - b.colFirst, 1)));
    std::vector<double> ys(xs.size());
    for (int32_t y = b.rowFirst; y <= b.rowLast; ++y) {
        if (!RowInField(y, mField))
            continue;
        const cRGBAPixel* in = mSource->Row(y);
        cRGBAPixel* out = mImage->Row(y);
        const double Y = (y - mCentreY + 0.5) * a;
        int32_t count = 0;
        int32_t runStart = -1;
        for (int32_t x = b.colFirst; x < b.colEnd; ++x) {
            const double X = x - mCentreX + 0.5;
            const double k = std::sqrt(X * X + Y * Y) / r - 1.0;
            // There is no break here as in the twirl, since the columns to the right of the run
            // have to be copied too.
            if (k >= 0.0) {
                out[x] = in[x];
                continue;
            }
            if (runStart < 0)
                runStart = x;
            // k goes from -1 at the centre to 0 at the rim, where the scale becomes 1 and meets
            // the copied pixels. With frequency 2, phase 0 and amplitude 0.3 the scale is 0.7
            // close to the centre and 0.85 at half the radius.
            const double o = std::cos(k * angular + mPhase) * k * mAmplitude + 1.0;
            xs[size_t(count)] = o * X + mCentreX;
            ys[size_t(count)] = o * Y / a + mCentreY;
            ++count;
        }
        if (count > 0)
            SampleBilinearPoints(mSource, xs.data(), ys.data(), out + runStart, count);
    }
}

void RenderTwirl(const cRGBABlock* source, cRGBABlock* destination, double radius, double centreX, double centreY,
                 double angleDegrees, int32_t field, double pixelAspect) {
    // The negated comparison also turns away a NaN radius.
    if (!(radius > 0.0) || !SameSizeImages(source, destination))
        return;
    // Declared before the engine, so that it is destroyed after it: the engine keeps just a plain
    // pointer to the pixels it reads.
    std::unique_ptr<cRGBABlock> copy;
    const cRGBABlock* readable = ReadableSource(source, destination, copy);
    if (readable == nullptr)
        return;
    cTornado engine(readable, destination, radius, centreX, centreY, angleDegrees * kDegreeToRadian, field,
                    pixelAspect);
    engine.Run();
}

void RenderWave(const cRGBABlock* source, cRGBABlock* destination, double radius, double centreX, double centreY,
                double phaseDegrees, double frequency, double amplitude, int32_t field, double pixelAspect) {
    // A negative radius passes, as the constructor takes its absolute value; 0 may not, because
    // RenderRows divides by the radius.
    if (radius == 0.0 || std::isnan(radius) || !SameSizeImages(source, destination))
        return;
    std::unique_ptr<cRGBABlock> copy;
    const cRGBABlock* readable = ReadableSource(source, destination, copy);
    if (readable == nullptr)
        return;
    cWave engine(readable, destination, radius, centreX, centreY, phaseDegrees * kDegreeToRadian, frequency, amplitude,
                 field, pixelAspect);
    engine.Run();
}

} // namespace nRender8
