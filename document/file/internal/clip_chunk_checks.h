#pragma once
#include <cstdint>
#include <vector>

#include "foundation/file.h"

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

// A stream that a clip content stream is written through: it passes everything on to the stream below and works out
// the check values of the chunks from the bytes on their way, so that they need not be read back. Bytes written
// anywhere but at the end of what was written (a size field patched afterwards, a chunk taken back), other than in
// the form header, leave the checks to be read back from the stream below, as does any write that fails.
class cClipChunkCheckWriter final : public cFileInterface {
public:
    explicit cClipChunkCheckWriter(cFileInterface& stream) : mStream(stream) {}
    cClipChunkCheckWriter(const cClipChunkCheckWriter&) = delete;
    cClipChunkCheckWriter& operator=(const cClipChunkCheckWriter&) = delete;

    // The checks of everything written, as ListClipChunkChecks would read them back (which it does when the bytes
    // did not all pass in order); the stream below is left at its end.
    std::vector<cClipChunkCheck> Checks();
    // Whether every byte passed in order, so that Checks needs no reading back.
    bool TookEveryByteInOrder() const { return mInOrder; }

    int32_t Close() override { return mStream.Close(); }
    int32_t OpenReadWrite(const cFilePath& path) override { return mStream.OpenReadWrite(path); }
    int32_t OpenRead(const cFilePath& path) override { return mStream.OpenRead(path); }
    int32_t OpenWrite(const cFilePath& path) override { return mStream.OpenWrite(path); }
    int32_t Read(void* buffer, int32_t length) override { return mStream.Read(buffer, length); }
    const uint8_t* Peek(int32_t length) override { return mStream.Peek(length); }
    int32_t Write(const void* buffer, int32_t length) override;
    int32_t Seek(int64_t offset, int32_t origin) override { return mStream.Seek(offset, origin); }
    int64_t Tell() const override { return mStream.Tell(); }
    int64_t Size() override { return mStream.Size(); }
    bool IsOpen() const override { return mStream.IsOpen(); }
    int32_t Mode() const override { return mStream.Mode(); }
    void SetDeleteOnClose() override { mStream.SetDeleteOnClose(); }

private:
    void Take(const uint8_t* bytes, int64_t length);

    cFileInterface& mStream;
    bool mInOrder = true;
    int64_t mEnd = 0;          // bytes taken in order
    int64_t mChunkStart = -1;  // where the chunk being taken starts; -1 before the first
    int64_t mChunkLength = 0;  // its header and payload, once its header is whole
    uint8_t mHead[8] = {};
    uint32_t mCrc = 0;
    std::vector<cClipChunkCheck> mChecks;
};
