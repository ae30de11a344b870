/*
 * Replays one stroke in plain scalar arithmetic on private copies of the pixels and offers the
 * result for comparison. Stroke makes the press and then feeds the spaced samples to Dab, which
 * finds the mask, strength and origin and branches on the drawing mode. Smear, impress and
 * colorsmear paint with one carried colour, shift and mixer with a square pick-up image, and the
 * remaining modes only gather coverage. For the warp, that coverage is turned into displaced
 * pixels after the last dab. Carried colour, coverage and box are set up only by the constructor,
 * so one object stands for one stroke.
 */
#pragma once
// Test support: the special brush's arithmetic written out plainly on a copy of the layer, to check painted pixels
// against. Whole-pixel dab placement, the carried colour of smear, impress and colorsmear, the pick-up image of shift
// and mixer, and the warp's coverage and bilinear displacement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "effects/values/profile.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/reference_model_parts.h"
#include "tools/brushes/special_brush.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"

namespace nSpecialReference {

using tImage = std::vector<cRGBAPixel>;

// Holds a reference to the brush, which must outlive the model; the layer and the spare image are
// copied and may go once the constructor returns.
class cSpecialModel {
public:
    // The layer as the stroke finds it (work image and target alike), the spare image (may be null) and the A colour.
    cSpecialModel(const cSpecialBrushTool& brush, const cRGBABlock& layer, const cRGBABlock* spare, cRGBAPixel colour)
        : mBrush(brush), mWidth(layer.Width()), mHeight(layer.Height()), mColour(colour) {
        // Copying row by row gives an array without gaps, which Index can address as y * width +
        // x.
        for (int32_t y = 0; y < mHeight; ++y) {
            mImage.insert(mImage.end(), layer.Row(y), layer.Row(y) + mWidth);
        }
        // mWork is not written again, so impress and the warp read the layer as it was before the
        // stroke while mImage changes.
        mWork = mImage;
        if (spare != nullptr) {
            // The spare image is read with the layer's size, so it must be at least as wide and as
            // high.
            for (int32_t y = 0; y < mHeight; ++y) {
                mSpare.insert(mSpare.end(), spare->Row(y), spare->Row(y) + mWidth);
            }
        }
        mCoverage.assign(size_t(mWidth) * size_t(mHeight), 0.0);
        mCarried = colour;
        const double opacity = IsWarp() ? 100.0 : brush.brush.Opacity;
        // Turns the high byte of a mask sample into a weight: at opacity 50, entry 255 is 127.5
        // cut to 127.
        for (int32_t i = 0; i < 256; ++i) {
            mTable[i] = int32_t(std::trunc(i * (opacity * 0.01)));
        }
    }

    // The press, then the spaced walk along the samples starting with a dab at the first; the warp is composed over
    // the box of the dabs at the end.
    void Stroke(const std::vector<cPenEvent>& samples) {
        // samples must not be empty. The press goes before the walk because Carry needs its
        // pick-up image at the first dab.
        Press(samples[0]);
        nBrushReference::WalkSpaced(mBrush.brush, samples, [this](const cPenEvent& s, bool first) { Dab(s, first); });
        // The displacement comes from differences between neighbouring coverage values, which a
        // later dab can still change, so it waits for the whole walk. A stroke with no placed dab
        // has no box and leaves the image alone.
        if (IsWarp() && mBoxValid) {
            Warp();
        }
    }

    // x and y must lie inside the layer; there is no bounds test.
    cRGBAPixel At(int32_t x, int32_t y) const { return mImage[Index(x, y)]; }
    size_t DabCount() const { return mDabs; }

private:
    bool IsWarp() const {
        return mBrush.drawingMode == kSpecialModeWarpIn || mBrush.drawingMode == kSpecialModeWarpOut;
    }
    size_t Index(int32_t x, int32_t y) const { return size_t(y) * size_t(mWidth) + size_t(x); }

    // Divides by 255 with rounding, for either sign since k - c can be negative: 32640 gives
    // (32768 + 128) >> 8 = 128, and -32640 gives (-32512 - 127) >> 8 = -128.
    static int32_t D255(int32_t v) { return ((v + 128) + ((v + 128) >> 8)) >> 8; }
    static uint8_t Toward(uint8_t c, uint8_t k, int32_t a) { return uint8_t(c + D255(a * (k - c))); }
    static cRGBAPixel Toward(cRGBAPixel c, cRGBAPixel k, int32_t a) {
        return {Toward(c.b, k.b, a), Toward(c.g, k.g, a), Toward(c.r, k.r, a), Toward(c.a, k.a, a)};
    }

    void Press(const cPenEvent& s) {
        const uint32_t mode = mBrush.drawingMode;
        if (mode != kSpecialModeShift && mode != kSpecialModeMixer) {
            return;
        }
        // A radius of 10 gives a square of 23 pixels: a centre pixel with 11 on each side.
        mPickSize = int32_t(mBrush.brush.Radius * 2 + 3);
        mPickUp.assign(size_t(mPickSize) * size_t(mPickSize), mode == kSpecialModeMixer ? mColour : cRGBAPixel{});
        // The mixer keeps the square filled with the A colour; the shift replaces it with the
        // pixels around the press, rounded to a whole pixel, so 12.5 becomes 13.
        if (mode == kSpecialModeShift) {
            PickUp(int32_t(std::floor(s.x + 0.5)) - mPickSize / 2, int32_t(std::floor(s.y + 0.5)) - mPickSize / 2);
        }
    }

    // Rewrites every entry of the square, transparent where it hangs over the edge, so nothing of
    // an earlier position remains.
    void PickUp(int32_t left, int32_t top) {
        for (int32_t j = 0; j < mPickSize; ++j) {
            for (int32_t i = 0; i < mPickSize; ++i) {
                const int32_t x = left + i;
                const int32_t y = top + j;
                const bool inside = x >= 0 && y >= 0 && x < mWidth && y < mHeight;
                mPickUp[size_t(j) * size_t(mPickSize) + size_t(i)] = inside ? mImage[Index(x, y)] : cRGBAPixel{};
            }
        }
    }

    // The mask-weighted average of an image under the dab, inside the image only.
    cRGBAPixel Average(const tImage& image, int32_t x0, int32_t y0, bool premultiplied, cRGBAPixel fallback) const {
        double weight = 0.0;
        double sums[4] = {};
        for (int32_t j = 0; j < mMask->mHeight; ++j) {
            for (int32_t i = 0; i < mMask->mWidth; ++i) {
                const int32_t x = x0 + i;
                const int32_t y = y0 + j;
                const double m = mMask->Row(j)[i];
                if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || m == 0) {
                    continue;
                }
                const cRGBAPixel p = image[Index(x, y)];
                weight += m;
                sums[0] += m * p.b;
                sums[1] += m * p.g;
                sums[2] += m * p.r;
                sums[3] += m * p.a;
            }
        }
        // No weight means that no mask sample above zero fell on the image, and there is nothing
        // to divide by.
        if (weight == 0.0) {
            return fallback;
        }
        if (premultiplied) {
            auto mean = [weight](double sum) { return uint8_t(std::floor(sum / weight + 0.5)); };
            return {mean(sums[0]), mean(sums[1]), mean(sums[2]), mean(sums[3])};
        }
        // An almost transparent area has no usable colour; this also keeps the division below away
        // from zero.
        if (sums[3] < 5) {
            return fallback;
        }
        // Dividing by the alpha sum undoes the premultiplication: a red sum of 6400 over an alpha
        // sum of 12800 gives 127.5, rounded to 128.
        auto straight = [&sums](double sum) { return uint8_t(std::floor(255.0 * sum / sums[3] + 0.5)); };
        return {straight(sums[0]), straight(sums[1]), straight(sums[2]), 255};
    }

    void Paint(int32_t x0, int32_t y0, int32_t strength) {
        for (int32_t j = 0; j < mMask->mHeight; ++j) {
            for (int32_t i = 0; i < mMask->mWidth; ++i) {
                const int32_t x = x0 + i;
                const int32_t y = y0 + j;
                const int32_t m = mMask->Row(j)[i];
                if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || m == 0) {
                    continue;
                }
                // A strength of 256 leaves the table's entry as it is; a strength of 128 turns
                // entry 255 into 127.
                const int32_t a = strength * mTable[m >> 8] >> 8;
                cRGBAPixel& p = mImage[Index(x, y)];
                p = a == 255 ? mCarried : Toward(p, mCarried, a);
            }
        }
    }

    void Carry(int32_t x0, int32_t y0, int32_t strength) {
        // Mask and square can differ in size, so their common part is centred in both: a mask 21
        // wide and a square of 23 give w = 21, mx = 0 and sx = 1.
        const int32_t w = std::min(mMask->mWidth, mPickSize);
        const int32_t h = std::min(mMask->mHeight, mPickSize);
        const int32_t mx = (mMask->mWidth - w) / 2;
        const int32_t my = (mMask->mHeight - h) / 2;
        const int32_t sx = (mPickSize - w) / 2;
        const int32_t sy = (mPickSize - h) / 2;
        for (int32_t j = 0; j < h; ++j) {
            for (int32_t i = 0; i < w; ++i) {
                const int32_t x = x0 + mx + i;
                const int32_t y = y0 + my + j;
                const int32_t t = mMask->Row(my + j)[mx + i];
                if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || t == 0) {
                    continue;
                }
                // The weight here is the mask's high byte times the strength; the opacity table is
                // not consulted.
                const int32_t u = strength * (t >> 8) >> 8;
                cRGBAPixel& p = mImage[Index(x, y)];
                p = Toward(p, mPickUp[size_t(sy + j) * size_t(mPickSize) + size_t(sx + i)], u);
            }
        }
        // Picked up after blending, so the next dab lays down the mixture this one left; picked up
        // before, the trail would not build on itself.
        PickUp(x0 + mMask->mWidth / 2 - mPickSize / 2, y0 + mMask->mHeight / 2 - mPickSize / 2);
    }

    // The coverage of a dab at a whole-pixel origin: pixel (x0 + i, y0 + j) reads mask sample (i + 1, j + 1), as the
    // build-up kernel places a mask without a fraction.
    void Gather(int32_t x0, int32_t y0, double strength) {
        for (int32_t j = 0; j + 1 < mMask->mHeight; ++j) {
            for (int32_t i = 0; i + 1 < mMask->mWidth; ++i) {
                const int32_t x = x0 + i;
                const int32_t y = y0 + j;
                if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
                    continue;
                }
                // The build-up kernel's single-precision step: the warp's slope is sensitive to every unit.
                const float m = mMask->Row(j + 1)[i + 1];
                double& c = mCoverage[Index(x, y)];
                const float k = float(strength * 1.5259022e-5f);
                // Each dab takes a share of what is still missing to 65535: a full mask sample at
                // strength 0.5 brings 0 to about half, and a second one to about three quarters.
                c = std::min(65535.0, c + std::trunc(m * k * float(65535.0 - c)));
            }
        }
    }

    // Bilinear reading of the work image at pixel-centre coordinates; outside reads transparent.
    cRGBAPixel Bilinear(double u, double v) const {
        const int32_t i = int32_t(std::floor(u));
        const int32_t j = int32_t(std::floor(v));
        // floor keeps the fractions in 0 to 1 for negative positions too: u = 4.25 weighs columns
        // 4 and 5 by 0.75 and 0.25, u = -0.25 gives column -1 and fu = 0.75.
        const double fu = u - i;
        const double fv = v - j;
        auto at = [this](int32_t x, int32_t y, int32_t channel) {
            if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
                return 0.0;
            }
            const cRGBAPixel p = mWork[Index(x, y)];
            const uint8_t values[4] = {p.b, p.g, p.r, p.a};
            return double(values[channel]);
        };
        uint8_t out[4];
        for (int32_t channel = 0; channel < 4; ++channel) {
            const double top = at(i, j, channel) * (1 - fu) + at(i + 1, j, channel) * fu;
            const double bottom = at(i, j + 1, channel) * (1 - fu) + at(i + 1, j + 1, channel) * fu;
            out[channel] = uint8_t(std::lround(top * (1 - fv) + bottom * fv));
        }
        return {out[0], out[1], out[2], out[3]};
    }

    void Warp() {
        // A coverage difference of 65535 between neighbours moves the reading point by 512 pixels,
        // one of 128 by about a pixel; the sign makes warp in read toward falling coverage and
        // warp out toward rising.
        const double k = (mBrush.drawingMode == kSpecialModeWarpIn ? -512.0 : 512.0) / 65535.0;
        for (int32_t y = std::max(mBoxY0, 0); y <= std::min(mBoxY1, mHeight - 1); ++y) {
            for (int32_t x = std::max(mBoxX0, 0); x <= std::min(mBoxX1, mWidth - 1); ++x) {
                const double c = mCoverage[Index(x, y)];
                // The slope is taken to the left and upper neighbours, so the first column and the
                // first row have none in that direction.
                const double dx = x > 0 ? (c - mCoverage[Index(x - 1, y)]) * k : 0.0;
                const double dy = y > 0 ? (c - mCoverage[Index(x, y - 1)]) * k : 0.0;
                mImage[Index(x, y)] = dx == 0.0 && dy == 0.0 ? mWork[Index(x, y)] : Bilinear(x + dx, y + dy);
            }
        }
    }

    void Dab(const cPenEvent& s, bool first) {
        const cBrushParams& p = mBrush.brush;
        const double size = nBrushReference::SizeAt(p, s);
        // A factor of zero places nothing: the dab is not counted and the box does not grow.
        if (size == 0.0) {
            return;
        }
        // The cache owns the mask and may replace it at the next call, so the pointer is fetched
        // anew for each dab.
        mMask = mMasks.At(p, size, p.Aspect * 0.01, p.Angle * std::numbers::pi / 180.0);
        // ASSERT_NE returns from the function when it fails, so Dab has to stay void.
        ASSERT_NE(mMask, nullptr);
        ++mDabs;
        const double c = p.ConPower->Evaluate(s);
        const int32_t strength = int32_t(c * 256.0);
        // The half width is an integer division: a mask 21 wide at s.x = 10.3 starts at floor(10.3
        // - 10 + 0.5) = 0.
        const int32_t x0 = int32_t(std::floor(s.x - mMask->mWidth / 2 + 0.5));
        const int32_t y0 = int32_t(std::floor(s.y - mMask->mHeight / 2 + 0.5));
        switch (mBrush.drawingMode) {
        case kSpecialModeSmear:
            // Starting from transparent keeps the A colour out of a smear whose first dab finds no
            // pixels to average.
            if (first) {
                mCarried = cRGBAPixel{};
            }
            mCarried = Average(mImage, x0, y0, true, mCarried);
            Paint(x0, y0, strength);
            break;
        case kSpecialModeImpress:
            // The source is the spare image or the untouched layer, never mImage, so impress does
            // not pick up its own paint.
            mCarried = Average(mSpare.empty() ? mWork : mSpare, x0, y0, true, mCarried);
            Paint(x0, y0, strength);
            break;
        case kSpecialModeColorSmear: {
            // Painting comes first, with the colour left by the earlier dabs; only then does the
            // colour move halfway to the average below: 100 and 201 give 151.
            if (mCarried.a != 0) {
                Paint(x0, y0, strength);
            }
            const cRGBAPixel a = Average(mImage, x0, y0, false, mCarried);
            mCarried = {uint8_t((mCarried.b + a.b + 1) / 2), uint8_t((mCarried.g + a.g + 1) / 2),
                        uint8_t((mCarried.r + a.r + 1) / 2), uint8_t((mCarried.a + a.a + 1) / 2)};
            break;
        }
        case kSpecialModeShift:
        case kSpecialModeMixer:
            Carry(x0, y0, strength);
            break;
        default:
            // Gather gets the curve's value itself, not the strength cut to steps of 1/256.
            Gather(x0, y0, c);
            break;
        }
        // The far corner is inclusive: x0 = 10 with a width of 5 gives x1 = 14. The box may reach
        // past the layer, and Warp clips it.
        const int32_t x1 = x0 + mMask->mWidth - 1;
        const int32_t y1 = y0 + mMask->mHeight - 1;
        if (!mBoxValid) {
            mBoxX0 = x0, mBoxY0 = y0, mBoxX1 = x1, mBoxY1 = y1;
            mBoxValid = true;
        } else {
            mBoxX0 = std::min(mBoxX0, x0), mBoxY0 = std::min(mBoxY0, y0);
            mBoxX1 = std::max(mBoxX1, x1), mBoxY1 = std::max(mBoxY1, y1);
        }
    }

    const cSpecialBrushTool& mBrush;
    int32_t mWidth, mHeight;
    cRGBAPixel mColour;
    // mSpare stays empty without a spare image, which is what impress tests; mPickUp holds
    // mPickSize squared pixels and is filled for shift and mixer alone.
    tImage mImage, mWork, mSpare, mPickUp;
    int32_t mPickSize = 0;
    std::vector<double> mCoverage;
    cRGBAPixel mCarried{};
    int32_t mTable[256] = {};
    nBrushReference::cDabMaskCache mMasks;
    const cMask16Block* mMask = nullptr;
    size_t mDabs = 0;
    bool mBoxValid = false;
    int32_t mBoxX0 = 0, mBoxY0 = 0, mBoxX1 = 0, mBoxY1 = 0;
};

} // namespace nSpecialReference
