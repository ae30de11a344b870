#include "effects/engines/clone.h"

#include <cmath>
#include <numbers>

#include "effects/engines/engine.h"
#include "foundation/geometry.h"
#include "image/perspective_map.h"
#include "image/rgba_block.h"

namespace nRender8 {

void cClone::Mirror() {
    if (mDestination == nullptr || mSource == nullptr || mDestination == mSource || !mDestination->HasPixels() ||
        !mSource->HasPixels() || mDestination->Width() != mSource->Width() ||
        mDestination->Height() != mSource->Height())
        return;
    const double a = mAngle * std::numbers::pi / 180.0;
    const double s = std::sin(a);
    const double c = std::cos(a);
    // The fade of the mirror side as a weight 0 .. 256 (an opacity outside 0 .. 1, or not a number, is clamped).
    const double opacity = mOpacity >= 0.0 ? (mOpacity <= 1.0 ? mOpacity : 1.0) : 0.0;
    const uint32_t w = uint32_t(opacity * 256.0);

    // Reflection across the line: p' = p - 2 d n with n = (s, c) and d the signed distance of p from the line.
    auto reflect = [&](double px, double py) {
        const double d = s * (px - mX) + c * (py - mY);
        return cPoint2D(px - 2.0 * d * s, py - 2.0 * d * c);
    };
    const double width = mSource->Width();
    const double height = mSource->Height();
    const double e = 0.0001;
    {
        // Bilinear sampling (area samples of one pixel), paint mode 0, full opacity, the engine's rows.
        nImage8::cPerspectiveWrappingPixel mapper(mSource, mDestination, reflect(e, e), reflect(width - e, e),
                                                  reflect(width - e, height - e), reflect(e, height - e), 1, mField, 0,
                                                  256, false);
    }
    const int32_t columns = mDestination->Width();
    const int32_t rows = mDestination->Height();
    for (int32_t i = 0; i < rows; ++i) {
        if (!RowInField(i, mField))
            continue;
        cRGBAPixel* out = mDestination->Row(i);
        const cRGBAPixel* in = mSource->Row(i);
        for (int32_t j = 0; j < columns; ++j) {
            const double d = s * (j - mX) + c * (i - mY);
            if (d >= 0.0) {
                const cRGBAPixel p = out[j];
                out[j] = cRGBAPixel{uint8_t(p.b * w >> 8), uint8_t(p.g * w >> 8), uint8_t(p.r * w >> 8),
                                    uint8_t(p.a * w >> 8)};
            } else {
                out[j] = mMirrorOnly ? cRGBAPixel{} : in[j];
            }
        }
    }
}

void RenderClone(cRGBABlock* destination, const cRGBABlock* source, const double point[2], double opacity,
                 double angleDegrees, bool mirrorOnly, int32_t field) {
    if (point == nullptr)
        return;
    cClone engine(destination, source, point[0], point[1], opacity, angleDegrees, mirrorOnly, field);
    engine.Mirror();
}

} // namespace nRender8
