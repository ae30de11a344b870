/*
 * Turns gestures on the exposure-sheet grid into undo records and performs them on the current
 * clip. An entry point makes a record and PerformCellRecord runs its Redo. Records hold a column
 * number rather than a layer pointer, so the layer is looked up afresh on every run and has to
 * stand at the same position then. Cell and drop edits write inside a cell batch and refresh the
 * views once it has closed; a drag-out swaps the whole list without a batch.
 */
#include "timeline/xsheet_cell_edits.h"

#include <algorithm>
#include <new>

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "timeline/xsheet_model.h"

namespace {

constexpr uint32_t kTextDragoutName = 10085065;
constexpr uint32_t kTextDropName = 10085083;
constexpr char16_t kHoldCell[] = u"-";

cWString CellEditName(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

// Counts two bytes per character plus a flat 10 per cell, so a single cell "12" counts 2 * 2 + 10
// = 14.
int64_t ListSize(const cWStringList& cells) {
    int64_t size = 0;
    for (int32_t i = 0; i < cells.Count(); ++i) {
        size += 2 * int64_t(cells[i].Length()) + 10;
    }
    return size;
}

cXSheetColumns3* CurrentColumns() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? &GetXSheetColumns(*clip) : nullptr;
}

// The layer at a column of the current clip.
cLayer* ColumnLayer(int32_t column) {
    cXSheetColumns3* columns = CurrentColumns();
    return columns != nullptr ? columns->GetLayer(column) : nullptr;
}

void RefreshAfterCells() {
    ReloadCurrentXSheetImage();
    RefreshCurrentImage(true);
    RefreshLayerPanel(true);
    if (cMultiProject* clip = GetCurrentProject())
        clip->InvalidateProxy();
}

// Holds the cell batch open for a scope.
class cCellBatch {
public:
    cCellBatch() { BeginXSheetCellBatch(); }
    ~cCellBatch() { EndXSheetCellBatch(); }
    cCellBatch(const cCellBatch&) = delete;
    cCellBatch& operator=(const cCellBatch&) = delete;
};

// Counts on one list entry per frame: first frame 8 with ten cells ends at 8 + 10 - 1 = 17, and an
// empty list puts the last frame one before the first.
void FitLastFrame(cLayer& layer) {
    layer.mLastFrame = layer.mFirstFrame + layer.mCells.Count() - 1;
}

// Performs a record the history took; one it could not take is performed and freed.
template <typename tRecord> void PerformCellRecord(tRecord* record) {
    // The entry points allocate with nothrow new, so a failed allocation arrives here as null and
    // the edit is dropped.
    if (record == nullptr)
        return;
    record->Redo();
    if (!record->WasPushed())
        delete record;
}

} // namespace

// ---- Change one cell ------------------------------------------------------------------------------------------------

cXSheet3ChangeCellUndo::cXSheet3ChangeCellUndo(int32_t column, int32_t frame, const cWString& text)
    : cUndoInterface(MultiByteToWString("Change Cell", 0)), mColumn(column), mFrame(frame), mText(text) {}

int64_t cXSheet3ChangeCellUndo::MemorySize() {
    return 2 * (int64_t(mText.Length()) + int64_t(mOld.Length())) + 52;
}

void cXSheet3ChangeCellUndo::Set(const cWString& text) {
    cXSheetColumns3* columns = CurrentColumns();
    if (columns == nullptr)
        return;
    {
        // The inner scope closes the batch before the refresh below.
        cCellBatch batch;
        columns->SetCell(mColumn, mFrame, text);
    }
    RefreshAfterCells();
}

int32_t cXSheet3ChangeCellUndo::Redo() {
    cXSheetColumns3* columns = CurrentColumns();
    if (columns == nullptr)
        return 0;
    // The old text is read again each time, so an undo after any redo gives back what the cell held just before.
    if (!columns->GetCell(mColumn, mFrame, mOld))
        mOld = cWString();
    Set(mText);
    return 1;
}

int32_t cXSheet3ChangeCellUndo::Undo() {
    // For a cell that was absent, mOld is empty, and writing the empty text lets a column that had
    // grown shrink back to its earlier range.
    Set(mOld);
    return 1;
}

// ---- Drag-out -------------------------------------------------------------------------------------------------------

cXSheet3DragoutRepeatCellUndo::cXSheet3DragoutRepeatCellUndo(int32_t column, const cWStringList& before,
                                                             const cWStringList& after)
    : cUndoInterface(CellEditName(kTextDragoutName)), mColumn(column), mBefore(before), mAfter(after) {}

int64_t cXSheet3DragoutRepeatCellUndo::MemorySize() {
    return 64 + ListSize(mBefore) + ListSize(mAfter);
}

int32_t cXSheet3DragoutRepeatCellUndo::Put(const cWStringList& cells) {
    cLayer* layer = ColumnLayer(mColumn);
    if (layer == nullptr)
        return 0;
    // Replaces the whole list but leaves mFirstFrame alone, so only the column's end can move.
    layer->mCells = cells;
    FitLastFrame(*layer);
    RefreshAfterCells();
    return 1;
}

int32_t cXSheet3DragoutRepeatCellUndo::Redo() {
    return Put(mAfter);
}

int32_t cXSheet3DragoutRepeatCellUndo::Undo() {
    return Put(mBefore);
}

// ---- Drop -----------------------------------------------------------------------------------------------------------

cXSheet3DropUndo::cXSheet3DropUndo(const cXSheetDropRecord& drop)
    : cUndoInterface(CellEditName(kTextDropName)), mDrop(drop) {
    // Redo multiplies by repeat for positions and insert counts; at 0 the dropped cells would all
    // land on one frame.
    mDrop.repeat = std::max(mDrop.repeat, 1);
}

int64_t cXSheet3DropUndo::MemorySize() {
    return 144 + ListSize(mDrop.cells) + ListSize(mTargetBefore) + ListSize(mDrop.sourceBefore);
}

int32_t cXSheet3DropUndo::Redo() {
    cXSheetColumns3* columns = CurrentColumns();
    cLayer* target = ColumnLayer(mDrop.column);
    // Checked on every run, because the column is only a number and may name a layer of another
    // kind by then.
    if (columns == nullptr || target == nullptr || target->mType != cLayer::kTypeXSheet)
        return 0;
    cMultiProject* clip = GetCurrentProject();
    {
        cCellBatch batch;
        // Done before the copy, so mTargetBefore holds the expanded list, which Undo has to pass
        // through NormalizeXSheetCells again.
        target->ExpandXSheetCells();
        mTargetBefore = target->mCells;
        mTargetFirstBefore = target->mFirstFrame;
        const int32_t count = mDrop.cells.Count();
        const int32_t repeat = mDrop.repeat;
        // Cells are inserted only where the column already has cells.
        const bool inserting =
            mDrop.insert != 0 && mDrop.frame >= target->mFirstFrame && mDrop.frame <= target->mLastFrame;
        if (inserting)
            columns->InsertEmptyCells(mDrop.column, mDrop.frame, count * repeat);
        for (int32_t k = 0; k < count; ++k) {
            // With repeat 2 from frame 10, three cells land on 10, 12 and 14 and their holds on
            // 11, 13 and 15.
            const int32_t frame = mDrop.frame + k * repeat;
            columns->SetCell(mDrop.column, frame, mDrop.cells[k]);
            for (int32_t r = 1; r < repeat; ++r)
                columns->SetCell(mDrop.column, frame + r, cWString(kHoldCell));
        }
        int32_t removed = 0;
        cLayer* source = mDrop.move != 0 && mDrop.sourceLayerId >= 0
                             ? cMultiProject::FindLayerById(clip, mDrop.sourceLayerId)
                             : nullptr;
        if (source != nullptr) {
            // Both ends are inclusive: frames 1 to 2 remove two cells, and the default range 0 to
            // -1 removes none.
            removed = mDrop.sourceLast - mDrop.sourceFirst + 1;
            source->ExpandXSheetCells();
            // Moved down within its own column, the dragged cells now stand after the inserted ones.
            const int32_t shifted = source == target && inserting && mDrop.sourceFirst >= mDrop.frame ? count * repeat : 0;
            // mFirstFrame is read after the writes above, which may have moved it back when source
            // and target are one layer. Frames 3 and 4 of a column starting at 0, dropped at frame
            // 1 with two cells inserted, are found from index 3 - 0 + 2 = 5.
            const int32_t from = mDrop.sourceFirst - source->mFirstFrame + shifted;
            // Clamping both ends trims a range that reaches outside the list, and makes start
            // equal end when it lies wholly outside.
            const int32_t start = std::clamp(from, 0, source->mCells.Count());
            const int32_t end = std::clamp(from + removed, 0, source->mCells.Count());
            if (end > start)
                source->mCells.RemoveRange(start, end - start);
            source->NormalizeXSheetCells();
            FitLastFrame(*source);
        }
        if (source == target && mDrop.sourceFirst >= mDrop.frame) {
            const int32_t shift = count * repeat - removed;
            SetSelectionKind(kSelectionImages);
            SetImageSelectionStart(mDrop.sourceFirst + shift);
            SetImageSelectionEnd(mDrop.sourceLast + shift);
        }
        // Waits until the whole change is in place; a dropped "B:2" in a column whose default
        // source is B ends up stored as "2".
        target->NormalizeXSheetCells();
    }
    RefreshAfterCells();
    return 1;
}

int32_t cXSheet3DropUndo::Undo() {
    cLayer* target = ColumnLayer(mDrop.column);
    if (target == nullptr || target->mType != cLayer::kTypeXSheet)
        return 0;
    {
        cCellBatch batch;
        target->mCells = mTargetBefore;
        // A drop before the column's start grew it backwards; its former first frame comes back with its cells.
        target->mFirstFrame = mTargetFirstBefore;
        // Has to follow the two assignments above, since it derives the end from the first frame
        // and the cell count.
        FitLastFrame(*target);
        cLayer* source = mDrop.move != 0 && mDrop.sourceLayerId >= 0
                             ? cMultiProject::FindLayerById(GetCurrentProject(), mDrop.sourceLayerId)
                             : nullptr;
        // When both are the same layer, mTargetBefore has already brought the moved cells back.
        if (source != nullptr && source != target) {
            source->mCells = mDrop.sourceBefore;
            FitLastFrame(*source);
        }
        target->NormalizeXSheetCells();
    }
    RefreshAfterCells();
    return 1;
}

// ---- Entry points ---------------------------------------------------------------------------------------------------

void ChangeXSheetCell(int32_t column, int32_t frame, const cWString& text) {
    cXSheetColumns3* columns = CurrentColumns();
    if (columns == nullptr)
        return;
    cWString stored;
    if (!columns->GetCell(column, frame, stored))
        stored = cWString();
    // Compares characters, not meaning: retyping "7" as "07" still makes a record.
    if (stored.View() == text.View())
        return;
    PerformCellRecord(new (std::nothrow) cXSheet3ChangeCellUndo(column, frame, text));
}

void DragoutXSheetCells(int32_t column, const cWStringList& before, const cWStringList& after) {
    PerformCellRecord(new (std::nothrow) cXSheet3DragoutRepeatCellUndo(column, before, after));
}

void DropXSheetCells(const cXSheetDropRecord& drop) {
    PerformCellRecord(new (std::nothrow) cXSheet3DropUndo(drop));
}
