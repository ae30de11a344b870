/*
 * Checks how a temporary shape, the paint target, takes over from the current one and gives way
 * again, and how the callback tools and the interactive adjust build on that. Named shapes write
 * each life-cycle call to one global log, so a test can compare the exact order of hide, suspend,
 * activate and deactivate. The fixture makes a base shape current before each test, and pen events
 * then go to whichever shape is current. The adjust tests also record the values passed to the
 * setter and the circles and reticules drawn on an overlay.
 */
#include "tools/shapes/callback_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/neighbours.h"
#include "foundation/wide_string.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"

namespace {

using tTargetLog = std::vector<std::string>;
tTargetLog gTargetLog;

// A shape that logs its operations under its name.
struct cNamedShape : cShape {
    const char* name;
};

// The cast holds because only MakeShape installs the callbacks that call this, and it puts them
// into cNamedShape records.
const char* NameOf(cShape* shape) {
    return static_cast<cNamedShape*>(shape)->name;
}

// The lambdas capture nothing and take the name from the shape they are handed, so they still work
// in the returned record. Members not set here stay zero or null from the value initialisation.
cNamedShape MakeShape(const char* name) {
    cNamedShape shape{};
    shape.name = name;
    shape.PenEvent = [](cShape*, cPenEvent&) {};
    shape.HideFeedback = [](cShape* s, const cWString*) { gTargetLog.push_back(std::string("hide ") + NameOf(s)); };
    shape.Suspend = [](cShape* s) { gTargetLog.push_back(std::string("suspend ") + NameOf(s)); };
    shape.Deactivate = [](cShape* s, const cWString*) { gTargetLog.push_back(std::string("deactivate ") + NameOf(s)); };
    shape.Activate = [](cShape* s) { gTargetLog.push_back(std::string("activate ") + NameOf(s)); };
    shape.Abort = ShapeNoOp;
    shape.Apply = [](cShape*) -> uint8_t { return 1; };
    return shape;
}

// The flags given to the second selection hook, in order: true for a target pushed, false for the
// end.
std::vector<bool> gPanelTarget;

void FirstAction(cShape*, cPenEvent&) {
    gTargetLog.push_back("first action");
}
void SecondAction(cShape*, cPenEvent&) {
    gTargetLog.push_back("second action");
}
void FirstEnd(cShape*) {
    gTargetLog.push_back("first end");
}
void SecondEnd(cShape*) {
    gTargetLog.push_back("second end");
}
void ApplyLogged(cShape*) {
    gTargetLog.push_back("apply");
}

cPenEvent EventAt(double x, double y, uint32_t buttons) {
    cPenEvent event{};
    event.x = x;
    event.y = y;
    event.buttons = buttons;
    return event;
}

class PaintTarget : public ::testing::Test {
protected:
    void SetUp() override {
        gTargetLog.clear();
        gPanelTarget.clear();
        SetShapeSelectionHooks({nullptr, [](bool active) { gPanelTarget.push_back(active); }});
        SetCurrentShape(&mBase);
        // Cleared a second time because making the base shape current logs too, while the tests
        // expect a log that starts with their own first step.
        gTargetLog.clear();
    }
    void TearDown() override {
        // Comes first, while mBase is still current or set aside: a test may finish with a tool
        // running, as the cancel test does.
        EndCallbackTool();
        SetShapeSelectionHooks({});
        // mBase dies with the fixture, so the global record must not keep pointing to it.
        SetCurrentShapeRecord(nullptr);
        GetMainPaintContext() = cPaintContext{};
    }

    // Hands an event to the current shape as the canvas does.
    static void Send(cPenEvent event) { CallShapePenEvent(GetCurrentShape(), event); }

    cNamedShape mBase = MakeShape("base");
};

TEST_F(PaintTarget, TwoTargetsInARowEndOnceBackToTheShapeBeforeTheFirst) {
    cNamedShape first = MakeShape("first");
    cNamedShape second = MakeShape("second");
    ActivatePaintTarget(&first);
    EXPECT_EQ(GetSavedShape(), &mBase);
    ActivatePaintTarget(&second);
    // The second target replaces the first without saving it, so the shape set aside is still the
    // base. Otherwise the single end below would return to "first".
    EXPECT_EQ(GetSavedShape(), &mBase);
    EXPECT_EQ(GetCurrentShape(), &second);
    EndPaintTarget();
    EXPECT_EQ(GetCurrentShape(), &mBase);
    EXPECT_FALSE(IsPaintTargetActive());
    // The base is hidden and suspended because it will come back. The first target is hidden and
    // deactivated because it will not, and the base is not activated between the two targets.
    EXPECT_EQ(gTargetLog, (tTargetLog{"hide base", "suspend base", "activate first", "hide first", "deactivate first",
                                      "activate second", "hide second", "deactivate second", "activate base"}));
    EXPECT_EQ(gPanelTarget, (std::vector<bool>{true, true, false}));

    // Ending with nothing pushed only tells the main panel.
    gTargetLog.clear();
    EndPaintTarget();
    ActivatePaintTarget(nullptr);
    EXPECT_TRUE(gTargetLog.empty());
    EXPECT_EQ(GetCurrentShape(), &mBase);
}

TEST_F(PaintTarget, LeavingATargetLeavesTheShapeSetAsideToo) {
    cNamedShape target = MakeShape("target");
    ActivatePaintTarget(&target);
    gTargetLog.clear();
    LeaveCurrentShape(nullptr);
    // The base was already suspended when the target came up and is suspended again here before
    // its deactivation. It is neither hidden nor activated, yet it is the current record
    // afterwards.
    EXPECT_EQ(gTargetLog,
              (tTargetLog{"hide target", "suspend target", "deactivate target", "suspend base", "deactivate base"}));
    EXPECT_EQ(GetCurrentShape(), &mBase);
    EXPECT_FALSE(IsPaintTargetActive());
}

TEST_F(PaintTarget, ASecondToolEndsTheFirstAndReturnsToTheShapeBeforeIt) {
    ASSERT_TRUE(StartCallbackTool(FirstAction, FirstEnd));
    // A tool started with an action is known by that function's own address, which lets a caller
    // tell whose tool is running.
    EXPECT_EQ(GetCallbackToolData(), FirstAction);
    EXPECT_EQ(std::string(GetCurrentShape()->key), "meta");
    Send(EventAt(1, 1, 1));
    ASSERT_TRUE(StartCallbackTool(SecondAction, SecondEnd));
    EXPECT_EQ(GetCallbackToolData(), SecondAction);
    Send(EventAt(1, 1, 1));
    EndCallbackTool();
    // The first tool's end callback runs before the second tool gets an event, and the base is
    // activated once, after the last end, not between the tools.
    EXPECT_EQ(gTargetLog, (tTargetLog{"hide base", "suspend base", "first action", "first end", "second action",
                                      "second end", "activate base"}));
    EXPECT_EQ(GetCurrentShape(), &mBase);
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    EXPECT_EQ(GetCurrentShape(), &mBase);
}

TEST_F(PaintTarget, OperationsForwardToTheStartersCallbacks) {
    // Static because the handler captures nothing and can reach only statics. The vector is
    // cleared since it would keep its entries if the test were repeated in one process.
    static int32_t marker = 0;
    static std::vector<void*> handled;
    handled.clear();
    const tCallbackEventHandler handler = [](void* data, cPenEvent&) { handled.push_back(data); };
    ASSERT_TRUE(StartCallbackToolFull(&marker, handler, nullptr, FirstEnd, nullptr, nullptr, true));
    cShape* tool = GetCurrentShape();
    Send(EventAt(2, 2, 0));
    // The event had no button down, so a handler receives hovering as well, together with the data
    // pointer given at the start.
    EXPECT_EQ(handled, std::vector<void*>{&marker});
    // A tool started with an event handler has no action to be known by.
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    EXPECT_EQ(std::string(GetCurrentShape()->key), "meta");
    EXPECT_EQ(tool->Apply(tool), 0); // no apply callback
    // Abort ends the tool like "ShapeAbort" does.
    tool->Abort(tool, nullptr);
    EXPECT_EQ(GetCurrentShape(), &mBase);
    EXPECT_EQ(gTargetLog.back(), "activate base");

    ASSERT_TRUE(StartCallbackToolWithOverlay(FirstAction, FirstEnd, ApplyLogged, nullptr));
    tool = GetCurrentShape();
    EXPECT_EQ(tool->Apply(tool), 1);
    EXPECT_EQ(gTargetLog.back(), "apply");

    // Starting without an action or without an end callback ends the running tool.
    gTargetLog.clear();
    EXPECT_FALSE(StartCallbackTool(nullptr, FirstEnd));
    // The refused start still ends the overlay tool: its end callback runs and the base returns.
    // The next refused start finds nothing running and leaves the base current.
    EXPECT_EQ(gTargetLog, (tTargetLog{"first end", "activate base"}));
    EXPECT_FALSE(StartCallbackTool(FirstAction, nullptr));
    EXPECT_EQ(GetCurrentShape(), &mBase);
}

struct cSet {
    cTool* tool;
    double value;
};
std::vector<cSet> gSets;

void RecordSet(cTool* tool, double value) {
    gSets.push_back({tool, value});
}

// An overlay that records the circles and reticules drawn on it.
class cRecordingOverlay : public cHudContext {
public:
    void DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double rotation, const cHudStyle& style,
                     uint8_t screenUnits) override {
        (void)rotation;
        (void)screenUnits;
        // One radius is stored for each circle, so both must be equal for the record to be
        // complete.
        EXPECT_EQ(radiusX, radiusY);
        circles.push_back({centre.x, centre.y, radiusX, style.mColor});
    }
    void DrawHandleAt(const cPoint2D& point, int32_t kind, const cHudStyle& style, int32_t size) override {
        (void)size;
        // The size field holds the reticule's kind here, so a handle of kind 8 compares as 8.0.
        handles.push_back({point.x, point.y, double(kind), style.mColor});
    }
    struct cDrawn {
        double x, y, size;
        uint32_t colour;
        bool operator==(const cDrawn&) const = default;
    };
    std::vector<cDrawn> circles;
    std::vector<cDrawn> handles;
};

TEST_F(PaintTarget, TheAdjustDragsTheValueBetweenItsLimits) {
    gSets.clear();
    cTool* target = reinterpret_cast<cTool*>(&gSets); // only passed through
    ASSERT_TRUE(BeginInteractiveAdjust(RecordSet, target, 1.0, 50.0, 5.0));
    // A second start while it runs does nothing.
    EXPECT_FALSE(BeginInteractiveAdjust(RecordSet, nullptr, 0.0, 2.0, 1.0));

    // The press puts the centre so that the pointer lies on the circle of the current value.
    const double d = 5.0 * 0.7071067811865475;
    Send(EventAt(20, 30, 0)); // hovering
    Send(EventAt(10, 10, 1)); // the press
    // Neither hovering nor the press calls the setter; the value first changes with a move.
    EXPECT_TRUE(gSets.empty());
    const double cx = 10 - d;
    const double cy = 10 - d;
    struct cCase {
        double x, y;
        double value;
    };
    // The value is the pointer's distance from the centre, held between 1 and 50: (30, 40) gives
    // 50 and (6, 8) gives 10. The last case must stay last, since the drawing and the release
    // below expect 10.
    const cCase kCases[] = {
        {cx + 3, cy, 3.0},        // three units from the centre
        {cx, cy, 1.0},            // onto the centre: raised to the minimum
        {cx + 0.5, cy, 1.0},      // below the minimum
        {cx + 30, cy + 40, 50.0}, // exactly the maximum
        {cx + 300, cy, 50.0},     // lowered to the maximum
        {cx + 6, cy + 8, 10.0},
    };
    for (const cCase& c : kCases) {
        gSets.clear();
        Send(EventAt(c.x, c.y, 1));
        // The record is emptied before each move, so this proves one setter call per event, even
        // when the limited value equals the one before.
        ASSERT_EQ(gSets.size(), 1u);
        EXPECT_DOUBLE_EQ(gSets[0].value, c.value) << c.x << " " << c.y;
        EXPECT_EQ(gSets[0].tool, target);
    }

    cRecordingOverlay overlay;
    SetAdjustDisplayHooks({[] { return true; }, [] { return 0xff00ff00u; }});
    DrawShapeFeedback(GetCurrentShape(), &overlay);
    SetAdjustDisplayHooks({});
    EXPECT_EQ(overlay.circles, (std::vector<cRecordingOverlay::cDrawn>{{cx, cy, 10.0, 0xff800000u}}));
    EXPECT_EQ(overlay.handles, (std::vector<cRecordingOverlay::cDrawn>{{cx, cy, 8.0, 0xff00ff00u}}));

    // The release sets the last value once more and ends the adjust.
    gSets.clear();
    gTargetLog.clear();
    Send(EventAt(0, 0, 0));
    ASSERT_EQ(gSets.size(), 1u);
    // The release at (0, 0) lies about 9.14 from the centre, but the value stays 10: the position
    // of the release is not measured.
    EXPECT_DOUBLE_EQ(gSets[0].value, 10.0);
    EXPECT_EQ(GetCurrentShape(), &mBase);
    EXPECT_EQ(gTargetLog, tTargetLog{"activate base"});
    EXPECT_EQ(GetCallbackToolData(), nullptr);
}

TEST_F(PaintTarget, TheSecondButtonCancelsTheAdjust) {
    gSets.clear();
    ASSERT_TRUE(BeginInteractiveAdjust(RecordSet, nullptr, 0.1, 100.0, 4.0));
    cRecordingOverlay overlay;
    DrawShapeFeedback(GetCurrentShape(), &overlay);
    EXPECT_TRUE(overlay.handles.empty()); // no reticule without the display option
    ASSERT_EQ(overlay.circles.size(), 1u);
    // Before any press the circle already shows the starting value as its radius.
    EXPECT_EQ(overlay.circles[0].size, 4.0);

    Send(EventAt(10, 10, 1));
    Send(EventAt(12, 10, 1));
    gSets.clear();
    // Buttons 3 is the first button still held plus the second. The cancel makes no setter call,
    // not even one with the starting value.
    Send(EventAt(12, 10, 3));
    EXPECT_TRUE(gSets.empty());
    EXPECT_EQ(GetCurrentShape(), &mBase);
    // Nothing is left running: a new adjust starts.
    EXPECT_TRUE(BeginInteractiveAdjust(RecordSet, nullptr, 0.1, 100.0, 4.0));
}

} // namespace
