/*
 * Turns the gadget events of the panel into changes of the speed-fill tool's settings. Each call
 * first looks the tool up through the paint context, then branches on the event code and on the
 * gadget. The settings live in the tool: a radius or exclude change is stored there first and the
 * gadget is then set from the stored value, while a reset is handed to the tool's own callback.
 */
#include "tools/panel/speed_fill_panel.h"

#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "tools/framework/paint_context.h"
#include "tools/speedfill/speed_fill_tool.h"

namespace {

constexpr uint32_t kSpeedFillEventClosed = 101;
constexpr uint32_t kSpeedFillEventEdited = 106;
constexpr uint32_t kSpeedFillEventReleased = 201;
constexpr uint32_t kSpeedFillEventStepped = 212;

// One step of gadget 2 in pixels.
constexpr double kRadiusStep = 0.5;

double Clamp(double value, double minimum, double maximum) {
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

void ShowRadius(cAIRequester* panel, const cSpeedFillTool* tool) {
    cAIRequester::SetStringGadgetText(panel, kSpeedFillPanelRadius, cWString::Format(u"%.2f", tool->Radius));
}

} // namespace

int64_t SpeedFillPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    auto* ctx = static_cast<cPaintContext*>(cAIRequester::GetUserData(panel));
    cSpeedFillTool* tool = ctx != nullptr ? AsSpeedFillTool(ctx->tool) : nullptr;
    // Past this point the tool is known to be there and of the right kind, so the branches don't
    // test it again.
    if (tool == nullptr) {
        return 1;
    }
    switch (code) {
    case kSpeedFillEventClosed:
        tool->panel = nullptr;
        break;
    case kSpeedFillEventEdited:
        if (auto* edit = static_cast<cStringChangeRecord*>(data);
            edit != nullptr && edit->gadget == kSpeedFillPanelRadius) {
            // Filters the text while it is being typed; the radius itself is not stored until the
            // release.
            KeepUnsignedReal(edit->text);
        }
        break;
    case kSpeedFillEventReleased: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr) {
            break;
        }
        if (pointer->gadget == kSpeedFillPanelRadius) {
            const double typed = cAIRequester::GetGadgetText(panel, kSpeedFillPanelRadius).ToDouble();
            // The field is rewritten from the clamped value, so a typed 0.05 turns into "0.10".
            tool->Radius = Clamp(typed, kSpeedFillMinimumRadius, kSpeedFillMaximumRadius);
            ShowRadius(panel, tool);
        } else if (pointer->gadget == kSpeedFillPanelReset) {
            if (tool->ResetDefaults != nullptr) {
                tool->ResetDefaults(tool);
            }
        } else if (pointer->gadget == kSpeedFillPanelExclude) {
            // Any non-zero flag counts as on and becomes 0.
            tool->ScribblesExclude = tool->ScribblesExclude != 0 ? 0 : 1;
            cAIRequester::SelectGadget(panel, kSpeedFillPanelExclude, tool->ScribblesExclude != 0);
        }
        break;
    }
    case kSpeedFillEventStepped: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer != nullptr && pointer->gadget == kSpeedFillPanelRadiusStep) {
            // Steps have a higher floor than typing: from 5, a value of 4 gives 7, but from 0.1
            // even a value of 0 gives 0.5.
            tool->Radius = Clamp(tool->Radius + pointer->value * kRadiusStep, kSpeedFillMinimumStepRadius,
                                 kSpeedFillMaximumRadius);
            ShowRadius(panel, tool);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}
