#pragma once
// Test support: the pen's arithmetic written out plainly, to check painted pixels against. The band's outline is built
// here from its own description (the hull of the two discs walked in fixed angle steps) and handed to a scan converter
// of the whole clip; how strengths are split along a segment, the maximum rule, the hard-edge threshold, the erasing
// and the opacity table are the model's own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "foundation/polygon_scan_converter.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/internal/reference_model_parts.h"
#include "tools/framework/connection.h"

namespace nPenReference {

// What the model needs of a pen. The curves, when given, are the pen's own connections (read through their tables as
// the pen reads them); without them the factor is 1.
struct cPenSettings {
    double radius = 5.0;
    int32_t power = 100;
    int32_t opacity = 100;
    int32_t aliasing = 1;
    bool sizeOnPressure = true;   // the size curve reads the pressure, the plain ramp
    bool powerOnPressure = false; // the power curve reads the pressure, the plain ramp
    const cConnection* sizeCurve = nullptr;
    const cConnection* powerCurve = nullptr;
};

class cPenModel {
public:
    cPenModel(const cPenSettings& settings, int32_t width, int32_t height)
        : mPen(settings), mWidth(width), mHeight(height), mCoverage(size_t(width) * size_t(height), 0.0) {}

    double Size(const cPenEvent& s) const { return mPen.sizeCurve != nullptr ? mPen.sizeCurve->Evaluate(s) : 1.0; }
    double Strength(const cPenEvent& s) const {
        return (mPen.powerCurve != nullptr ? mPen.powerCurve->Evaluate(s) : 1.0) * mPen.power * 0.01;
    }

    // A stroke: one disc for a single sample, else one segment per pair of samples.
    void Stroke(const std::vector<cPenEvent>& samples, bool erase = false) {
        mErase = erase;
        if (samples.size() == 1) {
            Segment(samples[0], samples[0], true);
        }
        for (size_t k = 1; k < samples.size(); ++k) {
            Segment(samples[k - 1], samples[k], k == 1);
        }
    }

    void Segment(const cPenEvent& from, const cPenEvent& to, bool first) {
        if (!first && from.x == to.x && from.y == to.y) {
            return;
        }
        if (first) {
            mSize = Size(from);
            mStrength = Strength(from);
        }
        const double s1 = Size(to);
        const double p1 = Strength(to);
        if (mSize != 0.0 || s1 != 0.0) {
            Split(from, mSize, mStrength, to, s1, p1);
        }
        const double m0 = std::max(0.1, mPen.radius * mSize);
        const double m1 = std::max(0.1, mPen.radius * s1);
        const int32_t x0 = std::max(int32_t(std::floor(std::min(from.x - m0, to.x - m1))) - 1, 0);
        const int32_t y0 = std::max(int32_t(std::floor(std::min(from.y - m0, to.y - m1))) - 1, 0);
        const int32_t x1 = std::min(int32_t(std::ceil(std::max(from.x + m0, to.x + m1))) + 1, mWidth - 1);
        const int32_t y1 = std::min(int32_t(std::ceil(std::max(from.y + m0, to.y + m1))) + 1, mHeight - 1);
        if (x0 <= x1 && y0 <= y1) {
            mBoxes.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
        }
        mSize = s1;
        mStrength = p1;
    }

    // The coverage (0 to 65535) at a pixel.
    double Coverage(int32_t x, int32_t y) const { return mCoverage[size_t(y) * size_t(mWidth) + size_t(x)]; }

    // Pixel of the painted image in the colour over the pixel that was there before the stroke.
    cRGBAPixel Pixel(int32_t x, int32_t y, cRGBAPixel colour, cRGBAPixel paper) const {
        const int32_t c = int32_t(Coverage(x, y));
        const int32_t w = int32_t(std::trunc((c >> 8) * (mPen.opacity * 0.01)));
        return nBrushReference::Mixed(paper, colour, w);
    }

    struct cRect {
        int32_t x, y, width, height;
    };
    cRect BoxUnion() const {
        cRect u = mBoxes.front();
        int32_t x1 = u.x + u.width, y1 = u.y + u.height;
        for (const cRect& r : mBoxes) {
            u.x = std::min(u.x, r.x);
            u.y = std::min(u.y, r.y);
            x1 = std::max(x1, r.x + r.width);
            y1 = std::max(y1, r.y + r.height);
        }
        return {u.x, u.y, x1 - u.x, y1 - u.y};
    }
    bool HasBoxes() const { return !mBoxes.empty(); }
    int32_t Bands() const { return mBands; }

    // The hull of two discs as the list of its corners: the far arc of the second disc between the outer tangent
    // points, then the far arc of the first; one disc holding the other gives the larger disc alone.
    static std::vector<cPoint2D> Outline(double x0, double y0, double r0, double x1, double y1, double r1) {
        std::vector<cPoint2D> points;
        constexpr double pi = std::numbers::pi;
        auto arc = [&points](double cx, double cy, double r, double a, double b) {
            const double step = 2 * pi / std::max(r, 4.0);
            for (double t = a; t < b; t += step) {
                points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
            }
            points.push_back({cx + r * std::cos(b), cy + r * std::sin(b)});
        };
        const double d = std::hypot(x1 - x0, y1 - y0);
        if (d >= 0.00001 && std::fabs(r1 - r0) <= d) {
            const double towards = std::atan2(y1 - y0, x1 - x0);
            const double half = std::acos((r0 - r1) / d);
            arc(x1, y1, r1, towards - half, towards + half);
            arc(x0, y0, r0, towards + half, towards - half + 2 * pi);
        } else {
            const double r = std::max(r0, r1);
            const double cx = r1 > r0 ? x1 : x0;
            const double cy = r1 > r0 ? y1 : y0;
            const double step = 2 * pi / std::max(r, 8.0);
            for (double t = 0; t < 2 * pi; t += step) {
                points.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
            }
        }
        return points;
    }

private:
    void Split(const cPenEvent& a, double s0, double p0, const cPenEvent& b, double s1, double p1) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (std::fabs(p1 - p0) > 1.0 / 64 && dx * dx + dy * dy > 0.5) {
            cPenEvent m;
            cPenEvent::Interpolate(m, a, b, 0.5);
            Split(a, s0, p0, m, (s0 + s1) / 2, (p0 + p1) / 2);
            Split(m, (s0 + s1) / 2, (p0 + p1) / 2, b, s1, p1);
            return;
        }
        Band(a.x, a.y, std::max(0.1, mPen.radius * s0), b.x, b.y, std::max(0.1, mPen.radius * s1), p1);
    }

    void Band(double x0, double y0, double r0, double x1, double y1, double r1, double strength) {
        ++mBands;
        cPolygonScanConverter converter(mHeight, 16);
        const std::vector<cPoint2D> points = Outline(x0, y0, r0, x1, y1, r1);
        converter.Restart();
        for (const cPoint2D& p : points) {
            converter.AddPoint(p.x, p.y);
        }
        converter.CloseContour();
        std::vector<double> v(static_cast<size_t>(mWidth), 0.0);
        for (int32_t y = 0; y < mHeight; ++y) {
            if (!converter.RowCoverageDouble(y, 0, mWidth, v.data(), true)) {
                continue;
            }
            for (int32_t x = 0; x < mWidth; ++x) {
                double& c = mCoverage[size_t(y) * size_t(mWidth) + size_t(x)];
                const double vx = v[size_t(x)];
                const bool hit = mPen.aliasing != 0 ? vx != 0.0 : vx > 127.0 / 255.0;
                if (!hit) {
                    continue;
                }
                if (mErase) {
                    c = mPen.aliasing != 0 ? std::max(0.0, c - std::trunc(vx * 255) * 257) : 0.0;
                } else {
                    const double cover = mPen.aliasing != 0 ? std::min(vx, 1.0) : 1.0;
                    c = std::max(c, std::trunc(cover * strength * 65535));
                }
            }
        }
    }

    cPenSettings mPen;
    int32_t mWidth, mHeight;
    std::vector<double> mCoverage;
    std::vector<cRect> mBoxes;
    double mSize = 0.0;
    double mStrength = 0.0;
    bool mErase = false;
    int32_t mBands = 0;
};

} // namespace nPenReference
