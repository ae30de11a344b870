#include "formats/sequence_saving.h"

#include <functional>
#include <memory>
#include <new>

#include "config/config_access.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/file/project_file.h"
#include "formats/brush_files.h"
#include "formats/codecs/tga_input.h"
#include "formats/image_files.h"
#include "formats/modules/image_lib_modules.h"
#include "formats/movie_source.h"
#include "formats/save_settings.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextSaveClipAsTitle = 2951;
// "Frame %d could not be saved to %s ..." and "Frame %d could not be rendered ...".
constexpr uint32_t kTextFrameNotSaved = 26190;
constexpr uint32_t kTextFrameNotRendered = 26101;
// "The export was stopped. The files written before the stop are kept."
constexpr uint32_t kTextSaveStopped = 3208;

tSaverOptionsHook gSaverOptionsHook = nullptr;

struct cSaverDeleter {
    void operator()(cFileFormatSaver* saver) const { delete saver; }
};

// Says which frame of a sequence failed: the frames before it were written and stay.
void WarnFailedFrame(cFileFormatSaver& saver) {
    auto* still = dynamic_cast<cFileFormatSaverStill*>(&saver);
    if (still == nullptr || still->WasCancelled() || still->GetFrameCount() < 2)
        return;
    using namespace nBase::nUserInteraction;
    cWString message;
    if (still->GetFailedPath().IsEmpty()) {
        message = LocalizedText(kTextFrameNotRendered);
    } else {
        message = LocalizedText(kTextFrameNotSaved);
        message.ReplaceAll(u"%s", 2, still->GetFailedPath().Text(), still->GetFailedPath().Length());
    }
    // Counted from 1, as the frames of the sequence are.
    const cWString number = cWString::Format(u"%d", still->GetFrameIndex() + 1);
    message.ReplaceAll(u"%d", 2, number.Text(), number.Length());
    WarningDefaultButton(message);
}

// The saver run: create the current saver, give it the path, BeginSave, the frames or the image, EndSave only after
// they succeeded; the saver is deleted and the source released however it ends. 0 saved, 1 a step failed, -1 no
// saver.
int32_t RunCurrentSaver(const cWString& path, cMovieSource* source, cRGBABlock* image, double pixelAspect,
                        cWString* written = nullptr) {
    std::unique_ptr<cFileFormatSaver, cSaverDeleter> saver(CreateSaver(GetCurrentSaverId()));
    if (!saver) {
        ReleaseMovieSource(source);
        return -1;
    }
    saver->SetOutputPath(path);
    if (written != nullptr)
        *written = saver->GetOutputPath();
    ClearSaverStop();
    bool saved = saver->BeginSave();
    if (saved) {
        saved = source != nullptr ? saver->SaveAnimation(source) : saver->SaveImage(*image, pixelAspect);
        // A stop (asked at the window, or by a quit signal) is named with the file the frames went to: a movie keeps
        // the frames before it, a sequence its numbered files.
        if (!saved && WasSaverStopped())
            nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextSaveStopped) +
                                                          u"\n" + saver->GetOutputPath());
        else if (!saved && source != nullptr)
            WarnFailedFrame(*saver);
        if (saved)
            saved = saver->EndSave();
    }
    saver.reset();
    ReleaseMovieSource(source);
    return saved ? 0 : 1;
}

// The chooser of an empty path: the title with the saver's extension, an existing file confirmed. A name the saver
// would write under another extension is shown in the field again with the saver's, so that what is written is what
// the user saw (a second answer with the same other extension is taken with the saver's). False when declined.
bool ChooseOutputPath(uint32_t title, cFilePath& chosen) {
    cWString text = nBase::nUserInteraction::LocalizedText(title);
    AppendSaverExtension(text);
    cWString corrected;
    for (;;) {
        if (!ChooseImageFile(true, text, chosen))
            return false;
        const cWString answer = chosen.GetText();
        const cWString named = SaverOutputPath(answer);
        chosen = cFilePath(named);
        if (named == answer || answer == corrected)
            break;
        corrected = answer;
    }
    return ConfirmOverwrite(chosen) == false;
}

// Pictures made by a function, as a frame source.
struct cFunctionSource {
    cMovieSource source;
    const std::function<bool(int32_t, cRGBABlock&)>* frame = nullptr;
    virtual ~cFunctionSource() = default;
    static int32_t Release(cMovieSource* record) {
        delete static_cast<cFunctionSource*>(record->mOwner);
        return 1;
    }
    static int32_t Frame(cMovieSource* record, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cFunctionSource*>(record->mOwner);
        return image != nullptr && (*self->frame)(index, *image) ? 1 : 0;
    }
};

double CurrentPixelAspect() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mPixelAspect : 1.0;
}

} // namespace

int32_t GetCurrentSaverId() {
    return GetSaveFormat();
}

void SetCurrentSaverId(int32_t id) {
    SetSaveFormat(id);
}

cWString SaverOutputPath(const cWString& text) {
    if (text.IsEmpty())
        return text;
    std::unique_ptr<cFileFormatSaver, cSaverDeleter> saver(CreateSaver(GetCurrentSaverId()));
    if (!saver)
        return text;
    saver->SetOutputPath(text);
    return saver->GetOutputPath();
}

bool EnsureSaverExtension(cFilePath& path) {
    cWString main;
    cWString alternative;
    GetFormatExtensions(main, alternative);
    if (main.IsEmpty())
        return false;
    const cWString extension = path.GetExtension();
    if (!extension.EqualsNoCase(main) && (alternative.IsEmpty() || !extension.EqualsNoCase(alternative)))
        path.SetExtension(main);
    return true;
}

void AppendSaverExtension(cWString& text) {
    cWString main;
    cWString alternative;
    GetFormatExtensions(main, alternative);
    text = text + u" " + main;
}

int32_t SaveImageWithCurrentSaver(const cFilePath& path, cRGBABlock& image, cFilePath* written) {
    cFilePath target(path);
    EnsureSaverExtension(target);
    cWString name;
    const int32_t result = RunCurrentSaver(target.GetText(), nullptr, &image, CurrentPixelAspect(), &name);
    if (written != nullptr)
        *written = name.IsEmpty() ? target : cFilePath(name);
    return result;
}

bool SaveSourceWithCurrentSaver(const cWString& path, cMovieSource* source) {
    if (source == nullptr)
        return false;
    if (path.IsEmpty()) {
        ReleaseMovieSource(source);
        return false;
    }
    return RunCurrentSaver(path, source, nullptr, source->mPixelAspect) == 0;
}

cExportCaptions ReadExportCaptions() {
    cExportCaptions captions;
    if (const cConfigFile* file = GetConfigFile(nullptr)) {
        const cWString notes = file->GetString(cWString(u"ExportFootage"), cWString(u"Notes"), u"0");
        captions.notes = !notes.IsEmpty() && notes.Text()[0] == u'1';
        captions.slate.Load(*file, cWString(u"ExportFootage"), cWString(u"Slate"));
    }
    return captions;
}

bool SaveClipSequence(const cFilePath& given) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return false;
    cFilePath path(given);
    if (path.GetComponentCount() == 0 && !ChooseOutputPath(kTextSaveClipAsTitle, path))
        return false;
    // The render sees the latest pixels: pending painting is flushed and the current image's edit committed.
    nTools::Hooks().ToolContextChanged(0);
    cMultiProject::SaveImageForUndo(clip);
    const cExportCaptions captions = ReadExportCaptions();
    return SaveSourceWithCurrentSaver(path.GetText(),
                                      CreateMovieProject(clip, 1, 0, false, captions.notes, captions.slate));
}

bool SaveClipRange(const cFilePath& path, int32_t first, int32_t last) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || path.GetComponentCount() == 0)
        return false;
    nTools::Hooks().ToolContextChanged(0);
    cMultiProject::SaveImageForUndo(clip);
    const cExportCaptions captions = ReadExportCaptions();
    cMovieSource* whole = CreateMovieProject(clip, 1, 0, false, captions.notes, captions.slate);
    if (whole == nullptr)
        return false;
    nSound::cTrackMixer* mixer = clip->HasAudioTracks() ? whole->mSoundMixer : nullptr;
    cMovieSource* range = CreateMovieRange(whole, first, last, whole->mFrameRate, whole->mPixelAspect, mixer);
    return SaveSourceWithCurrentSaver(path.GetText(), range);
}

bool SaveProjectSequence(const cFilePath& path, int32_t sourceMode, int32_t first, int32_t last) {
    const cExportCaptions captions = ReadExportCaptions();
    cMovieSource* source = CreateMovieStoryboard(GetCurrentStoryboard(), sourceMode, captions.notes, captions.slate);
    if (source == nullptr)
        return false;
    if (first != 0 || source->mFrameCount != last + 1)
        source = CreateMovieRange(source, first, last, source->mFrameRate, source->mPixelAspect, source->mSoundMixer);
    return SaveSourceWithCurrentSaver(path.GetText(), source);
}

cMovieSource* CreateProjectCameraSource(cStoryboard* project, int32_t first, int32_t last, bool motionBlur,
                                        int32_t composeFlags, bool noSound, const cSlate& slate) {
    if (project == nullptr)
        return nullptr;
    // The camera's size, rate, field order and pixel aspect ratio (the project's own where the camera leaves one
    // unset).
    const cStoryboardCamera& camera = project->GetCamera();
    const int32_t width = camera.width > 0 ? camera.width : project->GetWidth();
    const int32_t height = camera.height > 0 ? camera.height : project->GetHeight();
    const double rate = camera.frameRate > 0.0          ? camera.frameRate
                        : project->GetFrameRate() > 0.0 ? project->GetFrameRate()
                                                        : 24.0;
    const double aspect = camera.pixelAspectRatio > 0.0 ? camera.pixelAspectRatio : project->GetPixelAspectRatio();
    return CreateMovieCameraStoryboard(project, first, last, width, height, aspect, rate, camera.fieldOrder, rate,
                                       motionBlur, composeFlags, noSound, false, slate);
}

bool SaveProjectCameraSequence(const cFilePath& path, int32_t sourceMode, int32_t first, int32_t last) {
    cStoryboard* project = GetCurrentStoryboard();
    if (project == nullptr)
        return false;
    return SaveSourceWithCurrentSaver(
        path.GetText(), CreateProjectCameraSource(project, first, last, true, sourceMode, false, cSlate()));
}

bool SaveImageSequence(const cFilePath& path, int32_t width, int32_t height, int32_t count,
                       const std::function<bool(int32_t, cRGBABlock&)>& frame) {
    if (width <= 0 || height <= 0 || count < 1 || path.GetComponentCount() == 0)
        return false;
    std::unique_ptr<cFunctionSource> owner(new (std::nothrow) cFunctionSource);
    if (!owner)
        return false;
    owner->frame = &frame;
    cMovieSource& record = owner->source;
    record.mWidth = width;
    record.mHeight = height;
    record.mFrameCount = count;
    record.mPixelAspect = CurrentPixelAspect();
    record.mOwner = owner.get();
    record.ReleaseSource = &cFunctionSource::Release;
    record.GetFrame = &cFunctionSource::Frame;
    return SaveSourceWithCurrentSaver(path.GetText(), &owner.release()->source);
}

void SetSaverOptionsHook(tSaverOptionsHook hook) {
    gSaverOptionsHook = hook;
}

void OpenCurrentSaverOptions() {
    const int32_t id = GetCurrentSaverId();
    if (id >= kSaverIdExternalFirst && id <= kSaverIdExternalLast) {
        if (gSaverOptionsHook == nullptr || !gSaverOptionsHook(id))
            return;
        // The chosen module option may allow other modes: the Mode becomes the first allowed one when it is not.
        std::unique_ptr<cFileFormatSaver, cSaverDeleter> saver(CreateSaver(id));
        cSaverMode* options = saver ? saver->GetOptions() : nullptr;
        if (options != nullptr && (options->GetAllowedModes() & options->GetMode()) == 0) {
            for (const int32_t mode : {1, 2, 64, 128, 4, 8, 16})
                if ((options->GetAllowedModes() & mode) != 0) {
                    options->SetMode(mode);
                    break;
                }
        }
        return;
    }
    if (id == 3) {
        ShowTgaOptions();
        return;
    }
    if (!FormatHasOptions(id))
        return;
    // Cineon, the media stream library's codecs and the video board have windows of their own above this folder;
    // every other id with options is a built-in image-library module, whose own dialog runs.
    if (id == 13 || id == 1005 || id == 1008 || id == 1011) {
        if (gSaverOptionsHook != nullptr)
            gSaverOptionsHook(id);
        return;
    }
    OpenImageLibModuleOptions(id);
}
