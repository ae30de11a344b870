#include "app/sound_engine_link.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "config/localisation.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/modal_loop.h"
#include "platform/testing/scoped_env.h"
#include "platform/wave_out.h"

namespace nUI = nBase::nUserInteraction;

namespace {

std::vector<cWString> gSoundEngineLinkShown;
void RecordInfoBarText(const cWString& text, const cWString& rightText, bool highlight) {
    (void)rightText;
    EXPECT_TRUE(highlight);
    gSoundEngineLinkShown.push_back(text);
}

// The output falls back to silence on the player's thread; the info bar says so on the user-interface thread, once,
// from the idle callbacks, which also run while playback's own loop plays.
TEST(SoundEngineLink, NoSoundDeviceIsToldOnceInTheInfoBar) {
    SetLocalizedText(nullptr, 71095, "No sound device.", 0, cWString(u"No sound device."));
    nUI::cMainWindowHooks hooks;
    hooks.setInfoBarText = RecordInfoBarText;
    nUI::SetMainWindowHooks(hooks);
    cScopedEnv sink("CORVANA_AUDIO_SINK", "alsa:corvana_missing");
    gSoundEngineLinkShown.clear();
    InstallSoundEngine();
    for (int round = 0; round < 2; ++round) {
        nPlatform::cWaveOut out;
        std::thread player([&out] { EXPECT_EQ(out.Open(nPlatform::cWaveFormat{44100, 2, 16}), 0); });
        player.join();
        EXPECT_EQ(nPlatform::GetWaveOutSink(), nPlatform::eWaveSink::kNull);
        RunIdleCallbacks();
        RunIdleCallbacks();
    }
    ASSERT_EQ(gSoundEngineLinkShown.size(), 1u);
    EXPECT_TRUE(gSoundEngineLinkShown[0] == cWString(u"No sound device."));
    nPlatform::SetNoSoundDeviceHook(nullptr);
    nUI::SetMainWindowHooks(nUI::cMainWindowHooks());
    FreeAllLocalizedTextTables();
}

} // namespace
