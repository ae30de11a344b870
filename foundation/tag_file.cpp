/*
 * Writes and reads a tree of nested chunks over one cFileInterface stream, with mStack holding the
 * chunks now open. When writing, BeginChunk puts down a kind and a zero length, the payload
 * follows, and EndChunk goes back to fill in the length. When reading, EnterChunk checks each
 * header against the end of the enclosing chunk, and EndChunk jumps to the chunk's end. The typed
 * values pass through PutBigEndian and GetBigEndian, so the stored bytes do not depend on the
 * host's byte order. Chunks must be ended innermost first, since EndChunk works on the top of the
 * stack.
 */
#include "foundation/tag_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "foundation/file.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"

namespace {

constexpr int64_t kKindSize = 16;
constexpr int64_t kHeaderSize = 24; // kind and 64-bit length
// Strings are moved through the stream in blocks of this many UTF-16 units.
constexpr int32_t kUnitBlock = 4096;

// High byte first: 0x5E74 is stored as 5E 74.
void StoreUnit(uint8_t* out, char16_t unit) {
    out[0] = uint8_t(unit >> 8);
    out[1] = uint8_t(unit);
}

char16_t LoadUnit(const uint8_t* in) {
    return char16_t((uint32_t(in[0]) << 8) | in[1]);
}

} // namespace

cTagFileInterface::~cTagFileInterface() = default;

// A null stream gets mode 0, for which EndChunk returns 'mode'; the methods that use the stream
// need a real one.
cTagFile::cTagFile(cFileInterface* stream, bool keepStream)
    : mStream(stream), mMode(stream != nullptr ? stream->Mode() : 0), mKeepStream(keepStream), mPeekPending(false) {}

// Nothing is patched here: a written chunk still on the stack keeps the zero length from
// BeginChunk.
cTagFile::~cTagFile() {
    if (!mKeepStream && mStream != nullptr) {
        mStream->Close();
        delete mStream;
    }
}

int64_t cTagFile::Tell() {
    return mStream->Tell();
}

int64_t cTagFile::Size() {
    return mStream->Size();
}

// Counts to the end of the stream, not of the open chunk. A negative size or position counts as
// nothing left, so the string readers refuse instead of reading.
int64_t cTagFile::Remaining() {
    const int64_t size = mStream->Size();
    const int64_t position = mStream->Tell();
    return (size < 0 || position < 0 || position > size) ? 0 : size - position;
}

// With a peeked kind and the stream at 116, the header started at 100. The limit relies on the end
// that EnterChunk stores, so it has meaning only when reading.
void cTagFile::HeaderBounds(int64_t& headerStart, int64_t& limit) {
    // A peeked kind has already been read: the header started 16 bytes back.
    headerStart = mStream->Tell() - (mPeekPending ? kKindSize : 0);
    limit = mStack.empty() ? mStream->Size() : mStack.back().end;
}

// With the stream at the limit and no kind pending, the next EnterChunk at this level finds no
// room for a header and returns false.
void cTagFile::SkipToLimit(int64_t limit) {
    mPeekPending = false;
    mStream->Seek(limit, 0);
}

// The outputs are cleared first, so every false return leaves a zero kind and length. Too little
// room for a header returns without moving the stream; a header that turns out bad after reading
// began skips to the limit.
bool cTagFile::EnterChunk(cGUID& kind, uint64_t& length) {
    kind = cGUID();
    length = 0;
    int64_t headerStart = 0;
    int64_t limit = 0;
    HeaderBounds(headerStart, limit);
    if (headerStart < 0 || limit - headerStart < kHeaderSize) {
        return false;
    }
    cGUID read;
    if (mPeekPending) {
        // The stream already stands behind the peeked kind, so reading it again would take the
        // length for a kind.
        read = mPeekedKind;
        mPeekPending = false;
    } else if (ReadBytes(read.bytes, int32_t(kKindSize)) != 0) {
        SkipToLimit(limit);
        return false;
    }
    const int64_t lengthPosition = mStream->Tell();
    uint64_t stored = 0;
    // The position check also catches a stream that did not advance by exactly the 16 bytes of the
    // kind.
    if (GetBigEndian(stored, 8) != 0 || lengthPosition != headerStart + kKindSize) {
        SkipToLimit(limit);
        return false;
    }
    // The payload must fit in what encloses it; unsigned, so no length can wrap the sum.
    const uint64_t room = uint64_t(limit - (lengthPosition + 8));
    int64_t end = 0;
    bool cut = false;
    // The room cannot be negative, because 24 header bytes were found to fit. With a header at 100
    // and a limit of 200 the payload starts at 124 and the room is 76: a stored 76 ends at 200,
    // while 77 is too long.
    if (stored <= room) {
        end = lengthPosition + 8 + int64_t(stored);
    } else if (mReadCutChunks && (mStack.empty() || mStack.back().cut) && limit == mStream->Size()) {
        // Cut off by the end of the file: the payload is what the file still holds.
        end = limit;
        // The mark lets a child that also runs past the end of the stream be entered; under a
        // parent that is not cut, such a child is refused.
        cut = true;
        ++mCutChunks;
    } else {
        SkipToLimit(limit);
        return false;
    }
    // The end bounds the headers of child chunks and is where EndChunk continues.
    mStack.push_back({lengthPosition, end, cut});
    kind = read;
    length = uint64_t(end - (lengthPosition + 8));
    return true;
}

// Demands room for all 24 header bytes although it reads only 16, so a kind is not reported for a
// header without space for its length. Repeated calls return the stored kind without reading.
// Until the kind is used or dropped, Tell is 16 bytes past the header's start.
bool cTagFile::PeekChunkId(cGUID& kind) {
    kind = cGUID();
    int64_t headerStart = 0;
    int64_t limit = 0;
    HeaderBounds(headerStart, limit);
    if (headerStart < 0 || limit - headerStart < kHeaderSize) {
        return false;
    }
    if (!mPeekPending) {
        if (ReadBytes(mPeekedKind.bytes, int32_t(kKindSize)) != 0) {
            SkipToLimit(limit);
            return false;
        }
        mPeekPending = true;
    }
    kind = mPeekedKind;
    return true;
}

int32_t cTagFile::BeginChunk(const cGUID& kind) {
    WriteGUID(kind);
    // Taken before the zero length is written, so it is the address EndChunk patches. The end
    // stays 0, as writing does not use it.
    mStack.push_back({mStream->Tell(), 0, false});
    return WriteInt64(0);
}

int32_t cTagFile::EndChunk() {
    if (mMode != 1 && mMode != 2) {
        return FourCC("mode");
    }
    if (mStack.empty()) {
        return FourCC("chnk");
    }
    // The chunk leaves the stack before any seek or write, so a failure further on still closes it
    // and a second call would act on its parent.
    const cOpenChunk chunk = mStack.back();
    mStack.pop_back();
    // A kind peeked inside the chunk belongs to it.
    mPeekPending = false;
    if (mMode == 1) {
        return mStream->Seek(chunk.end, 0);
    }
    // The current position counts as the payload's end, so the stream must stand behind the last
    // payload byte when a chunk is ended.
    const int64_t end = mStream->Tell();
    // A position before the payload, or a negative one, would give a negative length.
    if (end < chunk.lengthPosition + 8) {
        return FourCC("seek");
    }
    const int32_t seekResult = mStream->Seek(chunk.lengthPosition, 0);
    if (seekResult != 0) {
        return seekResult;
    }
    // The length leaves out its own 8 bytes: with the field at 16 and the end at 34 it is 10.
    const int32_t written = WriteInt64(end - chunk.lengthPosition - 8);
    // Done even after a short write, so that later output follows the payload instead of
    // overwriting it.
    const int32_t backResult = mStream->Seek(end, 0);
    if (written != 8) {
        return FourCC("writ");
    }
    return backResult;
}

// The payload starts right behind the 8-byte length field.
cFileSubFile* cTagFile::OpenChunkWriter() {
    if (mStack.empty()) {
        return nullptr;
    }
    auto* file = new cFileSubFile();
    file->AttachWrite(mStream, mStack.back().lengthPosition + 8, false);
    return file;
}

// The size comes from the end set by EnterChunk, so this suits chunks opened for reading. For a
// cut chunk it stops at the end of the stream.
cFileSubFile* cTagFile::OpenChunkReader() {
    if (mStack.empty()) {
        return nullptr;
    }
    const cOpenChunk& chunk = mStack.back();
    const int64_t start = chunk.lengthPosition + 8;
    auto* file = new cFileSubFile();
    file->AttachRead(mStream, start, chunk.end - start, false);
    return file;
}

int32_t cTagFile::PutBytes(const void* buffer, int32_t count) {
    return mStream->Write(buffer, count);
}

// Gives 0 or 'writ', unlike the typed writers, which return the byte count; callers must not mix
// up the two conventions.
int32_t cTagFile::WriteBytes(const void* buffer, int32_t count) {
    return PutBytes(buffer, count) == count ? 0 : FourCC("writ");
}

int32_t cTagFile::ReadBytes(void* buffer, int32_t count) {
    return mStream->Read(buffer, count) == count ? 0 : FourCC("read");
}

// The count must be 1 to 8, the size of the buffer. For 0x0102 in 2 bytes the shifts are 8 and 0,
// giving 01 02; bits above the count are dropped.
int32_t cTagFile::PutBigEndian(uint64_t value, int32_t count) {
    uint8_t bytes[8];
    for (int32_t i = 0; i < count; ++i) {
        bytes[i] = uint8_t(value >> (8 * (count - 1 - i)));
    }
    return PutBytes(bytes, count);
}

// The value is cleared before the read, which is how the typed readers come to give zero on
// failure. The count must not exceed 8.
int32_t cTagFile::GetBigEndian(uint64_t& value, int32_t count) {
    uint8_t bytes[8];
    value = 0;
    if (mStream->Read(bytes, count) != count) {
        return FourCC("read");
    }
    for (int32_t i = 0; i < count; ++i) {
        // The bytes 01 02 build up as 0x01, then 0x0102.
        value = (value << 8) | bytes[i];
    }
    return 0;
}

int32_t cTagFile::WriteInt64(int64_t value) {
    return PutBigEndian(uint64_t(value), 8);
}

int32_t cTagFile::WriteUInt64(uint64_t value) {
    return PutBigEndian(value, 8);
}

// The cast keeps the two's-complement bits, so -1 is stored as FF FF FF FF.
int32_t cTagFile::WriteInt32(int32_t value) {
    return PutBigEndian(uint32_t(value), 4);
}

int32_t cTagFile::WriteUInt32(uint32_t value) {
    return PutBigEndian(value, 4);
}

int32_t cTagFile::WriteInt16(int16_t value) {
    return PutBigEndian(uint16_t(value), 2);
}

int32_t cTagFile::WriteUInt16(uint16_t value) {
    return PutBigEndian(value, 2);
}

int32_t cTagFile::WriteInt8(int8_t value) {
    return PutBigEndian(uint8_t(value), 1);
}

int32_t cTagFile::WriteUInt8(uint8_t value) {
    return PutBigEndian(value, 1);
}

// Copies the bit pattern instead of converting the number: 1.0 is stored as 3F F0 and six zero
// bytes.
int32_t cTagFile::WriteDouble(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return PutBigEndian(bits, 8);
}

int32_t cTagFile::WriteFloat(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return PutBigEndian(bits, 4);
}

int32_t cTagFile::WriteBool(bool value) {
    return PutBigEndian(value ? 1u : 0u, 4);
}

// The bytes go out in memory order, with no swapping.
int32_t cTagFile::WriteGUID(const cGUID& id) {
    return PutBytes(id.bytes, int32_t(sizeof id.bytes));
}

int32_t cTagFile::WriteCountedString(const cWString& text) {
    // The count and the units written both use the reduced length, so the reader stays in step: a
    // text of 65537 units is stored as a count of 1 and one unit.
    const int32_t n = text.Length() & 0xFFFF;
    std::string bytes(size_t(2 + 2 * n), '\0');
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    StoreUnit(out, char16_t(n));
    for (int32_t i = 0; i < n; ++i) {
        StoreUnit(out + 2 + 2 * i, text[i]);
    }
    return PutBytes(bytes.data(), int32_t(bytes.size()));
}

// Works through a fixed 8192-byte buffer, so 5000 units go out as blocks of 4096 and 904. The
// first short block ends the loop, and the result is the sum of the bytes accepted so far.
int32_t cTagFile::WriteFixedString(const cWString& text, int32_t n) {
    int64_t total = 0;
    uint8_t block[2 * kUnitBlock];
    for (int32_t done = 0; done < n;) {
        const int32_t units = std::min(kUnitBlock, n - done);
        for (int32_t i = 0; i < units; ++i) {
            const int32_t index = done + i;
            StoreUnit(block + 2 * i, index < text.Length() ? text[index] : u'\0');
        }
        const int32_t written = PutBytes(block, 2 * units);
        if (written > 0) {
            total += written;
        }
        if (written != 2 * units) {
            break;
        }
        done += units;
    }
    // Two bytes per unit can exceed 32 bits for a large n, hence the 64-bit sum and the cap.
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

// Goes through the unsigned type of the same width so that the sign bit lands in the right place:
// FF FE read as int16_t becomes 0xFFFE and then -2.
template <typename T> int32_t cTagFile::GetInteger(T& value) {
    uint64_t bits = 0;
    const int32_t result = GetBigEndian(bits, int32_t(sizeof(T)));
    value = T(std::make_unsigned_t<T>(bits));
    return result;
}

int32_t cTagFile::ReadInt64(int64_t& value) {
    return GetInteger(value);
}

int32_t cTagFile::ReadUInt64(uint64_t& value) {
    return GetInteger(value);
}

int32_t cTagFile::ReadInt32(int32_t& value) {
    return GetInteger(value);
}

int32_t cTagFile::ReadUInt32(uint32_t& value) {
    return GetInteger(value);
}

int32_t cTagFile::ReadInt16(int16_t& value) {
    return GetInteger(value);
}

int32_t cTagFile::ReadUInt16(uint16_t& value) {
    return GetInteger(value);
}

int32_t cTagFile::ReadInt8(int8_t& value) {
    return GetInteger(value);
}

int32_t cTagFile::ReadUInt8(uint8_t& value) {
    return GetInteger(value);
}

int32_t cTagFile::ReadDouble(double& value) {
    uint64_t bits = 0;
    const int32_t result = GetBigEndian(bits, 8);
    std::memcpy(&value, &bits, sizeof value);
    return result;
}

int32_t cTagFile::ReadFloat(float& value) {
    uint64_t bits = 0;
    const int32_t result = GetBigEndian(bits, 4);
    // Narrowed first so that the copy takes the four bytes holding the value, whichever end of the
    // 64-bit integer they are on.
    const auto narrow = uint32_t(bits);
    std::memcpy(&value, &narrow, sizeof value);
    return result;
}

int32_t cTagFile::ReadBool(bool& value) {
    uint64_t bits = 0;
    const int32_t result = GetBigEndian(bits, 4);
    value = bits != 0;
    return result;
}

// Reads into a local buffer, so a short read leaves a cleared id and not a partly filled one.
int32_t cTagFile::ReadGUID(cGUID& id) {
    uint8_t bytes[16] = {};
    const int32_t result = ReadBytes(bytes, int32_t(sizeof bytes));
    id = cGUID();
    if (result == 0) {
        std::memcpy(id.bytes, bytes, sizeof bytes);
    }
    return result;
}

int32_t cTagFile::ReadCountedString(cWString& text) {
    uint64_t count = 0;
    if (Remaining() < 2 || GetBigEndian(count, 2) != 0) {
        text = cWString();
        return FourCC("read");
    }
    const auto n = int32_t(count);
    // Checked before the buffer is allocated, so a count the stream cannot satisfy costs no
    // memory.
    if (Remaining() < 2 * int64_t(n)) {
        text = cWString();
        return FourCC("read");
    }
    // An empty string succeeds and leaves the text as it was, since this method appends.
    if (n == 0) {
        return 0;
    }
    // The big-endian units are read in place and turned round afterwards.
    std::u16string units(size_t(n), u'\0');
    auto* bytes = reinterpret_cast<uint8_t*>(units.data());
    if (mStream->Read(bytes, 2 * n) != 2 * n) {
        text = cWString();
        return FourCC("read");
    }
    // Converting in place works because LoadUnit takes both bytes of a unit before that unit is
    // overwritten, and later units are not yet touched.
    for (int32_t i = 0; i < n; ++i) {
        units[size_t(i)] = LoadUnit(bytes + 2 * i);
    }
    text.Append(units.data(), n);
    return 0;
}

int32_t cTagFile::ReadFixedString(cWString& text, int32_t n) {
    if (n <= 0) {
        return 0;
    }
    // The 64-bit product keeps the byte count from overflowing for a large n.
    if (Remaining() < 2 * int64_t(n)) {
        text = cWString();
        return FourCC("read");
    }
    // Zero units are dropped wherever they stand, not only as padding at the end.
    std::u16string kept;
    uint8_t block[2 * kUnitBlock];
    for (int32_t done = 0; done < n;) {
        const int32_t units = std::min(kUnitBlock, n - done);
        if (mStream->Read(block, 2 * units) != 2 * units) {
            // A failure in a later block drops the units gathered so far and also what the text
            // held before the call.
            text = cWString();
            return FourCC("read");
        }
        for (int32_t i = 0; i < units; ++i) {
            const char16_t unit = LoadUnit(block + 2 * i);
            // The units A, 0, B therefore arrive as AB.
            if (unit != 0) {
                kept.push_back(unit);
            }
        }
        done += units;
    }
    // Appended in one step after all n units were read; the cast fits because at most n units were
    // kept.
    text.Append(kept.data(), int32_t(kept.size()));
    return 0;
}
