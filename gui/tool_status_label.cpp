/*
 * Forwards a status text to one fixed gadget of the panel's window.
 */
#include "gui/tool_status_label.h"

#include "gui/requester.h"

int32_t SetToolStatusLabel(cAIRequester* panelWindow, const cWString& text) {
    if (panelWindow == nullptr)
        return 0;
    return panelWindow->SetGadgetLabel(kToolStatusGadget, text);
}
