#include "tools/framework/drawing_modes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "image/mask_block.h"
#include "image/paint_hooks.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"
#include "platform/display.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"

namespace {

struct cExpectedMode {
    int32_t code;
    const char* name;
    uint32_t labelText;
    const char* label;
};

// The long lists as the program shows and names them, with the English labels it ships.
const cExpectedMode kLong[] = {
    {0, "color", 23850, "Color"},
    {2, "behind", 23852, "Behind"},
    {6, "erase", 23856, "Erase"},
    {18, "panto", 23870, "Pantograph"},
    {1, "merge", 23851, "Merge"},
    {4, "shade", 23854, "Shade"},
    {3, "light", 23853, "Light"},
    {8, "colorize", 23862, "Colorize"},
    {7, "tint", 23861, "Hue"},
    {13, "grain", 23863, "Grain"},
    {9, "blur", 23871, "Blur"},
    {5, "noise", 23855, "Noise"},
    {11, "negative", 23857, "Negative"},
    {12, "sharp", 23858, "Sharpen"},
    {14, "emboss", 23859, "Emboss"},
    {17, "solarize", 23860, "Solarize"},
    {19, "saturate", 23864, "Saturate"},
    {20, "unsaturate", 23865, "Desaturate"},
    {21, "add", 23866, "Add"},
    {22, "sub", 23867, "Sub"},
    {24, "multiply", 23868, "Multiply"},
    {25, "screen", 23869, "Screen"},
    {38, "diff", 23881, "Diff"},
    {36, "healing", 23879, "Healing"},
    {42, "burn", 9523896, "Burn"},
    {41, "dodge", 9523897, "Dodge"},
    {44, "darken", 23893, "Darken"},
    {43, "lighten", 23894, "Lighten"},
    {46, "bpentoapen", 11023850, "B Pen to A Pen"},
};
const int32_t kShort[] = {0, 2, 6, 4, 3, 8, 7, 21, 22, 24, 25, 38, 44, 43};

std::string NarrowMode(const cWString& text) {
    const cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

std::string NarrowMode(const cWString* text) {
    return text != nullptr ? NarrowMode(*text) : std::string("(null)");
}

const cExpectedMode& LongOf(int32_t code) {
    for (const cExpectedMode& mode : kLong) {
        if (mode.code == code) {
            return mode;
        }
    }
    ADD_FAILURE() << "no mode " << code;
    return kLong[0];
}

int32_t CountOf(const cAIMenuItem* list) {
    int32_t count = 0;
    while (list[count].label != nullptr) {
        ++count;
    }
    return count;
}

// The shipped English labels go into the program's table before the lists are first built (once per process, and
// the lists keep the texts they were built with).
bool LoadShippedLabels() {
    const std::filesystem::path english =
        std::filesystem::path(CORVANA_SOURCE_DIR) / "data" / "data" / "english.corvana.loc";
    cLocalizedTextTable* shipped = ParseLocalizedTextFile(PathOf(english.string()), nullptr, false);
    if (shipped == nullptr)
        return false;
    for (const cExpectedMode& mode : kLong) {
        const char* text = GetLocalizedTextFromTable(shipped, mode.labelText);
        SetLocalizedText(nullptr, mode.labelText, text, 0, MultiByteToWString(text, 1));
    }
    FreeLocalizedTextTable(shipped);
    return true;
}
// As the program loads its texts before the tools start, this test program loads the labels and builds the lists
// when it starts, before any test of it (some free every text when they end) can build them.
const bool gListsBuiltWithLabels =
    LoadShippedLabels() && BuildDrawingModeMenu(true) != nullptr && BuildDrawingModeMenu(false) != nullptr &&
    BuildShortDrawingModeMenu(true) != nullptr && BuildShortDrawingModeMenu(false) != nullptr;

void FreeTestTool(cTool* tool, int32_t flags) {
    (void)flags;
    delete tool;
}

cTool* NewTool() {
    auto* tool = new cTool;
    InitLoggingTool(tool);
    tool->Free = FreeTestTool;
    return tool;
}

// A tool of the long lists; a tool with the short lists; a tool with a menu list of its own and no name list.
cTool* MakeLongTool() {
    return NewTool();
}

cTool* MakeShortTool() {
    cTool* tool = NewTool();
    tool->modeList = BuildShortDrawingModeMenu(true);
    tool->modeList2 = GetShortDrawingModeScriptNames();
    return tool;
}

cWString gOwnLabels[3] = {cWString(u"Wash"), cWString(u"Scrape"), cWString(u"Contrast")};
cAIMenuItem gOwnMenu[4];

cTool* MakeOwnMenuTool() {
    const int32_t codes[3] = {3, 9, 38};
    for (int32_t i = 0; i < 3; ++i) {
        gOwnMenu[i].label = &gOwnLabels[i];
        gOwnMenu[i].id = codes[i];
    }
    cTool* tool = NewTool();
    tool->modeList = gOwnMenu;
    return tool;
}

// Kinds of the tests: a brush of the long lists, one of the short lists, one with its own menu, a tool of shapes.
constexpr int32_t kLongKind = kToolKindAirbrush;
constexpr int32_t kShortKind = kToolKindPen;
constexpr int32_t kOwnKind = kToolKindWetBrush;
constexpr int32_t kShapeKind = kToolKindFloodFill;

class cModeKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return hasShape; }
    void ShowModeInStatusBar() override { Log("status " + NarrowMode(GetCurrentDrawingModeLabel())); }
    bool hasShape = true;
};

// A current clip, the main paint context as the current shape's, and the tools of the test kinds.
class DrawingModes : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(gListsBuiltWithLabels);
        ASSERT_TRUE(LoadShippedLabels());
        cPaintContextTest::SetUp();
        nToolKindHooks::InstallHooks(&mKindHooks);
        RegisterToolFactory(kLongKind, MakeLongTool);
        RegisterToolFactory(kShortKind, MakeShortTool);
        RegisterToolFactory(kOwnKind, MakeOwnMenuTool);
        RegisterToolFactory(kShapeKind, MakeLongTool);
        Use(kLongKind, 0);
    }
    void TearDown() override {
        FreeToolKindTools();
        DestroyToolKinds();
        for (int32_t number : {kLongKind, kShortKind, kOwnKind, kShapeKind}) {
            RegisterToolFactory(number, nullptr);
        }
        nToolKindHooks::InstallHooks(nullptr);
        cPaintContextTest::TearDown();
    }

    // Makes the kind's tool current in the given mode, with the log cleared.
    static cTool* Use(int32_t kind, uint32_t code) {
        ActivateToolKind(kind, kActivateForced);
        GetCurrentTool()->drawingMode = code;
        CallLog().clear();
        return GetCurrentTool();
    }
    static uint32_t Mode() { return GetCurrentTool()->drawingMode; }

    cModeKindHooks mKindHooks;
};

TEST_F(DrawingModes, LongAndShortListsHoldTheModesInMenuOrder) {
    const cAIMenuItem* withActions = BuildDrawingModeMenu(true);
    const cAIMenuItem* plain = BuildDrawingModeMenu(false);
    const cAIMenuItem* names = GetDrawingModeScriptNames();
    ASSERT_EQ(CountOf(withActions), kLongDrawingModeCount);
    ASSERT_EQ(CountOf(plain), kLongDrawingModeCount);
    ASSERT_EQ(CountOf(names), kLongDrawingModeCount);
    for (int32_t i = 0; i < kLongDrawingModeCount; ++i) {
        const cExpectedMode& mode = kLong[i];
        SCOPED_TRACE(mode.name);
        EXPECT_EQ(withActions[i].id, mode.code);
        EXPECT_EQ(plain[i].id, mode.code);
        EXPECT_EQ(names[i].id, mode.code);
        EXPECT_EQ(NarrowMode(withActions[i].label), mode.label);
        EXPECT_EQ(NarrowMode(plain[i].label), mode.label);
        EXPECT_EQ(NarrowMode(names[i].label), mode.name);
        ASSERT_NE(withActions[i].actionName, nullptr);
        EXPECT_EQ(std::string(withActions[i].actionName), "Drawing Mode " + std::to_string(i + 1));
        EXPECT_EQ(plain[i].actionName, nullptr);
        EXPECT_EQ(names[i].actionName, nullptr);
        EXPECT_EQ(withActions[i].children, nullptr);
    }

    const cAIMenuItem* shortMenu = BuildShortDrawingModeMenu(true);
    const cAIMenuItem* shortPlain = BuildShortDrawingModeMenu(false);
    const cAIMenuItem* shortNames = GetShortDrawingModeScriptNames();
    ASSERT_EQ(CountOf(shortMenu), kShortDrawingModeCount);
    ASSERT_EQ(CountOf(shortPlain), kShortDrawingModeCount);
    ASSERT_EQ(CountOf(shortNames), kShortDrawingModeCount);
    for (int32_t i = 0; i < kShortDrawingModeCount; ++i) {
        const cExpectedMode& mode = LongOf(kShort[i]);
        SCOPED_TRACE(mode.name);
        EXPECT_EQ(shortMenu[i].id, mode.code);
        EXPECT_EQ(shortNames[i].id, mode.code);
        EXPECT_EQ(NarrowMode(shortMenu[i].label), mode.label);
        EXPECT_EQ(NarrowMode(shortNames[i].label), mode.name);
        ASSERT_NE(shortMenu[i].actionName, nullptr);
        EXPECT_EQ(std::string(shortMenu[i].actionName), "Drawing Mode " + std::to_string(i + 1));
        EXPECT_EQ(shortPlain[i].actionName, nullptr);
    }
    // Built once: the same lists on every call.
    EXPECT_EQ(BuildDrawingModeMenu(true), withActions);
    EXPECT_EQ(GetShortDrawingModeScriptNames(), shortNames);
}

TEST_F(DrawingModes, MergeIsUnavailableWhileAShapeHasNoSpareImage) {
    cRGBABlock spare(320, 256);
    struct cCase {
        bool shape;
        cRGBABlock* spare;
        uint32_t flags;
    };
    for (const cCase& c :
         {cCase{true, nullptr, kDrawingModeUnavailable}, cCase{true, &spare, 0}, cCase{false, nullptr, 0}}) {
        mKindHooks.hasShape = c.shape;
        Context().spareImage = c.spare;
        for (bool withActions : {true, false}) {
            const cAIMenuItem* menu = BuildDrawingModeMenu(withActions);
            EXPECT_EQ(menu[4].flags, c.flags) << c.shape << " " << (c.spare != nullptr) << " " << withActions;
            for (int32_t i = 0; i < kLongDrawingModeCount; ++i) {
                if (i != 4) {
                    EXPECT_EQ(menu[i].flags, 0u) << i;
                }
            }
        }
    }
    Context().spareImage = nullptr;
}

TEST_F(DrawingModes, NamesAndIndexesResolveAgainstTheToolsOwnLists) {
    struct cCase {
        int32_t kind;
        const char16_t* text;
        uint32_t expected; // kUnchanged: the mode stays as it was
    };
    constexpr uint32_t kUnchanged = 99;
    const cCase kCases[] = {
        // The long names first, then the localised labels; case never matters.
        {kLongKind, u"diff", 38},
        {kLongKind, u"DiFF", 38},
        {kLongKind, u"Pantograph", 18},
        {kLongKind, u"desaturate", 20},
        {kLongKind, u"tint", 7},
        {kLongKind, u"Hue", 7},
        // Digits only: an index into the name list; past the end nothing.
        {kLongKind, u"3", 18},
        {kLongKind, u"0", 0},
        {kLongKind, u"28", 46},
        {kLongKind, u"29", kUnchanged},
        {kLongKind, u"99999999999999999999", kUnchanged},
        {kLongKind, u"3a", kUnchanged},
        {kLongKind, u"", kUnchanged},
        {kLongKind, u"Custom", kUnchanged},
        // A tool with its own lists: its names, then its labels; what only the long lists hold is not found.
        {kShortKind, u"LIGHTEN", 43},
        {kShortKind, u"Multiply", 24},
        {kShortKind, u"3", 4},
        {kShortKind, u"14", kUnchanged},
        {kShortKind, u"panto", kUnchanged},
        {kShortKind, u"Pantograph", kUnchanged},
        // A menu list without a name list: its labels serve as names and for the indexes.
        {kOwnKind, u"scrape", 9},
        {kOwnKind, u"2", 38},
        {kOwnKind, u"3", kUnchanged},
        {kOwnKind, u"diff", kUnchanged},
    };
    for (const cCase& c : kCases) {
        cTool* tool = Use(c.kind, kUnchanged);
        tool->SetDrawingModeByName(cWString(c.text));
        EXPECT_EQ(Mode(), c.expected) << c.kind << " " << NarrowMode(cWString(c.text));
    }
}

TEST_F(DrawingModes, LabelsAndNamesOfTheCurrentMode) {
    struct cCase {
        int32_t kind;
        uint32_t code;
        const char* label;
        const char* name;
    };
    const cCase kCases[] = {
        {kLongKind, 38, "Diff", "diff"},
        {kLongKind, 46, "B Pen to A Pen", "bpentoapen"},
        {kLongKind, 40, "Custom", "Custom"},
        // A code that the lists do not hold: the first entry's.
        {kLongKind, 30, "Color", "color"},
        {kShortKind, 43, "Lighten", "lighten"},
        {kShortKind, 18, "Color", "color"},
        {kShortKind, 40, "Custom", "Custom"},
        {kOwnKind, 38, "Contrast", "Contrast"},
        {kOwnKind, 0, "Wash", "Wash"},
    };
    for (const cCase& c : kCases) {
        cTool* tool = Use(c.kind, c.code);
        EXPECT_EQ(NarrowMode(GetCurrentDrawingModeLabel()), c.label) << c.kind << " " << c.code;
        EXPECT_EQ(NarrowMode(GetCurrentDrawingModeName()), c.name) << c.kind << " " << c.code;
        EXPECT_EQ(NarrowMode(GetToolDrawingModeName(tool)), c.name) << c.kind << " " << c.code;
    }
    // Another tool than the current one answers with its own lists.
    cTool* shortTool = Use(kShortKind, 6);
    Use(kLongKind, 0);
    EXPECT_EQ(NarrowMode(GetToolDrawingModeName(shortTool)), "erase");
    EXPECT_EQ(NarrowMode(GetToolDrawingModeName(nullptr)), "");
}

TEST_F(DrawingModes, StepsWrapAroundTheToolsList) {
    struct cCase {
        int32_t kind;
        uint32_t from;
        void (*step)();
        uint32_t to;
    };
    const cCase kCases[] = {
        {kLongKind, 0, SelectNextDrawingMode, 2},
        {kLongKind, 46, SelectNextDrawingMode, 0},
        {kLongKind, 0, SelectPreviousDrawingMode, 46},
        {kLongKind, 2, SelectPreviousDrawingMode, 0},
        // The unavailable merge entry is not skipped.
        {kLongKind, 18, SelectNextDrawingMode, 1},
        // A code in no entry: nothing.
        {kLongKind, 30, SelectNextDrawingMode, 30},
        {kLongKind, 40, SelectPreviousDrawingMode, 40},
        {kShortKind, 43, SelectNextDrawingMode, 0},
        {kShortKind, 0, SelectPreviousDrawingMode, 43},
        {kShortKind, 6, SelectNextDrawingMode, 4},
        {kOwnKind, 38, SelectNextDrawingMode, 3},
        // The default is the first entry of the tool's list.
        {kLongKind, 44, SelectDefaultDrawingMode, 0},
        {kOwnKind, 38, SelectDefaultDrawingMode, 3},
    };
    // Merge keeps its place only while there is a spare image.
    ASSERT_NE(EnsureSpareImage(), nullptr);
    for (const cCase& c : kCases) {
        Use(c.kind, c.from);
        c.step();
        EXPECT_EQ(Mode(), c.to) << c.kind << " from " << c.from;
    }
    ReplaceSpareImage(nullptr);
}

TEST_F(DrawingModes, CodesByIndexFollowTheToolsList) {
    struct cCase {
        int32_t kind;
        int32_t index;
        int32_t code;
    };
    const cCase kCases[] = {
        {kLongKind, 0, 0},   {kLongKind, 3, 18},   {kLongKind, 22, 38},  {kLongKind, 28, 46},  {kLongKind, 29, -1},
        {kLongKind, -1, -1}, {kShortKind, 13, 43}, {kShortKind, 14, -1}, {kShortKind, 22, 38}, {kShortKind, 21, -1},
        {kOwnKind, 2, 38},   {kOwnKind, 22, 38},   {kOwnKind, 3, -1},
    };
    for (const cCase& c : kCases) {
        Use(c.kind, 0);
        EXPECT_EQ(GetDrawingModeCodeByIndex(c.index), c.code) << c.kind << " " << c.index;
    }
}

TEST_F(DrawingModes, AChangeIsAnnouncedAndTheSpanKernelFollows) {
    Use(kLongKind, 0);
    Context().spanKernel = GetToolSpanKernel(0);
    SetDrawingMode(6);
    EXPECT_EQ(Mode(), 6u);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"tool 65546", "status Erase", "mode label", "tool 10"}));
    EXPECT_EQ(Context().spanKernel, GetToolSpanKernel(6));

    // The same code, a negative one: nothing at all. A code in no list is still taken.
    CallLog().clear();
    SetDrawingMode(6);
    SetDrawingMode(-1);
    EXPECT_EQ(CallLog(), std::vector<std::string>{});
    SetDrawingMode(33);
    EXPECT_EQ(Mode(), 33u);
    EXPECT_EQ(Context().spanKernel, GetToolSpanKernel(33));

    // Without a current shape only the before notice and the status bar: the kernel stays.
    mKindHooks.hasShape = false;
    CallLog().clear();
    SelectDrawingMode(2);
    EXPECT_EQ(Mode(), 2u);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"tool 65546", "status Behind"}));
    EXPECT_EQ(Context().spanKernel, GetToolSpanKernel(33));
}

TEST_F(DrawingModes, AToolOfAShapeGetsTheWholeClipHandedToTheShape) {
    for (int32_t kind : {kLongKind, kShapeKind}) {
        Use(kind, 0);
        ClearGlobalDirtyRect();
        SetDrawingMode(4);
        CallLog().clear();
        FlushGlobalDirtyRect();
        EXPECT_EQ(CallLog(), kind == kShapeKind ? std::vector<std::string>{"refresh area 0 0 320 256"}
                                                : std::vector<std::string>{})
            << kind;
    }
}

TEST_F(DrawingModes, TheSpareModesFallBackToTheFirstEntryOnce) {
    ASSERT_EQ(GetSpareImage(), nullptr);
    for (uint32_t code : {kDrawingModeMerge, kDrawingModeSpareMerge}) {
        Use(kShortKind, code);
        ToolContextChanged(kContextSpareImage);
        // The mode change's own notices reach the tool, without entering the fallback again.
        EXPECT_EQ(CallLog(),
                  (std::vector<std::string>{"tool 65546", "status Color", "mode label", "tool 10", "tool 5"}))
            << code;
        EXPECT_EQ(Mode(), 0u);
        EXPECT_EQ(Context().spanKernel, GetToolSpanKernel(0));
    }
    Use(kLongKind, 4);
    ToolContextChanged(kContextSpareImage);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"tool 5"}));
}

int32_t gRandom = 0;
int32_t CountingRandom() {
    return gRandom++ * 37;
}

TEST_F(DrawingModes, EveryModesSpanIsComposedByItsKernel) {
    // A small span of varied pixels under varied coverage, composed through the context's kernel after the mode
    // change and, from the same pixels, straight through the mode's kernel.
    constexpr int32_t kX = 5, kY = 3, kWidth = 6, kHeight = 3;
    cRGBABlock& backup = *Context().backupImage;
    cRGBABlock& current = *Context().currentImage;
    cMask16Block coverage(kWidth, kHeight, 1);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const cRGBAPixel pixel{uint8_t(x * 13), uint8_t(y * 29), uint8_t(x * y * 7), uint8_t(x < 8 ? 255 : 128)};
            backup.Row(y)[x] = pixel;
            current.Row(y)[x] = pixel;
        }
    }
    // One pixel of the B pen's colour, for the mode that turns it into the A pen's.
    backup.Row(kY + 1)[kX + 1] = mNeighbours.bPen;
    current.Row(kY + 1)[kX + 1] = mNeighbours.bPen;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            coverage.Row(y)[x] = uint16_t(65535 - (x + y * kWidth) * 3000);
        }
    }
    // The spare image for merge; offsets that make the pantograph and the healing modes copy from elsewhere.
    cRGBABlock* spare = EnsureSpareImage();
    ASSERT_NE(spare, nullptr);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            spare->Row(y)[x] = cRGBAPixel{uint8_t(200 - x * 5), 40, uint8_t(y * 20), 255};
        }
    }
    SetPantographOffset(2, 1);
    SetHealingOffset(-1, 2);
    SetDabRandomSource(CountingRandom);
    cRGBABlock before = cRGBABlock::CopyConstruct(current);
    std::vector<int32_t> codes;
    for (const cExpectedMode& mode : kLong) {
        codes.push_back(mode.code);
    }
    codes.push_back(kDrawingModeCustom);
    int32_t changed = 0;
    for (int32_t code : codes) {
        SCOPED_TRACE(code);
        Use(kLongKind, code == 0 ? 2 : 0);
        SetDrawingMode(code);
        ASSERT_EQ(Context().spanKernel, GetToolSpanKernel(code));

        for (int32_t y = 0; y < 12; ++y) {
            std::memcpy(current.Row(y), before.Row(y), 16 * sizeof(cRGBAPixel));
        }
        cRGBABlock expected = cRGBABlock::CopyConstruct(current);
        cToolSpanContext span = Context().GetSpanContext();
        gRandom = 0;
        RunToolSpanKernel(coverage, 0, 0, kX, kY, kWidth, kHeight, span, nullptr, Context().spanKernel);
        span.mDestination = &expected;
        gRandom = 0;
        RunToolSpanKernel(coverage, 0, 0, kX, kY, kWidth, kHeight, span, nullptr, GetToolSpanKernel(code));
        bool differs = false;
        for (int32_t y = 0; y < 12; ++y) {
            EXPECT_EQ(std::memcmp(current.Row(y), expected.Row(y), 16 * sizeof(cRGBAPixel)), 0) << "row " << y;
            differs = differs || std::memcmp(current.Row(y), before.Row(y), 16 * sizeof(cRGBAPixel)) != 0;
        }
        EXPECT_TRUE(differs);
        changed += differs ? 1 : 0;
    }
    SetDabRandomSource(nullptr);
    SetPantographOffset(0, 0);
    SetHealingOffset(0, 0);
    ReplaceSpareImage(nullptr);
    // The span really was composed: every mode changes some pixel of it.
    EXPECT_EQ(changed, int32_t(codes.size()));
}

// The mode menu on a headless screen with scripted input, a current shape and no spare image; no clip is needed.
class DrawingModeMenu : public cRequesterScreenTest {
protected:
    static constexpr int32_t kRow = 17; // row height at scale 1
    static constexpr int32_t kPointerX = 400;
    static constexpr int32_t kPointerY = 400;

    void SetUp() override {
        ASSERT_TRUE(gListsBuiltWithLabels);
        ASSERT_TRUE(LoadShippedLabels());
        cRequesterScreenTest::SetUp();
        // Room for the long menu around the pointer.
        SetMainClientSize(mRecord, 1200, 900);
        mRecord->width = 1200;
        mRecord->height = 900;
        ASSERT_EQ(DisplayResized(mRecord), 1);
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        nToolKindHooks::InstallHooks(&mKindHooks);
        RegisterToolFactory(kLongKind, MakeLongTool);
        RegisterToolFactory(kShortKind, MakeShortTool);
        GetMainPaintContext() = cPaintContext{};
    }
    void TearDown() override {
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kLongKind, nullptr);
        RegisterToolFactory(kShortKind, nullptr);
        nToolKindHooks::InstallHooks(nullptr);
        GetMainPaintContext() = cPaintContext{};
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
        CallLog().clear();
    }

    // The menu opens with the ticked entry's row under the pointer; the script clicks `rows` rows below it (after
    // the move that arms the click), or presses Escape when rows is kCancel.
    static constexpr int32_t kCancel = 1000;
    int32_t Popup(int32_t rows) {
        ResetInputQueue();
        mDisplay->PushMotion(kPointerX, kPointerY);
        while (PollInput(0) != kPollNothing) {
        }
        if (rows != kCancel) {
            const int32_t y = kPointerY + rows * kRow;
            for (int32_t i = 0; i < 2; ++i) {
                mDisplay->PushMotion(kPointerX + 30, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, true, kPointerX + 30, y);
                mDisplay->PushButton(nPlatform::kButtonLeft, false, kPointerX + 30, y);
            }
        }
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
        return PopupDrawingModeMenu();
    }

    // The indexes of the ticked entries of the list.
    static std::vector<int32_t> Ticked(const cAIMenuItem* list) {
        std::vector<int32_t> ticked;
        for (int32_t i = 0; list[i].label != nullptr; ++i) {
            if ((list[i].flags & kDrawingModeTicked) != 0) {
                ticked.push_back(i);
            }
        }
        return ticked;
    }

    cModeKindHooks mKindHooks;
};

TEST_F(DrawingModeMenu, TheTickedModeOpensTheMenuAndTheChoiceBecomesTheMode) {
    struct cCase {
        int32_t kind;
        uint32_t from;
        int32_t rows;
        int32_t result;
        uint32_t to;
        std::vector<int32_t> ticked;
    };
    const cCase kCases[] = {
        // Erase (entry 2) is ticked; the row below it is the pantograph.
        {kLongKind, 6, 1, 18, 18, {2}},
        {kLongKind, 6, 0, 6, 6, {2}},
        // The tick moves with the mode; merge below the pantograph cannot be chosen without a spare image.
        {kLongKind, 18, 1, -1, 18, {3}},
        {kLongKind, 18, kCancel, -1, 18, {3}},
        // A code in no entry: nothing ticked, the menu opens on the first entry.
        {kLongKind, 30, 2, 6, 6, {}},
        // The tool's own list.
        {kShortKind, 43, -1, 44, 44, {13}},
    };
    for (const cCase& c : kCases) {
        ActivateToolKind(c.kind, kActivateForced);
        GetCurrentTool()->drawingMode = c.from;
        EXPECT_EQ(Popup(c.rows), c.result) << c.kind << " " << c.from << " " << c.rows;
        EXPECT_EQ(GetCurrentTool()->drawingMode, c.to) << c.kind << " " << c.from << " " << c.rows;
        EXPECT_EQ(Ticked(GetCurrentDrawingModeMenu()), c.ticked) << c.kind << " " << c.from << " " << c.rows;
        EXPECT_EQ(GetRequesterRegistry().Count(), 0);
    }
}

TEST(DrawingModesWithoutTool, NothingChangesAndTheAnswersAreEmpty) {
    ASSERT_EQ(GetCurrentTool(), nullptr);
    SetDrawingMode(6);
    SelectNextDrawingMode();
    SelectPreviousDrawingMode();
    SelectDefaultDrawingMode();
    EXPECT_EQ(GetDrawingModeCodeByIndex(3), 0);
    EXPECT_EQ(NarrowMode(GetCurrentDrawingModeLabel()), "");
    EXPECT_EQ(NarrowMode(GetCurrentDrawingModeName()), "");
    EXPECT_EQ(PopupDrawingModeMenu(), 0);
    EXPECT_EQ(GetCurrentDrawingModeMenu(), BuildDrawingModeMenu(true));
}

} // namespace
