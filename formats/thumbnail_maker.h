#pragma once
#include <cstdint>

class cFilePath;
class cRGBABlock;

// A preview of an image or movie file for browsers and pickers: a new image fitting 128 x 128 (owned by the caller)
// of the file's picture at the frame. For frame 0 the preview stored in the file is taken when it has one. Null for
// the extensions that never hold pictures (the file is not opened), for a file no reader recognises and when memory
// runs out. A picture that fails to load is not reported: the preview then shows a cleared image.
cRGBABlock* MakeThumbnail(const cFilePath& path, int32_t frame);
