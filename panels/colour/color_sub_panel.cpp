/*
 * Routes a content area's events to the sub-panel built into it, through one shared callback and
 * the area's user data, and keeps a table of non-owned sub-panel pointers by slot.
 */
#include "panels/colour/color_sub_panel.h"

#include "gui/requester.h"
#include "panels/internal/panel_window.h"

namespace {

cColorSubPanel* gSlots[kColorSlotCount] = {};

int64_t SubPanelAreaEvent(cAIRequester* area, uint32_t code, void* data) {
    auto* subPanel = static_cast<cColorSubPanel*>(cAIRequester::GetUserData(area));
    // Null once the destructor has detached the sub-panel, since the callback itself stays
    // installed on the area.
    if (subPanel == nullptr)
        return 0;
    return subPanel->HandleEvent(area, code, data);
}

} // namespace

cColorSubPanel::~cColorSubPanel() {
    // Another sub-panel may have been built into the same area since; its user data must survive
    // this destructor.
    if (mArea != nullptr && IsRequesterValid(mArea) && cAIRequester::GetUserData(mArea) == this)
        cAIRequester::SetUserData(mArea, nullptr);
}

void cColorSubPanel::Clear() {
    if (mArea != nullptr && IsRequesterValid(mArea))
        cAIRequester::RemoveAllGadgets(mArea);
}

void cColorSubPanel::Build(cAIRequester* area) {
    if (area == nullptr)
        return;
    mArea = area;
    area->SetEventCallback(SubPanelAreaEvent);
    cAIRequester::SetUserData(area, this);
}

int64_t cColorSubPanel::HandleEvent(cAIRequester* area, uint32_t code, void* data) {
    (void)data;
    // A late deletion event from an earlier area must not clear the pointer to a newer one.
    if (code == kEventDeleted && area == mArea)
        mArea = nullptr;
    return 1;
}

void RegisterColorSubPanel(int32_t slot, cColorSubPanel* subPanel) {
    if (slot >= 0 && slot < kColorSlotCount)
        gSlots[slot] = subPanel;
}

cColorSubPanel* GetColorSubPanel(int32_t slot) {
    return slot >= 0 && slot < kColorSlotCount ? gSlots[slot] : nullptr;
}

void UnregisterAllColorSubPanels() {
    for (cColorSubPanel*& slot : gSlots)
        slot = nullptr;
}
