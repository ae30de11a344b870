#include "foundation/not_available.h"

#include "foundation/user_interaction.h"

cWString NotAvailableYetText(const cWString& name) {
    if (name.IsEmpty())
        return cWString(u"This action is not available yet");
    return name + u": not available yet";
}

void ShowNotAvailableYet(const cWString& name) {
    const nBase::nUserInteraction::cMainWindowHooks& hooks = nBase::nUserInteraction::GetMainWindowHooks();
    if (hooks.setInfoBarText != nullptr)
        hooks.setInfoBarText(NotAvailableYetText(name), cWString(), false);
}
