/*
 * Checks the settings against a real configuration file in a temporary folder and against real
 * toolkit windows. The windows share one callback that records the mode events, so the tests
 * compare whole event sequences, including their order. The fixture resets the mode and the record
 * before each test, since both are global.
 */
#include "gui/toolkit_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "shell/desktop_services.h"

namespace {

// Every mode event a window heard, in order; the window leaves the maximised state on 113 as its owner would.
std::vector<std::pair<cAIRequester*, uint32_t>> gSettingsHeard;
// Event 112 needs no action here, because RestoreMaximisedWindows clears the bits itself; for 113
// the callback does it.
int64_t Project(cAIRequester* window, uint32_t code, void*) {
    if (code == 112 || code == 113 || code == 114)
        gSettingsHeard.push_back({window, code});
    if (code == 113)
        window->mPanelFlags &= ~(kPanelMaximisedInArea | kPanelPlaceholder);
    return 1;
}

class ToolkitSettingsTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // The template and the root folder must exist before Initialise, which is given both
        // places.
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        ResetToolkitSettings();
        // The seams are needed for the toolkit's core to see the mode and depth.
        InstallMaximizeModeSeams();
        gSettingsHeard.clear();
    }
    void TearDown() override {
        cRequesterScreenTest::TearDown();
        ResetToolkitSettings();
        cConfigManager::Destroy();
    }
    cConfigFile& Config() { return *cConfigManager::Get()->ConfigFile(); }
    static cAIRequester* Window(uint32_t panelFlags) {
        cAIRequester* window = CreateRequesterEx(100, 80, 50, 50, 0, cWString(u"W"), Project, 0, 0);
        // The flags are set directly, so a test can start a window in a state without going
        // through a switch.
        window->mPanelFlags = panelFlags;
        return window;
    }

    // Declared before mBase, which is initialised from its path; members are initialised in order
    // of declaration.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

TEST_F(ToolkitSettingsTest, TheMaximizeModeIsReadFromTheNewKeyWithTheOlderOneAsDefault) {
    struct cCase {
        const char16_t* older; // [Zoom] Maximize, null: absent
        const char16_t* newer; // [AITools] Zoom:Maximize, null: absent
        bool on;
    };
    const cCase cases[] = {
        {nullptr, nullptr, false}, {u"ON", nullptr, true},  {u"ON", u"OFF", false}, {nullptr, u"1", true},
        {nullptr, u"on", true},    {nullptr, u"oN!", true}, {nullptr, u"0", false}, {nullptr, u"yes", false},
        {u"OFF", u"7", true},      {nullptr, u"", false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.older ? "older" : "-") << " " << (c.newer ? "newer" : "-"));
        // Each round ends by saving Zoom:Maximize, which would otherwise be read as the newer key
        // of the next case.
        Config().RemoveSection(cWString(u"Zoom"));
        Config().RemoveSection(cWString(u"AITools"));
        if (c.older != nullptr)
            Config().SetString(cWString(u"Zoom"), cWString(u"Maximize"), cWString(c.older));
        if (c.newer != nullptr)
            Config().SetString(cWString(u"AITools"), cWString(u"Zoom:Maximize"), cWString(c.newer));
        LoadMaximizeSetting();
        EXPECT_EQ(GetMaximizeMode(), c.on);
        // Loading sets the flag alone and must not convert any window.
        EXPECT_TRUE(gSettingsHeard.empty());
        SaveMaximizeSetting();
        EXPECT_EQ(Config().GetString(cWString(u"AITools"), cWString(u"Zoom:Maximize"), u"?"),
                  cWString(c.on ? u"ON" : u"OFF"));
    }
}

TEST_F(ToolkitSettingsTest, TheInterfaceScaleIsClampedToOneToThree) {
    // "x" has no number and counts as 0, which the clamp lifts to 1.
    const std::pair<const char16_t*, int32_t> cases[] = {{u"0", 1}, {u"-4", 1}, {u"2", 2}, {u"7", 3}, {u"x", 1}};
    for (const auto& [value, scale] : cases) {
        Config().SetString(cWString(u"AITools"), cWString(u"ResolutionScaling"), cWString(value));
        LoadInterfaceScale();
        EXPECT_EQ(GetUiScale(), scale);
    }
    Config().RemoveSection(cWString(u"AITools"));
    // Set to 3 first, so the 1 expected below can only come from loading the default.
    SetUiScale(3);
    LoadInterfaceScale();
    EXPECT_EQ(GetUiScale(), 1);
}

TEST_F(ToolkitSettingsTest, SwitchingTheModeSendsTheEventsOfTheProtocol) {
    // Created first and therefore behind the next one. The third window has no panel flags, so it
    // must not appear in the recorded events.
    cAIRequester* back = Window(kPanelMayMaximise | kPanelNormal);
    cAIRequester* front = Window(kPanelMayMaximise | kPanelNormal);
    cAIRequester* plain = Window(0);
    (void)plain;
    // SetCursorShape returns the former shape; it is kept to be put back at the end.
    const int32_t shape = SetCursorShape(0);

    // On: the floating windows are restored, then the back-most that may be maximised is asked to fill the area.
    SetMaximizeMode(nullptr, true);
    EXPECT_TRUE(GetMaximizeMode());
    EXPECT_EQ(gSettingsHeard,
              (std::vector<std::pair<cAIRequester*, uint32_t>>{{front, 112}, {back, 112}, {back, 114}}));
    // The restore cleared the normal bit, and the callback does not set the maximised bit on event
    // 114, so one flag is left.
    EXPECT_EQ(back->mPanelFlags, kPanelMayMaximise);
    EXPECT_EQ(GetMaximizeSwitchDepth(), 0);
    EXPECT_EQ(SetCursorShape(0), 0); // the cursor is put back

    // The same mode again: nothing happens.
    gSettingsHeard.clear();
    SetMaximizeMode(front, true);
    EXPECT_TRUE(gSettingsHeard.empty());

    // Off: every maximised window leaves that state, front-most first.
    back->mPanelFlags |= kPanelMaximisedInArea;
    front->mPanelFlags |= kPanelPlaceholder;
    SetMaximizeMode(nullptr, false);
    // The callback cleared the state bits on 113, so each window hears it once.
    EXPECT_EQ(gSettingsHeard, (std::vector<std::pair<cAIRequester*, uint32_t>>{{front, 113}, {back, 113}}));
    SetCursorShape(shape);
}

TEST_F(ToolkitSettingsTest, SwitchingOnWithoutAWindowThatMayBeMaximisedSendsNothing) {
    // Normal but without kPanelMayMaximise: it is neither restored nor chosen to fill the area,
    // yet the mode itself still changes.
    Window(kPanelNormal);
    SetMaximizeMode(nullptr, true);
    EXPECT_TRUE(GetMaximizeMode());
    EXPECT_TRUE(gSettingsHeard.empty());
}

} // namespace
