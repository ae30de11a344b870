/*
 * Runs the panel through its public functions on a test screen, with two fake outputs and a yes/no
 * hook whose answer the test sets. The results are checked in the feed, in the window's gadgets
 * and in the configuration. The fixture registers the outputs first; each test then calls
 * Configure before it reads and applies the settings, because reading switches just the outputs
 * already registered.
 */
#include "panels/video_out_panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "script/video_out_feed.h"

namespace {

// Two outputs that write down the key texts they receive.
std::vector<std::string> gKeyTexts;
int64_t OutputOpen(cVideoListener*, int32_t, int32_t) {
    return 1;
}
int64_t OutputClose(cVideoListener*) {
    return 1;
}
// Notes the first text of each call, so a test can count how many outputs were reached.
int64_t OutputKey(cVideoListener*, const char* text, const char*) {
    gKeyTexts.emplace_back(text);
    return 1;
}
cVideoListener MakeOutput(const char* name) {
    cVideoListener listener;
    // Callbacks not set below stay null.
    std::memset(&listener, 0, sizeof listener);
    // Keeps the pointer and not a copy, so the name must outlive the listener; the tests pass
    // literals.
    listener.name = name;
    listener.width = 64;
    listener.height = 48;
    listener.pixelAspect = 1.0;
    listener.Open = &OutputOpen;
    listener.Close = &OutputClose;
    listener.SendKeyState = &OutputKey;
    return listener;
}
// The answer to every question; set it before the flip that asks.
bool gAnswerYes = false;
bool AnswerQuestion(const cWString&, const cWString&, const cWString&) {
    return gAnswerYes;
}
// Cuts each character to one byte, which is right for ASCII text as used here.
std::string AsText(const cWString& text) {
    return std::string(text.View().begin(), text.View().end());
}

class VideoOutPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        nBase::nUserInteraction::SetYesNoHook(&AnswerQuestion);
        // Registered first, so Present is output 0 and the one the panel shows at the start; Other
        // is output 1.
        RegisterVideoListener(&mPresent);
        RegisterVideoListener(&mOther);
        gKeyTexts.clear();
    }
    // The panel's window goes while the screen and the feed still exist. The feed is shut down
    // before the listeners, which are members of this fixture, are destroyed.
    void TearDown() override {
        nVideoOutPanel::DeleteVideoOutPanel();
        ShutDownVideoFeed();
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }
    void Configure(const std::string& text) {
        // The file has to be in place before Initialise is called on the configuration.
        WriteTestFile(mFolder.Path() + "/install/Default Config/config.ini", text);
        std::filesystem::create_directories(mFolder.Path() + "/root");
        cConfigManager::Get()->Initialise(PathOf(mFolder.Path() + "/install"), Wide(mFolder.Path() + "/root"));
    }
    static std::string Stored(const char16_t* key) {
        // The marker as default tells a missing key from one stored with an empty value.
        return AsText(GetConfigString(u"VideoOut", cWString(key), u"<absent>"));
    }

    cTempFolder mFolder;
    // Declared after mFolder because its initialiser uses that path; members are built in the
    // order of declaration.
    cScopedEnv mHome{"XDG_CONFIG_HOME", mFolder.Path() + "/xdg"};
    cVideoListener mPresent = MakeOutput("Present");
    cVideoListener mOther = MakeOutput("Other");
};

// Any non-zero enable reads as on; stored outputs that are not present are passed over, and a present output without
// a key stays off; writing stores the keyer as it was but switches it off in the feed.
TEST_F(VideoOutPanelTest, TheSettingsSwitchTheFeedAndThePresentOutputs) {
    // The lower-case "present=on" also checks that the key and its value are matched without
    // regard to case.
    Configure("[VideoOut]\nsgVideoOUTEnable=5\nsgVideoOUTKeyer=1\nsgVideoOUTSizeMode=0\nEnabled+present=on\n"
              "Enabled+Absent=ON\nDisplay=ON\n");
    nVideoOutPanel::ReadVideoOutSettings();
    nVideoOutPanel::ApplyVideoOutSettings();
    EXPECT_TRUE(IsVideoFeedOn());
    EXPECT_TRUE(IsVideoKeyerOn());
    EXPECT_FALSE(IsVideoScaled());
    EXPECT_TRUE(IsVideoListenerOpen("Present"));
    EXPECT_FALSE(IsVideoListenerOpen("Other"));
    EXPECT_TRUE(nVideoOutPanel::IsVideoOutPanelOpen());
    EXPECT_STREQ(nVideoOutPanel::GetCurrentOutputName(), "Present");

    gKeyTexts.clear();
    nVideoOutPanel::WriteVideoOutSettings();
    // Two outputs are registered but just Present is open, so a single text arrives.
    EXPECT_EQ(gKeyTexts, std::vector<std::string>{"Enable KeyOff "});
    // The key-off goes to the outputs as a text; the feed's own keyer flag stays on.
    EXPECT_TRUE(IsVideoKeyerOn());
    EXPECT_EQ(Stored(u"sgVideoOUTEnable"), "1");
    EXPECT_EQ(Stored(u"sgVideoOUTKeyer"), "1");
    EXPECT_EQ(Stored(u"sgVideoOUTSizeMode"), "0");
    EXPECT_EQ(Stored(u"Enabled+Present"), "ON");
    // Other had no key before; writing adds one for each registered output.
    EXPECT_EQ(Stored(u"Enabled+Other"), "OFF");
    EXPECT_EQ(Stored(u"Display"), "ON");
}

// Switching the feed or an output on asks first; any answer but yes switches it off again.
TEST_F(VideoOutPanelTest, SwitchingOnAsksAndARefusalLeavesItOff) {
    // The empty section gives the defaults: feed and keyer off, size mode 1. This also resets
    // those switches in the panel's state, which outlives a single test.
    Configure("[VideoOut]\n");
    nVideoOutPanel::ReadVideoOutSettings();
    nVideoOutPanel::ApplyVideoOutSettings();
    EXPECT_TRUE(IsVideoScaled());
    nVideoOutPanel::OpenVideoOutPanel();
    // The rows build on each other and must stay in this order: the feed accepted in the second
    // row is still on until the last one, and the output accepted in the fourth is what the fifth
    // switches off.
    struct cCase {
        const char* name;
        void (*flip)();
        bool yes;
        bool feed, output;
    } cases[] = {
        {"the feed refused", &nVideoOutPanel::FlipFeed, false, false, false},
        {"the feed accepted", &nVideoOutPanel::FlipFeed, true, true, false},
        {"the output refused", &nVideoOutPanel::FlipOutputEnabled, false, true, false},
        {"the output accepted", &nVideoOutPanel::FlipOutputEnabled, true, true, true},
        {"the output off, without a question", &nVideoOutPanel::FlipOutputEnabled, false, true, false},
        {"the feed off, without a question", &nVideoOutPanel::FlipFeed, false, false, false},
    };
    for (const cCase& test : cases) {
        gAnswerYes = test.yes;
        test.flip();
        EXPECT_EQ(IsVideoFeedOn(), test.feed) << test.name;
        EXPECT_EQ(IsVideoListenerOpen("Present"), test.output) << test.name;
        // The check box has to follow the state after a refusal too, not just the feed.
        EXPECT_EQ(nVideoOutPanel::GetVideoOutPanelWindow()->IsGadgetSelected(nVideoOutPanel::kFeedBox), test.feed)
            << test.name;
    }
    nVideoOutPanel::FlipSizeMode();
    EXPECT_FALSE(IsVideoScaled());
    nVideoOutPanel::ChooseOutput(1);
    EXPECT_STREQ(nVideoOutPanel::GetCurrentOutputName(), "Other");
}

} // namespace
