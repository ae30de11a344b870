/*
 * Checks the tool registry with factories that make logging brushes and with hooks that write
 * user-interface requests to the same log, so an activation can be compared as one ordered list of
 * events. A test asks for tools, switches kinds or moves presets, then compares the log, the
 * current tool and the kind's preset list with what it expects. The registry, its factories and
 * the main paint context are global, so the fixture sets them up before a test and takes them down
 * after it.
 */
#include "tools/framework/tool_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_neighbours.h"

namespace {

std::vector<std::string> gLog;
// Counts the tools built by NewLoggingTool, clones included, which lets a test tell a reused
// instance from a new one.
int32_t gMade = 0;

// A brush whose record remembers which factory made it and logs the context changes it is told.
struct cLoggingTool : cTool {
    char name;
};

// Reads the tool from the context, so a tool being replaced must still be bound to it when it is
// told. A pen told reason 9 gives the entry "P:9". The cast holds because NewLoggingTool alone
// installs this callback.
void LogContextChange(cPaintContext* ctx, uint32_t reason) {
    auto* tool = static_cast<cLoggingTool*>(ctx->tool);
    gLog.push_back(std::string(1, tool->name) + ":" + std::to_string(reason));
}

void FreeLoggingTool(cTool* tool, int32_t flags) {
    (void)flags;
    delete static_cast<cLoggingTool*>(tool);
}

cTool* CloneLoggingTool(const cTool* tool);

cLoggingTool* NewLoggingTool(char name) {
    auto* tool = new cLoggingTool;
    // The base is set up first, so the callbacks assigned below replace whatever it left in those
    // fields.
    InitToolBase(tool);
    tool->Free = FreeLoggingTool;
    tool->Clone = CloneLoggingTool;
    tool->ContextChanged = LogContextChange;
    tool->name = name;
    gMade++;
    return tool;
}

// Builds a fresh record and carries over the name, kind and drawing mode alone. The source's list
// links are not copied, so a copy of a preset does not start out pointing at the source's
// neighbours in the bin. The copy counts in gMade.
cTool* CloneLoggingTool(const cTool* tool) {
    const auto* source = static_cast<const cLoggingTool*>(tool);
    cLoggingTool* copy = NewLoggingTool(source->name);
    copy->kind = source->kind;
    copy->drawingMode = source->drawingMode;
    return copy;
}

cTool* MakeAirbrush() {
    return NewLoggingTool('A');
}
cTool* MakePen() {
    return NewLoggingTool('P');
}
cTool* MakeOil() {
    return NewLoggingTool('O');
}
cTool* MakeScribbles() {
    return NewLoggingTool('S');
}
cTool* MakeFill() {
    return NewLoggingTool('F');
}
// A registered factory that fails, as distinct from a kind with no factory.
cTool* MakeNothing() {
    return nullptr;
}

// The current shape: absent until the freehand line is made current; its paint context is the one it was given.
class cShapeNeighbours : public nToolNeighbours::cNeighbourHooks {
public:
    cPaintContext* GetCurrentShapeContext() override { return shapeContext; }
    cPaintContext* shapeContext = nullptr;
};

class cRecordingHooks : public nToolKindHooks::cKindHooks {
public:
    explicit cRecordingHooks(cShapeNeighbours& shape) : mShape(shape) {}

    bool HasCurrentShape() override { return hasShape; }
    // Sets hasShape as well, so the entry appears at the first activation and not at later ones in
    // the same test.
    void MakeFreehandLineCurrent() override {
        gLog.push_back("freehand");
        hasShape = true;
    }
    void SetCurrentShapeContext(cPaintContext* context) override { mShape.shapeContext = context; }
    void CloseProfileEditor() override { gLog.push_back("profile"); }
    bool ToolsPanelExists() override { return panelExists; }
    bool IsToolsPanelOpen() override { return panelOpen; }
    void RemoveToolsPanelGadgets() override { gLog.push_back("remove"); }
    void SetToolsPanelModeLabel() override { gLog.push_back("label"); }
    void SetToolsPanelToolName() override { gLog.push_back("name"); }
    int32_t GetToolsPanelTabs() override { return tabs; }
    void ShowToolPanel() override { gLog.push_back("panel"); }
    void OpenToolBin() override { gLog.push_back("bin"); }
    void RefreshToolButtons() override { gLog.push_back("buttons"); }
    void ShowModeInStatusBar() override { gLog.push_back("status"); }
    void SetDrawingMode(uint32_t code) override { gLog.push_back("mode:" + std::to_string(code)); }
    // A layer accepts a kind when both are scribbles or neither is. With scribblesLayer false the
    // pen passes (false == false) and the scribbles pen is refused (false == true).
    bool IsKindAllowedOnLayer(int32_t number) override {
        const bool scribblesKind = number == kToolKindScribblesPen || number == kToolKindScribblesEraser;
        return scribblesLayer == scribblesKind;
    }
    void WarnKindRefused() override { gLog.push_back("warn"); }
    void EndCallbackTool() override { gLog.push_back("end"); }
    void SelectMainPanelEntry(int32_t type) override { gLog.push_back("entry:" + std::to_string(type)); }

    bool hasShape = false;
    bool panelExists = false;
    bool panelOpen = false;
    int32_t tabs = 0;
    bool scribblesLayer = false;

private:
    cShapeNeighbours& mShape;
};

class ToolRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        gMade = 0;
        nToolNeighbours::InstallHooks(&mNeighbours);
        nToolKindHooks::InstallHooks(&mHooks);
        RegisterToolFactory(kToolKindAirbrush, MakeAirbrush);
        RegisterToolFactory(kToolKindPen, MakePen);
        RegisterToolFactory(kToolKindOilBrush, MakeOil);
        RegisterToolFactory(kToolKindScribblesPen, MakeScribbles);
        RegisterToolFactory(kToolKindFloodFill, MakeFill);
    }
    void TearDown() override {
        // Tools go before the kinds that refer to them, and the hooks go after both. The hooks
        // must be removed here because they are members of the fixture and their addresses would
        // dangle once it is destroyed.
        FreeToolKindTools();
        DestroyToolKinds();
        // A null factory removes the registration. The pencil and the eraser are listed because
        // some tests register them, and a factory left behind would change the results of the next
        // test.
        for (int32_t number : {kToolKindAirbrush, kToolKindPen, kToolKindOilBrush, kToolKindScribblesPen,
                               kToolKindFloodFill, kToolKindPencil, kToolKindEraser}) {
            RegisterToolFactory(number, nullptr);
        }
        SetKeepToolBinMode(0);
        nToolKindHooks::InstallHooks(nullptr);
        nToolNeighbours::InstallHooks(nullptr);
        // Clears the global context too, so that the next test does not find a pointer to a tool
        // freed here.
        GetMainPaintContext() = cPaintContext{};
    }

    // Activates and returns the log of what the activation did.
    std::vector<std::string> Activate(int32_t number, int32_t flags) {
        gLog.clear();
        ActivateToolKind(number, flags);
        return gLog;
    }

    // Declared before mHooks, which refers to it, so it is constructed first and destroyed last.
    cShapeNeighbours mNeighbours;
    cRecordingHooks mHooks{mNeighbours};
};

using tLog = std::vector<std::string>;

// A repeated request returns the same record and adds nothing. Pen and fill, asked in that order,
// get the indexes 0 and 1; index 2 is past the end and gives null.
TEST_F(ToolRegistry, KindsAreCreatedOnceInRequestOrder) {
    cToolKind* pen = GetToolKind(kToolKindPen);
    cToolKind* fill = GetToolKind(kToolKindFloodFill);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(GetToolKind(kToolKindPen), pen);
    EXPECT_EQ(GetToolKind(kToolKindFloodFill), fill);
    ASSERT_EQ(GetToolKindCount(), 2);
    EXPECT_EQ(GetToolKindAt(0), pen);
    EXPECT_EQ(GetToolKindAt(1), fill);
    EXPECT_EQ(GetToolKindAt(2), nullptr);
    EXPECT_EQ(pen->number, kToolKindPen);
    EXPECT_EQ(pen->current, nullptr);
    EXPECT_EQ(pen->firstPreset, nullptr);
    EXPECT_EQ(fill->icon, nullptr);
    EXPECT_EQ(gMade, 0); // no tool before the first use
}

TEST_F(ToolRegistry, TheKindsToolIsMadeOnFirstUseOnly) {
    cTool* pen = GetToolOfKind(kToolKindPen);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(static_cast<cLoggingTool*>(pen)->name, 'P');
    EXPECT_EQ(pen->kind, GetToolKind(kToolKindPen));
    EXPECT_EQ(GetToolOfKind(kToolKindPen), pen);
    EXPECT_EQ(gMade, 1);
    // Making the instance does not make the kind current.
    EXPECT_EQ(GetCurrentTool(), nullptr);
    EXPECT_TRUE(gLog.empty());

    // A tool for the caller is a new one each time, registered nowhere.
    cTool* own = CreateToolOfKind(kToolKindPen);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, pen);
    // The extra tool knows its kind, but the kind does not know it: neither current nor the preset
    // list changes.
    EXPECT_EQ(own->kind, pen->kind);
    EXPECT_EQ(pen->kind->current, pen);
    EXPECT_EQ(pen->kind->firstPreset, nullptr);
    // No registry list holds this tool, so TearDown would not free it and the test must.
    own->Free(own, 1);
}

// Kind 7 borrows the airbrush factory, hence the letter A, yet it has a record and number of its
// own and does not share the airbrush's.
TEST_F(ToolRegistry, NumbersWithoutAKindOfTheirOwnMakeAirbrushes) {
    cTool* tool = GetToolOfKind(7);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(static_cast<cLoggingTool*>(tool)->name, 'A');
    EXPECT_EQ(GetToolKindNumber(tool), 7);
    EXPECT_NE(GetToolKind(7), GetToolKind(kToolKindAirbrush));
}

TEST_F(ToolRegistry, KindsThatMakeNoToolAreRefused) {
    ActivateToolKind(kToolKindPen, kActivateSwitch);
    cTool* pen = GetCurrentTool();
    ASSERT_NE(pen, nullptr);

    RegisterToolFactory(kToolKindEraser, MakeNothing);
    struct cCase {
        int32_t number;
        const char* why;
    };
    const cCase kCases[] = {
        {kToolKindCustomBrush, "no factory registered"},
        {kToolKindEraser, "the factory makes nothing"},
        {kToolKindCamera, "a shape kind without a factory"},
    };
    for (const cCase& c : kCases) {
        EXPECT_EQ(GetToolOfKind(c.number), nullptr) << c.why;
        EXPECT_EQ(CreateToolOfKind(c.number), nullptr) << c.why;
        // An empty log means that the refusal comes before any logged side effect: even the
        // profile editor is not closed, and a forced switch does not change that.
        EXPECT_EQ(Activate(c.number, kActivateForcedPanel), tLog{}) << c.why;
        EXPECT_EQ(GetCurrentTool(), pen) << c.why;
        EXPECT_EQ(GetMainPaintContext().tool, pen) << c.why;
        EXPECT_EQ(GetLastBrushKind(), pen->kind) << c.why;
    }
    // Without an airbrush, the numbers that fall back on it make nothing either.
    RegisterToolFactory(kToolKindAirbrush, nullptr);
    EXPECT_EQ(GetToolOfKind(8), nullptr);
}

// Reason 9 goes to the tool that leaves, then 0 and 8 to the one that arrives. The status bar
// comes last, when the new tool has already been told.
TEST_F(ToolRegistry, SwitchingToolsTellsTheOldAndNewToolInOrder) {
    // The very first activation makes the freehand line current instead of announcing a change.
    EXPECT_EQ(Activate(kToolKindPen, kActivateSwitch), (tLog{"profile", "freehand", "P:0", "P:8", "status"}));
    cTool* pen = GetCurrentTool();
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(GetToolKindNumber(pen), kToolKindPen);
    EXPECT_EQ(GetMainPaintContext().tool, pen);
    EXPECT_EQ(mNeighbours.shapeContext, &GetMainPaintContext());
    EXPECT_NE(GetMainPaintContext().spanKernel, nullptr);

    // Later the tool being replaced hears of it first, then the new one is told it is bound.
    EXPECT_EQ(Activate(kToolKindOilBrush, kActivateSwitch), (tLog{"profile", "P:9", "O:0", "O:8", "status"}));
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindOilBrush);
    EXPECT_EQ(GetMainPaintContext().tool, GetCurrentTool());

    // Going back reuses the kind's instance.
    Activate(kToolKindPen, kActivateSwitch);
    EXPECT_EQ(GetCurrentTool(), pen);
    // Three activations, two tools: one pen and one oil brush.
    EXPECT_EQ(gMade, 2);
}

TEST_F(ToolRegistry, ReactivatingTheCurrentKind) {
    struct cCase {
        int32_t number;
        int32_t flags;
        bool activates;
    };
    const cCase kCases[] = {
        {kToolKindPen, kActivateSwitch, false},
        {kToolKindPen, kActivateForced, true},
        {kToolKindPen, kActivateForcedPanel, true},
        // The flood fill, brush cut and selection activators set a variant first: always activated again.
        {kToolKindFloodFill, kActivateSwitch, true},
    };
    for (const cCase& c : kCases) {
        // The first call makes the kind current, so the second is a reactivation whatever the
        // previous row left behind. An empty log means it was skipped.
        ActivateToolKind(c.number, kActivateSwitch);
        const tLog log = Activate(c.number, c.flags);
        EXPECT_EQ(!log.empty(), c.activates) << c.number << " " << c.flags;
    }
}

TEST_F(ToolRegistry, TheLastBrushKindIgnoresShapeKinds) {
    EXPECT_EQ(GetLastBrushKind(), nullptr);
    ActivateToolKind(kToolKindOilBrush, kActivateSwitch);
    cToolKind* oil = GetToolKind(kToolKindOilBrush);
    EXPECT_EQ(GetLastBrushKind(), oil);
    // The flood fill becomes the current tool but not the last brush, so the two can differ;
    // RequireLastBrush in tool_switching.cpp depends on that difference.
    ActivateToolKind(kToolKindFloodFill, kActivateSwitch);
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindFloodFill);
    EXPECT_EQ(GetLastBrushKind(), oil);
}

TEST_F(ToolRegistry, TheToolsPanelFollowsTheSwitch) {
    struct cCase {
        int32_t number;
        int32_t flags;
        bool open;
        int32_t tabs;
        tLog panel; // the activation's log without the tool's own entries
    };
    const cCase kCases[] = {
        {kToolKindPen, kActivateSwitch, true, 0, {"profile", "remove", "label", "panel", "status"}},
        {kToolKindPen, kActivateSwitch, true, 1, {"profile", "remove", "label", "bin", "status"}},
        {kToolKindPen, kActivateForcedPanel, true, 1, {"profile", "remove", "label", "bin", "status"}},
        // Tools of shapes show their own panel whatever the tabs.
        {kToolKindFloodFill, kActivateSwitch, true, 1, {"profile", "remove", "label", "panel", "status"}},
        // A closed panel is emptied but not reopened.
        {kToolKindPen, kActivateSwitch, false, 0, {"profile", "remove", "label", "status"}},
        // A forced switch leaves the panel's gadgets and view alone.
        {kToolKindPen, kActivateForced, true, 0, {"profile", "label", "status"}},
    };
    mHooks.hasShape = true;
    mHooks.panelExists = true;
    for (const cCase& c : kCases) {
        // Starts from another kind, since a plain switch to the pen while it is current would be
        // skipped and log nothing.
        ActivateToolKind(kToolKindOilBrush, kActivateSwitch);
        mHooks.panelOpen = c.open;
        mHooks.tabs = c.tabs;
        tLog log;
        for (const std::string& entry : Activate(c.number, c.flags)) {
            // Tool entries such as "O:9" or "P:8" contain a colon, and the panel entries compared
            // here do not. Entries such as "mode:5" would be dropped as well.
            if (entry.find(':') == std::string::npos) {
                log.push_back(entry);
            }
        }
        EXPECT_EQ(log, c.panel) << c.number << " " << c.flags << " tabs " << c.tabs;
    }
}

// The presets of a kind form a doubly linked list in the order they were added, from firstPreset
// to lastPreset.
TEST_F(ToolRegistry, PresetsLiveInTheirKindsBin) {
    cTool* pen = GetToolOfKind(kToolKindPen);
    cTool* first = AddToolCopyToBin(pen);
    cTool* second = AddToolCopyToBin(pen);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    cToolKind* kind = pen->kind;
    EXPECT_EQ(kind->firstPreset, first);
    EXPECT_EQ(kind->lastPreset, second);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(second->kind, kind);

    EXPECT_EQ(FindToolPresetByGUID(second->uid), second);
    EXPECT_EQ(FindToolPresetByGUID(pen->uid), nullptr); // current instances are not presets

    // Removing a preset never touches the current instance.
    ActivateToolKind(kToolKindPen, kActivateSwitch);
    // The removed preset was the head, so its successor must become the head with a null prev.
    // What comes back is the kind's current instance, not the preset.
    EXPECT_EQ(RemoveToolFromBin(first), pen);
    EXPECT_EQ(kind->firstPreset, second);
    EXPECT_EQ(second->prev, nullptr);
    EXPECT_EQ(kind->current, pen);
}

TEST_F(ToolRegistry, SwappingAPresetIntoCurrentKeepsTheOldInstanceInItsPlace) {
    cTool* pen = GetToolOfKind(kToolKindPen);
    cTool* a = AddToolCopyToBin(pen);
    cTool* b = AddToolCopyToBin(pen);
    cTool* c = AddToolCopyToBin(pen);
    cToolKind* kind = pen->kind;

    // The bin is a, b, c here. Taking b out and putting pen in its place gives a, pen, c, so the
    // positions of the others are kept.
    SwapToolIntoCurrent(b);
    EXPECT_EQ(kind->current, b);
    EXPECT_EQ(GetCurrentTool(), b);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(b->next, nullptr);
    std::vector<cTool*> bin;
    for (cTool* preset = kind->firstPreset; preset != nullptr; preset = preset->next) {
        bin.push_back(preset);
    }
    EXPECT_EQ(bin, (std::vector<cTool*>{a, pen, c}));
    EXPECT_EQ(c->prev, pen);

    SwapToolIntoCurrent(c); // the last preset: the old instance becomes the last
    EXPECT_EQ(kind->lastPreset, b);
    // The bin is now a, pen, b, with c as the current instance.
    EXPECT_EQ(pen->next, b);
}

TEST_F(ToolRegistry, UsingAPresetKeepsTheModeInUseWhileKeepToolBinModeIsOff) {
    struct cCase {
        int32_t keep;
        tLog modes;
    };
    const cCase kCases[] = {{0, {"mode:5"}}, {1, {}}};
    // The pen uses mode 5 and the preset holds 9. With keep 0 the mode in use is set again over
    // the preset's, giving "mode:5"; with keep 1 no mode is set through the hook.
    for (const cCase& c : kCases) {
        SetKeepToolBinMode(c.keep);
        // In the second row this is the copy made current in the first, because UseToolPreset
        // replaced the kind's instance.
        cTool* pen = GetToolOfKind(kToolKindPen);
        pen->drawingMode = 5;
        ActivateToolKind(kToolKindPen, kActivateSwitch);
        cTool* preset = AddToolCopyToBin(pen);
        preset->drawingMode = 9;

        gLog.clear();
        cTool* copy = UseToolPreset(preset);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, preset);
        EXPECT_EQ(GetCurrentTool(), copy);
        EXPECT_EQ(copy->kind->current, copy);
        EXPECT_EQ(copy->kind->firstPreset, preset); // the preset stays in the bin
        tLog modes;
        for (const std::string& entry : gLog) {
            if (entry.rfind("mode:", 0) == 0) {
                modes.push_back(entry);
            }
        }
        EXPECT_EQ(modes, c.modes) << "keep " << c.keep;
        // Empties the bin, or the next row's check of firstPreset would find this preset.
        RemoveToolFromBin(preset);
    }
    EXPECT_EQ(UseToolPreset(nullptr), nullptr);
}

TEST_F(ToolRegistry, APresetIsActivatedByItsIdentifier) {
    cTool* pen = GetToolOfKind(kToolKindPen);
    cTool* preset = AddToolCopyToBin(pen);
    ActivateToolKind(kToolKindOilBrush, kActivateSwitch);

    cGUID unknown = preset->uid;
    unknown.bytes[0] ^= 0xFF;
    gLog.clear();
    // An unknown identifier must be noticed before anything happens, so not even a callback tool
    // is ended.
    EXPECT_FALSE(ActivateToolPresetByGUID(unknown));
    EXPECT_TRUE(gLog.empty());

    EXPECT_TRUE(ActivateToolPresetByGUID(preset->uid));
    cTool* current = GetCurrentTool();
    EXPECT_EQ(GetToolKindNumber(current), kToolKindPen);
    EXPECT_NE(current, pen); // a copy of the preset replaced the instance
    EXPECT_NE(current, preset);
    EXPECT_EQ(current->kind->firstPreset, preset);
    // The callback tool is ended first, then entry 2, the freehand line's number in
    // tool_switching.cpp, is selected.
    EXPECT_EQ(gLog.front(), "end");
    EXPECT_EQ(gLog[1], "entry:2");
}

TEST_F(ToolRegistry, TheBrushCycle) {
    struct cCase {
        int32_t from;
        bool next;
        int32_t to;
    };
    // The oil brush and the airbrush are neighbours in both directions. A step whose target makes
    // no tool leaves the current one, and so does a step from a kind outside the cycle.
    const cCase kCases[] = {
        {kToolKindOilBrush, true, kToolKindAirbrush},         {kToolKindAirbrush, false, kToolKindOilBrush},
        {kToolKindAirbrush, true, kToolKindAirbrush},         // the wet brush makes no tool here: nothing changes
        {kToolKindScribblesPen, true, kToolKindScribblesPen}, // not in the cycle
        {kToolKindFloodFill, false, kToolKindFloodFill},
    };
    for (const cCase& c : kCases) {
        ActivateToolKind(c.from, kActivateSwitch);
        if (c.next) {
            SelectNextTool();
        } else {
            SelectPreviousTool();
        }
        EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), c.to) << c.from << (c.next ? " next" : " previous");
    }
    // Two steps lead from the pen to the eraser. The kind between them needs a factory, or the
    // first step would change nothing. The check goes by kind number, so the letters of the
    // borrowed factories do not matter.
    RegisterToolFactory(kToolKindPencil, MakeOil);
    RegisterToolFactory(kToolKindEraser, MakeAirbrush);
    ActivateToolKind(kToolKindPen, kActivateSwitch);
    SelectNextTool();
    SelectNextTool();
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindEraser);
}

TEST_F(ToolRegistry, TheSwitchGoesBackToTheFreehandLineFromAShapeTool) {
    ActivateToolKind(kToolKindOilBrush, kActivateSwitch);
    gLog.clear();
    SwitchToToolKind(kToolKindAirbrush);
    // The oil brush was the last brush: the shape stays.
    EXPECT_EQ(gLog, (tLog{"end", "profile", "O:9", "A:0", "A:8", "status", "buttons"}));

    ActivateToolKind(kToolKindFloodFill, kActivateSwitch);
    gLog.clear();
    // The current tool is now not the last brush, so the freehand line's entry is selected right
    // after "end". The hook just logs it; the airbrush becomes current through the activation.
    SwitchToToolKind(kToolKindAirbrush);
    EXPECT_EQ(gLog[1], "entry:2");
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindAirbrush);

    gLog.clear();
    SwitchToToolKind(kToolKindAirbrush);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(ToolRegistry, SelectToolKindFollowsTheScribblesRule) {
    struct cCase {
        bool scribblesLayer;
        int32_t lastBrush;
        int32_t asked;
        bool result;
        int32_t current;
        bool warned;
        bool status;
    };
    // Kind 7 returns false without a trace in the log, while 10 and 15 return true, leave the oil
    // brush current and still refresh the status bar.
    const cCase kCases[] = {
        {false, kToolKindOilBrush, kToolKindPen, true, kToolKindPen, false, true},
        {false, kToolKindOilBrush, 7, false, kToolKindOilBrush, false, false},
        {false, kToolKindOilBrush, 10, true, kToolKindOilBrush, false, true},
        {false, kToolKindOilBrush, 15, true, kToolKindOilBrush, false, true},
        // The scribbles pen on an ordinary layer is refused; the pen replaces a scribbles pen that was the last brush.
        {false, kToolKindOilBrush, kToolKindScribblesPen, false, kToolKindOilBrush, true, true},
        {false, kToolKindScribblesPen, kToolKindScribblesPen, false, kToolKindPen, true, true},
        // Brushes on a scribbles layer are refused and leave the scribbles pen current.
        {true, kToolKindOilBrush, kToolKindAirbrush, false, kToolKindScribblesPen, true, true},
    };
    for (const cCase& c : kCases) {
        // The last brush is put in place on an ordinary layer and the row's layer set afterwards,
        // so the rule is tried by SelectToolKind alone.
        mHooks.scribblesLayer = false;
        ActivateToolKind(c.lastBrush, kActivateSwitch);
        mHooks.scribblesLayer = c.scribblesLayer;
        gLog.clear();
        EXPECT_EQ(SelectToolKind(c.asked), c.result) << c.asked;
        EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), c.current) << c.asked;
        // The emptiness test must come first, because front and back on an empty vector are
        // undefined and the row for kind 7 logs nothing.
        EXPECT_EQ(!gLog.empty() && gLog.front() == "warn", c.warned) << c.asked;
        EXPECT_EQ(!gLog.empty() && gLog.back() == "status", c.status) << c.asked;
    }
}

TEST_F(ToolRegistry, ShutdownFreesToolsThenKinds) {
    ActivateToolKind(kToolKindPen, kActivateSwitch);
    AddToolCopyToBin(GetCurrentTool());
    gLog.clear();
    FreeToolKindTools();
    // The tool of the main paint context hears that it is replaced before it goes (so that a stroke's pending coverage
    // is committed and cleared); the copy in the bin hears nothing.
    EXPECT_EQ(gLog, (tLog{"P:9"}));
    EXPECT_EQ(GetCurrentTool(), nullptr);
    EXPECT_EQ(GetMainPaintContext().tool, nullptr);
    EXPECT_EQ(GetLastBrushKind(), nullptr);
    EXPECT_EQ(GetToolKind(kToolKindPen)->current, nullptr);
    // TearDown calls both shutdown functions again, so they must also accept a registry that is
    // already empty.
    DestroyToolKinds();
    EXPECT_EQ(GetToolKindCount(), 0);
}

} // namespace
