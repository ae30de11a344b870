/*
 * Keeps the exposure sheet of a clip: text cells stored on its sheet layers, and a list of sources
 * whose frames supply labels, counts and images. Each clip carries one lazily created state object
 * holding a column view and a source view, and both work on data that lives in the clip itself.
 * Sources refer to layers and clips by id and are looked up on every use, with a project path as
 * the fallback for clips. Cell edits refresh the display at once unless a batch, counted for the
 * whole program, is open.
 */
#include "timeline/xsheet_model.h"

#include <algorithm>
#include <cstddef>

#include "document/document.h"
#include "document/frame_composition.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/file/xsheet_source_keys.h"
#include "foundation/file_path.h"
#include "foundation/pointer_array.h"
#include "image/rgba_block.h"

namespace {

int32_t gCellBatchDepth = 0;

// The clip's exposure-sheet objects, carried by the clip and deleted with it.
class cXSheetState : public cClipXSheetState {
public:
    explicit cXSheetState(cMultiProject* clip) : mColumns(clip), mSources(clip) {}
    cXSheetColumns3 mColumns;
    cXSheetSources3 mSources;
};

// Creates the state on first use. The cast also fails for a state of another class, which is then
// deleted and replaced, so references handed out earlier from the accessors last only as long as
// the state object.
cXSheetState& State(cMultiProject& clip) {
    auto* state = dynamic_cast<cXSheetState*>(clip.mXSheetState);
    if (state == nullptr) {
        delete clip.mXSheetState;
        state = new cXSheetState(&clip);
        clip.mXSheetState = state;
    }
    return *state;
}

// A column is a position in the clip's layer list, so this yields null both for a bad position and
// for a layer that is not a sheet.
cLayer* SheetLayer(cMultiProject* clip, int32_t column) {
    if (clip == nullptr || column < 0 || column >= clip->mLayerCount) {
        return nullptr;
    }
    cLayer* layer = cMultiProject::GetLayerAt(clip, column);
    return layer != nullptr && layer->mType == cLayer::kTypeXSheet ? layer : nullptr;
}

// The clip's path: the path of its project document ("" without one).
cWString ClipPath(const cMultiProject* clip) {
    return clip != nullptr && clip->mDocument != nullptr ? clip->mDocument->GetPath().GetText() : cWString();
}

} // namespace

// ---- Listeners ----------------------------------------------------------------------------------------------------

void cXSheetListeners::Add(tXSheetSelectionListener function, void* context) {
    mEntries.push_back({function, context});
}

void cXSheetListeners::Remove(tXSheetSelectionListener function, void* context) {
    for (auto entry = mEntries.begin(); entry != mEntries.end(); ++entry) {
        // An entry registered with a null context matches whatever context is passed. Only the
        // first match goes, so a listener added twice needs two removals.
        if (entry->function == function && (entry->context == nullptr || entry->context == context)) {
            mEntries.erase(entry);
            return;
        }
    }
}

void cXSheetListeners::Notify(uint8_t committed, const cXSheetSelection& selection) const {
    // A listener may remove itself while it is told: walk a copy.
    const std::vector<cEntry> entries = mEntries;
    // Because the copy is walked, a listener removed during this round is still called in it.
    for (const cEntry& entry : entries) {
        entry.function(entry.context, committed, selection);
    }
}

// ---- Columns ------------------------------------------------------------------------------------------------------

bool cXSheetColumns3::SetCell(int32_t column, int32_t frame, const cWString& text) {
    cLayer* layer = SheetLayer(mClip, column);
    if (layer == nullptr) {
        return false;
    }
    cWStringList& cells = layer->mCells;
    // Writing the text a cell already holds succeeds without touching the layer or triggering a
    // refresh.
    if (frame >= layer->mFirstFrame && frame <= layer->mLastFrame && frame - layer->mFirstFrame < cells.Count() &&
        cells[frame - layer->mFirstFrame].View() == text.View()) {
        return true;
    }
    // Growing at the front must move the cells as well as the first frame, or every existing text
    // would shift. With cells on 5..7 and a write to 3, two empty cells go in at index 0 and the
    // range becomes 3..7.
    if (frame < layer->mFirstFrame) {
        const int32_t grow = layer->mFirstFrame - frame;
        cells.InsertAt(0, cWString(), grow);
        layer->mFirstFrame = frame;
    }
    if (frame > layer->mLastFrame) {
        layer->mLastFrame = frame;
    }
    // The list always holds last - first + 1 cells.
    const int32_t wanted = layer->mLastFrame - layer->mFirstFrame + 1;
    if (cells.Count() < wanted) {
        cells.Append(cWString(), wanted - cells.Count());
    }
    cells[frame - layer->mFirstFrame] = text;
    // Empty cells at the ends are trimmed, and the frame range moves with them. One cell always
    // stays, so the range never becomes empty: clearing the last text of a sheet on 5..7 leaves a
    // single empty cell.
    while (cells.Count() > 1 && cells[0].IsEmpty()) {
        cells.RemoveRange(0, 1);
        ++layer->mFirstFrame;
    }
    // Clearing frame 7 of a filled 5..7 shortens the range to 5..6. An empty text written beyond
    // the end extends the range above and is trimmed off again here.
    while (cells.Count() > 1 && cells[cells.Count() - 1].IsEmpty()) {
        cells.RemoveRange(cells.Count() - 1, 1);
        --layer->mLastFrame;
    }
    // Inside a batch the whole refresh is skipped, so many cells can be written without reloading
    // the image for each.
    if (gCellBatchDepth <= 0) {
        ReloadCurrentXSheetImage();
        RefreshCurrentImage(true);
        RefreshLayerPanel(true);
        mClip->InvalidateProxy();
    }
    return true;
}

bool cXSheetColumns3::GetCell(int32_t column, int32_t frame, cWString& text) const {
    const cLayer* layer = SheetLayer(mClip, column);
    if (layer == nullptr || frame < layer->mFirstFrame || frame > layer->mLastFrame) {
        return false;
    }
    const int32_t index = frame - layer->mFirstFrame;
    // A frame inside the range but past the stored cells reads as empty. Outside the range the
    // call fails and leaves the text alone.
    text = index < layer->mCells.Count() ? layer->mCells[index] : cWString();
    return true;
}

void cXSheetColumns3::InsertEmptyCells(int32_t column, int32_t frame, int32_t count) {
    cLayer* layer = SheetLayer(mClip, column);
    if (layer == nullptr || count <= 0 || frame < layer->mFirstFrame || frame > layer->mLastFrame) {
        return;
    }
    // Cells from the given frame on move later by count. On a range of 5..8, inserting 2 at frame
    // 6 uses index 1, moves 6..8 to 8..10 and makes 10 the last frame. Nothing is trimmed or
    // refreshed here.
    const int32_t index = std::min(frame - layer->mFirstFrame, layer->mCells.Count());
    layer->mCells.InsertAt(index, cWString(), count);
    layer->mLastFrame += count;
}

// Accepts a layer of any type, unlike the cell methods, which need a sheet layer.
cLayer* cXSheetColumns3::GetLayer(int32_t column) const {
    if (mClip == nullptr || column < 0 || column >= mClip->mLayerCount) {
        return nullptr;
    }
    return cMultiProject::GetLayerAt(mClip, column);
}

cWString cXSheetColumns3::GetColumnName(int32_t column) const {
    const cLayer* layer = GetLayer(column);
    return layer != nullptr ? layer->mName : cWString(u"***");
}

void cXSheetSelectable::Select(int32_t item) {
    mSelection = {1, item, item};
    mListeners.Notify(0, mSelection);
}

void cXSheetSelectable::ClearSelection() {
    mSelection = {0, -1, -1};
    mListeners.Notify(0, mSelection);
}

// Sends the unchanged selection again with the committed flag set; selecting and clearing notify
// with 0.
void cXSheetSelectable::CommitSelection() {
    mListeners.Notify(1, mSelection);
}

// ---- Sources ------------------------------------------------------------------------------------------------------

int32_t cXSheetSources3::GetCount() const {
    return mClip != nullptr ? int32_t(mClip->mXSheetSources.size()) : 0;
}

bool cXSheetSources3::GetFrameLabel(int32_t source, int32_t frame, cWString& text) const {
    const cXSheetSource* record = mClip != nullptr ? GetXSheetSource(*mClip, source) : nullptr;
    if (record == nullptr || frame < 0 || record->mType == cXSheetSource::kTypeNone ||
        frame >= GetXSheetSourceFrameCount(*mClip, *record)) {
        return false;
    }
    // Frames count from 0 within the source, while the label adds the clip's start frame: frame 0
    // with a start of 1 reads "1". The sum is widened to 64 bits so it cannot overflow.
    text = cWString::Format(u"%lld", static_cast<long long>(int64_t(frame) + mClip->GetStartFrame()));
    return true;
}

bool cXSheetSources3::GetCellName(int32_t source, int32_t frame, cWString& text) const {
    cWString label;
    if (!GetFrameLabel(source, frame, label)) {
        return false;
    }
    // A successful label has already proved that the clip exists and the source position is valid,
    // so the list is indexed directly. Source "A" with label "1" gives "A:1".
    text = mClip->mXSheetSources[size_t(source)].mName;
    text += u':';
    text += label;
    return true;
}

cXSheetColumns3& GetXSheetColumns(cMultiProject& clip) {
    return State(clip).mColumns;
}

cXSheetSources3& GetXSheetSources(cMultiProject& clip) {
    return State(clip).mSources;
}

// The pointer leads into the clip's vector, so appending, inserting or removing sources can
// invalidate it.
cXSheetSource* GetXSheetSource(cMultiProject& clip, int32_t position) {
    if (position < 0 || position >= int32_t(clip.mXSheetSources.size())) {
        return nullptr;
    }
    return &clip.mXSheetSources[size_t(position)];
}

namespace {

const cLayer* SourceLayer(const cMultiProject& clip, const cXSheetSource& source) {
    // A layer id of 0 means no layer, and a clip id of 0 means the layer belongs to the clip that
    // was passed in.
    if (source.mLayerId == 0) {
        return nullptr;
    }
    const cMultiProject* owner = source.mClipId == 0 ? &clip : FindProjectById(source.mClipId);
    return owner != nullptr ? cMultiProject::FindLayerById(owner, source.mLayerId) : nullptr;
}

} // namespace

int32_t GetXSheetSourceFrameCount(const cMultiProject& clip, const cXSheetSource& source) {
    switch (source.mType) {
    case cXSheetSource::kTypeLayer: {
        const cLayer* layer = SourceLayer(clip, source);
        // Both ends count, so a layer on 5..8 has 4 frames.
        return layer != nullptr ? std::max(0, layer->mLastFrame - layer->mFirstFrame + 1) : 0;
    }
    case cXSheetSource::kTypeClip: {
        const cMultiProject* other = FindProjectById(source.mClipId);
        // Counts from frame 0, so a last frame of 23 gives 24 frames.
        return other != nullptr ? std::max(0, other->GetLastFrame() + 1) : 0;
    }
    default:
        // None, and movies until they can be opened.
        return 0;
    }
}

bool GetXSheetSourceFrameImage(cMultiProject& clip, const cXSheetSource& source, int32_t frame, cRGBABlock& image) {
    image.Clear();
    switch (source.mType) {
    case cXSheetSource::kTypeNone:
        // A source without a type succeeds with the cleared image, although its frame count is 0.
        return true;
    case cXSheetSource::kTypeLayer: {
        const cLayer* layer = SourceLayer(clip, source);
        if (layer == nullptr || frame < 0 || frame >= GetXSheetSourceFrameCount(clip, source)) {
            return false;
        }
        // The source frame is relative to the layer's start: frame 2 of a layer starting at 5
        // reads layer frame 7. Clip sources below pass their frame on unshifted.
        return layer->GetImage(image, layer->mFirstFrame + frame) == 1;
    }
    case cXSheetSource::kTypeClip: {
        cMultiProject* other = FindProjectById(source.mClipId);
        if (other == nullptr || frame < 0 || frame >= GetXSheetSourceFrameCount(clip, source)) {
            return false;
        }
        return ComposeClipFrameScaled(other, frame, image, 0);
    }
    default:
        return false;
    }
}

void SetXSheetSourceLayer(cXSheetSource& source, const cLayer* layer) {
    source.mType = cXSheetSource::kTypeLayer;
    source.mLayerId = layer != nullptr ? layer->mId : 0;
    source.mClipId = 0;
}

void SetXSheetSourceProject(cXSheetSource& source, const cMultiProject* project) {
    // Leaves the type alone, so the caller has to set it to a clip source. The path is kept beside
    // the id so that the clip can be found again when the id no longer matches a project.
    source.mClipId = project != nullptr ? project->mId : 0;
    source.mProjectPath = ClipPath(project);
}

bool EnsureXSheetSourceResolved(cXSheetSource& source) {
    if (source.mType == cXSheetSource::kTypeVideo) {
        return false;
    }
    // Only a clip source with an unknown id is searched for by path. Layer sources count as
    // resolved without a lookup, and a failed search leaves the source unchanged.
    if (source.mType != cXSheetSource::kTypeClip || FindProjectById(source.mClipId) != nullptr) {
        return true;
    }
    const cMultiProject* found = FindClipByPath(source.mProjectPath);
    if (found == nullptr) {
        return false;
    }
    source.mClipId = found->mId;
    return true;
}

void AppendXSheetSource(cMultiProject& clip, const cXSheetSource& source) {
    clip.mXSheetSources.push_back(source);
}

void InsertXSheetSources(cMultiProject& clip, int32_t position, int32_t count, const cXSheetSource& source) {
    if (count <= 0) {
        return;
    }
    auto& list = clip.mXSheetSources;
    // An out-of-range position is clamped, so -1 inserts at the front and a large value appends.
    // Removal instead ignores such a position.
    const size_t at = size_t(std::clamp(position, 0, int32_t(list.size())));
    list.insert(list.begin() + std::ptrdiff_t(at), size_t(count), source);
}

void RemoveXSheetSources(cMultiProject& clip, int32_t position, int32_t count) {
    auto& list = clip.mXSheetSources;
    const int32_t size = int32_t(list.size());
    if (count <= 0 || position < 0 || position >= size) {
        return;
    }
    // Limiting count to what remains keeps the end inside the list and avoids overflow in the sum:
    // size 5, position 3 and count 10 end at 5.
    const int32_t end = position + std::min(count, size - position);
    list.erase(list.begin() + position, list.begin() + end);
}

void ReloadCurrentXSheetImage() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip != nullptr && clip->mCurrentLayer != nullptr && clip->mCurrentLayer->mType == cLayer::kTypeXSheet)
        LoadCurrentImageBuffer();
}

void BeginXSheetCellBatch() {
    ++gCellBatchDepth;
}

void EndXSheetCellBatch() {
    // Closing a batch does not refresh anything, so the code that ran it must do so. Each begin
    // needs one end, or later cell edits stay without a refresh.
    --gCellBatchDepth;
}

int32_t GetXSheetCellBatchDepth() {
    return gCellBatchDepth;
}

cWStringList& XSheetSourceFrameClipboard() {
    // One list shared by all clips, created on the first call and kept until the program ends.
    static cWStringList clipboard;
    return clipboard;
}
