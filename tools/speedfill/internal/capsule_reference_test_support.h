#pragma once
// Test support: the capsule outline worked out from its geometry (arcs of the two circles joined by their outer
// tangents, found where the circles are round, i.e. with vertical offsets stretched by the pixel aspect; a lone circle
// when one holds the other), and the share of a pixel inside a polygon counted on a fine grid under the even-odd rule.
// For tests only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

struct cReferencePoint {
    double x, y;
};

inline std::vector<cReferencePoint> ReferenceCapsulePolygon(double x1, double y1, double r1, double x2, double y2,
                                                            double r2, double aspect) {
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(r1, r2);
    }
    r1 = std::max(r1, 0.1);
    r2 = std::max(r2, 0.1);
    std::vector<cReferencePoint> points;
    auto arc = [&](double cx, double cy, double r, double from, double to) {
        const double step = 2.0 * std::numbers::pi / std::max(r, 4.0);
        for (double a = from; a < to; a += step) {
            points.push_back({cx + r * std::cos(a), cy + r * std::sin(a) / aspect});
        }
        points.push_back({cx + r * std::cos(to), cy + r * std::sin(to) / aspect});
    };
    const double dx = x2 - x1;
    const double dy = (y2 - y1) * aspect;
    const double d = std::hypot(dx, dy);
    if (d >= 1e-5 && std::fabs(r2 - r1) <= d) {
        const double direction = std::atan2(dy, dx);
        const double spread = std::acos((r1 - r2) / d);
        arc(x2, y2, r2, direction - spread, direction + spread);
        arc(x1, y1, r1, direction + spread, direction - spread + 2.0 * std::numbers::pi);
        return points;
    }
    const bool second = r2 > r1;
    const double cx = second ? x2 : x1;
    const double cy = second ? y2 : y1;
    const double r = second ? r2 : r1;
    const double step = 2.0 * std::numbers::pi / std::max(r, 8.0);
    for (double a = 0.0; a < 2.0 * std::numbers::pi; a += step) {
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a) / aspect});
    }
    return points;
}

inline bool InsideReferencePolygon(const std::vector<cReferencePoint>& polygon, double x, double y) {
    bool inside = false;
    const size_t n = polygon.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const cReferencePoint& a = polygon[i];
        const cReferencePoint& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// The share of pixel (x, y) inside the polygon, on a 16 x 16 grid of sample points.
inline double ReferencePixelShare(const std::vector<cReferencePoint>& polygon, int32_t x, int32_t y) {
    int32_t inside = 0;
    for (int32_t j = 0; j < 16; ++j) {
        for (int32_t i = 0; i < 16; ++i) {
            inside += InsideReferencePolygon(polygon, x + (i + 0.5) / 16.0, y + (j + 0.5) / 16.0) ? 1 : 0;
        }
    }
    return inside / 256.0;
}

// The polygon's bounding box in whole pixels, widened by one.
inline void ReferenceBounds(const std::vector<cReferencePoint>& polygon, int32_t& x0, int32_t& y0, int32_t& x1,
                            int32_t& y1) {
    double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
    for (const cReferencePoint& p : polygon) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    x0 = int32_t(std::floor(left)) - 1;
    y0 = int32_t(std::floor(top)) - 1;
    x1 = int32_t(std::ceil(right)) + 1;
    y1 = int32_t(std::ceil(bottom)) + 1;
}
