#pragma once
#include <cstdint>
#include <vector>

class cFileInterface;
class cTagFile;

// Check values of a clip content stream, stored in the project file beside the stream: for every chunk at the top of
// the form, where it starts, how many bytes it takes (header and payload) and the CRC-32 of those bytes. A reader
// that finds a chunk whose bytes no longer give its check value knows that chunk is damaged, although its structure
// may still read (changed pixels, changed settings). Files written before the check values, and readers that do not
// know them, read the stream as before.
struct cClipChunkCheck {
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t crc = 0;
};

// The checks of the stream's chunks, read back from its start (the stream is left at its end). Empty when the stream
// cannot be read back or its chunks do not fill it.
std::vector<cClipChunkCheck> ListClipChunkChecks(cFileInterface& stream);
// The checks as the check chunk's payload holds them: a count, then offset, length and CRC of each, big-endian.
int32_t WriteClipChunkChecks(cTagFile& file, const std::vector<cClipChunkCheck>& checks);
// Reads them back (the tag file inside the check chunk); false when the payload is not a whole list.
bool ReadClipChunkChecks(cTagFile& file, uint64_t length, std::vector<cClipChunkCheck>& checks);
// Whether the chunk that starts at `offset` has a check whose bytes in the stream do not give its check value
// (missing bytes included). `next` is where the search for the check starts, and is left after the check found: a
// reader that asks for its chunks in stream order finds each check at once. Checking each chunk just before it is
// read lets the reading find the chunk's bytes in the stream's read-ahead window, rather than reading the stream
// twice. The stream's position is not kept.
bool IsDamagedClipChunk(cFileInterface& stream, const std::vector<cClipChunkCheck>& checks, size_t& next,
                        int64_t offset);
