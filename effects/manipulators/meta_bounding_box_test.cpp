// The bounding box through the filter context's pointer handling: which part a press takes, and what moving,
// scaling and turning hand to the owner of the points, plain and interactive.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/manipulators/meta_bounding_box.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

// An owner of a few points. The interactive box's calls apply to the points as they were at BeginTransform.
class cPointSet : public cMetaBoundingBoxProxy {
public:
    explicit cPointSet(std::vector<cPoint2D> points) : points(std::move(points)) {}
    // Fewer than two points give no box, and the caller's min and max are left untouched.
    bool GetBounds(cPoint2D& min, cPoint2D& max) override {
        if (points.size() < 2)
            return false;
        min = max = points[0];
        for (const cPoint2D& p : points) {
            min = {std::min(min.x, p.x), std::min(min.y, p.y)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y)};
        }
        return true;
    }
    void Scale(const cPoint2D& anchor, const cPoint2D& f) override {
        Base();
        for (cPoint2D& p : points)
            p = {anchor.x + (p.x - anchor.x) * f.x, anchor.y + (p.y - anchor.y) * f.y};
    }
    void Translate(const cPoint2D& d) override {
        Base();
        for (cPoint2D& p : points)
            p = p + d;
    }
    void Rotate(const cPoint2D& c, double a) override {
        Base();
        // Comes after Base, so an interactive turn back to 0 still restores the start points,
        // though it is not recorded in turns.
        if (a == 0)
            return;
        for (cPoint2D& p : points) {
            const cPoint2D v = p - c;
            // Counter-clockwise on a canvas whose y grows downwards.
            p = {c.x + v.x * std::cos(a) + v.y * std::sin(a), c.y - v.x * std::sin(a) + v.y * std::cos(a)};
        }
        // Holds the angles as they were handed over: steps from the plain box, totals from the
        // interactive one.
        turns.push_back(a);
    }
    void BeginTransform() override {
        start = points;
        interactive = true;
    }
    void EndTransform() override { interactive = false; }

    std::vector<cPoint2D> points;
    std::vector<cPoint2D> start;
    std::vector<double> turns;
    bool interactive = false;

private:
    // Rewinds to the start state during an interactive drag, so that a new whole transformation
    // replaces the previous preview instead of adding to it. Each transforming call has to run it
    // before touching the points.
    void Base() {
        if (interactive)
            points = start;
    }
};

cPenEvent At(uint32_t buttons, const cPoint2D& p, uint32_t modifiers = 0) {
    cPenEvent event(p.x, p.y);
    event.buttons = buttons;
    event.modifiers = modifiers;
    return event;
}

class MetaBoundingBoxTest : public ::testing::Test {
protected:
    // Sends a move without buttons at the start point, a press there, a pressed move to each point
    // of the path, and a release at the last one. With an empty path the release falls on the
    // press.
    void DragThrough(cMetaBoundingBox* box, const cPoint2D& from, const std::vector<cPoint2D>& through,
                     uint32_t modifiers = 0) {
        (void)box;
        for (const cPenEvent& event : {At(0, from, modifiers), At(1, from, modifiers)}) {
            cPenEvent e = event;
            mContext.OnMouseEvent(e, mOverlay);
        }
        for (const cPoint2D& p : through) {
            cPenEvent e = At(1, p, modifiers);
            mContext.OnMouseEvent(e, mOverlay);
        }
        cPenEvent release = At(0, through.empty() ? from : through.back(), modifiers);
        mContext.OnMouseEvent(release, mOverlay);
    }

    nParameterTest::cTestFilter mFilter;
    // Declared after mFilter, whose address it takes, so the filter is built first and destroyed
    // last.
    cMetaHudContext mContext{&mFilter};
    cHudContext mOverlay; // maps canvas units one to one onto view pixels
    // Corners (10, 10) and (50, 30).
    cPointSet mSet{{{10, 10}, {50, 30}, {30, 20}}};
};

// Each row drags one part in two motions, so the plain box's increments must combine to the full
// result. For corner 3 the first motion scales by 60 / 40 and the second by 80 / 60, together 2,
// which takes the far corner from (50, 30) to (90, 50).
TEST_F(MetaBoundingBoxTest, CornersScaleAboutTheOppositeCornerAndEdgesAlongOneAxis) {
    struct cRow {
        const char* name;
        cPoint2D press;
        cPoint2D release;
        uint32_t modifiers;
        cPoint2D min;
        cPoint2D max;
    };
    // In the Shift row the horizontal factors are 30 / 40 and 20 / 30, together 0.5. The top
    // therefore goes from 10 to 30 - 20 × 0.5 = 20, although the pointer moved down by just 2.
    for (const cRow& row : {
             cRow{"corner 3 outwards", {50, 30}, {90, 50}, 0, {10, 10}, {90, 50}},
             cRow{"corner 1 with Shift: both axes by the horizontal factor", {10, 10}, {30, 12}, kMetaShift,
                  {30, 20}, {50, 30}},
             cRow{"edge 12 changes y only", {30, 10}, {40, 0}, 0, {10, 0}, {50, 30}},
             cRow{"edge 23 changes x only", {50, 20}, {70, 40}, 0, {10, 10}, {70, 30}},
             cRow{"the interior moves", {20, 25}, {25, 20}, 0, {15, 5}, {55, 25}},
         }) {
        SCOPED_TRACE(row.name);
        // A new set and context for each row, since a drag changes the points and leaves state in
        // the box.
        cPointSet set({{10, 10}, {50, 30}, {30, 20}});
        cMetaHudContext context(&mFilter);
        auto* box = new cMetaBoundingBox(&set);
        context.AddMetaObject(box);
        // In order: a move without buttons, the press, a motion to halfway, a motion to the end,
        // and the release.
        for (const cPenEvent& event : {At(0, row.press, row.modifiers), At(1, row.press, row.modifiers),
                                       At(1, (row.press + row.release) * 0.5, row.modifiers),
                                       At(1, row.release, row.modifiers), At(0, row.release, row.modifiers)}) {
            cPenEvent e = event;
            context.OnMouseEvent(e, mOverlay);
        }
        cPoint2D min, max;
        ASSERT_TRUE(set.GetBounds(min, max));
        EXPECT_NEAR(min.x, row.min.x, 1e-9);
        EXPECT_NEAR(min.y, row.min.y, 1e-9);
        EXPECT_NEAR(max.x, row.max.x, 1e-9);
        EXPECT_NEAR(max.y, row.max.y, 1e-9);
    }
}

TEST_F(MetaBoundingBoxTest, APressFarFromEveryHandleMovesInsideAndMissesOutside) {
    auto* box = new cMetaBoundingBox(&mSet);
    mContext.AddMetaObject(box);
    cPoint2D anchor;
    // About 12 units from the nearest handles, the left midpoint (10, 20) and the top midpoint
    // (30, 10). The point has to stay beyond kMetaHitPixels of them to count as interior.
    cPenEvent inside = At(0, {22, 19});
    EXPECT_EQ(mContext.HitTest(inside, anchor), box);
    EXPECT_EQ(box->HandleKind(), kBoxInterior);
    // 15 units below the bottom midpoint (30, 30), so out of reach of the handles and outside the
    // box.
    cPenEvent outside = At(0, {30, 45});
    EXPECT_EQ(mContext.HitTest(outside, anchor), nullptr);
    // The rotation handle lies 32 units right of the right edge's midpoint.
    cPenEvent turn = At(0, {84, 21});
    EXPECT_EQ(mContext.HitTest(turn, anchor), box);
    EXPECT_EQ(box->HandleKind(), kBoxRotation);
    // The anchor is the handle's own centre, not the pointer's position (84, 21).
    EXPECT_EQ(anchor, (cPoint2D{82, 20}));
    // A box thinner than 0.1 does not scale through its corners.
    cPointSet thin({{10, 10}, {10.05, 30}});
    cMetaHudContext context(&mFilter);
    context.AddMetaObject(new cMetaBoundingBox(&thin));
    for (const cPenEvent& event : {At(0, {10.05, 30}), At(1, {10.05, 30}), At(1, {40, 60}), At(0, {40, 60})}) {
        cPenEvent e = event;
        context.OnMouseEvent(e, mOverlay);
    }
    // The box is 0.05 wide and 20 high; a corner needs both extents to reach 0.1, so its height
    // does not scale either.
    EXPECT_EQ(thin.points[1], (cPoint2D{10.05, 30}));
}

TEST_F(MetaBoundingBoxTest, TheRotationHandleTurnsTheSetByTheDraggedAngleAboutTheBoxCentre) {
    auto* box = new cMetaBoundingBox(&mSet);
    mContext.AddMetaObject(box);
    int32_t ended = 0;
    // The begin callable is also what EndDrag fires, hence the count of one after the release.
    box->SetBeginCallback([&](cMetaObject&) { ++ended; });
    // The handle at (82, 20), 52 right of the centre (30, 20), dragged to straight above the centre: a quarter turn
    // counter-clockwise, in steps.
    const cPoint2D centre{30, 20};
    std::vector<cPoint2D> path;
    for (int32_t i = 1; i <= 6; ++i) {
        const double a = M_PI / 2 * i / 6;
        path.push_back({centre.x + 52 * std::cos(a), centre.y - 52 * std::sin(a)});
    }
    DragThrough(box, {82, 20}, path);
    EXPECT_EQ(ended, 1);
    // The plain box hands over six steps of 15 degrees, so the sum is compared, not the last
    // entry.
    double total = 0;
    for (double turn : mSet.turns)
        total += turn;
    EXPECT_NEAR(total, M_PI / 2, 1e-9);
    // The point (50, 30) went to (40, 0).
    EXPECT_NEAR(mSet.points[1].x, 40, 1e-9);
    // The point's offset from the centre, (20, 10), becomes (10, -20) after the quarter turn.
    EXPECT_NEAR(mSet.points[1].y, 0, 1e-9);
    EXPECT_EQ(box->Angle(), 0);
}

TEST_F(MetaBoundingBoxTest, TheInteractiveBoxPassesTheWholeTransformationSinceThePress) {
    auto* box = new cMetaBoundingBoxInteractive(&mSet);
    mContext.AddMetaObject(box);
    // Out and back again: nothing accumulates.
    DragThrough(box, {20, 25}, {{40, 35}, {60, 5}, {20, 25}});
    // Exact equality holds because the last call moves the start points by (0, 0); summed steps
    // could leave rounding errors.
    EXPECT_EQ(mSet.points[0], (cPoint2D{10, 10}));
    EXPECT_FALSE(mSet.interactive);
    // A turn of a little over 30 degrees snaps to whole degrees and is passed whole each time.
    const double a = 30.3 * M_PI / 180;
    // The two motions point to 15.15 and 30.3 degrees, which round to 15 and 30. Had steps been
    // passed, the last entry would be near 15 instead of 30.
    DragThrough(box, {82, 20}, {{30 + 52 * std::cos(a / 2), 20 - 52 * std::sin(a / 2)},
                                {30 + 52 * std::cos(a), 20 - 52 * std::sin(a)}});
    ASSERT_FALSE(mSet.turns.empty());
    EXPECT_NEAR(mSet.turns.back(), 30 * M_PI / 180, 1e-9);
    // The first entry belongs to this drag, as the earlier one only translated and recorded no
    // turn.
    EXPECT_NEAR(mSet.turns.front(), 15 * M_PI / 180, 1e-9);
}

} // namespace
