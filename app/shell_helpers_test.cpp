#include "app/shell_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config/config_manager.h"
#include "document/internal/image_store_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/wav_file.h"
#include "platform/wave_out.h"
#include "shell/desktop_services.h"
#include "shell/internal/shell_test_support.h"
#include "sound/sound_file_player.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gPlayed;

bool RecordPlayed(const cFilePath& file) {
    gPlayed.push_back(Narrow(file.GetFileName()));
    return true;
}

class ShellHelpersTest : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        ASSERT_TRUE(OpenHeadlessWindow());
        gPlayed.clear();
    }
    void TearDown() override {
        DeleteScreenCapture();
        SetShellHelperSeams({});
        SetDesktopSeams({});
        cConfigManager::Destroy();
        CloseHeadlessWindow();
    }

    cTempFolder mFolder;
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mFolder / "xdg"};
};

// The headless display has no screen to read: the grabber takes the main monitor's size but grabs nothing; one
// grabber exists at a time, and deleting it forgets it.
TEST_F(ShellHelpersTest, AHeadlessRunHasNoScreenToGrab) {
    cWinCapture* grabber = GetScreenCapture();
    ASSERT_NE(grabber, nullptr);
    EXPECT_EQ(GetScreenCapture(), grabber) << "one grabber at a time";
    EXPECT_EQ(PeekScreenCapture(), grabber);
    const nPlatform::cDisplayRect main = nPlatform::PrimaryMonitor(mDisplay->GetMonitors()).area;
    EXPECT_EQ(grabber->GetCaptureWidth(), main.width);
    EXPECT_EQ(grabber->GetCaptureHeight(), main.height);
    EXPECT_FALSE(grabber->HasScreen());
    cCaptureCursor cursor;
    EXPECT_FALSE(grabber->GrabFrame(cursor));
    DeleteScreenCapture();
    EXPECT_EQ(PeekScreenCapture(), nullptr);
    EXPECT_NE(GetScreenCapture(), nullptr);
}

TEST_F(ShellHelpersTest, NotificationSoundsPlayTheInstalledFilesOrBeep) {
    fs::create_directories(mFolder / "install/Default Config");
    std::ofstream(mFolder / "install/Default Config/config.ini") << "[Main]\n";
    fs::create_directories(mFolder / "install/audio");
    std::ofstream(mFolder / "install/audio/Metronome.wav") << "RIFF";
    fs::create_directories(mFolder / "root");
    cConfigManager::Get()->Initialise(PathOf(mFolder / "install"), Wide(mFolder / "root"));
    struct cCase {
        int32_t kind;
        bool player;
        std::vector<int32_t> beeps;
        std::vector<std::string> played;
    };
    const std::vector<cCase> cases = {
        {0, true, {nPlatform::kBeepWarning}, {}},  {1, true, {nPlatform::kBeepDefault}, {}},
        {2, true, {nPlatform::kBeepWarning}, {}},  {3, true, {}, {"Metronome.wav"}},
        {3, false, {nPlatform::kBeepDefault}, {}}, // no player: the plain beep tells it
        {4, true, {nPlatform::kBeepWarning}, {}},  // the file is missing
        {7, true, {nPlatform::kBeepWarning}, {}},
    };
    for (const cCase& c : cases) {
        SetShellHelperSeams({.playSoundFile = c.player ? RecordPlayed : nullptr});
        mDisplay->ClearRecords();
        gPlayed.clear();
        PlayNotificationSound(c.kind);
        EXPECT_EQ(mDisplay->GetBeeps(), c.beeps) << c.kind;
        EXPECT_EQ(gPlayed, c.played) << c.kind;
    }
    // Installed, the desktop's feedback sounds take the same way.
    SetShellHelperSeams({.playSoundFile = RecordPlayed});
    InstallNotificationSounds();
    gPlayed.clear();
    PlayFeedbackSound(3);
    EXPECT_EQ(gPlayed, std::vector<std::string>{"Metronome.wav"});
}

// With the player the program installs, the installed files reach its stream sample for sample (the mono
// files on both channels of the mixer format); a file that is missing gives the warning beep and one that does not
// read as sound the plain beep.
TEST_F(ShellHelpersTest, NotificationSoundsPlayThroughTheSoundEngine) {
    cScopedDiskMap sampleStore;
    ASSERT_TRUE(sampleStore.IsOpen());
    const std::string shared = mFolder / "played.wav";
    cScopedEnv sink("CORVANA_AUDIO_SINK", ("wav:" + shared).c_str());
    const std::string capture = shared + ".private.wav"; // where the player's own stream writes
    const std::string shipped = CORVANA_RUNTIME_DIR;
    const std::string damaged = mFolder / "damaged";
    fs::create_directories(damaged + "/Default Config");
    fs::create_directories(damaged + "/audio");
    std::ofstream(damaged + "/audio/Metronome.wav") << "RIFF....WAVE";
    SetShellHelperSeams({.playSoundFile = &nSound::PlaySoundFile});
    struct cCase {
        std::string install;
        int32_t kind;
        std::vector<int32_t> beeps;
        const char* played; // the file whose samples the device gets, or null
    };
    const cCase cases[] = {
        {shipped, 3, {}, "Metronome.wav"},
        {shipped, 4, {}, "ShareNotification.wav"},
        {damaged, 3, {nPlatform::kBeepDefault}, nullptr},
        {damaged, 4, {nPlatform::kBeepWarning}, nullptr},
    };
    for (const cCase& c : cases) {
        cConfigManager::Destroy();
        cConfigManager::Get()->Initialise(PathOf(c.install), Wide(mFolder / "root"));
        fs::remove(capture);
        mDisplay->ClearRecords();
        PlayNotificationSound(c.kind);
        EXPECT_EQ(mDisplay->GetBeeps(), c.beeps) << c.install << " " << c.kind;
        if (c.played == nullptr) {
            EXPECT_FALSE(fs::exists(capture)) << c.install << " " << c.kind;
            continue;
        }
        // The player closes its stream once the sound is heard; the shared device was never opened.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (nPlatform::CountPrivateWaveOuts() != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(fs::exists(shared)) << c.played;
        const cTestWavFile file = ReadTestWavFile(shipped + "/audio/" + c.played);
        const cTestWavFile heard = ReadTestWavFile(capture);
        ASSERT_TRUE(file.valid && heard.valid) << c.played;
        std::vector<int16_t> expected;
        for (int16_t sample : file.Samples16())
            expected.insert(expected.end(), {sample, sample});
        EXPECT_EQ(heard.Samples16(), expected) << c.played;
    }
    nSound::StopSoundFile();
}

TEST_F(ShellHelpersTest, EscapeAbortsOnlyAloneAndWithFocus) {
    struct cCase {
        bool focus;
        bool escape;
        uint32_t modifiers;
        bool abort;
    };
    const cCase cases[] = {
        {true, true, 0, true},
        {true, false, 0, false},
        {false, true, 0, false},
        {true, true, nPlatform::kModifierShift, false},
        {true, true, nPlatform::kModifierControl, false},
        {true, true, nPlatform::kModifierAlt, true},
    };
    for (const cCase& c : cases) {
        mDisplay->SetFocus(c.focus);
        mDisplay->SetModifierState(c.modifiers);
        mDisplay->PushKey(nPlatform::kKeyEscape, c.escape, {}, c.modifiers);
        EXPECT_EQ(IsAbortKeyPressed(), c.abort) << c.focus << c.escape << c.modifiers;
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
    }
}

TEST_F(ShellHelpersTest, OnlyWebAddressesReachTheBrowser) {
    std::ofstream(mFolder / "notes.txt") << "x";
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.org/a?b=c", true}, {"HTTP://example.org", true},   {"ftp://example.org", false},
        {mFolder / "notes.txt", false},      {"https://bad address", false}, {"", false},
    };
    for (const auto& [address, opened] : cases) {
        mDisplay->ClearRecords();
        EXPECT_EQ(OpenInBrowser(Wide(address)), opened) << address;
        EXPECT_EQ(mDisplay->GetOpenedAddresses().size(), opened ? 1u : 0u) << address;
    }
}

} // namespace
