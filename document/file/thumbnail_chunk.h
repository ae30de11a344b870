#pragma once
#include <cstdint>
#include <vector>

class cFileInterface;
class cRGBABlock;

// The "XS24" preview chunk of the IFF writers: id, size 3 x (w x h + 2) rounded up to even, width and height (16-bit
// big-endian), two zero bytes and w x h pixels as red, green, blue, padded to even. The preview fits into 128 x 128
// with the image's aspect kept (an image that fits already is taken at its size), and the current clip's background
// is laid behind it when that clip shows a plain colour or the checkerboard; otherwise the stored (premultiplied)
// colour bytes go out as they are.
//
// When the preview or its bytes cannot be made the out-of-memory warning is shown and nothing is written: the
// surrounding file is still complete. The writers append at the current position and give true when the whole chunk
// (or nothing, as above) was written, false after a short write.
bool WriteThumbnailChunkToFile(cFileInterface* file, const cRGBABlock* image);
// The same bytes through an open file descriptor.
bool WriteThumbnailChunk(int descriptor, const cRGBABlock* image);
// The same bytes appended to `out` (nothing after the warning, as above).
void AppendThumbnailChunk(std::vector<uint8_t>& out, const cRGBABlock& image);

// The payload of an "XS24" chunk for a preview that is already made: width, height, two zero bytes, then the pixels
// as red, green, blue, rows top to bottom. Appended to `out`.
void AppendThumbnailPayload(std::vector<uint8_t>& out, const cRGBABlock& preview);
