#include "tools/custom_brush/custom_brush_panel.h"

#include "gui/requester.h"
#include "tools/brushes/internal/panel_rows.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/paint_context.h"

// Until the panel's rows are built the tool shows an empty panel under its title, so that the tools panel keeps its
// frame and buttons while the custom brush is current.
namespace nCustomBrushPanel {

constexpr int32_t kEmptyPanelHeight = 8;

int64_t EmptyPanelEvent(cAIRequester* panel, uint32_t code, void* data) {
    (void)data;
    cCustomBrushTool* tool = AsCustomBrushTool(static_cast<cTool*>(cAIRequester::GetUserData(panel)));
    if (tool != nullptr && code == kEventDeleted)
        ForgetPanel(panel, tool->brush.panel);
    return 1;
}

void BuildPanel(cPaintContext* ctx) {
    if (ctx != nullptr)
        OpenCustomBrushPanel(AsCustomBrushTool(ctx->tool), false);
}

} // namespace nCustomBrushPanel

void FillCustomBrushPanelSlots(cCustomBrushTool* tool) {
    tool->BuildPanel = nCustomBrushPanel::BuildPanel;
}

void OpenCustomBrushPanel(cCustomBrushTool* tool, bool rebuild) {
    if (tool == nullptr)
        return;
    if (rebuild)
        LetGoOfPanel(tool->brush.panel);
    OpenPanelWithoutProfile(tool, tool->brush.panel, nCustomBrushPanel::kEmptyPanelHeight,
                            nCustomBrushPanel::EmptyPanelEvent);
}

void RefreshCustomBrushPanel(cCustomBrushTool* /*tool*/) {}

void ShowCustomBrushHandleChoice(cCustomBrushTool* /*tool*/) {}

void ReleaseCustomBrushPanel(cCustomBrushTool* tool) {
    if (tool != nullptr)
        LetGoOfPanel(tool->brush.panel);
}
