#pragma once
// Perspective mapping: a source picture is drawn into an arbitrary four-cornered area of a destination. The source
// quadrilateral (by default the whole source) is carried onto the destination quadrilateral by the projective
// transform taking each source corner to the matching destination corner. Corners run P0 top-left, P1 top-right,
// P2 bottom-right, P3 bottom-left (either orientation is accepted). Every mapper is built on the caller's stack and
// prepares and runs in its constructor; destination rows run on the worker pool, each written by one thread.
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/parallel.h"
#include "image/blend_span.h"
#include "image/quad_mapping.h"
#include "image/rgba_block.h"

class cMask8Block;

namespace nImage8 {

template <typename tPixel> class cPixelSource;

// The source positions of a projective row: xs[i], ys[i] = the map of pixel centre (x0 + i + 0.5, j + 0.5) by
// cProjectiveMatrix::MapPoint, to the bit; a centre that fails to map takes the last position that mapped ((0, 0)
// before any).
void MapRowPositions(const cProjectiveMatrix& m, int32_t x0, int32_t j, double* xs, double* ys, int32_t count);

// The mapper over a pixel type (cRGBAPixel for images, uint8_t for masks); items are destination rows.
template <typename tPixel> class cPerspectiveWrapping : public nOS::cParallelProcess {
public:
    cPerspectiveWrapping();
    ~cPerspectiveWrapping() override;

    // Prepares when not yet prepared (nothing when the destination corners fail the corner test), prepares the
    // sampler and runs the rows.
    void Run() override;
    // One destination row, skipped when the row selection excludes it.
    void ProcessItem(int32_t index) override;
    // Takes bands of neighbouring rows from the shared counter until none is left, whatever items it is given, and
    // runs each of their rows through ProcessItem.
    void ProcessRange(int32_t first, int32_t last) override;

    // One sample averaged over a source area of footprintWidth x footprintHeight centred at (x, y).
    virtual tPixel SampleArea(double x, double y, double footprintWidth, double footprintHeight) = 0;
    // Puts count samples into destination row y from column x.
    virtual void ComposeSpan(const tPixel* span, int32_t x, int32_t y, int32_t count) = 0;
    // One point sample; by default SampleArea with a zero footprint.
    virtual tPixel SamplePoint(double x, double y);
    // count area samples from (x, y) stepping by (stepX, stepY); by default SampleArea at each position.
    virtual void SampleSpan(double x, double y, double stepX, double stepY, double footprintWidth,
                            double footprintHeight, tPixel* out, int32_t count);
    // count point samples along a line; by default SamplePoint at each position.
    virtual void SampleSpanNearest(double x, double y, double stepX, double stepY, tPixel* out, int32_t count);
    // out[i] = SamplePoint(xs[i], ys[i]) for count positions; by default SamplePoint at each.
    virtual void SamplePoints(const double* xs, const double* ys, tPixel* out, int32_t count);
    // With anti-aliasing, one throw-away area sample at the largest footprint, so that lazily built source levels
    // exist before the rows run in parallel.
    virtual void PrepareSampling();
    // The destination run (x, y) .. (x + count - 1, y) when composing a row there is a plain copy, so that the row
    // is sampled straight into it (cleared first where the samplers may leave values unwritten); null (the default)
    // when the samples go through ComposeSpan.
    virtual tPixel* DirectSpan(int32_t x, int32_t y, int32_t count);

    // Sets the corners and the flags; the constructors of the kinds call it before Run.
    void Setup(int32_t width, int32_t height, const cPoint2D (&source)[4], const cPoint2D (&destination)[4],
               int32_t antiAliasing, int32_t rowSelection, bool tiled, bool clearOutside);
    // Corner test, horizon and matrix; false when the destination quadrilateral is degenerate or crossed.
    bool Prepare();
    // The columns [first, last] of destination row j to render; false when there are none.
    bool RowSpan(int32_t j, int32_t& first, int32_t& last) const;
    // The x range where the destination quadrilateral crosses height y; false when it does not.
    bool EdgeRangeAtY(double y, double& least, double& greatest) const;
    void ComputeHorizon();
    // Limits the columns of a row at height y to the quadrilateral's side of the horizon; false when none remain.
    bool ClipRowToHorizon(double y, int32_t& first, int32_t& last) const;
    void RenderRow(int32_t j);
    // The samples of destination row j from column x0 on, into span.
    void SampleRowSpan(int32_t j, int32_t x0, int32_t count, tPixel* span);

    // Destination to source; valid after Prepare.
    const cProjectiveMatrix& Matrix() const { return mMatrix; }
    bool IsAffine() const { return mAffine != 0; }
    double FootprintX() const { return mFootprintX; }
    double FootprintY() const { return mFootprintY; }

protected:
    int32_t mWidth = 1;
    int32_t mHeight = 1;
    uint8_t mAntiAliasing = 0;
    uint8_t mTiled = 0;
    uint8_t mPrepared = 0;
    cProjectiveMatrix mMatrix;
    cPoint2D mDestination[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    cPoint2D mSource[4];
    uint8_t mHorizonValid = 0;
    uint8_t mHorizonSide = 0;
    double mHorizonA = 1;
    double mHorizonB = 1;
    double mHorizonC = 0;
    uint8_t mAffine = 0;
    double mFootprintX = 1.0;
    double mFootprintY = 1.0;
    int32_t mRowSelection = 0;
    uint8_t mClearOutside = 0;

private:
    // The rows of the current run, cut into bands of mRowsPerBand rows (the last one shorter).
    int32_t mFirstRow = 0;
    int32_t mLastRow = -1;
    int32_t mRowsPerBand = 1;
};

extern template class cPerspectiveWrapping<cRGBAPixel>;
extern template class cPerspectiveWrapping<uint8_t>;

// A cRGBABlock source, transparent outside. Anti-aliasing 0 samples points, 1 areas, 2 areas with the fine line
// sampler. The destination is composed with the span kernel of the paint mode at the opacity (0 to 256).
class cPerspectiveWrappingPixel : public cPerspectiveWrapping<cRGBAPixel> {
public:
    cPerspectiveWrappingPixel(const cRGBABlock* source, cRGBABlock* destination, const cPoint2D& p0, const cPoint2D& p1,
                              const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing, int32_t rowSelection,
                              int32_t paintMode, int32_t opacity, bool clearOutside);
    cPerspectiveWrappingPixel(const cRGBABlock* source, cRGBABlock* destination, const cPoint2D& s0, const cPoint2D& s1,
                              const cPoint2D& s2, const cPoint2D& s3, const cPoint2D& p0, const cPoint2D& p1,
                              const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing, int32_t rowSelection,
                              int32_t paintMode, int32_t opacity, bool clearOutside);

    cRGBAPixel SampleArea(double x, double y, double footprintWidth, double footprintHeight) override;
    void ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) override;
    cRGBAPixel* DirectSpan(int32_t x, int32_t y, int32_t count) override;
    cRGBAPixel SamplePoint(double x, double y) override;
    void SamplePoints(const double* xs, const double* ys, cRGBAPixel* out, int32_t count) override;
    void SampleSpan(double x, double y, double stepX, double stepY, double footprintWidth, double footprintHeight,
                    cRGBAPixel* out, int32_t count) override;
    void SampleSpanNearest(double x, double y, double stepX, double stepY, cRGBAPixel* out, int32_t count) override;

private:
    void Start(const cRGBABlock* source, cRGBABlock* destination, const cPoint2D (&s)[4], const cPoint2D (&p)[4],
               int32_t antiAliasing, int32_t rowSelection, int32_t paintMode, int32_t opacity, bool clearOutside);

    const cRGBABlock* mSourceImage = nullptr;
    cRGBABlock* mDestinationImage = nullptr;
    tBlendSpanKernel mKernel = nullptr;
    int32_t mOpacity = 256;
    int32_t mFineLine = 0;
};

// A pixel source: quality and edge behaviour are the source's own.
class cPerspectiveWrappingPixelSource : public cPerspectiveWrapping<cRGBAPixel> {
public:
    cPerspectiveWrappingPixelSource(cPixelSource<cRGBAPixel>* source, cRGBABlock* destination, const cPoint2D& p0,
                                    const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing,
                                    int32_t rowSelection, int32_t paintMode, int32_t opacity, bool clearOutside,
                                    bool tiled);
    cPerspectiveWrappingPixelSource(cPixelSource<cRGBAPixel>* source, cRGBABlock* destination, const cPoint2D& s0,
                                    const cPoint2D& s1, const cPoint2D& s2, const cPoint2D& s3, const cPoint2D& p0,
                                    const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing,
                                    int32_t rowSelection, int32_t paintMode, int32_t opacity, bool clearOutside,
                                    bool tiled);

    cRGBAPixel SampleArea(double x, double y, double footprintWidth, double footprintHeight) override;
    void ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) override;
    cRGBAPixel* DirectSpan(int32_t x, int32_t y, int32_t count) override;
    cRGBAPixel SamplePoint(double x, double y) override;
    void SampleSpan(double x, double y, double stepX, double stepY, double footprintWidth, double footprintHeight,
                    cRGBAPixel* out, int32_t count) override;
    void SampleSpanNearest(double x, double y, double stepX, double stepY, cRGBAPixel* out, int32_t count) override;
    void SamplePoints(const double* xs, const double* ys, cRGBAPixel* out, int32_t count) override;

private:
    void Start(cPixelSource<cRGBAPixel>* source, cRGBABlock* destination, const cPoint2D (&s)[4],
               const cPoint2D (&p)[4], int32_t antiAliasing, int32_t rowSelection, int32_t paintMode, int32_t opacity,
               bool clearOutside, bool tiled);

    cPixelSource<cRGBAPixel>* mPixelSource = nullptr;
    cRGBABlock* mDestinationImage = nullptr;
    tBlendSpanKernel mKernel = nullptr;
    int32_t mOpacity = 256;
};

// A cRGBABlock repeated without end: tile mode 1 across, 2 down, 3 both. Always tiled. With anti-aliasing it builds
// the shared mip chain of its source for the run, so two such runs must not overlap.
class cPerspectiveWrappingPixelTile : public cPerspectiveWrapping<cRGBAPixel> {
public:
    cPerspectiveWrappingPixelTile(const cRGBABlock* source, cRGBABlock* destination, const cPoint2D& p0,
                                  const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing,
                                  int32_t rowSelection, int32_t paintMode, int32_t opacity, int32_t tileMode);

    cRGBAPixel SampleArea(double x, double y, double footprintWidth, double footprintHeight) override;
    void ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) override;
    cRGBAPixel SamplePoint(double x, double y) override;

private:
    const cRGBABlock* mSourceImage = nullptr;
    cRGBABlock* mDestinationImage = nullptr;
    tBlendSpanKernel mKernel = nullptr;
    int32_t mOpacity = 256;
    int32_t mTileMode = 3;
};

// An 8-bit mask source written straight into a destination mask; never clears outside.
class cPerspectiveWrappingByte : public cPerspectiveWrapping<uint8_t> {
public:
    cPerspectiveWrappingByte(const cMask8Block* source, cMask8Block* destination, const cPoint2D& s0,
                             const cPoint2D& s1, const cPoint2D& s2, const cPoint2D& s3, const cPoint2D& p0,
                             const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing,
                             int32_t rowSelection, bool tiled);

    uint8_t SampleArea(double x, double y, double footprintWidth, double footprintHeight) override;
    void ComposeSpan(const uint8_t* span, int32_t x, int32_t y, int32_t count) override;
    uint8_t SamplePoint(double x, double y) override;

protected:
    cPerspectiveWrappingByte() = default;
    void Start(const cMask8Block* source, cMask8Block* destination, const cPoint2D (&s)[4], const cPoint2D (&p)[4],
               int32_t antiAliasing, int32_t rowSelection, bool tiled);

    const cMask8Block* mSourceMask = nullptr;
    cMask8Block* mDestinationMask = nullptr;
};

// An 8-bit mask repeated both ways, sampled bilinearly (the footprint is ignored). Always tiled.
class cPerspectiveWrappingByteTile : public cPerspectiveWrappingByte {
public:
    cPerspectiveWrappingByteTile(const cMask8Block* source, cMask8Block* destination, const cPoint2D& s0,
                                 const cPoint2D& s1, const cPoint2D& s2, const cPoint2D& s3, const cPoint2D& p0,
                                 const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing,
                                 int32_t rowSelection);
    cPerspectiveWrappingByteTile(const cMask8Block* source, cMask8Block* destination, const cPoint2D& p0,
                                 const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing,
                                 int32_t rowSelection);

    uint8_t SampleArea(double x, double y, double footprintWidth, double footprintHeight) override;
};

// Blurs the source along the motion between a start quadrilateral A and an end quadrilateral B (both in the
// source) while mapping it onto the destination quadrilateral; the result replaces the destination pixels.
class cPerspectiveWrappingMotionBlur : public nOS::cParallelProcess {
public:
    cPerspectiveWrappingMotionBlur(const cRGBABlock* source, cRGBABlock* destination, const cPoint2D& a0,
                                   const cPoint2D& a1, const cPoint2D& a2, const cPoint2D& a3, const cPoint2D& b0,
                                   const cPoint2D& b1, const cPoint2D& b2, const cPoint2D& b3, const cPoint2D& p0,
                                   const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3, int32_t rowSelection);

    void Run() override;
    void ProcessItem(int32_t index) override;

private:
    const cRGBABlock* mSourceImage = nullptr;
    cRGBABlock* mDestinationImage = nullptr;
    cProjectiveMatrix mToStart;
    cProjectiveMatrix mToEnd;
    int32_t mBoxX = 0;
    int32_t mBoxY = 0;
    int32_t mBoxWidth = 0;
    int32_t mBoxHeight = 0;
    int32_t mRowSelection = 0;
    double mStartScale = 1;
    double mEndScale = 1;
};

} // namespace nImage8

namespace nImage8OBSOLETE {

// The caller's point sampler and row writer of the row-range perspective draw.
typedef cRGBAPixel (*tPerspectivePointSampler)(const cRGBABlock* source, double x, double y);
typedef void (*tPerspectiveRowWriter)(const cRGBAPixel* span, cRGBABlock* destination, int32_t x, int32_t y,
                                      int32_t count);

// Maps the whole source onto the destination quadrilateral (corners x0, y0 .. x3, y3) for destination rows
// firstRow .. lastRow only, on the calling thread, so that callers may draw several row ranges on several threads.
// A null sampler samples the nearest pixel (transparent outside); a null writer copies the span, clipped.
void DrawPerspectiveRows(cRGBABlock* destination, const cRGBABlock* source, const double (&corners)[8],
                         tPerspectivePointSampler sampler, tPerspectiveRowWriter writer, bool tiled, int32_t firstRow,
                         int32_t lastRow, int32_t antiAliased);

} // namespace nImage8OBSOLETE
