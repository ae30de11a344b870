/*
 * Writes a clip to a stream as one big-endian "FORM" container of type "CRVP", from the thumbnail
 * through timing, notes and layers to the configuration chunks. WriteClipContent keeps one
 * cClipWriteState on its stack and passes it from step to step, so the order of the calls is the
 * order of the chunks. A chunk that fails sets the state's failed flag and the steps after it
 * still run. The form size is known only at the end and is then written over a placeholder, so the
 * stream must be able to seek.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "document/file/clip_body_write.h"
#include "document/file/clip_content.h"
#include "document/clip_frame_rate.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/image_list.h"
#include "document/file/internal/clip_write_state.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/notes_tile_table.h"
#include "document/pack_slot.h"
#include "document/file/thumbnail_chunk.h"
#include "document/file/xsheet_source_keys.h"
#include "foundation/config_file.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextSavingClipTitle = 3330;

// The sentence of "ANNO": 41 characters and the zero byte.
constexpr char kAnnotation[] = "Clip content stream of Corvana Studio 1.0";
// The array goes into the chunk whole, zero byte included, so an edit that changes the sentence's
// length stops the build here.
static_assert(sizeof kAnnotation == 42);

constexpr int32_t kClipThumbnailSide = 128;
// Tiles of the timeline notes pass through a buffer of this size (no coded tile of 512 x 200 pixels is longer).
constexpr int32_t kNotesTileBufferSize = cNotesTileTable::kTileWidth * cNotesTileTable::kTileHeight * 5;
constexpr int32_t kNotesHeaderSize = 80;

// The sides the 16-bit fields of the stream can hold.
constexpr int32_t kMaxStoredSide = 65535;

// Taking the id as an array of five admits only a four-letter literal. A failed write is kept in
// the state and not returned, so callers go on with the next chunk.
void WriteBuiltChunk(cClipWriteState& state, const char (&id)[5], const cClipChunkBuilder& payload,
                bool sizeCountsPad = false) {
    if (!WriteClipChunk(*state.stream, ClipChunkId(id), payload.Data(), payload.Size(), sizeCountsPad))
        state.failed = true;
}

// A configuration as its text in a chunk; a configuration that cannot be written fails the save.
void WriteConfigChunk(cClipWriteState& state, const char (&id)[5], cConfigFile& settings) {
    // The text is gathered in memory first, because the chunk needs its length up front; a
    // configuration that fails here leaves no partial chunk.
    cFileMemory memory;
    if (settings.WriteTo(memory) != 0 || memory.Close() != 0) {
        state.failed = true;
        return;
    }
    const int64_t length = memory.Size();
    if (!WriteClipChunk(*state.stream, ClipChunkId(id), memory.GetData(), size_t(length)))
        state.failed = true;
}

// "XS24": the clip's current frame composed into an image whose longer side is 128 pixels, as red, green, blue.
void WriteThumbnail(cClipWriteState& state) {
    cMultiProject& clip = *state.clip;
    std::unique_ptr<cRGBABlock> thumbnail(
        CreateScaledImage(clip.mWidth, clip.mHeight, clip.mPixelAspect, kClipThumbnailSide));
    // Without a thumbnail image the chunk is left out and the save can still succeed.
    if (!thumbnail)
        return;
    ComposeClipFrameScaled(&clip, clip.mCurrentFrame, *thumbnail, 0);
    cClipChunkBuilder payload;
    AppendThumbnailPayload(payload.Bytes(), *thumbnail);
    WriteBuiltChunk(state, "XS24", payload, true);
}

// Brings a double into the range of an unsigned field before the cast, which would be undefined
// outside it. The negated test also catches NaN, so NaN, zero and negatives give 0; 5e9 gives
// 0xFFFFFFFF.
uint32_t IntegerPart(double value) {
    if (!(value > 0.0))
        return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(std::trunc(value));
}

// The colour bytes red, green, blue, alpha of a 0xAARRGGBB colour.
void PutColour(cClipChunkBuilder& payload, uint32_t colour) {
    // 0x80102030 goes out as 10 20 30 80. The shifted values still carry higher bits, so this
    // relies on Put8 keeping the low byte.
    payload.Put8(colour >> 16);
    payload.Put8(colour >> 8);
    payload.Put8(colour);
    payload.Put8(colour >> 24);
}

void WriteHeadChunks(cClipWriteState& state) {
    cMultiProject& clip = *state.clip;
    {
        // The display surface is informative; the clip's own size stands in for it.
        cClipChunkBuilder payload;
        payload.Put16(uint32_t(clip.mWidth));
        payload.Put16(uint32_t(clip.mHeight));
        payload.Put16(1);
        payload.Put8(128);
        // The aspect in 128ths, cut to a whole number: 0.9 gives 115.2 and is stored as 115.
        payload.Put8(IntegerPart(clip.mPixelAspect * 128.0));
        WriteBuiltChunk(state, "DGBL", payload);
    }
    {
        cClipChunkBuilder payload;
        // The number of pairs that follow; it must change together with the table.
        payload.Put32(4);
        const uint16_t elements[4][2] = {{3, 8}, {2, 8}, {1, 8}, {17, 8}};
        for (const auto& element : elements) {
            payload.Put16(element[0]);
            payload.Put16(element[1]);
        }
        WriteBuiltChunk(state, "DPEL", payload);
    }
    {
        cClipChunkBuilder payload;
        payload.Put16(uint32_t(clip.mWidth));
        payload.Put16(uint32_t(clip.mHeight));
        payload.Put16(0);
        payload.Put16(0);
        WriteBuiltChunk(state, "DLOC", payload);
    }
    {
        cClipChunkBuilder payload;
        payload.Put32(clip.mBackgroundFlags & cMultiProject::kBackgroundModeMask);
        WriteBuiltChunk(state, "BGMD", payload);
    }
    {
        cClipChunkBuilder payload;
        payload.Put32(1000000);
        // The aspect as a share of the fixed 1000000 before it: 0.9 is stored as 900000.
        payload.Put32(IntegerPart(clip.mPixelAspect * 1000000.0));
        WriteBuiltChunk(state, "ARAT", payload);
    }
    {
        cClipChunkBuilder payload;
        // No current layer, or an index below zero, is stored as 0, the same value as for the
        // first layer.
        const int32_t position =
            clip.mCurrentLayer != nullptr ? cMultiProject::GetLayerIndex(&clip, clip.mCurrentLayer) : 0;
        payload.Put32(uint32_t(position < 0 ? 0 : position));
        WriteBuiltChunk(state, "CRLR", payload);
    }
    {
        cClipChunkBuilder payload;
        PutColour(payload, clip.mBackgroundColor1);
        WriteBuiltChunk(state, "BGP1", payload);
    }
    {
        cClipChunkBuilder payload;
        PutColour(payload, clip.mBackgroundColor2);
        WriteBuiltChunk(state, "BGP2", payload);
    }
    {
        cClipChunkBuilder payload;
        payload.PutBytes(kAnnotation, sizeof kAnnotation);
        WriteBuiltChunk(state, "ANNO", payload);
    }
}

// "FRAT" to "XSHT".
void WriteTimingChunks(cClipWriteState& state) {
    cMultiProject& clip = *state.clip;
    {
        const double rate = GetClipFrameRate(&clip);
        cClipChunkBuilder payload;
        payload.Put32(IntegerPart(rate * 1000.0));
        WriteBuiltChunk(state, "FRAT", payload);
    }
    {
        cClipChunkBuilder payload;
        // Field orders are stored shifted by 5: order 0 as 5, order 2 as 7.
        payload.Put32(uint32_t(clip.mFieldOrder + 5));
        payload.Put32(uint32_t(clip.GetStartFrame()));
        WriteBuiltChunk(state, "FILD", payload);
    }
    {
        cClipChunkBuilder payload;
        // Each mark takes two words, the second one zero, and -2 is kept as FFFFFFFE. A clip
        // without marks still gets the chunk, with an empty payload, unlike "IMRK" below.
        for (int32_t i = 0; i < clip.mMarks.Count(); ++i) {
            payload.Put32(uint32_t(clip.mMarks[i]));
            payload.Put32(0);
        }
        WriteBuiltChunk(state, "MARK", payload);
    }
    {
        cClipChunkBuilder payload;
        // Counts the skipped layers too, so the stored number is the layer's place in the whole
        // list.
        int32_t position = 0;
        for (cLayer* layer = clip.FirstLayer(); layer != nullptr;
             layer = static_cast<cLayer*>(layer->next), ++position) {
            if (layer->mType != cLayer::kTypeSequence && layer->mType != cLayer::kTypeScribbles)
                continue;
            // The 64-bit counter lets the loop end even if mLastFrame is the largest 32-bit value,
            // where a 32-bit one would overflow.
            for (int64_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame) {
                const uint32_t mark = layer->GetImageMark(int32_t(frame));
                if (mark == 0)
                    continue;
                payload.Put32(uint32_t(position));
                payload.Put32(uint32_t(frame));
                payload.Put32(mark);
            }
        }
        if (payload.Size() > 0)
            WriteBuiltChunk(state, "IMRK", payload);
    }
    {
        cClipChunkBuilder payload;
        payload.Put32(clip.mXSheetCustomWidth != 0 ? uint32_t(clip.mXSheetColumnWidth) : 0);
        payload.Put32(clip.mXSheetSecondSwitch != 0 ? 1 : 0);
        // The factor just above 10000 outweighs the binary rounding of the ratio, so truncation
        // does not fall one short: 0.3 gives 3000.03 and is stored as 3000.
        const double scaled = clip.mXSheetSplitRatio * 10000.1;
        // The range is tested before the cast, since NaN and huge values cannot be converted. They
        // become 0, which the next line replaces with 5000, as it does a ratio of 0.95 (9500).
        const int64_t ratio = scaled >= -1e9 && scaled <= 1e9 ? int64_t(std::trunc(scaled)) : 0;
        payload.Put32(ratio >= 1000 && ratio <= 9000 ? uint32_t(ratio) : 5000);
        WriteBuiltChunk(state, "XSHT", payload);
    }
}

// "TLNT": the timeline notes tiles. The payload is gathered before anything is written, so that a tile that cannot
// be read never leaves a chunk whose count promises more than it holds; such a tile fails the save.
void WriteNotesChunk(cClipWriteState& state) {
    const cNotesTileTable& table = state.clip->mNotesTiles;
    cClipChunkBuilder payload;
    payload.Put32(cNotesTileTable::kTileWidth);
    payload.Put32(cNotesTileTable::kTileHeight);
    payload.Put32(cNotesTileTable::kPixelsPerFrame);
    payload.Put32(0); // the entry count, set below
    payload.PutZeros(64);
    uint32_t count = 0;
    std::unique_ptr<uint8_t[]> buffer;
    for (const auto& [key, entry] : table.Tiles()) {
        const int32_t size = cDiskMapEntry::Size(entry);
        if (size <= 0)
            continue;
        // Allocated at the first tile that holds data, so a clip without notes does not take the
        // 512000 bytes.
        if (!buffer)
            buffer.reset(new (std::nothrow) uint8_t[kNotesTileBufferSize]);
        // The size is compared before the read, so a longer tile cannot run past the buffer. The
        // tiles gathered so far are still written after the break.
        if (!buffer || size > kNotesTileBufferSize || !cDiskMapEntry::Read(entry, buffer.get(), size)) {
            state.failed = true;
            break;
        }
        payload.Put32(uint32_t(key));
        payload.Put32(uint32_t(size));
        payload.PutBytes(buffer.get(), size_t(size));
        // Raised only once the tile's bytes are in the payload, so the count is right even when
        // the loop breaks off.
        ++count;
    }
    // The count is the fourth word of the header. The pointer is taken after the last Put, because
    // appending may move the bytes.
    uint8_t* field = payload.Bytes().data() + 12;
    field[0] = uint8_t(count >> 24);
    field[1] = uint8_t(count >> 16);
    field[2] = uint8_t(count >> 8);
    field[3] = uint8_t(count);
    if (!WriteClipChunk(*state.stream, ClipChunkId("TLNT"), payload.Data(), payload.Size())) {
        ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextClipWriteFailed));
        state.failed = true;
    }
}

// "SPAR": the first image of the clip's spare image list.
void WriteSpareChunk(cClipWriteState& state) {
    cImageList* spare = state.clip->mStoredSpareImage;
    if (spare == nullptr || spare->Count() < 1)
        return;
    // The work image has the clip's sides, so a spare image of another size fails the save. The
    // comparison stands first, so GetImage runs only when the sides agree.
    if (spare->Width() != state.workImage->Width() || spare->Height() != state.workImage->Height() ||
        spare->GetImage(state.workImage, 0) != 1) {
        state.failed = true;
        return;
    }
    if (WriteImageBodyChunk(*state.stream, state.workBuffer, *state.workImage, ClipChunkId("SPAR")) != 0)
        state.failed = true;
}

void WriteSourcesChunk(cClipWriteState& state) {
    cMultiProject& clip = *state.clip;
    const cWString section(u"XSheet Sources");
    cConfigFile sources;
    bool stored = sources.SetInt(section, u"count", int32_t(clip.mXSheetSources.size()));
    for (size_t i = 0; i < clip.mXSheetSources.size(); ++i) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "Src%02d_", int32_t(i));
        // The call stands left of the &&, so the keys of later sources are still written after one
        // has failed.
        stored = WriteXSheetSourceKeys(sources, section, MultiByteToWString(prefix, 1), clip, clip.mXSheetSources[i]) &&
                 stored;
    }
    if (!stored)
        state.failed = true;
    WriteConfigChunk(state, "XSRC", sources);
}

// The images the progress gauge counts: a Sequence layer its frames, a Scribbles layer both of its lists, any other
// layer one.
int32_t CountImagesToWrite(const cMultiProject& clip) {
    // Summed in 64 bits and clamped on return, because the gauge takes a 32-bit total. Both ends
    // of a frame range count: frames 2 to 4 are three images.
    int64_t count = 0;
    for (const cLayer* layer = clip.FirstLayer(); layer != nullptr; layer = static_cast<const cLayer*>(layer->next)) {
        if (layer->mType == cLayer::kTypeSequence) {
            count += int64_t(layer->mLastFrame) - layer->mFirstFrame + 1;
        } else if (layer->mType == cLayer::kTypeScribbles) {
            count += layer->mScribblesSource != nullptr ? layer->mScribblesSource->Count() : 0;
            count += layer->mScribblesResult != nullptr ? layer->mScribblesResult->Count() : 0;
        } else {
            count += 1;
        }
    }
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(count);
}

} // namespace

bool WriteClipContent(cMultiProject& clip, cFileInterface& stream) {
    // The stream keeps clip sides in 16-bit fields: a larger clip cannot be stored.
    if (clip.mWidth < 1 || clip.mHeight < 1 || clip.mWidth > kMaxStoredSide || clip.mHeight > kMaxStoredSide)
        return false;
    // The current clip's effect stack and settings are taken fresh; a clip that is not current stored them when it
    // was left.
    if (clip.mIsCurrent != 0) {
        clip.ResetSettings();
        clip.SaveSettings();
    }
    // One image of the clip's size serves the steps as scratch space. The block can exist without
    // pixels, hence the second test; at this point nothing has been written.
    std::unique_ptr<cRGBABlock> workImage(new (std::nothrow) cRGBABlock(clip.mWidth, clip.mHeight));
    if (!workImage || !workImage->HasPixels()) {
        nBase::nUserInteraction::WarningDefault();
        return false;
    }

    cClipWriteState state;
    state.clip = &clip;
    state.stream = &stream;
    state.workImage = workImage.get();
    std::unique_ptr<nBase::nUserInteraction::cProgressBarInterface> gauge(
        nBase::nUserInteraction::CreateProgressBar(state.progress.gauge));
    if (gauge) {
        gauge->SetTitle(nBase::nUserInteraction::LocalizedText(kTextSavingClipTitle));
        gauge->SetTotal(CountImagesToWrite(clip));
        gauge->Show();
    }

    const uint8_t head[12] = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'C', 'R', 'V', 'P'};
    if (stream.Write(head, sizeof head) != int32_t(sizeof head))
        state.failed = true;
    WriteThumbnail(state);
    WriteHeadChunks(state);
    if (WritePackSources(stream, clip) != 0)
        state.failed = true;

    std::unique_ptr<uint8_t[]> workBuffer(new (std::nothrow) uint8_t[kClipWorkBufferSize]);
    if (!workBuffer) {
        nBase::nUserInteraction::WarningDefault();
        return false;
    }
    // WriteSpareChunk reads this pointer from the state, so it has to be set before that step
    // runs.
    state.workBuffer = workBuffer.get();

    WriteTimingChunks(state);
    WriteNotesChunk(state);
    WriteSpareChunk(state);
    WriteClipLayers(state);

    WriteConfigChunk(state, "STCK", clip.mSettings);
    WriteSourcesChunk(state);
    // Runs for every clip, current or not, and must stay ahead of "FCFG", which would otherwise
    // carry the values of an earlier store.
    clip.SaveSettings();
    WriteConfigChunk(state, "FCFG", clip.mInformation);

    // The form size leaves out the first 8 bytes: a stream of 100 bytes stores 92. A size beyond
    // 32 bits fails the save and leaves the placeholder. After a good save the stream stands at
    // offset 8, not at its end.
    const int64_t end = stream.Tell();
    if (end < 8 || end - 8 > int64_t(0xFFFFFFFFu) || stream.Seek(4, 0) != 0 ||
        !WriteClipUInt32(stream, uint32_t(end - 8)))
        state.failed = true;
    if (gauge)
        gauge->Hide();
    // Success needs both: no failed chunk, and no error left in the progress part of the state.
    return !state.failed && state.progress.errorState == 0;
}
