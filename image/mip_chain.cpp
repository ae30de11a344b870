/*
 * Builds successively halved copies of a texture and samples them, so that a pixel covering many
 * texture pixels costs two bilinear reads at most. The builder makes each level from the one
 * before through HalveInto, and the samplers then reach the result through the file's static
 * table. A footprint read picks one or two levels in SampleMip, and ReadLevel scales the position
 * to the level, splits each axis by its edge rule and blends. Building must come before sampling,
 * and the texture must outlive the sampling because the table keeps only its pointer.
 */
#include "image/mip_chain.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "foundation/user_interaction.h"
#include "image/internal/bilinear_kernels.h"
#include "image/internal/sampling_support.h"

namespace {

using nSampling::kLog2E;
using nSampling::LimitFootprint;

// Fifteen halvings bring any side up to 65535 down to 1 pixel.
constexpr int32_t kLevelCount = 16;

// Entry 0 is the texture (not owned); entries 1 to 15 are owned once built.
const cRGBABlock* gSharedLevels[kLevelCount] = {};

// Level k, or the deepest level above it when a failed build left k out.
const cRGBABlock* LevelOrDeepest(int32_t k) {
    k = std::clamp(k, 0, kLevelCount - 1);
    // The walk stops at entry 0 even when that is null, so callers must still check the result.
    // With levels 0 to 3 built, a request for 9 gives 3.
    while (k > 0 && gSharedLevels[k] == nullptr)
        --k;
    return gSharedLevels[k];
}

uint8_t Average2(uint8_t a, uint8_t b) {
    return uint8_t((a + b + 1) >> 1);
}

cRGBAPixel AveragePair(const cRGBAPixel& p, const cRGBAPixel& q) {
    const uint8_t a = Average2(p.a, q.a);
    // The mean rounds up at the half, so this holds only when both alphas are 0; alphas 0 and 1
    // give 1.
    if (a == 0)
        return nSampling::kClear;
    return {Average2(p.b, q.b), Average2(p.g, q.g), Average2(p.r, q.r), a};
}

uint8_t Average4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint8_t((a + b + c + d + 2) >> 2);
}

cRGBAPixel AverageQuad(const cRGBAPixel& p00, const cRGBAPixel& p10, const cRGBAPixel& p01, const cRGBAPixel& p11) {
    const uint8_t a = Average4(p00.a, p10.a, p01.a, p11.a);
    // Alphas that sum to 1 also end here, since (1 + 2) >> 2 is 0, and the colours are then
    // dropped; a sum of 2 gives alpha 1.
    if (a == 0)
        return nSampling::kClear;
    return {Average4(p00.b, p10.b, p01.b, p11.b), Average4(p00.g, p10.g, p01.g, p11.g),
            Average4(p00.r, p10.r, p01.r, p11.r), a};
}

// The level and the texture a level read needs; false when either has no pixels.
bool ReadTarget(int32_t index, const cRGBABlock** level, const cRGBABlock** texture) {
    *texture = gSharedLevels[0];
    *level = LevelOrDeepest(index);
    return nSampling::Usable(*texture) && nSampling::Usable(*level);
}

// One axis of a level read that wraps: u wrapped into [0, size), the neighbour past the end is 0.
bool SplitWrapped(double u, int32_t size, nBilinear::cAxis* axis) {
    double wrapped;
    if (!nSampling::WrapReal(u, size, &wrapped))
        return false;
    const int32_t i = int32_t(wrapped);
    axis->first = i;
    // With size 9 and wrapped 8.5 the pair is pixels 8 and 0 at fraction 0.5, which joins the last
    // pixel to the first across the seam.
    axis->second = i + 1 < size ? i + 1 : 0;
    axis->fraction = wrapped - double(i);
    return true;
}

// One axis that does not wrap: u must lie in (-1, size); indices outside read as transparent.
bool SplitBounded(double u, int32_t size, nBilinear::cAxis* axis) {
    // Written as a negated test so that NaN, which fails both comparisons, is rejected before the
    // conversion to an integer.
    if (!(u > -1.0 && u < double(size)))
        return false;
    const int32_t i = nBilinear::FloorInRange(u);
    // For u = -0.25 this is -1, the neighbour is 0 and the fraction 0.75, so the edge fades into
    // transparency instead of being cut off.
    axis->first = i;
    axis->second = i + 1 < size ? i + 1 : -1;
    axis->fraction = u - double(i);
    return true;
}

enum class eWrap { kBoth, kX, kY };

template <eWrap tWrap> cRGBAPixel ReadLevel(int32_t index, double x, double y) {
    const cRGBABlock* level;
    const cRGBABlock* texture;
    if (!ReadTarget(index, &level, &texture))
        return nSampling::kClear;
    // Decided before the position is looked at, so a 1 x 1 level gives its pixel even for NaN or,
    // on an axis that does not wrap, far outside the texture.
    if (level->mWidth == 1 && level->mHeight == 1)
        return level->At(0, 0);
    // The ratio of real sizes is used, not a power of two, because halving drops odd remainders
    // and a missing level may have been replaced by a shallower one. For a texture 9 wide with
    // level 1 at 4, x = 4.5 gives u = 2.
    const double u = double(level->mWidth) * x / double(texture->mWidth);
    const double v = double(level->mHeight) * y / double(texture->mHeight);
    nBilinear::cAxis ax;
    nBilinear::cAxis ay;
    const bool wrapX = tWrap != eWrap::kY;
    const bool wrapY = tWrap != eWrap::kX;
    const bool inX = wrapX ? SplitWrapped(u, level->mWidth, &ax) : SplitBounded(u, level->mWidth, &ax);
    if (!inX)
        return nSampling::kClear;
    const bool inY = wrapY ? SplitWrapped(v, level->mHeight, &ay) : SplitBounded(v, level->mHeight, &ay);
    if (!inY)
        return nSampling::kClear;
    return nBilinear::BlendPlain(level, ax, ay, 0.0);
}

template <eWrap tWrap> cRGBAPixel SampleMip(double x, double y, double dx, double dy) {
    const double g = LimitFootprint(dx);
    const double h = LimitFootprint(dy);
    const int32_t n = int32_t(g + h);
    if (n <= 1)
        return ReadLevel<tWrap>(0, x - 0.5, y - 0.5);
    // The blend reads level k + 1, so k stops at 14: the table has 16 entries.
    const int32_t k = std::min(int32_t(std::bit_width(uint32_t(n >> 1))) - 1, kLevelCount - 2);
    // k is floor(log2(n / 2)) before the cap, and t is log2 of the mean footprint over m. With g =
    // h = 3, n is 6, k is 1, m is 2 and t is log2(1.5), about 0.585.
    const double m = double(int32_t(1) << k);
    const double t = std::log(((g + h) * 0.5 - m) / m + 1.0) * kLog2E;
    if (t < 0.0)
        return ReadLevel<tWrap>(k, x - g / 2.0, y - h / 2.0);
    // Reached when the cap on k bites: g = h = 65535 would give k = 15, is held at 14, and t comes
    // to about 2, so level 15 is read alone.
    if (t > 1.0)
        return ReadLevel<tWrap>(k + 1, x - g / 4.0, y - h / 4.0);
    const cRGBAPixel s0 = ReadLevel<tWrap>(k, x - g / (2.0 * m), y - h / (2.0 * m));
    const cRGBAPixel s1 = ReadLevel<tWrap>(k + 1, x - g / (4.0 * m), y - h / (4.0 * m));
    // The conversion truncates: 10 and 20 at t = 0.585 give 15.
    auto mix = [t](uint8_t c0, uint8_t c1) { return int32_t(double(c0) + (double(c1) - double(c0)) * t); };
    const int32_t a = mix(s0.a, s1.a);
    if (a == 0)
        return nSampling::kClear;
    return {uint8_t(mix(s0.b, s1.b)), uint8_t(mix(s0.g, s1.g)), uint8_t(mix(s0.r, s1.r)), uint8_t(a)};
}

} // namespace

void HalveInto(const cRGBABlock* source, cRGBABlock* destination) {
    if (!nSampling::Usable(source) || !nSampling::Usable(destination))
        return;
    const int32_t sw = source->mWidth;
    const int32_t sh = source->mHeight;
    // Only what both images hold is written, whatever size the destination has.
    const int32_t dw = std::min(destination->mWidth, std::max(1, sw / 2));
    const int32_t dh = std::min(destination->mHeight, std::max(1, sh / 2));
    // The chain goes on after reaching 1 x 1, so this size is copied; the pair averages below
    // would read a second pixel that is not there.
    if (sw == 1 && sh == 1) {
        destination->At(0, 0) = source->At(0, 0);
    } else if (sw == 1) {
        // An odd last row is left out: a column of 5 gives 2 pixels, from rows 0 and 1 and rows 2
        // and 3.
        for (int32_t j = 0; j < dh; ++j)
            destination->At(0, j) = AveragePair(source->At(0, 2 * j), source->At(0, 2 * j + 1));
    } else if (sh == 1) {
        for (int32_t i = 0; i < dw; ++i)
            destination->At(i, 0) = AveragePair(source->At(2 * i, 0), source->At(2 * i + 1, 0));
    } else if (sw % 2 == 0 && sh % 2 == 0) {
        for (int32_t j = 0; j < dh; ++j) {
            const cRGBAPixel* top = source->Row(2 * j);
            const cRGBAPixel* bottom = source->Row(2 * j + 1);
            cRGBAPixel* out = destination->Row(j);
            for (int32_t i = 0; i < dw; ++i)
                out[i] = AverageQuad(top[2 * i], top[2 * i + 1], bottom[2 * i], bottom[2 * i + 1]);
        }
    } else {
        source->ScaleTo(0, destination, 0);
    }
}

bool BuildSharedMipChain(const cRGBABlock* texture) {
    // A chain left from an earlier run is dropped rather than leaked.
    FreeSharedMipChain();
    // Stored before the check, so after a failed build the samplers see this texture, or null, and
    // not the previous one.
    gSharedLevels[0] = texture;
    if (!nSampling::Usable(texture))
        return false;
    for (int32_t k = 0; k + 1 < kLevelCount; ++k) {
        const cRGBABlock* parent = gSharedLevels[k];
        auto* level =
            new (std::nothrow) cRGBABlock(std::max(1, parent->mWidth / 2), std::max(1, parent->mHeight / 2), 0);
        // Two allocations can fail: the nothrow new gives null for the object, and HasPixels tells
        // whether the block got its buffer.
        if (level == nullptr || !level->HasPixels()) {
            delete level;
            nBase::nUserInteraction::WarningDefault();
            return false;
        }
        HalveInto(parent, level);
        gSharedLevels[k + 1] = level;
    }
    return true;
}

void FreeSharedMipChain() {
    // Starts at 1 because entry 0 belongs to the caller. Entries are nulled so that a repeated
    // call, or the one that opens a build, does not delete a level twice.
    for (int32_t k = 1; k < kLevelCount; ++k) {
        delete gSharedLevels[k];
        gSharedLevels[k] = nullptr;
    }
}

const cRGBABlock* SharedMipLevel(int32_t k) {
    // An exact lookup without the fallback of LevelOrDeepest, so a null here shows how far a build
    // got.
    return k >= 0 && k < kLevelCount ? gSharedLevels[k] : nullptr;
}

cRGBAPixel SampleSharedMipTile(const cRGBABlock*, double x, double y, double dx, double dy) {
    return SampleMip<eWrap::kBoth>(x, y, dx, dy);
}

cRGBAPixel SampleSharedMipTileX(const cRGBABlock*, double x, double y, double dx, double dy) {
    return SampleMip<eWrap::kX>(x, y, dx, dy);
}

cRGBAPixel SampleSharedMipTileY(const cRGBABlock*, double x, double y, double dx, double dy) {
    return SampleMip<eWrap::kY>(x, y, dx, dy);
}

// The level number is clamped on the way: -3 reads level 0 and 40 reads level 15.
cRGBAPixel SampleSharedLevelTile(int32_t level, double x, double y) {
    return ReadLevel<eWrap::kBoth>(level, x, y);
}

cRGBAPixel SampleSharedLevelTileX(int32_t level, double x, double y) {
    return ReadLevel<eWrap::kX>(level, x, y);
}

cRGBAPixel SampleSharedLevelTileY(int32_t level, double x, double y) {
    return ReadLevel<eWrap::kY>(level, x, y);
}
