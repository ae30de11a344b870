#pragma once
#include <cstdint>
#include <vector>

#include "foundation/guid.h"

class cFileInterface;
class cFileSubFile;
class cWString;

// The program's binary container: a tree of chunks, each a 16-byte cGUID kind, an unsigned 64-bit big-endian payload
// length and the payload, which holds big-endian typed values, further chunks, or both. There is no file header and
// no padding. A tag file works over a stream opened either for reading (mode 1) or for writing (mode 2); it keeps the
// stack of open chunks and patches each chunk's length when the writer ends it.
//
// Result codes: 'writ' and 'read' for short transfers, 'mode' when the stream was neither reading nor writing,
// 'chnk' from EndChunk with no chunk open, 'seek' when the stream cannot be positioned. The typed writers return
// the bytes the stream accepted.
class cTagFileInterface {
public:
    virtual ~cTagFileInterface();

    virtual int64_t Tell() = 0;
    virtual int64_t Size() = 0;

    // Reads the next chunk header and opens the chunk. False, with an all-zero kind and a length of 0, at the end of
    // the enclosing chunk (or of the stream at the top level), and when the header is cut short or announces more
    // payload than the enclosing chunk or the stream holds; a damaged header ends the enclosing chunk.
    virtual bool EnterChunk(cGUID& kind, uint64_t& length) = 0;
    // Writes the kind and a zero length that EndChunk patches. Returns what the stream's write of the length gave.
    virtual int32_t BeginChunk(const cGUID& kind) = 0;
    // Writing: patches the open chunk's length. Reading: continues after the open chunk, however much of it was read.
    virtual int32_t EndChunk() = 0;
    // A file that writes the open chunk's payload from its start, leaving the stream after what it wrote; null when
    // no chunk is open. The caller deletes it.
    virtual cFileSubFile* OpenChunkWriter() = 0;

    virtual int32_t WriteBytes(const void* buffer, int32_t count) = 0;
    virtual int32_t WriteInt64(int64_t value) = 0;
    virtual int32_t WriteUInt64(uint64_t value) = 0;
    virtual int32_t WriteInt32(int32_t value) = 0;
    virtual int32_t WriteUInt32(uint32_t value) = 0;
    virtual int32_t WriteInt16(int16_t value) = 0;
    virtual int32_t WriteUInt16(uint16_t value) = 0;
    virtual int32_t WriteInt8(int8_t value) = 0;
    virtual int32_t WriteUInt8(uint8_t value) = 0;
    virtual int32_t WriteDouble(double value) = 0;
    virtual int32_t WriteFloat(float value) = 0;
    // Exactly n UTF-16 units: the text's, cut at n, then zero units. Nothing for n <= 0.
    virtual int32_t WriteFixedString(const cWString& text, int32_t n) = 0;
    // An unsigned 16-bit unit count (the length modulo 65536), then that many units.
    virtual int32_t WriteCountedString(const cWString& text) = 0;
    virtual int32_t WriteGUID(const cGUID& id) = 0;

    // The kind of the next chunk without its length; the next EnterChunk uses it. False and an all-zero kind at the
    // end, as EnterChunk.
    virtual bool PeekChunkId(cGUID& kind) = 0;
    // A file that reads exactly the open chunk's payload; reading through it moves the tag file's position. Null when
    // no chunk is open. The caller deletes it.
    virtual cFileSubFile* OpenChunkReader() = 0;

    // The typed readers give 0, or 'read' with a zero value when the stream ends inside the value.
    virtual int32_t ReadBytes(void* buffer, int32_t count) = 0;
    virtual int32_t ReadInt64(int64_t& value) = 0;
    virtual int32_t ReadUInt64(uint64_t& value) = 0;
    virtual int32_t ReadInt32(int32_t& value) = 0;
    virtual int32_t ReadUInt32(uint32_t& value) = 0;
    virtual int32_t ReadInt16(int16_t& value) = 0;
    virtual int32_t ReadUInt16(uint16_t& value) = 0;
    virtual int32_t ReadInt8(int8_t& value) = 0;
    virtual int32_t ReadUInt8(uint8_t& value) = 0;
    virtual int32_t ReadDouble(double& value) = 0;
    virtual int32_t ReadFloat(float& value) = 0;
    // Appends the non-zero units of the next n units. When fewer than 2 n bytes remain in the stream, the text
    // becomes empty, nothing is read and the result is 'read'.
    virtual int32_t ReadFixedString(cWString& text, int32_t n) = 0;
    // Appends the units of a counted string. When the count or the units it promises are not all in the stream, the
    // text becomes empty and the result is 'read' (a count that was there has been consumed).
    virtual int32_t ReadCountedString(cWString& text) = 0;
    virtual int32_t ReadGUID(cGUID& id) = 0;
};

class cTagFile : public cTagFileInterface {
public:
    // The stream's mode is taken now. Unless keepStream, the tag file closes and deletes the stream when it goes.
    // Chunks still open then are not finished.
    cTagFile(cFileInterface* stream, bool keepStream);
    ~cTagFile() override;
    cTagFile(const cTagFile&) = delete;
    cTagFile& operator=(const cTagFile&) = delete;

    int64_t Tell() override;
    int64_t Size() override;

    bool EnterChunk(cGUID& kind, uint64_t& length) override;
    int32_t BeginChunk(const cGUID& kind) override;
    int32_t EndChunk() override;
    cFileSubFile* OpenChunkWriter() override;

    int32_t WriteBytes(const void* buffer, int32_t count) override;
    int32_t WriteInt64(int64_t value) override;
    int32_t WriteUInt64(uint64_t value) override;
    int32_t WriteInt32(int32_t value) override;
    int32_t WriteUInt32(uint32_t value) override;
    int32_t WriteInt16(int16_t value) override;
    int32_t WriteUInt16(uint16_t value) override;
    int32_t WriteInt8(int8_t value) override;
    int32_t WriteUInt8(uint8_t value) override;
    int32_t WriteDouble(double value) override;
    int32_t WriteFloat(float value) override;
    int32_t WriteFixedString(const cWString& text, int32_t n) override;
    int32_t WriteCountedString(const cWString& text) override;
    int32_t WriteGUID(const cGUID& id) override;

    bool PeekChunkId(cGUID& kind) override;
    cFileSubFile* OpenChunkReader() override;

    int32_t ReadBytes(void* buffer, int32_t count) override;
    int32_t ReadInt64(int64_t& value) override;
    int32_t ReadUInt64(uint64_t& value) override;
    int32_t ReadInt32(int32_t& value) override;
    int32_t ReadUInt32(uint32_t& value) override;
    int32_t ReadInt16(int16_t& value) override;
    int32_t ReadUInt16(uint16_t& value) override;
    int32_t ReadInt8(int8_t& value) override;
    int32_t ReadUInt8(uint8_t& value) override;
    int32_t ReadDouble(double& value) override;
    int32_t ReadFloat(float& value) override;
    int32_t ReadFixedString(cWString& text, int32_t n) override;
    int32_t ReadCountedString(cWString& text) override;
    int32_t ReadGUID(cGUID& id) override;

    // Reading a file that was cut short (an interrupted copy): a chunk whose payload runs past the end of the stream,
    // at the top level or inside chunks that were all cut so, is entered anyway and ends where the stream ends (its
    // length is what the stream holds of it), so that what lies before the cut can be read. A chunk that runs past an intact parent is still refused. Off by
    // default.
    void SetReadCutChunks(bool read) { mReadCutChunks = read; }
    // How many chunks were entered cut short.
    int32_t CountCutChunks() const { return mCutChunks; }

    // A bool is stored as a 32-bit 1 or 0; any non-zero value reads as true.
    int32_t WriteBool(bool value);
    int32_t ReadBool(bool& value);

private:
    struct cOpenChunk {
        int64_t lengthPosition; // where the chunk's 8-byte length field starts
        int64_t end;            // reading: the first byte after the payload
        bool cut;               // reading: the stored length ran past the end of the stream
    };

    // Where the next chunk header would start and where the enclosing chunk (or the stream) ends.
    void HeaderBounds(int64_t& headerStart, int64_t& limit);
    // Ends the enclosing level after a damaged header: the rest of it is not read.
    void SkipToLimit(int64_t limit);
    // Writes count bytes and returns what the stream accepted.
    int32_t PutBytes(const void* buffer, int32_t count);
    // Reads exactly count bytes of a big-endian value; 'read' when fewer came.
    int32_t GetBigEndian(uint64_t& value, int32_t count);
    // The same for an integer of sizeof(T) bytes, stored as the two's-complement value of those bits.
    template <typename T> int32_t GetInteger(T& value);
    int32_t PutBigEndian(uint64_t value, int32_t count);
    int64_t Remaining();

    cFileInterface* mStream;
    int32_t mMode;
    bool mKeepStream;
    std::vector<cOpenChunk> mStack;
    cGUID mPeekedKind;
    bool mPeekPending;
    bool mReadCutChunks = false;
    int32_t mCutChunks = 0;
};
