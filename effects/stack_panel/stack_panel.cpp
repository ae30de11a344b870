/*
 * Shows the effect stack as a window of filter rows and renders the live preview of that stack on
 * the current image. The cStackGUI model holds the stack and reaches the window through the
 * function table kStackPanelView, while window events pass through EventCallback to HandleEvent
 * and become model calls. Many changes only set a flag, and the next Idle turn rebuilds the rows
 * or asks the clip for an update, which runs RenderStackPreview while that is the installed update
 * callback. Rows and filters share their index, with filter 0 at the bottom. RemoveAllGadgets and
 * CreateAllGadgets work as a nesting pair around changes to the rows or the window size.
 */
#include "effects/stack_panel/stack_panel.h"

#include <algorithm>
#include <memory>

#include "config/localisation.h"
#include "document/clip_frame_rate.h"
#include "document/frame_composition.h"
#include "document/image_change.h"
#include "document/image_operation.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "foundation/geometry.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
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
constexpr uint32_t kTextManipulators = 25997;
constexpr uint32_t kHelpManipulators = 25904;
constexpr uint32_t kTextSplit = 25998;
constexpr uint32_t kHelpSplit = 25905;
constexpr uint32_t kTextApplyTo = 25999;
constexpr uint32_t kHelpApplyFields = 25970;
constexpr uint32_t kHelpInstanceMode = 25954;
// The split mode field's texts by mode (the last for none), and the split menu's items by mode.
constexpr uint32_t kSplitFieldTexts[] = {25726, 25715, 25716, 25717, 25718, 25725};
constexpr uint32_t kSplitMenuTexts[] = {25754, 25755, 25756, 25757, 25758, 25759};
// Indexed by the model's apply target, 0 to 2. The field and its menu share these texts, whereas
// the frames setting has one table for the field and one for the menu, both with the same index.
constexpr uint32_t kApplyTargetTexts[] = {25990, 25991, 25992};
constexpr uint32_t kApplyFramesFieldTexts[] = {25995, 25996};
constexpr uint32_t kApplyFramesMenuTexts[] = {25993, 25994};
constexpr uint32_t kApplyInstanceFieldTexts[] = {25952, 25953, 11026000};
// The instance menu lists the layer's own mode first.
constexpr struct {
    // The mode is also the id of the menu item, so the display order is free: picking the first
    // line returns 2, and the field then shows kApplyInstanceFieldTexts[2].
    uint32_t text;
    int32_t mode;
} kApplyInstanceMenu[] = {{11026001, 2}, {25950, 0}, {25951, 1}};

// The window's events.
constexpr uint32_t kPanelCreated = 100;
constexpr uint32_t kPanelDeleted = 101;
constexpr uint32_t kPanelCloseAsked = 104;
constexpr uint32_t kPanelBounds = 105;
constexpr uint32_t kPanelSizeQuery = 107;
constexpr uint32_t kPanelBoundsProposed = 122;
constexpr uint32_t kPanelRebuild = 123;
constexpr uint32_t kPanelScrollMoving = 213;
constexpr uint32_t kPanelScrollReleased = 214;
constexpr uint32_t kPanelWheel = 260;
// The one result that EventCallback passes on unchanged; any other result of HandleEvent reaches
// the window as 1.
constexpr int32_t kPanelTaken = 42;
constexpr uint32_t kPanelOpened = 128;
constexpr uint32_t kPanelClosed = 129;
constexpr uint32_t kPanelPressed = 200;
constexpr uint32_t kPanelReleased = 201;

constexpr uint32_t kPanelWindowFlags = 0x100040;
constexpr int32_t kPanelX = 100;
constexpr int32_t kPanelY = 100;
constexpr int32_t kPanelWidth = 477;
constexpr int32_t kPanelHeight = 145;
// Heights, pitches and widths here are unscaled units, as gadget boxes take them. They go through
// UiScale where they meet window pixels, such as the scroll position or the window's bounds.
constexpr int32_t kStripHeight = 17;
constexpr int32_t kRowHeight = 17;
constexpr int32_t kRowPitch = 19;
constexpr int32_t kListTop = 19;
// Room below the list for the preview and apply lines.
constexpr int32_t kPanelListBottomSpace = 64;
constexpr int32_t kPanelScrollerWidth = 17;
// Scroll steps in pixels: the scroller's arrows, a wheel step; a drag at the list's edge scrolls a row pitch.
constexpr int32_t kPanelArrowStep = 40;
constexpr int32_t kPanelWheelStep = 10;
// Scheme colours of the insertion mark.
constexpr int32_t kPanelMarkBandColour = 34;
constexpr int32_t kPanelMarkLineColour = 17;

// Set from InstallStackPanelView to UninstallStackPanelView and null otherwise, so the free
// functions below test it before each use.
cStackPanel* gStackPanel = nullptr;
void (*gOpenedHook)(bool open) = nullptr;

cIntRect UnitBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    return cIntRect{false, x, y, width, height};
}

// The rows' context: the list's columns, gadget ids from the first row id, rows from the top of the list.
struct cRowsContext : nHierarchicalGUI::cGUIContext {
    // The last two columns are counted from the right edge. With an inner window width of 477 the
    // list is 455 wide, so they stand at 391 and 395.
    cRowsContext(cAIRequester* window, int32_t width) : cGUIContext(window, nIds::kFirstRowGadget, 0) {
        std::vector<int32_t> columns{0, 20, 44, 132, 288, width - 64, width - 60};
        SetColumns(columns);
        // The labels move right with the depth; the value fields, the presets field and the key buttons keep their
        // columns at every depth, so that a field deep in groups keeps its width.
        SetIndentedColumns(4);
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

// Switching off removes the update callback only if it is this panel's own, so another one
// installed meanwhile stays. The callback changes before UpdateAll, since that update has to run
// with the new state.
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

// Only sets flags, so several stack changes between two idle turns cost one row rebuild and one
// preview render.
void StackChangedForView() {
    if (gStackPanel == nullptr)
        return;
    gStackPanel->SetRowsDirty();
    gStackPanel->SetPreviewDirty();
}

// Acts at once instead of setting a flag: the rows point to filters that are about to be replaced,
// so they must be gone before that happens.
void StackReplacingForView() {
    if (gStackPanel != nullptr)
        gStackPanel->DropRows();
}

// Filled by position, so the functions must stand in the order of cStackPanelView's fields.
const cStackPanelView kStackPanelView{ShowStackPanelWindow, CloseStackPanelWindow, SwitchStackPreview,
                                      StackChangedForView, StackReplacingForView};

} // namespace

// There is no window yet, so SyncRows only makes one row for each filter already in the stack; the
// gadgets come with the window.
cStackPanel::cStackPanel(cStackGUI& model) : mModel(model) {
    SyncRows();
}

// The window goes before the rows. mWindow is cleared before the delete call, so a deletion event
// for this window no longer matches it in HandleEvent and the teardown does not run a second time.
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

// Serves both the panel's window and the list's scroll area. Events that arrive with no panel
// installed, as during the delete in UninstallStackPanelView, are answered with 1 and go no
// further.
int64_t cStackPanel::EventCallback(cAIRequester* window, uint32_t code, void* data) {
    if (gStackPanel == nullptr)
        return 1;
    return gStackPanel->HandleEvent(window, code, data) == 42 ? 42 : 1;
}

bool cStackPanel::MakeWindow() {
    if (mWindow != nullptr)
        return true;
    // The creation event may arrive inside this call. HandleEvent then sets mWindow and builds the
    // gadgets before the call returns, which is why mWindow is tested again below.
    cAIRequester* window = CreateChildRequester(UnitBox(kPanelX, kPanelY, kPanelWidth, kPanelHeight),
                                                kPanelWindowFlags, GetLocalizedText(kTextTitle), EventCallback);
    if (window == nullptr)
        return false;
    if (mWindow == nullptr) {
        // The window did not announce itself while it was made.
        HandleEvent(window, kPanelCreated, nullptr);
    }
    // Catches up with changes made to the stack while there was no window. If the rows still match
    // the filters this returns without rebuilding.
    SyncRows();
    return true;
}

void cStackPanel::Show() {
    if (mWindow == nullptr) {
        if (MakeWindow())
            mWindow->Open();
        return;
    }
    if (mWindow->mOpen)
        mWindow->ShowOrRaise();
    else
        mWindow->OpenOrShowBin();
}

// While mClosing is set the window is already reporting that it opened or closed, and HandleEvent
// is telling the model. A close request coming back from the model is then ignored, so the two do
// not call each other in a circle.
void cStackPanel::Close() {
    if (mClosing == 0 && mWindow != nullptr && mWindow->mOpen)
        mWindow->Close();
}

// Gives null for an index out of range. The cast holds because SyncRows adds only cFilterGUI
// objects as lines and DropRow puts the same objects back.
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

// Keeps at most one row marked. Null clears the selection. The old row is still called here, so
// mSelected must be cleared before its row is deleted, as SyncRows and DropRows do.
void cStackPanel::SelectRow(cFilterGUI* row) {
    if (row == mSelected)
        return;
    if (mSelected != nullptr)
        mSelected->SetSelected(false);
    mSelected = row;
    if (row != nullptr)
        row->SetSelected(true);
}

// Takes over the context in both cases: it goes to the preview tool, or it is deleted here when
// the preview is off. The caller must not use or delete it afterwards.
void cStackPanel::SetHudContext(cMetaHudContext* context) {
    // The canvas side owns the filter's manipulators while the preview is on.
    if (mModel.IsPreviewOn())
        PreviewTool().SetContext(context);
    else
        delete context;
}

// Gives the row whose zone holds y, in pixels from the top of the list, or -1 for below all rows.
// Take tops of 40, 20 and 0 for rows 0, 1 and 2 and a content height of 60: row 2 covers 0 to 10,
// row 1 up to 30, row 0 up to 50, and 51 gives -1. A y on a shared border belongs to the upper
// row, because the search starts at the top.
int32_t cStackPanel::RowZoneAt(int32_t y) const {
    const int32_t count = Count();
    if (count == 0)
        return -1;
    auto top = [this](int32_t i) { return static_cast<cFilterGUI*>(Line(i))->RowY(); };
    // Below the middle of the bottom row (filter 0) and the list's end: under every row.
    if (y > (top(0) + mContentHeight) / 2)
        return -1;
    for (int32_t i = count - 1; i >= 0; --i) {
        // The zone of row i runs from the middle between it and the row shown above it (the list's top for the top
        // row) to the middle between it and the row shown below it.
        const int32_t from = i == count - 1 ? 0 : (top(i) + top(i + 1)) / 2;
        const int32_t to = i == 0 ? mContentHeight : (top(i) + top(i - 1)) / 2;
        if (y >= from && y <= to)
            return i;
    }
    // A y above the list fits no zone and would end here as the bottom row, so the callers raise y
    // to at least 1 first.
    return 0;
}

// Gives the index the row will have after it has been taken out of the list, or -1 if it is not in
// the list. Of three rows, dragging row 2 into the zone of row 0 gives 0 + 1 = 1, just above it.
// Dragging row 0 into the zone of row 2 gives 2: the others have moved down by one, so 2 is the
// top place.
int32_t cStackPanel::DropIndex(const cFilterGUI* row, int32_t y) const {
    int32_t current = -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (Line(i) == row)
            current = i;
    if (current < 0)
        return -1;
    const int32_t zone = RowZoneAt(std::max(y, 1));
    if (zone < 0)
        return 0;
    // The row lands just above the row of the zone.
    return zone < current ? zone + 1 : zone;
}

void cStackPanel::RemoveDragMark() {
    if (mListWindow == nullptr)
        return;
    mListWindow->RemoveGadget(nIds::kDragBand);
    mListWindow->RemoveGadget(nIds::kDragLine);
}

// Takes the old mark away first, as the new one uses the same gadget ids. With y held at mScroll +
// 1 or more, a pointer above the visible part marks the first visible place and not one scrolled
// out of sight.
void cStackPanel::ShowDragMark(int32_t y) {
    RemoveDragMark();
    if (mListWindow == nullptr || Count() == 0)
        return;
    // Row positions and the content height are scaled pixels, but the gadget boxes are unscaled,
    // so positions are divided by the scale. The lower limit of 1 keeps the division valid.
    const int32_t scale = std::max(UiScale(1), 1);
    const int32_t width = mListWindow->mInnerWidth / scale;
    const int32_t zone = RowZoneAt(std::max(y, mScroll + 1));
    // Under every row: a band around the list's end; else a band and a line at the top of the zone's row.
    const int32_t at = (zone < 0 ? mContentHeight : static_cast<cFilterGUI*>(Line(zone))->RowY()) / scale;
    mListWindow->AddStatButton(nIds::kDragBand, UnitBox(0, std::max(at - 3, 0), width, 6), cWString());
    mListWindow->SetGadgetColor(nIds::kDragBand, GetSchemeColor(kPanelMarkBandColour) | 0xFF000000u, 0);
    if (zone >= 0) {
        mListWindow->AddStatButton(nIds::kDragLine, UnitBox(0, at, width, 1), cWString());
        mListWindow->SetGadgetColor(nIds::kDragLine, GetSchemeColor(kPanelMarkLineColour) | 0xFF000000u, 0);
    }
}

// With fewer than two rows there is no other place to drop on, so no drag starts and a row left
// from an earlier drag is forgotten.
void cStackPanel::StartRowDrag(cFilterGUI* row, int32_t x, int32_t y) {
    if (Count() < 2 || row == nullptr) {
        mDragRow = nullptr;
        return;
    }
    mDragRow = row;
    mDragX = x;
    mDragY = y;
}

// Here y counts from the top of the whole list, not of its visible part. At scale 1 with mScroll
// 100 and a visible height of 200, a y of 300 scrolls on to 119 if the content is long enough.
// Scrolling comes before the mark, because ShowDragMark places it by the new scroll position.
void cStackPanel::TrackRowDrag(int32_t y) {
    if (mDragRow == nullptr)
        return;
    // At the visible part's edges the list scrolls by a row pitch.
    const int32_t step = UiScale(kRowPitch);
    if (y <= mScroll)
        ScrollTo(std::max(mScroll - step, 0));
    else if (y >= mScroll + mVisibleHeight && mScroll <= mContentHeight - mVisibleHeight)
        ScrollTo(std::min(mScroll + step, mContentHeight));
    ShowDragMark(y);
}

// Ends the drag state and removes the mark before the checks, so a drop that moves nothing still
// leaves no mark behind. A row dropped onto its own place returns early, without a change for the
// history.
void cStackPanel::DropRow(cFilterGUI* row, int32_t, int32_t y) {
    mDragRow = nullptr;
    mDragX = -1;
    mDragY = -1;
    RemoveDragMark();
    if (row == nullptr || Count() < 2)
        return;
    const int32_t index = DropIndex(row, y);
    int32_t current = -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (Line(i) == row)
            current = i;
    if (index < 0 || current < 0 || index == current)
        return;
    cFilterStack* stack = mModel.Stack();
    cFilter* filter = row->Filter();
    if (mWindow != nullptr)
        cAIRequester::BeginUpdate(mWindow);
    // The gadgets are made in list order, so they come down before the lines move and are built
    // again from the new order.
    RemoveAllGadgets();
    RemoveLine(row, false);
    InsertLine(index, row, false);
    // The index from DropIndex already allows for the removal, so the same number fits the list
    // and the stack. Moving both keeps each row at its filter's index, and the next SyncRows finds
    // nothing to rebuild. A filter the stack did not hold is not inserted.
    if (stack->RemoveFilter(filter) != 0)
        stack->InsertFilter(index, filter);
    CreateAllGadgets();
    if (mWindow != nullptr) {
        cAIRequester::EndUpdate(mWindow);
        mWindow->Redraw();
    }
    mModel.Modified();
    RefreshPreview();
}

// A negative index appends, which puts the filter on top of the list. SyncRows has made new row
// objects by the time it returns, so the new row is looked up by its filter before it is selected.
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

// Only queues the row. The row and its filter live on until the next SyncRows, so a row may ask
// for its own removal while one of its methods is still running.
void cStackPanel::RemoveRow(cFilterGUI* row) {
    mLeaving.push_back(row);
    mRowsDirty = 1;
}

// Brings the rows in line with the stack and carries out the removals queued by RemoveRow. If
// nothing is leaving and each row already stands for the filter at its index, it returns without
// touching the window, so calling it often is cheap. Otherwise all the rows are made anew, and row
// pointers kept from before are no longer valid.
void cStackPanel::SyncRows() {
    mRowsDirty = 0;
    cFilterStack* stack = mModel.Stack();
    // The filters are read from the queued rows now, because DeleteAllLines below deletes those
    // rows.
    std::vector<cFilter*> leaving;
    for (cFilterGUI* row : mLeaving)
        leaving.push_back(row->Filter());
    mLeaving.clear();
    bool same = leaving.empty() && stack->FilterCount() == Count();
    for (int32_t i = 0; same && i < Count(); ++i)
        same = RowFilter(i) == stack->FilterAt(i);
    if (same)
        return;
    // Read once and used for both halves: RemoveAllGadgets raises mBuildLock, so the same test
    // afterwards would be false and the gadgets would not come back.
    const bool built = mWindow != nullptr && mBuildLock == 0;
    if (mWindow != nullptr)
        cAIRequester::BeginUpdate(mWindow);
    if (built)
        RemoveAllGadgets();
    // The selection is kept on the same filter when it stays; without one the last filter is selected, as adding a
    // filter selects it (a loaded stack shows its last filter's editors and handles).
    cFilter* selected = mSelected != nullptr ? mSelected->Filter() : nullptr;
    mSelected = nullptr;
    // The rows go before their filters, since each row keeps a pointer to its filter. A filter is
    // deleted only if the stack really gave it up; one that the stack did not hold is left alone.
    DeleteAllLines(false);
    for (cFilter* filter : leaving) {
        if (stack->RemoveFilter(filter) != 0) {
            if (filter == selected)
                selected = nullptr;
            delete filter;
        }
    }
    // Only a removal is reported as a change. Rebuilding rows for a stack that was changed
    // elsewhere must not add a further step to the history.
    if (!leaving.empty())
        mModel.Modified();
    if (selected == nullptr && stack->FilterCount() > 0)
        selected = stack->FilterAt(stack->FilterCount() - 1);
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

// Deletes the rows without reading the stack again, so the window shows an empty list until the
// next Idle rebuilds it from the stack's new filters. Removals still queued are dropped too,
// because their rows are deleted here.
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

// Rows come first, so that a preview is rendered from a stack whose queued removals have been
// carried out.
void cStackPanel::Idle() {
    if (mRowsDirty != 0)
        SyncRows();
    if (mPreviewDirty != 0) {
        // Cleared even when the preview is off, so an old request does not cause a render when the
        // preview is switched on later; SwitchStackPreview asks for its own update.
        mPreviewDirty = 0;
        if (mModel.IsPreviewOn())
            if (cMultiProject* clip = GetCurrentProject())
                clip->UpdateAll();
    }
}

// Like the other methods that refresh a field, does nothing while mBuildLock is set, as the
// gadgets are then missing. CreateAllGadgets reads the same state from the model when it makes
// them.
void cStackPanel::ShowPreviewState() {
    if (mWindow != nullptr && mBuildLock == 0) {
        cAIRequester::SelectGadget(mWindow, nIds::kPreview, mModel.IsPreviewOn());
        mWindow->RedrawGadget(nIds::kPreview);
    }
}

// A mode outside 1 to 5 shows the first text, so an unknown value cannot read past the table.
void cStackPanel::ShowSplitMode() {
    if (mWindow == nullptr || mBuildLock != 0)
        return;
    const int32_t mode = mModel.SplitMode();
    mWindow->SetGadgetLabel(nIds::kSplitMode, GetLocalizedText(kSplitFieldTexts[mode >= 1 && mode <= 5 ? mode : 0]));
    mWindow->RedrawGadget(nIds::kSplitMode);
}

// The model's values index the tables directly, without a check: the target must be 0 to 2, the
// frames setting 0 or 1 and the instance mode 0 to 2.
void cStackPanel::ShowApplyFields() {
    if (mWindow == nullptr || mBuildLock != 0)
        return;
    mWindow->SetGadgetLabel(nIds::kApplyTarget, GetLocalizedText(kApplyTargetTexts[mModel.ApplyTarget()]));
    mWindow->SetGadgetLabel(nIds::kApplyFrames, GetLocalizedText(kApplyFramesFieldTexts[mModel.ApplyFrames()]));
    mWindow->SetGadgetLabel(nIds::kInstanceMode, GetLocalizedText(kApplyInstanceFieldTexts[mModel.InstanceMode()]));
    for (const int32_t id : {nIds::kApplyTarget, nIds::kApplyFrames, nIds::kInstanceMode})
        mWindow->RedrawGadget(id);
}

// Inside an outer pair of RemoveAllGadgets and CreateAllGadgets this pair only counts, and the
// outer one does the building.
void cStackPanel::Relayout() {
    if (mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    RemoveAllGadgets();
    CreateAllGadgets();
    cAIRequester::EndUpdate(mWindow);
    mWindow->Redraw();
}

// Scrolling moves the whole list window up inside its area. The inner offsets are taken off so
// that the first row, and not the window's border, meets the area's corner: with offsets of 0 and
// mScroll 40 the window goes to 0, -40.
void cStackPanel::PlaceListWindow() {
    if (mListWindow == nullptr)
        return;
    cAIRequester::MoveTo(mListWindow, -mListWindow->mInnerLeft, -mListWindow->mInnerTop - mScroll);
    if (mWindow != nullptr && mWindow->HasGadget(nIds::kScroller))
        mWindow->SetScrollerValues(nIds::kScroller, mContentHeight, mVisibleHeight, mScroll);
}

// The upper limit is applied first and 0 last, so a list shorter than its area ends at 0. With
// content 60 and a visible height of 100 the limit is -40, which then becomes 0.
void cStackPanel::ScrollTo(int32_t scroll) {
    mScroll = std::max(std::min(scroll, mContentHeight - mVisibleHeight), 0);
    PlaceListWindow();
}

// Lays out the window from its present inner size and reads each field's state from the model, so
// it serves the first build, a resize and a rebuild alike.
void cStackPanel::CreateAllGadgets() {
    // The count is lowered even when nothing is built, so each RemoveAllGadgets needs its
    // CreateAllGadgets, and only the last one of a nest builds. Creation builds without a removal
    // before it and deletion removes without a build after it, so the count stands one higher
    // while there is no window.
    if (--mBuildLock > 0 || mWindow == nullptr)
        return;
    cAIRequester* window = mWindow;
    const cIntRect inner = window->GetInnerRect();
    const int32_t width = inner.width;
    const int32_t height = inner.height;

    // The tool strip: add filter, stack menu and stack presets share the width left of undo and redo.
    const int32_t fields = width - 43 - 2 * 3;
    // With an inner width of 477 there are 428 units for three fields: 142 each and 2 spare,
    // giving 143, 142 and 143. They end at 434, and undo starts at 443.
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

    // The list: a frame, inside it the scroll area whose window holds the rows (last filter on top), the scroller
    // beside it.
    const int32_t listHeight = std::max(height - kListTop - kPanelListBottomSpace, 3);
    window->AddGadgetKind13(nIds::kListFrame, UnitBox(0, kListTop, width - 20, listHeight), cWString(), 0);
    // The list window gets the same callback as the panel, so HandleEvent receives its events too
    // and tells the two apart by the requester.
    mListWindow = window->AddAreaWithCallbacks(nIds::kListArea, UnitBox(1, kListTop + 1, width - 22, listHeight - 2),
                                               EventCallback, nullptr);
    int32_t listY = 0;
    if (mListWindow != nullptr) {
        cRowsContext rows(mListWindow, width - 22);
        CreateGadgets(rows);
        listY = rows.Y();
        mListWindow->AddSeparator(nIds::kListEnd, 0, UnitBox(0, listY, width - 22, 2), cWString());
        listY += 2;
    }
    // Kept in scaled pixels like mVisibleHeight, which is read back from the area below. The
    // scroll limits compare these two, so both must be in the same unit.
    mContentHeight = UiScale(listY);
    int32_t areaWidth = 0;
    cAIRequester::GetGadgetSize(window, nIds::kListArea, &areaWidth, &mVisibleHeight);
    // A list that shrank pulls the scroll position back.
    mScroll = std::max(std::min(mScroll, mContentHeight - mVisibleHeight), 0);
    // Never smaller than the visible part, so a short list still fills its area.
    if (mListWindow != nullptr)
        mListWindow->SetFrameSize(std::max(areaWidth, 1), std::max(mContentHeight, mVisibleHeight));
    // The scroller beside the frame, with its two arrow buttons (up, down) at its far end.
    const int32_t scrollerHeight = std::max(listHeight - 2 * kPanelScrollerWidth, 3);
    window->AddScroller(nIds::kScroller,
                        UnitBox(width - kPanelScrollerWidth, kListTop, kPanelScrollerWidth, scrollerHeight), true,
                        mContentHeight, mVisibleHeight, mScroll);
    window->AddActionButton(
        nIds::kScrollUp,
        UnitBox(width - kPanelScrollerWidth, kListTop + scrollerHeight, kPanelScrollerWidth, kPanelScrollerWidth),
        cWString(u"\u25B2"));
    window->AddActionButton(nIds::kScrollDown,
                            UnitBox(width - kPanelScrollerWidth, kListTop + scrollerHeight + kPanelScrollerWidth,
                                    kPanelScrollerWidth, kPanelScrollerWidth),
                            cWString(u"\u25BC"));
    PlaceListWindow();

    // The preview line: four slots of the width; the first two labels share what the fields leave.
    const int32_t slots = width - 9;
    int32_t q[4];
    for (int32_t i = 0; i < 4; ++i)
        q[i] = slots / 4;
    const int32_t rest = slots - 4 * (slots / 4);
    // Units left over go to slots 0, 3, 1 in that order. With an inner width of 480 there are 471
    // units, 117 each and 3 left, which gives 118, 118, 117 and 118.
    for (int32_t i = 0; i < rest; ++i)
        ++q[i % 2 == 0 ? i / 2 : 3 - i / 2];
    // From the list's end to the apply line's lower separator this takes 2 + 19 + 4 + 19 = 44 of
    // the 64 units in kPanelListBottomSpace, leaving 20 for that separator and the Apply button. A
    // further line here needs that constant raised.
    int32_t y = kListTop + listHeight + 2;
    const int32_t labels = std::max(width - q[2] - q[3] - 57, 2);
    window->AddTextAligned(nIds::kPreviewLabel, UnitBox(0, y, labels / 2, kStripHeight),
                           GetLocalizedText(kTextPreview), 2);
    x = labels / 2 + 3;
    window->AddToggleGadget(nIds::kPreview, UnitBox(x, y, 21, kStripHeight), cWString(), mModel.IsPreviewOn());
    window->SetGadgetHelp(nIds::kPreview, GetLocalizedText(kHelpPreview), cWString());
    x += 21;
    window->AddTextAligned(nIds::kManipulatorsLabel, UnitBox(x, y, labels - labels / 2, kStripHeight),
                           GetLocalizedText(kTextManipulators), 2);
    x += labels - labels / 2 + 3;
    window->AddToggleGadget(nIds::kManipulators, UnitBox(x, y, 21, kStripHeight), cWString(),
                            !mModel.AreManipulatorsHidden());
    window->SetGadgetHelp(nIds::kManipulators, GetLocalizedText(kHelpManipulators), cWString());
    x += 21;
    const int32_t splitX = width - q[3];
    window->AddTextAligned(nIds::kSplitLabel, UnitBox(x, y, std::max(splitX - 4 - x, 1), kStripHeight),
                           GetLocalizedText(kTextSplit), 2);
    window->AddValueField(nIds::kSplitMode, UnitBox(splitX, y, q[3], kStripHeight), cWString());
    window->SetGadgetHelp(nIds::kSplitMode, GetLocalizedText(kHelpSplit), cWString());
    y += kStripHeight + 2;

    // The apply line below its separator: what Apply renders into.
    window->AddSeparator(nIds::kPreviewSeparator, 0, UnitBox(0, y, width, 2), cWString());
    y += 4;
    window->AddTextAligned(nIds::kApplyLabel, UnitBox(0, y, q[0], kStripHeight), GetLocalizedText(kTextApplyTo), 2);
    x = q[0] + 3;
    const struct {
        int32_t id;
        int32_t width;
        uint32_t help;
    } applyFields[3] = {{nIds::kApplyTarget, q[1], kHelpApplyFields},
                        {nIds::kApplyFrames, q[2], kHelpApplyFields},
                        {nIds::kInstanceMode, q[3], kHelpInstanceMode}};
    for (const auto& f : applyFields) {
        window->AddValueField(f.id, UnitBox(x, y, f.width, kStripHeight), cWString());
        window->SetGadgetHelp(f.id, GetLocalizedText(f.help), cWString());
        x += f.width + 3;
    }
    y += kStripHeight + 2;
    window->AddSeparator(nIds::kApplySeparator, 0, UnitBox(0, y, width, 2), cWString());
    window->AddButton(nIds::kApply, UnitBox(width / 2 - 75, height - kStripHeight - 2, 150, kStripHeight),
                      GetLocalizedText(kTextApply), 0);
    window->SetGadgetHelp(nIds::kApply, GetLocalizedText(kHelpApply), cWString());
    // The split and apply fields were made with empty labels and get their texts here. Both
    // methods do nothing unless mBuildLock is 0, so they only work at the end of an outermost
    // build.
    ShowSplitMode();
    ShowApplyFields();
}

// Only the outermost call removes anything; inner ones just raise the count that CreateAllGadgets
// lowers again. The row objects stay, and only their gadgets go.
void cStackPanel::RemoveAllGadgets() {
    if (mBuildLock++ > 0 || mWindow == nullptr)
        return;
    cAIRequester* window = mWindow;
    for (const int32_t id : {nIds::kUndo, nIds::kRedo, nIds::kApply, nIds::kAddFilter, nIds::kStackMenu,
                             nIds::kStackBin, nIds::kPreview, nIds::kPreviewLabel, nIds::kManipulators,
                             nIds::kManipulatorsLabel, nIds::kSplitMode, nIds::kInstanceMode, nIds::kApplyTarget,
                             nIds::kApplyFrames, nIds::kApplyLabel, nIds::kSplitLabel})
        window->RemoveGadget(id);
    // The rows' gadgets have to go while mListWindow still points to their window. The pointer is
    // cleared afterwards, so scrolling and drag marks do nothing until the next build.
    if (mListWindow != nullptr) {
        cRowsContext rows(mListWindow, mListWindow->mInnerWidth / std::max(UiScale(1), 1));
        RemoveGadgets(rows);
        mListWindow = nullptr;
    }
    // Removes a whole run of ids, so the order of the ids matters: a new one placed between these
    // two is removed here as well, and one placed outside has to be named in the list above.
    for (int32_t id = nIds::kScroller; id <= nIds::kPreviewSeparator; ++id)
        window->RemoveGadget(id);
}

// Gets the events of both windows. A case that does not concern the requester or gadget breaks out
// of the switch and goes on to the base class, while a handled one returns here.
int32_t cStackPanel::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // Only meaningful for the wheel, press and release events; the other cases cast data to their
    // own type and must not read this pointer.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    // The list window's own geometry events: its size and place are the panel's doing.
    if (requester != nullptr && requester == mListWindow) {
        if (code == kPanelBoundsProposed)
            return 1;
        if (code == kPanelRebuild)
            return 1;
    }
    switch (code) {
    case kPanelCreated:
        // Only the first window to announce itself becomes the panel's. The list window uses the
        // same callback, and its creation finds mWindow already set. mWindow is set before the
        // build, which would otherwise return without making anything.
        if (mWindow == nullptr) {
            mWindow = requester;
            requester->SetSizingFlags(1);
            CreateAllGadgets();
        }
        return 1;
    case kPanelDeleted:
        // mWindow is cleared before the preview goes off, so a ShowPreviewState reached from there
        // finds no window and does not touch gadgets that are gone. The row objects stay for a
        // window made later.
        if (requester == mWindow) {
            RemoveAllGadgets();
            mWindow = nullptr;
            mListWindow = nullptr;
            mDragRow = nullptr;
            mModel.SetPreview(false);
        }
        return 0;
    case kPanelCloseAsked:
        if (requester != mWindow)
            break;
        requester->Close();
        return 0;
    case kPanelBounds:
        if (requester != mWindow)
            break;
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            // The width is fixed and only the height may grow: at scale 1 a request for 600 by 100
            // becomes 477 by 145. The gadgets are made anew because their places depend on the
            // inner size, and the update bracket puts off the redraw until they are back.
            cAIRequester::BeginUpdate(requester);
            RemoveAllGadgets();
            requester->SetBounds(rect->x, rect->y, UiScale(kPanelWidth), std::max(rect->height, UiScale(kPanelHeight)));
            CreateAllGadgets();
            cAIRequester::EndUpdate(requester);
            requester->Redraw();
        }
        return 1;
    case kPanelBoundsProposed:
        if (requester != mWindow)
            break;
        return 1;
    case kPanelSizeQuery:
        if (requester != mWindow)
            break;
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            rect->width = UiScale(kPanelWidth);
            rect->height = std::max(rect->height, UiScale(kPanelHeight));
        }
        return 1;
    case kPanelRebuild:
        if (requester != mWindow)
            break;
        RemoveAllGadgets();
        CreateAllGadgets();
        return 1;
    case kPanelOpened:
        if (requester != mWindow)
            break;
        if (gOpenedHook != nullptr)
            gOpenedHook(true);
        // Opened by a room's layout: the panel is shown as by its action.
        if (!mModel.IsShown() && mClosing == 0) {
            // Marks that the window itself started this, so that a Close coming back from the
            // model during the call is ignored.
            mClosing = 1;
            mModel.ShowPanel(false);
            mClosing = 0;
        }
        return 1;
    case kPanelClosed:
        if (requester != mWindow)
            break;
        if (gOpenedHook != nullptr)
            gOpenedHook(false);
        // Closed by its own close box too: the model closes with it (the preview goes off).
        if (mClosing == 0) {
            // The model's way of closing the panel can lead back to Close, which sees the flag and
            // leaves the window alone.
            mClosing = 1;
            mModel.ClosePanel();
            mClosing = 0;
        }
        return 1;
    case kLayoutSaveEvent:
    case kLayoutLoadEvent:
        if (requester != mWindow)
            break;
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            if (code == kLayoutSaveEvent)
                requester->SaveLayout(*layout->file, layout->section, cWString(kStackPanelLayoutPrefix));
            else
                requester->LoadLayout(*layout->file, layout->section, cWString(kStackPanelLayoutPrefix), false, 0);
        }
        return 1;
    case kPanelScrollMoving:
    case kPanelScrollReleased:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data);
            requester == mWindow && scroll != nullptr && scroll->gadget == nIds::kScroller) {
            ScrollTo(scroll->valueY);
            return 1;
        }
        break;
    case kPanelWheel:
        // Accepted from either window, so the wheel scrolls over the list as well as over the
        // strips. At mScroll 50 a value of 3 scrolls up to 20.
        if (pointer != nullptr && mWindow != nullptr) {
            ScrollTo(mScroll - kPanelWheelStep * pointer->value);
            return kPanelTaken;
        }
        break;
    case kPanelPressed:
        // Fields that open a menu and the scroll arrows act on the press; buttons and toggles wait
        // for the release below.
        if (pointer != nullptr && requester == mWindow &&
            (pointer->gadget == nIds::kAddFilter || pointer->gadget == nIds::kStackMenu ||
             pointer->gadget == nIds::kStackBin || pointer->gadget == nIds::kSplitMode ||
             pointer->gadget == nIds::kInstanceMode || pointer->gadget == nIds::kApplyTarget ||
             pointer->gadget == nIds::kApplyFrames || pointer->gadget == nIds::kScrollUp ||
             pointer->gadget == nIds::kScrollDown)) {
            Press(pointer->gadget);
            return 1;
        }
        break;
    case kPanelReleased:
        if (pointer != nullptr && requester == mWindow &&
            (pointer->gadget == nIds::kApply || pointer->gadget == nIds::kPreview ||
             pointer->gadget == nIds::kManipulators || pointer->gadget == nIds::kUndo ||
             pointer->gadget == nIds::kRedo)) {
            Release(pointer->gadget);
            return 1;
        }
        break;
    default:
        break;
    }
    return cGUITopReverse::HandleEvent(requester, code, data);
}

// The item ids are the model's own values, so the chosen id can be handed straight to the setter.
// Any gadget other than the three tested ones is taken as the frames field.
void cStackPanel::PopupOptionMenu(int32_t gadget) {
    cAIMenu menu;
    if (gadget == nIds::kSplitMode) {
        for (int32_t mode = 0; mode < 6; ++mode)
            menu.AddItem(GetLocalizedText(kSplitMenuTexts[mode]), mode,
                         mode == mModel.SplitMode() ? kMenuItemMarked : 0, nullptr, nullptr);
    } else if (gadget == nIds::kInstanceMode) {
        for (const auto& item : kApplyInstanceMenu)
            menu.AddItem(GetLocalizedText(item.text), item.mode,
                         item.mode == mModel.InstanceMode() ? kMenuItemMarked : 0, nullptr, nullptr);
    } else if (gadget == nIds::kApplyTarget) {
        for (int32_t target = 0; target < 3; ++target)
            menu.AddItem(GetLocalizedText(kApplyTargetTexts[target]), target,
                         target == mModel.ApplyTarget() ? kMenuItemMarked : 0, nullptr, nullptr);
    } else {
        for (int32_t frames = 0; frames < 2; ++frames)
            menu.AddItem(GetLocalizedText(kApplyFramesMenuTexts[frames]), frames,
                         frames == mModel.ApplyFrames() ? kMenuItemMarked : 0, nullptr, nullptr);
    }
    const int32_t id = menu.Popup(-1);
    // A negative id means that nothing was chosen. The window is tested again because it may have
    // been closed while the menu was open.
    if (id < 0 || mWindow == nullptr)
        return;
    if (gadget == nIds::kSplitMode) {
        // Picking the mode already set returns here and spares a full render. The apply settings
        // need no such test, as changing them only rewrites the labels.
        if (id == mModel.SplitMode())
            return;
        mModel.SetSplitMode(id);
        ShowSplitMode();
        RefreshPreview();
        if (cMultiProject* clip = GetCurrentProject())
            clip->UpdateAll();
        return;
    }
    if (gadget == nIds::kInstanceMode)
        mModel.SetInstanceMode(id);
    else if (gadget == nIds::kApplyTarget)
        mModel.SetApplyTarget(id);
    else
        mModel.SetApplyFrames(id);
    ShowApplyFields();
}

// Choices that can change the stack end with Idle, so that the rows show the result without
// waiting for the next idle turn. Scrolling and the option fields return before that.
void cStackPanel::Press(int32_t gadget) {
    if (gadget == nIds::kAddFilter) {
        std::unique_ptr<cAIMenu> menu(mModel.BuildMenu());
        if (!menu)
            return;
        const int32_t id = menu->Popup(-1);
        // The selected row's filter goes along with the menu id; with no row selected it is null,
        // and RunMenuItem has to accept that.
        if (id >= 0)
            mModel.RunMenuItem(id, mSelected != nullptr ? mSelected->Filter() : nullptr);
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
    } else if (gadget == nIds::kScrollUp || gadget == nIds::kScrollDown) {
        ScrollTo(mScroll + (gadget == nIds::kScrollUp ? -kPanelArrowStep : kPanelArrowStep));
        return;
    } else {
        PopupOptionMenu(gadget);
        return;
    }
    // The choice is shown at once.
    Idle();
}

// Toggles are set from the model after the call and not from the click, so the mark stays right
// even if the model keeps its old state.
void cStackPanel::Release(int32_t gadget) {
    if (gadget == nIds::kApply) {
        mModel.Apply(mModel.ApplyTarget(), mModel.ApplyFrames());
    } else if (gadget == nIds::kPreview) {
        mModel.SetPreview(!mModel.IsPreviewOn());
    } else if (gadget == nIds::kManipulators) {
        mModel.SetManipulatorsHidden(!mModel.AreManipulatorsHidden());
        if (mWindow != nullptr) {
            cAIRequester::SelectGadget(mWindow, nIds::kManipulators, !mModel.AreManipulatorsHidden());
            mWindow->RedrawGadget(nIds::kManipulators);
        }
        if (cMultiProject* clip = GetCurrentProject())
            clip->UpdateAll();
    } else if (gadget == nIds::kUndo) {
        mModel.Undo();
    } else if (gadget == nIds::kRedo) {
        mModel.Redo();
    }
    ShowPreviewState();
    Idle();
}

cStackPanel* CurrentStackPanel() {
    return gStackPanel;
}

// Runs as the clip's update callback while the preview is on. The cases that render nothing return
// before BeginBusy and the undo group, so they have nothing to take back; a return added further
// down would have to release each of those steps.
void RenderStackPreview(int32_t x, int32_t y, int32_t width, int32_t height) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    // A change of the image still pending is recorded first: the preview never becomes part of it.
    SaveCurrentImageForUndo();
    cStackGUI* model = cStackGUI::Current();
    cRGBABlock* image = GetCurrentImage();
    cFilterStack* stack = model != nullptr ? model->Stack() : nullptr;
    // Bypass: the image as it is, nothing rendered; an image that cannot be edited is shown as it is too.
    if (stack == nullptr || stack->FilterCount() == 0 || image == nullptr || !image->HasPixels() ||
        model->SplitMode() == cStackGUI::kSplitBypass || !clip->IsCurrentImageEditable()) {
        clip->UpdateRegion(x, y, width, height, 0);
        return;
    }
    // The stack renders into the image from a copy of it; the clip is composed and shown with the result, then the
    // image gets its own pixels back. Nothing of it stays: no undo step, no changed tile, the filters' values as
    // they were.
    std::unique_ptr<cRGBABlock> source(cRGBABlock::Clone(image));
    if (!source || !source->HasPixels()) {
        clip->UpdateRegion(x, y, width, height, 0);
        return;
    }
    cImageOperationRunHooks& run = ImageOperationRunHooks();
    // A busy stack is not marked as changed, so values that filters alter while they render do not
    // become a history step.
    stack->BeginBusy();
    const int32_t cursor = run.PushWaitCursor();
    const int32_t grouped = BeginUndoGroup();
    // Pairs with RestoreActive below, which needs the same arguments to bring back the values kept
    // here.
    stack->SnapshotActive(0, 0);
    LockForPreviewRender();
    const uint32_t display = run.GetDisplayModeFlags();
    const cLayer* layer = clip->mCurrentLayer;
    // Without a current layer the frame range shrinks to the current frame, so first, last and
    // current are all the same.
    cFilterRenderContext context(image->Width(), image->Height(), GetClipFrameRate(clip), clip->mPixelAspect,
                                 clip->mFieldOrder, layer != nullptr ? layer->mFirstFrame : clip->mCurrentFrame,
                                 layer != nullptr ? layer->mLastFrame : clip->mCurrentFrame, clip->mCurrentFrame, 0.1,
                                 true);
    stack->RenderImage(source.get(), image, context);
    // As after a paint stroke: the stroke options and the stencil's protected pixels.
    FinishPreviewRender(*source, *image);
    // Comes after the stroke options and the stencil, so the original part of the split shows
    // untouched source pixels, and before the update that puts the image on screen.
    CopySplitOriginal(*source, *image, model->SplitMode(), model->SplitX(), model->SplitY());
    // Shows the whole clip and not just the region asked for, since the stack has rendered the
    // whole image.
    clip->UpdateRegion(0, 0, clip->mWidth, clip->mHeight, 0);
    // The clip must have been composed before this, because from here on the image holds its own
    // pixels again and the result is gone.
    cRGBABlock::CopyIfSameSize(source.get(), image);
    run.SetDisplayModeFlags(display);
    UnlockAfterPreviewRender();
    // Giving the values back tells their editors, which ask for another render: this one answers them.
    stack->RestoreActive(0, 0);
    if (gStackPanel != nullptr)
        gStackPanel->PreviewRendered();
    // Comes after the pixels are back, so the tiles touched by the render and by the copy are both
    // forgotten. Cancelling the group then drops what it would have recorded, and only if
    // BeginUndoGroup reported one.
    ClearDirtyTiles();
    if (grouped != 0)
        CancelUndoGroup();
    run.PopWaitCursor(cursor);
    stack->EndBusy();
}

void LoadStackPanelSettings() {
    cStackGUI* model = cStackGUI::Current();
    if (model == nullptr)
        return;
    model->LoadSettings();
    // The window is there (closed) before the room's layout is read, so that it takes its place and opens when the
    // room shows it.
    if (gStackPanel != nullptr)
        gStackPanel->MakeWindow();
}

void SaveStackPanelSettings() {
    if (cStackGUI* model = cStackGUI::Current())
        model->SaveSettings();
}

// Puts the original's pixels back into one side of the result, within the area both images share.
// With a width of 200 and splitX 0.25 the column is 50: the left mode restores columns 0 to 49,
// the right mode 50 to 199. Modes other than these four leave the result as it is.
void CopySplitOriginal(const cRGBABlock& original, cRGBABlock& result, int32_t mode, double splitX, double splitY) {
    const int32_t width = std::min(original.Width(), result.Width());
    const int32_t height = std::min(original.Height(), result.Height());
    // The fraction is held within 0 to 1 before it is turned into a whole number, so a position of
    // 1.5 gives the full width and not a column outside the image.
    const int32_t column = std::clamp(int32_t(std::clamp(splitX, 0.0, 1.0) * width), 0, width);
    const int32_t row = std::clamp(int32_t(std::clamp(splitY, 0.0, 1.0) * height), 0, height);
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0; // the part that shows the original
    switch (mode) {
    case cStackGUI::kSplitOriginalLeft:
        x1 = column, y1 = height;
        break;
    case cStackGUI::kSplitOriginalRight:
        x0 = column, x1 = width, y1 = height;
        break;
    case cStackGUI::kSplitOriginalBelow:
        x1 = width, y0 = row, y1 = height;
        break;
    case cStackGUI::kSplitOriginalAbove:
        x1 = width, y1 = row;
        break;
    default:
        return;
    }
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            result.At(x, y) = original.At(x, y);
}

void SetStackPanelOpenedHook(void (*opened)(bool open)) {
    gOpenedHook = opened;
}

// Needs a current model and does nothing without one or when a panel is already installed. The
// panel keeps a reference to that model, so UninstallStackPanelView has to run before the model is
// destroyed.
void InstallStackPanelView() {
    cStackGUI* model = cStackGUI::Current();
    if (model == nullptr || gStackPanel != nullptr)
        return;
    // Set before the view table is handed over, because the table's functions reach the panel only
    // through this pointer.
    gStackPanel = new cStackPanel(*model);
    cStackGUI::SetView(&kStackPanelView);
    AddIdleCallback(cCallbackFunctor{StackPanelIdle, nullptr, nullptr}, true);
}

// Cuts every way into the panel before deleting it: the idle call, the view table and the update
// callback. The last two are reset only if they are still this panel's own.
void UninstallStackPanelView() {
    RemoveIdleCallback(cCallbackFunctor{StackPanelIdle, nullptr, nullptr});
    if (cStackGUI::View() == &kStackPanelView)
        cStackGUI::SetView(nullptr);
    if (GetUpdateCallback() == RenderStackPreview)
        SetUpdateCallback(nullptr);
    cStackPanel* panel = gStackPanel;
    // Cleared before the delete, so events the window sends while it goes down stop in
    // EventCallback and do not reach a half-destroyed panel.
    gStackPanel = nullptr;
    delete panel;
}

} // namespace nFilterStack
