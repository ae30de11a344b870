#include "app/command_line.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "formats/image_files.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/cursor_shapes.h"
#include "gui/progress.h"
#include "gui/toolkit_seams.h"
#include "platform/display.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/script_files.h"
#include "shell/main_window.h"

namespace {

constexpr uint32_t kOpeningFilesText = 2736;
constexpr uint32_t kFirstClipName = 28720;
constexpr int32_t kBusyCursor = 2;

const char16_t* const kStartupSection = u"Startup";
const char16_t* const kConfigSection = u"Config";
constexpr int32_t kDefaultPageWidth = 1920;
constexpr int32_t kDefaultPageHeight = 1080;
constexpr double kDefaultFrameRate = 24.0;

cWStringList gOpenQueue;
cStartupSeams gStartupSeams;

// True when the text begins with the prefix, case ignored; a shorter text never does.
bool HasPrefix(const cWString& text, const char16_t* prefix, int32_t length) {
    return text.Length() >= length && nWideText::CompareNoCase(text.Text(), prefix, length) == 0;
}

void WriteStartupLog(const cWString& text) {
    if (gStartupSeams.writeStartupLog != nullptr)
        gStartupSeams.writeStartupLog(text);
}

bool IsProjectFile(const cFilePath& path) {
    return path.GetExtensionName().EqualsNoCase(u"crvp");
}

// Whether the file's format is recognised: projects by their first chunks, other files by the image formats.
bool IsRecognisedFile(const cFilePath& path) {
    if (IsProjectFile(path))
        return ReadProjectHeader(path, nullptr, nullptr) == 0;
    const cToolkitSeams& seams = ToolkitSeams();
    return seams.isReadableImage != nullptr && seams.isReadableImage(path);
}

// One queued path: a package is installed, a script run, a project or a recognised image opened. A project that
// cannot be read is told to the user, and so is a file no reader recognises, as File > Open tells it: the user named
// it, and it is not dropped without a word.
void OpenQueuedPath(const cWString& name) {
    const cFilePath path(name);
    const cWString extension = path.GetExtensionName();
    const cToolkitSeams& seams = ToolkitSeams();
    if (extension.EqualsNoCase(u"crvx")) {
        if (seams.installExtensionPackage != nullptr)
            seams.installExtensionPackage(path);
        return;
    }
    if (extension.EqualsNoCase(u"tlx")) {
        RunScriptFile(path);
        return;
    }
    if (IsProjectFile(path)) {
        cWStringList one;
        one.AppendDoubling(name);
        OpenProjectFiles(one);
        return;
    }
    if (!IsRecognisedFile(path))
        GetImageInfo(path, nullptr, nullptr);
    else if (seams.openDocument != nullptr)
        seams.openDocument(path);
}

// Runs one queued text; false when the rest of the queue must not run.
bool OpenQueuedText(const cWString& text) {
    WriteStartupLog(cWString(u"File: ") + text);
    if (HasPrefix(text, u"cmd=", 4)) {
        const cWString answer = RunCommandToString(cWString(text.Text() + 4));
        return !HasPrefix(answer, u"error", 5);
    }
    if (HasPrefix(text, u"script=", 7)) {
        RunScriptFile(cFilePath(cWString(text.Text() + 7)));
        return true;
    }
    OpenQueuedPath(text);
    return true;
}

bool IsOpenDocument(const cDocument* document) {
    return document != nullptr && GetOpenDocuments().IndexOf(document) >= 0;
}

// Closes the document that was current before a new one was made, unless it is the new one or already gone.
void CloseFormerDocument(cStoryboard* former, const cStoryboard* made) {
    if (former != nullptr && former != made && IsOpenDocument(former))
        former->Close();
}

const cConfigFile* CurrentConfig() {
    return GetConfigFile(nullptr);
}

int32_t ReadConfigInt(const char16_t* section, const char16_t* key, int32_t defaultValue) {
    const cConfigFile* config = CurrentConfig();
    return config != nullptr ? config->GetInt(section, key, defaultValue) : defaultValue;
}

double ReadDouble(const char16_t* section, const char16_t* key, double defaultValue) {
    const cConfigFile* config = CurrentConfig();
    return config != nullptr ? config->GetDouble(section, key, defaultValue) : defaultValue;
}

// The clip stores the inverse of the page ratio; a ratio that is not a positive number would make it infinite. A
// stored ratio is held where the start-up dialog holds typed ones (0.25 to 4): 10^-300 made the window's size.
double InverseRatio(double ratio) {
    return std::isfinite(ratio) && ratio > 0.0 ? 1.0 / std::clamp(ratio, 0.25, 4.0) : 1.0;
}

// The new project's clip becomes current and the document that was current before is closed.
void TakeNewProject(cMultiProject* clip, cStoryboard* former) {
    cStoryboard* document = clip->GetStoryboard();
    document->Activate();
    CloseFormerDocument(former, document);
}

bool ShowStartupDialog() {
    if (gStartupSeams.showStartupDialog != nullptr)
        return gStartupSeams.showStartupDialog();
    return NewProjectFromDefaults();
}

// A stored start-up value that cannot be used is refused with a message and the default takes its place: a value
// that stopped every start would leave the user no way to reach the setting that mends it.
// The file is named as the message names it: "config.ini", or a template as 'template "name"'.
void ReportRefusedValueOf(const cWString& file, const char16_t* section, const char16_t* key, const cWString& value,
                          const cWString& why, const cWString& used) {
    nBase::nUserInteraction::WarningDefaultButton(cWString(u"The value \"") + value + u"\" of \"" + key + u"\" in [" +
                                                  section + u"] of " + file + u" " + why + u": " + used + u".");
}

void ReportRefusedValue(const char16_t* section, const char16_t* key, const cWString& value, const cWString& why,
                        const cWString& used) {
    ReportRefusedValueOf(cWString(u"config.ini"), section, key, value, why, used);
}

// The largest side a new project may have, and its highest frame rate.
constexpr int32_t kMostPageSide = 32000;
constexpr double kMostFrameRate = 200.0;
constexpr const char16_t* kNoPageSize = u"is no page size (1 to 32000 pixels)";
constexpr const char16_t* kNoFrameRate = u"is no frame rate (a positive number up to 200)";

bool IsPageSide(int32_t value) {
    return value >= 1 && value <= kMostPageSide;
}

bool IsFrameRate(double value) {
    return std::isfinite(value) && value > 0.0 && value <= kMostFrameRate;
}

// The page defaults of the "Config" section, each with whether its stored value was refused at its last reading and
// the value used in its place.
struct cPageDefaultReading {
    const char16_t* key;
    bool refused;
    double used;
};
cPageDefaultReading gPageDefaultReadings[] = {
    {u"PageWidth", false, 0.0}, {u"PageHeight", false, 0.0}, {u"FrameRate", false, 0.0}};

cPageDefaultReading* FindPageDefaultReading(const char16_t* key) {
    for (cPageDefaultReading& reading : gPageDefaultReadings)
        if (nWideText::CompareNoCase(reading.key, key) == 0)
            return &reading;
    return nullptr;
}

void MarkRefused(const char16_t* key, bool refused, double used) {
    if (cPageDefaultReading* reading = FindPageDefaultReading(key)) {
        reading->refused = refused;
        reading->used = used;
    }
}

// A page size of the "Config" section: a number of pixels from 1 to 32000 (the largest side a new project may have),
// else the default.
int32_t ReadPageSize(const char16_t* key, int32_t defaultValue) {
    const int32_t value = ReadConfigInt(kConfigSection, key, defaultValue);
    const bool usable = IsPageSide(value);
    MarkRefused(key, !usable, defaultValue);
    if (usable)
        return value;
    ReportRefusedValue(kConfigSection, key, GetConfigString(kConfigSection, key, cWString()), kNoPageSize,
                       cWString::Format(u"%d is used instead", defaultValue));
    return defaultValue;
}

// The frame rate of the "Config" section: a positive number no higher than a new project's highest rate (200), else
// the default.
double ReadFrameRate(double defaultValue) {
    const double value = ReadDouble(kConfigSection, u"FrameRate", defaultValue);
    const bool usable = IsFrameRate(value);
    MarkRefused(u"FrameRate", !usable, defaultValue);
    if (usable)
        return value;
    ReportRefusedValue(kConfigSection, u"FrameRate", GetConfigString(kConfigSection, u"FrameRate", cWString()),
                       kNoFrameRate, cWString::Format(u"%g is used instead", defaultValue));
    return defaultValue;
}

// A template's page size and frame rate, each checked as the page defaults are; a value that is none is named to
// the user with the template and the template's default takes its place.
int32_t ReadTemplatePageSize(const cConfigFile& config, const cWString& name, const char16_t* key,
                             int32_t defaultValue) {
    const int32_t value = config.GetInt(u"project", key, defaultValue);
    if (IsPageSide(value))
        return value;
    ReportRefusedValueOf(cWString(u"template \"") + name + u"\"", u"project", key,
                         config.GetString(u"project", key, u""), kNoPageSize,
                         cWString::Format(u"%d is used instead", defaultValue));
    return defaultValue;
}

double ReadTemplateFrameRate(const cConfigFile& config, const cWString& name, double defaultValue) {
    const double value = config.GetDouble(u"project", u"framerate", defaultValue);
    if (IsFrameRate(value))
        return value;
    ReportRefusedValueOf(cWString(u"template \"") + name + u"\"", u"project", u"framerate",
                         config.GetString(u"project", u"framerate", u""), kNoFrameRate,
                         cWString::Format(u"%g is used instead", defaultValue));
    return defaultValue;
}

// Whether the stored start-up mode is one of 0 to 4; another is reported with what the start does instead.
bool IsStartupModeUsable(int32_t mode, const char16_t* instead) {
    if (mode >= kStartupFromDefaults && mode <= kStartupKeepSettings)
        return true;
    ReportRefusedValue(kStartupSection, u"Mode", GetConfigString(kStartupSection, u"Mode", cWString()),
                       u"is not a start-up mode (0 to 4)", instead);
    return false;
}

bool ActOnStartupMode() {
    const int32_t mode = GetStartupMode();
    if (!IsStartupModeUsable(mode, u"a new project is made from the page defaults"))
        return NewProjectFromDefaults();
    switch (mode) {
    case kStartupFromDefaults:
        return NewProjectFromDefaults();
    case kStartupDialog:
        return ShowStartupDialog();
    case kStartupFromTemplate:
        return NewProjectFromTemplate();
    case kStartupLoadLastOnce:
        SetLoadLastProject(true);
        SetStartupMode(kStartupFromDefaults);
        return NewProjectFromDefaults();
    case kStartupKeepSettings:
        return true;
    default:
        return false;
    }
}

// The template file of the set's "templates" folder; empty when the name is not one plain file name.
cFilePath TemplateFile(const cWString& name) {
    if (!cFilePath::IsSafeComponent(name))
        return cFilePath();
    return cConfigManager::Get()->GetSetFolderFile(cWString(u"templates/") + name);
}

} // namespace

// ---- The open queue ------------------------------------------------------------------------------------------------

void QueueFileToOpen(const cWString& text) {
    gOpenQueue.AppendDoubling(text);
}

bool IsScriptText(const cWString& text) {
    return HasPrefix(text, u"script=", 7) || cFilePath(text).GetExtensionName().EqualsNoCase(u"tlx");
}

const cWStringList& GetQueuedFiles() {
    return gOpenQueue;
}

bool OpenQueuedFiles(bool closeSwitch) {
    if (gOpenQueue.Count() == 0)
        return false;
    // The queue is taken whole: what its commands queue meanwhile waits for the next drain.
    cWStringList queue;
    std::swap(queue, gOpenQueue);
    int32_t cursor = 0;
    PushCursor(cursor, kBusyCursor);
    cStoryboard* former = GetCurrentStoryboard();
    const int32_t total = queue.Count();
    const bool showProgress = total > 1;
    if (showProgress) {
        OpenProgress(nBase::nUserInteraction::LocalizedText(kOpeningFilesText));
        SuspendProgress();
    }
    for (int32_t i = 0; i < total; ++i) {
        if (!OpenQueuedText(queue[i]))
            break;
        if (showProgress) {
            ResumeProgress();
            const bool stop = UpdateProgress(i + 1, total) != 0;
            SuspendProgress();
            if (stop)
                break;
        }
    }
    if (showProgress) {
        ResumeProgress();
        CloseProgress();
    }
    queue.Clear();
    PopCursor(cursor);
    // The document the start began with gives way to the files opened, unless the user has worked in it meanwhile.
    if (closeSwitch && CountOpenDocuments() > 1 && IsOpenDocument(former) && former != GetCurrentStoryboard() &&
        !former->IsModified()) {
        former->Close();
        return true;
    }
    return false;
}

// ---- The start-up choice -------------------------------------------------------------------------------------------

bool RunStartupChoice() {
    nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    const uint32_t modifiers = backend != nullptr ? backend->GetModifierState() : 0;
    const bool result = (modifiers & (nPlatform::kModifierShift | nPlatform::kModifierControl)) != 0
                            ? ShowStartupDialog()
                            : ActOnStartupMode();
    if (!GetLoadLastProject())
        return result;
    const cFilePath last = GetLastProject();
    if (last.GetComponentCount() > 0 && last.IsFile() && IsRecognisedFile(last)) {
        gOpenQueue.Clear();
        QueueFileToOpen(last.GetText());
    }
    return true;
}

void ReportUnusableStartValues() {
    IsStartupModeUsable(GetStartupMode(), u"the start opens what it was given");
    ReadPageSize(u"PageWidth", kDefaultPageWidth);
    ReadPageSize(u"PageHeight", kDefaultPageHeight);
    ReadFrameRate(kDefaultFrameRate);
}

bool IsRefusedPageDefault(const char16_t* key, double value) {
    const cPageDefaultReading* reading = FindPageDefaultReading(key);
    return reading != nullptr && reading->refused && reading->used == value;
}

bool NewProjectFromDefaults() {
    cStoryboard* former = GetCurrentStoryboard();
    const int32_t width = ReadPageSize(u"PageWidth", kDefaultPageWidth);
    const int32_t height = ReadPageSize(u"PageHeight", kDefaultPageHeight);
    const double frameRate = ReadFrameRate(kDefaultFrameRate);
    const double ratio = ReadDouble(kConfigSection, u"Ratio", 1.0);
    const int32_t field = ReadConfigInt(kConfigSection, u"Field", 0);
    const int32_t startFrame = ReadConfigInt(kConfigSection, u"StartFrame", 1);
    const cWString clipName = nBase::nUserInteraction::LocalizedText(kFirstClipName);
    cMultiProject* clip =
        CreateProjectDocument(width, height, clipName, frameRate, InverseRatio(ratio), field, startFrame);
    if (clip == nullptr && (width != kDefaultPageWidth || height != kDefaultPageHeight)) {
        // A page too large for the memory: the start goes on with the default size rather than not at all.
        ReportRefusedValue(kConfigSection, u"PageWidth", cWString::Format(u"%d", width),
                           cWString::Format(u"with \"PageHeight\" %d gives a page that cannot be made", height),
                           cWString::Format(u"%d x %d is used instead", kDefaultPageWidth, kDefaultPageHeight));
        clip = CreateProjectDocument(kDefaultPageWidth, kDefaultPageHeight, clipName, frameRate, InverseRatio(ratio),
                                     field, startFrame);
    }
    if (clip == nullptr)
        return false;
    cStoryboardCamera& camera = clip->GetStoryboard()->GetCamera();
    camera.show43Border = ReadConfigInt(kConfigSection, u"Camera43Border", 0) != 0 ? 1 : 0;
    camera.safeArea = ReadConfigInt(kConfigSection, u"CameraSafeArea", 0) != 0 ? 1 : 0;
    camera.safeAreaBorderOut = ReadDouble(kConfigSection, u"CameraSafeAreaBorderOut", 0.05);
    camera.safeAreaBorderIn = ReadDouble(kConfigSection, u"CameraSafeAreaBorderIn", 0.1);
    if (clip->mCurrentLayer != nullptr)
        clip->mCurrentLayer->ConvertToSequence();
    TakeNewProject(clip, former);
    return true;
}

bool NewProjectFromTemplate() {
    const cWString name = GetStartupTemplate();
    const cFilePath file = TemplateFile(name);
    if (file.GetComponentCount() == 0 || !file.IsFile())
        return NewProjectFromDefaults();
    tConfigFileHandle handle = OpenConfigFile(file.GetText());
    const cConfigFile* config = handle != nullptr ? *handle : nullptr;
    if (config == nullptr || config->GetInt(u"project", u"width", 0) <= 0) {
        CloseConfigFile(handle);
        return NewProjectFromDefaults();
    }
    const int32_t width = ReadTemplatePageSize(*config, name, u"width", kDefaultPageWidth);
    const int32_t height = ReadTemplatePageSize(*config, name, u"height", kDefaultPageHeight);
    const double frameRate = ReadTemplateFrameRate(*config, name, kDefaultFrameRate);
    const double ratio = config->GetDouble(u"project", u"aspectratio", 1.0);
    const int32_t field = config->GetInt(u"project", u"fieldorder", 0);
    const int32_t startFrame = config->GetInt(u"project", u"startframe", 1);
    CloseConfigFile(handle);
    cMultiProject* clip = NewProjectDocument(width, height, frameRate, field, InverseRatio(ratio), startFrame);
    if (clip == nullptr)
        return NewProjectFromDefaults();
    if (gStartupSeams.applyTemplate != nullptr)
        gStartupSeams.applyTemplate(clip, file);
    return true;
}

cMultiProject* NewProjectDocument(int32_t width, int32_t height, double frameRate, int32_t fieldOrder,
                                  double pixelAspect, int32_t startFrame) {
    cStoryboard* former = GetCurrentStoryboard();
    cMultiProject* clip = CreateProjectDocument(width, height, nBase::nUserInteraction::LocalizedText(kFirstClipName),
                                                frameRate, pixelAspect, fieldOrder, startFrame);
    if (clip != nullptr)
        TakeNewProject(clip, former);
    return clip;
}

// ---- The "Startup" values ------------------------------------------------------------------------------------------

int32_t GetStartupMode() {
    return ReadConfigInt(kStartupSection, u"Mode", kStartupFromDefaults);
}

void SetStartupMode(int32_t mode) {
    SetConfigString(kStartupSection, u"Mode", cWString::Format(u"%d", mode));
}

bool GetLoadLastProject() {
    const cConfigFile* config = CurrentConfig();
    return config != nullptr && config->GetBool(kStartupSection, u"LoadLastProject", false);
}

void SetLoadLastProject(bool on) {
    SetConfigString(kStartupSection, u"LoadLastProject", on ? u"1" : u"0");
}

cFilePath GetLastProject() {
    const cConfigFile* config = CurrentConfig();
    const cWString text = config != nullptr ? config->GetString(kStartupSection, u"LastProject", u"") : cWString();
    return text.IsEmpty() ? cFilePath() : cFilePath(text);
}

void SetLastProject(const cFilePath& path) {
    // An untitled document has no path: nothing to open at the next start.
    cWString text = path.GetComponentCount() > 0 ? path.GetText() : cWString();
    text.ReplaceAll(u"\\", 1, u"/", 1);
    SetConfigString(kStartupSection, u"LastProject", text);
}

cWString GetStartupTemplate() {
    return GetConfigString(kStartupSection, u"Template", cWString());
}

void SetStartupTemplate(const cWString& name) {
    SetConfigString(kStartupSection, u"Template", name);
}

// ---- New page ------------------------------------------------------------------------------------------------------

bool NewPage(int32_t width, int32_t height, int32_t mode, double frameRate, int32_t fieldOrder, double pixelAspect) {
    cStoryboard* current = GetCurrentStoryboard();
    if (current == nullptr || width <= 0 || height <= 0)
        return false;
    cStoryboard* made = nullptr;
    if (mode <= 0) {
        made = new cStoryboard(width, height, frameRate, pixelAspect, fieldOrder, current->GetStartFrame(), false);
        if (!cStoryboard::HasContent(made)) {
            delete made;
            return false;
        }
        made->SetFilePath(current->GetPath());
    } else if (gStartupSeams.copyResized != nullptr) {
        made = gStartupSeams.copyResized(current, width, height, fieldOrder, frameRate, pixelAspect, mode == 2);
    }
    if (made == nullptr)
        return false;
    made->Activate();
    CloseFormerDocument(current, made);
    return true;
}

void SetStartupSeams(const cStartupSeams& seams) {
    gStartupSeams = seams;
}

const cStartupSeams& GetStartupSeams() {
    return gStartupSeams;
}
