// The oil brush's options panel: the dab preview and the profile image, the dab kind, the rows of size, power,
// opacity, light, aspect and angle, the spacing and dry switches and the reset button. Its events write the settings
// within the panel's limits and rebuild mask and spacing, so that the next dab follows.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/geometry.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "image/mask_block.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/brushes/oil_brush.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

using namespace nPanelRows;

// Gadgets of the oil panel that differ from the dab brushes' panel.
constexpr int32_t kOpacityField = 35;
constexpr int32_t kOpacityArrows = 36;
constexpr int32_t kOpacityLabel = 38;
constexpr int32_t kStepCheck = 40;
constexpr int32_t kStepLabel = 41;
constexpr int32_t kStepField = 42;
constexpr int32_t kStepArrows = 43;
constexpr int32_t kGrainChoice = 45;
constexpr int32_t kGrainLabel = 46;
constexpr int32_t kDryCheck = 50;
constexpr int32_t kDryLabel = 51;
constexpr int32_t kLightField = 52;
constexpr int32_t kLightArrows = 53;
constexpr int32_t kLightLabel = 55;
constexpr int32_t kResetButton = 60;
constexpr int32_t kPanelHeight = 273;

constexpr uint32_t kTextLight = 23260;
constexpr uint32_t kTextGrain = 23280;
// GrainText adds the dab kind to this number, so the names of the four kinds take 23281 to 23284
// in the order of the kinds.
constexpr uint32_t kTextFirstGrain = 23281;
constexpr uint32_t kHelpLight = 23460;
constexpr uint32_t kHelpGrain = 23480;

// Layout in interface units: the two images on top, then one row per setting.
constexpr int32_t kOilFirstRow = 90;

cIntRect OilRow(int32_t row, int32_t x, int32_t width) {
    return RowRect(kOilFirstRow, row, x, width);
}

// The cast is unchecked: the panel's user data has to be the oil brush or null, and OilPanelEvent
// ignores events while it is null.
cOilBrushTool* PanelOil(cAIRequester* panel) {
    return static_cast<cOilBrushTool*>(cAIRequester::GetUserData(panel));
}

bool OilPanelOpen(const cOilBrushTool* brush) {
    return nPanelRows::PanelOpen(brush->brush.panel);
}

// A field's real; one that reads as no finite number is 0.
double FiniteFieldReal(cAIRequester* panel, int32_t id) {
    const double value = FieldReal(panel, id);
    // A NaN would pass through std::clamp and std::max, because its comparisons are all false. As
    // 0 it meets the limits normally: the light becomes 1 and the spacing stays 0.
    return std::isfinite(value) ? value : 0.0;
}

double ClampLight(double value) {
    return std::clamp(value, kOilMinimumLight, kOilMaximumLight);
}

const cWString& GrainText(int32_t grain) {
    // The clamp keeps the number within the four names: a kind of 9 reads as 3 and gives text
    // 23284.
    return Text(kTextFirstGrain + uint32_t(std::clamp(grain, 0, kOilGrainCount - 1)));
}

// Only the dab kind's label and the two switches get their state here. The value fields start
// without numbers, so RefreshOilPanel has to follow.
void LayOutOilPanel(cAIRequester* panel, const cOilBrushTool* brush) {
    const cBrushParams& p = brush->brush;
    AddImages(panel);
    panel->AddTextAligned(kGrainLabel, OilRow(0, kLabelX, kLabelWidth), Text(kTextGrain), 0);
    panel->AddButton(kGrainChoice, OilRow(0, kFieldX, kWideWidth), GrainText(brush->oil.Grain), 0);
    panel->SetGadgetHelp(kGrainChoice, Text(kHelpGrain), cWString());
    AddValueRow(panel, kOilFirstRow, 1, kBrushPanelSizeLabel, kTextSize, kBrushPanelSizeConnection,
                kBrushPanelSizeField, kBrushPanelSizeSlider, kHelpSize, 0);
    AddValueRow(panel, kOilFirstRow, 2, kBrushPanelPowerLabel, kTextPower, kBrushPanelPowerConnection,
                kBrushPanelPowerField, kBrushPanelPowerSlider, kHelpPower, kTextPercent);
    // Opacity and light pass 0 where the rows of size, power, aspect and angle name a connection
    // gadget.
    AddValueRow(panel, kOilFirstRow, 3, kOpacityLabel, kTextOpacity, 0, kOpacityField, kOpacityArrows, kHelpOpacity,
                kTextPercent);
    AddValueRow(panel, kOilFirstRow, 4, kLightLabel, kTextLight, 0, kLightField, kLightArrows, kHelpLight,
                kTextPercent);
    AddValueRow(panel, kOilFirstRow, 5, kBrushPanelAspectLabel, kTextAspect, kBrushPanelAspectConnection,
                kBrushPanelAspectField, kBrushPanelAspectSlider, kHelpAspect, kTextPercent);
    AddValueRow(panel, kOilFirstRow, 6, kBrushPanelAngleLabel, kTextAngle, kBrushPanelAngleConnection,
                kBrushPanelAngleField, kBrushPanelAngleDial, kHelpAngle, kTextDegrees);
    AddSwitchRow(panel, kOilFirstRow, 7, kStepLabel, kTextStep, kStepCheck, p.StepOn != 0, kHelpStep);
    // Row 7 holds both the switch and the value of the spacing, so its field and arrows are added
    // one by one beside the switch.
    panel->AddStringGadget(kStepField, OilRow(7, kFieldX, kFieldWidth), cWString());
    panel->SetStringGadgetSuffix(kStepField, Text(kTextPercent));
    panel->SetGadgetHelp(kStepField, Text(kHelpStepField), cWString());
    panel->AddGadgetKind14(kStepArrows, OilRow(7, kSliderX, kSliderWidth), cWString());
    AddDryRow(panel, kOilFirstRow, 8, kDryLabel, kDryCheck, p.Dry != 0);
    AddResetButton(panel, kOilFirstRow, 8, kResetButton);
}

// Changes the setting and the button's label only; the caller has to rebuild the mask and the
// preview.
void ChooseGrain(cAIRequester* panel, cOilBrushTool* brush) {
    cAIMenu menu;
    for (int32_t i = 0; i < kOilGrainCount; ++i) {
        menu.AddItem(GrainText(i), i, i == brush->oil.Grain ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, brush->oil.Grain, kMenuBelow, panel, kGrainChoice);
    // The item ids are the dab kinds themselves, so a result from 0 to 3 is stored as it is;
    // anything else leaves kind and label as they were.
    if (chosen >= 0 && chosen < kOilGrainCount) {
        brush->oil.Grain = chosen;
        panel->SetGadgetLabel(kGrainChoice, GrainText(chosen));
    }
}

// A change of opacity, light or dry is the brush's context change on the current shape's context when the brush paints
// there: the pending height is committed and the colour tables built anew.
void OilFieldEntered(cAIRequester* panel, cOilBrushTool* brush, int32_t gadget) {
    cBrushParams& p = brush->brush;
    // Power, aspect and angle have no case below and depend on this call. The switch sees only the
    // gadgets it did not take.
    if (EnterDabSetting(panel, p, gadget)) {
        return;
    }
    switch (gadget) {
    case kBrushPanelSizeField:
        p.Radius = ClampBrushRadius(FiniteFieldReal(panel, gadget));
        break;
    case kOpacityField:
        p.Opacity = ClampPercent(FieldInteger(panel, gadget));
        // The commit comes after the new value is stored, because the ramp is built from the
        // stored opacity.
        CommitPendingStroke(brush);
        break;
    case kLightField:
        brush->oil.Light = ClampLight(FiniteFieldReal(panel, gadget));
        CommitPendingStroke(brush);
        break;
    case kStepField:
        // Only the lower end is limited: -3 becomes 0, and there is no largest spacing.
        p.StepVal = std::max(FiniteFieldReal(panel, gadget), 0.0);
        // Typing a spacing also switches it on, even when the switch was off.
        p.StepOn = 1;
        break;
    case kStepCheck:
        // The new state comes from the setting, not from the gadget; the refresh after the event
        // makes the check mark agree.
        p.StepOn = p.StepOn != 0 ? 0 : 1;
        break;
    case kDryCheck:
        FlipAndCommit(p.Dry, brush);
        break;
    case kResetButton:
        ResetTool(brush);
        break;
    default:
        break;
    }
}

// The steps are signed and may be many at once, so the sum is clamped, not the step: opacity 100
// with -200 steps gives -100 and ends at 1. Light moves one percent a step, from 1 with 4 steps to
// 5.
void ArrowsStepped(cOilBrushTool* brush, int32_t gadget, int32_t steps) {
    cBrushParams& p = brush->brush;
    if (StepDabSetting(p, gadget, steps)) {
        return;
    }
    switch (gadget) {
    case kOpacityArrows:
        p.Opacity = ClampPercent(p.Opacity + steps);
        CommitPendingStroke(brush);
        break;
    case kLightArrows:
        brush->oil.Light = ClampLight(brush->oil.Light + steps);
        CommitPendingStroke(brush);
        break;
    case kStepArrows:
        StepSpacing(p, steps);
        break;
    default:
        break;
    }
}

} // namespace

bool DrawOilDabPreview(cAIRequester* panel, const cOilBrushTool* brush, int32_t gadget, int32_t size) {
    const cBrushParams& p = brush->brush;
    if (size <= 0 || p.mask == nullptr || p.profile == nullptr) {
        return false;
    }
    // The brush's mask serves only as a measure here; the dab shown is made anew. Its longer side
    // includes the margin for bristles. With a side of 150 and an image of 64 the scale is 3 and
    // the radius 150 / 3 x 0.5 = 25, so the dab fits in 50 pixels.
    const int32_t m = std::max(p.mask->mWidth, p.mask->mHeight);
    const int32_t z = DabScale(m, size);
    // The brush's own mask is made at strength 1, so the power has to enter here for the preview
    // to show it.
    const double strength = DabPeak(p.Power);
    const double radius = double(m) / z * 0.5;
    const double angle = p.Angle * std::numbers::pi / 180.0;
    const int32_t grain = std::clamp(brush->oil.Grain, 0, kOilGrainCount - 1);
    // The bristles come from the brush's stored seed, so redrawing with unchanged settings does
    // not reshuffle them.
    cMask16Block* mask = grain == kOilGrainSmooth
                             ? MakeRotatedDabMask(*p.profile, strength, radius, p.Aspect * 0.01, angle, 1.0)
                             : MakeGrainDabMask(*p.profile, strength, radius, p.Aspect * 0.01, angle,
                                                OilBristleRadius(grain), brush->oil.bristleSeed, 1.0);
    // The grey of a sample is its high byte; a scale is written 2 pixels above the text line's height.
    return ShowDabMask(panel, gadget, mask, size, z, false, 2);
}

void RedrawOilDabPreview(cOilBrushTool* brush) {
    if (OilPanelOpen(brush)) {
        DrawOilDabPreview(brush->brush.panel, brush, kBrushPanelDabPreview, UiScale(kImageSize));
    }
}

namespace {

void RedrawOilImages(cOilBrushTool* brush) {
    RedrawOilDabPreview(brush);
    RedrawProfileImage(brush);
}

} // namespace

// Writes back what was stored, not what was typed, so a light entered as 900 turns into 500.00 in
// its field. Without a brush or an open panel it does nothing.
void RefreshOilPanel(cOilBrushTool* brush) {
    if (brush == nullptr || !OilPanelOpen(brush)) {
        return;
    }
    cAIRequester* panel = brush->brush.panel;
    const cBrushParams& p = brush->brush;
    ShowReal(panel, kBrushPanelSizeField, p.Radius);
    ShowInteger(panel, kBrushPanelPowerField, p.Power);
    ShowInteger(panel, kOpacityField, p.Opacity);
    ShowReal(panel, kLightField, brush->oil.Light);
    ShowInteger(panel, kBrushPanelAspectField, p.Aspect);
    ShowInteger(panel, kBrushPanelAngleField, p.Angle);
    ShowReal(panel, kStepField, p.StepVal);
    cAIRequester::SelectGadget(panel, kStepCheck, p.StepOn != 0);
    cAIRequester::SelectGadget(panel, kDryCheck, p.Dry != 0);
    panel->SetGadgetLabel(kGrainChoice, GrainText(brush->oil.Grain));
    RedrawOilImages(brush);
}

void OilBuildPanel(cPaintContext* ctx) {
    auto* brush = static_cast<cOilBrushTool*>(ctx->tool);
    if (brush == nullptr) {
        return;
    }
    cAIRequester* panel = OpenPanelWithoutProfile(brush, brush->brush.panel, kPanelHeight, OilPanelEvent);
    if (panel == nullptr) {
        return;
    }
    LayOutOilPanel(panel, brush);
    // The connections refer to gadgets of the panel, so they are attached once the layout has
    // added them.
    AttachBrushConnections(brush);
    RefreshOilPanel(brush);
}

// The answer is 0 only for a press that PressDabGadget took; every other path returns 1.
int64_t OilPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cOilBrushTool* brush = PanelOil(panel);
    if (brush == nullptr) {
        return 1;
    }
    // What data points to depends on the code. The cast reads nothing, and only the press, release
    // and step cases use the pointer, after a null check.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        DabPanelDeleted(panel, brush);
        return 1;
    case kEventFieldEdited:
        // The first list holds the whole-number fields, the second those read as reals. Editing
        // changes no setting yet; the value is read when the field's kEventReleased arrives.
        FilterField(data, {kBrushPanelAspectField, kBrushPanelAngleField, kBrushPanelPowerField, kOpacityField},
                    {kBrushPanelSizeField, kStepField, kLightField});
        return 1;
    case kEventPressed:
        if (pointer != nullptr) {
            if (PressDabGadget(panel, brush, *pointer)) {
                return 0;
            }
            if (pointer->gadget == kGrainChoice) {
                ChooseGrain(panel, brush);
                // Factors of 1 keep size and aspect as set. The third is an angle in turns, so 1.0
                // adds a whole turn and leaves the direction unchanged.
                RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
                RedrawOilDabPreview(brush);
            }
        }
        return 1;
    case kEventReleased:
    case kEventValueStep:
        if (pointer == nullptr) {
            return 1;
        }
        if (code == kEventReleased) {
            OilFieldEntered(panel, brush, pointer->gadget);
        } else {
            ArrowsStepped(brush, pointer->gadget, pointer->value);
        }
        // The mask comes before the refresh, because the preview takes its scale from the mask's
        // size. The spacing follows both radius and percentage: radius 14 at 14 percent gives 1.96
        // pixels.
        RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
        UpdateSpacing(brush);
        RefreshOilPanel(brush);
        return 1;
    default:
        return 1;
    }
}
