// The exported functions of corvana_vbx64: handles, probes, frames, sound, the writer and the codec list.
#include <new>

#include "mediastream/vbx/codec_list.h"
#include "mediastream/vbx/loader_format.h"
#include "mediastream/vbx/video_export.h"
#include "mediastream/vbx/video_loader.h"
#include "mediastream/vbx_interface.h"

// Plain C names with default visibility let a host find these functions by name even when the
// library is built with hidden symbols.
#define VBX_EXPORT extern "C" __attribute__((visibility("default")))

// The opaque handles are the reader and writer objects themselves.
namespace {

// The cast is valid because Handle made the pointer from the same type. Null stays null in both
// directions, so a failed open reaches the caller as a null handle.
cVideoLoader* Reader(tVBXReader* handle) {
    return reinterpret_cast<cVideoLoader*>(handle);
}

tVBXReader* Handle(cVideoLoader* reader) {
    return reinterpret_cast<tVBXReader*>(reader);
}

// The text belongs to the list entry and is not copied. It lasts until the codec list is rebuilt,
// which happens on the first use of the list after a writer has been created.
const char16_t* CodecName(const std::u16string* name) {
    return name != nullptr ? name->c_str() : nullptr;
}

} // namespace

// Opens the file just for the probe and closes it again. Each output may be null and is then
// skipped; when the file does not open, 0 is returned and no output is written.
VBX_EXPORT int32_t VBXIsSequence(const char* path, int32_t* width, int32_t* height, int32_t* frameCount,
                                 int32_t* reserved, double* framesPerSecond, double* pixelAspect) {
    cVideoLoader* reader = cVideoLoader::CreateReader(path, cVideoLoader::kPictures);
    if (reader == nullptr) {
        return 0;
    }
    if (width != nullptr) {
        *width = reader->Width();
    }
    if (height != nullptr) {
        *height = reader->Height();
    }
    if (frameCount != nullptr) {
        *frameCount = reader->FrameCount();
    }
    if (reserved != nullptr) {
        *reserved = 0;
    }
    if (framesPerSecond != nullptr) {
        *framesPerSecond = reader->FramesPerSecond();
    }
    if (pixelAspect != nullptr) {
        *pixelAspect = 1.0;
    }
    delete reader;
    return 1;
}

// The caller owns the handle and gives it back with VBXClose. The reader is opened for pictures;
// sound needs a handle of its own from VBXOpenAudio.
VBX_EXPORT tVBXReader* VBXOpen(const char* path) {
    return Handle(cVideoLoader::CreateReader(path, cVideoLoader::kPictures));
}

VBX_EXPORT int32_t VBXGetFrame(tVBXReader* reader, int32_t frame, tVBXImage* target) {
    return reader != nullptr && Reader(reader)->GetFrame(frame, target) ? 1 : 0;
}

// Deleting null does nothing, so the handle of a failed open may be passed here.
VBX_EXPORT void VBXClose(tVBXReader* reader) {
    delete Reader(reader);
}

VBX_EXPORT bool VBXIsAudioSequence(const char* path, int32_t* channels, int32_t* bytesPerSample, int32_t* sampleRate,
                                   int64_t* sampleCount) {
    // Unlike in VBXIsSequence, the four outputs are required, and they are checked before the file
    // is opened so that this early return has no reader to free.
    if (channels == nullptr || bytesPerSample == nullptr || sampleRate == nullptr || sampleCount == nullptr) {
        return false;
    }
    cVideoLoader* reader = cVideoLoader::CreateReader(path, cVideoLoader::kSound);
    if (reader == nullptr) {
        return false;
    }
    *channels = reader->Channels();
    *bytesPerSample = reader->BytesPerSample();
    *sampleRate = int32_t(reader->SampleRate());
    *sampleCount = reader->SampleCount();
    delete reader;
    return true;
}

VBX_EXPORT tVBXReader* VBXOpenAudio(const char* path) {
    return Handle(cVideoLoader::CreateReader(path, cVideoLoader::kSound));
}

VBX_EXPORT void VBXCloseAudio(tVBXReader* reader) {
    delete Reader(reader);
}

VBX_EXPORT bool VBXGetAudio(tVBXReader* reader, void* buffer, int64_t firstFrame, int64_t frameCount) {
    if (reader != nullptr) {
        Reader(reader)->ReadAudio(buffer, firstFrame, frameCount);
    }
    return true;
}

VBX_EXPORT bool VBXGetAudioSample(tVBXReader* reader, VBXAudioCallback callback, void* user) {
    if (reader != nullptr) {
        Reader(reader)->StreamAudio(callback, user);
    }
    return true;
}

// The two reserved arguments are not used. The caller owns the returned writer and must end it
// with VBXFinish, which is what puts the movie at its path.
VBX_EXPORT tVBXWriter* VBXCreateFile(const char* path, int32_t width, int32_t height, int32_t reserved,
                                     double framesPerSecond, double reservedReal, int32_t channels,
                                     int32_t bitsPerSample, int32_t sampleRate, bool rgb32) {
    cCodec::GetCodecList();
    cVideoExport* writer = new (std::nothrow) cVideoExport();
    if (writer == nullptr) {
        return nullptr;
    }
    // Create cleans up after its own failure, so just the object is left to delete here.
    if (!writer->Create(path, width, height, framesPerSecond, channels, bitsPerSample, sampleRate, rgb32)) {
        delete writer;
        return nullptr;
    }
    return reinterpret_cast<tVBXWriter*>(writer);
}

VBX_EXPORT bool VBXPutVideoSample(tVBXWriter* writer, const tVBXImage* source) {
    return writer != nullptr && reinterpret_cast<cVideoExport*>(writer)->PutVideoSample(source);
}

VBX_EXPORT bool VBXPutAudioSample(tVBXWriter* writer, const void* data, int64_t frameCount) {
    return writer != nullptr && reinterpret_cast<cVideoExport*>(writer)->PutAudioSample(data, frameCount);
}

VBX_EXPORT void VBXFinish(tVBXWriter* writer) {
    if (writer == nullptr) {
        return;
    }
    cVideoExport* export_ = reinterpret_cast<cVideoExport*>(writer);
    // Teardown must come before the delete: it completes the file and renames it to its final
    // path, while the destructor on its own throws the unfinished file away.
    export_->Teardown();
    delete export_;
}

// An index outside the list gives null, so a caller can count up from 0 until null to read the
// names. Copy a name that must outlive the list.
VBX_EXPORT const char16_t* VBXEnumVideoCodec(int32_t index) {
    const cCodec* list = cCodec::GetCodecList();
    const cCodec::cVideoEntry* entry = list != nullptr ? list->Video(index) : nullptr;
    return CodecName(entry != nullptr ? &entry->name : nullptr);
}

// Reading the selection can itself rebuild a stale list, and the answer is then 0, the first fixed
// entry.
VBX_EXPORT int32_t VBXGetVideoCodec() {
    const cCodec* list = cCodec::GetCodecList();
    return list != nullptr ? list->mSelectedVideo : 0;
}

VBX_EXPORT void VBXSelectVideoCodec(int32_t index) {
    cCodec* list = cCodec::GetCodecList();
    // An index outside the list leaves the former selection in place, so the stored value stays
    // one that Video accepts.
    if (list != nullptr && list->Video(index) != nullptr) {
        list->mSelectedVideo = index;
    }
}

// FFmpeg's encoders bring no settings window of their own: there is nothing to show.
VBX_EXPORT bool VBXConfigureVideoCodec(void* parentWindow) {
    cCodec::GetCodecList();
    return true;
}

// The name has the same lifetime as a video name: it goes when the list is rebuilt.
VBX_EXPORT const char16_t* VBXEnumAudioCodec(int32_t index) {
    const cCodec* list = cCodec::GetCodecList();
    const cCodec::cAudioEntry* entry = list != nullptr ? list->Audio(index) : nullptr;
    return CodecName(entry != nullptr ? &entry->name : nullptr);
}

// 0 is also the answer when there is no list or it holds no audio entries, so it does not prove
// that entry 0 exists.
VBX_EXPORT int32_t VBXGetAudioCodec() {
    const cCodec* list = cCodec::GetCodecList();
    return list != nullptr ? list->mSelectedAudio : 0;
}

VBX_EXPORT void VBXSelectAudioCodec(int32_t index) {
    cCodec* list = cCodec::GetCodecList();
    // The test is made against the current list, so an index remembered from before a rebuild is
    // checked again here.
    if (list != nullptr && list->Audio(index) != nullptr) {
        list->mSelectedAudio = index;
    }
}

VBX_EXPORT void VBXConfigureAudioCodec(void* parentWindow) {}

// Gives null when memory runs out. The caller owns the object and can delete it through the base
// class, whose destructor is virtual.
VBX_EXPORT cLoaderFormat* CreateLoaderFormat() {
    return new (std::nothrow) cLoaderFormatVBX();
}

cLoaderFormatVBX::~cLoaderFormatVBX() {
    Close();
}

bool cLoaderFormatVBX::Open(const char* path) {
    // A second Open on the same object first frees the readers of the former file.
    Close();
    mVideo = cVideoLoader::CreateReader(path, cVideoLoader::kPictures);
    mAudio = cVideoLoader::CreateReader(path, cVideoLoader::kSound);
    // One of the two readers is enough: a file with sound but no pictures opens, and VideoInfo and
    // GetFrame then return false.
    return mVideo != nullptr || mAudio != nullptr;
}

void cLoaderFormatVBX::Close() {
    delete mVideo;
    delete mAudio;
    // Cleared pointers let Close run twice, as it does when the destructor follows an explicit
    // Close.
    mVideo = nullptr;
    mAudio = nullptr;
}

bool cLoaderFormatVBX::AudioInfo(cAudioDescription* description) {
    if (mAudio == nullptr || description == nullptr) {
        return false;
    }
    description->channels = mAudio->Channels();
    description->channelLayout = mAudio->Channels() == 1 ? 1 : mAudio->Channels() == 2 ? 2 : 0;
    description->bitsPerSample = mAudio->BytesPerSample() * 8;
    // A frame is one sample for each channel: 16-bit stereo gives 2 * 2 = 4 bytes.
    description->bytesPerFrame = mAudio->BytesPerSample() * mAudio->Channels();
    description->reserved = 0;
    description->sampleCount = int32_t(uint32_t(uint64_t(mAudio->SampleCount())));
    description->sampleRate = int32_t(mAudio->SampleRate());
    return true;
}

bool cLoaderFormatVBX::VideoInfo(cVideoDescription* description) {
    if (mVideo == nullptr || description == nullptr) {
        return false;
    }
    description->width = mVideo->Width();
    description->height = mVideo->Height();
    description->reserved = 0;
    description->frameCount = mVideo->FrameCount();
    description->framesPerSecond = mVideo->FramesPerSecond();
    description->pixelAspect = mVideo->PixelAspect();
    return true;
}

bool cLoaderFormatVBX::GetFrame(int32_t frame, cFrameTarget* target) {
    if (mVideo == nullptr || target == nullptr) {
        return false;
    }
    // The image points at the caller's own pixels, so no second picture buffer is made here.
    tVBXImage image{target->width, target->height, VBX_IMAGE_FORMAT_TAG, target->pixels};
    return mVideo->GetFrame(frame, &image);
}

bool cLoaderFormatVBX::AudioToCallback(cSoundSink* sink) {
    if (mAudio == nullptr || sink == nullptr) {
        return false;
    }
    // The lambda captures nothing, which lets it convert to a plain function pointer; the sink
    // travels through the user argument instead. It is passed as a cSoundSink pointer and must be
    // cast back to that same type.
    mAudio->StreamAudio(
        [](void* user, const void* data, int32_t frames, int32_t bytesPerFrame) {
            static_cast<cSoundSink*>(user)->Receive(data, frames, bytesPerFrame);
            return true;
        },
        sink);
    return true;
}

#undef VBX_EXPORT
