// The special brush's panel events in the tools panel: every field entered and every drag step writes its setting
// within its limits and shows it, the angle keeps one turn's overshoot when typed but wraps when dragged, the step
// field switches stepping on when entered with Enter, the opacity rebuilds the brush's own opacity table, and the
// spacing follows the step settings.
#include <gtest/gtest.h>

#include <cstdint>

#include "tools/brushes/brush_panel.h"
#include "tools/brushes/internal/brush_panel_test_support.h"
#include "tools/brushes/special_brush.h"

namespace {

// The special panel's own numbering of the step row.
constexpr int32_t kSpecialStepCheck = 40;
constexpr int32_t kSpecialStepField = 42;
constexpr int32_t kStepDrag = 43;
constexpr int32_t kEnterDetail = 4;

class SpecialBrushPanelTest : public cBrushPanelFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(&mHooks, {kToolKindSpecialBrush}));
        RegisterSpecialBrushTool();
        ActivateToolKind(kToolKindSpecialBrush, kActivateForced);
        mBrush = static_cast<cSpecialBrushTool*>(GetCurrentTool());
        ASSERT_NE(mBrush, nullptr);
        ShowToolPanel();
        ASSERT_NE(GetToolsPanelArea(), nullptr);
        ASSERT_EQ(mBrush->brush.panel, GetToolsPanelArea());
    }
    // A field entered with the detail code of the key that ended it.
    void EnterWith(int32_t field, const char16_t* text, int32_t detail) {
        cAIRequester::SetStringGadgetText(GetToolsPanelArea(), field, cWString(text));
        cAIPointerEvent event;
        event.gadget = field;
        event.buttons = detail;
        GetToolsPanelArea()->SendEvent(kEventReleased, &event);
    }

    cPanelKindHooks mHooks;
    cSpecialBrushTool* mBrush = nullptr;
};

TEST_F(SpecialBrushPanelTest, FieldsAndDragsWriteTheSettingsWithinTheirLimits) {
    cBrushParams& p = mBrush->brush;
    const struct {
        const char* name;
        int32_t field;
        const char16_t* text;
        const char* shown;
        double (*read)(const cBrushParams&);
        double stored;
    } entries[] = {
        {"aspect above 100", kBrushPanelAspectField, u"250", "100",
         [](const cBrushParams& b) { return double(b.Aspect); }, 100},
        {"aspect 0", kBrushPanelAspectField, u"0", "1", [](const cBrushParams& b) { return double(b.Aspect); }, 1},
        {"an angle of 725 loses one turn only", kBrushPanelAngleField, u"725", "365",
         [](const cBrushParams& b) { return double(b.Angle); }, 365},
        {"radius below 1", kBrushPanelSizeField, u"0.2", "1.00", [](const cBrushParams& b) { return b.Radius; }, 1},
        {"radius", kBrushPanelSizeField, u"12.346", "12.35", [](const cBrushParams& b) { return b.Radius; }, 12.346},
        {"radius above the largest", kBrushPanelSizeField, u"5000000", "1000000.00",
         [](const cBrushParams& b) { return b.Radius; }, 1000000},
        {"power", kBrushPanelPowerField, u"0", "1", [](const cBrushParams& b) { return double(b.Power); }, 1},
        {"opacity", kBrushPanelOpacityField, u"50", "50", [](const cBrushParams& b) { return double(b.Opacity); }, 50},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        Enter(e.field, e.text);
        EXPECT_EQ(Field(e.field), e.shown);
        EXPECT_DOUBLE_EQ(e.read(p), e.stored);
    }
    // The opacity rebuilt the brush's own table: entry i is i x 0.5, truncated.
    EXPECT_EQ(p.opacityTable[255], 127);
    EXPECT_EQ(p.opacityTable[3], 1);

    // Drags: the dial wraps at the turn, the radius moves half a pixel a step, the others stay in their limits.
    Enter(kBrushPanelAngleField, u"359");
    Send(kEventValueStep, kBrushPanelAngleDial, 1);
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(Field(kBrushPanelAngleField), "0");
    Send(kEventValueStep, kBrushPanelAngleDial, -1);
    EXPECT_EQ(p.Angle, 359);
    Enter(kBrushPanelSizeField, u"10");
    Send(kEventValueStep, kBrushPanelSizeSlider, 3);
    EXPECT_DOUBLE_EQ(p.Radius, 11.5);
    EXPECT_EQ(Field(kBrushPanelSizeField), "11.50");
    Send(kEventValueStep, kBrushPanelAspectSlider, -500);
    EXPECT_EQ(p.Aspect, 1);
    Send(kEventValueStep, kBrushPanelPowerSlider, 500);
    EXPECT_EQ(p.Power, 100);
    Send(kEventValueStep, kBrushPanelOpacitySlider, -20);
    EXPECT_EQ(p.Opacity, 30);
    EXPECT_EQ(p.opacityTable[255], 76);
}

TEST_F(SpecialBrushPanelTest, TheStepSettingsDecideTheSpacing) {
    cBrushParams& p = mBrush->brush;
    Enter(kBrushPanelSizeField, u"20");
    ASSERT_EQ(p.StepOn, 0);
    EXPECT_EQ(p.spacing, 0.0);
    // Entered without Enter, the step value leaves stepping off; with Enter it switches it on.
    EnterWith(kSpecialStepField, u"25", 0);
    EXPECT_EQ(p.StepVal, 25.0);
    EXPECT_EQ(p.StepOn, 0);
    EXPECT_EQ(p.spacing, 0.0);
    EnterWith(kSpecialStepField, u"30", kEnterDetail);
    EXPECT_EQ(p.StepOn, 1);
    EXPECT_TRUE(Selected(kSpecialStepCheck));
    EXPECT_DOUBLE_EQ(p.spacing, 30.0 * 20.0 * 0.01);
    // The switch turns it off and on again.
    Send(kEventReleased, kSpecialStepCheck);
    EXPECT_EQ(p.StepOn, 0);
    EXPECT_EQ(p.spacing, 0.0);
    EXPECT_FALSE(Selected(kSpecialStepCheck));
    // Dragging the step value switches stepping on and never goes below 0.
    Send(kEventValueStep, kStepDrag, -100);
    EXPECT_EQ(p.StepVal, 0.0);
    EXPECT_EQ(p.StepOn, 1);
    Send(kEventValueStep, kStepDrag, 8);
    EXPECT_DOUBLE_EQ(p.StepVal, 4.0);
    EXPECT_EQ(Field(kSpecialStepField), "4.00");
    EXPECT_DOUBLE_EQ(p.spacing, 4.0 * 20.0 * 0.01);
}

} // namespace
