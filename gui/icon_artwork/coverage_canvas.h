#pragma once
// A coverage canvas for the build-time artwork generators: shapes are given in interface units of the picture's base
// size, sampled 4 x 4 per pixel at the drawing scale and joined by taking the larger coverage; Erase cuts a shape
// out again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nArtwork {

struct cPoint {
    double x;
    double y;
};

class cCanvas {
public:
    cCanvas(int32_t width, int32_t height, int32_t scale)
        : mWidth(width * scale), mHeight(height * scale), mScale(scale), mCover(size_t(mWidth) * mHeight, 0.0) {}

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    double CoverAt(int32_t x, int32_t y) const { return mCover[size_t(y) * mWidth + x]; }

    // Applies the shape given by inside(x, y) in units to every pixel.
    template <typename tInside> void Paint(const tInside& inside, bool erase = false) {
        constexpr int kSub = 4;
        for (int32_t py = 0; py < mHeight; ++py) {
            for (int32_t px = 0; px < mWidth; ++px) {
                int hits = 0;
                for (int sy = 0; sy < kSub; ++sy) {
                    for (int sx = 0; sx < kSub; ++sx) {
                        const double x = (px + (sx + 0.5) / kSub) / mScale;
                        const double y = (py + (sy + 0.5) / kSub) / mScale;
                        hits += inside(x, y) ? 1 : 0;
                    }
                }
                const double cover = double(hits) / (kSub * kSub);
                double& cell = mCover[size_t(py) * mWidth + px];
                cell = erase ? std::min(cell, 1.0 - cover) : std::max(cell, cover);
            }
        }
    }

    // A stroke of the given width (in units) with round ends.
    void Line(cPoint a, cPoint b, double width, bool erase = false) {
        const double half = width / 2;
        Paint(
            [=](double x, double y) {
                const double dx = b.x - a.x;
                const double dy = b.y - a.y;
                const double length2 = dx * dx + dy * dy;
                double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = a.x + t * dx - x;
                const double ey = a.y + t * dy - y;
                return ex * ex + ey * ey <= half * half;
            },
            erase);
    }
    void Polyline(const std::vector<cPoint>& points, double width) {
        for (size_t i = 1; i < points.size(); ++i) {
            Line(points[i - 1], points[i], width);
        }
    }
    void Rect(double x0, double y0, double x1, double y1, bool erase = false) {
        Paint([=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, erase);
    }
    // The outline of a rectangle, drawn inside its edges.
    void Frame(double x0, double y0, double x1, double y1, double width) {
        Paint([=](double x, double y) {
            const bool outer = x >= x0 && x < x1 && y >= y0 && y < y1;
            const bool inner = x >= x0 + width && x < x1 - width && y >= y0 + width && y < y1 - width;
            return outer && !inner;
        });
    }
    void Disc(cPoint c, double radius, bool erase = false) {
        Paint([=](double x, double y) { return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= radius * radius; },
              erase);
    }
    // A circle outline: the band between radius - width and radius.
    void Ring(cPoint c, double radius, double width) {
        Paint([=](double x, double y) {
            const double d2 = (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y);
            return d2 <= radius * radius && d2 >= (radius - width) * (radius - width);
        });
    }
    // A filled polygon (even-odd rule).
    void Polygon(const std::vector<cPoint>& points, bool erase = false) {
        Paint(
            [&points](double x, double y) {
                bool inside = false;
                for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const cPoint& p = points[i];
                    const cPoint& q = points[j];
                    if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) {
                        inside = !inside;
                    }
                }
                return inside;
            },
            erase);
    }

private:
    int32_t mWidth;
    int32_t mHeight;
    int32_t mScale;
    std::vector<double> mCover;
};

} // namespace nArtwork
