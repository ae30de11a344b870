// The pen's options panel: size, power and opacity rows, the dry, gradient and anti-aliasing switches and the reset
// button, opened in the tools panel's area. Its events write the settings with the panel's limits; the pen reads them
// at its next band, so nothing needs rebuilding.
#include <algorithm>

#include "gui/messages.h"
#include "gui/requester.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/brushes/pen.h"
#include "tools/framework/connection.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/panel/tools_panel.h"

namespace {

using namespace nPanelRows;

// Layout in interface units: one row per setting from the top.
constexpr int32_t kPenFirstRow = 2;
// The gradient button picks a stored gradient at a first-button press and opens the gradient editor at a
// second-button release, both only while the pen paints with the gradient.
constexpr int32_t kPenGradientPickPress = 1;
constexpr int32_t kPenGradientEditRelease = 2;

cPenTool* PanelPen(cAIRequester* panel) {
    return static_cast<cPenTool*>(cAIRequester::GetUserData(panel));
}

bool PenPanelOpen(const cPenTool* pen) {
    return nPanelRows::PanelOpen(pen->pen.panel);
}

// A field's leading integer, held to what an int takes comfortably.
int32_t PenFieldInteger(cAIRequester* panel, int32_t id) {
    return int32_t(std::clamp<long>(FieldLong(panel, id), -1000000000L, 1000000000L));
}

double ClampPanelRadius(double value, double minimum) {
    // A field that reads as no finite number takes the smallest radius.
    if (!(value >= minimum)) {
        return minimum;
    }
    return std::min(value, kPenMaximumRadius);
}

void LayOutPenPanel(cAIRequester* panel, const cPenTool* pen) {
    const cPenParams& p = pen->pen;
    AddValueRow(panel, kPenFirstRow, 0, kBrushPanelSizeLabel, kTextSize, kBrushPanelSizeConnection,
                kBrushPanelSizeField, kBrushPanelSizeSlider, kHelpSize, 0);
    AddValueRow(panel, kPenFirstRow, 1, kBrushPanelPowerLabel, kTextPower, kBrushPanelPowerConnection,
                kBrushPanelPowerField, kBrushPanelPowerSlider, kHelpPower, kTextPercent);
    AddValueRow(panel, kPenFirstRow, 2, kPenPanelOpacityLabel, kTextOpacity, 0, kBrushPanelOpacityField,
                kPenPanelOpacitySlider, kHelpOpacity, kTextPercent);
    AddDryRow(panel, kPenFirstRow, 3, kBrushPanelDryLabel, kBrushPanelDryCheck, p.Dry != 0);
    AddGradientRow(panel, kPenFirstRow, 4, kBrushPanelGradientLabel, kBrushPanelGradientCheck,
                   kBrushPanelGradientButton, pen->usesGradient != 0);
    AddSwitchRow(panel, kPenFirstRow, 5, kPenPanelAliasingLabel, kTextAliasing, kPenPanelAliasingCheck, p.Aliasing != 0,
                 kHelpAliasing);
    AddResetButton(panel, kPenFirstRow, 3, kBrushPanelResetButton);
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

// A change of opacity, dry or anti-aliasing commits the pen's pending stroke with the old setting before the next one
// paints with the new.
void PenFieldEntered(cAIRequester* panel, cPenTool* pen, int32_t gadget) {
    cPenParams& p = pen->pen;
    switch (gadget) {
    case kBrushPanelSizeField:
        p.Radius = ClampPanelRadius(FieldReal(panel, gadget), kPenMinimumRadius);
        break;
    case kBrushPanelPowerField:
        p.Power = ClampPercent(PenFieldInteger(panel, gadget));
        break;
    case kBrushPanelOpacityField:
        p.Opacity = ClampPercent(PenFieldInteger(panel, gadget));
        BuildPenOpacityTable(p);
        CommitPendingStroke(pen);
        break;
    case kBrushPanelDryCheck:
        FlipAndCommit(p.Dry, pen);
        break;
    case kPenPanelAliasingCheck:
        FlipAndCommit(p.Aliasing, pen);
        break;
    case kBrushPanelGradientCheck:
        FlipGradient(pen);
        break;
    case kBrushPanelResetButton:
        ResetTool(pen);
        break;
    default:
        break;
    }
}

void PenGradientButton(const cPenTool* pen, uint32_t code, int32_t buttons) {
    if (pen->usesGradient == 0) {
        return;
    }
    const cBrushPanelHooks& hooks = GetBrushPanelHooks();
    if (code == kEventPressed && buttons == kPenGradientPickPress && hooks.pickGradientPopup != nullptr) {
        hooks.pickGradientPopup();
    } else if (code == kEventReleased && buttons == kPenGradientEditRelease && hooks.runAction != nullptr) {
        hooks.runAction("OpenGradient");
    }
}

void PenSliderMoved(cPenTool* pen, int32_t gadget, int32_t steps) {
    cPenParams& p = pen->pen;
    switch (gadget) {
    case kBrushPanelSizeSlider:
        p.Radius = ClampPanelRadius(p.Radius + steps * 0.5, kPenSliderMinimumRadius);
        break;
    case kBrushPanelPowerSlider:
        p.Power = ClampPercent(p.Power + steps);
        break;
    case kPenPanelOpacitySlider:
        p.Opacity = ClampPercent(p.Opacity + steps);
        BuildPenOpacityTable(p);
        CommitPendingStroke(pen);
        break;
    default:
        break;
    }
}

} // namespace

void RefreshPenPanel(cPenTool* pen) {
    if (pen == nullptr || !PenPanelOpen(pen)) {
        return;
    }
    cAIRequester* panel = pen->pen.panel;
    const cPenParams& p = pen->pen;
    ShowReal(panel, kBrushPanelSizeField, p.Radius);
    ShowInteger(panel, kBrushPanelPowerField, p.Power);
    ShowInteger(panel, kBrushPanelOpacityField, p.Opacity);
    cAIRequester::SelectGadget(panel, kBrushPanelDryCheck, p.Dry != 0);
    cAIRequester::SelectGadget(panel, kBrushPanelGradientCheck, pen->usesGradient != 0);
    cAIRequester::SelectGadget(panel, kPenPanelAliasingCheck, p.Aliasing != 0);
}

void PenBuildPanel(cPaintContext* ctx) {
    cPenTool* pen = ContextPen(ctx);
    if (pen == nullptr) {
        return;
    }
    cAIRequester* panel = OpenPanelWithoutProfile(pen, pen->pen.panel, kPenPanelHeight, PenPanelEvent);
    if (panel == nullptr) {
        return;
    }
    LayOutPenPanel(panel, pen);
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
        ForgetPanel(panel, pen->pen.panel);
        return 1;
    case kEventFieldEdited:
        // The radius keeps digits and points, power and opacity digits only.
        FilterField(data, {kBrushPanelPowerField, kBrushPanelOpacityField}, {kBrushPanelSizeField});
        return 1;
    case kEventPressed:
        if (pointer != nullptr) {
            if (ShowConnectionMenu(ConnectionOfButton(pen, pointer->gadget), *pointer)) {
                return 0;
            }
            if (pointer->gadget == kBrushPanelGradientButton) {
                PenGradientButton(pen, code, pointer->buttons);
            }
        }
        return 1;
    case kEventReleased:
    case kEventValueStep:
        if (pointer == nullptr) {
            return 1;
        }
        if (code == kEventReleased && pointer->gadget == kBrushPanelGradientButton) {
            PenGradientButton(pen, code, pointer->buttons);
        } else if (code == kEventReleased) {
            PenFieldEntered(panel, pen, pointer->gadget);
        } else {
            PenSliderMoved(pen, pointer->gadget, pointer->value);
        }
        // The event may have closed the panel (a reset that rebuilds the tools panel, for one).
        RefreshPenPanel(pen);
        return 1;
    default:
        return 1;
    }
}

void ReleasePenPanel(cPenTool* pen) {
    if (PenPanelOpen(pen)) {
        DetachConnections(pen);
    }
    LetGoOfPanel(pen->pen.panel);
}
