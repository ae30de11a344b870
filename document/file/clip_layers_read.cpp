// The layer chunks of the clip content stream: names, layer headers, image bodies and raw image records, and the
// layer's settings and user data.
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "document/image_list.h"
#include "document/file/internal/clip_read_state.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/guid.h"
#include "foundation/tag_file.h"
#include "foundation/user_data.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kMostLayers = 1000000;
constexpr int64_t kHeaderBytes = 104;
// Names longer than this are cut; the rest of the payload is skipped.
constexpr int64_t kMostNameBytes = 4096;

// The fields of the 104-byte layer header.
struct cLayerHeaderFields {
    int32_t firstFrame;
    int32_t lastFrame;
    int32_t imageCount;
    uint32_t opacity;
    uint32_t flags;
    int16_t postBehaviour;
    uint16_t small;
    int16_t preBehaviour;
    uint16_t allIcons;
    int16_t colorGroup;
    int32_t blendingMode;
    uint16_t instanceOff;
    uint16_t autoBreakOff;
};

cLayerHeaderFields ParseHeader(const uint8_t* b) {
    cLayerHeaderFields h;
    h.firstFrame = int32_t(ClipBigEndian32(b + 4));
    h.lastFrame = int32_t(ClipBigEndian32(b + 8));
    h.imageCount = int32_t(ClipBigEndian32(b + 12));
    h.opacity = ClipBigEndian32(b + 16);
    h.flags = ClipBigEndian32(b + 28);
    h.postBehaviour = int16_t(ClipBigEndian16(b + 44));
    h.small = ClipBigEndian16(b + 46);
    h.preBehaviour = int16_t(ClipBigEndian16(b + 52));
    h.allIcons = ClipBigEndian16(b + 54);
    h.colorGroup = int16_t(ClipBigEndian16(b + 56));
    h.blendingMode = int32_t(ClipBigEndian32(b + 60));
    h.instanceOff = ClipBigEndian16(b + 64);
    h.autoBreakOff = ClipBigEndian16(b + 66);
    return h;
}

// Whether a header holds what every writer puts there: the leading 1, a frame count that fits the frames, an
// opacity, behaviours and a colour group of their ranges (the switches are read as zero or not, so any value of
// theirs is taken). Anything else is a damaged header, whose values would make a layer of garbage.
bool IsWholeHeader(const uint8_t* bytes, int64_t size) {
    const cLayerHeaderFields h = ParseHeader(bytes);
    const auto behaviour = [](int16_t value) {
        return value >= cLayer::kBehaviourNone && value <= cLayer::kBehaviourHold;
    };
    const int64_t frames = int64_t(h.lastFrame) - h.firstFrame + 1;
    return size >= kHeaderBytes && ClipBigEndian32(bytes) == 1 && (h.imageCount == 0 || h.imageCount == frames) &&
           h.opacity <= 255 && behaviour(h.preBehaviour) && behaviour(h.postBehaviour) && h.colorGroup >= 0 &&
           h.colorGroup <= 12;
}

int32_t PendingImageCount(const cClipReadState& state) {
    return int32_t(ClipBigEndian32(state.pendingHeader.bytes + 12));
}

eClipChunk SkipOrEnd(cFileInterface& stream) {
    return SkipClipChunk(stream) ? eClipChunk::kContinue : eClipChunk::kEndLoop;
}

// "LNAM" (ANSI) and "LNAW" (UTF-8): the text up to its zero byte becomes the pending name.
eClipChunk ReadLayerName(cClipReadState& state, bool utf8) {
    cFileInterface& stream = *state.stream;
    cClipChunkSpan span;
    if (!BeginClipChunk(stream, span)) {
        return eClipChunk::kEndLoop;
    }
    BeginClipLayerChunks(state, true);
    char text[kMostNameBytes + 1];
    text[ReadClipPayloadStart(stream, span, text, kMostNameBytes)] = '\0';
    state.pendingName = MultiByteToWString(text, utf8 ? 1 : 0);
    state.layerName = state.pendingName;
    return EndClipChunk(stream, span);
}

// Sets the fields of a new layer from the pending header (step 4 of making a layer); withLast takes the header's last
// frame. The frames never run backwards and the colour group stays within the clip's groups.
void ApplyHeader(cClipReadState& state, cLayer& layer, bool withLast) {
    const cLayerHeaderFields h = ParseHeader(state.pendingHeader.bytes);
    layer.mName = state.pendingName;
    layer.mFirstFrame = h.firstFrame;
    layer.mLastFrame = h.firstFrame;
    if (h.flags != 0) {
        layer.mFlags = h.flags;
    }
    layer.mDensity = int32_t(std::min<uint32_t>(h.opacity, 255));
    state.pendingHeader.pendingOpacity = false;
    if (withLast && h.lastFrame > h.firstFrame) {
        layer.mLastFrame = h.lastFrame;
    }
    layer.mPreBehaviour = h.preBehaviour;
    layer.mPostBehaviour = h.postBehaviour;
    layer.mSmall = h.small != 0 ? 1 : 0;
    layer.mAllIcons = h.allIcons != 0 ? 1 : 0;
    layer.mColorGroup = h.colorGroup >= 0 && h.colorGroup <= 12 ? h.colorGroup : 0;
    layer.mBlendingMode = h.blendingMode;
    layer.SetAutoCreateInstance(h.instanceOff == 0);
    layer.SetAutoBreakInstance(h.autoBreakOff == 0);
}

// A new layer of the type after the clip's last layer; null when it cannot be made.
cLayer* AppendLayer(cClipReadState& state, int32_t type) {
    cMultiProject* clip = state.clip;
    auto* layer = new (std::nothrow) cLayer(clip, clip->mWidth, clip->mHeight, type);
    if (layer == nullptr) {
        return nullptr;
    }
    cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), layer);
    return layer;
}

// "LRHD", "LRSH", "LRXS": the header becomes the pending header.
eClipChunk ReadLayerHeader(cClipReadState& state, uint32_t id, cClipChunkSpan& span) {
    cFileInterface& stream = *state.stream;
    if (!BeginClipChunk(stream, span)) {
        return eClipChunk::kEndLoop;
    }
    BeginClipLayerChunks(state, false);
    state.scribbleState = id == ClipChunkId("LRSH") ? 1 : 0;
    std::memset(state.pendingHeader.bytes, 0, sizeof state.pendingHeader.bytes);
    const int32_t got = stream.Read(state.pendingHeader.bytes, int32_t(std::min<int64_t>(span.size, kHeaderBytes)));
    if (got < 0) {
        return eClipChunk::kEndLoop;
    }
    // A damaged header leaves its layer out: its images and settings are skipped up to the next layer.
    if (got != kHeaderBytes || !IsWholeHeader(state.pendingHeader.bytes, span.size)) {
        NoteClipDamage(state, true);
        state.skipLayer = true;
        state.pendingHeader.valid = false;
        EndClipChunk(stream, span);
        return eClipChunk::kNotMine;
    }
    state.pendingHeader.valid = true;
    state.pendingHeader.pendingOpacity = true;
    return eClipChunk::kContinue;
}

// Reads a 32-bit length and that many bytes of ANSI text (its zero byte included) within the chunk's end. False
// when the length is negative or the text does not fit.
bool ReadCountedText(cFileInterface& stream, int64_t end, cWString& text, int64_t& textBytes) {
    uint32_t length = 0;
    if (end - stream.Tell() < 4 || !ReadClipUInt32(stream, length) || int32_t(length) < 0 ||
        int64_t(length) > end - stream.Tell()) {
        return false;
    }
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size_t(length) + 1]);
    if (!bytes || stream.Read(bytes.get(), int32_t(length)) != int32_t(length)) {
        return false;
    }
    bytes[length] = '\0';
    text = MultiByteToWString(bytes.get(), 0);
    textBytes += length;
    return true;
}

// "LRXS": the exposure-sheet layer is made at once, with its source name and one cell name per frame.
eClipChunk ReadXSheetLayer(cClipReadState& state, const cClipChunkSpan& span) {
    cFileInterface& stream = *state.stream;
    if (state.clip != nullptr && state.clip->mLayerCount > kMostLayers) {
        return eClipChunk::kEndLoop;
    }
    if (!state.dlocSeen || !state.dgblSeen || state.clip == nullptr) {
        ReportClipStreamError(1832);
        return eClipChunk::kEndLoop;
    }
    cLayer* layer = AppendLayer(state, cLayer::kTypeImage);
    if (layer == nullptr) {
        return eClipChunk::kEndLoop;
    }
    layer->SetType(cLayer::kTypeXSheet);
    ApplyHeader(state, *layer, true); // both frames come from the header
    state.readerLayer = layer;
    state.pendingName = cWString();

    const int64_t end = span.start + span.size;
    stream.Seek(span.start + kHeaderBytes, 0);
    int64_t textBytes = 0;
    bool refused = !ReadCountedText(stream, end, layer->mDefaultSourceName, textBytes);
    // One cell per frame; the cells that the chunk does not hold stay empty.
    for (int64_t frame = layer->mFirstFrame; !refused && frame <= layer->mLastFrame; ++frame) {
        if (end - stream.Tell() < 4) {
            break;
        }
        cWString cell;
        if (!ReadCountedText(stream, end, cell, textBytes)) {
            refused = true;
            break;
        }
        layer->mCells.AppendDoubling(cell);
    }
    if (refused) {
        cMultiProject::UnlinkLayer(state.clip, layer);
        DeleteLayer(layer);
        state.readerLayer = nullptr;
        ReportClipStreamError(1902);
        return eClipChunk::kEndLoop;
    }
    return EndClipChunk(stream, span);
}

// "LRSR": the second scribble list follows. Its size field may be missing: four non-zero bytes are the next
// chunk's identifier.
eClipChunk ReadScribbleSwitch(cClipReadState& state) {
    cFileInterface& stream = *state.stream;
    state.scribbleState = 2;
    uint32_t value = 0;
    if (!ReadClipUInt32(stream, value)) {
        return eClipChunk::kEndLoop;
    }
    if (value != 0) {
        stream.Seek(-4, 1);
    }
    return eClipChunk::kContinue;
}

// "DBOD"/"PBOD": a new layer holding the body's image at its first frame.
eClipChunk ReadLayerBody(cClipReadState& state) {
    if (state.clip != nullptr && state.clip->mLayerCount > kMostLayers) {
        return eClipChunk::kEndLoop;
    }
    if (!state.dlocSeen || !state.dgblSeen || state.clip == nullptr) {
        ReportClipStreamError(2472);
        return eClipChunk::kEndLoop;
    }
    const int32_t type = state.scribbleState != 0        ? cLayer::kTypeScribbles
                         : PendingImageCount(state) != 0 ? cLayer::kTypeSequence
                                                         : cLayer::kTypeImage;
    cLayer* layer = AppendLayer(state, type);
    if (layer == nullptr) {
        return eClipChunk::kEndLoop;
    }
    if (type == cLayer::kTypeScribbles && layer->mScribblesResult != nullptr) {
        layer->mScribblesResult->RemoveImage(0);
    }
    state.readerLayer = layer;
    ApplyHeader(state, *layer, PendingImageCount(state) == 0);
    state.pendingName = cWString();

    bool skipped = false;
    bool endLoop = false;
    cRGBABlock* image = ReadClipImageBody(state, 2572, false, skipped, endLoop);
    if (image == nullptr) {
        // The layer stays without its picture; the reading finds its place again after it.
        NoteClipDamage(state, true);
        return eClipChunk::kEndLoop;
    }
    layer->SetImage(*image, layer->mFirstFrame, nullptr);
    return endLoop ? eClipChunk::kEndLoop : eClipChunk::kContinue;
}

// "SRAW"/"PRAW": one raw image record appended to the current reader layer.
eClipChunk ReadRawImage(cClipReadState& state) {
    cLayer* layer = state.readerLayer;
    if (layer == nullptr || PendingImageCount(state) == 0) {
        return eClipChunk::kEndLoop;
    }
    if (state.scribbleState != 0) {
        // Only a layer made as a Scribbles layer holds the two scribble lists.
        if (layer->mType != cLayer::kTypeScribbles) {
            return eClipChunk::kEndLoop;
        }
    } else if (layer->mType != cLayer::kTypeSequence && !layer->ConvertToSequence()) {
        return eClipChunk::kEndLoop;
    }
    cImageList* list = state.scribbleState == 1   ? layer->mScribblesSource
                       : state.scribbleState == 2 ? layer->mScribblesResult
                                                  : layer->mSequenceImages;
    if (list == nullptr || (state.scribbleState != 2 && layer->mLastFrame == INT32_MAX)) {
        return eClipChunk::kEndLoop;
    }
    // A record that cannot be unpacked, is cut short or is refused by the image store ends the reading: it and the
    // rest of the stream are left out.
    cClipChunkSource source;
    if (!OpenClipChunk(state, source)) {
        NoteClipDamage(state, true);
        return eClipChunk::kEndLoop;
    }
    cFileInterface& file = *source.file;
    uint32_t size = 0;
    if (!ReadClipUInt32(file, size) || int64_t(size) > ClipBytesLeft(file) || size > uint32_t(INT32_MAX)) {
        NoteClipDamage(state, true);
        return eClipChunk::kEndLoop;
    }
    const int64_t start = file.Tell();
    const int32_t countBefore = list->Count();
    int32_t result;
    if (state.StandardPixelLayout()) {
        result = list->ReadImageRecord(countBefore, file, int32_t(size));
    } else {
        int32_t p[4];
        state.ChannelPositions(p);
        result = list->ReadImageRecordReordered(countBefore, file, int32_t(size), p[0], p[1], p[2], p[3]);
    }
    if (result < 0) {
        // A refused record leaves no entry behind.
        while (list->Count() > countBefore) {
            list->RemoveImage(list->Count() - 1);
        }
        NoteClipDamage(state, true);
        return eClipChunk::kEndLoop;
    }
    // A record the store could not place still takes its frame, as an empty image.
    if (list->Count() == countBefore && list->InsertImage(nullptr, countBefore - 1) == 0) {
        return eClipChunk::kEndLoop;
    }
    if (state.scribbleState != 2) {
        ++layer->mLastFrame;
    }
    CloseClipChunk(state, source, start, size);
    return eClipChunk::kContinue;
}

// "LEXT": the layer's settings.
eClipChunk ReadLayerExtension(cClipReadState& state) {
    if (state.readerLayer == nullptr) {
        return SkipOrEnd(*state.stream);
    }
    cConfigFile settings;
    if (ReadClipConfigChunk(state, settings)) {
        state.readerLayer->LoadExtension(settings);
    }
    return eClipChunk::kContinue;
}

// "UDAT": a tag file of one chunk holding the user-data lists of the layer's images, frame by frame.
eClipChunk ReadLayerUserData(cClipReadState& state) {
    cFileInterface& stream = *state.stream;
    cLayer* layer = state.readerLayer;
    if (layer == nullptr) {
        return SkipOrEnd(stream);
    }
    cClipChunkSpan span;
    if (!BeginClipChunk(stream, span)) {
        return eClipChunk::kEndLoop;
    }
    if (span.available == span.size && span.size <= INT32_MAX) {
        std::unique_ptr<uint8_t[]> payload(new (std::nothrow) uint8_t[size_t(span.size) + 1]);
        if (payload && stream.Read(payload.get(), int32_t(span.size)) == int32_t(span.size)) {
            cFileMemory memory(payload.get(), span.size);
            cTagFile tags(&memory, true);
            cGUID kind;
            uint64_t length = 0;
            if (tags.EnterChunk(kind, length)) {
                for (int64_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame) {
                    cPointerArray* list = layer->GetImageUserData(int32_t(frame));
                    if (list == nullptr) {
                        continue;
                    }
                    if (UserDataRead(*list, tags) != 0) {
                        break;
                    }
                }
                tags.EndChunk();
            }
        }
    }
    return EndClipChunk(stream, span);
}

} // namespace

eClipChunk ReadLayerChunk(cClipReadState& state, uint32_t id) {
    cFileInterface& stream = *state.stream;
    // The images and settings of a layer left out for damage (a "ZCHK" is skipped whole).
    if (state.skipLayer) {
        switch (id) {
        case ClipChunkId("DBOD"):
        case ClipChunkId("PBOD"):
        case ClipChunkId("SRAW"):
        case ClipChunkId("PRAW"):
        case ClipChunkId("LEXT"):
        case ClipChunkId("UDAT"):
            return SkipOrEnd(stream);
        default:
            break;
        }
    }
    switch (id) {
    case ClipChunkId("DBOD"):
    case ClipChunkId("PBOD"):
        return ReadLayerBody(state);
    case ClipChunkId("SRAW"):
    case ClipChunkId("PRAW"):
        return ReadRawImage(state);
    default:
        break;
    }
    // The other layer chunks are never wrapped.
    if (state.wrapped) {
        return eClipChunk::kNotMine;
    }
    switch (id) {
    case ClipChunkId("LNAM"):
        return ReadLayerName(state, false);
    case ClipChunkId("LNAW"):
        return ReadLayerName(state, true);
    case ClipChunkId("LRHD"):
    case ClipChunkId("LRSH"):
    case ClipChunkId("LRXS"): {
        cClipChunkSpan span;
        const eClipChunk result = ReadLayerHeader(state, id, span);
        if (result == eClipChunk::kNotMine) {
            return eClipChunk::kContinue; // a damaged header, skipped
        }
        if (result != eClipChunk::kContinue) {
            return result;
        }
        if (id == ClipChunkId("LRXS")) {
            return ReadXSheetLayer(state, span);
        }
        return EndClipChunk(stream, span);
    }
    case ClipChunkId("LRSR"):
        return ReadScribbleSwitch(state);
    case ClipChunkId("LEXT"):
        return ReadLayerExtension(state);
    case ClipChunkId("UDAT"):
        return ReadLayerUserData(state);
    default:
        return eClipChunk::kNotMine;
    }
}
