/*
 * Turns a camera path's keys into placements, frame corners, bounds and a preview drawing.
 * GetControlPoints first separates neighbouring keys that share a position, then Build puts a
 * curve through them on even knots and rebuilds it on knots spaced by travelled distance. Evaluate
 * on the path sends a clip time through the shared easing function before it reads the curve,
 * while the preview steps along the curve parameter directly. Corners come from mapping the
 * document camera's frame through a key's transform, so results depend on the current document and
 * project as well as on the path. Curves are local to each call and nothing is cached.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/camera/camera_path_curve.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/capsule_scan.h"
#include "image/rgba_block.h"

namespace {

// Easing hook shared by all paths. While it is null, the clamped time itself serves as the path
// parameter.
tCameraProfileValue gCameraProfileValue = nullptr;

// Four-channel arithmetic: every channel alike.
cPlacement Add(const cPlacement& a, const cPlacement& b) {
    return {a.x + b.x, a.y + b.y, a.rotation + b.rotation, a.zoom + b.zoom};
}
cPlacement Sub(const cPlacement& a, const cPlacement& b) {
    return {a.x - b.x, a.y - b.y, a.rotation - b.rotation, a.zoom - b.zoom};
}
cPlacement Scale(const cPlacement& a, double f) {
    return {a.x * f, a.y * f, a.rotation * f, a.zoom * f};
}
// Zoom is 0 here, unlike in InitPlacement, because this is the neutral value for differences,
// slopes and coefficients and not a usable placement.
cPlacement Zero() {
    return {0.0, 0.0, 0.0, 0.0};
}
cPlacement AbsOf(const cPlacement& a) {
    return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.rotation), std::fabs(a.zoom)};
}
// Exact comparison: a rounding difference in a single channel makes the two unequal.
bool SameChannels(const cPlacement& a, const cPlacement& b) {
    return a.x == b.x && a.y == b.y && a.rotation == b.rotation && a.zoom == b.zoom;
}

// Evenly spaced from 0 to 1: a count of 5 gives 0, 0.25, 0.5, 0.75, 1. A count of 1 gives a lone
// 0, which avoids dividing by zero.
std::vector<double> UniformKnots(int32_t count) {
    std::vector<double> knots(size_t(count), 0.0);
    for (int32_t i = 0; i < count; ++i) {
        knots[size_t(i)] = count > 1 ? double(i) / double(count - 1) : 0.0;
    }
    return knots;
}

// Without a document this refers to a default camera, static so that the returned reference stays
// valid. Callers can read the fields without a null test.
const cStoryboardCamera& DocumentCamera() {
    static const cStoryboardCamera none;
    const cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr ? const_cast<cStoryboard*>(document)->GetCamera() : none;
}

// Falls back to 1 for a missing document or a ratio that is not positive, because callers divide
// by the result.
double DocumentAspect() {
    const cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr && document->GetPixelAspectRatio() > 0 ? document->GetPixelAspectRatio() : 1.0;
}

// The path parameter of a clip time: the time clamped to 0 to 1 through the easing profile.
double PathParameter(const cCameraPath& path, double t) {
    // NaN joins the negative times at 0. The easing function's result is not clamped again, so a
    // value outside 0 to 1 carries on along the first or last segment's cubic.
    const double clamped = std::isnan(t) || t < 0 ? 0.0 : (t > 1 ? 1.0 : t);
    return gCameraProfileValue != nullptr ? gCameraProfileValue(path, clamped) : clamped;
}

// The key at a path parameter (not a time): the one point, or the curve there; false without a key.
bool KeyAtParameter(const std::vector<cPlacement>& points, int32_t mode, double s, cPlacement* key) {
    if (points.empty()) {
        return false;
    }
    // Build leaves the curve empty for fewer than two points, so a lone key has to be answered
    // here.
    if (points.size() == 1) {
        *key = points[0];
        return true;
    }
    cCameraPathCurve curve;
    curve.Build(mode, points);
    *key = curve.Evaluate(s);
    return true;
}

// The corners run round the frame: (-w, -h), (w, -h), (w, h), (-w, h). The preview relies on this
// order when it joins each corner to the next and takes c[1] - c[0] and c[3] - c[0] as the frame's
// two edges.
void KeyFrameCorners(const cPlacement& key, cPoint2D corners[4]) {
    const cStoryboardCamera& camera = DocumentCamera();
    const double w = camera.width * 0.5;
    const double h = camera.height * 0.5;
    cCameraKeyTransform transform;
    SetCameraKeyTransform(transform, key);
    corners[0] = transform.Map(cPoint2D(-w, -h));
    corners[1] = transform.Map(cPoint2D(w, -h));
    corners[2] = transform.Map(cPoint2D(w, h));
    corners[3] = transform.Map(cPoint2D(-w, h));
}

} // namespace

void InitPlacement(cPlacement& placement) {
    placement = cPlacement{0.0, 0.0, 0.0, 1.0};
}

cPlacement MakePlacement(const cPoint2D& point, double rotation, double zoom) {
    return {point.x, point.y, rotation, zoom};
}

void SetCameraProfileValue(tCameraProfileValue value) {
    gCameraProfileValue = value;
}

// ---- The curve ----------------------------------------------------------------------------------------------------

double CameraPathSegmentLength(double f0, const cPlacement& a, double f1, const cPlacement& b) {
    // Only x and y count; turning or zooming on the spot has no length. The factor f1 - f0 is
    // about 0.01 for every step of ReparameterizeByLength, so it cancels there when the lengths
    // are divided by their total.
    return std::hypot(b.x - a.x, b.y - a.y) * (f1 - f0);
}

void SolveTridiagonal(int32_t count, const double* sub, const double* diagonal, const double* super,
                      const cPlacement* rhs, cPlacement* result) {
    if (count <= 0) {
        return;
    }
    // Elimination overwrites the diagonal and the right side, so it works on copies and leaves the
    // caller's arrays as they were.
    std::vector<double> diag(diagonal, diagonal + count);
    std::vector<cPlacement> right(rhs, rhs + count);
    // The forward pass removes the sub-diagonal, and the loop after it solves from the last row
    // up. For 2x + y = 3, x + 3y + z = 5, y + 2z = 3 the diagonal becomes 2, 2.5, 1.6 and the
    // right side 3, 3.5, 1.6, giving z = 1, y = (3.5 - 1) / 2.5 = 1, x = (3 - 1) / 2 = 1. Each
    // pivot must be nonzero.
    for (int32_t i = 1; i < count; ++i) {
        const double f = sub[i] / diag[size_t(i - 1)];
        diag[size_t(i)] -= f * super[i - 1];
        right[size_t(i)] = Sub(right[size_t(i)], Scale(right[size_t(i - 1)], f));
    }
    result[count - 1] = Scale(right[size_t(count - 1)], 1.0 / diag[size_t(count - 1)]);
    for (int32_t i = count - 2; i >= 0; --i) {
        result[i] = Scale(Sub(right[size_t(i)], Scale(result[i + 1], super[i])), 1.0 / diag[size_t(i)]);
    }
}

cPlacement QuadraticTangent(double s, double s0, const cPlacement& p0, double s1, const cPlacement& p1, double s2,
                            const cPlacement& p2) {
    // Writes the parabola as p0 + b u + a u * u with u = s - s0, so its slope is b + 2 a u. Values
    // 0, 1, 9 at 0, 1, 3 give a = (9 - 3) / (9 - 3) = 1 and b = 0, so the slope at 2 is 4. The
    // three knots must differ.
    const double d1 = s1 - s0;
    const double d2 = s2 - s0;
    const cPlacement a = Scale(Sub(Sub(p2, p0), Scale(Sub(p1, p0), d2 / d1)), 1.0 / (d2 * d2 - d1 * d2));
    const cPlacement b = Scale(Sub(Sub(p1, p0), Scale(a, d1 * d1)), 1.0 / d1);
    return Add(b, Scale(a, 2.0 * (s - s0)));
}

void cCameraPathCurve::Clear() {
    built = 0;
    n = 0;
    knots.clear();
    points.clear();
    tangents.clear();
    coefficients.clear();
}

int32_t cCameraPathCurve::BuildLinear(int32_t count, const double* givenKnots, const cPlacement* givenPoints) {
    // The inputs may be this curve's own arrays.
    const std::vector<double> k(givenKnots, givenKnots + count);
    const std::vector<cPlacement> p(givenPoints, givenPoints + count);
    kind = kKindLinear;
    n = count;
    knots = k;
    points = p;
    // The third and fourth entries of each segment stay zero, so Evaluate's cubic reduces to a
    // straight line.
    coefficients.assign(size_t(std::max(0, count - 1)) * 4, Zero());
    for (int32_t i = 0; i + 1 < count; ++i) {
        const double h = k[size_t(i + 1)] - k[size_t(i)];
        cPlacement* c = &coefficients[size_t(i) * 4];
        c[0] = p[size_t(i)];
        // A span of zero width gets slope zero and holds its first point instead of dividing by
        // zero.
        c[1] = h != 0 ? Scale(Sub(p[size_t(i + 1)], p[size_t(i)]), 1.0 / h) : Zero();
    }
    built = 1;
    return 0;
}

int32_t cCameraPathCurve::BuildHermite(int32_t count, const double* givenKnots, const cPlacement* givenPoints,
                                       const cPlacement* slopes) {
    // All inputs are copied before any member is written, as they may point into this curve's own
    // vectors.
    const std::vector<double> k(givenKnots, givenKnots + count);
    const std::vector<cPlacement> p(givenPoints, givenPoints + count);
    const std::vector<cPlacement> d(slopes, slopes + count);
    kind = kKindHermite;
    n = count;
    knots = k;
    points = p;
    tangents = d;
    coefficients.assign(size_t(std::max(0, count - 1)) * 4, Zero());
    for (int32_t i = 0; i + 1 < count; ++i) {
        const size_t a = size_t(i);
        const size_t b = a + 1;
        const double h = k[b] - k[a];
        const double h2 = h * h;
        const double h3 = h2 * h;
        cPlacement* c = &coefficients[a * 4];
        c[0] = p[a];
        c[1] = d[a];
        // This and the next coefficient make the cubic meet both end points with the given end
        // slopes. From 0 to 10 over a span of 1 with zero slopes they are 30 and -20, so the
        // middle is 30 * 0.25 - 20 * 0.125 = 5.
        c[2] = h2 != 0
                   ? Scale(Sub(Sub(Scale(Sub(p[b], p[a]), 3.0), Scale(d[a], 2.0 * h)), Scale(d[b], h)), 1.0 / h2)
                   : Zero();
        c[3] = h3 != 0 ? Scale(Add(Scale(Add(d[a], d[b]), h), Scale(Sub(p[a], p[b]), 2.0)), 1.0 / h3) : Zero();
    }
    built = 1;
    return 0;
}

int32_t cCameraPathCurve::BuildCubic(int32_t count, const double* k, const cPlacement* p) {
    if (count <= 2) {
        return BuildLinear(count, k, p);
    }
    std::vector<double> sub(size_t(count), 0.0);
    std::vector<double> diag(size_t(count), 0.0);
    std::vector<double> super(size_t(count), 0.0);
    std::vector<cPlacement> rhs(size_t(count), Zero());
    auto h = [&](int32_t i) { return k[i + 1] - k[i]; };
    // The first row asks that the two slopes of the first segment add up to twice its chord slope.
    // That makes the segment's cubic term zero, so it is a parabola; the last row does the same at
    // the other end.
    diag[0] = 1.0;
    super[0] = 1.0;
    rhs[0] = Scale(Sub(p[1], p[0]), 2.0 / h(0));
    // Each inner row makes the second derivatives of the two neighbouring segments agree at point
    // i. The spans are divisors, so the knots must strictly rise.
    for (int32_t i = 1; i + 1 < count; ++i) {
        sub[size_t(i)] = h(i);
        diag[size_t(i)] = 2.0 * (k[i + 1] - k[i - 1]);
        super[size_t(i)] = h(i - 1);
        rhs[size_t(i)] =
            Add(Scale(Sub(p[i + 1], p[i]), 3.0 * h(i - 1) / h(i)), Scale(Sub(p[i], p[i - 1]), 3.0 * h(i) / h(i - 1)));
    }
    sub[size_t(count - 1)] = 1.0;
    diag[size_t(count - 1)] = 1.0;
    rhs[size_t(count - 1)] = Scale(Sub(p[count - 1], p[count - 2]), 2.0 / h(count - 2));
    std::vector<cPlacement> d(size_t(count), Zero());
    SolveTridiagonal(count, sub.data(), diag.data(), super.data(), rhs.data(), d.data());
    BuildHermite(count, k, p, d.data());
    // BuildHermite has just set its own kind. The real one must be written afterwards, because
    // ReparameterizeByLength chooses the builder by it.
    kind = kKindCubic;
    return 0;
}

int32_t cCameraPathCurve::BuildLocal(int32_t count, const double* k, const cPlacement* p) {
    if (count < 5) {
        // The mode entry never asks for fewer; the C2 spline stands in.
        return BuildCubic(count, k, p);
    }
    // Here m holds the chord slope of each segment, and w the size of the slope change at each
    // inner point, channel by channel. The slope at point i looks at w[i - 2] and w[i], which is
    // why the loop below leaves out two points at each end.
    std::vector<cPlacement> m(size_t(count - 1));
    for (int32_t i = 0; i + 1 < count; ++i) {
        m[size_t(i)] = Scale(Sub(p[i + 1], p[i]), 1.0 / (k[i + 1] - k[i]));
    }
    std::vector<cPlacement> w(size_t(count - 2));
    for (int32_t i = 0; i + 2 < count; ++i) {
        w[size_t(i)] = AbsOf(Sub(m[size_t(i + 1)], m[size_t(i)]));
    }
    std::vector<cPlacement> d(size_t(count), Zero());
    for (int32_t i = 2; i <= count - 3; ++i) {
        if (SameChannels(w[size_t(i - 2)], w[size_t(i)])) {
            d[size_t(i)] = m[size_t(i - 1)];
        } else {
            // The slope at point i of the parabola through it and its two neighbours: each chord
            // slope is weighted by the other segment's span. Spans 1 and 3 with slopes 2 and 6
            // give (2 * 3 + 6 * 1) / 4 = 3, closer to the slope of the shorter span.
            const double h0 = k[i] - k[i - 1];
            const double h1 = k[i + 1] - k[i];
            d[size_t(i)] = Scale(Add(Scale(m[size_t(i - 1)], h1), Scale(m[size_t(i)], h0)), 1.0 / (h0 + h1));
        }
    }
    // The two slopes at each end come from the parabola through the outermost three points.
    d[0] = QuadraticTangent(k[0], k[0], p[0], k[1], p[1], k[2], p[2]);
    d[1] = QuadraticTangent(k[1], k[0], p[0], k[1], p[1], k[2], p[2]);
    const int32_t e = count - 3;
    d[size_t(count - 2)] = QuadraticTangent(k[count - 2], k[e], p[e], k[e + 1], p[e + 1], k[e + 2], p[e + 2]);
    d[size_t(count - 1)] = QuadraticTangent(k[count - 1], k[e], p[e], k[e + 1], p[e + 1], k[e + 2], p[e + 2]);
    BuildHermite(count, k, p, d.data());
    kind = kKindLocal;
    return 0;
}

int32_t cCameraPathCurve::BuildLinearUniform(int32_t count, const cPlacement* p) {
    const std::vector<double> k = UniformKnots(count);
    return BuildLinear(count, k.data(), p);
}

int32_t cCameraPathCurve::BuildCubicUniform(int32_t count, const cPlacement* p) {
    const std::vector<double> k = UniformKnots(count);
    return count == 2 ? BuildLinear(count, k.data(), p) : BuildCubic(count, k.data(), p);
}

int32_t cCameraPathCurve::BuildSmooth(int32_t count, const cPlacement* p) {
    // BuildLocal needs five points, so two keys become a straight line and three or four are
    // filled up to five below.
    if (count == 2) {
        return BuildLinearUniform(count, p);
    }
    if (count == 3 || count == 4) {
        // Five points, the inserted ones on the curve like the others.
        std::vector<cPlacement> five;
        // For three keys with x at 0, 100, 200 the spread is 25. The inserted points are the
        // midpoints 50 and 150 moved outward to 25 and 175.
        const cPlacement spread = Scale(Sub(p[count - 1], p[0]), 0.125);
        if (count == 3) {
            five = {p[0], Sub(Scale(Add(p[0], p[1]), 0.5), spread), p[1], Add(Scale(Add(p[1], p[2]), 0.5), spread),
                    p[2]};
        } else {
            // The midpoint of the inner pair is pushed on by an eighth of what the outer segments
            // suggest. For x at 0, 100, 200, 260 that is 150 + (100 - 60) / 8 = 155.
            const cPlacement bend = Scale(Add(Sub(p[1], p[0]), Sub(p[2], p[3])), 0.125);
            five = {p[0], p[1], Add(Scale(Add(p[1], p[2]), 0.5), bend), p[2], p[3]};
        }
        const std::vector<double> k = UniformKnots(5);
        return BuildLocal(5, k.data(), five.data());
    }
    const std::vector<double> k = UniformKnots(count);
    return BuildLocal(count, k.data(), p);
}

int32_t cCameraPathCurve::Build(int32_t mode, const std::vector<cPlacement>& controlPoints) {
    const int32_t count = int32_t(controlPoints.size());
    // Fewer than two points leave an empty curve with n at 0, so callers deal with a lone key
    // themselves. In the local mode three or four keys give an n of 5, so n is not always the
    // number of keys.
    if (count < 2) {
        Clear();
        return 0;
    }
    if (mode == cCameraPath::kModeSpline) {
        BuildCubicUniform(count, controlPoints.data());
    } else if (mode == cCameraPath::kModeLocalSpline) {
        BuildSmooth(count, controlPoints.data());
    } else {
        BuildLinearUniform(count, controlPoints.data());
    }
    return ReparameterizeByLength(CameraPathSegmentLength);
}

int32_t cCameraPathCurve::ReparameterizeByLength(tSegmentLength length) {
    if (n < 2) {
        return 0;
    }
    // Holds the running length at each knot. Straight segments 100 and 300 long measure 0.99 and
    // 2.97, so the middle knot becomes 0.99 / 3.96 = 0.25.
    std::vector<double> lengths(size_t(n), 0.0);
    double total = 0.0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double k0 = knots[size_t(i)];
        const double k1 = knots[size_t(i + 1)];
        cPlacement a = Evaluate(k0);
        double previous = 0.0;
        // Accumulated as the steps go, which ends at 0.99: the last hundredth of a segment is not measured.
        for (double f = 0.01; f <= 1.0; f += 0.01) {
            const cPlacement b = Evaluate(k0 + f * (k1 - k0));
            total += length(previous, a, f, b);
            a = b;
            previous = f;
        }
        lengths[size_t(i + 1)] = total;
    }
    // Written as a negation so that a NaN total also ends up here.
    if (!(total > 0.0) || !std::isfinite(total)) {
        // Nothing travelled: the knots stay as they are.
        return 0;
    }
    std::vector<double> newKnots(size_t(n), 0.0);
    for (int32_t i = 0; i < n; ++i) {
        newKnots[size_t(i)] = lengths[size_t(i)] / total;
    }
    newKnots[size_t(n - 1)] = 1.0;
    const int32_t first = kind;
    const std::vector<cPlacement> p = points;
    const std::vector<cPlacement> d = tangents;
    // The two spline kinds work out their slopes again, since these depend on the knot spans. The
    // Hermite kind keeps the slopes it was given.
    switch (first) {
    case kKindHermite:
        BuildHermite(n, newKnots.data(), p.data(), d.data());
        break;
    case kKindCubic:
        BuildCubic(n, newKnots.data(), p.data());
        break;
    case kKindLocal:
        BuildLocal(n, newKnots.data(), p.data());
        break;
    default:
        BuildLinear(n, newKnots.data(), p.data());
        break;
    }
    kind = first;
    return 0;
}

cPlacement cCameraPathCurve::Evaluate(double s) const {
    if (n < 2 || coefficients.size() < size_t(n - 1) * 4) {
        return n == 1 ? points[0] : cPlacement{};
    }
    int32_t segment = 0;
    // With two points there is only segment 0, and the search must not run: for s at the first
    // knot hi would drop to 0 and the loop would never end. With more points hi stays at least two
    // above lo at the top of the loop, so mid lies strictly between them.
    if (n > 2) {
        int32_t lo = 0;
        int32_t hi = n - 1;
        for (;;) {
            const int32_t mid = (lo + hi) / 2;
            // A value exactly on an inner knot belongs to the segment that ends there. With knots
            // 0, 0.25, 0.5, 0.75, 1 the value 0.6 moves lo to 2, then hi to 3, and gives segment
            // 2. Values beyond either end settle on the first or last segment.
            if (s > knots[size_t(mid)]) {
                if (hi == mid + 1) {
                    segment = mid;
                    break;
                }
                lo = mid;
            } else {
                hi = mid;
                if (hi == lo + 1) {
                    segment = lo;
                    break;
                }
            }
        }
    }
    const double t = s - knots[size_t(segment)];
    const cPlacement* c = &coefficients[size_t(segment) * 4];
    return Add(Scale(Add(Scale(Add(Scale(c[3], t), c[2]), t), c[1]), t), c[0]);
}

// ---- The key transform ---------------------------------------------------------------------------------------------

void SetCameraKeyTransform(cCameraKeyTransform& transform, const cPlacement& key) {
    transform.key = key;
    // Degrees to radians, negated because y grows downward. At 90 degrees the sine is -1, so the
    // frame point (1, 0) maps to u = 0, v = -1, straight up.
    const double theta = -0.017453292519943295 * key.rotation;
    transform.cosine = std::cos(theta);
    transform.sine = std::sin(theta);
    transform.cameraAspect = DocumentCamera().pixelAspectRatio;
    const cMultiProject* clip = GetCurrentProject();
    // Map divides by this value, so a missing project or a ratio that is not positive counts as 1.
    transform.clipAspect = clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
}

cPoint2D cCameraKeyTransform::Map(const cPoint2D& framePoint) const {
    // Height is brought to square units before the rotation and to the clip's pixels only after
    // it. Turning unequal units would skew the frame.
    const double fy = framePoint.y * cameraAspect;
    const double u = framePoint.x * cosine - fy * sine;
    const double v = framePoint.x * sine + fy * cosine;
    return cPoint2D(key.x + key.zoom * u, key.y + key.zoom * v / clipAspect);
}

// ---- Evaluation ----------------------------------------------------------------------------------------------------

std::vector<cPlacement> cCameraPath::GetControlPoints() const {
    std::vector<cPlacement> points;
    points.reserve(mPoints.size());
    for (const cPlacement& key : mPoints) {
        cPlacement point = key;
        // A small step keeps the travelled distance between neighbours above zero; otherwise their
        // knots would coincide and the spline builders would divide by a zero span. The test is
        // against the already moved neighbour, so three keys at 50 give 50, 49.999, 50. The stored
        // keys are not changed.
        if (!points.empty() && point.x == points.back().x && point.y == points.back().y) {
            point.x -= 0.001;
            point.y -= 0.001;
        }
        points.push_back(point);
    }
    return points;
}

bool cCameraPath::Evaluate(double t, cPlacement* placement) const {
    const std::vector<cPlacement> points = GetControlPoints();
    // Without keys the result is the top-left corner of the centred camera frame, not its centre
    // as for a key: a 160 x 100 camera in a 320 x 200 document with square pixels gives 80, 50.
    // The result is true in this case too.
    if (points.empty()) {
        cPlacement start;
        if (cStoryboard* document = GetCurrentStoryboard()) {
            const cStoryboardCamera& camera = document->GetCamera();
            start.x = (document->GetWidth() - camera.width) / 2;
            start.y = (document->GetHeight() - camera.height * camera.pixelAspectRatio / DocumentAspect()) * 0.5;
        }
        *placement = start;
        return true;
    }
    KeyAtParameter(points, mMode, PathParameter(*this, t), placement);
    return true;
}

bool cCameraPath::GetFrameCorners(double t, cPoint2D corners[4]) const {
    // Must be handled before Evaluate, whose answer for an empty path is a corner and would be
    // taken for a frame centre below.
    if (mPoints.empty()) {
        cStoryboard* document = GetCurrentStoryboard();
        const cStoryboardCamera& camera = DocumentCamera();
        const double cx = document != nullptr ? document->GetWidth() * 0.5 : 0.0;
        const double cy = document != nullptr ? document->GetHeight() * 0.5 : 0.0;
        const double hw = camera.width * 0.5;
        const double hh = camera.height * camera.pixelAspectRatio / DocumentAspect() * 0.5;
        static constexpr double kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int32_t i = 0; i < 4; ++i) {
            corners[i] = cPoint2D(cx + kSigns[i][0] * hw, cy + kSigns[i][1] * hh);
        }
        // The corners are filled in even so; false only tells that they come from the centred
        // default frame and not from a key.
        return false;
    }
    cPlacement key;
    Evaluate(t, &key);
    KeyFrameCorners(key, corners);
    return true;
}

bool cCameraPath::GetBounds(double from, double to, double* minX, double* minY, double* maxX, double* maxY) const {
    cPoint2D corners[4];
    // The outputs are written only at the very end, so a path without keys leaves the caller's
    // values alone.
    if (!GetFrameCorners(from, corners)) {
        return false;
    }
    double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    auto take = [&](const cPoint2D (&c)[4]) {
        for (const cPoint2D& p : c) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    };
    take(corners);
    // The bounds come from sampled frames, one per 0.01 of clip time. With several keys each
    // sample builds the curve anew, so the cost grows with the interval.
    for (double t = from + 0.01; t <= to; t += 0.01) {
        if (!GetFrameCorners(t, corners)) {
            return false;
        }
        take(corners);
    }
    *minX = x0;
    *minY = y0;
    *maxX = x1;
    *maxY = y1;
    return true;
}

// ---- The preview ---------------------------------------------------------------------------------------------------

void cCameraPath::DrawPreview(cRGBABlock& image, double frameRadius, uint32_t startColour, uint32_t endColour,
                              double trailRadius, uint32_t trailColour, double aspect) const {
    const cStoryboard* document = GetCurrentStoryboard();
    // Without a document the width is 0, which makes DrawPreviewRegion return before it draws.
    const double width = document != nullptr ? document->GetWidth() : 0.0;
    const double height = document != nullptr ? document->GetHeight() : 0.0;
    DrawPreviewRegion(image, 0.0, 0.0, width, height, frameRadius, startColour, endColour, trailRadius, trailColour,
                      aspect);
}

bool cCameraPath::DrawPreviewRegion(cRGBABlock& image, double originX, double originY, double regionWidth,
                                    double regionHeight, double frameRadius, uint32_t startColour, uint32_t endColour,
                                    double trailRadius, uint32_t trailColour, double aspect) const {
    (void)regionHeight;
    // The negated comparisons also turn away NaN. Having nothing to draw still counts as success.
    if (!image.HasPixels() || !(regionWidth > 0) || !(aspect > 0)) {
        return true;
    }
    const cStoryboard* document = GetCurrentStoryboard();
    const double sx = double(image.Width()) / regionWidth;
    // The vertical scale follows from the horizontal one and the two pixel aspects, not from the
    // region's height. A region 640 wide on an image 320 wide gives 0.5 both ways when both
    // aspects are 1.
    const double sy = DocumentAspect() * sx / aspect;
    auto onImage = [&](const cPoint2D& p) { return cPoint2D((p.x - originX) * sx, (p.y - originY) * sy); };
    auto capsule = [&](const cPoint2D& a, const cPoint2D& b, double radius, uint32_t colour) {
        FillCapsule(&image, a.x, a.y, radius, b.x, b.y, radius, ArgbPixel(colour));
    };
    auto corners = [&](const cPlacement& key, cPoint2D out[4]) {
        KeyFrameCorners(key, out);
        for (int32_t i = 0; i < 4; ++i) {
            out[i] = onImage(out[i]);
        }
    };
    const cStoryboardCamera& camera = DocumentCamera();
    auto frame = [&](const cPlacement& key, uint32_t colour, double dashRadius) {
        cPoint2D c[4];
        corners(key, c);
        for (int32_t i = 0; i < 4; ++i) {
            capsule(c[i], c[(i + 1) % 4], frameRadius, colour);
        }
        if (camera.show43Border != 0) {
            // The two dashed lines run parallel to the c[0] to c[3] edge and enclose the middle
            // three quarters of the width. In a 16:9 frame that is 12:9, which equals 4:3.
            for (const double f : {0.125, 0.875}) {
                const cPoint2D a = c[0] + (c[1] - c[0]) * f;
                const cPoint2D b = c[3] + (c[2] - c[3]) * f;
                FillCapsuleDashed(4, &image, a.x, a.y, dashRadius, b.x, b.y, dashRadius, ArgbPixel(colour));
            }
        }
        if (camera.safeArea != 0) {
            for (const double f : {camera.safeAreaBorderOut, camera.safeAreaBorderIn}) {
                // The inset is measured along the frame's own edges, so it turns and zooms with
                // the frame. A fraction of 0.1 on an edge 200 long moves each side in by 20.
                const cPoint2D e1 = (c[1] - c[0]) * f;
                const cPoint2D e2 = (c[3] - c[0]) * f;
                const cPoint2D inset[4] = {c[0] + e1 + e2, c[1] - e1 + e2, c[2] - e1 - e2, c[3] + e1 - e2};
                for (int32_t i = 0; i < 4; ++i) {
                    capsule(inset[i], inset[(i + 1) % 4], frameRadius * 0.5, colour);
                }
            }
        }
    };
    std::vector<cPlacement> points = GetControlPoints();
    // A path without keys is previewed as one placement at the document's centre, drawn by the
    // single-key case below.
    if (points.empty()) {
        cPlacement centre;
        centre.x = document != nullptr ? document->GetWidth() * 0.5 : 0.0;
        centre.y = document != nullptr ? document->GetHeight() * 0.5 : 0.0;
        points.push_back(centre);
    }
    if (points.size() == 1) {
        frame(points[0], startColour, frameRadius);
        return true;
    }
    cCameraPathCurve curve;
    curve.Build(mMode, points);
    // The halved radius applies only to the dashed lines; the frame's edges keep the full one. The
    // start frame is drawn before the trails and the end frame after them, so the end frame lies
    // on top.
    frame(curve.Evaluate(0.0), startColour, frameRadius * 0.5);
    cPoint2D previous[4];
    corners(curve.Evaluate(0.0), previous);
    // The limit sits a little above 1 so that rounding in the running sum cannot drop the
    // hundredth step. The corners in previous are then those at the end of the path, which the
    // arrowheads below need.
    for (double s = 0.01; s < 1.001; s += 0.01) {
        cPoint2D next[4];
        corners(curve.Evaluate(s), next);
        for (int32_t i = 0; i < 4; ++i) {
            capsule(previous[i], next[i], trailRadius, trailColour);
            previous[i] = next[i];
        }
    }
    cPoint2D before[4];
    corners(curve.Evaluate(0.95), before);
    const double length = 0.02 * std::max(image.Width(), image.Height());
    for (int32_t i = 0; i < 4; ++i) {
        // The arrowhead opens back along the way the corner came. With v = (-10, 0), p is (0, -10)
        // and the two strokes point along (-10, -5) and (-10, 5). Their length is 2 percent of the
        // image's longer side, 6.4 for 320 x 200.
        const cPoint2D v = before[i] - previous[i];
        const cPoint2D p(-v.y, v.x);
        capsule(previous[i], previous[i] + (v + p * 0.5).Normalized() * length, trailRadius, trailColour);
        capsule(previous[i], previous[i] + (v - p * 0.5).Normalized() * length, trailRadius, trailColour);
    }
    frame(curve.Evaluate(1.0), endColour, frameRadius * 0.5);
    return true;
}
