#include "app/project_info_window.h"

#include "app/requester_ids.h"
#include "document/project_info.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"

namespace {

constexpr int32_t kProjectInfoWidth = 185;
constexpr int32_t kProjectInfoHeight = 295;
// Collapsible, dockable, opened near the last click.
constexpr uint32_t kProjectInfoWindowFlags =
    cAIRequester::kCreateCollapsible | cAIRequester::kCreateDockable | cAIRequester::kCreatePopupPosition;
constexpr uint32_t kProjectInfoTitleText = 10022107;
constexpr int32_t kProjectInfoRow = 17;
constexpr int32_t kProjectInfoBlockGap = 2;

using nRequesterIds::kEventDeleting;
constexpr uint32_t kProjectInfoEventRefresh = 110;

// The labels of the rows, in the order of their gadgets; row r has the label gadget 2r + 1 and the text 2r + 2.
constexpr uint32_t kProjectInfoRowLabels[cProjectInfoValues::kRowCount] = {10022108, 22198,    22193, 22194,   10022110,
                                                                10022111, 10022109, 22189, 10022112};
// The pixel aspect (row 2) and the field order (row 3) share one block side by side.
constexpr int32_t kProjectInfoLeftHalfRow = 2;
constexpr int32_t kProjectInfoRightHalfRow = 3;

// The window, held with its serial: the toolkit frees it anyway when the program quits.
cAIRequester* gProjectInfoWindow = nullptr;
int32_t gProjectInfoWindowSerial = 0;

int32_t ProjectInfoLabelId(int32_t row) {
    return 2 * row + 1;
}

int32_t ProjectInfoTextId(int32_t row) {
    return 2 * row + 2;
}

// Deleting only closes the window (it survives for the next opening) unless the program quits; the refresh request
// fills it again.
int64_t ProjectInfoWindowCallback(cAIRequester* requester, uint32_t code, void* data) {
    (void)data;
    switch (code) {
    case kEventDeleting:
        requester->Close();
        return 0;
    case kProjectInfoEventRefresh:
        FillProjectInfoWindow();
        return 1;
    default:
        return 1;
    }
}

void AddProjectInfoBlock(cAIRequester* requester, int32_t row, int32_t x, int32_t y, int32_t width) {
    const cWString& label = nBase::nUserInteraction::LocalizedText(kProjectInfoRowLabels[row]);
    requester->AddTextAligned(ProjectInfoLabelId(row), cIntRect{false, x, y, width, kProjectInfoRow}, label, 0);
    requester->AddStringGadget(ProjectInfoTextId(row), cIntRect{false, x, y + kProjectInfoRow, width, kProjectInfoRow}, cWString());
    cAIRequester::SetStringGadgetReadOnly(requester, ProjectInfoTextId(row), true);
}

void LayoutProjectInfoGadgets(cAIRequester* requester) {
    cAIRequester::BeginUpdate(requester);
    cAIRequester::RemoveAllGadgets(requester);
    const cIntRect area = requester->GetRect(3);
    const int32_t half = (area.width - 3) / 2;
    int32_t y = area.y;
    for (int32_t row = 0; row < cProjectInfoValues::kRowCount; ++row) {
        if (row == kProjectInfoLeftHalfRow) {
            AddProjectInfoBlock(requester, row, area.x, y, half);
            continue;
        }
        if (row == kProjectInfoRightHalfRow)
            AddProjectInfoBlock(requester, row, area.x + area.width - half, y, half);
        else
            AddProjectInfoBlock(requester, row, area.x, y, area.width);
        y += 2 * kProjectInfoRow + kProjectInfoBlockGap;
    }
    cAIRequester::EndUpdate(requester);
}

class cProjectInfoWindowHooks : public nProjectInfo::cProjectInfoHooks {
public:
    void ShowProjectInfo(const cProjectInfoValues& values) override {
        cAIRequester* window = GetProjectInfoWindow();
        if (window == nullptr)
            return;
        cAIRequester::BeginUpdate(window);
        for (int32_t row = 0; row < cProjectInfoValues::kRowCount; ++row)
            cAIRequester::SetStringGadgetText(window, ProjectInfoTextId(row), values.values[row]);
        cAIRequester::EndUpdate(window);
    }
};
cProjectInfoWindowHooks gProjectInfoWindowHooks;

} // namespace

cAIRequester* GetProjectInfoWindow() {
    if (gProjectInfoWindow != nullptr && (!IsRequesterValid(gProjectInfoWindow) || gProjectInfoWindow->mSerial != gProjectInfoWindowSerial))
        gProjectInfoWindow = nullptr;
    return gProjectInfoWindow;
}

cAIRequester* OpenProjectInfoWindow() {
    cAIRequester* window = GetProjectInfoWindow();
    if (window == nullptr) {
        // A child window: it is drawn inside the main window and made closed, so it shows only once laid out.
        window = CreateChildRequester(cIntRect{false, 0, 0, kProjectInfoWidth, kProjectInfoHeight},
                                      kProjectInfoWindowFlags,
                                      nBase::nUserInteraction::LocalizedText(kProjectInfoTitleText),
                                      ProjectInfoWindowCallback);
        if (window == nullptr)
            return nullptr;
        gProjectInfoWindow = window;
        gProjectInfoWindowSerial = window->mSerial;
        LayoutProjectInfoWindow();
    }
    window->Open();
    cAIRequester::BringToFront(window, false);
    FillProjectInfoWindow();
    return window;
}

void LayoutProjectInfoWindow() {
    if (cAIRequester* window = GetProjectInfoWindow())
        LayoutProjectInfoGadgets(window);
}

void RefreshProjectInfoWindow() {
    cAIRequester* window = GetProjectInfoWindow();
    if (window != nullptr && window->mOpen)
        FillProjectInfoWindow();
}

void HideProjectInfoWindow() {
    if (cAIRequester* window = GetProjectInfoWindow())
        window->Close();
}

void InstallDocumentWindows() {
    nProjectInfo::InstallHooks(&gProjectInfoWindowHooks);
}
