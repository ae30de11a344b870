// The rows of the action table that command the current tool's slots and the current shape, run through the
// dispatcher: each row reaches its slot with its constant arguments, an empty slot or a missing tool or shape does
// nothing, a shape that paints applies and aborts only on an editable image, and the freehand-line row selects the
// main panel's entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "gui/input_state.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/test_helpers.h"
#include "mainwindow/shape_entries.h"
#include "mainwindow/tool_actions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/shape.h"

namespace {

// The recording slots below are lambdas without captures, so the log they share has to live at
// namespace scope. SetUp empties it, and the tests that loop over recorded cases empty it again
// before each run.
std::vector<std::string> gLog;

// Coordinates are cut to whole numbers, so a call at 7,9 with flags 0 reads "begin 7,9 0".
std::string Sample(const char* slot, const cPenEvent& event, int32_t flags) {
    return std::string(slot) + " " + std::to_string(int(event.x)) + "," + std::to_string(int(event.y)) + " " +
           std::to_string(flags);
}

// A mismatch is logged instead of asserted: the extra "wrong context" entry makes the test's
// comparison of the whole log fail. The context must be the main one itself, not a copy, and must
// have the current tool bound.
void Check(cPaintContext* ctx) {
    if (ctx != &GetMainPaintContext() || ctx->tool != GetCurrentTool())
        gLog.push_back("wrong context");
}

// Serves as a tool factory, so each call hands over a newly allocated record that carries its own
// Free slot. InitToolBase has to run before the slots are filled, because it sets up the base
// record in which the optional slots are empty.
cTool* MakeShapeRecordingTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreeTestTool;
    tool->BeginStroke = [](cPaintContext* ctx, const cPenEvent& e, int32_t f) {
        Check(ctx);
        gLog.push_back(Sample("begin", e, f));
    };
    tool->ContinueStroke = [](cPaintContext* ctx, const cPenEvent& e, int32_t f) {
        Check(ctx);
        gLog.push_back(Sample("continue", e, f));
    };
    tool->EndStroke = [](cPaintContext* ctx, const cPenEvent& e, int32_t f) {
        Check(ctx);
        gLog.push_back(Sample("end", e, f));
    };
    tool->Nudge = [](cPaintContext* ctx, uint32_t directions, int32_t f) {
        Check(ctx);
        gLog.push_back("nudge " + std::to_string(directions) + " " + std::to_string(f));
    };
    tool->IncreaseParameter = [](cPaintContext* ctx, int32_t index) {
        Check(ctx);
        gLog.push_back("grow " + std::to_string(index));
    };
    tool->DecreaseParameter = [](cPaintContext* ctx, int32_t index) {
        Check(ctx);
        gLog.push_back("shrink " + std::to_string(index));
    };
    tool->AdjustInteractive = [](cPaintContext* ctx, int32_t f) {
        Check(ctx);
        gLog.push_back("resize " + std::to_string(f));
        return int32_t(0);
    };
    // This slot receives the tool and no context, so it compares the tool with the current one
    // itself instead of calling Check.
    tool->ResetDefaults = [](cTool* t) {
        if (t != GetCurrentTool())
            gLog.push_back("wrong tool");
        gLog.push_back("reset");
        return int32_t(0);
    };
    return tool;
}

// The base record: every optional slot empty.
cTool* MakeBareTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreeTestTool;
    return tool;
}

// The paints value decides whether the apply and abort rows ask for an editable image. The record
// is returned into a test's local variable, so it may stay current only while that test runs; the
// looping test withdraws it itself, and TearDown does so for the others.
cShape MakeRecordingShape(uint8_t paints) {
    cShape shape{};
    shape.paints = paints;
    shape.PenEvent = [](cShape*, cPenEvent&) {};
    shape.HideFeedback = ShapeNoOp;
    shape.Deactivate = ShapeNoOp;
    shape.Abort = [](cShape*, const cWString*) { gLog.push_back("abort"); };
    shape.Apply = [](cShape*) -> uint8_t {
        gLog.push_back("apply");
        return 1;
    };
    shape.EraseLast = [](cShape*, const cWString*) { gLog.push_back("erase last"); };
    return shape;
}

// Joining the entries with "; " lets one string comparison cover which slots ran, their arguments,
// their order and any call too many.
std::string JoinedLog() {
    std::string text;
    for (const std::string& entry : gLog)
        text += (text.empty() ? "" : "; ") + entry;
    return text;
}

// Gives each test a 16 by 16 clip, a rebuilt action table and two tool factories. The airbrush
// kind yields the recording tool and the pen kind the bare one, so a test chooses filled or empty
// slots by the kind it activates.
class ShapeToolActions : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 16, u"clip"));
        gLog.clear();
        RebuildActionTable();
        RegisterToolFactory(kToolKindAirbrush, MakeShapeRecordingTool);
        RegisterToolFactory(kToolKindPen, MakeBareTool);
    }
    void TearDown() override {
        // The record may have been a local variable of the finished test body, so the pointer is
        // dropped before the rest of the teardown runs.
        SetCurrentShapeRecord(nullptr);
        SetSelectionKind(kSelectionNone);
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        RegisterToolFactory(kToolKindPen, nullptr);
        FreeActionTable();
        // The main context and the stored pen event outlive a test. Without this reset a later
        // test could see this one's tool pointer or position.
        GetMainPaintContext() = cPaintContext{};
        GetInputState().currentPenEvent = cPenEvent();
        cClipTest::TearDown();
    }

    // Makes the current frame lie outside the layer, where nothing can be edited.
    void MakeImageUneditable() {
        mClip->mCurrentFrame = 1000;
        // Confirms the premise: if frame 1000 were editable after all, the cases that expect an
        // empty log would no longer exercise the guard.
        ASSERT_FALSE(mClip->IsCurrentImageEditable());
    }
};

TEST_F(ShapeToolActions, ToolRowsReachTheCurrentToolsSlots) {
    struct cCase {
        const char* action;
        const char* log;
    };
    // MouseDot makes three calls at one point, with flag 1 on the continue call alone. The four
    // moves pass one direction bit each (1, 2, 4, 8) and the same flag 1. The size rows pass index
    // 0, or index 1 where the name ends in 2.
    const cCase kCases[] = {
        {"MouseDot", "begin 7,9 0; continue 7,9 1; end 7,9 0"},
        {"ToolLeft", "nudge 1 1"},
        {"ToolRight", "nudge 2 1"},
        {"ToolUp", "nudge 4 1"},
        {"ToolDown", "nudge 8 1"},
        {"IncreaseToolsSize", "grow 0"},
        {"IncreaseToolsSize2", "grow 1"},
        {"DecreaseToolsSize", "shrink 0"},
        {"DecreaseToolsSize2", "shrink 1"},
        {"MetaResizeTool", "resize 0"},
        {"ResetTool", "reset"},
    };
    // MouseDot takes its position from the stored pen event, which is where the 7,9 in its
    // expected text comes from.
    GetInputState().currentPenEvent = cPenEvent(7, 9);
    ActivateToolKind(kToolKindAirbrush, kActivateSwitch);
    ASSERT_NE(GetCurrentTool(), nullptr);
    for (const cCase& c : kCases) {
        gLog.clear();
        // Another binding of the context's tool must not mislead the row.
        GetMainPaintContext().tool = nullptr;
        // If the row used the context as it stands, with a null tool, Check would add "wrong
        // context" to the log. An exact match therefore shows that the current tool was bound
        // again first.
        RunActionList(c.action);
        EXPECT_EQ(JoinedLog(), c.log) << c.action;
    }
}

TEST_F(ShapeToolActions, ToolRowsDoNothingWithoutATool) {
    const char* const kRows =
        "MouseDot,ToolLeft,ToolDown,IncreaseToolsSize,DecreaseToolsSize2,MetaResizeTool,ResetTool";
    // No tool has been activated yet. Seven rows run in one call, and the log has to stay empty
    // through all of them.
    RunActionList(kRows);
    EXPECT_EQ(JoinedLog(), "");
    // A tool that leaves the move, resize and reset slots empty.
    ActivateToolKind(kToolKindPen, kActivateSwitch);
    // Without this check the second half could pass merely because the activation failed and there
    // was still no tool.
    ASSERT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindPen);
    RunActionList(kRows);
    EXPECT_EQ(JoinedLog(), "");
}

TEST_F(ShapeToolActions, ShapeRowsRunTheCurrentShapeUnderTheImageGuard) {
    struct cCase {
        const char* action;
        uint8_t paints;
        bool editable;
        const char* log;
    };
    // The guard needs both conditions: a shape with paints 1 is held back on an uneditable image,
    // while one with paints 0 runs there all the same.
    const cCase kCases[] = {
        {"ShapeApply", 1, true, "apply"},
        {"ShapeApply", 1, false, ""},
        {"ShapeApply", 0, false, "apply"},
        {"ShapeAbort", 1, true, "abort"},
        {"ShapeAbort", 1, false, ""},
        {"ShapeAbort", 0, false, "abort"},
        // Erasing the last point is not guarded.
        {"ShapeEraseLast", 1, false, "erase last"},
    };
    for (const cCase& c : kCases) {
        // An earlier case may have left the frame at 1000, so each case starts again from an
        // editable one.
        mClip->mCurrentFrame = 0;
        if (!c.editable) {
            // A failed ASSERT inside the helper leaves only the helper; the wrapper makes it end
            // the test as well.
            ASSERT_NO_FATAL_FAILURE(MakeImageUneditable());
        }
        cShape shape = MakeRecordingShape(c.paints);
        SetCurrentShapeRecord(&shape);
        gLog.clear();
        RunActionList(c.action);
        EXPECT_EQ(JoinedLog(), c.log) << c.action << " paints " << int(c.paints) << " editable " << c.editable;
        // The shape ends with this pass of the loop, so the pointer to it must not stay current.
        SetCurrentShapeRecord(nullptr);
    }
}

TEST_F(ShapeToolActions, ShapeAbortClearsTheSelectionEvenWithoutAShape) {
    SetSelectionKind(kSelectionImages);
    RunActionList("ShapeAbort");
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);

    cShape shape = MakeRecordingShape(1);
    SetCurrentShapeRecord(&shape);
    // The shape paints and the image is not editable, so its Abort slot is held back. The
    // selection must be cleared nevertheless, which shows that the clearing does not depend on the
    // guard.
    ASSERT_NO_FATAL_FAILURE(MakeImageUneditable());
    SetSelectionKind(kSelectionImages);
    RunActionList("ShapeAbort");
    EXPECT_EQ(GetSelectionKind(), kSelectionNone);
    EXPECT_EQ(JoinedLog(), "");
}

TEST_F(ShapeToolActions, ShapeRowsWithoutTheirSlotsDoNothing) {
    RunActionList("ShapeApply,ShapeEraseLast");
    // Called directly because the action row does not expose the return value, which here tells a
    // missing shape from a shape with an empty slot.
    EXPECT_FALSE(ApplyCurrentShape());
    cShape shape = MakeRecordingShape(0);
    shape.Apply = nullptr;
    shape.EraseLast = nullptr;
    SetCurrentShapeRecord(&shape);
    RunActionList("ShapeApply,ShapeEraseLast");
    EXPECT_TRUE(ApplyCurrentShape()); // a shape is current, even though it has nothing to apply
    EXPECT_EQ(JoinedLog(), "");
}

TEST_F(ShapeToolActions, FreeHandLineRowSelectsItsMainPanelEntry) {
    std::vector<std::string> asked;
    // Static, so that the hook lambda can reach it without a capture. It points to a local vector
    // and is set back to null at the end of the test.
    static std::vector<std::string>* gAsked = nullptr;
    gAsked = &asked;
    cShapeToolHooks hooks;
    hooks.setCurrentShape = [](int32_t type, const char* name, int32_t) {
        gAsked->push_back(std::to_string(type) + " " + name);
    };
    SetShapeToolHooks(hooks);
    // Dropping the table makes the next selection build it anew, with the hooks above already in
    // place.
    FreeShapeInfoTable();
    SelectMainPanelEntry(4);
    // Selecting another entry first may itself reach the hook, so those requests are discarded and
    // the log holds just what the row asks for.
    asked.clear();
    RunActionList("ShapeFreeHandLine");
    EXPECT_EQ(GetActiveShapeType(), kShapeTypeFreeHandLine);
    EXPECT_EQ(asked, std::vector<std::string>{"2 freehandline"});
    FreeShapeInfoTable();
    SetShapeToolHooks({});
    gAsked = nullptr;
}

// The line and polygon rows select their main-panel entries, which name the line and the three polygon shapes.
TEST_F(ShapeToolActions, LineAndPolygonRowsSelectTheirMainPanelEntries) {
    static std::vector<std::string>* gAsked = nullptr;
    std::vector<std::string> asked;
    gAsked = &asked;
    cShapeToolHooks hooks;
    hooks.setCurrentShape = [](int32_t type, const char* name, int32_t) {
        gAsked->push_back(std::to_string(type) + " " + name);
    };
    SetShapeToolHooks(hooks);
    FreeShapeInfoTable();
    // Each row must lead to exactly one request, the type number followed by the name. A second
    // request would make the vectors differ in length.
    const struct {
        const char* action;
        int32_t type;
        const char* asked;
    } cases[] = {
        {"ShapeLine", 4, "4 line"},
        {"ShapePolyFill", 5, "5 linefill"},
        {"CutBrushPoly", 35, "35 cutpoly"},
        {"SelectShapePolygone", 22, "22 selectpoly"},
    };
    // Built first, the table selects the freehand line.
    SelectMainPanelEntry(kShapeTypeFreeHandLine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        asked.clear();
        RunActionList(c.action);
        EXPECT_EQ(GetActiveShapeType(), c.type);
        EXPECT_EQ(asked, std::vector<std::string>{c.asked});
    }
    FreeShapeInfoTable();
    // The hook writes through gAsked into a local vector, so it is removed before that vector
    // ends.
    SetShapeToolHooks({});
    gAsked = nullptr;
}

} // namespace
