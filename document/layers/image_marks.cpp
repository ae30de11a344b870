/*
 * Edits and searches the marks on the frames of a clip's layers. An edit gathers its changes in a
 * cMarkEdit, which notes the old values while planning, writes the new ones in Commit and hands
 * the list to a cMUDImageMarks, so one call makes at most one undo step. Commit does not notify,
 * so its callers call Announce afterwards, while undo and redo announce on their own. Searches end
 * in FindImageMark, which chooses its scans by the two program-wide loop flags. With LoopY on, a
 * hit also selects its layer and frame; otherwise only the frame is reported.
 */
#include "document/layers/image_marks.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"

namespace {

bool gLoopX = false;
bool gLoopY = false;

// Names of the undo steps: the texts of the matching actions.
constexpr int32_t kTextSetMark1 = 45684;
constexpr int32_t kTextClearMark = 45696;
constexpr int32_t kTextToggleMark = 45697;
constexpr int32_t kTextClearAllMarks = 45698;

// Marks 1 to 12 have consecutive text ids, so mark 5 gives 45684 + 5 - 1 = 45688 and mark 12 gives
// 45695. Mark 0 takes the clear text, because setting 0 erases.
int32_t SetTextId(uint32_t mark) {
    return mark >= 1 && mark <= 12 ? kTextSetMark1 + int32_t(mark) - 1 : kTextClearMark;
}

void Announce() {
    nMainWindow::Hooks().NotifyImageMarksChanged();
}

bool CarriesMarks(const cLayer* layer) {
    return layer != nullptr && (layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles);
}

struct cMarkChange {
    cLayer* layer;
    int32_t frame;
    uint32_t before;
    uint32_t after;
};

// One edit of marks over any number of frames and layers: undo puts back every old value, redo the new ones.
class cMUDImageMarks : public cUndoInterface {
public:
    explicit cMUDImageMarks(int32_t nameId)
        : cUndoInterface(nBase::nUserInteraction::LocalizedText(uint32_t(nameId))) {}
    int64_t MemorySize() override { return int64_t(sizeof(*this) + mChanges.size() * sizeof(cMarkChange)); }
    int32_t Undo() override {
        for (auto it = mChanges.rbegin(); it != mChanges.rend(); ++it) {
            it->layer->SetImageMark(it->frame, it->before);
        }
        Announce();
        return 1;
    }
    int32_t Redo() override {
        for (const cMarkChange& change : mChanges) {
            change.layer->SetImageMark(change.frame, change.after);
        }
        Announce();
        return 1;
    }
    std::vector<cMarkChange> mChanges;
};

// Collects the changes of one edit, makes them and records them as one undo step.
class cMarkEdit {
public:
    // Plans the mark for the frame; frames outside the layer and layers without marks are left out.
    void Set(cLayer* layer, int32_t frame, uint32_t mark) {
        if (!CarriesMarks(layer) || frame < layer->mFirstFrame || frame > layer->mLastFrame) {
            return;
        }
        const uint32_t before = layer->GetImageMark(frame);
        // A frame that already has the mark adds no change, so an edit that alters nothing leaves
        // the list empty and Commit records no undo step.
        if (before != mark) {
            mChanges.push_back({layer, frame, before, mark});
        }
    }
    // Makes the planned changes; false when there were none.
    bool Commit(int32_t nameId) {
        if (mChanges.empty()) {
            return false;
        }
        for (const cMarkChange& change : mChanges) {
            change.layer->SetImageMark(change.frame, change.after);
        }
        // The marks are already written here, so if the record cannot be allocated or was not
        // pushed, the edit stands without an undo step. The changes move into the record only once
        // WasPushed confirms it; otherwise it is deleted here.
        cMUDImageMarks* record = new (std::nothrow) cMUDImageMarks(nameId);
        if (record != nullptr) {
            if (record->WasPushed()) {
                record->mChanges = std::move(mChanges);
            } else {
                delete record;
            }
        }
        mChanges.clear();
        return true;
    }

private:
    std::vector<cMarkChange> mChanges;
};

// The frames an edit at the frame treats: the image selection's range (either order) when it applies, else the frame.
void EditRange(bool useSelection, int32_t frame, int32_t& first, int32_t& last) {
    // The selection's start may lie after its end: start 3 and end 1 give first 1 and last 3. The
    // frame argument is then ignored.
    if (useSelection) {
        first = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        last = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
    } else {
        first = last = frame;
    }
}

// Keeps the list's order, which the search relies on for the next and previous layer, and skips
// null entries, so a position in the result can differ from the layer's index in the clip.
std::vector<cLayer*> LayersOf(const cMultiProject* clip) {
    std::vector<cLayer*> layers;
    for (int32_t i = 0; i < clip->mLayerCount; ++i) {
        if (cLayer* layer = cMultiProject::GetLayerAt(clip, i)) {
            layers.push_back(layer);
        }
    }
    return layers;
}

// The first frame of from..to (clamped into the layer) whose mark matches, into found. Walks down when
// from > to.
bool Scan(const cLayer* layer, int64_t from, int64_t to, uint32_t wanted, int32_t& found) {
    // Frames are 64-bit here so that a caller can pass the current frame plus or minus one without
    // overflow, and the loops can step past the largest int32_t frame and end.
    const int64_t first = layer->mFirstFrame;
    const int64_t last = layer->mLastFrame;
    if (from <= to) {
        for (int64_t f = std::max(from, first); f <= std::min(to, last); ++f) {
            if (ImageMarkMatches(layer->GetImageMark(int32_t(f)), wanted)) {
                found = int32_t(f);
                return true;
            }
        }
    } else {
        for (int64_t f = std::min(from, last); f >= std::max(to, first); --f) {
            if (ImageMarkMatches(layer->GetImageMark(int32_t(f)), wanted)) {
                found = int32_t(f);
                return true;
            }
        }
    }
    return false;
}

// The whole layer once, in time order from `start` and wrapping at its end (or its start when walking back).
bool ScanWrapped(const cLayer* layer, int64_t start, bool forward, uint32_t wanted, int32_t& found) {
    const int64_t first = layer->mFirstFrame;
    const int64_t last = layer->mLastFrame;
    int64_t f = start;
    // A start outside the layer is replaced by the first frame going forward and the last going
    // back. With frames 0 to 9, searching on from 9 passes start 10 and begins at 0.
    if (forward && (f < first || f > last)) {
        f = first;
    } else if (!forward && (f < first || f > last)) {
        f = last;
    }
    // Counts frames instead of comparing positions, so each frame is tested at most once and the
    // loop ends without a match too. A current frame inside the layer comes last, since the walk
    // begins next to it.
    for (int64_t n = last - first + 1; n > 0; --n) {
        if (ImageMarkMatches(layer->GetImageMark(int32_t(f)), wanted)) {
            found = int32_t(f);
            return true;
        }
        f = forward ? (f == last ? first : f + 1) : (f == first ? last : f - 1);
    }
    return false;
}

// Both searches: the direction's step from the current frame, then as the options direct.
bool FindImageMark(const cMultiProject& clip, cLayer* start, uint32_t wanted, bool forward, int32_t& found) {
    // A clip without colour groups fails the search even if its frames carry marks. As on every
    // miss, `found` stays as the caller left it.
    if (clip.mColorGroups == nullptr || start == nullptr) {
        return false;
    }
    const int64_t c = clip.mCurrentFrame;
    const int64_t step = forward ? 1 : -1;
    // The far end of a layer in the search direction, and its near end.
    auto farEnd = [forward](const cLayer* l) { return int64_t(forward ? l->mLastFrame : l->mFirstFrame); };
    auto nearEnd = [forward](const cLayer* l) { return int64_t(forward ? l->mFirstFrame : l->mLastFrame); };
    int32_t frame = 0;
    if (!gLoopY) {
        const bool hit = gLoopX ? ScanWrapped(start, c + step, forward, wanted, frame)
                                : Scan(start, c + step, farEnd(start), wanted, frame);
        if (hit) {
            found = frame;
        }
        return hit;
    }
    const std::vector<cLayer*> layers = LayersOf(&clip);
    const auto at = std::find(layers.begin(), layers.end(), start);
    if (at == layers.end()) {
        return false;
    }
    const int64_t n = int64_t(layers.size());
    const int64_t index = at - layers.begin();
    cLayer* hitLayer = nullptr;
    if (Scan(start, c + step, farEnd(start), wanted, frame)) {
        hitLayer = start;
    }
    // The other layers: with LoopX all of them, wrapping at the ends of the list; without only those up to its end.
    const int64_t others = gLoopX ? n - 1 : (forward ? n - 1 - index : index);
    for (int64_t k = 1; hitLayer == nullptr && k <= others; ++k) {
        // Adding n before the second % keeps the index from going negative: one step back from
        // index 0 among three layers, (0 - 1) % 3 is -1 in C++, and (-1 + 3) % 3 gives 2.
        cLayer* layer = layers[size_t(((index + step * k) % n + n) % n)];
        if (Scan(layer, nearEnd(layer), farEnd(layer), wanted, frame)) {
            hitLayer = layer;
        }
    }
    // Last pass with both options on: back in the start layer, from its near end to the current
    // frame inclusive, so a mark on the current frame itself can still be found after the other
    // layers had their turn.
    if (hitLayer == nullptr && gLoopX && Scan(start, nearEnd(start), c, wanted, frame)) {
        hitLayer = start;
    }
    if (hitLayer == nullptr) {
        return false;
    }
    SelectLayerAndFrame(hitLayer, frame);
    found = frame;
    return true;
}

} // namespace

bool ImageMarkMatches(uint32_t mark, uint32_t wanted) {
    return wanted == kAnyImageMark ? mark != 0 : mark == wanted;
}

void SetImageMarkLoopX(bool on) {
    gLoopX = on;
    Announce();
}

bool GetImageMarkLoopX() {
    return gLoopX;
}

void SetImageMarkLoopY(bool on) {
    gLoopY = on;
    Announce();
}

bool GetImageMarkLoopY() {
    return gLoopY;
}

void cMultiProject::SetImageMark(cLayer* layer, int32_t frame, uint32_t mark) {
    int32_t first = 0;
    int32_t last = 0;
    // The selection counts only for the clip's current layer; on another layer just the named
    // frame is edited.
    EditRange(IsImageSelectionActive() && layer != nullptr && layer == mCurrentLayer, frame, first, last);
    cMarkEdit edit;
    for (int64_t f = first; f <= last; ++f) {
        edit.Set(layer, int32_t(f), mark);
    }
    // Commit's result is ignored: the notice goes out even when nothing changed, for instance for
    // a frame outside the layer.
    edit.Commit(SetTextId(mark));
    Announce();
}

void cMultiProject::RemoveImageMark(cLayer* layer, int32_t frame, uint32_t wanted) {
    int32_t first = 0;
    int32_t last = 0;
    EditRange(IsImageSelectionActive() && layer != nullptr && layer == mCurrentLayer, frame, first, last);
    cMarkEdit edit;
    for (int64_t f = first; f <= last; ++f) {
        if (CarriesMarks(layer) && ImageMarkMatches(layer->GetImageMark(int32_t(f)), wanted)) {
            edit.Set(layer, int32_t(f), 0);
        }
    }
    // Unlike SetImageMark, this announces only if a mark was cleared. With `wanted` 0 the matching
    // frames already hold 0, so nothing is planned.
    if (edit.Commit(kTextClearMark)) {
        Announce();
    }
}

void cMultiProject::ToggleImageMark(cLayer* layer, int32_t frame) {
    int32_t first = 0;
    int32_t last = 0;
    // Here an active selection applies whichever layer is passed, even one that is not current.
    EditRange(IsImageSelectionActive(), frame, first, last);
    cMarkEdit edit;
    for (int64_t f = first; f <= last; ++f) {
        if (CarriesMarks(layer)) {
            // Each frame is judged by its own mark, so a mixed range is inverted: marks 0, 7, 0, 2
            // become 1, 0, 1, 0.
            edit.Set(layer, int32_t(f), layer->GetImageMark(int32_t(f)) != 0 ? 0 : 1);
        }
    }
    edit.Commit(kTextToggleMark);
    Announce();
}

namespace {

enum class eMarkWhich { kAll, kEmpty, kUnmarked };

// Marks the first frame of every exposure of the layer that the choice takes.
void MarkExposures(cLayer* layer, uint32_t mark, eMarkWhich which) {
    cMarkEdit edit;
    if (CarriesMarks(layer)) {
        for (int64_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
            const int32_t frame = int32_t(f);
            if (layer->GetInstanceStart(frame) != frame) {
                continue; // an instance frame shows an earlier image
            }
            // For kAll neither test applies, so existing marks on these frames are replaced, while
            // kUnmarked keeps them.
            if ((which == eMarkWhich::kEmpty && !layer->IsImageEmpty(frame)) ||
                (which == eMarkWhich::kUnmarked && layer->GetImageMark(frame) != 0)) {
                continue;
            }
            edit.Set(layer, frame, mark);
        }
    }
    edit.Commit(SetTextId(mark));
    Announce();
}

// Only plans the changes; the caller commits, so ClearAllImageMarks can gather several layers in
// one edit and one undo step.
void ClearMarks(cMarkEdit& edit, cLayer* layer, uint32_t wanted) {
    if (!CarriesMarks(layer)) {
        return;
    }
    for (int64_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
        if (ImageMarkMatches(layer->GetImageMark(int32_t(f)), wanted)) {
            edit.Set(layer, int32_t(f), 0);
        }
    }
}

} // namespace

void cMultiProject::MarkAllImages(cLayer* layer, uint32_t mark) {
    MarkExposures(layer, mark, eMarkWhich::kAll);
}

void cMultiProject::MarkEmptyImages(cLayer* layer, uint32_t mark) {
    MarkExposures(layer, mark, eMarkWhich::kEmpty);
}

void cMultiProject::MarkUnmarkedImages(cLayer* layer, uint32_t mark) {
    MarkExposures(layer, mark, eMarkWhich::kUnmarked);
}

void cMultiProject::ClearLayerImageMarks(cLayer* layer, uint32_t wanted) {
    cMarkEdit edit;
    ClearMarks(edit, layer, wanted);
    if (edit.Commit(kTextClearMark)) {
        Announce();
    }
}

void cMultiProject::ClearAllImageMarks(uint32_t wanted) {
    cMarkEdit edit;
    for (cLayer* layer : LayersOf(this)) {
        ClearMarks(edit, layer, wanted);
    }
    if (edit.Commit(kTextClearAllMarks)) {
        Announce();
    }
}

bool cMultiProject::FindNextImageMark(cLayer* start, uint32_t wanted, int32_t& found) {
    return FindImageMark(*this, start, wanted, true, found);
}

bool cMultiProject::FindPreviousImageMark(cLayer* start, uint32_t wanted, int32_t& found) {
    return FindImageMark(*this, start, wanted, false, found);
}
