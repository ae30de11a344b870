/*
 * Carries out the layer commands of the current clip: adding, copying, deleting, joining,
 * splitting, reordering, sliding and stretching layers. A command typically finds the clip and its
 * current layer, settles which layers it works on, asks the user for a number if it needs one, and
 * then makes its changes inside one undo group. Layer sets are gathered into vectors before the
 * first change, because the changes alter the list and the frame numbers that the gathering reads.
 * The 1 or 0 a change returns decides whether the group is kept and the display refreshed.
 * NewLayerFromFrame and SplitLayerAt open no group, so their callers supply one.
 */
#include "document/layer_arrangement.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "document/frame_scope.h"
#include "document/image_list.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/internal/layer_frame_rules.h"
#include "document/internal/recorded_layer_moves.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_merge.h"
#include "document/layer_retime.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

using nRecordedLayerMoves::DeleteRecorded;
using nRecordedLayerMoves::InsertRecorded;

using nEditConstants::kNameLayer;
// Text ids for the warning and the number requests; they are resolved by LocalizedText or handed
// to the frame number hook.
constexpr uint32_t kMessageTooManyImages = 25204;
constexpr uint32_t kAskStartFrame = 25168;
constexpr uint32_t kAskOffset = 25169;
constexpr uint32_t kAskLayerLength = 25206;
constexpr uint32_t kAskExtraLengths = 25203;

// Text ids that name the undo steps. Some are shared: the three commands that make new layers use
// kStepNewLayer, both slide commands and the timeline drag use kStepSlide, and resize and retime
// use kStepRetime.
constexpr uint32_t kStepDuplicateNamed = 10085004;
using nEditConstants::kStepNewLayer;
constexpr uint32_t kStepJoin = 10085010;
constexpr uint32_t kStepAlign = 10085011;
constexpr uint32_t kStepLink = 10085012;
constexpr uint32_t kStepRetime = 10085013;
constexpr uint32_t kStepSplit = 10085015;
constexpr uint32_t kStepDuplicate = 10085034;
constexpr uint32_t kStepMoveSelected = 10085037;
constexpr uint32_t kStepDelete = 10085039;
constexpr uint32_t kStepSlide = 10085042;
constexpr uint32_t kStepDuplicateInstances = 10585005;

// More frames than this in one "NewLayersFromSelectedImages" would flood the clip with layers.
constexpr int32_t kMaxNewLayers = 3000;
// The range of the numbers the retime actions ask for.
constexpr int32_t kMaxRetimeValue = 300000;

using nLayerFrameRules::IsLocked;

// Either flag alone pins the layer in time. The slide command and the timeline drag test this; the
// other operations that respect locks ask IsLocked instead.
bool IsMovable(const cLayer* layer) {
    return (layer->mFlags & (cLayer::kFlagLocked | cLayer::kFlagLockPosition)) == 0;
}

using nEditSupport::RefreshAll;

// Runs the change as one undo step named by the text. A refusal (0) records nothing: whatever the group holds is
// discarded. The layer panel and the current image are refreshed after a change.
template <typename tChange> int32_t InOneUndoGroup(uint32_t text, tChange change) {
    // When no group could be opened the change still runs, but the group is then neither ended nor
    // cancelled here, so Begin and End or Cancel stay paired.
    const int32_t opened = BeginUndoGroup();
    // The return value is the whole contract with the change: it must be nonzero if anything
    // recorded is to be kept. State set without a record, such as the selection kind, is not
    // covered by cancelling the group.
    const int32_t changed = change();
    if (opened != 0) {
        if (changed != 0) {
            EndUndoGroup(nBase::nUserInteraction::LocalizedText(text));
        } else {
            CancelUndoGroup();
        }
    }
    if (changed != 0) {
        RefreshAll();
    }
    return changed;
}

// The clip and its current layer, or false when there is none.
bool CurrentPlace(cMultiProject*& clip, cLayer*& current) {
    // On false the clip may still be set while current is null, so callers test the result and not
    // the clip.
    clip = GetCurrentProject();
    current = clip != nullptr ? clip->mCurrentLayer : nullptr;
    return current != nullptr;
}

// Every selected layer plus the current one, in list order, when the selection kind is layers; else the current one.
std::vector<cLayer*> WorkingSet(cMultiProject* clip, cLayer* current) {
    std::vector<cLayer*> set;
    // The mSelected marks count only while the selection kind is layers; under another kind, marks
    // still set on layers are ignored.
    if (GetSelectionKind() != kSelectionLayers) {
        set.push_back(current);
        return set;
    }
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        // One test covers both conditions, so a current layer that is also selected enters the set
        // once, at its place in the list.
        if (layer == current || layer->mSelected != 0) {
            set.push_back(layer);
        }
    }
    return set;
}

// Orders by first frame with passes of neighbour exchange, so layers with equal starts keep their list order.
void SortByFirstFrame(std::vector<cLayer*>& layers) {
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 1; i < layers.size(); ++i) {
            // The comparison has to stay strict. With starts 5, 3, 5 the passes give 3, 5, 5 and
            // the two fives keep their order; exchanging equal starts as well would never let the
            // loop finish.
            if (layers[i]->mFirstFrame < layers[i - 1]->mFirstFrame) {
                std::swap(layers[i], layers[i - 1]);
                exchanged = true;
            }
        }
    }
}

// The layers a joining action works on: with the layer selection current, the selected layers (at least two) in the
// order of their first frames. False, with nothing to do, otherwise.
bool SelectedLayersByStart(cMultiProject*& clip, cLayer*& current, std::vector<cLayer*>& set) {
    if (!CurrentPlace(clip, current) || GetSelectionKind() != kSelectionLayers) {
        return false;
    }
    set = WorkingSet(clip, current);
    // The current layer counts even if it is not selected, so one selected layer plus a different
    // current layer is enough.
    if (set.size() < 2) {
        return false;
    }
    SortByFirstFrame(set);
    return true;
}

// Makes the layers the layer selection (selection kind layers, each selected).
void SelectLayers(const std::vector<cLayer*>& layers) {
    // Marks are only added, never cleared, so layers outside the vector that are already selected
    // stay selected.
    SetSelectionKind(kSelectionLayers);
    for (cLayer* layer : layers) {
        layer->mSelected = 1;
    }
}

// Slides the layer by delta frames with its undo record; false when it stays where it is.
bool SlideLayer(cLayer* layer, int64_t delta) {
    // The sums are made in 64 bits so that a large delta is caught by the range test instead of
    // overflowing. Testing the first frame against the lower limit and the last against the upper
    // one is enough, since the first frame does not lie after the last.
    const int64_t first = int64_t(layer->mFirstFrame) + delta;
    const int64_t last = int64_t(layer->mLastFrame) + delta;
    if (delta == 0 || first < INT32_MIN || last > INT32_MAX) {
        return false;
    }
    const int32_t before = layer->mFirstFrame;
    layer->mFirstFrame = int32_t(first);
    layer->mLastFrame = int32_t(last);
    // The undo record is given only the old first frame. Both ends move by the same delta, so the
    // length is unchanged and the old last frame follows from it.
    PushLayerStartUndo(layer, before);
    return true;
}

// Walks the list on each call, so DeleteLayers gets the true number after each deletion.
int32_t CountLayers(const cMultiProject* clip) {
    int32_t count = 0;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        ++count;
    }
    return count;
}

cWString NumberText(int32_t value) {
    return cWString::Format(u"%d", value);
}

// The base followed by the smallest number from 1 that no layer name of the clip equals (without case).
cWString UnusedLayerName(cMultiProject* clip, const cWString& base) {
    // Gaps are filled: with "Layer 1" and "layer 3" in the clip the result is "Layer 2". The loop
    // ends because a clip with n layers can use up at most n of the numbers. The name must be
    // chosen before the new layer is in the list, or that layer would be compared as well.
    for (int32_t number = 1;; ++number) {
        cWString name = base + u" " + NumberText(number);
        bool used = false;
        for (cLayer* layer = clip->FirstLayer(); layer != nullptr && !used; layer = GetNextLayer(clip, layer)) {
            used = layer->mName.EqualsNoCase(name);
        }
        if (!used) {
            return name;
        }
    }
}

// A copy of the current layer placed after `after`, recorded, made current at the current frame.
cLayer* AddCopyOf(cMultiProject* clip, cLayer* source, cLayer* after, bool makeCurrent) {
    // The allocation does not throw; a null result leaves the clip untouched and the caller counts
    // no copy.
    auto* copy = new (std::nothrow) cLayer(*source);
    if (copy == nullptr) {
        return nullptr;
    }
    InsertRecorded(clip, after, copy);
    if (makeCurrent) {
        GoToFrame(copy, clip->mCurrentFrame, kSelectPlain, false);
    }
    return copy;
}

// The image the source layer shows at the frame, stored into the new layer at the same frame (rendered, so XSheet
// and Scribbles layers give their composed picture).
void CopyShownImage(cMultiProject* clip, cLayer* source, int32_t frame, cLayer* target) {
    cRGBABlock image(clip->mWidth, clip->mHeight);
    // When the source gives no image at the frame, the target is left as it was and the caller is
    // not told.
    if (GetLayerEditImageAtFrame(clip, source, frame, image) != 0) {
        target->SetImage(image, frame, nullptr);
    }
}

// The selected range of the current layer (fitted to it), or the current frame.
void SelectedRangeOrCurrentFrame(cMultiProject* clip, int32_t& first, int32_t& last) {
    if (!GetFrameRangeForScope(kScopeSelection, first, last)) {
        // Without a selected range the single current frame is used. That frame is not fitted to
        // the current layer and may lie outside it.
        first = last = clip->mCurrentFrame;
    }
    // Callers rely on first not being after last, both for their loops and for measuring the
    // range.
    if (first > last) {
        std::swap(first, last);
    }
}

// Appends to list a copy of each image the layer shows at its frames; the count appended.
int32_t AppendLayerImages(cMultiProject* clip, cLayer* layer, cImageList& list) {
    int32_t copied = 0;
    cImageList* own = layer->GetEditList();
    const bool perFrame = layer->mType == cLayer::kTypeSequence && own != nullptr;
    // One image is added per frame shown, not per stored image: an Image layer spanning 10 frames
    // adds 10 copies of its picture. A frame that yields no image adds nothing, so the images
    // after it move up.
    for (int32_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame) {
        uint32_t id = 0;
        if (perFrame) {
            // The list is addressed relative to the layer's start: for a layer starting at frame
            // 20, clip frame 23 asks for entry 3. A negative result means there is nothing to
            // copy.
            const int32_t shown = own->ResolveToImage(frame - layer->mFirstFrame);
            id = shown >= 0 ? own->CopyImageTo(shown, &list, list.Count()) : 0;
        } else if (layer->mType == cLayer::kTypeImage && own != nullptr) {
            id = own->CopyImageTo(0, &list, list.Count());
        } else {
            // Other layer types have no list entry to copy for the frame, so the picture is
            // rendered at clip size first.
            cRGBABlock image(clip->mWidth, clip->mHeight);
            if (GetLayerEditImageAtFrame(clip, layer, frame, image) != 0) {
                // The two calls take the position differently: CopyImageTo is given the count,
                // InsertImage the last index, which is -1 while the list is empty.
                id = list.InsertImage(&image, list.Count() - 1);
            }
        }
        if (id != 0) {
            ++copied;
        }
    }
    return copied;
}

int32_t MoveCurrentLayerBy(int32_t step) {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    const int32_t index = cMultiProject::GetLayerIndex(clip, current);
    const int32_t count = CountLayers(clip);
    // This refuses a layer that is not in the list as well as a step past either end, before
    // anything is moved or recorded.
    if (index < 0 || index + step < 0 || index + step >= count) {
        return 0;
    }
    // MoveCurrentLayer puts the layer in front of the layer that holds the position before the move.
    const int32_t target = step > 0 ? index + 2 : index - 1;
    // Positions count before the move, so going down needs index + 2. In A B C D, moving B (1)
    // down puts it in front of D (3), giving A C B D; the way back is in front of C, now at 1,
    // which is the old index. Moving B up uses target 0, giving B A C D, and the way back is in
    // front of C at 2, which is index + 1.
    const int32_t back = step > 0 ? index : index + 1;
    if (MoveCurrentLayer(target, 0) == 0) {
        return 0;
    }
    PushMoveLayerUndo(0, back, 0, target);
    RefreshAll();
    return 1;
}

} // namespace

int32_t MoveLayerDown() {
    return MoveCurrentLayerBy(1);
}

int32_t MoveLayerUp() {
    return MoveCurrentLayerBy(-1);
}

int32_t NewLayerAbove(int32_t type) {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    return InOneUndoGroup(kStepNewLayer, [&] {
        SetSelectionKind(kSelectionNone);
        auto* layer = new (std::nothrow) cLayer(clip, clip->mWidth, clip->mHeight, type);
        if (layer == nullptr) {
            return 0;
        }
        // Name and frames are set before the insertion and need no undo records of their own,
        // because undoing the insertion takes the whole layer out again.
        layer->mName = UnusedLayerName(clip, nBase::nUserInteraction::LocalizedText(kNameLayer));
        layer->mFirstFrame = layer->mLastFrame = clip->mCurrentFrame;
        InsertRecorded(clip, GetPreviousLayer(clip, current), layer);
        GoToFrame(layer, clip->mCurrentFrame, kSelectPlain, true);
        return 1;
    });
}

int32_t DuplicateLayerNamed(const cWString& name) {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    return InOneUndoGroup(kStepDuplicateNamed, [&] {
        auto* copy = new (std::nothrow) cLayer(*current);
        if (copy == nullptr) {
            return 0;
        }
        copy->mName = name;
        InsertRecorded(clip, current, copy);
        GoToFrame(copy, clip->mCurrentFrame, kSelectPlain, false);
        return 1;
    });
}

int32_t DuplicateLayers() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    return InOneUndoGroup(kStepDuplicate, [&] {
        BeginImageEdit();
        // The selected layers are listed before any copy is inserted, so the walk cannot come
        // across a copy and duplicate it again.
        std::vector<cLayer*> selected;
        if (GetSelectionKind() == kSelectionLayers) {
            for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
                if (layer->mSelected != 0) {
                    selected.push_back(layer);
                }
            }
        }
        // An unselected current layer is copied only when no layer is selected. This differs from
        // WorkingSet, which adds the current layer to the selected ones.
        if (selected.empty()) {
            return AddCopyOf(clip, current, current, true) != nullptr ? 1 : 0;
        }
        int32_t made = 0;
        for (cLayer* layer : selected) {
            // Inserting after the layer's predecessor puts the copy between the two, directly
            // above its source. The current layer is left alone here, since several copies may be
            // made.
            made += AddCopyOf(clip, layer, GetPreviousLayer(clip, layer), false) != nullptr ? 1 : 0;
        }
        return made != 0 ? 1 : 0;
    });
}

int32_t DuplicateLayerInstances() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    return InOneUndoGroup(kStepDuplicateInstances, [&] {
        auto* copy = new (std::nothrow) cLayer(*current);
        if (copy == nullptr) {
            return 0;
        }
        // The group is asked through the copy, which has the source's colour group at this point,
        // and the reset changes the copy only.
        if (clip->GetLayerGroupFlag(copy) != 0) {
            copy->mColorGroup = 0;
        }
        copy->mFlags &= ~cLayer::kFlagLocked;
        // The timing stays, the drawings go: every instance start loses its image (an XSheet cell its name).
        for (int32_t frame = copy->mFirstFrame; frame <= copy->mLastFrame; ++frame) {
            // Frames that merely repeat an earlier instance are skipped; only the frame where an
            // instance starts is cleared.
            if (copy->GetInstanceStart(frame) != frame) {
                continue;
            }
            if (copy->mType == cLayer::kTypeXSheet) {
                // Cells are indexed from the layer's start, while ClearImage takes the clip's
                // frame number. A frame beyond the stored cells has nothing to clear.
                const int32_t cell = frame - copy->mFirstFrame;
                if (cell < copy->mCells.Count()) {
                    copy->mCells[cell] = cWString();
                }
            } else {
                copy->ClearImage(frame);
            }
        }
        InsertRecorded(clip, current, copy);
        GoToFrame(copy, clip->mCurrentFrame, kSelectPlain, false);
        return 1;
    });
}

int32_t DeleteLayers() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    return InOneUndoGroup(kStepDelete, [&] {
        std::vector<cLayer*> doomed;
        if (GetSelectionKind() == kSelectionLayers) {
            for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
                // The current layer is left out here and appended after the loop, so it is the
                // last to go and appears only once.
                if (layer != current && layer->mSelected != 0 && !IsLocked(layer)) {
                    doomed.push_back(layer);
                }
            }
        }
        if (!IsLocked(current)) {
            doomed.push_back(current);
        }
        // The kind is reset only after the list is built, because the gathering above depends on
        // it. It stays reset even if nothing gets deleted.
        SetSelectionKind(kSelectionNone);
        int32_t deleted = 0;
        for (cLayer* layer : doomed) {
            // A clip keeps at least one layer.
            if (CountLayers(clip) <= 1) {
                break;
            }
            DeleteRecorded(clip, layer);
            ++deleted;
        }
        if (deleted != 0) {
            SetCurrentImageIndex(0, 0);
        }
        return deleted != 0 ? 1 : 0;
    });
}

int32_t NewLayerFromFrame(int32_t frame, const cWString& name) {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    // The current layer is looked up anew on each call. Since this function does not make the new
    // layer current, repeated calls keep reading from the same source.
    if (!CurrentPlace(clip, current) || current->IsOutside(frame)) {
        return 0;
    }
    auto* layer = new (std::nothrow) cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeImage);
    if (layer == nullptr) {
        return 0;
    }
    layer->mName = name;
    layer->mFirstFrame = layer->mLastFrame = frame;
    CopyShownImage(clip, current, frame, layer);
    // The picture goes into an Image layer first and the layer is then converted, so it must hold
    // the image before this call.
    layer->ConvertToSequence();
    InsertRecorded(clip, GetPreviousLayer(clip, current), layer);
    return 1;
}

int32_t NewLayersFromSelectedImages() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    int32_t first = 0;
    int32_t last = 0;
    SelectedRangeOrCurrentFrame(clip, first, last);
    if (int64_t(last) - first > kMaxNewLayers) {
        nToolkit::Hooks().PlayFeedbackSound(0);
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kMessageTooManyImages));
        return 0;
    }
    return InOneUndoGroup(kStepNewLayer, [&] {
        int32_t made = 0;
        // Each new layer lands directly above the current one and pushes the earlier ones up. For
        // frames 3 to 5 the list reads, from the top, 5, 4, 3, current. The names show frames
        // counted from 1, so frame 3 becomes "(4)".
        for (int32_t frame = last; frame >= first; --frame) {
            const cWString name = current->mName + u" (" + NumberText(frame + 1) + u")";
            made += NewLayerFromFrame(frame, name);
        }
        return made != 0 ? 1 : 0;
    });
}

int32_t NewLayerFromSelectedImages() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    int32_t first = 0;
    int32_t last = 0;
    SelectedRangeOrCurrentFrame(clip, first, last);
    return InOneUndoGroup(kStepNewLayer, [&] {
        cLayer* layer = nullptr;
        // An Image layer has one picture for its whole span, and a single frame needs just one, so
        // both cases copy the picture shown at the first frame. Only a longer range of another
        // layer type needs the trimmed copy.
        if (current->mType == cLayer::kTypeImage || first == last) {
            layer = new (std::nothrow) cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeImage);
            if (layer == nullptr) {
                return 0;
            }
            layer->mName = current->mName;
            layer->mFirstFrame = first;
            layer->mLastFrame = last;
            // An Image current layer gives its picture as well, so the new layer is never an empty copy.
            CopyShownImage(clip, current, first, layer);
            layer->ConvertToSequence();
        } else {
            // The trimmed copy keeps the image its first frame shows even when that frame repeats an earlier one.
            layer = new (std::nothrow) cLayer(*current, first, last);
            if (layer == nullptr) {
                return 0;
            }
        }
        InsertRecorded(clip, current, layer);
        GoToFrame(layer, clip->mCurrentFrame, kSelectPlain, false);
        return 1;
    });
}

int32_t JoinLayers() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    std::vector<cLayer*> set;
    if (!SelectedLayersByStart(clip, current, set)) {
        return 0;
    }
    return InOneUndoGroup(kStepJoin, [&] {
        cImageList* list = cImageList::Create(cWString(), clip->mWidth, clip->mHeight);
        if (list == nullptr) {
            return 0;
        }
        int32_t copied = 0;
        // Images are appended layer after layer, without regard to gaps or overlaps in time.
        // Layers at 0-4 and 10-12 give 8 images in a row, starting at frame 0.
        for (cLayer* layer : set) {
            copied += AppendLayerImages(clip, layer, *list);
        }
        // No layer is made when no image was copied. The list is deleted here only while no layer
        // has received it; after SetImages this function no longer releases it.
        auto* joined =
            copied > 0 ? new (std::nothrow) cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeImage) : nullptr;
        if (joined == nullptr) {
            delete list;
            return 0;
        }
        joined->mName = current->mName;
        joined->mFirstFrame = set.front()->mFirstFrame;
        joined->SetImages(list);
        InsertRecorded(clip, current, joined);
        // The joined layer is inserted and made current before the sources are deleted: the
        // insertion still needs the old current layer in the list, and that layer may be among
        // those deleted. It also means the clip cannot run out of layers.
        GoToFrame(joined, clip->mCurrentFrame, kSelectPlain, false);
        SetSelectionKind(kSelectionNone);
        for (cLayer* layer : set) {
            // A locked layer gives its images to the joined layer but stays in the clip.
            if (!IsLocked(layer)) {
                DeleteRecorded(clip, layer);
            }
        }
        return 1;
    });
}

int32_t LinkLayers() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    std::vector<cLayer*> set;
    if (!SelectedLayersByStart(clip, current, set)) {
        return 0;
    }
    return InOneUndoGroup(kStepLink, [&] {
        const cLayer* previous = nullptr;
        int32_t moved = 0;
        // Layers at 0-4, 10-14 and 20-29 end up at 0-4, 5-9 and 10-19: the second slides by 4 + 1
        // - 10 = -5, the third by 9 + 1 - 20 = -10. The first unlocked layer stays put and anchors
        // the rest. Locked layers are passed over, so the neighbours on either side of one are
        // joined to each other.
        for (cLayer* layer : set) {
            if (IsLocked(layer)) {
                continue;
            }
            if (previous != nullptr && SlideLayer(layer, int64_t(previous->mLastFrame) + 1 - layer->mFirstFrame)) {
                ++moved;
            }
            // Set even when the layer did not need to move, because the next one still has to
            // follow its end.
            previous = layer;
        }
        SelectLayers(set);
        return moved != 0 ? 1 : 0;
    });
}

int32_t AlignLayers(bool right) {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    std::vector<cLayer*> set = WorkingSet(clip, current);
    return InOneUndoGroup(kStepAlign, [&] {
        const int32_t frame = clip->mCurrentFrame;
        int32_t moved = 0;
        for (cLayer* layer : set) {
            // With the current frame at 20, a layer at 5-9 slides by 11 to 16-20 when aligned
            // right, and by 15 to 20-24 when aligned left.
            const int32_t edge = right ? layer->mLastFrame : layer->mFirstFrame;
            if (!IsLocked(layer) && SlideLayer(layer, int64_t(frame) - edge)) {
                ++moved;
            }
        }
        GoToFrame(current, frame, kSelectPlain, false);
        SelectLayers(set);
        return moved != 0 ? 1 : 0;
    });
}

int32_t SlideLayers(bool relative) {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    int32_t value = relative ? 0 : current->mFirstFrame;
    // The request comes before the undo group is opened, so cancelling it leaves no trace.
    if (!nFrameScope::Hooks().AskFrameNumber(relative ? kAskOffset : kAskStartFrame, value)) {
        return 0;
    }
    // An entered start frame is turned into one offset shared by all layers moved, so they keep
    // their distances. If the current layer starts at 10 and another at 14, entering 25 gives 15
    // and the other starts at 29.
    const int64_t delta = relative ? int64_t(value) : int64_t(value) - current->mFirstFrame;
    std::vector<cLayer*> set;
    const bool layersSelected = GetSelectionKind() == kSelectionLayers;
    // If the current layer is not among the selected ones it moves alone, and the selected layers
    // stay where they are.
    if (layersSelected && current->mSelected != 0) {
        set = WorkingSet(clip, current);
    } else {
        set.push_back(current);
    }
    const int32_t changed = InOneUndoGroup(kStepSlide, [&] {
        int32_t moved = 0;
        for (cLayer* layer : set) {
            if (IsMovable(layer) && SlideLayer(layer, delta)) {
                ++moved;
            }
        }
        if (!layersSelected) {
            SetSelectionKind(kSelectionNone);
        }
        return moved != 0 ? 1 : 0;
    });
    if (changed != 0) {
        nFrameScope::Hooks().RefreshLayerRows();
    }
    return changed;
}

int32_t SlideLayersInTime(int32_t delta, cLayer* dragged, bool withSelection, int32_t mode) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || dragged == nullptr || dragged->mClip != clip) {
        return 0;
    }
    // Start and group are read, and the whole set is built, before anything slides; testing the
    // start frames during the slide would compare moved layers with unmoved ones.
    const int32_t start = dragged->mFirstFrame;
    const int32_t group = dragged->mColorGroup;
    std::vector<cLayer*> set;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        const bool later = layer->mFirstFrame >= start;
        if (layer == dragged || (withSelection && layer->mSelected != 0) || (mode == 3 && later) ||
            (mode == 2 && later && layer->mColorGroup == group)) {
            set.push_back(layer);
        }
    }
    return InOneUndoGroup(kStepSlide, [&] {
        int32_t moved = 0;
        for (cLayer* layer : set) {
            // Layers are judged one at a time: a pinned layer, or one that would leave the frame
            // range, stays while the rest move.
            if (IsMovable(layer) && SlideLayer(layer, delta)) {
                ++moved;
            }
        }
        return moved != 0 ? 1 : 0;
    });
}

namespace {

// Stretches every unlocked layer of the working set from its first frame to the length the function gives it (from
// its present length), as one step; the working set becomes the layer selection.
template <typename tLength> int32_t StretchWorkingSet(tLength newLength) {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    std::vector<cLayer*> set = WorkingSet(clip, current);
    return InOneUndoGroup(kStepRetime, [&] {
        int32_t changed = 0;
        for (cLayer* layer : set) {
            // Frames are counted inclusively. A layer at 10-14 has length 5; doubled to 10 it ends
            // at 10 + 10 - 1 = 19. The result is kept in 64 bits, so a layer that would end past
            // the largest frame number is skipped and the others are still stretched.
            const int64_t last =
                int64_t(layer->mFirstFrame) + newLength(int64_t(layer->mLastFrame) - layer->mFirstFrame + 1) - 1;
            if (!IsLocked(layer) && last >= layer->mFirstFrame && last <= INT32_MAX &&
                RetimeLayer(layer, kResizeStretch, layer->mFirstFrame, int32_t(last))) {
                ++changed;
            }
        }
        SelectLayers(set);
        return changed != 0 ? 1 : 0;
    });
}

} // namespace

int32_t AskResizeLayer() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    // Only the current layer supplies the default, fitted to the range the requester accepts; the
    // entered length then goes to the whole working set.
    int32_t length = std::clamp(current->mLastFrame - current->mFirstFrame + 1, 1, kMaxRetimeValue);
    if (!nToolkit::Hooks().RequestInteger(nBase::nUserInteraction::LocalizedText(kAskLayerLength), length, 1,
                                          kMaxRetimeValue)) {
        return 0;
    }
    // The entered number is the length every layer gets, so the default leaves the current layer as it is.
    return StretchWorkingSet([length](int64_t) { return int64_t(std::clamp(length, 1, kMaxRetimeValue)); });
}

int32_t AskRetimeLayers() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    int32_t extra = 1;
    if (!nToolkit::Hooks().RequestInteger(nBase::nUserInteraction::LocalizedText(kAskExtraLengths), extra, 1,
                                          kMaxRetimeValue)) {
        return 0;
    }
    // The entered number counts added lengths: 1 doubles a layer and 2 triples it. The product is
    // formed in 64 bits and checked in StretchWorkingSet.
    const int64_t factor = int64_t(std::clamp(extra, 1, kMaxRetimeValue)) + 1;
    return StretchWorkingSet([factor](int64_t length) { return length * factor; });
}

int32_t SplitLayerAt(cLayer* layer, int32_t a) {
    // Both parts must keep at least one frame: for a layer at 0-9, a may be 0 to 8, and 3 gives
    // 0-3 and 4-9.
    if (layer == nullptr || layer->mClip == nullptr || a < layer->mFirstFrame || a >= layer->mLastFrame) {
        return 0;
    }
    cMultiProject* clip = layer->mClip;
    // The copy for undo is taken before anything is altered. It is deleted here if the split
    // fails, and otherwise handed to the snapshot record.
    auto* before = new (std::nothrow) cLayer(*layer);
    if (before == nullptr) {
        return 0;
    }
    cLayer* part = nullptr;
    if (layer->mType == cLayer::kTypeImage) {
        part = new (std::nothrow) cLayer(*layer);
        if (part != nullptr) {
            // The same picture serves both parts, so only the frame ranges change. The layer is
            // shortened only once the second part exists, so a failed allocation leaves it whole.
            part->mFirstFrame = a + 1;
            layer->mLastFrame = a;
        }
    } else {
        // The trimmed copies give frame a + 1 an image of its own and drop the frames outside each part.
        part = new (std::nothrow) cLayer(*layer, a + 1, layer->mLastFrame);
        // Both trimmed copies are made from the still complete layer, and it is overwritten only
        // when both exist. Assigning into the existing object keeps pointers to the layer valid.
        cLayer* kept = part != nullptr ? new (std::nothrow) cLayer(*layer, layer->mFirstFrame, a) : nullptr;
        if (kept == nullptr) {
            DeleteLayer(part);
            part = nullptr;
        } else {
            layer->Assign(*kept);
            DeleteLayer(kept);
        }
    }
    if (part == nullptr) {
        DeleteLayer(before);
        return 0;
    }
    // The two sides that meet at the cut lose their behaviour: the layer's after its end and the
    // new part's before its start.
    layer->mPostBehaviour = cLayer::kBehaviourNone;
    PushLayerSnapshotUndo(layer, before);
    part->mPreBehaviour = cLayer::kBehaviourNone;
    part->mName = layer->mName;
    InsertRecorded(clip, GetPreviousLayer(clip, layer), part);
    return 1;
}

int32_t SplitLayer() {
    cMultiProject* clip = nullptr;
    cLayer* current = nullptr;
    if (!CurrentPlace(clip, current)) {
        return 0;
    }
    return InOneUndoGroup(kStepSplit, [&] {
        int32_t start = 0;
        int32_t end = 0;
        if (!GetFrameRangeForScope(kScopeSelection, start, end)) {
            return SplitLayerAt(current, clip->mCurrentFrame);
        }
        const int32_t low = std::min(start, end);
        const int32_t high = std::max(start, end);
        int32_t splits = 0;
        // The upper cut must come first, since the current layer always keeps the front part. For
        // a layer at 0-9 and a selection of 3-5, cutting after 5 leaves it 0-5, and cutting after
        // 2 leaves 0-2 with 3-5 as a layer of its own. The other way round, the layer would end at
        // 2 and frame 5 would no longer be in it.
        if (high != current->mLastFrame) {
            splits += SplitLayerAt(current, high);
        }
        // A selection that touches an end of the layer needs no cut there; one covering the whole
        // layer makes no split and the step is discarded.
        if (low != current->mFirstFrame) {
            splits += SplitLayerAt(current, low - 1);
        }
        return splits != 0 ? 1 : 0;
    });
}

int32_t MoveSelectedLayersAfter(cLayer* target) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || target == nullptr || target->mClip != clip) {
        return 0;
    }
    // The target has to be a layer that stays in place, because the moved layers are linked behind
    // it. If it and all layers above it are selected there is no such place, and the call refuses.
    while (target != nullptr && target->mSelected != 0) {
        target = GetPreviousLayer(clip, target);
    }
    if (target == nullptr) {
        return 0;
    }
    std::vector<cLayer*> moving;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = GetNextLayer(clip, layer)) {
        if (layer->mSelected != 0 && !IsLocked(layer)) {
            moving.push_back(layer);
        }
    }
    if (moving.empty()) {
        return 0;
    }
    return InOneUndoGroup(kStepMoveSelected, [&] {
        // Each move is recorded with the layer it followed, so undoing them newest first restores the old order.
        cLayer* anchor = target;
        for (cLayer* layer : moving) {
            // The predecessor is read just before unlinking, so it reflects the moves already
            // made. In A B C D E with B and D dropped on E, B is recorded after A and D after C,
            // giving A C E B D.
            cLayer* previous = GetPreviousLayer(clip, layer);
            cMultiProject::UnlinkLayer(clip, layer);
            cMultiProject::InsertLayerAfter(clip, anchor, layer);
            PushLayerReorderUndo(layer, previous, 1);
            // The next layer goes behind the one just placed, which preserves their order; a fixed
            // anchor would reverse it.
            anchor = layer;
        }
        return 1;
    });
}

bool RunLayerArrangementAction(const char* name) {
    if (name == nullptr) {
        return false;
    }
    // The lambdas capture nothing, so they convert to plain function pointers and can fix the
    // arguments of commands that take some.
    struct cEntry {
        const char* name;
        int32_t (*run)();
    };
    static const cEntry kActions[] = {
        {"LayerMoveDown", [] { return MoveLayerDown(); }},
        {"LayerMoveUp", [] { return MoveLayerUp(); }},
        {"LayerDuplicate", [] { return DuplicateLayers(); }},
        {"LayerDuplicateInstances", [] { return DuplicateLayerInstances(); }},
        {"LayerDelete", [] { return DeleteLayers(); }},
        {"NewLayersFromSelectedImages", [] { return NewLayersFromSelectedImages(); }},
        {"NewLayerFromSelectedImages", [] { return NewLayerFromSelectedImages(); }},
        {"JoinLayers", [] { return JoinLayers(); }},
        {"LayersLink", [] { return LinkLayers(); }},
        {"LayersAlignLeft", [] { return AlignLayers(false); }},
        {"LayersAlignRight", [] { return AlignLayers(true); }},
        {"LayerSlide", [] { return SlideLayers(true); }},
        {"LayerSlideTo", [] { return SlideLayers(false); }},
        {"ResizeLayer", [] { return AskResizeLayer(); }},
        {"RetimeLayers", [] { return AskRetimeLayers(); }},
        {"LayerSplit", [] { return SplitLayer(); }},
        {"LayerMergeCurrentAndBelow", [] { return RunLayerMergeAction(kMergeCurrentAndBelow); }},
        {"LayerMergeDisplay", [] { return RunLayerMergeAction(kMergeDisplay); }},
        {"LayerMergeSelected", [] { return RunLayerMergeAction(kMergeSelected); }},
        {"LayerMergeVisible", [] { return RunLayerMergeAction(kMergeVisible); }},
        {"LayerMergeCurrentGroup", [] { return RunLayerMergeAction(kMergeCurrentGroup); }},
        {"LayerMergeGroup", [] { return RunLayerMergeAction(kMergeCurrentGroup); }},
        {"LayerMergeOtherGroups", [] { return RunLayerMergeAction(kMergeOtherGroups); }},
    };
    for (const cEntry& entry : kActions) {
        // Names are matched exactly, including case. The command's own result is dropped: true
        // means that the name was found, even if the command refused or changed nothing.
        if (std::strcmp(entry.name, name) == 0) {
            entry.run();
            return true;
        }
    }
    return false;
}
