#include <cstring>

#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/file/clip_body_write.h"
#include "document/file/internal/clip_write_state.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/guid.h"
#include "foundation/pointer_array.h"
#include "foundation/tag_file.h"
#include "foundation/user_data.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kLayerHeaderSize = 104;
// The tag-file chunk that holds the user data of a layer's images.
constexpr cGUID kGuidLayerImageUserData = cGUID::Parse("588a9280-b5cb-4a0b-84b0-1b852747d9a1");

void StoreBigEndian(uint8_t* at, uint32_t value, int32_t bytes) {
    for (int32_t i = bytes - 1; i >= 0; --i) {
        at[i] = uint8_t(value);
        value >>= 8;
    }
}

// The 104-byte layer header.
void FillLayerHeader(const cLayer& layer, uint8_t (&header)[kLayerHeaderSize]) {
    std::memset(header, 0, sizeof header);
    const bool counted = layer.mType == cLayer::kTypeSequence || layer.mType == cLayer::kTypeScribbles;
    StoreBigEndian(header + 0, 1, 4);
    StoreBigEndian(header + 4, uint32_t(layer.mFirstFrame), 4);
    StoreBigEndian(header + 8, uint32_t(layer.mLastFrame), 4);
    StoreBigEndian(header + 12, counted ? uint32_t(int64_t(layer.mLastFrame) - layer.mFirstFrame + 1) : 0, 4);
    StoreBigEndian(header + 16, uint32_t(layer.mDensity < 0 ? 0 : (layer.mDensity > 255 ? 255 : layer.mDensity)), 4);
    StoreBigEndian(header + 28, layer.mFlags, 4);
    StoreBigEndian(header + 44, uint32_t(layer.mPostBehaviour), 2);
    StoreBigEndian(header + 46, layer.mSmall != 0 ? 1 : 0, 2);
    StoreBigEndian(header + 52, uint32_t(layer.mPreBehaviour), 2);
    StoreBigEndian(header + 54, layer.mAllIcons != 0 ? 1 : 0, 2);
    StoreBigEndian(header + 56, uint32_t(layer.mColorGroup), 2);
    StoreBigEndian(header + 60, uint32_t(layer.mBlendingMode), 4);
    // Both switches are stored inverted: 0 means on.
    StoreBigEndian(header + 64, layer.IsAutoCreateInstance() ? 0 : 1, 2);
    StoreBigEndian(header + 66, layer.IsAutoBreakInstance() ? 0 : 1, 2);
}

void WriteChunk(cClipWriteState& state, const char (&id)[5], const void* payload, size_t length,
                bool sizeCountsPad = false) {
    if (!WriteClipChunk(*state.stream, ClipChunkId(id), payload, length, sizeCountsPad))
        state.failed = true;
}

// "LNAM" (ANSI) or "LNAW" (UTF-8): the name, its zero byte and one more zero byte when that length is odd.
void WriteNameChunk(cClipWriteState& state, const char (&id)[5], const cWString& name, bool utf8) {
    const cNarrowText narrow(name, utf8);
    const std::string_view text = narrow.View();
    std::vector<uint8_t> payload(text.begin(), text.end());
    payload.push_back(0);
    if ((payload.size() & 1) != 0)
        payload.push_back(0);
    WriteChunk(state, id, payload.data(), payload.size());
}

// "LRXS": the header, the source name and one cell name per frame, each as a 32-bit length (text and zero byte)
// and the text; the size counts the pad byte.
void WriteXSheetHeader(cClipWriteState& state, const cLayer& layer, const uint8_t (&header)[kLayerHeaderSize]) {
    cClipChunkBuilder payload;
    payload.PutBytes(header, sizeof header);
    auto putText = [&payload](const cWString& text) {
        const cNarrowText narrow(text, false);
        const std::string_view view = narrow.View();
        payload.Put32(uint32_t(view.size() + 1));
        payload.PutBytes(view.data(), view.size());
        payload.Put8(0);
    };
    putText(layer.mDefaultSourceName);
    // Readers take one cell per frame: a frame the array does not reach gets an empty cell.
    const int64_t frames = int64_t(layer.mLastFrame) - layer.mFirstFrame + 1;
    const cWString empty;
    for (int64_t i = 0; i < frames; ++i)
        putText(i < layer.mCells.Count() ? layer.mCells[int32_t(i)] : empty);
    WriteChunk(state, "LRXS", payload.Data(), payload.Size(), true);
}

// The first image of a layer as a run-length body. An image that cannot be read fails the save rather than being
// written empty; a layer of a kind that keeps no images (a Video layer) writes an empty image.
void WriteFirstImage(cClipWriteState& state, cLayer& layer, bool colourGroupFlag) {
    const int32_t decoded = layer.mType == cLayer::kTypeScribbles
                                ? GetLayerEditImageAtFrame(state.clip, &layer, layer.mFirstFrame, *state.workImage)
                                : GetLayerImageAtFrame(state.clip, &layer, layer.mFirstFrame, *state.workImage);
    if (decoded == 0) {
        const bool keepsImages = layer.mType == cLayer::kTypeImage || layer.mType == cLayer::kTypeSequence ||
                                 layer.mType == cLayer::kTypeScribbles;
        if (keepsImages) {
            state.progress.errorState = 1;
            return;
        }
        state.workImage->Clear();
    }
    const uint32_t id = colourGroupFlag ? ClipChunkId("PBOD") : ClipChunkId("DBOD");
    if (WriteImageBodyChunk(*state.stream, state.workBuffer, *state.workImage, id) != 0) {
        state.progress.errorState = 1;
        return;
    }
    state.progress.CountImage(false);
}

// Images 1 to count - 1 of a Sequence layer.
void WriteSequenceImages(cClipWriteState& state, cLayer& layer, bool colourGroupFlag) {
    cImageList* list = layer.mSequenceImages;
    const int64_t count = int64_t(layer.mLastFrame) - layer.mFirstFrame + 1;
    const bool compressed = IsClipCompressionOn();
    for (int64_t i = 1; i < count && state.progress.errorState == 0; ++i) {
        if (list == nullptr || WriteRawImageChunk(*state.stream, *list, int32_t(i), colourGroupFlag, compressed) == 0)
            state.progress.errorState = 1;
        state.progress.CountImage(true);
    }
}

void WriteScribbleImages(cClipWriteState& state, cLayer& layer, bool colourGroupFlag) {
    if (layer.mScribblesSource == nullptr || layer.mScribblesResult == nullptr) {
        state.progress.errorState = 1;
        return;
    }
    WriteImageRange(*state.stream, layer.mFirstFrame, layer.mLastFrame, layer.mFirstFrame + 1, *layer.mScribblesSource,
                    colourGroupFlag, state.progress);
    if (state.progress.errorState != 0)
        return;
    WriteChunk(state, "LRSR", nullptr, 0);
    WriteImageRange(*state.stream, layer.mFirstFrame, layer.mLastFrame, layer.mFirstFrame, *layer.mScribblesResult,
                    colourGroupFlag, state.progress);
}

// "LEXT": the layer's extension settings as configuration text. A value the configuration refuses fails the save.
void WriteExtensionChunk(cClipWriteState& state, const cLayer& layer) {
    cConfigFile settings;
    if (!layer.SaveExtension(settings))
        state.failed = true;
    cFileMemory memory;
    if (settings.WriteTo(memory) != 0 || memory.Close() != 0) {
        state.failed = true;
        return;
    }
    WriteChunk(state, "LEXT", memory.GetData(), size_t(memory.Size()));
}

// "UDAT": a tag-file stream with one chunk in which the user-data list of every image of the layer writes itself. An
// Image layer shows one image on all its frames: its list is written once, since a reader appends what it reads for
// each frame (and stops at the first frame that finds no list).
void WriteUserDataChunk(cClipWriteState& state, const cLayer& layer) {
    cFileMemory memory;
    {
        cTagFile tags(&memory, true);
        // BeginChunk gives what the write of the 8-byte length gave.
        if (tags.BeginChunk(kGuidLayerImageUserData) != 8)
            state.failed = true;
        const int32_t last = layer.mType == cLayer::kTypeImage ? layer.mFirstFrame : layer.mLastFrame;
        for (int64_t frame = layer.mFirstFrame; frame <= last; ++frame) {
            const cPointerArray* userData = layer.GetImageUserData(int32_t(frame));
            if (userData != nullptr)
                UserDataWrite(*userData, tags);
        }
        if (tags.EndChunk() != 0)
            state.failed = true;
    }
    const int64_t length = memory.Size();
    if (memory.Close() != 0) {
        state.failed = true;
        return;
    }
    WriteChunk(state, "UDAT", memory.GetData(), size_t(length));
}

} // namespace

void WriteClipLayers(cClipWriteState& state) {
    cMultiProject& clip = *state.clip;
    for (cLayer* layer = clip.FirstLayer(); layer != nullptr && state.progress.errorState == 0;
         layer = static_cast<cLayer*>(layer->next)) {
        const bool colourGroupFlag = clip.GetLayerGroupFlag(layer) != 0;
        WriteNameChunk(state, "LNAM", layer->mName, false);
        WriteNameChunk(state, "LNAW", layer->mName, true);
        uint8_t header[kLayerHeaderSize];
        FillLayerHeader(*layer, header);
        if (layer->mType == cLayer::kTypeXSheet) {
            WriteXSheetHeader(state, *layer, header);
        } else if (layer->mType == cLayer::kTypeScribbles) {
            WriteChunk(state, "LRSH", header, sizeof header);
            WriteFirstImage(state, *layer, colourGroupFlag);
            if (state.progress.errorState == 0)
                WriteScribbleImages(state, *layer, colourGroupFlag);
        } else {
            WriteChunk(state, "LRHD", header, sizeof header);
            WriteFirstImage(state, *layer, colourGroupFlag);
            if (state.progress.errorState == 0 && layer->mType == cLayer::kTypeSequence)
                WriteSequenceImages(state, *layer, colourGroupFlag);
        }
        if (state.progress.errorState != 0)
            break;
        WriteExtensionChunk(state, *layer);
        WriteUserDataChunk(state, *layer);
    }
}
