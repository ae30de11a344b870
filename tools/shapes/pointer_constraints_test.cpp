#include "tools/shapes/pointer_constraints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "tools/shapes/internal/shape_test_support.h"

namespace {

using nShapeTest::kCtrl;
using nShapeTest::kShift;
using nShapeTest::Sample;

constexpr uint32_t kAlt = 4;

// What the coordinates display was asked to show, last call of each kind.
struct cShown {
    int32_t axes = -1;
    std::string measure;
    double x = 0, y = 0;
    double angle = 0;
} gShown;

// A current clip whose pixel aspect the cases set, the constraints off and the display recorded.
class PointerConstraints : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(64, 64, u"clip"));
        ResetPointerConstraints();
        gShown = cShown{};
        cPointerConstraintDisplay display;
        display.showAxes = [](int32_t axes) {
            gShown.axes = axes;
            gShown.measure.clear();
        };
        display.showLine = [](int32_t axes, double angle, int32_t length) {
            gShown.axes = axes;
            gShown.angle = angle;
            gShown.measure = "line " + std::to_string(length);
        };
        display.showBox = [](int32_t axes, int32_t width, int32_t height) {
            gShown.axes = axes;
            gShown.measure = "box " + std::to_string(width) + " " + std::to_string(height);
        };
        display.showOffset = [](int32_t axes, int32_t dx, int32_t dy) {
            gShown.axes = axes;
            gShown.measure = "offset " + std::to_string(dx) + " " + std::to_string(dy);
        };
        display.showPointer = [](double x, double y) {
            gShown.x = x;
            gShown.y = y;
        };
        SetPointerConstraintDisplay(display);
    }
    void TearDown() override {
        SetPointerConstraintDisplay({});
        ResetPointerConstraints();
        cClipTest::TearDown();
    }

    // Feeds the freehand constraint a stroke from (100, 100): the first event holds Shift (or not) and anchors, the
    // others are offsets from it; the last event as the constraint left it.
    static cPenEvent Stroke(const std::vector<std::pair<double, double>>& offsets, uint32_t modifiers = kShift) {
        cPenEvent first = Sample(100, 100, 1, modifiers);
        ApplyPointerConstraint(first);
        cPenEvent event = first;
        for (const auto& [dx, dy] : offsets) {
            event = Sample(100 + dx, 100 + dy, 1, modifiers);
            ApplyPointerConstraint(event);
        }
        return event;
    }
};

TEST_F(PointerConstraints, AFreehandStrokeLocksOntoTheDirectionItTakesFirst) {
    struct cCase {
        const char* name;
        double aspect;
        std::vector<std::pair<double, double>> offsets;
        uint32_t modifiers;
        double x, y; // of the last event
        ePointerDirection direction;
        int32_t axes;
    };
    const cCase cases[] = {
        {"undecided below 16 pixels on both axes", 1, {{10, 12}}, kShift, 110, 112, kDirectionUndecided, 0},
        {"16 right, 4 down: horizontal", 1, {{16, 4}}, kShift, 116, 100, kDirectionHorizontal, 1},
        {"the direction holds for the stroke",
         1,
         {{16, 4}, {40, 60}, {-5, 90}},
         kShift,
         95,
         100,
         kDirectionHorizontal,
         1},
        {"straight down: vertical", 1, {{0, 20}, {7, 30}}, kShift, 100, 130, kDirectionVertical, 2},
        {"steep: vertical", 1, {{5, 20}}, kShift, 100, 120, kDirectionVertical, 2},
        {"45 degrees falling", 1, {{20, 20}}, kShift, 120, 120, kDirectionFalling, 3},
        {"45 degrees rising", 1, {{20, -19}}, kShift, 120, 80, kDirectionRising, 3},
        {"up and left falls", 1, {{-20, -18}}, kShift, 80, 80, kDirectionFalling, 3},
        // The diagonal's y motion is the x motion over the pixel aspect ratio.
        {"pixel aspect 2", 2, {{20, 20}}, kShift, 120, 110, kDirectionFalling, 3},
        {"without Shift", 1, {{16, 4}}, 0, 116, 104, kDirectionNone, 0},
        {"Ctrl with Shift", 1, {{16, 4}}, kShift | kCtrl, 116, 104, kDirectionNone, 0},
        {"Alt with Shift", 1, {{16, 4}}, kShift | kAlt, 116, 104, kDirectionNone, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPointerConstraints();
        mClip->mPixelAspect = c.aspect;
        const cPenEvent last = Stroke(c.offsets, c.modifiers);
        EXPECT_DOUBLE_EQ(last.x, c.x);
        EXPECT_DOUBLE_EQ(last.y, c.y);
        EXPECT_EQ(GetStrokeConstraintDirection(), c.direction);
        EXPECT_EQ(gShown.axes, c.axes);
        EXPECT_EQ(gShown.x, c.x) << "the display shows the constrained position";
        EXPECT_EQ(gShown.y, c.y);
    }
}

// Only an event without the constraint ends the stroke's direction; the next Shift event anchors anew.
TEST_F(PointerConstraints, ReleasingShiftEndsTheStrokesDirection) {
    Stroke({{16, 4}});
    ASSERT_EQ(GetStrokeConstraintDirection(), kDirectionHorizontal);
    cPenEvent free = Sample(130, 140, 1);
    ApplyPointerConstraint(free);
    EXPECT_EQ(free.y, 140);
    EXPECT_EQ(GetStrokeConstraintDirection(), kDirectionNone);
    cPenEvent anchor = Sample(130, 140, 1, kShift);
    ApplyPointerConstraint(anchor);
    EXPECT_EQ(GetStrokeConstraintDirection(), kDirectionUndecided);
    cPenEvent down = Sample(133, 170, 1, kShift);
    ApplyPointerConstraint(down);
    EXPECT_EQ(down.x, 130);
    // The shapes' form of the same: the caller says whether the constraint is on.
    cPenEvent off = Sample(10, 10, 1, kShift);
    ConstrainFreehandPointer(off, false);
    EXPECT_EQ(GetStrokeConstraintDirection(), kDirectionNone);
}

// A point dragged from an anchor snaps to the nearest of eight directions, decided anew on every event, and the
// display shows the measure of the shape.
TEST_F(PointerConstraints, AnAnchoredPointSnapsToEightDirectionsAndShowsItsMeasure) {
    struct cCase {
        const char* name;
        double aspect;
        double x, y; // the event, anchor at (100, 100) unless a box case says otherwise
        uint32_t modifiers;
        double wantX, wantY;
        int32_t axes;
        std::string measure;
    };
    const cCase lines[] = {
        // The length and angle come from the offset as it came in.
        {"30 right, 10 down: horizontal", 1, 130, 110, kShift, 130, 100, 1, "line 31"},
        {"steep: vertical", 1, 105, 70, kShift, 100, 70, 2, "line 30"},
        {"diagonal", 1, 80, 115, kShift, 80, 120, 3, "line 25"},
        {"diagonal at pixel aspect 2", 2, 140, 115, kShift, 140, 120, 3, "line 42"},
        {"within 16 pixels: as it is", 1, 110, 105, kShift, 110, 105, -1, ""},
        {"no Shift", 1, 130, 110, 0, 130, 110, 0, "line 31"},
        {"Shift and Ctrl", 1, 130, 110, kShift | kCtrl, 130, 110, 0, "line 31"},
    };
    for (const cCase& c : lines) {
        SCOPED_TRACE(c.name);
        ResetPointerConstraints();
        gShown = cShown{};
        mClip->mPixelAspect = c.aspect;
        cPenEvent event = Sample(c.x, c.y, 1, c.modifiers);
        ConstrainLineFromAnchor(Sample(100, 100, 1), event);
        EXPECT_DOUBLE_EQ(event.x, c.wantX);
        EXPECT_DOUBLE_EQ(event.y, c.wantY);
        EXPECT_EQ(gShown.axes, c.axes);
        EXPECT_EQ(gShown.measure, c.measure);
        EXPECT_EQ(gShown.x, c.wantX);
    }
    mClip->mPixelAspect = 1.0;
    ResetPointerConstraints();
    cPenEvent event = Sample(130, 110, 1, kShift);
    ConstrainLineFromPoint(100, 100, event);
    EXPECT_NEAR(gShown.angle, 341.565051, 1e-6);
    event = Sample(100, 80, 1, kShift);
    ConstrainLineFromPoint(100, 100, event);
    EXPECT_EQ(gShown.angle, 90.0);
    event = Sample(100, 130, 1, kShift);
    ConstrainLineFromPoint(100, 100, event);
    EXPECT_EQ(gShown.angle, 270.0);
}

// Once a direction was chosen it is kept deciding also within 16 pixels, until an event comes without Shift.
TEST_F(PointerConstraints, TheAnchorDecisionLastsWhileShiftIsHeld) {
    const cPenEvent anchor = Sample(100, 100, 1);
    cPenEvent event = Sample(130, 105, 1, kShift);
    ConstrainOffsetFromAnchor(anchor, event);
    EXPECT_EQ(GetAnchorConstraintDirection(), kDirectionHorizontal);
    EXPECT_EQ(gShown.measure, "offset 30 0");
    event = Sample(103, 110, 1, kShift);
    ConstrainOffsetFromAnchor(anchor, event);
    EXPECT_EQ(event.x, 100) << "near the anchor, still constrained";
    EXPECT_EQ(GetAnchorConstraintDirection(), kDirectionVertical);
    event = Sample(103, 110, 1);
    ConstrainOffsetFromAnchor(anchor, event);
    EXPECT_EQ(event.x, 103);
    EXPECT_EQ(GetAnchorConstraintDirection(), kDirectionNone);
    EXPECT_EQ(gShown.measure, "offset 3 10");
}

// The box measure counts the pixel cells the box covers: a corner on a cell's edge does not reach into the next.
TEST_F(PointerConstraints, TheBoxMeasureCountsCoveredPixels) {
    const struct {
        double anchor, corner;
        int32_t width;
    } cases[] = {{10.0, 20.0, 9}, {10.5, 20.5, 10}, {20.0, 10.0, 9}, {10.25, 10.75, 0}};
    for (const auto& c : cases) {
        cPenEvent event = Sample(c.corner, c.corner, 1);
        ConstrainBoxFromAnchor(Sample(c.anchor, c.anchor, 1), event);
        EXPECT_EQ(gShown.measure, "box " + std::to_string(c.width) + " " + std::to_string(c.width))
            << c.anchor << " to " << c.corner;
    }
}

} // namespace
