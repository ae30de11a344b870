#pragma once
#include <cstdint>
#include <vector>

class cFileInterface;
class cRGBABlock;

// The "XS24" preview chunk of the IFF writers: id, size 3 x (w x h + 2) rounded up to even, width and height (16-bit
// big-endian), two zero bytes and w x h pixels as red, green, blue, padded to even. The preview fits into 128 x 128
// with the image's aspect kept. Appended at the file's current position; true when the whole chunk was written.
// When the preview cannot be made the out-of-memory warning is shown and nothing is written (true: the surrounding
// file is still complete).
bool WriteThumbnailChunkToFile(cFileInterface* file, const cRGBABlock* image);

// The payload of an "XS24" chunk for a preview that is already made: width, height, two zero bytes, then the pixels
// as red, green, blue, rows top to bottom. Appended to `out`.
void AppendThumbnailPayload(std::vector<uint8_t>& out, const cRGBABlock& preview);
