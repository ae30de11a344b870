#pragma once
#include <cstdint>

#include "foundation/pointer_array.h"
#include "foundation/process_lock.h"
#include "image/rgba_block.h"

// Pixel sources: colour queries at real-valued positions of one image, behind one interface, so that effects,
// mappers and renderers can read an image by nearest point, bilinear, box average, a blend of two mip-map levels or a
// widened windowed-sinc kernel, each with an edge rule (none, Tile, TileX, TileY, Mirror). Positions are in source
// pixels with pixel centres at half-integers; a footprint (dx, dy) is the spacing of neighbouring output samples in
// source pixels. The kernels themselves live in point_sampling, sinc_sampling and box_sampling.
//
// The image is not owned: it must outlive the source and keep its size. Queries may run on many threads at once; the
// only writes are the lazily built mip-map levels, made under the source's level lock.

namespace nImage8 {

template <typename tPixel> class cPixelSource {
public:
    virtual ~cPixelSource() = default;
    // Pixel at a position, no footprint.
    virtual tPixel Sample(double x, double y) = 0;
    // Pixel filtered over a footprint.
    virtual tPixel SampleFiltered(double x, double y, double dx, double dy) = 0;
    // values[i] = Sample(x + i + 0.5, y + 0.5) for i = 0 .. count - 1.
    virtual void SampleRow(tPixel* values, int32_t x, int32_t y, int32_t count) = 0;
    // count samples along the segment, each filtered with the given footprint.
    virtual void SampleLineFiltered(tPixel* values, double x0, double y0, double x1, double y1, int32_t count,
                                    double dx, double dy) = 0;
    // count samples along the segment, each filtered over the step between samples.
    virtual void SampleLine(tPixel* values, double x0, double y0, double x1, double y1, int32_t count) = 0;
    // values[i] = Sample(xs[i], ys[i]) for i = 0 .. count - 1; kinds with a cheaper batch read override it.
    virtual void SamplePoints(const double* xs, const double* ys, tPixel* values, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            values[i] = Sample(xs[i], ys[i]);
    }
};

// The state and the segment helpers shared by every source of premultiplied pixels. One sample (count 1) is taken
// at the segment's midpoint; more are spread evenly from (x0, y0) to (x1, y1), the position advanced by addition.
class cPixelSourceRGBA : public cPixelSource<cRGBAPixel> {
public:
    explicit cPixelSourceRGBA(const cRGBABlock* image);
    ~cPixelSourceRGBA() override = default;

    void SampleRow(cRGBAPixel* values, int32_t x, int32_t y, int32_t count) override;
    void SampleLineFiltered(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count, double dx,
                            double dy) override;
    void SampleLine(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count) override;
    // Whether SampleLine with two or more samples gives the same bytes as SamplePoints at the line's positions (the
    // first end, then the step (end - first) / (count - 1) added once per sample), and one sample the same bytes as
    // Sample at the midpoint: callers with many short lines may then gather their positions into one batch.
    bool LinesArePointReads() const;
    // count nearest-point samples along the segment; by default the nearest line reader, transparent outside.
    virtual void SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count);

    const cRGBABlock* Image() const { return mImage; }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }

protected:
    // Samples each position of the segment with the given nearest rule (the tiled sources' nearest lines).
    void SampleLineNearestEach(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count,
                               cRGBAPixel (*rule)(const cRGBABlock*, double, double));

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    const cRGBABlock* mImage = nullptr;
};

// Nearest point, transparent outside; the footprint is ignored.
class cPixelSourceRGBANearestPoint : public cPixelSourceRGBA {
public:
    explicit cPixelSourceRGBANearestPoint(const cRGBABlock* image) : cPixelSourceRGBA(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
};

// Nearest point clamped to the edge pixels.
class cPixelSourceRGBANearestPointMirror : public cPixelSourceRGBA {
public:
    explicit cPixelSourceRGBANearestPointMirror(const cRGBABlock* image) : cPixelSourceRGBA(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
};

// Nearest point tiled in x and y.
class cPixelSourceRGBANearestPointTile : public cPixelSourceRGBA {
public:
    explicit cPixelSourceRGBANearestPointTile(const cRGBABlock* image) : cPixelSourceRGBA(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
    void SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count) override;
};

// Nearest point tiled in x, transparent above and below.
class cPixelSourceRGBANearestPointTileX : public cPixelSourceRGBA {
public:
    explicit cPixelSourceRGBANearestPointTileX(const cRGBABlock* image) : cPixelSourceRGBA(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
    void SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count) override;
};

// Nearest point tiled in y, transparent left and right.
class cPixelSourceRGBANearestPointTileY : public cPixelSourceRGBA {
public:
    explicit cPixelSourceRGBANearestPointTileY(const cRGBABlock* image) : cPixelSourceRGBA(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
    void SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count) override;
};

// Bilinear, transparent outside; the footprint is ignored.
class cPixelSourceRGBABilinear : public cPixelSourceRGBA {
public:
    explicit cPixelSourceRGBABilinear(const cRGBABlock* image) : cPixelSourceRGBA(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
    void SamplePoints(const double* xs, const double* ys, cRGBAPixel* values, int32_t count) override;
};

// Bilinear points; filtered samples average the footprint box with exact coverage.
class cPixelSourceRGBASurface : public cPixelSourceRGBA {
public:
    explicit cPixelSourceRGBASurface(const cRGBABlock* image) : cPixelSourceRGBA(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
    // The same reads as SampleFiltered at each position, through the box sampler's line read.
    void SampleLineFiltered(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count, double dx,
                            double dy) override;
};

// The fixed 12-tap Blackman-windowed sinc, transparent outside; the footprint is ignored.
class cPixelSourceRGBATrilinear : public cPixelSourceRGBA {
public:
    explicit cPixelSourceRGBATrilinear(const cRGBABlock* image) : cPixelSourceRGBA(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
};

// A chain of half-size levels built on first demand (level 0 is the image), sampled with a blend of the two levels
// around the footprint. Bilinear, transparent outside; the subclasses change the edge rule.
class cPixelSourceRGBAMipMap : public cPixelSourceRGBA {
public:
    static constexpr int32_t kMaxLevels = 16;

    explicit cPixelSourceRGBAMipMap(const cRGBABlock* image);
    ~cPixelSourceRGBAMipMap() override;
    cPixelSourceRGBAMipMap(const cPixelSourceRGBAMipMap&) = delete;
    cPixelSourceRGBAMipMap& operator=(const cPixelSourceRGBAMipMap&) = delete;

    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
    // One SampleFiltered per position, the footprint the step; where the step looks past level 0 the levels and
    // their weight are found once for the line and the level reads go in batches.
    void SampleLine(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count) override;
    // One level read at that level's own coordinates.
    virtual cRGBAPixel SampleLevel(const cRGBABlock* level, double x, double y);
    // Fills level (already sized) from source, the level above it.
    virtual void BuildLevel(const cRGBABlock* source, cRGBABlock* level);

    // Level k (limited to 0 .. 15), building the missing levels first. When a level cannot be made, the deepest level
    // built so far is returned; callers sample it at its own size.
    const cRGBABlock* GetLevel(int32_t k);
    // Levels built so far, the image included (taken under the level lock).
    int32_t LevelCount();

protected:
    // count reads of SampleFiltered(x_k, y_k, stepx, stepy), the positions advanced by addition, for a footprint that
    // looks past level 0 (MipMapFiltersSteps).
    void SampleFilteredSteps(cRGBAPixel* values, double x, double y, double stepx, double stepy, int32_t count);
    // values[k] = SampleLevel(level, xs[k], ys[k]).
    void SampleLevelPoints(const cRGBABlock* level, const double* xs, const double* ys, cRGBAPixel* values,
                           int32_t count);

    // Slot k holds level k (slot 0 the image, not owned); levels below mBuiltLevels exist. Both are written under
    // the level lock; the slots are read without it.
    cPointerArray mLevels;
    int32_t mBuiltLevels = 0;
    nOS::cProcessLock mLevelLock;
};

class cPixelSourceRGBAMipMapMirror : public cPixelSourceRGBAMipMap {
public:
    explicit cPixelSourceRGBAMipMapMirror(const cRGBABlock* image) : cPixelSourceRGBAMipMap(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleLevel(const cRGBABlock* level, double x, double y) override;
};

class cPixelSourceRGBAMipMapTile : public cPixelSourceRGBAMipMap {
public:
    explicit cPixelSourceRGBAMipMapTile(const cRGBABlock* image) : cPixelSourceRGBAMipMap(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleLevel(const cRGBABlock* level, double x, double y) override;
    void SampleLineNearest(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count) override;
};

class cPixelSourceRGBAMipMapTileX : public cPixelSourceRGBAMipMap {
public:
    explicit cPixelSourceRGBAMipMapTileX(const cRGBABlock* image) : cPixelSourceRGBAMipMap(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleLevel(const cRGBABlock* level, double x, double y) override;
};

class cPixelSourceRGBAMipMapTileY : public cPixelSourceRGBAMipMap {
public:
    explicit cPixelSourceRGBAMipMapTileY(const cRGBABlock* image) : cPixelSourceRGBAMipMap(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleLevel(const cRGBABlock* level, double x, double y) override;
};

// Levels made by the Lanczos resampler and read through the variable-width Lanczos kernel: one level per footprint,
// the kernel widened continuously between it and the next. Transparent outside; the subclasses change the edge rule.
class cPixelSourceRGBAMipMapBlackman : public cPixelSourceRGBAMipMap {
public:
    explicit cPixelSourceRGBAMipMapBlackman(const cRGBABlock* image) : cPixelSourceRGBAMipMap(image) {}
    cRGBAPixel Sample(double x, double y) override;
    cRGBAPixel SampleFiltered(double x, double y, double dx, double dy) override;
    // One SampleFiltered per position, the footprint the step: the level and the kernel's width found once.
    void SampleLine(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count) override;
    // One SampleFiltered per position with the footprint given: the level and the kernel's width found once, and a
    // line along a row (no step down) read a row at a time (the same bytes).
    void SampleLineFiltered(cRGBAPixel* values, double x0, double y0, double x1, double y1, int32_t count, double dx,
                            double dy) override;
    cRGBAPixel SampleLevel(const cRGBABlock* level, double x, double y) override;
    void BuildLevel(const cRGBABlock* source, cRGBABlock* level) override;
    // One level read with the kernel widened by blend (0 narrowest .. 1 widest).
    virtual cRGBAPixel SampleLevelScaled(const cRGBABlock* level, double x, double y, double blend);
    // SampleLevelScaled at (xs[i], y) for i = 0 .. count - 1.
    virtual void SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y, double blend,
                                      cRGBAPixel* values, int32_t count);
};

class cPixelSourceRGBAMipMapBlackmanMirror : public cPixelSourceRGBAMipMapBlackman {
public:
    explicit cPixelSourceRGBAMipMapBlackmanMirror(const cRGBABlock* image) : cPixelSourceRGBAMipMapBlackman(image) {}
    void BuildLevel(const cRGBABlock* source, cRGBABlock* level) override;
    cRGBAPixel SampleLevelScaled(const cRGBABlock* level, double x, double y, double blend) override;
    void SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y, double blend, cRGBAPixel* values,
                              int32_t count) override;
};

class cPixelSourceRGBAMipMapBlackmanTile : public cPixelSourceRGBAMipMapBlackman {
public:
    explicit cPixelSourceRGBAMipMapBlackmanTile(const cRGBABlock* image) : cPixelSourceRGBAMipMapBlackman(image) {}
    void BuildLevel(const cRGBABlock* source, cRGBABlock* level) override;
    cRGBAPixel SampleLevelScaled(const cRGBABlock* level, double x, double y, double blend) override;
    void SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y, double blend, cRGBAPixel* values,
                              int32_t count) override;
};

class cPixelSourceRGBAMipMapBlackmanTileX : public cPixelSourceRGBAMipMapBlackman {
public:
    explicit cPixelSourceRGBAMipMapBlackmanTileX(const cRGBABlock* image) : cPixelSourceRGBAMipMapBlackman(image) {}
    void BuildLevel(const cRGBABlock* source, cRGBABlock* level) override;
    cRGBAPixel SampleLevelScaled(const cRGBABlock* level, double x, double y, double blend) override;
    void SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y, double blend, cRGBAPixel* values,
                              int32_t count) override;
};

class cPixelSourceRGBAMipMapBlackmanTileY : public cPixelSourceRGBAMipMapBlackman {
public:
    explicit cPixelSourceRGBAMipMapBlackmanTileY(const cRGBABlock* image) : cPixelSourceRGBAMipMapBlackman(image) {}
    void BuildLevel(const cRGBABlock* source, cRGBABlock* level) override;
    cRGBAPixel SampleLevelScaled(const cRGBABlock* level, double x, double y, double blend) override;
    void SampleLevelScaledRow(const cRGBABlock* level, const double* xs, double y, double blend, cRGBAPixel* values,
                              int32_t count) override;
};

// A new source over the image, or null when memory runs out; the caller deletes it. Quality: 0 nearest point,
// 2 windowed-sinc mip-map, any other value mip-map (a box-filtering surface when there is no edge rule). Edge: 1 Tile,
// 2 TileX, 3 TileY, 4 Mirror, any other value none.
cPixelSourceRGBA* CreatePixelSource(const cRGBABlock* image, int32_t quality, int32_t edge);

// The number of bits needed to write n (0 for 0), but 15 for every n from 16384 up.
int32_t BitLength15(int32_t n);

} // namespace nImage8
