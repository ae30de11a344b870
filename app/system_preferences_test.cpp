/*
 * Checks the preferences in both directions against a real configuration in a temporary folder.
 * Start writes a config.ini and initialises the manager from it; the tests then place texts in the
 * "System" section, load, compare the values held by their owners, save, and compare the texts
 * written. Those values and the manager are shared by the whole process, so the fixture resets
 * them around each test.
 */
#include "app/system_preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/file_browser.h"
#include "gui/messages.h"
#include "platform/testing/temp_folder.h"
#include "shell/program_settings.h"

namespace {

// A configuration set of its own that starts from the given "config.ini"; the preferences start from the values a run
// starts with.
class SystemPreferences : public ::testing::Test {
protected:
    void SetUp() override { ResetSystemValues(); }
    // Without this the next test would meet the manager and the values of this one.
    void TearDown() override {
        cConfigManager::Destroy();
        ResetSystemValues();
    }
    static void ResetSystemValues() {
        SetCustomBrushLimit(200000);
        SetCustomBrushMode(0);
        SetTooltipMode(2);
        SetUseSystemFileDialogs(true);
    }
    void Start(const std::string& config) {
        // The file has to be in place before the manager is initialised from the install folder.
        ASSERT_TRUE(WriteTestFile(mFolder.Path() + "/install/Default Config/config.ini", config));
        std::filesystem::create_directories(mFolder.Path() + "/root");
        cConfigManager::Get()->Initialise(PathOf(mFolder.Path() + "/install"), Wide(mFolder.Path() + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    // The default is a text that saving does not write, so a key left out shows up as "<absent>"
    // and not as an empty value.
    static std::string Stored(const char16_t* key) {
        return Narrow(GetConfigString(cWString(u"System"), cWString(key), cWString(u"<absent>")));
    }

    cTempFolder mFolder;
    // Declared after mFolder because its initialiser reads that folder's path, and members are
    // built in the order of declaration.
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mFolder.Path() + "/xdg"};
};

// Each stored text as the program reads it, and what it writes back.
TEST_F(SystemPreferences, KeysAreReadWithTheirDefaultsAndWrittenInTheirForms) {
    // The number texts go through atoi: "12abc" stops at the letter and gives 12, "x" gives 0.
    // "Alwa" and "Syst" are one or two letters short of the compared prefix, so they end as the
    // custom mode and the custom dialogs.
    struct {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> stored;
        int32_t limit, tooltips, mode;
        bool systemDialogs;
        const char *limitText, *tooltipText, *modeText, *browserText;
    } cases[] = {
        {"nothing stored", {}, 200000, 2, 0, true, "200000", "2", "Custom", "System"},
        {"tooltips above 2, brush mode in lower case",
         {{u"CustomBrush", u"5000"}, {u"Bulle", u"7"}, {u"BrushMode", u"always"}, {u"Browser", u"custom"}},
         5000,
         2,
         1,
         false,
         "5000",
         "2",
         "Always",
         "Custom"},
        {"tooltips below 0, never with more after it, browser in another case",
         {{u"CustomBrush", u"12abc"}, {u"Bulle", u"-1"}, {u"BrushMode", u"NEVERMORE"}, {u"Browser", u"SYSTEMS"}},
         12,
         0,
         2,
         true,
         "12",
         "0",
         "Never",
         "System"},
        {"other texts",
         {{u"CustomBrush", u"x"}, {u"Bulle", u"1"}, {u"BrushMode", u"Alwa"}, {u"Browser", u"Syst"}},
         0,
         1,
         0,
         false,
         "0",
         "1",
         "Custom",
         "Custom"},
        {"an empty brush mode",
         {{u"BrushMode", u""}, {u"Bulle", u"0"}},
         200000,
         0,
         0,
         true,
         "200000",
         "0",
         "Custom",
         "System"},
    };
    Start("[Main]\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, since a missing "Bulle" falls back on the mode in force: the first
        // case expects 2 and would otherwise depend on what ran before.
        ResetSystemValues();
        // Removes the keys of the case before; the last case relies on this for the defaults of
        // "CustomBrush" and "Browser", which it does not store.
        cConfigManager::Get()->ConfigFile()->RemoveSection(cWString(u"System"));
        for (const auto& [key, value] : c.stored)
            SetConfigString(cWString(u"System"), cWString(key), cWString(value));
        LoadSystemPreferences();
        EXPECT_EQ(GetCustomBrushLimit(), c.limit);
        EXPECT_EQ(GetTooltipMode(), c.tooltips);
        EXPECT_EQ(GetCustomBrushMode(), c.mode);
        EXPECT_EQ(GetUseSystemFileDialogs(), c.systemDialogs);
        // Cleared once more so that the texts compared below can come only from saving, not from
        // the ones stored above.
        cConfigManager::Get()->ConfigFile()->RemoveSection(cWString(u"System"));
        SaveSystemPreferences();
        EXPECT_EQ(Stored(u"CustomBrush"), c.limitText);
        EXPECT_EQ(Stored(u"Bulle"), c.tooltipText);
        EXPECT_EQ(Stored(u"BrushMode"), c.modeText);
        EXPECT_EQ(Stored(u"Browser"), c.browserText);
    }
}

// A missing "Bulle" keeps the tooltip mode of the run.
TEST_F(SystemPreferences, TheTooltipDefaultIsTheCurrentMode) {
    Start("[Main]\n[System]\nCustomBrush=7\n");
    // Differs from the 2 set by the fixture, so reading 1 afterwards shows that the default came
    // from the current mode. The limit of 7 confirms that the section itself was read.
    SetTooltipMode(1);
    LoadSystemPreferences();
    EXPECT_EQ(GetTooltipMode(), 1);
    EXPECT_EQ(GetCustomBrushLimit(), 7);
}

} // namespace
