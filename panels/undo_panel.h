#pragma once
// The undo panel: a small tool window listing the undo history of the current document. One click on a row jumps the
// history to that record (undo or redo up to it); the rows carry marks, runs of records with the same name fold under
// a header, and the buttons undo, redo, set a mark, jump between marks and throw the whole history away. The panel
// only reads the history's lists and changes the history through its own operations. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;

// The controller of the panel's list area, attached to the area as its user data and deleted with the area.
class cPanelUndo {
public:
    explicit cPanelUndo(cAIRequester* area);
    virtual ~cPanelUndo();
    cPanelUndo(const cPanelUndo&) = delete;
    cPanelUndo& operator=(const cPanelUndo&) = delete;

    int64_t OnEvent(uint32_t code, void* data);
    // Removes the row gadgets and makes them again from the history, at the current scroll offset.
    void BuildRows();
    // Makes the record at the display index the newest done record (undo or redo up to it), then refreshes.
    static void GoToRecord(int32_t index);
    // Flips the expanded flag of header number n (from 0), then rebuilds the rows.
    void ToggleRun(int32_t header);
    // Expands the run that holds the newest done record.
    static void ExpandCurrentRun();
    // Scrolls so that the newest done record's row can be seen.
    void ScrollToCurrent();
    void UpdateScroller();

    cAIRequester* mArea = nullptr;
    uint8_t mRebuildPending = 1;
    int32_t mScrollOffset = 0;
    int32_t mRowCount = 0;
};

// Gadget ids of the panel window and of its list area.
inline constexpr int32_t kUndoPanelUndoButton = 1;
inline constexpr int32_t kUndoPanelRedoButton = 2;
inline constexpr int32_t kUndoPanelMarkButton = 3;
inline constexpr int32_t kUndoPanelPreviousMarkButton = 5;
inline constexpr int32_t kUndoPanelNextMarkButton = 6;
inline constexpr int32_t kUndoPanelSeparator = 7;
inline constexpr int32_t kUndoPanelList = 9;
inline constexpr int32_t kUndoPanelClearButton = 10;
inline constexpr int32_t kUndoListScroller = 2;
inline constexpr int32_t kUndoListHeaderBase = 10000;      // + header number: the fold button of a run
inline constexpr int32_t kUndoListRowBase = 200000;        // + display index: a record's name
inline constexpr int32_t kUndoListHeaderNameBase = 300000; // + display index: a run header's name
inline constexpr int32_t kUndoListMarkBase = 400000;       // + display index: a record's mark button

// The window. Create makes it (closed) when it does not exist; Show opens it or brings it to the front; Toggle closes
// an open window and opens a closed one; Rebuild makes its gadgets again; Delete removes it (the end of the run).
void CreateUndoPanel();
void ShowUndoPanel();
void ToggleUndoPanelWindow();
void CloseUndoPanelWindow();
bool IsUndoPanelOpen();
void RebuildUndoPanel();
void DeleteUndoPanel();
// The window, or null while it does not exist; the list area's controller, or null.
cAIRequester* GetUndoPanelWindow();
cPanelUndo* GetUndoPanelList();
int64_t UndoPanelEvent(cAIRequester* window, uint32_t code, void* data);

// The display index of each record: the redo list from its head, then the undo list from its tail.
struct cUndoRecord;
int32_t CountUndoPanelRecords();
cUndoRecord* GetUndoPanelRecord(int32_t index);

namespace nUndoPanel {
// The question before the history is thrown away: 1 for the first button, else 0. Null restores the toolkit's.
using tAskTwoButtons = int32_t (*)(const cWString& message, const cWString& first, const cWString& second);
void SetQuestion(tAskTwoButtons ask);
// The history's watch, run by the main loop once per turn while the window exists: a change of the current history
// since the last turn sends the list the global refresh (110); otherwise a list with a rebuild pending gets its idle
// event (211) and makes its rows.
void WatchHistory();
} // namespace nUndoPanel
