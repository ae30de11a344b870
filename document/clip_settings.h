#pragma once
#include <cstdint>
#include <ctime>

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cMultiProject;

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

// The parts of the information file the clip itself keeps. Saving stamps the last change in "Info" and writes the
// layer display values; loading reads the display values back, missing keys giving the usual defaults.
void SaveClipInformation(cMultiProject& clip);
void LoadClipInformation(cMultiProject& clip);

// Every mark as "%d " in order.
cWString FormatMarks(const cValueArray<int32_t>& marks);
// A file name made from a typed template name: anything but letters, digits, blank, '-', '_' and '.' becomes '_'.
cWString MakeTemplateFileName(const cWString& typed);
// Writes the clip's "project" section and one "layer%d" section per layer, first layer first.
void WriteProjectTemplate(cConfigFileInterface& file, cMultiProject& clip, const cWString& templateName);

// Asks for a template name and writes the current clip as a template file into the "templates" folder of the
// configuration set. Nothing without a current clip, on Cancel, or for a name that gives no usable file name.
void SaveProjectTemplate();

} // namespace nClipInfo

// The six program-wide defaults of new layers, read from or written to the "LayerDefault" section of the
// configuration set.
void LoadLayerDefaults();
void SaveLayerDefaults();
