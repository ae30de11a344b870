// The pen's options panel in the tools panel of a headless main window: its gadgets show the settings, and its
// fields, sliders and switches write them within the panel's limits.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/input_state.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "shell/internal/shell_test_support.h"
#include "shell/main_window.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/pen.h"
#include "tools/framework/connection.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

constexpr uint32_t kEventReleased = 201;
constexpr uint32_t kEventValueStep = 212;

std::string Narrow(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// The registry reaches the tools panel as the application wires it; there is always a current shape.
class cPanelKindHooks : public nToolKindHooks::cKindHooks {
public:
    bool HasCurrentShape() override { return true; }
    bool ToolsPanelExists() override { return ::ToolsPanelExists(); }
    bool IsToolsPanelOpen() override { return ::IsToolsPanelOpen(); }
    void RemoveToolsPanelGadgets() override { ::RemoveToolsPanelGadgets(); }
    void SetToolsPanelModeLabel() override { ::RefreshToolsPanelModeLabel(); }
    int32_t GetToolsPanelTabs() override { return ::GetToolsPanelTabs(); }
    void ShowToolPanel() override { ::ShowToolPanel(); }
    void RefreshToolButtons() override { ::RefreshToolButtonsForCurrent(); }
};

// A real clip, the main window on a headless display and the pen registered for kind 2 and current.
class PenPanelTest : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ResetToolkitSeams();
        ResetInputState();
        SetDisplayBackend(std::make_unique<nPlatform::cHeadlessDisplay>(nPlatform::cHeadlessOptions{}));
        mRecord = CreateMainWindow();
        ASSERT_NE(mRecord, nullptr);
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        nToolKindHooks::InstallHooks(&mHooks);
        RegisterPenTool();
        ActivateToolKind(kToolKindPen, kActivateForced);
        mPen = static_cast<cPenTool*>(GetCurrentTool());
        ASSERT_NE(mPen, nullptr);
        ASSERT_EQ(mPen->kind->number, kToolKindPen);
    }
    void TearDown() override {
        DeleteToolsPanel();
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindPen, nullptr);
        nToolKindHooks::InstallHooks(nullptr);
        while (GetRequesterRegistry().Count() > 0) {
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        }
        ResetToolkitSeams();
        ResetInputState();
        DestroyMainWindow(mRecord);
        SetDisplayBackend(nullptr);
        Context().tool = &mTool;
        cPaintContextTest::TearDown();
    }

    std::string Field(int32_t id) { return Narrow(cAIRequester::GetGadgetText(GetToolsPanelArea(), id)); }
    bool Selected(int32_t id) { return GetToolsPanelArea()->IsGadgetSelected(id); }

    void Send(uint32_t code, int32_t gadget, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        GetToolsPanelArea()->SendEvent(code, &event);
    }
    void Enter(int32_t field, const char16_t* text) {
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        cAIRequester::SetStringGadgetText(GetToolsPanelArea(), field, cWString(text));
        Send(kEventReleased, field);
    }

    cPanelKindHooks mHooks;
    cDisplayRecord* mRecord = nullptr;
    cPenTool* mPen = nullptr;
};

TEST_F(PenPanelTest, OpensWithThePensSettingsAndConnections) {
    ShowToolPanel();
    ASSERT_TRUE(IsToolsPanelOpen());
    cAIRequester* area = GetToolsPanelArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(mPen->pen.panel, area);
    EXPECT_EQ(Field(kBrushPanelSizeField), "5.00");
    EXPECT_EQ(Field(kBrushPanelPowerField), "100");
    EXPECT_EQ(Field(kBrushPanelOpacityField), "100");
    EXPECT_TRUE(Selected(kPenPanelAliasingCheck));
    EXPECT_FALSE(Selected(kBrushPanelDryCheck));
    EXPECT_FALSE(Selected(kBrushPanelGradientCheck));
    for (const int32_t gadget : {kPenPanelOpacitySlider, kPenPanelOpacityLabel, kPenPanelAliasingLabel,
                                 kBrushPanelResetButton, kBrushPanelGradientButton}) {
        EXPECT_TRUE(area->HasGadget(gadget)) << gadget;
    }
    // The pen has no dab preview, no profile, no aspect, angle or spacing rows.
    for (const int32_t gadget : {kBrushPanelDabPreview, kBrushPanelProfileImage, kBrushPanelAspectField,
                                 kBrushPanelAngleField, kBrushPanelStepField}) {
        EXPECT_FALSE(area->HasGadget(gadget)) << gadget;
    }
    EXPECT_EQ(mPen->pen.ConSize->mPanel, area);
    EXPECT_EQ(mPen->pen.ConSize->mGadget, kBrushPanelSizeConnection);
    EXPECT_EQ(mPen->pen.ConPower->mGadget, kBrushPanelPowerConnection);
}

TEST_F(PenPanelTest, FieldsSlidersAndSwitchesWriteTheSettingsWithTheirLimits) {
    ShowToolPanel();
    const cPenParams& p = mPen->pen;
    Enter(kBrushPanelSizeField, u"20");
    EXPECT_DOUBLE_EQ(p.Radius, 20.0);
    EXPECT_EQ(Field(kBrushPanelSizeField), "20.00");
    Enter(kBrushPanelSizeField, u"0.05");
    EXPECT_DOUBLE_EQ(p.Radius, 0.1);
    EXPECT_EQ(Field(kBrushPanelSizeField), "0.10");
    Enter(kBrushPanelSizeField, u"5000000");
    EXPECT_DOUBLE_EQ(p.Radius, 1000000.0);
    Enter(kBrushPanelPowerField, u"150");
    EXPECT_EQ(p.Power, 100);
    Enter(kBrushPanelPowerField, u"0");
    EXPECT_EQ(p.Power, 1);
    Enter(kBrushPanelOpacityField, u"29");
    EXPECT_EQ(p.Opacity, 29);
    EXPECT_EQ(p.opacityTable[100], 28) << "filled in reals";
    Enter(kBrushPanelOpacityField, u"no number");
    EXPECT_EQ(p.Opacity, 1);

    // The size slider steps by half a pixel down to 0.5, the others by one within 1 to 100.
    Enter(kBrushPanelSizeField, u"1");
    Send(kEventValueStep, kBrushPanelSizeSlider, -4);
    EXPECT_DOUBLE_EQ(p.Radius, 0.5);
    Send(kEventValueStep, kBrushPanelSizeSlider, 3);
    EXPECT_DOUBLE_EQ(p.Radius, 2.0);
    EXPECT_EQ(Field(kBrushPanelSizeField), "2.00");
    Send(kEventValueStep, kBrushPanelPowerSlider, -200);
    EXPECT_EQ(p.Power, 1);
    Send(kEventValueStep, kPenPanelOpacitySlider, 500);
    EXPECT_EQ(p.Opacity, 100);
    EXPECT_EQ(p.opacityTable[255], 255);

    Send(kEventReleased, kPenPanelAliasingCheck);
    EXPECT_EQ(p.Aliasing, 0);
    EXPECT_FALSE(Selected(kPenPanelAliasingCheck));
    Send(kEventReleased, kBrushPanelDryCheck);
    EXPECT_EQ(p.Dry, 1);
    EXPECT_TRUE(Selected(kBrushPanelDryCheck));

    // The reset button brings the defaults back into the pen and the gadgets.
    Send(kEventReleased, kBrushPanelResetButton);
    EXPECT_DOUBLE_EQ(p.Radius, 5.0);
    EXPECT_EQ(p.Aliasing, 1);
    EXPECT_EQ(p.Dry, 0);
    EXPECT_EQ(Field(kBrushPanelSizeField), "5.00");
    EXPECT_TRUE(Selected(kPenPanelAliasingCheck));
}

// Increase and decrease show the changed setting in its field.
TEST_F(PenPanelTest, IncreaseAndDecreaseShowTheirSettings) {
    ShowToolPanel();
    Context().tool = mPen;
    mPen->IncreaseParameter(&Context(), 0);
    EXPECT_EQ(Field(kBrushPanelSizeField), "5.50");
    mPen->DecreaseParameter(&Context(), 1);
    EXPECT_EQ(Field(kBrushPanelPowerField), "99");
}

} // namespace
