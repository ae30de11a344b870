/*
 * Drives the tool switching functions with hooks that append a short word to gSwitchingLog, so a
 * test can check both which kind ends up current and what was asked of the panel, and in what
 * order. The fixture registers plain tools for the kinds in kKinds and stands in for the
 * surroundings: a flag says whether the layer is a scribbles layer, and other flags describe the
 * tools panel. Tool states are reduced to a kind number and counted while they live, so a leaked
 * state fails the test in TearDown. A test normally calls Start first, changes the hook flags,
 * calls the function and then reads Current() and the log.
 */
#include "tools/framework/tool_switching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"

namespace {

using tSwitchingLog = std::vector<std::string>;
tSwitchingLog gSwitchingLog;

// Deletes the record as the cTool that MakePlainTool allocated with new, which is why that
// function puts this body in the Free slot after InitToolBase has filled in the defaults.
void FreePlainTool(cTool* tool, int32_t) {
    delete tool;
}

cTool* MakePlainTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreePlainTool;
    return tool;
}

// Every kind these tests switch between.
constexpr int32_t kKinds[] = {
    kToolKindAirbrush,     kToolKindOilBrush,        kToolKindPen,       kToolKindPencil,     kToolKindEraser,
    kToolKindScribblesPen, kToolKindScribblesEraser, kToolKindFloodFill, kToolKindPanning,    kToolKindPosition,
    kToolKindBrushCut,     kToolKindSelection,       kToolKindWrap,      kToolKindCrop,       kToolKindZoom,
    kToolKindCamera,       kToolKindAutoPaint,       kToolKindGrid,      kToolKindTexturizer,
};

class cShapeContext : public nToolNeighbours::cNeighbourHooks {
public:
    cPaintContext* GetCurrentShapeContext() override { return context; }
    // No test sets this, so the current shape has a null context throughout.
    cPaintContext* context = nullptr;
};

class cSwitchingHooks : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return true; }
    bool ToolsPanelExists() override { return panelExists; }
    bool IsToolsPanelOpen() override { return panelOpen; }
    void RemoveToolsPanelGadgets() override { gSwitchingLog.push_back("remove"); }
    void SetToolsPanelModeLabel() override { gSwitchingLog.push_back("label"); }
    int32_t GetToolsPanelTabs() override { return tabs; }
    void ShowToolPanel() override { gSwitchingLog.push_back("panel"); }
    void OpenToolBin() override { gSwitchingLog.push_back("bin"); }
    void RefreshToolButtons() override { gSwitchingLog.push_back("buttons"); }
    void ShowModeInStatusBar() override { gSwitchingLog.push_back("status"); }
    // Allowed means that layer and kind are on the same side. The airbrush on a scribbles layer
    // compares true with false and is refused; the scribbles pen on an ordinary layer compares
    // false with true and is refused too.
    bool IsKindAllowedOnLayer(int32_t number) override {
        const bool scribblesKind = number == kToolKindScribblesPen || number == kToolKindScribblesEraser;
        return scribblesLayer == scribblesKind;
    }
    bool IsScribblesLayerCurrent() override { return scribblesLayer; }
    void WarnKindRefused() override { gSwitchingLog.push_back("warn"); }
    void EndCallbackTool() override { gSwitchingLog.push_back("end"); }
    // Logs the entry and selects nothing, so the tool that was current before a request for an
    // entry is still current after it.
    void SelectMainPanelEntry(int32_t type) override { gSwitchingLog.push_back("entry:" + std::to_string(type)); }

    bool panelExists = false;
    bool panelOpen = false;
    int32_t tabs = 0;
    bool scribblesLayer = false;
};

// A tool state is the kind that was current; applying it makes that kind current again.
struct cKindState {
    int32_t kind;
};
// Goes up in SaveKindState and down in FreeKindState. TearDown expects zero, which ties each saved
// state to exactly one release.
int32_t gStatesAlive = 0;

// Hands a heap state to the caller as an untyped pointer; it has to come back through
// FreeKindState to be deleted. The log entry carries the kind number, so "save:1" also tells which
// tool was current at the moment of saving.
void* SaveKindState() {
    gStatesAlive++;
    gSwitchingLog.push_back("save:" + std::to_string(GetToolKindNumber(GetCurrentTool())));
    return new cKindState{GetToolKindNumber(GetCurrentTool())};
}

// Reads the state without releasing it, so applying and freeing remain two separate steps.
void ApplyKindState(void* state) {
    gSwitchingLog.push_back("apply:" + std::to_string(static_cast<cKindState*>(state)->kind));
    ActivateToolKind(static_cast<cKindState*>(state)->kind, kActivateForcedPanel);
}

void FreeKindState(void* state) {
    gStatesAlive--;
    // The cast back is needed because deleting through a void pointer is undefined.
    delete static_cast<cKindState*>(state);
}

std::vector<std::pair<int32_t, int32_t>> gVariants; // kind, variant

// A setter receives the tool and the variant, so the kind is read back from the tool. One entry is
// added per call, which lets a test see a missing call as well as a repeated one.
void RecordVariant(cTool* tool, int32_t variant) {
    gVariants.emplace_back(GetToolKindNumber(tool), variant);
}

class ToolSwitching : public ::testing::Test {
protected:
    // The log, the variants and the counter are globals that outlive a fixture, so they are
    // emptied before the hooks that write to them go in.
    void SetUp() override {
        gSwitchingLog.clear();
        gVariants.clear();
        gStatesAlive = 0;
        nToolNeighbours::InstallHooks(&mShape);
        nToolKindHooks::InstallHooks(&mHooks);
        for (int32_t number : kKinds) {
            RegisterToolFactory(number, MakePlainTool);
        }
        // The order is save, apply, free, matching the three functions of cKindState.
        SetUsedToolStateHooks({SaveKindState, ApplyKindState, FreeKindState});
    }
    void TearDown() override {
        // The states must go while FreeKindState is still installed, since that function both
        // deletes them and lowers the counter checked on the next line. Clearing the hooks first
        // would leave nothing to release them with.
        ForgetLayerTypeToolStates();
        EXPECT_EQ(gStatesAlive, 0);
        SetUsedToolStateHooks({});
        for (int32_t number : {kToolKindFloodFill, kToolKindBrushCut, kToolKindSelection}) {
            RegisterToolVariantSetter(number, nullptr);
        }
        FreeToolKindTools();
        DestroyToolKinds();
        for (int32_t number : kKinds) {
            RegisterToolFactory(number, nullptr);
        }
        nToolKindHooks::InstallHooks(nullptr);
        nToolNeighbours::InstallHooks(nullptr);
        // The main paint context is reached by reference and outlasts the test, so a fresh value
        // is assigned to keep the next test from starting with what this one left in it.
        GetMainPaintContext() = cPaintContext{};
    }

    // Makes the kind current on a layer that accepts it, then puts the layer of the case in place.
    void Start(int32_t kind, bool scribblesLayer) {
        // Matching the flag to the kind keeps the activation from meeting a layer that refuses it.
        // Setting the flag afterwards calls nothing, so the tool stays current on a layer that may
        // not accept it, which is the starting point several tests need. The log is emptied last
        // and holds just what the tested call adds.
        mHooks.scribblesLayer = kind == kToolKindScribblesPen || kind == kToolKindScribblesEraser;
        ActivateToolKind(kind, kActivateSwitch);
        mHooks.scribblesLayer = scribblesLayer;
        gSwitchingLog.clear();
    }

    static int32_t Current() { return GetToolKindNumber(GetCurrentTool()); }

    cShapeContext mShape;
    cSwitchingHooks mHooks;
};

TEST_F(ToolSwitching, TheLayerCheckCorrectsARefusedKind) {
    struct cCase {
        bool scribblesLayer;
        // The kind that Start makes current before the check; it decides which replacement a
        // refused kind gets.
        int32_t last;
        int32_t asked;
        bool allowed;
        int32_t current;
    };
    // An allowed kind is not made current by the check: in the first row the pen is asked for and
    // the oil brush stays. In the fifth row the scribbles pen was last and the airbrush is
    // refused, so the correction lands on the scribbles eraser.
    const cCase kCases[] = {
        {false, kToolKindOilBrush, kToolKindPen, true, kToolKindOilBrush},
        {true, kToolKindScribblesEraser, kToolKindScribblesPen, true, kToolKindScribblesEraser},
        // On a scribbles layer a brush gives the scribbles pen, or its eraser when the pen was the last brush.
        {true, kToolKindOilBrush, kToolKindAirbrush, false, kToolKindScribblesPen},
        {true, kToolKindScribblesEraser, kToolKindAirbrush, false, kToolKindScribblesPen},
        {true, kToolKindScribblesPen, kToolKindAirbrush, false, kToolKindScribblesEraser},
        // Elsewhere the scribbles kinds give the pen or the eraser in place of a scribbles pen or eraser.
        {false, kToolKindScribblesPen, kToolKindScribblesPen, false, kToolKindPen},
        {false, kToolKindScribblesEraser, kToolKindScribblesPen, false, kToolKindEraser},
        {false, kToolKindOilBrush, kToolKindScribblesEraser, false, kToolKindOilBrush},
    };
    for (const cCase& c : kCases) {
        Start(c.last, c.scribblesLayer);
        EXPECT_EQ(CheckKindAllowedOnLayer(c.asked), c.allowed) << c.last << " " << c.asked;
        EXPECT_EQ(Current(), c.current) << c.last << " " << c.asked;
        // The warning has to be the first entry exactly when the kind is refused. The test for an
        // empty log comes first because front() may not be called on an empty vector.
        EXPECT_EQ(!gSwitchingLog.empty() && gSwitchingLog.front() == "warn", !c.allowed) << c.last << " " << c.asked;
    }
}

// The layer is an ordinary one in all four cases, so the hook would refuse both scribbles kinds;
// they become current all the same and no warning opens the log.
TEST_F(ToolSwitching, TheSingleKindSwitchesIgnoreTheLayer) {
    struct cCase {
        void (*select)();
        int32_t kind;
    };
    const cCase kCases[] = {{SelectPenTool, kToolKindPen},
                            {SelectEraserTool, kToolKindEraser},
                            {SelectScribblesPen, kToolKindScribblesPen},
                            {SelectScribblesEraser, kToolKindScribblesEraser}};
    for (const cCase& c : kCases) {
        Start(kToolKindOilBrush, false);
        c.select();
        EXPECT_EQ(Current(), c.kind);
        EXPECT_TRUE(gSwitchingLog.empty() || gSwitchingLog.front() != "warn");
    }
}

// Walks from the ordinary side to the scribbles side, back, and over again, with a different tool
// left behind each time, so a returned tool can't be mistaken for a default one.
TEST_F(ToolSwitching, EachSideOfTheScribblesRuleGetsItsLastToolBack) {
    Start(kToolKindOilBrush, false);

    // The first visit to a scribbles layer gives the scribbles pen; the ordinary state is set aside.
    mHooks.scribblesLayer = true;
    SwitchToolsForLayerType(0);
    EXPECT_EQ(Current(), kToolKindScribblesPen);
    // Kind 1 is the oil brush. Saving has to come before the switch, or the state would record the
    // scribbles pen that has just become current.
    EXPECT_EQ(gSwitchingLog.front(), "save:1");
    SelectScribblesEraser();

    // Back on an ordinary layer the oil brush returns and the scribbles eraser is set aside.
    mHooks.scribblesLayer = false;
    gSwitchingLog.clear();
    SwitchToolsForLayerType(5);
    EXPECT_EQ(Current(), kToolKindOilBrush);
    // The outgoing scribbles eraser, kind 14, is saved before the ordinary state is applied,
    // because applying changes the current tool that SaveKindState reads.
    EXPECT_EQ(gSwitchingLog[0], "save:14");
    EXPECT_EQ(gSwitchingLog[1], "apply:1");

    mHooks.scribblesLayer = true;
    SwitchToolsForLayerType(0);
    // The eraser shows that a saved state is used here; a first visit would have given the
    // scribbles pen.
    EXPECT_EQ(Current(), kToolKindScribblesEraser);

    // A layer of the same side changes no tool.
    gSwitchingLog.clear();
    // The argument differs from the previous call but the hook still reports a scribbles layer.
    // The hook's answer decides the side, so nothing is saved or applied and the buttons are
    // refreshed.
    SwitchToolsForLayerType(5);
    EXPECT_EQ(Current(), kToolKindScribblesEraser);
    EXPECT_EQ(gSwitchingLog, tSwitchingLog{"buttons"});
}

// The grid tools of scribbles layers, current when a scribbles layer comes, take their main panel entries back over
// the scribbles pen that the layer brings; any other shape tool leaves the pen current.
TEST_F(ToolSwitching, TheScribblesGridToolsStayOverTheScribblesPen) {
    const struct {
        int32_t kind;
        const char* entry; // null: none asked for
    } cases[] = {{kToolKindAutoPaint, "entry:42"}, {kToolKindTexturizer, "entry:43"}, {kToolKindCrop, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Drops what the previous case set aside, so each case is a first visit to the scribbles
        // side and starts from its pen.
        ForgetLayerTypeToolStates();
        Start(kToolKindOilBrush, false);
        ActivateToolKind(c.kind, kActivateSwitch);
        mHooks.scribblesLayer = true;
        gSwitchingLog.clear();
        SwitchToolsForLayerType(0);
        EXPECT_EQ(Current(), kToolKindScribblesPen) << "the hook of the test selects no tool";
        // Looks for the two grid entries alone, so other entries in the log don't disturb the
        // comparison. When neither is there the text "none" is compared, which is what the crop
        // row expects.
        const auto gridEntry = [](const std::string& e) { return e == "entry:42" || e == "entry:43"; };
        const auto found = std::find_if(gSwitchingLog.begin(), gSwitchingLog.end(), gridEntry);
        EXPECT_EQ(found != gSwitchingLog.end() ? *found : std::string("none"),
                  std::string(c.entry != nullptr ? c.entry : "none"));
        mHooks.scribblesLayer = false;
        SwitchToolsForLayerType(-1);
    }
}

// Passing -1 switches sides without setting the outgoing tool aside. The oil brush is therefore
// not remembered, and the return to an ordinary layer gives the pencil.
TEST_F(ToolSwitching, WithoutSavingTheFirstReturnGivesThePencil) {
    Start(kToolKindOilBrush, true);
    SwitchToolsForLayerType(-1);
    EXPECT_EQ(Current(), kToolKindScribblesPen);
    mHooks.scribblesLayer = false;
    gSwitchingLog.clear();
    SwitchToolsForLayerType(-1);
    EXPECT_EQ(Current(), kToolKindPencil);
    EXPECT_EQ(gStatesAlive, 0);
    for (const std::string& entry : gSwitchingLog) {
        // With a start position of 0, rfind matches just at the beginning: "save:1" gives 0, while
        // "buttons" gives npos.
        EXPECT_NE(entry.rfind("save", 0), 0u) << entry;
    }
}

TEST_F(ToolSwitching, TheToolsPanelIsRebuiltAroundTheTool) {
    struct cCase {
        bool exists;
        bool open;
        int32_t tabs;
        // Compared with the whole log, not merely its end.
        tSwitchingLog tail;
    };
    // An existing panel adds "remove" and "label" after "buttons". If it is also open, the tab
    // count picks the last step: one tab opens the bin, none shows the tool panel.
    const cCase kCases[] = {
        {false, false, 0, tSwitchingLog{"buttons"}},
        {true, false, 1, tSwitchingLog{"buttons", "remove", "label"}},
        {true, true, 1, tSwitchingLog{"buttons", "remove", "label", "bin"}},
        {true, true, 0, tSwitchingLog{"buttons", "remove", "label", "panel"}},
    };
    for (const cCase& c : kCases) {
        // Runs with the panel flags of the previous case still set; whatever that logs is cleared
        // by Start before the flags of this case go in.
        Start(kToolKindOilBrush, false);
        mHooks.panelExists = c.exists;
        mHooks.panelOpen = c.open;
        mHooks.tabs = c.tabs;
        SwitchToolsForLayerType(0);
        EXPECT_EQ(gSwitchingLog, c.tail) << c.exists << c.open << c.tabs;
    }
}

TEST_F(ToolSwitching, ActivatorsSetTheVariantAndMakeTheKindCurrent) {
    struct cCase {
        void (*activate)();
        int32_t kind;
        int32_t variant; // -1: the kind has none
    };
    const cCase kCases[] = {
        {ActivateFloodFillTool, kToolKindFloodFill, 0},
        {ActivateFloodFillToolAlt, kToolKindFloodFill, 2},
        {ActivatePanningTool, kToolKindPanning, -1},
        {ActivatePositionTool, kToolKindPosition, -1},
        {ActivateBrushCutTool, kToolKindBrushCut, 0},
        {ActivateBrushCutToolAlt, kToolKindBrushCut, 1},
        {ActivateSelectionTool, kToolKindSelection, 0},
        {ActivateSelectionToolAlt, kToolKindSelection, 1},
        {ActivateWrapTool, kToolKindWrap, -1},
        {ActivateCropTool, kToolKindCrop, -1},
        {ActivateZoomTool, kToolKindZoom, -1},
        {ActivateCameraTool, kToolKindCamera, -1},
        {ActivateAutoPaintTool, kToolKindAutoPaint, -1},
        {ActivateGridTool, kToolKindGrid, -1},
        {ActivateTexturizerTool, kToolKindTexturizer, -1},
    };
    // Crop gets a recorder although its row expects no variant, so an empty gVariants there shows
    // that its activator calls no setter even when one is registered.
    for (int32_t number : {kToolKindFloodFill, kToolKindBrushCut, kToolKindSelection, kToolKindCrop}) {
        RegisterToolVariantSetter(number, RecordVariant);
    }
    for (const cCase& c : kCases) {
        Start(kToolKindOilBrush, false);
        gVariants.clear();
        c.activate();
        EXPECT_EQ(Current(), c.kind);
        if (c.variant < 0) {
            EXPECT_TRUE(gVariants.empty()) << c.kind;
        } else {
            // Compares the whole vector, so the setter must have run once, for this kind and with
            // this variant. The flood fill alternative is 2, whereas the other two alternatives
            // are 1.
            EXPECT_EQ(gVariants, (std::vector<std::pair<int32_t, int32_t>>{{c.kind, c.variant}})) << c.kind;
        }
    }
    // The alternative of a kind already current is applied all the same.
    ActivateSelectionTool();
    // Removes the entry with variant 0 from the call above, leaving the alternative's own call to
    // be checked.
    gVariants.clear();
    ActivateSelectionToolAlt();
    EXPECT_EQ(gVariants, (std::vector<std::pair<int32_t, int32_t>>{{kToolKindSelection, 1}}));
    EXPECT_EQ(Current(), kToolKindSelection);
    // TearDown resets the setters of the other three kinds but not this one, so the test takes it
    // back itself.
    RegisterToolVariantSetter(kToolKindCrop, nullptr);
}

TEST_F(ToolSwitching, GuardsSelectTheEntryOfTheToolTheCommandNeeds) {
    struct cCase {
        void (*guard)();
        int32_t current;
        tSwitchingLog log;
    };
    // A guard that finds a suitable tool asks for no entry. RequireFillOrSelectionTool accepts two
    // kinds and falls back to entry 12, the same one RequireFloodFillTool uses, and
    // RequireBrushToolNoEnd differs from RequireBrushTool by leaving out "end".
    const cCase kCases[] = {
        {RequireBrushTool, kToolKindOilBrush, tSwitchingLog{"end"}},
        {RequireBrushTool, kToolKindFloodFill, tSwitchingLog{"end", "entry:2"}},
        {RequireBrushToolNoEnd, kToolKindFloodFill, tSwitchingLog{"entry:2"}},
        {RequireBrushToolNoEnd, kToolKindOilBrush, tSwitchingLog{}},
        {RequireBrushCutTool, kToolKindBrushCut, tSwitchingLog{"end"}},
        {RequireBrushCutTool, kToolKindOilBrush, tSwitchingLog{"end", "entry:34"}},
        {RequireFillOrSelectionTool, kToolKindSelection, tSwitchingLog{"end"}},
        {RequireFillOrSelectionTool, kToolKindFloodFill, tSwitchingLog{"end"}},
        {RequireFillOrSelectionTool, kToolKindBrushCut, tSwitchingLog{"end", "entry:12"}},
        {RequireFloodFillTool, kToolKindFloodFill, tSwitchingLog{"end"}},
        {RequireFloodFillTool, kToolKindSelection, tSwitchingLog{"end", "entry:12"}},
    };
    for (const cCase& c : kCases) {
        Start(kToolKindOilBrush, false);
        // The tool under test is activated after Start, so its own log entries have to be cleared
        // again before the guard runs.
        ActivateToolKind(c.current, kActivateSwitch);
        gSwitchingLog.clear();
        c.guard();
        EXPECT_EQ(gSwitchingLog, c.log) << c.current;
    }
}

} // namespace
