// The reader of the clip content stream: the "FORM"/"CRVP" container, the chunk loop, the clip-level chunks and the
// finishing of the clip. The layer chunks are read in clip_layers_read.cpp, the chunks of older clip files in
// clip_older_chunks.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "document/file/clip_content.h"
#include "document/document.h"
#include "document/image_list.h"
#include "document/file/internal/clip_chunk_checks.h"
#include "document/file/internal/clip_read_state.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/pack_slot.h"
#include "document/file/xsheet_source_keys.h"
#include "foundation/config_file.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

namespace {

namespace nUI = nBase::nUserInteraction;

constexpr uint32_t kTextReadingClip = 3332;
constexpr uint32_t kTextDiskFull = 60060;

// The most bytes the reader keeps of the fixed records; longer payloads are skipped after them.
constexpr int64_t kMostGlobalBytes = 8;
constexpr int64_t kMostLocationBytes = 8;
constexpr int64_t kMostWordBytes = 16;

// "TLNT": tiles of 512 x 200 pixels, at most 5 bytes per pixel when run-length coded.
constexpr int64_t kNotesTileWidth = 512;
constexpr int64_t kNotesTileHeight = 200;
constexpr int64_t kNotesEntryBuffer = kNotesTileWidth * kNotesTileHeight * 5;
constexpr int64_t kNotesHeaderBytes = 80;

// A clip of this many layers takes no more (the layer reader ends the reading there).
constexpr int32_t kMostLayersRead = 1000000;

// "XSRC": more sources than this are not read (the panel numbers them with two digits).
constexpr int32_t kMostXSheetSources = 10000;

const cWString kXSheetSection(u"XSheet Sources");

// Reads the size field and up to `most` bytes of the payload into bytes; the stream is then at the payload's even
// end. Returns the bytes read, -1 when the size field is missing.
int64_t ReadSmallPayload(cFileInterface& stream, uint8_t* bytes, int64_t most) {
    cClipChunkSpan span;
    if (!BeginClipChunk(stream, span)) {
        return -1;
    }
    const int32_t got = ReadClipPayloadStart(stream, span, bytes, most);
    EndClipChunk(stream, span);
    return got;
}

cMultiProject* CreateClip(cClipReadState& state) {
    if (state.width <= 0 || state.height <= 0) {
        return nullptr;
    }
    const double aspect = state.aspectX != 0 ? double(state.aspectY) / double(state.aspectX) : 1.0;
    auto* clip =
        new (std::nothrow) cMultiProject(state.width, state.height, cWString(), 30.0, aspect, 0, 0, state.document);
    if (clip != nullptr && !clip->HasLayers()) {
        cMultiProject::Close(clip);
        return nullptr;
    }
    return clip;
}

eClipChunk ReadDisplayGlobals(cClipReadState& state) {
    uint8_t bytes[kMostGlobalBytes] = {};
    const int64_t got = ReadSmallPayload(*state.stream, bytes, kMostGlobalBytes);
    if (got < 0) {
        return eClipChunk::kEndLoop;
    }
    if (got >= 4) {
        state.displayWidth = ClipBigEndian16(bytes);
        state.displayHeight = ClipBigEndian16(bytes + 2);
    }
    if (got >= 6) {
        state.compression = ClipBigEndian16(bytes + 4);
    }
    if (got >= 8) {
        state.aspectX = bytes[6];
        state.aspectY = bytes[7];
    }
    state.dgblSeen = true;
    return eClipChunk::kContinue;
}

// "DPEL": the bit offset of each element grows by its depth; the four channels must land on four distinct whole
// bytes of the pixel, otherwise the stream's pixels are taken as the writer's own layout.
eClipChunk ReadPixelElements(cClipReadState& state) {
    cFileInterface& stream = *state.stream;
    cClipChunkSpan span;
    if (!BeginClipChunk(stream, span)) {
        return eClipChunk::kEndLoop;
    }
    uint32_t count = 0;
    int32_t offsets[4] = {-1, -1, -1, -1}; // red, green, blue, alpha, in bits
    bool whole = true;
    if (span.size >= 4 && ReadClipUInt32(stream, count)) {
        const uint32_t fitting = uint32_t(std::min<int64_t>(count, (span.size - 4) / 4));
        int64_t bit = 0;
        for (uint32_t i = 0; i < fitting; ++i) {
            uint8_t element[4];
            if (stream.Read(element, 4) != 4) {
                break;
            }
            const uint16_t type = ClipBigEndian16(element);
            const uint16_t depth = ClipBigEndian16(element + 2);
            const int32_t channel = type == 1 ? 0 : type == 2 ? 1 : type == 3 ? 2 : type == 17 ? 3 : -1;
            if (channel >= 0) {
                if (bit % 8 != 0 || bit >= 32) {
                    whole = false;
                } else {
                    offsets[channel] = int32_t(bit);
                }
            }
            bit += depth;
        }
    }
    EndClipChunk(stream, span);
    bool seen[4] = {};
    bool valid = whole;
    for (int32_t offset : offsets) {
        const int32_t position = offset / 8;
        if (offset < 0 || seen[position]) {
            valid = false;
            break;
        }
        seen[position] = true;
    }
    if (valid) {
        state.redPos = offsets[0] / 8;
        state.greenPos = offsets[1] / 8;
        state.bluePos = offsets[2] / 8;
        state.alphaPos = offsets[3] / 8;
    } else {
        state.redPos = state.greenPos = state.bluePos = state.alphaPos = -1;
    }
    return eClipChunk::kContinue;
}

eClipChunk ReadLocation(cClipReadState& state) {
    uint8_t bytes[kMostLocationBytes] = {};
    const int64_t got = ReadSmallPayload(*state.stream, bytes, kMostLocationBytes);
    if (got < 0) {
        return eClipChunk::kEndLoop;
    }
    // A second location record cannot make a second clip.
    if (state.clip != nullptr) {
        return eClipChunk::kContinue;
    }
    state.width = got >= 2 ? ClipBigEndian16(bytes) : 0;
    state.height = got >= 4 ? ClipBigEndian16(bytes + 2) : 0;
    state.dlocSeen = true;
    state.clip = CreateClip(state);
    return state.clip != nullptr ? eClipChunk::kContinue : eClipChunk::kEndLoop;
}

// "BGMD" and "CRLR": the first four bytes of the payload.
eClipChunk ReadWord(cClipReadState& state, uint32_t& value, bool& read) {
    uint8_t bytes[kMostWordBytes] = {};
    const int64_t got = ReadSmallPayload(*state.stream, bytes, kMostWordBytes);
    if (got < 0) {
        return eClipChunk::kEndLoop;
    }
    if (got >= 4) {
        value = ClipBigEndian32(bytes);
        read = true;
    }
    return eClipChunk::kContinue;
}

eClipChunk ReadAspectRatio(cClipReadState& state) {
    uint8_t bytes[8] = {};
    const int64_t got = ReadSmallPayload(*state.stream, bytes, 8);
    if (got < 0) {
        return eClipChunk::kEndLoop;
    }
    if (got == 8) {
        const int32_t denominator = int32_t(ClipBigEndian32(bytes));
        const int32_t numerator = int32_t(ClipBigEndian32(bytes + 4));
        // Only a positive ratio can be a pixel aspect; the clip keeps its own otherwise.
        if (denominator != 0 && double(numerator) / double(denominator) > 0.0) {
            state.clip->SetPixelAspect(double(numerator) / double(denominator));
        }
    }
    return eClipChunk::kContinue;
}

eClipChunk ReadBackgroundColor(cClipReadState& state, uint32_t& color) {
    uint8_t bytes[4] = {};
    const int64_t got = ReadSmallPayload(*state.stream, bytes, 4);
    if (got < 0) {
        return eClipChunk::kEndLoop;
    }
    if (got == 4) {
        color = uint32_t(bytes[3]) << 24 | uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]);
    }
    return eClipChunk::kContinue;
}

eClipChunk ReadFields(cClipReadState& state) {
    uint8_t bytes[8] = {};
    const int64_t got = ReadSmallPayload(*state.stream, bytes, 8);
    if (got < 0) {
        return eClipChunk::kEndLoop;
    }
    if (got >= 4) {
        const int32_t value = int32_t(ClipBigEndian32(bytes));
        state.clip->mFieldOrder = value <= 5 ? 0 : value - 5;
    }
    if (got >= 8) {
        // A start frame past what a time code names is held there, and counted as a damaged part.
        const int32_t stored = int32_t(ClipBigEndian32(bytes + 4));
        state.clip->SetStartFrame(stored);
        if (state.clip->GetStartFrame() != stored) {
            ++state.skippedParts;
        }
    }
    return eClipChunk::kContinue;
}

eClipChunk ReadMarks(cClipReadState& state) {
    cFileInterface& stream = *state.stream;
    cClipChunkSpan span;
    if (!BeginClipChunk(stream, span)) {
        return eClipChunk::kEndLoop;
    }
    const int64_t count = span.size / 8;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t entry[8];
        if (stream.Read(entry, 8) != 8) {
            break;
        }
        state.clip->mMarks.Append(int32_t(ClipBigEndian32(entry)));
    }
    return EndClipChunk(stream, span);
}

eClipChunk ReadImageMarks(cClipReadState& state) {
    cFileInterface& stream = *state.stream;
    cClipChunkSpan span;
    if (!BeginClipChunk(stream, span)) {
        return eClipChunk::kEndLoop;
    }
    const int64_t count = span.size / 12;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t entry[12];
        const int32_t got = stream.Read(entry, 12);
        if (got < 8) {
            break;
        }
        cClipImageMark mark;
        mark.layer = int32_t(ClipBigEndian32(entry));
        mark.frame = int32_t(ClipBigEndian32(entry + 4));
        mark.mark = got == 12 ? ClipBigEndian32(entry + 8) : 1;
        state.imageMarks.push_back(mark);
        if (got < 12) {
            break;
        }
    }
    return EndClipChunk(stream, span);
}

eClipChunk ReadXSheetSettings(cClipReadState& state) {
    uint8_t bytes[12] = {};
    const int64_t got = ReadSmallPayload(*state.stream, bytes, 12);
    if (got < 0) {
        return eClipChunk::kEndLoop;
    }
    cMultiProject& clip = *state.clip;
    if (got >= 4) {
        const int32_t width = int32_t(ClipBigEndian32(bytes));
        clip.mXSheetCustomWidth = width >= 1 && width <= 128 ? 1 : 0;
        clip.mXSheetColumnWidth = width >= 60 && width <= 128 ? width : 60;
    }
    if (got >= 8) {
        clip.mXSheetSecondSwitch = ClipBigEndian32(bytes + 4) != 0 ? 1 : 0;
    }
    clip.mXSheetSplitRatio = 0.5;
    if (got >= 12) {
        int32_t ratio = int32_t(ClipBigEndian32(bytes + 8));
        if (ratio < 1000 || ratio > 9000) {
            ratio = 5000;
        }
        clip.mXSheetSplitRatio = ratio * 0.0001;
    }
    return eClipChunk::kContinue;
}

// "TLNT": the header names the tile size; every entry must fit the entry buffer and the chunk, and must decode to
// exactly one tile, or it is left out. Reading stops at the first entry that does not fit.
eClipChunk ReadTimelineNotes(cClipReadState& state) {
    cFileInterface& stream = *state.stream;
    cClipChunkSpan span;
    if (!BeginClipChunk(stream, span)) {
        return eClipChunk::kEndLoop;
    }
    const int64_t end = span.start + span.size;
    uint8_t header[kNotesHeaderBytes];
    if (span.size >= kNotesHeaderBytes && stream.Read(header, int32_t(kNotesHeaderBytes)) == kNotesHeaderBytes &&
        ClipBigEndian32(header) == kNotesTileWidth && ClipBigEndian32(header + 4) == kNotesTileHeight) {
        const uint32_t count = ClipBigEndian32(header + 12);
        std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t(kNotesEntryBuffer)]);
        std::unique_ptr<uint8_t[]> tile(new (std::nothrow) uint8_t[size_t(kNotesTileWidth * kNotesTileHeight * 4)]);
        for (uint32_t i = 0; i < count && data && tile; ++i) {
            uint8_t entry[8];
            if (end - stream.Tell() < 8 || stream.Read(entry, 8) != 8) {
                break;
            }
            const int32_t key = int32_t(ClipBigEndian32(entry));
            const int64_t length = ClipBigEndian32(entry + 4);
            if (length > kNotesEntryBuffer || length > end - stream.Tell() ||
                stream.Read(data.get(), int32_t(length)) != length) {
                ++state.skippedParts;
                break;
            }
            RearrangeClipPacketPixels(state, data.get(), size_t(length));
            if (!DecodeClipPackets(data.get(), size_t(length), tile.get(),
                                   size_t(kNotesTileWidth * kNotesTileHeight))) {
                ++state.skippedParts;
                continue;
            }
            if (cDiskMapEntry* stored = cDiskMap::CreateEntry(data.get(), int32_t(length))) {
                state.clip->mNotesTiles.Set(key, stored);
            }
        }
    }
    return EndClipChunk(stream, span);
}

eClipChunk ReadSpareImage(cClipReadState& state) {
    bool skipped = false;
    bool endLoop = false;
    cRGBABlock* image = ReadClipImageBody(state, 2442, true, skipped, endLoop);
    if (image == nullptr) {
        return endLoop ? eClipChunk::kEndLoop : eClipChunk::kContinue;
    }
    cMultiProject& clip = *state.clip;
    auto* list = new (std::nothrow) cImageList("", clip.mWidth, clip.mHeight, clip.mPixelAspect);
    if (list == nullptr || list->InsertImage(image, 0) == 0) {
        delete list;
        return eClipChunk::kContinue;
    }
    delete clip.mStoredSpareImage;
    clip.mStoredSpareImage = list;
    return eClipChunk::kContinue;
}

eClipChunk ReadPackedSourcesChunk(cClipReadState& state) {
    cFileInterface& stream = *state.stream;
    cClipChunkSpan span;
    if (!BeginClipChunk(stream, span)) {
        return eClipChunk::kEndLoop;
    }
    ReadPackSources(stream, state.clip, span.size, state.ReferenceFolders(),
                    state.report != nullptr ? &state.report->missingFiles : nullptr);
    return EndClipChunk(stream, span);
}

eClipChunk ReadEffectStack(cClipReadState& state) {
    if (!nEffectStackPanel::Hooks().IsOpen()) {
        return SkipClipChunk(*state.stream) ? eClipChunk::kContinue : eClipChunk::kEndLoop;
    }
    cConfigFile settings;
    if (ReadClipConfigChunk(state, settings)) {
        state.clip->mSettings = settings;
    }
    return eClipChunk::kContinue;
}

eClipChunk ReadXSheetSources(cClipReadState& state) {
    cConfigFile settings;
    if (!ReadClipConfigChunk(state, settings)) {
        return eClipChunk::kContinue;
    }
    const int32_t count = std::min(settings.GetInt(kXSheetSection, cWString(u"count"), 0), kMostXSheetSources);
    // The sources read replace any the clip holds.
    std::vector<cXSheetSource>& sources = state.clip->mXSheetSources;
    sources.clear();
    for (int32_t i = 0; i < count; ++i) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "Src%02d_", int(i));
        sources.push_back(ReadXSheetSourceKeys(settings, kXSheetSection, MultiByteToWString(prefix, 1)));
    }
    return eClipChunk::kContinue;
}

eClipChunk ReadClipSettings(cClipReadState& state) {
    cConfigFile settings;
    if (!ReadClipConfigChunk(state, settings)) {
        return eClipChunk::kContinue;
    }
    state.clip->mInformation = settings;
    state.clip->LoadSettings(state.olderSoundRead, nullptr);
    return eClipChunk::kContinue;
}

// The clip-level chunks. Those that set clip properties are skipped while there is no clip yet.
eClipChunk ReadClipLevelChunk(cClipReadState& state, uint32_t id) {
    cFileInterface& stream = *state.stream;
    auto needsClip = [&]() { return state.clip == nullptr; };
    auto skip = [&]() { return SkipClipChunk(stream) ? eClipChunk::kContinue : eClipChunk::kEndLoop; };
    switch (id) {
    case ClipChunkId("DGBL"):
        return ReadDisplayGlobals(state);
    case ClipChunkId("DPEL"):
        return ReadPixelElements(state);
    case ClipChunkId("DLOC"):
        return ReadLocation(state);
    case ClipChunkId("BGMD"): {
        uint32_t mode = 0;
        bool read = false;
        const eClipChunk result = ReadWord(state, mode, read);
        if (read) {
            state.backgroundMode = mode == 4 ? 8 : mode;
            state.backgroundModeRead = true;
        }
        return result;
    }
    case ClipChunkId("CRLR"): {
        uint32_t position = 0;
        bool read = false;
        const eClipChunk result = ReadWord(state, position, read);
        if (read) {
            state.currentLayerPosition = int32_t(position);
            state.currentLayerRead = true;
        }
        return result;
    }
    case ClipChunkId("FRAT"):
        return skip();
    case ClipChunkId("ARAT"):
        return needsClip() ? skip() : ReadAspectRatio(state);
    case ClipChunkId("BGP1"):
        return needsClip() ? skip() : ReadBackgroundColor(state, state.clip->mBackgroundColor1);
    case ClipChunkId("BGP2"):
        return needsClip() ? skip() : ReadBackgroundColor(state, state.clip->mBackgroundColor2);
    case ClipChunkId("FILD"):
        return needsClip() ? skip() : ReadFields(state);
    case ClipChunkId("MARK"):
        return needsClip() ? skip() : ReadMarks(state);
    case ClipChunkId("IMRK"):
        return needsClip() ? skip() : ReadImageMarks(state);
    case ClipChunkId("XSHT"):
        return needsClip() ? skip() : ReadXSheetSettings(state);
    case ClipChunkId("TLNT"):
        return needsClip() ? skip() : ReadTimelineNotes(state);
    case ClipChunkId("SPAR"):
        return needsClip() ? skip() : ReadSpareImage(state);
    case ClipChunkId("PRTL"):
        return needsClip() ? skip() : ReadPackedSourcesChunk(state);
    case ClipChunkId("STCK"):
        return needsClip() ? skip() : ReadEffectStack(state);
    case ClipChunkId("XSRC"):
        return needsClip() ? skip() : ReadXSheetSources(state);
    case ClipChunkId("FCFG"):
        return needsClip() ? skip() : ReadClipSettings(state);
    default:
        return eClipChunk::kNotMine;
    }
}

// An identifier no handler knows: one whose fourth byte is 0x80 or more, or four zero bytes, ends the loop; any
// other is skipped by its size.
eClipChunk SkipUnknownChunk(cFileInterface& stream, uint32_t id) {
    if (id == 0 || (id & 0xFF) >= 0x80) {
        return eClipChunk::kEndLoop;
    }
    uint32_t size = 0;
    if (!ReadClipUInt32(stream, size) || int32_t(size) < 0) {
        return eClipChunk::kEndLoop;
    }
    SeekClipChunkEnd(stream, stream.Tell(), size);
    return eClipChunk::kContinue;
}

// ---- Finding the place again after damage --------------------------------------------------------------------------

// The chunks the writers of clip streams make, new and older.
constexpr const char* kKnownChunks[] = {"DGBL", "DPEL", "DLOC", "BGMD", "CRLR", "FRAT", "ARAT", "BGP1", "BGP2", "FILD",
                                        "MARK", "IMRK", "XSHT", "TLNT", "SPAR", "PRTL", "STCK", "XSRC", "FCFG", "XS24",
                                        "ANNO", "LNAM", "LNAW", "LRHD", "LRSH", "LRXS", "LRSR", "DBOD", "PBOD", "SRAW",
                                        "PRAW", "LEXT", "UDAT", "ZCHK", "AUDF", "LRBG", "ROBD", "LDLT", "MIXR", "XSSR"};

bool IsKnownChunk(const uint8_t* id) {
    for (const char* known : kKnownChunks) {
        if (std::memcmp(id, known, 4) == 0) {
            return true;
        }
    }
    return false;
}

// An identifier as writers make them: capital letters and digits.
bool IsPlausibleChunk(const uint8_t* id) {
    for (int i = 0; i < 4; ++i) {
        if (!((id[i] >= 'A' && id[i] <= 'Z') || (id[i] >= '0' && id[i] <= '9'))) {
            return false;
        }
    }
    return true;
}

// Whether whole chunks follow one another from `at` to exactly `end`. The stream's position is not kept.
bool ChunksRunToEnd(cFileInterface& stream, int64_t at, int64_t end) {
    while (at < end) {
        uint8_t head[8];
        if (end - at < 8 || stream.Seek(at, 0) != 0 || stream.Read(head, 8) != 8 || !IsPlausibleChunk(head)) {
            return false;
        }
        const uint32_t size = ClipBigEndian32(head + 4);
        // "LRSR" may stand without a size field: four non-zero bytes after it are the next identifier.
        if (std::memcmp(head, "LRSR", 4) == 0 && size != 0) {
            at += 4;
            continue;
        }
        at += 8 + ((int64_t(size) + 1) & ~int64_t(1));
    }
    return at == end;
}

// The first position from `from` on (at an even offset, where chunks start) at which a known chunk begins a run of
// whole chunks to the form's end; -1 when there is none. The stream is searched in blocks.
int64_t FindWholeChunksAfter(cFileInterface& stream, int64_t from, int64_t end) {
    constexpr int64_t kBlock = 65536;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(kBlock) + 8]);
    if (!block) {
        return -1;
    }
    for (int64_t base = from + (from & 1); base + 8 <= end; base += kBlock) {
        const int64_t wanted = std::min<int64_t>(kBlock + 8, end - base);
        if (stream.Seek(base, 0) != 0 || stream.Read(block.get(), int32_t(wanted)) != wanted) {
            return -1;
        }
        for (int64_t i = 0; i < kBlock && i + 8 <= wanted; i += 2) {
            if (IsKnownChunk(block.get() + i) && ChunksRunToEnd(stream, base + i, end)) {
                return base + i;
            }
        }
    }
    return -1;
}

// One chunk: a "ZCHK" is dispatched by the identifier it wraps (and skipped whole when no handler takes it).
eClipChunk ReadOneChunk(cClipReadState& state, uint32_t id) {
    cFileInterface& stream = *state.stream;
    if (id == ClipChunkId("ZCHK")) {
        const int64_t at = stream.Tell();
        uint8_t peek[12];
        if (stream.Read(peek, 12) != 12) {
            return eClipChunk::kEndLoop;
        }
        stream.Seek(at, 0);
        const uint32_t inner = ClipBigEndian32(peek + 4);
        state.wrapped = true;
        eClipChunk result = ReadLayerChunk(state, inner);
        if (result == eClipChunk::kNotMine) {
            result = ReadOlderClipChunk(state, inner);
        }
        state.wrapped = false;
        if (result == eClipChunk::kNotMine) {
            result = SkipClipChunk(stream) ? eClipChunk::kContinue : eClipChunk::kEndLoop;
        }
        return result;
    }
    eClipChunk result = ReadClipLevelChunk(state, id);
    if (result == eClipChunk::kNotMine) {
        result = ReadLayerChunk(state, id);
    }
    if (result == eClipChunk::kNotMine) {
        result = ReadOlderClipChunk(state, id);
    }
    if (result == eClipChunk::kNotMine) {
        result = SkipUnknownChunk(stream, id);
    }
    return result;
}

// The chunks of the clip itself, not of a layer.
bool IsClipLevelChunk(uint32_t id) {
    switch (id) {
    case ClipChunkId("DGBL"):
    case ClipChunkId("DPEL"):
    case ClipChunkId("DLOC"):
    case ClipChunkId("BGMD"):
    case ClipChunkId("CRLR"):
    case ClipChunkId("FRAT"):
    case ClipChunkId("ARAT"):
    case ClipChunkId("BGP1"):
    case ClipChunkId("BGP2"):
    case ClipChunkId("FILD"):
    case ClipChunkId("MARK"):
    case ClipChunkId("IMRK"):
    case ClipChunkId("XSHT"):
    case ClipChunkId("TLNT"):
    case ClipChunkId("SPAR"):
    case ClipChunkId("PRTL"):
    case ClipChunkId("STCK"):
    case ClipChunkId("XSRC"):
    case ClipChunkId("FCFG"):
        return true;
    default:
        return false;
    }
}

// A damaged header's layer is left out: an exposure-sheet layer (made with its header) goes again, the others are
// not made from their bodies; the rest of the layer's chunks are skipped.
void RemoveHeaderLayer(cClipReadState& state, bool madeByHeader) {
    if (madeByHeader && state.readerLayer != nullptr) {
        cMultiProject::UnlinkLayer(state.clip, state.readerLayer);
        DeleteLayer(state.readerLayer);
        state.readerLayer = nullptr;
    }
    state.pendingHeader.valid = false;
    state.skipLayer = true;
}

// The layer's references to other layers, stored as positions in the layer list, become the ids of those layers.
void ResolveLayerReferences(cMultiProject& clip) {
    for (cLayer* layer = clip.FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        if (layer->mType != cLayer::kTypeScribbles || layer->mScribbles == nullptr) {
            continue;
        }
        cValueArray<int32_t>& sources = layer->mScribbles->mSourceIds;
        cValueArray<int32_t> ids;
        for (int32_t i = 0; i < sources.Count(); ++i) {
            const cLayer* source = cMultiProject::GetLayerAt(&clip, sources[i]);
            if (source != nullptr && source != layer) {
                ids.Append(source->mId);
            }
        }
        sources = ids;
        if (const tScribblesTextureList* read = layer->GetScribblesTextures()) {
            tScribblesTextureList textures = *read;
            for (cScribblesTexture& texture : textures) {
                const cLayer* target =
                    texture.mLayerId >= 0 ? cMultiProject::GetLayerAt(&clip, texture.mLayerId) : nullptr;
                texture.mLayerId = target != nullptr ? target->mId : -1;
            }
            layer->SetScribblesTextures(textures);
        }
        layer->ScheduleScribblesUpdate();
    }
}

void FinishClip(cClipReadState& state) {
    cMultiProject& clip = *state.clip;
    FinishOlderClipChunks(state);
    if (state.backgroundModeRead) {
        clip.mBackgroundFlags = (clip.mBackgroundFlags & ~cMultiProject::kBackgroundModeMask) |
                                (state.backgroundMode & cMultiProject::kBackgroundModeMask);
    }
    if (clip.mLayerCount > 1) {
        cLayer* defaultLayer = clip.FirstLayer();
        // Positions count the layers read; the default layer is still the head here.
        cLayer* current = state.currentLayerRead && state.currentLayerPosition >= 0
                              ? cMultiProject::GetLayerAt(&clip, state.currentLayerPosition + 1)
                              : nullptr;
        if (current == nullptr) {
            current = static_cast<cLayer*>(defaultLayer->next);
        }
        clip.mCurrentLayer = current;
        const int32_t before = clip.mLayerCount;
        cMultiProject::UnlinkLayer(&clip, defaultLayer);
        if (clip.mLayerCount < before) {
            DeleteLayer(defaultLayer);
        }
        clip.mCurrentFrame = current->mFirstFrame;
    }
    for (const cClipImageMark& mark : state.imageMarks) {
        if (mark.layer < 0 || mark.layer >= clip.mLayerCount) {
            continue;
        }
        if (cLayer* layer = cMultiProject::GetLayerAt(&clip, mark.layer)) {
            layer->SetImageMark(mark.frame, mark.mark);
        }
    }
    ResolveLayerReferences(clip);
    for (cXSheetSource& source : clip.mXSheetSources) {
        if (!ResolveXSheetSource(clip, source)) {
            break;
        }
    }
}

} // namespace

cMultiProject* ReadClipContent(cFileInterface& stream, cFilePathList* searchFolders, cDocument* document,
                               int32_t* skippedParts, cClipReadReport* report,
                               const std::vector<cClipChunkCheck>* chunkChecks) {
    if (skippedParts != nullptr) {
        *skippedParts = 0;
    }
    cStoryboard* storyboard = nullptr;
    if (document != nullptr) {
        storyboard = dynamic_cast<cStoryboard*>(document);
        if (storyboard == nullptr) {
            return nullptr;
        }
        storyboard->AddProjectFolderToSearchLists();
        searchFolders = storyboard->mSearchLists;
    }
    uint8_t header[12];
    if (stream.Read(header, 12) != 12 || std::memcmp(header, "FORM", 4) != 0 ||
        std::memcmp(header + 8, "CRVP", 4) != 0) {
        return nullptr;
    }

    // Where the form ends: reading that stops before it has left the rest of the stream out.
    const int64_t formEnd = int64_t(ClipBigEndian32(header + 4)) + 8;
    cClipReadState state;
    state.stream = &stream;
    state.searchFolders = searchFolders;
    state.document = storyboard;
    state.report = report;
    std::unique_ptr<nUI::cProgressBarInterface> gauge(nUI::CreateProgressBar(state.gauge));
    if (gauge) {
        gauge->SetTitle(nUI::LocalizedText(kTextReadingClip));
        gauge->SetTotal(int32_t(std::min<int64_t>(stream.Size() / 1048576 + 1, INT32_MAX)));
        gauge->Show();
    }
    auto closeGauge = [&]() {
        if (gauge) {
            gauge->Hide();
        }
    };
    if (cDiskMap::IsGrowthBlocked()) {
        nUI::WarningDefaultButton(nUI::LocalizedText(kTextDiskFull));
        closeGauge();
        return nullptr;
    }

    // Where the chunks end: the stream's end (a form size that was never patched, 0, is taken as the whole stream).
    const int64_t chunksEnd = stream.Size();
    size_t nextCheck = 0;
    for (;;) {
        const int64_t before = stream.Tell();
        uint8_t idBytes[4];
        if (stream.Read(idBytes, 4) != 4) {
            break;
        }
        const uint32_t id = ClipBigEndian32(idBytes);
        // A chunk whose size runs past the form is damaged before any of it is read (the stream may stop a seek at
        // its end, which would hide it). "LRSR" may stand without a size.
        uint32_t size = 0;
        const bool overruns = id != 0 && id != ClipChunkId("LRSR") && ReadClipUInt32(stream, size) &&
                              before + 8 + ((int64_t(size) + 1) & ~int64_t(1)) > chunksEnd;
        // The chunk's check, made just before it is read, leaves its bytes in the stream's read-ahead window.
        const bool failsCheck =
            chunkChecks != nullptr && IsDamagedClipChunk(stream, *chunkChecks, nextCheck, before);
        stream.Seek(before + 4, 0);
        const int32_t skippedBefore = state.skippedParts;
        const cLayer* layerBefore = state.readerLayer;
        const eClipChunk result = ReadOneChunk(state, id);
        int64_t position = stream.Tell();
        // A chunk whose bytes do not give their check value read as it could; it is counted and, in a layer, the layer
        // is named. A layer whose header is damaged is left out.
        if (failsCheck) {
            const bool inLayer = state.layerPosition > 0 && !IsClipLevelChunk(id);
            if (state.skippedParts == skippedBefore) {
                NoteClipDamage(state, inLayer);
            }
            if (id == ClipChunkId("LRHD") || id == ClipChunkId("LRSH") || id == ClipChunkId("LRXS")) {
                RemoveHeaderLayer(state, state.readerLayer != layerBefore);
            }
        }
        // A chunk that ended the reading early, ran past the stream or did not move the stream on is damaged. With
        // the clip made, reading goes on at the next place from which whole chunks run to the stream's end, so that
        // what follows the damage is still read: the other layers, the clip's settings and its sound tracks. (An end
        // that no whole chunks follow, like zero padding, ends the reading as before.)
        const bool damaged = overruns || position > chunksEnd || position <= before || result == eClipChunk::kEndLoop;
        if (damaged && state.clip != nullptr && before < chunksEnd && !cDiskMap::IsGrowthBlocked() &&
            state.clip->mLayerCount <= kMostLayersRead) {
            const bool inLayer = state.layerPosition > 0 && !IsClipLevelChunk(id);
            // Counted once: the handler may have counted the damage it met.
            if (state.skippedParts == skippedBefore) {
                NoteClipDamage(state, inLayer);
            } else if (inLayer) {
                NameDamagedLayer(state);
            }
            const int64_t next = FindWholeChunksAfter(stream, before + 2, chunksEnd);
            if (next < 0) {
                stream.Seek(chunksEnd, 0);
                break;
            }
            stream.Seek(next, 0);
            // The rest of a layer whose chunks were cut is skipped up to the next layer; its names are over.
            state.skipLayer = inLayer;
            state.namesOpen = false;
            position = next;
        } else if (result == eClipChunk::kEndLoop || position <= before) {
            break;
        }
        if (gauge && position / 1048576 > state.gaugePosition) {
            state.gaugePosition = position / 1048576;
            if (gauge->SetPosition(int32_t(std::min<int64_t>(state.gaugePosition, INT32_MAX)))) {
                closeGauge();
                if (state.clip != nullptr) {
                    cMultiProject::Close(state.clip);
                }
                return nullptr;
            }
        }
        if (cDiskMap::IsGrowthBlocked()) {
            nUI::WarningDefaultButton(nUI::LocalizedText(kTextDiskFull));
            break;
        }
    }

    if (state.clip == nullptr) {
        closeGauge();
        return nullptr;
    }
    if (stream.Tell() < formEnd) {
        ++state.skippedParts;
    }
    FinishClip(state);
    closeGauge();
    if (skippedParts != nullptr) {
        *skippedParts = state.skippedParts;
    }
    return state.clip;
}
