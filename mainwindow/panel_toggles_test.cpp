/*
 * Checks the toggles with recorders in place of the panels' own operations, so that the tests see
 * which open or close was run and in what order. Action handlers write to gTogglesRan and hook
 * calls go to the fixture's mHooks, while the toggle actions keep their real handlers and drive
 * the code under test. Further tests feed in window events from a real requester and run the real
 * coordinates panel with the original handlers put back. The last fixture uses a clip document to
 * check what the tools hear when preserve transparency is switched on.
 */
#include "mainwindow/panel_toggles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "mainwindow/menu_panel.h"
#include "panels/tool/coordinates_panel.h"

using namespace nPanelToggles;

namespace {

// Global because the action handlers are plain functions without arguments and cannot reach the
// fixture.
std::vector<std::string> gTogglesRan;

// Each row's handler is replaced by one that records the row's name: the toggles reach the panels' operations through
// the action table, so this shows which operation a toggle ran.
template <int N> void Recorder() {
    // The row index is a template argument, since a handler receives nothing that tells it which
    // row it was called for.
    gTogglesRan.push_back(BuiltInActionTable[N].name);
}
template <int... N> void InstallRecorders(std::integer_sequence<int, N...>) {
    // Expands to one function for each index, so recorders[i] writes the name of row i.
    static void (*const recorders[])() = {Recorder<N>...};
    for (int i = 0; i < int(sizeof...(N)); ++i) {
        const char* name = BuiltInActionTable[i].name;
        // Rows named Toggle... are left alone: RunActionList("ToggleMixer") must still reach the
        // real toggle, which then runs the recorded OpenMixer or CloseMixer.
        if (std::strncmp(name, "Open", 4) == 0 || std::strncmp(name, "Close", 5) == 0)
            BuiltInActionTable[i].handler = recorders[i];
    }
}

// Writes down the name of each hook called, in order, under the same names the test tables expect.
class cToggleRecorder : public cPanelToggleHooks {
public:
    void HideShareButtonCallout() override { calls.push_back("HideShareButtonCallout"); }
    void ClosePixelTracker() override { calls.push_back("ClosePixelTracker"); }
    void CloseStrokeRecorder() override { calls.push_back("CloseStrokeRecorder"); }
    void CloseConnectionSettingsPanel() override { calls.push_back("CloseConnectionSettingsPanel"); }
    void ClosePreviewSettingsWindow() override { calls.push_back("ClosePreviewSettingsWindow"); }
    void CloseShapeSettingsWindow() override { calls.push_back("CloseShapeSettingsWindow"); }

    std::vector<std::string> calls;
};

// Swaps the open and close handlers in the shared action table for recorders and puts them back
// afterwards, so that other tests find the table as it was.
class PanelToggles : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // The handlers must be saved before InstallRecorders overwrites them.
        for (int32_t i = 0; i < kBuiltInActionCount; ++i)
            mSavedHandlers[i] = BuiltInActionTable[i].handler;
        InstallRecorders(std::make_integer_sequence<int, kBuiltInActionCount>());
        gTogglesRan.clear();
        ResetPanelToggles();
        InstallHooks(&mHooks);
    }
    void TearDown() override {
        nMenuPanel::ResetMenuPanel();
        // The hooks pointer is global and mHooks dies with the fixture, so the default has to be
        // back before then.
        InstallHooks(nullptr);
        ResetPanelToggles();
        for (int32_t i = 0; i < kBuiltInActionCount; ++i)
            BuiltInActionTable[i].handler = mSavedHandlers[i];
        cRequesterScreenTest::TearDown();
    }

    // The program's menu panel, which has a toggle button for each panel that has one.
    void MakeMenuPanel() {
        CreateMenuPanel();
        ASSERT_NE(GetMenuPanelWindow(), nullptr);
        for (int32_t panel = 0; panel < kPanelCount; ++panel) {
            const int32_t id = GetPanelToggleRow(ePanel(panel)).buttonId;
            if (id != 0) {
                ASSERT_NE(cAIRequester::FindGadget(GetMenuPanelWindow(), id), nullptr) << id;
            }
        }
    }
    // Needs MakeMenuPanel first and a panel with a button, as the window is used without a null
    // test.
    bool ButtonSelected(ePanel panel) const {
        return GetMenuPanelWindow()->IsGadgetSelected(GetPanelToggleRow(panel).buttonId);
    }

    void (*mSavedHandlers[kBuiltInActionCount])() = {};
    cToggleRecorder mHooks;
};

// Covers each panel but share services, whose toggle leaves the state alone. The recorders report
// nothing back, so the states seen here are those the toggle stored itself.
TEST_F(PanelToggles, EveryToggleOpensThenClosesWithoutReportsAndItsButtonFollows) {
    MakeMenuPanel();
    // The closes that are not actions go to the panels' hooks.
    const struct {
        ePanel panel;
        const char* toggleAction; // the action row that runs the toggle; null for those the Window menu calls
        const char* open;
        const char* close;
        int32_t button;
    } cases[] = {
        {kPanelMain, "ToggleMainPanel", "OpenMainPanel", "CloseMainPanel", 510},
        {kPanelPalette, "TogglePalettePanel", "OpenPalettePanel", "ClosePalettePanel", 430},
        {kPanelTool, "ToggleToolPanel", "OpenToolPanel", "CloseToolPanel", 460},
        {kPanelMixer, "ToggleMixer", "OpenMixer", "CloseMixer", 420},
        {kPanelLightTable, "ToggleLTPanel", "OpenLTPanel", "CloseLTPanel", 490},
        {kPanelRemote, "ToggleRemotePanel", "OpenRemotePanel", "CloseRemotePanel", 470},
        {kPanelNavigator, "ToggleNavigatorPanel", "OpenNavigatorPanel", "CloseNavigatorPanel", 410},
        {kPanelEffect, "ToggleEffectPanel", "OpenEffectPanel", "CloseEffectPanel", 480},
        {kPanelLibraryImage, "ToggleLibraryImagePanel", "OpenLibraryImagePanel", "CloseLibraryImagePanel", 325},
        {kPanelGuideline, "ToggleGuidelinePanel", "OpenGuidelinePanel", "CloseGuidelinePanel", 320},
        {kPanelCoordinates, "ToggleCoordinates", "OpenCoordinates", "CloseCoordinates", 0},
        {kPanelGradient, "ToggleGradient", "OpenGradient", "CloseGradient", 0},
        {kPanelDisplayOptions, "ToggleDisplayOptionPanel", "OpenDisplayOptionPanel", "CloseDisplayOptionPanel", 0},
        {kPanelPaper, "ToggleMenuPaper", "OpenPaper", "ClosePaper", 0},
        {kPanelPathManager, "TogglePathManagerPanel", "OpenPathManagerPanel", "ClosePathManagerPanel", 0},
        {kPanelPixelTracker, nullptr, "OpenPixelTrackerPanel", "ClosePixelTracker", 0},
        {kPanelStrokeRecorder, nullptr, "OpenStrokeRecorderPanel", "CloseStrokeRecorder", 0},
        {kPanelConnectionSettings, nullptr, "OpenConnectionSettingsPanel", "CloseConnectionSettingsPanel", 0},
        {kPanelPreviewSettings, "TogglePreviewSetPanel", "OpenPreviewSetPanel", "ClosePreviewSettingsWindow", 0},
        {kPanelShapeSettings, "ToggleShapeSettingsPanel", "OpenShapeSettingsPanel", "CloseShapeSettingsWindow", 0},
        {kPanelAnimatorToolBox, "ToggleAnimatorToolBox", "OpenAnimatorToolBox", "CloseAnimatorToolBox", 0},
        {kPanelVideoIn, "ToggleVideoInPanel", "OpenVideoInPanel", "CloseVideoInPanel", 0},
        {kPanelVideoOut, "ToggleVideoOutPanel", "OpenVideoOutPanel", "CloseVideoOutPanel", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open);
        EXPECT_EQ(GetPanelToggleRow(c.panel).buttonId, c.button);
        // Runs the toggle the way the program does: by its action where it has one, otherwise by
        // the function made for that panel.
        auto toggle = [&] {
            if (c.toggleAction != nullptr)
                RunActionList(c.toggleAction);
            else if (c.panel == kPanelPixelTracker)
                TogglePixelTrackerPanel();
            else if (c.panel == kPanelStrokeRecorder)
                ToggleStrokeRecorderPanel();
            else
                ToggleConnectionSettingsPanel();
        };
        gTogglesRan.clear();
        mHooks.calls.clear();
        toggle();
        EXPECT_TRUE(IsPanelOpen(c.panel));
        if (c.button != 0) {
            EXPECT_TRUE(ButtonSelected(c.panel));
        }
        toggle();
        EXPECT_FALSE(IsPanelOpen(c.panel));
        if (c.button != 0) {
            EXPECT_FALSE(ButtonSelected(c.panel));
        }
        // Joins the two records into one list. The main panel gives both names from the actions;
        // the pixel tracker gives OpenPixelTrackerPanel from the actions and ClosePixelTracker
        // from the hooks. Appending the hooks keeps the order right because the open is an action
        // in every case.
        std::vector<std::string> ran = gTogglesRan;
        ran.insert(ran.end(), mHooks.calls.begin(), mHooks.calls.end());
        EXPECT_EQ(ran, (std::vector<std::string>{c.open, c.close}));
    }
    // This loop also takes in share services, which must not have been touched by the other
    // toggles.
    for (int32_t panel = 0; panel < kPanelCount; ++panel)
        EXPECT_FALSE(IsPanelOpen(ePanel(panel)));
}

TEST_F(PanelToggles, ReportsSetTheStateAndTheButtonAndTheNextToggleActsOnThem) {
    MakeMenuPanel();
    ReportPanelEvent(kPanelNavigator, kPanelOpenedEvent);
    EXPECT_TRUE(IsPanelOpen(kPanelNavigator));
    EXPECT_TRUE(ButtonSelected(kPanelNavigator));
    ReportPanelEvent(kPanelNavigator, 130); // any other event is not a report
    EXPECT_TRUE(IsPanelOpen(kPanelNavigator));

    // Open by its own report, the toggle closes it.
    RunActionList("ToggleNavigatorPanel");
    // The report had set the state to 1, so the first toggle already runs the close.
    EXPECT_EQ(gTogglesRan, (std::vector<std::string>{"CloseNavigatorPanel"}));
    EXPECT_FALSE(ButtonSelected(kPanelNavigator));

    // A panel that refused to open stays marked open until it reports closing.
    gTogglesRan.clear();
    RunActionList("ToggleMixer");
    EXPECT_TRUE(IsPanelOpen(kPanelMixer));
    ReportPanelEvent(kPanelMixer, kPanelClosedEvent);
    EXPECT_FALSE(IsPanelOpen(kPanelMixer));
    EXPECT_FALSE(ButtonSelected(kPanelMixer));
    RunActionList("ToggleMixer");
    // Two opens and no close: the closing report put the state back to 0 between the toggles.
    EXPECT_EQ(gTogglesRan, (std::vector<std::string>{"OpenMixer", "OpenMixer"}));
}

TEST_F(PanelToggles, ShareServicesFollowOnlyTheirPanelsReports) {
    MakeMenuPanel();
    RunActionList("ToggleShareServicesPanel");
    // The recorded action opens nothing and sends no report, so the state is still 0 after the
    // toggle.
    EXPECT_EQ(gTogglesRan, (std::vector<std::string>{"OpenShareServicesPanel"}));
    EXPECT_FALSE(IsPanelOpen(kPanelShareServices)) << "the toggle leaves the state to the panel";

    // The test plays the panel's part here and reports the opening itself.
    NotifyPanelOpened(kPanelShareServices);
    EXPECT_EQ(mHooks.calls, (std::vector<std::string>{"HideShareButtonCallout"}));
    EXPECT_TRUE(ButtonSelected(kPanelShareServices));

    gTogglesRan.clear();
    RunActionList("ToggleShareServicesPanel");
    // The reported state of 1 selects the close action, but running it does not change that state.
    EXPECT_EQ(gTogglesRan, (std::vector<std::string>{"CloseShareServicesPanel"}));
    EXPECT_TRUE(IsPanelOpen(kPanelShareServices));
    EXPECT_TRUE(ButtonSelected(kPanelShareServices)) << "the button waits for the panel's closing";
    NotifyPanelClosed(kPanelShareServices);
    EXPECT_FALSE(ButtonSelected(kPanelShareServices));
}

// No menu panel is made, so the button update has nothing to act on and only the state and the
// recorded action can be checked.
TEST_F(PanelToggles, WithoutMenuPanelTheTogglesStillWork) {
    RunActionList("ToggleMainPanel");
    EXPECT_TRUE(IsPanelOpen(kPanelMain));
    NotifyPanelClosed(kPanelMain);
    EXPECT_FALSE(IsPanelOpen(kPanelMain));
    EXPECT_EQ(gTogglesRan, (std::vector<std::string>{"OpenMainPanel"}));
}

TEST_F(PanelToggles, AWindowsOpenAndCloseEventsReachTheState) {
    // A panel reports from its own event callback as the toolkit opens and closes its window.
    auto callback = [](cAIRequester*, uint32_t code, void*) -> int64_t {
        // The lambda captures nothing, so the panel it reports for is fixed here; the event code
        // is passed on as it comes and ReportPanelEvent picks out the two that matter.
        ReportPanelEvent(kPanelGradient, code);
        return 1;
    };
    cAIRequester* window = CreateRequesterXY(10, 10, 80, 60, 0, cWString(u"Gradient"), callback);
    ASSERT_NE(window, nullptr);
    // A new window is open without an event; closing and reopening it report.
    NotifyPanelOpened(kPanelGradient);
    // From here on the test makes no report of its own, so the changes of state can come only
    // through the callback.
    window->Close();
    EXPECT_FALSE(IsPanelOpen(kPanelGradient));
    window->Open();
    EXPECT_TRUE(IsPanelOpen(kPanelGradient));
    window->Close();
    EXPECT_FALSE(IsPanelOpen(kPanelGradient));
}

// The coordinates toggle reaches the real panel: the first toggle makes and opens its window, the next closes it, and
// the window's close box leaves the state closed for the next toggle to open it again.
TEST_F(PanelToggles, TheCoordinatesToggleOpensAndClosesTheCoordinatesPanel) {
    // Puts the original handlers back, so that the open and close actions act on the real panel
    // instead of being recorded.
    for (int32_t i = 0; i < kBuiltInActionCount; ++i)
        BuiltInActionTable[i].handler = mSavedHandlers[i];
    // The listener carries the panel's own opening and closing to the remembered state. Without it
    // a close that bypasses the toggle would leave the state at 1, and the next toggle would run a
    // close.
    nCoordinatesPanel::SetOpenStateListener([](bool open) {
        if (open)
            NotifyPanelOpened(kPanelCoordinates);
        else
            NotifyPanelClosed(kPanelCoordinates);
    });
    RunActionList("ToggleCoordinates");
    ASSERT_NE(GetCoordinatesPanel(), nullptr);
    EXPECT_TRUE(GetCoordinatesPanel()->mOpen);
    RunActionList("ToggleCoordinates");
    EXPECT_FALSE(GetCoordinatesPanel()->mOpen);
    RunActionList("ToggleCoordinates");
    EXPECT_TRUE(GetCoordinatesPanel()->mOpen);
    // Closes the window without the toggle, so the state can reach 0 only through the listener.
    GetCoordinatesPanel()->SendEvent(104, nullptr);
    EXPECT_FALSE(IsPanelOpen(kPanelCoordinates));
    RunActionList("ToggleCoordinates");
    EXPECT_TRUE(GetCoordinatesPanel()->mOpen);
    // Removed before the panel is deleted, so the deletion cannot report through it.
    nCoordinatesPanel::SetOpenStateListener(nullptr);
    DeleteCoordinatesPanel();
}

// Pairs each reason with the layer's flag at the moment of the call, which shows whether the tools
// were told before or after the change. It needs a current clip with a current layer.
class cToolRecorder : public nTools::cToolHooks {
public:
    void ToolContextChanged(uint32_t reason) override {
        const cMultiProject* clip = GetCurrentProject();
        calls.push_back({reason, clip->mCurrentLayer->IsPreserveTransparency()});
    }
    std::vector<std::pair<uint32_t, bool>> calls;
};

class PreserveTransparencyForScripts : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 16, u"clip"));
        nTools::InstallHooks(&mTools);
    }
    void TearDown() override {
        // mTools is a member of the fixture, so the tools must let go of it before it is
        // destroyed.
        nTools::InstallHooks(nullptr);
        cClipTest::TearDown();
    }
    cToolRecorder mTools;
};

TEST_F(PreserveTransparencyForScripts, TheToolsHearTheChangeBeginAndEnd) {
    // The layer has to start with the flag off, or the first recorded pair could not show that the
    // call came before the change.
    ASSERT_FALSE(mClip->mCurrentLayer->IsPreserveTransparency());
    SetPreserveTransparency();
    EXPECT_TRUE(mClip->mCurrentLayer->IsPreserveTransparency());
    // 0x1000C is the before bit 0x10000 combined with reason 12 (0xC); the second call carries the
    // plain 12. The flag is still false in the first pair and true in the second.
    EXPECT_EQ(mTools.calls, (std::vector<std::pair<uint32_t, bool>>{{0x1000C, false}, {12, true}}));
    // The function sets the flag and does not flip it, so a repeated call leaves it on.
    SetPreserveTransparency(); // on stays on
    EXPECT_TRUE(mClip->mCurrentLayer->IsPreserveTransparency());
}

} // namespace
