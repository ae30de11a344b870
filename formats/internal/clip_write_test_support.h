#pragma once
// Test support for the clip content writers: a memory stream that records its writes and can refuse them, and a walk
// over the chunks of a written stream.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/file.h"

// A memory file that keeps the size of every write and refuses the writes the predicate picks (nothing is stored
// and 0 is returned). The predicate sees the stream before the write and the bytes to be written.
class cRecordingStream : public cFileMemory {
public:
    using tRefuse = std::function<bool(cRecordingStream& stream, const uint8_t* data, int32_t length)>;

    int32_t Write(const void* buffer, int32_t length) override {
        if (refuse && refuse(*this, static_cast<const uint8_t*>(buffer), length)) {
            ++refused;
            return 0;
        }
        writes.push_back(length);
        return cFileMemory::Write(buffer, length);
    }

    // Everything written so far.
    std::vector<uint8_t> Contents() const {
        std::vector<uint8_t> bytes(static_cast<size_t>(const_cast<cRecordingStream*>(this)->Size()));
        if (!bytes.empty())
            CopyTo(bytes.data(), int32_t(bytes.size()));
        return bytes;
    }

    tRefuse refuse;
    std::vector<int32_t> writes;
    int32_t refused = 0;
};

inline uint32_t BigEndian32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

inline uint32_t BigEndian16(const uint8_t* at) {
    return uint32_t(at[0]) << 8 | uint32_t(at[1]);
}

// One chunk of a stream: identifier, offset of its identifier, size field and payload (size bytes, or what is left).
struct cWrittenChunk {
    std::string id;
    size_t offset = 0;
    uint32_t size = 0;
    std::vector<uint8_t> payload;
};

// The chunks from the offset on, each continuing at its payload plus the size rounded up to even. Stops at the end
// or at a chunk whose header does not fit.
inline std::vector<cWrittenChunk> WalkChunks(const std::vector<uint8_t>& bytes, size_t offset) {
    std::vector<cWrittenChunk> chunks;
    while (offset + 8 <= bytes.size()) {
        cWrittenChunk chunk;
        chunk.id.assign(reinterpret_cast<const char*>(&bytes[offset]), 4);
        chunk.offset = offset;
        chunk.size = BigEndian32(&bytes[offset + 4]);
        const size_t start = offset + 8;
        const size_t end = start + chunk.size > bytes.size() ? bytes.size() : start + chunk.size;
        chunk.payload.assign(bytes.begin() + long(start), bytes.begin() + long(end));
        chunks.push_back(chunk);
        offset = start + ((size_t(chunk.size) + 1) & ~size_t(1));
    }
    return chunks;
}

inline std::vector<std::string> ChunkIds(const std::vector<cWrittenChunk>& chunks) {
    std::vector<std::string> ids;
    for (const auto& chunk : chunks)
        ids.push_back(chunk.id);
    return ids;
}
