/*
 * Computes where the camera stands on its path and which corners its frame covers. Evaluate turns
 * a position from 0 to 1 into a placement, GetFrameCorners builds the zoomed and turned frame
 * around it, and GetBoundingBox collects such frames over a range. The path holds only keys:
 * document size, camera size and pixel aspects are read from the current storyboard and project at
 * each call, so the same path can give other corners after a switch.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"

namespace {

// The keys as curve points: a key at exactly the position of the point before it moves by (-0.001, -0.001), so no
// segment has length zero.
std::vector<cPlacement> ControlPoints(const std::vector<cPlacement>& keys) {
    std::vector<cPlacement> points;
    points.reserve(keys.size());
    for (const cPlacement& key : keys) {
        cPlacement point = key;
        // Compared with the stored point, which may itself have moved. Three keys at (5, 5) become
        // 5, 4.999 and 5 again, and neighbours still differ.
        if (!points.empty() && point.x == points.back().x && point.y == points.back().y) {
            point.x -= 0.001;
            point.y -= 0.001;
        }
        points.push_back(point);
    }
    return points;
}

} // namespace

bool cCameraPath::Evaluate(double t, cPlacement* placement) const {
    const double s = std::isnan(t) || t < 0 ? 0.0 : (t > 1 ? 1.0 : t);
    const std::vector<cPlacement> points = ControlPoints(mPoints);
    // Without keys x and y come from the document and camera sizes; rotation and zoom keep the
    // defaults of cPlacement. This also counts as success, so the result does not tell whether the
    // path has keys.
    if (points.empty()) {
        cPlacement start;
        if (cStoryboard* document = GetCurrentStoryboard()) {
            const cStoryboardCamera& camera = document->GetCamera();
            const double aspect = document->GetPixelAspectRatio() > 0 ? document->GetPixelAspectRatio() : 1.0;
            start.x = (document->GetWidth() - camera.width) / 2;
            start.y = (document->GetHeight() - camera.height * camera.pixelAspectRatio / aspect) * 0.5;
        }
        *placement = start;
        return true;
    }
    if (points.size() == 1) {
        *placement = points[0];
        return true;
    }
    // Knots at the travelled distance, so the camera moves at an even speed; the last is exactly 1.
    const size_t n = points.size();
    std::vector<double> knots(n, 0.0);
    // Keys (0, 0), (30, 40), (30, 140) lie 50 and 100 apart, which gives knots 0, 1/3 and 1.
    // Position 0.5 falls in the second segment with f = 0.25, so y is 65: 75 of 150 travelled.
    for (size_t i = 1; i < n; ++i)
        knots[i] = knots[i - 1] + std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    const double total = knots[n - 1];
    // Distances can still sum to 0 when coordinates are so large that 0.001 is lost in rounding;
    // the knots are then spread evenly.
    for (size_t i = 1; i < n; ++i)
        knots[i] = total > 0 ? knots[i] / total : double(i) / double(n - 1);
    knots[n - 1] = 1.0;
    size_t segment = 0;
    // The bound keeps segment + 1 a valid index. A position exactly on a knot stays in the earlier
    // segment and reaches its end with f = 1.
    while (segment + 2 < n && s > knots[segment + 1])
        ++segment;
    const cPlacement& a = points[segment];
    const cPlacement& b = points[segment + 1];
    const double h = knots[segment + 1] - knots[segment];
    const double f = h > 0 ? (s - knots[segment]) / h : 0.0;
    placement->x = a.x + (b.x - a.x) * f;
    placement->y = a.y + (b.y - a.y) * f;
    placement->rotation = a.rotation + (b.rotation - a.rotation) * f;
    placement->zoom = a.zoom + (b.zoom - a.zoom) * f;
    return true;
}

bool cCameraPath::GetFrameCorners(double t, cPoint2D corners[4]) const {
    cStoryboard* document = GetCurrentStoryboard();
    const cStoryboardCamera camera = document != nullptr ? document->GetCamera() : cStoryboardCamera();
    const double documentAspect =
        document != nullptr && document->GetPixelAspectRatio() > 0 ? document->GetPixelAspectRatio() : 1.0;
    const double halfWidth = camera.width * 0.5;
    const double halfHeight = camera.height * 0.5;
    static constexpr double kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // A path without keys still fills the corners, with the camera centred in the document, and
    // returns false so that callers can tell the difference.
    if (mPoints.empty()) {
        const double cx = document != nullptr ? document->GetWidth() * 0.5 : 0.0;
        const double cy = document != nullptr ? document->GetHeight() * 0.5 : 0.0;
        const double hh = halfHeight * camera.pixelAspectRatio / documentAspect;
        for (int32_t i = 0; i < 4; ++i)
            corners[i] = cPoint2D(cx + kSigns[i][0] * halfWidth, cy + kSigns[i][1] * hh);
        return false;
    }
    cPlacement key;
    Evaluate(t, &key);
    const cMultiProject* clip = GetCurrentProject();
    const double clipAspect = clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
    // The minus makes a positive rotation turn left on a y axis that points down: at 90 degrees
    // the corner (-80, -50) goes to (-50, 80).
    const double theta = -0.017453292519943295 * key.rotation;
    const double c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = 0; i < 4; ++i) {
        const double fx = kSigns[i][0] * halfWidth;
        // The camera's pixel aspect is applied before the turn and the clip's after it; swapping
        // them would skew a turned frame.
        const double fy = kSigns[i][1] * halfHeight * camera.pixelAspectRatio;
        const double u = fx * c - fy * s;
        const double v = fx * s + fy * c;
        corners[i] = cPoint2D(key.x + key.zoom * u, key.y + key.zoom * v / clipAspect);
    }
    return true;
}

// The box comes from frames sampled every 0.01, so 0 to 1 takes 101 frames. The four outputs are
// written only on success; a path without keys or an empty range leaves them alone.
bool cCameraPath::GetBoundingBox(double from, double to, double* minX, double* minY, double* maxX, double* maxY) const {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    // Steps counted in whole hundredths, so that the last position is not lost to the sum's rounding.
    for (int64_t step = 0;; ++step) {
        const double t = from + double(step) * 0.01;
        // The small allowance admits a last position that rounding pushed just above the end. A
        // NaN bound fails the test and ends the loop.
        if (!(t <= to + 1e-9))
            break;
        cPoint2D corners[4];
        if (!GetFrameCorners(t, corners))
            return false;
        for (const cPoint2D& p : corners) {
            if (first) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                first = false;
            }
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    if (first)
        return false;
    *minX = x0;
    *minY = y0;
    *maxX = x1;
    *maxY = y1;
    return true;
}
