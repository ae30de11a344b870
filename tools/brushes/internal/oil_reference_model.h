#pragma once
// Test support: the oil brush's paint height and the colours composed from it, written out plainly from its formulas.
// The height is integer arithmetic where the brush's is (the 8-bit sub-pixel weights, the truncated deposit), so that
// the model's heights are the brush's to the unit and the composed pixels can be compared within one step.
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
#include "tools/brushes/oil_brush.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"

namespace nOilReference {

using nBrushReference::tMaskHolder;

class cOilModel {
public:
    cOilModel(const cOilBrushTool& brush, int32_t width, int32_t height)
        : mBrush(brush), mWidth(width), mHeight(height), mHeights(size_t(width) * size_t(height), 0) {}

    // The walk along the samples, a dab at the first and then one per step of path.
    void Walk(const std::vector<cPenEvent>& samples, bool dryErase = false) {
        mDryErase = dryErase;
        nBrushReference::WalkSpaced(mBrush.brush, samples, [this](const cPenEvent& s, bool) { Dab(s); });
    }

    // One dab: the mask of the settings at the sample's quantised factors, its height deposited (a share E x F of the
    // height still missing, through the pressure's response table) or scraped.
    void Dab(const cPenEvent& s) {
        const cBrushParams& p = mBrush.brush;
        const double size = nBrushReference::SizeAt(p, s);
        if (size == 0.0) {
            return;
        }
        const double aspect = p.ConAspect->Evaluate(s);
        const double angle = p.ConAngle->Evaluate(s);
        if (!mMask) {
            // The mask the brush holds before its first dab.
            Build(1.0, 1.0, 1.0);
        }
        if (int64_t(size * 256.0) != int64_t(mSize * 256.0) || int64_t(aspect * 100.0) != int64_t(mAspect * 100.0) ||
            int64_t(angle * 360.0) != int64_t(mAngle * 360.0)) {
            Build(size, aspect, angle);
        }
        ASSERT_TRUE(mMask);
        const int32_t w = mMask->mWidth;
        const int32_t h = mMask->mHeight;
        const double x = s.x - w / 2 + 0.5;
        const double y = s.y - h / 2 + 0.5;
        const double e = p.Power * 0.001;
        const double f = p.ConPower->Evaluate(s);
        const double g = std::trunc((1.0 - f) * 256.0);
        float table[256];
        for (int32_t i = 0; i < 256; ++i) {
            table[i] = i > g ? float((i - g) * e * f / (255.0 - g)) : 0.0f;
        }
        const bool scrape = (s.buttons & 2) != 0 && !mDryErase;
        if (scrape) {
            Scrape(x, y, e * f);
        } else {
            Deposit(x, y, table);
        }
        ++mDabs;
    }

    int32_t Height(int32_t x, int32_t y) const { return mHeights[size_t(y) * size_t(mWidth) + size_t(x)]; }

    // The ramp and palette for the colour, as the brush's tables are defined.
    void Tables(cRGBAPixel colour, uint8_t ramp[256], cRGBAPixel palette[512]) const {
        const int32_t a = int32_t(mBrush.oil.Light * 2.55);
        for (int32_t n = 0; n < 256; ++n) {
            const int32_t d = n * a / 255;
            auto up = [d](uint8_t c) { return uint8_t(std::min(255, c + d)); };
            auto down = [d](uint8_t c) { return uint8_t(std::max(0, c - d)); };
            palette[255 - n] = cRGBAPixel{up(colour.b), up(colour.g), up(colour.r), 255};
            palette[256 + n] = cRGBAPixel{down(colour.b), down(colour.g), down(colour.r), 255};
        }
        const int32_t o = mBrush.brush.Opacity * 255 / 100;
        for (int32_t k = 0; k < 256; ++k) {
            ramp[k] = uint8_t(k < 25 ? k * o / 25 : o);
        }
    }

    // The pixel composed over the work pixel: the ramp's amount of the palette colour of the diagonal slope.
    cRGBAPixel Pixel(int32_t x, int32_t y, cRGBAPixel colour, cRGBAPixel work) {
        if (!mTablesBuilt || !(colour == mTableColour)) {
            Tables(colour, mRamp, mPalette);
            mTableColour = colour;
            mTablesBuilt = true;
        }
        const uint8_t* ramp = mRamp;
        const cRGBAPixel* palette = mPalette;
        const int32_t c = Height(x, y);
        const int32_t o = ramp[c >> 8];
        if (o == 0) {
            return work;
        }
        const int32_t ul = x > 0 && y > 0 ? Height(x - 1, y - 1) : c;
        const int32_t dr = x < mWidth - 1 && y < mHeight - 1 ? Height(x + 1, y + 1) : c;
        const int32_t d = ul - dr;
        const int32_t index = std::clamp(256 + (d >> 7), 0, 511);
        const cRGBAPixel shade = palette[index];
        if (o == 255) {
            return shade;
        }
        return nBrushReference::Mixed(work, cRGBAPixel{shade.b, shade.g, shade.r, 255}, o);
    }

    // The pixel of a dry-erase stroke: the erase mode through the ramp, without shading.
    cRGBAPixel ErasedPixel(int32_t x, int32_t y, cRGBAPixel work) {
        if (!mTablesBuilt) {
            Tables(cRGBAPixel{255, 255, 255, 255}, mRamp, mPalette);
            mTablesBuilt = true;
        }
        return nBrushReference::Kept(work, mRamp[Height(x, y) >> 8]);
    }

    size_t DabCount() const { return mDabs; }

private:
    void Build(double size, double aspect, double angle) {
        const cBrushParams& p = mBrush.brush;
        mSize = size;
        mAspect = aspect;
        mAngle = angle;
        const double radius = p.Radius * size;
        const double turned = angle * 2.0 * std::numbers::pi + p.Angle * std::numbers::pi / 180.0;
        const double ratio = p.Aspect * 0.01 * aspect;
        const double bristle = mBrush.oil.Grain == 1 ? 8.0 : mBrush.oil.Grain == 3 ? 1.5 : 4.0;
        mMask.reset(mBrush.oil.Grain == 0 ? MakeRotatedDabMaskForClip(*p.profile, 1.0, radius, ratio, turned)
                                          : MakeGrainDabMaskForClip(*p.profile, 1.0, radius, ratio, turned, bristle,
                                                                    mBrush.oil.bristleSeed));
    }

    // The sub-pixel placement: a dab at a negative position loses the part outside the canvas and its fraction.
    struct cPlace {
        int32_t maskX, maskY, x, y, width, height, u, v;
    };
    bool Place(double x, double y, int32_t spare, cPlace& place) const {
        int32_t maskX = 0;
        int32_t maskY = 0;
        int64_t width = mMask->mWidth;
        int64_t height = mMask->mHeight;
        if (x < 0.0) {
            maskX = -int32_t(x);
            width += int64_t(x);
            x = 0.0;
        }
        if (y < 0.0) {
            maskY = -int32_t(y);
            height += int64_t(y);
            y = 0.0;
        }
        if (x >= mWidth || y >= mHeight) {
            return false;
        }
        place.x = int32_t(x);
        place.y = int32_t(y);
        place.maskX = maskX;
        place.maskY = maskY;
        place.width = int32_t(std::min<int64_t>({width, mMask->mWidth - maskX - spare, mWidth - place.x}));
        place.height = int32_t(std::min<int64_t>({height, mMask->mHeight - maskY - spare, mHeight - place.y}));
        place.u = 256 - int32_t((x - std::floor(x)) * 256.0);
        place.v = 256 - int32_t((y - std::floor(y)) * 256.0);
        return place.width > 0 && place.height > 0;
    }

    int32_t M(int32_t x, int32_t y) const { return mMask->Row(y)[x]; }

    void Deposit(double x, double y, const float table[256]) {
        cPlace at{};
        if (!Place(x, y, 1, at)) {
            return;
        }
        for (int32_t i = 0; i < at.height; ++i) {
            for (int32_t j = 0; j < at.width; ++j) {
                const int32_t mx = at.maskX + j;
                const int32_t my = at.maskY + i;
                const int32_t top = M(mx, my) + ((at.u * (M(mx + 1, my) - M(mx, my))) >> 8);
                const int32_t bottom = M(mx, my + 1) + ((at.u * (M(mx + 1, my + 1) - M(mx, my + 1))) >> 8);
                const int32_t m = top + ((at.v * (bottom - top)) >> 8);
                if (m == 0) {
                    continue;
                }
                int32_t& c = mHeights[size_t(at.y + i) * size_t(mWidth) + size_t(at.x + j)];
                const double add = std::trunc(float(65535 - c) * table[m >> 8]);
                c = int32_t(std::clamp(c + add, 0.0, 65535.0));
            }
        }
    }

    void Scrape(double x, double y, double strength) {
        cPlace at{};
        if (!Place(x, y, 0, at)) {
            return;
        }
        const int64_t d = int64_t(std::trunc(strength * 4096.0));
        for (int32_t i = 0; i < at.height; ++i) {
            for (int32_t j = 0; j < at.width; ++j) {
                const int64_t m = M(at.maskX + j, at.maskY + i);
                int32_t& c = mHeights[size_t(at.y + i) * size_t(mWidth) + size_t(at.x + j)];
                c = int32_t(std::max<int64_t>(0, c - ((d * m) >> 12)));
            }
        }
    }

    const cOilBrushTool& mBrush;
    int32_t mWidth, mHeight;
    std::vector<int32_t> mHeights;
    tMaskHolder mMask;
    // The factors of the current mask; a new brush's mask is built with all factors 1.
    double mSize = 1.0, mAspect = 1.0, mAngle = 1.0;
    bool mDryErase = false;
    // The tables of the last colour asked for.
    bool mTablesBuilt = false;
    cRGBAPixel mTableColour{};
    uint8_t mRamp[256] = {};
    cRGBAPixel mPalette[512] = {};
    size_t mDabs = 0;
};

} // namespace nOilReference
