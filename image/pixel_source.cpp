/*
 * Reads colours from an image at fractional positions, singly or along lines, under several
 * filters and edge rules. The base class turns a line's end points into a start and a step, then
 * runs a row kernel picked by exact type or calls the virtual reads position by position. Mip-map
 * sources turn the footprint, the source distance a sample covers, into a level of a chain of
 * halved images, built on first need under a lock and read without it afterwards. Subclasses
 * change the edge rule through the SampleLevel hooks and BuildLevel, and CreatePixelSource picks
 * the class.
 */
#include "image/pixel_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <typeinfo>
#include <vector>

#include "image/box_sampling.h"
#include "image/compositing.h"
#include "image/internal/sampling_support.h"
#include "image/point_sampling.h"
#include "image/resample.h"
#include "image/sinc_sampling.h"

namespace nImage8 {

namespace {

using nSampling::kClear;
using nSampling::kLog2E;
using nSampling::LimitFootprint;

// Levels are published through their slot: the builder stores a finished level with release order, the unlocked
// readers load it with acquire order, so a reader that sees the pointer sees the pixels.
void* LoadLevelSlot(cPointerArray& levels, int32_t k) {
    return std::atomic_ref<void*>(levels.At(k)).load(std::memory_order_acquire);
}

void StoreLevelSlot(cPointerArray& levels, int32_t k, void* level) {
    std::atomic_ref<void*>(levels.At(k)).store(level, std::memory_order_release);
}

// True when the mip-map sources' filtered read with footprint (dx, dy) looks past level 0 (see SampleFiltered).
bool MipMapFiltersSteps(double dx, double dy, int32_t width, int32_t height) {
    // The mean of the limited footprints is truncated before the test, so it has to reach 2:
    // limited footprints of 3 and 1 average 2 and use the levels, 2.5 and 1 average 1.75 and stay
    // on the full image. The size tests keep callers from dividing by zero.
    const double f = (LimitFootprint(dx) + LimitFootprint(dy)) * 0.5;
    return int32_t(f) > 1 && width > 0 && height > 0;
}

// values[i] = read(x, y) for count positions from (x, y) on, the position advanced by addition.
template <typename tRead>
void ReadSourceSteps(cRGBAPixel* values, double x, double y, double stepx, double stepy, int32_t count, tRead read) {
    // The position is a running sum, not x + i * stepx, and the two can differ in the last bits.
    // The batched loops below advance the same way, so a change here alone could break the match
    // between the paths.
    for (int32_t i = 0; i < count; ++i) {
        values[i] = read(x, y);
        x += stepx;
        y += stepy;
    }
}

} // namespace

// Counts the bits n needs: 5 is 101 in binary and gives 3. Zero and negative input give 0, and
// anything from 16384 up gives 15, so a level index taken as the result minus one is at most 14
// and the next level at most 15, the last slot.
int32_t BitLength15(int32_t n) {
    if (n <= 0)
        return 0;
    if (n >= 16384)
        return 15;
    int32_t bits = 0;
    while (n != 0) {
        ++bits;
        n >>= 1;
    }
    return bits;
}

// ---- shared state and segment helpers ----

cPixelSourceRGBA::cPixelSourceRGBA(const cRGBABlock* image) : mImage(image) {
    if (image != nullptr) {
        mWidth = image->mWidth;
        mHeight = image->mHeight;
    }
}

// Reads at pixel centres, hence the halves: with x = 3 the third value comes from 5.5. No
// footprint enters, so a mip-map source stays on its full image.
void cPixelSourceRGBA::SampleRow(cRGBAPixel* values, int32_t x, int32_t y, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        values[i] = Sample(double(x) + double(i) + 0.5, double(y) + 0.5);
}

void cPixelSourceRGBA::SampleLineFiltered(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count,
                                          double dx, double dy) {
    if (count <= 0)
        return;
    if (count == 1) {
        values[0] = SampleFiltered((x0 + x1) * 0.5, (y0 + y1) * 0.5, dx, dy);
        return;
    }
    // Both ends are sampled, so count samples span count - 1 gaps: five samples from 0 to 8 step
    // by 2 and read 0, 2, 4, 6 and 8.
    const double inverse = 1.0 / double(count - 1);
    const double stepx = (x1 - x0) * inverse;
    const double stepy = (y1 - y0) * inverse;
    ReadSourceSteps(values, x0, y0, stepx, stepy, count,
                    [&](double x, double y) { return SampleFiltered(x, y, dx, dy); });
}

bool cPixelSourceRGBA::LinesArePointReads() const {
    // The bilinear source reads a line and a list of points with the same per-position kernel.
    return typeid(*this) == typeid(cPixelSourceRGBABilinear);
}

// The step along the line doubles as the footprint, so a line that shrinks the image is smoothed
// by the sources that filter. A single sample has no step and takes the unfiltered Sample at the
// midpoint.
void cPixelSourceRGBA::SampleLine(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count) {
    if (count <= 0)
        return;
    if (count == 1) {
        values[0] = Sample((x0 + x1) * 0.5, (y0 + y1) * 0.5);
        return;
    }
    const double inverse = 1.0 / double(count - 1);
    const double stepx = (x1 - x0) * inverse;
    const double stepy = (y1 - y0) * inverse;
    // The sources whose filtered read along a line is a point read go through the row kernels, which give the same
    // bytes without a call per sample. Only these exact kinds: a subclass may read differently.
    const std::type_info& kind = typeid(*this);
    if (kind == typeid(cPixelSourceRGBABilinear)) {
        SampleBilinearSteps(mImage, x0, y0, stepx, stepy, values, count);
        return;
    }
    if (kind == typeid(cPixelSourceRGBANearestPoint)) {
        SampleNearestSteps(mImage, x0, y0, stepx, stepy, values, count);
        return;
    }
    // The tiled mip-map source belongs here only while the step is too small for the levels, when
    // its SampleFiltered would read just the full image. Larger steps are taken by
    // cPixelSourceRGBAMipMap::SampleLine before this function is reached.
    if (kind == typeid(cPixelSourceRGBAMipMapTile) && !MipMapFiltersSteps(stepx, stepy, mWidth, mHeight)) {
        SampleBilinearTileSteps(mImage, x0, y0, stepx, stepy, values, count);
        return;
    }
    ReadSourceSteps(values, x0, y0, stepx, stepy, count,
                    [&](double x, double y) { return SampleFiltered(x, y, stepx, stepy); });
}

void cPixelSourceRGBA::SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1, double y1,
                                         int32_t count) {
    if (count <= 0)
        return;
    if (count == 1) {
        values[0] = SampleNearest(mImage, (x0 + x1) * 0.5, (y0 + y1) * 0.5);
        return;
    }
    const double inverse = 1.0 / double(count - 1);
    // The line reader may stop early where a truncated column reaches the edge; what it leaves is outside.
    std::fill(values, values + count, kClear);
    SampleNearestLine(mImage, x0, y0, (x1 - x0) * inverse, (y1 - y0) * inverse, values, count);
}

// The nearest line for an edge rule given as a function. rule writes every value, so the clearing
// fill of SampleLineNearest is not needed.
void cPixelSourceRGBA::SampleLineNearestEach(cRGBAPixel* values, double x0, double y0, double x1, double y1,
                                             int32_t count, cRGBAPixel (*rule)(const cRGBABlock*, double, double)) {
    if (count <= 0)
        return;
    if (count == 1) {
        values[0] = rule(mImage, (x0 + x1) * 0.5, (y0 + y1) * 0.5);
        return;
    }
    const double inverse = 1.0 / double(count - 1);
    const double stepx = (x1 - x0) * inverse;
    const double stepy = (y1 - y0) * inverse;
    ReadSourceSteps(values, x0, y0, stepx, stepy, count, [&](double x, double y) { return rule(mImage, x, y); });
}

// ---- plain sources ----

cRGBAPixel cPixelSourceRGBANearestPoint::Sample(double x, double y) {
    return SampleNearest(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBANearestPoint::SampleFiltered(double x, double y, double, double) {
    return Sample(x, y);
}

// Despite Mirror in the name, the read goes through the clamped nearest reader; the bilinear and
// sinc Mirror kinds use clamped readers too.
cRGBAPixel cPixelSourceRGBANearestPointMirror::Sample(double x, double y) {
    return SampleNearestClamped(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBANearestPointMirror::SampleFiltered(double x, double y, double, double) {
    return Sample(x, y);
}

cRGBAPixel cPixelSourceRGBANearestPointTile::Sample(double x, double y) {
    return SampleNearestTile(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBANearestPointTile::SampleFiltered(double x, double y, double, double) {
    return Sample(x, y);
}
// The base version leaves samples outside the image clear, which would end a tiled line at the
// border; the tile rule is applied to every sample instead.
void cPixelSourceRGBANearestPointTile::SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1, double y1,
                                                         int32_t count) {
    SampleLineNearestEach(values, x0, y0, x1, y1, count, SampleNearestTile);
}

cRGBAPixel cPixelSourceRGBANearestPointTileX::Sample(double x, double y) {
    return SampleNearestTileX(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBANearestPointTileX::SampleFiltered(double x, double y, double, double) {
    return Sample(x, y);
}
void cPixelSourceRGBANearestPointTileX::SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1,
                                                          double y1, int32_t count) {
    SampleLineNearestEach(values, x0, y0, x1, y1, count, SampleNearestTileX);
}

cRGBAPixel cPixelSourceRGBANearestPointTileY::Sample(double x, double y) {
    return SampleNearestTileY(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBANearestPointTileY::SampleFiltered(double x, double y, double, double) {
    return Sample(x, y);
}
void cPixelSourceRGBANearestPointTileY::SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1,
                                                          double y1, int32_t count) {
    SampleLineNearestEach(values, x0, y0, x1, y1, count, SampleNearestTileY);
}

cRGBAPixel cPixelSourceRGBABilinear::Sample(double x, double y) {
    return SampleBilinear(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBABilinear::SampleFiltered(double x, double y, double, double) {
    return Sample(x, y);
}
void cPixelSourceRGBABilinear::SamplePoints(const double* xs, const double* ys, cRGBAPixel* values, int32_t count) {
    SampleBilinearPoints(mImage, xs, ys, values, count);
}

cRGBAPixel cPixelSourceRGBASurface::Sample(double x, double y) {
    return SampleBilinear(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBASurface::SampleFiltered(double x, double y, double dx, double dy) {
    return SampleBoxAverage(mImage, x, y, dx, dy);
}

void cPixelSourceRGBASurface::SampleLineFiltered(cRGBAPixel* values, double x0, double y0, double x1, double y1,
                                                 int32_t count, double dx, double dy) {
    if (count <= 1) {
        cPixelSourceRGBA::SampleLineFiltered(values, x0, y0, x1, y1, count, dx, dy);
        return;
    }
    const double inverse = 1.0 / double(count - 1);
    SampleBoxAverageLine(mImage, x0, y0, dx, dy, (x1 - x0) * inverse, (y1 - y0) * inverse, values, count);
}

// Uses no mip-map levels, despite the name: both reads apply SampleBlackman to the full image, and
// the footprint is dropped.
cRGBAPixel cPixelSourceRGBATrilinear::Sample(double x, double y) {
    return SampleBlackman(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBATrilinear::SampleFiltered(double x, double y, double, double) {
    return Sample(x, y);
}

// ---- mip-map sources ----

cPixelSourceRGBAMipMap::cPixelSourceRGBAMipMap(const cRGBABlock* image) : cPixelSourceRGBA(image) {
    // All 16 slots exist from the start, so the array never reallocates under an unlocked reader; a slot is only
    // ever written through StoreLevelSlot, and an empty slot is a level not built yet.
    mLevels.Append(nullptr, kMaxLevels);
    // The cast only fits the image into the array's void pointers; GetLevel hands it out as const
    // again. A null image leaves this slot null, and GetLevel then returns null for every k.
    StoreLevelSlot(mLevels, 0, const_cast<cRGBABlock*>(image));
    mBuiltLevels = 1;
}

// Starts at 1 because level 0 is the caller's image. Slots below mBuiltLevels are filled without
// gaps, so the others all hold levels allocated by GetLevel. No lock is taken, so no read may
// still be running.
cPixelSourceRGBAMipMap::~cPixelSourceRGBAMipMap() {
    for (int32_t k = 1; k < mBuiltLevels; ++k)
        delete static_cast<cRGBABlock*>(mLevels[k]);
}

int32_t cPixelSourceRGBAMipMap::LevelCount() {
    nOS::cProcessLockGuard guard(mLevelLock);
    return mBuiltLevels;
}

// Returns level k, building any missing shallower levels first, since each is made from its
// parent. k is clamped to the slots. When a level cannot be made its parent is returned instead,
// so callers must scale positions by the size of the image they get, not by the one they expect.
const cRGBABlock* cPixelSourceRGBAMipMap::GetLevel(int32_t k) {
    k = std::clamp(k, 0, kMaxLevels - 1);
    if (void* level = LoadLevelSlot(mLevels, k))
        return static_cast<const cRGBABlock*>(level);
    // Threads that found the slot empty queue up here. The loop starts from mBuiltLevels as read
    // under the lock, so a thread that waited finds the finished levels and does not build them
    // twice.
    nOS::cProcessLockGuard guard(mLevelLock);
    for (int32_t j = mBuiltLevels; j <= k; ++j) {
        const cRGBABlock* parent = static_cast<const cRGBABlock*>(mLevels[j - 1]);
        if (parent == nullptr || !parent->HasPixels())
            return parent;
        // Sizes halve with truncation and stop at 1: a 100 by 30 image gives 50 by 15, 25 by 7, 12
        // by 3, 6 by 1, 3 by 1 and 1 by 1, and further levels stay 1 by 1.
        auto* level =
            new (std::nothrow) cRGBABlock(std::max(1, parent->mWidth / 2), std::max(1, parent->mHeight / 2), 0);
        // A level without pixels is no level: the chain stops at its parent.
        if (level == nullptr || !level->HasPixels()) {
            // Deleting null does nothing, so both failures share this path. mBuiltLevels is
            // unchanged, so a later request tries the level again.
            delete level;
            return parent;
        }
        // BuildLevel is virtual and called on demand, not from the constructor, where a subclass's
        // override would not be reached. The pixels have to be complete before the slot is stored.
        BuildLevel(parent, level);
        StoreLevelSlot(mLevels, j, level);
        mBuiltLevels = j + 1;
    }
    return static_cast<const cRGBABlock*>(mLevels[k]);
}

cRGBAPixel cPixelSourceRGBAMipMap::Sample(double x, double y) {
    return SampleBilinear(mImage, x, y);
}

// SampleFiltered reads every level, the full image included, through this call, so a subclass sets
// its edge rule for all of them by overriding it.
cRGBAPixel cPixelSourceRGBAMipMap::SampleLevel(const cRGBABlock* level, double x, double y) {
    return SampleBilinear(level, x, y);
}

void cPixelSourceRGBAMipMap::BuildLevel(const cRGBABlock* source, cRGBABlock* level) {
    source->ScaleTo(0, level, 0);
}

// Picks levels by the mean footprint f. Level k is halved k times, so one of its pixels covers
// about 2^k source pixels; k is the whole part of log2 f and t the fraction. For f = 3, k is 1, b
// is 2 and t is log2(1.5), about 0.585, so levels 1 and 2 are mixed. For f = 2, t is 0 and level 1
// is read alone.
cRGBAPixel cPixelSourceRGBAMipMap::SampleFiltered(double x, double y, double dx, double dy) {
    if (!MipMapFiltersSteps(dx, dy, mWidth, mHeight))
        return SampleLevel(mImage, x, y);
    const double f = (LimitFootprint(dx) + LimitFootprint(dy)) * 0.5;
    const int32_t n = int32_t(f);
    const int32_t k = BitLength15(n) - 1;
    const double b = double(int32_t(1) << k);
    const double t = std::log((f - b) / b + 1.0) * kLog2E;
    const double u = x / mWidth;
    const double v = y / mHeight;
    // Each level is read at its own size, so a shallower level handed back after a failed build is still read at
    // the right place.
    auto read = [&](int32_t index) {
        const cRGBABlock* level = GetLevel(index);
        return level != nullptr ? SampleLevel(level, u * level->mWidth, v * level->mHeight) : kClear;
    };
    if (t <= 0.0)
        return read(k);
    // As f normally lies below 2b, t reaches 1 only through rounding or once BitLength15 has
    // capped the bit count; the upper level then stands alone.
    if (t >= 1.0)
        return read(k + 1);
    const cRGBAPixel s0 = read(k);
    const cRGBAPixel s1 = read(k + 1);
    // The weight is in 256ths, truncated: t = 0.585 gives 149. The shift rounds towards minus
    // infinity, so with a = 10, c = 5 and w = 149 the product -745 becomes -3 and the result is 7.
    const int32_t w = int32_t(float(t) * 256.0f);
    auto mix = [w](uint8_t a, uint8_t c) { return uint8_t(a + (((int32_t(c) - int32_t(a)) * w) >> 8)); };
    return {mix(s0.b, s1.b), mix(s0.g, s1.g), mix(s0.r, s1.r), mix(s0.a, s1.a)};
}

void cPixelSourceRGBAMipMap::SampleLine(cRGBAPixel* values, double x0, double y0, double x1, double y1,
                                        int32_t count) {
    // Only the kinds whose filtered read is this class's: the windowed-sinc sources read differently.
    const std::type_info& kind = typeid(*this);
    const bool bilinearLevels = kind == typeid(cPixelSourceRGBAMipMap) || kind == typeid(cPixelSourceRGBAMipMapTile) ||
                                kind == typeid(cPixelSourceRGBAMipMapTileX) ||
                                kind == typeid(cPixelSourceRGBAMipMapTileY) ||
                                kind == typeid(cPixelSourceRGBAMipMapMirror);
    if (bilinearLevels && count > 1) {
        const double inverse = 1.0 / double(count - 1);
        const double stepx = (x1 - x0) * inverse;
        const double stepy = (y1 - y0) * inverse;
        // Small steps need only the full image, so they go on to the base version, as do single
        // samples and unlisted subclasses, whose own SampleFiltered the base calls along a line.
        if (MipMapFiltersSteps(stepx, stepy, mWidth, mHeight)) {
            SampleFilteredSteps(values, x0, y0, stepx, stepy, count);
            return;
        }
    }
    cPixelSourceRGBA::SampleLine(values, x0, y0, x1, y1, count);
}

void cPixelSourceRGBAMipMap::SampleLevelPoints(const cRGBABlock* level, const double* xs, const double* ys,
                                               cRGBAPixel* values, int32_t count) {
    if (level == nullptr) {
        std::fill(values, values + count, kClear);
        return;
    }
    // The batch kernel follows the plain edge rule, so only the exact base type may use it; the
    // others go through their SampleLevel.
    if (typeid(*this) == typeid(cPixelSourceRGBAMipMap)) {
        SampleBilinearPoints(level, xs, ys, values, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        values[i] = SampleLevel(level, xs[i], ys[i]);
}

// SampleFiltered's level choice depends on the footprint alone, which is the same for every position of the line:
// the levels and the weight are taken once, the positions on each level computed as SampleFiltered computes them.
void cPixelSourceRGBAMipMap::SampleFilteredSteps(cRGBAPixel* values, double x, double y, double stepx, double stepy,
                                                 int32_t count) {
    // MipMapFiltersSteps must hold for this step before the call: it makes f at least 2 and so k
    // at least 1. With f below 1 the bit count would be 0 and the shift by k = -1 undefined.
    const double f = (LimitFootprint(stepx) + LimitFootprint(stepy)) * 0.5;
    const int32_t k = BitLength15(int32_t(f)) - 1;
    const double b = double(int32_t(1) << k);
    const double t = std::log((f - b) / b + 1.0) * kLog2E;
    const bool blend = t > 0.0 && t < 1.0;
    // Without a blend one level is enough: the upper when t has reached 1, else the lower. If the
    // upper level cannot be built, GetLevel may return the same image twice, and mixing equal
    // pixels leaves them unchanged.
    const cRGBABlock* first = GetLevel(t >= 1.0 ? k + 1 : k);
    const cRGBABlock* second = blend ? GetLevel(k + 1) : nullptr;
    // SampleFiltered's blend a + ((c - a) w >> 8) of the lower level's a and the upper's c is (w c + (256 - w) a) >> 8,
    // the span mix with the upper level first.
    const int32_t w = int32_t(float(t) * 256.0f);
    if (typeid(*this) == typeid(cPixelSourceRGBAMipMapTile) && first != nullptr && (!blend || second != nullptr)) {
        // The tiled kind reads the levels along the line with the vector readers, positions carried onto each level;
        // a blend reads both levels in one pass.
        if (blend)
            SampleBilinearTileStepsMixed(first, second, x, y, stepx, stepy, mWidth, mHeight, w, values, count);
        else
            SampleBilinearTileStepsOn(first, x, y, stepx, stepy, mWidth, mHeight, values, count);
        return;
    }
    const double width = mWidth;
    const double height = mHeight;
    // A zero size stands in for a null level to avoid the dereference. The positions it yields are
    // not used, since SampleLevelPoints fills such a level's samples with clear.
    const double firstWidth = first != nullptr ? first->mWidth : 0.0;
    const double firstHeight = first != nullptr ? first->mHeight : 0.0;
    const double secondWidth = second != nullptr ? second->mWidth : 0.0;
    const double secondHeight = second != nullptr ? second->mHeight : 0.0;
    // Batches keep the buffers on the stack at a fixed size: 600 samples run as 256, 256 and 88. x
    // and y carry on from one batch to the next, so the positions do not depend on the batch size.
    constexpr int32_t kBatch = 256;
    double xs[kBatch];
    double ys[kBatch];
    double xs2[kBatch];
    double ys2[kBatch];
    cRGBAPixel upper[kBatch];
    for (int32_t done = 0; done < count; done += kBatch) {
        const int32_t n = std::min(kBatch, count - done);
        for (int32_t i = 0; i < n; ++i) {
            const double u = x / width;
            const double v = y / height;
            xs[i] = u * firstWidth;
            ys[i] = v * firstHeight;
            xs2[i] = u * secondWidth;
            ys2[i] = v * secondHeight;
            x += stepx;
            y += stepy;
        }
        cRGBAPixel* out = values + done;
        SampleLevelPoints(first, xs, ys, out, n);
        if (!blend)
            continue;
        SampleLevelPoints(second, xs2, ys2, upper, n);
        // Mixes in place over out; the upper level comes first because w is its weight.
        MixSpans(upper, out, out, n, w);
    }
}

cRGBAPixel cPixelSourceRGBAMipMapMirror::Sample(double x, double y) {
    return SampleLevel(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBAMipMapMirror::SampleLevel(const cRGBABlock* level, double x, double y) {
    return SampleBilinearClamp(level, x, y);
}

cRGBAPixel cPixelSourceRGBAMipMapTile::Sample(double x, double y) {
    return SampleBilinearTile(mImage, x, y);
}
// This override serves single filtered reads, while lines normally take the tile step kernels
// instead, so a change to the tiling has to reach both.
cRGBAPixel cPixelSourceRGBAMipMapTile::SampleLevel(const cRGBABlock* level, double x, double y) {
    return SampleBilinearTile(level, x, y);
}
void cPixelSourceRGBAMipMapTile::SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1, double y1,
                                                   int32_t count) {
    SampleLineNearestEach(values, x0, y0, x1, y1, count, SampleNearestTile);
}

cRGBAPixel cPixelSourceRGBAMipMapTileX::Sample(double x, double y) {
    return SampleBilinearTileX(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBAMipMapTileX::SampleLevel(const cRGBABlock* level, double x, double y) {
    return SampleBilinearTileX(level, x, y);
}

cRGBAPixel cPixelSourceRGBAMipMapTileY::Sample(double x, double y) {
    return SampleBilinearTileY(mImage, x, y);
}
cRGBAPixel cPixelSourceRGBAMipMapTileY::SampleLevel(const cRGBABlock* level, double x, double y) {
    return SampleBilinearTileY(level, x, y);
}

// ---- windowed-sinc mip-map sources ----

cRGBAPixel cPixelSourceRGBAMipMapBlackman::Sample(double x, double y) {
    return SampleLevelScaled(mImage, x, y, 0.0);
}

cRGBAPixel cPixelSourceRGBAMipMapBlackman::SampleLevel(const cRGBABlock* level, double x, double y) {
    return SampleLevelScaled(level, x, y, 0.0);
}

// The single reads of this family end here. A subclass that overrides it must give
// SampleLevelScaledRow and BuildLevel the same edge rule, or rows, single samples and built levels
// would disagree at the borders.
cRGBAPixel cPixelSourceRGBAMipMapBlackman::SampleLevelScaled(const cRGBABlock* level, double x, double y,
                                                             double blend) {
    return SampleLanczos(level, x, y, blend);
}

void cPixelSourceRGBAMipMapBlackman::BuildLevel(const cRGBABlock* source, cRGBABlock* level) {
    ResampleInto(source, level);
}

// Unlike the parent class this reads one level only and passes the rest of the footprint to the
// reader as blend, which grows from 0 at 2^k towards 1 at the next power of two. For f = 3, bits
// is 2, k is 1, b is 2 and blend is (3 - 2) / (4 - 2) = 0.5.
cRGBAPixel cPixelSourceRGBAMipMapBlackman::SampleFiltered(double x, double y, double dx, double dy) {
    // The geometric mean: limited footprints of 8 and 2 give 4, where the parent class would take
    // 5. The small addend lifts a root that rounding left just under a whole number, so that 4 is
    // not truncated to 3 and read one level too low.
    const double f = std::sqrt(LimitFootprint(dx) * LimitFootprint(dy)) + 1e-10;
    const int32_t bits = BitLength15(int32_t(f));
    if (bits == 0 || mWidth <= 0 || mHeight <= 0)
        return SampleLevelScaled(mImage, x, y, 0.0);
    const int32_t k = bits - 1;
    const double b = double(int32_t(1) << k);
    const double blend = (f - b) / (double(int32_t(1) << bits) - b);
    const cRGBABlock* level = GetLevel(k);
    if (level == nullptr)
        return kClear;
    return SampleLevelScaled(level, (x / mWidth) * level->mWidth, (y / mHeight) * level->mHeight, blend);
}

void cPixelSourceRGBAMipMapBlackman::SampleLine(cRGBAPixel* values, double x0, double y0, double x1, double y1,
                                                int32_t count) {
    // Only the kinds whose filtered read is this class's.
    const std::type_info& kind = typeid(*this);
    const bool sincLevels =
        kind == typeid(cPixelSourceRGBAMipMapBlackman) || kind == typeid(cPixelSourceRGBAMipMapBlackmanMirror) ||
        kind == typeid(cPixelSourceRGBAMipMapBlackmanTile) || kind == typeid(cPixelSourceRGBAMipMapBlackmanTileX) ||
        kind == typeid(cPixelSourceRGBAMipMapBlackmanTileY);
    if (!sincLevels || count <= 1) {
        cPixelSourceRGBA::SampleLine(values, x0, y0, x1, y1, count);
        return;
    }
    const double inverse = 1.0 / double(count - 1);
    const double stepx = (x1 - x0) * inverse;
    const double stepy = (y1 - y0) * inverse;
    // SampleFiltered's level and width depend on the footprint alone, the same for every position of the line.
    const double f = std::sqrt(LimitFootprint(stepx) * LimitFootprint(stepy)) + 1e-10;
    const int32_t bits = BitLength15(int32_t(f));
    double x = x0;
    double y = y0;
    if (bits == 0 || mWidth <= 0 || mHeight <= 0) {
        ReadSourceSteps(values, x, y, stepx, stepy, count,
                        [&](double px, double py) { return SampleLevelScaled(mImage, px, py, 0.0); });
        return;
    }
    const int32_t k = bits - 1;
    const double b = double(int32_t(1) << k);
    const double blend = (f - b) / (double(int32_t(1) << bits) - b);
    const cRGBABlock* level = GetLevel(k);
    if (level == nullptr) {
        std::fill(values, values + count, kClear);
        return;
    }
    const double width = mWidth;
    const double height = mHeight;
    const double levelWidth = level->mWidth;
    const double levelHeight = level->mHeight;
    ReadSourceSteps(values, x, y, stepx, stepy, count, [&](double px, double py) {
        return SampleLevelScaled(level, (px / width) * levelWidth, (py / height) * levelHeight, blend);
    });
}

// Chooses the level from the caller's dx and dy, where SampleLine uses the step, and adds a row
// path for lines of constant height.
void cPixelSourceRGBAMipMapBlackman::SampleLineFiltered(cRGBAPixel* values, double x0, double y0, double x1, double y1,
                                                        int32_t count, double dx, double dy) {
    // Only the kinds whose filtered read is this class's.
    const std::type_info& kind = typeid(*this);
    const bool sincLevels =
        kind == typeid(cPixelSourceRGBAMipMapBlackman) || kind == typeid(cPixelSourceRGBAMipMapBlackmanMirror) ||
        kind == typeid(cPixelSourceRGBAMipMapBlackmanTile) || kind == typeid(cPixelSourceRGBAMipMapBlackmanTileX) ||
        kind == typeid(cPixelSourceRGBAMipMapBlackmanTileY);
    if (!sincLevels || count <= 1) {
        cPixelSourceRGBA::SampleLineFiltered(values, x0, y0, x1, y1, count, dx, dy);
        return;
    }
    const double inverse = 1.0 / double(count - 1);
    const double stepx = (x1 - x0) * inverse;
    const double stepy = (y1 - y0) * inverse;
    // SampleFiltered's level and width depend on the footprint alone, the same for every position of the line.
    const double f = std::sqrt(LimitFootprint(dx) * LimitFootprint(dy)) + 1e-10;
    const int32_t bits = BitLength15(int32_t(f));
    const bool base = bits == 0 || mWidth <= 0 || mHeight <= 0;
    const cRGBABlock* level = mImage;
    double blend = 0.0;
    if (!base) {
        const int32_t k = bits - 1;
        const double b = double(int32_t(1) << k);
        blend = (f - b) / (double(int32_t(1) << bits) - b);
        level = GetLevel(k);
        if (level == nullptr) {
            std::fill(values, values + count, kClear);
            return;
        }
    }
    const double width = mWidth;
    const double height = mHeight;
    const double levelWidth = level->mWidth;
    const double levelHeight = level->mHeight;
    // The level position of a source position, as SampleFiltered takes it.
    auto onLevel = [&](double p, double size, double levelSize) { return base ? p : (p / size) * levelSize; };
    double x = x0;
    double y = y0;
    // A line that is not level changes height at each sample, so the row reader, which takes one y
    // for all, cannot serve it.
    if (stepy != 0.0) {
        ReadSourceSteps(values, x, y, stepx, stepy, count, [&](double px, double py) {
            return SampleLevelScaled(level, onLevel(px, width, levelWidth), onLevel(py, height, levelHeight), blend);
        });
        return;
    }
    // Along a row: the positions advanced by addition as SampleFiltered's reads take them, the height the same for all.
    thread_local std::vector<double> positions;
    // The buffer only grows and stays with its thread, so repeated rows need no new allocation.
    // Entries past count are leftovers from longer rows.
    if (positions.size() < size_t(count))
        positions.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        positions[size_t(i)] = onLevel(x, width, levelWidth);
        x += stepx;
    }
    SampleLevelScaledRow(level, positions.data(), onLevel(y0, height, levelHeight), blend, values, count);
}

void cPixelSourceRGBAMipMapBlackman::SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y,
                                                          double blend, cRGBAPixel* values, int32_t count) {
    SampleLanczosRow(level, xs, y, blend, values, count);
}

void cPixelSourceRGBAMipMapBlackmanMirror::SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y,
                                                           double blend, cRGBAPixel* values, int32_t count) {
    SampleLanczosClampRow(level, xs, y, blend, values, count);
}

void cPixelSourceRGBAMipMapBlackmanMirror::BuildLevel(const cRGBABlock* source, cRGBABlock* level) {
    ResampleIntoMirror(source, level);
}
cRGBAPixel cPixelSourceRGBAMipMapBlackmanMirror::SampleLevelScaled(const cRGBABlock* level, double x, double y,
                                                                   double blend) {
    return SampleLanczosClamp(level, x, y, blend);
}

void cPixelSourceRGBAMipMapBlackmanTile::SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y,
                                                           double blend, cRGBAPixel* values, int32_t count) {
    SampleLanczosTileRow(level, xs, y, blend, values, count);
}

// Each level is made from the one before, so the tile rule has to hold at every step of the chain
// for deep levels to join at the borders.
void cPixelSourceRGBAMipMapBlackmanTile::BuildLevel(const cRGBABlock* source, cRGBABlock* level) {
    ResampleIntoTile(source, level);
}
cRGBAPixel cPixelSourceRGBAMipMapBlackmanTile::SampleLevelScaled(const cRGBABlock* level, double x, double y,
                                                                 double blend) {
    return SampleLanczosTile(level, x, y, blend);
}

void cPixelSourceRGBAMipMapBlackmanTileX::SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y,
                                                           double blend, cRGBAPixel* values, int32_t count) {
    SampleLanczosTileXRow(level, xs, y, blend, values, count);
}

void cPixelSourceRGBAMipMapBlackmanTileX::BuildLevel(const cRGBABlock* source, cRGBABlock* level) {
    ResampleIntoTileX(source, level);
}
cRGBAPixel cPixelSourceRGBAMipMapBlackmanTileX::SampleLevelScaled(const cRGBABlock* level, double x, double y,
                                                                  double blend) {
    return SampleLanczosTileX(level, x, y, blend);
}

void cPixelSourceRGBAMipMapBlackmanTileY::SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y,
                                                           double blend, cRGBAPixel* values, int32_t count) {
    SampleLanczosTileYRow(level, xs, y, blend, values, count);
}

void cPixelSourceRGBAMipMapBlackmanTileY::BuildLevel(const cRGBABlock* source, cRGBABlock* level) {
    ResampleIntoTileY(source, level);
}
cRGBAPixel cPixelSourceRGBAMipMapBlackmanTileY::SampleLevelScaled(const cRGBABlock* level, double x, double y,
                                                                  double blend) {
    return SampleLanczosTileY(level, x, y, blend);
}

// ---- factory ----

cPixelSourceRGBA* CreatePixelSource(const cRGBABlock* image, int32_t quality, int32_t edge) {
    // edge picks the family: 1 Tile, 2 TileX, 3 TileY, 4 Mirror, any other value the plain kinds.
    // quality 0 is nearest point and 2 windowed sinc; every other number, negative ones included,
    // gets the middle kind. The caller owns the result, must keep the image alive while using it,
    // and gets null when the allocation fails.
    switch (edge) {
    case 1:
        if (quality == 0)
            return new (std::nothrow) cPixelSourceRGBANearestPointTile(image);
        if (quality == 2)
            return new (std::nothrow) cPixelSourceRGBAMipMapBlackmanTile(image);
        return new (std::nothrow) cPixelSourceRGBAMipMapTile(image);
    case 2:
        if (quality == 0)
            return new (std::nothrow) cPixelSourceRGBANearestPointTileX(image);
        if (quality == 2)
            return new (std::nothrow) cPixelSourceRGBAMipMapBlackmanTileX(image);
        return new (std::nothrow) cPixelSourceRGBAMipMapTileX(image);
    case 3:
        if (quality == 0)
            return new (std::nothrow) cPixelSourceRGBANearestPointTileY(image);
        if (quality == 2)
            return new (std::nothrow) cPixelSourceRGBAMipMapBlackmanTileY(image);
        return new (std::nothrow) cPixelSourceRGBAMipMapTileY(image);
    case 4:
        if (quality == 0)
            return new (std::nothrow) cPixelSourceRGBANearestPointMirror(image);
        if (quality == 2)
            return new (std::nothrow) cPixelSourceRGBAMipMapBlackmanMirror(image);
        return new (std::nothrow) cPixelSourceRGBAMipMapMirror(image);
    default:
        if (quality == 0)
            return new (std::nothrow) cPixelSourceRGBANearestPoint(image);
        if (quality == 2)
            return new (std::nothrow) cPixelSourceRGBAMipMapBlackman(image);
        // The plain edge rule has no mip-map levels at middle quality: this source averages boxes
        // of the full image, while edges 1 to 4 give a mip-map source here.
        return new (std::nothrow) cPixelSourceRGBASurface(image);
    }
}

} // namespace nImage8
