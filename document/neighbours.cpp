#include "document/neighbours.h"

#include <memory>
#include <new>

#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/result_code.h"
#include "foundation/string_map.h"
#include "foundation/tag_file.h"
#include "foundation/tar_archive.h"
#include "sound/win32_sound.h"

// Each neighbour's installed implementation, or its do-nothing default.
#define DEFINE_NEIGHBOUR_HOOKS(space, type)                                                                            \
    namespace space {                                                                                                  \
    namespace {                                                                                                        \
    type gDefault;                                                                                                     \
    type* gInstalled = nullptr;                                                                                        \
    }                                                                                                                  \
    type& Hooks() {                                                                                                    \
        return gInstalled != nullptr ? *gInstalled : gDefault;                                                         \
    }                                                                                                                  \
    void InstallHooks(type* hooks) {                                                                                   \
        gInstalled = hooks;                                                                                            \
    }                                                                                                                  \
    }

DEFINE_NEIGHBOUR_HOOKS(nToolkit, cToolkitHooks)
DEFINE_NEIGHBOUR_HOOKS(nTools, cToolHooks)
DEFINE_NEIGHBOUR_HOOKS(nMainWindow, cMainWindowObserver)
DEFINE_NEIGHBOUR_HOOKS(nPlayback, cPlaybackHooks)
DEFINE_NEIGHBOUR_HOOKS(nScripting, cScriptingHooks)
DEFINE_NEIGHBOUR_HOOKS(nComposition, cCompositionHooks)
DEFINE_NEIGHBOUR_HOOKS(nEffectStackPanel, cEffectStackPanelHooks)
DEFINE_NEIGHBOUR_HOOKS(nStoryboard, cStoryboardHooks)
DEFINE_NEIGHBOUR_HOOKS(nCustomPanels, cCustomPanelHooks)
DEFINE_NEIGHBOUR_HOOKS(nTimeline, cTimelineHooks)
DEFINE_NEIGHBOUR_HOOKS(nProjectWindow, cProjectWindowHooks)
DEFINE_NEIGHBOUR_HOOKS(nVideoDevice, cVideoDeviceHooks)
DEFINE_NEIGHBOUR_HOOKS(nImageFormats, cImageFormatHooks)
DEFINE_NEIGHBOUR_HOOKS(nGuidelines, cGuidelineHooks)

#undef DEFINE_NEIGHBOUR_HOOKS

nVideoDevice::cVideoOutFeed* nVideoDevice::cVideoDeviceHooks::CreateVideoOutFeed(cMultiProject* clip) {
    (void)clip;
    return new (std::nothrow) cVideoOutFeed();
}

// ---- Proxies ----------------------------------------------------------------------------------------------------

namespace {
int32_t gProxyMode = 1;
tClipProxyFactory gClipProxyFactory = nullptr;
} // namespace

int32_t IsProxyRenderingEnabled() {
    return gProxyMode;
}

void SetProxyRenderingMode(int32_t mode) {
    gProxyMode = mode;
}

void SetClipProxyFactory(tClipProxyFactory factory) {
    gClipProxyFactory = factory;
}

cProxyClip* CreateClipProxy(cMultiProject* clip) {
    if (gProxyMode != 0 && gClipProxyFactory != nullptr) {
        if (cProxyClip* proxy = gClipProxyFactory(clip)) {
            return proxy;
        }
    }
    return new (std::nothrow) cProxyClipRT(clip);
}

// ---- Camera path profile ----------------------------------------------------------------------------------------

namespace {
struct cProfileKeys {
    const cWString* prefix;
    std::vector<std::pair<cWString, cWString>>* keys;
};
} // namespace

void cStoredProfile::Load(cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    mKeys.clear();
    cProfileKeys walk{&prefix, &mKeys};
    file.EnumerateKeys(
        section,
        [](const cWString&, const cWString& key, const cWString& value, void* data) -> int32_t {
            auto* walk = static_cast<cProfileKeys*>(data);
            if (key.Length() >= walk->prefix->Length() && key.EqualsNoCase(*walk->prefix, walk->prefix->Length())) {
                walk->keys->emplace_back(key, value);
            }
            return 0;
        },
        &walk);
}

void cStoredProfile::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    for (const auto& [key, value] : mKeys) {
        if (key.Length() >= prefix.Length() && key.EqualsNoCase(prefix, prefix.Length())) {
            file.SetString(section, key, value);
        }
    }
}

cWin32Sound* nPlayback::cPlaybackHooks::CreateSoundPlayer(nSound::cTrackMixer* mixer) {
    return new (std::nothrow) cWin32Sound(mixer);
}

int32_t nCustomPanels::cCustomPanelHooks::WriteDocumentPanels(cStoryboard* document, cFileInterface& stream) {
    (void)document;
    cTarWriter archive(&stream, false);
    return archive.Finish();
}

namespace nPlayback {
namespace {
cRemoteControlHooks gDefaultRemoteHooks;
cRemoteControlHooks* gRemoteHooks = nullptr;
} // namespace
cRemoteControlHooks& RemoteControlHooks() {
    return gRemoteHooks != nullptr ? *gRemoteHooks : gDefaultRemoteHooks;
}
void InstallRemoteControlHooks(cRemoteControlHooks* hooks) {
    gRemoteHooks = hooks;
}
} // namespace nPlayback
