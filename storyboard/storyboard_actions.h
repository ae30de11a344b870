#pragma once
// The storyboard's shot and clip actions: the bodies of the action rows that edit and walk the storyboard of the
// current document, and the storyboard operations that the main menu, the storyboard tool bar, the clip panes and
// the storyboard sound panel call directly. Each acts on the current document and its current clip (and through it
// on the shot holding that clip), keeps no state of its own and does nothing without a current document or clip.
// User-interface thread only.
//
// Editing actions first test the document's storyboard lock (cStoryboard::IsLocked, set from the storyboard panel):
// while it is set they only sound the warning beep and change nothing. Navigation, visibility, copy and new-document
// actions never test it. Each edit is one undo step of the document's history, named by the edit.

class cStoryboard;

// True, after the warning beep, when the document's storyboard is locked: the caller then changes nothing. False
// for an unlocked document and for none.
bool RefuseLockedStoryboard(cStoryboard* document);

// ---- Editing rows (lock test) ----
// A copy of the current clip right after it.
void StoryboardDrawingDuplicate();
// Cuts the current clip in two at its current frame; the second part becomes current.
void StoryboardDrawingSplit();
// A new clip right after (before) the current clip in its shot, made current.
void StoryboardDrawingNew();
void StoryboardDrawingNewBefore();
// Removes the current clip (the only clip of a shot takes its shot with it).
void StoryboardDrawingRemove();
// A copy of the current shot right after it.
void StoryboardShotDuplicate();
// A new shot after (before) the current shot, its clip made current.
void StoryboardShotNew();
void StoryboardShotNewBefore();
// Removes the shot of the current clip.
void StoryboardShotRemove();
// Cuts the current shot after the current clip: the later clips go, in order, into a new shot right after it.
// Nothing when the current clip is the last of its shot.
void StoryboardShotSplit();
// Appends the clips of the following shot to the current shot; nothing on the last shot.
void StoryboardShotJoin();

// ---- Visibility rows (no lock test) ----
void StoryboardDrawingToggleVisibility();
void StoryboardDrawingShow();
void StoryboardDrawingHide();

// ---- Navigation rows ----
// The plain rows end the selection first. DrawingNextSelection and DrawingPrevSelection add the new current clip to
// the storyboard clip selection; the other Selection rows select every clip between the old and the new current
// clip. Next and Prev wrap around the storyboard; ShotNext on the last shot and ShotPrev on the first change nothing.
void StoryboardDrawingNext();
void StoryboardDrawingNextSelection();
void StoryboardDrawingPrev();
void StoryboardDrawingPrevSelection();
void StoryboardDrawingFirst();
void StoryboardDrawingFirstSelection();
void StoryboardDrawingLast();
void StoryboardDrawingLastSelection();
void StoryboardShotNext();
void StoryboardShotNextSelection();
void StoryboardShotPrev();
void StoryboardShotPrevSelection();
void StoryboardShotHead();
void StoryboardShotHeadSelection();
void StoryboardShotTail();
void StoryboardShotTailSelection();

// ---- Copies ----
// While storyboard clips hold the selection and some are selected: a new document of the current one's format with
// copies of them in one shot, made current.
void StoryboardNewFromSelectedDrawings();
// Puts the current clip alone on the program's clipboard; the selection is empty afterwards.
void StoryboardCopyCurrentClip();

// ---- Operations without a row ----
// Lock test; merges the clip after the current one (in storyboard order) into it. Nothing after the last clip.
void JoinCurrentClipWithNext();
// Reloads the sound files of the current clip's tracks (of every clip and the document's own tracks), looking for
// moved files through the document's sound search list, then refreshes the clip panel.
void ReloadClipSoundFiles();
void ReloadDocumentSoundFiles();
// A new document holding a copy of every shot and clip made through the camera (the whole storyboard rendered into
// one clip); made current when it could be made.
void CopyStoryboardToNewDocument();
void RenderStoryboardToNewDocument();
// Asks for the current clip's new name (its name as the default) and stores it; the main window's title follows.
void RenameCurrentClip();
// The file browser for a sound file that joins the storyboard's own sound tracks.
void ImportStoryboardSound();
