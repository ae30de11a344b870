#pragma once
#include <cstdint>
#include <vector>

class cLayer;
class cMultiProject;
class cRGBABlock;
struct cMovieSource;

// Photoshop documents as this program writes them: version 1, 8-bit RGB, PackBits-coded rows, a resolution of 72
// pixels per inch. A flat file has no layers; a layered file has one layer per image (red, green, blue and
// transparency, straight colours, cut to the box of its visible pixels) and a merged image of the premultiplied
// colours without alpha. Each writer writes the whole file at the path in one call: 0, or -1 after a warning (the
// file cannot be created, text 2364; a write failed, text 2365). Sizes beyond 30000 pixels a side and more than
// 32767 layers are refused (-1); layer names are cut to 255 bytes.

// One image, flat.
int32_t WritePSDImage(const char* path, const cRGBABlock& image);
// Each frame of the source is a layer, frame 0 at the bottom, named by its number from 1; the merged image is frame 0.
int32_t WritePSDAnimation(const char* path, cMovieSource& source);
// Each drawing of the clip is a layer (CollectPSDLayerEntries), named "<layer>-<frame>"; the merged image is the
// clip's current frame on its background.
int32_t WritePSDClipDrawings(const char* path, cMultiProject& clip);
// Each layer of the clip as it shows at the frame is a layer, bottom first; the merged image is that frame on the
// clip's background.
int32_t WritePSDClipAtFrame(const char* path, cMultiProject& clip, int32_t frame);

struct cPSDLayerEntry {
    cLayer* layer = nullptr;
    int32_t frame = 0;
};
// The drawings of the clip, bottom layer first: each frame where a Sequence or Scribbles layer starts a new
// drawing, and the first frame of every other layer.
std::vector<cPSDLayerEntry> CollectPSDLayerEntries(const cMultiProject& clip);
