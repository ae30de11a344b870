#pragma once
#include <cstdint>

#include "document/layer_scribbles.h"
#include "foundation/value_array.h"

class cLayer;

// The commands of the layer menu for Scribbles layers. Each does nothing unless the layer is a Scribbles layer, and
// each records its change for undo.

// Makes the layer's source ids equal to the list (one undo entry when anything changed). No refresh.
void SetScribblesSourceLayers(cLayer* layer, const cValueArray<int32_t>& ids);

// New animation layers above the layer from the chosen colours of its colour list: one Sequence layer per colour when
// perColour is set, else one for all of them together. antiAlias smooths the edges of the flat colour areas;
// sourceVisibility 1 hides the Scribbles layer, 0 shows it.
void ExtractScribbleColors(cLayer* layer, const tScribblesColorList& colors, bool perColour, bool antiAlias,
                           int32_t sourceVisibility);

// Puts the drawing of the current frame into every empty drawing of the layer.
void FillEmptyScribbleDrawings(cLayer* layer);

// Puts the drawing of the current frame into every drawing that has its name.
void CopyDrawingToSameNamed(cLayer* layer);

// Gives the layer a drawing of its own wherever a source layer changes image, widening it to the sources' frames;
// with clear set those drawings are cleared.
void FollowSourceExposures(cLayer* layer, bool clear);

// The actions "LayerScribblesActivateApplyChanges", "LayerScribblesInactivateApplyChanges" and
// "LayerScribblesToggleApplyChanges" on the current layer when it is a Scribbles layer, with a layer panel refresh.
// False for another name.
bool RunScribblesApplyChangesAction(const char* name);
