#pragma once
#include <cstdint>

class cMultiProject;
struct cMovieSource;

// Image sequences and animations loaded into a clip as a new Sequence layer. The frames are decoded into the
// layer's images when the layer is made. Field modes: 0 none, 1 lower field first, 2 upper field first.

// Makes the layer from the opened file: source frames first to last (clamped to the file), as many clip frames
// (more or fewer with `time`, which plays the file at its own frame rate in the clip's document), at the file's
// size centred in the clip or stretched to the clip's size. The layer goes directly above the clip's current layer
// and is named after the path without its extension and final digits. The id of the new layer, or 0 when the
// record is missing, a frame cannot be read, memory is short or the user stops the decoding. The record stays the
// caller's. `fix` is accepted and changes nothing.
int32_t LoadSequenceAsLayer(cMultiProject* clip, cMovieSource* record, const char* path, int32_t first, int32_t last,
                            int32_t fieldMode, bool stretch, bool fix, bool time, bool preload);

// Opens the file as a frame source (LoadImageRecord: a picture with its numbered siblings, an animation or a movie)
// and loads frames first to first + count - 1 of it into the current clip; a count of 0 or less loads every frame
// from frame 0. The new layer's id, or 0 when the file cannot be read or the layer cannot be made. No undo step: the
// caller records one.
int32_t LoadSequenceCommand(const char* path, int32_t fieldMode, bool stretch, bool fix, bool time, int32_t first,
                            int32_t count, bool preload);

// As LoadSequenceCommand into the given clip, without stretching, time or preloading: the clip reader's form for
// clips whose content is an external sequence.
int32_t LoadSequenceLayer(cMultiProject* clip, const char* path, int32_t fieldMode, bool fix, int32_t first,
                          int32_t count);

// The name a layer loaded from the path gets: the path without a four-character extension and, when the path has a
// folder, without the digits that end it ("/seq/shot_0001.png" gives "/seq/shot_", "0001.png" gives "0001").
void SequenceLayerName(const char* path, char* name, int32_t capacity);
