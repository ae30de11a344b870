/*
 * Writes whole animations through a module's table of C functions and registers the module formats
 * with the saver registry. The constructor creates the module object and rebuilds one options
 * record that every saver here shares, so the newest saver decides its content; the destructor
 * stores that record and frees the object. SaveAnimation wraps the movie source and the mixer in
 * plain records and makes one call to the module's Save, which pulls frames and samples back
 * through the callbacks. The output path must be set before that call.
 */
#include "formats/modules/saver_external.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "formats/modules/external_modules.h"
#include "formats/movie_source.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "sound/sound_files.h"
#include "sound/track_mixer.h"

namespace {

using nBase::nUserInteraction::cProgressBarInterface;

// The configuration section of the options that every external saver shares.
constexpr const char* kOptionsSection = "e5ad35e6-124d-11db-8c22-000f1f02191b";
constexpr uint32_t kTextSavingMovie = 100200205;

// Built on first use and never replaced as an object: a new saver assigns over its content, so the
// mOptions pointers of other savers stay valid.
cSaverMode& SharedOptions() {
    static cSaverMode options(cSaverMode::kModeRGB, cSaverMode::kModeRGB, 0, true, 16, 0, 1, -1, 100, 0, 0);
    return options;
}

// The program's frame sequence: the record the module reads, then what the program keeps for itself.
struct cSaverFrameSequenceI {
    // Must stay the first member: the callbacks receive a pointer to it and cast that back to the
    // whole struct.
    cSaverFrameSequence base;
    int32_t requests = 0;
    bool cancelled = false;
    cMovieSource* source = nullptr;
    cProgressBarInterface* progress = nullptr;
};

// Does nothing whatever the argument, because the sequence is a local of SaveAnimation and not on
// the heap.
void FrameSequenceDestroy(cSaverFrameSequence*, int32_t) {}

// Counts the request on the progress bar (a cancel there is recorded; the module is not told) and renders the frame
// straight into the module's buffer. A buffer of another size than the sequence's, or an index outside it, gets
// nothing.
int32_t FrameSequenceGetFrame(cSaverFrameSequence* self, int32_t index, const cFrameBuffer* buffer) {
    auto* sequence = reinterpret_cast<cSaverFrameSequenceI*>(self);
    // Counts calls, not frame indices, and does so before the checks below, so refused or repeated
    // requests advance the bar too.
    ++sequence->requests;
    if (sequence->progress != nullptr && sequence->progress->SetPosition(sequence->requests))
        sequence->cancelled = true;
    if (buffer == nullptr || buffer->pixels == nullptr || buffer->width != self->width ||
        buffer->height != self->height || index < 0 || index >= self->frameCount)
        return 0;
    cRGBABlock image =
        cRGBABlock::ConstructWrapping(reinterpret_cast<cRGBAPixel*>(buffer->pixels), buffer->width, buffer->height, 0);
    cMovieSource* source = sequence->source;
    return source->GetFrame != nullptr ? source->GetFrame(source, index, &image) : 0;
}

const cSaverFrameSequenceFunctions kFrameSequenceFunctions = {
    kModuleInterfaceVersion, sizeof(cSaverFrameSequenceFunctions), FrameSequenceDestroy, FrameSequenceGetFrame};

// The program's sound sequence: the record the module reads, then the mixer it reads from.
struct cSaverAudioSequenceI {
    // First for the same reason as in the frame sequence: AudioSequenceRead casts from it.
    cSaverAudioSequence base;
    nSound::cTrackMixer* mixer = nullptr;
};

void AudioSequenceDestroy(cSaverAudioSequence*, int32_t) {}

// The count starts at 0, so a null buffer or a request for no frames reports nothing delivered
// without touching the mixer.
void AudioSequenceRead(cSaverAudioSequence* self, int16_t* buffer, int32_t frames, int32_t* delivered, int32_t first) {
    auto* sequence = reinterpret_cast<cSaverAudioSequenceI*>(self);
    int32_t got = 0;
    if (buffer != nullptr && frames > 0)
        sequence->mixer->ReadFrames(buffer, frames, got, first);
    if (delivered != nullptr)
        *delivered = got;
}

const cSaverAudioSequenceFunctions kAudioSequenceFunctions = {
    kModuleInterfaceVersion, sizeof(cSaverAudioSequenceFunctions), AudioSequenceDestroy, AudioSequenceRead};

} // namespace

// Example: 10 megabytes over 60 seconds with sound is 10240 - 900 = 9340 kilobytes, cut to 155 per
// second, giving 155 * 8192 = 1269760.
int32_t ExternalSaverBitRate(int32_t compression, double seconds, bool sound) {
    // The negated comparison also turns away a NaN duration.
    if (compression < 0 || !(seconds > 0))
        return 0;
    const double reserve = sound ? 15.0 * seconds : 0.0;
    // Kilobytes of the target size left for the pictures, then kilobytes per second, then bits per second.
    const double kilobytes = std::trunc(double(compression) * 1024.0 - reserve);
    // Whole kilobytes only: 1 megabyte over 2000 seconds is 0.512, which becomes 0 and so returns
    // 0.
    const double perSecond = std::trunc(kilobytes / seconds);
    const double bits = perSecond * 8192.0;
    // Negative when the sound reserve exceeds the target, as with 1 megabyte over 100 seconds:
    // 1024 - 1500.
    if (!(bits > 0))
        return 0;
    // Clamped first, since converting a double beyond the int32_t range is undefined.
    return bits >= double(INT32_MAX) ? INT32_MAX : int32_t(bits);
}

void cSaverExternal::GetOptionNames(cWStringList& names, int32_t limit) const {
    // The limit also ends the loop for a module whose list has no terminating name.
    for (int32_t i = 0; mModule != nullptr && i < limit; ++i) {
        const char* name = mModule->functions->GetOptionName(mModule, i);
        if (name == nullptr || name[0] == 0)
            break;
        names.Append(MultiByteToWString(name, 1));
    }
}

cSaverExternal::cSaverExternal(int32_t id) : mId(id), mOptionId(id) {
    mOptions = &SharedOptions();
    EnsureSaverModules();
    const int32_t formats = int32_t(GetSaverCreators().size());
    // Subtracted in 64 bits so that a very low id cannot overflow. With two formats, id 1016 gives
    // index 1, while 1017 gives 2 and falls back below.
    const int64_t format = int64_t(id) - kFirstExternalSaverId;
    if (format >= 0 && format < formats)
        mModule = CreateSaverModule(int32_t(format));
    // Reached for an id out of range and also when creating its object failed. mId keeps the
    // requested id; only the option id moves.
    if (mModule == nullptr && formats > 0) {
        mOptionId = kFirstExternalSaverId;
        mModule = CreateSaverModule(0);
    }
    if (mModule != nullptr)
        mModule->functions->SetOption(mModule, GetSaverModuleOption(mOptionId));
    // Just the low byte is the mode mask: an answer of 0x103 leaves 3.
    const int32_t allowed = mModule != nullptr ? mModule->functions->GetAllowedModes(mModule) & 0xff : 0;
    // The assignment replaces the whole record, so loading and the special usage must come after
    // it.
    SharedOptions() = cSaverMode(allowed, cSaverMode::kModeRGB, 0, true, 16, 0, 1, -1, 100, 0, 0);
    SharedOptions().Load(kOptionsSection);
    SharedOptions().SetSpecialUsage(1);
}

cSaverExternal::~cSaverExternal() {
    SharedOptions().Save(kOptionsSection);
    DestroySaverModule(mModule);
}

void cSaverExternal::SetOutputPath(const cWString& path) {
    if (mModule == nullptr) {
        mOutputPath = path;
        return;
    }
    // The module gives its extension without the dot, so "clip.avi" with "tmov" becomes
    // "clip.tmov".
    const cWString extension = ModuleText(mModule->functions->GetExtension(mModule));
    mOutputPath = ReplaceExtension(path, (u"." + extension).Text());
}

// Nothing to open here or close in EndSave: the module writes the file entirely within
// SaveAnimation.
bool cSaverExternal::BeginSave() {
    return true;
}

bool cSaverExternal::EndSave() {
    return true;
}

bool cSaverExternal::SaveImage(cRGBABlock&, double) {
    return false;
}

bool cSaverExternal::IsMovie() {
    return true;
}

bool cSaverExternal::SupportsSound() {
    return mModule != nullptr && mModule->functions->SupportsSound(mModule) != 0;
}

bool cSaverExternal::SaveAnimation(cMovieSource* source) {
    if (mModule == nullptr || source == nullptr)
        return false;
    nSound::cTrackMixer* mixer = source->mSoundMixer;
    const bool sound = mixer != nullptr && mixer->GetChannelCount() > 0;
    // A frame rate of 0 gives a duration of 0, and with it a bit rate of 0.
    const double seconds = source->mFrameRate > 0 ? double(source->mFrameCount) / source->mFrameRate : 0.0;
    const int32_t bitRate = ExternalSaverBitRate(mOptions->GetCompression(), seconds, sound);

    // Both sequences live on this stack frame, so a module may use their pointers only until Save
    // returns.
    cSaverFrameSequenceI frames;
    frames.base = {&kFrameSequenceFunctions, source->mWidth,     source->mHeight,     0,
                   source->mFrameCount,      source->mFrameRate, source->mPixelAspect};
    frames.source = source;
    nBase::nUserInteraction::CreateProgressBar(frames.progress);
    if (frames.progress != nullptr) {
        frames.progress->SetTotal(source->mFrameCount);
        frames.progress->SetTitle(nBase::nUserInteraction::LocalizedText(kTextSavingMovie));
        frames.progress->Show();
    }
    // Its base stays unset without sound, which is why Save then gets null instead.
    cSaverAudioSequenceI audio;
    if (sound) {
        audio.base = {&kAudioSequenceFunctions,   mixer->GetChannelCount(),  2,
                      mixer->GetBitsPerChannel(), mixer->GetBytesPerFrame(), source->mSoundStart,
                      mixer->GetSampleCount(),    mixer->GetSamplingRate()};
        audio.mixer = mixer;
    }
    const cNarrowText path(mOutputPath, true);
    const int32_t rate = mModule->functions->UsesBitRate(mModule) != 0 ? bitRate : 0;
    const int32_t result = mModule->functions->Save(mModule, path.Data(), &frames.base, sound ? &audio.base : nullptr,
                                                    GetSaverModuleOption(mOptionId), rate);
    // Released only after Save, because the frame callback uses the bar throughout that call.
    if (frames.progress != nullptr) {
        frames.progress->Hide();
        delete frames.progress;
    }
    return result == 0;
}

namespace {

int32_t ExternalFormatCount() {
    return int32_t(GetSaverCreators().size());
}

// A text of a format's module object: its name or its extension.
cWString ExternalFormatText(int32_t n, bool name) {
    cSaverFormat* saver = CreateSaverModule(n);
    if (saver == nullptr)
        return cWString();
    // Converted to the program's own string before the object goes, as a module's text is valid
    // only until then.
    const cWString text = ModuleText(name ? saver->functions->GetName(saver) : saver->functions->GetExtension(saver));
    DestroySaverModule(saver);
    return text;
}

cFileFormatSaver* CreateExternalSaver(int32_t id) {
    return new (std::nothrow) cSaverExternal(id);
}

} // namespace

void InstallExternalModules() {
    cExternalSaverFormats formats;
    formats.count = ExternalFormatCount;
    // The lambdas fix the flag that tells name from extension. They take an index from 0, whereas
    // create takes the full saver id.
    formats.name = [](int32_t n) { return ExternalFormatText(n, true); };
    formats.extension = [](int32_t n) { return ExternalFormatText(n, false); };
    formats.create = CreateExternalSaver;
    SetExternalSaverFormats(formats);
    nSound::SetExternalSoundLoader(LoadSoundWithLoaderModules);
}
