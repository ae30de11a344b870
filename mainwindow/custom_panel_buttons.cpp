#include "mainwindow/custom_panel_buttons.h"

#include "foundation/wide_string.h"

namespace {
cCustomPanelButtonHooks gHooks;
}

void SetCustomPanelButtonHooks(const cCustomPanelButtonHooks& hooks) {
    gHooks = hooks;
}

std::vector<cWString> GetCustomPanelButtonIds() {
    return gHooks.getButtonIds != nullptr ? gHooks.getButtonIds() : std::vector<cWString>();
}

cWString GetCustomPanelButtonLabel(const cWString& id) {
    return gHooks.getButtonLabel != nullptr ? gHooks.getButtonLabel(id) : cWString();
}

void RunCustomPanelButton(const cWString& id) {
    if (gHooks.runButton != nullptr)
        gHooks.runButton(id);
}
