#pragma once
// What a copy of a clip's content takes over from the clip besides its layers (document/document.cpp).

#include <cstdint>
#include <utility>
#include <vector>

class cMultiProject;

// Display, background, mark, exposure-sheet, camera, guideline, note, settings, information, source and sound state
// of the clip, copied into the copy (whose layers are already in place, for the exposure-sheet sources to find).
void CopyClipState(cMultiProject* copy, cMultiProject* clip);

// Scribbles layers of a copy take their sources from the copies of their sources: ids pairs each layer id of the
// original with the id of its copy. Sources whose layer was not copied are dropped; every frame is queued again.
void RelinkScribblesSources(cMultiProject* copy, const cMultiProject* original,
                            const std::vector<std::pair<int32_t, int32_t>>& ids);
