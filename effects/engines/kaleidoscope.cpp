/*
 * Renders a kaleidoscope by going backwards from each destination pixel to a source position. The
 * entry function checks the arguments and runs a row engine, whose ranges each write only their
 * own destination rows and read the shared source. For each pixel the angle around the centre is
 * folded into a single wedge, turned to the source direction and sampled at the same distance from
 * the source point.
 */
#include "effects/engines/kaleidoscope.h"

#include <cmath>
#include <numbers>

#include "image/point_sampling.h"
#include "image/rgba_block.h"

namespace nRender8 {

cKaleidoscope::cKaleidoscope(const cRGBABlock* source, cRGBABlock* destination, int32_t field, double sourceAngle,
                             double patternAngle, int32_t segments, const cPoint2D& centre,
                             const cPoint2D& sourcePoint, double pixelAspect, bool tiling)
    : cRowEngine(destination), mSource(source), mField(field), mWidth(destination->Width()),
      mHeight(destination->Height()), mSourceAngle(sourceAngle), mAngleDifference(patternAngle - sourceAngle),
      mSegments(segments), mCentre(centre), mSourcePoint(sourcePoint), mWedge(std::numbers::pi / segments),
      mPixelAspect(pixelAspect), mTiling(tiling) {}

// Both ends of the range are included.
void cKaleidoscope::ProcessRange(int32_t first, int32_t last) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        cRGBAPixel* row = mImage->Pixels() + int64_t(y) * mWidth;
        const double dy = ((y + 0.5) - mCentre.y) * mPixelAspect;
        for (int32_t x = 0; x < mWidth; ++x) {
            const double dx = (x + 0.5) - mCentre.x;
            const double rho = std::sqrt(dx * dx + dy * dy);
            double sx, sy;
            if (rho == 0) {
                sx = x + 0.5 + mSourcePoint.x;
                sy = y + 0.5 + mSourcePoint.y;
            } else {
                // The two subtractions together take away the pattern angle, so a = 0 is the
                // pattern's direction.
                double a = std::atan2(dy, dx) - mSourceAngle - mAngleDifference;
                if (a < 0)
                    a += kTwoPi * std::ceil(-a / kTwoPi);
                // Catches a value still just below zero after rounding. Angles above a full turn
                // need no reduction: a turn holds 2n wedges, an even number, so odd and even
                // wedges keep their roles.
                while (a < 0)
                    a += kTwoPi;
                // Fold into one wedge: odd wedges are mirrored.
                const double k = std::ceil(a / mWedge);
                // With n = 6 a wedge is 30 degrees: 50 degrees gives k = 2 and leaves 20, and
                // since index 1 is odd it is mirrored to 10.
                a -= mWedge * (k - 1);
                const double index = k - 1;
                if (index > 0 && std::fmod(index, 2.0) == 1.0)
                    a = mWedge - a;
                a += mSourceAngle;
                sx = std::cos(a) * rho + mSourcePoint.x;
                // Distances were measured with y stretched by the pixel aspect, so the vertical
                // part is divided by it again.
                sy = std::sin(a) * rho / mPixelAspect + mSourcePoint.y;
            }
            row[x] = mTiling ? SampleBilinearTile(mSource, sx, sy) : SampleBilinear(mSource, sx, sy);
        }
    }
}

void RenderKaleidoscope(const cRGBABlock* source, cRGBABlock* destination, int32_t field, double sourceAngle,
                        double patternAngle, int32_t segments, const cPoint2D& centre, const cPoint2D& sourcePoint,
                        double pixelAspect, bool tiling) {
    // On a refused argument the destination stays untouched. Source and destination must differ
    // because pixels are read from all over the source while rows are being written, and segments
    // divides pi. The negated comparison also refuses a NaN aspect.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height() || segments < 1 ||
        !(pixelAspect > 0) || !std::isfinite(pixelAspect) || source == destination || !std::isfinite(sourceAngle) ||
        !std::isfinite(patternAngle) || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
        !std::isfinite(sourcePoint.x) || !std::isfinite(sourcePoint.y))
        return;
    cKaleidoscope engine(source, destination, field, sourceAngle, patternAngle, segments, centre, sourcePoint,
                         pixelAspect, tiling);
    engine.Run();
}

} // namespace nRender8
