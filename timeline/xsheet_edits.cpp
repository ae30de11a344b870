/*
 * Carries out the edits on exposure-sheet cells and sources as undo records, and moves source
 * frames through the clipboard. A free function hands its arguments to Record, which creates the
 * record; the record's constructor already performs the change through the same code that a later
 * redo runs. Each step looks up its clip and its layer or source afresh, keeps what it overwrites,
 * writes the new state and then refreshes the image and the panels. Paste has no record class of
 * its own and instead pushes a snapshot of the whole layer inside an undo group. The panel is
 * reached only through the installed hooks.
 */
#include "timeline/xsheet_edits.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "document/frame_scope.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/neighbours.h"
#include "document/selection.h"
#include "document/xsheet_layer.h"
#include "foundation/random.h"
#include "foundation/user_interaction.h"
#include "timeline/xsheet_model.h"

namespace nXSheetPanel {
namespace {
cXSheetPanelHooks gDefaultHooks;
// Never null: it points at the do-nothing defaults until a panel installs its own, so callers use
// Hooks() without a check.
cXSheetPanelHooks* gHooks = &gDefaultHooks;
} // namespace

cXSheetPanelHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cXSheetPanelHooks* hooks) {
    // Passing null goes back to the defaults. The hooks are not owned here, so whoever installs
    // them must uninstall them before destroying them.
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nXSheetPanel

namespace {

// Ids of the localized texts that name the undo steps; Name turns them into strings.
constexpr uint32_t kTextAddTween = 10085065;
constexpr uint32_t kTextRemoveTween = 10085066;
constexpr uint32_t kTextShuffle = 10085067;
constexpr uint32_t kTextDefaultSource = 10085068;
constexpr uint32_t kTextAddSource = 10085069;
constexpr uint32_t kTextRemoveSource = 10085070;
constexpr uint32_t kTextRenameSource = 10085071;
constexpr uint32_t kTextSourceType = 10085072;
constexpr uint32_t kTextSourceLayer = 10085073;
constexpr uint32_t kTextSourceProject = 10085074;
constexpr uint32_t kTextPasteSourceFrames = 10085024;
constexpr char16_t kSeparator = u':';

cWString Name(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

bool IsHold(const cWString& cell) {
    return cell.View() == std::u16string_view(nXSheet::kContinueCell);
}

// Estimates the memory of a cell list for the history: two bytes per character plus 10 per cell.
// The cells "1" and "Ink:2" count as 12 + 20 = 32.
int64_t CellsSize(const cWStringList& cells) {
    int64_t size = 0;
    for (int32_t i = 0; i < cells.Count(); ++i) {
        size += 2 * int64_t(cells[i].Length()) + 10;
    }
    return size;
}

// Records store this id instead of a pointer, so a clip closed later is simply not found. Without
// a current clip the id is 0.
uint32_t CurrentClipId() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mId : 0;
}

void CellRefresh() {
    // The sheet's image is reloaded before the redraw, which would otherwise show the picture of
    // the old cells.
    ReloadCurrentXSheetImage();
    RefreshCurrentImage(true);
    RefreshLayerPanel(true);
}

// For edits that change a source in place. Its name may stand in cells and as a column's default,
// so the sheet grid and the default name are refreshed along with the source grid.
void SourceRefresh() {
    ReloadCurrentXSheetImage();
    RefreshCurrentImage(true);
    nXSheetPanel::cXSheetPanelHooks& panel = nXSheetPanel::Hooks();
    if (panel.IsOpen()) {
        panel.RedrawSheetGrid();
        panel.ShowDefaultSourceName();
        panel.RemoveSourceDetails();
        panel.RebuildSourceGrid();
    }
}

// The source list changed under the panel: its details go and its grid is rebuilt.
void SourceListRefresh() {
    ReloadCurrentXSheetImage();
    RefreshCurrentImage(true);
    nXSheetPanel::cXSheetPanelHooks& panel = nXSheetPanel::Hooks();
    if (panel.IsOpen()) {
        panel.RemoveSourceDetails();
        panel.RebuildSourceGrid();
    }
}

void RangeReset(cMultiProject& clip) {
    // A range source of -1 means that no source frames are selected; Copy and Select All test
    // exactly this value.
    clip.mXSheetViewState.mRangeSource = -1;
    clip.mXSheetViewState.mRangeFirst = -1;
    clip.mXSheetViewState.mRangeLast = -1;
}

// Splits a cell at ":" into exactly two parts; false for any other count.
bool SplitTwo(const cWString& cell, std::u16string_view& first, std::u16string_view& second) {
    // "Ink:2" gives "Ink" and "2", while "7" and "B:1:2" are refused. Both results are views into
    // the cell's own text, so they must be used before the cell is changed.
    const std::u16string_view text = cell.View();
    const size_t colon = text.find(kSeparator);
    if (colon == std::u16string_view::npos || text.find(kSeparator, colon + 1) != std::u16string_view::npos) {
        return false;
    }
    first = text.substr(0, colon);
    second = text.substr(colon + 1);
    return true;
}

// Creating the record already performs the edit. If the history took the record it owns it from
// then on; if not, it is deleted here while the edit stays in place. When the allocation fails
// nothing has been changed.
template <typename tRecord, typename... tArgs> void Record(tArgs&&... args) {
    auto* record = new (std::nothrow) tRecord(std::forward<tArgs>(args)...);
    if (record != nullptr && !record->WasPushed()) {
        delete record;
    }
}

void Beep() {
    nToolkit::Hooks().PlayFeedbackSound(0);
}

} // namespace

// ---- Cell records -------------------------------------------------------------------------------------------------

cXSheet3CellUndo::cXSheet3CellUndo(int32_t nameId, const cLayer* layer) : cUndoInterface(Name(uint32_t(nameId))) {
    if (layer != nullptr) {
        mLayerId = layer->mId;
        mClipId = layer->mClip != nullptr ? layer->mClip->mId : 0;
    }
}

int64_t cXSheet3CellUndo::MemorySize() {
    return mBaseSize + CellsSize(mSaved);
}

// The lookup is repeated on every undo and redo, since the layer may have been deleted or have
// changed its type in between. Callers must expect null.
cLayer* cXSheet3CellUndo::FindLayer() const {
    const cMultiProject* clip = FindProjectById(mClipId);
    cLayer* layer = clip != nullptr ? cMultiProject::FindLayerById(clip, mLayerId) : nullptr;
    return layer != nullptr && layer->mType == cLayer::kTypeXSheet ? layer : nullptr;
}

void cXSheet3CellUndo::RestoreCells(bool select) {
    cLayer* layer = FindLayer();
    if (layer == nullptr) {
        return;
    }
    layer->mCells = mSaved;
    // The last frame follows from the cell count and has to be set with the cells: six cells from
    // frame 3 end at frame 8.
    layer->mLastFrame = layer->mFirstFrame + layer->mCells.Count() - 1;
    if (select) {
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(mFirst);
        // A negative last frame stands for a range of one frame, so the selection ends where it
        // starts.
        SetImageSelectionEnd(mLast < 0 ? mFirst : mLast);
    }
    CellRefresh();
}

namespace {

// The saved cells s..e of a range of clip frames, clipped to the cells (the range may start before the layer).
void ClipRange(const cLayer& layer, int32_t first, int32_t last, int32_t count, int32_t& s, int32_t& e) {
    // For a layer that starts at frame 3, the frames 1 to 5 give s = -2 and e = 2. s may be
    // negative and e may lie below s, so callers limit s to 0 and their loops then run over
    // nothing.
    s = first - layer.mFirstFrame;
    e = std::min(last - layer.mFirstFrame, count - 1);
}

// Bounds outside the saved list are cut off, so the parts before and after a range can be copied
// without checks even when they are empty.
void AppendRange(cWStringList& cells, const cWStringList& saved, int32_t from, int32_t to) {
    for (int32_t i = std::max(from, 0); i <= to && i < saved.Count(); ++i) {
        cells.Append(saved[i]);
    }
}

} // namespace

cXSheet3AddTweenUndo::cXSheet3AddTweenUndo(cLayer* layer, int32_t first, int32_t last, int32_t count)
    : cXSheet3CellUndo(int32_t(kTextAddTween), layer), mCount(count) {
    mFirst = first;
    mLast = last;
    // Redo runs from the constructor, so the range must be set before this call.
    Redo();
}

int32_t cXSheet3AddTweenUndo::Redo() {
    cLayer* layer = FindLayer();
    if (layer == nullptr) {
        return 1;
    }
    // The cells are saved again on every redo, then the list is rebuilt from that copy: the part
    // before the range, the range with its added holds, and the part after it.
    mSaved = layer->mCells;
    layer->mCells.Clear();
    mInserted = 0;
    int32_t s = 0;
    int32_t e = 0;
    ClipRange(*layer, mFirst, mLast < 0 ? mFirst : mLast, mSaved.Count(), s, e);
    AppendRange(layer->mCells, mSaved, 0, s - 1);
    for (int32_t i = std::max(s, 0); i <= e; ++i) {
        layer->mCells.Append(mSaved[i]);
        // Only drawings get holds; existing holds and empty cells are copied as they are. With a
        // count of 2, the cells "1", "2", hold over the first two frames become "1", hold, hold,
        // "2", hold, hold, hold, and mInserted is 4.
        if (!IsHold(mSaved[i]) && !mSaved[i].IsEmpty() && mCount > 0) {
            layer->mCells.Append(cWString(nXSheet::kContinueCell), mCount);
            mInserted += mCount;
        }
    }
    AppendRange(layer->mCells, mSaved, std::max(e + 1, 0), mSaved.Count() - 1);
    layer->mLastFrame = layer->mFirstFrame + layer->mCells.Count() - 1;
    // The selection grows with the cells: an end at frame 1 moves to 5 after four inserted holds.
    // Undo sets both ends from the stored range, so it need not subtract this again.
    SetImageSelectionEnd(GetImageSelectionEnd() + mInserted);
    CellRefresh();
    return 1;
}

int32_t cXSheet3AddTweenUndo::Undo() {
    RestoreCells(true);
    return 1;
}

cXSheet3RemoveTweenUndo::cXSheet3RemoveTweenUndo(cLayer* layer, int32_t first, int32_t last, int32_t count)
    : cXSheet3CellUndo(int32_t(kTextRemoveTween), layer), mCount(count) {
    mFirst = first;
    mLast = last;
    Redo();
}

int32_t cXSheet3RemoveTweenUndo::Redo() {
    cLayer* layer = FindLayer();
    if (layer == nullptr) {
        return 1;
    }
    mSaved = layer->mCells;
    layer->mCells.Clear();
    mRemoved = 0;
    int32_t s = 0;
    int32_t e = 0;
    ClipRange(*layer, mFirst, mLast, mSaved.Count(), s, e);
    AppendRange(layer->mCells, mSaved, 0, s - 1);
    // The number of holds that may still be dropped after the latest drawing. It starts at 0, so
    // holds at the head of the range, whose drawing lies before it, are kept.
    int32_t budget = 0;
    for (int32_t i = std::max(s, 0); i <= e; ++i) {
        const cWString& cell = mSaved[i];
        // A drawing refills the budget. With a count of 2, the cells "1", hold, hold, hold, "2",
        // hold become "1", hold, "2", and mRemoved is 3.
        if (!IsHold(cell) && !cell.IsEmpty()) {
            layer->mCells.Append(cell);
            budget = mCount;
        } else if (IsHold(cell) && budget > 0) {
            ++mRemoved;
            --budget;
        } else {
            // Reached by empty cells and by holds beyond the budget. Clearing the budget means
            // that holds after an empty cell are kept, because they no longer follow the drawing.
            layer->mCells.Append(cell);
            budget = 0;
        }
    }
    AppendRange(layer->mCells, mSaved, std::max(e + 1, 0), mSaved.Count() - 1);
    layer->mLastFrame = layer->mFirstFrame + layer->mCells.Count() - 1;
    SetImageSelectionEnd(GetImageSelectionEnd() - mRemoved);
    CellRefresh();
    return 1;
}

int32_t cXSheet3RemoveTweenUndo::Undo() {
    RestoreCells(true);
    return 1;
}

cXSheet3ShuffleSelectionUndo::cXSheet3ShuffleSelectionUndo(cLayer* layer, int32_t first, int32_t last,
                                                           uint8_t fromSelection)
    : cXSheet3CellUndo(int32_t(kTextShuffle), layer), mFromSelection(fromSelection) {
    mFirst = first;
    mLast = last;
    mBaseSize = 56;
    Redo();
}

int32_t cXSheet3ShuffleSelectionUndo::Redo() {
    cLayer* layer = FindLayer();
    if (layer == nullptr) {
        return 1;
    }
    // Saved before the cells are expanded, so undo returns the list in exactly the form it had.
    // Each redo mixes differently, and this copy always belongs to the latest one.
    mSaved = layer->mCells;
    layer->ExpandXSheetCells();
    // The range is clipped to the cells.
    const int32_t o = std::max(mFirst - layer->mFirstFrame, 0);
    const int32_t end = std::min(mLast - layer->mFirstFrame, layer->mCells.Count() - 1);
    // The count is taken after the expansion, because the positions refer to the expanded list. It
    // is zero or negative when the range misses the cells, and the test c > 0 in the loop then
    // also prevents a division by zero.
    const int32_t c = end - o + 1;
    // Makes 2 * c random swaps inside the range, so five cells get ten tries; a try that draws the
    // same position twice changes nothing. Cells are only exchanged, never lost or added.
    for (int32_t i = 0; c > 0 && i < 2 * c; ++i) {
        const int32_t a = RuntimeRand() % c;
        const int32_t b = RuntimeRand() % c;
        if (a != b) {
            const cWString swap = layer->mCells[o + a];
            layer->mCells[o + a] = layer->mCells[o + b];
            layer->mCells[o + b] = swap;
        }
    }
    layer->NormalizeXSheetCells();
    CellRefresh();
    return 1;
}

int32_t cXSheet3ShuffleSelectionUndo::Undo() {
    // The range is selected again only if it came from the selection; otherwise the user's present
    // selection is left alone.
    RestoreCells(mFromSelection == 1);
    return 1;
}

// ---- Default source name ------------------------------------------------------------------------------------------

cXSheet3ChangeDefaultSourceNameUndo::cXSheet3ChangeDefaultSourceNameUndo(int32_t column, const cWString& name)
    : cUndoInterface(Name(kTextDefaultSource)), mClipId(CurrentClipId()), mColumn(column), mName(name) {
    Apply(mName, true);
}

// Shared by the constructor, Redo and Undo. The column is looked up by its number among the XSheet
// columns, so the record relies on the column order being the same as when it was made.
void cXSheet3ChangeDefaultSourceNameUndo::Apply(const cWString& name, bool storePrevious) {
    cMultiProject* clip = FindProjectById(mClipId);
    cLayer* layer = clip != nullptr ? GetXSheetColumns(*clip).GetLayer(mColumn) : nullptr;
    if (layer == nullptr) {
        return;
    }
    BeginImageEdit();
    // Undo passes mPrevious itself as the name. Storing the present name in that case would
    // overwrite the very text about to be applied, so Undo calls with false.
    if (storePrevious) {
        mPrevious = layer->mDefaultSourceName;
    }
    layer->mDefaultSourceName = name;
    SetCurrentImageIndex(0, 0);
    RefreshCurrentImage(true);
    nXSheetPanel::cXSheetPanelHooks& panel = nXSheetPanel::Hooks();
    if (panel.IsOpen()) {
        panel.RedrawSheetGrid();
        panel.ShowDefaultSourceName();
    }
    RefreshLayerPanel(true);
}

int64_t cXSheet3ChangeDefaultSourceNameUndo::MemorySize() {
    return 2 * (int64_t(mName.Length()) + mPrevious.Length()) + 36;
}

int32_t cXSheet3ChangeDefaultSourceNameUndo::Undo() {
    Apply(mPrevious, false);
    return 1;
}

int32_t cXSheet3ChangeDefaultSourceNameUndo::Redo() {
    Apply(mName, true);
    return 1;
}

// ---- Sources ------------------------------------------------------------------------------------------------------

cXSheet3AddSourceUndo::cXSheet3AddSourceUndo(const cWString& name)
    : cUndoInterface(Name(kTextAddSource)), mClipId(CurrentClipId()), mName(name) {
    Redo();
}

int64_t cXSheet3AddSourceUndo::MemorySize() {
    return 2 * int64_t(mName.Length()) + 18;
}

int32_t cXSheet3AddSourceUndo::Redo() {
    cMultiProject* clip = FindProjectById(mClipId);
    if (clip == nullptr) {
        return 1;
    }
    cXSheetSource source;
    source.mName = mName;
    AppendXSheetSource(*clip, source);
    cXSheetSources3& sources = GetXSheetSources(*clip);
    // The new source was appended, so it is the last one; with three sources before, position 3 is
    // selected.
    sources.Select(sources.GetCount() - 1);
    sources.CommitSelection();
    CellRefresh();
    return 1;
}

int32_t cXSheet3AddSourceUndo::Undo() {
    cMultiProject* clip = FindProjectById(mClipId);
    if (clip == nullptr || clip->mXSheetSources.empty()) {
        return 1;
    }
    // Removes whatever source is last, without comparing names. This fits because later edits have
    // been undone by then and the added source is at the end again.
    RemoveXSheetSources(*clip, int32_t(clip->mXSheetSources.size()) - 1, 1);
    // The selection pointed at the removed source, so it is cleared before the panel rebuilds its
    // grid.
    GetXSheetSources(*clip).ClearSelection();
    SourceListRefresh();
    return 1;
}

cXSheet3RemoveSourceUndo::cXSheet3RemoveSourceUndo(int32_t position)
    : cUndoInterface(Name(kTextRemoveSource)), mClipId(CurrentClipId()), mPosition(position) {
    cMultiProject* clip = FindProjectById(mClipId);
    // The lookup doubles as the range check: a negative or too large position gives null, and the
    // cast to size_t below is never reached with it.
    if (clip != nullptr && GetXSheetSource(*clip, mPosition) != nullptr) {
        mCopy = clip->mXSheetSources[size_t(mPosition)];
        Remove();
    }
}

void cXSheet3RemoveSourceUndo::Remove() {
    cMultiProject* clip = FindProjectById(mClipId);
    if (clip == nullptr || GetXSheetSource(*clip, mPosition) == nullptr) {
        return;
    }
    RemoveXSheetSources(*clip, mPosition, 1);
    GetXSheetSources(*clip).ClearSelection();
    SourceListRefresh();
}

int32_t cXSheet3RemoveSourceUndo::Redo() {
    cMultiProject* clip = FindProjectById(mClipId);
    if (clip != nullptr && GetXSheetSource(*clip, mPosition) != nullptr) {
        // The source is copied afresh before each removal, so undo brings back the state it had at
        // the latest redo.
        mCopy = clip->mXSheetSources[size_t(mPosition)];
        Remove();
    }
    return 1;
}

int32_t cXSheet3RemoveSourceUndo::Undo() {
    cMultiProject* clip = FindProjectById(mClipId);
    // A position equal to the size is allowed, since the last source goes back behind the others:
    // after removing position 2 of three, two remain and the insertion is at 2.
    if (clip == nullptr || mPosition < 0 || mPosition > int32_t(clip->mXSheetSources.size())) {
        return 1;
    }
    InsertXSheetSources(*clip, mPosition, 1, mCopy);
    cXSheetSources3& sources = GetXSheetSources(*clip);
    sources.Select(mPosition);
    sources.CommitSelection();
    SourceListRefresh();
    return 1;
}

namespace {

// The XSheet layers of the clip in layer order.
std::vector<cLayer*> SheetLayers(cMultiProject& clip) {
    std::vector<cLayer*> layers;
    for (int32_t i = 0; i < clip.mLayerCount; ++i) {
        cLayer* layer = cMultiProject::GetLayerAt(&clip, i);
        if (layer != nullptr && layer->mType == cLayer::kTypeXSheet) {
            layers.push_back(layer);
        }
    }
    return layers;
}

} // namespace

cXSheet3RenameSourceUndo::cXSheet3RenameSourceUndo(int32_t position, const cWString& name)
    : cUndoInterface(Name(kTextRenameSource)), mClipId(CurrentClipId()), mPosition(position), mName(name) {
    Redo();
}

int64_t cXSheet3RenameSourceUndo::MemorySize() {
    int64_t size = 58 + 2 * int64_t(mPrevious.Length());
    for (const cWStringList& cells : mSavedLists) {
        size += 16 + CellsSize(cells);
    }
    return size;
}

int32_t cXSheet3RenameSourceUndo::Redo() {
    cMultiProject* clip = FindProjectById(mClipId);
    cXSheetSource* source = clip != nullptr ? GetXSheetSource(*clip, mPosition) : nullptr;
    if (source == nullptr) {
        return 1;
    }
    mPrevious = source->mName;
    for (cLayer* layer : SheetLayers(*clip)) {
        // The list is saved even when no cell of the layer names the source. Skipping a layer
        // would shift the later lists onto the wrong layers in Undo.
        mSavedLists.push_back(layer->mCells);
        if (layer->mDefaultSourceName.View() == mPrevious.View()) {
            layer->mDefaultSourceName = mName;
        }
        for (int32_t i = 0; i < layer->mCells.Count(); ++i) {
            std::u16string_view first;
            std::u16string_view second;
            // Renaming "Ink" to "Pen" turns "Ink:2" into "Pen:2". A cell without a colon carries
            // no source name, and one with two colons does not count as a reference, so both stay.
            if (SplitTwo(layer->mCells[i], first, second) && first == mPrevious.View()) {
                cWString renamed = mName;
                renamed += kSeparator;
                renamed.Append(second.data(), int32_t(second.size()));
                // The new text is complete before it is assigned, because second still points into
                // the old text of this cell.
                layer->mCells[i] = renamed;
            }
        }
    }
    // The source gets its new name last; the comparisons above use the copy in mPrevious.
    source->mName = mName;
    SourceRefresh();
    return 1;
}

int32_t cXSheet3RenameSourceUndo::Undo() {
    cMultiProject* clip = FindProjectById(mClipId);
    cXSheetSource* source = clip != nullptr ? GetXSheetSource(*clip, mPosition) : nullptr;
    if (source == nullptr) {
        return 1;
    }
    size_t index = 0;
    for (cLayer* layer : SheetLayers(*clip)) {
        if (index < mSavedLists.size()) {
            // The whole list goes back instead of renaming cell by cell, so cells that carried the
            // new name before the edit are not touched by mistake.
            layer->mCells = mSavedLists[index];
            layer->mLastFrame = layer->mFirstFrame + layer->mCells.Count() - 1;
        }
        ++index;
        if (layer->mDefaultSourceName.View() == mName.View()) {
            layer->mDefaultSourceName = mPrevious;
        }
    }
    source->mName = mPrevious;
    SourceRefresh();
    return 1;
}

cXSheet3ChangeSourceTypeUndo::cXSheet3ChangeSourceTypeUndo(int32_t position, int32_t type)
    : cUndoInterface(Name(kTextSourceType)), mClipId(CurrentClipId()), mPosition(position), mType(type) {
    Redo();
}

int32_t cXSheet3ChangeSourceTypeUndo::Redo() {
    cMultiProject* clip = FindProjectById(mClipId);
    cXSheetSource* source = clip != nullptr ? GetXSheetSource(*clip, mPosition) : nullptr;
    if (source == nullptr) {
        return 1;
    }
    mPrevious = source->mType;
    source->mType = mType;
    // The selected source frames were chosen under the old type and may not exist under the new
    // one, so the range is dropped.
    RangeReset(*clip);
    SourceRefresh();
    return 1;
}

int32_t cXSheet3ChangeSourceTypeUndo::Undo() {
    cMultiProject* clip = FindProjectById(mClipId);
    cXSheetSource* source = clip != nullptr ? GetXSheetSource(*clip, mPosition) : nullptr;
    if (source != nullptr) {
        source->mType = mPrevious;
        SourceRefresh();
    }
    return 1;
}

cXSheet3ChangeSourceLayerUndo::cXSheet3ChangeSourceLayerUndo(int32_t position, const cLayer* layer)
    : cUndoInterface(Name(kTextSourceLayer)), mClipId(CurrentClipId()), mPosition(position),
      mLayerId(layer != nullptr ? layer->mId : 0) {
    Redo();
}

int32_t cXSheet3ChangeSourceLayerUndo::Redo() {
    cMultiProject* clip = FindProjectById(mClipId);
    cXSheetSource* source = clip != nullptr ? GetXSheetSource(*clip, mPosition) : nullptr;
    if (source == nullptr) {
        return 1;
    }
    // The stored id is looked up instead of being copied, so an id whose layer no longer exists is
    // remembered as 0, meaning no layer.
    const cLayer* previous = source->mLayerId != 0 ? cMultiProject::FindLayerById(clip, source->mLayerId) : nullptr;
    mPrevious = previous != nullptr ? previous->mId : 0;
    SetXSheetSourceLayer(*source, mLayerId != 0 ? cMultiProject::FindLayerById(clip, mLayerId) : nullptr);
    RangeReset(*clip);
    SourceRefresh();
    return 1;
}

int32_t cXSheet3ChangeSourceLayerUndo::Undo() {
    cMultiProject* clip = FindProjectById(mClipId);
    cXSheetSource* source = clip != nullptr ? GetXSheetSource(*clip, mPosition) : nullptr;
    if (source == nullptr) {
        return 1;
    }
    if (mPrevious == 0) {
        // With no earlier layer there is nothing to look up, so the id is simply cleared.
        source->mLayerId = 0;
    } else {
        SetXSheetSourceLayer(*source, cMultiProject::FindLayerById(clip, mPrevious));
    }
    SourceRefresh();
    return 1;
}

cXSheet3ChangeSourceProjectUndo::cXSheet3ChangeSourceProjectUndo(int32_t position, const cMultiProject* project)
    : cUndoInterface(Name(kTextSourceProject)), mClipId(CurrentClipId()), mPosition(position),
      mProjectId(project != nullptr ? project->mId : 0) {
    Redo();
}

int32_t cXSheet3ChangeSourceProjectUndo::Redo() {
    cMultiProject* clip = FindProjectById(mClipId);
    cXSheetSource* source = clip != nullptr ? GetXSheetSource(*clip, mPosition) : nullptr;
    if (source == nullptr) {
        return 1;
    }
    const cMultiProject* previous = source->mClipId != 0 ? FindProjectById(source->mClipId) : nullptr;
    // As with layers, a source that pointed at a clip which cannot be found is remembered as 0,
    // and Undo then passes null.
    mPrevious = previous != nullptr ? previous->mId : 0;
    SetXSheetSourceProject(*source, mProjectId != 0 ? FindProjectById(mProjectId) : nullptr);
    RangeReset(*clip);
    SourceRefresh();
    return 1;
}

int32_t cXSheet3ChangeSourceProjectUndo::Undo() {
    cMultiProject* clip = FindProjectById(mClipId);
    cXSheetSource* source = clip != nullptr ? GetXSheetSource(*clip, mPosition) : nullptr;
    if (source == nullptr) {
        return 1;
    }
    SetXSheetSourceProject(*source, mPrevious != 0 ? FindProjectById(mPrevious) : nullptr);
    SourceRefresh();
    return 1;
}

// ---- Starting the edits -------------------------------------------------------------------------------------------

void AddXSheetTweens(cLayer* layer, int32_t first, int32_t last, int32_t count) {
    Record<cXSheet3AddTweenUndo>(layer, first, last, count);
}

void RemoveXSheetTweens(cLayer* layer, int32_t first, int32_t last, int32_t count) {
    Record<cXSheet3RemoveTweenUndo>(layer, first, last, count);
}

void ShuffleXSheetCells(cLayer* layer, int32_t first, int32_t last, uint8_t fromSelection) {
    Record<cXSheet3ShuffleSelectionUndo>(layer, first, last, fromSelection);
}

void ChangeXSheetDefaultSourceName(int32_t column, const cWString& name) {
    Record<cXSheet3ChangeDefaultSourceNameUndo>(column, name);
}

void AddXSheetSource(const cWString& name) {
    Record<cXSheet3AddSourceUndo>(name);
}

namespace {

// Checked before a record is made, so that a position outside the list, or a missing current clip,
// leaves no empty step in the undo history.
bool IsSourcePosition(int32_t position) {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && GetXSheetSource(*clip, position) != nullptr;
}

} // namespace

void RemoveXSheetSource(int32_t position) {
    if (IsSourcePosition(position)) {
        Record<cXSheet3RemoveSourceUndo>(position);
    }
}

void RenameXSheetSource(int32_t position, const cWString& name) {
    if (IsSourcePosition(position)) {
        Record<cXSheet3RenameSourceUndo>(position, name);
    }
}

void ChangeXSheetSourceType(int32_t position, int32_t type) {
    if (IsSourcePosition(position)) {
        Record<cXSheet3ChangeSourceTypeUndo>(position, type);
    }
}

void ChangeXSheetSourceLayer(int32_t position, const cLayer* layer) {
    if (IsSourcePosition(position)) {
        Record<cXSheet3ChangeSourceLayerUndo>(position, layer);
    }
}

void ChangeXSheetSourceProject(int32_t position, const cMultiProject* project) {
    if (IsSourcePosition(position)) {
        Record<cXSheet3ChangeSourceProjectUndo>(position, project);
    }
}

// ---- Source frames ------------------------------------------------------------------------------------------------

void CopyXSheetSourceFrames() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mXSheetViewState.mRangeSource == -1) {
        Beep();
        return;
    }
    const cXSheetViewState& view = clip->mXSheetViewState;
    cWStringList& clipboard = XSheetSourceFrameClipboard();
    clipboard.Clear();
    const cXSheetSources3& sources = GetXSheetSources(*clip);
    // The range may have been selected backwards, so both ends are ordered first: first 7 and last
    // 3 copy the five frames 3 to 7 in rising order.
    for (int32_t frame = std::min(view.mRangeFirst, view.mRangeLast);
         frame <= std::max(view.mRangeFirst, view.mRangeLast); ++frame) {
        cWString name;
        if (!sources.GetCellName(view.mRangeSource, frame, name)) {
            // A frame without a name still adds an empty cell, so the other cells keep their
            // distance when pasted.
            name = cWString();
        }
        clipboard.Append(name);
    }
    // Only the kind is announced here; the cells themselves wait in the shared source frame list,
    // which Paste reads.
    SetClipboardData(kClipboardKindSheetCells, nullptr, nullptr);
}

void PasteXSheetSourceFrames() {
    cMultiProject* clip = GetCurrentProject();
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr || layer->mType != cLayer::kTypeXSheet || (layer->mFlags & cLayer::kFlagLocked) != 0) {
        Beep();
        return;
    }
    const int32_t opened = BeginUndoGroup();
    // The snapshot has to be taken before the cells are expanded and replaced below, as it is what
    // undo returns to.
    auto* copy = new (std::nothrow) cLayer(*layer);
    if (copy != nullptr) {
        PushLayerSnapshotUndo(layer, copy);
    }
    int32_t f = clip->mCurrentFrame;
    // Without a selection g lies one before f, so the range is empty and the paste inserts at the
    // current frame without replacing anything.
    int32_t g = f - 1;
    if (IsImageSelectionActive()) {
        f = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        g = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
    }
    layer->ExpandXSheetCells();
    const cWStringList old = layer->mCells;
    layer->mCells.Clear();
    // The cells before f; positions past the old cells are empty.
    const int64_t before = int64_t(f) - layer->mFirstFrame;
    // Pasting behind the end fills the gap: with two cells and a paste at position 5, the two are
    // copied and three empty cells follow. If the frame lies before the layer, before is negative
    // and nothing is copied.
    for (int64_t i = 0; i < before; ++i) {
        layer->mCells.Append(i < old.Count() ? old[int32_t(i)] : cWString());
    }
    const cWStringList& clipboard = XSheetSourceFrameClipboard();
    for (int32_t i = 0; i < clipboard.Count(); ++i) {
        layer->mCells.Append(clipboard[i]);
    }
    // The first old cell behind the replaced range. For A B C D with the second and third
    // selected, before is 1 and after is 3, so pasting X Y Z gives A X Y Z D. Without a selection
    // after equals before, giving A X Y Z B C D.
    const int64_t after = std::max<int64_t>(before, 0) + (int64_t(g) - f + 1);
    for (int64_t i = std::max<int64_t>(after, 0); i < old.Count(); ++i) {
        layer->mCells.Append(old[int32_t(i)]);
    }
    // An empty clipboard pasted over all cells would leave none, and the last frame would fall
    // before the first. One empty cell keeps the layer at least one frame long.
    if (layer->mCells.Count() == 0) {
        layer->mCells.Append(cWString());
    }
    layer->mLastFrame = layer->mFirstFrame + layer->mCells.Count() - 1;
    layer->NormalizeXSheetCells();
    // The group is closed, and gets its name, only if this call opened it.
    if (opened != 0) {
        EndUndoGroup(Name(kTextPasteSourceFrames));
    }
    // The selected frames may now hold other cells or lie outside the layer, so the selection is
    // dropped.
    SetSelectionKind(kSelectionNone);
    CellRefresh();
}

void SelectAllXSheetSourceFrames() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mXSheetViewState.mRangeSource == -1) {
        Beep();
        return;
    }
    cXSheetViewState& view = clip->mXSheetViewState;
    const cXSheetSource* source = GetXSheetSource(*clip, view.mRangeSource);
    SetSelectionKind(kSelectionCells);
    view.mRangeFirst = 0;
    // Frames count from 0, so a source of 12 frames is selected as 0 to 11.
    view.mRangeLast = source != nullptr ? GetXSheetSourceFrameCount(*clip, *source) - 1 : -1;
}
