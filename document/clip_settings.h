#pragma once
#include <cstdint>
#include <ctime>

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cMultiProject;
struct cCameraPath;
namespace nSound {
class cSoundSource;
}

namespace nClipInfo {

// What the clip information and templates need from the program level: the configuration set and the program's texts.
// Installed by the application; without it, reads give their defaults and writes are dropped.
class cClipInfoHooks {
public:
    virtual ~cClipInfoHooks() = default;
    virtual cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) {
        (void)section;
        (void)key;
        return defaultValue;
    }
    virtual int32_t SetConfigString(const cWString& section, const cWString& key, const cWString& value) {
        (void)section;
        (void)key;
        (void)value;
        return 0;
    }
    // The two program-wide user texts (index 1 or 2).
    virtual cWString GetUserText(int32_t index) {
        (void)index;
        return cWString();
    }
    virtual cWString GetVersionText() { return cWString(); }
    virtual time_t Now() { return time(nullptr); }
    // Asks the user for a text, prefilled with `text`; false on Cancel (the default).
    virtual bool RequestString(const cWString& prompt, cWString& text) {
        (void)prompt;
        (void)text;
        return false;
    }
    // The configuration set's folder.
    virtual cFilePath GetConfigFolder() { return cFilePath(); }
};

void InstallHooks(cClipInfoHooks* hooks);
cClipInfoHooks& Hooks();

// Time as "YYYY:MM:DD hh:mm:ss", local time.
cWString FormatStampTime(time_t when);
// The first user text, followed by a blank and the second when the second is not empty.
cWString MakeAuthorText(const cWString& first, const cWString& second);
// Writes the "Info" keys a new clip starts with.
void WriteCreationInfo(cConfigFileInterface& information);

// The clip's state in its information file. Saving stamps the last change in "Info" and writes the colour groups,
// the exposure-sheet switch, the sound tracks (of a clip of a project document, relative to the project's folder),
// the camera path, the guidelines and the layer display values. Loading reads them back, missing keys giving their
// defaults; the sound tracks are skipped on request, else read with the given source or, without one, found through
// the project's sound search list.
void SaveClipInformation(cMultiProject& clip);
void LoadClipInformation(cMultiProject& clip, bool skipAudio, nSound::cSoundSource* audioSource);
// The camera path alone, into and from the "CameraData" section (which saving writes anew).
void SaveCameraPath(cConfigFileInterface& information, const cCameraPath& path);
void LoadCameraPath(cConfigFileInterface& information, cCameraPath& path);

// Every mark as "%d " in order.
cWString FormatMarks(const cValueArray<int32_t>& marks);
// A file name made from a typed template name: anything but letters, digits, blank, '-', '_' and '.' becomes '_'.
cWString MakeTemplateFileName(const cWString& typed);
// Writes the clip's "project" section and one "layer%d" section per layer, first layer first.
void WriteProjectTemplate(cConfigFileInterface& file, cMultiProject& clip, const cWString& templateName);

// Asks for a template name and writes the current clip as a template file into the "templates" folder of the
// configuration set. Nothing without a current clip, on Cancel, or for a name that gives no usable file name.
void SaveProjectTemplate();

// Applies the template file at the path to the clip (cMultiProject::LoadTemplate names it by its file name).
void ApplyProjectTemplate(cMultiProject& clip, const cFilePath& path);

// The format a template gives a new project: size, frame rate, pixel aspect, start frame and field order.
struct cTemplateFormat {
    int32_t width = 1920;
    int32_t height = 1080;
    double frameRate = 24.0;
    double pixelAspect = 1.0;
    int32_t startFrame = 1;
    int32_t fieldOrder = 0;
};
// Reads the format of a template; false when the template is not used (no width, or a side that is not positive or
// beyond 32000). A rate or pixel aspect that is no positive number reads as its default, others are held to the
// new-project panel's ranges, and a field order other than 0, 1 or 2 reads as 0.
bool ReadTemplateFormat(const cConfigFileInterface& file, cTemplateFormat& format);
// A new project document in the template file's format; its first clip's content, or null when the template is
// not used or the document cannot be made.
cMultiProject* CreateProjectFromTemplate(const cFilePath& path, const cWString& name);

} // namespace nClipInfo

// The six program-wide defaults of new layers, read from or written to the "LayerDefault" section of the
// configuration set.
void LoadLayerDefaults();
void SaveLayerDefaults();
