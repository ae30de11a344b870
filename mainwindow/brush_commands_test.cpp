#include "mainwindow/brush_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/wide_string.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/oil_brush.h"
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
        RegisterOilBrushTool();
        RegisterToolFactory(kToolKindPen, MakePlainTool);
        InstallBrushCommands();
        ActivateToolKind(kToolKindPen, kActivateSwitch);
        ASSERT_NE(GetCurrentTool(), nullptr);
        GetCurrentTool()->drawingMode = 7;
    }
    void TearDown() override {
        for (const char* name : {"cv_airbrush", "cv_airpen", "cv_airpower", "cv_oilbrush", "cv_oil"}) {
            SetCommandHandler(name, nullptr);
        }
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindAirbrush, nullptr);
        RegisterToolFactory(kToolKindOilBrush, nullptr);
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

} // namespace
