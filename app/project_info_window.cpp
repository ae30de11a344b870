#include "app/project_info_window.h"

#include "app/requester_ids.h"
#include "document/project_info.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"

namespace {

constexpr int32_t kInfoWidth = 185;
constexpr int32_t kInfoHeight = 295;
// Collapsible, dockable, opened near the last click.
constexpr uint32_t kInfoWindowFlags =
    cAIRequester::kCreateCollapsible | cAIRequester::kCreateDockable | cAIRequester::kCreatePopupPosition;
constexpr uint32_t kTextInfoTitle = 10022107;
constexpr int32_t kInfoRow = 17;
constexpr int32_t kBlockGap = 2;

using nRequesterIds::kEventDeleting;
constexpr uint32_t kEventRefresh = 110;

// The labels of the rows, in the order of their gadgets; row r has the label gadget 2r + 1 and the text 2r + 2.
constexpr uint32_t kRowLabels[cProjectInfoValues::kRowCount] = {10022108, 22198,    22193, 22194,   10022110,
                                                                10022111, 10022109, 22189, 10022112};
// The pixel aspect (row 2) and the field order (row 3) share one block side by side.
constexpr int32_t kLeftHalfRow = 2;
constexpr int32_t kRightHalfRow = 3;

// The window, held with its serial: the toolkit frees it anyway when the program quits.
cAIRequester* gWindow = nullptr;
int32_t gWindowSerial = 0;

int32_t LabelId(int32_t row) {
    return 2 * row + 1;
}

int32_t TextId(int32_t row) {
    return 2 * row + 2;
}

// Deleting only closes the window (it survives for the next opening) unless the program quits; the refresh request
// fills it again.
int64_t InfoWindowCallback(cAIRequester* requester, uint32_t code, void* data) {
    (void)data;
    switch (code) {
    case kEventDeleting:
        requester->Close();
        return 0;
    case kEventRefresh:
        FillProjectInfoWindow();
        return 1;
    default:
        return 1;
    }
}

void AddBlock(cAIRequester* requester, int32_t row, int32_t x, int32_t y, int32_t width) {
    const cWString& label = nBase::nUserInteraction::LocalizedText(kRowLabels[row]);
    requester->AddTextAligned(LabelId(row), cIntRect{false, x, y, width, kInfoRow}, label, 0);
    requester->AddStringGadget(TextId(row), cIntRect{false, x, y + kInfoRow, width, kInfoRow}, cWString());
    cAIRequester::SetStringGadgetReadOnly(requester, TextId(row), true);
}

void LayoutWindow(cAIRequester* requester) {
    cAIRequester::BeginUpdate(requester);
    cAIRequester::RemoveAllGadgets(requester);
    const cIntRect area = requester->GetRect(3);
    const int32_t half = (area.width - 3) / 2;
    int32_t y = area.y;
    for (int32_t row = 0; row < cProjectInfoValues::kRowCount; ++row) {
        if (row == kLeftHalfRow) {
            AddBlock(requester, row, area.x, y, half);
            continue;
        }
        if (row == kRightHalfRow)
            AddBlock(requester, row, area.x + area.width - half, y, half);
        else
            AddBlock(requester, row, area.x, y, area.width);
        y += 2 * kInfoRow + kBlockGap;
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
            cAIRequester::SetStringGadgetText(window, TextId(row), values.values[row]);
        cAIRequester::EndUpdate(window);
    }
};
cProjectInfoWindowHooks gInfoWindowHooks;

} // namespace

cAIRequester* GetProjectInfoWindow() {
    if (gWindow != nullptr && (!IsRequesterValid(gWindow) || gWindow->mSerial != gWindowSerial))
        gWindow = nullptr;
    return gWindow;
}

cAIRequester* OpenProjectInfoWindow() {
    cAIRequester* window = GetProjectInfoWindow();
    if (window == nullptr) {
        window = CreateRequester(cIntRect{false, 0, 0, kInfoWidth, kInfoHeight}, kInfoWindowFlags,
                                 nBase::nUserInteraction::LocalizedText(kTextInfoTitle), InfoWindowCallback);
        if (window == nullptr)
            return nullptr;
        gWindow = window;
        gWindowSerial = window->mSerial;
        LayoutWindow(window);
    }
    window->Open();
    cAIRequester::BringToFront(window, false);
    FillProjectInfoWindow();
    return window;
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
    nProjectInfo::InstallHooks(&gInfoWindowHooks);
}
