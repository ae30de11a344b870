// The oil brush's options panel: the dab preview and the profile image, the dab kind, the rows of size, power,
// opacity, light, aspect and angle, the spacing and dry switches and the reset button. Its events write the settings
// within the panel's limits and rebuild mask and spacing, so that the next dab follows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <string>

#include "config/localisation.h"
#include "effects/values/profile.h"
#include "foundation/geometry.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/draw_on_image.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/oil_brush.h"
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

constexpr uint32_t kTextTitle = 23200;
constexpr uint32_t kTextSize = 23250;
constexpr uint32_t kTextPower = 23251;
constexpr uint32_t kTextOpacity = 23252;
constexpr uint32_t kTextAspect = 23253;
constexpr uint32_t kTextAngle = 23254;
constexpr uint32_t kTextStep = 23255;
constexpr uint32_t kTextDry = 23256;
constexpr uint32_t kTextReset = 23258;
constexpr uint32_t kTextLight = 23260;
constexpr uint32_t kTextGrain = 23280;
constexpr uint32_t kTextFirstGrain = 23281;
constexpr uint32_t kTextPercent = 1050;
constexpr uint32_t kTextDegrees = 1051;
constexpr uint32_t kHelpDabPreview = 23400;
constexpr uint32_t kHelpProfileImage = 23401;
constexpr uint32_t kHelpConnection = 23402;
constexpr uint32_t kHelpStepField = 23403;
constexpr uint32_t kHelpSize = 23450;
constexpr uint32_t kHelpPower = 23451;
constexpr uint32_t kHelpOpacity = 23452;
constexpr uint32_t kHelpAspect = 23453;
constexpr uint32_t kHelpAngle = 23454;
constexpr uint32_t kHelpStep = 23455;
constexpr uint32_t kHelpDry = 23456;
constexpr uint32_t kHelpReset = 23458;
constexpr uint32_t kHelpLight = 23460;
constexpr uint32_t kHelpGrain = 23480;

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
constexpr int32_t kArrowsX = 128;
constexpr int32_t kArrowsWidth = 60;

const cWString& Text(uint32_t id) {
    return GetLocalizedText(id);
}

cIntRect Row(int32_t row, int32_t x, int32_t width) {
    return cIntRect{false, x, kFirstRow + row * kRowStep, width, kRowHeight};
}

cOilBrushTool* PanelOil(cAIRequester* panel) {
    return static_cast<cOilBrushTool*>(cAIRequester::GetUserData(panel));
}

bool PanelOpen(const cOilBrushTool* brush) {
    return brush->brush.panel != nullptr && IsRequesterValid(brush->brush.panel);
}

std::string Narrow(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

int32_t FieldInteger(cAIRequester* panel, int32_t id) {
    return int32_t(std::strtol(Narrow(cAIRequester::GetGadgetText(panel, id)).c_str(), nullptr, 10));
}

double FieldReal(cAIRequester* panel, int32_t id) {
    const double value = std::strtod(Narrow(cAIRequester::GetGadgetText(panel, id)).c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

int32_t ClampPercent(int32_t value) {
    return std::clamp(value, 1, 100);
}

double ClampRadius(double value) {
    return std::clamp(value, kBrushMinimumRadius, kBrushMaximumRadius);
}

double ClampLight(double value) {
    return std::clamp(value, kOilMinimumLight, kOilMaximumLight);
}

const cWString& GrainText(int32_t grain) {
    return Text(kTextFirstGrain + uint32_t(std::clamp(grain, 0, kOilGrainCount - 1)));
}

void AddValueRow(cAIRequester* panel, int32_t row, int32_t label, uint32_t labelText, int32_t button, int32_t field,
                 int32_t arrows, uint32_t fieldHelp, uint32_t suffix) {
    panel->AddTextAligned(label, Row(row, kLabelX, kLabelWidth), Text(labelText), 0);
    if (button != 0) {
        panel->AddDragButton(button, Row(row, kButtonX, kButtonWidth), cWString());
        panel->SetGadgetHelp(button, Text(kHelpConnection), cWString());
    }
    panel->AddStringGadget(field, Row(row, kFieldX, kFieldWidth), cWString());
    panel->SetGadgetHelp(field, Text(fieldHelp), cWString());
    if (suffix != 0) {
        panel->SetStringGadgetSuffix(field, Text(suffix));
    }
    panel->AddGadgetKind14(arrows, Row(row, kArrowsX, kArrowsWidth), cWString());
}

void LayOut(cAIRequester* panel, const cOilBrushTool* brush) {
    const cBrushParams& p = brush->brush;
    panel->AddText(kBrushPanelDabPreview, cIntRect{false, 8, 2, kImageSize, kImageSize}, cWString());
    panel->SetGadgetHelp(kBrushPanelDabPreview, Text(kHelpDabPreview), cWString());
    panel->AddText(kBrushPanelProfileImage, cIntRect{false, 100, 2, kImageSize, kImageSize}, cWString());
    panel->SetGadgetHelp(kBrushPanelProfileImage, Text(kHelpProfileImage), cWString());
    panel->AddTextAligned(kGrainLabel, Row(0, kLabelX, kLabelWidth), Text(kTextGrain), 0);
    panel->AddButton(kGrainChoice, Row(0, kFieldX, kFieldWidth + kArrowsWidth + 2), GrainText(brush->oil.Grain), 0);
    panel->SetGadgetHelp(kGrainChoice, Text(kHelpGrain), cWString());
    AddValueRow(panel, 1, kBrushPanelSizeLabel, kTextSize, kBrushPanelSizeConnection, kBrushPanelSizeField,
                kBrushPanelSizeSlider, kHelpSize, 0);
    AddValueRow(panel, 2, kBrushPanelPowerLabel, kTextPower, kBrushPanelPowerConnection, kBrushPanelPowerField,
                kBrushPanelPowerSlider, kHelpPower, kTextPercent);
    AddValueRow(panel, 3, kOpacityLabel, kTextOpacity, 0, kOpacityField, kOpacityArrows, kHelpOpacity, kTextPercent);
    AddValueRow(panel, 4, kLightLabel, kTextLight, 0, kLightField, kLightArrows, kHelpLight, kTextPercent);
    AddValueRow(panel, 5, kBrushPanelAspectLabel, kTextAspect, kBrushPanelAspectConnection, kBrushPanelAspectField,
                kBrushPanelAspectSlider, kHelpAspect, kTextPercent);
    AddValueRow(panel, 6, kBrushPanelAngleLabel, kTextAngle, kBrushPanelAngleConnection, kBrushPanelAngleField,
                kBrushPanelAngleDial, kHelpAngle, kTextDegrees);
    panel->AddTextAligned(kStepLabel, Row(7, kLabelX, kLabelWidth), Text(kTextStep), 0);
    panel->AddToggleGadget(kStepCheck, Row(7, kButtonX, kButtonWidth), cWString(), p.StepOn != 0);
    panel->SetGadgetHelp(kStepCheck, Text(kHelpStep), cWString());
    panel->AddStringGadget(kStepField, Row(7, kFieldX, kFieldWidth), cWString());
    panel->SetStringGadgetSuffix(kStepField, Text(kTextPercent));
    panel->SetGadgetHelp(kStepField, Text(kHelpStepField), cWString());
    panel->AddGadgetKind14(kStepArrows, Row(7, kArrowsX, kArrowsWidth), cWString());
    panel->AddTextAligned(kDryLabel, Row(8, kLabelX, kLabelWidth), Text(kTextDry), 0);
    panel->AddToggleGadget(kDryCheck, Row(8, kButtonX, kButtonWidth), cWString(), p.Dry != 0);
    panel->SetGadgetHelp(kDryCheck, Text(kHelpDry), cWString());
    panel->AddActionButton(kResetButton, Row(8, kFieldX, kFieldWidth + kArrowsWidth + 2), Text(kTextReset));
    panel->SetGadgetHelp(kResetButton, Text(kHelpReset), cWString(u"ResetTool"));
}

void AttachConnections(cOilBrushTool* brush) {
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

void DetachConnections(cOilBrushTool* brush) {
    cBrushParams& p = brush->brush;
    for (cConnection* connection : {p.ConAspect, p.ConAngle, p.ConPower, p.ConSize}) {
        if (connection != nullptr) {
            connection->ReleasePreview();
        }
    }
}

cConnection* ConnectionOfButton(cOilBrushTool* brush, int32_t gadget) {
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

// The brush's context change on the current shape's context when the brush paints there: the pending height is
// committed and the colour tables built anew.
void ChangeContext(cOilBrushTool* brush) {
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

void ChooseGrain(cAIRequester* panel, cOilBrushTool* brush) {
    cAIMenu menu;
    for (int32_t i = 0; i < kOilGrainCount; ++i) {
        menu.AddItem(GrainText(i), i, i == brush->oil.Grain ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, brush->oil.Grain, kMenuBelow, panel, kGrainChoice);
    if (chosen >= 0 && chosen < kOilGrainCount) {
        brush->oil.Grain = chosen;
        panel->SetGadgetLabel(kGrainChoice, GrainText(chosen));
    }
}

void FieldEntered(cAIRequester* panel, cOilBrushTool* brush, int32_t gadget) {
    cBrushParams& p = brush->brush;
    switch (gadget) {
    case kBrushPanelSizeField:
        p.Radius = ClampRadius(FieldReal(panel, gadget));
        break;
    case kBrushPanelPowerField:
        p.Power = ClampPercent(FieldInteger(panel, gadget));
        break;
    case kOpacityField:
        p.Opacity = ClampPercent(FieldInteger(panel, gadget));
        ChangeContext(brush);
        break;
    case kLightField:
        brush->oil.Light = ClampLight(FieldReal(panel, gadget));
        ChangeContext(brush);
        break;
    case kBrushPanelAspectField:
        p.Aspect = ClampPercent(FieldInteger(panel, gadget));
        break;
    case kBrushPanelAngleField:
        p.Angle = WrapAngle(FieldInteger(panel, gadget));
        break;
    case kStepField:
        p.StepVal = std::max(FieldReal(panel, gadget), 0.0);
        p.StepOn = 1;
        break;
    case kStepCheck:
        p.StepOn = p.StepOn != 0 ? 0 : 1;
        break;
    case kDryCheck:
        p.Dry = p.Dry != 0 ? 0 : 1;
        ChangeContext(brush);
        break;
    case kBrushPanelAngleDial:
        CloseAngleDial();
        break;
    case kResetButton:
        if (brush->ResetDefaults != nullptr) {
            brush->ResetDefaults(brush);
        }
        break;
    default:
        break;
    }
}

void ArrowsStepped(cOilBrushTool* brush, int32_t gadget, int32_t steps) {
    cBrushParams& p = brush->brush;
    switch (gadget) {
    case kBrushPanelSizeSlider:
        p.Radius = ClampRadius(p.Radius + steps * 0.5);
        break;
    case kBrushPanelPowerSlider:
        p.Power = ClampPercent(p.Power + steps);
        break;
    case kOpacityArrows:
        p.Opacity = ClampPercent(p.Opacity + steps);
        ChangeContext(brush);
        break;
    case kLightArrows:
        brush->oil.Light = ClampLight(brush->oil.Light + steps);
        ChangeContext(brush);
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
    case kStepArrows:
        p.StepVal = std::max(p.StepVal + steps * 0.5, 0.0);
        p.StepOn = 1;
        break;
    default:
        break;
    }
}

constexpr cRGBAPixel kWhite{255, 255, 255, 255};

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

void RedrawImages(cOilBrushTool* brush) {
    if (!PanelOpen(brush)) {
        return;
    }
    const int32_t size = UiScale(kImageSize);
    DrawOilDabPreview(brush->brush.panel, brush, kBrushPanelDabPreview, size);
    if (brush->brush.profile != nullptr) {
        DrawProfileImage(brush->brush.panel, *brush->brush.profile, kBrushPanelProfileImage, size);
    }
}

} // namespace

bool DrawOilDabPreview(cAIRequester* panel, const cOilBrushTool* brush, int32_t gadget, int32_t size) {
    const cBrushParams& p = brush->brush;
    if (size <= 0 || p.mask == nullptr || p.profile == nullptr) {
        return false;
    }
    const int32_t m = std::max(p.mask->mWidth, p.mask->mHeight);
    const int32_t z = std::max(1, int32_t(std::ceil(double(m) / size)));
    const double falloff = 1.0 - p.Power * 0.01;
    const double strength = 1.0 - falloff * falloff * falloff;
    const double radius = double(m) / z * 0.5;
    const double angle = p.Angle * std::numbers::pi / 180.0;
    const int32_t grain = std::clamp(brush->oil.Grain, 0, kOilGrainCount - 1);
    cMask16Block* mask = grain == kOilGrainSmooth
                             ? MakeRotatedDabMask(*p.profile, strength, radius, p.Aspect * 0.01, angle, 1.0)
                             : MakeGrainDabMask(*p.profile, strength, radius, p.Aspect * 0.01, angle,
                                                OilBristleRadius(grain), brush->oil.bristleSeed, 1.0);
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
                const auto level = uint8_t(255 - (samples[x] >> 8));
                pixels[column] = cRGBAPixel{level, level, level, 255};
            }
        }
    }
    delete mask;
    if (z != 1) {
        // The scale of a dab too large for the image, in red at the lower left.
        const cRGBAPixel red{0, 0, 255, 255};
        cRGBABlock::DrawText(image, 2, size - GetTextLineHeight() - 2, cWString::Format(u"1:%d", z), &red);
    }
    return cAIRequester::SetGadgetImage(panel, gadget, image, 0) != 0;
}

void RedrawOilDabPreview(cOilBrushTool* brush) {
    if (PanelOpen(brush)) {
        DrawOilDabPreview(brush->brush.panel, brush, kBrushPanelDabPreview, UiScale(kImageSize));
    }
}

void RefreshOilPanel(cOilBrushTool* brush) {
    if (brush == nullptr || !PanelOpen(brush)) {
        return;
    }
    cAIRequester* panel = brush->brush.panel;
    const cBrushParams& p = brush->brush;
    cAIRequester::SetStringGadgetText(panel, kBrushPanelSizeField, cWString::Format(u"%.2f", p.Radius));
    cAIRequester::SetStringGadgetText(panel, kBrushPanelPowerField, cWString::Format(u"%d", p.Power));
    cAIRequester::SetStringGadgetText(panel, kOpacityField, cWString::Format(u"%d", p.Opacity));
    cAIRequester::SetStringGadgetText(panel, kLightField, cWString::Format(u"%0.2f", brush->oil.Light));
    cAIRequester::SetStringGadgetText(panel, kBrushPanelAspectField, cWString::Format(u"%d", p.Aspect));
    cAIRequester::SetStringGadgetText(panel, kBrushPanelAngleField, cWString::Format(u"%d", p.Angle));
    cAIRequester::SetStringGadgetText(panel, kStepField, cWString::Format(u"%.2f", p.StepVal));
    cAIRequester::SelectGadget(panel, kStepCheck, p.StepOn != 0);
    cAIRequester::SelectGadget(panel, kDryCheck, p.Dry != 0);
    panel->SetGadgetLabel(kGrainChoice, GrainText(brush->oil.Grain));
    RedrawImages(brush);
}

void OilBuildPanel(cPaintContext* ctx) {
    auto* brush = static_cast<cOilBrushTool*>(ctx->tool);
    if (brush == nullptr) {
        return;
    }
    if (PanelOpen(brush)) {
        if (cAIRequester* window = GetToolsPanelWindow(); window != nullptr) {
            cAIRequester::Raise(window, false);
        }
        return;
    }
    nToolKindHooks::Hooks().CloseProfileEditor();
    cAIRequester* panel = OpenBrushPanel(kPanelHeight, OilPanelEvent, brush);
    if (panel == nullptr) {
        return;
    }
    brush->brush.panel = panel;
    cAIRequester::SetTitle(panel,
                           cWString::Format(u"%ls : %ls", Text(kTextTitle).Text(), GetToolDisplayName(brush).Text()));
    LayOut(panel, brush);
    AttachConnections(brush);
    RefreshOilPanel(brush);
}

int64_t OilPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cOilBrushTool* brush = PanelOil(panel);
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
                edit->gadget == kBrushPanelPowerField || edit->gadget == kOpacityField) {
                KeepDigits(edit->text);
            } else if (edit->gadget == kBrushPanelSizeField || edit->gadget == kStepField ||
                       edit->gadget == kLightField) {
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
            if (pointer->gadget == kBrushPanelAngleDial) {
                OpenAngleDial(panel, kBrushPanelAngleDial, brush->brush.Angle);
            } else if (pointer->gadget == kGrainChoice) {
                ChooseGrain(panel, brush);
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
            FieldEntered(panel, brush, pointer->gadget);
        } else {
            ArrowsStepped(brush, pointer->gadget, pointer->value);
        }
        RebuildOilDabMask(brush, 1.0, 1.0, 1.0);
        UpdateSpacing(brush);
        RefreshOilPanel(brush);
        return 1;
    default:
        return 1;
    }
}
