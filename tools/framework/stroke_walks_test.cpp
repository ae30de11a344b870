/*
 * Runs the default stroke walks on a tool that writes down its calls, and compares the record with
 * positions, flags and pen channels worked out by hand or from the curve's formula. The fixture
 * lets InitToolBase fill the tool's slots and then swaps in recorders: with only the dab slots
 * swapped, a test sees the dabs that come out of a whole walk; with the segment slot swapped too,
 * it sees the pieces a curve, rectangle or ellipse is cut into. The walks carry their leftover
 * distance in process-wide variables, so a sequence has to open with a first segment before its
 * dab positions can be foretold. The point list test needs no tool and stands outside the fixture.
 */
#include "tools/framework/stroke_walks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/shapes/shape_point_list.h"

namespace {

constexpr double kWalkPi = 3.14159265358979323846;
// Dab positions come out of a division and an interpolation, so they are compared within this
// margin. Values that the walks merely copy are compared exactly instead.
constexpr double kTolerance = 1e-9;

// One call of a recorded slot: a dab (one sample) or a segment (two samples).
struct cWalkCall {
    cPenEvent start;
    cPenEvent end;
    // Holds the first flag (1 or 0) for a main dab or segment. For the preview slots it holds a
    // bit set: 1 marks the start, 2 the last piece or dab, and 3 both at once.
    int32_t flags;
};

// A tool that records what the walks hand it. Its Dab and PreviewDab always record; its Segment and PreviewSegment
// record only when a test puts the recorders into the slots (otherwise they are the default walks).
struct cWalkRecordingTool : cTool {
    std::vector<cWalkCall> dabs;
    std::vector<cWalkCall> previewDabs;
    std::vector<cWalkCall> segments;
    std::vector<cWalkCall> previewSegments;
};

cWalkRecordingTool& Recorder(cPaintContext* ctx) {
    // The cast holds only while the context's tool is a cWalkRecordingTool, which SetUp sees to; a
    // context with another tool must not be used with these recorders.
    return *static_cast<cWalkRecordingTool*>(ctx->tool);
}

void RecordWalkDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    // The record keeps copies, because the walks hand over local events that are gone once the
    // slot returns. The sample fills both ends, so ExpectDabs can read the start of a record
    // whichever recorder made it.
    Recorder(ctx).dabs.push_back({sample, sample, flags});
}

void RecordPreviewDab(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    Recorder(ctx).previewDabs.push_back({sample, sample, flags});
}

void RecordWalkSegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t first) {
    // Nothing is passed on to the default walk, so while this recorder sits in the Segment slot no
    // dabs are recorded and the main carry stays as it was.
    Recorder(ctx).segments.push_back({start, end, first});
}

void RecordWalkPreviewSegment(cPaintContext* ctx, const cPenEvent& start, const cPenEvent& end, int32_t flags) {
    Recorder(ctx).previewSegments.push_back({start, end, flags});
}

cPenEvent Pen(double x, double y) {
    return cPenEvent(x, y);
}

cPenEvent Pen(double x, double y, double pressure) {
    cPenEvent sample(x, y);
    // The pressure counts only together with its valid mark, so both are set here.
    sample.pressureValid = 1;
    sample.pressure = pressure;
    return sample;
}

// Neighbours with the main setting "DisplayBrushDraw" on.
class cBrushDrawShown : public nToolNeighbours::cNeighbourHooks {
public:
    bool IsBrushDrawDisplayed() override { return true; }
};

class StrokeWalksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The walk slots are filled first and the recorders put in afterwards, so that Segment,
        // Curve and the outlines stay the real walks while the dabs end up in the lists.
        InitToolBase(&mTool);
        mTool.Dab = RecordWalkDab;
        mTool.PreviewDab = RecordPreviewDab;
        mContext = cPaintContext{};
        // Square pixels, so that a direction is the plain angle of the movement; the direction
        // test sets its own value.
        mContext.pixelAspect = 1.0;
        mContext.tool = &mTool;
        // The 45 is the angle in degrees against which the direction test measures the direction
        // strength, there written as kWalkPi / 4.
        SetPenDirectionSettings(45, 0.0);
    }

    // Runs after a failed assertion too, so hooks installed by one test do not reach the next.
    void TearDown() override { nToolNeighbours::InstallHooks(nullptr); }

    cPaintContext* Ctx() { return &mContext; }

    cWalkRecordingTool mTool;
    cPaintContext mContext;
};

// A step of a walk: from (ax, ay) to (bx, by) with the first flag (Segment) or the preview flags (PreviewSegment).
struct cWalkStep {
    double ax, ay, bx, by;
    // Passed on unchanged to the slot. A case's opening step has bit 1 set, which resets the carry
    // left by the case before.
    int32_t flags;
};

struct cExpectedDab {
    double x, y;
    int32_t flags;
};

struct cWalkCase {
    const char* name;
    std::vector<cWalkStep> steps;
    std::vector<cExpectedDab> dabs;
};

void ExpectDabs(const std::vector<cWalkCall>& calls, const std::vector<cExpectedDab>& expected) {
    // The assertion leaves only this helper, not the test that called it. A test that goes on to
    // index the dabs has to check their number itself.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("dab " + std::to_string(i));
        EXPECT_NEAR(calls[i].start.x, expected[i].x, kTolerance);
        EXPECT_NEAR(calls[i].start.y, expected[i].y, kTolerance);
        EXPECT_EQ(calls[i].flags, expected[i].flags);
    }
}

// The point of the ellipse outline at parameter t.
void OutlinePoint(double cx, double cy, double rx, double ry, double angle, double t, double& x, double& y) {
    // The same turn as in the walks: a positive angle swings the x axis towards smaller y. With rx
    // = 30, a quarter turn and t = 0, u is 30 and w is 0, which gives the point (0, -30) about the
    // centre.
    const double u = std::cos(t) * rx;
    const double w = std::sin(t) * ry;
    x = u * std::cos(angle) + w * std::sin(angle) + cx;
    y = w * std::cos(angle) - u * std::sin(angle) + cy;
}

// Where (x, y) lies against the ellipse: 1 on the outline.
double EllipseLevel(double cx, double cy, double rx, double ry, double angle, double x, double y) {
    const double dx = x - cx;
    const double dy = y - cy;
    // Turns the point back into the ellipse's own axes, undoing OutlinePoint, and then puts it
    // into the ellipse equation. Both radii must be non-zero. On a circle of radius 10 about (50,
    // 50), the point (60, 50) gives u = 10, w = 0 and level 1.
    const double u = dx * std::cos(angle) - dy * std::sin(angle);
    const double w = dx * std::sin(angle) + dy * std::cos(angle);
    return (u / rx) * (u / rx) + (w / ry) * (w / ry);
}

// Segments handed on one after another: each starts where the one before ended; only the first starts the stroke.
void ExpectChain(const std::vector<cWalkCall>& segments) {
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        EXPECT_EQ(segments[i].flags, i == 0 ? 1 : 0);
        if (i > 0) {
            // Exact equality is right here: the walks hand the very same event over as the end of
            // one piece and the start of the next, so no rounding comes between them.
            EXPECT_EQ(segments[i].start.x, segments[i - 1].end.x);
            EXPECT_EQ(segments[i].start.y, segments[i - 1].end.y);
        }
    }
}

TEST_F(StrokeWalksTest, SegmentsPlaceDabsOneUnitApartAlongTheStroke) {
    // For a carry, follow the short segment case: 2.5 units take dabs at 0, 1 and 2 and leave 0.5
    // to go; the next 0.3 units take none and leave 0.2; the last side then gets its dabs at 0.2
    // and 1.2. A dab that falls exactly on a segment's end is placed by that segment.
    const std::vector<cWalkCase> cases = {
        {"horizontal, a dab lands on the end",
         {{0, 0, 5, 0, 1}},
         {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}},
        {"vertical upwards, no dab on the end", {{2, 3, 2, 0.5, 1}}, {{2, 3, 1}, {2, 2, 0}, {2, 1, 0}}},
        {"diagonal",
         {{1, 1, 4, 5, 1}},
         {{1, 1, 1}, {1.6, 1.8, 0}, {2.2, 2.6, 0}, {2.8, 3.4, 0}, {3.4, 4.2, 0}, {4, 5, 0}}},
        {"zero length places the start only", {{3, 3, 3, 3, 1}}, {{3, 3, 1}}},
        {"sub-pixel places the start only", {{0, 0, 0.3, 0.4, 1}}, {{0, 0, 1}}},
        {"the carry crosses a short segment",
         {{0, 0, 2.5, 0, 1}, {2.5, 0, 2.8, 0, 0}, {2.8, 0, 2.8, 2, 0}},
         {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {2.8, 0.2, 0}, {2.8, 1.2, 0}}},
        {"the carry goes round a corner",
         {{0, 0, 0.5, 0, 1}, {0.5, 0, 0.5, 3, 0}},
         {{0, 0, 1}, {0.5, 0.5, 0}, {0.5, 1.5, 0}, {0.5, 2.5, 0}}},
        {"a zero length segment inside a stroke keeps the carry",
         {{0, 0, 1.5, 0, 1}, {1.5, 0, 1.5, 0, 0}, {1.5, 0, 3, 0, 0}},
         {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"a new stroke starts afresh",
         {{0, 0, 1.5, 0, 1}, {10, 0, 12, 0, 1}},
         {{0, 0, 1}, {1, 0, 0}, {10, 0, 1}, {11, 0, 0}, {12, 0, 0}}},
    };
    for (const cWalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        mTool.dabs.clear();
        for (const cWalkStep& step : c.steps) {
            // Called through the slot, so this also shows that InitToolBase put the default walk
            // there.
            mTool.Segment(Ctx(), Pen(step.ax, step.ay), Pen(step.bx, step.by), step.flags);
        }
        ExpectDabs(mTool.dabs, c.dabs);
    }
}

TEST_F(StrokeWalksTest, LongSegmentPlacesOneDabPerUnit) {
    mTool.Segment(Ctx(), Pen(0, 0), Pen(600, 800), 1);
    // The length is exactly 1000 and the walk counts up in whole units, which a double holds
    // without error, so the dab on the end is not lost: 1000 steps and the first dab.
    ASSERT_EQ(mTool.dabs.size(), 1001u);
    for (size_t i = 0; i < mTool.dabs.size(); ++i) {
        EXPECT_NEAR(mTool.dabs[i].start.x, 0.6 * double(i), kTolerance);
        EXPECT_NEAR(mTool.dabs[i].start.y, 0.8 * double(i), kTolerance);
        EXPECT_EQ(mTool.dabs[i].flags, i == 0 ? 1 : 0);
    }
}

TEST_F(StrokeWalksTest, SegmentInterpolatesThePenChannels) {
    cPenEvent start = Pen(0, 0, 0.2);
    cPenEvent end = Pen(4, 0, 0.6);
    start.altitude = {1, 0.1};
    end.altitude = {1, 0.5};
    // A channel only the start has runs unchanged along the segment.
    start.twist = {1, 0.3};
    // Four units of length give five dabs at fractions 0, 0.25, 0.5, 0.75 and 1, so pressure rises
    // by 0.1 a dab from 0.2 to 0.6, and altitude likewise from 0.1 to 0.5.
    mTool.Segment(Ctx(), start, end, 1);
    ASSERT_EQ(mTool.dabs.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE("dab " + std::to_string(i));
        const cPenEvent& dab = mTool.dabs[i].start;
        ASSERT_TRUE(dab.pressureValid);
        EXPECT_NEAR(dab.pressure, 0.2 + 0.1 * double(i), kTolerance);
        ASSERT_TRUE(dab.altitude.valid);
        EXPECT_NEAR(dab.altitude.value, 0.1 + 0.1 * double(i), kTolerance);
        ASSERT_TRUE(dab.twist.valid);
        EXPECT_EQ(dab.twist.value, 0.3);
    }
}

TEST_F(StrokeWalksTest, SegmentDabsCarryTheDirectionOfTheStrokeOnThePixelGrid) {
    // With pixels twice as tall as wide, one pixel up and one right is steeper than 45 degrees.
    mContext.pixelAspect = 2.0;
    mTool.Segment(Ctx(), Pen(0, 0), Pen(1, -1), 1);
    mTool.Segment(Ctx(), Pen(1, -1), Pen(3, -2), 0);
    // The aspect of 2 doubles the vertical part of a movement: (1, -1) becomes 2 up against 1
    // across, about 63.4 degrees, and (2, -1) becomes 2 against 2, which is 45. The aspect enters
    // the direction only; dab spacing still uses the unscaled distance.
    const double steep = std::atan2(2.0, 1.0);
    const double shallow = std::atan2(2.0, 2.0);
    // Dabs at 0 and 1 on the first segment, then 0.59 and 1.59 into the second.
    ASSERT_EQ(mTool.dabs.size(), 4u);
    const double expected[] = {steep, steep, shallow, shallow};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("dab " + std::to_string(i));
        const cPenEvent& dab = mTool.dabs[i].start;
        ASSERT_TRUE(dab.direction.valid);
        // Direction is stored in turns, not radians, so 45 degrees is 0.125. The strength below is
        // the sine of the angle away from 45 degrees: about 0.316 for the steep segment and 0 for
        // the shallow one.
        EXPECT_NEAR(dab.direction.value, expected[i] / (2 * kWalkPi), kTolerance);
        ASSERT_TRUE(dab.directionStrength.valid);
        EXPECT_NEAR(dab.directionStrength.value, std::fabs(std::sin(expected[i] - kWalkPi / 4)), kTolerance);
    }
}

TEST_F(StrokeWalksTest, PreviewSegmentsStopShortOfTheEndAndMarkTheLastDab) {
    // Unlike the main walk, the preview loop stops strictly before the end. In the joint case the
    // first piece places 0, 1 and 2 and leaves a carry of 0, so the second piece opens with the
    // dab at 3. The last dab is an extra one put on the end whatever the spacing: from 3.0 to 3.7
    // in the short piece case, and on top of the first dab at zero length.
    const std::vector<cWalkCase> cases = {
        {"first and last", {{0, 0, 3, 0, 3}}, {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {3, 0, 2}}},
        {"the joint belongs to the next piece",
         {{0, 0, 3, 0, 1}, {3, 0, 5, 0, 2}},
         {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 2}}},
        {"the carry crosses a short piece",
         {{0, 0, 1.5, 0, 1}, {1.5, 0, 1.7, 0, 0}, {1.7, 0, 3.7, 0, 2}},
         {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3.7, 0, 2}}},
        {"zero length, first and last", {{4, 4, 4, 4, 3}}, {{4, 4, 1}, {4, 4, 2}}},
        {"neither first nor last", {{0, 0, 0.5, 0, 1}, {0.5, 0, 2, 0, 0}}, {{0, 0, 1}, {1, 0, 0}}},
    };
    for (const cWalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        mTool.previewDabs.clear();
        for (const cWalkStep& step : c.steps) {
            mTool.PreviewSegment(Ctx(), Pen(step.ax, step.ay), Pen(step.bx, step.by), step.flags);
        }
        ExpectDabs(mTool.previewDabs, c.dabs);
        // The preview walk must reach the tool through PreviewDab alone, never through the slot
        // that paints.
        EXPECT_TRUE(mTool.dabs.empty());
    }
}

TEST_F(StrokeWalksTest, PreviewSegmentDrawsNothingWhileTheBrushDrawIsDisplayed) {
    cBrushDrawShown hooks;
    nToolNeighbours::InstallHooks(&hooks);
    // With these flags and points the walk otherwise gives four dabs, as the first case of the
    // test above shows; here even the first and last ones are held back.
    mTool.PreviewSegment(Ctx(), Pen(0, 0), Pen(3, 0), 3);
    EXPECT_TRUE(mTool.previewDabs.empty());
}

TEST_F(StrokeWalksTest, MainAndPreviewWalksKeepTheirOwnCarry) {
    mTool.Segment(Ctx(), Pen(0, 0), Pen(2.5, 0), 1);        // main carry 0.5
    mTool.PreviewSegment(Ctx(), Pen(0, 0), Pen(0.7, 0), 1); // preview carry 0.3
    mTool.Segment(Ctx(), Pen(10, 0), Pen(11, 0), 0);        // a dab 0.5 in
    mTool.PreviewSegment(Ctx(), Pen(20, 0), Pen(21, 0), 0); // a preview dab 0.3 in
    // The continuing segments start somewhere else on purpose: a carry is a distance, not a place.
    // If both walks shared one carry, the preview's 0.3 would overwrite the 0.5 and the main dab
    // would fall at 10.3.
    ExpectDabs(mTool.dabs, {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}, {10.5, 0, 0}});
    ExpectDabs(mTool.previewDabs, {{0, 0, 1}, {20.3, 0, 0}});
}

TEST_F(StrokeWalksTest, CurvesAreSplitUntilTheControlPointIsWithinHalfAUnitOfTheChord) {
    struct cCurveCase {
        const char* name;
        double x0, y0, cx, cy, x2, y2;
        size_t segments;
    };
    // A piece is split while twice the control triangle's doubled area exceeds the chord's larger
    // extent. For 0.4 off a chord of 10 that is 8 against 10, so it stays whole; for 0.6 it is 12
    // against 10, so it splits once. The arch goes from 256 against 16 to 32 against 8 and then 4
    // against 4, which counts as flat, hence four pieces. With the ends together both sides are 0,
    // which ends the splitting at once.
    const std::vector<cCurveCase> cases = {
        {"control point on the chord", 0, 0, 2, 1, 4, 2, 1},
        {"control point 0.4 off a chord of 10", 0, 0, 5, 0.4, 10, 0, 1},
        {"control point 0.6 off a chord of 10", 0, 0, 5, 0.6, 10, 0, 2},
        {"an arch", 0, 0, 8, 8, 16, 0, 4},
        {"ends together", 3, 3, 8, 8, 3, 3, 1},
    };
    mTool.Segment = RecordWalkSegment;
    for (const cCurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        mTool.segments.clear();
        mTool.Curve(Ctx(), Pen(c.x0, c.y0), Pen(c.cx, c.cy), Pen(c.x2, c.y2), 1);
        ASSERT_EQ(mTool.segments.size(), c.segments);
        ExpectChain(mTool.segments);
        // The outer ends pass through the splitting untouched, so they match exactly.
        EXPECT_EQ(mTool.segments.front().start.x, c.x0);
        EXPECT_EQ(mTool.segments.front().start.y, c.y0);
        EXPECT_EQ(mTool.segments.back().end.x, c.x2);
        EXPECT_EQ(mTool.segments.back().end.y, c.y2);
    }
    // A curve that continues a stroke starts none.
    mTool.segments.clear();
    mTool.Curve(Ctx(), Pen(0, 0), Pen(2, 1), Pen(4, 2), 0);
    ASSERT_EQ(mTool.segments.size(), 1u);
    EXPECT_EQ(mTool.segments[0].flags, 0);
}

TEST_F(StrokeWalksTest, CurvePiecesEndOnTheCurveWithTheirChannelsInterpolated) {
    mTool.Segment = RecordWalkSegment;
    // B(t) = (16 t, 16 t (1 - t)) with pressure t.
    mTool.Curve(Ctx(), Pen(0, 0, 0), Pen(8, 8, 0.5), Pen(16, 0, 1), 1);
    ASSERT_EQ(mTool.segments.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        // The splitting halves the parameter range evenly, twice for this arch, so the pieces end
        // at quarters of t. The first ends at (4, 3) with pressure 0.25.
        const double t = 0.25 * double(i + 1);
        const cPenEvent& end = mTool.segments[i].end;
        EXPECT_NEAR(end.x, 16 * t, kTolerance);
        EXPECT_NEAR(end.y, 16 * t * (1 - t), kTolerance);
        EXPECT_NEAR(end.pressure, t, kTolerance);
    }
}

TEST_F(StrokeWalksTest, CurveDabsKeepUnitSpacingAcrossItsPieces) {
    mTool.Curve(Ctx(), Pen(0, 0), Pen(8, 8), Pen(16, 0), 1);
    // The pieces end at t = 0.25, 0.5, 0.75 and 1; dab i lies i units along the polyline through them.
    const double corners[][2] = {{0, 0}, {4, 3}, {8, 4}, {12, 3}, {16, 0}};
    std::vector<cExpectedDab> expected;
    double along = 0;
    for (size_t side = 0; side < 4; ++side) {
        const double dx = corners[side + 1][0] - corners[side][0];
        const double dy = corners[side + 1][1] - corners[side][1];
        const double length = std::hypot(dx, dy);
        // Here along plays the part of the walk's carry: it runs past the side's end and keeps the
        // excess for the next side. The first side is 5 long and takes a dab on its end corner;
        // the tolerance keeps rounding from pushing that dab onto the next side.
        for (; along <= length + kTolerance; along += 1) {
            expected.push_back({corners[side][0] + dx * along / length, corners[side][1] + dy * along / length,
                                expected.empty() ? 1 : 0});
        }
        along -= length;
    }
    // The sides measure 5, about 4.12, about 4.12 and 5, together about 18.25: eighteen whole
    // steps and the first dab.
    ASSERT_EQ(expected.size(), 19u);
    ExpectDabs(mTool.dabs, expected);
}

TEST_F(StrokeWalksTest, PreviewCurveStartsWithTheFirstPieceAndEndsWithTheLast) {
    struct cFlagsCase {
        int32_t flags;
        std::vector<int32_t> pieces;
    };
    // Each split gives the start bit to the left half only and the last bit to the right half
    // only. Flags 3 become 1 and 2 at the first split, then 1, 0 and 0, 2 at the second. An end
    // bit that was not asked for must not turn up in a piece.
    const std::vector<cFlagsCase> cases = {
        {3, {1, 0, 0, 2}},
        {1, {1, 0, 0, 0}},
        {2, {0, 0, 0, 2}},
        {0, {0, 0, 0, 0}},
    };
    mTool.PreviewSegment = RecordWalkPreviewSegment;
    for (const cFlagsCase& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        mTool.previewSegments.clear();
        mTool.PreviewCurve(Ctx(), Pen(0, 0), Pen(8, 8), Pen(16, 0), c.flags);
        ASSERT_EQ(mTool.previewSegments.size(), c.pieces.size());
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(mTool.previewSegments[i].flags, c.pieces[i]);
        }
        EXPECT_NEAR(mTool.previewSegments.back().end.x, 16, kTolerance);
    }
    mTool.previewSegments.clear();
    mTool.PreviewCurve(Ctx(), Pen(0, 0), Pen(2, 1), Pen(4, 2), 3);
    ASSERT_EQ(mTool.previewSegments.size(), 1u);
    // A flat curve is not split, so its one piece keeps both bits.
    EXPECT_EQ(mTool.previewSegments[0].flags, 3);
}

TEST_F(StrokeWalksTest, RectangleOutlineGoesRoundWithTheFadeFallingAtEachCorner) {
    mTool.Segment = RecordWalkSegment;
    mTool.RectangleOutline(Ctx(), Pen(1, 2, 0.2), Pen(5, 7, 0.8));
    struct cSide {
        double x0, y0, x1, y1, fade0, fade1, pressure0, pressure1;
    };
    // The two corners not given by the caller come from the midpoint event, so they have the mean
    // pressure, (0.2 + 0.8) / 2 = 0.5, and only their position and fade are set by hand. The way
    // round ends on the starting corner with its own pressure but fade 0.
    const cSide sides[] = {
        {1, 2, 5, 2, 1, 0.75, 0.2, 0.5},
        {5, 2, 5, 7, 0.75, 0.5, 0.5, 0.8},
        {5, 7, 1, 7, 0.5, 0.25, 0.8, 0.5},
        {1, 7, 1, 2, 0.25, 0, 0.5, 0.2},
    };
    ASSERT_EQ(mTool.segments.size(), 4u);
    ExpectChain(mTool.segments);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("side " + std::to_string(i));
        const cWalkCall& call = mTool.segments[i];
        EXPECT_EQ(call.start.x, sides[i].x0);
        EXPECT_EQ(call.start.y, sides[i].y0);
        EXPECT_EQ(call.end.x, sides[i].x1);
        EXPECT_EQ(call.end.y, sides[i].y1);
        ASSERT_TRUE(call.start.fade.valid && call.end.fade.valid);
        EXPECT_EQ(call.start.fade.value, sides[i].fade0);
        EXPECT_EQ(call.end.fade.value, sides[i].fade1);
        EXPECT_NEAR(call.start.pressure, sides[i].pressure0, kTolerance);
        EXPECT_NEAR(call.end.pressure, sides[i].pressure1, kTolerance);
    }
}

TEST_F(StrokeWalksTest, RectangleOutlineDabs) {
    struct cRectangleCase {
        const char* name;
        double ax, ay, bx, by;
        std::vector<cExpectedDab> dabs;
        std::vector<double> fades;
    };
    // The fade drops by a quarter on each side whatever its length, so it falls faster on short
    // sides: 0.1 a unit along 2.5, a sixth a unit along 1.5. The outline closes on its start, and
    // when the perimeter is a whole number, as 8 is here, the start gets a second dab, with fade
    // 0.
    const std::vector<cRectangleCase> cases = {
        {"the carry goes round every corner",
         0,
         0,
         2.5,
         1.5,
         {{0, 0, 1},
          {1, 0, 0},
          {2, 0, 0},
          {2.5, 0.5, 0},
          {2.5, 1.5, 0},
          {1.5, 1.5, 0},
          {0.5, 1.5, 0},
          {0, 1, 0},
          {0, 0, 0}},
         {1, 0.9, 0.8, 0.75 - 0.25 / 3, 0.5, 0.4, 0.3, 0.25 - 0.25 / 3, 0}},
        {"a rectangle of no size places one dab", 3, 4, 3, 4, {{3, 4, 1}}, {1}},
        {"drawn from the opposite corner",
         2,
         1,
         0,
         0,
         {{2, 1, 1}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}},
         {1, 0.875, 0.75, 0.5, 0.375, 0.25, 0}},
    };
    for (const cRectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        mTool.dabs.clear();
        mTool.RectangleOutline(Ctx(), Pen(c.ax, c.ay), Pen(c.bx, c.by));
        ExpectDabs(mTool.dabs, c.dabs);
        // Checked again because ExpectDabs cannot end this test, and the loop below indexes both
        // lists.
        ASSERT_EQ(mTool.dabs.size(), c.fades.size());
        for (size_t i = 0; i < c.fades.size(); ++i) {
            EXPECT_NEAR(mTool.dabs[i].start.fade.value, c.fades[i], kTolerance) << "dab " << i;
        }
    }
    // A rectangle of no size still runs its four sides.
    mTool.Segment = RecordWalkSegment;
    mTool.RectangleOutline(Ctx(), Pen(3, 4), Pen(3, 4));
    EXPECT_EQ(mTool.segments.size(), 4u);
}

TEST_F(StrokeWalksTest, EllipseOutlineRunsOnceRoundFromOppositeTheXAxis) {
    struct cEllipseCase {
        const char* name;
        double cx, cy, rx, ry, angle;
        size_t segments;
    };
    // The angular step is a full turn divided by the largest of rx, ry and 20, so radius 10 still
    // gives 20 points and rx = 30 gives 30. The points make one segment fewer than their number,
    // and the closing segment makes up the count.
    const std::vector<cEllipseCase> cases = {
        {"circle", 50, 50, 10, 10, 0, 20},
        {"wide ellipse turned a quarter", 100, 100, 30, 10, kWalkPi / 2, 30},
        {"ellipse turned by one radian", 60, 40, 25, 12, 1, 25},
    };
    mTool.Segment = RecordWalkSegment;
    for (const cEllipseCase& c : cases) {
        SCOPED_TRACE(c.name);
        mTool.segments.clear();
        mTool.EllipseOutline(Ctx(), c.cx, c.cy, c.rx, c.ry, c.angle, Pen(0, 0, 0.7));
        ASSERT_EQ(mTool.segments.size(), c.segments);
        ExpectChain(mTool.segments);
        double startX, startY;
        // At t = pi the point lies at -rx on the turned axis. For the ellipse turned a quarter
        // about (100, 100) that is (100, 130).
        OutlinePoint(c.cx, c.cy, c.rx, c.ry, c.angle, kWalkPi, startX, startY);
        EXPECT_NEAR(mTool.segments.front().start.x, startX, kTolerance);
        EXPECT_NEAR(mTool.segments.front().start.y, startY, kTolerance);
        EXPECT_NEAR(mTool.segments.back().end.x, startX, kTolerance);
        EXPECT_NEAR(mTool.segments.back().end.y, startY, kTolerance);
        double previousFade = 1;
        EXPECT_EQ(mTool.segments.front().start.fade.value, 1);
        for (size_t i = 0; i < mTool.segments.size(); ++i) {
            SCOPED_TRACE("segment " + std::to_string(i));
            const cPenEvent& end = mTool.segments[i].end;
            EXPECT_NEAR(EllipseLevel(c.cx, c.cy, c.rx, c.ry, c.angle, end.x, end.y), 1, 1e-9);
            ASSERT_TRUE(end.fade.valid);
            EXPECT_LT(end.fade.value, previousFade);
            previousFade = end.fade.value;
            // The outline points are copies of the sample with only position and fade replaced, so
            // the pressure is unchanged to the last bit and the sample's own position plays no
            // part.
            EXPECT_EQ(end.pressure, 0.7);
        }
        EXPECT_EQ(previousFade, 0);
    }
    // The circle runs up from its leftmost point first.
    mTool.segments.clear();
    mTool.EllipseOutline(Ctx(), 50, 50, 10, 10, 0, Pen(0, 0));
    EXPECT_LT(mTool.segments.front().end.y, 50);
}

TEST_F(StrokeWalksTest, EllipseOutlineSkipsPointsOnTheLastPixel) {
    mTool.Segment = RecordWalkSegment;
    // A thin ellipse across one row: points on the pixel of the last kept point are skipped, and so is the closing
    // point, which falls on the pixel of the last one kept.
    const double cx = 10.5, cy = 10.5, rx = 3, ry = 0.1;
    mTool.EllipseOutline(Ctx(), cx, cy, rx, ry, 0, Pen(0, 0));
    // Numbers of the kept points, 18 degrees apart. All lie in pixel row 10, so x alone decides:
    // point 0 at 7.5 and point 1 at 7.65 share pixel 7, so 1 is skipped; point 2 at 8.07 is kept.
    // Point 19 is back in pixel 7, where the closing point at 7.5 falls as well.
    const int kept[] = {0, 2, 4, 5, 6, 7, 9, 12, 14, 15, 16, 17, 19};
    ASSERT_EQ(mTool.segments.size(), 12u);
    ExpectChain(mTool.segments);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        double x, y;
        OutlinePoint(cx, cy, rx, ry, 0, kWalkPi + kWalkPi / 10 * kept[i + 1], x, y);
        EXPECT_NEAR(mTool.segments[i].end.x, x, kTolerance);
        EXPECT_NEAR(mTool.segments[i].end.y, y, kTolerance);
        // Fade follows the angle, not the count of kept points, so skipping does not shift it. As
        // the closing segment is left out, this outline ends at 1 - 19 / 20 = 0.05 and not at 0.
        EXPECT_NEAR(mTool.segments[i].end.fade.value, 1 - kept[i + 1] / 20.0, kTolerance);
    }
}

TEST_F(StrokeWalksTest, EllipseOutlineOfNoSizeOrUnderAPixel) {
    mTool.Segment = RecordWalkSegment;
    mTool.EllipseOutline(Ctx(), 10.5, 10.5, 0, 0, 0, Pen(0, 0));
    EXPECT_TRUE(mTool.segments.empty());

    // Every point falls on pixel (10, 10): one segment from the start to the closing point.
    mTool.EllipseOutline(Ctx(), 10.5, 10.5, 0.2, 0, 0, Pen(0, 0));
    // No point was kept after the start, so the closing segment is still the first one, and a
    // first segment is drawn even when it stays on one pixel.
    ASSERT_EQ(mTool.segments.size(), 1u);
    const cWalkCall& call = mTool.segments[0];
    EXPECT_EQ(call.flags, 1);
    EXPECT_NEAR(call.start.x, 10.3, kTolerance);
    EXPECT_NEAR(call.end.x, 10.3, kTolerance);
    EXPECT_NEAR(call.end.y, 10.5, kTolerance);
    EXPECT_EQ(call.start.fade.value, 1);
    EXPECT_EQ(call.end.fade.value, 0);

    // Through the default segment walk that is a single dab.
    mTool.Segment = DefaultSegment;
    mTool.EllipseOutline(Ctx(), 10.5, 10.5, 0.2, 0, 0, Pen(0, 0));
    ExpectDabs(mTool.dabs, {{10.3, 10.5, 1}});
}

TEST_F(StrokeWalksTest, EllipseOutlineDabsKeepUnitSpacingAllRound) {
    mTool.EllipseOutline(Ctx(), 50, 50, 10, 10, 0, Pen(0, 0));
    // Twenty chords of 18 degrees on a radius of 10.
    const double length = 20 * 2 * 10 * std::sin(kWalkPi / 20);
    // The chords are about 3.13 long and together about 62.6, which gives 62 whole steps and the
    // first dab, 63 in all.
    ASSERT_EQ(mTool.dabs.size(), size_t(std::floor(length)) + 1);
    EXPECT_EQ(mTool.dabs[0].flags, 1);
    for (size_t i = 1; i < mTool.dabs.size(); ++i) {
        SCOPED_TRACE("dab " + std::to_string(i));
        EXPECT_EQ(mTool.dabs[i].flags, 0);
        const double gap = std::hypot(mTool.dabs[i].start.x - mTool.dabs[i - 1].start.x,
                                      mTool.dabs[i].start.y - mTool.dabs[i - 1].start.y);
        EXPECT_LE(gap, 1 + kTolerance);
        // Spacing is kept along the chords, so two dabs on either side of a corner are a little
        // closer in a straight line. The chords bend by 18 degrees, and the closest case, half a
        // unit on each side, gives cos(9 degrees), about 0.988.
        EXPECT_GE(gap, 0.98);
        EXPECT_LT(mTool.dabs[i].start.fade.value, mTool.dabs[i - 1].start.fade.value);
    }
}

TEST_F(StrokeWalksTest, PreviewEllipseOutlineNeedsALivePreviewAndEndsOnTheClosingPoint) {
    mTool.PreviewSegment = RecordWalkPreviewSegment;
    // The tool has no live preview yet, so the call returns before any segment.
    mContext.PreviewEllipseOutline(10.5, 10.5, 3, 0.1, 0, Pen(0, 0));
    EXPECT_TRUE(mTool.previewSegments.empty());

    mTool.hasLivePreview = 1;
    // The thin ellipse whose closing point the outline skips: the preview draws it.
    mContext.PreviewEllipseOutline(10.5, 10.5, 3, 0.1, 0, Pen(0, 0));
    // The same twelve pieces as the outline of this ellipse, plus the closing one, which the
    // preview does not skip.
    ASSERT_EQ(mTool.previewSegments.size(), 13u);
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(mTool.previewSegments[i].flags, i == 0 ? 1 : i == 12 ? 2 : 0) << "segment " << i;
    }
    const cWalkCall& last = mTool.previewSegments.back();
    EXPECT_NEAR(last.start.x, 10.5 - 3 * std::cos(kWalkPi / 10), kTolerance);
    EXPECT_NEAR(last.end.x, 7.5, kTolerance);
    EXPECT_NEAR(last.end.y, 10.5, kTolerance);
    EXPECT_EQ(last.end.fade.value, 0);

    // Under a pixel: one piece that both starts and ends the preview.
    mTool.previewSegments.clear();
    mContext.PreviewEllipseOutline(10.5, 10.5, 0.2, 0, 0, Pen(0, 0));
    ASSERT_EQ(mTool.previewSegments.size(), 1u);
    // The only piece is the closing one, so it carries the start bit and the last bit together.
    EXPECT_EQ(mTool.previewSegments[0].flags, 3);

    mTool.previewSegments.clear();
    mContext.PreviewEllipseOutline(10.5, 10.5, 0, 0, 0, Pen(0, 0));
    EXPECT_TRUE(mTool.previewSegments.empty());
}

TEST(AddEllipseToPointListTest, AppendsOneTurnOfOutlinePoints) {
    struct cListCase {
        const char* name;
        double cx, cy, rx, ry, angle;
        size_t points;
        double firstX, firstY;
    };
    // The list starts on the turned x axis itself, half a turn away from where the outline walk
    // starts: (60, 50) for the circle. Without a closing point the number of points is the number
    // of steps, the largest of rx, ry and 20. The zeros of the first case are not compared, as
    // that list stays empty.
    const std::vector<cListCase> cases = {
        {"no size", 5, 5, 0, 0, 0, 0, 0, 0},
        {"circle", 50, 50, 10, 10, 0, 20, 60, 50},
        {"wide ellipse turned a quarter", 0, 0, 30, 10, kWalkPi / 2, 30, 0, -30},
        {"small ellipse takes twenty points", 7, 8, 2, 1, 0, 20, 9, 8},
    };
    for (const cListCase& c : cases) {
        SCOPED_TRACE(c.name);
        cShapePointList* list = CreatePointList(cWString(u"area"));
        ASSERT_NE(list, nullptr);
        AddEllipseToPointList(list, c.cx, c.cy, c.rx, c.ry, c.angle);
        std::vector<const cShapePoint*> points;
        for (const cShapePoint* p = list->First(); p != nullptr; p = p->Next()) {
            points.push_back(p);
        }
        ASSERT_EQ(points.size(), c.points);
        if (!points.empty()) {
            EXPECT_NEAR(points[0]->x, c.firstX, kTolerance);
            EXPECT_NEAR(points[0]->y, c.firstY, kTolerance);
            for (size_t i = 0; i < points.size(); ++i) {
                SCOPED_TRACE("point " + std::to_string(i));
                EXPECT_EQ(points[i]->kind, kShapePointPlain);
                double x, y;
                // The expected point is worked out directly from its own angle, while the list's
                // points after the first are each turned on from the one before, so this also
                // checks that the step by step turning keeps to the outline.
                OutlinePoint(c.cx, c.cy, c.rx, c.ry, c.angle, 2 * kWalkPi / double(c.points) * double(i), x, y);
                EXPECT_NEAR(points[i]->x, x, 1e-9);
                EXPECT_NEAR(points[i]->y, y, 1e-9);
            }
        }
        // The collected pointers lead into the list, so it is deleted only after the last
        // comparison.
        DeletePointList(list);
    }
}

} // namespace
