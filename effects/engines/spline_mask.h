#pragma once
// The feathered spline mask engine: one closed smoothed spline becomes a soft-edged area added to, or subtracted
// from, a 16-bit matte. N nested contours run from the smoothed curve through the points to the smoothed curve
// through the points moved by their feather distances; their anti-aliased coverages are summed, so the matte gets a
// linear ramp across the feather band.
#include <cstdint>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/parallel.h"

class cBSpline;
class cMask16Block;
class cPolygonScanConverter;

namespace nRender8 {

// A row-parallel engine built and run by RenderBSplineMask.
class cBSpline : public nOS::cParallelProcess {
public:
    // N = 32 contours when fast, 96 otherwise.
    cBSpline(const ::cBSpline* spline, cMask16Block* matte, double amount, bool subtract, int32_t field, bool fast);
    ~cBSpline() override;

    // Fills the N converters with the nested contours.
    void BuildContours();
    // Flattens the quadratic P0 P1 P2 of the plain curve and Q0 Q1 Q2 of the offset curve with one subdivision,
    // decided by the plain curve alone; each flat piece adds its start point, interpolated between P and Q, to every
    // converter.
    void FlattenQuadraticPair(const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& q0,
                              const cPoint2D& q1, const cPoint2D& q2);

    // The rows of the contours' bounds clipped to the matte.
    void Run() override;
    // Matte rows y min + first .. y min + last.
    void ProcessRange(int32_t first, int32_t last) override;

private:
    void Flatten(const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& q0, const cPoint2D& q1,
                 const cPoint2D& q2, int32_t depth);

    const ::cBSpline* mSpline;
    std::vector<cPolygonScanConverter*> mContours;
    cMask16Block* mMatte;
    double mAmount;
    bool mSubtract;
    int32_t mXMin = 0;
    int32_t mYMin = 0;
    int32_t mXMax = -1;
    int32_t mYMax = -1;
    int32_t mCount;
    int32_t mField;
};

// Adds (or with `subtract`, removes) the spline's feathered area at strength `amount` (1 = full) to the matte;
// `field` selects the rows (0 all, 1 odd, 2 even); `fast` uses 32 contours instead of 96. A list that is degenerate
// or has 2 points or fewer leaves the matte as it is.
void RenderBSplineMask(const ::cBSpline* spline, cMask16Block* matte, double amount, bool subtract, int32_t field,
                       bool fast);

} // namespace nRender8
