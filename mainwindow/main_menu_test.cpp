#include "mainwindow/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/undo_log_test_support.h"
#include "document/layer.h"
#include "document/layers/layer_presets.h"
#include "document/multi_project.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "mainwindow/main_menu_contents.h"
#include "mainwindow/panel_toggles.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/internal/shell_test_support.h"
#include "shell/screen_output.h"

namespace {

// The label every text id gets in these tests: "T" and the id.
std::string T(uint32_t id) {
    const std::string text = "T" + std::to_string(id);
    SetLocalizedText(nullptr, id, text.c_str(), 0, Wide(text));
    return text;
}

// One item of a built menu as "id label flags action": the label is its full path, flags in hexadecimal, and "-"
// for an item without action name.
std::string Row(const cAIMenuItem& item) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%x", item.flags);
    return std::to_string(item.id) + " " + Narrow(*item.label) + " " + flags + " " +
           (item.actionName != nullptr ? item.actionName : "-");
}

std::vector<std::string> Rows(cAIMenu* menu) {
    std::vector<std::string> rows;
    for (int32_t i = 0; menu != nullptr && i < menu->mCount; ++i)
        rows.push_back(Row(menu->mItems[i]));
    delete menu;
    return rows;
}

// The row of an id, or "" when the menu has none.
std::string Find(const std::vector<std::string>& rows, int32_t id) {
    const std::string prefix = std::to_string(id) + " ";
    for (const std::string& row : rows)
        if (row.rfind(prefix, 0) == 0)
            return row;
    return "";
}

// Hooks that answer what a test sets.
struct cTestHooks : cMainMenuHooks {
    std::vector<std::string> recent;
    std::vector<std::string> dependencies;
    std::map<std::string, bool> openPanels;
    std::vector<std::string> opened;
    cWString GetRecentProject(int32_t index) override {
        return index < int32_t(recent.size()) ? Wide(recent[size_t(index)]) : cWString();
    }
    // The colour groups as the program's colour-group menu gives them: names taken whole, the current one marked.
    void FillColorGroupMenu(const cLayerColorGroups&, cAIMenu& menu, int32_t current, int32_t firstId) override {
        menu.AddItem(u"None", firstId, kMenuItemNoSplit | (current == 0 ? kMenuItemMarked : 0), nullptr, nullptr);
        menu.AddItem(u"Red/Orange", firstId + 1, kMenuItemNoSplit, nullptr, nullptr);
        menu.AddSeparator();
        menu.AddItem(u"Edit", firstId + 14, 0, nullptr, nullptr);
    }
    int32_t CountImageDependencies() override { return int32_t(dependencies.size()); }
    cWString GetImageDependencyName(int32_t index) override { return Wide(dependencies[size_t(index)]); }
    void OpenDocument(const cFilePath& path) override { opened.push_back("open " + Narrow(path.GetText())); }
    bool IsPanelOpen(const char* toggleAction) override { return openPanels[toggleAction]; }
    void OpenInBrowser(const cWString& address) override { opened.push_back("browse " + Narrow(address)); }
    cWString newerVersion;
    cWString GetNewerVersion() override { return newerVersion; }
    void OpenChangeLog() override { opened.push_back("change log"); }
    void OpenNewVersionPage() override { opened.push_back("new version page"); }
};

class MainMenuContents : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 16, u"clip"));
        // The labels the tests look at, known before any menu is built.
        for (const uint32_t id :
             {25174u,   28400u,    28401u,    28402u,    28403u,    28404u,    28406u,    28410u,    28412u,
              28413u,   28414u,    28415u,    28416u,    28417u,    28430u,    28431u,    28432u,    28435u,
              28450u,   28451u,    28455u,    28457u,    28460u,    28461u,    28462u,    28463u,    28464u,
              28471u,   28472u,    28505u,    28552u,    28555u,    28560u,    28561u,    28562u,    28563u,
              28565u,   28566u,    28577u,    28578u,    28579u,    28700u,    28706u,    28722u,    28805u,
              9528409u, 10028417u, 10528511u, 11028800u, 11028803u, 11028805u, 11085122u, 11085189u, 28506u,
              28507u,   28508u,    11028801u, 11028804u, 28731u,    28732u,    10086000u})
            T(id);
        InstallMainMenuHooks(&mHooks);
    }
    void TearDown() override {
        InstallMainMenuHooks(nullptr);
        GetNewLayerPresets().Clear();
        SetTooltipMode(2);
        FreeAllLocalizedTextTables();
        cClipTest::TearDown();
    }

    cTestHooks mHooks;
};

// The File menu in its order, with its submenus, separators and flags; the recent projects appear only when there are
// some, and with them the separator before Quit.
TEST_F(MainMenuContents, FileMenuItemsInOrder) {
    const std::string scanner = T(28412) + "/";
    const std::vector<std::string> expected = {
        "1 " + T(28400) + " 0 NewProject",
        "2 " + T(28401) + " 20 LoadProject",
        "4 " + T(28402) + " 0 CloseProject",
        "-2  0 -",
        "3 " + T(28403) + " 0 SaveProject",
        "5 " + T(28404) + " 0 SaveAsProject",
        "7 " + T(28406) + " 0 SaveAsProjectTemplate",
        "-2  0 -",
        "21 " + T(28410) + " 0 SaveSequence",
        "31 " + T(9528409) + " 0 RenderStoryboard",
        "-2  0 -",
        "41 " + scanner + T(28413) + " 0 -",
        "42 " + scanner + T(28414) + " 0 TWainAcquire",
        "-2 " + scanner + " 0 -",
        "43 " + scanner + T(28430) + " 1 -", // acquire mode 0 without a setting
        "44 " + scanner + T(28431) + " 0 -",
        "45 " + scanner + T(28432) + " 0 -",
        "46 " + scanner + T(28435) + " 0 -",
        "-2  0 -",
        "50 " + T(28415) + " 0 ConfigPrinter",
        "51 " + T(28416) + " 0 Print",
        "-2  0 -",
        "666 " + T(28417) + " 0 Quit",
    };
    T(10028417);
    EXPECT_EQ(Rows(BuildFileMenu()), expected);

    mHooks.recent = {"/a/b.crvp", "/c.crvp"};
    const std::vector<std::string> rows = Rows(BuildFileMenu());
    ASSERT_GE(rows.size(), 4u);
    const std::string recent = T(10028417) + "/";
    const std::string slash(1, char(kMenuEscapedSlash));
    EXPECT_EQ(rows[rows.size() - 4], "1000 " + recent + slash + "a" + slash + "b.crvp 40 -");
    EXPECT_EQ(rows[rows.size() - 3], "1001 " + recent + slash + "c.crvp 40 -");
    EXPECT_EQ(rows[rows.size() - 2], "-2  0 -");
    EXPECT_EQ(rows.back(), "666 " + T(28417) + " 0 Quit");

    RunMenuItem(kMainMenuFile, 1001);
    EXPECT_EQ(mHooks.opened, std::vector<std::string>{"open /c.crvp"});
}

// A label taken whole keeps its slashes inside a submenu too: the Clip menu's image dependencies are file names under
// two submenus, and without any there is the single disabled item.
TEST_F(MainMenuContents, WholeLabelsInsideSubmenusKeepTheirSlashes) {
    const std::string images = T(28505) + "/" + T(28508) + "/";
    EXPECT_EQ(Find(Rows(BuildClipMenu()), 1000), "1000 " + images + T(28506) + " 8 -");
    mHooks.dependencies = {"pics/a.png"};
    const std::vector<std::string> rows = Rows(BuildClipMenu());
    EXPECT_EQ(Find(rows, 1000), "1000 " + images + T(28507) + " 0 -");
    EXPECT_EQ(Find(rows, 1001), "1001 " + images + "pics" + std::string(1, char(kMenuEscapedSlash)) + "a.png 40 -");
}

// The Edit menu follows the document: Undo and Redo are enabled by its history, the spare-image items by the spare
// image, and the image mark by the current layer.
TEST_F(MainMenuContents, EditMenuStatesFollowTheDocument) {
    std::vector<std::string> rows = Rows(BuildEditMenu());
    EXPECT_EQ(Find(rows, 1000), "1000 " + T(28450) + " 8 Undo");
    EXPECT_EQ(Find(rows, 1003), "1003 " + T(28451) + " 8 MultiRedo");
    const std::string spare = T(28460) + "/";
    EXPECT_EQ(Find(rows, 301), "301 " + spare + T(28461) + " 0 SwapSpare");
    EXPECT_EQ(Find(rows, 302), "302 " + spare + T(28462) + " 0 CopyToSpare");
    EXPECT_EQ(Find(rows, 303), "303 " + spare + T(28463) + " 8 -");
    EXPECT_EQ(Find(rows, 304), "304 " + spare + T(28464) + " 8 -");
    EXPECT_EQ(Find(rows, 11), "11 " + T(28455) + "/" + T(28457) + " 8 LoadBrushFromClipBoard");

    Change("a");
    rows = Rows(BuildEditMenu());
    EXPECT_EQ(Find(rows, 1000), "1000 " + T(28450) + " 0 Undo");
    RunMenuItem(kMainMenuEdit, 1000);
    rows = Rows(BuildEditMenu());
    EXPECT_EQ(Find(rows, 1000), "1000 " + T(28450) + " 8 Undo");
    EXPECT_EQ(Find(rows, 1003), "1003 " + T(28451) + " 0 MultiRedo");

    // The image mark: a submenu on a Sequence layer whose range holds the current frame (filled by the colour
    // groups, none here), else the single disabled item 2000.
    cLayer* layer = mClip->mCurrentLayer;
    const int32_t type = layer->mType;
    struct cCase {
        int32_t type;
        const char* item2000; // "" when the submenu of the groups is offered instead
        uint32_t clearFlags;
    };
    const cCase cases[] = {
        {cLayer::kTypeSequence, "", 0x28}, {cLayer::kTypeScribbles, "", 0x28}, {cLayer::kTypeXSheet, "8", 0x08},
        {cLayer::kTypeVideo, "8", 0x08},   {cLayer::kTypeImage, "8", 0x08},
    };
    for (const cCase& c : cases) {
        layer->mType = c.type;
        rows = Rows(BuildEditMenu());
        const std::string expected2000 = c.item2000[0] == '\0'
                                             ? "2000 " + T(28471) + "/None 41 -"
                                             : "2000 " + T(28471) + " " + c.item2000 + " ImageMarkSet";
        EXPECT_EQ(Find(rows, 2000), expected2000) << c.type;
        char flags[8];
        std::snprintf(flags, sizeof flags, "%x", c.clearFlags);
        EXPECT_EQ(Find(rows, 1025), "1025 " + T(28472) + " " + flags + " ImageMarkClear") << c.type;
    }
    layer->mType = type;

    // The groups fill the submenu; it holds every one of them.
    auto* menu = BuildEditMenu();
    ASSERT_NE(menu, nullptr);
    const cAIMenuItem* tree = menu->BuildTree();
    const cAIMenuItem* marks = nullptr;
    for (const cAIMenuItem* item = tree; item->label != nullptr; ++item)
        if (Narrow(*item->label) == T(28471))
            marks = item;
    ASSERT_NE(marks, nullptr);
    ASSERT_NE(marks->children, nullptr);
    std::vector<int32_t> ids;
    for (const cAIMenuItem* item = marks->children; item->label != nullptr; ++item)
        ids.push_back(item->id);
    EXPECT_EQ(ids, (std::vector<int32_t>{2000, 2001, kMenuSeparatorId, 2014}));
    EXPECT_EQ(marks->children[0].flags & kMenuItemMarked, kMenuItemMarked);
    delete menu;
}

// The Layer menu reads the clip: a single layer disables the merges of visible and displayed layers, the labels say
// that no layers are selected, and the presets make the New Layer submenu. Choosing a preset adds a layer, which
// the Edit menu's Undo takes away again.
TEST_F(MainMenuContents, LayerMenuFollowsTheClipAndItsPresetAddsALayer) {
    auto* preset = new cNewLayerPreset();
    preset->SetName(u"Anim");
    ASSERT_EQ(AddPreset(GetNewLayerPresets(), preset), 0);
    const std::string identity = Narrow(preset->GetIdentity().ToText());

    std::vector<std::string> rows = Rows(BuildLayerMenu());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "10000 " + T(11085189) + "/Anim 0 " + identity);
    EXPECT_EQ(Find(rows, 1), "1 " + T(11085122) + " 0 -");
    EXPECT_EQ(Find(rows, 10), "10 " + T(28552) + " 0 LayerDuplicate");
    EXPECT_EQ(Find(rows, 12), "12 " + T(25174) + " 0 NewLayerFromSelectedImages");
    EXPECT_EQ(Find(rows, 20), "20 " + T(28555) + " 0 LayerDelete");
    const std::string merge = T(28560) + "/";
    EXPECT_EQ(Find(rows, 30), "30 " + merge + T(28561) + " 8 LayerMergeSelected");
    EXPECT_EQ(Find(rows, 31), "31 " + merge + T(28562) + " 8 LayerMergeVisible");
    EXPECT_EQ(Find(rows, 32), "32 " + merge + T(28563) + " 8 LayerMergeDisplay");
    EXPECT_EQ(Find(rows, 40), "40 " + T(28565) + " 1 DisplayAllLayer");
    EXPECT_EQ(Find(rows, 41), "41 " + T(28566) + " 0 DisplayAllLayer");
    EXPECT_EQ(Find(rows, 61), "61 " + T(28578) + " 8 Cut");
    EXPECT_EQ(Find(rows, 62), "62 " + T(28577) + " 8 Copy");
    EXPECT_EQ(Find(rows, 63), "63 " + T(28579) + " 8 Paste");

    const int32_t layers = mClip->mLayerCount;
    EXPECT_EQ(RunMenuItem(kMainMenuLayer, 10000), 1);
    EXPECT_EQ(mClip->mLayerCount, layers + 1);
    rows = Rows(BuildLayerMenu());
    EXPECT_EQ(Find(rows, 31), "31 " + merge + T(28562) + " 0 LayerMergeVisible");
    EXPECT_EQ(Find(rows, 32), "32 " + merge + T(28563) + " 0 LayerMergeDisplay");

    RunMenuItem(kMainMenuEdit, 1000);
    EXPECT_EQ(mClip->mLayerCount, layers);
    // A preset position that is gone runs nothing.
    RunMenuItem(kMainMenuLayer, 10001);
    EXPECT_EQ(mClip->mLayerCount, layers);
}

// Items that set a state tick it at the next build: the clip's background mode and all-layers display, the
// document's save-dependencies option and the tooltip level.
TEST_F(MainMenuContents, ChoicesAreTickedAtTheNextBuild) {
    struct cCase {
        int32_t menu;
        int32_t id;
        std::vector<int32_t> group; // the items of which only the chosen one is ticked afterwards
    };
    const std::vector<cCase> cases = {
        {kMainMenuClip, 102, {101, 102, 103}}, {kMainMenuClip, 103, {101, 102, 103}},
        {kMainMenuClip, 101, {101, 102, 103}}, {kMainMenuHelp, 13, {11, 12, 13}},
        {kMainMenuHelp, 11, {11, 12, 13}},     {kMainMenuHelp, 12, {11, 12, 13}},
        {kMainMenuLayer, 41, {40, 41}},        {kMainMenuLayer, 40, {40, 41}},
    };
    for (const cCase& c : cases) {
        RunMenuItem(c.menu, c.id);
        const std::vector<std::string> rows = Rows(BuildMainMenu(c.menu));
        for (const int32_t id : c.group) {
            const std::string row = Find(rows, id);
            ASSERT_FALSE(row.empty()) << id;
            const bool ticked = row.find(" 1 ") != std::string::npos;
            EXPECT_EQ(ticked, id == c.id) << "after " << c.id << ": " << row;
        }
    }
    EXPECT_EQ(mClip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, 0u);
    RunMenuItem(kMainMenuClip, 102);
    EXPECT_EQ(mClip->mBackgroundFlags & cMultiProject::kBackgroundModeMask, cMultiProject::kBackgroundPlain);
    EXPECT_EQ(GetTooltipMode(), 1);

    EXPECT_FALSE(mDocument->GetSaveDependencies());
    RunMenuItem(kMainMenuProject, 1302);
    EXPECT_TRUE(mDocument->GetSaveDependencies());
    EXPECT_EQ(Find(Rows(BuildProjectMenu()), 1302), "1302 " + T(28505) + "/" + T(10528511) + " 1 -");
}

// The Window menu ticks a panel of the panel toggles while its remembered state is open, a panel that keeps its own
// state as its owner says, never the search engine; its groups are submenus.
TEST_F(MainMenuContents, WindowMenuTicksOpenPanels) {
    nPanelToggles::ResetPanelToggles();
    std::vector<std::string> rows = Rows(BuildWindowMenu());
    EXPECT_EQ(Find(rows, 20), "20 " + T(28700) + " 0 ToggleMainPanel");
    EXPECT_EQ(Find(rows, 25), "25 " + T(11028803) + "/" + T(28706) + " 0 ToggleNavigatorPanel");
    // The owner's answer does not tick a panel of the toggles.
    mHooks.openPanels["ToggleNavigatorPanel"] = true;
    EXPECT_EQ(Find(Rows(BuildWindowMenu()), 25), "25 " + T(11028803) + "/" + T(28706) + " 0 ToggleNavigatorPanel");
    nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelNavigator);
    nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelPixelTracker);
    mHooks.openPanels["ToggleChronoPanel"] = true;
    mHooks.openPanels["SearchEngine"] = true;
    rows = Rows(BuildWindowMenu());
    EXPECT_EQ(Find(rows, 25), "25 " + T(11028803) + "/" + T(28706) + " 1 ToggleNavigatorPanel");
    EXPECT_EQ(Find(rows, 51), "51 " + T(11028804) + "/" + T(28731) + " 1 OpenPixelTrackerPanel");
    EXPECT_EQ(Find(rows, 52), "52 " + T(11028804) + "/" + T(28732) + " 0 OpenStrokeRecorderPanel");
    EXPECT_EQ(Find(rows, 72), "72 " + T(11028801) + "/" + T(10086000) + " 1 ToggleChronoPanel");
    EXPECT_EQ(Find(rows, 345), "345 " + T(11028805) + "/" + T(11028800) + " 0 SearchEngine");
    nPanelToggles::ResetPanelToggles();
    // No plug-ins and no scripts: neither submenu is there.
    for (const std::string& row : rows) {
        EXPECT_EQ(row.find(T(28805) + "/"), std::string::npos) << row;
        EXPECT_EQ(row.find(T(28722) + "/"), std::string::npos) << row;
    }
}

// The Help menu's addresses come from the localisation file.
TEST_F(MainMenuContents, HelpItemsOpenTheirAddresses) {
    SetLocalizedText(nullptr, 66669, "https://manual.example", 0, cWString(u"https://manual.example"));
    RunMenuItem(kMainMenuHelp, 17);
    EXPECT_EQ(mHooks.opened, std::vector<std::string>{"browse https://manual.example"});
}

// The update check's entries: with versions the new version's page and the change-log panel, else the page alone.
TEST_F(MainMenuContents, HelpMenuOffersTheChangeLogOnlyWhileVersionsAreKnown) {
    const auto entries = [](const std::vector<std::string>& rows) {
        std::vector<std::string> found;
        for (const std::string& row : rows)
            if (row.rfind("29 ", 0) == 0 || row.rfind("30 ", 0) == 0)
                found.push_back(row.substr(0, row.find(" 0 ")));
        return found;
    };
    const std::string page = T(28759), download = T(11028780), news = T(11028781);
    EXPECT_EQ(entries(Rows(BuildMainMenu(kMainMenuHelp))), std::vector<std::string>{"29 " + page});
    mHooks.newerVersion = u"11.2.0";
    EXPECT_EQ(entries(Rows(BuildMainMenu(kMainMenuHelp))),
              (std::vector<std::string>{"29 11.2.0 : " + download, "30 11.2.0 : " + news}));
    RunMenuItem(kMainMenuHelp, 29);
    RunMenuItem(kMainMenuHelp, 30);
    EXPECT_EQ(mHooks.opened, (std::vector<std::string>{"new version page", "change log"}));
}

// Ids that are never offered, negative ids and indexes outside the strip run nothing; the Effects menu belongs to
// the effect-stack panel, which is not there.
TEST_F(MainMenuContents, UnknownChoicesRunNothing) {
    const int32_t layers = mClip->mLayerCount;
    for (const int32_t index : {-1, 11})
        EXPECT_EQ(RunMenuItem(index, 1), 0);
    for (int32_t index = 0; index < kMainMenuCount; ++index) {
        EXPECT_EQ(RunMenuItem(index, -1), 0);
        RunMenuItem(index, 987654);
    }
    EXPECT_EQ(mClip->mLayerCount, layers);
    EXPECT_EQ(BuildMainMenu(kMainMenuEffects), nullptr);
    EXPECT_EQ(BuildMainMenu(11), nullptr);
    for (int32_t index = 0; index < kMainMenuCount; ++index)
        if (index != kMainMenuEffects)
            Rows(BuildMainMenu(index)); // every other menu builds on a real document
}

// The title: "*" for unsaved changes, the file path or, without one, the document's title, then the program.
TEST_F(MainMenuContents, MainTitleNamesTheDocument) {
    const std::string program = " - Corvana Studio 11 (11.0.8-64 bits)";
    const std::string title = Narrow(mDocument->GetTitle());
    EXPECT_EQ(Narrow(BuildMainTitle()), title + program);
    Change("a");
    EXPECT_EQ(Narrow(BuildMainTitle()), "*" + title + program);
    mDocument->SetFilePath(cFilePath(cWString(u"/work/film.crvp")));
    EXPECT_EQ(Narrow(BuildMainTitle()), "*/work/film.crvp" + program);
}

// The strip on a headless main window, with a configuration set to hold the settings.
class MenuStrip : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_TRUE(OpenHeadlessWindow());
        ASSERT_EQ(DisplayResized(mRecord), 1);
        SetMenuStripEnabled(true);
    }
    void TearDown() override {
        DeleteMenuStrip();
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
        CloseHeadlessWindow();
        SetMenuStripEnabled(true);
        cConfigManager::Destroy();
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

// "UseCorvanaMenu": any non-zero decimal number shows the strip, "0" and text that is not a number take it away; the
// strip is a band across the top holding one title gadget with the eleven titles, and the setting is written back.
TEST_F(MenuStrip, SettingShowsAndRemovesTheStrip) {
    struct cCase {
        const char16_t* value;
        bool shown;
    };
    const cCase cases[] = {{u"1", true}, {u"0", false}, {u"2", true}, {u"abc", false}, {u"-3", true}};
    for (const cCase& c : cases) {
        SetConfigString(u"Main", u"UseCorvanaMenu", c.value);
        ApplyMenuStripSetting();
        EXPECT_EQ(GetMenuStripWindow() != nullptr, c.shown) << Narrow(cWString(c.value));
        EXPECT_EQ(IsMenuStripEnabled(), c.shown);
        EXPECT_EQ(GetMenuStripBandHeight() > 0, c.shown);
        SaveMainWindowSettings();
        EXPECT_EQ(GetConfigString(u"Main", u"UseCorvanaMenu", u""), c.shown ? u"1" : u"0");
        EXPECT_EQ(GetConfigString(u"Main", u"FullScreen", u""), u"off");
    }
    ApplyMenuStripSetting();
    cAIRequester* strip = GetMenuStripWindow();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->mX, 0);
    EXPECT_EQ(strip->mY, 0);
    EXPECT_EQ(strip->mWidth, mRecord->width);
    EXPECT_EQ(GetMenuStripBandHeight(), kMenuStripHeight);
    const cAIButton* titles = cAIRequester::FindGadget(strip, kMenuStripGadget);
    ASSERT_NE(titles, nullptr);
    ASSERT_NE(titles->mMenuBar, nullptr);
    EXPECT_EQ(titles->mMenuBar->mTitles.Count(), kMainMenuCount);
    // A second creation keeps the strip; deleting tells whether there was one.
    EXPECT_TRUE(CreateMenuStrip());
    EXPECT_EQ(GetMenuStripWindow(), strip);
    EXPECT_EQ(DeleteMenuStrip(), 1);
    EXPECT_EQ(DeleteMenuStrip(), 0);
    EXPECT_EQ(GetMenuStripWindow(), nullptr);
}

// The Effects menu as the effect-stack panel gives it, counting its builds and the ids it is asked to run.
struct cStripEffectsHooks : cMainMenuHooks {
    int32_t builds = 0;
    std::vector<int32_t> runs;
    cAIMenu* BuildEffectsMenu() override {
        ++builds;
        auto* menu = new cAIMenu();
        menu->AddItem(u"Full", 10001, kMenuItemMarked, nullptr, nullptr);
        menu->AddItem(u"Simple", 10000, 0, nullptr, nullptr);
        menu->AddSeparator();
        menu->AddItem(u"Blur", 1, 0, nullptr, nullptr);
        return menu;
    }
    void RunEffectsMenuItem(int32_t id) override { runs.push_back(id); }
};

// The strip's events: 100 and 101 keep the strip's pointer; a new size rebuilds the titles at the new width only
// while the strip is wanted (otherwise only the bounds change); a title event of another gadget builds nothing; a
// menu dismissed without a choice runs nothing and answers 0, so that the bar goes on following the pointer.
TEST_F(MenuStrip, EventsKeepThePointerFollowTheSizeAndOpenTheTitlesMenus) {
    SetConfigString(u"Main", u"UseCorvanaMenu", u"1");
    ApplyMenuStripSetting();
    cAIRequester* strip = GetMenuStripWindow();
    ASSERT_NE(strip, nullptr);
    cStripEffectsHooks hooks;
    InstallMainMenuHooks(&hooks);

    EXPECT_EQ(MenuStripEvent(strip, 101, nullptr), 1);
    EXPECT_EQ(GetMenuStripWindow(), nullptr);
    EXPECT_EQ(MenuStripEvent(strip, 100, nullptr), 1);
    EXPECT_EQ(GetMenuStripWindow(), strip);

    // Wanted: the titles span the new width.
    cAIWindowGeometry bounds;
    bounds.width = 400;
    bounds.height = kMenuStripHeight;
    EXPECT_EQ(MenuStripEvent(strip, 105, &bounds), 1);
    EXPECT_EQ(strip->mWidth, 400);
    const cAIButton* titles = cAIRequester::FindGadget(strip, kMenuStripGadget);
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->mX2 - titles->mX1 + 1, strip->mInnerWidth);
    EXPECT_EQ(titles->mMenuBar->mTitles.Count(), kMainMenuCount);
    // Not wanted: the bounds change, the gadget there stays as it was, and none is added where there is none.
    SetMenuStripEnabled(false);
    bounds.width = 300;
    EXPECT_EQ(MenuStripEvent(strip, 111, &bounds), 1);
    EXPECT_EQ(strip->mWidth, 300);
    EXPECT_EQ(cAIRequester::FindGadget(strip, kMenuStripGadget), titles);
    EXPECT_EQ(titles->mX2 - titles->mX1 + 1, 400);
    strip->RemoveGadget(kMenuStripGadget);
    EXPECT_EQ(MenuStripEvent(strip, 105, &bounds), 1);
    EXPECT_FALSE(strip->HasGadget(kMenuStripGadget));
    SetMenuStripEnabled(true);
    EXPECT_EQ(MenuStripEvent(strip, 105, &bounds), 1);
    EXPECT_TRUE(strip->HasGadget(kMenuStripGadget));

    // Another gadget's title event builds no menu.
    cAIMenuBarEvent pressed;
    pressed.gadget = 2;
    pressed.title = kMainMenuEffects;
    EXPECT_EQ(MenuStripEvent(strip, kMenuBarEvent, &pressed), 1);
    EXPECT_EQ(hooks.builds, 0);
    // The Effects menu dismissed with Escape: built once, nothing run, 0.
    pressed.gadget = kMenuStripGadget;
    mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
    mDisplay->PushKey(nPlatform::kKeyEscape, false);
    EXPECT_EQ(MenuStripEvent(strip, kMenuBarEvent, &pressed), 0);
    EXPECT_EQ(hooks.builds, 1);
    EXPECT_TRUE(hooks.runs.empty());
    EXPECT_EQ(MenuStripEvent(strip, 7777, nullptr), 1);
    InstallMainMenuHooks(nullptr);
}

// The answers that steer the strip after a choice: the Effects menu's mode items answer 0, its effect entries 1; a
// negative id runs nothing and answers 0.
TEST_F(MenuStrip, EffectsModeItemsLetTheStripGoOn) {
    cStripEffectsHooks hooks;
    InstallMainMenuHooks(&hooks);
    struct cCase {
        int32_t id;
        int32_t answer;
    };
    const cCase cases[] = {{10000, 0}, {10001, 0}, {9999, 1}, {1, 1}, {-1, 0}};
    for (const cCase& c : cases)
        EXPECT_EQ(RunMenuItem(kMainMenuEffects, c.id), c.answer) << c.id;
    EXPECT_EQ(hooks.runs, (std::vector<int32_t>{10000, 10001, 9999, 1}));
    InstallMainMenuHooks(nullptr);
}

} // namespace
