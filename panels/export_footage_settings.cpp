// What the export footage panel remembers: the program-wide settings (section "ExportFootage" of the configuration),
// the per-project values (section "Footage" of the document's and the clip's settings), and the state record's
// construction.
#include <filesystem>
#include <memory>

#include "config/config_access.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_registry.h"
#include "formats/sequence_saving.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/export_footage_panel.h"
#include "panels/internal/export_camera_format.h"

namespace {

// The default texts of the Flix parameters.
constexpr uint32_t kTextFlixParametersImport = 10530907;
constexpr uint32_t kTextFlixParametersFile = 10530908;

const char16_t kExportFootageSection[] = u"ExportFootage";
const char16_t kFootageSection[] = u"Footage";

// The one set of values that panels in this program share. It outlives a panel, so what one leaves
// here serves the next LoadSettings as the fallback for keys the configuration lacks.
cExportFootageSettings gExportFootageSettings;

// Flags are the texts "1" and "0"; a stored text is true exactly when it begins with 1.
bool ReadExportFlag(const char16_t* key, bool current) {
    // The value in memory goes in as the fallback, so a missing key changes nothing. Only the
    // first character counts: "10" reads as true, while "true" and an empty text read as false.
    const cWString text =
        GetConfigString(cWString(kExportFootageSection), cWString(key), cWString(current ? u"1" : u"0"));
    return !text.IsEmpty() && text.Text()[0] == u'1';
}

// Decimal text; a text that is no number reads as 0.
int32_t ReadExportInt(const char16_t* key, int32_t current) {
    // The fallback travels as text too, so a current value of 2 becomes "2" and comes back as 2
    // when the key is missing.
    return GetConfigString(cWString(kExportFootageSection), cWString(key), cWString::Format(u"%d", current)).ToInt();
}

// Unlike the flag and number readers, the caller names the fallback, which may be a fixed default
// instead of the value in memory.
cWString ReadExportText(const char16_t* key, const cWString& fallback) {
    return GetConfigString(cWString(kExportFootageSection), cWString(key), fallback);
}

void WriteExportFlag(const char16_t* key, bool value) {
    SetConfigString(cWString(kExportFootageSection), cWString(key), cWString(value ? u"1" : u"0"));
}

void WriteExportInt(const char16_t* key, int32_t value) {
    SetConfigString(cWString(kExportFootageSection), cWString(key), cWString::Format(u"%d", value));
}

void WriteExportText(const char16_t* key, const cWString& value) {
    SetConfigString(cWString(kExportFootageSection), cWString(key), value);
}

// Makes a saver just to ask it and destroys it on return. An id for which no saver can be made
// counts as one that writes separate images.
bool SaverWritesOneFile(int32_t id) {
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(id));
    return saver != nullptr && saver->IsMovie();
}

} // namespace

// Hands out the live object, not a copy: a change is seen at once by the code here, but reaches
// the configuration only through SaveSettings.
cExportFootageSettings& ExportFootageSettings() {
    return gExportFootageSettings;
}

// Resets memory only. Texts already in the configuration stay, and the next LoadSettings reads
// them over these start values. Assigning in place keeps references from ExportFootageSettings
// valid.
void ResetExportFootageSettings() {
    gExportFootageSettings = cExportFootageSettings();
}

bool IsAfterEffectsImageSaver(int32_t id) {
    return id == kSaverIdBMP || id == kSaverIdPNG || id == kSaverIdTGA || id == kSaverIdJPEG || id == kSaverIdTIFF;
}

// Depends on the scope and the clip-structure format held in the settings, so both must be set
// before the call. In the AfterEffects format a current GIF saver gives way to PNG while TGA
// stays; in other scopes or formats the saver is left as chosen.
void ValidateCurrentSaver() {
    const cExportFootageSettings& settings = gExportFootageSettings;
    const int32_t id = GetCurrentSaverId();
    if (settings.tab == kExportScopeClipStructure && settings.projectMode == kExportClipAfterEffects &&
        !IsAfterEffectsImageSaver(id))
        SetCurrentSaverId(kSaverIdPNG);
    else
        SetCurrentSaverId(id);
}

// Mode 1 writes an image per frame and mode 2 one file with the whole animation, so just these two
// are swapped to suit the saver. With GIF current, 1 becomes 2; after a change to TGA, 2 becomes 1
// again. Other values, such as 0 for the current image, pass through.
int32_t SequenceModeForCurrentSaver(int32_t mode) {
    const bool oneFile = SaverWritesOneFile(GetCurrentSaverId());
    if (mode == 1 && oneFile)
        return 2;
    if (mode == 2 && !oneFile)
        return 1;
    return mode;
}

// Call this after a change of format or saver. Running it twice gives the same result as once.
void NormalizeSequenceModes() {
    cExportFootageSettings& settings = gExportFootageSettings;
    // The layer formats have no single animation file, so 2 falls back to 1 before the format has
    // its say.
    if (settings.sequenceModeLayer == 2)
        settings.sequenceModeLayer = 1;
    switch (settings.projectMode) {
    case kExportClipFlix:
        // Mode 3 is refused for Flix only; formats that reach the default branch keep it.
        if (settings.sequenceModeLayer == 3)
            settings.sequenceModeLayer = 1;
        break;
    case kExportClipAfterEffects:
        settings.sequenceModeLayer = 1;
        break;
    case kExportClipSpriteSheet:
        settings.sequenceModeLayer = 0;
        break;
    default:
        break;
    }
    // The clip and project scopes have a mode of their own, which depends on the current saver and
    // not on the clip-structure format above.
    settings.sequenceMode = SequenceModeForCurrentSaver(settings.sequenceMode);
}

// A null clip is allowed and leaves the document null as well. The reference taken on the brush
// here is given back at the end of the destructor.
cPanelExportFootage::cPanelExportFootage(cMultiProject* clip, cCustomBrushImage* brush)
    : mDocument(clip != nullptr ? clip->GetStoryboard() : nullptr), mClip(clip),
      mBrush(cCustomBrushImage::AddRef(brush)) {
    // Must come before the brush test: it reads the stored scope and would overwrite the brush
    // scope set below.
    LoadSettings();
    if (brush != nullptr)
        gExportFootageSettings.tab = kExportScopeBrush;
}

cPanelExportFootage::~cPanelExportFootage() {
    // There may be no window, as when a panel is made and dropped without being opened. Its
    // pointer to the panel is cleared before it is deleted, so nothing the window does on its way
    // out can find a panel that is half gone.
    if (mRequester != nullptr) {
        cAIRequester::SetUserData(mRequester, nullptr);
        cAIRequester::Delete(mRequester);
        mRequester = nullptr;
    }
    ReleaseMovieSource(mPreviewSource);
    ReleaseMovieSource(mExportSource);
    delete mPreviewImage;
    // Runs on every destruction, whether or not anything was exported, and needs mWindowRect and
    // mOutputPath, which are still alive in the destructor's body.
    SaveSettings();
    cCustomBrushImage::Release(mBrush);
}

// Reads the configuration over the values in memory. Most keys fall back to what is already there;
// the path, the Flix parameters and the AfterEffects patterns fall back to fixed defaults instead.
void cPanelExportFootage::LoadSettings() {
    using nBase::nUserInteraction::LocalizedText;
    cExportFootageSettings& s = gExportFootageSettings;
    s.winX = ReadExportInt(u"WIN_X", s.winX);
    s.winY = ReadExportInt(u"WIN_Y", s.winY);
    mWindowRect.x = s.winX;
    mWindowRect.y = s.winY;
    s.keepAspect = ReadExportFlag(u"KeepAspect", s.keepAspect);
    // The scope has to be known before ValidateCurrentSaver, and that call may replace the saver,
    // which in turn decides the sequence mode read further down.
    s.tab = ReadExportInt(u"Tab", s.tab);
    // Sees the clip-structure format of the previous opening: the format is read further down.
    ValidateCurrentSaver();
    s.correctAspect = ReadExportFlag(u"CorrectAspect", s.correctAspect);
    s.stretchToProjectRate = ReadExportFlag(u"StretchToProjectRate", s.stretchToProjectRate);
    s.timeInterpolation = ReadExportFlag(u"TimeInterpolation", s.timeInterpolation);
    s.exportAudio = ReadExportFlag(u"ExportAudio", s.exportAudio);
    s.splitShots = ReadExportFlag(u"SplitShots", s.splitShots);
    // The frames choice is one the saver offers, whatever the settings hold (fresh ones name no saver's).
    s.sequenceMode = SequenceModeForCurrentSaver(ReadExportInt(u"SequenceMode", s.sequenceMode));
    // Taken as stored, without the check against the saver that sequenceMode gets;
    // NormalizeSequenceModes is what fits it to the format.
    s.sequenceModeLayer = ReadExportInt(u"SequenceModeLayer", s.sequenceModeLayer);
    s.projectMode = ReadExportInt(u"ProjectMode", s.projectMode);
    // Falls back to empty, not to the path in memory. Outside the brush scope, LoadSourceValues
    // later replaces mOutputPath with the document's or clip's own path.
    s.path = ReadExportText(u"Path", cWString());
    mOutputPath = s.path;
    s.blendMask = ReadExportFlag(u"BlendMask", s.blendMask);
    s.blendBackground = ReadExportFlag(u"BlendBackground", s.blendBackground);
    s.csvAllImages = ReadExportFlag(u"CSVAllImages", s.csvAllImages);
    s.csvOnly = ReadExportFlag(u"CSVOnly", s.csvOnly);
    s.csvExposureLabel = ReadExportText(u"CSVExposureLabel", s.csvExposureLabel);
    s.flixSend = ReadExportFlag(u"FlixSend", s.flixSend);
    s.flixParametersImport = ReadExportText(u"FlixParametersImport", LocalizedText(kTextFlixParametersImport));
    s.flixParametersFile = ReadExportText(u"FlixParametersFile", LocalizedText(kTextFlixParametersFile));
    // Kept as a number but reduced to 0 or 1, so a stored 7 reads as 1.
    s.aeOnlyVisibleLayers = ReadExportInt(u"AEOnlyVisibleLayers", s.aeOnlyVisibleLayers) != 0 ? 1 : 0;
    s.aePatternFolder = ReadExportText(u"AEPatternFolder", cWString(u"[%3li] %ln"));
    s.aePatternFile = ReadExportText(u"AEPatternFile", cWString(u"[%4ii] %ln"));
    s.aeExcludeNames = ReadExportText(u"AEExcludeNames", s.aeExcludeNames);
    s.spriteGeneratorLayout = ReadExportInt(u"SpriteGeneratorLayout", s.spriteGeneratorLayout);
    s.spriteGeneratorSpace = ReadExportInt(u"SpriteGeneratorSpace", s.spriteGeneratorSpace);
    s.notes = ReadExportFlag(u"Notes", s.notes);
    // The slate reads its own group of values from the file; with no configuration file it keeps
    // what it has.
    if (const cConfigFile* file = GetConfigFile(nullptr))
        s.slate.Load(*file, cWString(kExportFootageSection), cWString(u"Slate"));
}

// Mirrors LoadSettings key for key, so a new setting needs a line in both with the same key and
// the same kind of text.
void cPanelExportFootage::SaveSettings() {
    cExportFootageSettings& s = gExportFootageSettings;
    // Position and path live in the panel while it is open, so they are copied to the shared
    // settings before those are written out.
    s.winX = mWindowRect.x;
    s.winY = mWindowRect.y;
    s.path = mOutputPath;
    WriteExportInt(u"WIN_X", s.winX);
    WriteExportInt(u"WIN_Y", s.winY);
    WriteExportFlag(u"KeepAspect", s.keepAspect);
    WriteExportInt(u"Tab", s.tab);
    WriteExportFlag(u"CorrectAspect", s.correctAspect);
    WriteExportFlag(u"StretchToProjectRate", s.stretchToProjectRate);
    WriteExportFlag(u"TimeInterpolation", s.timeInterpolation);
    WriteExportFlag(u"ExportAudio", s.exportAudio);
    WriteExportFlag(u"SplitShots", s.splitShots);
    WriteExportInt(u"SequenceMode", s.sequenceMode);
    WriteExportInt(u"SequenceModeLayer", s.sequenceModeLayer);
    WriteExportInt(u"ProjectMode", s.projectMode);
    WriteExportText(u"Path", s.path);
    WriteExportFlag(u"BlendMask", s.blendMask);
    WriteExportFlag(u"BlendBackground", s.blendBackground);
    WriteExportFlag(u"CSVAllImages", s.csvAllImages);
    WriteExportFlag(u"CSVOnly", s.csvOnly);
    WriteExportText(u"CSVExposureLabel", s.csvExposureLabel);
    WriteExportFlag(u"FlixSend", s.flixSend);
    WriteExportText(u"FlixParametersImport", s.flixParametersImport);
    WriteExportText(u"FlixParametersFile", s.flixParametersFile);
    WriteExportInt(u"AEOnlyVisibleLayers", s.aeOnlyVisibleLayers != 0 ? 1 : 0);
    WriteExportText(u"AEPatternFolder", s.aePatternFolder);
    WriteExportText(u"AEPatternFile", s.aePatternFile);
    WriteExportText(u"AEExcludeNames", s.aeExcludeNames);
    WriteExportInt(u"SpriteGeneratorLayout", s.spriteGeneratorLayout);
    WriteExportInt(u"SpriteGeneratorSpace", s.spriteGeneratorSpace);
    WriteExportFlag(u"Notes", s.notes);
    if (cConfigFile* file = GetConfigFile(nullptr))
        s.slate.Save(*file, cWString(kExportFootageSection), cWString(u"Slate"));
}

// Fills the target size, field order, rate and pixel aspect for the current view. mView must be
// set first, since it picks the keys. The brush scope leaves the targets untouched.
void cPanelExportFootage::LoadProjectValues() {
    if (gExportFootageSettings.tab == kExportScopeBrush)
        return;
    if (mDocument == nullptr) {
        // A clip of no storyboard document keeps nothing: its own format.
        if (mClip != nullptr) {
            mTargetWidth = mClip->mWidth;
            mTargetHeight = mClip->mHeight;
            mTargetFieldOrder = mClip->mFieldOrder;
            mTargetPixelAspect = mClip->mPixelAspect;
        }
        // The clip supplies no rate here, so one already held is kept; only zero or a negative
        // rate is replaced by 24.
        if (mTargetFrameRate <= 0.0)
            mTargetFrameRate = 24.0;
        return;
    }
    const cConfigFile& file = mDocument->GetSettings();
    const cWString section(kFootageSection);
    // The camera view has keys of its own, so a size typed for it does not disturb the one kept
    // for the other view.
    if (mView == 1) {
        // Each key falls back separately: with only Export_CameraWidth stored, the height and the
        // rest still come from the camera.
        const cExportCameraFormat camera = GetExportCameraFormat(*mDocument);
        mTargetWidth = file.GetInt(section, cWString(u"Export_CameraWidth"), camera.width);
        mTargetHeight = file.GetInt(section, cWString(u"Export_CameraHeight"), camera.height);
        mTargetFieldOrder = file.GetInt(section, cWString(u"Export_CameraFieldOrder"), camera.fieldOrder);
        mTargetFrameRate = file.GetDouble(section, cWString(u"Export_CameraFrameRate"), camera.frameRate);
        mTargetPixelAspect = file.GetDouble(section, cWString(u"Export_CameraPixelAspectRatio"), camera.pixelAspect);
    } else {
        // A project that has never stored a size starts from its own: a 64 x 32 document without
        // these keys gives a 64 x 32 target.
        mTargetWidth = file.GetInt(section, cWString(u"Export_Width"), mDocument->GetWidth());
        mTargetHeight = file.GetInt(section, cWString(u"Export_Height"), mDocument->GetHeight());
        mTargetFieldOrder = file.GetInt(section, cWString(u"Export_FieldOrder"), mDocument->GetFieldOrder());
        mTargetFrameRate = file.GetDouble(section, cWString(u"Export_FrameRate"), mDocument->GetFrameRate());
        mTargetPixelAspect =
            file.GetDouble(section, cWString(u"Export_PixelAspectRatio"), mDocument->GetPixelAspectRatio());
    }
}

// Writes under the keys of the view in mView, so call it before switching views, or the values
// land under the other view's keys.
void cPanelExportFootage::StoreProjectValues() {
    if (gExportFootageSettings.tab == kExportScopeBrush || mDocument == nullptr)
        return;
    cConfigFile& file = mDocument->GetSettings();
    const cWString section(kFootageSection);
    const bool camera = mView == 1;
    file.SetInt(section, cWString(camera ? u"Export_CameraWidth" : u"Export_Width"), mTargetWidth);
    file.SetInt(section, cWString(camera ? u"Export_CameraHeight" : u"Export_Height"), mTargetHeight);
    file.SetInt(section, cWString(camera ? u"Export_CameraFieldOrder" : u"Export_FieldOrder"), mTargetFieldOrder);
    // Reals with every digit they need to read back the same (a ratio of 1 / 0.9 is 1.1111111111111112).
    file.SetString(section, cWString(camera ? u"Export_CameraFrameRate" : u"Export_FrameRate"),
                   cWString::Format(u"%.17g", mTargetFrameRate));
    file.SetString(section, cWString(camera ? u"Export_CameraPixelAspectRatio" : u"Export_PixelAspectRatio"),
                   cWString::Format(u"%.17g", mTargetPixelAspect));
}

namespace {

// Where the path and the range are kept: the document's settings for the project scope, the clip's for the clip
// scopes; null for the brush scope and for a project scope without a document.
cConfigFile* ExportRangeSettings(cStoryboard* document, cMultiProject* clip) {
    switch (gExportFootageSettings.tab) {
    case kExportScopeProject:
        return document != nullptr ? &document->GetSettings() : nullptr;
    case kExportScopeClip:
    // Both clip scopes share one place, so a path or range stored in one is found again in the
    // other.
    case kExportScopeClipStructure:
        return clip != nullptr ? &clip->mSettings : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

void cPanelExportFootage::StoreRange() {
    // The scope current at the time of the call picks the file, so a range must be stored before
    // the scope changes.
    cConfigFile* file = ExportRangeSettings(mDocument, mClip);
    if (file == nullptr)
        return;
    const cWString section(kFootageSection);
    file->SetInt(section, cWString(u"Export_CurrentImage"), mCurrentFrame);
    file->SetInt(section, cWString(u"Export_MarkIn"), mMarkIn);
    file->SetInt(section, cWString(u"Export_MarkOut"), mMarkOut);
}

// The view belongs to the document even in the clip scopes, where the path and range go to the
// clip.
void cPanelExportFootage::StoreView() {
    if (mDocument != nullptr && gExportFootageSettings.tab != kExportScopeBrush)
        mDocument->GetSettings().SetInt(cWString(kFootageSection), cWString(u"Export_View"), mView);
}

// In the clip scopes this writes to two places: path and range to the clip, view and target values
// to the document. In the brush scope each step does nothing, and the path is kept through
// SaveSettings alone.
void cPanelExportFootage::StoreAll() {
    if (cConfigFile* file = ExportRangeSettings(mDocument, mClip))
        file->SetPath(cWString(kFootageSection), cWString(u"Export_Path"), cFilePath(mOutputPath));
    StoreView();
    StoreProjectValues();
    StoreRange();
}

// Suggests a path when none is stored. For a document at /work/film.ext the project scope gives
// that same path and a clip named walk gives /work/walk; without a document path, the title or
// clip name goes into the current directory. No extension is fitted here.
cWString cPanelExportFootage::DefaultOutputPath() const {
    const int32_t tab = gExportFootageSettings.tab;
    if (tab == kExportScopeBrush)
        return gExportFootageSettings.path;
    const bool documentHasPath = mDocument != nullptr && mDocument->GetPath().GetComponentCount() > 0;
    const cFilePath here(MultiByteToWString(std::filesystem::current_path().string().c_str(), 1));
    if (tab == kExportScopeProject) {
        if (documentHasPath)
            return mDocument->GetPath().GetText();
        const cWString title = mDocument != nullptr ? mDocument->GetTitle() : cWString();
        return cFilePath::Combine(here, title).GetText();
    }
    const cWString title = mClip != nullptr ? mClip->mName : cWString();
    if (documentHasPath) {
        cFilePath path = mDocument->GetPath().GetParent();
        path.AppendComponent(title);
        return path.GetText();
    }
    cFilePath path(here);
    path.AppendComponent(title);
    return path.GetText();
}

// Replaces the path and targets with those of the current scope's source, so a path last used for
// another project does not carry over.
void cPanelExportFootage::LoadSourceValues() {
    const int32_t tab = gExportFootageSettings.tab;
    if (tab == kExportScopeBrush) {
        // A path already in the panel wins over the shared one.
        if (mOutputPath.IsEmpty())
            mOutputPath = gExportFootageSettings.path;
        return;
    }
    // Has to precede LoadProjectValues, which chooses between the camera's keys and the ordinary
    // ones by mView.
    mView = mDocument != nullptr
                ? mDocument->GetSettings().GetInt(cWString(kFootageSection), cWString(u"Export_View"), 0)
                : 0;
    LoadProjectValues();
    const cConfigFile* file = ExportRangeSettings(mDocument, mClip);
    const cWString section(kFootageSection);
    // Tests for the key itself, so a path that was stored empty is taken as it is, and the default
    // is worked out only when nothing was ever stored.
    if (file != nullptr && file->HasKey(section, cWString(u"Export_Path")))
        mOutputPath = file->GetPath(section, cWString(u"Export_Path"), cFilePath()).GetText();
    else
        mOutputPath = DefaultOutputPath();
}
