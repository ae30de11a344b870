// The text tool's place in the tools panel: the brush layout (the tool buttons and tabs) with the tool's title.
#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "tools/framework/paint_context.h"
#include "tools/panel/tools_panel.h"
#include "tools/text/text_tool.h"

namespace nTextToolPanel {

// The title's first word, as the other tools' panels show it.
constexpr uint32_t kToolTitleText = 23200;
// The settings area under the buttons (interface units).
constexpr int32_t kSettingsHeight = 8;

int64_t SettingsEvent(cAIRequester* requester, uint32_t code, void* data) {
    (void)requester;
    (void)code;
    (void)data;
    return 0;
}

} // namespace nTextToolPanel

void BuildTextToolPanel(cPaintContext* ctx) {
    cTextTool* tool = AsTextTool(ctx != nullptr ? ctx->tool : nullptr);
    if (tool == nullptr) {
        return;
    }
    cAIRequester* panel = OpenBrushPanel(nTextToolPanel::kSettingsHeight, nTextToolPanel::SettingsEvent, ctx);
    if (panel != nullptr) {
        cAIRequester::SetTitle(panel,
                               cWString::Format(u"%ls : %ls", GetLocalizedText(nTextToolPanel::kToolTitleText).Text(),
                                                GetToolDisplayName(tool).Text()));
    }
}
