/*
 * Checks the order in which shapes are left, bound and activated, using shapes whose slots write
 * to a shared log and plain tools put in place of three tool kinds. The fixture empties the log
 * and registers the tools before a test, then undoes the global selection state afterwards. The
 * tests compare the log, the current shape and the current tool, since the selection calls return
 * nothing.
 */
#include "tools/shapes/shape_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/shape.h"

namespace {

// Written by the slots of the logging shapes and emptied in SetUp; a test clears it again when
// only its last calls matter.
std::vector<std::string> gSelectionLog;

std::string Argument(const cWString* arguments) {
    return arguments != nullptr ? std::string(cNarrowText(*arguments, true).View()) : "-";
}

cShape MakeLoggingShape() {
    cShape shape{};
    shape.PenEvent = [](cShape*, cPenEvent&) {};
    shape.HideFeedback = [](cShape*, const cWString* a) { gSelectionLog.push_back("hide " + Argument(a)); };
    shape.Suspend = [](cShape*) { gSelectionLog.push_back("suspend"); };
    shape.Deactivate = [](cShape*, const cWString* a) { gSelectionLog.push_back("deactivate " + Argument(a)); };
    // Logs which context the shape holds at the moment Activate runs, so binding after the call
    // would show up as "activate unbound".
    shape.Activate = [](cShape* s) {
        gSelectionLog.push_back(s->paintContext == &GetMainPaintContext() ? "activate" : "activate unbound");
    };
    shape.Abort = ShapeNoOp;
    shape.Apply = [](cShape*) -> uint8_t { return 1; };
    return shape;
}

void FreeSelectionPlainTool(cTool* tool, int32_t) {
    delete tool;
}

cTool* MakeSelectionPlainTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreeSelectionPlainTool;
    return tool;
}

class ShapeSelection : public ::testing::Test {
protected:
    void SetUp() override {
        gSelectionLog.clear();
        RegisterToolFactory(kToolKindAirbrush, MakeSelectionPlainTool);
        RegisterToolFactory(kToolKindPen, MakeSelectionPlainTool);
        RegisterToolFactory(kToolKindFloodFill, MakeSelectionPlainTool);
    }
    // The current shape is a local of the finished test, so its record is cleared first. The tools
    // go before the factories that made them are taken out.
    void TearDown() override {
        SetCurrentShapeRecord(nullptr);
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        RegisterToolFactory(kToolKindPen, nullptr);
        RegisterToolFactory(kToolKindFloodFill, nullptr);
        // SetCurrentShape leaves a tool pointer in the main context, and that tool has just been
        // freed.
        GetMainPaintContext() = cPaintContext{};
    }
};

TEST_F(ShapeSelection, LeavingHidesSuspendsAndDeactivatesTheCurrentShape) {
    LeaveCurrentShape(nullptr); // no shape: nothing
    cShape shape = MakeLoggingShape();
    SetCurrentShapeRecord(&shape);
    const cWString arguments(u"x");
    LeaveCurrentShape(&arguments);
    EXPECT_EQ(gSelectionLog, (std::vector<std::string>{"hide x", "suspend", "deactivate x"}));
}

TEST_F(ShapeSelection, TheNewShapeIsBoundAndActivatedWithTheLastBrushBack) {
    cShape old = MakeLoggingShape();
    cPaintContext elsewhere{};
    old.paintContext = &elsewhere;
    SetCurrentShapeRecord(&old);
    cShape shape = MakeLoggingShape();

    // No brush used yet: the airbrush.
    RestoreBrushToolForShape(&shape);
    EXPECT_EQ(GetCurrentShape(), &shape);
    EXPECT_EQ(shape.paintContext, &elsewhere); // taken over from the shape it replaces
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindAirbrush);
    // The last brush comes back after a shape's own tool.
    ActivateToolKind(kToolKindPen, kActivateSwitch);
    // The flood fill takes over as current tool without counting as a brush, so the pen stays the
    // last brush.
    ActivateToolKind(kToolKindFloodFill, kActivateSwitch);
    RestoreBrushToolForShape(&shape);
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindPen);

    gSelectionLog.clear();
    SetCurrentShape(&shape);
    EXPECT_EQ(GetCurrentShape(), &shape);
    EXPECT_EQ(shape.paintContext, &GetMainPaintContext());
    EXPECT_EQ(GetMainPaintContext().tool, GetCurrentTool());
    // Only "activate" is logged: SetCurrentShape does not leave the shape that was current.
    EXPECT_EQ(gSelectionLog, std::vector<std::string>{"activate"});
}

TEST_F(ShapeSelection, ShapesAreFoundByTheirKeys) {
    EXPECT_EQ(FindShapeByKey("freehandline", 0), SelectFreehandLineShape());
    EXPECT_EQ(FindShapeByKey("nosuchshape", 4), nullptr);
    EXPECT_EQ(FindShapeByKey(nullptr, 0), nullptr);
}

} // namespace
