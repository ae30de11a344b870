#include "tools/brushes/brush_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "effects/values/profile.h"
#include "foundation/geometry.h"
#include "gui/interface_scale.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/draw_on_image.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_neighbours.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

constexpr uint32_t kEventDeleted = 101;
constexpr uint32_t kEventFieldEdited = 106;
constexpr uint32_t kEventPressed = 200;
constexpr uint32_t kEventReleased = 201;
constexpr uint32_t kEventValueStep = 212;

constexpr uint32_t kTextTitle = 23200;
constexpr uint32_t kTextSize = 23250;
constexpr uint32_t kTextPower = 23251;
constexpr uint32_t kTextOpacity = 23252;
constexpr uint32_t kTextAspect = 23253;
constexpr uint32_t kTextAngle = 23254;
constexpr uint32_t kTextStep = 23255;
constexpr uint32_t kTextDry = 23256;
constexpr uint32_t kTextGradient = 23257;
constexpr uint32_t kTextReset = 23258;
constexpr uint32_t kTextPercent = 1050;
constexpr uint32_t kTextDegrees = 1051;
constexpr uint32_t kTextHelpDabPreview = 23400;
constexpr uint32_t kTextHelpProfileImage = 23401;
constexpr uint32_t kTextHelpConnection = 23402;
constexpr uint32_t kTextHelpStepSlider = 23403;
constexpr uint32_t kTextHelpSize = 23450;
constexpr uint32_t kTextHelpPower = 23451;
constexpr uint32_t kTextHelpOpacity = 23452;
constexpr uint32_t kTextHelpAspect = 23453;
constexpr uint32_t kTextHelpAngle = 23454;
constexpr uint32_t kTextHelpStep = 23455;
constexpr uint32_t kTextHelpDry = 23456;
constexpr uint32_t kTextHelpGradient = 23457;
constexpr uint32_t kTextHelpGradientButton = 23404;
constexpr uint32_t kTextHelpReset = 23458;

// Layout in interface units: the two images on top, then one row per setting.
constexpr int32_t kImageSize = 83;
constexpr int32_t kFirstRow = 90;
constexpr int32_t kRowStep = 20;
constexpr int32_t kRowHeight = 17;
constexpr int32_t kLabelX = 2;
constexpr int32_t kLabelWidth = 44;
constexpr int32_t kButtonX = 48;
constexpr int32_t kButtonWidth = 20;
constexpr int32_t kFieldX = 70;
constexpr int32_t kFieldWidth = 56;
constexpr int32_t kSliderX = 128;
constexpr int32_t kSliderWidth = 60;

// Event sub-kinds: a left-button press, a right-button release, a field confirmed with Enter.
constexpr int32_t kSubKindLeftPress = 1;
constexpr int32_t kSubKindRightRelease = 2;
constexpr int32_t kSubKindEnter = 4;

constexpr int32_t kPercentMin = 1;
constexpr int32_t kPercentMax = 100;

cBrushPanelHooks gHooks;
// The brush the shared profile editor was last pointed at.
const cBrushTool* gEditorOwner = nullptr;

const cWString& Text(uint32_t id) {
    return GetLocalizedText(id);
}

const cBrushPanelForm kAirbrushForm;

const cBrushPanelForm& Form(const cBrushTool* brush) {
    return brush->brush.panelForm != nullptr ? *brush->brush.panelForm : kAirbrushForm;
}

// The panel's change of the opacity refills the table the form's way, or the engine's.
void RefillOpacityTable(cBrushTool* brush) {
    if (Form(brush).fillOpacityTable != nullptr) {
        Form(brush).fillOpacityTable(brush);
    } else {
        BuildOpacityTable(brush);
    }
}

cIntRect Row(int32_t row, int32_t x, int32_t width) {
    return cIntRect{false, x, kFirstRow + row * kRowStep, width, kRowHeight};
}

// A gadget of the form's step row under the airbrush's id, which the handlers below know it by.
int32_t CommonId(const cBrushPanelForm& form, int32_t gadget) {
    if (gadget == form.stepCheck) {
        return kBrushPanelStepCheck;
    }
    if (gadget == form.stepField) {
        return kBrushPanelStepField;
    }
    if (gadget == form.stepSlider) {
        return kBrushPanelStepSlider;
    }
    if (gadget == kBrushPanelStepCheck || gadget == kBrushPanelStepField || gadget == kBrushPanelStepSlider) {
        return 0;
    }
    if (!form.gradientRow &&
        (gadget == form.gradientLabel || gadget == kBrushPanelGradientCheck || gadget == form.gradientButton)) {
        return 0;
    }
    if (gadget == form.gradientButton) {
        return kBrushPanelGradientButton;
    }
    if (!form.opacityRow && (gadget == kBrushPanelOpacityLabel || gadget == kBrushPanelOpacityField ||
                             gadget == kBrushPanelOpacitySlider)) {
        return 0;
    }
    return gadget;
}

cBrushTool* PanelBrush(cAIRequester* panel) {
    return static_cast<cBrushTool*>(cAIRequester::GetUserData(panel));
}

bool PanelOpen(const cBrushTool* brush) {
    return brush->brush.panel != nullptr && IsRequesterValid(brush->brush.panel);
}

std::string Narrow(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// A field's leading integer or real; text that is no number reads as 0.
int32_t FieldInteger(cAIRequester* panel, int32_t id) {
    return int32_t(std::strtol(Narrow(cAIRequester::GetGadgetText(panel, id)).c_str(), nullptr, 10));
}
double FieldReal(cAIRequester* panel, int32_t id) {
    return std::strtod(Narrow(cAIRequester::GetGadgetText(panel, id)).c_str(), nullptr);
}

int32_t ClampPercent(int32_t value) {
    return value < kPercentMin ? kPercentMin : (value > kPercentMax ? kPercentMax : value);
}
double ClampRadius(double value) {
    return value < kBrushMinimumRadius ? kBrushMinimumRadius
                                       : (value > kBrushMaximumRadius ? kBrushMaximumRadius : value);
}

void AddValueRow(cAIRequester* panel, int32_t row, int32_t label, uint32_t labelText, int32_t button, int32_t field,
                 int32_t slider, uint32_t fieldHelp, uint32_t suffix) {
    panel->AddTextAligned(label, Row(row, kLabelX, kLabelWidth), Text(labelText), 0);
    if (button != 0) {
        panel->AddDragButton(button, Row(row, kButtonX, kButtonWidth), cWString());
        panel->SetGadgetHelp(button, Text(kTextHelpConnection), cWString());
    }
    panel->AddStringGadget(field, Row(row, kFieldX, kFieldWidth), cWString());
    panel->SetGadgetHelp(field, Text(fieldHelp), cWString());
    if (suffix != 0) {
        panel->SetStringGadgetSuffix(field, Text(suffix));
    }
    panel->AddGadgetKind14(slider, Row(row, kSliderX, kSliderWidth), cWString());
}

void LayOut(cAIRequester* panel, const cBrushTool* brush) {
    const cBrushPanelForm& form = Form(brush);
    // The choice row, when there is one, comes first and moves the others down.
    const int32_t top = form.choiceLabel != 0 ? 1 : 0;
    if (form.choiceLabel != 0) {
        panel->AddTextAligned(form.choiceLabel, Row(0, kLabelX, kLabelWidth), Text(form.choiceLabelText), 0);
        panel->AddButton(form.choiceButton, Row(0, kButtonX, kButtonWidth + kFieldWidth + 2), cWString(), 0);
        panel->SetGadgetHelp(form.choiceButton, Text(form.choiceHelp), cWString());
    }
    panel->AddText(kBrushPanelDabPreview, cIntRect{false, 8, 2, kImageSize, kImageSize}, cWString());
    panel->SetGadgetHelp(kBrushPanelDabPreview, Text(kTextHelpDabPreview), cWString());
    panel->AddText(kBrushPanelProfileImage, cIntRect{false, 100, 2, kImageSize, kImageSize}, cWString());
    panel->SetGadgetHelp(kBrushPanelProfileImage, Text(kTextHelpProfileImage), cWString());
    AddValueRow(panel, top + 0, kBrushPanelSizeLabel, kTextSize, kBrushPanelSizeConnection, kBrushPanelSizeField,
                kBrushPanelSizeSlider, kTextHelpSize, 0);
    AddValueRow(panel, top + 1, kBrushPanelPowerLabel, kTextPower, kBrushPanelPowerConnection, kBrushPanelPowerField,
                kBrushPanelPowerSlider, kTextHelpPower, kTextPercent);
    // Without the opacity row the rows below it move up.
    const int32_t up = form.opacityRow ? 0 : 1;
    if (form.opacityRow) {
        AddValueRow(panel, top + 2, kBrushPanelOpacityLabel, kTextOpacity, 0, kBrushPanelOpacityField,
                    kBrushPanelOpacitySlider, kTextHelpOpacity, kTextPercent);
    }
    AddValueRow(panel, top + 3 - up, kBrushPanelAspectLabel, kTextAspect, kBrushPanelAspectConnection,
                kBrushPanelAspectField, kBrushPanelAspectSlider, kTextHelpAspect, kTextPercent);
    AddValueRow(panel, top + 4 - up, kBrushPanelAngleLabel, kTextAngle, kBrushPanelAngleConnection,
                kBrushPanelAngleField, kBrushPanelAngleDial, kTextHelpAngle, kTextDegrees);
    // The step row: label, switch, field, slider.
    panel->AddTextAligned(form.stepLabel, Row(top + 5 - up, kLabelX, kLabelWidth), Text(kTextStep), 0);
    panel->AddToggleGadget(form.stepCheck, Row(top + 5 - up, kButtonX, kButtonWidth), cWString(),
                           brush->brush.StepOn != 0);
    panel->SetGadgetHelp(form.stepCheck, Text(kTextHelpStep), cWString());
    panel->AddStringGadget(form.stepField, Row(top + 5 - up, kFieldX, kFieldWidth), cWString());
    panel->SetStringGadgetSuffix(form.stepField, Text(kTextPercent));
    panel->AddGadgetKind14(form.stepSlider, Row(top + 5 - up, kSliderX, kSliderWidth), cWString());
    panel->SetGadgetHelp(form.stepSlider, Text(kTextHelpStepSlider), cWString());
    panel->AddTextAligned(kBrushPanelDryLabel, Row(top + 6 - up, kLabelX, kLabelWidth), Text(kTextDry), 0);
    panel->AddToggleGadget(kBrushPanelDryCheck, Row(top + 6 - up, kButtonX, kButtonWidth), cWString(),
                           brush->brush.Dry != 0);
    panel->SetGadgetHelp(kBrushPanelDryCheck, Text(kTextHelpDry), cWString());
    if (form.gradientRow) {
        panel->AddTextAligned(form.gradientLabel, Row(top + 7 - up, kLabelX, kLabelWidth), Text(kTextGradient), 0);
        panel->AddToggleGadget(kBrushPanelGradientCheck, Row(top + 7 - up, kButtonX, kButtonWidth), cWString(),
                               brush->usesGradient != 0);
        panel->SetGadgetHelp(kBrushPanelGradientCheck, Text(kTextHelpGradient), cWString());
        panel->AddButton(form.gradientButton, Row(top + 7 - up, kFieldX, kFieldWidth + kSliderWidth + 2), cWString(),
                         0);
        panel->SetGadgetHelp(form.gradientButton, Text(kTextHelpGradientButton), cWString());
        // A right click on the ramp opens the gradient editor.
        panel->SetGadgetRightButton(form.gradientButton, true);
    }
    panel->AddActionButton(kBrushPanelResetButton, Row(top + 6 - up, kFieldX, kFieldWidth + kSliderWidth + 2),
                           Text(kTextReset));
    panel->SetGadgetHelp(kBrushPanelResetButton, Text(kTextHelpReset), cWString(u"ResetTool"));
}

void AttachConnections(cBrushTool* brush) {
    cBrushParams& p = brush->brush;
    const struct {
        cConnection* connection;
        int32_t gadget;
    } bindings[] = {{p.ConAspect, kBrushPanelAspectConnection},
                    {p.ConAngle, kBrushPanelAngleConnection},
                    {p.ConPower, kBrushPanelPowerConnection},
                    {p.ConSize, kBrushPanelSizeConnection}};
    for (const auto& binding : bindings) {
        if (binding.connection != nullptr) {
            binding.connection->ShowPreview(p.panel, binding.gadget);
        }
    }
}

void DetachConnections(cBrushTool* brush) {
    cBrushParams& p = brush->brush;
    for (cConnection* connection : {p.ConAspect, p.ConAngle, p.ConPower, p.ConSize}) {
        if (connection != nullptr) {
            connection->ReleasePreview();
        }
    }
}

cConnection* ConnectionOfButton(cBrushTool* brush, int32_t gadget) {
    cBrushParams& p = brush->brush;
    switch (gadget) {
    case kBrushPanelSizeConnection:
        return p.ConSize;
    case kBrushPanelPowerConnection:
        return p.ConPower;
    case kBrushPanelAspectConnection:
        return p.ConAspect;
    case kBrushPanelAngleConnection:
        return p.ConAngle;
    default:
        return nullptr;
    }
}

// The pending stroke is committed when the brush is the one painting on the current shape's context.
void CommitPendingStroke(cBrushTool* brush) {
    cPaintContext* ctx = nToolNeighbours::Hooks().GetCurrentShapeContext();
    if (ctx != nullptr && ctx->tool == brush && brush->ContextChanged != nullptr) {
        brush->ContextChanged(ctx, kContextGeneral);
    }
}

int32_t WrapAngle(int32_t angle) {
    if (angle >= 360) {
        return angle - 360;
    }
    if (angle < 0) {
        return angle + 360;
    }
    return angle;
}

// The shared profile editor follows the brush's profile and tells the brush of its changes.
void RetargetProfileEditor(cBrushTool* brush) {
    if (gHooks.retargetProfileEditor != nullptr && brush->brush.profile != nullptr) {
        gHooks.retargetProfileEditor(brush->brush.profile, BrushProfileChanged, brush);
        gEditorOwner = brush;
    }
}

void FieldEntered(cAIRequester* panel, cBrushTool* brush, int32_t gadget, int32_t subKind) {
    cBrushParams& p = brush->brush;
    switch (gadget) {
    case kBrushPanelSizeField:
        p.Radius = ClampRadius(FieldReal(panel, gadget));
        break;
    case kBrushPanelPowerField:
        p.Power = ClampPercent(FieldInteger(panel, gadget));
        break;
    case kBrushPanelOpacityField:
        p.Opacity = ClampPercent(FieldInteger(panel, gadget));
        RefillOpacityTable(brush);
        CommitPendingStroke(brush);
        break;
    case kBrushPanelAspectField:
        p.Aspect = ClampPercent(FieldInteger(panel, gadget));
        break;
    case kBrushPanelAngleField:
        p.Angle = WrapAngle(FieldInteger(panel, gadget));
        break;
    case kBrushPanelStepField: {
        const double step = FieldReal(panel, Form(brush).stepField);
        p.StepVal = step < 0.0 ? 0.0 : step;
        if (subKind == kSubKindEnter) {
            p.StepOn = 1;
        }
        break;
    }
    case kBrushPanelStepCheck:
        p.StepOn = p.StepOn != 0 ? 0 : 1;
        break;
    case kBrushPanelDryCheck:
        p.Dry = p.Dry != 0 ? 0 : 1;
        CommitPendingStroke(brush);
        break;
    case kBrushPanelGradientCheck:
        // The paint context is bound again, which also tells the brush.
        brush->usesGradient = brush->usesGradient != 0 ? 0 : 1;
        ToolContextChanged(kContextGradient);
        break;
    case kBrushPanelAngleDial:
        CloseAngleDial();
        break;
    case kBrushPanelResetButton:
        if (brush->ResetDefaults != nullptr) {
            brush->ResetDefaults(brush);
        }
        break;
    case kBrushPanelProfileImage:
        RetargetProfileEditor(brush);
        if (gHooks.openProfileEditor != nullptr) {
            gHooks.openProfileEditor();
        }
        break;
    case kBrushPanelGradientButton:
        if (subKind == kSubKindRightRelease && brush->usesGradient != 0 && gHooks.runAction != nullptr) {
            gHooks.runAction("OpenGradient");
        }
        break;
    default:
        return;
    }
}

void SliderMoved(cBrushTool* brush, int32_t gadget, int32_t steps) {
    cBrushParams& p = brush->brush;
    switch (gadget) {
    case kBrushPanelSizeSlider:
        p.Radius = ClampRadius(p.Radius + steps * 0.5);
        break;
    case kBrushPanelPowerSlider:
        p.Power = ClampPercent(p.Power + steps);
        break;
    case kBrushPanelOpacitySlider:
        p.Opacity = ClampPercent(p.Opacity + steps);
        RefillOpacityTable(brush);
        CommitPendingStroke(brush);
        break;
    case kBrushPanelAspectSlider:
        p.Aspect = ClampPercent(p.Aspect + steps);
        break;
    case kBrushPanelAngleDial: {
        // The dial does not keep an overshoot: below 0 is 359, from 360 on is 0.
        const int32_t angle = p.Angle + steps;
        p.Angle = angle < 0 ? 359 : (angle >= 360 ? 0 : angle);
        DrawAngleDial(p.Angle);
        break;
    }
    case kBrushPanelStepSlider: {
        const double step = p.StepVal + steps * 0.5;
        p.StepVal = step < 0.0 ? 0.0 : step;
        p.StepOn = 1;
        break;
    }
    default:
        break;
    }
}

constexpr cRGBAPixel kWhite{255, 255, 255, 255};
constexpr cRGBAPixel kBlack{0, 0, 0, 255};

cRGBABlock* WhiteImage(int32_t size) {
    auto* image = new (std::nothrow) cRGBABlock(size, size);
    if (image == nullptr || image->Width() != size) {
        delete image;
        return nullptr;
    }
    for (int32_t y = 0; y < size; ++y) {
        std::fill_n(image->Row(y), size, kWhite);
    }
    return image;
}

void RedrawImages(cBrushTool* brush) {
    if (!PanelOpen(brush)) {
        return;
    }
    const int32_t size = UiScale(kImageSize);
    DrawDabPreview(brush->brush.panel, brush, kBrushPanelDabPreview, size);
    if (brush->brush.profile != nullptr) {
        DrawProfileImage(brush->brush.panel, *brush->brush.profile, kBrushPanelProfileImage, size);
    }
}

} // namespace

bool DrawDabPreview(cAIRequester* panel, const cBrushTool* brush, int32_t gadget, int32_t size) {
    const cBrushParams& p = brush->brush;
    if (size <= 0 || p.mask == nullptr || p.profile == nullptr) {
        return false;
    }
    const int32_t n = std::max(p.mask->mWidth, p.mask->mHeight);
    const int32_t z = std::max(1, int32_t(std::ceil(double(n) / size)));
    const double falloff = 1.0 - p.Power * 0.01;
    const double peak = 1.0 - falloff * falloff * falloff;
    cMask16Block* mask = MakeRotatedDabMask(*p.profile, peak, double(n) / z * 0.5, p.Aspect * 0.01,
                                            p.Angle * std::numbers::pi / 180.0, 1.0);
    cRGBABlock* image = WhiteImage(size);
    if (mask == nullptr || image == nullptr) {
        delete mask;
        delete image;
        return false;
    }
    const int32_t left = (size - mask->mWidth) / 2;
    const int32_t top = (size - mask->mHeight) / 2;
    for (int32_t y = 0; y < mask->mHeight; ++y) {
        const int32_t row = top + y;
        if (row < 0 || row >= size) {
            continue;
        }
        const uint16_t* samples = mask->Row(y);
        cRGBAPixel* pixels = image->Row(row);
        for (int32_t x = 0; x < mask->mWidth; ++x) {
            const int32_t column = left + x;
            if (column >= 0 && column < size) {
                const auto level = uint8_t(255 - (int32_t(samples[x]) * 255 + 32767) / 65535);
                pixels[column] = cRGBAPixel{level, level, level, 255};
            }
        }
    }
    delete mask;
    if (z != 1) {
        constexpr cRGBAPixel kRed{0, 0, 255, 255};
        cRGBABlock::DrawText(image, 2, size - GetTextLineHeight() - 4, cWString::Format(u"1:%d", z), &kRed);
    }
    return cAIRequester::SetGadgetImage(panel, gadget, image, 0) != 0;
}

bool DrawProfileImage(cAIRequester* panel, const cProfile& profile, int32_t gadget, int32_t size) {
    if (size <= 0) {
        return false;
    }
    std::vector<uint16_t> values(size_t(size) + 1, 0);
    profile.EvaluateTable16(values.data(), size - 1);
    cRGBABlock* image = WhiteImage(size);
    if (image == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < size; ++i) {
        const int32_t column = size - 1 - i;
        const int32_t filled = int32_t(int64_t(size) * (65535 - values[size_t(i)]) / 65535);
        for (int32_t y = 0; y < filled; ++y) {
            image->Row(y)[column] = kBlack;
        }
    }
    return cAIRequester::SetGadgetImage(panel, gadget, image, 0) != 0;
}

void RefreshBrushPanel(cBrushTool* brush) {
    if (brush == nullptr || !PanelOpen(brush)) {
        return;
    }
    cAIRequester* panel = brush->brush.panel;
    const cBrushParams& p = brush->brush;
    cAIRequester::SetStringGadgetText(panel, kBrushPanelSizeField, cWString::Format(u"%.2f", p.Radius));
    cAIRequester::SetStringGadgetText(panel, kBrushPanelPowerField, cWString::Format(u"%d", p.Power));
    if (Form(brush).opacityRow) {
        cAIRequester::SetStringGadgetText(panel, kBrushPanelOpacityField, cWString::Format(u"%d", p.Opacity));
    }
    cAIRequester::SetStringGadgetText(panel, kBrushPanelAspectField, cWString::Format(u"%d", p.Aspect));
    cAIRequester::SetStringGadgetText(panel, kBrushPanelAngleField, cWString::Format(u"%d", p.Angle));
    const cBrushPanelForm& form = Form(brush);
    cAIRequester::SetStringGadgetText(panel, form.stepField, cWString::Format(u"%.2f", p.StepVal));
    cAIRequester::SelectGadget(panel, form.stepCheck, p.StepOn != 0);
    if (form.choiceLabel != 0 && form.choiceText != nullptr) {
        panel->SetGadgetLabel(form.choiceButton, form.choiceText(brush));
    }
    cAIRequester::SelectGadget(panel, kBrushPanelDryCheck, p.Dry != 0);
    if (form.gradientRow) {
        cAIRequester::SelectGadget(panel, kBrushPanelGradientCheck, brush->usesGradient != 0);
    }
}

void BrushBuildPanel(cPaintContext* ctx) {
    if (const cBrushTool* brush = ContextBrush(ctx); brush != nullptr) {
        BuildBrushPanelWithForm(ctx, brush->brush.panelForm);
    }
}

void BuildBrushPanelWithForm(cPaintContext* ctx, const cBrushPanelForm* form) {
    cBrushTool* brush = ContextBrush(ctx);
    if (brush == nullptr) {
        return;
    }
    if (PanelOpen(brush)) {
        if (cAIRequester* window = GetToolsPanelWindow(); window != nullptr) {
            cAIRequester::Raise(window, false);
        }
        return;
    }
    RetargetProfileEditor(brush);
    brush->brush.panelForm = form;
    cAIRequester* panel = OpenBrushPanel(Form(brush).height, BrushPanelEvent, brush);
    if (panel == nullptr) {
        return;
    }
    brush->brush.panel = panel;
    cAIRequester::SetTitle(panel,
                           cWString::Format(u"%ls : %ls", Text(kTextTitle).Text(), GetToolDisplayName(brush).Text()));
    LayOut(panel, brush);
    AttachConnections(brush);
    RefreshBrushPanel(brush);
    RedrawImages(brush);
    RefreshGradientGadget(brush, ctx);
}

int64_t BrushPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cBrushTool* brush = PanelBrush(panel);
    if (brush == nullptr) {
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        DetachConnections(brush);
        nToolKindHooks::Hooks().CloseProfileEditor();
        brush->brush.panel = nullptr;
        cAIRequester::SetUserData(panel, nullptr);
        return 1;
    case kEventFieldEdited:
        // Whole-number fields keep digits only, the real ones digits and points.
        if (auto* edit = static_cast<cStringChangeRecord*>(data); edit != nullptr) {
            if (edit->gadget == kBrushPanelAspectField || edit->gadget == kBrushPanelAngleField ||
                edit->gadget == kBrushPanelPowerField || edit->gadget == kBrushPanelOpacityField) {
                KeepDigits(edit->text);
            } else if (edit->gadget == kBrushPanelSizeField || edit->gadget == Form(brush).stepField) {
                KeepUnsignedReal(edit->text);
            }
        }
        return 1;
    case kEventPressed:
        if (pointer != nullptr) {
            if (cConnection* connection = ConnectionOfButton(brush, pointer->gadget); connection != nullptr) {
                const cPenEvent click = pointer->pen != nullptr ? *pointer->pen : cPenEvent(pointer->x, pointer->y);
                connection->ShowMenu(click);
                return 0;
            }
            if (const cBrushPanelForm& form = Form(brush);
                form.choiceLabel != 0 && pointer->gadget == form.choiceButton && form.choicePressed != nullptr) {
                form.choicePressed(panel, brush);
                RefreshBrushPanel(brush);
            }
            if (pointer->gadget == kBrushPanelAngleDial) {
                OpenAngleDial(panel, kBrushPanelAngleDial, brush->brush.Angle);
            }
            if (CommonId(Form(brush), pointer->gadget) == kBrushPanelGradientButton &&
                pointer->buttons == kSubKindLeftPress && brush->usesGradient != 0 &&
                gHooks.pickGradientPopup != nullptr) {
                gHooks.pickGradientPopup();
            }
        }
        return 1;
    case kEventReleased:
    case kEventValueStep:
        if (pointer == nullptr) {
            return 1;
        }
        if (code == kEventReleased) {
            FieldEntered(panel, brush, CommonId(Form(brush), pointer->gadget), pointer->buttons);
        } else {
            SliderMoved(brush, CommonId(Form(brush), pointer->gadget), pointer->value);
        }
        RebuildDabMask(brush, 1.0, 1.0, 1.0);
        UpdateSpacing(brush);
        RefreshBrushPanel(brush);
        RedrawImages(brush);
        return 1;
    default:
        return 1;
    }
}

void ReleaseBrushPanel(cBrushTool* brush) {
    // The shared profile editor lets go of a brush that goes away.
    if (gEditorOwner == brush) {
        gEditorOwner = nullptr;
        if (gHooks.retargetProfileEditor != nullptr) {
            gHooks.retargetProfileEditor(nullptr, nullptr, nullptr);
        }
    }
    if (!PanelOpen(brush)) {
        brush->brush.panel = nullptr;
        return;
    }
    cAIRequester* panel = brush->brush.panel;
    DetachConnections(brush);
    cAIRequester::SetUserData(panel, nullptr);
    brush->brush.panel = nullptr;
    if (panel == GetToolsPanelArea()) {
        RemoveToolsPanelGadgets();
    }
}

void RefreshGradientGadget(cBrushTool* brush, const cPaintContext* ctx) {
    if (brush == nullptr || !PanelOpen(brush) || !Form(brush).gradientRow) {
        return;
    }
    const int32_t button = Form(brush).gradientButton;
    cAIRequester* panel = brush->brush.panel;
    const cRGBAPixel* ramp = ctx != nullptr ? ctx->GetSpanContext().mRamp : nullptr;
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(panel, button, &width, &height);
    if (brush->usesGradient == 0 || ramp == nullptr || width <= 0 || height <= 0) {
        cAIRequester::SetGadgetImage(panel, button, nullptr, 0);
        return;
    }
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    if (image == nullptr || image->Width() != width) {
        delete image;
        return;
    }
    for (int32_t y = 0; y < height; ++y) {
        cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            row[x] = ramp[int64_t(x) * 256 / width];
        }
    }
    image->CompositeOnCheckerboard(0xFF000000u, 0xFFFFFFFFu, 4);
    constexpr uint32_t kScalableImage = 0x4;
    cAIRequester::SetGadgetImage(panel, button, image, kScalableImage);
}

void BrushProfileChanged(void* owner) {
    auto* brush = static_cast<cBrushTool*>(owner);
    if (brush == nullptr) {
        return;
    }
    if (PanelOpen(brush) && brush->brush.profile != nullptr) {
        DrawProfileImage(brush->brush.panel, *brush->brush.profile, kBrushPanelProfileImage, UiScale(kImageSize));
    }
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    if (PanelOpen(brush)) {
        DrawDabPreview(brush->brush.panel, brush, kBrushPanelDabPreview, UiScale(kImageSize));
    }
}

void RefreshBrushProfile(cBrushTool* brush) {
    if (gHooks.refreshProfileEditor != nullptr) {
        gHooks.refreshProfileEditor();
    }
    if (brush != nullptr && PanelOpen(brush) && brush->brush.profile != nullptr) {
        DrawProfileImage(brush->brush.panel, *brush->brush.profile, kBrushPanelProfileImage, UiScale(kImageSize));
    }
}

void ShowBrushRadius(cBrushTool* brush) {
    if (brush == nullptr || !PanelOpen(brush)) {
        return;
    }
    cAIRequester::SetStringGadgetText(brush->brush.panel, kBrushPanelSizeField,
                                      cWString::Format(u"%.2f", brush->brush.Radius));
    DrawDabPreview(brush->brush.panel, brush, kBrushPanelDabPreview, UiScale(kImageSize));
}

void SetBrushPanelHooks(const cBrushPanelHooks& hooks) {
    gHooks = hooks;
}
