// Check values of the clip content streams of a project file.
#include "document/file/internal/clip_chunk_checks.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "document/file/internal/clip_read_state.h"
#include "foundation/file.h"
#include "foundation/result_code.h"
#include "foundation/tag_file.h"

namespace {

constexpr int64_t kFormHeader = 12;
constexpr int32_t kBlock = 65536;
// Offsets and lengths are 32-bit, as the form's own size is.
constexpr int64_t kMostOffset = 0xFFFFFFFFll;

// The CRC-32 of `length` bytes of the stream from `offset`; false when they are not all there.
bool CrcOfRange(cFileInterface& stream, int64_t offset, int64_t length, uint8_t* block, int32_t blockBytes,
                uint32_t& crc) {
    if (stream.Seek(offset, 0) != 0) {
        return false;
    }
    // libdeflate's CRC-32 is zlib's (the same values), at several times its speed: every byte of the clip stream
    // passes here once when a project is saved and once when it is opened.
    uint32_t value = libdeflate_crc32(0, nullptr, 0);
    while (length > 0) {
        // Bytes the stream can lend are taken where they lie.
        const int32_t lent = int32_t(std::min<int64_t>(length, kBlock));
        if (const uint8_t* bytes = stream.Peek(lent)) {
            value = libdeflate_crc32(value, bytes, size_t(lent));
            if (stream.Seek(lent, 1) != 0) {
                return false;
            }
            length -= lent;
            continue;
        }
        const int32_t wanted = int32_t(std::min<int64_t>(length, blockBytes));
        if (stream.Read(block, wanted) != wanted) {
            return false;
        }
        value = libdeflate_crc32(value, block, size_t(wanted));
        length -= wanted;
    }
    crc = value;
    return true;
}

} // namespace

std::vector<cClipChunkCheck> ListClipChunkChecks(cFileInterface& stream) {
    std::vector<cClipChunkCheck> checks;
    const int64_t end = stream.Size();
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlock]);
    if (!block || end > kMostOffset) {
        return {};
    }
    for (int64_t at = kFormHeader; at < end;) {
        uint8_t head[8];
        if (end - at < 8 || stream.Seek(at, 0) != 0 || stream.Read(head, 8) != 8) {
            return {};
        }
        const int64_t length = 8 + ((int64_t(ClipBigEndian32(head + 4)) + 1) & ~int64_t(1));
        cClipChunkCheck check;
        check.offset = uint32_t(at);
        check.length = uint32_t(std::min(length, end - at));
        if (length > end - at || !CrcOfRange(stream, at, check.length, block.get(), kBlock, check.crc)) {
            return {};
        }
        checks.push_back(check);
        at += length;
    }
    stream.Seek(end, 0);
    return checks;
}

int32_t cClipChunkCheckWriter::Write(const void* buffer, int32_t length) {
    const int64_t at = mStream.Tell();
    const int32_t written = mStream.Write(buffer, length);
    if (!mInOrder || length <= 0) {
        return written;
    }
    if (written != length) {
        mInOrder = false;
    } else if (at == mEnd) {
        Take(static_cast<const uint8_t*>(buffer), length);
    } else if (at < 0 || at + length > kFormHeader) {
        // Only the form header (its size, patched last) lies outside every check.
        mInOrder = false;
    }
    return written;
}

void cClipChunkCheckWriter::Take(const uint8_t* bytes, int64_t length) {
    while (length > 0) {
        if (mEnd < kFormHeader) {
            const int64_t skipped = std::min(length, kFormHeader - mEnd);
            bytes += skipped;
            length -= skipped;
            mEnd += skipped;
            continue;
        }
        if (mChunkStart < 0) {
            mChunkStart = mEnd;
            mChunkLength = 0;
            mCrc = libdeflate_crc32(0, nullptr, 0);
        }
        const int64_t taken = mEnd - mChunkStart;
        int64_t piece = 0;
        if (taken < 8) {
            // The header: its size field tells where the chunk ends (payload and pad byte).
            piece = std::min(length, 8 - taken);
            std::memcpy(mHead + taken, bytes, size_t(piece));
            if (taken + piece == 8) {
                mChunkLength = 8 + ((int64_t(ClipBigEndian32(mHead + 4)) + 1) & ~int64_t(1));
            }
        } else {
            piece = std::min(length, mChunkLength - taken);
        }
        mCrc = libdeflate_crc32(mCrc, bytes, size_t(piece));
        bytes += piece;
        length -= piece;
        mEnd += piece;
        if (mChunkLength > 0 && mEnd - mChunkStart == mChunkLength) {
            cClipChunkCheck check;
            check.offset = uint32_t(mChunkStart);
            check.length = uint32_t(mChunkLength);
            check.crc = mCrc;
            mChecks.push_back(check);
            mChunkStart = -1;
        }
    }
}

std::vector<cClipChunkCheck> cClipChunkCheckWriter::Checks() {
    // A stream whose bytes did not all pass in order, or whose size is not what passed, is read back.
    if (!mInOrder || mStream.Size() != mEnd) {
        return ListClipChunkChecks(mStream);
    }
    mStream.Seek(mEnd, 0);
    // As read back: a chunk cut short by the end of the stream leaves no checks at all.
    if (mChunkStart >= 0 || mEnd > kMostOffset) {
        return {};
    }
    return mChecks;
}

int32_t WriteClipChunkChecks(cTagFile& file, const std::vector<cClipChunkCheck>& checks) {
    if (file.WriteUInt32(uint32_t(checks.size())) != 4) {
        return FourCC("writ");
    }
    for (const cClipChunkCheck& check : checks) {
        if (file.WriteUInt32(check.offset) != 4 || file.WriteUInt32(check.length) != 4 ||
            file.WriteUInt32(check.crc) != 4) {
            return FourCC("writ");
        }
    }
    return 0;
}

bool ReadClipChunkChecks(cTagFile& file, uint64_t length, std::vector<cClipChunkCheck>& checks) {
    uint32_t count = 0;
    if (length < 4 || file.ReadUInt32(count) != 0 || (length - 4) / 12 != count || (length - 4) % 12 != 0) {
        return false;
    }
    checks.resize(count);
    for (cClipChunkCheck& check : checks) {
        if (file.ReadUInt32(check.offset) != 0 || file.ReadUInt32(check.length) != 0 ||
            file.ReadUInt32(check.crc) != 0) {
            checks.clear();
            return false;
        }
    }
    return true;
}

bool IsDamagedClipChunk(cFileInterface& stream, const std::vector<cClipChunkCheck>& checks, size_t& next,
                        int64_t offset) {
    auto found = checks.end();
    for (size_t i = next; i < checks.size() && int64_t(checks[i].offset) <= offset; ++i) {
        if (int64_t(checks[i].offset) == offset) {
            found = checks.begin() + std::ptrdiff_t(i);
            break;
        }
    }
    if (found == checks.end()) {
        // Out of order (reading went on elsewhere after damage, or the list is not in stream order).
        found = std::find_if(checks.begin(), checks.end(),
                             [offset](const cClipChunkCheck& check) { return int64_t(check.offset) == offset; });
        if (found == checks.end()) {
            return false;
        }
    }
    next = size_t(found - checks.begin()) + 1;
    // One block on the stack: CrcOfRange reads through it, and the stream's read-ahead window keeps the bytes for
    // the chunk's reading.
    uint8_t block[4096];
    uint32_t crc = 0;
    return !CrcOfRange(stream, found->offset, found->length, block, sizeof(block), crc) || crc != found->crc;
}
