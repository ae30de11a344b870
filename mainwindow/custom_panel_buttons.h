#pragma once
#include <cstdint>
#include <vector>

class cWString;

// What the action table needs of the custom panels: the identifiers of their buttons that have a text, each
// button's label (the panel's name, " : " and the button's text) and running a button. Until custom panels exist
// there are no buttons: no identifiers, empty labels, and running does nothing.
struct cCustomPanelButtonHooks {
    std::vector<cWString> (*getButtonIds)() = nullptr;
    cWString (*getButtonLabel)(const cWString& id) = nullptr;
    void (*runButton)(const cWString& id) = nullptr;
};

void SetCustomPanelButtonHooks(const cCustomPanelButtonHooks& hooks);

std::vector<cWString> GetCustomPanelButtonIds();
cWString GetCustomPanelButtonLabel(const cWString& id);
void RunCustomPanelButton(const cWString& id);
