/*
 * Cuts a pie sector out of an image in place: the progress becomes an angle, the angle a polygon
 * around a pivot, and the polygon a share per pixel that scales its channels. RenderWipeRotary
 * builds the engine on the stack and runs it once. Render settles both ends of the progress range
 * first, then works row by row with one reused coverage buffer.
 */
#include "effects/engines/wipe_rotary.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/polygon_scan_converter.h"
#include "image/rgba_block.h"

namespace nRender8 {

void cWipeRotary::Render() {
    // At progress 0 start equals end in each table row, which would leave the arc's extent
    // ambiguous.
    if (mImage == nullptr || !mImage->HasPixels() || mProgress < 0.001)
        return;
    if (mProgress > 0.999) {
        mImage->Clear();
        return;
    }
    const double w = mImage->Width();
    const double h = mImage->Height();
    constexpr double pi = std::numbers::pi;
    // The angle cleared so far: edge pivots see a half turn and use d, corners a quarter turn and
    // use q, the centre a full turn. At progress 0.25 that is 45, 22.5 and 90 degrees.
    const double d = mProgress * pi;
    const double q = mProgress * pi / 2.0;
    struct cSector {
        double px, py, start, end, sweepStart, sweepEnd;
    };
    // Indexed by mType, so the rows must keep the order of eDirection. Start to end spans the
    // cleared gap; the arc runs the other way round and encloses what is kept. The sweep pair
    // opens the gap from the opposite side.
    const cSector sectors[] = {
        {w, h / 2, 3 * pi / 2 - d, 3 * pi / 2, pi / 2, pi / 2 + d},
        {0, h / 2, pi / 2 - d, pi / 2, 3 * pi / 2, 3 * pi / 2 + d},
        {w / 2, h, pi - d, pi, 0, d},
        {w / 2, 0, -d, 0, pi, pi + d},
        {0, 0, -q, 0, 3 * pi / 2, 3 * pi / 2 + q},
        {0, h, pi / 2 - q, pi / 2, 0, q},
        {w, 0, 3 * pi / 2 - q, 3 * pi / 2, pi, pi + q},
        {w, h, pi - q, pi, pi / 2, pi / 2 + q},
        {w / 2, h / 2, pi / 2 - 2 * mProgress * pi, pi / 2, pi / 2, pi / 2 + 2 * mProgress * pi},
    };
    if (mType < 0 || mType > kCentre)
        return;
    const cSector& s = sectors[mType];
    const double start = mSweep ? s.sweepStart : s.start;
    const double end = mSweep ? s.sweepEnd : s.end;
    const int32_t width = mImage->Width();
    const int32_t height = mImage->Height();
    const double aspect = mPixelAspect > 0.0 ? mPixelAspect : 1.0;

    cPolygonScanConverter pie(height, 32);
    pie.Restart();
    // The pivot is the tip of the pie, and closing the contour gives the second straight edge. At
    // aspect 1 the radius is longer than the image's diagonal, so the curved side stays out of
    // view.
    pie.AddPoint(s.px, s.py);
    // Counter-clockwise angles on screen (the vertical divisor is negative), from the start down to the end.
    pie.AddEllipseArc(cPoint2D{s.px, s.py}, 2.0 * std::max(w, h), 1.0, 0.0, -aspect, start, end, true);
    pie.CloseContour();

    std::vector<float> coverage(size_t(width), 0.0f);
    for (int32_t y = 0; y < height; ++y) {
        std::fill(coverage.begin(), coverage.end(), 0.0f);
        pie.RowCoverage(y, 0, width, coverage.data(), true);
        cRGBAPixel* row = mImage->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            // Full coverage gives 256, so the shift by 8 returns the channel unchanged; coverage
            // 0.5 gives 128 and turns 200 into 100.
            const uint32_t f = uint32_t(std::clamp(int32_t(double(coverage[size_t(x)]) * 256.0), 0, 256));
            cRGBAPixel& p = row[x];
            p = cRGBAPixel{uint8_t((p.b * f) >> 8), uint8_t((p.g * f) >> 8), uint8_t((p.r * f) >> 8),
                           uint8_t((p.a * f) >> 8)};
        }
    }
}

void RenderWipeRotary(cRGBABlock* image, cRGBABlock* secondImage, double progress, int32_t type, bool sweep,
                      double pixelAspect) {
    cWipeRotary engine(image, secondImage, progress, type, sweep, pixelAspect);
    engine.Render();
}

} // namespace nRender8
