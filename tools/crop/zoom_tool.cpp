/*
 * Supplies a tool that adds no settings of its own and whose panel holds a single help line. The
 * registered factory creates the tool and fills in its callbacks, through which the panel is later
 * built and the tool copied or freed. The shared state is the tool's panel pointer: building the
 * panel sets it, and both the panel's delete event and the freeing of the tool pass it to the
 * panel helpers.
 */
#include "tools/crop/zoom_tool.h"

#include <new>

#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

namespace {

constexpr uint32_t kTextZoomTool = 24700;
constexpr uint32_t kTextZoomHelpLine = 24710;
constexpr uint32_t kHelpZoomHelpLine = 24720;
constexpr int32_t kZoomPanelSize = 17;
constexpr int32_t kZoomLineWidth = 186;

int64_t ZoomPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    (void)data;
    if (code == nPanelRows::kEventDeleted) {
        // The user data is read back as a cTool pointer, so the panel has to be opened with the
        // tool itself as its owner.
        if (cZoomTool* tool = AsZoomTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)))) {
            nPanelRows::ForgetPanel(panel, tool->panel);
        }
    }
    return 1;
}

int32_t ZoomPresetNothing(cTool* tool, tConfigFileHandle file, const cWString& section) {
    (void)tool;
    (void)file;
    (void)section;
    return 1;
}

// The copy is a fresh tool with a null panel, so two tools don't share one panel; null when memory
// runs out.
cTool* ZoomClone(const cTool* tool) {
    (void)tool;
    return NewZoomTool();
}

void ZoomFree(cTool* base, int32_t flags) {
    (void)flags;
    auto* tool = static_cast<cZoomTool*>(base);
    // Both releases read the tool's fields, so they come before the delete.
    nPanelRows::LetGoOfPanel(tool->panel);
    ReleaseToolDisplayName(tool);
    delete tool;
}

void ZoomBuildPanel(cPaintContext* ctx) {
    if (ctx != nullptr) {
        BuildZoomPanel(AsZoomTool(ctx->tool));
    }
}

// A context change takes down what a tool showed on the canvas.
void ZoomContextChanged(cPaintContext* ctx, uint32_t reason) {
    (void)reason;
    ctx->ClearFeedbackRect();
}

cTool* MakeZoomTool() {
    return NewZoomTool();
}

} // namespace

cTool* NewZoomTool() {
    auto* tool = new (std::nothrow) cZoomTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    InitToolBase(tool);
    tool->Free = ZoomFree;
    tool->BuildPanel = ZoomBuildPanel;
    tool->SavePreset = ZoomPresetNothing;
    tool->LoadPreset = ZoomPresetNothing;
    tool->Clone = ZoomClone;
    tool->ContextChanged = ZoomContextChanged;
    tool->panel = nullptr;
    SetToolDisplayName(tool, GetLocalizedText(kTextZoomTool));
    return tool;
}

// The Free callback identifies the kind: a tool given another Free function is no longer
// recognised, and its panel isn't built.
cZoomTool* AsZoomTool(cTool* tool) {
    return tool != nullptr && tool->Free == ZoomFree ? static_cast<cZoomTool*>(tool) : nullptr;
}

void RegisterZoomTool() {
    RegisterToolFactory(kToolKindZoom, MakeZoomTool);
}

void BuildZoomPanel(cZoomTool* tool) {
    if (tool == nullptr || nPanelRows::RaiseOpenPanel(tool->panel)) {
        return;
    }
    cAIRequester* panel = nPanelRows::OpenToolPanel(tool, kZoomPanelSize, ZoomPanelEvent);
    if (panel == nullptr) {
        return;
    }
    // Stored so that the next call finds the open panel and raises it.
    tool->panel = panel;
    panel->AddTextAligned(kZoomPanelHelp, cIntRect{false, nPanelRows::kLabelX, 0, kZoomLineWidth, nPanelRows::kRowHeight},
                          nPanelRows::Text(kTextZoomHelpLine), 0);
    panel->SetGadgetHelp(kZoomPanelHelp, nPanelRows::Text(kHelpZoomHelpLine), cWString());
}
