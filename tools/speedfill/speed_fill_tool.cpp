#include "tools/speedfill/speed_fill_tool.h"

#include <new>

#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

namespace {

bool SpeedFillPanelOpen(const cSpeedFillTool* tool) {
    return tool->panel != nullptr && IsRequesterValid(tool->panel);
}

int32_t SpeedFillResetDefaults(cTool* base) {
    auto* tool = static_cast<cSpeedFillTool*>(base);
    tool->Radius = kSpeedFillDefaultRadius;
    tool->ScribblesExclude = 0;
    RefreshSpeedFillPanel(tool);
    ToolContextChanged(kContextGradient);
    // The tool in use changes its mode with the usual notices; any other tool simply takes its list's first mode.
    if (base == GetCurrentTool()) {
        SelectDefaultDrawingMode();
    } else if (const int32_t code = GetToolDefaultDrawingMode(base); code >= 0) {
        base->drawingMode = uint32_t(code);
    }
    return 1;
}

void SpeedFillFree(cTool* base, int32_t flags) {
    (void)flags;
    auto* tool = static_cast<cSpeedFillTool*>(base);
    // An open panel no longer reaches any tool.
    if (SpeedFillPanelOpen(tool)) {
        cAIRequester::SetUserData(tool->panel, nullptr);
    }
    ReleaseToolDisplayName(tool);
    delete tool;
}

} // namespace

cTool* NewSpeedFillTool() {
    auto* tool = new (std::nothrow) cSpeedFillTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    InitToolBase(tool);
    tool->Free = SpeedFillFree;
    tool->ResetDefaults = SpeedFillResetDefaults;
    tool->Radius = kSpeedFillDefaultRadius;
    tool->panel = nullptr;
    tool->ScribblesExclude = 0;
    return tool;
}

cSpeedFillTool* AsSpeedFillTool(cTool* tool) {
    // Only records made here carry this Free: another kind's factory may stand in for kind 12.
    return tool != nullptr && tool->Free == SpeedFillFree ? static_cast<cSpeedFillTool*>(tool) : nullptr;
}

void RefreshSpeedFillPanel(cSpeedFillTool* tool) {
    if (!SpeedFillPanelOpen(tool)) {
        return;
    }
    cAIRequester::SetStringGadgetText(tool->panel, kSpeedFillPanelRadius, cWString::Format(u"%.2f", tool->Radius));
    cAIRequester::SelectGadget(tool->panel, kSpeedFillPanelExclude, tool->ScribblesExclude != 0);
}
