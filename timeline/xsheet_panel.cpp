/*
 * Builds and runs the exposure-sheet window: the cell grid on the left, the source grid on the
 * right, a tool bar above and detail fields below each, and a splitter between them. Window events
 * reach HandleEvent through XSheetPanelCallback, which finds the panel in the window's user data;
 * presses open menus and releases run commands, which call the edit functions of the model.
 * Selection changes come back through listeners that build or remove the detail fields. Gadgets
 * and listeners belong to one clip, so they are removed before mClip changes and built again
 * afterwards.
 */
#include "timeline/xsheet_panel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_frame_edit.h"
#include "document/layer_list.h"
#include "document/layer_list_commands.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "timeline/xsheet_cells.h"
#include "timeline/xsheet_edits.h"
#include "timeline/xsheet_grid.h"
#include "timeline/xsheet_model.h"
#include "timeline/xsheet_sources.h"

using namespace nXSheetPanelIds;

namespace {

// Toolkit events the panel answers.
constexpr uint32_t kPanelRefresh = 100;
constexpr uint32_t kPanelGone = 101;
constexpr uint32_t kPanelTextChanged = 106;
constexpr uint32_t kPanelClipChanged = 126;
constexpr uint32_t kPanelPress = 200;
constexpr uint32_t kPanelRelease = 201;
constexpr uint32_t kPanelDrag = 209;

// Lengths in units.
constexpr int32_t kToolBarHeight = 27;
// One field row of 17 with a unit above and below it.
constexpr int32_t kSheetDetailHeight = 19;
// Three rows of 17 units, each followed by a gap of 2, make 57. A fourth detail row would need a
// larger value here.
constexpr int32_t kSourceDetailHeight = 57;
constexpr int32_t kSplitterWidth = 11;
// The visible bar is narrower than the strip kept for it: (11 - 5) / 2 is the 3 added to its x
// where the grip is placed.
constexpr int32_t kSplitterBarWidth = 5;
constexpr int32_t kButtonSize = 25;
constexpr int32_t kButtonGap = 3;
// Measured from the right end of a tool bar to the left edge of its last button. With a button of
// 25 this leaves 17 units free at the end.
constexpr int32_t kRightButtonsInset = 42;
constexpr int32_t kFieldHeight = 17;
constexpr int32_t kRowGap = 2;
// Layout changes the clip's split ratio until this width and the next one are met, as far as the
// window allows.
constexpr int32_t kMinimumSheetWidth = 410;
constexpr int32_t kMinimumSourceWidth = 210;
constexpr int32_t kMinimumWindowHeight = 200;

// Texts.
constexpr uint32_t kTextNamePrompt = 29700;
constexpr uint32_t kTextDefaultSourceLabel = 29701;
constexpr uint32_t kTextNoDefaultSource = 29702;
constexpr uint32_t kTextSourceNameLabel = 29703;
constexpr uint32_t kTextOtherName = 29704;
constexpr uint32_t kTextSourceTypeLabel = 29705;
constexpr uint32_t kTextTypeNone = 29706;
constexpr uint32_t kTextUnresolved = 29710;
constexpr uint32_t kTextSourceLayerLabel = 29711;
constexpr uint32_t kTextSourceClipLabel = 29712;
constexpr uint32_t kTextSourceMovieLabel = 29713;
constexpr uint32_t kTextAddTweensTitle = 29718;
constexpr uint32_t kTextRemoveTweensTitle = 29720;
constexpr uint32_t kTextThumbnailsOff = 29721;
constexpr uint32_t kTextShowOnlyHelp = 29800;
constexpr uint32_t kTextDefaultSourceHelp = 29801;
constexpr uint32_t kTextSourceLayerHelp = 29807;
constexpr uint32_t kTextSourceClipHelp = 29808;
constexpr uint32_t kTextSourceMovieHelp = 29809;
constexpr uint32_t kTextThumbnailsHelp = 29827;

// The one panel object, made on first request and deleted by FreePanelXSheet3. It can exist
// without a window.
cPanelXSheet3* gPanel = nullptr;
// The panel whose window has reported a refresh; null while none is showing. SetOpenPanel assigns
// it, so that the installed hooks stay in step.
cPanelXSheet3* gOpenPanel = nullptr;
// Where the splitter was grabbed: pointer x less half the bar, pixels from the bar's left edge.
int32_t gSplitterGrab = 0;
// Functions supplied from outside for showing, hiding, clipboard actions and footage import. Any
// of them may be null, so each is tested before its call.
cXSheetPanelSeams gSeams;

cWString PanelText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

void PanelBeep() {
    nToolkit::Hooks().PlayFeedbackSound(0);
}

// Sizes are raised to at least 1, because a splitter pushed to an edge can leave an area with
// width 0 or less.
cIntRect Units(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, std::max(width, 1), std::max(height, 1));
    return rect;
}

cIntRect Units(const cXSheetPanelRect& rect) {
    return Units(rect.x, rect.y, rect.width, rect.height);
}

void SetRect(cXSheetPanelRect& rect, int32_t x, int32_t y, int32_t width, int32_t height) {
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
}

// The current layer of the panel's clip when it is an XSheet layer.
cLayer* CurrentSheetLayer(cMultiProject* clip) {
    cLayer* layer = clip != nullptr ? GetCurrentLayer(clip) : nullptr;
    return layer != nullptr && layer->mType == cLayer::kTypeXSheet ? layer : nullptr;
}

// The selection may have been made backwards, so its ends are put in order: start 9 and end 4 give
// 4 to 9. Without a selection, first and last are not written.
bool SelectionRange(int32_t& first, int32_t& last) {
    if (!IsImageSelectionActive())
        return false;
    first = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
    last = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
    return true;
}

// The text ids do not follow the type values, so they cannot be computed from the type. An unknown
// type reads as None.
cWString SourceTypeName(int32_t type) {
    // None, Layer, Video (2) and Project (3) carry the texts 29706, 29707, 29709 and 29708.
    switch (type) {
    case cXSheetSource::kTypeLayer:
        return PanelText(29707);
    case cXSheetSource::kTypeVideo:
        return PanelText(29709);
    case cXSheetSource::kTypeClip:
        return PanelText(29708);
    default:
        return PanelText(kTextTypeNone);
    }
}

bool FileExists(const cWString& path) {
    return !path.IsEmpty() && cFilePath(path).Exists();
}

// Both kinds of slash count as separators, since a stored path may come from another system.
// "/nowhere/movie.avi" gives "movie.avi", and a text without a slash is returned whole.
cWString FileNameOf(const cWString& path) {
    const std::u16string_view text = path.View();
    const size_t slash = text.find_last_of(u"/\\");
    const std::u16string_view name = slash == std::u16string_view::npos ? text : text.substr(slash + 1);
    return cWString(name.data(), int32_t(name.size()));
}

// The panel's hooks for the edits of the model while a panel is open.
class cOpenPanelHooks : public nXSheetPanel::cXSheetPanelHooks {
public:
    // The methods below test the grid as well as the panel, because an open panel without a clip
    // has no grids.
    bool IsOpen() override { return gOpenPanel != nullptr; }
    void RedrawSheetGrid() override {
        if (gOpenPanel != nullptr && gOpenPanel->GetSheetGrid() != nullptr)
            gOpenPanel->GetSheetGrid()->Refresh(true);
    }
    void ShowDefaultSourceName() override {
        if (gOpenPanel != nullptr)
            gOpenPanel->ShowDefaultSourceName();
    }
    void RemoveSourceDetails() override {
        if (gOpenPanel != nullptr)
            gOpenPanel->RemoveSourceDetails();
    }
    void RebuildSourceGrid() override {
        if (gOpenPanel != nullptr && gOpenPanel->GetSourceGrid() != nullptr)
            gOpenPanel->GetSourceGrid()->Redraw(true);
    }
};
// Installed by pointer, so it is a global that outlives every panel.
cOpenPanelHooks gOpenPanelHooks;

// Changes the pointer and the hooks together. Setting gOpenPanel alone would leave edits calling
// hooks for a closed panel, or none for an open one.
void SetOpenPanel(cPanelXSheet3* panel) {
    gOpenPanel = panel;
    nXSheetPanel::InstallHooks(panel != nullptr ? &gOpenPanelHooks : nullptr);
}

} // namespace

// ---- The panel ------------------------------------------------------------------------------------------------------

cPanelXSheet3::cPanelXSheet3() = default;

// Detaching comes first so that neither the window's user data nor the clip's listener lists keep
// pointing at a deleted panel.
cPanelXSheet3::~cPanelXSheet3() {
    Detach();
    if (gOpenPanel == this)
        SetOpenPanel(nullptr);
}

// Binds the panel to a window, leaving any other window first. With later set the gadgets are not
// built yet; ResetIfPending does that when it is called.
void cPanelXSheet3::Attach(cAIRequester* window, bool later) {
    if (window == nullptr)
        return;
    if (mWindow != nullptr && mWindow != window)
        Detach();
    mWindow = window;
    window->SetEventCallback(XSheetPanelCallback);
    cAIRequester::SetUserData(window, this);
    const cIntRect inner = window->GetInnerRect();
    // PlaceRects falls back on this rectangle when there is no window.
    mWindowRect = Units(inner.x, inner.y, inner.width, std::max(inner.height, kMinimumWindowHeight));
    cAIRequester::SendRefresh(window);
    mResetPending = later;
    if (!later)
        Reset();
}

// Does nothing unless Attach was told to wait and the window still exists, so it can be called
// repeatedly.
void cPanelXSheet3::ResetIfPending() {
    if (!mResetPending || mWindow == nullptr || !IsRequesterValid(mWindow))
        return;
    mResetPending = false;
    Reset();
}

// Leaves the window in one of two ways. A living window has its gadgets and listeners taken out;
// one that is already gone must not be touched, so just the grid objects are freed.
void cPanelXSheet3::Detach() {
    if (mWindow != nullptr && IsRequesterValid(mWindow)) {
        RemoveGadgets(true);
        // The callback stays (without it the area would refuse to be deleted); it answers for no panel now.
        if (cAIRequester::GetUserData(mWindow) == this)
            cAIRequester::SetUserData(mWindow, nullptr);
    } else {
        // The window went with its gadgets; only the grids' objects are left.
        delete mSheetGrid;
        delete mSourceGrid;
        mSheetGrid = nullptr;
        mSourceGrid = nullptr;
    }
    mWindow = nullptr;
    if (gOpenPanel == this)
        SetOpenPanel(nullptr);
}

// Rebuilds everything for the current project. The order matters: RemoveGadgets takes the
// listeners from the clip still held in mClip, and only then may mClip change. Otherwise the old
// clip would keep calling this panel.
void cPanelXSheet3::Reset() {
    mResetPending = false;
    if (mWindow == nullptr)
        return;
    cAIRequester::BeginUpdate(mWindow);
    RemoveGadgets(true);
    mClip = GetCurrentProject();
    mSelectedColumn = -1;
    mSelectedSource = -1;
    // With both selections cleared, BuildGadgets finds nothing selected and adds no detail fields.
    if (mClip != nullptr) {
        GetXSheetColumns(*mClip).ClearSelection();
        GetXSheetSources(*mClip).ClearSelection();
    }
    BuildGadgets(true);
    cAIRequester::EndUpdate(mWindow);
}

// Works out all areas from the window's inner rectangle and the split ratio, which marks the
// middle of the splitter strip. With a width of 1000 and a ratio of 0.5 the strip starts at 500 -
// 5 = 495 and the source side at 506, with 494 units left for it. Without a clip the split is 0.5.
void cPanelXSheet3::PlaceRects() {
    const cIntRect inner = mWindow != nullptr ? mWindow->GetInnerRect() : mWindowRect;
    const double split = mClip != nullptr ? mClip->mXSheetSplitRatio : 0.5;
    const int32_t splitter = int32_t(inner.width * split) - kSplitterWidth / 2;
    const int32_t sourceX = inner.x + splitter + kSplitterWidth;
    const int32_t sourceWidth = inner.x + inner.width - sourceX;
    const int32_t top = inner.y;
    const int32_t bottom = inner.y + inner.height;
    SetRect(mSplitter, inner.x + splitter, top, kSplitterWidth, inner.height);
    SetRect(mSheetToolBar, inner.x, top, std::max(splitter, 0), kToolBarHeight);
    SetRect(mSheetDetail, inner.x, bottom - kSheetDetailHeight, std::max(splitter, 0), kSheetDetailHeight);
    SetRect(mSheetArea, inner.x, top + kToolBarHeight, std::max(splitter, 0),
            inner.height - kToolBarHeight - kSheetDetailHeight);
    SetRect(mSourceToolBar, sourceX, top, sourceWidth, kToolBarHeight);
    SetRect(mSourceDetail, sourceX, bottom - kSourceDetailHeight, sourceWidth, kSourceDetailHeight);
    SetRect(mSourceArea, sourceX, top + kToolBarHeight, sourceWidth,
            inner.height - kToolBarHeight - kSourceDetailHeight);
}

// Places the areas and corrects the split ratio when a side is too narrow. Mending one side can
// break the other, so there are at most two corrections, and the third pass just places. In a
// window 600 wide both minimums cannot be met (410 + 11 + 210 = 631); without the limit the two
// corrections would undo each other for ever.
void cPanelXSheet3::Layout() {
    for (int32_t pass = 0; pass < 3; ++pass) {
        PlaceRects();
        if (pass == 2 || mClip == nullptr)
            return;
        const cIntRect inner = mWindow != nullptr ? mWindow->GetInnerRect() : mWindowRect;
        // The same formula as in PlaceRects. If one is changed the other must follow, or the
        // search below stops at a ratio that is still too narrow when placed.
        const auto sheetWidthAt = [&inner](double split) { return int32_t(inner.width * split) - kSplitterWidth / 2; };
        const auto sourceWidthAt = [&inner, &sheetWidthAt](double split) {
            return inner.width - sheetWidthAt(split) - kSplitterWidth;
        };
        double split = mClip->mXSheetSplitRatio;
        // Searches upwards from 0.1 in steps of 0.001. For a window 1000 wide it ends at about
        // 0.415, where 415 - 5 reaches 410. The bound of 1.0 ends the search when the window is
        // too small for any ratio to do.
        if (mSheetArea.width < kMinimumSheetWidth) {
            split = 0.1;
            while (sheetWidthAt(split) < kMinimumSheetWidth && split < 1.0)
                split += 0.001;
        } else if (mSourceArea.width < kMinimumSourceWidth) {
            split = 0.9;
            while (sourceWidthAt(split) < kMinimumSourceWidth && split > 0.0)
                split -= 0.001;
        } else {
            return;
        }
        // The corrected ratio is kept in the clip, so it also holds for the next layout.
        mClip->mXSheetSplitRatio = split;
    }
}

// Places the left-hand buttons from the left edge onwards and the right-hand ones from the right
// edge backwards, so a change of width moves just the gap between the two groups.
void cPanelXSheet3::BuildToolBars() {
    cAIRequester* window = mWindow;
    const auto button = [window](int32_t id, int32_t x, int32_t y, int32_t icon, uint32_t help) {
        window->AddButton(id, Units(x, y, kButtonSize, kButtonSize), cWString(), 0);
        cAIRequester::SetGadgetImage(window, id, LoadXSheetIcon(icon), 0);
        window->SetGadgetHighlight(id, true);
        window->SetGadgetHelp(id, PanelText(help), cWString());
    };
    // A toggle can carry a second image for its selected state; a selectedIcon of -1 leaves that
    // out. The right button is switched on because the thumbnail toggles open their size menu with
    // it.
    const auto toggle = [window](int32_t id, int32_t x, int32_t y, int32_t icon, int32_t selectedIcon, uint32_t help,
                                 bool on) {
        window->AddToggleGadget(id, Units(x, y, kButtonSize, kButtonSize), cWString(), on);
        cAIRequester::SetGadgetImage(window, id, LoadXSheetIcon(icon), 0);
        if (selectedIcon >= 0)
            cAIRequester::SetGadgetImage(window, id, LoadXSheetIcon(selectedIcon), 1);
        window->SetGadgetHighlight(id, true);
        window->SetGadgetRightButton(id, true);
        window->SetGadgetHelp(id, PanelText(help), cWString());
    };
    const auto separator = [window](int32_t id, int32_t x, int32_t y) {
        window->AddSeparator(id, 1, Units(x, y, 1, kButtonSize), cWString());
    };
    // The cell grid's tool bar.
    int32_t x = mSheetToolBar.x;
    const int32_t y = mSheetToolBar.y + 1;
    button(kNewLayer, x, y, 0, 29815);
    x += kButtonSize + kButtonGap;
    button(kDeleteLayer, x, y, 1, 29816);
    x += kButtonSize + kButtonGap;
    separator(kSheetSeparator, x, y);
    x += 1 + kButtonGap;
    // Listed in the order shown, which is not the order of meaning: the button that removes
    // several tweens stands before the one that removes a single tween.
    const struct {
        int32_t id;
        int32_t icon;
        uint32_t help;
    } left[] = {{kAddTween, 2, 29817},     {kAddTweens, 3, 29818}, {kRemoveTweens, 4, 29820},
                {kRemoveTween, 5, 29819},  {kReverse, 6, 29821},   {kShuffle, 7, 29830}};
    for (const auto& entry : left) {
        button(entry.id, x, y, entry.icon, entry.help);
        x += kButtonSize + kButtonGap;
    }
    const uint8_t sheetThumbnails = mClip != nullptr ? mClip->mXSheetCustomWidth : 0;
    const uint8_t sourceThumbnails = mClip != nullptr ? mClip->mXSheetSecondSwitch : 0;
    const bool sheetOnly = mClip != nullptr && mClip->mXSheetViewState.mShowXSheetOnly != 0;
    // For a tool bar at 0 that is 600 wide, the first toggle starts at 558 and the one before it
    // at 558 - 28 = 530.
    x = mSheetToolBar.x + mSheetToolBar.width - kRightButtonsInset;
    toggle(kSheetThumbnails, x, y, 14, 15, kTextThumbnailsHelp, sheetThumbnails != 0);
    x -= kButtonSize + kButtonGap;
    toggle(kShowXSheetOnly, x, y, 13, -1, kTextShowOnlyHelp, sheetOnly);
    // Leaves 4 units between the separator, which is 1 wide, and the toggle to its right.
    x -= 4 + 1;
    separator(kSheetRightSeparator, x, y);
    // From here x is the left edge of the next button, whose right side ends 3 units before the
    // separator.
    x -= kButtonGap + kButtonSize;
    button(kPaste, x, y, 12, 29826);
    x -= kButtonSize + kButtonGap;
    button(kCopy, x, y, 10, 29824);
    x -= kButtonSize + kButtonGap;
    button(kCut, x, y, 9, 29823);
    // The source grid's tool bar.
    x = mSourceToolBar.x;
    button(kAddSource, x, y, 16, 29828);
    x += kButtonSize + kButtonGap;
    button(kRemoveSource, x, y, 17, 29829);
    x = mSourceToolBar.x + mSourceToolBar.width - kRightButtonsInset;
    toggle(kSourceThumbnails, x, y, 14, 15, kTextThumbnailsHelp, sourceThumbnails != 0);
    x -= 4 + 1;
    separator(kSourceSeparator, x, y);
    x -= kButtonGap + kButtonSize;
    button(kCopySourceFrames, x, y, 10, 29824);
}

// Creates the grids, listeners, tool bars and detail fields for mClip. It expects the earlier ones
// to be gone, as after RemoveGadgets. The splitter's grip is added only on request, because during
// a drag the existing one stays in the window.
void cPanelXSheet3::BuildGadgets(bool splitter) {
    if (mWindow == nullptr || mClip == nullptr)
        return;
    Layout();
    // Allocation may yield null here, so the grid pointers are tested wherever they are used.
    mSheetGrid = new (std::nothrow)
        cXSheetGadget3(&GetXSheetColumns(*mClip), mWindow, kSheetGrid, Units(mSheetArea), mClip->mXSheetCustomWidth);
    GetXSheetColumns(*mClip).AddListener(ColumnSelectionChanged, this);
    mSourceGrid = new (std::nothrow) cXSheetSourcesGadget3(&GetXSheetSources(*mClip), mWindow, kSourceGrid,
                                                           Units(mSourceArea), mClip->mXSheetSecondSwitch);
    GetXSheetSources(*mClip).AddListener(SourceSelectionChanged, this);
    if (splitter) {
        mWindow->AddGrip(kSplitter, Units(mSplitter.x + 3, mSplitter.y, kSplitterBarWidth, mSplitter.height));
        mWindow->SetGadgetUserValue(kSplitter, 8);
    }
    BuildToolBars();
    // The selections live in the clip and outlast the gadgets. Reading them here brings the detail
    // fields back when a splitter move has rebuilt the panel.
    const cXSheetSelection& columns = GetXSheetColumns(*mClip).GetSelection();
    // The default source belongs to one layer, so a range of several columns shows no field for
    // it.
    if (columns.kind == 1 && columns.first == columns.last && columns.first >= 0) {
        mSelectedColumn = columns.first;
        BuildDefaultSource();
    }
    const cXSheetSelection& sources = GetXSheetSources(*mClip).GetSelection();
    if (sources.kind == 1 && sources.first >= 0) {
        mSelectedSource = sources.first;
        BuildSourceDetails();
    }
    if (mSheetGrid != nullptr)
        mSheetGrid->Refresh(true);
    if (mSourceGrid != nullptr)
        mSourceGrid->Redraw(true);
}

// Undoes BuildGadgets. The listeners and grid objects go even when the window no longer exists;
// the gadgets can be removed only from a valid window.
void cPanelXSheet3::RemoveGadgets(bool splitter) {
    if (mClip != nullptr) {
        GetXSheetColumns(*mClip).RemoveListener(ColumnSelectionChanged, this);
        GetXSheetSources(*mClip).RemoveListener(SourceSelectionChanged, this);
    }
    delete mSheetGrid;
    mSheetGrid = nullptr;
    delete mSourceGrid;
    mSourceGrid = nullptr;
    if (mWindow == nullptr || !IsRequesterValid(mWindow))
        return;
    mWindow->RemoveGadget(kSheetGrid);
    mWindow->RemoveGadget(kSourceGrid);
    // Removes whole ranges of ids, so this relies on the order of the ids: a gadget of either tool
    // bar or detail area needs an id inside one of the two ranges to be removed here.
    mWindow->RemoveGadgetRange(kNewLayer, kDefaultSource);
    mWindow->RemoveGadgetRange(kAddSource, kSourceMovie);
    if (splitter)
        mWindow->RemoveGadget(kSplitter);
}

// Removes the earlier fields first, so repeated selections do not add the same ids twice. The
// value field starts empty and is filled by ShowDefaultSourceName.
void cPanelXSheet3::BuildDefaultSource() {
    if (mWindow == nullptr)
        return;
    RemoveDefaultSource();
    const int32_t y = mSheetDetail.y + 1;
    mWindow->AddTextAligned(kDefaultSourceLabel, Units(mSheetDetail.x, y, 150, kFieldHeight),
                            PanelText(kTextDefaultSourceLabel), 2);
    mWindow->AddValueField(kDefaultSource, Units(mSheetDetail.x + 153, y, 150, kFieldHeight), cWString());
    mWindow->SetGadgetHelp(kDefaultSource, PanelText(kTextDefaultSourceHelp), cWString());
    ShowDefaultSourceName();
}

void cPanelXSheet3::RemoveDefaultSource() {
    if (mWindow == nullptr || !IsRequesterValid(mWindow))
        return;
    mWindow->RemoveGadget(kDefaultSourceLabel);
    mWindow->RemoveGadget(kDefaultSource);
}

// Also called through the hooks after an edit, when the field may not be there, hence the test for
// the gadget. An empty name is shown as the text for no default source.
void cPanelXSheet3::ShowDefaultSourceName() {
    if (mWindow == nullptr || mClip == nullptr || mSelectedColumn < 0 || !mWindow->HasGadget(kDefaultSource))
        return;
    const cLayer* layer = GetXSheetColumns(*mClip).GetLayer(mSelectedColumn);
    const cWString name = layer != nullptr ? layer->mDefaultSourceName : cWString();
    mWindow->SetGadgetLabel(kDefaultSource, name.IsEmpty() ? PanelText(kTextNoDefaultSource) : name);
}

// Rebuilds the rows for the selected source: name, type, and a third row that depends on the type.
// The old rows go before the source is looked up, so a position that no longer exists leaves the
// area empty.
void cPanelXSheet3::BuildSourceDetails() {
    if (mWindow == nullptr || mClip == nullptr)
        return;
    RemoveSourceDetails();
    const cXSheetSource* source = GetXSheetSource(*mClip, mSelectedSource);
    if (source == nullptr)
        return;
    const int32_t x = mSourceDetail.x;
    const int32_t right = mSourceDetail.x + mSourceDetail.width;
    const auto row = [this, x](int32_t index, int32_t labelId, uint32_t label, int32_t fieldId,
                               const cWString& value) {
        // Rows start 19 units apart, at 0, 19 and 38 within the area.
        const int32_t y = mSourceDetail.y + index * (kFieldHeight + kRowGap);
        mWindow->AddTextAligned(labelId, Units(x, y, 100, kFieldHeight), PanelText(label), 2);
        mWindow->AddValueField(fieldId, Units(x + 103, y, 100, kFieldHeight), value);
    };
    row(0, kSourceNameLabel, kTextSourceNameLabel, kSourceName, source->mName);
    // The name appears twice: the value field opens the name menu, and this entry takes typed
    // text. It starts at 206, after a label and a field of 100 with a gap of 3 after each.
    mWindow->AddStringGadget(kSourceNameEntry, Units(x + 206, mSourceDetail.y, right - x - 206, kFieldHeight),
                             source->mName);
    row(1, kSourceTypeLabel, kTextSourceTypeLabel, kSourceType, SourceTypeName(source->mType));
    switch (source->mType) {
    case cXSheetSource::kTypeLayer: {
        // The source holds a layer id, not a pointer, so a deleted layer is simply not found and
        // shows as unresolved.
        const cLayer* layer = cMultiProject::FindLayerById(mClip, source->mLayerId);
        row(2, kSourceLayerLabel, kTextSourceLayerLabel, kSourceLayer,
            layer != nullptr ? layer->mName : PanelText(kTextUnresolved));
        mWindow->SetGadgetHelp(kSourceLayer, PanelText(kTextSourceLayerHelp), cWString());
        break;
    }
    case cXSheetSource::kTypeClip: {
        const cMultiProject* clip = FindProjectById(source->mClipId);
        row(2, kSourceClipLabel, kTextSourceClipLabel, kSourceClip,
            clip != nullptr ? clip->mName : PanelText(kTextUnresolved));
        mWindow->SetGadgetHelp(kSourceClip, PanelText(kTextSourceClipHelp), cWString());
        break;
    }
    // A movie counts as resolved here when its file exists; the file is not opened.
    case cXSheetSource::kTypeVideo:
        row(2, kSourceMovieLabel, kTextSourceMovieLabel, kSourceMovie,
            FileExists(source->mVideoPath) ? FileNameOf(source->mVideoPath) : PanelText(kTextUnresolved));
        mWindow->SetGadgetHelp(kSourceMovie, PanelText(kTextSourceMovieHelp), cWString());
        break;
    default:
        break;
    }
}

void cPanelXSheet3::RemoveSourceDetails() {
    if (mWindow == nullptr || !IsRequesterValid(mWindow))
        return;
    // Clears the whole range, since the third row has different ids for each source type and the
    // type may have changed since the rows were built.
    mWindow->RemoveGadgetRange(kSourceNameLabel, kSourceMovie);
}

// The clip's fields are the real state and the toggles just display them. Called after each
// change, so that a toggle cannot show something else than the clip holds.
void cPanelXSheet3::UpdateToggles() {
    if (mWindow == nullptr || mClip == nullptr)
        return;
    cAIRequester::SelectGadget(mWindow, kSheetThumbnails, mClip->mXSheetCustomWidth != 0);
    cAIRequester::SelectGadget(mWindow, kSourceThumbnails, mClip->mXSheetSecondSwitch != 0);
    cAIRequester::SelectGadget(mWindow, kShowXSheetOnly, mClip->mXSheetViewState.mShowXSheetOnly != 0);
}

// The menu ids are the counts themselves, so the chosen id is the answer. The disabled title has
// id 0, and closing the menu without a choice gives 0, which the caller treats as cancelled.
int32_t cPanelXSheet3::AskTweenCount(bool adding) {
    cAIMenu menu;
    menu.AddItem(PanelText(adding ? kTextAddTweensTitle : kTextRemoveTweensTitle), 0, kMenuItemDisabled, nullptr,
                 nullptr);
    menu.AddSeparator();
    for (int32_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50})
        menu.AddItem(cWString::Format(u"%d", n), n, 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    return chosen > 0 ? chosen : 0;
}

// Each grid has its own on/off switch, but they share one column width. A size picked for one grid
// therefore applies to the other as well, and both are updated at the end.
void cPanelXSheet3::ThumbnailMenu(bool sourceGrid) {
    if (mClip == nullptr)
        return;
    uint8_t& on = sourceGrid ? mClip->mXSheetSecondSwitch : mClip->mXSheetCustomWidth;
    cAIMenu menu;
    // The id 1000 stands for switching off and cannot be confused with 60, 90 or 120, which are
    // used directly as ids.
    menu.AddItem(PanelText(kTextThumbnailsOff), 1000, on == 0 ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t sizes[] = {60, 90, 120};
    for (int32_t i = 0; i < 3; ++i)
        menu.AddItem(PanelText(29722 + uint32_t(i)), sizes[i],
                     on != 0 && mClip->mXSheetColumnWidth == sizes[i] ? kMenuItemMarked : 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    if (chosen <= 0)
        return;
    if (chosen == 1000) {
        on = 0;
    } else {
        mClip->SetXSheetColumnWidth(chosen);
        on = 1;
    }
    UpdateToggles();
    if (mSheetGrid != nullptr)
        mSheetGrid->SetShowThumbnails(mClip->mXSheetCustomWidth != 0);
    if (mSourceGrid != nullptr)
        mSourceGrid->SetThumbnails(mClip->mXSheetSecondSwitch);
}

// Offers "no default" for any selected column and the clip's sources just for an XSheet layer.
// Source ids are the position plus 1, because 0 or less means that nothing was chosen.
void cPanelXSheet3::DefaultSourceMenu() {
    if (mClip == nullptr || mSelectedColumn < 0)
        return;
    const cLayer* layer = GetXSheetColumns(*mClip).GetLayer(mSelectedColumn);
    const cWString current = layer != nullptr ? layer->mDefaultSourceName : cWString();
    const bool sheet = layer != nullptr && layer->mType == cLayer::kTypeXSheet;
    cAIMenu menu;
    menu.AddItem(PanelText(kTextNoDefaultSource), 1000, current.IsEmpty() ? kMenuItemMarked : 0, nullptr, nullptr);
    if (sheet) {
        menu.AddSeparator();
        for (int32_t i = 0; i < int32_t(mClip->mXSheetSources.size()); ++i) {
            const cWString& name = mClip->mXSheetSources[size_t(i)].mName;
            menu.AddItem(name, i + 1, name.View() == current.View() ? kMenuItemMarked : 0, nullptr, nullptr);
        }
    }
    const int32_t chosen = menu.Popup(-1);
    if (chosen <= 0)
        return;
    if (chosen == 1000) {
        if (sheet)
            ChangeXSheetDefaultSourceName(mSelectedColumn, cWString());
    } else if (const cXSheetSource* source = GetXSheetSource(*mClip, chosen - 1)) {
        // The layer refers to its default source by name, not by position.
        ChangeXSheetDefaultSourceName(mSelectedColumn, source->mName);
    }
    // Cells that hold a plain number take their picture from the default source, so the image
    // shown may have changed.
    RefreshCurrentImage(true);
    RefreshLayerPanel(true);
}

// Offers the letters A to Z and an entry for any other name. The source's own letter is marked,
// letters used by other sources are disabled, and when no letter matches the mark goes to the
// entry for other names.
void cPanelXSheet3::SourceNameMenu() {
    cXSheetSource* source = mClip != nullptr ? GetXSheetSource(*mClip, mSelectedSource) : nullptr;
    if (source == nullptr)
        return;
    cAIMenu menu;
    bool ticked = false;
    cAIMenu letters;
    for (int32_t i = 0; i < 26; ++i) {
        const char16_t letter[2] = {char16_t(u'A' + i), 0};
        const cWString name(letter);
        uint32_t flags = 0;
        if (name.View() == source->mName.View()) {
            flags = kMenuItemMarked;
            ticked = true;
        } else {
            for (const cXSheetSource& other : mClip->mXSheetSources) {
                if (&other != source && other.mName.View() == name.View())
                    flags = kMenuItemDisabled;
            }
        }
        letters.AddItem(name, i + 1, flags, nullptr, nullptr);
    }
    menu.AddItem(PanelText(kTextOtherName), 1000, ticked ? 0 : kMenuItemMarked, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItemsWhole(letters);
    const int32_t chosen = menu.Popup(-1);
    if (chosen <= 0)
        return;
    if (chosen == 1000) {
        // The requester edits a copy, so cancelling it leaves the source's name alone. The rename
        // follows only when it returns 0.
        cWString name = source->mName;
        if (RequestString(PanelText(kTextNamePrompt), &name) == 0)
            RenameXSheetSource(mSelectedSource, name);
    } else {
        // Id 3 gives 'A' + 3 - 1, the letter C.
        const char16_t letter[2] = {char16_t(u'A' + chosen - 1), 0};
        RenameXSheetSource(mSelectedSource, cWString(letter));
    }
    BuildSourceDetails();
}

void cPanelXSheet3::SourceTypeMenu() {
    if (mClip == nullptr || GetXSheetSource(*mClip, mSelectedSource) == nullptr)
        return;
    cAIMenu menu;
    // None, Layer, Project, Video in that order.
    const int32_t types[] = {cXSheetSource::kTypeNone, cXSheetSource::kTypeLayer, cXSheetSource::kTypeClip,
                             cXSheetSource::kTypeVideo};
    for (int32_t i = 0; i < 4; ++i)
        menu.AddItem(PanelText(29706 + uint32_t(i)), i + 1, 0, nullptr, nullptr);
    const int32_t chosen = menu.Popup(-1);
    if (chosen <= 0 || chosen > 4)
        return;
    ChangeXSheetSourceType(mSelectedSource, types[chosen - 1]);
    BuildSourceDetails();
}

// Lists every layer that is found, but just Sequence and Scribbles layers can be chosen. The id is
// the layer's position plus 1, so skipped positions do not shift the others.
void cPanelXSheet3::SourceLayerMenu() {
    const cXSheetSource* source = mClip != nullptr ? GetXSheetSource(*mClip, mSelectedSource) : nullptr;
    if (source == nullptr)
        return;
    cAIMenu menu;
    for (int32_t i = 0; i < mClip->mLayerCount; ++i) {
        const cLayer* layer = cMultiProject::GetLayerAt(mClip, i);
        if (layer == nullptr)
            continue;
        const bool choosable = layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles;
        uint32_t flags = choosable ? 0 : kMenuItemDisabled;
        if (choosable && layer->mId == source->mLayerId)
            flags |= kMenuItemMarked;
        menu.AddItem(layer->mName, i + 1, flags | kMenuItemNoSplit, nullptr, nullptr);
    }
    const int32_t chosen = menu.Popup(-1);
    if (chosen <= 0)
        return;
    if (const cLayer* layer = cMultiProject::GetLayerAt(mClip, chosen - 1))
        ChangeXSheetSourceLayer(mSelectedSource, layer);
    BuildSourceDetails();
}

// Lists the clips of the current storyboard. The panel's own clip is shown disabled, so it cannot
// be picked here as a source of itself.
void cPanelXSheet3::SourceClipMenu() {
    const cXSheetSource* source = mClip != nullptr ? GetXSheetSource(*mClip, mSelectedSource) : nullptr;
    cStoryboard* document = GetCurrentStoryboard();
    if (source == nullptr || document == nullptr)
        return;
    cAIMenu menu;
    const int32_t count = document->GetDrawingCount();
    for (int32_t i = 0; i < count; ++i) {
        const cStoryboard::cDrawing* drawing = document->GetDrawingAt(i);
        const cMultiProject* clip = drawing != nullptr ? drawing->GetContent() : nullptr;
        // A drawing without a clip is left out, yet the ids still count it. That lets chosen - 1
        // be handed straight back to GetDrawingAt.
        if (clip == nullptr)
            continue;
        uint32_t flags = kMenuItemNoSplit;
        if (clip->mId == source->mClipId)
            flags |= kMenuItemMarked;
        if (clip == mClip)
            flags |= kMenuItemDisabled;
        // An unnamed clip shows as "Shot n Clip m".
        menu.AddItem(drawing->GetTitle(true), i + 1, flags, nullptr, nullptr);
    }
    const int32_t chosen = menu.Popup(-1);
    if (chosen <= 0)
        return;
    const cStoryboard::cDrawing* drawing = document->GetDrawingAt(chosen - 1);
    if (drawing != nullptr && drawing->GetContent() != nullptr)
        ChangeXSheetSourceProject(mSelectedSource, drawing->GetContent());
    BuildSourceDetails();
}

// The import is done by a function supplied from outside, which receives the source to fill.
// Without one the panel beeps and changes nothing.
void cPanelXSheet3::ImportFootage() {
    cXSheetSource* source = mClip != nullptr ? GetXSheetSource(*mClip, mSelectedSource) : nullptr;
    if (source == nullptr)
        return;
    if (gSeams.importFootage == nullptr) {
        PanelBeep();
        return;
    }
    gSeams.importFootage(mClip, source);
    BuildSourceDetails();
    RefreshLayerPanel(true);
}

// Turns a pointer movement into a new split ratio and rebuilds the panel around it. The grip stays
// in the window during the drag and is merely moved; on release it is built anew with the rest.
void cPanelXSheet3::MoveSplitter(int32_t pointerX, bool release) {
    if (mWindow == nullptr || mClip == nullptr)
        return;
    const int32_t width = std::max(mWindow->mInnerWidth, 1);
    // Half the bar is taken off here and at the press, so it cancels out and the offset is the
    // distance from the point grabbed. With half a bar of 2, a press at 4 stores 2, and a pointer
    // at 54 gives 54 - 2 - 2 = 50.
    const int32_t offset = pointerX - UiScale(kSplitterBarWidth) / 2 - gSplitterGrab;
    // An offset of 50 in a window 1000 wide adds 0.05 to the ratio. The clamp keeps it between 0
    // and 1, and Layout may then correct it to respect the minimum widths.
    mClip->mXSheetSplitRatio = std::clamp(mClip->mXSheetSplitRatio + double(offset) / width, 0.0, 1.0);
    cAIRequester::BeginUpdate(mWindow);
    RemoveGadgets(release);
    BuildGadgets(release);
    if (!release)
        mWindow->MoveGadget(kSplitter, mSplitter.x + 3, mSplitter.y, false);
    cAIRequester::EndUpdate(mWindow);
}

// Handles the gadgets that open something at once: menus and the footage import. Plain commands
// wait for ReleaseGadget.
void cPanelXSheet3::PressGadget(int32_t id, int32_t button) {
    cLayer* layer = CurrentSheetLayer(mClip);
    int32_t first = 0;
    int32_t last = 0;
    switch (id) {
    case kAddTweens:
    case kRemoveTweens: {
        // The count is asked before the layer and the selection are checked, so with nothing to
        // work on the beep comes after a choice.
        const int32_t count = AskTweenCount(id == kAddTweens);
        if (count <= 0)
            return;
        if (layer == nullptr || !SelectionRange(first, last)) {
            PanelBeep();
            return;
        }
        if (id == kAddTweens)
            AddXSheetTweens(layer, first, last, count);
        else
            RemoveXSheetTweens(layer, first, last, count);
        if (mSheetGrid != nullptr)
            mSheetGrid->DrawColumn(cMultiProject::GetLayerIndex(mClip, layer), layer, 0);
        return;
    }
    case kSheetThumbnails:
    case kSourceThumbnails:
        // The left button does nothing here; ReleaseGadget flips the switch when it is let go.
        if (button == 2)
            ThumbnailMenu(id == kSourceThumbnails);
        return;
    case kDefaultSource:
        DefaultSourceMenu();
        return;
    case kSourceName:
        SourceNameMenu();
        return;
    case kSourceType:
        SourceTypeMenu();
        return;
    case kSourceLayer:
        SourceLayerMenu();
        return;
    case kSourceClip:
        SourceClipMenu();
        return;
    case kSourceMovie:
        ImportFootage();
        return;
    default:
        return;
    }
}

// Runs the command of a released button. Cases that end in break have changed cells of the current
// layer and go on to redraw its column at the end; the others return because they need no such
// redraw.
void cPanelXSheet3::ReleaseGadget(int32_t id, int32_t button) {
    cLayer* layer = CurrentSheetLayer(mClip);
    int32_t first = 0;
    int32_t last = 0;
    const bool selection = SelectionRange(first, last);
    switch (id) {
    case kNewLayer:
        NewLayerOfType(nullptr, false, cLayer::kTypeXSheet);
        return;
    case kDeleteLayer:
        // Deletes the current layer only when it is an XSheet layer. On any other kind the button
        // beeps, so this panel cannot remove a drawing layer.
        if (layer == nullptr)
            PanelBeep();
        else
            RemoveCurrentLayer(true);
        return;
    case kAddTween:
    case kRemoveTween:
        if (layer == nullptr || !selection) {
            PanelBeep();
            return;
        }
        if (id == kAddTween)
            AddXSheetTweens(layer, first, last, 1);
        else
            RemoveXSheetTweens(layer, first, last, 1);
        break;
    case kReverse:
        if (layer == nullptr || !selection) {
            PanelBeep();
            return;
        }
        ReverseFramesWithUndo(first, last);
        return;
    case kShuffle:
        if (layer == nullptr) {
            PanelBeep();
            return;
        }
        // Without a selection the whole layer is shuffled, from its first to its last frame.
        if (selection)
            ShuffleXSheetCells(layer, first, last, 1);
        else
            ShuffleXSheetCells(layer, layer->mFirstFrame, layer->mLastFrame, 0);
        break;
    case kCut:
    case kCopy:
    case kPaste:
        // Clipboard commands are passed on by name. With no function supplied they do nothing,
        // without a beep.
        if (gSeams.runAction != nullptr)
            gSeams.runAction(id == kCut ? "Cut" : id == kCopy ? "Copy" : "Paste");
        return;
    case kShowXSheetOnly:
        if (mSheetGrid != nullptr)
            mSheetGrid->SetShowXSheetOnly(!mSheetGrid->GetShowXSheetOnly());
        UpdateToggles();
        return;
    case kSheetThumbnails:
    case kSourceThumbnails:
        // The toolkit reports the right button of these toggles by their release alone: it opens the size menu.
        if (button == 2) {
            ThumbnailMenu(id == kSourceThumbnails);
            UpdateToggles();
            return;
        }
        // Anything but the left button has been handled or is ignored from here on, so a middle
        // click does not flip a switch.
        if (button != 1 || mClip == nullptr)
            return;
        if (id == kSheetThumbnails) {
            mClip->mXSheetCustomWidth = mClip->mXSheetCustomWidth != 0 ? 0 : 1;
            if (mSheetGrid != nullptr)
                mSheetGrid->SetShowThumbnails(mClip->mXSheetCustomWidth != 0);
        } else {
            mClip->mXSheetSecondSwitch = mClip->mXSheetSecondSwitch != 0 ? 0 : 1;
            if (mSourceGrid != nullptr)
                mSourceGrid->SetThumbnails(mClip->mXSheetSecondSwitch);
        }
        UpdateToggles();
        return;
    case kAddSource:
        if (mClip != nullptr)
            AddXSheetSource(nXSheet::NewSourceName(*mClip));
        return;
    case kRemoveSource:
        // mSelectedSource is -1 when no source is selected.
        if (mSelectedSource >= 0)
            RemoveXSheetSource(mSelectedSource);
        else
            PanelBeep();
        return;
    case kCopySourceFrames:
        CopyXSheetSourceFrames();
        return;
    case kSourceNameEntry:
        if (mSelectedSource >= 0 && mWindow != nullptr) {
            // The typed text is read from the gadget before BuildSourceDetails replaces the
            // fields.
            RenameXSheetSource(mSelectedSource, cAIRequester::GetGadgetText(mWindow, kSourceNameEntry));
            BuildSourceDetails();
        }
        return;
    default:
        return;
    }
    // After a tween or shuffle the current layer's column is drawn again.
    if (mSheetGrid != nullptr && layer != nullptr)
        mSheetGrid->DrawColumn(cMultiProject::GetLayerIndex(mClip, layer), layer, 0);
}

// Every event is answered with 1, including unknown ones.
int64_t cPanelXSheet3::HandleEvent(uint32_t code, void* data) {
    switch (code) {
    case kPanelRefresh:
        // The panel counts as open from its first refresh, not from Attach.
        SetOpenPanel(this);
        return 1;
    case kPanelGone:
        // The window goes with every gadget inside it.
        delete mSheetGrid;
        delete mSourceGrid;
        mSheetGrid = nullptr;
        mSourceGrid = nullptr;
        // The listeners hold a pointer to this panel. Left in the clip, they would have it build
        // fields in a window that is gone.
        if (mClip != nullptr) {
            GetXSheetColumns(*mClip).RemoveListener(ColumnSelectionChanged, this);
            GetXSheetSources(*mClip).RemoveListener(SourceSelectionChanged, this);
        }
        mWindow = nullptr;
        if (gOpenPanel == this)
            SetOpenPanel(nullptr);
        return 1;
    case kPanelClipChanged:
        Reset();
        return 1;
    case kPanelTextChanged:
        // Edits the record in place, which changes what the entry shows. The colon is refused
        // because it separates source and label in a cell such as "B:12"; a name containing one
        // could not be read back.
        if (auto* record = static_cast<cStringChangeRecord*>(data); record != nullptr && record->gadget == kSourceNameEntry) {
            // A colon cannot stand in a source name: each one typed is taken out with a beep.
            cWString kept;
            for (const char16_t c : record->text.View()) {
                if (c == u':')
                    PanelBeep();
                else
                    kept += c;
            }
            if (kept.Length() != record->text.Length()) {
                record->text = kept;
                // The shorter text may end before the cursor. "A:" with the cursor at 2 becomes
                // "A", and the position drops to 1.
                record->position = std::min(record->position, kept.Length());
            }
        }
        return 1;
    case kPanelPress:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data)) {
            // On the splitter just the grab point is stored; the movement is worked out in
            // MoveSplitter.
            if (event->gadget == kSplitter)
                gSplitterGrab = int32_t(event->x) - UiScale(kSplitterBarWidth) / 2;
            else
                PressGadget(event->gadget, event->buttons);
        }
        return 1;
    case kPanelRelease:
        // A release that names no button is taken as the left one, since the switches in
        // ReleaseGadget react to button 1.
        if (const auto* event = static_cast<const cAIPointerEvent*>(data)) {
            if (event->gadget == kSplitter)
                MoveSplitter(int32_t(event->x), true);
            else
                ReleaseGadget(event->gadget, event->buttons == 0 ? 1 : event->buttons);
        }
        return 1;
    case kPanelDrag:
        if (const auto* event = static_cast<const cAIPointerEvent*>(data); event != nullptr && event->gadget == kSplitter)
            MoveSplitter(int32_t(event->x), false);
        return 1;
    default:
        return 1;
    }
}

// Interim changes are ignored, so the fields are not rebuilt until a selection is committed. One
// selected column shows its default source; none or several remove the field.
void cPanelXSheet3::ColumnSelectionChanged(void* context, uint8_t committed, const cXSheetSelection& selection) {
    auto* panel = static_cast<cPanelXSheet3*>(context);
    if (panel == nullptr || committed != 1)
        return;
    if (selection.kind == 1 && selection.first == selection.last && selection.first >= 0) {
        panel->mSelectedColumn = selection.first;
        panel->BuildDefaultSource();
    } else {
        panel->mSelectedColumn = -1;
        panel->RemoveDefaultSource();
    }
}

// The counterpart for the sources. The context is the panel that registered itself in
// BuildGadgets.
void cPanelXSheet3::SourceSelectionChanged(void* context, uint8_t committed, const cXSheetSelection& selection) {
    auto* panel = static_cast<cPanelXSheet3*>(context);
    if (panel == nullptr || committed != 1)
        return;
    if (selection.kind == 1 && selection.first >= 0) {
        panel->mSelectedSource = selection.first;
        panel->BuildSourceDetails();
    } else {
        panel->mSelectedSource = -1;
        panel->RemoveSourceDetails();
    }
}

// ---- The single panel -----------------------------------------------------------------------------------------------

cPanelXSheet3* GetPanelXSheet3() {
    if (gPanel == nullptr)
        gPanel = new cPanelXSheet3();
    return gPanel;
}

// The destructor detaches the panel from its window. A later request through GetPanelXSheet3 makes
// a new one.
void FreePanelXSheet3() {
    delete gPanel;
    gPanel = nullptr;
}

cPanelXSheet3* GetOpenXSheetPanel() {
    return gOpenPanel;
}

// After Detach the window keeps this callback but has no panel in its user data; such events get
// the same answer as unknown ones.
int64_t XSheetPanelCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* panel = static_cast<cPanelXSheet3*>(cAIRequester::GetUserData(window));
    return panel != nullptr ? panel->HandleEvent(code, data) : 1;
}

void RefreshXSheetPanel() {
    if (gOpenPanel == nullptr)
        return;
    if (gOpenPanel->GetSheetGrid() != nullptr)
        gOpenPanel->GetSheetGrid()->Refresh(false);
    if (gOpenPanel->GetSourceGrid() != nullptr)
        gOpenPanel->GetSourceGrid()->Redraw(false);
}

// Positions kept from before may now name a different source or none, so the source selection and
// the stored frame range are dropped. The selection of the current project is cleared even while
// no panel is open.
void XSheetPanelSourcesChanged() {
    if (cMultiProject* clip = GetCurrentProject())
        GetXSheetSources(*clip).ClearSelection();
    if (gOpenPanel == nullptr || gOpenPanel->GetClip() == nullptr)
        return;
    cXSheetViewState& view = gOpenPanel->GetClip()->mXSheetViewState;
    view.mRangeSource = -1;
    view.mRangeFirst = -1;
    view.mRangeLast = -1;
    if (gOpenPanel->GetSourceGrid() != nullptr)
        gOpenPanel->GetSourceGrid()->DrawColumns(false);
}

void RedrawXSheetSources() {
    if (gOpenPanel != nullptr && gOpenPanel->GetSourceGrid() != nullptr)
        gOpenPanel->GetSourceGrid()->DrawColumns(false);
}

// The position in the table is the icon number that BuildToolBars passes, so a new icon belongs at
// the end; inserting one would shift the pictures of all buttons after it.
cRGBABlock* LoadXSheetIcon(int32_t number) {
    static const char16_t* const kIcons[] = {
        u"XSheet-AddLayer.dip",       u"XSheet-RemoveLayer.dip",     u"XSheet-AddTween.dip",
        u"XSheet-AddNTween.dip",      u"XSheet-RemoveNTween.dip",    u"XSheet-RemoveTween.dip",
        u"XSheet-ReverseCells.dip",   u"XSheet-ShuffleCells.dip",    u"XSheet-EmptyCells.dip",
        u"XSheet-Cut.dip",            u"XSheet-Copy.dip",            u"XSheet-InsertData.dip",
        u"XSheet-PasteReplace.dip",   u"XSheet-ShowOnlyXSheet.dip",  u"XSheet-ShowThumbnails.dip",
        u"XSheet-ShowThumbnailsSelected.dip", u"XSheet-AddSource.dip", u"XSheet-RemoveSource.dip",
        u"LayerActiveOn.dip",         u"LayerActiveOff.dip",         u"LayerLockOn.dip",
        u"LayerLockOff.dip",          u"LayerLighttableOn.dip",      u"LayerLighttableOff.dip",
    };
    // A number outside 0 to 23 gives null.
    if (number < 0 || number >= int32_t(std::size(kIcons)))
        return nullptr;
    return LoadIconCopy(cWString(kIcons[number]));
}

// ---- Showing the panel ----------------------------------------------------------------------------------------------

void SetXSheetPanelSeams(const cXSheetPanelSeams& seams) {
    // Replaces the whole set, so a member left null switches its function off.
    gSeams = seams;
}

const cXSheetPanelSeams& GetXSheetPanelSeams() {
    return gSeams;
}

bool IsXSheetPanelOpen() {
    return gOpenPanel != nullptr;
}

// Has no effect until a show function has been supplied; the panel does not create its own window.
void OpenXSheetPanel() {
    if (gSeams.show != nullptr)
        gSeams.show();
}

void CloseXSheetPanel() {
    if (gSeams.hide != nullptr)
        gSeams.hide();
}

void ToggleXSheetPanel() {
    // Decides by the open panel, which is set by the refresh event, and not by whether a show was
    // requested.
    if (IsXSheetPanelOpen())
        CloseXSheetPanel();
    else
        OpenXSheetPanel();
}
