/*
 * Moves the current clip of a storyboard and selects, copies, pastes, removes and inserts clips.
 * The eight moves share Navigate, which calls a small target finder, activates what it returns and
 * then extends the selection if asked. Bulk work starts from CollectSelected, which turns the
 * clips' selected flags into a list in storyboard order. Copying hands detached clones to the
 * internal clipboard, and pasting inserts from there before it removes the selected clips inside
 * the same undo group. The state shared between calls is the selection kind, the clipboard and the
 * current undo history, so selection changes, activation and group opening must keep their order.
 */
#include "document/storyboard_navigation.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "document/frame_scope.h"
#include "document/internal/edit_support.h"
#include "document/internal_clipboard.h"
#include "document/neighbours.h"
#include "document/selection.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"

namespace {

using cShot = cStoryboard::cShot;
using cDrawing = cStoryboard::cDrawing;

// Numbers given to LocalizedText: the first two give the undo steps their names, the third gives
// MakeCopyPath the text for a new project.
constexpr uint32_t kStepPasteClips = 10085024;
constexpr uint32_t kStepRemoveClips = 10085025;
constexpr uint32_t kNameSelectionCopy = 9580057;

// Makes the clip selection current unless it is: beginning it again would drop the clips selected so far.
void BeginClipSelection() {
    // Both the selection kind and the toolkit's input mode must already be at clips; if either
    // differs, the selection is begun again.
    if (GetSelectionKind() != kSelectionClips || nToolkit::Hooks().GetInputModeKind() != kSelectionClips) {
        SetSelectionKind(kSelectionClips);
    }
}

using nEditSupport::RequestStoryboardRefresh;

// An empty shot makes the index -1, so this relies on GetDrawing accepting an index out of range
// and answering null. LastTarget leans on GetShot in the same way when the storyboard has no
// shots.
cDrawing* LastDrawingOf(const cShot* shot) {
    return shot != nullptr ? shot->GetDrawing(shot->CountDrawings() - 1) : nullptr;
}

// The list is a snapshot of pointers that the document still owns. Callers remove or clone from it
// instead of walking the shots directly, because a removal shifts the indices such a walk depends
// on.
std::vector<cDrawing*> CollectSelected(const cStoryboard* document) {
    std::vector<cDrawing*> selected;
    for (int32_t s = 0; s < document->CountShots(); ++s) {
        const cShot* shot = document->GetShot(s);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
            cDrawing* drawing = shot->GetDrawing(d);
            if (drawing->IsSelected()) {
                selected.push_back(drawing);
            }
        }
    }
    return selected;
}

// Undo groups go to the current clip's history: the document's own must be current before one opens.
void MakeDocumentHistoryCurrent(cStoryboard* document) {
    if (GetCurrentUndoHistory() != document->GetUndoHistory() && document->GetCurrentDrawing() != nullptr) {
        document->GetCurrentDrawing()->Activate();
    }
}

// The common frame of every move: end the selection unless it is extended, make the target current (undoably), then
// extend the selection by adding the target or the range from the old current clip.
void Navigate(cStoryboard* document, bool extendSelection, bool addTarget,
              cDrawing* (*findTarget)(const cStoryboard*)) {
    if (document == nullptr) {
        return;
    }
    // Read before ActivateDrawing changes the current clip, since it is the far end of the range
    // selected below.
    cDrawing* previous = document->GetCurrentDrawing();
    if (!extendSelection) {
        SetSelectionKind(kSelectionNone);
    }
    cDrawing* target = findTarget(document);
    if (target != nullptr) {
        document->ActivateDrawing(target);
    }
    if (!extendSelection) {
        return;
    }
    if (addTarget) {
        if (target != nullptr) {
            BeginClipSelection();
            target->Select();
            RequestStoryboardRefresh();
        }
    } else if (previous != nullptr) {
        // The range runs from the clip that is current now back to the old one. From b to the last
        // clip f it selects b to f. Without a target both ends are the same clip, so just that
        // clip is selected.
        SelectDrawingRange(document, previous);
    }
}

cDrawing* FirstTarget(const cStoryboard* document) {
    const cShot* shot = document->GetShot(0);
    return shot != nullptr ? shot->GetDrawing(0) : nullptr;
}

cDrawing* LastTarget(const cStoryboard* document) {
    return LastDrawingOf(document->GetShot(document->CountShots() - 1));
}

cDrawing* NextTarget(const cStoryboard* document) {
    const int32_t count = document->GetDrawingCount();
    if (count == 0) {
        return nullptr;
    }
    // The index counts through the whole storyboard, so the step crosses shot borders. Of 6 clips,
    // index 5 gives 5 + 1 >= 6 and wraps to 0. A current clip that is not found has a negative
    // index; -1 leads to 0 as well.
    const int32_t index = document->GetDrawingIndex(document->GetCurrentDrawing());
    return document->GetDrawingAt(index + 1 >= count ? 0 : index + 1);
}

cDrawing* PrevTarget(const cStoryboard* document) {
    const int32_t count = document->GetDrawingCount();
    if (count == 0) {
        return nullptr;
    }
    const int32_t index = document->GetDrawingIndex(document->GetCurrentDrawing());
    // Index 0 and a negative index (no current clip found) both go to the last clip, so
    // GetDrawingAt is not asked for a negative position.
    return document->GetDrawingAt(index <= 0 ? count - 1 : index - 1);
}

const cShot* CurrentShot(const cStoryboard* document) {
    const cDrawing* current = document->GetCurrentDrawing();
    return current != nullptr ? current->mShot : nullptr;
}

cDrawing* ShotHeadTarget(const cStoryboard* document) {
    const cShot* shot = CurrentShot(document);
    return shot != nullptr ? shot->GetDrawing(0) : nullptr;
}

cDrawing* ShotTailTarget(const cStoryboard* document) {
    return LastDrawingOf(CurrentShot(document));
}

cDrawing* ShotNextTarget(const cStoryboard* document) {
    const cShot* shot = CurrentShot(document);
    if (shot == nullptr) {
        return nullptr;
    }
    // In the last shot the index is one past the end; GetShot is expected to answer null there,
    // which means no target. Unlike NextTarget, this does not wrap.
    const cShot* next = document->GetShot(document->GetShotIndex(shot) + 1);
    return next != nullptr ? next->GetDrawing(0) : nullptr;
}

cDrawing* ShotPrevTarget(const cStoryboard* document) {
    const cShot* shot = CurrentShot(document);
    if (shot == nullptr) {
        return nullptr;
    }
    const int32_t index = document->GetShotIndex(shot);
    return index > 0 ? LastDrawingOf(document->GetShot(index - 1)) : nullptr;
}

// Binds an action name to a move and to the extendSelection value passed to it, so one function
// serves both the plain and the "Selection" name.
struct cNavigationAction {
    const char* name;
    void (*run)(cStoryboard* document, bool extendSelection);
    bool extendSelection;
};

// The moves are declared in the header, which lets this table stand before their definitions. A
// new move needs two rows here, one for each value of extendSelection.
const cNavigationAction kNavigationActions[] = {
    {"StoryboardDrawingFirst", DrawingFirst, false}, {"StoryboardDrawingFirstSelection", DrawingFirst, true},
    {"StoryboardDrawingLast", DrawingLast, false},   {"StoryboardDrawingLastSelection", DrawingLast, true},
    {"StoryboardDrawingNext", DrawingNext, false},   {"StoryboardDrawingNextSelection", DrawingNext, true},
    {"StoryboardDrawingPrev", DrawingPrev, false},   {"StoryboardDrawingPrevSelection", DrawingPrev, true},
    {"StoryboardShotHead", ShotHead, false},         {"StoryboardShotHeadSelection", ShotHead, true},
    {"StoryboardShotTail", ShotTail, false},         {"StoryboardShotTailSelection", ShotTail, true},
    {"StoryboardShotNext", ShotNext, false},         {"StoryboardShotNextSelection", ShotNext, true},
    {"StoryboardShotPrev", ShotPrev, false},         {"StoryboardShotPrevSelection", ShotPrev, true},
};

} // namespace

void DrawingFirst(cStoryboard* document, bool extendSelection) {
    Navigate(document, extendSelection, false, FirstTarget);
}

void DrawingLast(cStoryboard* document, bool extendSelection) {
    Navigate(document, extendSelection, false, LastTarget);
}

void DrawingNext(cStoryboard* document, bool extendSelection) {
    Navigate(document, extendSelection, true, NextTarget);
}

void DrawingPrev(cStoryboard* document, bool extendSelection) {
    Navigate(document, extendSelection, true, PrevTarget);
}

void ShotHead(cStoryboard* document, bool extendSelection) {
    Navigate(document, extendSelection, false, ShotHeadTarget);
}

void ShotTail(cStoryboard* document, bool extendSelection) {
    Navigate(document, extendSelection, false, ShotTailTarget);
}

void ShotNext(cStoryboard* document, bool extendSelection) {
    Navigate(document, extendSelection, false, ShotNextTarget);
}

void ShotPrev(cStoryboard* document, bool extendSelection) {
    Navigate(document, extendSelection, false, ShotPrevTarget);
}

void SelectAllDrawings(cStoryboard* document) {
    if (document == nullptr) {
        return;
    }
    // Must come before the first Select: beginning the clip selection afterwards would drop the
    // flags just set.
    BeginClipSelection();
    for (int32_t s = 0; s < document->CountShots(); ++s) {
        const cShot* shot = document->GetShot(s);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
            shot->GetDrawing(d)->Select();
        }
    }
    RequestStoryboardRefresh();
}

void SelectDrawingRange(cStoryboard* document, cDrawing* drawing) {
    if (document == nullptr) {
        return;
    }
    // Positions in the whole storyboard, not in a shot, so a range can span shots. With b current
    // (1) and e given (4), clips 1 to 4 are selected, both ends included. The min and max below
    // make the direction irrelevant, and a negative index on either side leaves the selection as
    // it was.
    const int32_t from = document->GetDrawingIndex(document->GetCurrentDrawing());
    const int32_t to = document->GetDrawingIndex(drawing);
    if (from < 0 || to < 0) {
        return;
    }
    BeginClipSelection();
    for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i) {
        document->GetDrawingAt(i)->Select();
    }
    RequestStoryboardRefresh();
}

void FreeClipboardDrawings(void* data) {
    // The cast must name the type CopySelectedDrawings allocated. The elements are cast too,
    // because deleting through a void pointer would not run the clip's destructor.
    auto* clips = static_cast<cPointerArray*>(data);
    if (clips != nullptr) {
        for (int32_t i = 0; i < clips->Count(); ++i) {
            delete static_cast<cDrawing*>((*clips)[i]);
        }
        delete clips;
    }
    RequestStoryboardRefresh();
}

bool CopySelectedDrawings(cStoryboard* document) {
    if (document == nullptr) {
        return false;
    }
    auto* clips = new (std::nothrow) cPointerArray();
    if (clips == nullptr) {
        return false;
    }
    for (cDrawing* drawing : CollectSelected(document)) {
        // The clone's content belongs to the document passed here, the source itself, although the
        // clone is not in any of its shots.
        cDrawing* copy = drawing->Clone(document);
        // A clip whose content could not be copied could never be pasted: it stays off the clipboard.
        if (copy->GetContent() == nullptr) {
            delete copy;
            continue;
        }
        // A clip on the clipboard has no shot; PasteDrawings names the shot when it inserts.
        copy->mShot = nullptr;
        clips->Append(copy);
    }
    // The array goes over together with the function that frees it and its clips. When nothing was
    // selected the array is empty, and PasteDrawings returns on a count of zero.
    return SetClipboardData(kClipboardKindStoryboardClips, &FreeClipboardDrawings, clips);
}

void PasteDrawings(cStoryboard* document, bool after) {
    if (document == nullptr || GetClipboardKind() != kClipboardKindStoryboardClips) {
        return;
    }
    if (document->IsLocked()) {
        nToolkit::Hooks().PlayFeedbackSound(0);
        return;
    }
    if (after) {
        // Ending the selection here leaves RemoveSelectedDrawings below with nothing to remove, so
        // with `after` the paste only adds clips.
        SetSelectionKind(kSelectionNone);
    }
    const auto* clips = static_cast<const cPointerArray*>(GetClipboardData());
    cDrawing* current = document->GetCurrentDrawing();
    if (clips == nullptr || clips->Count() == 0 || current == nullptr) {
        return;
    }
    MakeDocumentHistoryCurrent(document);
    const int32_t opened = BeginUndoGroup();
    cShot* shot = current->mShot;
    // Position within the shot, taken before any removal could shift it. With c at 2 and three
    // clips to paste, they land at 2, 3 and 4 and c moves to 5; with `after` they land at 3, 4 and
    // 5.
    const int32_t base = shot->GetDrawingIndex(current) + (after ? 1 : 0);
    // PasteDrawing returns 0 on success. It inserts a copy, so the clipboard keeps its own clips
    // for another paste.
    for (int32_t i = 0; i < clips->Count(); ++i) {
        if (document->PasteDrawing(static_cast<cDrawing*>((*clips)[i]), shot, base + i) != 0) {
            break;
        }
    }
    // Without `after` the paste takes the place of the selected clips.
    RemoveSelectedDrawings(document);
    SetSelectionKind(kSelectionNone);
    // The group is closed only by the call that opened it. The same test in RemoveSelectedDrawings
    // keeps a removal made during a paste within the paste's undo step.
    if (opened != 0) {
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepPasteClips));
    }
}

void RemoveSelectedDrawings(cStoryboard* document) {
    if (document == nullptr) {
        return;
    }
    if (document->IsLocked()) {
        nToolkit::Hooks().PlayFeedbackSound(0);
        return;
    }
    const std::vector<cDrawing*> selected = CollectSelected(document);
    // Returning before the group opens keeps an empty step out of the history.
    if (selected.empty()) {
        return;
    }
    MakeDocumentHistoryCurrent(document);
    const int32_t opened = BeginUndoGroup();
    // Fixed before the loop, as the choice of the last clip depends on it. With a current and a
    // and b selected, b is removed first, then a, and c becomes current.
    cDrawing* current = document->GetCurrentDrawing();
    bool currentSelected = false;
    for (cDrawing* drawing : selected) {
        if (drawing == current) {
            currentSelected = true;
        } else {
            document->RemoveDrawing(drawing);
        }
    }
    // Last, so that the neighbour it makes current is not one of the removed clips.
    if (currentSelected) {
        document->RemoveDrawing(current);
    }
    if (opened != 0) {
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(kStepRemoveClips));
    }
}

cStoryboard* NewFromSelectedDrawings(cStoryboard* document) {
    if (document == nullptr || nToolkit::Hooks().GetInputModeKind() != kSelectionClips) {
        return nullptr;
    }
    // Gathered before the new storyboard is activated at the end, since leaving the source
    // document ends its clip selection.
    const std::vector<cDrawing*> selected = CollectSelected(document);
    if (selected.empty()) {
        return nullptr;
    }
    auto* created = new (std::nothrow)
        cStoryboard(document->GetWidth(), document->GetHeight(), document->GetFrameRate(),
                    document->GetPixelAspectRatio(), document->GetFieldOrder(), document->GetStartFrame(), true);
    if (created == nullptr) {
        return nullptr;
    }
    created->MakeCopyPath(document, nBase::nUserInteraction::LocalizedText(kNameSelectionCopy));
    // With false the shot starts without a clip of its own, so it will hold just the copies.
    cShot* shot = created->InsertShot(0, false);
    for (cDrawing* drawing : selected) {
        cDrawing* copy = drawing->Clone(created);
        // Every clip of a document has a content: one that could not be copied is left out.
        if (copy->GetContent() == nullptr) {
            delete copy;
            continue;
        }
        // The copy is appended straight to the shot's array, so its link back to the shot is set
        // by hand. CurrentShot and the insertions read that link.
        copy->mShot = shot;
        shot->mDrawings.Append(copy);
    }
    created->Activate();
    return created;
}

cDrawing* InsertDrawingAfterCurrent(cStoryboard* document, bool activate) {
    if (document == nullptr) {
        return nullptr;
    }
    cShot* shot = nullptr;
    int32_t index = 0;
    if (cDrawing* current = document->GetCurrentDrawing()) {
        shot = current->mShot;
        index = shot->GetDrawingIndex(current) + 1;
    } else {
        // Without a current clip the new one goes to the end of the last shot; a storyboard
        // without shots has no place for it.
        shot = document->GetShot(document->CountShots() - 1);
        if (shot == nullptr) {
            return nullptr;
        }
        index = shot->CountDrawings();
    }
    if (document->NewDrawing(shot, index, activate) != 0) {
        return nullptr;
    }
    // NewDrawing reports only a status, 0 for success, so the new clip is fetched from the
    // position it was given.
    return shot->GetDrawing(index);
}

bool RunStoryboardNavigationAction(const char* name) {
    if (name == nullptr) {
        return false;
    }
    if (std::strcmp(name, "StoryboardNewFromSelectedDrawings") == 0) {
        NewFromSelectedDrawings(GetCurrentStoryboard());
        // True says that the name is known, not that anything was made; NewFromSelectedDrawings
        // may have returned null.
        return true;
    }
    for (const cNavigationAction& action : kNavigationActions) {
        if (std::strcmp(action.name, name) == 0) {
            action.run(GetCurrentStoryboard(), action.extendSelection);
            return true;
        }
    }
    return false;
}
