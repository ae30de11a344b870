#pragma once

// Image marks: a number on each frame entry of a Sequence or Scribbles layer, 0 for none and 1 to 12 naming one of
// the clip's colour groups. The operations that set, remove, toggle, clear and find them are members of
// cMultiProject (multi_project.h); this header holds the program-wide search options and the wanted values.

#include <cstdint>

// The wanted value of the searches and removals that matches every mark; any other wanted value matches only an
// equal mark (so 0 matches frames without a mark).
constexpr uint32_t kAnyImageMark = 13;

bool ImageMarkMatches(uint32_t mark, uint32_t wanted);

// LoopX: the searches wrap around in time within the layer. LoopY: they continue into the clip's other layers.
// Both false at start; each setter ends by announcing the change of marks (the panels redraw).
void SetImageMarkLoopX(bool on);
bool GetImageMarkLoopX();
void SetImageMarkLoopY(bool on);
bool GetImageMarkLoopY();
