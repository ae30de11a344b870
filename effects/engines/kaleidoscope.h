#pragma once
// The kaleidoscope engine: around a centre the destination is cut into 2n wedges of angle pi / n, each showing the
// same wedge of the source, alternately straight and mirrored.
#include <cstdint>

#include "effects/engines/engine.h"
#include "foundation/geometry.h"

class cRGBABlock;

namespace nRender8 {

// A row-parallel engine over the destination's rows, built and run by RenderKaleidoscope.
class cKaleidoscope : public cRowEngine {
public:
    cKaleidoscope(const cRGBABlock* source, cRGBABlock* destination, int32_t field, double sourceAngle,
                  double patternAngle, int32_t segments, const cPoint2D& centre, const cPoint2D& sourcePoint,
                  double pixelAspect, bool tiling);

    void ProcessRange(int32_t first, int32_t last) override;

private:
    const cRGBABlock* mSource;
    int32_t mField;
    int32_t mWidth;
    int32_t mHeight;
    double mSourceAngle;
    double mAngleDifference;
    int32_t mSegments;
    cPoint2D mCentre;
    cPoint2D mSourcePoint;
    double mWedge;
    double mPixelAspect;
    bool mTiling;
};

// Fills the destination (the source's size) from the source: `sourceAngle` (A0) is the direction of the source wedge,
// `patternAngle` (A1) that of the pattern on the destination, both in radians; `segments` (n, at least 1) wedge
// pairs around `centre`; the wedge is read around `sourcePoint`; vertical distances are multiplied by the pixel
// aspect; with `tiling` the source repeats, otherwise it fades to transparent outside. `field` selects the rows
// written (0 all, 1 odd, 2 even).
void RenderKaleidoscope(const cRGBABlock* source, cRGBABlock* destination, int32_t field, double sourceAngle,
                        double patternAngle, int32_t segments, const cPoint2D& centre, const cPoint2D& sourcePoint,
                        double pixelAspect, bool tiling);

} // namespace nRender8
