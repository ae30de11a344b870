// fuzz-deps: corvana_foundation
// Project files and clip content are tag files from outside. Walking any byte string as a chunk tree, with every
// reader the program applies to chunk payloads, must stay inside the data: every chunk entered lies inside what
// encloses it, leaving it lands exactly at its end, and no string is longer than the data could hold.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/file.h"
#include "foundation/pointer_array.h"
#include "foundation/string_map.h"
#include "foundation/tag_file.h"
#include "foundation/user_data.h"
#include "foundation/wide_string.h"

namespace {

constexpr int32_t kMaxDepth = 64;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Reads the payload of the chunk just entered in a way chosen by its kind's first byte.
void ReadPayload(cTagFile& tag, const cGUID& kind, int64_t size) {
    switch (kind.bytes[0] % 8) {
    case 0: {
        int64_t a = 0;
        int32_t b = 0;
        int16_t c = 0;
        int8_t d = 0;
        double e = 0;
        float f = 0;
        bool g = false;
        cGUID h;
        tag.ReadInt64(a);
        tag.ReadInt32(b);
        tag.ReadInt16(c);
        tag.ReadInt8(d);
        tag.ReadDouble(e);
        tag.ReadFloat(f);
        tag.ReadBool(g);
        tag.ReadGUID(h);
        break;
    }
    case 1: {
        cWString text;
        tag.ReadCountedString(text);
        Check(text.Length() <= size / 2);
        break;
    }
    case 2: {
        cWString text;
        tag.ReadFixedString(text, kind.bytes[1] * 64 + kind.bytes[2]);
        Check(text.Length() <= size / 2);
        break;
    }
    case 3: {
        const cStringMap map(tag);
        Check(map.Count() <= size / 4);
        break;
    }
    case 4: {
        cPointerArray list;
        UserDataRead(list, tag);
        Check(list.Count() <= size / 6);
        UserDataClear(list);
        break;
    }
    case 5: {
        std::unique_ptr<cFileSubFile> reader(tag.OpenChunkReader());
        uint8_t buffer[256];
        while (reader != nullptr && reader->Read(buffer, sizeof buffer) > 0) {
        }
        break;
    }
    default:
        break; // sub-chunks only
    }
}

void Walk(cTagFile& tag, int32_t depth, int64_t limit, int64_t size) {
    cGUID kind;
    uint64_t length = 0;
    for (;;) {
        if ((kind.bytes[3] & 1) != 0) {
            cGUID peeked;
            if (!tag.PeekChunkId(peeked)) {
                break;
            }
        }
        const int64_t headerEnd = tag.Tell();
        if (!tag.EnterChunk(kind, length)) {
            Check(!kind.IsSet() && length == 0);
            break;
        }
        const int64_t payloadStart = tag.Tell();
        Check(payloadStart >= headerEnd && payloadStart <= limit);
        Check(length <= uint64_t(limit - payloadStart));
        const int64_t end = payloadStart + int64_t(length);
        ReadPayload(tag, kind, size);
        if (depth < kMaxDepth && (kind.bytes[0] & 8) == 0) {
            Walk(tag, depth + 1, end, size);
        }
        Check(tag.EndChunk() == 0);
        Check(tag.Tell() == end);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // Once as any reader walks it, once as the project reader does, taking chunks cut off by the end of the data.
    for (const bool cut : {false, true}) {
        cFileMemory file(data, int64_t(size));
        cTagFile tag(&file, true);
        tag.SetReadCutChunks(cut);
        Walk(tag, 0, int64_t(size), int64_t(size));
        Check(tag.EndChunk() != 0); // nothing is left open
        Check(cut || tag.CountCutChunks() == 0);
    }
    return 0;
}
