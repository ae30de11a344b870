#pragma once
#include <cstdint>
#include <functional>

class cFilePath;
class cRGBABlock;

// Frames of the current clip written as an image sequence in the current save format: one file per frame, named
// from the output path by its number (shot_0001.png gives shot_0001.png, shot_0002.png ...; a path without a number
// gets a five-digit one before its extension, from 00000), each with the save format's extension and written
// safely (a new file renamed over the old one when complete). A single frame goes to the path unchanged. The
// pending strokes of the current image are stored first, so that the files show the latest pixels. A save format
// without a still writer (the movie formats) fails, as do an empty path, a frame that cannot be composed, a failed
// write and a stop asked through the progress; the files written before stay.

// The whole current clip. False on failure.
bool SaveClipSequence(const cFilePath& path);
// The clip's frames first to last (counted from the clip's first frame); false also when the range is empty or
// leaves the clip.
bool SaveClipSequenceRange(const cFilePath& path, int32_t first, int32_t last);

// Pictures 0 to count - 1 of the given size written the same way: 'frame' fills the image with picture i and
// answers false when it cannot, which ends the save with false.
bool SaveImageSequence(const cFilePath& path, int32_t width, int32_t height, int32_t count,
                       const std::function<bool(int32_t index, cRGBABlock& image)>& frame);
