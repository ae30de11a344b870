#include "mainwindow/brush_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/input_queue.h"
#include "tools/brushes/airbrush.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

void FreePlainTool(cTool* tool, int32_t flags) {
    (void)flags;
    delete tool;
}

cTool* MakePlainTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreePlainTool;
    return tool;
}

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

// The airbrush registered as the program registers it, and the pen (a plain tool in drawing mode 7) current.
class BrushCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mHooks.modes.clear();
        nToolKindHooks::InstallHooks(&mHooks);
        RegisterAirbrushTool();
        RegisterToolFactory(kToolKindPen, MakePlainTool);
        InstallBrushCommands();
        ActivateToolKind(kToolKindPen, kActivateSwitch);
        ASSERT_NE(GetCurrentTool(), nullptr);
        GetCurrentTool()->drawingMode = 7;
    }
    void TearDown() override {
        for (const char* name : {"cv_airbrush", "cv_airpen", "cv_airpower", "cv_healingsource"}) {
            SetCommandHandler(name, nullptr);
        }
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        RegisterToolFactory(kToolKindPen, nullptr);
        nToolKindHooks::InstallHooks(nullptr);
        GetMainPaintContext() = cPaintContext{};
    }

    static std::u16string Run(const char16_t* text) {
        return std::u16string(RunCommandToString(cWString(text)).View());
    }

    static cBrushParams* Airbrush() {
        cTool* tool = GetCurrentTool();
        if (GetToolKindNumber(tool) != kToolKindAirbrush) {
            return nullptr;
        }
        return &static_cast<cBrushTool*>(tool)->brush;
    }

    cRecordingKindHooks mHooks;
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
    for (const cCase& c : cases) {
        SCOPED_TRACE(cNarrowText(cWString(c.command)).Data());
        TearDown();
        SetUp();
        EXPECT_EQ(Run(c.command), c.result);
        cBrushParams* airbrush = Airbrush();
        ASSERT_NE(airbrush, nullptr);
        EXPECT_EQ(airbrush->Radius, c.radius);
        EXPECT_EQ(airbrush->Power, c.power);
        EXPECT_EQ(mHooks.modes, c.modes);
    }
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

TEST_F(BrushCommandsTest, WithoutACurrentToolTheAirbrushKeepsItsOwnMode) {
    FreeToolKindTools();
    ASSERT_EQ(GetCurrentTool(), nullptr);
    EXPECT_EQ(Run(u"cv_airbrush size 5"), u"size 100.000000 ");
    ASSERT_NE(Airbrush(), nullptr);
    EXPECT_EQ(Airbrush()->Radius, 5.0);
    EXPECT_TRUE(mHooks.modes.empty());
}

TEST_F(BrushCommandsTest, ARefusedSwitchAnswersError) {
    mHooks.allowed = false;
    EXPECT_EQ(Run(u"cv_airbrush size 20"), u"ERROR");
    EXPECT_EQ(Run(u"cv_airpower 20"), u"ERROR");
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

} // namespace
