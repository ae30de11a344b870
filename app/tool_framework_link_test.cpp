/*
 * Tests that installing the framework link joins three sets of hooks: the application's tool seam,
 * the framework's neighbours and the tool action seams. The fixture installs the link before a
 * test and takes it back afterwards. The tests then drive tools, kinds and shapes through the
 * hooks, actions or script commands and compare the answers with the framework's own functions.
 * Small sized tools and a call-counting shape play the real records, so a test can tell which
 * instance is current and which slots ran. Tool factories, the main paint context and the current
 * shape are global, so what a test sets there has to be undone before the next one.
 */
#include "app/tool_framework_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/pen_colors.h"
#include "app/tool_seams.h"
#include "app/used_tools.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/compositing.h"
#include "mainwindow/action_table.h"
#include "mainwindow/shape_entries.h"
#include "mainwindow/tool_actions.h"
#include "panels/tool/coordinates_panel.h"
#include "script/command_dispatcher.h"
#include "shell/input_queue.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/stencil_switch.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/deform/deformation_tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/crop/zoom_tool.h"
#include "tools/offset/offset_tool.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/pointer_constraints.h"
#include "tools/shapes/shape.h"

namespace {

// The smallest tool with a setting of its own. The size is what tells one instance from another,
// so a test can see whether it got the same record, a copy or a fresh one.
struct cSizedTool : cTool {
    int32_t size;
};

void FreeSizedTool(cTool* tool, int32_t flags) {
    (void)flags;
    // The display name is released while the record still exists. The delete then goes through
    // cSizedTool, the type the record was allocated as.
    ReleaseToolDisplayName(tool);
    delete static_cast<cSizedTool*>(tool);
}

// The headers are compared first and the sizes decide when they agree: a tool of size 7 and its
// copy changed to 8 are unequal. The casts rely on both records coming from NewSizedTool.
bool SizedToolEquals(const cTool* tool, const cTool* other) {
    return !ToolHeadersDiffer(tool, other) &&
           static_cast<const cSizedTool*>(tool)->size == static_cast<const cSizedTool*>(other)->size;
}

cTool* CloneSizedTool(const cTool* tool);

cSizedTool* NewSizedTool(int32_t size) {
    auto* tool = new cSizedTool;
    // The base is set up before the slots are filled in, so that it cannot overwrite them. The
    // size has no initial value and is undefined until it is assigned below.
    InitToolBase(tool);
    tool->Free = FreeSizedTool;
    tool->Equals = SizedToolEquals;
    tool->Clone = CloneSizedTool;
    SetToolDisplayName(tool, cWString(u"Sized"));
    tool->size = size;
    return tool;
}

cTool* CloneSizedTool(const cTool* tool) {
    cSizedTool* copy = NewSizedTool(static_cast<const cSizedTool*>(tool)->size);
    // The new record starts with the base's values, so header fields have to be carried over by
    // hand. A further header field that a test expects to survive cloning must be added here.
    copy->kind = tool->kind;
    copy->drawingMode = tool->drawingMode;
    copy->usesGradient = tool->usesGradient;
    return copy;
}

// Installs the link for each test and clears the global state the tests share. Some tests remove
// the link themselves, so the removal in TearDown has to work a second time.
class ToolFrameworkLink : public ::testing::Test {
protected:
    void SetUp() override { InstallToolFramework(); }
    void TearDown() override {
        // The region is committed while the main context still has the test's size and tool; the
        // reset on the next line wipes both.
        CommitMainDirtyRegion(&GetMainPaintContext());
        GetMainPaintContext() = cPaintContext{};
        // Activating a kind made the freehand line current.
        SetCurrentShapeRecord(nullptr);
        // Runs after tests that built no table, or freed it already, so it has to accept both.
        FreeShapeInfoTable();
        RemoveToolFramework();
    }
};

} // namespace

// Follows one record through the seam: clone, compare, change, assign a kind and delete. The copy
// must be a separate record, since changing its size to 8 has to leave the original at 7.
TEST_F(ToolFrameworkLink, ToolRecordsAreClonedComparedAndDeletedThroughTheSeam) {
    nToolFramework::cToolFrameworkHooks& seam = nToolFramework::Hooks();
    cSizedTool* tool = NewSizedTool(7);
    tool->drawingMode = 40;
    ASSERT_TRUE(seam.CanCloneTool(tool));
    ASSERT_TRUE(seam.CanCompareTool(tool));
    // Drawing mode 40 is one that the seam reports as a custom matrix.
    EXPECT_EQ(seam.GetToolPaintMode(tool), nToolFramework::kPaintModeCustomMatrix);

    cTool* copy = seam.CloneTool(tool);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(seam.ToolEquals(tool, copy));
    static_cast<cSizedTool*>(copy)->size = 8;
    EXPECT_FALSE(seam.ToolEquals(tool, copy));
    // The tool's own address serves as a kind here. It is a value to store and read back, not a
    // real kind record, so its fields must not be read.
    auto* kind = reinterpret_cast<cToolKind*>(tool);
    seam.SetToolKind(copy, kind);
    EXPECT_EQ(seam.GetToolKind(copy), kind);
    seam.DeleteTool(copy);
    seam.DeleteTool(tool);
    // Deleting null must be accepted and do nothing.
    seam.DeleteTool(nullptr);
}

// The Shift constraint of the shapes reports the pointer's position to the coordinates panel, which hands it on to
// whoever shows it beside the panel.
TEST_F(ToolFrameworkLink, TheShiftConstraintReportsToTheCoordinatesPanel) {
    // Static, so that the lambda can reach it without a capture. It outlives the test body and is
    // therefore cleared before use.
    static std::vector<std::pair<double, double>> shown;
    shown.clear();
    nCoordinatesPanel::SetInfoBarDisplay([](uint32_t, double x, double y) { shown.emplace_back(x, y); });
    ResetPointerConstraints();
    cPenEvent anchor(10, 10);
    cPenEvent event(40, 20);
    // Switches the constraint on. From the anchor (10, 10) to (40, 20) the pointer moved 30 across
    // and 10 down, so the line is held horizontal and y returns to 10: the panel is told (40, 10).
    event.modifiers = 1;
    ConstrainLineFromAnchor(anchor, event);
    // The display hook and the constraint's state are global, so both are put back before the
    // result is checked.
    nCoordinatesPanel::SetInfoBarDisplay(nullptr);
    ResetPointerConstraints();
    EXPECT_EQ(shown, (std::vector<std::pair<double, double>>{{40, 10}}));
}

// A record set up by InitToolBase alone has no slots of its own for cloning or comparing. The seam
// has to answer for it without calling an empty slot.
TEST_F(ToolFrameworkLink, ABaseToolCannotBeComparedAndClonesToNothing) {
    nToolFramework::cToolFrameworkHooks& seam = nToolFramework::Hooks();
    cTool tool;
    InitToolBase(&tool);
    EXPECT_FALSE(seam.CanCompareTool(&tool));
    // False even for a tool compared with itself, so false does not prove a difference.
    // CanCompareTool has to be asked first.
    EXPECT_FALSE(seam.ToolEquals(&tool, &tool));
    EXPECT_EQ(seam.CloneTool(&tool), nullptr);
    EXPECT_FALSE(seam.ReadToolSettings(&tool, cWString(u"oneTool")));
    // Reading reports failure for a tool without settings, while writing reports success.
    EXPECT_TRUE(seam.WriteToolSettings(&tool, cWString(u"oneTool")));
    EXPECT_EQ(seam.MakeToolImage(&tool), nullptr);
}

// Sends a rectangle from the image library through its hook and the seam into the framework's main
// dirty region, which clips it to the context's size.
TEST_F(ToolFrameworkLink, TheImageLibrarysDirtyRectangleReachesTheMainRegion) {
    GetMainPaintContext().width = 50;
    GetMainPaintContext().height = 40;
    SetAddMainDirtyRectHook([](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        nToolFramework::Hooks().AddMainDirtyRect(x0, y0, x1, y1);
    });
    AddMainDirtyRect(-3, 5, 60, 6);
    SetAddMainDirtyRectHook(nullptr);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, count = 0;
    ASSERT_TRUE(GetMainDirtyRegion(x0, y0, x1, y1, count));
    // Both corners are inclusive, so a context 50 wide ends at column 49: x runs from -3 to 60 and
    // is clipped to 0 to 49. Rows 5 to 6 lie inside the height of 40 and stay as they are.
    EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1}), (std::vector<int32_t>{0, 5, 49, 6}));
    int32_t width = 0, height = 0;
    nToolFramework::Hooks().GetPaintContextSize(width, height);
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 40);
}

TEST_F(ToolFrameworkLink, TheContextReadsThePenColoursWhereTheyAreKept) {
    // Compares addresses, not colours: the framework must read the very variables the application
    // keeps, so that a later colour change is seen without another call.
    EXPECT_EQ(nToolNeighbours::Hooks().GetAPenColour(), GetAPenColorAddress());
    EXPECT_EQ(nToolNeighbours::Hooks().GetBPenColour(), GetBPenColorAddress());
    // After the removal the default hooks answer, with a null colour and a refusal to clone.
    // TearDown removes the link once more.
    RemoveToolFramework();
    EXPECT_EQ(nToolNeighbours::Hooks().GetAPenColour(), nullptr);
    EXPECT_FALSE(nToolFramework::Hooks().CanCloneTool(nullptr));
}

namespace {

// Sizes 3 and 20 keep pen and eraser apart. The factories leave the kind alone; the framework
// fills it in when it creates the tool.
cTool* MakeSizedPen() {
    return NewSizedTool(3);
}

cTool* MakeSizedEraser() {
    return NewSizedTool(20);
}

int32_t gToolFrameworkLinkWarnings = 0;
void CountWarning(const cWString& message, const cWString& buttonLabel) {
    (void)message;
    (void)buttonLabel;
    gToolFrameworkLinkWarnings++;
}

} // namespace

// Walks through the life of a kind's tool: creation on first selection, refusal of a kind,
// replacement by a restored record, and the release of everything.
TEST_F(ToolFrameworkLink, TheCurrentToolAndTheKindsAnswerThroughTheSeam) {
    nToolFramework::cToolFrameworkHooks& seam = nToolFramework::Hooks();
    RegisterToolFactory(kToolKindPen, MakeSizedPen);
    nBase::nUserInteraction::SetWarningHook(CountWarning);
    gToolFrameworkLinkWarnings = 0;

    EXPECT_EQ(seam.GetCurrentTool(), nullptr);
    // No tool exists before this call. Selecting the kind makes one with the registered factory,
    // and it must then be the same pointer in the framework, the kind and the main context.
    EXPECT_TRUE(seam.SelectToolKind(kToolKindPen));
    cTool* pen = seam.GetCurrentTool();
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen, GetCurrentTool());
    cToolKind* kind = seam.GetToolKind(pen);
    EXPECT_EQ(seam.GetKindNumber(kind), kToolKindPen);
    // A null kind has the number -1, so callers need no check of their own.
    EXPECT_EQ(seam.GetKindNumber(nullptr), -1);
    EXPECT_EQ(seam.GetKindCurrentTool(kind), pen);
    EXPECT_EQ(GetMainPaintContext().tool, pen);

    // Without a scribbles layer the scribbles pen is refused with a warning.
    EXPECT_FALSE(seam.SelectToolKind(kToolKindScribblesPen));
    EXPECT_EQ(gToolFrameworkLinkWarnings, 1);
    EXPECT_EQ(seam.GetCurrentTool(), pen);

    // A restored state replaces the kind's record and makes it current.
    cTool* made = seam.CreateToolOfKind(kToolKindPen);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(seam.GetToolKind(made), kind);
    // Creating a tool gives it its kind but does not install it: the kind still holds the old pen
    // until SetKindCurrentTool, and the canvas uses it until SelectKindRecord.
    EXPECT_EQ(seam.GetKindCurrentTool(kind), pen);
    seam.SetKindCurrentTool(kind, made);
    seam.SelectKindRecord(kToolKindPen);
    EXPECT_EQ(seam.GetCurrentTool(), made);
    EXPECT_EQ(GetMainPaintContext().tool, made);
    // Replacing the kind's tool does not free the old one, so the caller deletes it. That has to
    // wait until nothing current points to it.
    seam.DeleteTool(pen);

    // The deformation grid tool and the camera tool are registered.
    cTool* grid = seam.CreateToolOfKind(kToolKindGrid);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(seam.GetToolKind(grid)->number, kToolKindGrid);
    seam.DeleteTool(grid);
    cTool* camera = seam.CreateToolOfKind(kToolKindCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(seam.GetToolKind(camera)->number, kToolKindCamera);
    seam.DeleteTool(camera);

    // Despite its name this also releases the kinds and their tools: afterwards there is no
    // current tool and the kind count is 0. The replacement made above goes with them and is not
    // deleted here.
    seam.FreeToolKindImages();
    EXPECT_EQ(seam.GetCurrentTool(), nullptr);
    EXPECT_EQ(GetToolKindCount(), 0);
    // Registrations outlast the test, and a null factory takes one back.
    RegisterToolFactory(kToolKindPen, nullptr);
    nBase::nUserInteraction::SetWarningHook(nullptr);
}

namespace {

// A shape that counts the calls of its slots.
struct cCountingShape : cShape {
    int32_t idles = 0;
    int32_t hidden = 0;
    int32_t deactivated = 0;
    int32_t applied = 0;
    int32_t refreshed = 0;
    int32_t events = 0;
    cTool* eventTool = nullptr;
};

// Valid only for shapes that are really cCountingShape, since the slots receive a plain cShape.
cCountingShape* Counting(cShape* shape) {
    return static_cast<cCountingShape*>(shape);
}

} // namespace

TEST_F(ToolFrameworkLink, TheCurrentShapeAnswersThroughTheSeamAndTheNeighbours) {
    nToolFramework::cToolFrameworkHooks& seam = nToolFramework::Hooks();
    nToolNeighbours::cNeighbourHooks& neighbours = nToolNeighbours::Hooks();
    EXPECT_EQ(seam.GetCurrentShape(), nullptr);
    EXPECT_EQ(neighbours.GetCurrentShapeContext(), nullptr);
    EXPECT_FALSE(neighbours.RefreshCurrentShapeArea(0, 0, 4, 4));

    // The empty braces leave unassigned slots null, which is how Idle and RefreshArea count as
    // absent until they are set further down.
    cCountingShape shape{};
    shape.PenEvent = [](cShape* s, cPenEvent&) {
        Counting(s)->events++;
        // Reads the tool during the event, which shows that the context was handed over before the
        // slot ran and not after it.
        Counting(s)->eventTool = s->paintContext->tool;
    };
    shape.HideFeedback = [](cShape* s, const cWString*) { Counting(s)->hidden++; };
    shape.Deactivate = ShapeNoOp;
    shape.Abort = ShapeNoOp;
    shape.Apply = [](cShape*) -> uint8_t { return 1; };
    // This flag makes the seam report that the shape needs an editable image; deferredEvents is
    // the value returned as its polling.
    shape.paints = 1;
    shape.deferredEvents = 1;
    SetCurrentShapeRecord(&shape);

    EXPECT_EQ(seam.GetCurrentShape(), &shape);
    EXPECT_TRUE(seam.ShapeNeedsEditableImage(&shape));
    EXPECT_EQ(seam.GetShapePolling(&shape), 1);
    // Without the optional slots the callers do the work themselves.
    EXPECT_FALSE(seam.CallShapeIdle(&shape));
    EXPECT_FALSE(neighbours.RefreshCurrentShapeArea(0, 0, 4, 4));
    shape.Idle = [](cShape* s) { Counting(s)->idles++; };
    shape.RefreshArea = [](cShape* s, int32_t, int32_t, int32_t, int32_t) { Counting(s)->refreshed++; };
    EXPECT_TRUE(seam.CallShapeIdle(&shape));
    EXPECT_TRUE(neighbours.RefreshCurrentShapeArea(0, 0, 4, 4));
    seam.CancelShapeFeedback(&shape);
    EXPECT_EQ(shape.idles, 1);
    EXPECT_EQ(shape.refreshed, 1);
    EXPECT_EQ(shape.hidden, 1);

    // A pen event gives the shape the main paint context with the current tool.
    cSizedTool* tool = NewSizedTool(3);
    // Put straight into the context without selecting a kind, so the test owns the tool and has to
    // free it.
    GetMainPaintContext().tool = tool;
    cPenEvent event(4, 5);
    seam.CallShapePenEvent(&shape, event);
    EXPECT_EQ(shape.events, 1);
    EXPECT_EQ(shape.paintContext, &GetMainPaintContext());
    EXPECT_EQ(neighbours.GetCurrentShapeContext(), &GetMainPaintContext());
    EXPECT_EQ(seam.GetShapeContextTool(&shape), tool);
    EXPECT_EQ(shape.eventTool, tool);

    // The shape lives on the stack and the tool is about to be freed, so both global pointers are
    // cleared first.
    SetCurrentShapeRecord(nullptr);
    GetMainPaintContext().tool = nullptr;
    tool->Free(tool, 1);
}

TEST_F(ToolFrameworkLink, PreviousUsedToolGoesToTheHistory) {
    EXPECT_NE(GetToolActionSeams().selectPreviousUsedTool, nullptr);
    RemoveToolFramework();
    EXPECT_EQ(GetToolActionSeams().selectPreviousUsedTool, nullptr);
}

// The stencil row switches what the framework binds and what the document shows.
TEST_F(ToolFrameworkLink, TheStencilRowSwitchesTheStencilTheFrameworkAndTheDocumentAsk) {
    RebuildActionTable();
    ResetPaintStencil();
    // The stencil was reset to off, so the first run turns it on and the second off. After each
    // run the framework, its neighbours and the document hooks must agree.
    for (bool on : {true, false}) {
        RunActionList("ToggleStencil");
        EXPECT_EQ(IsPaintStencilOn(), on);
        EXPECT_EQ(nToolNeighbours::Hooks().IsStencilOn(), on);
        EXPECT_EQ(nTools::Hooks().IsStencilDisplayOn(), on);
    }
    FreeActionTable();
}

// The framework brings the selection's command with it: without a clip there is no selection, so it is empty.
TEST_F(ToolFrameworkLink, TheSelectionCommandIsInstalled) {
    EXPECT_EQ(std::u16string(RunCommandToString(cWString(u"cv_selectionmask action invert")).View()), u"empty");
}

TEST_F(ToolFrameworkLink, PreviousUsedToolSwapsTheRegisteredToolsBack) {
    RegisterToolFactory(kToolKindPen, MakeSizedPen);
    RegisterToolFactory(kToolKindEraser, MakeSizedEraser);
    RebuildActionTable();

    ASSERT_TRUE(SelectToolKind(kToolKindPen));
    cTool* pen = GetCurrentTool();
    ASSERT_NE(pen, nullptr);
    // Differs from the factory's 3, so a restored pen can be told from a newly made one.
    static_cast<cSizedTool*>(pen)->size = 5;
    PushUsedToolState(nullptr); // the end of a stroke with the pen
    ASSERT_TRUE(SelectToolKind(kToolKindEraser));

    // The pen comes back as a copy of the state painted with, which replaces the pen kind's instance.
    RunActionList("PreviousUsedTool");
    // The earlier pen pointer must not be used from here on, as its kind now holds another
    // instance.
    cTool* current = GetCurrentTool();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(GetToolKindNumber(current), kToolKindPen);
    EXPECT_EQ(static_cast<cSizedTool*>(current)->size, 5);
    EXPECT_EQ(GetToolKind(kToolKindPen)->current, current);
    EXPECT_EQ(GetMainPaintContext().tool, current);

    // The first run also kept the eraser's state, so running the action again swaps back to it.
    // The history holds two entries, pen and eraser, rather than growing with each swap.
    RunActionList("PreviousUsedTool");
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindEraser);
    EXPECT_EQ(GetUsedToolCount(), 2);

    FreeActionTable();
    FreeUsedToolsHistory();
    nToolFramework::Hooks().FreeToolKindImages();
    RegisterToolFactory(kToolKindPen, nullptr);
    RegisterToolFactory(kToolKindEraser, nullptr);
}

TEST_F(ToolFrameworkLink, DrawingModesAreSetThroughTheSeamAndKeptWhenAPresetIsUsed) {
    RegisterToolFactory(kToolKindPen, MakeSizedPen);
    ASSERT_TRUE(SelectToolKind(kToolKindPen));
    nToolFramework::Hooks().SelectDrawingMode(6);
    EXPECT_EQ(GetCurrentTool()->drawingMode, 6u);

    // While KeepToolBinMode is 0 the preset's copy takes over the mode of the tool it replaces.
    cTool* preset = AddToolCopyToBin(GetCurrentTool());
    ASSERT_NE(preset, nullptr);
    // Differs from the current mode 6, so the copy's mode shows which one won: it must end with 6,
    // not the preset's 2.
    preset->drawingMode = 2;
    ASSERT_EQ(GetKeepToolBinMode(), 0);
    cTool* copy = UseToolPreset(preset);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetCurrentTool(), copy);
    EXPECT_EQ(copy->drawingMode, 6u);

    nToolFramework::Hooks().FreeToolKindImages();
    RegisterToolFactory(kToolKindPen, nullptr);
}

TEST_F(ToolFrameworkLink, MainPanelEntriesAndTheFreehandRowMakeTheFreehandLineCurrent) {
    RegisterToolFactory(kToolKindAirbrush, MakeSizedPen);
    RegisterToolFactory(kToolKindFloodFill, MakeSizedEraser);
    RebuildActionTable();
    // Building the entries selects the freehand line, with the airbrush as no brush was used yet.
    BuildShapeInfoTable();
    cShape* freehand = SelectFreehandLineShape();
    EXPECT_EQ(GetCurrentShape(), freehand);
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindAirbrush);

    // A shape tool and its shape are current, chosen after the line.
    SelectMainPanelEntry(4);
    ActivateToolKind(kToolKindFloodFill, kActivateSwitch);
    cCountingShape shape{};
    shape.PenEvent = [](cShape*, cPenEvent&) {};
    shape.HideFeedback = [](cShape* s, const cWString*) { Counting(s)->hidden++; };
    shape.Deactivate = [](cShape* s, const cWString*) { Counting(s)->deactivated++; };
    shape.Abort = ShapeNoOp;
    shape.Apply = [](cShape*) -> uint8_t { return 1; };
    // Set by hand because no pen event has reached this shape to give it the context.
    shape.paintContext = &GetMainPaintContext();
    SetCurrentShapeRecord(&shape);

    // The freehand line takes over: the shape is left, the brush comes back and the line is activated.
    static_cast<cFreehandShape*>(freehand)->drawing = 1;
    // The row leaves the counting shape by hiding its feedback once and deactivating it once, then
    // replaces the flood fill with the airbrush.
    RunActionList("ShapeFreeHandLine");
    EXPECT_EQ(GetActiveShapeType(), kShapeTypeFreeHandLine);
    EXPECT_EQ(shape.hidden, 1);
    EXPECT_EQ(shape.deactivated, 1);
    EXPECT_EQ(GetCurrentShape(), freehand);
    EXPECT_EQ(static_cast<cFreehandShape*>(freehand)->drawing, 0);
    EXPECT_EQ(freehand->paintContext, &GetMainPaintContext());
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindAirbrush);
    EXPECT_EQ(GetMainPaintContext().tool, GetCurrentTool());

    // Choosing a brush while the panel shows another entry brings the panel back to the freehand line.
    SelectMainPanelEntry(19);
    ActivateToolKind(kToolKindFloodFill, kActivateSwitch);
    RunActionList("ToolAirBrush");
    EXPECT_EQ(GetActiveShapeType(), kShapeTypeFreeHandLine);
    EXPECT_EQ(GetCurrentShape(), freehand);
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindAirbrush);

    RemoveToolFramework();
    FreeShapeInfoTable();
    SelectMainPanelEntry(13);
    EXPECT_EQ(GetCurrentShape(), freehand); // without the framework the panel only remembers
    FreeActionTable();
    // The tools are freed before the kinds that hold them.
    FreeToolKindTools();
    DestroyToolKinds();
    RegisterToolFactory(kToolKindAirbrush, nullptr);
    RegisterToolFactory(kToolKindFloodFill, nullptr);
}

// The rows of the dot and rectangle shapes make their shapes current through the main panel: the drawing ones with
// the brush back, the fill and the selection with the flood-fill and selection tools.
TEST_F(ToolFrameworkLink, TheDotAndRectangleRowsMakeTheirShapesCurrent) {
    RegisterToolFactory(kToolKindAirbrush, MakeSizedPen);
    RegisterToolFactory(kToolKindFloodFill, MakeSizedEraser);
    RegisterToolFactory(kToolKindSelection, MakeSizedEraser);
    RebuildActionTable();
    // Comes after the factories are registered, because building the table already selects the
    // freehand line and its airbrush.
    BuildShapeInfoTable();
    // The order matters: each brush row except the first follows one that changed the tool, or the
    // brush is already back. After the fill the single dot must bring the airbrush back, the
    // freehand dot must do so after the selection, and the second fill makes the plain rectangle
    // prove it again.
    const struct {
        const char* action;
        int32_t type;
        const char* key;
        int32_t kind;
    } rows[] = {
        {"ShapeRectangleFill", 12, "rectfill", kToolKindFloodFill},
        {"ShapeSingleDot", 1, "singledot", kToolKindAirbrush},
        {"SelectShapeRect", 20, "selectrect", kToolKindSelection},
        {"ShapeFreeHandDot", 0, "dot", kToolKindAirbrush},
        {"ShapeRectangleFill", 12, "rectfill", kToolKindFloodFill},
        {"ShapeRectangle", 11, "rect", kToolKindAirbrush},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        RunActionList(row.action);
        EXPECT_EQ(GetActiveShapeType(), row.type);
        // Stops the test here, as the lines below read through the pointer.
        ASSERT_NE(GetCurrentShape(), nullptr);
        EXPECT_STREQ(GetCurrentShape()->key, row.key);
        EXPECT_EQ(GetCurrentShape()->paintContext, &GetMainPaintContext());
        EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), row.kind);
    }
    // Without a clip there is no layer to pick: the canvas keeps its shape.
    RunActionList("LayerPickLayer");
    EXPECT_STREQ(GetCurrentShape()->key, "rect");
    FreeActionTable();
    FreeToolKindTools();
    DestroyToolKinds();
    RegisterToolFactory(kToolKindAirbrush, nullptr);
    RegisterToolFactory(kToolKindFloodFill, nullptr);
    RegisterToolFactory(kToolKindSelection, nullptr);
}

// Each main-panel entry makes its own shape current, the drawing ones with the brush back. Entries whose shape the
// program does not have yet say so and leave the current shape and entry as they are.
TEST_F(ToolFrameworkLink, MainPanelEntriesMakeTheirShapesCurrent) {
    RegisterToolFactory(kToolKindAirbrush, MakeSizedPen);
    RegisterToolFactory(kToolKindFloodFill, MakeSizedEraser);
    RegisterToolFactory(kToolKindSelection, MakeSizedEraser);
    RegisterToolFactory(kToolKindBrushCut, MakeSizedEraser);
    RegisterToolFactory(kToolKindCrop, MakeSizedEraser);
    RegisterDeformationTools();
    RegisterOffsetTool();
    RegisterZoomTool();
    static std::u16string infoBar;
    // All hooks are saved and one is replaced in a copy, so the other hooks keep working and the
    // whole set can be put back at the end.
    const nBase::nUserInteraction::cMainWindowHooks saved = nBase::nUserInteraction::GetMainWindowHooks();
    nBase::nUserInteraction::cMainWindowHooks hooks = saved;
    hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) { infoBar = std::u16string(text.View()); };
    nBase::nUserInteraction::SetMainWindowHooks(hooks);
    BuildShapeInfoTable();
    // The entries run in sequence, each starting from the state the last one left. Entry 5
    // switches to the flood fill, so entry 15 has to bring the airbrush back; entry 8 does the
    // same after the selection tool, and entry 7 after the texturizer. Entries 7 and 8 share the
    // key "spline", so the active type is what tells them apart.
    const struct {
        int32_t type;
        const char* key;    // null: not in the program yet
        const char* notice; // the notice of an entry without its shape
        int32_t kind;       // the tool current after it, -1 any
    } entries[] = {
        {4, "line", nullptr, kToolKindAirbrush},
        {5, "linefill", nullptr, kToolKindFloodFill},
        {15, "ellipse", nullptr, kToolKindAirbrush},
        {21, "selectellipse", nullptr, kToolKindSelection},
        {26, "selectflood", nullptr, kToolKindSelection},
        {8, "spline", nullptr, kToolKindAirbrush},
        {29, "crop", nullptr, -1},
        {38, "panning", nullptr, kToolKindPanning},
        {30, "zoomin", nullptr, kToolKindZoom},
        {33, "zoomhand", nullptr, kToolKindZoom},
        {37, "cutflood", nullptr, kToolKindBrushCut},
        {44, "camera", nullptr, -1},
        {42, "Registering Parameters", nullptr, kToolKindAutoPaint},
        {41, "Deformation", nullptr, kToolKindGrid},
        {43, "Registering Parameters", nullptr, kToolKindTexturizer},
        {7, "spline", nullptr, kToolKindAirbrush},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.type);
        infoBar.clear();
        cShape* before = GetCurrentShape();
        const int32_t activeBefore = GetActiveShapeType();
        SelectMainPanelEntry(entry.type);
        if (entry.key == nullptr) {
            EXPECT_EQ(std::string(cNarrowText(cWString(infoBar.c_str())).View()), entry.notice);
            EXPECT_EQ(GetCurrentShape(), before);
            EXPECT_EQ(GetActiveShapeType(), activeBefore);
            continue;
        }
        // An entry that has its shape must not put a notice in the info bar.
        EXPECT_EQ(infoBar, u"");
        EXPECT_EQ(GetActiveShapeType(), entry.type);
        ASSERT_NE(GetCurrentShape(), nullptr);
        EXPECT_STREQ(GetCurrentShape()->key, entry.key);
        if (entry.kind >= 0) {
            EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), entry.kind);
        }
    }
    nBase::nUserInteraction::SetMainWindowHooks(saved);
    FreeToolKindTools();
    DestroyToolKinds();
    // Also takes back kinds that this test did not register by name, such as panning and zoom.
    for (int32_t kind : {kToolKindAirbrush, kToolKindFloodFill, kToolKindSelection, kToolKindBrushCut, kToolKindCrop,
                         kToolKindPanning, kToolKindZoom, kToolKindGrid, kToolKindTexturizer, kToolKindAutoPaint})
        RegisterToolFactory(kind, nullptr);
}

TEST_F(ToolFrameworkLink, ReapplyRunsTheCurrentShapesApply) {
    EXPECT_EQ(std::u16string(RunCommandToString(cWString(u"cv_reapply")).View()), u"0"); // no shape
    cCountingShape shape{};
    shape.PenEvent = [](cShape*, cPenEvent&) {};
    shape.HideFeedback = ShapeNoOp;
    shape.Deactivate = ShapeNoOp;
    shape.Abort = ShapeNoOp;
    shape.Apply = [](cShape* s) -> uint8_t {
        Counting(s)->applied++;
        return 1;
    };
    SetCurrentShapeRecord(&shape);
    // The result is "0" with a shape as well as without one, although Apply returned 1. The
    // counter is therefore what proves that the shape ran.
    EXPECT_EQ(std::u16string(RunCommandToString(cWString(u"cv_reapply")).View()), u"0");
    EXPECT_EQ(shape.applied, 1);
    // A shape that paints needs an editable image, and without a clip there is none.
    shape.paints = 1;
    RunCommandToString(cWString(u"cv_reapply"));
    EXPECT_EQ(shape.applied, 1);
    RemoveToolFramework();
    // Lifts the need for an editable image again, so the missing framework is the one thing left
    // that can keep the count at 1.
    shape.paints = 0;
    RunCommandToString(cWString(u"cv_reapply"));
    EXPECT_EQ(shape.applied, 1);
}

// The main context may still name a clip that was closed since it showed a preview there (the pointer leaving the
// canvas asks for the preview to go on every pass): the preview is only forgotten, nothing of the clip is touched.
TEST_F(ToolFrameworkLink, TheFeedbackOfAClosedClipIsOnlyForgotten) {
    // Declared before the document, so it is destroyed after it and stays open while the document
    // and clip exist.
    cScopedDiskMap diskMap;
    ASSERT_TRUE(diskMap.IsOpen());
    auto document = std::make_unique<cStoryboard>(16, 16, 24.0, 1.0, 0, 0);
    auto* clip = new cMultiProject(16, 16, cWString(u"clip"), 24.0, 1.0, 0, 0, document.get());
    cPaintContext& context = GetMainPaintContext();
    // Gives the context a 4 by 4 preview on the clip, which is then closed. The context's pointer
    // stays behind, and clearing the feedback must reset the shown flag without following it.
    context.clip = clip;
    context.feedbackShown = 1;
    context.feedbackWidth = 4;
    context.feedbackHeight = 4;
    cMultiProject::Close(clip);
    nToolFramework::Hooks().ClearFeedbackRect();
    EXPECT_EQ(context.feedbackShown, 0);
    // The pointer no longer names a live clip, so it is dropped before TearDown works with the
    // context.
    context.clip = nullptr;
}
