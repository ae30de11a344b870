#pragma once
// Test support for rasterised outlines: the exact area of a polygon in each pixel, to compare coverage against.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

using tPolygonPoints = std::vector<std::pair<double, double>>;

// The area of the polygon inside the unit square at (px, py): the polygon clipped to each side of the square in turn,
// then the shoelace formula. Exact for simple polygons.
inline double PixelArea(const tPolygonPoints& polygon, int32_t px, int32_t py) {
    tPolygonPoints poly = polygon;
    auto clip = [&poly](auto inside, auto cross) {
        tPolygonPoints out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const auto& a = poly[i];
            const auto& b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia)
                out.push_back(a);
            if (ia != ib)
                out.push_back(cross(a, b));
        }
        poly = out;
    };
    auto atX = [](double x) {
        return [x](const std::pair<double, double>& a, const std::pair<double, double>& b) {
            const double t = (x - a.first) / (b.first - a.first);
            return std::make_pair(x, a.second + t * (b.second - a.second));
        };
    };
    auto atY = [](double y) {
        return [y](const std::pair<double, double>& a, const std::pair<double, double>& b) {
            const double t = (y - a.second) / (b.second - a.second);
            return std::make_pair(a.first + t * (b.first - a.first), y);
        };
    };
    clip([px](const auto& p) { return p.first >= px; }, atX(px));
    clip([px](const auto& p) { return p.first <= px + 1; }, atX(px + 1));
    clip([py](const auto& p) { return p.second >= py; }, atY(py));
    clip([py](const auto& p) { return p.second <= py + 1; }, atY(py + 1));
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        area += a.first * b.second - b.first * a.second;
    }
    return std::fabs(area) / 2;
}

// The exact areas of every pixel of a width x height image with a margin of one pixel around it.
class cPixelAreas {
public:
    cPixelAreas(const tPolygonPoints& polygon, int32_t width, int32_t height)
        : mWidth(width), mAreas(size_t((width + 2) * (height + 2)), 0.0) {
        for (int32_t y = -1; y <= height; ++y)
            for (int32_t x = -1; x <= width; ++x)
                mAreas[Index(x, y)] = PixelArea(polygon, x, y);
    }
    double At(int32_t x, int32_t y) const { return mAreas[Index(x, y)]; }
    // True when the pixel and its eight neighbours are all wholly outside or all wholly inside: it lies away from the
    // edges. (x, y) lies on the image.
    bool AwayFromEdges(int32_t x, int32_t y) const {
        const double a = At(x, y);
        bool away = a == 0.0 || a == 1.0;
        for (int32_t dy = -1; dy <= 1 && away; ++dy)
            for (int32_t dx = -1; dx <= 1 && away; ++dx)
                away = At(x + dx, y + dy) == a;
        return away;
    }

private:
    size_t Index(int32_t x, int32_t y) const { return size_t((y + 1) * (mWidth + 2) + x + 1); }
    int32_t mWidth;
    std::vector<double> mAreas;
};
