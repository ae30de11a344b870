#pragma once
#include <cstdint>

// The operations that change which layers the current clip has, their order in the layer list and their place in
// time. Each records one undo step named by its text, or refuses without recording, and ends by refreshing the
// layer panel and the current image. Everything here runs on the user-interface thread. Results: 1 when done, 0
// when refused or when nothing changed.
//
// "The working set" below: when the selection kind is layers, every selected layer plus the current one (in list
// order), else the current layer alone; locked layers are skipped where the operation says so.

class cLayer;
class cWString;

// One place down ("LayerMoveDown") or up ("LayerMoveUp") the layer list; 0 on the bottom (top) layer.
int32_t MoveLayerDown();
int32_t MoveLayerUp();

// A new empty layer of the clip's size and the type, named "Layer N" (the smallest N from 1 no layer name equals,
// without case), directly above the current layer, spanning the current frame only, made current.
int32_t NewLayerAbove(int32_t type);

// A copy of the current layer with the name, directly below it, made current at the current frame.
int32_t DuplicateLayerNamed(const cWString& name);
// "LayerDuplicate": every selected layer gets a copy directly above it; without a selected layer the current layer
// gets one directly below it, which becomes current.
int32_t DuplicateLayers();
// "LayerDuplicateInstances": a copy below the current layer keeping the timing but with every instance start's
// image cleared, unlocked, its colour group reset when that group is locked; made current.
int32_t DuplicateLayerInstances();

// "LayerDelete": the selected unlocked layers other than the current one, then the current one unless locked.
int32_t DeleteLayers();

// A new Sequence layer named `name` spanning only the frame, holding a copy of the current layer's image there,
// directly above the current layer. 0 for a frame outside the current layer. No undo step of its own: the callers
// group it.
int32_t NewLayerFromFrame(int32_t frame, const cWString& name);
// "NewLayersFromSelectedImages": one such layer for each selected frame (last to first), named "<name> (<frame+1>)";
// a selection of more than 3000 frames is refused with a warning.
int32_t NewLayersFromSelectedImages();
// "NewLayerFromSelectedImages": one new layer below the current layer holding the selected range's images.
int32_t NewLayerFromSelectedImages();

// "JoinLayers": the selected layers and the current one, ordered by first frame, copied frame by frame into one new
// Sequence layer below the current layer; the joined unlocked layers are deleted.
int32_t JoinLayers();
// "LayersLink": the working set, ordered by first frame, laid end to end.
int32_t LinkLayers();
// "LayersAlignLeft" / "LayersAlignRight": every unlocked layer of the working set slid so that its first (last) frame
// falls on the current frame.
int32_t AlignLayers(bool right);
// "LayerSlide" (relative: asks an offset) / "LayerSlideTo" (asks a start frame for the current layer).
int32_t SlideLayers(bool relative);
// The timeline's layer drag: every movable layer that is the dragged one, or selected (withSelection), or (mode 3)
// starts at or after it, or (mode 2) starts at or after it in its colour group, slides by delta frames.
int32_t SlideLayersInTime(int32_t delta, cLayer* dragged, bool withSelection, int32_t mode);

// "ResizeLayer": asks a length (default the current layer's) and stretches every unlocked layer of the working set
// to that length from its first frame. "RetimeLayers": asks n (default 1) and stretches them to n + 1 times their
// length. Each selects the working set; 0 when the requester is cancelled or no layer changed.
int32_t AskResizeLayer();
int32_t AskRetimeLayers();

// Splits the layer after frame a: the layer keeps its frames up to a, a new layer directly above it takes the rest.
// 0 when a is before the layer's first frame or not before its last. No undo step of its own.
int32_t SplitLayerAt(cLayer* layer, int32_t a);
// "LayerSplit": around the image selection, else after the current frame.
int32_t SplitLayer();

// The layer panel's drop of the selected layers: every selected unlocked layer moves below the target (or, while
// the target is selected, below the nearest unselected layer above it), in its old order, staying selected.
int32_t MoveSelectedLayersAfter(cLayer* target);

// Runs the arrangement action of that name: true when the name is one of them.
bool RunLayerArrangementAction(const char* name);
