#pragma once
#include <cstdint>

#include "document/undo.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

// The cell edits of the exposure-sheet grid, each an undo record that pushes itself on the current document's
// history when it is made; the caller then performs it once with Redo (the Apply functions below do both). Columns
// are positions in the current clip's layer array, frames clip frames. User-interface thread only.

// One cell retyped in the cell editor.
class cXSheet3ChangeCellUndo : public cUndoInterface {
public:
    cXSheet3ChangeCellUndo(int32_t column, int32_t frame, const cWString& text);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

private:
    void Set(const cWString& text);
    int32_t mColumn;
    int32_t mFrame;
    cWString mText;
    cWString mOld;
};

// A hold stretched or shortened by a drag-out: the column's whole cell list before and after.
class cXSheet3DragoutRepeatCellUndo : public cUndoInterface {
public:
    cXSheet3DragoutRepeatCellUndo(int32_t column, const cWStringList& before, const cWStringList& after);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

private:
    int32_t Put(const cWStringList& cells);
    int32_t mColumn;
    cWStringList mBefore;
    cWStringList mAfter;
};

// Dragged cells dropped on a column: inserted (moving the later cells down) or written over the cells there, each
// repeated over `repeat` frames; a move also takes them out of their source layer.
struct cXSheetDropRecord {
    int32_t column = -1;
    int32_t frame = 0;
    int32_t repeat = 1;
    uint8_t insert = 1;
    uint8_t move = 0;
    cWStringList cells;
    int32_t sourceLayerId = -1;
    int32_t sourceFirst = 0;
    int32_t sourceLast = -1;
    cWStringList sourceBefore;
};

class cXSheet3DropUndo : public cUndoInterface {
public:
    explicit cXSheet3DropUndo(const cXSheetDropRecord& drop);
    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

private:
    cXSheetDropRecord mDrop;
    cWStringList mTargetBefore;
    // The target's first frame before the drop: a drop before the column's start grows it backwards.
    int32_t mTargetFirstBefore = 0;
};

// The gestures' entry points: each makes its record and performs it (a record the history could not take is performed
// and freed). ChangeXSheetCell does nothing when the text equals the stored cell (an absent cell counts as empty).
void ChangeXSheetCell(int32_t column, int32_t frame, const cWString& text);
void DragoutXSheetCells(int32_t column, const cWStringList& before, const cWStringList& after);
void DropXSheetCells(const cXSheetDropRecord& drop);
