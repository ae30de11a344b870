/*
 * Changes the shots and clips of a storyboard and builds the undo records for these changes. An
 * operation first makes the document's history current, constructs a record, changes the lists,
 * and hands the record to Settle, which deletes it if it was not pushed. Shots and clips are taken
 * out of the lists without being deleted, and a flag in the record says whether the record or the
 * document owns them. Edits made of several steps run inside an undo group, so one undo reverts
 * them together. The current clip is switched before it is taken out, so the document does not
 * point at a clip it no longer holds.
 */
#include "document/storyboard/storyboard_edit.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "document/clip_views.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "sound/track_mixer.h"

namespace {

using cShot = cStoryboard::cShot;
using cDrawing = cStoryboard::cDrawing;

// These ids go through Localized to name undo steps. Some serve both a single record and the group
// around it, such as kTextNewClip; kTextSplitShot, kTextJoinShot and kTextMergeClips name groups
// only, since those edits are built from the records of other operations.
constexpr int32_t kTextDuplicateClip = 10085004;
constexpr int32_t kTextPasteClip = 10085024;
constexpr int32_t kTextNewShot = 10085026;
constexpr int32_t kTextNewClip = 10085027;
constexpr int32_t kTextRemoveClip = 10085028;
constexpr int32_t kTextRemoveShot = 10085029;
constexpr int32_t kTextMoveToNewShot = 10085030;
constexpr int32_t kTextSplitShot = 10085031;
constexpr int32_t kTextJoinShot = 10085032;
constexpr int32_t kTextActivateClip = 10085075;
constexpr int32_t kTextHideClip = 10085076;
// The undo step of clips given another colour group.
constexpr int32_t kTextClipColor = 60351;
constexpr int32_t kTextDuplicateShot = 10085077;
constexpr int32_t kTextMoveShot = 10085078;
constexpr int32_t kTextMoveClip = 10085079;
constexpr int32_t kTextBookmarks = 10085080;
constexpr int32_t kTextMergeClips = 10085104;

// Failure codes of the operations below; success is 0, so a caller can test for nonzero. The first
// two also cover a null clip, the third a clip whose copy came back without content.
constexpr int32_t kResultNotActivated = FourCC("acti");
constexpr int32_t kResultFrameNotActivated = FourCC("cmd ");
constexpr int32_t kResultNoCopy = FourCC("clip");

using nEditSupport::Localized;

using nEditSupport::RequestStoryboardRefresh;

// A record that could not be pushed holds what an undo would need; the change stays made, so the record goes and
// takes along what it owns at this moment (which is what the change took out of the document).
void Settle(cUndoInterface* record) {
    if (!record->WasPushed()) {
        delete record;
    }
}

// Records go on the history of the current clip's document: an edit of another document makes it current first.
void MakeHistoryCurrent(cStoryboard* document) {
    if (GetCurrentUndoHistory() != document->GetUndoHistory()) {
        document->Activate();
    }
    // A document that counts as active while another document's clip is current takes its own clip back.
    if (GetCurrentUndoHistory() != document->GetUndoHistory() && document->mCurrentDrawing != nullptr) {
        document->mCurrentDrawing->Activate();
    }
}

// Sets the clip's back pointer together with the list entry, because LeaveShot, FindOtherDrawing
// and the move records find the shot through mShot. The index is clamped: in a shot of 3 clips, 7
// appends at 3 and -1 inserts at 0. The ownership flag of a record is left to the caller.
void InsertDrawingAt(cShot* shot, cDrawing* drawing, int32_t index) {
    drawing->mShot = shot;
    shot->mDrawings.InsertAt(std::clamp(index, 0, shot->mDrawings.Count()), drawing);
}

void InsertShotAt(cStoryboard* document, cShot* shot, int32_t index) {
    document->mShots.InsertAt(std::clamp(index, 0, document->mShots.Count()), shot);
}

bool IsInDocument(const cStoryboard* document, const cShot* shot) {
    return document->GetShotIndex(shot) >= 0;
}

// A clip of the document that is not `drawing` and not in `shot` (either may be null), preferring the neighbours of
// the clip in its shot; null when there is none.
cDrawing* FindOtherDrawing(const cStoryboard* document, const cDrawing* drawing, const cShot* shot) {
    // The neighbours are tried only when the clip's own shot is not the excluded one. The next
    // clip wins over the previous one, and GetDrawing is relied on to give null for an index
    // outside the shot.
    if (drawing != nullptr && drawing->mShot != shot) {
        const int32_t at = drawing->mShot->GetDrawingIndex(drawing);
        if (cDrawing* next = drawing->mShot->GetDrawing(at + 1)) {
            return next;
        }
        if (cDrawing* previous = drawing->mShot->GetDrawing(at - 1)) {
            return previous;
        }
    }
    // Without a usable neighbour, the first clip in storyboard order that meets both exclusions is
    // taken. The excluded shot is passed over by the inner loop's condition, which fails at once
    // for it.
    for (int32_t s = 0; s < document->CountShots(); ++s) {
        const cShot* other = document->GetShot(s);
        for (int32_t d = 0; other != shot && d < other->CountDrawings(); ++d) {
            if (other->GetDrawing(d) != drawing) {
                return other->GetDrawing(d);
            }
        }
    }
    return nullptr;
}

// Undo and redo take clips and shots out of the document in history order, so the current clip is never among them;
// should it be (a clip made current without a record), another clip becomes current first, and the document never
// keeps a current clip that it no longer holds.
void LeaveDrawing(cStoryboard* document, cDrawing* drawing) {
    if (document->mCurrentDrawing != drawing) {
        return;
    }
    if (cDrawing* other = FindOtherDrawing(document, drawing, nullptr)) {
        other->Activate();
    }
    if (document->mCurrentDrawing == drawing) {
        document->mCurrentDrawing = nullptr;
    }
}

// The same rule as LeaveDrawing for a whole shot. Membership is judged by the current clip's
// mShot, so a clip that InsertDrawingAt has already given to another shot stays current when its
// old shot is taken out.
void LeaveShot(cStoryboard* document, cShot* shot) {
    cDrawing* current = document->mCurrentDrawing;
    if (current == nullptr || current->mShot != shot) {
        return;
    }
    if (cDrawing* other = FindOtherDrawing(document, nullptr, shot)) {
        other->Activate();
    }
    if (document->mCurrentDrawing == current) {
        document->mCurrentDrawing = nullptr;
    }
}

// The clip must still be in the list when LeaveDrawing runs, because the search for a replacement
// starts from its index in the shot. Nothing is deleted here and mShot keeps its value; the caller
// has to mark its record as owner afterwards.
void TakeDrawingOut(cStoryboard* document, cShot* shot, cDrawing* drawing) {
    LeaveDrawing(document, drawing);
    shot->mDrawings.Remove(drawing);
}

void TakeShotOut(cStoryboard* document, cShot* shot) {
    LeaveShot(document, shot);
    document->mShots.Remove(shot);
}

// The clip's content current frame: through the layer code when the content is the current clip, so that its image
// follows; else only the field, which the clip switch reads.
void SetDrawingFrame(cDrawing* drawing, int32_t frame) {
    cMultiProject* content = drawing != nullptr ? drawing->mContent : nullptr;
    if (content == nullptr) {
        return;
    }
    if (GetCurrentProject() == content) {
        GoToFrame(nullptr, frame);
    } else {
        content->mCurrentFrame = frame;
    }
}

void NotifyFrameChanged(cDrawing* drawing) {
    if (drawing != nullptr && drawing->mContent != nullptr) {
        NotifyViews(drawing->mContent, cClipView::kEventFrameOrLayer, 0);
    }
}

// The newest record, when an activation may take it over. Within an open group (an edit that makes a clip current
// as one of its steps) only a record of that group counts, never the last entry of the history: the edit's own entry
// then brings back the clip that was current before it.
cUndoInterface* RetargetableRecord(cUndoHistory* history) {
    cUndoInterface* newest = GetNewestUndoInterface();
    if (newest == nullptr || !IsUndoGroupOpen() || history == nullptr) {
        return newest;
    }
    // With a group open, the newest record may still be the one in the last finished entry of the
    // history. That entry is compared both by its own object and by its first group member, and a
    // match means the record belongs to an earlier edit and must not be changed.
    cIntrusiveNode* tail = history->GetUndoList().Tail();
    if (tail == nullptr) {
        return newest;
    }
    auto* entry = reinterpret_cast<cUndoRecord*>(tail);
    const bool fromLastEntry =
        GetUndoInterface(entry) == newest || GetUndoInterface(GetUndoGroupMember(entry, 0)) == newest;
    return fromLastEntry ? nullptr : newest;
}

// The clip after this one in storyboard order (possibly the first clip of a later shot), or null.
cDrawing* FollowingDrawing(const cStoryboard* document, const cDrawing* drawing) {
    const int32_t shotIndex = document->GetShotIndex(drawing->mShot);
    if (shotIndex < 0) {
        return nullptr;
    }
    if (cDrawing* next = drawing->mShot->GetDrawing(drawing->mShot->GetDrawingIndex(drawing) + 1)) {
        return next;
    }
    // Shots without clips are passed over, so the result can lie several shots further on. The
    // search does not wrap round: the last clip of the storyboard has no follower.
    for (int32_t s = shotIndex + 1; s < document->CountShots(); ++s) {
        if (cDrawing* first = document->GetShot(s)->GetDrawing(0)) {
            return first;
        }
    }
    return nullptr;
}

// Puts every frame of the source list, moved by the offset, into the ascending list without duplicates. True when
// the list changed.
bool AddShiftedMarks(cValueArray<int32_t>& marks, const cValueArray<int32_t>& source, int32_t offset) {
    bool changed = false;
    for (int32_t i = 0; i < source.Count(); ++i) {
        // The sum is formed in 64 bits because two 32-bit values can overflow; a mark that would
        // land outside the 32-bit range is dropped rather than wrapped.
        const int64_t moved = int64_t(source[i]) + offset;
        if (moved > INT32_MAX || moved < INT32_MIN) {
            continue;
        }
        const auto frame = static_cast<int32_t>(moved);
        int32_t at = 0;
        while (at < marks.Count() && marks[at] < frame) {
            ++at;
        }
        if (at < marks.Count() && marks[at] == frame) {
            continue;
        }
        marks.InsertAt(at, frame);
        changed = true;
    }
    return changed;
}

} // namespace

// ---- Records ----------------------------------------------------------------------------------------------------

cCmdActivateDrawing::cCmdActivateDrawing(cStoryboard* document, cDrawing* drawing, cDrawing* previous)
    : cUndoInterface(Localized(kTextActivateClip)), mDocument(document), mDrawing(drawing), mPrevious(previous) {}

// Without a previous clip there is nothing to go back to, so undo leaves the current clip as it is
// and still reports success.
int32_t cCmdActivateDrawing::Undo() {
    if (mPrevious != nullptr) {
        mPrevious->Activate();
    }
    return 1;
}

int32_t cCmdActivateDrawing::Redo() {
    mDrawing->Activate();
    return 1;
}

cCmdActivateDrawingFrame::cCmdActivateDrawingFrame(cStoryboard* document, cDrawing* drawing, int32_t frame,
                                                   cDrawing* previous, int32_t previousFrame)
    : cUndoInterface(Localized(kTextActivateClip)), mDocument(document), mDrawing(drawing), mFrame(frame),
      mPrevious(previous), mPreviousFrame(previousFrame) {}

int32_t cCmdActivateDrawingFrame::Undo() {
    if (mPrevious != nullptr) {
        // The frame is put in place before the switch, so the clip becomes current already
        // standing on it. The views are told last, when both the clip and its frame are settled.
        SetDrawingFrame(mPrevious, mPreviousFrame);
        mPrevious->Activate();
        NotifyFrameChanged(mPrevious);
    }
    return 1;
}

int32_t cCmdActivateDrawingFrame::Redo() {
    SetDrawingFrame(mDrawing, mFrame);
    mDrawing->Activate();
    NotifyFrameChanged(mDrawing);
    return 1;
}

cCmdHideDrawing::cCmdHideDrawing(cStoryboard* document, cDrawing* drawing, uint8_t hidden)
    : cUndoInterface(Localized(kTextHideClip)), mDocument(document), mDrawing(drawing), mHidden(hidden) {}

int32_t cCmdHideDrawing::Undo() {
    // The record keeps only the new value. The old one is its opposite, because HideDrawing makes
    // a record only when the value really changes.
    mDrawing->mHidden = mHidden != 0 ? 0 : 1;
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdHideDrawing::Redo() {
    mDrawing->mHidden = mHidden;
    RequestStoryboardRefresh();
    return 1;
}

cCmdDrawingsColor::cCmdDrawingsColor(std::vector<cChange> changes, int32_t group)
    : cUndoInterface(Localized(kTextClipColor)), mChanges(std::move(changes)), mGroup(group) {}

// Clips may have had different colours before the edit, so undo uses the value stored for each
// one, while redo needs just the one group.
int32_t cCmdDrawingsColor::Undo() {
    for (const cChange& change : mChanges)
        change.drawing->SetColorIdx(change.before);
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdDrawingsColor::Redo() {
    for (const cChange& change : mChanges)
        change.drawing->SetColorIdx(mGroup);
    RequestStoryboardRefresh();
    return 1;
}

cCmdNewShot::cCmdNewShot(cStoryboard* document, int32_t index) : cCmdNewShot(Localized(kTextNewShot), document, index) {}

cCmdNewShot::cCmdNewShot(const cWString& name, cStoryboard* document, int32_t index)
    : cUndoInterface(name), mDocument(document), mIndex(index) {}

// The shot is deleted only while it is undone, that is, while the document does not hold it. A
// record dropped from the history after a redo must leave the shot alone.
cCmdNewShot::~cCmdNewShot() {
    if (mOwned != 0) {
        delete mShot;
    }
}

// Also serves as the undo of cCmdDuplicateShot, which overrides only Redo. Taking the shot out
// comes before the flag, so that from here on the shot has exactly one owner, this record.
int32_t cCmdNewShot::Undo() {
    TakeShotOut(mDocument, mShot);
    mOwned = 1;
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdNewShot::Redo() {
    InsertShotAt(mDocument, mShot, mIndex);
    mOwned = 0;
    RequestStoryboardRefresh();
    return 1;
}

cCmdNewDrawing::cCmdNewDrawing(cStoryboard* document, cShot* shot, int32_t index)
    : cUndoInterface(Localized(kTextNewClip)), mDocument(document), mShot(shot), mIndex(index) {}

cCmdNewDrawing::~cCmdNewDrawing() {
    if (mOwned != 0) {
        delete mDrawing;
    }
}

// Used for clips made by NewDrawing and for clips handed in through InsertDrawing; in both cases
// the record owns the clip after an undo and deletes it if no redo follows.
int32_t cCmdNewDrawing::Undo() {
    TakeDrawingOut(mDocument, mShot, mDrawing);
    mOwned = 1;
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdNewDrawing::Redo() {
    InsertDrawingAt(mShot, mDrawing, mIndex);
    mOwned = 0;
    RequestStoryboardRefresh();
    return 1;
}

cCmdRemoveDrawing::cCmdRemoveDrawing(cStoryboard* document, cShot* shot, cDrawing* drawing, int32_t index)
    : cUndoInterface(Localized(kTextRemoveClip)), mDocument(document), mShot(shot), mDrawing(drawing), mIndex(index) {}

// The flag has the opposite sense to mOwned in the insertion records: here the record owns the
// clip after the edit or a redo, and gives it back on undo.
cCmdRemoveDrawing::~cCmdRemoveDrawing() {
    if (mInDocument == 0) {
        delete mDrawing;
    }
}

int64_t cCmdRemoveDrawing::MemorySize() {
    return int64_t(sizeof(*this)) + mDrawing->GetMemorySize();
}

int32_t cCmdRemoveDrawing::Undo() {
    InsertDrawingAt(mShot, mDrawing, mIndex);
    mInDocument = 1;
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdRemoveDrawing::Redo() {
    TakeDrawingOut(mDocument, mShot, mDrawing);
    mInDocument = 0;
    RequestStoryboardRefresh();
    return 1;
}

cCmdRemoveShot::cCmdRemoveShot(cStoryboard* document, cShot* shot, int32_t index)
    : cUndoInterface(Localized(kTextRemoveShot)), mDocument(document), mShot(shot), mIndex(index) {}

// Deletes the shot only when the removal still stands. After an undo the document holds it again,
// and deleting it here would leave a dangling entry in mShots.
cCmdRemoveShot::~cCmdRemoveShot() {
    if (mInDocument == 0) {
        delete mShot;
    }
}

int64_t cCmdRemoveShot::MemorySize() {
    return int64_t(sizeof(*this)) + mShot->GetMemorySize();
}

int32_t cCmdRemoveShot::Undo() {
    InsertShotAt(mDocument, mShot, mIndex);
    mInDocument = 1;
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdRemoveShot::Redo() {
    TakeShotOut(mDocument, mShot);
    mInDocument = 0;
    RequestStoryboardRefresh();
    return 1;
}

cCmdDuplicateDrawing::cCmdDuplicateDrawing(cStoryboard* document, cDrawing* source)
    : cUndoInterface(Localized(kTextDuplicateClip)), mDocument(document), mSource(source) {}

cCmdDuplicateDrawing::~cCmdDuplicateDrawing() {
    if (mOwned != 0) {
        delete mCopy;
    }
}

int32_t cCmdDuplicateDrawing::Undo() {
    TakeDrawingOut(mDocument, mSource->mShot, mCopy);
    mOwned = 1;
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdDuplicateDrawing::Redo() {
    // The place is worked out afresh from the source clip rather than stored, so the copy lands
    // directly behind it: with the source at index 2 it goes to 3.
    InsertDrawingAt(mSource->mShot, mCopy, mSource->mShot->GetDrawingIndex(mSource) + 1);
    mOwned = 0;
    RequestStoryboardRefresh();
    return 1;
}

cCmdDuplicateShot::cCmdDuplicateShot(cStoryboard* document, cShot* source)
    : cCmdNewShot(Localized(kTextDuplicateShot), document, document->GetShotIndex(source) + 1), mSource(source) {}

int32_t cCmdDuplicateShot::Redo() {
    // The inherited redo inserts at mIndex, so the index is refreshed first to keep the copy
    // directly behind its source shot.
    mIndex = mDocument->GetShotIndex(mSource) + 1;
    return cCmdNewShot::Redo();
}

// Has to be constructed before the move, because it reads the source shot and both source indices
// from where the clip is now. The target index counts positions in the target shot with the clip
// already taken out, which matters when source and target are the same shot.
cCmdMoveDrawing::cCmdMoveDrawing(cStoryboard* document, cDrawing* drawing, cShot* target, int32_t targetIndex)
    : cUndoInterface(Localized(kTextMoveClip)), mDocument(document), mDrawing(drawing), mSourceShot(drawing->mShot),
      mTargetShot(target), mSourceIndex(drawing->mShot->GetDrawingIndex(drawing)), mTargetIndex(targetIndex),
      mSourceShotIndex(document->GetShotIndex(drawing->mShot)) {}

cCmdMoveDrawing::~cCmdMoveDrawing() {
    if (mSourceShotOwned != 0) {
        delete mSourceShot;
    }
}

int64_t cCmdMoveDrawing::MemorySize() {
    return int64_t(sizeof(*this)) + (mSourceShotOwned != 0 ? mSourceShot->GetMemorySize() : 0);
}

int32_t cCmdMoveDrawing::Undo() {
    // An emptied source shot goes back into the document first, so that the clip returns to a shot
    // the document holds. If the move did not empty the shot, it never left and only the clip
    // travels.
    if (mSourceShotOwned != 0) {
        InsertShotAt(mDocument, mSourceShot, mSourceShotIndex);
        mSourceShotOwned = 0;
    }
    mTargetShot->mDrawings.Remove(mDrawing);
    InsertDrawingAt(mSourceShot, mDrawing, mSourceIndex);
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdMoveDrawing::Redo() {
    // Removal comes before insertion. In a shot {a, b, c}, moving a to index 2 gives {b, c} and
    // then {b, c, a}; undo removes a and puts it back at 0.
    mSourceShot->mDrawings.Remove(mDrawing);
    InsertDrawingAt(mTargetShot, mDrawing, mTargetIndex);
    // The count is taken after the insertion, so moving the only clip within its own shot does not
    // count as emptying it. The clip's mShot already names the target here, so a moved current
    // clip stays current while the old shot leaves.
    if (mSourceShot->CountDrawings() == 0 && IsInDocument(mDocument, mSourceShot)) {
        TakeShotOut(mDocument, mSourceShot);
        mSourceShotOwned = 1;
    }
    RequestStoryboardRefresh();
    return 1;
}

cCmdMoveShot::cCmdMoveShot(cStoryboard* document, cShot* shot, int32_t newIndex)
    : cUndoInterface(Localized(kTextMoveShot)), mDocument(document), mShot(shot), mOldIndex(document->GetShotIndex(shot)),
      mNewIndex(newIndex) {}

int32_t cCmdMoveShot::Undo() {
    mDocument->mShots.Remove(mShot);
    InsertShotAt(mDocument, mShot, mOldIndex);
    RequestStoryboardRefresh();
    return 1;
}

// The new index counts positions with the shot already taken out: in {A, B, C}, moving A to 1
// gives {B, C} and then {B, A, C}. The shot is removed directly, not through TakeShotOut, because
// it returns at once and its clip may remain current.
int32_t cCmdMoveShot::Redo() {
    mDocument->mShots.Remove(mShot);
    InsertShotAt(mDocument, mShot, mNewIndex);
    RequestStoryboardRefresh();
    return 1;
}

// The source shot's index is read before the new shot exists, and undo therefore removes the new
// shot before it puts the source shot back.
cCmdMoveDrawingNewShot::cCmdMoveDrawingNewShot(cStoryboard* document, cDrawing* drawing, int32_t newShotIndex)
    : cUndoInterface(Localized(kTextMoveToNewShot)), mDocument(document), mDrawing(drawing), mSourceShot(drawing->mShot),
      mSourceIndex(drawing->mShot->GetDrawingIndex(drawing)), mSourceShotIndex(document->GetShotIndex(drawing->mShot)),
      mNewShotIndex(std::clamp(newShotIndex, 0, document->CountShots())) {}

cCmdMoveDrawingNewShot::~cCmdMoveDrawingNewShot() {
    if (mNewShotOwned != 0) {
        delete mNewShot;
    }
    if (mSourceShotOwned != 0) {
        delete mSourceShot;
    }
}

int64_t cCmdMoveDrawingNewShot::MemorySize() {
    int64_t size = sizeof(*this);
    // A shot counts towards the size only while it is outside the document. The new shot is null
    // until MoveDrawingToNewShot has filled it in.
    if (mNewShot != nullptr && !IsInDocument(mDocument, mNewShot)) {
        size += mNewShot->GetMemorySize();
    }
    if (!IsInDocument(mDocument, mSourceShot)) {
        size += mSourceShot->GetMemorySize();
    }
    return size;
}

// Steps back in an order that makes the stored indices fit again. With shots {S, T}, S holding one
// clip and a new shot N at 1, the edit gave {S, N, T} and then {N, T}; undo goes to {T} and then
// to {S, T}.
int32_t cCmdMoveDrawingNewShot::Undo() {
    mDocument->mShots.Remove(mNewShot);
    mNewShot->mDrawings.Remove(mDrawing);
    InsertDrawingAt(mSourceShot, mDrawing, mSourceIndex);
    if (!IsInDocument(mDocument, mSourceShot)) {
        InsertShotAt(mDocument, mSourceShot, mSourceShotIndex);
        mSourceShotOwned = 0;
    }
    mNewShotOwned = 1;
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdMoveDrawingNewShot::Redo() {
    mSourceShot->mDrawings.Remove(mDrawing);
    InsertDrawingAt(mNewShot, mDrawing, mNewShot->CountDrawings());
    // The new shot is inserted while the source shot is still in the list, because mNewShotIndex
    // was counted with it there. Only then is an emptied source shot taken out.
    InsertShotAt(mDocument, mNewShot, mNewShotIndex);
    mNewShotOwned = 0;
    if (mSourceShot->CountDrawings() == 0 && IsInDocument(mDocument, mSourceShot)) {
        TakeShotOut(mDocument, mSourceShot);
        mSourceShotOwned = 1;
    }
    RequestStoryboardRefresh();
    return 1;
}

cCmdPasteDrawing::cCmdPasteDrawing(cStoryboard* document, cDrawing* drawing, cShot* shot, int32_t index)
    : cUndoInterface(Localized(kTextPasteClip)), mDocument(document), mDrawing(drawing), mShot(shot), mIndex(index) {}

cCmdPasteDrawing::~cCmdPasteDrawing() {
    if (mOwned != 0) {
        delete mDrawing;
    }
}

// The pasted clip is counted only while the record owns it; once in the document it belongs to the
// document's own memory.
int64_t cCmdPasteDrawing::MemorySize() {
    return int64_t(sizeof(*this)) + (mOwned != 0 ? mDrawing->GetMemorySize() : 0);
}

int32_t cCmdPasteDrawing::Undo() {
    TakeDrawingOut(mDocument, mShot, mDrawing);
    mOwned = 1;
    RequestStoryboardRefresh();
    return 1;
}

int32_t cCmdPasteDrawing::Redo() {
    mOwned = 0;
    InsertDrawingAt(mShot, mDrawing, mIndex);
    RequestStoryboardRefresh();
    return 1;
}

cCmdBookmarks::cCmdBookmarks(cMultiProject* clip, const cValueArray<int32_t>& before, const cValueArray<int32_t>& after)
    : cUndoInterface(Localized(kTextBookmarks)), mClip(clip), mBefore(before), mAfter(after) {}

int64_t cCmdBookmarks::MemorySize() {
    // Counts the reserved capacity of both lists, not the number of marks in them, since that is
    // the memory the record holds.
    return int64_t(sizeof(*this)) + int64_t(mBefore.Capacity() + mAfter.Capacity()) * int64_t(sizeof(int32_t));
}

// Replaces the whole list instead of taking single marks out, so a mark that existed before a
// merge and also came in with it is kept.
int32_t cCmdBookmarks::Undo() {
    mClip->mMarks = mBefore;
    RequestStoryboardRefresh();
    nMainWindow::Hooks().RefreshLayerPanelContent();
    return 1;
}

int32_t cCmdBookmarks::Redo() {
    mClip->mMarks = mAfter;
    RequestStoryboardRefresh();
    nMainWindow::Hooks().RefreshLayerPanelContent();
    return 1;
}

// ---- Operations -------------------------------------------------------------------------------------------------

bool cStoryboard::IsActivationRecord(const cUndoRecord* record) {
    // An entry without an undo object is not an activation: dynamic_cast of a null pointer gives
    // null, so both tests fail.
    cUndoInterface* object = GetUndoInterface(record);
    return dynamic_cast<cCmdActivateDrawing*>(object) != nullptr ||
           dynamic_cast<cCmdActivateDrawingFrame*>(object) != nullptr;
}

int32_t cStoryboard::ActivateDrawing(cDrawing* drawing) {
    if (drawing == nullptr) {
        return kResultNotActivated;
    }
    if (drawing == mCurrentDrawing) {
        drawing->Activate();
        return 0;
    }
    MakeHistoryCurrent(this);
    // Asked again because making the history current can activate this document and with it a
    // clip; if that is the wanted clip, there is no switch left to record.
    if (drawing == mCurrentDrawing) {
        return 0;
    }
    // A run of clicks on clips is one entry that goes back to the clip current before the first of them.
    auto* newest = dynamic_cast<cCmdActivateDrawing*>(RetargetableRecord(mUndoHistory));
    if (newest != nullptr && newest->mDocument == this) {
        // Only the target changes; mPrevious stays. With A current, clicks on B and then C leave
        // one record from A to C, and one undo returns to A.
        newest->mDrawing = drawing;
        drawing->Activate();
        return 0;
    }
    // The record is constructed before the switch, while mCurrentDrawing still names the clip to
    // go back to.
    auto* record = new cCmdActivateDrawing(this, drawing, mCurrentDrawing);
    drawing->Activate();
    Settle(record);
    return drawing->IsCurrent() ? 0 : kResultNotActivated;
}

int32_t cStoryboard::ActivateDrawingFrame(cDrawing* drawing, int32_t frame) {
    if (drawing == nullptr) {
        return kResultFrameNotActivated;
    }
    // A frame change within the current clip makes no undo record. The clip is activated first
    // here, so that the frame then goes through the layer code and the image follows.
    if (drawing == mCurrentDrawing) {
        drawing->Activate();
        cMultiProject* content = drawing->mContent;
        if (content != nullptr) {
            SetDrawingFrame(drawing, frame);
            NotifyFrameChanged(drawing);
            content->SetRedrawPending();
        }
        return 0;
    }
    MakeHistoryCurrent(this);
    auto* newest = dynamic_cast<cCmdActivateDrawingFrame*>(RetargetableRecord(mUndoHistory));
    if (newest != nullptr && newest->mDocument == this) {
        newest->mDrawing = drawing;
        // Clip and frame are retargeted together and carried out by the record's own Redo, while
        // the clip and frame to go back to stay those from before the first click.
        newest->mFrame = frame;
        newest->Redo();
        return 0;
    }
    cDrawing* previous = mCurrentDrawing;
    const int32_t previousFrame =
        previous != nullptr && previous->mContent != nullptr ? previous->mContent->mCurrentFrame : 0;
    auto* record = new cCmdActivateDrawingFrame(this, drawing, frame, previous, previousFrame);
    SetDrawingFrame(drawing, frame);
    drawing->Activate();
    NotifyFrameChanged(drawing);
    Settle(record);
    return drawing->IsCurrent() ? 0 : kResultFrameNotActivated;
}

int32_t cStoryboard::NewDrawing(cShot* shot, int32_t index, bool activate) {
    MakeHistoryCurrent(this);
    const int32_t opened = BeginUndoGroup();
    nToolkit::Hooks().BeginInputMode(0);
    auto* record = new cCmdNewDrawing(this, shot, std::clamp(index, 0, shot->CountDrawings()));
    cDrawing* drawing = shot->InsertNewDrawing(index);
    record->mDrawing = drawing;
    RequestStoryboardRefresh();
    // The insertion is settled before the new clip is activated. Undo runs the other way round, so
    // the earlier clip is current again before the new one is taken out.
    Settle(record);
    if (activate) {
        ActivateDrawing(drawing);
    }
    if (opened != 0) {
        EndUndoGroup(Localized(kTextNewClip));
    }
    return 0;
}

// Takes a clip made elsewhere. Once inserted it belongs to the document, and after an undo to the
// record, so the caller must not delete it.
int32_t cStoryboard::InsertDrawing(cShot* shot, cDrawing* drawing, int32_t index, bool activate) {
    MakeHistoryCurrent(this);
    const int32_t opened = BeginUndoGroup();
    nToolkit::Hooks().BeginInputMode(0);
    auto* record = new cCmdNewDrawing(this, shot, std::clamp(index, 0, shot->CountDrawings()));
    record->mDrawing = drawing;
    InsertDrawingAt(shot, drawing, record->mIndex);
    RequestStoryboardRefresh();
    Settle(record);
    if (activate) {
        ActivateDrawing(drawing);
    }
    if (opened != 0) {
        EndUndoGroup(Localized(kTextNewClip));
    }
    return 0;
}

void cStoryboard::NewShot(int32_t index, bool activate) {
    MakeHistoryCurrent(this);
    const int32_t opened = BeginUndoGroup();
    nToolkit::Hooks().BeginInputMode(0);
    auto* record = new cCmdNewShot(this, std::clamp(index, 0, CountShots()));
    // The second argument asks for a shot with an empty clip in it, which is the clip activated
    // below; MoveDrawingToNewShot passes false because it brings its own clip.
    cShot* shot = InsertShot(index, true);
    record->mShot = shot;
    RequestStoryboardRefresh();
    Settle(record);
    if (activate) {
        ActivateDrawing(shot->GetDrawing(0));
    }
    if (opened != 0) {
        EndUndoGroup(Localized(kTextNewShot));
    }
}

int32_t cStoryboard::RemoveDrawing(cDrawing* drawing) {
    MakeHistoryCurrent(this);
    cShot* shot = drawing->mShot;
    const int32_t opened = BeginUndoGroup();
    int32_t result = 0;
    // A shot is not left without clips by a removal: taking its only clip removes the shot as a
    // whole, which also handles the switch of the current clip.
    if (shot->CountDrawings() == 1) {
        result = RemoveShot(shot);
    } else {
        // Another clip becomes current as a recorded step before the removal, so undo puts the
        // clip back first and then makes it current again. The next clip is preferred; the last
        // one in the shot gives way to the one before it.
        if (drawing == mCurrentDrawing) {
            const int32_t at = shot->GetDrawingIndex(drawing);
            ActivateDrawing(drawing->IsLastInShot() ? shot->GetDrawing(at - 1) : shot->GetDrawing(at + 1));
        }
        auto* record = new cCmdRemoveDrawing(this, shot, drawing, shot->GetDrawingIndex(drawing));
        TakeDrawingOut(this, shot, drawing);
        record->mInDocument = 0;
        RequestStoryboardRefresh();
        Settle(record);
    }
    if (opened != 0) {
        EndUndoGroup(Localized(kTextRemoveClip));
    }
    return result;
}

int32_t cStoryboard::RemoveShot(cShot* shot) {
    MakeHistoryCurrent(this);
    const int32_t opened = BeginUndoGroup();
    if (CountShots() == 1) {
        // The document never runs out of shots: a new one with an empty clip takes the place of the last.
        const int32_t inner = BeginUndoGroup();
        nToolkit::Hooks().BeginInputMode(0);
        auto* record = new cCmdNewShot(this, 0);
        cShot* replacement = InsertShot(0, true);
        record->mShot = replacement;
        RequestStoryboardRefresh();
        Settle(record);
        ActivateDrawing(replacement->GetDrawing(0));
        if (inner != 0) {
            EndUndoGroup(Localized(kTextNewShot));
        }
    } else if (mCurrentDrawing != nullptr && mCurrentDrawing->mShot == shot) {
        // The following shot is preferred, or the one before when the last shot goes, and its last
        // clip becomes current.
        const int32_t at = GetShotIndex(shot);
        cShot* neighbour = at + 1 < CountShots() ? GetShot(at + 1) : GetShot(at - 1);
        if (neighbour != nullptr) {
            ActivateDrawing(neighbour->GetDrawing(neighbour->CountDrawings() - 1));
        }
    }
    // The index is read only now because a replacement may have been inserted at 0. The document's
    // single shot then stands at 1, which is where undo must put it back before the replacement
    // itself is undone.
    auto* record = new cCmdRemoveShot(this, shot, GetShotIndex(shot));
    TakeShotOut(this, shot);
    record->mInDocument = 0;
    RequestStoryboardRefresh();
    Settle(record);
    if (opened != 0) {
        EndUndoGroup(Localized(kTextRemoveShot));
    }
    return 0;
}

int32_t cStoryboard::HideDrawing(cDrawing* drawing, bool hidden) {
    const uint8_t value = hidden ? 1 : 0;
    if (value == drawing->mHidden) {
        return 0;
    }
    MakeHistoryCurrent(this);
    auto* record = new cCmdHideDrawing(this, drawing, value);
    drawing->mHidden = value;
    RequestStoryboardRefresh();
    Settle(record);
    return 0;
}

void cStoryboard::SetDrawingsColor(cDrawing* const* drawings, int32_t count, int32_t group) {
    // Collects only clips whose colour really changes, so an edit without effect leaves no undo
    // step. Nothing is set until the list is complete, so a clip passed twice is recorded twice
    // with the same earlier colour.
    std::vector<cCmdDrawingsColor::cChange> changes;
    for (int32_t i = 0; i < count; ++i) {
        cDrawing* drawing = drawings[i];
        if (drawing->GetColorIdx() != group)
            changes.push_back({drawing, drawing->GetColorIdx()});
    }
    if (changes.empty()) {
        return;
    }
    MakeHistoryCurrent(this);
    for (const cCmdDrawingsColor::cChange& change : changes)
        change.drawing->SetColorIdx(group);
    Settle(new cCmdDrawingsColor(std::move(changes), group));
    RequestStoryboardRefresh();
}

void cStoryboard::DuplicateDrawing(cDrawing* drawing) {
    MakeHistoryCurrent(this);
    // A copy without a content is no clip: nothing is added then.
    cDrawing* copy = drawing->Clone(this);
    if (copy->mContent == nullptr) {
        delete copy;
        return;
    }
    auto* record = new cCmdDuplicateDrawing(this, drawing);
    record->mCopy = copy;
    InsertDrawingAt(drawing->mShot, copy, drawing->mShot->GetDrawingIndex(drawing) + 1);
    RequestStoryboardRefresh();
    Settle(record);
}

void cStoryboard::DuplicateShot(cShot* shot) {
    MakeHistoryCurrent(this);
    cShot* copy = shot->Clone(this, nullptr);
    // A copy that received no clips is thrown away before any record exists, so neither the
    // document nor the history changes.
    if (copy->CountDrawings() == 0) {
        delete copy;
        return;
    }
    auto* record = new cCmdDuplicateShot(this, shot);
    record->mShot = copy;
    InsertShotAt(this, copy, record->mIndex);
    RequestStoryboardRefresh();
    Settle(record);
}

int32_t cStoryboard::PasteDrawing(cDrawing* source, cShot* shot, int32_t index) {
    MakeHistoryCurrent(this);
    cDrawing* copy = source->Clone(this);
    if (copy->mContent == nullptr) {
        delete copy;
        return kResultNoCopy;
    }
    auto* record = new cCmdPasteDrawing(this, copy, shot, std::clamp(index, 0, shot->CountDrawings()));
    // Cleared before Settle can run: if the record was not pushed, its destructor would otherwise
    // delete the clip that has just been put into the shot.
    record->mOwned = 0;
    InsertDrawingAt(shot, copy, record->mIndex);
    RequestStoryboardRefresh();
    Settle(record);
    return 0;
}

void cStoryboard::MoveDrawing(cDrawing* drawing, cShot* target, int32_t index) {
    MakeHistoryCurrent(this);
    auto* record = new cCmdMoveDrawing(this, drawing, target, index);
    // The first execution is the record's own Redo, so edit and redo cannot differ. Settle then
    // deletes an unpushed record together with a source shot that the move has emptied.
    record->Redo();
    Settle(record);
}

int32_t cStoryboard::MoveDrawingToNewShot(cDrawing* drawing, int32_t index) {
    MakeHistoryCurrent(this);
    auto* record = new cCmdMoveDrawingNewShot(this, drawing, index);
    cShot* source = drawing->mShot;
    // The new shot has to be created before the clip can move, so the steps of the record's Redo
    // are written out here. The clip is added before the source shot is checked and taken out,
    // which keeps a moved current clip current.
    record->mNewShot = InsertShot(record->mNewShotIndex, false);
    source->mDrawings.Remove(drawing);
    InsertDrawingAt(record->mNewShot, drawing, 0);
    if (source->CountDrawings() == 0) {
        TakeShotOut(this, source);
        record->mSourceShotOwned = 1;
    }
    RequestStoryboardRefresh();
    Settle(record);
    return 0;
}

void cStoryboard::MoveShot(cShot* shot, int32_t index) {
    MakeHistoryCurrent(this);
    auto* record = new cCmdMoveShot(this, shot, index);
    record->Redo();
    Settle(record);
}

void cStoryboard::SplitShot(cShot* shot, int32_t index) {
    if (index < 0 || index >= shot->CountDrawings()) {
        return;
    }
    MakeHistoryCurrent(this);
    const int32_t opened = BeginUndoGroup();
    cDrawing* first = shot->GetDrawing(index);
    MoveDrawingToNewShot(first, GetShotIndex(shot) + 1);
    cShot* created = first->mShot;
    // Each move shortens the shot, so the next clip to go is found at the same index again.
    // Splitting {a, b, c, d} at 2 moves c into the new shot, then d from position 2, leaving {a,
    // b} and {c, d}.
    while (shot->CountDrawings() > index) {
        MoveDrawing(shot->GetDrawing(index), created, created->CountDrawings());
    }
    if (opened != 0) {
        EndUndoGroup(Localized(kTextSplitShot));
    }
}

void cStoryboard::JoinShot(cShot* shot) {
    const int32_t at = GetShotIndex(shot);
    if (at < 0 || at + 1 >= CountShots()) {
        return;
    }
    MakeHistoryCurrent(this);
    const int32_t opened = BeginUndoGroup();
    cShot* next = GetShot(at + 1);
    // The count is read once, before the first move, because the last move takes the emptied shot
    // out of the document and an unpushed record deletes it. Taking the first clip and appending
    // it keeps the order: {a} and {b, c} become {a, b, c}.
    for (int32_t n = next->CountDrawings(); n > 0; --n) {
        MoveDrawing(next->GetDrawing(0), shot, shot->CountDrawings());
    }
    if (opened != 0) {
        EndUndoGroup(Localized(kTextJoinShot));
    }
}

// The clip joined on may be the first one of a later shot. It is removed at the end of the same
// group, so a single undo brings it back and takes the added layers and bookmarks away.
void cStoryboard::MergeDrawing(cDrawing* drawing) {
    cDrawing* next = FollowingDrawing(this, drawing);
    if (next == nullptr) {
        return;
    }
    MakeHistoryCurrent(this);
    const int32_t opened = BeginUndoGroup();
    ActivateDrawing(drawing);
    cMultiProject* content = drawing->mContent;
    cMultiProject* source = next->mContent;
    if (content != nullptr && source != nullptr) {
        // The number of frames from this clip's mark-in to its end, both included. From 0 to 47
        // this gives 48, so a layer starting at frame 0 of the next clip starts at 48 here, and at
        // 24 frames per second its sound moves by 2 seconds.
        const int32_t offset = drawing->GetEndFrame() - drawing->GetMarkInFrame() + 1;
        const double seconds = double(offset) / mFrameRate;

        // The following clip's layers go below this clip's, in their order, moved on by the offset. A layer of
        // another size cannot join this clip's layers.
        bool addedLayer = false;
        for (cLayer* layer = source->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
            if (layer->mWidth != content->mWidth || layer->mHeight != content->mHeight) {
                continue;
            }
            auto* copy = new (std::nothrow) cLayer(*layer);
            if (copy == nullptr) {
                continue;
            }
            // The copy still names the clip it came from and must be given its new one before it
            // is inserted. Inserting after the last layer each time keeps the source's layer
            // order.
            copy->mClip = content;
            copy->mFirstFrame += offset;
            copy->mLastFrame += offset;
            cMultiProject::InsertLayerAfter(content, content->LastLayer(), copy);
            PushLayerOrderUndo(copy);
            addedLayer = true;
        }
        if (addedLayer && GetCurrentProject() == content) {
            RefreshLayerPanel(false);
            RefreshCurrentImage(true);
        }

        if (source->mAudioMixer != nullptr) {
            for (int32_t i = 0; i < source->mAudioMixer->CountTracks(); ++i) {
                nTimeline::Hooks().AddShiftedTrackCopy(source->mAudioMixer->GetTrack(i), seconds);
            }
        }

        // The bookmarks are recorded too, so that undoing the merge gives the clip its own bookmarks back.
        const cValueArray<int32_t> before = content->mMarks;
        if (AddShiftedMarks(content->mMarks, source->mMarks, offset)) {
            Settle(new cCmdBookmarks(content, before, content->mMarks));
        }
    }
    RemoveDrawing(next);
    if (opened != 0) {
        EndUndoGroup(Localized(kTextMergeClips));
    }
}

void cStoryboard::ClearProtection() {
    mProtected = 0;
}

// Stops at the first document whose save returns nonzero and passes that result on; the documents
// after it stay unsaved. With nothing modified the result is 0.
int32_t SaveModifiedDocuments() {
    cPointerArray& documents = GetOpenDocuments();
    for (int32_t i = 0; i < documents.Count(); ++i) {
        auto* document = static_cast<cDocument*>(documents[i]);
        if (document->IsModified()) {
            if (const int32_t result = document->Save(); result != 0) {
                return result;
            }
        }
    }
    return 0;
}
