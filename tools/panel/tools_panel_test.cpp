/*
 * Drives the tools panel and the brush panels inside it through real toolkit events on a headless
 * display, and checks the brush settings, gadgets and images that result. ToolsPanelTest opens the
 * main window with an airbrush as the current tool; BrushPanelTest adds hooks that record the
 * calls the panel makes to the profile editor, the gradient popup and the actions. The panel keeps
 * file-level state and the tool factories are global, so several tests put back at their end what
 * they changed. The numbers expected are mostly limits, rounding results and default settings of
 * the brushes.
 */
#include "tools/panel/tools_panel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "effects/values/profile.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/choice_bar.h"
#include "gui/image_text_hooks.h"
#include "gui/input_state.h"
#include "gui/interface_text.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/messages.h"
#include "gui/req_bin.h"
#include "gui/string_gadget.h"
#include "gui/toolkit_seams.h"
#include "image/draw_on_image.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/internal/shell_test_support.h"
#include "shell/main_window.h"
#include "tools/brushes/airbrush.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/eraser.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/brushes/mechanical_pencil.h"
#include "tools/brushes/oil_brush.h"
#include "tools/brushes/pen.h"
#include "tools/brushes/pencil.h"
#include "tools/brushes/special_brush.h"
#include "tools/brushes/wet_brush.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kEventCloseAsked = 104;

// The panel's hooks of the brush panels' tests, and a tool bin that counts its openings and scribbles layers that
// allow only the scribbles tools.
class cToolsPanelKindHooks : public cPanelKindHooks {
public:
    void OpenToolBin() override { ++bins; }
    bool IsKindAllowedOnLayer(int32_t number) override {
        // Allowed means that layer and kind agree. On a scribbles layer the pencil gives true ==
        // false and is refused; on an ordinary layer it gives false == false and is allowed, while
        // the scribbles pen is refused there.
        const bool scribblesKind = number == kToolKindScribblesPen || number == kToolKindScribblesEraser;
        return scribblesLayer == scribblesKind;
    }
    void WarnKindRefused() override { ++warnings; }

    // Tests flip this in the middle of a run, as if the user had moved to another layer.
    bool scribblesLayer = false;
    int32_t bins = 0;
    int32_t warnings = 0;
};

// A separate airbrush object under another kind number lets a test tell two tools apart without
// the real pencil's settings.
cTool* MakePencilLikeAirbrush() {
    return NewAirbrush(nullptr);
}

// A real clip with the main paint context as the current shape's, the main window on a headless display, the airbrush
// registered for kind 0 and a second airbrush standing in for the pencil (kind 6); the airbrush is current.
class ToolsPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        // A fatal failure inside the helper returns only from the helper; this wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(
            &mHooks, {kToolKindAirbrush, kToolKindPencil, kToolKindMechanicalPencil, kToolKindScribblesPen}));
        RegisterAirbrushTool();
        RegisterToolFactory(kToolKindPencil, MakePencilLikeAirbrush);
        RegisterToolFactory(kToolKindScribblesPen, MakePencilLikeAirbrush);
        // Forced, so that each test starts with this airbrush as the current tool whatever was
        // active before.
        ActivateToolKind(kToolKindAirbrush, kActivateForced);
        mBrush = static_cast<cBrushTool*>(GetCurrentTool());
        ASSERT_NE(mBrush, nullptr);
    }

    cToolsPanelKindHooks mHooks;
    // The current tool as the registry gives it; the fixture only points to it and does not free
    // it.
    cBrushTool* mBrush = nullptr;
};

TEST_F(ToolsPanelTest, OpensOnTheAirbrushWithItsSettings) {
    EXPECT_FALSE(ToolsPanelExists());
    ShowToolPanel();
    ASSERT_TRUE(IsToolsPanelOpen());
    cAIRequester* area = GetToolsPanelArea();
    ASSERT_NE(area, nullptr);
    // The brush keeps a pointer to the area it was built in. Several tests compare the two to see
    // whose panel is showing.
    EXPECT_EQ(mBrush->brush.panel, area);
    EXPECT_EQ(Field(kBrushPanelSizeField), "100.00");
    EXPECT_EQ(Field(kBrushPanelPowerField), "30");
    EXPECT_EQ(Field(kBrushPanelOpacityField), "100");
    EXPECT_EQ(Field(kBrushPanelAspectField), "100");
    EXPECT_EQ(Field(kBrushPanelAngleField), "0");
    EXPECT_EQ(Field(kBrushPanelStepField), "12.50");
    EXPECT_TRUE(area->IsGadgetSelected(kBrushPanelStepCheck));
    EXPECT_FALSE(area->IsGadgetSelected(kBrushPanelDryCheck));
    // The connections show their curves in their buttons.
    EXPECT_EQ(mBrush->brush.ConSize->mPanel, area);
    EXPECT_EQ(mBrush->brush.ConSize->mGadget, kBrushPanelSizeConnection);
    EXPECT_EQ(mBrush->brush.ConAngle->mGadget, kBrushPanelAngleConnection);
    // The frame marks the airbrush's button only.
    cAIRequester* window = GetToolsPanelWindow();
    EXPECT_TRUE(window->IsGadgetSelected(kToolsPanelFirstToolButton));
    EXPECT_FALSE(window->IsGadgetSelected(14));
    EXPECT_TRUE(window->HasGadget(kToolsPanelTabs));
    // The mode field follows a change of mode.
    mBrush->drawingMode = 40;
    RefreshToolsPanelModeLabel();
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(window, kToolsPanelModeField)->mLabel), "Custom");
    // Asking again keeps the same panel.
    ShowToolPanel();
    EXPECT_EQ(GetToolsPanelArea(), area);
    EXPECT_EQ(mBrush->brush.panel, area);
}

// Values outside a field's range are limited, not refused, and the field is rewritten with the
// value that was stored.
TEST_F(ToolsPanelTest, FieldsAndSlidersWriteTheSettingsWithTheirLimits) {
    ShowToolPanel();
    const cBrushParams& p = mBrush->brush;
    Enter(kBrushPanelSizeField, u"20");
    EXPECT_DOUBLE_EQ(p.Radius, 20.0);
    EXPECT_EQ(Field(kBrushPanelSizeField), "20.00"); // written back in its format
    // The spacing is the step's percentage of the radius: 20 * 12.5 * 0.01 = 2.5.
    EXPECT_DOUBLE_EQ(p.spacing, 20.0 * 12.5 * 0.01);
    // The radius is held between 1 and 1000000, so 0.2 rises to 1 and 5000000 falls to the upper
    // limit.
    Enter(kBrushPanelSizeField, u"0.2");
    EXPECT_DOUBLE_EQ(p.Radius, 1.0);
    Enter(kBrushPanelSizeField, u"5000000");
    EXPECT_DOUBLE_EQ(p.Radius, 1000000.0);
    Enter(kBrushPanelPowerField, u"150");
    EXPECT_EQ(p.Power, 100);
    // Text without a number ends at the lower limit of 1.
    Enter(kBrushPanelAspectField, u"no number");
    EXPECT_EQ(p.Aspect, 1);
    // Angles wrap instead of stopping at a limit: 365 - 360 = 5, and below, -10 + 360 = 350.
    Enter(kBrushPanelAngleField, u"365");
    EXPECT_EQ(p.Angle, 5); // the field keeps the overshoot
    Enter(kBrushPanelAngleField, u"-10");
    EXPECT_EQ(p.Angle, 350);
    Enter(kBrushPanelOpacityField, u"50");
    EXPECT_EQ(p.Opacity, 50);
    // Integer arithmetic: 12750 / 100 gives 127, with the fraction dropped.
    EXPECT_EQ(p.opacityTable[255], 255 * 50 / 100);
    Enter(kBrushPanelStepField, u"-3");
    EXPECT_DOUBLE_EQ(p.StepVal, 0.0);

    // Sliders step the values: the angle dial wraps without keeping the overshoot.
    Enter(kBrushPanelAngleField, u"0");
    // One step down from 0 gives 359, and the step up that follows returns to 0.
    Send(kEventValueStep, kBrushPanelAngleDial, -1);
    EXPECT_EQ(p.Angle, 359);
    Send(kEventValueStep, kBrushPanelAngleDial, 1);
    EXPECT_EQ(p.Angle, 0);
    Enter(kBrushPanelSizeField, u"10");
    // Four steps add 2 to a radius of 10.
    Send(kEventValueStep, kBrushPanelSizeSlider, 4);
    EXPECT_DOUBLE_EQ(p.Radius, 12.0);
    // The power falls from 100 by 200 and stops at 1, its lower limit.
    Send(kEventValueStep, kBrushPanelPowerSlider, -200);
    EXPECT_EQ(p.Power, 1);
    // Switching the step off sets the spacing to 0, and moving the step slider afterwards switches
    // it on again. The two steps start from the 0 stored above and give 1.0.
    Send(kEventReleased, kBrushPanelStepCheck);
    EXPECT_EQ(p.StepOn, 0);
    EXPECT_DOUBLE_EQ(p.spacing, 0.0);
    Send(kEventValueStep, kBrushPanelStepSlider, 2);
    EXPECT_EQ(p.StepOn, 1);
    EXPECT_DOUBLE_EQ(p.StepVal, 1.0);
    Send(kEventReleased, kBrushPanelDryCheck);
    EXPECT_EQ(p.Dry, 1);
    EXPECT_TRUE(GetToolsPanelArea()->IsGadgetSelected(kBrushPanelDryCheck));

    // The reset button brings the defaults back into the brush and the fields.
    Send(kEventReleased, kBrushPanelResetButton);
    EXPECT_DOUBLE_EQ(p.Radius, 100.0);
    EXPECT_EQ(p.Dry, 0);
    EXPECT_EQ(Field(kBrushPanelSizeField), "100.00");
}

// The pencil's panel: the grain choice above the size row, and the step row numbered label 41, switch 40, field 42,
// arrows 43, and the gradient button 54; the opacity is filled in reals.
TEST_F(ToolsPanelTest, ThePencilsPanelHasItsGrainRowAndItsStepRow) {
    // Replaces the airbrush factory that the fixture registered for this kind with the real
    // pencil's.
    RegisterPencilTool();
    ActivateToolKind(kToolKindPencil, kActivateForced);
    auto* pencil = static_cast<cBrushTool*>(GetCurrentTool());
    ASSERT_NE(pencil, nullptr);
    ASSERT_EQ(GetToolKindNumber(pencil), kToolKindPencil);
    ShowToolPanel();
    cAIRequester* area = GetToolsPanelArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(pencil->brush.panel, area);
    EXPECT_TRUE(area->HasGadget(70));
    EXPECT_TRUE(area->HasGadget(71));
    EXPECT_TRUE(area->HasGadget(54)) << "the gradient button";
    // The pencil starts with a radius of 5, but its reset at the end of this test gives 6: the
    // starting value and the reset value differ.
    EXPECT_EQ(Field(kBrushPanelSizeField), "5.00");
    EXPECT_EQ(Field(42), "12.50");
    EXPECT_TRUE(area->IsGadgetSelected(40));
    const cBrushParams& p = pencil->brush;
    Enter(42, u"30");
    EXPECT_DOUBLE_EQ(p.StepVal, 30.0);
    // 30 percent of the radius 5, which is 1.5.
    EXPECT_DOUBLE_EQ(p.spacing, 5.0 * 0.3);
    // Each arrow step is worth 0.5, so two steps take 30 to 31.
    Send(kEventValueStep, 43, 2);
    EXPECT_DOUBLE_EQ(p.StepVal, 31.0);
    Send(kEventReleased, 40);
    EXPECT_EQ(p.StepOn, 0);
    Enter(kBrushPanelOpacityField, u"29");
    // Shows that the table is computed in reals: 100 * 0.29 comes out just below 29 in floating
    // point and is cut to 28, where integer arithmetic would give 29.
    EXPECT_EQ(p.opacityTable[100], 28);
    Send(kEventReleased, kBrushPanelResetButton);
    EXPECT_DOUBLE_EQ(p.Radius, 6.0);
    EXPECT_EQ(Field(kBrushPanelSizeField), "6.00");
    EXPECT_EQ(Field(42), "12.50");
}

// The mechanical pencil's own panel: power, opacity, dry, gradient, smoothing and reset, each within 1 to 100.
TEST_F(ToolsPanelTest, TheMechanicalPencilsPanelWritesItsSettings) {
    RegisterMechanicalPencilTool();
    ActivateToolKind(kToolKindMechanicalPencil, kActivateForced);
    auto* pencil = static_cast<cMechanicalPencilTool*>(GetCurrentTool());
    ASSERT_NE(pencil, nullptr);
    ASSERT_EQ(GetToolKindNumber(pencil), kToolKindMechanicalPencil);
    ShowToolPanel();
    cAIRequester* area = GetToolsPanelArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(pencil->pencil.panel, area);
    EXPECT_EQ(pencil->pencil.ConPower->mPanel, area);
    EXPECT_EQ(pencil->pencil.ConPower->mGadget, 32);
    // This pencil has no size row, so the size field's id must be absent from its panel.
    EXPECT_FALSE(area->HasGadget(kBrushPanelSizeField));
    EXPECT_EQ(Field(30), "100");
    const cMechanicalPencilParams& p = pencil->pencil;
    // Zero is below the range and is raised to 1.
    Enter(30, u"0");
    EXPECT_EQ(p.Power, 1);
    Enter(35, u"29");
    // Again just under the whole number: 200 * 0.29 is cut to 57, where integer arithmetic would
    // give 58.
    EXPECT_EQ(p.opacityTable[200], 57);
    Send(kEventValueStep, 37, -200);
    EXPECT_EQ(p.Opacity, 1);
    EXPECT_EQ(Field(35), "1");
    // Continues from the 1 entered above: 1 + 30 = 31.
    Send(kEventValueStep, 31, 30);
    EXPECT_EQ(p.Power, 31);
    Send(kEventReleased, 55);
    EXPECT_EQ(p.Aliasing, 1);
    EXPECT_TRUE(area->IsGadgetSelected(55));
    Send(kEventReleased, 50);
    EXPECT_EQ(p.Dry, 1);
    // The reset has to undo the power, opacity and smoothing changed above, in the settings as
    // well as in the gadgets.
    Send(kEventReleased, 60);
    EXPECT_EQ(p.Power, 100);
    EXPECT_EQ(p.Aliasing, 0);
    EXPECT_EQ(Field(35), "100");
    EXPECT_FALSE(area->IsGadgetSelected(55));
}

TEST_F(ToolsPanelTest, TheAngleDialAndTheGradientSwitch) {
    ShowToolPanel();
    Enter(kBrushPanelAngleField, u"90");
    // The press on the dial creates a separate dial object that lasts until the release; the angle
    // reached in between stays in the brush.
    Send(200, kBrushPanelAngleDial);
    EXPECT_NE(GetAngleDial(), nullptr);
    Send(kEventValueStep, kBrushPanelAngleDial, 5);
    EXPECT_EQ(mBrush->brush.Angle, 95);
    Send(kEventReleased, kBrushPanelAngleDial);
    EXPECT_EQ(GetAngleDial(), nullptr);
    EXPECT_EQ(mBrush->brush.Angle, 95);

    // The toggles below need a known start: if the gradient were already on, the first release
    // would switch it off.
    ASSERT_EQ(mBrush->usesGradient, 0);
    Send(kEventReleased, kBrushPanelGradientCheck);
    EXPECT_EQ(mBrush->usesGradient, 1);
    EXPECT_TRUE(GetToolsPanelArea()->IsGadgetSelected(kBrushPanelGradientCheck));
    Send(kEventReleased, kBrushPanelGradientCheck);
    EXPECT_EQ(mBrush->usesGradient, 0);
}

TEST_F(ToolsPanelTest, DryAndOpacityCommitThePendingStroke) {
    // The same check for a switch and for a text field, since the two reach the brush through
    // different gadget events.
    for (const int32_t gadget : {kBrushPanelDryCheck, kBrushPanelOpacityField}) {
        SCOPED_TRACE(gadget);
        ShowToolPanel();
        ASSERT_EQ(Context().tool, mBrush);
        Enter(kBrushPanelSizeField, u"6");
        // A pen sample at full pressure with a button down, enough for one dab.
        cPenEvent sample(100, 100);
        sample.buttons = 1;
        sample.pressureValid = 1;
        sample.pressure = 1.0;
        mBrush->Dab(&Context(), sample, 0);
        // Without a pending stroke here, the check at the end of the loop would pass even if
        // nothing had been committed.
        ASSERT_EQ(mBrush->brush.strokeBoxValid, 1);
        if (gadget == kBrushPanelOpacityField) {
            Enter(gadget, u"80");
        } else {
            Send(kEventReleased, gadget);
        }
        EXPECT_EQ(mBrush->brush.strokeBoxValid, 0) << "the pending stroke is committed";
    }
}

TEST_F(ToolsPanelTest, ASizeEnteredMakesTheNextDabThatSize) {
    ShowToolPanel();
    Context().tool = mBrush;
    ASSERT_NE(mBrush->brush.mask, nullptr);
    // The mask of the starting radius of 100, kept so that the new mask can be seen to be smaller.
    const int32_t before = mBrush->brush.mask->mWidth;
    Enter(kBrushPanelSizeField, u"8");
    cMask16Block* mask = mBrush->brush.mask;
    ASSERT_NE(mask, nullptr);
    EXPECT_LT(mask->mWidth, before);
    // A radius of 8 should give a mask about 16 wide; 14 to 18 leaves room for its border and
    // rounding.
    EXPECT_LE(mask->mWidth, 2 * 8 + 2);
    EXPECT_GE(mask->mWidth, 2 * 8 - 2);

    // The dab itself covers the new size: its dirty rectangle is the mask's.
    CommitMainDirtyRegion(&Context());
    cPenEvent sample(100, 100);
    sample.buttons = 1;
    sample.pressureValid = 1;
    sample.pressure = 1.0;
    mBrush->Dab(&Context(), sample, 0);
    EXPECT_EQ(Context().dirtyWidth, mask->mWidth);
    EXPECT_EQ(Context().dirtyHeight, mask->mHeight);
}

TEST_F(ToolsPanelTest, SwitchingToolsRebuildsThePanel) {
    ShowToolPanel();
    cAIRequester* first = GetToolsPanelArea();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(SelectToolKind(kToolKindPencil));
    auto* pencil = static_cast<cBrushTool*>(GetCurrentTool());
    // The rest of the test compares the two tools' settings, which means something only if they
    // are different objects.
    ASSERT_NE(pencil, mBrush);
    // The airbrush's panel went with the old gadgets; the pencil built its own.
    EXPECT_EQ(mBrush->brush.panel, nullptr);
    EXPECT_EQ(mBrush->brush.ConSize->mPanel, nullptr);
    ASSERT_NE(GetToolsPanelArea(), nullptr);
    EXPECT_EQ(pencil->brush.panel, GetToolsPanelArea());
    EXPECT_TRUE(IsToolsPanelOpen());
    cAIRequester* window = GetToolsPanelWindow();
    EXPECT_TRUE(window->IsGadgetSelected(14));
    EXPECT_FALSE(window->IsGadgetSelected(kToolsPanelFirstToolButton));
    // Its events reach the pencil, not the airbrush.
    Enter(kBrushPanelSizeField, u"33");
    EXPECT_DOUBLE_EQ(pencil->brush.Radius, 33.0);
    EXPECT_DOUBLE_EQ(mBrush->brush.Radius, 100.0);

    // The airbrush's button switches back.
    cAIPointerEvent press;
    press.gadget = kToolsPanelFirstToolButton;
    // Sent to the window and not to the area, because the tool buttons belong to the frame around
    // it.
    window->SendEvent(kEventReleased, &press);
    EXPECT_EQ(GetCurrentTool(), mBrush);
    EXPECT_EQ(mBrush->brush.panel, GetToolsPanelArea());
    EXPECT_EQ(pencil->brush.panel, nullptr);
}

// At file level because the hook that fills it is a lambda without captures.
std::u16string gInfoBar;

// The buttons of the kinds that have no tool in the program yet (the text tool and the custom brush here) say so on the
// info bar under their action's names and leave the current tool; a built kind's button says nothing.
TEST_F(ToolsPanelTest, AButtonOfAToolNotInTheProgramYetSaysSo) {
    nBase::nUserInteraction::cMainWindowHooks hooks;
    hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) {
        gInfoBar.assign(text.Text(), size_t(text.Length()));
    };
    nBase::nUserInteraction::SetMainWindowHooks(hooks);
    ShowToolPanel();
    cAIRequester* window = GetToolsPanelWindow();
    ASSERT_NE(window, nullptr);
    const struct {
        int32_t button;
        const char16_t* notice;
    } cases[] = {{18, u"ToolText: not available yet"}, {19, u"ToolCustom: not available yet"}, {14, u""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Goes back to the airbrush in each round, since the pencil's case leaves another tool
        // current.
        ActivateToolKind(kToolKindAirbrush, kActivateForced);
        gInfoBar.clear();
        cAIPointerEvent release;
        release.gadget = c.button;
        window->SendEvent(kEventReleased, &release);
        EXPECT_EQ(gInfoBar, c.notice);
        // A notice means that the airbrush is still current; the empty notice of button 14 means
        // that the pencil took over.
        EXPECT_EQ(GetCurrentTool() == mBrush, c.notice[0] != 0);
    }
    // The hooks are global, so the default set is put back for the tests that follow.
    nBase::nUserInteraction::SetMainWindowHooks(nBase::nUserInteraction::cMainWindowHooks());
}

// The eraser's panel has no gradient row and is lower; the wet brush numbers its step row label 41, field 42, slider
// 43. Each panel's events reach its settings under its own numbers.
TEST_F(ToolsPanelTest, TheEraserAndTheWetBrushNumberTheirOwnPanels) {
    RegisterEraserTool();
    RegisterWetBrushTool();
    ShowToolPanel();
    const int32_t airbrushHeight = GetToolsPanelWindow()->mHeight;

    ASSERT_TRUE(SelectToolKind(kToolKindEraser));
    auto* eraser = static_cast<cBrushTool*>(GetCurrentTool());
    ASSERT_EQ(eraser->brush.panel, GetToolsPanelArea());
    // With no gradient row the eraser asks for a lower area, and the window follows.
    EXPECT_LT(GetToolsPanelWindow()->mHeight, airbrushHeight);
    for (const int32_t gadget : {kBrushPanelGradientLabel, kBrushPanelGradientCheck, kBrushPanelGradientButton}) {
        EXPECT_FALSE(GetToolsPanelArea()->HasGadget(gadget)) << gadget;
    }
    EXPECT_EQ(Field(kBrushPanelSizeField), "20.00");
    EXPECT_EQ(Field(kBrushPanelStepField), "12.50");
    Enter(kBrushPanelStepField, u"30");
    EXPECT_EQ(eraser->brush.StepVal, 30.0);
    // The eraser has no such gadget, yet its handler can still receive the id; it must not turn
    // the gradient on.
    Send(kEventReleased, kBrushPanelGradientCheck);
    EXPECT_EQ(eraser->usesGradient, 0);

    ASSERT_TRUE(SelectToolKind(kToolKindWetBrush));
    auto* wet = static_cast<cBrushTool*>(GetCurrentTool());
    ASSERT_EQ(wet->brush.panel, GetToolsPanelArea());
    // The wet brush has its gradient row, so the window returns to the airbrush's height.
    EXPECT_EQ(GetToolsPanelWindow()->mHeight, airbrushHeight);
    EXPECT_TRUE(GetToolsPanelArea()->HasGadget(kBrushPanelGradientButton));
    EXPECT_EQ(Field(42), "12.50");
    Send(kEventValueStep, 43, 2);
    // The wet brush still has its own step of 12.5, untouched by the eraser's 30; two steps of 0.5
    // make 13.5.
    EXPECT_EQ(wet->brush.StepVal, 13.5);
    Enter(42, u"20");
    EXPECT_EQ(wet->brush.StepVal, 20.0);
    EXPECT_EQ(Field(42), "20.00");
    // 41 is the wet brush's label: releasing it changes nothing.
    Send(kEventReleased, 41);
    EXPECT_EQ(wet->brush.StepVal, 20.0);
    // An opacity entered refills the wet table.
    Enter(kBrushPanelOpacityField, u"100");
    // The wet table does not simply rise: at full opacity entry 170 holds 200, while the last
    // entry has fallen to 115.
    EXPECT_EQ(wet->brush.opacityTable[170], 200);
    EXPECT_EQ(wet->brush.opacityTable[255], 115);

    // The tools made by these factories are freed first, and then the factories are taken out of
    // the registry, so that later tests start without them.
    FreeToolKindTools();
    RegisterToolFactory(kToolKindEraser, nullptr);
    RegisterToolFactory(kToolKindWetBrush, nullptr);
}

// The action and the window's own close request take different code paths but must leave the same
// state: window kept, gadgets gone, brush pointers cleared.
TEST_F(ToolsPanelTest, ClosingHidesTheWindowAndForgetsThePanel) {
    struct cCase {
        const char* name;
        void (*close)();
    };
    const cCase cases[] = {
        {"close action", [] { CloseToolsPanel(); }},
        {"close request", [] { GetToolsPanelWindow()->SendEvent(kEventCloseAsked, nullptr); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShowToolPanel();
        ASSERT_TRUE(IsToolsPanelOpen());
        c.close();
        EXPECT_TRUE(ToolsPanelExists());
        EXPECT_FALSE(IsToolsPanelOpen());
        EXPECT_EQ(GetToolsPanelArea(), nullptr);
        EXPECT_EQ(mBrush->brush.panel, nullptr);
        EXPECT_EQ(mBrush->brush.ConPower->mPanel, nullptr);
        // A switch while the window is closed builds nothing.
        ASSERT_TRUE(SelectToolKind(kToolKindPencil));
        EXPECT_EQ(GetToolsPanelArea(), nullptr);
        ASSERT_TRUE(SelectToolKind(kToolKindAirbrush));
    }
}

// The panel docks into the left bin in its place by order (below the main and colour panels, above a panel ordered
// after it); with no bin it floats.
TEST_F(ToolsPanelTest, ThePanelDocksIntoTheLeftBinInItsPlace) {
    // Supplies the function that CreateToolsPanel looks up for finding bins; without it the panel
    // would float.
    InstallBinSeams();
    SetBinExists(1, true);
    cAIReqBin* bin = FindBinById(1);
    ASSERT_NE(bin, nullptr);
    std::vector<cAIRequester*> others;
    // Orders 1 and 2 belong above the tools panel's 3, and 7 below it. Each panel is appended at
    // the end, so the list is sorted as the search for the place requires.
    for (int32_t order : {1, 2, 7}) {
        cAIRequester* other = CreateChildRequester(cIntRect{false, 10, 10, 100, 40}, 0x900000, cWString(), nullptr);
        ASSERT_NE(other, nullptr);
        other->mBinOrder = order;
        bin->dropIndex = bin->docked.Count();
        other->DockInto(bin);
        others.push_back(other);
    }
    // Set back, so that the tools panel's place at index 2 can come only from its own search.
    bin->dropIndex = 0;
    ShowToolPanel();
    cAIRequester* window = GetToolsPanelWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsToolsPanelOpen());
    EXPECT_EQ(window->mBin, bin);
    ASSERT_EQ(bin->docked.Count(), 4);
    // The search passes orders 1 and 2 and stops at 7, so the window takes index 2 and pushes the
    // last panel to 3.
    EXPECT_EQ(bin->docked[2], window);
    EXPECT_EQ(bin->docked[3], others[2]);
    // Docked, it keeps the bin's width and its settings area.
    EXPECT_EQ(window->mInnerWidth, UiScale(cAIReqBin::kDockedWidth));
    EXPECT_NE(GetToolsPanelArea(), nullptr);
    // Removing the bin leaves it floating; made again without a bin, it floats from the start.
    SetBinExists(1, false);
    EXPECT_EQ(window->mBin, nullptr);
    DeleteToolsPanel();
    ShowToolPanel();
    ASSERT_NE(GetToolsPanelWindow(), nullptr);
    EXPECT_EQ(GetToolsPanelWindow()->mBin, nullptr);
    // The panels made by the test are deleted before the bins they were docked in.
    for (cAIRequester* other : others)
        cAIRequester::Delete(other);
    DeleteAllBins();
}

TEST_F(ToolsPanelTest, AFreedBrushTakesItsPanelAway) {
    cBrushTool* copy = static_cast<cBrushTool*>(mBrush->Clone(mBrush));
    ASSERT_NE(copy, nullptr);
    // BrushBuildPanel builds for the context's tool, so the context must point to the copy for the
    // copy to own the area.
    Context().tool = copy;
    BrushBuildPanel(&Context());
    cAIRequester* area = GetToolsPanelArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(copy->brush.panel, area);
    cBrushTool* again = static_cast<cBrushTool*>(copy->Clone(copy));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->brush.panel, nullptr); // a copy never shares the panel
    // This copy owns no panel, so freeing it must leave the first copy's area standing.
    again->Free(again, 0);
    EXPECT_EQ(GetToolsPanelArea(), area);
    // The context is pointed back to the airbrush first, or it would keep the address of a freed
    // tool.
    Context().tool = mBrush;
    // Freeing the owner deletes the area while the window itself remains, so GetToolsPanelArea has
    // to return null.
    copy->Free(copy, 0);
    EXPECT_EQ(GetToolsPanelArea(), nullptr);
    EXPECT_FALSE(IsRequesterValid(area));
    // The window's own events still work without the freed brush.
    ShowToolPanel();
    EXPECT_EQ(mBrush->brush.panel, GetToolsPanelArea());
}

TEST_F(ToolsPanelTest, TheImagesShowTheDabAndTheProfile) {
    ShowToolPanel();
    cAIRequester* area = GetToolsPanelArea();
    ASSERT_NE(area, nullptr);
    const cRGBABlock* dab = cAIRequester::GetGadgetImage(area, kBrushPanelDabPreview, false);
    ASSERT_NE(dab, nullptr);
    const int32_t size = dab->Width();
    ASSERT_GT(size, 10);
    // The dab is dark in the middle and the corners stay white.
    EXPECT_LT(dab->Row(size / 2)[size / 2].r, 128);
    EXPECT_EQ(dab->Row(0)[0], (cRGBAPixel{255, 255, 255, 255}));

    // Column size - 1 - i is black from the top for the part of the height that the curve's entry i lies below 1.
    ASSERT_TRUE(DrawProfileImage(area, *mBrush->brush.profile, kBrushPanelProfileImage, 40));
    const cRGBABlock* profile = cAIRequester::GetGadgetImage(area, kBrushPanelProfileImage, false);
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(profile->Width(), 40);
    std::vector<uint16_t> curve(41);
    mBrush->brush.profile->EvaluateTable16(curve.data(), 39);
    int32_t partial = 0;
    for (int32_t i = 0; i < 40; ++i) {
        int32_t black = 0;
        while (black < 40 && profile->Row(black)[39 - i] == (cRGBAPixel{0, 0, 0, 255})) {
            ++black;
        }
        SCOPED_TRACE(i);
        // Entry 0 gives a column of 40 black pixels and entry 65535 gives none; 32768 gives 40 *
        // 32767 / 65535 = 19 after the fraction is dropped.
        EXPECT_EQ(black, 40 * (65535 - curve[size_t(i)]) / 65535);
        for (int32_t y = black; y < 40; ++y) {
            ASSERT_EQ(profile->Row(y)[39 - i], (cRGBAPixel{255, 255, 255, 255}));
        }
        // Counts the columns that are neither wholly black nor wholly white; a hard step would
        // have almost none of them.
        partial += black > 0 && black < 40;
    }
    EXPECT_GT(partial, 5); // the airbrush's curve is no step

    // A smaller power pales the preview's centre.
    const uint8_t strong = dab->Row(size / 2)[size / 2].r;
    Enter(kBrushPanelPowerField, u"5");
    const cRGBABlock* pale = cAIRequester::GetGadgetImage(area, kBrushPanelDabPreview, false);
    ASSERT_NE(pale, nullptr);
    EXPECT_GT(pale->Row(size / 2)[size / 2].r, strong);
}

TEST_F(ToolsPanelTest, FieldsKeepOnlyTheirCharacters) {
    ShowToolPanel();
    struct cCase {
        int32_t field;
        const char16_t* typed;
        const char* kept;
    };
    // The power and angle fields keep digits alone, so "4a-2.5" loses its point and becomes "425";
    // the size and step fields keep the point as well. None of the four keeps a minus sign.
    const cCase cases[] = {
        {kBrushPanelPowerField, u"4a-2.5", "425"},
        {kBrushPanelAngleField, u"-90", "90"},
        {kBrushPanelSizeField, u"12.5px", "12.5"},
        {kBrushPanelStepField, u"-1.25", "1.25"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.kept);
        // The handler corrects the text inside the record, so the result is read from the record
        // and not from the field.
        cStringChangeRecord edit{c.field, cWString(c.typed), 0, false};
        GetToolsPanelArea()->SendEvent(106, &edit);
        EXPECT_EQ(Narrow(edit.text), c.kept);
    }
}

// Must have the same fields in the same order as the record the panel reads, because the event
// passes it as an untyped pointer.
struct cChoiceChange {
    int32_t gadget;
    int32_t index;
};

TEST_F(ToolsPanelTest, AScribblesLayerOffersOnlyTheScribblesTools) {
    // Elsewhere the choice offers the bin, and choosing it opens the bin.
    ShowToolPanel();
    cAIRequester* window = GetToolsPanelWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(cAIRequester::FindGadget(window, kToolsPanelTabs)->mChoice, nullptr);
    // Two entries on an ordinary layer: the tool's settings and the bin.
    EXPECT_EQ(cAIRequester::FindGadget(window, kToolsPanelTabs)->mChoice->mItems.Count(), 2);
    cChoiceChange toBin{kToolsPanelTabs, 1};
    window->SendEvent(215, &toBin);
    EXPECT_EQ(mHooks.bins, 1);

    // Only the hook's answer changes here; the panel shows the old frame until the tool switch
    // below rebuilds it.
    mHooks.scribblesLayer = true;
    cAIPointerEvent press;
    press.gadget = 11; // the pen's button stands for the scribbles pen
    window->SendEvent(kEventReleased, &press);
    ASSERT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindScribblesPen);
    window = GetToolsPanelWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsGadgetSelected(11));
    // The rebuilt list has lost the bin entry.
    EXPECT_EQ(cAIRequester::FindGadget(window, kToolsPanelTabs)->mChoice->mItems.Count(), 1);
    // The event is sent although the list no longer offers index 1: the handler must refuse it by
    // itself, so the count stays at 1.
    window->SendEvent(215, &toBin);
    EXPECT_EQ(mHooks.bins, 1);

    // The pencil is refused with a warning; the scribbles pen stays.
    press.gadget = 14;
    // The refusal comes from the brush switch, which gives the warning and leaves the current tool
    // as it was.
    window->SendEvent(kEventReleased, &press);
    EXPECT_EQ(mHooks.warnings, 1);
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindScribblesPen);
}

// A configuration file of its own in a fresh folder, with the given "ToolsReq" keys.
class cPanelSettingsFile {
public:
    cPanelSettingsFile() {
        char folder[] = "/tmp/tools_panel_XXXXXX";
        // mkdtemp replaces the six X characters in the array itself, so the array then holds the
        // real name of the folder.
        mFolder = mkdtemp(folder) != nullptr ? folder : "";
        mHandle = OpenConfigFile(cWString(Wide(mFolder + "/config.ini").c_str()));
    }
    ~cPanelSettingsFile() {
        // The order matters: the handle is closed before its file is removed, and rmdir succeeds
        // only on an empty folder.
        CloseConfigFile(mHandle);
        std::remove((mFolder + "/config.ini").c_str());
        rmdir(mFolder.c_str());
    }
    void Set(const char16_t* key, const char16_t* value) {
        SetConfigFileString(mHandle, cWString(u"ToolsReq"), cWString(key), cWString(value));
    }
    std::string Get(const char16_t* key) {
        // A missing key reads as "-", which sets it apart from an empty value.
        return Narrow(GetConfigFileString(mHandle, cWString(u"ToolsReq"), cWString(key), cWString(u"-")));
    }
    tConfigFileHandle mHandle = nullptr;

private:
    // Turns each byte into one character, which is right for the ASCII paths used here.
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
    std::string mFolder;
};

TEST_F(ToolsPanelTest, SettingsKeepThePlaceInsideTheScreen) {
    // Converted as the loading code does it, so the expected limits are in the same interface
    // units as the stored place.
    const int32_t width = UiUnscale(GetMainDisplay()->width);
    const int32_t height = UiUnscale(GetMainDisplay()->height);
    struct cCase {
        const char16_t* x;
        const char16_t* y;
        int32_t expectedX;
        int32_t expectedY;
    };
    const cCase cases[] = {
        {u"-5", u"-1", 10, 10},
        {u"100", u"200", 100, 200},
        {u"100000", u"100000", width - kToolsPanelWidth, height - kToolsPanelWidth},
    };
    for (const cCase& c : cases) {
        cPanelSettingsFile file;
        file.Set(u"WIN_X", c.x);
        file.Set(u"WIN_Y", c.y);
        // Keeps the window from being shown, so that only the reading of the place is tested.
        file.Set(u"Display", u"off");
        LoadToolsPanelSettings(file.mHandle);
        EXPECT_EQ(GetToolsPanelX(), c.expectedX);
        EXPECT_EQ(GetToolsPanelY(), c.expectedY);
        EXPECT_FALSE(ToolsPanelExists());
    }
    // Missing keys take the defaults.
    cPanelSettingsFile empty;
    empty.Set(u"Display", u"OFF");
    LoadToolsPanelSettings(empty.mHandle);
    EXPECT_EQ(GetToolsPanelX(), 1);
    EXPECT_EQ(GetToolsPanelY(), 415);
}

TEST_F(ToolsPanelTest, SettingsBringThePanelBackAndAreWrittenAtTheEnd) {
    {
        cPanelSettingsFile file;
        // Lower case on purpose: the comparison with "ON" ignores case.
        file.Set(u"Display", u"on");
        file.Set(u"KeepToolBinMode", u"1");
        LoadToolsPanelSettings(file.mHandle);
        EXPECT_TRUE(IsToolsPanelOpen());
        EXPECT_EQ(mBrush->brush.panel, GetToolsPanelArea());
        EXPECT_EQ(GetKeepToolBinMode(), 1);
        // The mode is global; it is put back so that the save below writes 0.
        SetKeepToolBinMode(0);
    }
    {
        // A window that exists at the end is deleted and comes back at the next start.
        cPanelSettingsFile file;
        // Starts with the opposite value, so the "ON" found after saving must have been written by
        // the save.
        file.Set(u"Display", u"OFF");
        SaveToolsPanelSettings(file.mHandle);
        EXPECT_FALSE(ToolsPanelExists());
        EXPECT_EQ(mBrush->brush.panel, nullptr);
        EXPECT_EQ(file.Get(u"Display"), "ON");
        EXPECT_EQ(file.Get(u"WIN_X"), "1");
        EXPECT_EQ(file.Get(u"WIN_Y"), "415");
        EXPECT_EQ(file.Get(u"TABS"), "0");
        EXPECT_EQ(file.Get(u"KeepToolBinMode"), "0");
        // Without a window "Display" is left as it is.
        file.Set(u"Display", u"OFF");
        // The first save deleted the window, so this one has none and must not touch "Display".
        SaveToolsPanelSettings(file.mHandle);
        EXPECT_EQ(file.Get(u"Display"), "OFF");
    }
    {
        // The tool bin comes back in place of the settings.
        cPanelSettingsFile file;
        file.Set(u"TABS", u"1");
        LoadToolsPanelSettings(file.mHandle);
        // "Display" is missing and counts as "ON", and TABS 1 leads to the hook. This hook only
        // counts, which is why no window exists afterwards.
        EXPECT_EQ(mHooks.bins, 1);
        EXPECT_FALSE(ToolsPanelExists());
        EXPECT_EQ(GetToolsPanelTabs(), 1);
        // The tab outlives the test in a file-level variable; loading 0 puts it back for the tests
        // that follow.
        file.Set(u"TABS", u"0");
        LoadToolsPanelSettings(file.mHandle);
    }
}

TEST_F(ToolsPanelTest, TheWindowKeepsRoomForTheFrameAndTheAreaFollowsItsSize) {
    ShowToolPanel();
    cAIRequester* window = GetToolsPanelWindow();
    ASSERT_NE(window, nullptr);
    // A wish for 50 by 20 pixels is far too small: the height must rise to the scaled 105 + 34
    // units and the width to the window's own.
    cAILayoutRect limits(0, 0, 50, 20, 0);
    window->SendEvent(107, &limits);
    EXPECT_EQ(limits.height, UiScale(kToolsPanelBrushFrameHeight + 34));
    EXPECT_EQ(limits.width, window->mWidth);

    // Asks for 40 more interface units of height and the same width, as a user's drag of the lower
    // edge would.
    cAILayoutRect bounds(window->mX, window->mY, window->mWidth, window->mHeight + UiScale(40), 0);
    window->SendEvent(105, &bounds);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(cAIRequester::GetGadgetSize(window, kToolsPanelArea, &width, &height), 1);
    EXPECT_EQ(width, window->mInnerWidth);
    EXPECT_EQ(height, window->mInnerHeight - UiScale(kToolsPanelBrushFrameHeight));
    // Resizing must stretch the existing area, not replace it, or the brush would lose its panel.
    EXPECT_EQ(mBrush->brush.panel, GetToolsPanelArea());
}

// The special brush's panel: the step row numbered 41 (label), 42 (field) and 43 (slider), no gradient row, the
// opacity refilling the brush's own table, and no opacity row in the warp modes.
TEST_F(ToolsPanelTest, TheSpecialBrushPanelHasItsOwnRows) {
    RegisterSpecialBrushTool();
    ActivateToolKind(kToolKindSpecialBrush, kActivateForced);
    auto* brush = static_cast<cSpecialBrushTool*>(GetCurrentTool());
    ASSERT_EQ(GetToolKindNumber(brush), kToolKindSpecialBrush);
    ShowToolPanel();
    cAIRequester* area = GetToolsPanelArea();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(brush->brush.panel, area);
    const cBrushParams& p = brush->brush;
    EXPECT_EQ(Field(42), "12.50");
    EXPECT_FALSE(area->HasGadget(kBrushPanelGradientCheck));
    EXPECT_TRUE(area->HasGadget(kBrushPanelOpacityField));
    Enter(42, u"30");
    EXPECT_DOUBLE_EQ(p.StepVal, 30.0);
    // Typing a step stores the value but leaves the step switched off; the slider below changes
    // the value and switches it on.
    EXPECT_EQ(p.StepOn, 0);
    Send(kEventValueStep, 43, 2);
    EXPECT_DOUBLE_EQ(p.StepVal, 31.0);
    EXPECT_EQ(p.StepOn, 1);
    // With the special brush's radius of 20 this is 31 * 20 * 0.01 = 6.2.
    EXPECT_DOUBLE_EQ(p.spacing, 31.0 * 20.0 * 0.01);
    Send(kEventValueStep, 41, 5);
    EXPECT_DOUBLE_EQ(p.StepVal, 31.0) << "41 is the step row's label";
    Enter(kBrushPanelOpacityField, u"29");
    // The product 100 * 0.29 falls just short of 29 in floating point and is cut to 28.
    EXPECT_EQ(p.opacityTable[100], 28) << "the table in reals";

    SetDrawingMode(int32_t(kSpecialModeWarpIn));
    ASSERT_EQ(brush->drawingMode, kSpecialModeWarpIn);
    // Fetched again, because the change of mode rebuilds the panel and the earlier area is gone.
    area = GetToolsPanelArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(brush->brush.panel, area);
    EXPECT_FALSE(area->HasGadget(kBrushPanelOpacityField));
    EXPECT_EQ(Field(42), "31.00");
    // In the warp mode the 29 percent entered before no longer counts: entry 100 is back at its
    // full value.
    EXPECT_EQ(p.opacityTable[100], 100);
    RegisterToolFactory(kToolKindSpecialBrush, nullptr);
}

// At file level because the listener is a plain function pointer and cannot carry captures.
std::vector<uint32_t> gStates;

TEST_F(ToolsPanelTest, OpeningAndClosingAreReported) {
    gStates.clear();
    SetToolsPanelStateListener([](uint32_t event) { gStates.push_back(event); });
    ShowToolPanel();
    CloseToolsPanel();
    // Removed before the comparison, so that windows closed during the clean-up are not added to
    // the list.
    SetToolsPanelStateListener(nullptr);
    EXPECT_EQ(gStates, (std::vector<uint32_t>{128, 129}));
}

// What the brush panel reached outside the brushes, in order.
std::vector<std::string> gPanelCalls;
// The last values passed to the retarget hook. Tests use them to see which profile is being edited
// and to call the change callback as the editor would.
cProfile* gEditedProfile = nullptr;
void (*gProfileChanged)(void*) = nullptr;
void* gProfileOwner = nullptr;

cBrushPanelHooks RecordingPanelHooks() {
    cBrushPanelHooks hooks;
    hooks.retargetProfileEditor = [](cProfile* profile, void (*changed)(void*), void* owner) {
        gPanelCalls.push_back("retarget");
        gEditedProfile = profile;
        gProfileChanged = changed;
        gProfileOwner = owner;
    };
    hooks.openProfileEditor = [] { gPanelCalls.push_back("open editor"); };
    hooks.refreshProfileEditor = [] { gPanelCalls.push_back("refresh editor"); };
    hooks.pickGradientPopup = [] { gPanelCalls.push_back("pick gradient"); };
    hooks.runAction = [](const char* name) { gPanelCalls.push_back(std::string("action ") + name); };
    return hooks;
}

class BrushPanelTest : public ToolsPanelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ToolsPanelTest::SetUp());
        gPanelCalls.clear();
        gEditedProfile = nullptr;
        gProfileChanged = nullptr;
        gProfileOwner = nullptr;
        // Installed after the base set-up, so the calls recorded are those of the test itself.
        SetBrushPanelHooks(RecordingPanelHooks());
    }
    void TearDown() override {
        // Taken away before the base class cleans up, so that releasing the brushes there no
        // longer reaches the recorder.
        SetBrushPanelHooks({});
        ToolsPanelTest::TearDown();
    }

    // A gadget event with the toolkit's sub-kind (1 left press, 2 right release, 4 a field confirmed by Enter).
    void SendKind(uint32_t code, int32_t gadget, int32_t subKind) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.buttons = subKind;
        // A fatal failure here ends only this helper, not the test that called it.
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        GetToolsPanelArea()->SendEvent(code, &event);
    }
};

TEST_F(BrushPanelTest, TheGradientButtonShowsTheRampWhileTheBrushPaintsWithIt) {
    // A ramp of opaque blues with a transparent stretch in the middle (entries 96 to 159).
    for (int32_t i = 0; i < 256; ++i) {
        const bool clear = i >= 96 && i < 160;
        const cRGBAPixel pixel = clear ? cRGBAPixel{0, 0, 0, 0} : cRGBAPixel{uint8_t(i), 0, 0, 255};
        // Copies the pixel's four bytes as they are into the gradient's packed entry.
        std::memcpy(&mNeighbours.gradientValues[i], &pixel, 4);
    }
    ShowToolPanel();
    cAIRequester* area = GetToolsPanelArea();
    // While the gradient is off the button must have no image at all, not a blank one.
    EXPECT_EQ(cAIRequester::GetGadgetImage(area, kBrushPanelGradientButton, false), nullptr);

    SendKind(kEventReleased, kBrushPanelGradientCheck, 1);
    ASSERT_EQ(mBrush->usesGradient, 1);
    const cRGBABlock* image = cAIRequester::GetGadgetImage(area, kBrushPanelGradientButton, false);
    ASSERT_NE(image, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(cAIRequester::GetGadgetSize(area, kBrushPanelGradientButton, &width, &height), 1);
    ASSERT_EQ(image->Width(), width);
    ASSERT_EQ(image->Height(), height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Spreads the 256 entries over the button's width: with a width of 64, x = 24 shows
            // entry 96, the first transparent one.
            const int32_t entry = x * 256 / width;
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            if (entry >= 96 && entry < 160) {
                // The checkerboard shows through: black at (0, 0), squares of 4 pixels.
                const uint8_t level = ((x / 4 + y / 4) & 1) != 0 ? 255 : 0;
                ASSERT_EQ(image->Row(y)[x], (cRGBAPixel{level, level, level, 255}));
            } else {
                ASSERT_EQ(image->Row(y)[x], (cRGBAPixel{uint8_t(entry), 0, 0, 255}));
            }
        }
    }
    // Without the gradient the button shows no image.
    SendKind(kEventReleased, kBrushPanelGradientCheck, 1);
    EXPECT_EQ(cAIRequester::GetGadgetImage(area, kBrushPanelGradientButton, false), nullptr);
}

TEST_F(BrushPanelTest, TheGradientButtonPicksAStoredGradientOrOpensTheEditorOnlyWithTheGradient) {
    ShowToolPanel();
    struct cCase {
        bool gradient;
        uint32_t code;
        int32_t subKind;
        std::vector<std::string> calls;
    };
    // A left press picks a stored gradient and a right release opens the editor, both only while
    // the brush paints with a gradient. The other rows swap the button or switch the gradient off
    // and must call nothing.
    const std::vector<cCase> cases = {
        {true, 200, 1, {"pick gradient"}},
        {true, 200, 2, {}},
        {false, 200, 1, {}},
        {true, kEventReleased, 2, {"action OpenGradient"}},
        {true, kEventReleased, 1, {}},
        {false, kEventReleased, 2, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.gradient) + " " + std::to_string(c.code) + " " + std::to_string(c.subKind));
        // Set directly in the brush, since the switch gadget would bring its own redraws with it.
        mBrush->usesGradient = c.gradient ? 1 : 0;
        gPanelCalls.clear();
        SendKind(c.code, kBrushPanelGradientButton, c.subKind);
        EXPECT_EQ(gPanelCalls, c.calls);
    }
}

TEST_F(BrushPanelTest, TheProfileEditorFollowsTheBrushAndItsChangesReachTheImagesAndTheMask) {
    ShowToolPanel();
    // Building the panel points the shared editor at the brush's profile.
    EXPECT_EQ(gPanelCalls, (std::vector<std::string>{"retarget"}));
    EXPECT_EQ(gEditedProfile, mBrush->brush.profile);
    EXPECT_EQ(gProfileOwner, mBrush);
    ASSERT_NE(gProfileChanged, nullptr);
    gPanelCalls.clear();
    SendKind(kEventReleased, kBrushPanelProfileImage, 1);
    // The release points the editor at this brush again before opening it, because the editor is
    // shared and may have moved to another profile.
    EXPECT_EQ(gPanelCalls, (std::vector<std::string>{"retarget", "open editor"}));

    // The editor makes the curve a straight rise to 1 at the middle: the profile image, the mask and the dab preview
    // follow.
    cAIRequester* area = GetToolsPanelArea();
    const cRGBABlock* before = cAIRequester::GetGadgetImage(area, kBrushPanelProfileImage, false);
    ASSERT_NE(before, nullptr);
    const int32_t size = before->Width();
    auto blackPixels = [size](const cRGBABlock* image) {
        int32_t count = 0;
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                count += image->Row(y)[x] == (cRGBAPixel{0, 0, 0, 255});
            }
        }
        return count;
    };
    // Counted now, because the image read here may be gone once the profile changes.
    const int32_t blackBefore = blackPixels(before);
    const cMask16Block* maskBefore = mBrush->brush.mask;
    mBrush->brush.profile->FromString(cWString(u"3 0 1 0 0 0.5 1 1 1 "));
    // Calls the stored callback with the stored owner, which is what the editor does after an
    // edit.
    gProfileChanged(gProfileOwner);
    const cRGBABlock* after = cAIRequester::GetGadgetImage(area, kBrushPanelProfileImage, false);
    ASSERT_NE(after, nullptr);
    std::vector<uint16_t> curve(size_t(size) + 1);
    mBrush->brush.profile->EvaluateTable16(curve.data(), size - 1);
    for (int32_t i = 0; i < size; ++i) {
        const int32_t black = size * (65535 - curve[size_t(i)]) / 65535;
        SCOPED_TRACE(i);
        // Black starts at the top of a column, so the top pixel alone tells whether the column has
        // any black.
        EXPECT_EQ(after->Row(0)[size - 1 - i] == (cRGBAPixel{0, 0, 0, 255}), black > 0);
    }
    EXPECT_NE(blackPixels(after), blackBefore);
    // A changed profile needs a newly built mask, which shows here as a different pointer.
    EXPECT_NE(mBrush->brush.mask, maskBefore);
    EXPECT_NE(cAIRequester::GetGadgetImage(area, kBrushPanelDabPreview, false), nullptr);
}

// A freed brush is no longer the shared profile editor's owner.
TEST_F(BrushPanelTest, AFreedBrushLetsGoOfTheProfileEditor) {
    ShowToolPanel();
    ASSERT_EQ(gProfileOwner, mBrush);
    cTool* other = NewAirbrush(nullptr);
    ASSERT_NE(other, nullptr);
    gPanelCalls.clear();
    // This brush never had a panel and does not own the editor, so freeing it must not cause a
    // call.
    other->Free(other, 0);
    EXPECT_TRUE(gPanelCalls.empty()) << "another brush leaves the editor alone";
    // Releases the panel without freeing the brush, which is still the fixture's current tool. The
    // owner's release must point the editor at nothing.
    ReleaseBrushPanel(mBrush);
    EXPECT_EQ(gPanelCalls, (std::vector<std::string>{"retarget"}));
    EXPECT_EQ(gEditedProfile, nullptr);
    EXPECT_EQ(gProfileOwner, nullptr);
}

// The reset button puts the default profile back: the editor is refreshed and the profile image shows the default.
TEST_F(BrushPanelTest, ResettingRefreshesTheProfileEditorAndTheProfileImage) {
    ShowToolPanel();
    cAIRequester* area = GetToolsPanelArea();
    auto topRow = [area] {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(area, kBrushPanelProfileImage, false);
        // Copies the pixels, so that rows taken at different times can still be compared after the
        // image has been replaced.
        return image != nullptr ? std::vector<cRGBAPixel>(image->Row(0), image->Row(0) + image->Width())
                                : std::vector<cRGBAPixel>();
    };
    const std::vector<cRGBAPixel> defaults = topRow();
    mBrush->brush.profile->FromString(cWString(u"3 0 1 0 0 0.5 1 1 1 "));
    BrushProfileChanged(mBrush);
    // Makes sure that the picture really changed; otherwise the comparison after the reset would
    // prove nothing.
    ASSERT_NE(topRow(), defaults);
    gPanelCalls.clear();
    Send(kEventReleased, kBrushPanelResetButton);
    // The reset may cause other calls as well, so only the refreshes are counted, and there must
    // be exactly one.
    EXPECT_EQ(std::count(gPanelCalls.begin(), gPanelCalls.end(), "refresh editor"), 1);
    EXPECT_EQ(topRow(), defaults);
}

TEST_F(BrushPanelTest, TheStepFieldSwitchesSpacingOnOnlyWhenEnteredWithEnter) {
    ShowToolPanel();
    cBrushParams& p = mBrush->brush;
    struct cCase {
        int32_t subKind;
        int32_t stepOn;
    };
    // Sub-kinds 0 and 1 store the step without switching it on; only 4, the Enter key, does both.
    for (const cCase& c : {cCase{0, 0}, cCase{1, 0}, cCase{4, 1}}) {
        SCOPED_TRACE(c.subKind);
        p.StepOn = 0;
        cAIRequester::SetStringGadgetText(GetToolsPanelArea(), kBrushPanelStepField, cWString(u"30"));
        SendKind(kEventReleased, kBrushPanelStepField, c.subKind);
        EXPECT_DOUBLE_EQ(p.StepVal, 30.0);
        EXPECT_EQ(p.StepOn, c.stepOn);
        EXPECT_EQ(GetToolsPanelArea()->IsGadgetSelected(kBrushPanelStepCheck), c.stepOn != 0);
        // With the starting radius of 100 this is 30 * 100 * 0.01 = 30 when switched on, and 0
        // otherwise.
        EXPECT_DOUBLE_EQ(p.spacing, c.stepOn != 0 ? 30.0 * p.Radius * 0.01 : 0.0);
    }
}

TEST_F(BrushPanelTest, TheDabPreviewNamesItsScaleWhenTheDabIsScaledDown) {
    ShowToolPanel();
    cAIRequester* area = GetToolsPanelArea();
    auto redPixels = [area] {
        const cRGBABlock* image = cAIRequester::GetGadgetImage(area, kBrushPanelDabPreview, false);
        int32_t count = 0;
        for (int32_t y = 0; image != nullptr && y < image->Height(); ++y) {
            for (int32_t x = 0; x < image->Width(); ++x) {
                const cRGBAPixel p = image->Row(y)[x];
                // The dab is grey, with equal channels, so it never counts. The loose limits still
                // accept the softened edges of red letters.
                count += p.r > 128 && p.g < 64 && p.b < 64;
            }
        }
        return count;
    };
    // The airbrush's 100-pixel radius does not fit: the "1:z" text is drawn in red in the lower left corner.
    InstallImageTextRenderer();
    Enter(kBrushPanelSizeField, u"100");
    // Confirms that the mask is wider than the preview, the condition under which the text is
    // expected.
    ASSERT_GT(mBrush->brush.mask->mWidth, UiScale(83));
    const int32_t red = redPixels();
    EXPECT_GT(red, 0);
    const cRGBABlock* image = cAIRequester::GetGadgetImage(area, kBrushPanelDabPreview, false);
    for (int32_t y = 0; y < image->Height() / 2; ++y) {
        for (int32_t x = 0; x < image->Width(); ++x) {
            const cRGBAPixel p = image->Row(y)[x];
            ASSERT_FALSE(p.r > 128 && p.g < 64 && p.b < 64) << "red above the lower half at " << x << "," << y;
        }
    }
    // A dab that fits is shown at full scale without the text.
    Enter(kBrushPanelSizeField, u"10");
    EXPECT_EQ(redPixels(), 0);
    // The renderer is global and is removed so that other tests draw without text.
    SetImageTextRenderer(nullptr);
}

} // namespace

namespace {

// The program's English texts of the panels' labels, fields and buttons, taken into the main table.
void UseEnglishPanelTexts() {
    const std::string file = std::string(CORVANA_SOURCE_DIR) + "/data/data/english.corvana.loc";
    cLocalizedTextTable* english = ParseLocalizedTextFile(cFilePath(MultiByteToWString(file.c_str(), 1)), nullptr, false);
    ASSERT_NE(english, nullptr) << file;
    // Only the range of ids used by the panels is taken over; ids without a text, or with an empty
    // one, are skipped.
    for (uint32_t id = 23000; id < 24000; ++id) {
        if (const char* text = GetLocalizedTextFromTable(english, id); text != nullptr && *text != 0) {
            SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
        }
    }
    FreeLocalizedTextTable(english);
}

} // namespace

// Every brush's panel in the tools panel shows each label whole: the label's text, in the interface font, fits the
// width of its gadget.
TEST_F(ToolsPanelTest, EveryBrushPanelLabelFitsItsRectangle) {
    // The widths are to be checked against real words, so the texts must be in place before the
    // first panel is built.
    ASSERT_NO_FATAL_FAILURE(UseEnglishPanelTexts());
    const struct {
        int32_t kind;
        void (*registerTool)();
    } brushes[] = {
        {kToolKindAirbrush, RegisterAirbrushTool},         {kToolKindPen, RegisterPenTool},
        {kToolKindPencil, RegisterPencilTool},             {kToolKindEraser, RegisterEraserTool},
        {kToolKindMechanicalPencil, RegisterMechanicalPencilTool}, {kToolKindOilBrush, RegisterOilBrushTool},
        {kToolKindWetBrush, RegisterWetBrushTool},         {kToolKindSpecialBrush, RegisterSpecialBrushTool},
    };
    for (const auto& brush : brushes) {
        brush.registerTool();
        ActivateToolKind(brush.kind, kActivateForced);
        ASSERT_EQ(GetToolKindNumber(GetCurrentTool()), brush.kind);
        ShowToolPanel();
        const cAIRequester* area = GetToolsPanelArea();
        ASSERT_NE(area, nullptr);
        int32_t labels = 0;
        for (int32_t i = 0; i < area->mGadgets.Count(); ++i) {
            const auto* gadget = static_cast<const cAIButton*>(area->mGadgets[i]);
            // Only static labels that have a text are measured; fields, switches and images are
            // passed over.
            if (gadget->mKind != cAIButton::kKindStaticTextLabel || gadget->mLabel.IsEmpty())
                continue;
            ++labels;
            // Both edges belong to the gadget, hence the + 1: from 10 to 19 is a width of 10.
            EXPECT_LE(MeasureText(gadget->mLabel.Text(), gadget->mLabel.Length()), gadget->mX2 - gadget->mX1 + 1)
                << "kind " << brush.kind << ": " << Narrow(gadget->mLabel);
        }
        // Guards against an empty pass: a panel in which no labels were found would otherwise
        // succeed without a single measurement.
        EXPECT_GE(labels, 4) << "kind " << brush.kind;
    }
    // Takes all the real brushes out of the registry again, the fixture's airbrush included.
    for (const auto& brush : brushes)
        RegisterToolFactory(brush.kind, nullptr);
}

// The shape tools' settings layouts: no tool buttons or tabs, the area right under the top edge or under the mode
// field, the window only as high as the area needs; a brush brings its own layout back.
TEST_F(ToolsPanelTest, ShapeToolsGetTheSettingsLayoutsWithOrWithoutTheModeField) {
    struct cCase {
        bool withMode;
        int32_t areaTop;
        int32_t chrome;
    };
    // The last number is what the window adds to the area: 5 + 4 = 9 units, or 24 + 4 = 28 with
    // the mode field.
    const cCase cases[] = {{false, 5, 5 + 4}, {true, 24, 24 + 4}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.withMode);
        // No callback and no user data: the layout must stand without a tool behind it. The second
        // round replaces the first round's gadgets in the same window.
        cAIRequester* area = c.withMode ? OpenToolSettingsPanelWithMode(60, nullptr, nullptr)
                                        : OpenToolSettingsPanel(60, nullptr, nullptr);
        ASSERT_NE(area, nullptr);
        cAIRequester* window = GetToolsPanelWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsToolsPanelOpen());
        EXPECT_TRUE(ToolsPanelShowsShapeTool());
        EXPECT_EQ(GetToolsPanelArea(), area);
        EXPECT_FALSE(window->HasGadget(kToolsPanelFirstToolButton));
        EXPECT_FALSE(window->HasGadget(kToolsPanelTabs));
        EXPECT_EQ(window->HasGadget(kToolsPanelModeField), c.withMode);
        const cAIButton* gadget = cAIRequester::FindGadget(window, kToolsPanelArea);
        ASSERT_NE(gadget, nullptr);
        // Measured from the window's inner top edge in pixels, so the expected place is scaled.
        EXPECT_EQ(gadget->mY1 - window->mInnerTop, UiScale(c.areaTop));
        EXPECT_EQ(window->mInnerHeight, UiScale(60 + c.chrome));
    }
    // A brush opens the brush layout again, buttons and tabs back.
    ShowToolPanel();
    EXPECT_FALSE(ToolsPanelShowsShapeTool());
    EXPECT_TRUE(GetToolsPanelWindow()->HasGadget(kToolsPanelFirstToolButton));
    EXPECT_TRUE(GetToolsPanelWindow()->HasGadget(kToolsPanelTabs));
}
