/*
 * Runs each test against a throwaway installation, with plain functions hooked in where the
 * program would show a message or ask for text. Those functions share two static values: the list
 * of texts shown, and the folder answer a test sets beforehand. Set-up installs the hooks, starts
 * the configuration, then notes the program-wide settings; tear-down writes them back before it
 * takes the configuration and the hooks away. In between, a test acts on the panel and reads the
 * recorded texts or the stored configuration values.
 */
#pragma once
// Test support for the preferences panel and its lists: the headless main window, an installation with localisation
// files and colour schemes, a configuration set under a private $XDG_CONFIG_HOME, and the messages and warnings the
// panel shows, recorded. The program-wide settings the panel changes are put back afterwards. For tests only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_settings.h"
#include "app/preferences_panel.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/clip_settings.h"
#include "document/multi_project.h"
#include "document/project_info.h"
#include "document/undo.h"
#include "foundation/disk_block_store.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/background_effect.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "shell/wintab_input.h"
#include "sound/sound_data.h"
#include "timeline/timeline_audio.h"

namespace nPreferencesTest {

// The messages and warnings shown, and the answer to the next folder question (empty: cancelled).
inline std::vector<std::string>& Shown() {
    // One list for the whole test process, as the hooks are plain functions without an object to
    // write to. It outlives a test, so SetUp() empties it.
    static std::vector<std::string> shown;
    return shown;
}
inline std::string& FolderAnswer() {
    static std::string answer;
    return answer;
}
inline void RecordMessage(const cWString& message) {
    Shown().push_back(Narrow(message));
}
// Only the first text is kept. Warnings join the messages in one list, in the order shown, so a
// test cannot tell the two kinds apart by the list.
inline void RecordWarning(const cWString& message, const cWString&) {
    Shown().push_back(Narrow(message));
}
// On false, `value` is left as it was. The answer is not used up: further questions get the same
// folder until the test changes or clears it.
inline bool AnswerFolder(const cWString&, cWString& value) {
    if (FolderAnswer().empty())
        return false;
    value = Wide(FolderAnswer());
    return true;
}

// The save reminder keeps its keys in the configuration set, reached as the program does.
class cPreferencesClipInfo : public nClipInfo::cClipInfoHooks {
public:
    cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) override {
        // The leading :: is needed: without it the name would find this member, which would call
        // itself without end.
        return ::GetConfigString(section, key, defaultValue);
    }
    int32_t SetConfigString(const cWString& section, const cWString& key, const cWString& value) override {
        return ::SetConfigString(section, key, value);
    }
};

// A derived fixture with its own SetUp() or TearDown() must call these, as the saving and
// restoring pair up between them.
class cPreferencesTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        Shown().clear();
        FolderAnswer().clear();
        // The recorders go in before the configuration starts, so that what is shown through them
        // from then on is already caught.
        SetSystemMessageBox(RecordMessage);
        nBase::nUserInteraction::SetWarningHook(RecordWarning);
        nBase::nUserInteraction::SetTextHook(AnswerFolder);
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        WriteTestFile(mBase + "/install/data/english.corvana.loc", "");
        WriteTestFile(mBase + "/install/colorschemes/plain.ini", "[SysColors]\nmLight=40\n");
        std::filesystem::create_directories(mBase + "/root");
        // Drops a scheme list that an earlier test in the process may have left, as it would
        // belong to another folder.
        FreeColorSchemeList();
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(GetConfigFile(nullptr), nullptr);
        // The hooks keep the address of a member of this fixture, so they must be removed before
        // the fixture is destroyed; TearDown() does so.
        nClipInfo::InstallHooks(&mClipInfo);
        // Read after the configuration has started and before the test body runs, so these are the
        // values the test begins with and the ones put back.
        mUndoCap = GetUndoMemoryCap();
        mBudget = cDiskMap::Budget();
        mRate = nSound::GetMixerSamplingRate();
        mScrubMode = GetScrubMode();
        mScrubDuration = GetAudioScrubDuration();
        mLayerDefaults = LayerDefaults();
        mTooltips = GetTooltipMode();
        mSystemFileDialogs = GetUseSystemFileDialogs();
        mScale = GetConfiguredUiScale();
        mEffectKind = GetBackgroundEffect()->mType;
        mEffectPower = GetBackgroundEffect()->mPower;
        mWintab = IsWintabPreferred();
        // Both structures start from their defaults in each test, whatever the previous one left
        // in them.
        GetMainSettings() = cMainSettings();
        PreferencesValues() = cPreferencesValues();
    }
    // The base class is torn down last, the reverse of SetUp(). The recorders stay in place until
    // the configuration is gone.
    void TearDown() override {
        SetUndoMemoryCap(mUndoCap);
        cDiskMap::SetBudget(mBudget);
        nSound::SetMixerSamplingRate(mRate);
        SetScrubMode(mScrubMode);
        SetAudioScrubDuration(mScrubDuration);
        LayerDefaults() = mLayerDefaults;
        SetTooltipMode(mTooltips);
        SetUseSystemFileDialogs(mSystemFileDialogs);
        SetConfiguredUiScale(mScale);
        GetBackgroundEffect()->mType = mEffectKind;
        SetBackgroundEffectPower(GetBackgroundEffect(), mEffectPower);
        SetWintabPreferred(mWintab);
        GetMainSettings() = cMainSettings();
        // The cursor style and the pending scheme are not saved by SetUp(); they go to fixed
        // values, 0 and none.
        SetDefaultCursorStyle(0);
        SetPendingColorScheme(nullptr);
        FreeColorSchemeList();
        StopSaveAlarm();
        nClipInfo::InstallHooks(nullptr);
        cConfigManager::Destroy();
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetTextHook(nullptr);
        SetSystemMessageBox(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // Reads a setting back as stored. The marked default lets a test tell a missing key from one
    // that holds an empty text.
    static std::string Value(const char16_t* section, const char16_t* key) {
        return Narrow(GetConfigString(cWString(section), cWString(key), cWString(u"<absent>")));
    }

    // The order of these three matters: the path comes from the folder and the variable from the
    // path. They are destroyed in reverse, so the folder goes last.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};

private:
    cPreferencesClipInfo mClipInfo;
    // The settings as SetUp() found them, for TearDown() to write back; the initial values here
    // only stand until SetUp() has read the real ones.
    int64_t mUndoCap = 0;
    int64_t mBudget = 0;
    int32_t mRate = 0;
    int32_t mScrubMode = 0;
    double mScrubDuration = 0;
    cLayerDefaults mLayerDefaults;
    int32_t mTooltips = 0;
    bool mSystemFileDialogs = true;
    int32_t mScale = 1;
    int32_t mEffectKind = 0;
    double mEffectPower = 0;
    bool mWintab = true;
};

} // namespace nPreferencesTest
