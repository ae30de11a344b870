/*
 * Turns argument-less action calls into operations on whatever document and clip are current at
 * that moment. An edit first passes EditableDocument, which also applies the lock; visibility and
 * copying need only DocumentWithClip, and navigation hands the current document straight on. The
 * work itself is done by the document, its shots and the navigation functions, so the code here
 * chooses targets and insertion indices. The shared state is the program's current document,
 * current clip and selection, looked up afresh by each action.
 */
#include "storyboard/storyboard_actions.h"

#include <cstdint>

#include "config/localisation.h"
#include "document/storyboard/clip_split.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/selection.h"
#include "document/shot.h"
#include "document/storyboard_navigation.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "gui/value_requester.h"
#include "sound/sound_files.h"
#include "storyboard/storyboard_sound.h"

namespace {

using cActionShot = cStoryboard::cShot;
using cActionDrawing = cStoryboard::cDrawing;

constexpr uint32_t kTextRenameClip = 9528605;
// The search list of the document that finds moved sound files.
constexpr int32_t kSoundSearchList = 1;

// The current document when it has a current clip, else null.
cStoryboard* DocumentWithClip() {
    cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr && document->GetCurrentDrawing() != nullptr ? document : nullptr;
}

// The current document with a current clip and an unlocked storyboard; null (after the beep for a locked one)
// otherwise.
cStoryboard* EditableDocument() {
    cStoryboard* document = DocumentWithClip();
    // The lock is tested only once a document with a clip is known, so there is no beep when there
    // is nothing to edit. A result that isn't null also guarantees a current clip, which the
    // callers use without a test of their own.
    return document != nullptr && !RefuseLockedStoryboard(document) ? document : nullptr;
}

// The callback gets the current clip and returns its new hidden state, worked out before
// HideDrawing changes anything. A plain function pointer is enough because the lambdas passed in
// capture nothing.
void SetCurrentClipHidden(bool (*hidden)(const cActionDrawing*)) {
    if (cStoryboard* document = DocumentWithClip()) {
        cActionDrawing* current = document->GetCurrentDrawing();
        document->HideDrawing(current, hidden(current));
    }
}

void ReloadSoundFiles(cStoryboard* document, const cFilePathList& files) {
    if (files.Count() > 0) {
        cFilePathList& searchList = document->GetSearchList(kSoundSearchList);
        // The list is the document's own, taken by reference, so prompting stays switched on after
        // the reload. Without files the setting is left as it was.
        searchList.SetNoPrompt(false);
        nSound::ReloadSoundFiles(files, searchList);
    }
    // Outside the test on purpose of the rule that the panel is refreshed even when no file was
    // found.
    nMainWindow::Hooks().RefreshClipPanel();
}

// A null result means that no document was made; the current one then stays current.
void MakeCurrentWhenMade(cStoryboard* made) {
    if (made != nullptr) {
        made->Activate();
    }
}

} // namespace

bool RefuseLockedStoryboard(cStoryboard* document) {
    if (document == nullptr || !document->IsLocked()) {
        return false;
    }
    nToolkit::Hooks().PlayFeedbackSound(0);
    return true;
}

// ---- Editing rows ----

void StoryboardDrawingDuplicate() {
    if (cStoryboard* document = EditableDocument()) {
        document->DuplicateDrawing(document->GetCurrentDrawing());
    }
}

void StoryboardDrawingSplit() {
    // Called for its lock test and beep alone: the cut below works on the current clip's content,
    // not on a document passed to it.
    if (EditableDocument() == nullptr) {
        return;
    }
    if (cMultiProject* clip = GetCurrentProject()) {
        // Both halves are new clip objects in the storyboard, so a pointer to the clip taken
        // before the cut no longer names one of its clips.
        SplitClipAt(clip->mCurrentFrame);
    }
}

void StoryboardDrawingNew() {
    if (cStoryboard* document = EditableDocument()) {
        cActionDrawing* current = document->GetCurrentDrawing();
        cActionShot* shot = current->mShot;
        // The index is the place the new clip takes. After the last of two clips it is 1 + 1 = 2,
        // the shot's clip count, which appends.
        document->NewDrawing(shot, shot->GetDrawingIndex(current) + 1, true);
    }
}

void StoryboardDrawingNewBefore() {
    if (cStoryboard* document = EditableDocument()) {
        cActionDrawing* current = document->GetCurrentDrawing();
        cActionShot* shot = current->mShot;
        // The new clip takes the current clip's own index and moves that clip one place on.
        document->NewDrawing(shot, shot->GetDrawingIndex(current), true);
    }
}

void StoryboardDrawingRemove() {
    if (cStoryboard* document = EditableDocument()) {
        // The clip after the removed one becomes current; when the storyboard's second shot
        // follows, removing the last clip of the first shot makes its preceding clip current
        // instead.
        document->RemoveDrawing(document->GetCurrentDrawing());
    }
}

void StoryboardShotDuplicate() {
    if (cStoryboard* document = EditableDocument()) {
        // The original clip stays current, not its copy.
        document->DuplicateShot(document->GetCurrentDrawing()->mShot);
    }
}

void StoryboardShotNew() {
    if (cStoryboard* document = EditableDocument()) {
        document->NewShot(document->GetShotIndex(document->GetCurrentDrawing()->mShot) + 1, true);
    }
}

void StoryboardShotNewBefore() {
    if (cStoryboard* document = EditableDocument()) {
        // With the second shot current the index is 1: the new shot takes that place and the
        // current shot moves to 2.
        document->NewShot(document->GetShotIndex(document->GetCurrentDrawing()->mShot), true);
    }
}

void StoryboardShotRemove() {
    if (cStoryboard* document = EditableDocument()) {
        document->RemoveShot(document->GetCurrentDrawing()->mShot);
    }
}

void StoryboardShotSplit() {
    if (cStoryboard* document = EditableDocument()) {
        cActionDrawing* current = document->GetCurrentDrawing();
        // The index names the first clip that moves. In a shot c d e f with d current it is 1 + 1
        // = 2, so e and f leave. On the last clip it equals the clip count and nothing is left to
        // move.
        document->SplitShot(current->mShot, current->mShot->GetDrawingIndex(current) + 1);
    }
}

void StoryboardShotJoin() {
    if (cStoryboard* document = EditableDocument()) {
        document->JoinShot(document->GetCurrentDrawing()->mShot);
    }
}

// ---- Visibility rows ----

void StoryboardDrawingToggleVisibility() {
    SetCurrentClipHidden([](const cActionDrawing* drawing) { return !drawing->IsHidden(); });
}

void StoryboardDrawingShow() {
    // Setting the state a clip already has records no undo step.
    SetCurrentClipHidden([](const cActionDrawing*) { return false; });
}

void StoryboardDrawingHide() {
    SetCurrentClipHidden([](const cActionDrawing*) { return true; });
}

// ---- Navigation rows ----

void StoryboardDrawingNext() {
    // No test for a document here: the navigation functions deal with null themselves. The flag is
    // false for a plain row and true for its Selection row.
    DrawingNext(GetCurrentStoryboard(), false);
}

void StoryboardDrawingNextSelection() {
    DrawingNext(GetCurrentStoryboard(), true);
}

void StoryboardDrawingPrev() {
    DrawingPrev(GetCurrentStoryboard(), false);
}

void StoryboardDrawingPrevSelection() {
    DrawingPrev(GetCurrentStoryboard(), true);
}

void StoryboardDrawingFirst() {
    DrawingFirst(GetCurrentStoryboard(), false);
}

void StoryboardDrawingFirstSelection() {
    DrawingFirst(GetCurrentStoryboard(), true);
}

void StoryboardDrawingLast() {
    DrawingLast(GetCurrentStoryboard(), false);
}

void StoryboardDrawingLastSelection() {
    DrawingLast(GetCurrentStoryboard(), true);
}

void StoryboardShotNext() {
    // The first clip of the next shot becomes current, wherever in its shot the old one stood.
    ShotNext(GetCurrentStoryboard(), false);
}

void StoryboardShotNextSelection() {
    ShotNext(GetCurrentStoryboard(), true);
}

void StoryboardShotPrev() {
    ShotPrev(GetCurrentStoryboard(), false);
}

void StoryboardShotPrevSelection() {
    ShotPrev(GetCurrentStoryboard(), true);
}

void StoryboardShotHead() {
    ShotHead(GetCurrentStoryboard(), false);
}

void StoryboardShotHeadSelection() {
    ShotHead(GetCurrentStoryboard(), true);
}

void StoryboardShotTail() {
    ShotTail(GetCurrentStoryboard(), false);
}

void StoryboardShotTailSelection() {
    ShotTail(GetCurrentStoryboard(), true);
}

// ---- Copies ----

void StoryboardNewFromSelectedDrawings() {
    // The selection is tested by the function called. The copies follow storyboard order, not the
    // order in which the clips were selected.
    NewFromSelectedDrawings(GetCurrentStoryboard());
}

void StoryboardCopyCurrentClip() {
    cStoryboard* document = DocumentWithClip();
    if (document == nullptr) {
        return;
    }
    // Ending the selection first drops clips selected earlier, which would otherwise be copied
    // too. The clip kind must then be set before Select, since CopySelectedDrawings takes its
    // clips from that selection.
    SetSelectionKind(kSelectionNone);
    SetSelectionKind(kSelectionClips);
    document->GetCurrentDrawing()->Select();
    nStoryboard::Hooks().RefreshStoryboardPanel(false);
    CopySelectedDrawings(document);
    // Ends the temporary selection; the one held before the copy is not brought back.
    SetSelectionKind(kSelectionNone);
}

// ---- Operations without a row ----

void JoinCurrentClipWithNext() {
    if (cStoryboard* document = EditableDocument()) {
        // The next clip may lie in the following shot: with shots a b and c d e f and b current, c
        // is merged into b and leaves its shot.
        document->MergeDrawing(document->GetCurrentDrawing());
    }
}

void ReloadClipSoundFiles() {
    if (cStoryboard* document = DocumentWithClip()) {
        cFilePathList files;
        document->GetCurrentDrawing()->CollectSoundFiles(files);
        ReloadSoundFiles(document, files);
    }
}

void ReloadDocumentSoundFiles() {
    // A document is enough here, as no current clip is used.
    if (cStoryboard* document = GetCurrentStoryboard()) {
        cFilePathList files;
        document->CollectSoundFiles(files);
        ReloadSoundFiles(document, files);
    }
}

void CopyStoryboardToNewDocument() {
    if (cStoryboard* document = GetCurrentStoryboard()) {
        // True keeps the structure: two shots with six clips give two shots with six clips. False,
        // as below, gives one shot with one clip.
        MakeCurrentWhenMade(document->RenderThroughCamera(true));
    }
}

void RenderStoryboardToNewDocument() {
    if (cStoryboard* document = GetCurrentStoryboard()) {
        MakeCurrentWhenMade(document->RenderThroughCamera(false));
    }
}

void RenameCurrentClip() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    // The requester edits a copy, so a cancelled request leaves the clip's name alone.
    cWString name = clip->mName;
    if (RequestString(GetLocalizedText(kTextRenameClip), &name) == 0) {
        // Calls the overload that takes the name, not this function again; it is reached only when
        // the requester returns 0.
        RenameCurrentClip(name);
    }
}

void ImportStoryboardSound() {
    LoadStoryboardSound();
}
