#include "timeline/xsheet_panel.h"

#include "gui/requester.h"
#include "image/rgba_block.h"
#include "timeline/xsheet_model.h"

namespace {

cPanelXSheet3* gPanel = nullptr;
cPanelXSheet3* gOpenPanel = nullptr;
cXSheetPanelShower gShower;

} // namespace

cPanelXSheet3::cPanelXSheet3() = default;

cPanelXSheet3::~cPanelXSheet3() {
    if (gOpenPanel == this)
        gOpenPanel = nullptr;
}

void cPanelXSheet3::Attach(cAIRequester* window) {
    mWindow = window;
}

void cPanelXSheet3::Detach() {
    mWindow = nullptr;
}

void cPanelXSheet3::Reset() {}
void cPanelXSheet3::Layout() {}
void cPanelXSheet3::BuildGadgets(bool) {}
void cPanelXSheet3::RemoveGadgets(bool) {}
void cPanelXSheet3::BuildSourceDetails() {}
void cPanelXSheet3::RemoveSourceDetails() {}
void cPanelXSheet3::BuildDefaultSource() {}
void cPanelXSheet3::RemoveDefaultSource() {}
void cPanelXSheet3::ShowDefaultSourceName() {}
int64_t cPanelXSheet3::HandleEvent(uint32_t, void*) {
    return 1;
}
int32_t cPanelXSheet3::AskTweenCount(bool) {
    return 0;
}
void cPanelXSheet3::ColumnSelectionChanged(void*, uint8_t, const cXSheetSelection&) {}
void cPanelXSheet3::SourceSelectionChanged(void*, uint8_t, const cXSheetSelection&) {}

cPanelXSheet3* GetPanelXSheet3() {
    if (gPanel == nullptr)
        gPanel = new cPanelXSheet3();
    return gPanel;
}

void FreePanelXSheet3() {
    delete gPanel;
    gPanel = nullptr;
}

cPanelXSheet3* GetOpenXSheetPanel() {
    return gOpenPanel;
}

int64_t XSheetPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelXSheet3*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? panel->HandleEvent(code, data) : 1;
}

void RefreshXSheetPanel() {}
void XSheetPanelSourcesChanged() {}
void RedrawXSheetSources() {}

cRGBABlock* LoadXSheetIcon(int32_t) {
    return nullptr;
}

void SetXSheetPanelShower(const cXSheetPanelShower& shower) {
    gShower = shower;
}

bool IsXSheetPanelOpen() {
    return gOpenPanel != nullptr;
}

void OpenXSheetPanel() {
    if (gShower.show != nullptr)
        gShower.show();
}

void CloseXSheetPanel() {
    if (gShower.hide != nullptr)
        gShower.hide();
}

void ToggleXSheetPanel() {
    if (IsXSheetPanelOpen())
        CloseXSheetPanel();
    else
        OpenXSheetPanel();
}
