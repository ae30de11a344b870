#pragma once
// The curve of a camera path: a piecewise cubic through four-channel points (x, y, rotation, zoom), built from the
// path's keys by its mode and re-parameterised by travelled distance, so that the camera moves at an even speed. It
// is never stored: whoever needs a position along the path builds one, uses it and lets it go. And the mapping of a
// key's camera frame into the clip.
#include <cstdint>
#include <vector>

#include "document/neighbours.h"
#include "foundation/geometry.h"

// x 0, y 0, rotation 0, zoom 1.
void InitPlacement(cPlacement& placement);
cPlacement MakePlacement(const cPoint2D& point, double rotation, double zoom);

class cCameraPathCurve {
public:
    static constexpr int32_t kKindLinear = 1;
    static constexpr int32_t kKindHermite = 2;
    static constexpr int32_t kKindCubic = 3;
    static constexpr int32_t kKindLocal = 4;

    // The length of one step along the curve, from the fraction f0 at point a to the fraction f1 at point b.
    using tSegmentLength = double (*)(double f0, const cPlacement& a, double f1, const cPlacement& b);

    void Clear();
    // Builds from the control points (at least 2) by the path's mode: 1 the C2 spline, 2 the local spline, any other
    // value straight segments; then re-parameterises by length. 0.
    int32_t Build(int32_t mode, const std::vector<cPlacement>& controlPoints);
    // The curve at s; outside 0 to 1 the first or the last segment's cubic goes on.
    cPlacement Evaluate(double s) const;

    // The builders by kind, on given knots; the mode entries make uniform knots themselves. All give 0.
    int32_t BuildLinear(int32_t count, const double* knots, const cPlacement* points);
    int32_t BuildHermite(int32_t count, const double* knots, const cPlacement* points, const cPlacement* slopes);
    int32_t BuildCubic(int32_t count, const double* knots, const cPlacement* points);
    int32_t BuildLocal(int32_t count, const double* knots, const cPlacement* points);
    int32_t BuildLinearUniform(int32_t count, const cPlacement* points);
    int32_t BuildCubicUniform(int32_t count, const cPlacement* points);
    int32_t BuildSmooth(int32_t count, const cPlacement* points);
    // New knots at the lengths the function measures along each segment (99 steps of 0.01 each), the last exactly 1;
    // the curve is rebuilt on them by its kind.
    int32_t ReparameterizeByLength(tSegmentLength length);

    uint8_t built = 0;
    int32_t kind = 0;
    int32_t n = 0;
    std::vector<double> knots;
    std::vector<cPlacement> points;
    std::vector<cPlacement> tangents;
    // Four entries a, b, c, d per segment: the segment's value at t past its first knot is ((d t + c) t + b) t + a.
    std::vector<cPlacement> coefficients;
};

// The distance between the x, y of a and b, times f1 - f0.
double CameraPathSegmentLength(double f0, const cPlacement& a, double f1, const cPlacement& b);

// Thomas elimination without pivoting over four-channel right-hand sides; the sub-diagonal entry of row 0 and the
// super-diagonal entry of the last row are not used.
void SolveTridiagonal(int32_t count, const double* sub, const double* diagonal, const double* super,
                      const cPlacement* rhs, cPlacement* result);
// The derivative at s of the quadratic through (s0, p0), (s1, p1), (s2, p2).
cPlacement QuadraticTangent(double s, double s0, const cPlacement& p0, double s1, const cPlacement& p1, double s2,
                            const cPlacement& p2);

// Maps a point of a key's camera frame (frame coordinates, its centre at 0, 0) into the current clip: turned by the
// key's rotation (counter-clockwise on the screen), stretched by the camera's and the clip's pixel aspects, zoomed
// and moved onto the key.
struct cCameraKeyTransform {
    cPoint2D Map(const cPoint2D& framePoint) const;

    cPlacement key;
    double cosine = 1.0;
    double sine = 0.0;
    double cameraAspect = 1.0; // the document camera's pixel aspect ratio
    double clipAspect = 1.0;   // the current clip's pixel aspect ratio
};
void SetCameraKeyTransform(cCameraKeyTransform& transform, const cPlacement& key);
