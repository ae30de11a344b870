// The pen's options panel: size, power and opacity rows, the dry, gradient and anti-aliasing switches and the reset
// button, opened in the tools panel's area. Its events write the settings with the panel's limits; the pen reads them
// at its next band, so nothing needs rebuilding.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "config/localisation.h"
#include "foundation/geometry.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "shell/input_queue.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/pen.h"
#include "tools/framework/connection.h"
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
constexpr uint32_t kTextDry = 23256;
constexpr uint32_t kTextGradient = 23257;
constexpr uint32_t kTextReset = 23258;
constexpr uint32_t kTextAliasing = 23259;
constexpr uint32_t kTextPercent = 1050;
constexpr uint32_t kHelpConnection = 23402;
constexpr uint32_t kHelpGradientButton = 23404;
constexpr uint32_t kHelpSize = 23450;
constexpr uint32_t kHelpPower = 23451;
constexpr uint32_t kHelpOpacity = 23452;
constexpr uint32_t kHelpDry = 23456;
constexpr uint32_t kHelpGradient = 23457;
constexpr uint32_t kHelpReset = 23458;
constexpr uint32_t kHelpAliasing = 23459;

// Layout in interface units: one row per setting from the top.
constexpr int32_t kFirstRow = 2;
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

const cWString& Text(uint32_t id) {
    return GetLocalizedText(id);
}

cIntRect Row(int32_t row, int32_t x, int32_t width) {
    return cIntRect{false, x, kFirstRow + row * kRowStep, width, kRowHeight};
}

cPenTool* PanelPen(cAIRequester* panel) {
    return static_cast<cPenTool*>(cAIRequester::GetUserData(panel));
}

bool PanelOpen(const cPenTool* pen) {
    return pen->pen.panel != nullptr && IsRequesterValid(pen->pen.panel);
}

std::string Narrow(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// A field's leading integer or real; text that is no number reads as 0.
int32_t FieldInteger(cAIRequester* panel, int32_t id) {
    const long value = std::strtol(Narrow(cAIRequester::GetGadgetText(panel, id)).c_str(), nullptr, 10);
    return int32_t(std::clamp<long>(value, -1000000000L, 1000000000L));
}

double FieldReal(cAIRequester* panel, int32_t id) {
    return std::strtod(Narrow(cAIRequester::GetGadgetText(panel, id)).c_str(), nullptr);
}

int32_t ClampPercent(int32_t value) {
    return std::clamp(value, 1, 100);
}

double ClampRadius(double value, double minimum) {
    // A field that reads as no finite number takes the smallest radius.
    if (!(value >= minimum)) {
        return minimum;
    }
    return std::min(value, kPenMaximumRadius);
}

void AddValueRow(cAIRequester* panel, int32_t row, int32_t label, uint32_t labelText, int32_t button, int32_t field,
                 int32_t slider, uint32_t fieldHelp, uint32_t suffix) {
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
    panel->AddGadgetKind14(slider, Row(row, kSliderX, kSliderWidth), cWString());
}

void AddSwitchRow(cAIRequester* panel, int32_t row, int32_t label, uint32_t labelText, int32_t check, bool on,
                  uint32_t help) {
    panel->AddTextAligned(label, Row(row, kLabelX, kLabelWidth), Text(labelText), 0);
    panel->AddToggleGadget(check, Row(row, kButtonX, kButtonWidth), cWString(), on);
    panel->SetGadgetHelp(check, Text(help), cWString());
}

void LayOut(cAIRequester* panel, const cPenTool* pen) {
    const cPenParams& p = pen->pen;
    AddValueRow(panel, 0, kBrushPanelSizeLabel, kTextSize, kBrushPanelSizeConnection, kBrushPanelSizeField,
                kBrushPanelSizeSlider, kHelpSize, 0);
    AddValueRow(panel, 1, kBrushPanelPowerLabel, kTextPower, kBrushPanelPowerConnection, kBrushPanelPowerField,
                kBrushPanelPowerSlider, kHelpPower, kTextPercent);
    AddValueRow(panel, 2, kPenPanelOpacityLabel, kTextOpacity, 0, kBrushPanelOpacityField, kPenPanelOpacitySlider,
                kHelpOpacity, kTextPercent);
    AddSwitchRow(panel, 3, kBrushPanelDryLabel, kTextDry, kBrushPanelDryCheck, p.Dry != 0, kHelpDry);
    AddSwitchRow(panel, 4, kBrushPanelGradientLabel, kTextGradient, kBrushPanelGradientCheck, pen->usesGradient != 0,
                 kHelpGradient);
    panel->AddButton(kBrushPanelGradientButton, Row(4, kFieldX, kFieldWidth + kSliderWidth + 2), cWString(), 0);
    panel->SetGadgetHelp(kBrushPanelGradientButton, Text(kHelpGradientButton), cWString());
    AddSwitchRow(panel, 5, kPenPanelAliasingLabel, kTextAliasing, kPenPanelAliasingCheck, p.Aliasing != 0,
                 kHelpAliasing);
    panel->AddActionButton(kBrushPanelResetButton, Row(3, kFieldX, kFieldWidth + kSliderWidth + 2), Text(kTextReset));
    panel->SetGadgetHelp(kBrushPanelResetButton, Text(kHelpReset), cWString(u"ResetTool"));
}

void AttachConnections(cPenTool* pen) {
    cPenParams& p = pen->pen;
    if (p.ConPower != nullptr) {
        p.ConPower->ShowPreview(p.panel, kBrushPanelPowerConnection);
    }
    if (p.ConSize != nullptr) {
        p.ConSize->ShowPreview(p.panel, kBrushPanelSizeConnection);
    }
}

void DetachConnections(cPenTool* pen) {
    cPenParams& p = pen->pen;
    for (cConnection* connection : {p.ConPower, p.ConSize}) {
        if (connection != nullptr) {
            connection->ReleasePreview();
        }
    }
}

cConnection* ConnectionOfButton(cPenTool* pen, int32_t gadget) {
    if (gadget == kBrushPanelSizeConnection) {
        return pen->pen.ConSize;
    }
    if (gadget == kBrushPanelPowerConnection) {
        return pen->pen.ConPower;
    }
    return nullptr;
}

// The pen's own context change on the current shape's context, when the pen is the one painting there: the pending
// stroke is committed with the old setting before the next one paints with the new.
void PenChanged(cPenTool* pen) {
    cPaintContext* ctx = nToolNeighbours::Hooks().GetCurrentShapeContext();
    if (ctx != nullptr && ctx->tool == pen && pen->ContextChanged != nullptr) {
        pen->ContextChanged(ctx, kContextGeneral);
    }
}

void FieldEntered(cAIRequester* panel, cPenTool* pen, int32_t gadget) {
    cPenParams& p = pen->pen;
    switch (gadget) {
    case kBrushPanelSizeField:
        p.Radius = ClampRadius(FieldReal(panel, gadget), kPenMinimumRadius);
        break;
    case kBrushPanelPowerField:
        p.Power = ClampPercent(FieldInteger(panel, gadget));
        break;
    case kBrushPanelOpacityField:
        p.Opacity = ClampPercent(FieldInteger(panel, gadget));
        BuildPenOpacityTable(p);
        PenChanged(pen);
        break;
    case kBrushPanelDryCheck:
        p.Dry = p.Dry != 0 ? 0 : 1;
        PenChanged(pen);
        break;
    case kPenPanelAliasingCheck:
        p.Aliasing = p.Aliasing != 0 ? 0 : 1;
        PenChanged(pen);
        break;
    case kBrushPanelGradientCheck:
        // The paint context is bound again, which also tells the pen.
        pen->usesGradient = pen->usesGradient != 0 ? 0 : 1;
        ToolContextChanged(kContextGradient);
        break;
    case kBrushPanelResetButton:
        if (pen->ResetDefaults != nullptr) {
            pen->ResetDefaults(pen);
        }
        break;
    default:
        break;
    }
}

void SliderMoved(cPenTool* pen, int32_t gadget, int32_t steps) {
    cPenParams& p = pen->pen;
    switch (gadget) {
    case kBrushPanelSizeSlider:
        p.Radius = ClampRadius(p.Radius + steps * 0.5, kPenSliderMinimumRadius);
        break;
    case kBrushPanelPowerSlider:
        p.Power = ClampPercent(p.Power + steps);
        break;
    case kPenPanelOpacitySlider:
        p.Opacity = ClampPercent(p.Opacity + steps);
        BuildPenOpacityTable(p);
        PenChanged(pen);
        break;
    default:
        break;
    }
}

} // namespace

void RefreshPenPanel(cPenTool* pen) {
    if (pen == nullptr || !PanelOpen(pen)) {
        return;
    }
    cAIRequester* panel = pen->pen.panel;
    const cPenParams& p = pen->pen;
    cAIRequester::SetStringGadgetText(panel, kBrushPanelSizeField, cWString::Format(u"%.2f", p.Radius));
    cAIRequester::SetStringGadgetText(panel, kBrushPanelPowerField, cWString::Format(u"%d", p.Power));
    cAIRequester::SetStringGadgetText(panel, kBrushPanelOpacityField, cWString::Format(u"%d", p.Opacity));
    cAIRequester::SelectGadget(panel, kBrushPanelDryCheck, p.Dry != 0);
    cAIRequester::SelectGadget(panel, kBrushPanelGradientCheck, pen->usesGradient != 0);
    cAIRequester::SelectGadget(panel, kPenPanelAliasingCheck, p.Aliasing != 0);
}

void PenBuildPanel(cPaintContext* ctx) {
    cPenTool* pen = ContextPen(ctx);
    if (pen == nullptr) {
        return;
    }
    if (PanelOpen(pen)) {
        if (cAIRequester* window = GetToolsPanelWindow(); window != nullptr) {
            cAIRequester::Raise(window, false);
        }
        return;
    }
    nToolKindHooks::Hooks().CloseProfileEditor();
    cAIRequester* panel = OpenBrushPanel(kPenPanelHeight, PenPanelEvent, pen);
    if (panel == nullptr) {
        return;
    }
    pen->pen.panel = panel;
    cAIRequester::SetTitle(panel,
                           cWString::Format(u"%ls : %ls", Text(kTextTitle).Text(), GetToolDisplayName(pen).Text()));
    LayOut(panel, pen);
    AttachConnections(pen);
    RefreshPenPanel(pen);
}

int64_t PenPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    cPenTool* pen = PanelPen(panel);
    if (pen == nullptr) {
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventDeleted:
        DetachConnections(pen);
        pen->pen.panel = nullptr;
        cAIRequester::SetUserData(panel, nullptr);
        return 1;
    case kEventFieldEdited:
        // The radius keeps digits and points, power and opacity digits only.
        if (auto* edit = static_cast<cStringChangeRecord*>(data); edit != nullptr) {
            if (edit->gadget == kBrushPanelPowerField || edit->gadget == kBrushPanelOpacityField) {
                KeepDigits(edit->text);
            } else if (edit->gadget == kBrushPanelSizeField) {
                KeepUnsignedReal(edit->text);
            }
        }
        return 1;
    case kEventPressed:
        if (pointer != nullptr) {
            if (cConnection* connection = ConnectionOfButton(pen, pointer->gadget); connection != nullptr) {
                const cPenEvent click = pointer->pen != nullptr ? *pointer->pen : cPenEvent(pointer->x, pointer->y);
                connection->ShowMenu(click);
                return 0;
            }
        }
        return 1;
    case kEventReleased:
    case kEventValueStep:
        if (pointer == nullptr) {
            return 1;
        }
        if (code == kEventReleased) {
            FieldEntered(panel, pen, pointer->gadget);
        } else {
            SliderMoved(pen, pointer->gadget, pointer->value);
        }
        // The event may have closed the panel (a reset that rebuilds the tools panel, for one).
        RefreshPenPanel(pen);
        return 1;
    default:
        return 1;
    }
}

void ReleasePenPanel(cPenTool* pen) {
    if (!PanelOpen(pen)) {
        pen->pen.panel = nullptr;
        return;
    }
    cAIRequester* panel = pen->pen.panel;
    DetachConnections(pen);
    cAIRequester::SetUserData(panel, nullptr);
    pen->pen.panel = nullptr;
    if (panel == GetToolsPanelArea()) {
        RemoveToolsPanelGadgets();
    }
}
