#include "mainwindow/custom_panel_buttons.h"

#include "foundation/wide_string.h"

namespace {
cCustomPanelButtonHooks gCustomButtonHooks;
}

void SetCustomPanelButtonHooks(const cCustomPanelButtonHooks& hooks) {
    gCustomButtonHooks = hooks;
}

std::vector<cWString> GetCustomPanelButtonIds() {
    return gCustomButtonHooks.getButtonIds != nullptr ? gCustomButtonHooks.getButtonIds() : std::vector<cWString>();
}

cWString GetCustomPanelButtonLabel(const cWString& id) {
    return gCustomButtonHooks.getButtonLabel != nullptr ? gCustomButtonHooks.getButtonLabel(id) : cWString();
}

void RunCustomPanelButton(const cWString& id) {
    if (gCustomButtonHooks.runButton != nullptr)
        gCustomButtonHooks.runButton(id);
}
