#pragma once
// Test support: the brush engine's arithmetic written out plainly, to check painted pixels against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/values/profile.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"

namespace nBrushReference {

struct cMaskDeleter {
    void operator()(cMask16Block* mask) const { delete mask; }
};
using tMaskHolder = std::unique_ptr<cMask16Block, cMaskDeleter>;

// The engine's arithmetic written out plainly, in real numbers: where the dabs of a stroke fall, how each dab's mask
// lands on the pixels at its fractional origin, how coverage builds up and how the opacity table and the colour
// make pixels of it. Masks come from the dab-mask builder with the factors the brush's cache rule uses.
class cReferenceModel {
public:
    cReferenceModel(const cBrushTool& brush, int32_t width, int32_t height)
        : mBrush(brush), mWidth(width), mHeight(height), mCoverage(size_t(width) * size_t(height), 0.0) {}

    double Size(const cPenEvent& s) const { return mBrush.brush.ConSize->Evaluate(s); }
    double Step(const cPenEvent& s) const {
        return mBrush.brush.StepOn != 0 ? std::max(1.0, Size(s) * mBrush.brush.spacing) : 1.0;
    }

    // The spaced walk along the samples, starting with a dab at the first.
    void Walk(const std::vector<cPenEvent>& samples) {
        Dab(samples[0]);
        double carried = Step(samples[0]);
        for (size_t k = 1; k < samples.size(); ++k) {
            const cPenEvent& a = samples[k - 1];
            const cPenEvent& b = samples[k];
            const double d = std::hypot(b.x - a.x, b.y - a.y);
            double c = carried;
            while (d != 0.0 && c <= d) {
                cPenEvent s;
                cPenEvent::Interpolate(s, a, b, c / d);
                Dab(s);
                c += Step(s);
            }
            carried = c - d;
        }
    }

    void Dab(const cPenEvent& s) {
        const cBrushParams& p = mBrush.brush;
        const double size = Size(s);
        if (size == 0.0) {
            return;
        }
        if (!mMask || int64_t(size * 256.0) != int64_t(mFactor * 256.0)) {
            mFactor = size;
            const double peak = p.Power * 0.01;
            mMask.reset(MakeRotatedDabMaskForClip(*p.profile, peak * peak, size * p.Radius, 1.0, 0.0));
        }
        ASSERT_TRUE(mMask);
        const double strength = p.ConPower->Evaluate(s);
        const int32_t w = mMask->mWidth;
        const int32_t h = mMask->mHeight;
        // The mask's sample k lands at x + k - 1: a pixel reads the mask between its two nearest samples.
        const double ox = s.x - w / 2 + 0.5;
        const double oy = s.y - h / 2 + 0.5;
        const int32_t fx = int32_t(std::floor(ox));
        const int32_t fy = int32_t(std::floor(oy));
        // A dab that starts left of (above) the canvas is moved to 0 with its mask origin moved by the whole pixels:
        // its fraction is dropped, so the pixels inside read the mask as if it lay at the whole part of its origin.
        const double sx = ox < 0.0 ? std::trunc(ox) : ox;
        const double sy = oy < 0.0 ? std::trunc(oy) : oy;
        for (int32_t py = std::max(fy, 0); py < std::min(fy + h, mHeight); ++py) {
            for (int32_t px = std::max(fx, 0); px < std::min(fx + w, mWidth); ++px) {
                const double m = Sample(px - sx + 1.0, py - sy + 1.0);
                double& c = mCoverage[size_t(py) * size_t(mWidth) + size_t(px)];
                c = std::min(65535.0, c + std::trunc(m * strength * (65535.0 - c) / 65535.0));
            }
        }
        mDirty.push_back({fx, fy, w, h});
    }

    // Pixel of the painted image in the colour over the pixel that was there before the stroke.
    cRGBAPixel Pixel(int32_t x, int32_t y, cRGBAPixel colour, cRGBAPixel paper) const {
        const int32_t c = int32_t(mCoverage[size_t(y) * size_t(mWidth) + size_t(x)]);
        const int32_t w = (c >> 8) * mBrush.brush.Opacity / 100;
        auto mix = [w](uint8_t from, uint8_t to) { return uint8_t(std::lround(from + (to - from) * w / 255.0)); };
        return cRGBAPixel{mix(paper.b, colour.b), mix(paper.g, colour.g), mix(paper.r, colour.r),
                          mix(paper.a, colour.a)};
    }

    // The coverage at a pixel, 0 to 65535.
    double Coverage(int32_t x, int32_t y) const { return mCoverage[size_t(y) * size_t(mWidth) + size_t(x)]; }
    // The high byte of the coverage at a pixel, which indexes a brush's opacity table.
    int32_t CoverageByte(int32_t x, int32_t y) const {
        return int32_t(mCoverage[size_t(y) * size_t(mWidth) + size_t(x)]) >> 8;
    }

    struct cRect {
        int32_t x, y, width, height;
    };
    cRect DirtyUnion() const {
        int32_t x0 = mDirty[0].x, y0 = mDirty[0].y, x1 = x0 + mDirty[0].width, y1 = y0 + mDirty[0].height;
        for (const cRect& r : mDirty) {
            x0 = std::min(x0, r.x);
            y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.width);
            y1 = std::max(y1, r.y + r.height);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    size_t DabCount() const { return mDirty.size(); }

private:
    // Bilinear reading of the mask at a real position; outside the mask reads 0.
    double Sample(double u, double v) const {
        const int32_t i = int32_t(std::floor(u));
        const int32_t j = int32_t(std::floor(v));
        const double fu = u - i;
        const double fv = v - j;
        auto at = [this](int32_t x, int32_t y) {
            return x < 0 || y < 0 || x >= mMask->mWidth || y >= mMask->mHeight ? 0.0 : double(mMask->Row(y)[x]);
        };
        const double top = at(i, j) * (1 - fu) + at(i + 1, j) * fu;
        const double bottom = at(i, j + 1) * (1 - fu) + at(i + 1, j + 1) * fu;
        return top * (1 - fv) + bottom * fv;
    }

    const cBrushTool& mBrush;
    int32_t mWidth, mHeight;
    std::vector<double> mCoverage;
    tMaskHolder mMask;
    double mFactor = 0.0;
    std::vector<cRect> mDirty;
};

} // namespace nBrushReference
