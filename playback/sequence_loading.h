#pragma once
#include <cstdint>

class cLayer;
class cMultiProject;
struct cMovieSource;

// Image sequences and animations loaded into a clip as a new Sequence layer. The layer's images are the frames of a
// packed source over the file, decoded from the file when they are first needed (at once with `preload`); the file
// is opened through the packed sources' opener. Field modes: 0 none, 1 lower field first, 2 upper field first.

// Makes the layer from the opened file: source frames first to last (clamped to the file), as many clip frames
// (more or fewer with `time`, which plays the file at its own frame rate in the clip's document), at the file's
// size centred in the clip or stretched to the clip's size. The layer goes directly above the clip's current layer
// and is named after the path without its extension and final digits. The id of the new layer, or 0 when the
// record or the path is missing or memory is short. A frame that cannot be read later shows nothing. The record stays
// the caller's. `fix` is accepted and changes nothing.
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

// The clip reader's form for a layer that shows a movie or image-sequence file: frames first to first + count - 1
// (a count of 0 or less: every frame from 0; never more than the file holds), read under the alpha load mode, twice
// as many clip frames with field mode 1 or 2 (each field a frame, blended from the fields). The decode size is the clip's, the file's own when
// sizeFlags holds 2; a 720 x 480 file is decoded 486 lines high when sizeFlags holds 4 or 8. The picture is centred
// in the clip. The new Image layer goes after the clip's last layer and is named with the path; null when the file
// cannot be read or the layer cannot be made. `doubling` changes nothing.
cLayer* LoadMovieLayer(cMultiProject* clip, const char* path, int32_t fieldMode, bool doubling, int32_t first,
                       int32_t count, int32_t sizeFlags, int32_t alphaLoadMode);

// The name a layer loaded from the path gets: the path without a four-character extension and, when the path has a
// folder, without the digits that end it ("/seq/shot_0001.png" gives "/seq/shot_", "0001.png" gives "0001").
void SequenceLayerName(const char* path, char* name, int32_t capacity);
