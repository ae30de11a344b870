#include "app/preferences_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/internal/preferences_test_support.h"
#include "app/preference_lists.h"
#include "app/system_preferences.h"
#include "gui/file_browser.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/button.h"
#include "gui/string_gadget_draw.h"
#include "network/proxy_web.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"

namespace {

using nPreferencesTest::cPreferencesTest;
using nPreferencesTest::Shown;
namespace nIds = nPreferenceIds;

using tPanelStep = std::function<void(cAIRequester* panel)>;

// The steps the running panel is given, one per idle pass; a panel still open long after is deleted, so that a run
// that never ends fails instead of hanging.
std::vector<tPanelStep> gPanelSteps;
size_t gNextPanelStep = 0;
int32_t gPanelIdlePasses = 0;

void RunNextPanelStep(void*) {
    cAIRequester* panel = GetPreferencesWindow();
    if (panel == nullptr)
        return;
    if (gNextPanelStep < gPanelSteps.size()) {
        gPanelSteps[gNextPanelStep++](panel);
        return;
    }
    if (++gPanelIdlePasses > 20000)
        cAIRequester::Delete(panel);
}

void ReleasePanelGadget(cAIRequester* panel, int32_t gadget) {
    cAIPointerEvent event;
    event.gadget = gadget;
    panel->SendEvent(201, &event);
}

// Text typed into a field and the field released, as Return does.
void TypeIntoPanelField(cAIRequester* panel, int32_t gadget, const char16_t* text) {
    cAIRequester::SetStringGadgetText(panel, gadget, cWString(text));
    ReleasePanelGadget(panel, gadget);
}

void TypePanelKey(cAIRequester* panel, char16_t key) {
    cAITypedText typed;
    typed.text = cWString(&key, 1);
    panel->SendEvent(230, &typed);
}

std::string PanelText(cAIRequester* panel, int32_t gadget) {
    return Narrow(cAIRequester::GetGadgetText(panel, gadget));
}

class PreferencesPanel : public cPreferencesTest {
protected:
    void SetUp() override {
        cPreferencesTest::SetUp();
        ResetInputQueue();
        AddIdleCallback(cCallbackFunctor{RunNextPanelStep, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunNextPanelStep, nullptr, nullptr});
        ResetInputQueue();
        cPreferencesTest::TearDown();
    }
    // The panel opened on a page and given the steps; true when it ended by itself.
    bool Run(int32_t page, std::vector<tPanelStep> steps) {
        gPanelSteps = std::move(steps);
        gNextPanelStep = 0;
        gPanelIdlePasses = 0;
        OpenPreferencesPanel(page);
        EXPECT_EQ(GetPreferencesWindow(), nullptr);
        return gPanelIdlePasses <= 20000;
    }
    static tPanelStep ShowPage(int32_t page) {
        return [page](cAIRequester* panel) { panel->SetChoiceIndex(nIds::kTabs, page); };
    }
    static tPanelStep Type(int32_t gadget, const char16_t* text) {
        return [gadget, text](cAIRequester* panel) { TypeIntoPanelField(panel, gadget, text); };
    }
    static tPanelStep Release(int32_t gadget) {
        return [gadget](cAIRequester* panel) { ReleasePanelGadget(panel, gadget); };
    }
    static tPanelStep Choose(int32_t gadget, int32_t id) {
        // The list is built as pressing the gadget builds it, then the choice is applied.
        return [gadget, id](cAIRequester* panel) {
            cAIMenu menu;
            BuildPreferenceList(gadget, menu);
            ApplyPreferenceChoice(panel, gadget, id);
        };
    }
};

// Each field keeps its value within its limits and shows what it kept; a text that is not a number reads as 0.
TEST_F(PreferencesPanel, FieldsKeepTheirLimits) {
    const struct {
        int32_t page;
        int32_t gadget;
        const char16_t* typed;
        const char* shown;
    } cases[] = {
        {1, nIds::kReminderDelay, u"0", "1"},     {1, nIds::kReminderDelay, u"5000", "1440"},
        {1, nIds::kReminderDelay, u"abc", "1"},   {1, nIds::kBackups, u"150", "99"},
        {3, nIds::kSchemeLight, u"200", "128"},   {3, nIds::kEffectPower, u"150", "100"},
        {4, nIds::kUndoCap, u"0", "1"},           {4, nIds::kUndoCap, u"300", "300"},
        {5, nIds::kScrubDuration, u"0", "0.02"},
    };
    std::vector<std::string> shown;
    std::vector<tPanelStep> steps;
    for (const auto& c : cases) {
        steps.push_back(ShowPage(c.page));
        steps.push_back(Type(c.gadget, c.typed));
        steps.push_back([&shown, gadget = c.gadget](cAIRequester* panel) { shown.push_back(PanelText(panel, gadget)); });
    }
    steps.push_back(Release(nIds::kOk));
    ASSERT_TRUE(Run(0, steps));
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], cases[i].shown) << Narrow(cWString(cases[i].typed));
    EXPECT_EQ(GetUndoMemoryCap(), 300 * 1048576);
    EXPECT_EQ(Value(u"SaveAlarm", u"Delay"), "1");
    EXPECT_EQ(Value(u"Main", u"AutoBackup"), "99");
}

// Cancel, Escape and the close box put back every recorded value (the scheme, the cursor, the file chooser, the
// tooltips, the undo cap, the image cache, the requester effect, the scrub duration); the language, the start-up mode and the new-layer defaults keep their new values, and
// none of the panel's keys is written.
TEST_F(PreferencesPanel, CancelPutsBackWhatItRecorded) {
    const tPanelStep ways[] = {
        Release(nIds::kCancel),
        [](cAIRequester* panel) { TypePanelKey(panel, 27); },
        [](cAIRequester* panel) { panel->SendEvent(104, nullptr); },
    };
    for (const tPanelStep& close : ways) {
        SetLanguage(cWString(u"other.corvana.loc"));
        SetStartupMode(kStartupFromDefaults);
        LayerDefaults().preBehaviour = 0;
        const cColorScheme scheme = GetColorScheme();
        const int64_t undoCap = GetUndoMemoryCap();
        const int64_t budget = cDiskMap::Budget();
        SetUseSystemFileDialogs(true);
        SetTooltipMode(1);
        SetAudioScrubDuration(0.4);
        ASSERT_TRUE(Run(3, {Choose(nIds::kScheme, 0), Choose(nIds::kCursor, 4), Choose(nIds::kEffectKind, 13),
                            Choose(nIds::kFileChooser, 1), Choose(nIds::kTooltips, 0), Choose(nIds::kLanguage, 1),
                            ShowPage(4), Type(nIds::kUndoCap, u"300"),
                            Release(budget == cDiskMap::kAutomaticBudget ? nIds::kCacheChosen : nIds::kCacheAuto),
                            ShowPage(5), Type(nIds::kScrubDuration, u"1.5"), ShowPage(6),
                            Choose(nIds::kStartupMode, 3), Choose(nIds::kPreBehaviour, 2), close}));
        EXPECT_TRUE(GetColorScheme().Equals(scheme));
        EXPECT_EQ(GetMainSettings().cursorStyle, 0);
        EXPECT_TRUE(GetUseSystemFileDialogs());
        EXPECT_EQ(GetTooltipMode(), 1);
        EXPECT_DOUBLE_EQ(GetAudioScrubDuration(), 0.4);
        EXPECT_EQ(GetBackgroundEffect()->mType, 12);
        EXPECT_EQ(GetUndoMemoryCap(), undoCap);
        EXPECT_EQ(cDiskMap::Budget(), budget);
        EXPECT_EQ(Narrow(GetLocFileName()), "english.corvana.loc");
        EXPECT_EQ(GetStartupMode(), kStartupFromTemplate);
        EXPECT_EQ(LayerDefaults().preBehaviour, 2);
        EXPECT_EQ(Value(u"Main", u"AutoBackup"), "<absent>");
        EXPECT_EQ(Value(u"SaveProject", u"ZlibCompression"), "<absent>");
        EXPECT_EQ(Value(u"SaveAlarm", u"Delay"), "<absent>");
    }
}

// OK writes the backups, the reminder and the compression; a changed scheme is told to be used from the next start:
// it is kept for then, and the running program goes on with the scheme it had. The file chooser and the tooltips are
// the values the system preferences write at shut-down.
TEST_F(PreferencesPanel, OkWritesTheKeysAndKeepsAChangedSchemeForTheNextStart) {
    const cColorScheme scheme = GetColorScheme();
    SetUseSystemFileDialogs(true);
    SetTooltipMode(2);
    ASSERT_TRUE(Run(1, {Type(nIds::kReminderDelay, u"7"), Type(nIds::kBackups, u"3"), Choose(nIds::kReminderMode, 2),
                        Release(nIds::kCompression), ShowPage(3), Choose(nIds::kScheme, 0),
                        Choose(nIds::kFileChooser, 1), Choose(nIds::kTooltips, 0), Release(nIds::kOk)}));
    EXPECT_EQ(Value(u"SaveAlarm", u"Delay"), "7");
    EXPECT_EQ(Value(u"SaveAlarm", u"Activated"), "2");
    EXPECT_EQ(Value(u"Main", u"AutoBackup"), "3");
    EXPECT_EQ(Value(u"Main", u"AutoBackupFolderMode"), "0");
    EXPECT_EQ(Value(u"Main", u"AutoBackupFolder"), "");
    EXPECT_EQ(Value(u"SaveProject", u"ZlibCompression"), "0");
    EXPECT_EQ(Shown().size(), 1u) << "the scheme's message";
    EXPECT_TRUE(GetColorScheme().Equals(scheme));
    EXPECT_EQ(GetPendingColorScheme().mLight, 40);
    SaveSystemPreferences();
    EXPECT_EQ(Value(u"System", u"Browser"), "Custom");
    EXPECT_EQ(Value(u"System", u"Bulle"), "0");
}

// A reminder that saves by itself needs two backups: read with fewer it asks instead, and fewer typed turn it into
// asking. Without a compression key the panel shows compression on, and OK writes it.
TEST_F(PreferencesPanel, ReminderBackupsAndCompressionAsRead) {
    SetConfigString(cWString(u"SaveAlarm"), cWString(u"Activated"), cWString(u"2"));
    SetConfigString(cWString(u"Main"), cWString(u"AutoBackup"), cWString(u"0"));
    bool compressionShown = false;
    ASSERT_TRUE(Run(1, {[&](cAIRequester* panel) { compressionShown = panel->IsGadgetSelected(nIds::kCompression); },
                        Release(nIds::kCancel)}));
    EXPECT_EQ(PreferencesValues().reminderMode, kSaveAlarmAsk);
    EXPECT_TRUE(compressionShown);
    EXPECT_EQ(Value(u"SaveProject", u"ZlibCompression"), "<absent>");

    SetConfigString(cWString(u"Main"), cWString(u"AutoBackup"), cWString(u"5"));
    std::string modeShown;
    ASSERT_TRUE(Run(1, {Type(nIds::kBackups, u"1"),
                        [&](cAIRequester* panel) { modeShown = PanelText(panel, nIds::kReminderMode); },
                        Release(nIds::kOk)}));
    EXPECT_EQ(modeShown, Narrow(GetSaveAlarmModeText(kSaveAlarmAsk)));
    EXPECT_EQ(Value(u"SaveAlarm", u"Activated"), "1");
    EXPECT_EQ(Value(u"SaveProject", u"ZlibCompression"), "1");
}

// The chosen cache size starts at half the installed memory and is held at four fifths of it; then automatic again.
TEST_F(PreferencesPanel, ChosenCacheSize) {
    cDiskMap::SetBudget(cDiskMap::kAutomaticBudget);
    const int64_t memory = GetPhysicalMemory(true);
    std::vector<std::string> shown;
    bool automaticShown = false;
    ASSERT_TRUE(Run(4, {Release(nIds::kCacheChosen),
                        [&](cAIRequester* panel) { shown.push_back(PanelText(panel, nIds::kCacheSize)); },
                        Type(nIds::kCacheSize, u"99999999"),
                        [&](cAIRequester* panel) { shown.push_back(PanelText(panel, nIds::kCacheSize)); },
                        Release(nIds::kOk)}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::to_string(memory / 2 / 1048576));
    EXPECT_EQ(shown[1], std::to_string(memory / 5 * 4 / 1048576));
    EXPECT_EQ(cDiskMap::Budget(), memory / 5 * 4);
    ASSERT_TRUE(Run(4, {Release(nIds::kCacheAuto),
                        [&](cAIRequester* panel) {
                            automaticShown = panel->IsGadgetSelected(nIds::kCacheAuto) &&
                                             !panel->IsGadgetSelected(nIds::kCacheChosen);
                        },
                        Release(nIds::kOk)}));
    EXPECT_EQ(cDiskMap::Budget(), cDiskMap::kAutomaticBudget);
    EXPECT_TRUE(automaticShown);
}

// A page outside 0..7 opens the panel without a page; the rows that depend on another setting come and go with it.
TEST_F(PreferencesPanel, PagesAndDependentRows) {
    std::vector<int32_t> kinds;
    const auto kindOf = [&kinds](int32_t gadget) {
        return [&kinds, gadget](cAIRequester* panel) { kinds.push_back(panel->GetGadgetKind(gadget)); };
    };
    SetWintabPreferred(true);
    SetStartupMode(kStartupFromDefaults);
    ASSERT_TRUE(Run(9, {kindOf(nIds::kLanguage), ShowPage(0), kindOf(nIds::kLanguage), kindOf(nIds::kSubTablet),
                        Choose(nIds::kPenInput, 0), kindOf(nIds::kSubTablet), ShowPage(6),
                        kindOf(nIds::kStartupTemplate), Choose(nIds::kStartupMode, 3), kindOf(nIds::kStartupTemplate),
                        Release(nIds::kCancel)}));
    ASSERT_EQ(kinds.size(), 6u);
    EXPECT_LT(kinds[0], 0) << "no page";
    EXPECT_GE(kinds[1], 0);
    EXPECT_GE(kinds[2], 0) << "the tablet row while the driver is preferred";
    EXPECT_LT(kinds[3], 0);
    EXPECT_LT(kinds[4], 0) << "no template row";
    EXPECT_GE(kinds[5], 0);
}

} // namespace

namespace {

// The web page edits the live proxy settings: a switch that enables the rest, the scheme list, host, port (held to
// 0..65535), user, a hidden password and the sign-in methods; OK keeps the edits, Cancel puts back the settings the
// panel found.
TEST_F(PreferencesPanel, TheWebPageEditsTheProxyAndCancelPutsItBack) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        *GetProxyWeb() = cProxyWeb();
        bool enabledWhileOff = true;
        bool listWhileOff = true;
        std::string shownPort;
        bool passwordHidden = false;
        const int32_t negotiate = nIds::kProxyFirstAuth + 5 * 3;
        const int32_t basic = nIds::kProxyFirstAuth;
        ASSERT_TRUE(Run(7, {
            [&](cAIRequester* panel) {
                const cAIButton* host = cAIRequester::FindGadget(panel, nIds::kProxyHost);
                enabledWhileOff = host != nullptr && (host->mLabelFlags & cAIButton::kLabelDisabled) == 0;
                cAIMenu menu;
                listWhileOff = BuildPreferenceList(nIds::kProxyScheme, menu);
            },
            // A method toggled while the proxy is off changes nothing.
            Release(basic),
            Release(nIds::kProxyActive),
            Choose(nIds::kProxyScheme, 14),
            Type(nIds::kProxyHost, u"proxy.example"),
            Type(nIds::kProxyPort, u"99999"),
            [&](cAIRequester* panel) { shownPort = PanelText(panel, nIds::kProxyPort); },
            Type(nIds::kProxyUser, u"ann"),
            Type(nIds::kProxyPassword, u"s3cret"),
            [&](cAIRequester* panel) {
                const cAIButton* field = cAIRequester::FindGadget(panel, nIds::kProxyPassword);
                passwordHidden = field != nullptr && field->mText != nullptr &&
                                 Narrow(StringGadgetShownText(*field->mText)) == "******";
            },
            Release(negotiate),
            Release(accept ? nIds::kOk : nIds::kCancel),
        }));
        EXPECT_FALSE(enabledWhileOff);
        EXPECT_FALSE(listWhileOff) << "the scheme list opens only while the proxy is on";
        EXPECT_EQ(shownPort, "65535");
        EXPECT_TRUE(passwordHidden);
        const cProxyWeb* proxy = GetProxyWeb();
        EXPECT_FALSE(cProxyWeb::IsEditing());
        if (accept) {
            EXPECT_TRUE(proxy->IsActive());
            EXPECT_EQ(proxy->GetScheme(), 14);
            EXPECT_EQ(Narrow(proxy->GetHost()), "proxy.example");
            EXPECT_EQ(proxy->GetPort(), 65535);
            EXPECT_EQ(Narrow(proxy->GetUser()), "ann");
            EXPECT_EQ(Narrow(proxy->GetPassword()), "s3cret");
            EXPECT_FALSE(proxy->IsAuthEnabled(13));
            EXPECT_FALSE(proxy->IsAuthEnabled(10));
        } else {
            EXPECT_FALSE(proxy->IsActive());
            EXPECT_TRUE(proxy->GetHost().IsEmpty());
            EXPECT_EQ(proxy->GetAuth(), cProxyWeb::kDefaultAuth);
        }
    }
    *GetProxyWeb() = cProxyWeb();
}

} // namespace
