#include "panels/preview_settings.h"

#include "config/config_access.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/proxy_file.h"
#include "foundation/wide_string.h"
#include "playback/remote_control.h"

namespace {

constexpr char16_t kSection[] = u"PreviewSet";

int32_t gShowTC = 0;
bool gTimingWarning = false;

// The stored number, the current value when the key is missing.
int32_t ReadNumber(const char16_t* key, int32_t current) {
    return GetConfigString(cWString(kSection), cWString(key), cWString::Format(u"%d", current)).ToInt();
}

void WriteNumber(const char16_t* key, int32_t value) {
    SetConfigString(cWString(kSection), cWString(key), cWString::Format(u"%d", value));
}

} // namespace

void LoadPreviewSettings() {
    SetProxyRenderingMode(ReadNumber(u"RenderMode", IsProxyRenderingEnabled()));
    // Kept as read: the preferences hold the quality between 1 and 100 when the user changes it.
    SetProxyJPEGQuality(ReadNumber(u"Quality", GetProxyJPEGQuality()));
    gShowTC = ReadNumber(u"ShowTC", gShowTC);
    nPlayback::SetPlayAllFrames(ReadNumber(u"PlayAllFrame", nPlayback::GetPlayAllFrames() ? 1 : 0) != 0);
    gTimingWarning = ReadNumber(u"TimingWarning", gTimingWarning ? 1 : 0) == 1;
    RebuildAllProxies(false);
}

void SavePreviewSettings() {
    WriteNumber(u"RenderMode", IsProxyRenderingEnabled());
    WriteNumber(u"PlayAllFrame", GetPlayAllFrame());
    SetConfigString(cWString(kSection), cWString(u"TimingWarning"), cWString(gTimingWarning ? u"1" : u"0"));
    WriteNumber(u"ShowTC", gShowTC);
    WriteNumber(u"Quality", GetProxyJPEGQuality());
}

int32_t GetPlayAllFrame() {
    return nPlayback::GetPlayAllFrames() ? 1 : 0;
}

int32_t GetShowTC() {
    return gShowTC;
}

bool GetTimingWarning() {
    return gTimingWarning;
}
