// The main window's pieces working together on the headless screen: the panel toggles open and close the real panel
// windows, the panels report their own opening and closing back, the menu panel's buttons and the Window menu's ticks
// follow the remembered states, the View menu's ticks follow the navigator's view, and the menu panel's gauge shows in
// the info bar.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "config/config_manager.h"
#include "document/internal/project_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "mainwindow/display_options.h"
#include "mainwindow/internal/test_helpers.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/main_menu_contents.h"
#include "mainwindow/main_panel.h"
#include "mainwindow/menu_panel.h"
#include "mainwindow/navigator.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/status_bar.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

// The flags of an item of a built menu; -1 when the menu has no such item. The menu is deleted.
int64_t ItemFlags(cAIMenu* menu, int32_t id) {
    int64_t flags = -1;
    for (int32_t i = 0; menu != nullptr && i < menu->mCount; ++i)
        if (menu->mItems[i].id == id)
            flags = menu->mItems[i].flags;
    delete menu;
    return flags;
}

bool WindowMenuTicks(int32_t id) {
    const int64_t flags = ItemFlags(BuildMainMenu(kMainMenuWindow), id);
    EXPECT_GE(flags, 0) << "no Window menu item " << id;
    return flags > 0 && (flags & kMenuItemMarked) != 0;
}

bool ViewMenuTicks(int32_t id) {
    const int64_t flags = ItemFlags(BuildMainMenu(kMainMenuView), id);
    EXPECT_GE(flags, 0) << "no View menu item " << id;
    return flags > 0 && (flags & kMenuItemMarked) != 0;
}

bool IsOpen(cAIRequester* window) {
    return window != nullptr && window->mOpen;
}

// The headless main window, a configuration set, a current document, the action table built, and no panel yet.
class PanelWiring : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1200, 700);
        mRecord->width = 1200;
        mRecord->height = 700;
        ASSERT_TRUE(mDiskMap.IsOpen());
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        InstallProjectNeighbours(&mNeighbours);
        nBase::nUserInteraction::SetLocalizedTextHook(&IdText);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        ResetInputQueue();
        nMenuPanel::ResetMenuPanel();
        nNavigator::ResetNavigator();
        nPanelToggles::ResetPanelToggles();
        RebuildActionTable();
        mDocument = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
    }
    void TearDown() override {
        if (cAIRequester* panel = GetMainPanel())
            cAIRequester::Delete(panel);
        if (cAIRequester* options = GetDisplayOptionsWindow())
            cAIRequester::Delete(options);
        nNavigator::ResetNavigator();
        nMenuPanel::ResetMenuPanel();
        nPanelToggles::ResetPanelToggles();
        DeleteStatusBar();
        FreeActionTable();
        ResetInputQueue();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        InstallProjectNeighbours(nullptr);
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
};

// The four panels of the main window that the Window menu toggles: the toggle's action, the Window menu's item, the
// panel's window, its remembered state (none for the menu panel, which keeps its own) and its menu panel button.
struct cWiredPanel {
    const char* toggle;
    int32_t windowItem;
    cAIRequester* (*window)();
    int32_t panel; // -1: the menu panel itself
    int32_t button;
};
const cWiredPanel kWiredPanels[] = {
    {"ToggleMainPanel", 20, GetMainPanel, nPanelToggles::kPanelMain, 510},
    {"ToggleNavigatorPanel", 25, GetNavigatorWindow, nPanelToggles::kPanelNavigator, 410},
    {"ToggleDisplayOptionPanel", 37, GetDisplayOptionsWindow, nPanelToggles::kPanelDisplayOptions, 0},
    {"ToggleMenuPanel", 27, GetMenuPanelWindow, -1, 0},
};

// A toggle from a key (the action) or from the Window menu opens the real window, the panel reports its opening, and
// the tick and the menu panel's button follow; the next toggle closes it again and both go off.
TEST_F(PanelWiring, TogglesOpenAndCloseTheWindowsAndTheTicksAndButtonsFollow) {
    for (const cWiredPanel& c : kWiredPanels) {
        SCOPED_TRACE(c.toggle);
        nMenuPanel::ResetMenuPanel();
        nPanelToggles::ResetPanelToggles();
        if (c.panel >= 0)
            CreateMenuPanel(); // the bar whose button mirrors the state
        const bool before = IsOpen(c.window());
        EXPECT_EQ(WindowMenuTicks(c.windowItem), before);

        RunActionList(c.toggle);
        ASSERT_NE(c.window(), nullptr);
        EXPECT_EQ(IsOpen(c.window()), !before);
        EXPECT_EQ(WindowMenuTicks(c.windowItem), !before);
        if (c.panel >= 0) {
            EXPECT_EQ(nPanelToggles::IsPanelOpen(nPanelToggles::ePanel(c.panel)), !before);
        }
        if (c.button != 0) {
            EXPECT_EQ(GetMenuPanelWindow()->IsGadgetSelected(c.button), !before);
        }

        RunMenuItem(kMainMenuWindow, c.windowItem);
        EXPECT_EQ(IsOpen(c.window()), before);
        EXPECT_EQ(WindowMenuTicks(c.windowItem), before);
        if (c.panel >= 0) {
            EXPECT_EQ(nPanelToggles::IsPanelOpen(nPanelToggles::ePanel(c.panel)), before);
        }
        if (c.button != 0) {
            EXPECT_EQ(GetMenuPanelWindow()->IsGadgetSelected(c.button), before);
        }
    }
}

// A panel closed by its own close action (not the toggle) tells the toggles, so the tick and the button go off and the
// next toggle opens it rather than running a close; a menu panel made later shows the states it finds.
TEST_F(PanelWiring, PanelsClosedOnTheirOwnReportItAndTheNextToggleOpensThem) {
    const struct {
        const char* toggle;
        const char* close;
        int32_t windowItem;
        cAIRequester* (*window)();
        nPanelToggles::ePanel panel;
        int32_t button;
    } cases[] = {
        {"ToggleMainPanel", "CloseMainPanel", 20, GetMainPanel, nPanelToggles::kPanelMain, 510},
        {"ToggleNavigatorPanel", "CloseNavigatorPanel", 25, GetNavigatorWindow, nPanelToggles::kPanelNavigator, 410},
        {"ToggleDisplayOptionPanel", "CloseDisplayOptionPanel", 37, GetDisplayOptionsWindow,
         nPanelToggles::kPanelDisplayOptions, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toggle);
        nMenuPanel::ResetMenuPanel();
        RunActionList(c.toggle);
        ASSERT_TRUE(IsOpen(c.window()));
        CreateMenuPanel();
        if (c.button != 0) {
            EXPECT_TRUE(GetMenuPanelWindow()->IsGadgetSelected(c.button)) << "a new bar shows the open panel";
        }

        RunActionList(c.close);
        EXPECT_FALSE(IsOpen(c.window()));
        EXPECT_FALSE(nPanelToggles::IsPanelOpen(c.panel));
        EXPECT_FALSE(WindowMenuTicks(c.windowItem));
        if (c.button != 0) {
            EXPECT_FALSE(GetMenuPanelWindow()->IsGadgetSelected(c.button));
        }

        RunActionList(c.toggle);
        EXPECT_TRUE(IsOpen(c.window()));
        EXPECT_TRUE(WindowMenuTicks(c.windowItem));
        RunActionList(c.toggle);
        EXPECT_FALSE(IsOpen(c.window()));
    }
}

// The Window menu's three items named after an open action run their panel's toggle: the first choice marks the
// panel open (and runs its open action), the second runs its close and takes the tick away.
TEST_F(PanelWiring, WindowMenuItemsOfTheOpenActionsToggle) {
    const struct {
        int32_t item;
        nPanelToggles::ePanel panel;
    } cases[] = {
        {36, nPanelToggles::kPanelConnectionSettings},
        {51, nPanelToggles::kPanelPixelTracker},
        {52, nPanelToggles::kPanelStrokeRecorder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        RunMenuItem(kMainMenuWindow, c.item);
        EXPECT_TRUE(nPanelToggles::IsPanelOpen(c.panel));
        EXPECT_TRUE(WindowMenuTicks(c.item));
        RunMenuItem(kMainMenuWindow, c.item);
        EXPECT_FALSE(nPanelToggles::IsPanelOpen(c.panel));
        EXPECT_FALSE(WindowMenuTicks(c.item));
    }
}

// The View menu's ticks are the states of the view the navigator follows, and its items change that view.
TEST_F(PanelWiring, ViewMenuTicksFollowTheNavigatorsView) {
    nNavigator::FollowStandInView();
    ASSERT_NE(GetNavigatorView(), nullptr);
    for (const int32_t item : {32, 28, 29, 30, 31, 35}) {
        SCOPED_TRACE(item);
        const bool before = ViewMenuTicks(item);
        RunMenuItem(kMainMenuView, item);
        EXPECT_EQ(ViewMenuTicks(item), !before);
        RunMenuItem(kMainMenuView, item);
        EXPECT_EQ(ViewMenuTicks(item), before);
    }
    nNavigator::ResetNavigator();
    for (const int32_t item : {32, 28, 29, 30, 31, 35})
        EXPECT_FALSE(ViewMenuTicks(item)) << item << " without a followed view";
}

// The menu panel's periodic update shows the preview gauge in the info bar: a document of one frame has all but at
// most three frames ready, which is full.
TEST_F(PanelWiring, MenuPanelGaugeShowsInTheInfoBar) {
    cStatusBar::Open();
    ASSERT_NE(GetStatusBar()->GetWindow(), nullptr);
    const double start = GetStatusBar()->GetShownGauge();
    ASSERT_NE(start, 1.0);
    CreateMenuPanel();
    RequestMenuPanelUpdate(false);
    // The gauge is computed a second after it was asked for.
    UpdateMenuPanel();
    EXPECT_DOUBLE_EQ(GetStatusBar()->GetShownGauge(), start);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    UpdateMenuPanel();
    EXPECT_DOUBLE_EQ(GetStatusBar()->GetShownGauge(), 1.0);
    EXPECT_NE(Narrow(GetStatusBar()->GetGaugeText()).find(" 100%"), std::string::npos);
}

} // namespace
