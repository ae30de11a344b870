#include "mainwindow/custom_brush_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "document/custom_brush.h"
#include "image/rgba_block.h"
#include "mainwindow/internal/test_helpers.h"
#include "script/command_table.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr const char* kCustomBrushCommandNames[] = {
    "cv_brush",        "cv_brushcut",     "cv_brushpoly",    "cv_recut",  "cv_brushrecut",
    "cv_brushrestore", "cv_restorebrush", "cv_systextbrush", "cv_handle", "cv_brushstretch",
    "cv_brushrotate",  "cv_brushoutline", "cv_flipx",        "cv_flipy",  "cv_smoothedge"};

// Refuses kinds on request, as a layer that does not take them does.
class cCustomBrushKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool IsKindAllowedOnLayer(int32_t number) override { return allowed || number != kToolKindCustomBrush; }
    void SetDrawingMode(uint32_t code) override { GetCurrentTool()->drawingMode = code; }

    bool allowed = true;
};

// The custom brush tool registered as the program registers it and a plain pen current in drawing mode 7.
class CustomBrushCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        nToolKindHooks::InstallHooks(&mHooks);
        RegisterCustomBrushTool();
        RegisterToolFactory(kToolKindPen, MakePlainTool);
        InstallCustomBrushCommands();
        ActivateToolKind(kToolKindPen, kActivateSwitch);
        ASSERT_NE(GetCurrentTool(), nullptr);
        GetCurrentTool()->drawingMode = 7;
    }
    void TearDown() override {
        for (const char* name : kCustomBrushCommandNames) {
            SetCommandHandler(name, nullptr);
        }
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindCustomBrush, nullptr);
        RegisterToolFactory(kToolKindPen, nullptr);
        SetCustomBrushStoreHooks(nullptr);
        nToolKindHooks::InstallHooks(nullptr);
        GetMainPaintContext() = cPaintContext{};
    }

    static cCustomBrushParams& Params() { return GetCustomBrushTool()->brush; }

    cCustomBrushKindHooks mHooks;
};

TEST_F(CustomBrushCommandsTest, TheRotationCommandSendsTheDirectionInDegrees) {
    struct cCase {
        const char* command;
        double degrees;
    };
    const cCase cases[] = {
        {"cv_brushrotate 0 1", 90.0},   {"cv_brushrotate 0 -1", 270.0}, {"cv_brushrotate -1 0", 180.0},
        {"cv_brushrotate 1 -1", 315.0}, {"cv_brushrotate 1 0", 0.0},    {"cv_brushrotate 0 0", 90.0},
        {"cv_brushrotate 1 1", 45.0},
    };
    double before = 0.0;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Cmd(c.command), "rotate " + std::to_string(before) + " ");
        EXPECT_NEAR(Params().Rotation, c.degrees, 1e-9);
        EXPECT_EQ(GetCurrentTool(), GetCustomBrushTool());
        before = Params().Rotation;
    }
}

// A side beyond any image's is held to the largest image side, and a direction with no number leaves the brush as
// it is.
TEST_F(CustomBrushCommandsTest, FarSidesAreHeldAndNoNumberChangesNothing) {
    Cmd("cv_brushstretch 100 50");
    Cmd("cv_brushrotate 0 1");
    for (const char* command : {"cv_brushstretch nan 5", "cv_brushstretch 5 inf", "cv_brushrotate nan 1",
                                "cv_brushrotate 1 -nan"}) {
        SCOPED_TRACE(command);
        Cmd(command);
        EXPECT_EQ(Params().Width, 100);
        EXPECT_EQ(Params().Height, 50);
        EXPECT_DOUBLE_EQ(Params().Rotation, 90.0);
    }
    Cmd("cv_brushstretch 1e308 -2147483648");
    EXPECT_EQ(Params().Width, cRGBABlock::kLargestLoadableSide);
    EXPECT_EQ(Params().Height, 1);
    Cmd("cv_brushrotate 0 inf");
    EXPECT_DOUBLE_EQ(Params().Rotation, 90.0);
}

TEST_F(CustomBrushCommandsTest, TheSwitchTakesTheModeOverUnlessToolmodeAndAnswersErrorWhenRefused) {
    EXPECT_EQ(Cmd("cv_brushstretch toolmode 100 50"), "width 1 height 1 ");
    EXPECT_EQ(Params().Width, 100);
    EXPECT_EQ(Params().Height, 50);
    EXPECT_NE(GetCurrentTool()->drawingMode, 7u);
    ActivateToolKind(kToolKindPen, kActivateSwitch);
    EXPECT_EQ(Cmd("cv_restorebrush opacity 40"), "opacity 100.000000 ");
    EXPECT_EQ(GetCurrentTool()->drawingMode, 7u);
    EXPECT_EQ(Params().Opacity, 40.0);

    ActivateToolKind(kToolKindPen, kActivateSwitch);
    mHooks.allowed = false;
    for (const char* command : {"cv_brushrestore size 5", "cv_brushstretch 3 3", "cv_brushrotate 1 0", "cv_flipx",
                                "cv_flipy", "cv_brushoutline"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Cmd(command), "ERROR");
        EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindPen);
    }
    EXPECT_EQ(Params().Size, 100.0);
}

TEST_F(CustomBrushCommandsTest, TheHandleCommandFreesTheHandleOnThePoint) {
    EXPECT_EQ(Cmd("cv_handle 3.7 4.2"), "");
    EXPECT_EQ(Params().Handle, kCustomBrushHandleFree);
    EXPECT_EQ(Params().CenterX, 3);
    EXPECT_EQ(Params().CenterY, 4);
}

} // namespace
