#include "effects/stack_panel/stack_panel.h"

#include <memory>

#include "config/localisation.h"
#include "document/clip_frame_rate.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "foundation/geometry.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

namespace nIds = nStackPanelIds;

constexpr uint32_t kTextTitle = 25780;
constexpr uint32_t kTextAddFilter = 25781;
constexpr uint32_t kTextStackMenu = 25782;
constexpr uint32_t kTextStackBin = 25783;
constexpr uint32_t kTextResetAll = 25786;
constexpr uint32_t kTextClearAll = 25787;
constexpr uint32_t kTextPreview = 25700;
constexpr uint32_t kTextApply = 25702;
constexpr uint32_t kHelpPreview = 25900;
constexpr uint32_t kHelpApply = 25903;
constexpr uint32_t kHelpAddFilter = 25930;
constexpr uint32_t kHelpStackMenu = 25931;
constexpr uint32_t kHelpStackBin = 25932;

// The window's events.
constexpr uint32_t kPanelCreated = 100;
constexpr uint32_t kPanelDeleted = 101;
constexpr uint32_t kPanelCloseAsked = 104;
constexpr uint32_t kPanelOpened = 128;
constexpr uint32_t kPanelClosed = 129;
constexpr uint32_t kPanelPressed = 200;
constexpr uint32_t kPanelReleased = 201;

constexpr uint32_t kPanelWindowFlags = 0x100040;
constexpr int32_t kPanelX = 100;
constexpr int32_t kPanelY = 100;
constexpr int32_t kPanelWidth = 477;
constexpr int32_t kPanelHeight = 145;
constexpr int32_t kStripHeight = 17;
constexpr int32_t kRowHeight = 17;
constexpr int32_t kRowPitch = 19;
constexpr int32_t kListTop = 19;

cStackPanel* gStackPanel = nullptr;
void (*gOpenedHook)(bool open) = nullptr;

cIntRect UnitBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// The rows' context: the list's columns, gadget ids from the first row id, rows from the top of the list.
struct cRowsContext : nHierarchicalGUI::cGUIContext {
    cRowsContext(cAIRequester* window, int32_t width) : cGUIContext(window, nIds::kFirstRowGadget, 0) {
        std::vector<int32_t> columns{0, 20, 44, 132, 288, width - 64, width - 60};
        SetColumns(columns);
        AddY(kListTop);
    }
};

void StackPanelIdle(void*) {
    if (gStackPanel != nullptr)
        gStackPanel->Idle();
}

void ShowStackPanelWindow() {
    if (gStackPanel != nullptr)
        gStackPanel->Show();
}

void CloseStackPanelWindow() {
    if (gStackPanel != nullptr)
        gStackPanel->Close();
}

void SwitchStackPreview(bool on) {
    if (on) {
        SetUpdateCallback(RenderStackPreview);
    } else if (GetUpdateCallback() == RenderStackPreview) {
        SetUpdateCallback(nullptr);
    }
    if (gStackPanel != nullptr)
        gStackPanel->ShowPreviewState();
    // The clip is shown again at once: through the stack, or as it is.
    if (cMultiProject* clip = GetCurrentProject())
        clip->UpdateAll();
}

void StackChangedForView() {
    if (gStackPanel == nullptr)
        return;
    gStackPanel->SetRowsDirty();
    gStackPanel->SetPreviewDirty();
}

void StackReplacingForView() {
    if (gStackPanel != nullptr)
        gStackPanel->DropRows();
}

const cStackPanelView kStackPanelView{ShowStackPanelWindow, CloseStackPanelWindow, SwitchStackPreview,
                                      StackChangedForView, StackReplacingForView};

} // namespace

cStackPanel::cStackPanel(cStackGUI& model) : mModel(model) {
    SyncRows();
}

cStackPanel::~cStackPanel() {
    mSelected = nullptr;
    if (mWindow != nullptr) {
        cAIRequester* window = mWindow;
        RemoveAllGadgets();
        mWindow = nullptr;
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    DeleteAllLines(false);
}

int64_t cStackPanel::EventCallback(cAIRequester* window, uint32_t code, void* data) {
    if (gStackPanel == nullptr)
        return 1;
    return gStackPanel->HandleEvent(window, code, data) == 42 ? 42 : 1;
}

void cStackPanel::Show() {
    if (mWindow == nullptr) {
        cAIRequester* window = CreateChildRequester(UnitBox(kPanelX, kPanelY, kPanelWidth, kPanelHeight),
                                                    kPanelWindowFlags, GetLocalizedText(kTextTitle), EventCallback);
        if (window == nullptr)
            return;
        if (mWindow == nullptr) {
            // The window did not announce itself while it was made.
            HandleEvent(window, kPanelCreated, nullptr);
        }
        SyncRows();
        mWindow->Open();
        return;
    }
    if (mWindow->mOpen)
        mWindow->ShowOrRaise();
    else
        mWindow->OpenOrShowBin();
}

void cStackPanel::Close() {
    if (mClosing == 0 && mWindow != nullptr && mWindow->mOpen)
        mWindow->Close();
}

cFilter* cStackPanel::RowFilter(int32_t index) const {
    return index >= 0 && index < Count() ? static_cast<cFilterGUI*>(Line(index))->Filter() : nullptr;
}

void cStackPanel::Modified() {
    mModel.Modified();
}

void cStackPanel::RefreshPreview() {
    mPreviewDirty = 1;
}

bool cStackPanel::IsPreviewOn() const {
    return mModel.IsPreviewOn();
}

void cStackPanel::SelectRow(cFilterGUI* row) {
    if (row == mSelected)
        return;
    if (mSelected != nullptr)
        mSelected->SetSelected(false);
    mSelected = row;
    if (row != nullptr)
        row->SetSelected(true);
}

void cStackPanel::SetHudContext(cMetaHudContext* context) {
    // The canvas side owns the filter's manipulators while the preview is on.
    if (mModel.IsPreviewOn())
        PreviewTool().SetContext(context);
    else
        delete context;
}

void cStackPanel::StartRowDrag(cFilterGUI*, int32_t, int32_t) {}

void cStackPanel::TrackRowDrag(int32_t) {}

void cStackPanel::DropRow(cFilterGUI*, int32_t, int32_t) {}

void cStackPanel::AddFilter(cFilter* filter, int32_t index) {
    cFilterStack* stack = mModel.Stack();
    if (index < 0)
        stack->AddFilter(filter);
    else
        stack->InsertFilter(index, filter);
    mModel.Modified();
    SyncRows();
    for (int32_t i = 0; i < Count(); ++i)
        if (RowFilter(i) == filter)
            SelectRow(static_cast<cFilterGUI*>(Line(i)));
}

void cStackPanel::RemoveRow(cFilterGUI* row) {
    mLeaving.push_back(row);
    mRowsDirty = 1;
}

void cStackPanel::SyncRows() {
    mRowsDirty = 0;
    cFilterStack* stack = mModel.Stack();
    std::vector<cFilter*> leaving;
    for (cFilterGUI* row : mLeaving)
        leaving.push_back(row->Filter());
    mLeaving.clear();
    bool same = leaving.empty() && stack->FilterCount() == Count();
    for (int32_t i = 0; same && i < Count(); ++i)
        same = RowFilter(i) == stack->FilterAt(i);
    if (same)
        return;
    const bool built = mWindow != nullptr && mBuildLock == 0;
    if (mWindow != nullptr)
        cAIRequester::BeginUpdate(mWindow);
    if (built)
        RemoveAllGadgets();
    // The selection is kept on the same filter when it stays.
    cFilter* selected = mSelected != nullptr ? mSelected->Filter() : nullptr;
    mSelected = nullptr;
    DeleteAllLines(false);
    for (cFilter* filter : leaving) {
        if (stack->RemoveFilter(filter) != 0) {
            if (filter == selected)
                selected = nullptr;
            delete filter;
        }
    }
    if (!leaving.empty())
        mModel.Modified();
    for (int32_t i = 0; i < stack->FilterCount(); ++i) {
        auto* row = new cFilterGUI(stack->FilterAt(i), this);
        AddLine(row, false);
        if (stack->FilterAt(i) == selected)
            SelectRow(row);
    }
    if (built)
        CreateAllGadgets();
    if (mWindow != nullptr) {
        cAIRequester::EndUpdate(mWindow);
        mWindow->Redraw();
    }
}

void cStackPanel::DropRows() {
    if (Count() == 0)
        return;
    const bool built = mWindow != nullptr && mBuildLock == 0;
    if (built)
        RemoveAllGadgets();
    mSelected = nullptr;
    mLeaving.clear();
    DeleteAllLines(false);
    if (built)
        CreateAllGadgets();
    mRowsDirty = 1;
}

void cStackPanel::Idle() {
    if (mRowsDirty != 0)
        SyncRows();
    if (mPreviewDirty != 0) {
        mPreviewDirty = 0;
        if (mModel.IsPreviewOn())
            if (cMultiProject* clip = GetCurrentProject())
                clip->UpdateAll();
    }
}

void cStackPanel::ShowPreviewState() {
    if (mWindow != nullptr && mBuildLock == 0) {
        cAIRequester::SelectGadget(mWindow, nIds::kPreview, mModel.IsPreviewOn());
        mWindow->RedrawGadget(nIds::kPreview);
    }
}

void cStackPanel::Relayout() {
    if (mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    RemoveAllGadgets();
    CreateAllGadgets();
    cAIRequester::EndUpdate(mWindow);
    mWindow->Redraw();
}

void cStackPanel::CreateAllGadgets() {
    if (--mBuildLock > 0 || mWindow == nullptr)
        return;
    cAIRequester* window = mWindow;
    const cIntRect inner = window->GetInnerRect();
    const int32_t width = inner.width;
    const int32_t height = inner.height;

    // The tool strip: add filter, stack menu and stack presets share the width left of undo and redo.
    const int32_t fields = width - 43 - 2 * 3;
    const int32_t field = fields / 3;
    const int32_t spare = fields - 3 * field;
    int32_t x = 0;
    const struct {
        int32_t id;
        uint32_t text;
        uint32_t help;
    } strip[3] = {{nIds::kAddFilter, kTextAddFilter, kHelpAddFilter},
                  {nIds::kStackMenu, kTextStackMenu, kHelpStackMenu},
                  {nIds::kStackBin, kTextStackBin, kHelpStackBin}};
    for (int32_t i = 0; i < 3; ++i) {
        // The remainder goes to the first and the last field.
        const int32_t w = field + (i == 0 ? (spare + 1) / 2 : i == 2 ? spare / 2 : 0);
        window->AddValueField(strip[i].id, UnitBox(x, 0, w, kStripHeight), GetLocalizedText(strip[i].text));
        window->SetGadgetHelp(strip[i].id, GetLocalizedText(strip[i].help), cWString());
        x += w + 3;
    }
    const struct {
        int32_t id;
        const char16_t* icon;
        int32_t x;
    } arrows[2] = {{nIds::kUndo, u"FXUndo.dip", width - 34}, {nIds::kRedo, u"FXRedo.dip", width - 17}};
    for (const auto& arrow : arrows) {
        window->AddButton(arrow.id, UnitBox(arrow.x, 0, 17, kStripHeight), cWString(), 0);
        if (cRGBABlock* icon = LoadIconCopy(cWString(arrow.icon)))
            cAIRequester::SetGadgetImage(window, arrow.id, icon, 0);
        window->SetGadgetHighlight(arrow.id, true);
    }

    // The rows, last filter on top.
    cRowsContext rows(window, width - 20);
    CreateGadgets(rows);

    // The preview switch and the apply button below the list.
    const int32_t previewY = height - 62;
    window->AddTextAligned(nIds::kPreviewLabel, UnitBox(0, previewY, 80, kStripHeight), GetLocalizedText(kTextPreview),
                           2);
    window->AddToggleGadget(nIds::kPreview, UnitBox(83, previewY, 21, kStripHeight), cWString(),
                            mModel.IsPreviewOn());
    window->SetGadgetHelp(nIds::kPreview, GetLocalizedText(kHelpPreview), cWString());
    window->AddButton(nIds::kApply, UnitBox(width / 2 - 75, height - kStripHeight - 2, 150, kStripHeight),
                      GetLocalizedText(kTextApply), 0);
    window->SetGadgetHelp(nIds::kApply, GetLocalizedText(kHelpApply), cWString());
}

void cStackPanel::RemoveAllGadgets() {
    if (mBuildLock++ > 0 || mWindow == nullptr)
        return;
    cAIRequester* window = mWindow;
    for (const int32_t id : {nIds::kUndo, nIds::kRedo, nIds::kAddFilter, nIds::kStackMenu, nIds::kStackBin,
                             nIds::kPreview, nIds::kPreviewLabel, nIds::kApply})
        window->RemoveGadget(id);
    cRowsContext rows(window, window->GetInnerRect().width - 20);
    RemoveGadgets(rows);
}

int32_t cStackPanel::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kPanelCreated:
        if (mWindow == nullptr) {
            mWindow = requester;
            requester->SetSizingFlags(1);
            CreateAllGadgets();
        }
        return 1;
    case kPanelDeleted:
        if (requester == mWindow) {
            RemoveAllGadgets();
            mWindow = nullptr;
            mModel.SetPreview(false);
        }
        return 0;
    case kPanelCloseAsked:
        if (requester != mWindow)
            break;
        requester->Close();
        return 0;
    case kPanelOpened:
        if (requester != mWindow)
            break;
        if (gOpenedHook != nullptr)
            gOpenedHook(true);
        return 1;
    case kPanelClosed:
        if (requester != mWindow)
            break;
        if (gOpenedHook != nullptr)
            gOpenedHook(false);
        // Closed by its own close box too: the model closes with it (the preview goes off).
        if (mClosing == 0) {
            mClosing = 1;
            mModel.ClosePanel();
            mClosing = 0;
        }
        return 1;
    case kPanelPressed:
        if (pointer != nullptr &&
            (pointer->gadget == nIds::kAddFilter || pointer->gadget == nIds::kStackMenu ||
             pointer->gadget == nIds::kStackBin)) {
            if (requester != mWindow)
                break;
            Press(pointer->gadget);
            return 1;
        }
        break;
    case kPanelReleased:
        if (pointer != nullptr && (pointer->gadget == nIds::kApply || pointer->gadget == nIds::kPreview ||
                                   pointer->gadget == nIds::kUndo || pointer->gadget == nIds::kRedo)) {
            if (requester != mWindow)
                break;
            Release(pointer->gadget);
            return 1;
        }
        break;
    default:
        break;
    }
    return cGUITopReverse::HandleEvent(requester, code, data);
}

void cStackPanel::Press(int32_t gadget) {
    if (gadget == nIds::kAddFilter) {
        std::unique_ptr<cAIMenu> menu(mModel.BuildMenu());
        if (!menu)
            return;
        const int32_t id = menu->Popup(-1);
        if (id >= 0)
            mModel.RunMenuItem(id);
    } else if (gadget == nIds::kStackMenu) {
        cAIMenu menu;
        menu.AddItem(GetLocalizedText(kTextStackMenu), 33, 1, nullptr, nullptr);
        menu.AddSeparator();
        menu.AddItem(GetLocalizedText(kTextResetAll), nIds::kMenuResetAll, 0, nullptr, nullptr);
        menu.AddItem(GetLocalizedText(kTextClearAll), nIds::kMenuClearAll, 0, nullptr, nullptr);
        const int32_t id = menu.Popup(-1);
        if (id == nIds::kMenuResetAll)
            mModel.ResetAll();
        else if (id == nIds::kMenuClearAll)
            mModel.ClearAll();
    } else if (gadget == nIds::kStackBin) {
        mModel.ShowStackBinMenu();
    }
    // The choice is shown at once.
    Idle();
}

void cStackPanel::Release(int32_t gadget) {
    if (gadget == nIds::kApply)
        mModel.Apply(cStackGUI::kApplyCurrentLayer, cStackGUI::kApplyCurrentFrame);
    else if (gadget == nIds::kPreview)
        mModel.SetPreview(!mModel.IsPreviewOn());
    else if (gadget == nIds::kUndo)
        mModel.Undo();
    else if (gadget == nIds::kRedo)
        mModel.Redo();
    ShowPreviewState();
    Idle();
}

cStackPanel* CurrentStackPanel() {
    return gStackPanel;
}

void RenderStackPreview(int32_t x, int32_t y, int32_t width, int32_t height) {
    RenderPreview(x, y, width, height);
}

void SetStackPanelOpenedHook(void (*opened)(bool open)) {
    gOpenedHook = opened;
}

void InstallStackPanelView() {
    cStackGUI* model = cStackGUI::Current();
    if (model == nullptr || gStackPanel != nullptr)
        return;
    gStackPanel = new cStackPanel(*model);
    cStackGUI::SetView(&kStackPanelView);
    AddIdleCallback(cCallbackFunctor{StackPanelIdle, nullptr, nullptr}, true);
}

void UninstallStackPanelView() {
    RemoveIdleCallback(cCallbackFunctor{StackPanelIdle, nullptr, nullptr});
    if (cStackGUI::View() == &kStackPanelView)
        cStackGUI::SetView(nullptr);
    if (GetUpdateCallback() == RenderStackPreview)
        SetUpdateCallback(nullptr);
    cStackPanel* panel = gStackPanel;
    gStackPanel = nullptr;
    delete panel;
}

} // namespace nFilterStack
