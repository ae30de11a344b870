// The perspective guidelines: what the factory makes, placing the points by clicks and by drags, finding a vanishing
// point from two lines, the rays and lattices drawn, snapping and picking, the stroke assist, and the settings (round
// trip, damaged and missing keys, a guideline the list cannot make).
#include "guidelines/guideline_vanish.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "gui/input_state.h"
#include "guidelines/guideline_kinds.h"
#include "guidelines/guideline_vanish_lines.h"
#include "guidelines/internal/guideline_test_support.h"
#include "shell/input_queue.h"

namespace {

using namespace nGuidelineTest;

// Every localised text reads "text <identifier>", so that a name shows which text it was given.
const cWString& NumberedText(uint32_t identifier) {
    // The map is static and its nodes do not move on insertion, so a reference returned earlier
    // stays valid while later texts are added.
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end())
        found = texts.emplace(identifier, cWString::Format(u"text %u", identifier)).first;
    return found->second;
}

// The warning hook is a plain function without access to the fixture, so it collects messages
// here; SetUp empties the list so that each test counts only its own.
std::vector<std::string> gVanishWarnings;

void KeepVanishWarning(const cWString& message, const cWString&) {
    gVanishWarnings.push_back(std::string(cNarrowText(message).View()));
}

// Where the lines p1-p2 and p3-p4 meet, solved here by Cramer's rule on p1 + t (p2 - p1) = p3 + s (p4 - p3).
cPoint2D Meeting(cPoint2D p1, cPoint2D p2, cPoint2D p3, cPoint2D p4) {
    // Expects lines that are not parallel, as det is the divisor. For (10,10)-(110,60) and
    // (10,200)-(110,150), det is 10000 and t is 19000 / 10000 = 1.9, which gives the point (200,
    // 105). A t above 1 simply means that the lines meet beyond the drawn end.
    const double ax = p2.x - p1.x, ay = p2.y - p1.y, bx = p4.x - p3.x, by = p4.y - p3.y;
    const double det = ax * -by - ay * -bx;
    const double t = ((p3.x - p1.x) * -by - (p3.y - p1.y) * -bx) / det;
    return {p1.x + t * ax, p1.y + t * ay};
}

// The foot of the perpendicular from p to the line through a toward b.
cPoint2D Foot(cPoint2D p, cPoint2D a, cPoint2D b) {
    // Needs a and b to differ, or the division is 0 / 0. For p (130,90), a (100,50) and b (0,0), t
    // is -5000 / 12500 = -0.4 and the foot is (140,70): the line runs on behind a as well.
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    return {a.x + t * dx, a.y + t * dy};
}

// Installs the text and warning hooks around each test and supplies the two pointer gestures the
// placing tests are built from.
class GuidelineVanish : public cGuidelineTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the hooks are installed only
        // while its clip and list exist.
        cGuidelineTest::SetUp();
        nBase::nUserInteraction::SetLocalizedTextHook(&NumberedText);
        nBase::nUserInteraction::SetWarningHook(&KeepVanishWarning);
        gVanishWarnings.clear();
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        cGuidelineTest::TearDown();
    }

    // The move has to come first: for guidelines made from lines, OnPlaceDragEnd ignores its
    // position and keeps the line end that the last move stored. No OnDrag is sent, which is what
    // makes this a click.
    static void Click(cGuideline& guideline, cPoint2D at) {
        guideline.OnPenMove(at);
        guideline.OnDragBegin(at);
        guideline.OnDragEnd(at);
    }
    // A press at `from`, dragged to `to` and released there.
    static void PressDragRelease(cGuideline& guideline, cPoint2D from, cPoint2D to) {
        guideline.OnPenMove(from);
        guideline.OnDragBegin(from);
        // The first drag event at the start is needed because, in a waiting step, a drag only
        // advances the phase. The second one moves the free end and the release fixes it, so one
        // call takes a construction line through two phases, for example -1 to 0 to 1.
        guideline.OnDrag(from);
        guideline.OnDrag(to);
        guideline.OnDragEnd(to);
    }
};

std::string Text(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// Goes through all six kinds made by number, so a wrong name offset, kind offset or default point
// shows up with the kind that caused it.
TEST_F(GuidelineVanish, TheFactoryMakesEachPerspectiveKindWithItsDefaults) {
    struct cCase {
        int32_t kind;
        const char* name;
        std::vector<cPoint2D> points;
    };
    // The kinds made from lines expect the same default points as the kinds they derive from, but
    // names of their own, which the numbered texts make visible.
    const cCase cases[] = {
        {kGuidelineVanishPoint1, "text 11022400", {{100, 100}}},
        {kGuidelineVanishPoint2, "text 11022410", {{100, 100}, {200, 100}}},
        {kGuidelineVanishPoint3, "text 11022420", {{100, 100}, {300, 100}, {200, 200}}},
        {kGuidelineVanishPoint1FromLines, "text 11022450", {{100, 100}}},
        {kGuidelineVanishPoint2FromLines, "text 11022451", {{100, 100}, {200, 100}}},
        {kGuidelineVanishPoint3FromLines, "text 11022452", {{100, 100}, {300, 100}, {200, 200}}},
    };
    for (const cCase& c : cases) {
        std::unique_ptr<cGuideline> made(CreateGuideline(c.kind, mClip));
        ASSERT_NE(made, nullptr) << c.kind;
        auto* vanish = dynamic_cast<cGuidelineVanishPoints*>(made.get());
        // Goes through the common base so that one loop can read the points of every kind.
        ASSERT_NE(vanish, nullptr) << c.kind;
        EXPECT_EQ(made->GetKind(), c.kind);
        EXPECT_EQ(Text(made->GetName()), c.name);
        ASSERT_EQ(vanish->GetPointCount(), int32_t(c.points.size())) << c.kind;
        for (int32_t i = 0; i < vanish->GetPointCount(); ++i)
            EXPECT_EQ(vanish->GetVanishPoint(i), c.points[size_t(i)]) << c.kind << " point " << i;
        EXPECT_EQ(vanish->GetRayCount(), 8);
        // Phase -1 is the first waiting step; for the kinds made from lines it is step 3 of point
        // 1.
        EXPECT_EQ(vanish->GetPlacingPhase(), -1);
        EXPECT_EQ(vanish->GetPickedHandle(), -1);
        EXPECT_FALSE(made->IsPlaced()) << c.kind;
        // Hidden until the pointer reaches the canvas.
        cRecordingHud hud;
        made->Draw(*mClip, hud);
        EXPECT_TRUE(hud.lines.empty() && hud.handles.empty()) << c.kind;
    }
    std::unique_ptr<cGuidelineVanishPoint1FromLines> lines(
        static_cast<cGuidelineVanishPoint1FromLines*>(CreateGuideline(kGuidelineVanishPoint1FromLines, mClip)));
    // Both construction lines start with zero ends, before any pointer event has written to them.
    for (int32_t line = 0; line < 2; ++line) {
        EXPECT_EQ(lines->GetLineStart(line), cPoint2D(0, 0));
        EXPECT_EQ(lines->GetLineEnd(line), cPoint2D(0, 0));
    }
    EXPECT_FALSE(lines->GetGrid());
    // The list cannot take a guideline that still has to be placed.
    EXPECT_FALSE(AddGuideline(mClip, kGuidelineVanishPoint1FromLines));
    // The refused guideline must not stay behind in the list.
    EXPECT_EQ(List().GetCount(), 0);
}

// Covers the plain kinds, where one click fixes a point directly, first with three clicks and then
// with a single press, drag and release for two points.
TEST_F(GuidelineVanish, PlacingFixesOnePointPerClickOrPress) {
    // Three clicks: the points still to place follow the pointer.
    cGuidelineVanishPoint3 three(mClip);
    Click(three, {10, 20});
    // With only point 1 fixed, this move carries points 2 and 3 together, so both are expected at
    // (50, 60).
    three.OnPenMove({50, 60});
    EXPECT_EQ(three.GetPoint1(), cPoint2D(10, 20));
    EXPECT_EQ(three.GetPoint2(), cPoint2D(50, 60));
    EXPECT_EQ(three.GetPoint3(), cPoint2D(50, 60));
    Click(three, {70, 80});
    // Point 2 is fixed by now, so only point 3 may follow the pointer.
    three.OnPenMove({90, 5});
    EXPECT_EQ(three.GetPoint2(), cPoint2D(70, 80));
    EXPECT_EQ(three.GetPoint3(), cPoint2D(90, 5));
    EXPECT_FALSE(three.IsPlaced());
    Click(three, {95, 6});
    EXPECT_TRUE(three.IsPlaced());
    // A move after placing must change nothing: point 3 stays at (95, 6), where the third click
    // put it.
    three.OnPenMove({1, 1});
    EXPECT_EQ(three.GetPoint3(), cPoint2D(95, 6));

    // Two points by one press, drag and release: the first drag event fixes point 1 and moves nothing.
    cGuidelineVanishPoint2 two(mClip);
    // A guideline that does not assist draws no assist mark, which would otherwise be able to add
    // lines to the count below.
    two.SetAssist(false);
    cRecordingHud before;
    two.OnPenMove({30, 40});
    two.Draw(*mClip, before);
    // Only point 1 is shown (its cross: 2 lines, its rays: 16) before it is fixed.
    EXPECT_EQ(before.lines.size(), 2u + 16u + 2u * 999u + 1u);
    PressDragRelease(two, {30, 40}, {300, 45});
    EXPECT_EQ(two.GetPoint1(), cPoint2D(30, 40));
    EXPECT_EQ(two.GetPoint2(), cPoint2D(300, 45));
    EXPECT_TRUE(two.IsPlaced());
}

// Runs whole constructions and compares the points with Meeting, which solves the intersection
// separately from the code under test.
TEST_F(GuidelineVanish, AVanishingPointIsWhereTwoLinesMeet) {
    struct cCase {
        const char* what;
        int32_t kind;
        bool drag; // press, drag and release instead of two clicks per line
        std::vector<std::array<cPoint2D, 4>> lines; // two lines for each point
        int32_t phase;
        std::vector<bool> found; // for each point: found from its lines, or still at its default
    };
    // A finished guideline ends at phase 4 * points - 1, hence 3, 7 and 11. The two failing cases
    // reach phase 2 and fall back to 1 on the last release. In the far case the lines are y = 0.01
    // x and y = 50 + 0.005 x, which meet at (10000, 100), well away from the drawn ends.
    const cCase cases[] = {
        {"crossing", kGuidelineVanishPoint1FromLines, false, {{{{10, 10}, {110, 60}, {10, 200}, {110, 150}}}}, 3,
         {true}},
        {"far outside", kGuidelineVanishPoint1FromLines, true, {{{{0, 0}, {100, 1}, {0, 50}, {100, 50.5}}}}, 3,
         {true}},
        {"two points", kGuidelineVanishPoint2FromLines, true,
         {{{{0, 0}, {50, 10}, {0, 100}, {50, 80}}}, {{{400, 0}, {350, 20}, {400, 300}, {350, 250}}}}, 7,
         {true, true}},
        {"three points by clicks", kGuidelineVanishPoint3FromLines, false,
         {{{{0, 0}, {50, 10}, {0, 100}, {50, 80}}},
          {{{400, 0}, {350, 20}, {400, 300}, {350, 250}}},
          {{{100, 0}, {120, 100}, {300, 0}, {280, 100}}}},
         11,
         {true, true, true}},
        // Both horizontal: the guideline waits for line 2 again.
        {"parallel", kGuidelineVanishPoint1FromLines, false, {{{{10, 10}, {110, 10}, {10, 50}, {110, 50}}}}, 1,
         {false}},
        {"no length", kGuidelineVanishPoint1FromLines, true, {{{{10, 10}, {10, 10}, {10, 50}, {110, 80}}}}, 1,
         {false}},
    };
    for (const cCase& c : cases) {
        std::unique_ptr<cGuideline> made(CreateGuideline(c.kind, mClip));
        auto& vanish = dynamic_cast<cGuidelineVanishPoints&>(*made);
        // Read before any event, because a construction that fails must leave the point as it was:
        // OnPlaceDragEnd writes mPoints only when the lines meet.
        std::vector<cPoint2D> defaults;
        for (int32_t i = 0; i < vanish.GetPointCount(); ++i)
            defaults.push_back(vanish.GetVanishPoint(i));
        for (const auto& line : c.lines) {
            if (c.drag) {
                PressDragRelease(*made, line[0], line[1]);
                PressDragRelease(*made, line[2], line[3]);
            } else {
                // Four clicks make four phase steps, the same distance that two presses with drags
                // cover in the other branch.
                for (const cPoint2D& end : line)
                    Click(*made, end);
            }
        }
        EXPECT_EQ(vanish.GetPlacingPhase(), c.phase) << c.what;
        // Falling back to phase 1 must not count as placed, although every line of the case has
        // been drawn.
        EXPECT_EQ(made->IsPlaced(), c.phase == 4 * vanish.GetPointCount() - 1) << c.what;
        for (size_t k = 0; k < c.found.size(); ++k) {
            const auto& line = c.lines[k];
            const cPoint2D expected = c.found[k] ? Meeting(line[0], line[1], line[2], line[3]) : defaults[k];
            // The tolerance grows with the coordinate, so a point 10000 units away may differ by
            // about 0.01; the added 1 keeps an allowance of 1e-6 for an expected value of zero.
            EXPECT_NEAR(vanish.GetVanishPoint(int32_t(k)).x, expected.x, 1e-6 * (1 + std::fabs(expected.x)))
                << c.what << " point " << k;
            EXPECT_NEAR(vanish.GetVanishPoint(int32_t(k)).y, expected.y, 1e-6 * (1 + std::fabs(expected.y)))
                << c.what << " point " << k;
        }
    }
}

// Checks drawing and the axis constraint in the middle of a construction, when one of two points
// is known and the line buffers are in use again for the second.
TEST_F(GuidelineVanish, ConstructionLinesAreDrawnUntilEveryPointIsFound) {
    cGuidelineVanishPoint2FromLines two(mClip);
    const uint32_t color = two.GetDrawColor();
    // Four clicks find point 1; line 1 of point 2 then starts under the pointer.
    for (const cPoint2D& at : {cPoint2D(0, 0), cPoint2D(50, 10), cPoint2D(0, 100), cPoint2D(50, 80)})
        Click(two, at);
    two.OnPenMove({222, 111});
    cRecordingHud hud;
    two.Draw(*mClip, hud);
    ASSERT_EQ(hud.lines.size(), 1u);
    EXPECT_EQ(hud.lines[0].from, cPoint2D(222, 111));
    EXPECT_EQ(hud.lines[0].to, cPoint2D(222, 111));
    EXPECT_EQ(hud.lines[0].color, color);
    ASSERT_EQ(hud.handles.size(), 3u);
    EXPECT_EQ(hud.handles[2].kind, 1);
    EXPECT_EQ(hud.handles[2].at, two.GetPoint1());

    // While Shift is held and no button is down the free end keeps to the horizontal or vertical; dragging ignores it.
    Click(two, {222, 111});
    GetInputState().shiftDown = 1;
    two.OnPenMove({300, 120});
    // From the start (222, 111) the pointer moved 78 across and 9 down, so the horizontal wins and
    // y stays 111.
    EXPECT_EQ(two.GetLineEnd(0), cPoint2D(300, 111));
    two.OnDragBegin({300, 120});
    two.OnDrag({310, 125});
    // The same step reached through OnPlaceDrag stores the raw position, even with Shift still
    // down.
    EXPECT_EQ(two.GetLineEnd(0), cPoint2D(310, 125));
    // The input state is shared beyond this guideline, so Shift is released again here.
    GetInputState().shiftDown = 0;
}

// Rebuilds each ray from its angle and compares it with the recorded line, for no rays, few rays
// and 256 rays at different zooms.
TEST_F(GuidelineVanish, RaysFanThroughThePointAtEqualAngles) {
    struct cCase {
        int32_t rays;
        double zoom;
        int32_t spacing;
    };
    // The expected spacings follow 800 / rays rounded down: 800 / 3 gives 266, 800 / 8 gives 100
    // and 800 / 256 gives 3. Without rays there is nothing to divide by, and 100 is expected.
    for (const cCase c : {cCase{0, 1.0, 100}, cCase{3, 2.0, 266}, cCase{8, 1.0, 100}, cCase{256, 0.5, 3}}) {
        cGuidelineVanishPoint1 one(mClip, {120, 80}, false);
        one.SetRayCount(c.rays);
        one.SetAlpha(255);
        one.SetColor(0xff8040c4u);
        one.SetAssist(false);
        EXPECT_EQ(one.LatticeSpacing(), c.spacing);
        cRecordingHud hud(c.zoom);
        one.Draw(*mClip, hud);
        // Two lines for the cross and two for each ray, one on either side of the point; 3 rays
        // make 8 lines.
        ASSERT_EQ(hud.lines.size(), 2u + 2u * size_t(c.rays)) << c.rays;
        // The cross: 10 screen pixels each way, in the full colour.
        EXPECT_NEAR(hud.lines[0].from.x, 120 - 10 / c.zoom, 1e-9);
        EXPECT_EQ(hud.lines[0].color, 0xff8040c4u);
        const cPoint2D v(120, 80);
        for (int32_t i = 0; i < c.rays; ++i) {
            // The angles cover only half a turn because each ray is drawn both ways. With 8 rays
            // they lie 22.5 degrees apart.
            const double t = i * std::numbers::pi / c.rays;
            // The sine is negated, so the fan turns toward negative y: ray 4 of 8 points along (0,
            // -1).
            const cPoint2D u(std::cos(t), -std::sin(t));
            for (int32_t side = 0; side < 2; ++side) {
                const double sign = side == 0 ? 1.0 : -1.0;
                const auto& line = hud.lines[size_t(2 + 2 * i + side)];
                // Left open within 50 screen pixels, running 100000 canvas units.
                EXPECT_NEAR(line.from.x, v.x + sign * u.x * 50 / c.zoom, 1e-4) << c.rays << " ray " << i;
                EXPECT_NEAR(line.from.y, v.y + sign * u.y * 50 / c.zoom, 1e-4) << c.rays << " ray " << i;
                // The far end gets a wider tolerance, since a tiny error in direction grows with
                // distance: one millionth of a radian is already 0.1 units after 100000.
                EXPECT_NEAR(line.to.x, v.x + sign * u.x * 100000, 1e-1) << c.rays << " ray " << i;
                EXPECT_NEAR(line.to.y, v.y + sign * u.y * 100000, 1e-1) << c.rays << " ray " << i;
                // A quarter of each channel, alpha too.
                EXPECT_EQ(line.color, 0x3f201031u) << c.rays;
            }
        }
    }
}

// Counts and places the lattice lines of each kind, and checks that the kinds without a lattice
// draw none.
TEST_F(GuidelineVanish, EachKindDrawsItsLattice) {
    struct cCase {
        const char* what;
        std::function<cGuideline*(cMultiProject*)> make;
        size_t latticeLines;
    };
    // With the grid there are two centre lines and four more for each of 999 steps, 3998 in all.
    // Two points have one centre line and two more per step, 1999 in all.
    const cCase cases[] = {
        {"one point", [](cMultiProject* clip) { return new cGuidelineVanishPoint1(clip, {0, 0}, false); }, 0},
        {"one point, grid", [](cMultiProject* clip) { return new cGuidelineVanishPoint1(clip, {0, 0}, true); },
         2 + 4 * 999},
        {"two points", [](cMultiProject* clip) { return new cGuidelineVanishPoint2(clip, {0, 0}, {9, 0}); },
         1 + 2 * 999},
        {"three points", [](cMultiProject* clip) { return new cGuidelineVanishPoint3(clip, {0, 0}, {9, 0}, {5, 5}); },
         0},
    };
    for (const cCase& c : cases) {
        // The case functions return a bare new object, so the unique_ptr has to take it over at
        // once.
        std::unique_ptr<cGuideline> guideline(c.make(mClip));
        auto& vanish = dynamic_cast<cGuidelineVanishPoints&>(*guideline);
        // Removing the rays and the assist mark leaves the lattice and the crosses, so the total
        // can be checked exactly.
        vanish.SetRayCount(0);
        guideline->SetAssist(false);
        cRecordingHud hud;
        guideline->Draw(*mClip, hud);
        // Without rays each point draws its cross only.
        ASSERT_EQ(hud.lines.size(), c.latticeLines + 2 * size_t(vanish.GetPointCount())) << c.what;
        if (c.latticeLines == 0)
            continue;
        // The centre of the 400 x 300 clip, lines 100 apart, each 10000 either side of the centre.
        EXPECT_EQ(hud.lines[0].from, cPoint2D(200, 150 - 10000)) << c.what;
        EXPECT_EQ(hud.lines[0].to, cPoint2D(200, 150 + 10000)) << c.what;
        // Each step adds a group of four lines with the grid and two without, the one to the right
        // first. The last group therefore starts this many places before the end of the lattice:
        // 3998 - 4 = 3994, or 1999 - 2 = 1997.
        const size_t step = c.latticeLines == 2 + 4 * 999 ? 4 : 2;
        const auto& lastRight = hud.lines[c.latticeLines - step];
        // The outermost line lies at 200 + 99900 = 100100, far beyond the clip.
        EXPECT_EQ(lastRight.from.x, 200 + 999 * 100) << c.what;
    }
}

// Fixes which directions the mark shows and in what order, since the lines are compared by index.
TEST_F(GuidelineVanish, TheAssistMarkShowsEveryDirectionAStrokeCanTake) {
    struct cCase {
        const char* what;
        std::function<cGuideline*(cMultiProject*)> make;
        std::vector<cPoint2D> directions; // in drawing order
    };
    // The pointer at (100, 100); the mark runs 50 screen pixels each way along each direction.
    const cCase cases[] = {
        {"one point", [](cMultiProject* c) { return new cGuidelineVanishPoint1(c, {100, 0}, false); }, {{0, 1}}},
        {"one point, grid", [](cMultiProject* c) { return new cGuidelineVanishPoint1(c, {0, 100}, true); },
         {{0, 1}, {1, 0}, {1, 0}}},
        {"two points", [](cMultiProject* c) { return new cGuidelineVanishPoint2(c, {100, 0}, {400, 500}); },
         {{0, 1}, {0, 1}, {-0.6, -0.8}}},
        {"three points", [](cMultiProject* c) { return new cGuidelineVanishPoint3(c, {100, 0}, {0, 100}, {130, 140}); },
         {{0, 1}, {1, 0}, {-0.6, -0.8}}},
    };
    // The mark takes its centre from the shared pen event and not from an argument, so the event
    // is filled in before drawing.
    GetInputState().currentPenEvent.x = 100;
    GetInputState().currentPenEvent.y = 100;
    for (const cCase& c : cases) {
        std::unique_ptr<cGuideline> guideline(c.make(mClip));
        auto& vanish = dynamic_cast<cGuidelineVanishPoints&>(*guideline);
        // At zoom 2 the 50 screen pixels become 25 canvas units, the factor used in the
        // comparisons below.
        cRecordingHud hud(2.0);
        vanish.DrawAssistMark(*mClip, hud);
        ASSERT_EQ(hud.lines.size(), c.directions.size()) << c.what;
        for (size_t i = 0; i < c.directions.size(); ++i) {
            // A unit vector from the vanishing point to the pointer: for (400, 500) the difference
            // is (-300, -400), of length 500, hence (-0.6, -0.8). Two points also expect the
            // vertical, which here coincides with the direction of point 1.
            const cPoint2D& u = c.directions[i];
            EXPECT_NEAR(hud.lines[i].from.x, 100 + u.x * 25, 1e-4) << c.what << " " << i;
            EXPECT_NEAR(hud.lines[i].from.y, 100 + u.y * 25, 1e-4) << c.what << " " << i;
            EXPECT_NEAR(hud.lines[i].to.x, 100 - u.x * 25, 1e-4) << c.what << " " << i;
            EXPECT_NEAR(hud.lines[i].to.y, 100 - u.y * 25, 1e-4) << c.what << " " << i;
        }
        // Nothing while another guideline assists.
        guideline->SetAssist(false);
        cRecordingHud quiet;
        vanish.DrawAssistMark(*mClip, quiet);
        EXPECT_TRUE(quiet.lines.empty()) << c.what;
    }
    // Puts an empty pen event back, so that the position (100, 100) does not reach later tests.
    GetInputState().currentPenEvent = cPenEvent();
}

// Follows one guideline through snapping, picking, dragging and transforming; the later steps
// build on the positions the earlier ones leave.
TEST_F(GuidelineVanish, SnapAndPickWithinTheMarge) {
    cGuidelineVanishPoint3 three(mClip, {100, 100}, {100, 110}, {300, 300});
    three.SetMarge(16);
    struct cCase {
        cPoint2D point;
        bool snaps;
        cPoint2D to;
    };
    // The margin is inclusive: a distance of 16 snaps and 16.01 does not. (100, 106) is only 4
    // from point 2 and 6 from point 1, yet goes to point 1, so order decides and not distance.
    // (100, 125) is 25 from point 1 and reaches only point 2.
    const cCase cases[] = {
        {{116, 100}, true, {100, 100}},
        {{116.01, 100}, false, {}},
        // Within reach of points 1 and 2: the first one tested wins.
        {{100, 106}, true, {100, 100}},
        {{100, 125}, true, {100, 110}},
        {{300, 284}, true, {300, 300}},
    };
    for (const cCase& c : cases) {
        cPoint2D snapped(-1, -1);
        EXPECT_EQ(three.Snap(c.point, snapped), c.snaps) << c.point.x << "," << c.point.y;
        if (c.snaps) {
            EXPECT_EQ(snapped, c.to) << c.point.x << "," << c.point.y;
        }
    }
    // With snapping off even an exact hit on point 1 is refused.
    three.SetSnap(false);
    cPoint2D snapped;
    EXPECT_FALSE(three.Snap({100, 100}, snapped));

    // Picking point 3 and dragging it; the picked handle is drawn larger while highlighted.
    cPoint2D handle;
    EXPECT_TRUE(three.PickHandle({310, 305}, handle));
    EXPECT_EQ(handle, cPoint2D(300, 300));
    // The index counts from zero, so 2 is point 3; OnDrag then moves the point this index names.
    EXPECT_EQ(three.GetPickedHandle(), 2);
    three.OnDrag({320, 330});
    EXPECT_EQ(three.GetPoint3(), cPoint2D(320, 330));
    three.Highlight();
    cRecordingHud hud;
    three.Draw(*mClip, hud);
    ASSERT_EQ(hud.handles.size(), 3u);
    EXPECT_EQ(hud.handles[0].size, 0);
    // Only the picked handle grows; handle 0 keeps size 0 although the whole guideline is
    // highlighted.
    EXPECT_EQ(hud.handles[2].size, 1);
    EXPECT_EQ(hud.handles[2].at, cPoint2D(320, 330));
    EXPECT_FALSE(three.PickHandle({200, 200}, handle));
    // A failed pick also clears the earlier one, which is why the drag that follows leaves point 3
    // where it was.
    EXPECT_EQ(three.GetPickedHandle(), -1);
    three.OnDrag({1, 1});
    EXPECT_EQ(three.GetPoint3(), cPoint2D(320, 330));

    // Moving and scaling with the canvas.
    three.Translate(5, -10);
    three.Scale(2, 0.5);
    // The shift comes before the scale: (100, 100) becomes (105, 90) and then (210, 45). The other
    // order would give (205, 40).
    EXPECT_EQ(three.GetPoint1(), cPoint2D(210, 45));
    EXPECT_EQ(three.GetPoint3(), cPoint2D(650, 160));
}

// Sends pen events through a whole stroke: the start, a move too short to choose a direction, the
// choice, a held position and the release.
TEST_F(GuidelineVanish, TheAssistHoldsAStrokeToTheBestAlignedDirection) {
    struct cCase {
        const char* what;
        std::function<cGuideline*(cMultiProject*)> make;
        cPoint2D start;
        cPoint2D stroke; // the first position at least 10 units away, which chooses the direction
        cPoint2D later;  // a later position, held to the chosen line
        cPoint2D target; // where the chosen line aims (the start itself: the position is left alone)
    };
    // Each target only names a direction from the start. (101, 50) stands for the horizontal, so
    // the later position (160, 70) is held at (160, 50); (200, 101) stands for the vertical, so
    // (230, 160) becomes (200, 160). When the stroke starts on the vanishing point there is no
    // direction toward it and positions pass unchanged.
    const cCase cases[] = {
        {"one point, grid off", [](cMultiProject* c) { return new cGuidelineVanishPoint1(c, {0, 0}, false); },
         {100, 50}, {100, 70}, {130, 90}, {0, 0}},
        {"one point, grid on, mostly horizontal",
         [](cMultiProject* c) { return new cGuidelineVanishPoint1(c, {0, 0}, true); }, {100, 50}, {120, 53},
         {160, 70}, {101, 50}},
        {"two points, closer to vertical",
         [](cMultiProject* c) { return new cGuidelineVanishPoint2(c, {0, 50}, {400, 50}); }, {200, 100}, {201, 115},
         {230, 160}, {200, 101}},
        // The diagonal toward point 1 ties with the vertical: point 1 wins.
        {"two points, tie", [](cMultiProject* c) { return new cGuidelineVanishPoint2(c, {100, 100}, {1200, -900}); },
         {200, 100}, {210, 110}, {250, 120}, {100, 100}},
        {"three points, toward point 3",
         [](cMultiProject* c) { return new cGuidelineVanishPoint3(c, {0, 0}, {400, 0}, {200, 1000}); }, {200, 100},
         {201, 120}, {220, 300}, {200, 1000}},
        {"start on the point", [](cMultiProject* c) { return new cGuidelineVanishPoint1(c, {100, 50}, false); },
         {100, 50}, {100, 70}, {130, 90}, {100, 50}},
    };
    for (const cCase& c : cases) {
        cGuideline* guideline = c.make(mClip);
        List().Append(guideline); // the newest guideline assists
        // Assist changes the event in place, so the helper builds a new event for each position
        // and returns what is left in it. Buttons 1 means pressed and 0 released.
        auto send = [&](cPoint2D at, uint32_t buttons) {
            cPenEvent event(at.x, at.y);
            event.buttons = buttons;
            guideline->Assist(event);
            return cPoint2D(event.x, event.y);
        };
        EXPECT_EQ(send(c.start, 1), c.start) << c.what;
        // A step of (3, 4) is 5 units long, below the 10 needed, so the pen is still held at the
        // start.
        EXPECT_EQ(send({c.start.x + 3, c.start.y + 4}, 1), c.start) << c.what; // not yet 10 units
        EXPECT_EQ(send(c.stroke, 1), c.start) << c.what;                        // chooses, still at the start
        // Foot would divide by zero if the target were the start, so that case expects the later
        // position itself.
        const cPoint2D expected = c.target == c.start ? c.later : Foot(c.later, c.start, c.target);
        const cPoint2D held = send(c.later, 1);
        EXPECT_NEAR(held.x, expected.x, 1e-9) << c.what;
        EXPECT_NEAR(held.y, expected.y, 1e-9) << c.what;
        send(c.later, 0); // the release ends the stroke
        // After the release, a move without a button must pass through unchanged; this shows that
        // the chosen line was dropped.
        EXPECT_EQ(send({5, 5}, 0), cPoint2D(5, 5)) << c.what;
        // Taken out again so that the next case begins without this guideline in the list.
        List().Remove(guideline);
    }
    // A guideline that does not assist leaves the pen alone.
    cGuidelineVanishPoint1 idle(mClip, {0, 0}, false);
    idle.SetAssist(false);
    cPenEvent event(40, 30);
    // The button is down, so the pen is left alone because assist is off and not because no stroke
    // is under way.
    event.buttons = 1;
    idle.Assist(event);
    EXPECT_EQ(event.x, 40);
}

// Saves one guideline of each plain kind and one made from lines, checks some of the stored text,
// then loads everything back and compares types and values.
TEST_F(GuidelineVanish, SettingsRoundTripThroughTheClip) {
    auto* one = Add<cGuidelineVanishPoint1>(cPoint2D(12.5, -3), true);
    one->SetRayCount(5);
    Add<cGuidelineVanishPoint2>(cPoint2D(-40, 60), cPoint2D(1e6, 60.25));
    Add<cGuidelineVanishPoint3>(cPoint2D(1, 2), cPoint2D(3, 4), cPoint2D(5, 6));
    auto* fromLines = static_cast<cGuidelineVanishPoint1FromLines*>(CreateGuideline(13, mClip));
    // Both lines end at (100, 50), so that is also where they meet, and the fourth click finishes
    // the placing.
    for (const cPoint2D& at : {cPoint2D(0, 0), cPoint2D(100, 50), cPoint2D(0, 100), cPoint2D(100, 50)})
        Click(*fromLines, at);
    ASSERT_TRUE(fromLines->IsPlaced());
    // The point comes from a computed intersection and is compared with a tolerance; points given
    // directly are compared exactly.
    EXPECT_NEAR(fromLines->GetOrigin().x, 100, 1e-9);
    EXPECT_NEAR(fromLines->GetOrigin().y, 50, 1e-9);
    List().Append(fromLines);
    fromLines->SetAssist(false);
    mClip->SaveSettings();
    // The number before the underscore is the position in the list. The guideline made from lines
    // was appended fourth, so its keys begin with 3.
    EXPECT_EQ(Text(mClip->mInformation.GetValue(u"Guideline", u"0_origine")), "12.5 -3");
    EXPECT_EQ(Text(mClip->mInformation.GetValue(u"Guideline", u"0_grid")), "1");
    EXPECT_EQ(Text(mClip->mInformation.GetValue(u"Guideline", u"0_raycount")), "5");
    EXPECT_EQ(Text(mClip->mInformation.GetValue(u"Guideline", u"1_origine2")), "1e+06 60.25");
    EXPECT_EQ(Text(mClip->mInformation.GetValue(u"Guideline", u"3_kind")), "13");

    mClip->LoadSettings(true, nullptr);
    // Four and not eight: loading replaces the guidelines already in the list.
    ASSERT_EQ(List().GetCount(), 4);
    const auto* loadedOne = dynamic_cast<const cGuidelineVanishPoint1*>(List().GetAt(0));
    ASSERT_NE(loadedOne, nullptr);
    EXPECT_EQ(loadedOne->GetOrigin(), cPoint2D(12.5, -3));
    EXPECT_TRUE(loadedOne->GetGrid());
    EXPECT_EQ(loadedOne->GetRayCount(), 5);
    const auto* loadedTwo = dynamic_cast<const cGuidelineVanishPoint2*>(List().GetAt(1));
    ASSERT_NE(loadedTwo, nullptr);
    EXPECT_EQ(loadedTwo->GetPoint2(), cPoint2D(1e6, 60.25));
    const auto* loadedThree = dynamic_cast<const cGuidelineVanishPoint3*>(List().GetAt(2));
    ASSERT_NE(loadedThree, nullptr);
    EXPECT_EQ(loadedThree->GetPoint3(), cPoint2D(5, 6));
    auto* loadedLines = dynamic_cast<cGuidelineVanishPoint1FromLines*>(List().GetAt(3));
    ASSERT_NE(loadedLines, nullptr);
    // The kind has to survive as 13; the cast alone would not show a wrong number, nor would the
    // origin, which the plain one-point kind has as well.
    EXPECT_EQ(loadedLines->GetKind(), 13);
    EXPECT_TRUE(loadedLines->IsPlaced());
    EXPECT_EQ(loadedLines->GetOrigin(), cPoint2D(100, 50));
    // Loaded placed: it draws its rays, not construction lines.
    cRecordingHud hud;
    loadedLines->Draw(*mClip, hud);
    // Two lines for the cross and two for each of the 8 default rays.
    EXPECT_EQ(hud.lines.size(), 2u + 16u);
}

// Loads settings with faults in single values, then a list in which one whole guideline cannot be
// made.
TEST_F(GuidelineVanish, DamagedOrMissingSettingsReadAsDefaultsAndAnUnknownGuidelineIsNamed) {
    struct cCase {
        const char* what;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        int32_t rays;
        std::vector<cPoint2D> points;
        bool grid;
    };
    // A missing point key reads as (100, 100), even for point 2 of three, where a new guideline
    // would have (300, 100). A key that is present but unreadable gives zero for the part in
    // question: "4" becomes (4, 0) and "nan 3" becomes (0, 3). Ray counts are held between 0 and
    // 256, so 300 gives 256 and -4 gives 0, while a missing count gives 8.
    const cCase cases[] = {
        {"point 2 missing",
         {{u"0_kind", u"12"}, {u"0_origine1", u"1 2"}, {u"0_origine3", u"5 6"}, {u"0_raycount", u"3"}},
         3,
         {{1, 2}, {100, 100}, {5, 6}},
         false},
        {"ray count too large, unreadable point",
         {{u"0_kind", u"10"}, {u"0_origine", u"abc"}, {u"0_raycount", u"300"}, {u"0_grid", u"7"}},
         256,
         {{0, 0}},
         true},
        {"half a point, no ray count", {{u"0_kind", u"11"}, {u"0_origine1", u"4"}, {u"0_origine2", u"nan 3"}}, 8,
         {{4, 0}, {0, 3}}, false},
        {"negative ray count", {{u"0_kind", u"13"}, {u"0_raycount", u"-4"}}, 0, {{100, 100}}, false},
    };
    for (const cCase& c : cases) {
        cConfigFile file;
        file.SetString(u"Guideline", u"count", u"1");
        for (const auto& [key, value] : c.keys)
            file.SetString(u"Guideline", key, value);
        // The same list is loaded for every case and must hold one guideline each time, so the
        // previous case's guideline has to be gone.
        List().LoadSettings(file, u"Guideline");
        ASSERT_EQ(List().GetCount(), 1) << c.what;
        const auto* vanish = dynamic_cast<const cGuidelineVanishPoints*>(List().GetAt(0));
        ASSERT_NE(vanish, nullptr) << c.what;
        // Loading skips the placing phases: the guideline must be placed and visible without any
        // pointer event.
        EXPECT_TRUE(vanish->IsPlaced()) << c.what;
        EXPECT_FALSE(vanish->IsHidden()) << c.what;
        EXPECT_EQ(vanish->GetRayCount(), c.rays) << c.what;
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(vanish->GetVanishPoint(int32_t(i)), c.points[i]) << c.what << " point " << i;
        // Kind 13 derives from the one-point guideline, so the cast succeeds for it and its grid
        // flag is checked too.
        if (const auto* one = dynamic_cast<const cGuidelineVanishPoint1*>(vanish)) {
            EXPECT_EQ(one->GetGrid(), c.grid) << c.what;
        }
    }
    // Damaged values are replaced silently; a warning is expected only for a guideline that cannot
    // be made at all.
    EXPECT_TRUE(gVanishWarnings.empty());

    // A guideline of a kind this program cannot make is named; the ones after it still load.
    cConfigFile file;
    file.SetString(u"Guideline", u"count", u"3");
    file.SetString(u"Guideline", u"0_kind", u"10");
    file.SetString(u"Guideline", u"1_kind", u"77");
    file.SetString(u"Guideline", u"1_label", u"Street");
    file.SetString(u"Guideline", u"2_kind", u"11");
    file.SetString(u"Guideline", u"2_origine1", u"7 8");
    List().LoadSettings(file, u"Guideline");
    // The guideline with kind 77 leaves no gap, so the one stored under 2 ends up at index 1.
    ASSERT_EQ(List().GetCount(), 2);
    EXPECT_EQ(static_cast<const cGuidelineVanishPoint2*>(List().GetAt(1))->GetPoint1(), cPoint2D(7, 8));
    ASSERT_EQ(gVanishWarnings.size(), 1u);
    // The message carries the stored position 1, the label and the unknown kind, enough to tell
    // which guideline was dropped.
    EXPECT_EQ(gVanishWarnings[0], "text 11022460 1 \"Street\" (77)");
}

// Feeds word lists to ScriptAdd, where the first word names the kind and the rest are pairs of key
// and value.
TEST_F(GuidelineVanish, ScriptWordsMakeAPlacedGuideline) {
    struct cCase {
        std::vector<const char16_t*> words;
        int32_t kind; // -1: none made
        std::vector<cPoint2D> points;
        bool grid;
    };
    // The last of two x values wins, and a trailing y without a value leaves 0. "ON" turns the
    // grid on while "yes" does not. The unknown key zz is passed over, and "inf" gives 0. Kind
    // names must match in case, so "VanishPoint1" makes nothing, and neither does an empty list.
    // Points not named take script defaults, such as (200, 0) for point 2 of three, which differ
    // from those of the factory.
    const cCase cases[] = {
        {{u"vanishpoint1", u"x", u"120", u"y", u"-5.5", u"grid", u"ON"}, 10, {{120, -5.5}}, true},
        {{u"vanishpoint1", u"grid", u"yes", u"x", u"1", u"x", u"2", u"y"}, 10, {{2, 0}}, false},
        {{u"vanishpoint2", u"y2", u"30"}, 11, {{0, 0}, {100, 30}}, false},
        {{u"vanishpoint3", u"x1", u"inf", u"zz", u"9"}, 12, {{0, 0}, {200, 0}, {100, 100}}, false},
        {{u"VanishPoint1"}, -1, {}, false},
        {{}, -1, {}, false},
    };
    for (const cCase& c : cases) {
        std::vector<cWString> words;
        for (const char16_t* word : c.words)
            words.emplace_back(word);
        // The list is not emptied between cases, so success is measured as one more than before.
        const int32_t before = List().GetCount();
        EXPECT_EQ(List().ScriptAdd(words), c.kind < 0 ? -1 : 0);
        if (c.kind < 0) {
            EXPECT_EQ(List().GetCount(), before);
            continue;
        }
        ASSERT_EQ(List().GetCount(), before + 1);
        // Index 0 holds the newest guideline here although earlier cases are still in the list:
        // ScriptAdd puts it at the front, whereas Append adds at the end.
        const auto* vanish = dynamic_cast<const cGuidelineVanishPoints*>(List().GetAt(0));
        ASSERT_NE(vanish, nullptr);
        EXPECT_EQ(vanish->GetKind(), c.kind);
        EXPECT_TRUE(vanish->IsPlaced());
        EXPECT_FALSE(vanish->IsHidden());
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(vanish->GetVanishPoint(int32_t(i)), c.points[i]) << c.kind << " point " << i;
        if (const auto* one = dynamic_cast<const cGuidelineVanishPoint1*>(vanish)) {
            EXPECT_EQ(one->GetGrid(), c.grid);
        }
    }
    // The name lookup also knows kinds other than perspective ones, while "all" names no single
    // kind and must give kGuidelineNoKind.
    EXPECT_EQ(GuidelineKindFromName(cWString(u"marks")), kGuidelineMarks);
    EXPECT_EQ(GuidelineKindFromName(cWString(u"all")), kGuidelineNoKind);
}

} // namespace
