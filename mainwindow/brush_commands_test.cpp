#include "mainwindow/brush_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/wide_string.h"
#include "mainwindow/internal/test_helpers.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/input_queue.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/eraser.h"
#include "tools/brushes/mechanical_pencil.h"
#include "tools/brushes/oil_brush.h"
#include "tools/brushes/pen.h"
#include "tools/brushes/pencil.h"
#include "tools/brushes/special_brush.h"
#include "tools/brushes/wet_brush.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// Records the drawing modes given to the current tool and refuses kinds on request.
class cRecordingKindHooks : public nToolKindHooks::cKindHooks {
public:
    void SetDrawingMode(uint32_t code) override {
        modes.push_back(code);
        GetCurrentTool()->drawingMode = code;
    }
    bool IsKindAllowedOnLayer(int32_t number) override {
        (void)number;
        return allowed;
    }

    std::vector<uint32_t> modes;
    bool allowed = true;
};

// The brush commands installed over the tools that registerTools registers, with the kind `current` current in
// drawing mode 7 and the recording hooks in place; the commands named and the kinds registered are taken away again.
class cBrushCommandsFixture : public ::testing::Test {
protected:
    cBrushCommandsFixture(void (*registerTools)(), int32_t current, std::vector<const char*> commands,
                          std::vector<int32_t> kinds)
        : mRegisterTools(registerTools), mCurrent(current), mCommands(std::move(commands)), mKinds(std::move(kinds)) {}

    void SetUp() override {
        mHooks.modes.clear();
        nToolKindHooks::InstallHooks(&mHooks);
        mRegisterTools();
        InstallBrushCommands();
        ActivateToolKind(mCurrent, kActivateSwitch);
        ASSERT_NE(GetCurrentTool(), nullptr);
        GetCurrentTool()->drawingMode = 7;
    }
    void TearDown() override {
        for (const char* name : mCommands) {
            SetCommandHandler(name, nullptr);
        }
        FreeToolKindTools();
        DestroyToolKinds();
        for (const int32_t kind : mKinds) {
            RegisterToolFactory(kind, nullptr);
        }
        nToolKindHooks::InstallHooks(nullptr);
        GetMainPaintContext() = cPaintContext{};
    }

    static std::u16string Run(const char16_t* text) {
        return std::u16string(RunCommandToString(cWString(text)).View());
    }

    // A case of a table: from a fresh set-up, the command answers the result.
    void RunFresh(const char16_t* command, const char16_t* result) {
        TearDown();
        SetUp();
        EXPECT_EQ(Run(command), result);
    }

    // Each case of a table from a fresh set-up (RunFresh with its command and result), traced by its command; check
    // then looks at what the command left. A fatal failure ends the table.
    template <class tCase, class tCheck> void RunFreshCases(const std::vector<tCase>& cases, tCheck check) {
        for (const tCase& c : cases) {
            SCOPED_TRACE(cNarrowText(cWString(c.command)).Data());
            RunFresh(c.command, c.result);
            check(c);
            if (HasFatalFailure()) {
                return;
            }
        }
    }

    cRecordingKindHooks mHooks;

private:
    void (*mRegisterTools)();
    int32_t mCurrent;
    std::vector<const char*> mCommands;
    std::vector<int32_t> mKinds;
};

// The airbrush registered as the program registers it, and the pen (a plain tool in drawing mode 7) current.
class BrushCommandsTest : public cBrushCommandsFixture {
protected:
    BrushCommandsTest()
        : cBrushCommandsFixture(
              [] {
                  RegisterAirbrushTool();
                  RegisterEraserTool();
                  RegisterWetBrushTool();
                  RegisterPencilTool();
                  RegisterMechanicalPencilTool();
                  RegisterSpecialBrushTool();
                  RegisterOilBrushTool();
                  RegisterToolFactory(kToolKindPen, MakePlainTool);
              },
              kToolKindPen,
              {"cv_airbrush", "cv_airpen", "cv_airpower", "cv_eraserbrush", "cv_eraser", "cv_wetbrush", "cv_wet",
               "cv_pencil", "cv_chalk", "cv_propelling", "cv_point", "cv_pointpower", "cv_specialbrush", "cv_special",
               "cv_warpbrush", "cv_warp", "cv_oilbrush", "cv_oil", "cv_healingsource"},
              {kToolKindAirbrush, kToolKindEraser, kToolKindWetBrush, kToolKindPencil, kToolKindMechanicalPencil,
               kToolKindSpecialBrush, kToolKindOilBrush, kToolKindPen}) {}

    static cBrushParams* Airbrush() {
        cTool* tool = GetCurrentTool();
        if (GetToolKindNumber(tool) != kToolKindAirbrush) {
            return nullptr;
        }
        return &static_cast<cBrushTool*>(tool)->brush;
    }
};

TEST_F(BrushCommandsTest, TheAirbrushCommandsMakeItCurrentAndSetItsParameters) {
    struct cCase {
        const char16_t* command;
        const char16_t* result;
        double radius;
        int32_t power;
        std::vector<uint32_t> modes; // the drawing modes given to the airbrush
    };
    const std::vector<cCase> cases = {
        {u"cv_airbrush size 20 power 50", u"size 100.000000 power 30 ", 20.0, 50, {7}},
        {u"cv_airpen 12.5 power 40", u"size 100.00 power 30 ", 12.5, 40, {7}},
        // The airbrush keeps its own mode after "toolmode".
        {u"cv_airbrush toolmode size 30", u"size 100.000000 ", 30.0, 30, {}},
        {u"cv_airpen TOOLMODE", u"", 100.0, 30, {}},
        // The power command gives the airbrush the integer part of its number.
        {u"cv_airpower 55.9", u"power 30 ", 100.0, 55, {7}},
        {u"cv_airpower toolmode 12", u"power 30 ", 100.0, 12, {}},
        {u"cv_airpower", u"power 30 ", 100.0, 1, {7}},
    };
    ASSERT_NO_FATAL_FAILURE(RunFreshCases(cases, [&](const cCase& c) {
        cBrushParams* airbrush = Airbrush();
        ASSERT_NE(airbrush, nullptr);
        EXPECT_EQ(airbrush->Radius, c.radius);
        EXPECT_EQ(airbrush->Power, c.power);
        EXPECT_EQ(mHooks.modes, c.modes);
    }));
}

TEST_F(BrushCommandsTest, BackupNamesTheAirbrushWhicheverNameWasUsed) {
    const std::u16string backup = Run(u"cv_airpen backup");
    EXPECT_EQ(backup.substr(0, 37), u"cv_airbrush mode \"7\" size 100.000000 ");
    Run(u"cv_airbrush size 3 angle 20");
    // The backup line run as a command restores the settings.
    EXPECT_EQ(Run(backup.c_str()).substr(0, 23), u"mode \"7\" size 3.000000 ");
    EXPECT_EQ(Airbrush()->Radius, 100.0);
    EXPECT_EQ(Airbrush()->Angle, 0);
}

// The pencil's and the mechanical pencil's commands make their kind current, take over the drawing mode and answer
// what the settings held; the power command hands the mechanical pencil a power pair.
TEST_F(BrushCommandsTest, ThePencilCommandsMakeTheirKindCurrent) {
    struct cCase {
        const char16_t* command;
        const char16_t* result;
        int32_t kind;
        int32_t power;
    };
    const std::vector<cCase> cases = {
        {u"cv_pencil grain 5 power 40", u"grain 0 power 75 ", kToolKindPencil, 40},
        {u"cv_chalk 12", u"size 5.00 ", kToolKindPencil, 75},
        {u"cv_propelling power 40 size 9", u"power 100 ", kToolKindMechanicalPencil, 40},
        {u"cv_point aalia 1", u"aaliasing 0 ", kToolKindMechanicalPencil, 100},
        {u"cv_pointpower 55.9", u"power 100 ", kToolKindMechanicalPencil, 55},
        {u"cv_pointpower 0", u"power 100 ", kToolKindMechanicalPencil, 1},
        // "toolmode" is no word of this command: it is no number (power 0, held at 1) and the mode is taken over.
        {u"cv_pointpower toolmode 30", u"power 100 ", kToolKindMechanicalPencil, 1},
    };
    ASSERT_NO_FATAL_FAILURE(RunFreshCases(cases, [&](const cCase& c) {
        cTool* tool = GetCurrentTool();
        ASSERT_EQ(GetToolKindNumber(tool), c.kind);
        EXPECT_EQ(tool->drawingMode, 7u);
        const int32_t power = c.kind == kToolKindPencil ? static_cast<cBrushTool*>(tool)->brush.Power
                                                        : static_cast<cMechanicalPencilTool*>(tool)->pencil.Power;
        EXPECT_EQ(power, c.power);
    }));
    EXPECT_EQ(Run(u"cv_chalk backup").substr(0, 20), u"cv_pencil mode \"7\" s");
    EXPECT_EQ(Run(u"cv_point backup").substr(0, 35), u"cv_propelling mode \"7\" power 1 opac");
}

TEST_F(BrushCommandsTest, WithoutACurrentToolTheAirbrushKeepsItsOwnMode) {
    FreeToolKindTools();
    ASSERT_EQ(GetCurrentTool(), nullptr);
    EXPECT_EQ(Run(u"cv_airbrush size 5"), u"size 100.000000 ");
    ASSERT_NE(Airbrush(), nullptr);
    EXPECT_EQ(Airbrush()->Radius, 5.0);
    EXPECT_TRUE(mHooks.modes.empty());
}

// The eraser and the wet brush answer under both their names; the eraser takes the pen's mode code like any brush,
// yet names its one mode; the backup lines name the first command.
TEST_F(BrushCommandsTest, TheEraserAndWetBrushCommandsMakeThemCurrentAndSetTheirParameters) {
    struct cCase {
        const char16_t* command;
        const char16_t* result;
        int32_t kind;
        double radius;
        std::vector<uint32_t> modes; // the drawing modes handed over
        uint32_t mode;               // the brush's mode afterwards
    };
    const std::vector<cCase> cases = {
        {u"cv_eraserbrush size 30 power 0", u"size 20.000000 power 100 ", kToolKindEraser, 30.0, {7}, 7},
        {u"cv_eraser 250 mode 0", u"size 20.00 mode \"erase\" ", kToolKindEraser, 100.0, {7}, 6},
        {u"cv_eraser toolmode", u"", kToolKindEraser, 20.0, {}, 6},
        {u"cv_wetbrush size 3 opacity 400", u"size 10.000000 opacity 50 ", kToolKindWetBrush, 3.0, {7}, 7},
        {u"cv_wet 12.5 gradient 1", u"size 10.00 gradient 0 ", kToolKindWetBrush, 12.5, {7}, 7},
    };
    ASSERT_NO_FATAL_FAILURE(RunFreshCases(cases, [&](const cCase& c) {
        cTool* tool = GetCurrentTool();
        ASSERT_EQ(GetToolKindNumber(tool), c.kind);
        EXPECT_EQ(static_cast<cBrushTool*>(tool)->brush.Radius, c.radius);
        EXPECT_EQ(mHooks.modes, c.modes);
        EXPECT_EQ(tool->drawingMode, c.mode);
    }));
    EXPECT_EQ(static_cast<cBrushTool*>(GetCurrentTool())->brush.opacityTable[170], 100);

    TearDown();
    SetUp();
    EXPECT_EQ(Run(u"cv_eraser backup").substr(0, 50), u"cv_eraserbrush mode \"erase\" size 20.000000 power 1");
    EXPECT_EQ(Run(u"cv_wet backup").substr(0, 36), u"cv_wetbrush mode \"7\" size 10.000000 ");
}

// The four names of the special brush make it current and answer its settings; "toolmode" keeps its own mode, and
// "backup" names it "cv_specialbrush" whichever name was used.
TEST_F(BrushCommandsTest, TheSpecialBrushCommandsMakeItCurrentAndSetItsParameters) {
    struct cCase {
        const char16_t* command;
        const char16_t* result;
        double radius;
        uint32_t mode;
    };
    const std::vector<cCase> cases = {
        {u"cv_specialbrush size 12", u"size 20.000000 ", 12.0, 7},
        {u"cv_special toolmode mode mixer", u"mode \"smear\" ", 20.0, kSpecialModeMixer},
        {u"cv_warpbrush toolmode mode \"Warp In\" size 30", u"mode \"smear\" size 20.000000 ", 30.0,
         kSpecialModeWarpIn},
        // A leading number is no radius for this brush: it stands as a key that matches nothing.
        {u"cv_warp 15 x size 5", u"size 20.000000 ", 5.0, 7},
    };
    ASSERT_NO_FATAL_FAILURE(RunFreshCases(cases, [&](const cCase& c) {
        cTool* tool = GetCurrentTool();
        ASSERT_EQ(GetToolKindNumber(tool), kToolKindSpecialBrush);
        EXPECT_EQ(static_cast<cSpecialBrushTool*>(tool)->brush.Radius, c.radius);
        EXPECT_EQ(tool->drawingMode, c.mode);
    }));
    Run(u"cv_special toolmode mode 5 size 30");
    const std::u16string backup = Run(u"cv_warp toolmode backup");
    const std::u16string head = u"cv_specialbrush mode \"Warp In\" size 30.000000 ";
    EXPECT_EQ(backup.substr(0, head.size()), head);
}

TEST_F(BrushCommandsTest, ARefusedSwitchAnswersError) {
    mHooks.allowed = false;
    EXPECT_EQ(Run(u"cv_airbrush size 20"), u"ERROR");
    EXPECT_EQ(Run(u"cv_airpower 20"), u"ERROR");
    EXPECT_EQ(Run(u"cv_eraser 20"), u"ERROR");
    EXPECT_EQ(Run(u"cv_wet 20"), u"ERROR");
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindPen);
}

// Both oil brush commands make the oil brush current and answer what its settings were; its backup line, run as a
// command, gives the settings back.
TEST_F(BrushCommandsTest, TheOilBrushCommandsMakeItCurrentAnswerAndRestoreIt) {
    auto oil = [] {
        cTool* tool = GetCurrentTool();
        return GetToolKindNumber(tool) == kToolKindOilBrush ? static_cast<cOilBrushTool*>(tool) : nullptr;
    };
    EXPECT_EQ(Run(u"cv_oil 12 light 80"), u"r 30.00 light 40.000000 ");
    ASSERT_NE(oil(), nullptr);
    EXPECT_EQ(oil()->brush.Radius, 12.0);
    EXPECT_EQ(oil()->oil.Light, 80.0);
    EXPECT_EQ(mHooks.modes, std::vector<uint32_t>{7});

    const std::u16string backup = Run(u"cv_oilbrush backup");
    const std::u16string head = u"cv_oilbrush grain 2 mode \"color\" size 12.000000 power ";
    EXPECT_EQ(backup.substr(0, head.size()), head);
    EXPECT_EQ(Run(u"cv_oilbrush grain 0 size 40"), u"grain 2 size 12.000000 ");
    const std::u16string answer = u"grain 0 mode \"color\" size 40.000000 power ";
    EXPECT_EQ(Run(backup.c_str()).substr(0, answer.size()), answer);
    EXPECT_EQ(oil()->oil.Grain, 2);
    EXPECT_EQ(oil()->brush.Radius, 12.0);

    ActivateToolKind(kToolKindPen, kActivateSwitch);
    mHooks.allowed = false;
    EXPECT_EQ(Run(u"cv_oil size 20"), u"ERROR");
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindPen);
}

// The healing source: the answer is the mode and the offset before the change; the mode is a whole name in any case,
// and the source point needs two words that begin with a digit.
TEST_F(BrushCommandsTest, TheHealingSourceCommandAnswersAndSetsTheSourceModeAndPoint) {
    struct cCase {
        const char16_t* command;
        const char16_t* answer;
        int32_t mode;
        int32_t x, y;
    };
    const cCase cases[] = {
        {u"cv_healingsource", u"current 12 -15", kHealingSourceCurrent, 40, 12},
        {u"cv_healingsource paper 10 20", u"current 12 -15", kHealingSourcePaper, 10, 20},
        {u"cv_healingsource SPARE", u"paper 12 -15", kHealingSourceSpare, 10, 20},
        {u"cv_healingsource before -10 20", u"spare 12 -15", kHealingSourceBefore, 10, 20},
        {u"cv_healingsource afterwards 5 6", u"before 12 -15", kHealingSourceBefore, 5, 6},
        {u"cv_healingsource display 7", u"before 12 -15", kHealingSourceDisplay, 5, 6},
    };
    SetHealingSource(kHealingSourceCurrent);
    SetHealingSourcePoint(40, 12);
    cPenEvent start(52.9, -3.7);
    BeginHealingStroke(start);
    for (const cCase& c : cases) {
        SCOPED_TRACE(cNarrowText(cWString(c.command)).Data());
        EXPECT_EQ(Run(c.command), c.answer);
        EXPECT_EQ(GetHealingSource(), c.mode);
        EXPECT_EQ(GetHealingSourceX(), c.x);
        EXPECT_EQ(GetHealingSourceY(), c.y);
    }
    SetHealingSource(kHealingSourceCurrent);
    SetHealingSourcePoint(0, 0);
}

// The airbrush and the pen registered as the program registers them, the airbrush current in drawing mode 7.
class PenCommandsTest : public cBrushCommandsFixture {
protected:
    PenCommandsTest()
        : cBrushCommandsFixture(
              [] {
                  RegisterAirbrushTool();
                  RegisterPenTool();
              },
              kToolKindAirbrush, {"cv_airbrush", "cv_airpen", "cv_airpower", "cv_penbrush", "cv_pen", "cv_inkpen"},
              {kToolKindAirbrush, kToolKindPen}) {}

    static cPenParams* Pen() {
        cTool* tool = GetCurrentTool();
        return GetToolKindNumber(tool) == kToolKindPen ? &static_cast<cPenTool*>(tool)->pen : nullptr;
    }
};

// Each of the pen's three names makes it current and sets its settings, answering what they held before.
TEST_F(PenCommandsTest, ThePenCommandsMakeItCurrentAndSetItsSettings) {
    struct cCase {
        const char16_t* command;
        const char16_t* result;
        double radius;
        int32_t power;
        int32_t aliasing;
        std::vector<uint32_t> modes;
    };
    const std::vector<cCase> cases = {
        {u"cv_pen 12.5 power 40", u"size 5.00 power 100 ", 12.5, 40, 1, {7}},
        {u"cv_inkpen size 2e9 aal 0", u"size 5.000000 aaliasing 1 ", 1000000.0, 100, 0, {7}},
        {u"cv_penbrush 500 power -3", u"size 5.00 power 100 ", 100.0, 1, 1, {7}},
        {u"cv_pen toolmode size 3", u"size 5.000000 ", 3.0, 100, 1, {}},
    };
    ASSERT_NO_FATAL_FAILURE(RunFreshCases(cases, [&](const cCase& c) {
        cPenParams* pen = Pen();
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->Radius, c.radius);
        EXPECT_EQ(pen->Power, c.power);
        EXPECT_EQ(pen->Aliasing, c.aliasing);
        EXPECT_EQ(mHooks.modes, c.modes);
    }));
}

TEST_F(PenCommandsTest, BackupNamesThePenBrushWhicheverNameWasUsed) {
    const std::u16string backup = Run(u"cv_inkpen backup");
    EXPECT_EQ(backup.substr(0, 75), u"cv_penbrush mode \"7\" size 5.000000 power 100 opacity 100 dry 0 aaliasing 1 ");
    Run(u"cv_pen size 3 opacity 20 aaliasing 0");
    EXPECT_EQ(Run(backup.c_str()).substr(0, 50), u"mode \"7\" size 3.000000 power 100 opacity 20 dry 0 ");
    EXPECT_EQ(Pen()->Radius, 5.0);
    EXPECT_EQ(Pen()->Opacity, 100);
    EXPECT_EQ(Pen()->Aliasing, 1);
}

TEST_F(PenCommandsTest, ARefusedSwitchAnswersError) {
    mHooks.allowed = false;
    EXPECT_EQ(Run(u"cv_pen size 20"), u"ERROR");
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindAirbrush);
}

// ---- The speed fill, text and custom brush commands over tools that note their settings texts ---------------------

std::vector<std::string> gSettingsTexts;
// What every noting tool answers to its settings.
const char16_t* gNotingAnswer = u"opacity 7 opacity2 9 \"a b\"";

cTool* MakeNotingTool() {
    cTool* tool = MakePlainTool();
    tool->ParseScriptArgs = [](cTool*, const cWString& arguments, cWString& answer) {
        gSettingsTexts.push_back(cNarrowText(arguments).Data());
        answer = cWString(gNotingAnswer);
    };
    return tool;
}

class ToolKindCommandsTest : public cBrushCommandsFixture {
protected:
    ToolKindCommandsTest()
        : cBrushCommandsFixture(
              [] {
                  gSettingsTexts.clear();
                  for (const int32_t kind : {kToolKindPen, kToolKindScribblesPen, kToolKindScribblesEraser,
                                             kToolKindTextTool, kToolKindCustomBrush}) {
                      RegisterToolFactory(kind, MakeNotingTool);
                  }
              },
              kToolKindPen, {"cv_speedfillbrush", "cv_speedfilleraser", "cv_texttool", "cv_texttool2", "cv_brushpower"},
              {kToolKindPen, kToolKindScribblesPen, kToolKindScribblesEraser, kToolKindTextTool,
               kToolKindCustomBrush}) {}
};

// Each command makes its kind current, gives it the previous tool's drawing mode unless "toolmode" leads, and hands
// it its settings text; cv_texttool2 renames the opacities both ways and cv_brushpower sends the custom brush's
// opacity.
TEST_F(ToolKindCommandsTest, EachCommandSelectsItsKindAndHandsOverItsSettings) {
    struct cCase {
        const char16_t* command;
        const char16_t* result;
        int32_t kind;
        std::vector<std::string> texts; // what the new tool was given
        std::vector<uint32_t> modes;    // the drawing modes handed over
    };
    const std::vector<cCase> cases = {
        {u"cv_speedfillbrush size 3", u"opacity 7 opacity2 9 \"a b\"", kToolKindScribblesPen, {"size 3"}, {7}},
        {u"cv_speedfilleraser toolmode size 4",
         u"opacity 7 opacity2 9 \"a b\"",
         kToolKindScribblesEraser,
         {" size 4"},
         {}},
        {u"cv_texttool size 5", u"opacity 7 opacity2 9 \"a b\"", kToolKindTextTool, {"size 5"}, {7}},
        {u"cv_texttool2 power 50  Opacity \"20\" size",
         u"power 7 opacity 9 a b ",
         kToolKindTextTool,
         {"opacity 50 opacity2 20 size"},
         {7}},
        {u"cv_texttool2 toolmode POWER 5", u"power 7 opacity 9 a b ", kToolKindTextTool, {" opacity 5"}, {}},
        {u"cv_brushpower 35", u"opacity 7 opacity2 9 \"a b\"", kToolKindCustomBrush, {"opacity 35.000000"}, {7}},
        {u"cv_brushpower toolmode 12.5 x",
         u"opacity 7 opacity2 9 \"a b\"",
         kToolKindCustomBrush,
         {"opacity 12.500000"},
         {}},
        {u"cv_brushpower", u"opacity 7 opacity2 9 \"a b\"", kToolKindCustomBrush, {"opacity 0.000000"}, {7}},
    };
    ASSERT_NO_FATAL_FAILURE(RunFreshCases(cases, [&](const cCase& c) {
        EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), c.kind);
        EXPECT_EQ(gSettingsTexts, c.texts);
        EXPECT_EQ(mHooks.modes, c.modes);
    }));
    EXPECT_EQ(Run(u"[cv_texttool2 power 1][cv_brushpower 2]"),
              u"[power 7 opacity 9 a b ][opacity 7 opacity2 9 \"a b\"]");
}

// A kind the layer refuses, or one that makes no tool, answers "ERROR" and its settings reach no tool.
TEST_F(ToolKindCommandsTest, ARefusedOrMissingKindAnswersErrorAndAppliesNothing) {
    const char16_t* commands[] = {u"cv_speedfillbrush size 3", u"cv_speedfilleraser size 3", u"cv_texttool size 3",
                                  u"cv_texttool2 power 3", u"cv_brushpower 3"};
    mHooks.allowed = false;
    for (const char16_t* command : commands) {
        EXPECT_EQ(Run(command), u"ERROR") << cNarrowText(cWString(command)).Data();
    }
    mHooks.allowed = true;
    // The refusals fell back to a tool that fits the layer; it stays current when the kind makes no tool.
    const int32_t current = GetToolKindNumber(GetCurrentTool());
    RegisterToolFactory(kToolKindTextTool, nullptr);
    RegisterToolFactory(kToolKindCustomBrush, nullptr);
    EXPECT_EQ(Run(u"cv_texttool size 3"), u"ERROR");
    EXPECT_EQ(Run(u"cv_texttool2 power 3"), u"ERROR");
    EXPECT_EQ(Run(u"[cv_brushpower 3]"), u"[ERROR]");
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), current);
    EXPECT_TRUE(gSettingsTexts.empty());
}

} // namespace
