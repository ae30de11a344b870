// The custom brush edit: the one-step changes and their limits, the operations rebuilding the brush of the current
// custom brush tool (and doing nothing for another tool), and the "CustomBrushEdit" panel opened on a headless
// display and driven through its gadgets: typing, arrows with the proportional lock, the icon buttons, reset, apply,
// the free resize's frame and its end.
#include "tools/custom_brush/custom_brush_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <filesystem>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/custom_brush.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/custom_brush/custom_brush_panel.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/opacity_map.h"
#include "tools/shapes/callback_tool.h"

namespace {

std::string EditNarrow(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

TEST(BrushEditSteps, EachStepKeepsItsLimits) {
    const struct {
        const char* name;
        eBrushEditStep step;
        int32_t width, height;
        double rotation;
        int32_t wantWidth, wantHeight;
        double wantRotation;
    } cases[] = {
        {"half 1x1", eBrushEditStep::kHalf, 1, 1, 0, 1, 1, 0},
        {"half 3x5", eBrushEditStep::kHalf, 3, 5, 0, 1, 2, 0},
        {"halve width 7x1", eBrushEditStep::kHalveWidth, 7, 1, 0, 3, 1, 0},
        {"halve height 7x1", eBrushEditStep::kHalveHeight, 7, 1, 0, 7, 1, 0},
        {"double 40000x100", eBrushEditStep::kDouble, 40000, 100, 0, 65536, 200, 0},
        {"double at the limit", eBrushEditStep::kDouble, 65536, 65536, 0, 65536, 65536, 0},
        {"double width", eBrushEditStep::kDoubleWidth, 50000, 3, 0, 65536, 3, 0},
        {"double height", eBrushEditStep::kDoubleHeight, 5, 3, 0, 5, 6, 0},
        {"rotate from 270", eBrushEditStep::kRotate90, 1, 1, 270, 1, 1, 0},
        {"rotate from 269.5", eBrushEditStep::kRotate90, 1, 1, 269.5, 1, 1, -0.5},
        {"rotate from -300", eBrushEditStep::kRotate90, 1, 1, -300, 1, 1, -210},
    };
    for (const auto& c : cases) {
        cCustomBrushEditParams p;
        p.Width = c.width;
        p.Height = c.height;
        p.Rotation = c.rotation;
        StepBrushEditParams(p, c.step);
        EXPECT_EQ(p.Width, c.wantWidth) << c.name;
        EXPECT_EQ(p.Height, c.wantHeight) << c.name;
        EXPECT_DOUBLE_EQ(p.Rotation, c.wantRotation) << c.name;
    }
    cCustomBrushEditParams p;
    p.BorderWidth = 19;
    StepBrushEditParams(p, eBrushEditStep::kOutline);
    StepBrushEditParams(p, eBrushEditStep::kOutline);
    EXPECT_EQ(p.BorderWidth, 20);
    for (const auto step : {eBrushEditStep::kFlipX, eBrushEditStep::kFlipY, eBrushEditStep::kOptimize,
                            eBrushEditStep::kRemoveTransparency}) {
        StepBrushEditParams(p, step);
    }
    EXPECT_EQ(p.FlipX + p.FlipY + p.Optimize + p.Opaque, 4);
}

// The picture of the brush: a 6 x 4 brush, red in its left column, green elsewhere.
cRGBABlock* EditFixtureImage() {
    auto* image = new cRGBABlock(6, 4);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            image->Row(y)[x] = x == 0 ? cRGBAPixel{0, 0, 255, 255} : cRGBAPixel{0, 255, 0, 255};
        }
    }
    return image;
}

class BrushEditPanel : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindCustomBrush, kToolKindPen}));
        RegisterCustomBrushTool();
        ASSERT_TRUE(SetCustomBrushFromImage(EditFixtureImage(), 0, 0));
        mTool = AsCustomBrushTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
        GetBrushEditPanelState() = cBrushEditPanelState{};
    }
    void TearDown() override {
        EndCallbackTool();
        CloseBrushEditPanel();
        ReleaseCustomBrush();
        SetCustomBrushStoreHooks(nullptr);
        cBrushPanelFixture::TearDown();
    }
    static cCustomBrushImage* Edited() { return GetCustomBrushTool()->brush.editedBrush; }
    static cAIRequester* Panel() { return GetBrushEditPanelState().panel; }
    static std::string PanelField(int32_t id) { return EditNarrow(cAIRequester::GetGadgetText(Panel(), id)); }
    static void PanelSend(uint32_t code, int32_t gadget, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        Panel()->SendEvent(code, &event);
    }
    static void PanelEnter(int32_t field, const char16_t* text) {
        cAIRequester::SetStringGadgetText(Panel(), field, cWString(text));
        PanelSend(201, field);
    }
    static std::string PanelTyped(int32_t field, const char16_t* text) {
        cStringChangeRecord edit;
        edit.gadget = field;
        edit.text = cWString(text);
        Panel()->SendEvent(106, &edit);
        return EditNarrow(edit.text);
    }

    cPanelKindHooks mHooks;
    cCustomBrushTool* mTool = nullptr;
};

// The operations load from the tool, change and rebuild: the edited brush has the new size, a flip mirrors it, the
// outline at its limit still rebuilds, and the script's outline takes the A-pen colour while the action keeps the
// stored one.
TEST_F(BrushEditPanel, OperationsRebuildTheBrushOfTheCurrentTool) {
    RunBrushEditStep(eBrushEditStep::kHalf);
    ASSERT_NE(Edited(), nullptr);
    EXPECT_EQ(Edited()->Width(), 3);
    EXPECT_EQ(Edited()->Height(), 2);
    EXPECT_EQ(mTool->brush.Width, 3);
    RunBrushEditStep(eBrushEditStep::kDouble);
    RunBrushEditStep(eBrushEditStep::kFlipX);
    ASSERT_EQ(Edited()->Width(), 6);
    cRGBABlock* picture = GetCustomBrushFrame(Edited(), 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Row(1)[5], (cRGBAPixel{0, 0, 255, 255}));
    EXPECT_EQ(picture->Row(1)[0], (cRGBAPixel{0, 255, 0, 255}));
    EXPECT_EQ(mTool->brush.FlipX, 1);

    mTool->brush.BorderWidth = 20;
    mTool->brush.BorderColor = 0xFF0000FFu;
    cCustomBrushImage::Release(mTool->brush.editedBrush);
    mTool->brush.editedBrush = nullptr;
    RunBrushEditStep(eBrushEditStep::kOutline);
    EXPECT_EQ(mTool->brush.BorderWidth, 20);
    ASSERT_NE(Edited(), nullptr);
    EXPECT_EQ(Edited()->Width(), 6 + 40);
    EXPECT_EQ(mTool->brush.BorderColor, 0xFF0000FFu);
    mNeighbours.aPen = cRGBAPixel{0, 0, 255, 255};
    BindPaintContext(&Context());
    mTool->brush.BorderWidth = 0;
    OutlineCustomBrush();
    EXPECT_EQ(mTool->brush.BorderWidth, 1);
    EXPECT_EQ(mTool->brush.BorderColor, 0xFFFF0000u);
}

TEST_F(BrushEditPanel, OperationsDoNothingForAnotherTool) {
    RegisterToolFactory(kToolKindPen, [] {
        auto* tool = new cTool;
        InitToolBase(tool);
        tool->Free = [](cTool* t, int32_t) { delete t; };
        return tool;
    });
    ActivateToolKind(kToolKindPen, kActivateForced);
    ASSERT_EQ(AsCustomBrushTool(GetCurrentTool()), nullptr);
    for (const auto step : {eBrushEditStep::kHalf, eBrushEditStep::kOutline, eBrushEditStep::kFlipY}) {
        RunBrushEditStep(step);
    }
    OutlineCustomBrush();
    SelectFreeResizeBrush();
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    EXPECT_EQ(mTool->brush.Width, 6);
    EXPECT_EQ(mTool->brush.BorderWidth, 0);
    EXPECT_EQ(mTool->brush.FlipY, 0);
    EXPECT_EQ(Edited(), nullptr);
}

// The custom brush tool's panel opens the edit panel from its edit button; closing the tool's panel leaves it.
TEST_F(BrushEditPanel, TheToolPanelsEditButtonOpensIt) {
    ShowToolPanel();
    ASSERT_NE(GetToolsPanelArea(), nullptr);
    ASSERT_TRUE(GetToolsPanelArea()->HasGadget(kCbPanelEditButton));
    EXPECT_EQ(Panel(), nullptr);
    Send(kEventReleased, kCbPanelEditButton);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(PanelField(kBrushEditWidthField), "6");
    // Its apply reaches the tool whose panel opened it.
    PanelSend(201, kBrushEditHalf);
    PanelSend(201, kBrushEditApply);
    ASSERT_NE(Edited(), nullptr);
    EXPECT_EQ(Edited()->Width(), 3);
}

// The panel opens with the tool's values and raises when open again; an open panel shows what the operations change.
TEST_F(BrushEditPanel, ThePanelShowsTheParametersAndFollowsTheOperations) {
    OpenBrushEditPanel(&Context());
    ASSERT_NE(Panel(), nullptr);
    cAIRequester* first = Panel();
    EXPECT_EQ(PanelField(kBrushEditWidthField), "6");
    EXPECT_EQ(PanelField(kBrushEditHeightField), "4");
    EXPECT_EQ(PanelField(kBrushEditRotationField), "0.00");
    EXPECT_EQ(PanelField(kBrushEditOutlineField), "0");
    EXPECT_EQ(EditNarrow(cAIRequester::GetGadgetText(Panel(), kBrushEditQuality)), EditNarrow(GetLocalizedText(23648)));
    for (const int32_t id : {80, 81, 82, 86, 30, 55, 83, 84, 85, 87, 31, 60, 24, 7, 12, 17, 22, 90, 91, 70, 75}) {
        EXPECT_TRUE(Panel()->HasGadget(id)) << id;
    }
    cAIRequester::SetStringGadgetText(Panel(), kBrushEditWidthField, cWString(u"99"));
    OpenBrushEditPanel(&Context());
    EXPECT_EQ(Panel(), first);
    EXPECT_EQ(PanelField(kBrushEditWidthField), "99");

    RunBrushEditStep(eBrushEditStep::kDoubleHeight);
    EXPECT_EQ(PanelField(kBrushEditHeightField), "8");
    RunBrushEditStep(eBrushEditStep::kRotate90);
    EXPECT_EQ(PanelField(kBrushEditRotationField), "90.00");
    RunBrushEditStep(eBrushEditStep::kFlipY);
    EXPECT_TRUE(Panel()->IsGadgetSelected(kBrushEditFlipY));
    ShowBrushEditFilter(Panel(), 4);
    EXPECT_EQ(EditNarrow(cAIRequester::GetGadgetText(Panel(), kBrushEditQuality)), EditNarrow(GetLocalizedText(23648)));
    ShowBrushEditFilter(Panel(), 3);
    EXPECT_EQ(EditNarrow(cAIRequester::GetGadgetText(Panel(), kBrushEditQuality)),
              EditNarrow(GetLocalizedText(10023649)));

    CloseBrushEditPanel();
    EXPECT_EQ(Panel(), nullptr);
}

// Typing filters the fields, releasing takes the number within its limits; arrows step with the proportional lock;
// the icon buttons change the working values only; apply rebuilds; reset brings the source size and quality 1 back.
TEST_F(BrushEditPanel, TheGadgetsEditTheWorkingValues) {
    mTool->brush.sourceBrush->Width();
    OpenBrushEditPanel(&Context());
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(PanelTyped(kBrushEditWidthField, u"12a.5"), "12.5");
    EXPECT_EQ(PanelTyped(kBrushEditRotationField, u"-1x2.5"), "-12.5");
    PanelEnter(kBrushEditWidthField, u"12.5");
    EXPECT_EQ(GetBrushEditParams().Width, 12);
    EXPECT_EQ(PanelField(kBrushEditWidthField), "12");
    PanelEnter(kBrushEditHeightField, u"0");
    EXPECT_EQ(GetBrushEditParams().Height, 1);
    PanelEnter(kBrushEditRotationField, u"725");
    EXPECT_DOUBLE_EQ(GetBrushEditParams().Rotation, 5.0);
    EXPECT_EQ(PanelField(kBrushEditRotationField), "5.00");
    PanelEnter(kBrushEditOutlineField, u"30");
    EXPECT_EQ(GetBrushEditParams().BorderWidth, 20);

    // The lock: a 6 x 4 source, the width stepped to 9 gives the height 6.
    PanelSend(201, kBrushEditProportional);
    EXPECT_TRUE(Panel()->IsGadgetSelected(kBrushEditProportional));
    PanelEnter(kBrushEditWidthField, u"6");
    PanelSend(212, kBrushEditWidthArrows, 3);
    EXPECT_EQ(GetBrushEditParams().Width, 9);
    EXPECT_EQ(GetBrushEditParams().Height, 6);
    EXPECT_EQ(PanelField(kBrushEditHeightField), "6");
    PanelSend(212, kBrushEditRotationArrows, 355);
    EXPECT_DOUBLE_EQ(GetBrushEditParams().Rotation, 0.0);

    PanelSend(201, kBrushEditHalf);
    EXPECT_EQ(PanelField(kBrushEditWidthField), "4");
    EXPECT_EQ(PanelField(kBrushEditHeightField), "3");
    PanelSend(201, kBrushEditFlipX);
    EXPECT_TRUE(Panel()->IsGadgetSelected(kBrushEditFlipX));
    PanelSend(201, kBrushEditRotateLeft);
    EXPECT_DOUBLE_EQ(GetBrushEditParams().Rotation, -90.0);
    EXPECT_EQ(Edited(), nullptr);
    PanelSend(201, kBrushEditApply);
    ASSERT_NE(Edited(), nullptr);
    EXPECT_EQ(mTool->brush.Width, 4);
    EXPECT_EQ(mTool->brush.FlipX, 1);
    EXPECT_EQ(mTool->brush.BorderWidth, 20);

    const cOpacityMapping* map = mTool->brush.opacityMap;
    PanelSend(201, kBrushEditReset);
    // A fresh opacity map, the editor's current one.
    EXPECT_NE(mTool->brush.opacityMap, map);
    EXPECT_EQ(cOpacityMapping::GetCurrent(), mTool->brush.opacityMap);
    EXPECT_EQ(GetBrushEditParams().Width, 6);
    EXPECT_EQ(GetBrushEditParams().Height, 4);
    EXPECT_EQ(GetBrushEditParams().BorderWidth, 0);
    EXPECT_EQ(GetBrushEditParams().ResampleQuality, 1);
    EXPECT_EQ(GetBrushEditParams().FlipX, 0);
    EXPECT_FALSE(Panel()->IsGadgetSelected(kBrushEditFlipX));
    EXPECT_EQ(Edited(), nullptr);
}

// The frame's corners: with rotation 0 and aspect 1 a rectangle from the origin; at 90 degrees turned about corner 0.
TEST(BrushEditFrame, CornersTurnAboutTheOrigin) {
    double x[4];
    double y[4];
    ComputeBrushEditCorners(10, 20, 30, 5, 0, 1.0, x, y);
    EXPECT_DOUBLE_EQ(x[2], 40);
    EXPECT_DOUBLE_EQ(y[2], 25);
    EXPECT_DOUBLE_EQ(x[1], 40);
    EXPECT_DOUBLE_EQ(y[3], 25);
    ComputeBrushEditCorners(10, 20, 30, 5, 90, 1.0, x, y);
    EXPECT_NEAR(x[1], 10, 1e-9);
    EXPECT_NEAR(y[1], -10, 1e-9);
    EXPECT_NEAR(x[2], 15, 1e-9);
    EXPECT_NEAR(y[2], -10, 1e-9);
    EXPECT_NEAR(x[3], 15, 1e-9);
    EXPECT_NEAR(y[3], 20, 1e-9);
}

// The free resize from the action applies the dragged size when it ends; started from the panel's button it leaves
// the size in the fields; the second button cancels.
TEST_F(BrushEditPanel, TheFreeResizeAppliesOnlyWhenTheActionStartedIt) {
    auto drag = [](std::initializer_list<std::pair<double, uint32_t>> moves) {
        for (const auto& [x, buttons] : moves) {
            cPenEvent event(x, x);
            event.buttons = buttons;
            CustomBrushResizeDrag(nullptr, event);
        }
    };
    SelectFreeResizeBrush();
    ASSERT_EQ(GetCallbackToolData(), CustomBrushResizeDrag);
    // Before the press the frame's far corner follows the pointer.
    drag({{50.5, 0}});
    EXPECT_DOUBLE_EQ(GetBrushEditPanelState().cornerX[2], 50);
    EXPECT_DOUBLE_EQ(GetBrushEditPanelState().cornerY[2], 50);
    drag({{50.5, 1}, {60.5, 1}, {60.5, 0}});
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    ASSERT_NE(Edited(), nullptr);
    EXPECT_EQ(mTool->brush.Width, 16);
    EXPECT_EQ(mTool->brush.Height, 14);
    EXPECT_EQ(Edited()->Width(), 16);

    cCustomBrushImage::Release(mTool->brush.editedBrush);
    mTool->brush.editedBrush = nullptr;
    OpenBrushEditPanel(&Context());
    PanelSend(201, kBrushEditWidthResize);
    ASSERT_EQ(GetCallbackToolData(), CustomBrushResizeDrag);
    EXPECT_TRUE(Panel()->IsGadgetSelected(kBrushEditWidthResize));
    drag({{40.5, 0}, {40.5, 1}, {45.5, 1}, {45.5, 0}});
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    EXPECT_FALSE(Panel()->IsGadgetSelected(kBrushEditWidthResize));
    EXPECT_EQ(PanelField(kBrushEditWidthField), "21");
    EXPECT_EQ(Edited(), nullptr);

    PanelSend(201, kBrushEditHeightResize);
    drag({{40.5, 0}, {40.5, 1}, {70.5, 1}, {70.5, 2}});
    EXPECT_EQ(GetCallbackToolData(), nullptr);
    EXPECT_EQ(GetBrushEditParams().Height, 19);
}

// The panel with a configuration set of its own in a private folder.
class BrushEditPanelSettings : public BrushEditPanel {
protected:
    void SetUp() override {
        BrushEditPanel::SetUp();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(manager->ConfigFile(), nullptr);
    }
    void TearDown() override {
        BrushEditPanel::TearDown();
        cConfigManager::Destroy();
    }
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

// The position: read at start-up (the popup position without a saved one), written at shut-down; a saved value that
// is no number reads as 0.
TEST_F(BrushEditPanelSettings, ThePositionIsSavedAndReadBack) {
    LoadBrushEditPanelPosition();
    int32_t popupX = 0;
    int32_t popupY = 0;
    GetPopupPosition(popupX, popupY, UiScale(kBrushEditPanelWidth), UiScale(kBrushEditPanelHeight));
    EXPECT_EQ(GetBrushEditPanelState().rect.x, UiUnscaleFloor(popupX));
    EXPECT_EQ(GetBrushEditPanelState().rect.y, UiUnscaleFloor(popupY));
    GetBrushEditPanelState().rect.x = 321;
    GetBrushEditPanelState().rect.y = 123;
    OpenBrushEditPanel(&Context());
    SaveBrushEditPanelPosition();
    EXPECT_EQ(Panel(), nullptr);
    GetBrushEditPanelState().rect.x = 0;
    GetBrushEditPanelState().rect.y = 0;
    LoadBrushEditPanelPosition();
    EXPECT_EQ(GetBrushEditPanelState().rect.x, 321);
    EXPECT_EQ(GetBrushEditPanelState().rect.y, 123);
    SetConfigString(cWString(u"CustomBrushEdit"), cWString(u"WIN_X"), cWString(u"left"));
    LoadBrushEditPanelPosition();
    EXPECT_EQ(GetBrushEditPanelState().rect.x, 0);
    EXPECT_EQ(GetBrushEditPanelState().rect.y, 123);
}

} // namespace
