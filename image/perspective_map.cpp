/*
 * Draws a source quadrilateral into a destination quadrilateral by walking the destination rows
 * and mapping each pixel back into the source. cPerspectiveWrapping holds the common path: Setup
 * stores the job, Prepare checks the corners and builds the matrix, Run shares the rows out in
 * bands, and RenderRow finds a row's span, has it sampled and composes it. The derived classes
 * supply the sampling and the writing, and the image, pixel source, tile and mask ones draw inside
 * their constructors. The motion blur mapper has its own row loop over two matrices. Sources and
 * destinations are kept as plain pointers, so they must outlive the drawing.
 */
#include "image/perspective_map.h"

#include <immintrin.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "image/blending_modes.h"
#include "image/box_sampling.h"
#include "image/internal/row_bands.h"
#include "image/mask_block.h"
#include "image/mip_chain.h"
#include "image/pixel_source.h"
#include "image/point_sampling.h"

namespace nImage8 {

namespace {

// Corner positions this far out are far beyond any image; clamping them keeps every later conversion to int defined.
constexpr double kFar = 1.0e9;

int32_t ClampToInt(double value, int32_t low, int32_t high) {
    if (!(value >= low))
        return low;
    if (value > high)
        return high;
    return int32_t(value);
}

bool AllFinite(const cPoint2D (&corners)[4]) {
    for (const cPoint2D& p : corners)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

// Twice the signed area of a triangle, by the shoelace sum.
double TwiceArea(const cPoint2D& a, const cPoint2D& b, const cPoint2D& c) {
    // For (0,0), (4,0), (0,3) the sum is 0 + 12 + 0 = 12, twice the area of 6; swapping two
    // corners gives -12. CornersPass needs only the sign and whether it is zero.
    return (a.x * b.y - b.x * a.y) + (b.x * c.y - c.x * b.y) + (c.x * a.y - a.x * c.y);
}

// A quadrilateral passes when no three corners are collinear and each diagonal splits it into two triangles of the
// same orientation: convex, not crossed, in either direction around.
bool CornersPass(const cPoint2D (&p)[4]) {
    if (!AllFinite(p))
        return false;
    // The first two triangles lie on either side of the diagonal P1-P3, the other two on either
    // side of P0-P2. The crossed order (0,0), (4,0), (0,4), (4,4) gives a013 = 16 and a123 = -16
    // and is refused.
    const double a013 = TwiceArea(p[0], p[1], p[3]);
    const double a123 = TwiceArea(p[1], p[2], p[3]);
    const double a012 = TwiceArea(p[0], p[1], p[2]);
    const double a023 = TwiceArea(p[0], p[2], p[3]);
    // Only a sum of exactly 0 counts as collinear, so a very thin quadrilateral still passes.
    if (a013 == 0 || a123 == 0 || a012 == 0 || a023 == 0)
        return false;
    if ((a013 > 0) != (a123 > 0))
        return false;
    return (a012 > 0) == (a023 > 0);
}

// A point that MapPoint cannot map comes back as (0, 0), because out starts there and a failed
// mapping leaves it alone. MapRowPositions differs: it repeats the last position that mapped.
cPoint2D MapOrZero(const cProjectiveMatrix& m, double x, double y) {
    cPoint2D out(0, 0);
    m.MapPoint({x, y}, out);
    return out;
}

// A footprint that is not a finite number counts as none; absurd sizes are limited.
double SaneFootprint(double value) {
    if (!std::isfinite(value))
        return 0;
    // The sign is dropped, so a mapping that runs right to left gives the same size as one that
    // runs left to right.
    return std::min(std::fabs(value), kFar);
}

// Selection 1 keeps the odd rows, 2 the even rows, and any other value keeps them all. Callers
// pass destination row numbers, so the parity does not depend on where the quadrilateral starts.
bool RowInSelection(int32_t selection, int32_t row) {
    if (selection == 1)
        return (row & 1) != 0;
    if (selection == 2)
        return (row & 1) == 0;
    return true;
}

// x modulo size for a non-negative result; x is finite.
int32_t WrapPixelIndex(double x, int32_t size) {
    // Truncation towards zero comes before the wrap. With size 10, 12.7 gives 2, -3.2 becomes -3
    // and then 7, and -0.5 gives 0 just as 0.5 does. size must be at least 1.
    double r = std::fmod(std::trunc(x), double(size));
    if (r < 0)
        r += size;
    return std::clamp(int32_t(r), 0, size - 1);
}

// The destination run when ComposeImageSpan would copy the span there unchanged (the copy kernel at full strength)
// and the source read is another image (a map onto its own source reads each row whole before writing it).
cRGBAPixel* DirectImageSpan(const cRGBABlock* source, cRGBABlock* destination, tBlendSpanKernel kernel, int32_t opacity,
                            int32_t x, int32_t y, int32_t count) {
    // Null tells RenderRow to sample into a buffer and compose it. Both the block and its pixel
    // storage are compared, so two blocks over the same pixels also take the buffered path;
    // writing directly would overwrite pixels that later samples of the row still read.
    if (source == nullptr || destination == nullptr || source == destination ||
        source->Pixels() == destination->Pixels() || !destination->HasPixels() || kernel != BlendSpanCopy ||
        opacity < 255)
        return nullptr;
    assert(y >= 0 && y < destination->Height() && x >= 0 && x + count <= destination->Width());
    return destination->Row(y) + x;
}

void ComposeImageSpan(cRGBABlock* destination, tBlendSpanKernel kernel, int32_t opacity, const cRGBAPixel* span,
                      int32_t x, int32_t y, int32_t count) {
    if (destination == nullptr || !destination->HasPixels() || kernel == nullptr)
        return;
    // Nothing is clipped here: the span must already lie inside the destination, as the spans from
    // RowSpan do. The assertion disappears in builds with NDEBUG.
    assert(y >= 0 && y < destination->Height() && x >= 0 && x + count <= destination->Width());
    kernel(span, destination->Row(y) + x, count, opacity);
}

} // namespace

template <typename tPixel> cPerspectiveWrapping<tPixel>::cPerspectiveWrapping() = default;

template <typename tPixel> cPerspectiveWrapping<tPixel>::~cPerspectiveWrapping() = default;

template <typename tPixel>
void cPerspectiveWrapping<tPixel>::Setup(int32_t width, int32_t height, const cPoint2D (&source)[4],
                                         const cPoint2D (&destination)[4], int32_t antiAliasing, int32_t rowSelection,
                                         bool tiled, bool clearOutside) {
    // A negative size becomes 0, which Run treats as nothing to draw.
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    for (int32_t i = 0; i < 4; ++i) {
        mSource[i] = source[i];
        mDestination[i] = destination[i];
    }
    // Any non-zero level counts as on here. cPerspectiveWrappingPixel keeps the difference between
    // level 1 and higher levels in mFineLine.
    mAntiAliasing = antiAliasing != 0 ? 1 : 0;
    mRowSelection = rowSelection;
    mTiled = tiled ? 1 : 0;
    mClearOutside = clearOutside ? 1 : 0;
    // Makes the next Run call Prepare again, so the matrix is never one built for earlier corners.
    mPrepared = 0;
}

// Derives everything the rows need from the corners: the horizon when tiled, the matrix, and the
// footprint of an affine mapping. After false there is no matrix for these corners, so no row may
// be rendered. Run calls it on demand, while a caller that goes to RenderRow directly must call it
// first.
template <typename tPixel> bool cPerspectiveWrapping<tPixel>::Prepare() {
    // Corners that are not numbers, or are far outside any image, are refused with the degenerate ones.
    if (!CornersPass(mDestination) || !AllFinite(mSource))
        return false;
    for (const cPoint2D& p : mDestination)
        if (std::fabs(p.x) > kFar || std::fabs(p.y) > kFar)
            return false;
    mPrepared = 1;
    // The horizon is read only on the tiled paths, so mHorizonValid has no meaning for an untiled
    // mapping.
    if (mTiled)
        ComputeHorizon();
    // The matrix goes from destination to source, so each destination pixel looks up its own
    // source position and no gaps appear when the picture is enlarged.
    QuadToQuad(mMatrix, mDestination, mSource);
    // With m02 and m12 at 0 and m22 at 1, the divisor W = u * m02 + v * m12 + m22 is 1 everywhere,
    // so source positions advance by the constant step (m00, m01) along a row. The tolerance
    // absorbs rounding: 1e-10 over 10,000 pixels moves W by at most 1e-6 per term.
    mAffine = std::fabs(mMatrix.m02) < 1e-10 && std::fabs(mMatrix.m12) < 1e-10 && std::fabs(mMatrix.m22 - 1) < 1e-10;
    if (mAffine) {
        const cPoint2D origin = MapOrZero(mMatrix, 0, 0);
        const cPoint2D across = MapOrZero(mMatrix, 1, 0);
        const cPoint2D down = MapOrZero(mMatrix, 0, 1);
        // How far the source position moves for one pixel right and one pixel down. A picture
        // drawn at half size gives 2 and 2.
        mFootprintX = SaneFootprint(origin.Distance(across));
        mFootprintY = SaneFootprint(origin.Distance(down));
    } else {
        // Not constant under perspective; SampleRowSpan measures each pixel there and reads these
        // members only when mAffine is set.
        mFootprintX = 1.0;
        mFootprintY = 1.0;
    }
    return true;
}

template <typename tPixel> void cPerspectiveWrapping<tPixel>::Run() {
    if (!mPrepared && !Prepare())
        return;
    if (mWidth <= 0 || mHeight <= 0)
        return;
    // Must follow Prepare, whose matrix and horizon it uses, and must come before the rows are
    // handed to other threads.
    PrepareSampling();
    int32_t first = 0;
    int32_t last = mHeight - 1;
    // Only the rows the quadrilateral covers need a visit, unless tiling fills rows beyond it or
    // clearing has to reach the rows outside it.
    if (!mTiled && !mClearOutside) {
        double minY = mDestination[0].y, maxY = mDestination[0].y;
        for (const cPoint2D& p : mDestination) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const double top = std::floor(minY), bottom = std::floor(maxY);
        // A quadrilateral wholly above or below the image ends here; the clamping below would
        // otherwise move it onto the first or last row.
        if (bottom < 0 || top >= mHeight)
            return;
        first = ClampToInt(top, 0, mHeight - 1);
        last = ClampToInt(bottom, 0, mHeight - 1);
    }
    // Bands of neighbouring rows, a few per participant, taken in turn.
    mFirstRow = first;
    mLastRow = last;
    mRowsPerBand = nRowBands::RowsPerBand(int64_t(last) - first + 1);
    // The range is inclusive and counts bands, not rows, hence the - 1. The subtraction is done in
    // 64 bits.
    RunParallel(0, nRowBands::BandCount(int64_t(last) - first + 1, mRowsPerBand) - 1);
}

// The selection is tested here and not in RenderRow. A skipped row is left alone entirely, so even
// with clearing on it keeps its old pixels.
template <typename tPixel> void cPerspectiveWrapping<tPixel>::ProcessItem(int32_t index) {
    if (!RowInSelection(mRowSelection, index))
        return;
    RenderRow(index);
}

template <typename tPixel> void cPerspectiveWrapping<tPixel>::ProcessRange(int32_t, int32_t) {
    nRowBands::TakeBands(*this, mFirstRow, mLastRow, mRowsPerBand, [&](int32_t top, int32_t bottom) {
        for (int32_t j = top; j <= bottom; ++j)
            ProcessItem(j);
    });
}

// Intersects the horizontal line at y with the four edges and returns the smallest and largest x
// found. For the corners (0,0), (10,0), (20,10), (0,10) and y = 5, the right edge gives 5 * 10 /
// 10 + 10 = 15 and the left edge 0. RowSpan turns such ranges into pixel columns.
template <typename tPixel>
bool cPerspectiveWrapping<tPixel>::EdgeRangeAtY(double y, double& least, double& greatest) const {
    double minY = mDestination[0].y, maxY = mDestination[0].y, minX = mDestination[0].x, maxX = mDestination[0].x;
    for (const cPoint2D& p : mDestination) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    if (y < minY || y > maxY)
        return false;
    // Starts inverted, so the first crossing replaces both ends and a line that meets no edge
    // fails the test at the end.
    least = maxX;
    greatest = minX;
    for (int32_t i = 0; i < 4; ++i) {
        const cPoint2D& a = mDestination[i];
        const cPoint2D& b = mDestination[(i + 1) & 3];
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y))
            continue;
        // A nearly horizontal edge would divide by almost 0, so the x of both its ends counts
        // instead.
        if (std::fabs(b.y - a.y) >= 0.00001) {
            const double x = (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
            least = std::min(least, x);
            greatest = std::max(greatest, x);
        } else {
            least = std::min({least, a.x, b.x});
            greatest = std::max({greatest, a.x, b.x});
        }
    }
    return least <= greatest;
}

// Gives the inclusive columns to draw in row j: up to the horizon when tiled, the pixels whose
// centres lie inside when not anti-aliased, and those the quadrilateral touches at all when
// anti-aliased. On false, first and last must not be used.
template <typename tPixel> bool cPerspectiveWrapping<tPixel>::RowSpan(int32_t j, int32_t& first, int32_t& last) const {
    double low = 0, high = 0;
    if (mTiled) {
        first = 0;
        last = mWidth - 1;
        if (!ClipRowToHorizon(j + 0.5, first, last))
            return false;
        // This span already lies inside the image, so the common clamping at the end leaves it
        // unchanged.
        low = first;
        high = last;
    } else if (!mAntiAliasing) {
        double xa, xb;
        if (!EdgeRangeAtY(j + 0.5, xa, xb))
            return false;
        // Pixel i has its centre at i + 0.5. Edges at 2.6 and 7.4 give floor(3.09999) = 3 and
        // floor(6.90001) = 6, the columns whose centres 3.5 to 6.5 lie between them. Using 0.49999
        // keeps a centre exactly on the left edge: 2.5 gives column 2, where adding 0.5 would give
        // 3.
        low = std::floor(xa + 0.49999);
        high = std::floor(xb - 0.49999);
        // A sliver between two centres, such as 2.6 to 3.4, gives 3 and 2 and draws nothing in
        // this row.
        if (low > high)
            return false;
    } else {
        double minY = mDestination[0].y, maxY = mDestination[0].y;
        for (const cPoint2D& p : mDestination) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        if (j < std::floor(minY) || j > std::floor(maxY))
            return false;
        // Within one row a convex quadrilateral reaches furthest left and right at the row's top
        // line, at its bottom line or at a corner inside the row, so the range is gathered from
        // all three.
        double least = 0, greatest = 0;
        bool any = false;
        auto take = [&](double a, double b) {
            least = any ? std::min(least, a) : a;
            greatest = any ? std::max(greatest, b) : b;
            any = true;
        };
        double xa, xb;
        // The line is moved to minY when the quadrilateral starts inside this row, and to maxY
        // below when it ends inside it; at the plain row border EdgeRangeAtY would find nothing.
        if (EdgeRangeAtY(std::max(minY, double(j)), xa, xb))
            take(xa, xb);
        if (EdgeRangeAtY(std::min(maxY, double(j) + 1), xa, xb))
            take(xa, xb);
        for (const cPoint2D& p : mDestination)
            if (std::floor(p.y) == j)
                take(p.x, p.x);
        if (!any)
            return false;
        // Partly covered pixels count at both ends: a range from 2.3 to 7.1 gives columns 2..7.
        low = std::floor(least);
        high = std::floor(greatest);
    }
    // Tested before clamping, which would otherwise move a span that lies beside the image onto
    // its first or last column.
    if (high < 0 || low >= mWidth)
        return false;
    first = ClampToInt(low, 0, mWidth - 1);
    last = ClampToInt(high, 0, mWidth - 1);
    return first <= last;
}

// Finds the line on which the perspective plane vanishes. Opposite edges that are parallel in a
// rectangular source meet on it, so it runs through the two meeting points. If neither pair meets,
// as in a parallelogram, mHorizonValid stays 0 and tiled rows are drawn at full width.
template <typename tPixel> void cPerspectiveWrapping<tPixel>::ComputeHorizon() {
    mHorizonValid = 0;
    const cLine2D top = cLine2D::Through(mDestination[0], mDestination[1]);
    const cLine2D right = cLine2D::Through(mDestination[1], mDestination[2]);
    const cLine2D bottom = cLine2D::Through(mDestination[2], mDestination[3]);
    const cLine2D left = cLine2D::Through(mDestination[3], mDestination[0]);
    cPoint2D first, second;
    const bool crossA = top.Intersect(bottom, first);
    const bool crossB = right.Intersect(left, second);
    if (!crossA && !crossB)
        return;
    // One pair of edges is parallel, so the horizon runs parallel to it through the other pair's
    // meeting point. For (2,4), (6,4), (8,8), (0,8) the sides meet at (4,0); adding the top edge
    // (4,0) gives (8,0), and the horizon is y = 0.
    if (!crossA)
        first = second + (mDestination[1] - mDestination[0]);
    else if (!crossB)
        second = first + (mDestination[2] - mDestination[1]);
    const cLine2D horizon = cLine2D::Through(first, second);
    // Values of a and b that are both 0 describe no line, and the code below divides by one of
    // them.
    if (!std::isfinite(horizon.a) || !std::isfinite(horizon.b) || !std::isfinite(horizon.c) ||
        (horizon.a == 0 && horizon.b == 0))
        return;
    // The line is a * x + b * y + c = 0, solved below for y = -c / b when it is horizontal and for
    // x = -(b * y + c) / a otherwise.
    mHorizonA = horizon.a;
    mHorizonB = horizon.b;
    mHorizonC = horizon.c;
    const cPoint2D& p0 = mDestination[0];
    if (mHorizonA == 0) {
        // Horizontal: 1 when the quadrilateral lies below the horizon.
        mHorizonSide = p0.y > -mHorizonC / mHorizonB ? 1 : 0;
    } else {
        // 1 when the quadrilateral lies right of where the horizon crosses the horizontal through P0.
        mHorizonSide = p0.x > -(mHorizonB * p0.y + mHorizonC) / mHorizonA ? 1 : 0;
    }
    mHorizonValid = 1;
}

// Narrows first..last, which the caller must have set, to the pixels on the quadrilateral's side
// of the horizon at height y. False means that no pixel of the row is left. Without a valid
// horizon the range stays as it came.
template <typename tPixel>
bool cPerspectiveWrapping<tPixel>::ClipRowToHorizon(double y, int32_t& first, int32_t& last) const {
    if (!mHorizonValid)
        return first <= last;
    // A horizontal horizon never cuts a row: the row is kept whole or dropped whole.
    if (mHorizonA == 0) {
        const double hy = -mHorizonC / mHorizonB;
        return mHorizonSide ? y > hy : y < hy;
    }
    const double hx = -(mHorizonB * y + mHorizonC) / mHorizonA;
    if (!std::isfinite(hx))
        return false;
    if (mHorizonSide) {
        // A crossing at 3.2 makes 4 the first pixel. The comparisons are made on doubles, so the
        // conversion sees only values between first and last, however far away the crossing lies.
        const double from = std::ceil(hx);
        if (from > last)
            return false;
        if (from > first)
            first = int32_t(from);
    } else {
        // The mirrored case: a crossing at 8.7 makes 8 the last pixel.
        const double to = std::floor(hx);
        if (to < first)
            return false;
        if (to < last)
            last = int32_t(to);
    }
    return first <= last;
}

namespace {

// MapRowPositions from pixel `from` on, four pixels at a time in AVX lanes, with MapPoint's operations in its order;
// a group with a lane that does not map goes through MapPoint. Returns the first pixel left undone; position is the
// last position that mapped.
__attribute__((target("avx2"))) int32_t MapRowPositionsAvx(const cProjectiveMatrix& m, int32_t x0, int32_t j,
                                                           double* xs, double* ys, int32_t count, cPoint2D& position) {
    const double v = j + 0.5;
    // The terms of the row's v, formed as MapPoint forms them.
    const __m256d vw = _mm256_set1_pd(v * m.m12), vx = _mm256_set1_pd(v * m.m10), vy = _mm256_set1_pd(v * m.m11);
    const __m256d m02 = _mm256_set1_pd(m.m02), m00 = _mm256_set1_pd(m.m00), m01 = _mm256_set1_pd(m.m01);
    const __m256d m22 = _mm256_set1_pd(m.m22), m20 = _mm256_set1_pd(m.m20), m21 = _mm256_set1_pd(m.m21);
    const __m256d low = _mm256_set1_pd(-0.0000001), high = _mm256_set1_pd(0.000001), one = _mm256_set1_pd(1.0);
    const __m256d infinity = _mm256_set1_pd(HUGE_VAL);
    // All bits but the sign: the bitwise and with it gives the absolute value.
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d four = _mm256_set1_pd(4.0);
    // The centres are half-integers far below 2^52: stepping by 4 gives x0 + i + 0.5 exactly.
    __m256d u = _mm256_set_pd(double(x0) + 3.5, double(x0) + 2.5, double(x0) + 1.5, double(x0) + 0.5);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4, u = _mm256_add_pd(u, four)) {
        // W is the perspective divisor, and x and y are the two numerators times 1 / W. Dividing
        // directly, or fusing a multiplication with an addition, could round differently from
        // MapPoint, and pixels would then depend on which path mapped them.
        const __m256d w = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(u, m02), vw), m22);
        const __m256d inverse = _mm256_div_pd(one, w);
        const __m256d x = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(u, m00), vx), m20), inverse);
        const __m256d y = _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(u, m01), vy), m21), inverse);
        // W outside (-1e-7, 1e-6) and every value finite (|value| < infinity fails for not-a-number too).
        const __m256d outside = _mm256_or_pd(_mm256_cmp_pd(w, low, _CMP_LE_OQ), _mm256_cmp_pd(w, high, _CMP_GE_OQ));
        const __m256d finite =
            _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(_mm256_and_pd(w, magnitude), infinity, _CMP_LT_OQ),
                                        _mm256_cmp_pd(_mm256_and_pd(x, magnitude), infinity, _CMP_LT_OQ)),
                          _mm256_cmp_pd(_mm256_and_pd(y, magnitude), infinity, _CMP_LT_OQ));
        // 15 means that all four lanes passed. One bad lane sends the whole group to the scalar
        // loop, because a pixel that fails must repeat the last position that mapped, which may be
        // its neighbour in the same group.
        if (_mm256_movemask_pd(_mm256_and_pd(outside, finite)) == 15) {
            _mm256_storeu_pd(xs + i, x);
            _mm256_storeu_pd(ys + i, y);
            // Keeps the fourth lane's result for a pixel that fails later, here or in the caller's
            // loop.
            position = {xs[i + 3], ys[i + 3]};
            continue;
        }
        for (int32_t k = i; k < i + 4; ++k) {
            // position is not reset between pixels, so a failed mapping stores its predecessor's
            // values again.
            m.MapPoint({x0 + k + 0.5, v}, position);
            xs[k] = position.x;
            ys[k] = position.y;
        }
    }
    // A multiple of four: for a count of 10 this is 8, and the caller maps pixels 8 and 9 itself.
    return i;
}

bool HasMapRowAvx() {
    // Asked once and remembered; C++ makes the first initialisation of a local static thread-safe,
    // which matters because rows are rendered on several threads. Without this test a processor
    // lacking AVX2 would stop at an illegal instruction.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

// With AVX, four pixels at a time in vector lanes (MapRowPositionsAvx); the rest, and every pixel without AVX,
// through MapPoint.
void MapRowPositions(const cProjectiveMatrix& m, int32_t x0, int32_t j, double* xs, double* ys, int32_t count) {
    // Pixels before the first one that maps get (0, 0). The same variable passes from the vector
    // part to the loop below, so the repeat rule also holds across the join.
    cPoint2D position(0, 0);
    int32_t i = HasMapRowAvx() ? MapRowPositionsAvx(m, x0, j, xs, ys, count, position) : 0;
    for (; i < count; ++i) {
        m.MapPoint({x0 + i + 0.5, j + 0.5}, position);
        xs[i] = position.x;
        ys[i] = position.y;
    }
}

// Draws one row after Prepare has succeeded. Without clearing, samples go straight into the
// destination if DirectSpan allows it, or else through a buffer as long as the span. With
// clearing, a full row of empty pixels receives the span and is composed whole, so the pixels
// beside the quadrilateral are composed as well.
template <typename tPixel> void cPerspectiveWrapping<tPixel>::RenderRow(int32_t j) {
    int32_t x0 = 0, x1 = -1;
    const bool hasSpan = RowSpan(j, x0, x1);
    if (!hasSpan && !mClearOutside)
        return;
    if (hasSpan && !mClearOutside) {
        // A plain copy: the samples go straight into the destination.
        if (tPixel* direct = DirectSpan(x0, j, x1 - x0 + 1)) {
            SampleRowSpan(j, x0, x1 - x0 + 1, direct);
            return;
        }
    }
    const int32_t count = hasSpan ? x1 - x0 + 1 : 0;
    if (!mClearOutside) {
        // Only the span is composed: the thread's buffer, kept from row to row, cleared over the span alone.
        thread_local std::vector<tPixel> spanBuffer;
        // The buffer only grows and may be longer than this span, so the filling and composing
        // below go by count and not by its size.
        if (spanBuffer.size() < size_t(count))
            spanBuffer.resize(size_t(count));
        // A sampler may stop before the end of the span, and without this the pixels of an earlier
        // row would show there.
        std::fill(spanBuffer.begin(), spanBuffer.begin() + count, tPixel{});
        SampleRowSpan(j, x0, count, spanBuffer.data());
        ComposeSpan(spanBuffer.data(), x0, j, count);
        return;
    }
    std::vector<tPixel> row(size_t(mWidth), tPixel{});
    // Offset by x0 so that an index in the row buffer is the destination column. A row without a
    // span stays empty and is still composed over the full width.
    if (hasSpan)
        SampleRowSpan(j, x0, count, row.data() + x0);
    ComposeSpan(row.data(), 0, j, mWidth);
}

// Fills count samples for the pixels from x0 on, by the cheapest way the mapping allows: whole
// lines with a constant step when affine, a batch of mapped points for nearest sampling under
// perspective, and a measured area for each pixel when perspective is anti-aliased.
template <typename tPixel>
void cPerspectiveWrapping<tPixel>::SampleRowSpan(int32_t j, int32_t x0, int32_t count, tPixel* span) {
    const cProjectiveMatrix& m = mMatrix;
    if (mAffine) {
        // The centre of the first pixel. The centre of each later one lies (m00, m01) further on,
        // since W is 1 here.
        const cPoint2D start = MapOrZero(m, x0 + 0.5, j + 0.5);
        if (!mAntiAliasing)
            SampleSpanNearest(start.x, start.y, m.m00, m.m01, span, count);
        else
            SampleSpan(start.x, start.y, m.m00, m.m01, mFootprintX, mFootprintY, span, count);
    } else if (!mAntiAliasing) {
        // Positions first, then one batch read; a position that fails to map repeats the last one that mapped. The
        // buffer is the thread's, kept from row to row (every position is written before it is read).
        thread_local std::vector<double> positions;
        if (positions.size() < size_t(count) * 2)
            positions.resize(size_t(count) * 2);
        double* xs = positions.data();
        // One buffer holds both arrays: the first count entries are the x values and the next
        // count the y values, even when the vector is larger.
        double* ys = xs + count;
        MapRowPositions(m, x0, j, xs, ys, count);
        SamplePoints(xs, ys, span, count);
    } else {
        // Maps the corners of each pixel's square and samples the box around them. The right
        // corners become the next pixel's left ones, so a span of 100 pixels maps 202 points
        // instead of 400.
        cPoint2D topLeft = MapOrZero(m, x0, j);
        cPoint2D bottomLeft = MapOrZero(m, x0, j + 1.0);
        for (int32_t i = 0; i < count; ++i) {
            const double x = double(x0) + i + 1;
            const cPoint2D topRight = MapOrZero(m, x, j);
            const cPoint2D bottomRight = MapOrZero(m, x, j + 1.0);
            const double left = std::min({topLeft.x, bottomLeft.x, topRight.x, bottomRight.x});
            const double right = std::max({topLeft.x, bottomLeft.x, topRight.x, bottomRight.x});
            const double upper = std::min({topLeft.y, bottomLeft.y, topRight.y, bottomRight.y});
            const double lower = std::max({topLeft.y, bottomLeft.y, topRight.y, bottomRight.y});
            span[i] = SampleArea((left + right) * 0.5, (upper + lower) * 0.5, SaneFootprint(right - left),
                                 SaneFootprint(lower - upper));
            // Must come after the sample, which still needs this pixel's left corners.
            topLeft = topRight;
            bottomLeft = bottomRight;
        }
    }
}

// The base has no destination, so RenderRow uses its buffer unless a class overrides this. An
// override may return the run only if writing samples there gives the same result as composing
// them, and any pixel a sampler could leave unwritten must be cleared first.
template <typename tPixel> tPixel* cPerspectiveWrapping<tPixel>::DirectSpan(int32_t, int32_t, int32_t) {
    return nullptr;
}

// A footprint of zero stands for a point. Classes with a direct pixel read override this.
template <typename tPixel> tPixel cPerspectiveWrapping<tPixel>::SamplePoint(double x, double y) {
    return SampleArea(x, y, 0, 0);
}

template <typename tPixel>
void cPerspectiveWrapping<tPixel>::SampleSpan(double x, double y, double stepX, double stepY, double footprintWidth,
                                              double footprintHeight, tPixel* out, int32_t count) {
    // The step is added once per sample, so the first sample lies exactly at the given start.
    // Classes with a line reader of their own replace this loop.
    for (int32_t i = 0; i < count; ++i, x += stepX, y += stepY)
        out[i] = SampleArea(x, y, footprintWidth, footprintHeight);
}

template <typename tPixel>
void cPerspectiveWrapping<tPixel>::SampleSpanNearest(double x, double y, double stepX, double stepY, tPixel* out,
                                                     int32_t count) {
    for (int32_t i = 0; i < count; ++i, x += stepX, y += stepY)
        out[i] = SamplePoint(x, y);
}

template <typename tPixel>
void cPerspectiveWrapping<tPixel>::SamplePoints(const double* xs, const double* ys, tPixel* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        out[i] = SamplePoint(xs[i], ys[i]);
}

// Estimates the largest footprint the drawing will need and takes one sample of that size, whose
// value is dropped. Whatever a sampler sets up on demand for that size is then done here on the
// calling thread, before the rows run in parallel. Nearest sampling has no footprint and skips
// this.
template <typename tPixel> void cPerspectiveWrapping<tPixel>::PrepareSampling() {
    if (!mAntiAliasing || mWidth <= 0 || mHeight <= 0)
        return;
    double largestX = 0, largestY = 0;
    auto measure = [&](double x, double y) {
        const cPoint2D a = MapOrZero(mMatrix, x, y);
        // One step along the pixel's diagonal gives the change in x and in y together.
        // SaneFootprint turns a result that is not finite into 0, so it cannot become the largest.
        const cPoint2D b = MapOrZero(mMatrix, x + 1, y + 1);
        largestX = std::max(largestX, SaneFootprint(b.x - a.x));
        largestY = std::max(largestY, SaneFootprint(b.y - a.y));
    };
    if (!mTiled) {
        for (const cPoint2D& p : mDestination)
            measure(p.x, p.y);
    } else {
        // The nearest rows to the horizon carry the largest footprints: the top row's span ends, the bottom row's
        // right end, and the centre.
        int32_t first = 0, last = mWidth - 1;
        for (int32_t j = 0; j < mHeight; ++j) {
            // Reset for each row because ClipRowToHorizon narrows both ends in place.
            first = 0;
            last = mWidth - 1;
            if (ClipRowToHorizon(j + 0.5, first, last)) {
                measure(first, j);
                measure(last, j);
                break;
            }
        }
        first = 0;
        last = mWidth - 1;
        if (ClipRowToHorizon(mHeight - 0.5, first, last))
            measure(last, mHeight - 1);
        measure(mWidth / 2, mHeight / 2);
    }
    (void)SampleArea(mWidth / 2, mHeight / 2, largestX, largestY);
}

// The member bodies stand in a .cpp, so each pixel type used elsewhere has to be instantiated
// here; another type would fail to link.
template class cPerspectiveWrapping<cRGBAPixel>;
template class cPerspectiveWrapping<uint8_t>;

// --- cPerspectiveWrappingPixel ---

cPerspectiveWrappingPixel::cPerspectiveWrappingPixel(const cRGBABlock* source, cRGBABlock* destination,
                                                     const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2,
                                                     const cPoint2D& p3, int32_t antiAliasing, int32_t rowSelection,
                                                     int32_t paintMode, int32_t opacity, bool clearOutside) {
    // A null source gives an empty rectangle only so that it is not read here; Start then returns
    // before drawing.
    const double w = source ? source->Width() : 0, h = source ? source->Height() : 0;
    const cPoint2D s[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cPoint2D p[4] = {p0, p1, p2, p3};
    Start(source, destination, s, p, antiAliasing, rowSelection, paintMode, opacity, clearOutside);
}

cPerspectiveWrappingPixel::cPerspectiveWrappingPixel(const cRGBABlock* source, cRGBABlock* destination,
                                                     const cPoint2D& s0, const cPoint2D& s1, const cPoint2D& s2,
                                                     const cPoint2D& s3, const cPoint2D& p0, const cPoint2D& p1,
                                                     const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing,
                                                     int32_t rowSelection, int32_t paintMode, int32_t opacity,
                                                     bool clearOutside) {
    const cPoint2D s[4] = {s0, s1, s2, s3};
    const cPoint2D p[4] = {p0, p1, p2, p3};
    Start(source, destination, s, p, antiAliasing, rowSelection, paintMode, opacity, clearOutside);
}

void cPerspectiveWrappingPixel::Start(const cRGBABlock* source, cRGBABlock* destination, const cPoint2D (&s)[4],
                                      const cPoint2D (&p)[4], int32_t antiAliasing, int32_t rowSelection,
                                      int32_t paintMode, int32_t opacity, bool clearOutside) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    // All members must be set before Run, which calls back into the sampling and composing
    // methods, possibly from several threads.
    mSourceImage = source;
    mDestinationImage = destination;
    mKernel = GetBlendingModeSpanKernel(paintMode);
    mOpacity = opacity;
    // Levels above 1 make SampleSpan use SampleBoxLine instead of SampleBoxAverageLine. Only
    // affine mappings go through SampleSpan, so under perspective the level makes no further
    // difference.
    mFineLine = antiAliasing > 1 ? 1 : 0;
    Setup(destination->Width(), destination->Height(), s, p, antiAliasing, rowSelection, false, clearOutside);
    Run();
}

cRGBAPixel cPerspectiveWrappingPixel::SampleArea(double x, double y, double footprintWidth, double footprintHeight) {
    return SampleBoxAverage(mSourceImage, x, y, footprintWidth, footprintHeight);
}

void cPerspectiveWrappingPixel::ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) {
    ComposeImageSpan(mDestinationImage, mKernel, mOpacity, span, x, y, count);
}

cRGBAPixel* cPerspectiveWrappingPixel::DirectSpan(int32_t x, int32_t y, int32_t count) {
    cRGBAPixel* direct = DirectImageSpan(mSourceImage, mDestinationImage, mKernel, mOpacity, x, y, count);
    // The nearest line reader may stop before the end of the span: what it leaves is transparent, as in the row
    // buffer.
    if (direct != nullptr)
        std::memset(static_cast<void*>(direct), 0, sizeof(cRGBAPixel) * size_t(count));
    return direct;
}

cRGBAPixel cPerspectiveWrappingPixel::SamplePoint(double x, double y) {
    // The bounds are tested before truncation, because -0.3 would truncate to 0 and read the first
    // column. A coordinate that is not a number fails the comparisons and gives an empty pixel.
    if (x >= 0 && x < mSourceImage->Width() && y >= 0 && y < mSourceImage->Height())
        return mSourceImage->Row(int32_t(y))[int32_t(x)];
    return cRGBAPixel{};
}

// SamplePoint at each position, without a call per point.
void cPerspectiveWrappingPixel::SamplePoints(const double* xs, const double* ys, cRGBAPixel* out, int32_t count) {
    const double width = mSourceImage->Width(), height = mSourceImage->Height();
    for (int32_t i = 0; i < count; ++i) {
        const double x = xs[i], y = ys[i];
        // The bounds must stay the same as in SamplePoint, since nearest rows under perspective
        // arrive here instead.
        out[i] = x >= 0 && x < width && y >= 0 && y < height ? mSourceImage->Row(int32_t(y))[int32_t(x)] : cRGBAPixel{};
    }
}

void cPerspectiveWrappingPixel::SampleSpan(double x, double y, double stepX, double stepY, double footprintWidth,
                                           double footprintHeight, cRGBAPixel* out, int32_t count) {
    if (mFineLine)
        SampleBoxLine(mSourceImage, x, y, footprintWidth, footprintHeight, stepX, stepY, out, count);
    else
        SampleBoxAverageLine(mSourceImage, x, y, footprintWidth, footprintHeight, stepX, stepY, out, count);
}

void cPerspectiveWrappingPixel::SampleSpanNearest(double x, double y, double stepX, double stepY, cRGBAPixel* out,
                                                  int32_t count) {
    SampleNearestLine(mSourceImage, x, y, stepX, stepY, out, count);
}

// --- cPerspectiveWrappingPixelSource ---

cPerspectiveWrappingPixelSource::cPerspectiveWrappingPixelSource(cPixelSource<cRGBAPixel>* source,
                                                                 cRGBABlock* destination, const cPoint2D& p0,
                                                                 const cPoint2D& p1, const cPoint2D& p2,
                                                                 const cPoint2D& p3, int32_t antiAliasing,
                                                                 int32_t rowSelection, int32_t paintMode,
                                                                 int32_t opacity, bool clearOutside, bool tiled) {
    // The whole source is the pixel source's own image.
    const auto* rgba = dynamic_cast<const cPixelSourceRGBA*>(source);
    // Null or another kind of source gives a rectangle of zero size; for such sources the
    // constructor with explicit source corners is the one to use.
    const double w = rgba ? rgba->Width() : 0, h = rgba ? rgba->Height() : 0;
    const cPoint2D s[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cPoint2D p[4] = {p0, p1, p2, p3};
    Start(source, destination, s, p, antiAliasing, rowSelection, paintMode, opacity, clearOutside, tiled);
}

cPerspectiveWrappingPixelSource::cPerspectiveWrappingPixelSource(
    cPixelSource<cRGBAPixel>* source, cRGBABlock* destination, const cPoint2D& s0, const cPoint2D& s1,
    const cPoint2D& s2, const cPoint2D& s3, const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2,
    const cPoint2D& p3, int32_t antiAliasing, int32_t rowSelection, int32_t paintMode, int32_t opacity,
    bool clearOutside, bool tiled) {
    const cPoint2D s[4] = {s0, s1, s2, s3};
    const cPoint2D p[4] = {p0, p1, p2, p3};
    Start(source, destination, s, p, antiAliasing, rowSelection, paintMode, opacity, clearOutside, tiled);
}

void cPerspectiveWrappingPixelSource::Start(cPixelSource<cRGBAPixel>* source, cRGBABlock* destination,
                                            const cPoint2D (&s)[4], const cPoint2D (&p)[4], int32_t antiAliasing,
                                            int32_t rowSelection, int32_t paintMode, int32_t opacity, bool clearOutside,
                                            bool tiled) {
    // Only the destination is checked for pixels, since a pixel source need not hold an image.
    if (source == nullptr || destination == nullptr || !destination->HasPixels())
        return;
    mPixelSource = source;
    mDestinationImage = destination;
    mKernel = GetBlendingModeSpanKernel(paintMode);
    mOpacity = opacity;
    Setup(destination->Width(), destination->Height(), s, p, antiAliasing, rowSelection, tiled, clearOutside);
    Run();
}

cRGBAPixel cPerspectiveWrappingPixelSource::SampleArea(double x, double y, double footprintWidth,
                                                       double footprintHeight) {
    return mPixelSource->SampleFiltered(x, y, footprintWidth, footprintHeight);
}

void cPerspectiveWrappingPixelSource::ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) {
    ComposeImageSpan(mDestinationImage, mKernel, mOpacity, span, x, y, count);
}

cRGBAPixel* cPerspectiveWrappingPixelSource::DirectSpan(int32_t x, int32_t y, int32_t count) {
    // Every read of a pixel source fills all the values it is asked for, so the run needs no clearing. Only sources
    // whose image is known can be told apart from the destination.
    const auto* rgba = dynamic_cast<const cPixelSourceRGBA*>(mPixelSource);
    // A source of unknown kind passes null, which DirectImageSpan refuses, so its samples go
    // through the buffer.
    return DirectImageSpan(rgba != nullptr ? rgba->Image() : nullptr, mDestinationImage, mKernel, mOpacity, x, y,
                           count);
}

cRGBAPixel cPerspectiveWrappingPixelSource::SamplePoint(double x, double y) {
    return mPixelSource->Sample(x, y);
}

void cPerspectiveWrappingPixelSource::SampleSpan(double x, double y, double stepX, double stepY, double footprintWidth,
                                                 double footprintHeight, cRGBAPixel* out, int32_t count) {
    // The line reader takes the first and last positions instead of a step: 5 samples from 10 with
    // step 2 end at 10 + 4 * 2 = 18. With a count of 1 both ends are the same point.
    const double last = count - 1;
    mPixelSource->SampleLineFiltered(out, x, y, x + last * stepX, y + last * stepY, count, footprintWidth,
                                     footprintHeight);
}

void cPerspectiveWrappingPixelSource::SampleSpanNearest(double x, double y, double stepX, double stepY, cRGBAPixel* out,
                                                        int32_t count) {
    const double last = count - 1;
    mPixelSource->SampleLine(out, x, y, x + last * stepX, y + last * stepY, count);
}

void cPerspectiveWrappingPixelSource::SamplePoints(const double* xs, const double* ys, cRGBAPixel* out, int32_t count) {
    mPixelSource->SamplePoints(xs, ys, out, count);
}

// --- cPerspectiveWrappingPixelTile ---

cPerspectiveWrappingPixelTile::cPerspectiveWrappingPixelTile(const cRGBABlock* source, cRGBABlock* destination,
                                                             const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2,
                                                             const cPoint2D& p3, int32_t antiAliasing,
                                                             int32_t rowSelection, int32_t paintMode, int32_t opacity,
                                                             int32_t tileMode) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() <= 0 || source->Height() <= 0)
        return;
    mSourceImage = source;
    mDestinationImage = destination;
    mKernel = GetBlendingModeSpanKernel(paintMode);
    mOpacity = opacity;
    mTileMode = tileMode;
    const double w = source->Width(), h = source->Height();
    const cPoint2D s[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cPoint2D p[4] = {p0, p1, p2, p3};
    // Tiled is set, so rows run up to the horizon instead of stopping at the quadrilateral, which
    // only fixes where one copy of the picture lies.
    Setup(destination->Width(), destination->Height(), s, p, antiAliasing, rowSelection, true, false);
    // The area samples read the shared chain; it lives only for this run. A chain that could not be built whole
    // leaves the run undone rather than half-sampled.
    if (antiAliasing != 0) {
        if (BuildSharedMipChain(source))
            Run();
        // Reached after a failed build as well, so a partly built chain does not remain. It must
        // not move before Run, whose area samples read the chain.
        FreeSharedMipChain();
        return;
    }
    Run();
}

cRGBAPixel cPerspectiveWrappingPixelTile::SampleArea(double x, double y, double footprintWidth,
                                                     double footprintHeight) {
    // The chain samplers are given half sizes: a footprint 6 wide becomes dx = 3.
    const double dx = footprintWidth * 0.5, dy = footprintHeight * 0.5;
    // Mode 1 repeats the picture along x only, mode 2 along y only, and mode 3 both ways.
    switch (mTileMode) {
    case 1:
        return SampleSharedMipTileX(mSourceImage, x, y, dx, dy);
    case 2:
        return SampleSharedMipTileY(mSourceImage, x, y, dx, dy);
    case 3:
        return SampleSharedMipTile(mSourceImage, x, y, dx, dy);
    default:
        return cRGBAPixel{};
    }
}

void cPerspectiveWrappingPixelTile::ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) {
    ComposeImageSpan(mDestinationImage, mKernel, mOpacity, span, x, y, count);
}

cRGBAPixel cPerspectiveWrappingPixelTile::SamplePoint(double x, double y) {
    const int32_t w = mSourceImage->Width(), h = mSourceImage->Height();
    // WrapPixelIndex needs finite input: fmod of an infinity is not a number, and converting that
    // to an integer is undefined.
    if (!std::isfinite(x) || !std::isfinite(y))
        return cRGBAPixel{};
    int32_t column, row;
    if (mTileMode == 1) {
        // In the direction that does not repeat, positions outside the picture are empty.
        // Truncation comes first, so -0.5 becomes -0, passes the test and reads row 0, while -1 is
        // outside.
        const double t = std::trunc(y);
        if (!(t >= 0 && t < h))
            return cRGBAPixel{};
        row = int32_t(t);
        column = WrapPixelIndex(x, w);
    } else if (mTileMode == 2) {
        const double t = std::trunc(x);
        if (!(t >= 0 && t < w))
            return cRGBAPixel{};
        column = int32_t(t);
        row = WrapPixelIndex(y, h);
    } else {
        column = WrapPixelIndex(x, w);
        row = WrapPixelIndex(y, h);
    }
    return mSourceImage->Row(row)[column];
}

// --- cPerspectiveWrappingByte ---

cPerspectiveWrappingByte::cPerspectiveWrappingByte(const cMask8Block* source, cMask8Block* destination,
                                                   const cPoint2D& s0, const cPoint2D& s1, const cPoint2D& s2,
                                                   const cPoint2D& s3, const cPoint2D& p0, const cPoint2D& p1,
                                                   const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing,
                                                   int32_t rowSelection, bool tiled) {
    const cPoint2D s[4] = {s0, s1, s2, s3};
    const cPoint2D p[4] = {p0, p1, p2, p3};
    Start(source, destination, s, p, antiAliasing, rowSelection, tiled);
}

void cPerspectiveWrappingByte::Start(const cMask8Block* source, cMask8Block* destination, const cPoint2D (&s)[4],
                                     const cPoint2D (&p)[4], int32_t antiAliasing, int32_t rowSelection, bool tiled) {
    // Sides of 0 are refused because WrapPixelIndex needs a size of at least 1.
    if (source == nullptr || destination == nullptr || !source->HasSamples() || !destination->HasSamples() ||
        source->mWidth <= 0 || source->mHeight <= 0)
        return;
    mSourceMask = source;
    mDestinationMask = destination;
    // Clearing is off, so mask samples outside the drawn spans keep their values.
    Setup(destination->mWidth, destination->mHeight, s, p, antiAliasing, rowSelection, tiled, false);
    Run();
}

uint8_t cPerspectiveWrappingByte::SampleArea(double x, double y, double footprintWidth, double footprintHeight) {
    // An enlarged mask has footprints below 1, such as 0.25 at four times the size. They are
    // raised to 1 so that the average covers at least the area of one sample.
    return uint8_t(
        SampleMaskBoxAverage(mSourceMask, x, y, std::max(footprintWidth, 1.0), std::max(footprintHeight, 1.0)));
}

void cPerspectiveWrappingByte::ComposeSpan(const uint8_t* span, int32_t x, int32_t y, int32_t count) {
    if (mDestinationMask == nullptr)
        return;
    assert(y >= 0 && y < mDestinationMask->mHeight && x >= 0 && x + count <= mDestinationMask->mWidth);
    // Mask samples replace the old ones; masks have neither a blending kernel nor an opacity.
    std::copy(span, span + count, mDestinationMask->Row(y) + x);
}

uint8_t cPerspectiveWrappingByte::SamplePoint(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    // Positions outside the mask wrap round whether or not tiling is on: with a width of 10, x =
    // 10.2 reads column 0.
    return mSourceMask->Row(WrapPixelIndex(y, mSourceMask->mHeight))[WrapPixelIndex(x, mSourceMask->mWidth)];
}

// --- cPerspectiveWrappingByteTile ---

cPerspectiveWrappingByteTile::cPerspectiveWrappingByteTile(const cMask8Block* source, cMask8Block* destination,
                                                           const cPoint2D& s0, const cPoint2D& s1, const cPoint2D& s2,
                                                           const cPoint2D& s3, const cPoint2D& p0, const cPoint2D& p1,
                                                           const cPoint2D& p2, const cPoint2D& p3, int32_t antiAliasing,
                                                           int32_t rowSelection) {
    const cPoint2D s[4] = {s0, s1, s2, s3};
    const cPoint2D p[4] = {p0, p1, p2, p3};
    Start(source, destination, s, p, antiAliasing, rowSelection, true);
}

cPerspectiveWrappingByteTile::cPerspectiveWrappingByteTile(const cMask8Block* source, cMask8Block* destination,
                                                           const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2,
                                                           const cPoint2D& p3, int32_t antiAliasing,
                                                           int32_t rowSelection) {
    // As with the images, a null source gets an empty rectangle and is turned away in Start.
    const double w = source ? source->mWidth : 0, h = source ? source->mHeight : 0;
    const cPoint2D s[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const cPoint2D p[4] = {p0, p1, p2, p3};
    Start(source, destination, s, p, antiAliasing, rowSelection, true);
}

uint8_t cPerspectiveWrappingByteTile::SampleArea(double x, double y, double, double) {
    // The footprint is ignored, so each area sample is a single SampleMaskBilinearTile read
    // however much the mask is reduced. Positions that are not finite give 0 before that read.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    return uint8_t(SampleMaskBilinearTile(mSourceMask, x, y));
}

// --- cPerspectiveWrappingMotionBlur ---

cPerspectiveWrappingMotionBlur::cPerspectiveWrappingMotionBlur(
    const cRGBABlock* source, cRGBABlock* destination, const cPoint2D& a0, const cPoint2D& a1, const cPoint2D& a2,
    const cPoint2D& a3, const cPoint2D& b0, const cPoint2D& b1, const cPoint2D& b2, const cPoint2D& b3,
    const cPoint2D& p0, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3, int32_t rowSelection) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        destination->Width() <= 0 || destination->Height() <= 0)
        return;
    const cPoint2D a[4] = {a0, a1, a2, a3};
    const cPoint2D b[4] = {b0, b1, b2, b3};
    const cPoint2D p[4] = {p0, p1, p2, p3};
    // The scales below divide by the destination's edge lengths: a degenerate or crossed destination, or corners
    // that are not numbers, draw nothing.
    if (!CornersPass(p) || !AllFinite(a) || !AllFinite(b))
        return;
    for (const cPoint2D& corner : p)
        if (std::fabs(corner.x) > kFar || std::fabs(corner.y) > kFar)
            return;
    mSourceImage = source;
    mDestinationImage = destination;
    mRowSelection = rowSelection;
    // Both matrices lead from the destination to the source, one into quadrilateral a and the
    // other into b. Each destination pixel therefore has two source positions, and ProcessItem
    // averages the source between them.
    QuadToQuadFromPoints(mToStart, a0, a1, a2, a3, p0, p1, p2, p3);
    QuadToQuadFromPoints(mToEnd, b0, b1, b2, b3, p0, p1, p2, p3);
    double minX = p0.x, maxX = p0.x, minY = p0.y, maxY = p0.y;
    for (const cPoint2D& corner : p) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    const int32_t w = destination->Width(), h = destination->Height();
    // The box is the bounding rectangle of the corners, cut to the destination, and ProcessItem
    // writes each of its pixels, not only those inside the quadrilateral.
    const double left = std::max(0.0, std::floor(minX)), top = std::max(0.0, std::floor(minY));
    const double right = std::min(double(w - 1), std::floor(maxX)), bottom = std::min(double(h - 1), std::floor(maxY));
    // The box lies wholly outside the destination.
    if (right < left || bottom < top)
        return;
    mBoxX = int32_t(left);
    mBoxY = int32_t(top);
    // Both ends are inclusive, hence the + 1: corners from 2.3 to 7.8 give columns 2..7 and a
    // width of 6.
    mBoxWidth = int32_t(right) - mBoxX + 1;
    mBoxHeight = int32_t(bottom) - mBoxY + 1;

    bool still = true;
    for (int32_t i = 0; i < 4; ++i)
        still = still && a[i].Distance(b[i]) < 1;
    if (still) {
        // The selected rows are emptied over their full width, not just within the box, so the
        // mapping below composes onto empty pixels.
        for (int32_t y = 0; y < h; ++y)
            if (RowInSelection(rowSelection, y))
                std::fill(destination->Row(y), destination->Row(y) + w, cRGBAPixel{});
        // The plain mapping reads from halfway between the two positions: a corner at 10 in a and
        // 10.6 in b is taken at 10.3.
        const cPoint2D m[4] = {(a0 + b0) * 0.5, (a1 + b1) * 0.5, (a2 + b2) * 0.5, (a3 + b3) * 0.5};
        // The temporary object does all its drawing in its constructor.
        cPerspectiveWrappingPixel(source, destination, m[0], m[1], m[2], m[3], p0, p1, p2, p3, 1, rowSelection,
                                  kBlendColor, 256, false);
        return;
    }
    // The product of two adjoining edges serves as the area, which is exact for a rectangle. A
    // source of 200 x 100 on a destination of 50 x 25 gives sqrt(20000 / 1250) = 4 source pixels
    // per destination pixel. CornersPass has already ruled out edges of length 0.
    const double destinationArea = p0.Distance(p1) * p1.Distance(p2);
    mStartScale = std::sqrt(a0.Distance(a1) * a1.Distance(a2) / destinationArea);
    mEndScale = std::sqrt(b0.Distance(b1) * b1.Distance(b2) / destinationArea);
    if (!std::isfinite(mStartScale) || !std::isfinite(mEndScale))
        return;
    Run();
}

void cPerspectiveWrappingMotionBlur::Run() {
    if (mDestinationImage == nullptr || mBoxWidth <= 0 || mBoxHeight <= 0)
        return;
    RunParallel(0, mBoxHeight - 1);
}

void cPerspectiveWrappingMotionBlur::ProcessItem(int32_t index) {
    // Items count from the top of the box, while the row selection goes by the parity of the
    // destination row.
    const int32_t y = mBoxY + index;
    if (!RowInSelection(mRowSelection, y))
        return;
    cRGBAPixel* row = mDestinationImage->Row(y);
    // Halved here and doubled again in the call, so the size passed on is the scale but at least
    // 2: a scale of 4 gives 4, and a scale of 1 gives 2.
    const double startSize = std::max(1.0, std::fabs(mStartScale) / 2);
    const double endSize = std::max(1.0, std::fabs(mEndScale) / 2);
    for (int32_t i = 0; i < mBoxWidth; ++i) {
        const double cx = mBoxX + i + 0.5, cy = y + 0.5;
        const cPoint2D a = MapOrZero(mToStart, cx, cy);
        const cPoint2D b = MapOrZero(mToEnd, cx, cy);
        // The average replaces the old pixel without blending. Each item writes only its own row,
        // so items can run at the same time.
        row[mBoxX + i] = SampleCapsuleAverage(mSourceImage, b.x, b.y, a.x, a.y, startSize * 2, endSize * 2);
    }
}

} // namespace nImage8

namespace nImage8OBSOLETE {

namespace {

// The row-range mapper: nearest point sampling (transparent outside) and a clipped plain copy of each row.
class PerspWrap : public nImage8::cPerspectiveWrapping<cRGBAPixel> {
public:
    PerspWrap(const cRGBABlock* source, cRGBABlock* destination)
        : mSourceImage(source), mDestinationImage(destination) {}

    // Anti-aliasing changes which pixels RowSpan takes and where they are sampled, but each sample
    // remains a single point read.
    cRGBAPixel SampleArea(double x, double y, double, double) override { return SamplePoint(x, y); }
    cRGBAPixel SamplePoint(double x, double y) override { return SampleNearest(mSourceImage, x, y); }
    void ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) override {
        // Computed in 64 bits so that x + count cannot overflow. The read position moves along
        // with the clipping: x = -3 with a count of 10 copies entries 3..9 to columns 0..6.
        const int64_t first = std::max<int64_t>(x, 0);
        const int64_t last = std::min<int64_t>(int64_t(x) + count, mDestinationImage->Width());
        if (y < 0 || y >= mDestinationImage->Height() || first >= last)
            return;
        std::copy(span + (first - x), span + (last - x), mDestinationImage->Row(y) + first);
    }

    // Prepares and renders the rows first .. last (limited to the destination) on the calling thread.
    void DrawRows(int32_t first, int32_t last) {
        // Setup must have been called. Going to RenderRow directly leaves out Run, so there is no
        // row selection, no sharing between threads and no preparatory sample.
        if (!Prepare())
            return;
        first = std::max(first, 0);
        last = std::min(last, mHeight - 1);
        for (int32_t j = first; j <= last; ++j)
            RenderRow(j);
    }

protected:
    const cRGBABlock* mSourceImage;
    cRGBABlock* mDestinationImage;
};

// The same with the caller's sampler and row writer.
class CPers : public PerspWrap {
public:
    CPers(const cRGBABlock* source, cRGBABlock* destination, tPerspectivePointSampler sampler,
          tPerspectiveRowWriter writer)
        : PerspWrap(source, destination), mSampler(sampler), mWriter(writer) {}

    cRGBAPixel SamplePoint(double x, double y) override {
        // Without a sampler the base class reads the nearest pixel.
        return mSampler ? mSampler(mSourceImage, x, y) : PerspWrap::SamplePoint(x, y);
    }
    cRGBAPixel SampleArea(double x, double y, double, double) override { return SamplePoint(x, y); }
    void ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) override {
        // A caller's writer receives the span as it is and takes over the whole write, including
        // the clipping that the base method does.
        if (mWriter)
            mWriter(span, mDestinationImage, x, y, count);
        else
            PerspWrap::ComposeSpan(span, x, y, count);
    }

private:
    tPerspectivePointSampler mSampler;
    tPerspectiveRowWriter mWriter;
};

} // namespace

void DrawPerspectiveRows(cRGBABlock* destination, const cRGBABlock* source, const double (&corners)[8],
                         tPerspectivePointSampler sampler, tPerspectiveRowWriter writer, bool tiled, int32_t firstRow,
                         int32_t lastRow, int32_t antiAliased) {
    if (destination == nullptr || source == nullptr || !destination->HasPixels() || !source->HasPixels() ||
        source->Width() <= 0 || source->Height() <= 0)
        return;
    // The source rectangle is shrunk a little so that its far edges map inside the last column and row.
    const double w = source->Width() - 0.00001, h = source->Height() - 0.00001;
    // With a width of 10 the right edge maps to 9.99999, which still truncates to column 9.
    const cPoint2D s[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // The eight numbers are x, y pairs in order around the quadrilateral, matched one by one with
    // the source corners above.
    const cPoint2D p[4] = {
        {corners[0], corners[1]}, {corners[2], corners[3]}, {corners[4], corners[5]}, {corners[6], corners[7]}};
    CPers mapper(source, destination, sampler, writer);
    // No row selection and no clearing: pixels outside the spans, and rows outside
    // firstRow..lastRow, are left as they are.
    mapper.Setup(destination->Width(), destination->Height(), s, p, antiAliased, 0, tiled, false);
    mapper.DrawRows(firstRow, lastRow);
}

} // namespace nImage8OBSOLETE
