#pragma once
// Test support for the clip content writers: the hooks a writer asks, a memory stream that records its writes and can
// refuse them, and a walk over the chunks of a written stream.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/clip_settings.h"
#include "foundation/compressor_multi_thread.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

// The hooks installed while the object lives: the clip-info hooks answer "SaveProject"/"ZlibCompression" with the
// test's setting ("0" unless changed; the caller's default while it is unset), and the warnings shown are counted.
class cClipWriteHooks : public nClipInfo::cClipInfoHooks {
public:
    cClipWriteHooks() {
        sWarnings = 0;
        nClipInfo::InstallHooks(this);
        nBase::nUserInteraction::SetWarningHook(&CountWarning);
    }
    ~cClipWriteHooks() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nClipInfo::InstallHooks(nullptr);
    }
    cClipWriteHooks(const cClipWriteHooks&) = delete;
    cClipWriteHooks& operator=(const cClipWriteHooks&) = delete;

    cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) override {
        if (mSet && section == cWString(u"SaveProject") && key == cWString(u"ZlibCompression"))
            return mCompression;
        return defaultValue;
    }
    // The stored compression setting; null leaves it unset.
    void SetCompression(const char16_t* value) {
        mSet = value != nullptr;
        mCompression = cWString(value != nullptr ? value : u"");
    }
    int32_t Warnings() const { return sWarnings; }

private:
    static void CountWarning(const cWString&, const cWString&) { ++sWarnings; }

    static inline int32_t sWarnings = 0;
    bool mSet = true;
    cWString mCompression = cWString(u"0");
};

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

// What a compressed container (its first byte; its size field follows the four-byte tag) decompresses to; empty when
// it does not decompress.
inline std::vector<uint8_t> DecompressContainer(const uint8_t* container) {
    nBase::cDecompressorMultiThread decompressor;
    if (decompressor.Decompress(container, BigEndian32(container + 4)) != 0)
        return {};
    std::vector<uint8_t> out(static_cast<size_t>(decompressor.UncompressedSize()));
    decompressor.CopyOut(out.data(), int64_t(out.size()));
    return out;
}

inline std::vector<std::string> ChunkIds(const std::vector<cWrittenChunk>& chunks) {
    std::vector<std::string> ids;
    for (const auto& chunk : chunks)
        ids.push_back(chunk.id);
    return ids;
}
