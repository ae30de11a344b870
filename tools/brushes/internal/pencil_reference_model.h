#pragma once
// Test support: the pencil's grainy dabs and the mechanical pencil's lines written out plainly, to check painted
// pixels against. The pencil draws one random byte for every pixel its kernels visit, from the run-time library's
// generator; the model keeps its own copy of that generator, seeded alike, and visits the pixels in the same order
// (rows top to bottom, each left to right), so that both see the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_reference_model.h"
#include "tools/brushes/mechanical_pencil.h"

namespace nBrushReference {

// The run-time library's rand(): state x 214013 + 2531011, bits 16 to 30 of the state; the kernels use its low byte.
class cRuntimeRandom {
public:
    explicit cRuntimeRandom(uint32_t seed) : mState(seed) {}
    uint32_t NextByte() {
        mState = mState * 214013u + 2531011u;
        return (mState >> 16) & 0x7FFF & 0xFF;
    }

private:
    uint32_t mState;
};

// The pencil's strokes: the engine's spaced walk; each dab's mask is laid by the pencil's random rules.
class cPencilModel {
public:
    cPencilModel(const cBrushTool& brush, int32_t width, int32_t height, uint32_t seed)
        : mBrush(brush), mWidth(width), mHeight(height), mCoverage(size_t(width) * size_t(height), 0.0), mRandom(seed) {
    }

    // The walk along the samples, starting with a dab at the first; the second button rubs out.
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
        const double ox = s.x - mMask->mWidth / 2 + 0.5;
        const double oy = s.y - mMask->mHeight / 2 + 0.5;
        ++mDabs;
        if ((s.buttons & 2) != 0) {
            RubOut(ox, oy, strength);
        } else if (p.Grain != 0) {
            Shares(ox, oy, strength);
        } else {
            Grains(ox, oy, strength);
        }
    }

    // The pixel painted in the colour over the pixel before the stroke, through the table of trunc(i x Opacity x
    // 0.01).
    cRGBAPixel Pixel(int32_t x, int32_t y, cRGBAPixel colour, cRGBAPixel paper) const {
        const int32_t c = int32_t(mCoverage[size_t(y) * size_t(mWidth) + size_t(x)]);
        const auto w = int32_t(std::trunc((c >> 8) * (mBrush.brush.Opacity * 0.01)));
        return Mixed(paper, colour, w);
    }

    size_t DabCount() const { return mDabs; }

private:
    // The whole-pixel rules: mask sample k of a dab whose origin is x lands on pixel trunc(x) + k.
    template <class tRule> void ForEachWholePixel(double ox, double oy, tRule rule) {
        const auto ix = int32_t(std::trunc(ox));
        const auto iy = int32_t(std::trunc(oy));
        for (int32_t k = 0; k < mMask->mHeight; ++k) {
            const int32_t py = iy + k;
            if (py < 0 || py >= mHeight) {
                continue;
            }
            for (int32_t j = 0; j < mMask->mWidth; ++j) {
                const int32_t px = ix + j;
                if (px < 0 || px >= mWidth) {
                    continue;
                }
                const uint32_t m = mMask->Row(k)[j];
                if (m != 0) {
                    rule(m, mCoverage[size_t(py) * size_t(mWidth) + size_t(px)]);
                }
            }
        }
    }

    // A grain: the mask value m hits when m / 256 reaches the random byte, and adds strength x m.
    void Grains(double ox, double oy, double s) {
        ForEachWholePixel(ox, oy, [this, s](uint32_t m, double& c) {
            if ((m >> 8) >= mRandom.NextByte()) {
                c = std::min(65535.0, c + std::trunc(s * m));
            }
        });
    }

    void RubOut(double ox, double oy, double s) {
        ForEachWholePixel(ox, oy, [this, s](uint32_t m, double& c) {
            if ((m >> 8) >= mRandom.NextByte()) {
                c = std::max(0.0, c - std::trunc(s * m));
            }
        });
    }

    // Random shares: every pixel under the mask, read between its samples at 1/256 of a pixel, takes
    // (m / 65535) x (r / 255) x strength of the coverage still missing. The mask is read one sample right and below,
    // so its last column and row start no pixel of their own.
    void Shares(double ox, double oy, double s) {
        if (!(s > 0.0)) {
            return;
        }
        auto ix = int32_t(std::trunc(ox));
        auto iy = int32_t(std::trunc(oy));
        int32_t mx = 0;
        int32_t my = 0;
        double fx = ox - std::floor(ox);
        double fy = oy - std::floor(oy);
        if (ox < 0.0) {
            mx = -ix;
            ix = 0;
            fx = 0.0;
        }
        if (oy < 0.0) {
            my = -iy;
            iy = 0;
            fy = 0.0;
        }
        const int32_t u = 256 - int32_t(fx * 256.0);
        const int32_t v = 256 - int32_t(fy * 256.0);
        const int32_t w = std::min(mMask->mWidth - mx - 1, mWidth - ix);
        const int32_t h = std::min(mMask->mHeight - my - 1, mHeight - iy);
        for (int32_t k = 0; k < h; ++k) {
            const uint16_t* row = mMask->Row(my + k) + mx;
            const uint16_t* below = mMask->Row(my + k + 1) + mx;
            for (int32_t j = 0; j < w; ++j) {
                const int32_t top = row[j] + ((u * (row[j + 1] - row[j])) >> 8);
                const int32_t bottom = below[j] + ((u * (below[j + 1] - below[j])) >> 8);
                const int32_t m = top + ((v * (bottom - top)) >> 8);
                if (m == 0) {
                    continue;
                }
                double& c = mCoverage[size_t(iy + k) * size_t(mWidth) + size_t(ix + j)];
                const double r = mRandom.NextByte();
                c = std::min(65535.0, c + std::trunc((65535.0 - c) * (m / 65535.0) * (r / 255.0) * s));
            }
        }
    }

    const cBrushTool& mBrush;
    int32_t mWidth, mHeight;
    std::vector<double> mCoverage;
    cRuntimeRandom mRandom;
    cDabMaskCache mMasks;
    const cMask16Block* mMask = nullptr;
    size_t mDabs = 0;
};

// The mechanical pencil's lines: the pixel line adds its strength, running from the line level toward the end
// sample's without reaching it; the anti-aliased line puts two-pixel columns (or rows) and end splats, raising the
// coverage to each contribution.
class cMechanicalPencilModel {
public:
    cMechanicalPencilModel(const cMechanicalPencilTool& tool, int32_t width, int32_t height)
        : mTool(tool), mWidth(width), mHeight(height), mCoverage(size_t(width) * size_t(height), 0.0) {}

    double Level(const cPenEvent& s) const { return mTool.pencil.ConPower->Evaluate(s) * mTool.pencil.Power * 0.01; }

    // A stroke: the first segment sets the line level from its start.
    void Stroke(const std::vector<cPenEvent>& samples) {
        if (samples.size() == 1) {
            Segment(samples[0], samples[0], true);
        }
        for (size_t k = 1; k < samples.size(); ++k) {
            Segment(samples[k - 1], samples[k], k == 1);
        }
    }

    void Segment(const cPenEvent& from, const cPenEvent& to, bool first) {
        if (first) {
            mLevel = Level(from);
        }
        const double end = Level(to);
        const bool subtract = (from.buttons & 2) != 0;
        if (mTool.pencil.Aliasing != 0) {
            SmoothLine(from.x, from.y, mLevel, to.x, to.y, end, subtract);
        } else {
            PixelLine(int32_t(from.x), int32_t(from.y), int32_t(to.x), int32_t(to.y), mLevel, end, !first, subtract);
        }
        mLevel = end;
    }

    double Coverage(int32_t x, int32_t y) const { return mCoverage[size_t(y) * size_t(mWidth) + size_t(x)]; }

    cRGBAPixel Pixel(int32_t x, int32_t y, cRGBAPixel colour, cRGBAPixel paper) const {
        const auto c = int32_t(Coverage(x, y));
        const auto w = int32_t(std::trunc((c >> 8) * (mTool.pencil.Opacity * 0.01)));
        return Mixed(paper, colour, w);
    }

private:
    void PixelLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, double start, double end, bool skip, bool subtract) {
        std::vector<std::pair<int32_t, int32_t>> pixels;
        WalkLine(
            x0, y0, x1, y1,
            [](int32_t x, int32_t y, void* user) {
                static_cast<std::vector<std::pair<int32_t, int32_t>>*>(user)->push_back({x, y});
            },
            &pixels);
        const size_t n = pixels.size();
        for (size_t k = skip ? 1 : 0; k < n; ++k) {
            const auto [x, y] = pixels[k];
            if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
                continue;
            }
            const double a = std::trunc((start + (end - start) * double(k) / double(n)) * 65535.0);
            double& c = mCoverage[size_t(y) * size_t(mWidth) + size_t(x)];
            c = subtract ? std::max(0.0, c - a) : std::min(65535.0, c + a);
        }
    }

    void Put(int32_t x, int32_t y, double v, bool subtract) {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
            return;
        }
        const double a = std::trunc(v * 65535.0);
        double& c = mCoverage[size_t(y) * size_t(mWidth) + size_t(x)];
        c = subtract ? std::max(0.0, c - a) : std::max(c, a);
    }

    void Splat(double px, double py, double level, bool subtract) {
        const double cx = px - 0.5;
        const double cy = py - 0.5;
        const auto c = int32_t(std::floor(cx));
        const auto r = int32_t(std::floor(cy));
        const double fx = cx - c;
        const double fy = cy - r;
        Put(c, r, (1 - fx) * (1 - fy) * level, subtract);
        Put(c + 1, r, fx * (1 - fy) * level, subtract);
        Put(c, r + 1, (1 - fx) * fy * level, subtract);
        Put(c + 1, r + 1, fx * fy * level, subtract);
    }

    void SmoothLine(double x0, double y0, double l0, double x1, double y1, double l1, bool subtract) {
        if (x0 == x1 && y0 == y1) {
            Splat(x0, y0, l0, subtract);
            return;
        }
        const bool xMajor = std::fabs(x1 - x0) > std::fabs(y1 - y0);
        // Along the major axis a, across it b.
        const double a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0, a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
        const int32_t majorSize = xMajor ? mWidth : mHeight;
        const int32_t minorSize = xMajor ? mHeight : mWidth;
        if ((b0 >= -1 || b1 >= -1) && (b0 < minorSize || b1 < minorSize)) {
            const bool forward = a0 <= a1;
            const double aa = forward ? a0 : a1, ba = forward ? b0 : b1, la = forward ? l0 : l1;
            const double ab = forward ? a1 : a0, bb = forward ? b1 : b0, lb = forward ? l1 : l0;
            const auto c0 = int32_t(std::floor(aa + 0.5));
            const auto c1 = int32_t(std::floor(ab + 0.5));
            if (c1 > 0 && c0 < majorSize) {
                for (int32_t i = std::max(0, c0); i < std::min(c1, majorSize); ++i) {
                    const double m = i + 0.5;
                    const double v = std::clamp((lb - la) * (m - aa) / (ab - aa) + la, 0.0, 1.0);
                    const double h = (m - aa) * (bb - ba) / (ab - aa) + ba - 0.5;
                    const auto r = int32_t(std::floor(h));
                    const double f = h - r;
                    if (xMajor) {
                        Put(i, r, (1 - f) * v, subtract);
                        Put(i, r + 1, f * v, subtract);
                    } else {
                        Put(r, i, (1 - f) * v, subtract);
                        Put(r + 1, i, f * v, subtract);
                    }
                }
            }
        }
        Splat(x0, y0, l0, subtract);
        Splat(x1, y1, l1, subtract);
    }

    const cMechanicalPencilTool& mTool;
    int32_t mWidth, mHeight;
    std::vector<double> mCoverage;
    double mLevel = 0.0;
};

} // namespace nBrushReference
