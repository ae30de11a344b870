#pragma once
#include <cstdint>

#include "document/document.h"

// Clip by clip work on a storyboard: moving the current clip (each move an undoable activation), selecting clips
// (the selection kind 6 with the clips' selected flags), copying the selected clips to the internal clipboard,
// pasting them back, removing them, and new clips and projects from them. User-interface thread only.

// Moves. With extendSelection false the selection ends first; with it true the move extends the clip selection:
// DrawingNext and DrawingPrev add the new current clip, the others select the range from the old current clip to the
// new one. A move without a target (ShotNext in the last shot, ShotPrev in the first, an empty storyboard) changes
// nothing else.
void DrawingFirst(cStoryboard* document, bool extendSelection);
void DrawingLast(cStoryboard* document, bool extendSelection);
// Wrap around at the ends of the storyboard.
void DrawingNext(cStoryboard* document, bool extendSelection);
void DrawingPrev(cStoryboard* document, bool extendSelection);
void ShotHead(cStoryboard* document, bool extendSelection);
void ShotTail(cStoryboard* document, bool extendSelection);
// The first clip of the next shot; the last clip of the previous shot.
void ShotNext(cStoryboard* document, bool extendSelection);
void ShotPrev(cStoryboard* document, bool extendSelection);

// Selection: kind 6 becomes current and the clips are added to it (clips selected before stay selected).
void SelectAllDrawings(cStoryboard* document);
// The clips from the current one to the given one, in either direction.
void SelectDrawingRange(cStoryboard* document, cStoryboard::cDrawing* drawing);

// Copies of the selected clips, in storyboard order, become the clipboard's content of kind 6. False when the
// clipboard could not take them.
bool CopySelectedDrawings(cStoryboard* document);
// The clipboard's free function for content of kind 6: deletes the clips and the array.
void FreeClipboardDrawings(void* data);
// Inserts copies of the clipboard's clips into the current clip's shot before the current clip (after it when
// `after`), then removes the selected clips: one undo step. A locked document only gets the feedback sound.
void PasteDrawings(cStoryboard* document, bool after);
// Removes the selected clips as one undo step (the current clip last). A locked document only gets the feedback
// sound.
void RemoveSelectedDrawings(cStoryboard* document);
// A new project of the document's format holding copies of the selected clips in one shot, activated. Null (and
// nothing made) unless the clip selection is current and holds clips.
cStoryboard* NewFromSelectedDrawings(cStoryboard* document);
// A new clip right after the current one (at the end of the last shot without a current clip), made current when
// `activate`. Null when the clip cannot be made.
cStoryboard::cDrawing* InsertDrawingAfterCurrent(cStoryboard* document, bool activate);

// Runs the navigation action of that name ("StoryboardDrawingFirst", ..., their "Selection" variants and
// "StoryboardNewFromSelectedDrawings") on the current storyboard: true when the name is one of them.
bool RunStoryboardNavigationAction(const char* name);
