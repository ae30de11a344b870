#pragma once
// What a copy of a clip's content takes over from the clip besides its layers (document/document.cpp).

class cMultiProject;

// Display, background, mark, exposure-sheet, camera, guideline, note, settings, information, source and sound state
// of the clip, copied into the copy (whose layers are already in place, for the exposure-sheet sources to find).
void CopyClipState(cMultiProject* copy, cMultiProject* clip);
