/*
 * Shows the current undo history as a scrolling list in which the user can step to a record, mark
 * records, fold runs of records that share a name, or clear everything. The window's handler
 * builds the buttons and a child area; the area's user data is a cPanelUndo, which receives its
 * events and makes gadgets only for rows in view. Records are addressed by display index, redo
 * records first and then done ones from the newest back, so the index equal to the redo count is
 * the current state. A main-loop watch compares stamps of the history and sends the area a refresh
 * when they differ.
 */
#include "panels/undo_panel.h"

#include <algorithm>
#include <vector>

#include "document/layer_list.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_resize.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kEventRefresh = 100;
constexpr uint32_t kEventSizeLimits = 107;
constexpr uint32_t kEventGlobalRefresh = 110;
constexpr uint32_t kEventRemoveGadgets = 123;
constexpr uint32_t kEventIdle = 211;
constexpr uint32_t kEventScrollMoving = 213;
constexpr uint32_t kEventScrollReleased = 214;
constexpr uint32_t kEventWheel = 260;
constexpr int64_t kEventTaken = 42;

constexpr uint32_t kTextUndoTitle = 10084000;
constexpr uint32_t kTextClearQuestion = 11084005;
constexpr uint32_t kTextUndoClear = 11084006;
constexpr uint32_t kTextKeep = 11084007;

constexpr int32_t kUndoWindowX = 160;
constexpr int32_t kUndoWindowY = 150;
constexpr int32_t kUndoWindowSize = 191;
constexpr uint32_t kUndoWindowFlags = 0x900040;
constexpr int32_t kMinWidth = 160;
constexpr int32_t kMinHeight = 130;
const char16_t kUndoLayoutPrefix[] = u"UndoPanel-";

constexpr int32_t kButton = 25;
constexpr int32_t kButtonGap = 3;
constexpr int32_t kUndoRowHeight = 17;
// The pitch is the row height plus a gap of 2. Scroll offsets are in pixels, and a step of one row
// is one pitch.
constexpr int32_t kUndoRowPitch = 19;
constexpr int32_t kFoldWidth = 21;
// Equals the fold cell of 21 plus a gap of 3, so the mark cells of indented rows line up with the
// name in their run's header.
constexpr int32_t kIndent = 24;
constexpr int32_t kScrollerWidth = 17;

// Scheme colours the rows are filled with: every row, and the newest done record's.
constexpr int32_t kSchemeBackground = 10;
constexpr int32_t kSchemeSelected = 34;

cAIRequester* gUndoWindow = nullptr;
// Not an owner: the constructor sets it and the destructor clears it. The object itself is deleted
// when its area is.
cPanelUndo* gList = nullptr;
nUndoPanel::tAskTwoButtons gAsk = nullptr;
bool gWatching = false;

const cWString& InteractionText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

// The cast holds only while the list node sits at the very start of cUndoRecord.
cUndoRecord* RecordOf(cIntrusiveNode* node) {
    return reinterpret_cast<cUndoRecord*>(node);
}

// The records of the current history in display order; redoCount gets the number of redo records.
std::vector<cUndoRecord*> DisplayOrder(int32_t* redoCount) {
    std::vector<cUndoRecord*> records;
    int32_t redo = 0;
    // The redo list is read from head to tail, the undo list from tail to head. With redo R1, R2
    // and undo U1, U2, U3 the result is R1, R2, U3, U2, U1 with a redo count of 2, and index 2 is
    // the newest done record. Without a history the result is empty and the count 0. The records
    // still belong to the history, so the pointers are good only until it changes.
    if (cUndoHistory* history = GetCurrentUndoHistory()) {
        for (cIntrusiveNode* node = history->GetRedoList().Head(); node != nullptr; node = node->next)
            records.push_back(RecordOf(node));
        redo = int32_t(records.size());
        for (cIntrusiveNode* node = history->GetUndoList().Tail(); node != nullptr; node = node->previous)
            records.push_back(RecordOf(node));
    }
    if (redoCount != nullptr)
        *redoCount = redo;
    return records;
}

// The icon, or the short label the gadget carries while the icon is not installed.
void SetIcon(cAIRequester* requester, int32_t id, const char16_t* name, const char16_t* fallback) {
    if (cRGBABlock* image = LoadIconCopy(cWString(name)))
        cAIRequester::SetGadgetImage(requester, id, image, 0);
    else
        requester->SetGadgetLabel(id, cWString(fallback));
}

// Passes the area's events to the cPanelUndo in its user data. On deletion the user data is
// cleared before the object is deleted, so a later event finds null and returns at once.
int64_t UndoListEvent(cAIRequester* area, uint32_t code, void* data) {
    auto* list = static_cast<cPanelUndo*>(cAIRequester::GetUserData(area));
    if (list == nullptr)
        return 1;
    if (code == kEventDeleted) {
        cAIRequester::SetUserData(area, nullptr);
        delete list;
        return 1;
    }
    return list->OnEvent(code, data);
}

struct cPanelButton {
    int32_t id;
    const char16_t* icon;
    const char16_t* fallback;
    uint32_t tooltip;
    const char16_t* helpAction;
};
// Left to right along the top; the clear button stands apart at the right edge.
constexpr cPanelButton kButtons[] = {
    {kUndoPanelUndoButton, u"Undo.dip", u"Un", 29082, u"Undo"},
    {kUndoPanelRedoButton, u"Redo.dip", u"Re", 29081, u"MultiRedo"},
    {kUndoPanelMarkButton, u"HistoricalMark.dip", u"M", 10084002, u"UndoLastToggleMark"},
    {kUndoPanelNextMarkButton, u"HistoricalNext.dip", u"M>", 10084003, u"UndoGotoNextMark"},
    {kUndoPanelPreviousMarkButton, u"HistoricalPrevious.dip", u"<M", 10084001, u"UndoGotoPreviousMark"},
};
constexpr cPanelButton kClearButton = {kUndoPanelClearButton, u"HistoricalClear.dip", u"X", 11084004, u""};

void AddPanelButton(cAIRequester* window, const cPanelButton& button, int32_t x, int32_t y) {
    window->AddDialogButton(button.id, cIntRect{false, x, y, kButton, kButton}, cWString());
    SetIcon(window, button.id, button.icon, button.fallback);
    window->SetGadgetHelp(button.id, InteractionText(button.tooltip), cWString(button.helpAction));
    window->SetGadgetHighlight(button.id, true);
}

// Makes the window's gadgets for its current size, in place of any it has.
void BuildGadgets(cAIRequester* window) {
    // The old list area goes too, and its cPanelUndo with it, so scroll position and pending
    // rebuild do not carry over to the new list.
    cAIRequester::RemoveAllGadgets(window);
    const cIntRect inner = window->GetRect(0);
    int32_t x = inner.x;
    for (const cPanelButton& button : kButtons) {
        AddPanelButton(window, button, x, inner.y);
        x += kButton + kButtonGap;
    }
    AddPanelButton(window, kClearButton, inner.x + inner.width - kButton, inner.y);
    const int32_t separatorY = inner.y + kButton + 2;
    window->AddSeparator(kUndoPanelSeparator, 0, cIntRect{false, inner.x, separatorY, inner.width, 2}, cWString());
    // The list starts 33 below the top of the inner area: 25 for the buttons, 2 of gap, 2 for the
    // separator and 4 more. When nothing is left below that, the window has buttons but no list.
    const int32_t listY = separatorY + 2 + 4;
    const int32_t listHeight = inner.y + inner.height - listY;
    if (listHeight <= 0)
        return;
    // The area needs the list as its user data and the list needs the area, so the list is made
    // first with a null area and gets it below.
    auto* list = new cPanelUndo(nullptr);
    cAIRequester* area = window->AddAreaWithCallbacks(
        kUndoPanelList, cIntRect{false, inner.x, listY, inner.width, listHeight}, UndoListEvent, list);
    if (area == nullptr) {
        // No area means no deletion event to free the list, so it is freed here.
        delete list;
        return;
    }
    // Must come before the refresh, whose handler adds the scroller through mArea.
    list->mArea = area;
    cAIRequester::SendRefresh(area);
    area->SetSizingFlags(1);
}

void AskAndClear(cAIRequester* window) {
    const nUndoPanel::tAskTwoButtons ask = gAsk != nullptr ? gAsk : AskYesNoLabels;
    // Only the answer 1 clears; any other result leaves the history as it is.
    if (ask(InteractionText(kTextClearQuestion), InteractionText(kTextUndoClear), InteractionText(kTextKeep)) != 1)
        return;
    ClearAllUndoRecords();
    RebuildUndoPanel();
    (void)window;
}

void PanelButtonReleased(cAIRequester* window, int32_t id) {
    switch (id) {
    case kUndoPanelUndoButton:
        UndoLastChange();
        break;
    case kUndoPanelRedoButton:
        RedoLastChange();
        break;
    case kUndoPanelMarkButton:
        // Toggling a mark neither adds nor moves a record, so the panel is rebuilt here and not
        // left to the watch. Undo and redo move records between the lists, which the watch
        // notices.
        ToggleNewestUndoMark();
        RebuildUndoPanel();
        break;
    case kUndoPanelPreviousMarkButton: {
        // The wait cursor lasts as long as this object, which is why the case has its own braces.
        nBase::nUserInteraction::cWaitCursor wait;
        UndoToPreviousMark();
        break;
    }
    case kUndoPanelNextMarkButton: {
        nBase::nUserInteraction::cWaitCursor wait;
        RedoToNextMark();
        break;
    }
    case kUndoPanelClearButton:
        AskAndClear(window);
        break;
    default:
        break;
    }
}

// What the watch compares from turn to turn: which history, its change counter and both ends of its two lists (no
// walk of the lists on every pass of the main loop: a record added, dropped or moved changes an end).
struct cHistoryStamp {
    const cUndoHistory* history = nullptr;
    int32_t changes = 0;
    const cIntrusiveNode* undoHead = nullptr;
    const cIntrusiveNode* undoTail = nullptr;
    const cIntrusiveNode* redoHead = nullptr;
    const cIntrusiveNode* redoTail = nullptr;
    bool operator==(const cHistoryStamp&) const = default;
};
// The default stamp is also what a missing history gives, so gaining or losing a history counts as
// a change.
cHistoryStamp gLastStamp;

cHistoryStamp StampOfCurrentHistory() {
    cHistoryStamp stamp;
    if (cUndoHistory* history = GetCurrentUndoHistory()) {
        stamp.history = history;
        stamp.changes = history->GetChangeCounter();
        // The ends are compared as addresses and never followed, so a stamp may outlive the
        // records it names. One undo takes a record from the undo list to the redo list and so
        // alters an end of each.
        stamp.undoHead = history->GetUndoList().Head();
        stamp.undoTail = history->GetUndoList().Tail();
        stamp.redoHead = history->GetRedoList().Head();
        stamp.redoTail = history->GetRedoList().Tail();
    }
    return stamp;
}

void WatchFromMainLoop(void*) {
    nUndoPanel::WatchHistory();
}

void StartWatching() {
    if (gWatching)
        return;
    gWatching = true;
    // Taken before the first pass, so that a history already there when the window is made does
    // not count as a change.
    gLastStamp = StampOfCurrentHistory();
    nToolkit::Hooks().AddMainLoopCallback(WatchFromMainLoop, nullptr);
}

// Removal uses the same function and null pointer as the registration. The flag makes a second
// call harmless, which DeleteUndoPanel relies on.
void StopWatching() {
    if (!gWatching)
        return;
    gWatching = false;
    nToolkit::Hooks().RemoveMainLoopCallback(WatchFromMainLoop, nullptr);
}

} // namespace

// --- the list area ---

cPanelUndo::cPanelUndo(cAIRequester* area) : mArea(area) {
    gList = this;
}

// During a rebuild a newer list may already have registered itself, so the pointer is cleared only
// if it is still this one.
cPanelUndo::~cPanelUndo() {
    if (gList == this)
        gList = nullptr;
}

int64_t cPanelUndo::OnEvent(uint32_t code, void* data) {
    switch (code) {
    case kEventRefresh: {
        // The scroller is added once per area; later refreshes keep it, and UpdateScroller alters
        // its values.
        if (mArea->HasGadget(kUndoListScroller))
            break;
        const cIntRect inner = mArea->GetRect(0);
        const int32_t total = CountUndoPanelRecords() * kUndoRowPitch;
        mArea->AddScroller(
            kUndoListScroller,
            cIntRect{false, inner.x + inner.width - kScrollerWidth, inner.y, kScrollerWidth, inner.height}, true, total,
            inner.height, mScrollOffset);
        break;
    }
    case kEventGlobalRefresh:
        // The order matters. Unfolding comes before BuildRows, which reads the fold state, and
        // ScrollToCurrent needs the row count that BuildRows leaves behind. The scrolling may move
        // the offset after the rows were placed, so a second build is asked for; the flag is set
        // last because BuildRows clears it.
        ExpandCurrentRun();
        BuildRows();
        ScrollToCurrent();
        UpdateScroller();
        mRebuildPending = 1;
        break;
    case kEventIdle:
        // WatchHistory sends this event on a later main-loop pass, and the rows are then placed at
        // the offset that ScrollToCurrent chose.
        if (mRebuildPending != 0) {
            BuildRows();
            UpdateScroller();
        }
        break;
    case kEventScrollMoving:
    case kEventScrollReleased: {
        const auto* scroll = static_cast<const cAIScrollEvent*>(data);
        if (scroll == nullptr || scroll->gadget != kUndoListScroller)
            break;
        mScrollOffset = scroll->valueY;
        BuildRows();
        UpdateScroller();
        break;
    }
    case kEventWheel: {
        const auto* wheel = static_cast<const cAIPointerEvent*>(data);
        if (wheel == nullptr)
            break;
        const int32_t total = CountUndoPanelRecords() * kUndoRowPitch;
        // With 20 records and a height of 150 the total is 380 and the limit 230. A wheel value of
        // 1 takes an offset of 100 to 81, and -1 takes 220 to 230, not 239. A list shorter than
        // the area has a limit of 0.
        const int32_t limit = std::max(total - mArea->GetRect(0).height, 0);
        mScrollOffset = std::clamp(mScrollOffset - wheel->value * kUndoRowPitch, 0, limit);
        BuildRows();
        UpdateScroller();
        return kEventTaken;
    }
    case kEventReleased: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            break;
        const int32_t id = pointer->gadget;
        // Rows and run names both carry a display index, so a click on a run's name goes to that
        // run's first record. Fold cells are different: their ids count the headers from 0.
        if ((id >= kUndoListRowBase && id <= kUndoListRowBase + 99998) ||
            (id >= kUndoListHeaderNameBase && id <= kUndoListHeaderNameBase + 99998)) {
            GoToRecord(id < kUndoListHeaderNameBase ? id - kUndoListRowBase : id - kUndoListHeaderNameBase);
        } else if (id >= kUndoListHeaderBase && id <= 199998) {
            ToggleRun(id - kUndoListHeaderBase);
            UpdateScroller();
        } else if (id >= kUndoListMarkBase && id <= kUndoListMarkBase + 99998) {
            // Null if the history has shrunk since the rows were made. The flip changes nothing
            // that the watch compares, so the rows are rebuilt here.
            if (cUndoRecord* record = GetUndoPanelRecord(id - kUndoListMarkBase))
                record->mark ^= 1;
            BuildRows();
            UpdateScroller();
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

// Replaces all row gadgets by walking every record in display order. The first run has no header;
// each later run gets one, followed by its records if it is unfolded. With names A, A, B, B, C,
// offset 0 and only B folded, the tops are 0 and 19 for A, 38 for B's header, 57 for C's header
// and 76 for C's record, which makes 5 rows. Rows out of view get no gadget but still advance top
// and the count, since ScrollToCurrent needs the full length.
void cPanelUndo::BuildRows() {
    cAIRequester::BeginUpdate(mArea);
    // The four ranges cover headers, rows, header names and marks.
    mArea->RemoveGadgetRange(kUndoListHeaderBase, 199999);
    mArea->RemoveGadgetRange(kUndoListRowBase, 299999);
    mArea->RemoveGadgetRange(kUndoListHeaderNameBase, 399999);
    mArea->RemoveGadgetRange(kUndoListMarkBase, 499999);
    mRebuildPending = 0;
    const uint32_t background = GetSchemeColor(kSchemeBackground);
    const uint32_t selected = GetSchemeColor(kSchemeSelected);
    const cIntRect inner = mArea->GetRect(0);
    // A row partly in view counts: a top of -16 still shows one pixel, while -17 shows none.
    const auto visible = [&inner](int32_t top) { return top + kUndoRowHeight > 0 && top < inner.height; };

    int32_t redoCount = 0;
    const std::vector<cUndoRecord*> records = DisplayOrder(&redoCount);
    int32_t top = -mScrollOffset;
    int32_t rows = 0;
    cWString runName;
    bool firstRun = true;
    bool shown = true;
    int32_t header = kUndoListHeaderBase;
    for (int32_t index = 0; index < int32_t(records.size()); ++index) {
        cUndoRecord* record = records[size_t(index)];
        if (record->name != runName) {
            if (!runName.IsEmpty())
                firstRun = false;
            if (!firstRun) {
                if (visible(top)) {
                    mArea->AddText(header, cIntRect{false, inner.x, inner.y + top, kFoldWidth, kUndoRowHeight},
                                   cWString());
                    if (record->expanded != 0)
                        SetIcon(mArea, header, u"Uncollapsed02.dip", u"-");
                    else
                        SetIcon(mArea, header, u"Collapsed02.dip", u"+");
                    const int32_t nameId = kUndoListHeaderNameBase + index;
                    mArea->AddTextAligned(
                        nameId, cIntRect{false, inner.x + kIndent, inner.y + top, inner.width - 44, kUndoRowHeight},
                        record->name, kAlignLeft);
                    mArea->SetGadgetColor(nameId, background, 0);
                }
                // Counted even when the header is out of view, so that a header's number always
                // means the same run to ToggleRun.
                ++header;
                top += kUndoRowPitch;
                ++rows;
                // The fold state of a run is kept on its first record in display order.
                shown = record->expanded != 0;
            }
            runName = record->name;
        }
        if (!firstRun && !shown)
            continue;
        if (visible(top)) {
            const int32_t x = firstRun ? inner.x : inner.x + kIndent;
            const int32_t markId = kUndoListMarkBase + index;
            // Made for unmarked records as well, since a click on this cell is what sets the mark.
            mArea->AddInvertedText(markId, cIntRect{false, x, inner.y + top, kFoldWidth, kUndoRowHeight}, cWString());
            if (record->mark != 0)
                SetIcon(mArea, markId, u"HistoricalMarked.dip", u"M");
            const int32_t nameId = kUndoListRowBase + index;
            mArea->AddTextAligned(
                nameId,
                cIntRect{false, x + kFoldWidth + 3, inner.y + top, inner.width - (firstRun ? 44 : 68), kUndoRowHeight},
                record->name, kAlignLeft);
            // When everything is undone the redo count equals the number of records, and no row is
            // highlighted.
            mArea->SetGadgetColor(nameId, index == redoCount ? selected : background, 0);
        }
        top += kUndoRowPitch;
        ++rows;
    }
    mRowCount = rows;
    cAIRequester::EndUpdate(mArea);
}

// Undoes or redoes until the record at this index is the newest done one. With 2 redo records,
// index 4 takes 4 - 2 = 2 undos, index 0 takes 2 redos, and index 2 is already current and takes
// none. The rows are not rebuilt here; the watch sees the moved records.
void cPanelUndo::GoToRecord(int32_t index) {
    nBase::nUserInteraction::cWaitCursor wait;
    int32_t redoCount = 0;
    DisplayOrder(&redoCount);
    // Keeps the states in between off the screen. Both holds must be released below, so nothing
    // may return early from between them.
    SuspendLayerPanelRefresh();
    nToolkit::Hooks().FreezeDisplay();
    if (index > redoCount) {
        // Stops early when nothing is left or a step reports 0, so the target may not be reached.
        for (int32_t n = index - redoCount; n > 0 && CanUndo(); --n)
            if (UndoLastChange() == 0)
                break;
    } else {
        for (int32_t n = redoCount - index; n > 0 && CanRedo(); --n)
            if (RedoLastChange() == 0)
                break;
    }
    ResumeLayerPanelRefresh();
    nToolkit::Hooks().ThawDisplay();
    RefreshCurrentImage(true);
}

// Flips the fold state of the run with this header number, counting name changes just as BuildRows
// does. For A, A, B, B, C header 0 is B and header 1 is C. A number past the last header changes
// nothing, and the rows are simply rebuilt.
void cPanelUndo::ToggleRun(int32_t header) {
    const std::vector<cUndoRecord*> records = DisplayOrder(nullptr);
    cWString runName;
    bool firstRun = true;
    int32_t changes = 0;
    for (cUndoRecord* record : records) {
        if (record->name == runName)
            continue;
        if (!runName.IsEmpty())
            firstRun = false;
        runName = record->name;
        if (firstRun)
            continue;
        if (changes++ == header) {
            record->expanded ^= 1;
            break;
        }
    }
    BuildRows();
}

void cPanelUndo::ExpandCurrentRun() {
    int32_t redoCount = 0;
    const std::vector<cUndoRecord*> records = DisplayOrder(&redoCount);
    // Everything is undone, so there is no current record; the loop below also needs this, as it
    // reads the record at redoCount.
    if (int32_t(records.size()) <= redoCount)
        return;
    cUndoRecord* runStart = nullptr;
    // Keeps the last name change up to the current record. For A, A, B, B, C with a redo count of
    // 3 that is index 2, the first B. A current record in the first run finds none, as that run
    // has no header to unfold.
    for (int32_t index = 1; index <= redoCount; ++index)
        if (records[size_t(index)]->name != records[size_t(index - 1)]->name)
            runStart = records[size_t(index)];
    if (runStart != nullptr)
        runStart->expanded = 1;
}

// Moves the offset so that the current row is in view. The first run is charged for a header it
// does not have, so with all runs unfolded position is one pitch below the row's top. For A, A, B,
// B, C with a redo count of 3 and offset 0, the row's top is 76 and position 95. In a height of
// 100 that is past 62, and the offset becomes 95 - 62 = 33.
void cPanelUndo::ScrollToCurrent() {
    int32_t redoCount = 0;
    const std::vector<cUndoRecord*> records = DisplayOrder(&redoCount);
    const int32_t height = mArea->GetRect(0).height;
    int32_t position = -mScrollOffset;
    cWString before;
    for (int32_t index = 0; index < redoCount; ++index) {
        position += records[size_t(index)]->name != before ? 2 * kUndoRowPitch : kUndoRowPitch;
        before = records[size_t(index)]->name;
    }
    if (int32_t(records.size()) > redoCount && records[size_t(redoCount)]->name != before)
        position += kUndoRowPitch;
    if (position > 18) {
        if (position > height - 38) {
            // Not past the end of the list: only the rows in view have gadgets here, so the list's length comes
            // from the row count of the last build.
            const int32_t limit = mRowCount * kUndoRowPitch - height;
            // The outer max stops this branch from scrolling back up, even where the limit is
            // negative because the rows do not fill the area.
            mScrollOffset = std::max(mScrollOffset, std::min(mScrollOffset + position - (height - 38), limit));
        }
    } else {
        // Taking off the extra pitch gives the row's distance from the start of the list, which
        // becomes the new offset and puts the row at the top. Less than one pitch snaps to 0.
        const int32_t offset = position + mScrollOffset - kUndoRowPitch;
        mScrollOffset = offset > 18 ? offset : 0;
    }
}

void cPanelUndo::UpdateScroller() {
    const int32_t total = CountUndoPanelRecords() * kUndoRowPitch;
    mArea->SetScrollerValues(kUndoListScroller, total, mArea->GetRect(0).height, mScrollOffset);
}

int32_t CountUndoPanelRecords() {
    return int32_t(DisplayOrder(nullptr).size());
}

// Returns null for an index outside the list, negative ones included. The order is built anew on
// each call, so an index taken from an older row refers to the history as it is now.
cUndoRecord* GetUndoPanelRecord(int32_t index) {
    const std::vector<cUndoRecord*> records = DisplayOrder(nullptr);
    return index >= 0 && index < int32_t(records.size()) ? records[size_t(index)] : nullptr;
}

// --- the window ---

int64_t UndoPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventRefresh:
        // The pointer is set here as well as in CreateUndoPanel, so that it is valid whenever this
        // window's gadgets exist.
        gUndoWindow = window;
        BuildGadgets(window);
        break;
    case kEventDeleted:
        if (gUndoWindow == window) {
            gUndoWindow = nullptr;
            StopWatching();
        }
        break;
    case kEventCloseAsked:
        // Closing only hides the window: it keeps its gadgets and its watch until it is deleted,
        // and can be opened again.
        window->Close();
        return 0;
    case kEventBounds:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data))
            TakeNewBounds(window, *rect);
        break;
    case kEventSizeLimits:
        // The proposed rectangle is changed in place, which is how the limit of 160 by 130 gets
        // back to the sender.
        if (auto* rect = static_cast<cAILayoutRect*>(data))
            KeepToSmallestSize(*rect, kMinWidth, kMinHeight);
        break;
    case kEventRemoveGadgets:
        // Sent once new bounds are in place; no refresh follows it here, so the gadgets are made again at once for
        // the new size.
        BuildGadgets(window);
        break;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->LoadLayout(*layout->file, layout->section, cWString(kUndoLayoutPrefix), false, 0);
        break;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file)
            window->SaveLayout(*layout->file, layout->section, cWString(kUndoLayoutPrefix));
        break;
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data))
            PanelButtonReleased(window, pointer->gadget);
        break;
    default:
        break;
    }
    return 1;
}

// Does nothing when the window exists, so the functions that show or toggle it can call it first
// each time. The watch starts only once there is a window.
void CreateUndoPanel() {
    if (gUndoWindow != nullptr)
        return;
    cAIRequester* window =
        CreateChildRequester(cIntRect{false, kUndoWindowX, kUndoWindowY, kUndoWindowSize, kUndoWindowSize},
                             kUndoWindowFlags, InteractionText(kTextUndoTitle), UndoPanelEvent);
    if (window == nullptr)
        return;
    gUndoWindow = window;
    StartWatching();
}

void ShowUndoPanel() {
    CreateUndoPanel();
    if (gUndoWindow == nullptr)
        return;
    gUndoWindow->ShowOrRaise();
}

void ToggleUndoPanelWindow() {
    CreateUndoPanel();
    if (gUndoWindow == nullptr)
        return;
    if (gUndoWindow->mOpen)
        gUndoWindow->Close();
    else
        gUndoWindow->OpenOrShowBin();
}

void CloseUndoPanelWindow() {
    if (gUndoWindow != nullptr)
        gUndoWindow->Close();
}

bool IsUndoPanelOpen() {
    return gUndoWindow != nullptr && gUndoWindow->mOpen;
}

void RebuildUndoPanel() {
    if (gUndoWindow != nullptr)
        BuildGadgets(gUndoWindow);
}

void DeleteUndoPanel() {
    DeletePanelWindow(gUndoWindow);
    // The deletion event may have stopped the watch already; this covers the case where there was
    // no window to send it.
    StopWatching();
}

cAIRequester* GetUndoPanelWindow() {
    return gUndoWindow;
}

cPanelUndo* GetUndoPanelList() {
    return gList;
}

namespace nUndoPanel {

void SetQuestion(tAskTwoButtons ask) {
    gAsk = ask;
}

void WatchHistory() {
    const cHistoryStamp stamp = StampOfCurrentHistory();
    const bool changed = !(stamp == gLastStamp);
    // Stored before the list is checked, so a change that happens while there is no list is not
    // reported later to a new one.
    gLastStamp = stamp;
    if (gList == nullptr || gList->mArea == nullptr || !IsRequesterValid(gList->mArea))
        return;
    // After an undo, this pass sends the refresh, which leaves a rebuild pending. The next pass
    // finds the stamp unchanged and sends the idle event, which builds the rows again and clears
    // the flag.
    if (changed)
        gList->mArea->SendEvent(kEventGlobalRefresh, nullptr);
    else if (gList->mRebuildPending != 0)
        gList->mArea->SendEvent(kEventIdle, nullptr);
}

} // namespace nUndoPanel
