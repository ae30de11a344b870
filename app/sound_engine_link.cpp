#include "app/sound_engine_link.h"

#include <atomic>
#include <string>

#include "config/localisation.h"
#include "foundation/user_interaction.h"
#include "gui/modal_loop.h"
#include "platform/wave_out.h"
#include "shell/main_window.h"
#include "sound/sound_data.h"

namespace nUI = nBase::nUserInteraction;

namespace {

constexpr uint32_t kTextNoSoundDevice = 71095;

// Set on the player's thread when the output falls back to the null sink; shown on the user-interface thread.
std::atomic<bool> gNoSoundDevicePending{false};

void NoteNoSoundDevice(const std::string& detail) {
    (void)detail;
    gNoSoundDevicePending.store(true);
    WakeMainLoop();
}

void ShowNoSoundDevice(void* object) {
    (void)object;
    if (!gNoSoundDevicePending.exchange(false))
        return;
    if (const auto set = nUI::GetMainWindowHooks().setInfoBarText; set != nullptr)
        set(GetLocalizedText(kTextNoSoundDevice), cWString(), true);
}

} // namespace

void InstallSoundEngine() {
    nSound::LoadMixerSamplingRate();
    // Without a sound device playback goes on silently; the info bar says so once, as playback starts: the idle
    // callbacks run in playback's own loop too, where the main loop's callbacks wait for its end.
    nPlatform::SetNoSoundDeviceHook(&NoteNoSoundDevice);
    const cCallbackFunctor notice{&ShowNoSoundDevice, nullptr, nullptr};
    RemoveIdleCallback(notice);
    AddIdleCallback(notice, true);
}
