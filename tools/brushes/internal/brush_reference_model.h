#pragma once
// Test support: the brush engine's arithmetic written out plainly, to check painted pixels against.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/internal/reference_model_parts.h"

namespace nBrushReference {

// The engine's arithmetic written out plainly, in real numbers: where the dabs of a stroke fall, how each dab's mask
// lands on the pixels at its fractional origin, how coverage builds up and how the opacity table and the colour
// make pixels of it. Masks come from the dab-mask builder with the factors the brush's cache rule uses.
class cReferenceModel {
public:
    cReferenceModel(const cBrushTool& brush, int32_t width, int32_t height)
        : mBrush(brush), mWidth(width), mHeight(height), mCoverage(size_t(width) * size_t(height), 0.0) {}

    // The spaced walk along the samples, starting with a dab at the first.
    void Walk(const std::vector<cPenEvent>& samples) {
        WalkSpaced(mBrush.brush, samples, [this](const cPenEvent& s, bool) { Dab(s); });
    }

    void Dab(const cPenEvent& s) {
        const cBrushParams& p = mBrush.brush;
        const double size = SizeAt(p, s);
        if (size == 0.0) {
            return;
        }
        mMask = mMasks.At(p, size);
        ASSERT_NE(mMask, nullptr);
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
        return Mixed(paper, colour, w);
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
    cDabMaskCache mMasks;
    const cMask16Block* mMask = nullptr;
    std::vector<cRect> mDirty;
};

} // namespace nBrushReference
