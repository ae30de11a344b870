/*
 * Moves the preferences between the configuration and the objects that hold them while the program
 * runs. Loading turns each text into a number, a mode or a flag, so unexpected text still gives a
 * value; saving writes the current state in fixed spellings that loading recognises.
 */
#include "app/system_preferences.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "config/config_access.h"
#include "gui/file_browser.h"
#include "gui/messages.h"
#include "shell/program_settings.h"

namespace {

constexpr char16_t kSystemSection[] = u"System";
// Each value is read as narrow text into a buffer of this size.
constexpr int32_t kSystemValueSize = 255;

// Returned by value: the buffer of the temporary lasts until the end of the full expression, long
// enough for the conversions below.
struct cSystemValue {
    char text[kSystemValueSize] = {};
};

cSystemValue ReadSystemValue(const char16_t* key, const cWString& defaultValue) {
    cSystemValue value;
    GetConfigStringA(cWString(kSystemSection), cWString(key), value.text, defaultValue, kSystemValueSize);
    return value;
}

void WriteSystemValue(const char16_t* key, const cWString& value) {
    SetConfigString(cWString(kSystemSection), cWString(key), value);
}

} // namespace

void LoadSystemPreferences() {
    SetCustomBrushLimit(std::atoi(ReadSystemValue(u"CustomBrush", cWString(u"200000")).text));
    // The current mode is the default, so a missing key keeps it. The clamp turns a stored 7 into
    // 2 and -1 into 0.
    const int32_t tooltips = std::atoi(ReadSystemValue(u"Bulle", cWString::Format(u"%d", GetTooltipMode())).text);
    SetTooltipMode(std::clamp(tooltips, 0, 2));
    // "Never..." and "Alway..." in any case; any other text is the custom mode.
    const cSystemValue mode = ReadSystemValue(u"BrushMode", cWString());
    // Five letters must match: "NEVERMORE" gives 2, but "Alwa" is too short and gives 0.
    SetCustomBrushMode(strncasecmp(mode.text, "Never", 5) == 0 ? 2 : (strncasecmp(mode.text, "Alway", 5) == 0 ? 1 : 0));
    SetUseSystemFileDialogs(strncasecmp(ReadSystemValue(u"Browser", cWString(u"System")).text, "System", 6) == 0);
    GetMainFileBrowser().LoadSettings(nullptr, cWString(u"FileBrowser"));
}

void SaveSystemPreferences() {
    WriteSystemValue(u"CustomBrush", cWString::Format(u"%d", GetCustomBrushLimit()));
    WriteSystemValue(u"Bulle", cWString::Format(u"%d", GetTooltipMode()));
    WriteSystemValue(u"Browser", cWString(GetUseSystemFileDialogs() ? u"System" : u"Custom"));
    GetMainFileBrowser().SaveSettings(nullptr, cWString(u"FileBrowser"));
    const int32_t mode = GetCustomBrushMode();
    // "Custom" matches neither prefix, so it reads back as 0.
    WriteSystemValue(u"BrushMode", cWString(mode == 1 ? u"Always" : (mode == 2 ? u"Never" : u"Custom")));
}
