#pragma once
#include <cstdint>

#include "document/frame_scope.h"

// The edit handlers of the current selection. The selection kind and its state (the image range, the layers'
// selected bytes) live in frame_scope.h; the toolkit's input mode of the same kind calls these handlers with its
// kind, so that "Copy", "Cut" and "SelectAll" reach the selected things. User-interface thread only.

// The kinds frame_scope.h does not name: exposure-sheet cells and storyboard clips. There is no kind 3.
constexpr int32_t kSelectionCells = 5;
constexpr int32_t kSelectionClips = 6;

bool IsKeySelectionActive();
bool IsCellSelectionActive();
bool IsClipSelectionActive();

// The handlers of a selection's input mode, by the mode's kind. SelectionSelectAll: the whole current layer (1),
// every layer of the current clip (2), every key of the active animation panel (4), every exposure-sheet cell (5),
// every storyboard clip (6). SelectionCopy: the selected things onto the clipboard. SelectionDelete (the second half
// of "Cut"): removes them; kind 5 has no delete. SelectionEnd: the mode ended; the selection is left and what shows
// it is redrawn.
void SelectionSelectAll(int32_t kind);
void SelectionCopy(int32_t kind);
void SelectionDelete(int32_t kind);
void SelectionEnd(int32_t kind);

// What the cell selection needs of the exposure sheet. The defaults do nothing; the exposure sheet installs its own.
namespace nSelection {
class cSheetCellHooks {
public:
    virtual ~cSheetCellHooks() = default;
    virtual void SelectAllCells() {}
    // Copies the selected cells (the clipboard then holds content of kind 5).
    virtual void CopySelectedCells() {}
};
cSheetCellHooks& Hooks();
void InstallHooks(cSheetCellHooks* hooks);
} // namespace nSelection
