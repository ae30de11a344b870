#pragma once
#include <cstdint>

class cLayer;

// Frame edits at one frame of every unlocked layer of the current clip at once, and moves or copies of a run of
// frames from one layer into another (or into itself). Each edit is one undo step that undoes and redoes exactly;
// the clip's bookmarks move with the frames.

// count exposures after frame a of every unlocked layer that holds a; later layers move count frames on.
void AddExposuresInAllLayers(int32_t frame, int32_t count);
// count copies of frame a in every unlocked layer that holds a; later layers move count frames on.
void DuplicateFramesInAllLayers(int32_t frame, int32_t count);
// count empty frames starting at a in every unlocked layer with first <= a <= last + 1; later layers move on.
void InsertEmptyFramesInAllLayers(int32_t frame, int32_t count);
// Deletes the frames a .. a + count - 1 of every unlocked layer; later layers move back, a layer lying wholly inside
// the range is removed (unless the user declines, when it only loses the frames).
void DeleteFramesInAllLayers(int32_t frame, int32_t count);

// Puts count frames of source starting at sourceFrame into target starting at targetFrame, overwriting the target's
// frames there; a move (copy clear) within one layer also clears the vacated source frames. False (nothing changed)
// when the layer types do not go together.
bool PutFramesIntoLayer(cLayer* source, int32_t sourceFrame, cLayer* target, int32_t targetFrame, int32_t count,
                        bool copy);
// Inserts count frames of source starting at sourceFrame before the target's frame targetFrame; the target's later
// frames move on. False (nothing changed) when the layer types do not go together.
bool InsertFramesIntoLayer(cLayer* source, int32_t sourceFrame, cLayer* target, int32_t targetFrame, int32_t count);
