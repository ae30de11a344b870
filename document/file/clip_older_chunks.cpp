#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "document/file/clip_file_hooks.h"
#include "document/clip_frame_rate.h"
#include "document/file/internal/clip_read_state.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"

// The chunks that only clip files of older versions hold: a sound file ("AUDF"), a movie background ("LRBG"), the
// mixer record with the current layer and background ("MIXR"), sound annotations ("SDAN"), exposure-sheet sources
// ("XSSR"), movie layers ("ROBD") and delta frames ("LDLT"). Every handler reads at most its own record and goes on
// at the chunk's even end; file names stored in the records are looked up only inside the search folders.

namespace {

constexpr uint32_t kTextMovieNotFound = 25400;
constexpr int32_t kErrorShortDelta = 2622;
constexpr int32_t kMaxLayerCount = 1000000;

// The fixed record of "AUDF" and "LRBG", the most of "ROBD" that is kept, and the most of "MIXR".
constexpr int32_t kFileRecordSize = 2088;
constexpr int32_t kMixerRecordSize = 64;

int32_t BigEndian32(const uint8_t* p) {
    return int32_t(ClipBigEndian32(p));
}

int16_t BigEndian16(const uint8_t* p) {
    return int16_t(ClipBigEndian16(p));
}

int32_t ClampToInt32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Reads a chunk whose payload starts with a record of kCapacity bytes: the record (zeroed where the chunk or the
// stream ends first) goes to `use`, and when that answers kContinue the stream goes on at the chunk's even end.
template <int32_t kCapacity, class tUse> eClipChunk ReadRecordChunk(cClipReadState& state, tUse&& use) {
    cClipChunkSpan span;
    if (!BeginClipChunk(*state.stream, span)) {
        return eClipChunk::kEndLoop;
    }
    uint8_t record[kCapacity] = {};
    // A chunk that announces more than the stream holds lost the rest of its record.
    if (span.available < span.size) {
        ++state.skippedParts;
    }
    ReadClipPayloadStart(*state.stream, span, record, kCapacity);
    const eClipChunk result = use(static_cast<const uint8_t*>(record));
    return result == eClipChunk::kContinue ? EndClipChunk(*state.stream, span) : result;
}

// The ANSI text stored at `offset` of a record, up to its zero byte or the record's end.
cWString RecordText(const uint8_t* record, int32_t capacity, int32_t offset) {
    const char* text = reinterpret_cast<const char*>(record + offset);
    const size_t length = strnlen(text, size_t(capacity - offset));
    std::string copy(text, length);
    return MultiByteToWString(copy.c_str(), 0);
}

// The file an older chunk names. Such names were written on other machines, so only the last component of the
// stored path counts, and it is looked for in the folders of the first search list alone: a stored absolute path or
// ".." never reaches a file outside them.
bool FindStoredFile(const cClipReadState& state, const cWString& stored, cFilePath& found) {
    const cFilePathList* folders = state.ReferenceFolders();
    if (folders == nullptr || stored.IsEmpty()) {
        return false;
    }
    const cWString name = cFilePath(stored).GetFileName();
    if (!cFilePath::IsSafeComponent(name)) {
        return false;
    }
    for (int32_t i = 0; i < folders->Count(); ++i) {
        cFilePath candidate = folders->Get(i);
        candidate.AppendComponent(name);
        if (candidate.IsFile()) {
            found = candidate;
            return true;
        }
    }
    return false;
}

// A record of a sound file: the file's samples become a track of the clip's mixer.
eClipChunk ReadSoundFileChunk(cClipReadState& state) {
    return ReadRecordChunk<kFileRecordSize>(state, [&](const uint8_t* record) {
        state.olderSoundRead = true;
        cFilePath path;
        if (state.clip != nullptr && FindStoredFile(state, RecordText(record, kFileRecordSize, 40), path)) {
            if (nSound::cSoundSource* source = nClipFile::Hooks().LoadSoundFile(path)) {
                // A sound that cannot be played is left out; the clip reads on.
                state.clip->AddAudioTrack(source, 0.0);
            }
        }
        return eClipChunk::kContinue;
    });
}

// A record of a movie background, applied when the clip is finished.
eClipChunk ReadBackgroundChunk(cClipReadState& state) {
    return ReadRecordChunk<kFileRecordSize>(state, [&](const uint8_t* record) {
        state.olderBackgroundRead = true;
        state.olderBackground.startFrame = BigEndian32(record + 8);
        state.olderBackground.count = BigEndian32(record + 12);
        state.olderBackground.mode = BigEndian32(record + 16);
        state.olderBackground.path = RecordText(record, kFileRecordSize, 40);
        return eClipChunk::kContinue;
    });
}

// The mixer record: the current layer, the background mode and the first background colour.
eClipChunk ReadMixerChunk(cClipReadState& state) {
    return ReadRecordChunk<kMixerRecordSize>(state, [&](const uint8_t* record) {
        const int32_t a = BigEndian32(record + 36);
        const int32_t b = BigEndian32(record + 40);
        const int32_t c = BigEndian32(record + 44);
        int32_t position = a;
        if (a == 1) {
            position = b != 0 ? 1 : 0;
        } else if (a == 2) {
            position = b != 0 ? 2 : 1;
            if (c == 0) {
                --position;
            }
        }
        state.currentLayerRead = true;
        state.currentLayerPosition = position;
        const uint32_t mode = uint32_t(BigEndian32(record + 52));
        state.backgroundModeRead = true;
        state.backgroundMode = mode == 4 ? 8 : mode;
        if (state.clip != nullptr) {
            const uint8_t* colour = record + 56;
            state.clip->mBackgroundColor1 =
                uint32_t(colour[3]) << 24 | uint32_t(colour[0]) << 16 | uint32_t(colour[1]) << 8 | uint32_t(colour[2]);
        }
        return eClipChunk::kContinue;
    });
}

// Reads count bytes of the payload at the stream's position, never past `limit` (the end of what the chunk holds).
bool ReadPayload(cClipReadState& state, int64_t limit, void* buffer, int64_t count) {
    if (count < 0 || state.stream->Tell() + count > limit) {
        return false;
    }
    return count == 0 || state.stream->Read(buffer, int32_t(count)) == count;
}

bool ReadPayload32(cClipReadState& state, int64_t limit, int32_t& value) {
    uint8_t field[4];
    if (!ReadPayload(state, limit, field, 4)) {
        return false;
    }
    value = BigEndian32(field);
    return true;
}

// An ANSI text of `length` bytes of the payload.
bool ReadPayloadText(cClipReadState& state, int64_t limit, int32_t length, cWString& text) {
    if (length < 0 || state.stream->Tell() + length > limit) {
        return false;
    }
    std::string bytes(size_t(length), '\0');
    if (!ReadPayload(state, limit, bytes.data(), length)) {
        return false;
    }
    text = MultiByteToWString(bytes.c_str(), 0);
    return true;
}

// Sound annotations: texts at frames, kept in the mixer's annotation table by their time in seconds.
eClipChunk ReadAnnotationChunk(cClipReadState& state) {
    cClipChunkSpan span;
    if (!BeginClipChunk(*state.stream, span)) {
        return eClipChunk::kEndLoop;
    }
    nSound::cTrackMixer* mixer = state.clip != nullptr ? state.clip->mAudioMixer : nullptr;
    const int64_t limit = span.start + span.available;
    int32_t count = 0;
    if (mixer != nullptr && ReadPayload32(state, limit, count)) {
        const double frameRate = GetClipFrameRate(state.clip);
        for (int32_t i = 0; i < count; ++i) {
            int32_t frame = 0;
            int32_t length = 0;
            cWString text;
            if (!ReadPayload32(state, limit, frame) || !ReadPayload32(state, limit, length) ||
                !ReadPayloadText(state, limit, length, text)) {
                break;
            }
            mixer->GetAnnotations().Set(frame / frameRate, text);
        }
    }
    return EndClipChunk(*state.stream, span);
}

// An exposure-sheet source; only layer sources (kind 1) are kept.
eClipChunk ReadXSheetSourceChunk(cClipReadState& state) {
    cClipChunkSpan span;
    if (!BeginClipChunk(*state.stream, span)) {
        return eClipChunk::kEndLoop;
    }
    const int64_t limit = span.start + span.available;
    int32_t skipped = 0;
    int32_t length = 0;
    cWString name;
    int32_t kind = 0;
    int32_t position = 0;
    if (state.clip != nullptr && ReadPayload32(state, limit, skipped) && ReadPayload32(state, limit, length) &&
        ReadPayloadText(state, limit, length, name) && ReadPayload32(state, limit, kind) &&
        ReadPayload32(state, limit, position) && kind == cXSheetSource::kTypeLayer) {
        // The default layer still heads the list while the clip is read, so the stored position is one further on.
        const cLayer* layer = position < INT32_MAX ? cMultiProject::GetLayerAt(state.clip, position + 1) : nullptr;
        cXSheetSource source;
        source.mType = cXSheetSource::kTypeLayer;
        source.mName = name;
        source.mLayerId = layer != nullptr ? layer->mId : 0;
        state.clip->mXSheetSources.push_back(source);
    }
    return EndClipChunk(*state.stream, span);
}

// A layer showing a movie or image sequence file, with the settings of the pending layer header.
eClipChunk ReadMovieLayerChunk(cClipReadState& state) {
    return ReadRecordChunk<kFileRecordSize>(state, [&](const uint8_t* record) {
        cMultiProject* clip = state.clip;
        if (clip == nullptr) {
            return eClipChunk::kContinue;
        }
        if (clip->mLayerCount > kMaxLayerCount) {
            return eClipChunk::kEndLoop;
        }
        const cWString stored = RecordText(record, kFileRecordSize, 80);
        cFilePath path;
        if (!FindStoredFile(state, stored, path)) {
            cWString message = nBase::nUserInteraction::LocalizedText(kTextMovieNotFound);
            message += u"\n";
            message += stored;
            nBase::nUserInteraction::WarningDefaultButton(message);
            return eClipChunk::kContinue;
        }
        const int32_t first = BigEndian32(record);
        const int32_t last = BigEndian32(record + 4);
        const int32_t mode = BigEndian32(record + 8) & 3;
        cLayer* layer = nClipFile::Hooks().CreateMovieLayer(clip, path, mode == 3 ? 0 : mode, mode == 3, first,
                                                            ClampToInt32(int64_t(last) - first + 1),
                                                            BigEndian32(record + 12), BigEndian32(record + 16));
        if (layer == nullptr) {
            return eClipChunk::kContinue;
        }
        layer->mName = state.pendingName;
        state.pendingName = cWString();
        const uint8_t* header = state.pendingHeader.bytes;
        const int32_t shift = BigEndian32(header + 4);
        layer->mFirstFrame = ClampToInt32(int64_t(layer->mFirstFrame) + shift);
        layer->mLastFrame = ClampToInt32(int64_t(layer->mLastFrame) + shift);
        layer->mFlags = uint32_t(BigEndian32(header + 28));
        layer->mPostBehaviour = BigEndian16(header + 44);
        layer->mSmall = BigEndian16(header + 46) != 0 ? 1 : 0;
        layer->mPreBehaviour = BigEndian16(header + 52);
        cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), layer);
        return eClipChunk::kContinue;
    });
}

// A delta frame: the reader layer's last image XOR the decoded pixels becomes a new last frame.
eClipChunk ReadDeltaChunk(cClipReadState& state) {
    cLayer* layer = state.readerLayer;
    if (layer == nullptr || state.clip == nullptr) {
        cClipChunkSpan span;
        return BeginClipChunk(*state.stream, span) ? EndClipChunk(*state.stream, span) : eClipChunk::kEndLoop;
    }
    if (layer->mType != cLayer::kTypeSequence && !layer->ConvertToSequence()) {
        return eClipChunk::kEndLoop;
    }
    cClipChunkSpan span;
    if (!BeginClipChunk(*state.stream, span)) {
        return eClipChunk::kEndLoop;
    }
    cRGBABlock* delta = GetClipWorkImage(state, 1);
    cRGBABlock* frame = delta != nullptr ? GetClipWorkImage(state, 0) : nullptr;
    if (frame == nullptr) {
        return eClipChunk::kEndLoop;
    }
    const size_t pixelCount = size_t(delta->Width()) * size_t(delta->Height());
    auto* pixels = reinterpret_cast<uint8_t*>(delta->Pixels());
    const bool coded = state.compression <= 1;
    if (coded) {
        if (span.available < span.size) {
            ReportClipStreamError(kErrorShortDelta);
            return eClipChunk::kEndLoop;
        }
        std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t(span.size) + 1]);
        if (data == nullptr) {
            nBase::nUserInteraction::WarningDefault();
            return eClipChunk::kEndLoop;
        }
        if (!ReadPayload(state, span.start + span.available, data.get(), span.size)) {
            ReportClipStreamError(kErrorShortDelta);
            return eClipChunk::kEndLoop;
        }
        delta->Clear();
        DecodeClipPackets(data.get(), size_t(span.size), pixels, pixelCount);
        RearrangeClipPixels(state, pixels, pixelCount);
    }
    layer->GetImage(*frame, layer->mLastFrame);
    if (coded) {
        auto* target = reinterpret_cast<uint8_t*>(frame->Pixels());
        for (size_t i = 0; i < pixelCount * 4; ++i) {
            target[i] ^= pixels[i];
        }
    }
    const int32_t newLast = layer->mLastFrame + 1;
    if (layer->mLastFrame == INT32_MAX || !layer->InsertEmptyFrame(newLast)) {
        return eClipChunk::kEndLoop;
    }
    layer->SetImage(*frame, newLast, nullptr);
    return EndClipChunk(*state.stream, span);
}

} // namespace

eClipChunk ReadOlderClipChunk(cClipReadState& state, uint32_t id) {
    // Older writers never wrapped these chunks.
    if (state.wrapped) {
        return eClipChunk::kNotMine;
    }
    switch (id) {
    case ClipChunkId("AUDF"):
        return ReadSoundFileChunk(state);
    case ClipChunkId("LRBG"):
        return ReadBackgroundChunk(state);
    case ClipChunkId("MIXR"):
        return ReadMixerChunk(state);
    case ClipChunkId("SDAN"):
        return ReadAnnotationChunk(state);
    case ClipChunkId("XSSR"):
        return ReadXSheetSourceChunk(state);
    case ClipChunkId("ROBD"):
        return ReadMovieLayerChunk(state);
    case ClipChunkId("LDLT"):
        return ReadDeltaChunk(state);
    default:
        return eClipChunk::kNotMine;
    }
}

void FinishOlderClipChunks(cClipReadState& state) {
    cMultiProject* clip = state.clip;
    const cOlderBackgroundReference& background = state.olderBackground;
    if (!state.olderBackgroundRead || clip == nullptr || background.path.IsEmpty() ||
        clip->mLayerCount > kMaxLayerCount) {
        return;
    }
    cFilePath path;
    if (!FindStoredFile(state, background.path, path)) {
        return;
    }
    const int32_t mode = background.mode;
    const bool allFrames = background.count <= 0;
    nClipFile::Hooks().LoadMovieBackground(clip, path, mode == 3 ? 0 : mode, mode == 3,
                                           allFrames ? 0 : background.startFrame, allFrames ? 0 : background.count);
}
