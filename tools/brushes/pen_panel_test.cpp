// The pen's options panel in the tools panel of a headless main window: its gadgets show the settings, and its
// fields, sliders and switches write them within the panel's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/requester.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/brushes/pen.h"
#include "tools/framework/connection.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

// A real clip, the main window on a headless display and the pen registered for kind 2 and current.
class PenPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindPen}));
        RegisterPenTool();
        ActivateToolKind(kToolKindPen, kActivateForced);
        mPen = static_cast<cPenTool*>(GetCurrentTool());
        ASSERT_NE(mPen, nullptr);
        ASSERT_EQ(mPen->kind->number, kToolKindPen);
    }

    cPanelKindHooks mHooks;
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

// The opacity table follows the opacity entered: entry i is the floor of opacity percent of i.
TEST_F(PenPanelTest, TheOpacityTableFollowsTheOpacityEntered) {
    ShowToolPanel();
    const cPenParams& p = mPen->pen;
    Enter(kBrushPanelOpacityField, u"50");
    const int32_t head[] = {0, 0, 1, 1, 2, 2, 3};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(p.opacityTable[i], head[i]) << i;
    }
    EXPECT_EQ(p.opacityTable[255], 127);
    Send(kEventValueStep, kPenPanelOpacitySlider, -49);
    EXPECT_EQ(p.Opacity, 1);
    EXPECT_EQ(p.opacityTable[255], 2);
    EXPECT_EQ(Field(kBrushPanelOpacityField), "1");
}

std::vector<std::string> gPenPanelCalls;

TEST_F(PenPanelTest, TheGradientButtonPicksOrEditsOnlyWhileThePenPaintsTheGradient) {
    cBrushPanelHooks hooks;
    hooks.pickGradientPopup = [] { gPenPanelCalls.push_back("pick gradient"); };
    hooks.runAction = [](const char* name) { gPenPanelCalls.push_back(std::string("action ") + name); };
    SetBrushPanelHooks(hooks);
    ShowToolPanel();
    struct cCase {
        int32_t gradient;
        uint32_t code;
        int32_t buttons;
        std::vector<std::string> calls;
    };
    const cCase cases[] = {
        {1, 200, 1, {"pick gradient"}},
        {1, kEventReleased, 2, {"action OpenGradient"}},
        {1, 200, 2, {}},
        {1, kEventReleased, 1, {}},
        {0, 200, 1, {}},
        {0, kEventReleased, 2, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.gradient) + " " + std::to_string(c.code) + " " + std::to_string(c.buttons));
        mPen->usesGradient = c.gradient;
        gPenPanelCalls.clear();
        cAIPointerEvent event;
        event.gadget = kBrushPanelGradientButton;
        event.buttons = c.buttons;
        GetToolsPanelArea()->SendEvent(c.code, &event);
        EXPECT_EQ(gPenPanelCalls, c.calls);
        // The button changes no setting: the gradient switch stays as it was.
        EXPECT_EQ(mPen->usesGradient, c.gradient);
    }
    SetBrushPanelHooks({});
}

// The gradient switch flips the pen's gradient and shows it; a closed panel lets go of both connections and the pen
// forgets it.
TEST_F(PenPanelTest, TheGradientSwitchFlipsAndAClosedPanelIsLetGo) {
    ShowToolPanel();
    for (const int32_t on : {1, 0}) {
        Send(kEventReleased, kBrushPanelGradientCheck);
        EXPECT_EQ(mPen->usesGradient, on);
        EXPECT_EQ(Selected(kBrushPanelGradientCheck), on != 0);
    }
    cAIRequester* area = GetToolsPanelArea();
    area->SendEvent(101, nullptr);
    EXPECT_EQ(mPen->pen.panel, nullptr);
    EXPECT_EQ(cAIRequester::GetUserData(area), nullptr);
    EXPECT_EQ(mPen->pen.ConSize->mPanel, nullptr);
    EXPECT_EQ(mPen->pen.ConPower->mPanel, nullptr);
}

// A script command's settings reach the open panel: the leading radius as well as the keyed values.
TEST_F(PenPanelTest, AScriptsSettingsShowInTheOpenPanel) {
    ShowToolPanel();
    cWString answer;
    mPen->ParseScriptArgs(mPen, cWString(u"12 power 40"), answer);
    EXPECT_DOUBLE_EQ(mPen->pen.Radius, 12.0);
    EXPECT_EQ(Field(kBrushPanelSizeField), "12.00");
    EXPECT_EQ(Field(kBrushPanelPowerField), "40");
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
