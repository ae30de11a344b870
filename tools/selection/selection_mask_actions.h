#pragma once
// What the selection actions and the selection tool do to the current clip's selection as a whole. An empty
// selection is left alone by both (inverting nothing selects nothing). User-interface thread only.

#include <cstdint>

// Clears the selection (with undo) and redraws the clip; the stencil goes off with it unless layer stencils remain.
void ClearSelectionMask();
// Inverts the selection (with undo) and redraws the clip.
void InvertSelectionMask();
// Whether the current clip's selection has no byte set (no selection made yet counts as empty).
bool IsSelectionMaskEmpty();

// Copies the selected part of the current image into a new layer directly above the current layer, which becomes
// current at the current frame; the cut also clears the selected part from the current image. One undo step. 1 when
// a layer was made.
int32_t CopySelectionToLayer();
int32_t CutSelectionToLayer();
// Copies the selected pixels of the current image into a new still custom brush of the selection's bounding box,
// placed where it was taken; the cut also clears them from the current image (with undo). The brush cut tool is made
// current first; with a brush the freehand line is chosen in the main panel, without one the selection tool is made
// current. 1 when a brush was made (nothing is made for an empty selection).
int32_t CopySelectionToBrush();
int32_t CutSelectionToBrush();
// Lets the layer model mask the images it copies with the current clip's selection (at start).
void InstallSelectionLayerHooks();
