/*
 * Keeps the import panel's options, opens footage and sends an import to its target. The options
 * live in one shared object that LoadSettings fills from the configuration and the panel's
 * destructor writes back through SaveSettings. SetFootage must succeed before Import, because it
 * supplies the record, marks and name that the import routes read. ImportFootageUnattended runs
 * the same sequence without a window.
 */
#include <cstdint>

#include "config/config_access.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "effects/keys/active_anim_panel.h"
#include "formats/movie_source.h"
#include "formats/still_image_source.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/import_footage.h"

namespace {

constexpr char16_t kImportFootageSection[] = u"ImportFootage";
constexpr int32_t kImportFootageWindowWidth = 764;
constexpr int32_t kImportFootageWindowHeight = 496;

// A stored boolean is true exactly when its text begins with '1'.
bool ReadImportFlag(const char16_t* key, bool value) {
    const cWString text = GetConfigString(kImportFootageSection, key, value ? u"1" : u"0");
    return !text.IsEmpty() && text[0] == u'1';
}

int32_t ReadImportNumber(const char16_t* key, int32_t value) {
    return GetConfigString(kImportFootageSection, key, cWString::Format(u"%d", value)).ToInt();
}

void WriteImportFlag(const char16_t* key, bool value) {
    SetConfigString(kImportFootageSection, key, value ? u"1" : u"0");
}

void WriteImportNumber(const char16_t* key, int32_t value) {
    SetConfigString(kImportFootageSection, key, cWString::Format(u"%d", value));
}

// The name a file gives a clip or layer: the file name without any folder, cut before its first '.'.
cWString FootageNameOf(cWString path) {
    int32_t start = 0;
    for (int32_t i = 0; i < path.Length(); ++i)
        if (path[i] == u'/')
            start = i + 1;
    cWString name(path.From(start));
    start = 0;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == u'\\')
            start = i + 1;
    name = cWString(name.From(start));
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == u'.')
            return cWString(name.Left(i));
    return name;
}

// The angle brought into -180 .. 180 (both ends kept).
int32_t NormalisedRotation(int32_t r) {
    // Negative angles are negated before the remainder and back after it. -270 becomes 90, 270
    // becomes -90, and 540 becomes 180.
    if (r < 0) {
        int32_t n = -((-r) % 360);
        return n < -180 ? n + 360 : n;
    }
    int32_t n = r % 360;
    return n > 180 ? n - 360 : n;
}

} // namespace

// One object shared by all panels, created on first use; a change made through one panel is seen
// by the others at once.
cImportFootageOptions& ImportFootageOptions() {
    static cImportFootageOptions options;
    return options;
}

cPanelImportFootage::cPanelImportFootage() : name(u"Untitled") {
    // The position is only a starting value that LoadSettings replaces. The destructor saves the
    // position, so a panel destroyed without LoadSettings would store 100, 100 over the user's
    // own.
    rect.Set(100, 100, kImportFootageWindowWidth, kImportFootageWindowHeight);
}

cPanelImportFootage::~cPanelImportFootage() {
    if (requester != nullptr) {
        // The member is cleared before the window is deleted, so code that runs during the
        // deletion no longer finds it.
        cAIRequester* window = requester;
        requester = nullptr;
        cAIRequester::Delete(window);
    }
    ReleaseMovieSource(source);
    source = nullptr;
    delete preview;
    preview = nullptr;
    SaveSettings();
}

void cPanelImportFootage::LoadSettings() {
    cImportFootageOptions& o = ImportFootageOptions();
    // Each read passes the current value as its default, so an absent key leaves that option
    // unchanged.
    o.winX = ReadImportNumber(u"WIN_X", o.winX);
    o.winY = ReadImportNumber(u"WIN_Y", o.winY);
    o.tab = ReadImportNumber(u"Tab", o.tab);
    o.preload = ReadImportFlag(u"Preload", o.preload);
    o.stretchToProjectSize = ReadImportFlag(u"StretchToProjectSize", o.stretchToProjectSize);
    o.correctAspect = ReadImportFlag(u"CorrectAspect", o.correctAspect);
    o.stretchToProjectRate = ReadImportFlag(u"StretchToProjectRate", o.stretchToProjectRate);
    o.timeInterpolation = ReadImportFlag(u"TimeInterpolation", o.timeInterpolation);
    o.importAudio = ReadImportFlag(u"ImportAudio", o.importAudio);
    o.singleFrame = ReadImportFlag(u"SingleFrame", o.singleFrame);
    o.splitShots = ReadImportNumber(u"SplitShots", o.splitShots);
    rect.x = o.winX;
    rect.y = o.winY;
}

void cPanelImportFootage::SaveSettings() {
    cImportFootageOptions& o = ImportFootageOptions();
    o.winX = rect.x;
    o.winY = rect.y;
    WriteImportNumber(u"WIN_X", o.winX);
    WriteImportNumber(u"WIN_Y", o.winY);
    WriteImportNumber(u"Tab", o.tab);
    WriteImportFlag(u"Preload", o.preload);
    WriteImportFlag(u"StretchToProjectSize", o.stretchToProjectSize);
    WriteImportFlag(u"CorrectAspect", o.correctAspect);
    WriteImportFlag(u"StretchToProjectRate", o.stretchToProjectRate);
    WriteImportFlag(u"TimeInterpolation", o.timeInterpolation);
    WriteImportFlag(u"ImportAudio", o.importAudio);
    WriteImportFlag(u"SingleFrame", o.singleFrame);
    WriteImportNumber(u"SplitShots", o.splitShots);
}

// Makes the file the current footage and resets marks and name. On failure the previous footage
// stays in place, since nothing is replaced until the new record has loaded. Setting the same path
// again does nothing unless forced.
bool cPanelImportFootage::SetFootage(const cWString& newPath, bool force) {
    nBase::nUserInteraction::cWaitCursor wait;
    if (!force && newPath == path)
        return true;
    cFootageRecord* record = LoadImageRecord(cFilePath(newPath).GetNarrowText());
    if (record == nullptr)
        return false;
    // Must be worked out before path is overwritten; a forced reload of the same file does not
    // report its missing frames again.
    const bool anotherFile = newPath != path;
    currentFrame = record->mCurrentFrame;
    ReleaseMovieSource(source);
    source = record;
    // Footage without a rate takes that of the target clip's document, or 24 when there is none,
    // so the stretching code has a rate to divide by.
    if (source->mFrameRate == 0.0) {
        const cStoryboard* document = targetClip != nullptr ? targetClip->GetStoryboard() : nullptr;
        source->mFrameRate = document != nullptr ? document->GetFrameRate() : 24.0;
    }
    if (source->mPixelAspect == 0.0)
        source->mPixelAspect = 1.0;
    path = newPath;
    name = FootageNameOf(path);
    markIn = 0;
    // The out mark is inclusive: 48 frames give the marks 0 and 47.
    markOut = source->mFrameCount - 1;
    // The files of a sequence that are missing are named once, when the file is chosen; their frames stay empty and
    // the rest imports.
    if (anotherFile)
        TellMissingFrameFiles(source);
    return true;
}

bool cPanelImportFootage::Import() {
    nBase::nUserInteraction::cWaitCursor wait;
    // The import changes many images: the active animation panel follows once, at the end.
    struct cAnimSuspension {
        cAnimSuspension() { nKeyAnim::SuspendActiveAnimPanel(true); }
        ~cAnimSuspension() { nKeyAnim::SuspendActiveAnimPanel(false); }
    } suspension;
    // Done before dispatch, because the import routes and the x-sheet settings all read this
    // member.
    rotation = NormalisedRotation(rotation);
    bool done = false;
    // An x-sheet source takes precedence, and the selected tab is then ignored.
    if (xsheetSource != nullptr) {
        done = ApplyToXSheetSource();
    } else {
        switch (ImportFootageOptions().tab) {
        case kImportTargetNewProject:
            done = ImportAsNewProject();
            break;
        case kImportTargetNewClip:
            done = ImportAsNewClip();
            break;
        case kImportTargetNewLayer:
            done = ImportAsNewLayer();
            break;
        case kImportTargetBrush:
            done = ImportAsBrush();
            break;
        default:
            break;
        }
    }
    // Only a successful import enters the list of recent files.
    if (done)
        nProjectFile::Hooks().AddRecentFile(cFilePath(path));
    return done;
}

// Copies the choices into the source's video settings and decodes nothing. Without a record, alpha
// mode and field order fall back to 0. The keep-size value is the opposite of the stretch option:
// stretching on stores 0.
bool cPanelImportFootage::ApplyToXSheetSource() {
    if (xsheetSource == nullptr)
        return false;
    cXSheetSource& target = *xsheetSource;
    target.mVideoPath = cFilePath(path).GetText();
    target.mVideoIn = markIn;
    target.mVideoOut = markOut;
    target.mVideoAlpha = source != nullptr ? source->mAlphaLoadMode : 0;
    target.mVideoRotation = rotation;
    target.mVideoField = source != nullptr ? source->mFieldOrder : 0;
    target.mVideoKeepSize = ImportFootageOptions().stretchToProjectSize ? 0 : 1;
    // The x-sheet reads a movie source's frames from these settings each time; it keeps no images of its own yet
    // that would have to be dropped here.
    return true;
}

bool ImportFootageUnattended(const cWString& footage, cMultiProject* clip, int32_t mode) {
    cPanelImportFootage state;
    // Set before SetFootage, which may take the frame rate from this clip's document.
    state.targetClip = clip;
    state.LoadSettings();
    cImportFootageOptions& options = ImportFootageOptions();
    // No x-sheet source is attached here, so a remembered x-sheet tab is replaced by the
    // new-project target.
    if (options.tab == kImportTargetXSheetSource)
        options.tab = kImportTargetNewProject;
    // Modes 1 .. 4 select tabs 0 .. 3; any other mode keeps the stored tab. The choice is written
    // to the shared options, and the destructor of state saves it along with the rest.
    if (mode >= 1 && mode <= 4)
        options.tab = mode - 1;
    if (options.tab < kImportTargetNewProject || options.tab > kImportTargetXSheetSource)
        options.tab = kImportTargetNewProject;
    // An empty name is refused here, because SetFootage reports success without loading anything
    // when the name equals the path it already holds.
    if (footage.IsEmpty() || !state.SetFootage(footage))
        return false;
    state.imported = state.Import();
    return state.imported;
}
