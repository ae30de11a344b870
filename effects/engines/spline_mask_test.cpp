// The feathered spline mask engine. Shapes with sharp corners are polygons, so a rectangle and its feathered copies
// are rectangles: the reference sums, per pixel and in double precision, the covered fraction of each of the N nested
// rectangles (horizontal overlap times the share of sub-rows the rectangle's edges span, end sub-rows included as the
// coverage builder records them).
#include "effects/engines/spline_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effects/engines/engine.h"
#include "foundation/bspline.h"
#include "foundation/system_info.h"
#include "image/mask_block.h"

namespace {

// A spline whose points, sharpness and feather offsets are plain vectors, so a test can set each
// point's values directly. The accessors index these vectors without a range check, so an index
// must lie in 0 .. PointCount() - 1.
class cSplinePointList : public cBSpline {
public:
    // Gives every point the same sharpness and offset; a test that needs a mixed list overwrites
    // single entries afterwards. The sizes come from mPoints because `points` has already been
    // moved from.
    cSplinePointList(std::vector<cPoint2D> points, double sharpness, double offset)
        : mPoints(std::move(points)), mSharpness(mPoints.size(), sharpness), mOffsets(mPoints.size(), offset) {}

    int32_t PointCount() const override { return int32_t(mPoints.size()); }
    cPoint2D GetPoint(int32_t i) const override { return mPoints[size_t(i)]; }
    double PointSharpness(int32_t i) const override { return mSharpness[size_t(i)]; }
    double PointOffset(int32_t i) const override { return mOffsets[size_t(i)]; }
    // Degenerate by size or by request: fewer than 3 points is enough, and the flag lets four good
    // corners be reported as degenerate too.
    bool IsDegenerate() const override { return mDegenerate || mPoints.size() < 3; }

    // Must stay declared before mSharpness and mOffsets: members are initialised in declaration
    // order, and both take their length from this vector.
    std::vector<cPoint2D> mPoints;
    std::vector<double> mSharpness;
    std::vector<double> mOffsets;
    bool mDegenerate = false;
};

// Corners top-left, top-right, bottom-right, bottom-left (clockwise on screen): positive offsets grow it.
std::vector<cPoint2D> SplineCorners(double x0, double y0, double x1, double y1) {
    // Corners 0 and 2 have to stay diagonally opposite, since ReferenceRectangle reads the whole
    // rectangle from those two.
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Sharpness 100 keeps the corners square, which ReferenceRectangle needs: its overlap formula
// holds only for axis-aligned rectangles.
cSplinePointList SplineRectangle(double x0, double y0, double x1, double y1, double offset) {
    return cSplinePointList(SplineCorners(x0, y0, x1, y1), 100, offset);
}

// The share of a pixel row, in 32nds, that lies between two edges. Top 3.6 and bottom 20.2 become
// sub-rows 115 and 646; row 3 owns sub-rows 96 to 127, so it gets 115 to 127, or 13/32.
double SplineSubRowShare(double top, double bottom, int32_t row) {
    // The small addend keeps a product that lands a hair below a whole number from being cut down
    // to the sub-row before it.
    const int64_t first = int64_t(32 * top + 1e-10);
    const int64_t last = int64_t(32 * bottom + 1e-10);
    const int64_t lo = std::max<int64_t>(first, int64_t(row) * 32);
    // Both ends are inclusive. A bottom of exactly 20 gives sub-row 640, so row 20 still receives
    // 1/32.
    const int64_t hi = std::min<int64_t>(last, int64_t(row) * 32 + 31);
    return hi < lo ? 0.0 : double(hi - lo + 1) / 32.0;
}

// The matte after adding (subtracting) the feathered rectangle of a sharp-cornered list.
void ReferenceRectangle(cMask16Block& matte, const cSplinePointList& list, double amount, bool subtract, int32_t field,
                        bool fast) {
    // Must equal the engine's contour count for the same `fast`, because both the ramp's steps and
    // the final division depend on it.
    const int32_t n = fast ? 32 : 96;
    const cPoint2D p0 = list.GetPoint(0), p2 = list.GetPoint(2);
    const cPoint2D o0 = list.OffsetPoint(0), o2 = list.OffsetPoint(2);
    const size_t count = static_cast<size_t>(n);
    std::vector<double> x0(count), y0(count), x1(count), y1(count);
    for (int32_t i = 0; i < n; ++i) {
        // Runs from 0 to 1 with both ends included: contour 0 is the plain rectangle and contour n
        // - 1 the fully offset one.
        const double t = double(i) / double(n - 1);
        x0[size_t(i)] = double(float(p0.x + (o0.x - p0.x) * t));
        y0[size_t(i)] = double(float(p0.y + (o0.y - p0.y) * t));
        x1[size_t(i)] = double(float(p2.x + (o2.x - p2.x) * t));
        y1[size_t(i)] = double(float(p2.y + (o2.y - p2.y) * t));
    }
    for (int32_t y = 0; y < matte.mHeight; ++y) {
        if (!nRender8::RowInField(y, field))
            continue;
        for (int32_t x = 0; x < matte.mWidth; ++x) {
            double sum = 0;
            for (size_t i = 0; i < size_t(n); ++i) {
                // Width of the pixel's span x .. x + 1 that lies inside the contour, 0 when they
                // don't meet. A left edge at 4.3 leaves 0.7 of pixel 4.
                const double across = std::max(0.0, std::min(x1[i], x + 1.0) - std::max(x0[i], double(x)));
                sum += across * SplineSubRowShare(y0[i], y1[i], y);
            }
            // The sum lies between 0 and n, so a pixel inside all contours gives 65535 times the
            // amount; the fraction is cut off, not rounded.
            const int32_t v = int32_t(sum * 65535.0 / n * amount);
            uint16_t& s = matte.Row(y)[x];
            // The arithmetic is done in 32 bits and limited before it is narrowed: 40000 + 65535
            // is stored as 65535, and 40000 - 65535 as 0.
            s = uint16_t(subtract ? std::max(s - v, 0) : std::min(s + v, 65535));
        }
    }
}

// Accepts a difference of up to 2 units of 65535 per sample, and stops after five failures so that
// a wrong shape doesn't flood the log.
void ExpectMatteClose(const cMask16Block& got, const cMask16Block& want, const std::string& name) {
    int32_t reported = 0;
    for (int32_t y = 0; y < got.mHeight && reported < 5; ++y)
        for (int32_t x = 0; x < got.mWidth && reported < 5; ++x)
            if (std::abs(int32_t(got.Row(y)[x]) - int32_t(want.Row(y)[x])) > 2) {
                ADD_FAILURE() << name << ": sample " << x << "," << y << " is " << got.Row(y)[x] << ", expected "
                              << want.Row(y)[x];
                ++reported;
            }
}

// Exact comparison, row by row over the samples alone, two bytes each. Both mattes must have the
// same size.
bool SameSplineMatte(const cMask16Block& a, const cMask16Block& b) {
    for (int32_t y = 0; y < a.mHeight; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.mWidth) * 2) != 0)
            return false;
    return true;
}

class SplineMaskEngine : public testing::Test {
protected:
    // Runs even when a fatal assertion ends a test early, so a worker count set by one test isn't
    // carried into the next.
    void TearDown() override { nOS::SetProcessorOverride(0); }
};

TEST_F(SplineMaskEngine, EdgeCases) {
    struct {
        const char* name;
        std::vector<cPoint2D> points;
        double offset;
        bool degenerate;
        double amount;
        bool subtract;
        int32_t field;
        uint16_t base;
        // Expected: the reference (true) or an unchanged matte (false).
        bool changes;
    } cases[] = {
        {"two points", {{5, 5}, {30, 20}}, 0, false, 1, false, 0, 1000, false},
        {"a list that calls itself degenerate", SplineCorners(5, 5, 30, 20), 2, true, 1, false, 0, 1000, false},
        {"no feather: plain edges at full amount", SplineCorners(4.3, 3.6, 30.7, 20.2), 0, false, 1, false, 0, 0, true},
        {"adding saturates", SplineCorners(4, 4, 30, 20), 0, false, 1, false, 0, 40000, true},
        {"subtracting stops at 0", SplineCorners(4, 4, 30, 20), 0, false, 1, true, 0, 40000, true},
        {"odd rows only", SplineCorners(4.5, 4.5, 30, 20), 3, false, 0.8, false, 1, 200, true},
        {"even rows only", SplineCorners(4.5, 4.5, 30, 20), 3, false, 0.8, false, 2, 200, true},
        {"wholly outside", SplineCorners(50, 5, 70, 20), 2, false, 1, false, 0, 1000, false},
        {"wholly above", SplineCorners(5, -30, 20, -8), 3, false, 1, false, 0, 1000, false},
        {"partly outside is clipped", SplineCorners(-12.5, -9, 20.25, 15.5), 4, false, 0.7, false, 0, 500, true},
        {"partly outside on the far side", SplineCorners(20.1, 10.9, 55, 40), 2.5, false, 1, false, 0, 0, true},
    };
    // The matte is 40 x 30. The case to the right starts at 50 and grows by 2 to 48, and the one
    // above ends at -8 and grows by 3 to -5, so neither reaches a sample even with its feather.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cSplinePointList list(c.points, 100, c.offset);
        list.mDegenerate = c.degenerate;
        cMask16Block matte(40, 30, 1);
        matte.Fill(c.base);
        cMask16Block want(40, 30, 1);
        want.Fill(c.base);
        // Without this call `want` keeps the base value, which turns the comparison below into a
        // check that nothing was drawn.
        if (c.changes)
            ReferenceRectangle(want, list, c.amount, c.subtract, c.field, false);
        nRender8::RenderBSplineMask(&list, &matte, c.amount, c.subtract, c.field, false);
        ExpectMatteClose(matte, want, c.name);
        // Runs only for the cases with a field. Column 10 lies inside their shape, so a skipped
        // row that was drawn by mistake would show here, and the comparison has no tolerance.
        for (int32_t y = 0; y < 30 && c.field != 0; ++y) {
            if (!nRender8::RowInField(y, c.field)) {
                ASSERT_EQ(matte.Row(y)[10], c.base) << "row " << y;
            }
        }
    }
    // The same shape subtracted twice at full amount leaves 0 inside, not a wrapped value.
    cMask16Block matte(40, 30, 1);
    matte.Fill(65535);
    const cSplinePointList square = SplineRectangle(4, 4, 30, 20, 0);
    nRender8::RenderBSplineMask(&square, &matte, 1, true, 0, false);
    nRender8::RenderBSplineMask(&square, &matte, 1, true, 0, false);
    // Inside the square both passes remove 65535. Without a lower limit the second would store 0 -
    // 65535, which is 1 in 16 bits.
    EXPECT_EQ(matte.Row(10)[10], 0);
    // Outside the square, so it must keep its full value through both passes.
    EXPECT_EQ(matte.Row(25)[35], 65535);
}

// Covers growing and shrinking feathers, partial amounts and both contour counts. The last
// rectangle, grown by 9.5, passes all four sides of the 50 x 40 matte and so tests clipping as
// well.
TEST_F(SplineMaskEngine, FeatheredRectanglesMatchTheReference) {
    struct {
        double x0, y0, x1, y1, offset, amount;
        bool subtract, fast;
        uint16_t base;
    } cases[] = {
        {8.25, 6.5, 40.75, 30.1, 4, 1, false, false, 0},   {8.25, 6.5, 40.75, 30.1, -3.5, 1, false, false, 0},
        {8.25, 6.5, 40.75, 30.1, 6, 0.35, false, true, 9000}, {10, 9, 30, 28, 2.2, 0.6, true, false, 60000},
        {10, 9, 30, 28, -5, 1, true, true, 65535},          {3.9, 2.1, 47.3, 36.6, 9.5, 0.9, false, false, 100},
    };
    // The cases have no names, so failures are labelled by position, counted from 1.
    int32_t index = 0;
    for (const auto& c : cases) {
        ++index;
        const cSplinePointList list = SplineRectangle(c.x0, c.y0, c.x1, c.y1, c.offset);
        cMask16Block matte(50, 40, 1);
        matte.Fill(c.base);
        cMask16Block want(50, 40, 1);
        want.Fill(c.base);
        ReferenceRectangle(want, list, c.amount, c.subtract, 0, c.fast);
        nRender8::RenderBSplineMask(&list, &matte, c.amount, c.subtract, 0, c.fast);
        ExpectMatteClose(matte, want, "case " + std::to_string(index));
    }
}

TEST_F(SplineMaskEngine, SharpnessRoundsTheCorners) {
    // A square of sharpness 0 turns into a rounded shape that touches its edges only at their middles: its corner
    // pixel stays empty; sharpness 100 keeps the square.
    for (double sharpness : {0.0, 100.0}) {
        // With offset 0 all contours coincide, so only the sharpness decides what the corner and
        // edge samples hold.
        cSplinePointList list({{10, 10}, {40, 10}, {40, 40}, {10, 40}}, sharpness, 0);
        cMask16Block matte(50, 50, 1);
        matte.Fill(0);
        nRender8::RenderBSplineMask(&list, &matte, 1, false, 0, true);
        EXPECT_EQ(matte.Row(25)[25], 65535) << sharpness;
        if (sharpness == 0) {
            EXPECT_EQ(matte.Row(10)[10], 0);
            // The rounded curve meets x = 10 only at y = 25 and bends away within this row, so the
            // pixel is covered in part.
            EXPECT_LT(matte.Row(25)[10], 65535);
        } else {
            EXPECT_EQ(matte.Row(10)[10], 65535);
            EXPECT_EQ(matte.Row(25)[10], 65535);
        }
        // Either way the shape is symmetric about the middle of the edge.
        EXPECT_EQ(matte.Row(10)[22], matte.Row(10)[27]) << sharpness;
    }
}

TEST_F(SplineMaskEngine, OneWorkerAndAllGiveTheSameBytes) {
    // Five points with a notch at (130, 90) and a middling sharpness give curved, concave
    // contours, which the rectangle tests don't reach.
    cSplinePointList list({{20.3, 15}, {280, 30.5}, {250, 190}, {130, 90}, {30, 170.2}}, 30, 12);
    list.mSharpness[3] = 90;
    // Point 1 moves the opposite way from the others, so the feather band changes sides along the
    // outline.
    list.mOffsets[1] = -6;
    cMask16Block mattes[2] = {cMask16Block(300, 200, 1), cMask16Block(300, 200, 1)};
    for (int32_t run = 0; run < 2; ++run) {
        // The first run uses one worker and the second eight; everything else is equal, so any
        // difference comes from how the rows are split.
        nOS::SetProcessorOverride(run == 0 ? 1 : 8);
        mattes[run].Fill(7000);
        nRender8::RenderBSplineMask(&list, &mattes[run], 0.85, false, 0, false);
    }
    EXPECT_TRUE(SameSplineMatte(mattes[0], mattes[1]));
    // Equal mattes would also result if neither run drew anything; this sample lies inside the
    // shape and rules that out.
    EXPECT_NE(mattes[1].Row(100)[150], 7000);
}

} // namespace
