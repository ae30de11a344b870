#include "tools/panel/position_panel.h"

#include <cmath>

#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "tools/framework/paint_context.h"
#include "tools/position/position_tool.h"
#include "tools/shapes/position_shape.h"
#include "tools/shapes/shape.h"

namespace {

constexpr uint32_t kPositionEventClosed = 101;
constexpr uint32_t kPositionEventEdited = 106;
constexpr uint32_t kPositionEventPressed = 200;
constexpr uint32_t kPositionEventReleased = 201;
constexpr uint32_t kPositionEventStepped = 212;

constexpr double kMinimumScale = 0.01;
constexpr double kMaximumScale = 10000.0;
// Beyond this size an angle is first reduced by the remainder of a division, as whole turns of 360 would no longer
// change it.
constexpr double kLargeAngle = 1e9;

// The popups' items: value and text, in the order shown.
struct cChoiceItem {
    int32_t value;
    uint32_t text;
};
constexpr cChoiceItem kFlipItems[] = {{0, 11023940}, {1, 11023941}, {2, 11023942}, {3, 11023943}};
constexpr cChoiceItem kAATypeItems[] = {{0, 23646}, {1, 23647}, {2, 23648}, {3, 10023649}};
constexpr cChoiceItem kApplyToItems[] = {{0, 9523656}, {1, 9523657}, {3, 11023666}, {2, 9523658}};

double ClampScale(double value) {
    return value < kMinimumScale ? kMinimumScale : (value > kMaximumScale ? kMaximumScale : value);
}

double FieldValue(cAIRequester* panel, int32_t gadget) {
    return cAIRequester::GetGadgetText(panel, gadget).ToDouble();
}

void SelectTargetToggle(cAIRequester* panel, int32_t chosen) {
    for (const int32_t toggle : {kPositionPanelImageOnly, kPositionPanelStencilOnly, kPositionPanelImageAndStencil}) {
        cAIRequester::SelectGadget(panel, toggle, toggle == chosen);
    }
}

// A press on a value gadget: the popup of its values; a chosen value is stored and shown, a dismissed popup changes
// nothing.
void ChooseFromPopup(cAIRequester* panel, cPositionTool* tool, int32_t gadget) {
    cAIMenu menu;
    const int32_t current = BuildPositionChoiceMenu(tool, gadget, &menu);
    if (menu.mCount == 0) {
        return;
    }
    const int32_t chosen = menu.Popup(current);
    menu.Destroy();
    if (chosen < 0) {
        return;
    }
    if (gadget == kPositionPanelFlip) {
        tool->Flip = chosen;
        RefreshPositionFields(tool);
    } else if (gadget == kPositionPanelAAType) {
        tool->AAType = chosen;
        ShowAATypeChoice(panel, chosen);
    } else {
        tool->ApplyTo = chosen;
        ShowApplyToChoice(panel, chosen);
    }
}

void PositionPressed(cAIRequester* panel, cPositionTool* tool, int32_t gadget) {
    switch (gadget) {
    case kPositionPanelRotationDial:
        OpenAngleDial(panel, gadget, tool->Rotation);
        break;
    case kPositionPanelPivotAngleDial:
        OpenAngleDial(panel, gadget, tool->PivotAngle);
        break;
    case kPositionPanelFlip:
    case kPositionPanelAAType:
    case kPositionPanelApplyTo:
        ChooseFromPopup(panel, tool, gadget);
        break;
    default:
        break;
    }
}

// A release or an entered field; true when the fields are to be rewritten.
bool PositionReleased(cAIRequester* panel, cPositionTool* tool, cPaintContext* ctx, int32_t gadget) {
    switch (gadget) {
    case kPositionPanelImageOnly:
    case kPositionPanelStencilOnly:
    case kPositionPanelImageAndStencil:
        tool->TransformImage = gadget != kPositionPanelStencilOnly ? 1 : 0;
        tool->TransformStencil = gadget != kPositionPanelImageOnly ? 1 : 0;
        SelectTargetToggle(panel, gadget);
        tool->SourceValid = 0;
        return false;
    case kPositionPanelOffsetX: {
        // The pivot travels with the image.
        const double offset = FieldValue(panel, gadget);
        tool->PivotX += offset - tool->OffsetX;
        tool->OffsetX = offset;
        return true;
    }
    case kPositionPanelOffsetY: {
        const double offset = FieldValue(panel, gadget);
        tool->PivotY += offset - tool->OffsetY;
        tool->OffsetY = offset;
        return true;
    }
    case kPositionPanelScale:
        tool->Scale = ClampScale(FieldValue(panel, gadget));
        return true;
    case kPositionPanelRotation:
        tool->Rotation = WrapPositionAngle(FieldValue(panel, gadget));
        return true;
    case kPositionPanelOffsetReset:
        tool->PivotX -= tool->OffsetX;
        tool->PivotY -= tool->OffsetY;
        tool->OffsetX = 0;
        tool->OffsetY = 0;
        return true;
    case kPositionPanelPivotX:
        SetPositionPivot(tool, ctx, FieldValue(panel, gadget), tool->PivotY);
        return true;
    case kPositionPanelPivotY:
        SetPositionPivot(tool, ctx, tool->PivotX, FieldValue(panel, gadget));
        return true;
    case kPositionPanelPivotAngle:
        SetPositionPivotAngle(tool, ctx, WrapPositionAngle(FieldValue(panel, gadget)));
        return true;
    case kPositionPanelRotationDial:
    case kPositionPanelPivotAngleDial:
        CloseAngleDial();
        return false;
    case kPositionPanelDefaults:
        if (tool->ResetDefaults != nullptr) {
            tool->ResetDefaults(tool);
        }
        return false;
    case kPositionPanelApply:
        // Unlike the action, the button does not ask first whether the current image is editable.
        if (cShape* shape = GetCurrentShape(); shape != nullptr && shape->Apply != nullptr) {
            shape->Apply(shape);
        }
        return false;
    default:
        return false;
    }
}

// A step gadget moved by d steps; true when the fields are to be rewritten.
bool PositionStepped(cPositionTool* tool, cPaintContext* ctx, int32_t gadget, int32_t d) {
    switch (gadget) {
    case kPositionPanelOffsetXStep:
        tool->OffsetX += d;
        tool->PivotX += d;
        return true;
    case kPositionPanelOffsetYStep:
        tool->OffsetY += d;
        tool->PivotY += d;
        return true;
    case kPositionPanelScaleStep:
        tool->Scale = ClampScale(tool->Scale + d);
        return true;
    case kPositionPanelRotationDial:
        tool->Rotation = WrapPositionAngle(tool->Rotation + d);
        DrawAngleDial(tool->Rotation);
        return true;
    case kPositionPanelPivotXStep:
        SetPositionPivot(tool, ctx, tool->PivotX + d, tool->PivotY);
        return true;
    case kPositionPanelPivotYStep:
        SetPositionPivot(tool, ctx, tool->PivotX, tool->PivotY + d);
        return true;
    case kPositionPanelPivotAngleDial: {
        const double angle = WrapPositionAngle(tool->PivotAngle + d);
        SetPositionPivotAngle(tool, ctx, angle);
        DrawAngleDial(angle);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

double WrapPositionAngle(double degrees) {
    if (!std::isfinite(degrees)) {
        return 0;
    }
    if (std::fabs(degrees) > kLargeAngle) {
        degrees = std::fmod(degrees, 360.0);
    }
    while (degrees > 359) {
        degrees -= 360;
    }
    while (degrees < 0) {
        degrees += 360;
    }
    return degrees;
}

int32_t BuildPositionChoiceMenu(const cPositionTool* tool, int32_t gadget, cAIMenu* menu) {
    const cChoiceItem* items = nullptr;
    int32_t current = 0;
    if (gadget == kPositionPanelFlip) {
        items = kFlipItems;
        current = tool->Flip;
    } else if (gadget == kPositionPanelAAType) {
        items = kAATypeItems;
        current = tool->AAType;
    } else if (gadget == kPositionPanelApplyTo) {
        items = kApplyToItems;
        current = tool->ApplyTo;
    } else {
        return -1;
    }
    int32_t marked = -1;
    for (int32_t i = 0; i < 4; ++i) {
        const bool isCurrent = items[i].value == current;
        if (isCurrent) {
            marked = i;
        }
        menu->AddItem(GetLocalizedText(items[i].text), items[i].value, isCurrent ? kMenuItemMarked : 0, nullptr,
                      nullptr);
    }
    return marked;
}

int64_t PositionToolPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    auto* ctx = static_cast<cPaintContext*>(cAIRequester::GetUserData(panel));
    cPositionTool* tool = ContextPositionTool(ctx);
    if (tool == nullptr) {
        return 1;
    }
    switch (code) {
    case kPositionEventClosed:
        tool->panel = nullptr;
        break;
    case kPositionEventEdited:
        if (auto* edit = static_cast<cStringChangeRecord*>(data); edit != nullptr) {
            switch (edit->gadget) {
            case kPositionPanelOffsetX:
            case kPositionPanelOffsetY:
            case kPositionPanelRotation:
            case kPositionPanelPivotX:
            case kPositionPanelPivotY:
            case kPositionPanelPivotAngle:
                KeepSignedReal(edit->text);
                break;
            case kPositionPanelScale:
                KeepUnsignedReal(edit->text);
                break;
            default:
                break;
            }
        }
        break;
    case kPositionEventPressed:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            PositionPressed(panel, tool, pointer->gadget);
        }
        break;
    case kPositionEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            if (PositionReleased(panel, tool, ctx, pointer->gadget)) {
                RefreshPositionFields(tool);
            }
        }
        RefreshPositionFeedback(true);
        break;
    case kPositionEventStepped:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            if (PositionStepped(tool, ctx, pointer->gadget, pointer->value)) {
                RefreshPositionFields(tool);
            }
        }
        RefreshPositionFeedback(false);
        break;
    default:
        break;
    }
    return 1;
}
