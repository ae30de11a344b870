#pragma once
// What the selection actions and the selection tool do to the current clip's selection as a whole. An empty
// selection is left alone by both (inverting nothing selects nothing). User-interface thread only.

// Clears the selection (with undo) and redraws the clip; the stencil goes off with it unless layer stencils remain.
void ClearSelectionMask();
// Inverts the selection (with undo) and redraws the clip.
void InvertSelectionMask();
// Whether the current clip's selection has no byte set (no selection made yet counts as empty).
bool IsSelectionMaskEmpty();
