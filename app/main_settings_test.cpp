#include "app/main_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/history_lists.h"
#include "app/pen_colors.h"
#include "app/rooms.h"
#include "app/shared_state.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/project_templates.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/codecs/cineon_file.h"
#include "formats/probe/alpha_modes.h"
#include "foundation/disk_block_store.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/parallel.h"
#include "gui/gadget_press.h"
#include "gui/messages.h"
#include "gui/requester_geometry.h"
#include "playback/internal_player.h"
#include "projectwindow/project_window_settings.h"
#include "script/command_shared.h"
#include "shell/program_settings.h"
#include "tools/framework/tool_registry.h"

namespace {

namespace fs = std::filesystem;

// The program-wide values the main settings read and write, back at their start state.
void ResetProgramValues() {
    GetMainSettings() = cMainSettings();
    nOS::SetWorkerSpin(false);
    SetProgressWindowEnabled(true);
    SetRazud(0);
    SetMagnetOn(true);
    SetAcquireMode(0);
    SetAPenColor(cRGBAPixel{0, 0, 0, 255});
    SetBPenColor(cRGBAPixel{255, 255, 255, 255});
    SetScriptWriteFilePopup(true);
    SetTooltipMode(2);
    SetCustomBrushMode(0);
}

// A configuration root under a private $XDG_CONFIG_HOME whose set starts with the given "config.ini"; Restart saves
// the set's file and starts again from disk with the program-wide values reset, as the next run would.
class MainSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        fs::create_directories(mBase + "/root");
        ResetProgramValues();
    }
    void TearDown() override {
        nMainSettings::InstallHooks(nullptr);
        SaveRecentProjects();
        SaveTextHistory();
        nRooms::InstallHooks(nullptr);
        nRooms::ResetRooms();
        // Showing the tools panel at start makes the airbrush current; the kinds go as at the end of a run.
        FreeToolKindTools();
        DestroyToolKinds();
        cConfigManager::Destroy();
        ResetProgramValues();
    }

    void Start(const std::string& config) {
        WriteTestFile(mBase + "/install/Default Config/config.ini", config);
        StartAgain();
    }
    void StartAgain() {
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(GetConfigFile(nullptr), nullptr);
        // As the program's start does: the stored template name becomes the current one.
        LoadTemplateName();
    }
    void Restart() {
        ASSERT_TRUE(SaveConfiguration());
        cConfigManager::Destroy();
        ResetProgramValues();
        StartAgain();
    }
    static std::string Value(const char16_t* section, const char16_t* key) {
        return Narrow(GetConfigFile(nullptr)->GetValue(section, key));
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(MainSettingsTest, EmptyFileGivesTheDefaults) {
    Start("[Main]\n");
    SetRazud(1);
    SetProgressWindowEnabled(false);
    // The script warning's switch writes itself into the file: the file is emptied again after it.
    SetScriptWriteFilePopup(false);
    RemoveConfigSection(u"Main");
    LoadMainSettings();
    LoadDisplaySettings();
    const cMainSettings& settings = GetMainSettings();
    EXPECT_FALSE(nOS::GetWorkerSpin());
    EXPECT_TRUE(settings.panelToFront);
    EXPECT_TRUE(settings.showLayerIcon);
    EXPECT_EQ(settings.displayMode, kDisplayModeBest);
    EXPECT_TRUE(settings.autoCreateKey);
    EXPECT_TRUE(settings.sparePath.IsEmpty());
    // Keys whose default is the current value leave it alone.
    EXPECT_EQ(GetRazud(), 1);
    EXPECT_FALSE(IsProgressWindowEnabled());
    EXPECT_EQ(GetAPenColor(), (cRGBAPixel{0, 0, 0, 255}));
    EXPECT_EQ(GetBPenColor(), (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(settings.stencilColor, (cRGBAPixel{0, 0, 255, 128}));
    EXPECT_FALSE(settings.displayBrushDraw);
    EXPECT_FALSE(settings.displayBrushShape);
    EXPECT_TRUE(IsMagnetOn());
    EXPECT_TRUE(GetScriptWriteFilePopup());
}

TEST_F(MainSettingsTest, StoredTextsAreReadAsTheProgramReadsThem) {
    const struct {
        const char* line;
        bool panelToFront;
        bool autoCreateKey;
        int32_t displayMode;
        cRGBAPixel aPen;
    } cases[] = {
        // Only two characters of an on/off value count; a number is not "on".
        {"PanelToFront=onward\n", true, true, kDisplayModeBest, {0, 0, 0, 255}},
        {"PanelToFront=1\n", false, true, kDisplayModeBest, {0, 0, 0, 255}},
        {"PanelToFront=ON\n", true, true, kDisplayModeBest, {0, 0, 0, 255}},
        // AutoCreateKey is on for "on" or a non-zero number.
        {"AutoCreateKey=1\n", true, true, kDisplayModeBest, {0, 0, 0, 255}},
        {"AutoCreateKey=off\n", true, false, kDisplayModeBest, {0, 0, 0, 255}},
        {"AutoCreateKey=0\n", true, false, kDisplayModeBest, {0, 0, 0, 255}},
        {"DisplayMode=TESTING\n", true, true, kDisplayModeTest, {0, 0, 0, 255}},
        {"DisplayMode=best\n", true, true, kDisplayModeBest, {0, 0, 0, 255}},
        {"DisplayMode=Quick\n", true, true, kDisplayModeFast, {0, 0, 0, 255}},
        // Colour components are clamped; alpha is always 255 for a pen.
        {"APen=300 -5 12\n", true, true, kDisplayModeBest, {12, 0, 255, 255}},
        {"APen=10 20\n", true, true, kDisplayModeBest, {0, 20, 10, 255}},
        {"APen=red\n", true, true, kDisplayModeBest, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        Start(std::string("[Main]\n") + c.line);
        LoadMainSettings();
        LoadDisplaySettings();
        const cMainSettings& settings = GetMainSettings();
        EXPECT_EQ(settings.panelToFront, c.panelToFront) << c.line;
        // The project windows' top level follows the preference.
        EXPECT_EQ(GetProjectWindowLevel(), c.panelToFront ? 1000 : 0) << c.line;
        EXPECT_EQ(settings.autoCreateKey, c.autoCreateKey) << c.line;
        EXPECT_EQ(settings.displayMode, c.displayMode) << c.line;
        EXPECT_EQ(GetAPenColor(), c.aPen) << c.line;
        cConfigManager::Destroy();
        fs::remove_all(mBase + "/root");
        fs::remove_all(mBase + "/xdg");
        fs::create_directories(mBase + "/root");
        ResetProgramValues();
    }
}

TEST_F(MainSettingsTest, MainKeysAreWrittenInTheirFormsAndReadBack) {
    Start("[Main]\n");
    // A run changes every switch of "Main".
    cMainSettings& settings = GetMainSettings();
    nOS::SetWorkerSpin(true);
    settings.cursorStyle = 5;
    SetMagnetOn(false);
    settings.panelToFront = false;
    settings.showLayerIcon = false;
    SetAcquireMode(2);
    settings.displayMode = kDisplayModeTest;
    settings.displayBrushDraw = true;
    settings.displayBrushShape = true;
    SetAPenColor(cRGBAPixel{30, 20, 10, 255});
    SetBPenColor(cRGBAPixel{3, 2, 1, 255});
    settings.stencilColor = cRGBAPixel{7, 6, 5, 4};
    settings.autoCreateKey = false;
    SetRazud(1);
    settings.timelineDnDImagePopup = false;
    SetScriptWriteFilePopup(false);
    SaveMainSettings();

    const struct {
        const char16_t* key;
        std::string text;
    } written[] = {
        {u"Barbecue", "1"},
        {u"Mouse", "5"},
        {u"CacheSize", std::to_string(cDiskMap::Budget()) + ".000000"},
        {u"Magnet", "Off"},
        {u"PanelToFront", "Off"},
        {u"ShowLayerIcon", "Off"},
        {u"AcquireMode", "2"},
        // The test mode is kept as the fast one.
        {u"DisplayMode", "Fast"},
        {u"DisplayBrushDraw", "on"},
        {u"DisplayBrushShape", "on"},
        {u"APen", "10 20 30"},
        {u"BPen", "1 2 3"},
        {u"StencilColor", "5 6 7 4"},
        {u"AutoCreateKey", "Off"},
        {u"Razud", "1"},
        {u"TimelineDnDImagePopup", "0"},
        {u"TolvexCanWriteFileDisplayPopup", "0"},
    };
    for (const auto& w : written)
        EXPECT_EQ(Value(u"Main", w.key), w.text) << Narrow(cWString(w.key));

    Restart();
    LoadMainSettings();
    LoadDisplaySettings();
    EXPECT_TRUE(nOS::GetWorkerSpin());
    EXPECT_EQ(settings.cursorStyle, 5);
    EXPECT_FALSE(IsMagnetOn());
    EXPECT_FALSE(settings.panelToFront);
    EXPECT_FALSE(settings.showLayerIcon);
    EXPECT_EQ(GetAcquireMode(), 2);
    EXPECT_EQ(settings.displayMode, kDisplayModeFast);
    EXPECT_TRUE(settings.displayBrushDraw);
    EXPECT_TRUE(settings.displayBrushShape);
    EXPECT_EQ(GetAPenColor(), (cRGBAPixel{30, 20, 10, 255}));
    EXPECT_EQ(GetBPenColor(), (cRGBAPixel{3, 2, 1, 255}));
    EXPECT_EQ(settings.stencilColor, (cRGBAPixel{7, 6, 5, 4}));
    EXPECT_FALSE(settings.autoCreateKey);
    EXPECT_EQ(GetRazud(), 1);
    EXPECT_FALSE(settings.timelineDnDImagePopup);
}

TEST_F(MainSettingsTest, ReadOnlyKeysReachTheirUsers) {
    Start("[Main]\nGauge=0\nRazud=1\nSpare=/pics/spare.dip\nProject=/work/start.crvp\nMouse=9\nBarbecue=x\n");
    const int32_t queued = GetQueuedFiles().Count();
    LoadMainSettings();
    EXPECT_FALSE(IsProgressWindowEnabled());
    EXPECT_EQ(GetRazud(), 1);
    EXPECT_EQ(Narrow(GetMainSettings().sparePath), "/pics/spare.dip");
    ASSERT_EQ(GetQueuedFiles().Count(), queued + 1);
    EXPECT_EQ(Narrow(GetQueuedFiles()[queued]), "/work/start.crvp");
    // A style the cursors do not have is style 0; a number that does not convert is 0.
    EXPECT_EQ(GetMainSettings().cursorStyle, 0);
    EXPECT_FALSE(nOS::GetWorkerSpin());

    // Empty values are read as empty, queue nothing and are gone from the file after the next save.
    Restart();
    SetConfigString(u"Main", u"Spare", u"");
    SetConfigString(u"Main", u"Project", u"");
    GetMainSettings().sparePath = cWString(u"/kept.dip");
    const int32_t before = GetQueuedFiles().Count();
    LoadMainSettings();
    EXPECT_TRUE(GetMainSettings().sparePath.IsEmpty());
    EXPECT_EQ(GetQueuedFiles().Count(), before);
    Restart();
    EXPECT_FALSE(GetConfigFile(nullptr)->HasKey(u"Main", u"Spare"));
    EXPECT_FALSE(GetConfigFile(nullptr)->HasKey(u"Main", u"Project"));
}

// A current document of 640 x 360 at 25 frames per second, pixel aspect 2 (stored as 0.5), field order 1, first
// frame 3, light-table mode 2, with its camera's border and safe area on.
class PageDefaultsTest : public MainSettingsTest {
protected:
    void SetUp() override {
        MainSettingsTest::SetUp();
        ASSERT_TRUE(mStore.IsOpen());
        mDocument = new cStoryboard(640, 360, 25.0, 0.5, 1, 3, false);
        mDocument->GetDrawingAt(0)->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        GetCurrentProject()->mLightTableMode = 2;
        mDocument->GetCamera().show43Border = 1;
        mDocument->GetCamera().safeArea = 1;
        mDocument->GetCamera().safeAreaBorderOut = 0.125;
    }
    void TearDown() override {
        delete mDocument;
        MainSettingsTest::TearDown();
    }

    cScopedDiskMap mStore;
    cStoryboard* mDocument = nullptr;
};

TEST_F(PageDefaultsTest, PageDefaultsFollowTheCurrentClipUnlessLocked) {
    const std::string stored = "[Config]\nPageWidth=100\nPageHeight=50\nTemplate=storyboard\n";
    const struct {
        const char* lock;
        bool written;
    } cases[] = {{"", true}, {"LockPageSize=Off\n", true}, {"LockPageSize=on\n", false}, {"LockPageSize=On\n", false}};
    for (const auto& c : cases) {
        Start(std::string("[Main]\n") + c.lock + stored);
        SaveMainSettings();
        if (!c.written) {
            EXPECT_EQ(Value(u"Config", u"PageWidth"), "100") << c.lock;
            EXPECT_FALSE(GetConfigFile(nullptr)->HasKey(u"Config", u"FrameRate")) << c.lock;
        } else {
            const struct {
                const char16_t* key;
                const char* text;
            } page[] = {
                {u"Camera43Border", "1"},
                {u"CameraSafeArea", "1"},
                {u"CameraSafeAreaBorderOut", "0.125"},
                {u"CameraSafeAreaBorderIn", "0.100"},
                {u"PageWidth", "640"},
                {u"PageHeight", "360"},
                {u"FrameRate", "25.000"},
                {u"Ratio", "2.000"},
                {u"StartFrame", "3"},
                {u"Field", "1"},
                {u"LightTableMode", "2"},
                {u"Template", "storyboard"},
            };
            for (const auto& p : page)
                EXPECT_EQ(Value(u"Config", p.key), p.text) << Narrow(cWString(p.key));
        }
        cConfigManager::Destroy();
        fs::remove_all(mBase + "/root");
        fs::remove_all(mBase + "/xdg");
        fs::create_directories(mBase + "/root");
    }
}

TEST_F(PageDefaultsTest, LightTableModeAndTemplateRoundTrip) {
    Start("[Config]\nLightTableMode=3\n");
    LoadDisplaySettings();
    EXPECT_EQ(GetCurrentProject()->mLightTableMode, 3);
    SetTemplateName(u"cut-out");
    SavePageDefaults();
    EXPECT_EQ(Value(u"Config", u"Template"), "cut-out");
    EXPECT_EQ(Narrow(GetTemplateName()), "cut-out");
}

TEST_F(MainSettingsTest, TemporaryFolderIsWrittenOnlyAfterThePreferencesChangedIt) {
    Start("[Main]\ntemp=/old/\n");
    const cWString folder = GetPreferredTempFolder();
    SetPreferredTempFolder(Wide(mBase + "/scratch/"));
    SaveMainSettings();
    EXPECT_EQ(Value(u"Main", u"temp"), "/old/");
    MarkTempFolderChanged();
    EXPECT_TRUE(IsTempFolderChanged());
    SaveMainSettings();
    EXPECT_EQ(Value(u"Main", u"temp"), mBase + "/scratch/");
    SetPreferredTempFolder(folder);
}

// Records the steps that reach the hooks, with what the built steps around them have done by then.
class cRecordingHooks : public nMainSettings::cSettingsHooks {
public:
    void Load(const char* entry) override {
        loads.push_back(entry);
        log.push_back(entry);
        if (std::string(entry) == "layer panel")
            recentBeforeLayerPanel = !GetRecentProject(0).IsEmpty();
        if (std::string(entry) == "tool grabbing")
            recentBeforeToolGrabbing = !GetRecentProject(0).IsEmpty();
        if (std::string(entry) == "custom panels")
            roomBeforeLastLoader = nRooms::GetCurrentRoomName();
    }
    void Save(const char* entry) override {
        saves.push_back(entry);
        log.push_back(entry);
        if (saves.size() == 1)
            roomAtFirstSaver = GetConfigString(u"Main", u"Room", u"");
        // The step just before the Cineon settings' saver: neither they nor the file history are written yet.
        if (std::string(entry) == "paint tools") {
            historyBeforeCineon = GetConfigFile(nullptr)->HasSection(u"FileHisto");
            cineonBeforeItsStep = !GetConfigString(u"CINEON", u"sclip", u"").IsEmpty();
        }
        if (std::string(entry) == "file chooser") {
            historyBeforeFileChooser = GetConfigFile(nullptr)->HasSection(u"FileHisto");
            cineonBeforeFileChooser = !GetConfigString(u"CINEON", u"sclip", u"").IsEmpty();
        }
    }
    void LoadGlobalFilters() override { extras.push_back("global filters"); }
    void SetDisplayBest() override { extras.push_back("best"); }
    void SetDisplayFast() override { extras.push_back("fast"); }

    std::vector<std::string> loads;
    std::vector<std::string> saves;
    std::vector<std::string> extras;
    // The steps above and the docking bins' steps, in the order they came.
    std::vector<std::string> log;
    bool recentBeforeLayerPanel = true;
    bool recentBeforeToolGrabbing = false;
    cWString roomBeforeLastLoader;
    cWString roomAtFirstSaver;
    bool historyBeforeCineon = true;
    bool cineonBeforeItsStep = true;
    bool cineonBeforeFileChooser = false;
    bool historyBeforeFileChooser = false;
};

// The docking bins' steps, into the same log.
class cRecordingBins : public nRooms::cRoomHooks {
public:
    explicit cRecordingBins(std::vector<std::string>& log) : mLog(log) {}
    void StoreBinPanelOrder() override { mLog.push_back("bins: store order"); }
    void SortBinPanels() override { mLog.push_back("bins: sort"); }
    void UnfreezeBins() override { mLog.push_back("bins: unfreeze"); }
    void OpenBinWindows() override { mLog.push_back("bins: open"); }

private:
    std::vector<std::string>& mLog;
};

size_t IndexOf(const std::vector<std::string>& log, const std::string& entry, size_t from = 0) {
    for (size_t i = from; i < log.size(); ++i)
        if (log[i] == entry)
            return i;
    return log.size();
}

TEST_F(MainSettingsTest, SubsystemsLoadAndSaveInTheirOrder) {
    Start("[Main]\nRoom=Room-2\nDisplayMode=Fast\n[FileHisto]\nProject 0=/a.crvp\n[Display]\nAARatio=2.5\n"
          "[IO]\nAlphaLoadMode=4\nAlphaSaveMode=5\n[System]\nBulle=0\nBrushMode=never\n[CINEON]\nrwhite=700\n");
    const int32_t loadMode = SetAlphaLoadMode(2), saveMode = SetAlphaSaveMode(2);
    cRecordingHooks hooks;
    nMainSettings::InstallHooks(&hooks);
    cRecordingBins bins(hooks.log);
    nRooms::InstallHooks(&bins);
    LoadMainSettings();
    EXPECT_EQ(hooks.extras, (std::vector<std::string>{"fast", "global filters"}));
    // The project windows' sub-pixel zoom ratio is read with the main settings.
    EXPECT_EQ(GetSubPixelZoomRatio(), 2.5);
    SetSubPixelZoomRatio(1.75);

    LoadAllSettings();
    // The image alpha modes are read among the first loaders, and written by the first saver.
    EXPECT_EQ(GetAlphaLoadMode(), 4);
    EXPECT_EQ(GetAlphaSaveMode(), 5);
    SetAlphaSaveMode(3);
    // The Cineon settings are read among them.
    EXPECT_EQ(GetCineonSettings().referenceWhite, 700);
    // The system preferences are read among them.
    EXPECT_EQ(GetTooltipMode(), 0);
    EXPECT_EQ(GetCustomBrushMode(), 2);
    ASSERT_FALSE(hooks.loads.empty());
    EXPECT_EQ(hooks.loads.front(), "info bar");
    EXPECT_EQ(hooks.loads.back(), "custom panels");
    // Every step that has no subsystem yet reaches the hooks once, in the order of the list.
    std::vector<std::string> listed;
    for (int32_t i = 0; i < CountSettingsLoaders(); ++i)
        listed.push_back(GetSettingsLoaderName(i));
    size_t next = 0;
    for (const std::string& name : hooks.loads) {
        while (next < listed.size() && listed[next] != name)
            ++next;
        ASSERT_LT(next, listed.size()) << name << " out of order";
    }
    EXPECT_FALSE(hooks.recentBeforeLayerPanel);
    EXPECT_TRUE(hooks.recentBeforeToolGrabbing);
    // The stored room is entered after every other loader.
    EXPECT_TRUE(hooks.roomBeforeLastLoader.IsEmpty());
    EXPECT_EQ(Narrow(nRooms::GetCurrentRoomName()), "Room-2");
    EXPECT_EQ(Narrow(GetRecentProject(0)), "/a.crvp");
    // The bins, frozen since the start, are sorted, laid out and opened after the last subsystem.
    const size_t last = IndexOf(hooks.log, "custom panels");
    const size_t sorted = IndexOf(hooks.log, "bins: sort", last);
    const size_t unfrozen = IndexOf(hooks.log, "bins: unfreeze", last);
    const size_t opened = IndexOf(hooks.log, "bins: open", last);
    EXPECT_LT(sorted, unfrozen);
    EXPECT_LT(unfrozen, opened);
    EXPECT_LT(opened, hooks.log.size());

    hooks.log.clear();
    RemoveConfigSection(u"FileHisto");
    SetConfigString(u"Main", u"Room", u"");
    SaveAllSettings();
    EXPECT_EQ(Narrow(hooks.roomAtFirstSaver), "Room-2");
    EXPECT_FALSE(hooks.historyBeforeCineon);
    EXPECT_FALSE(hooks.cineonBeforeItsStep);
    EXPECT_TRUE(hooks.cineonBeforeFileChooser);
    EXPECT_EQ(Value(u"CINEON", u"rwhite"), "700");
    EXPECT_TRUE(hooks.historyBeforeFileChooser);
    EXPECT_EQ(hooks.saves.front(), "library images");
    EXPECT_EQ(Value(u"IO", u"AlphaSaveMode"), "3");
    EXPECT_EQ(Value(u"System", u"Bulle"), "0");
    EXPECT_EQ(Value(u"System", u"BrushMode"), "Never");
    SetAlphaLoadMode(loadMode);
    SetAlphaSaveMode(saveMode);
    SetCineonSettings(cCineonSettings());
    EXPECT_EQ(hooks.saves.back(), "info bar");
    EXPECT_EQ(hooks.log.front(), "bins: store order");
    EXPECT_EQ(Value(u"FileHisto", u"Project 0"), "/a.crvp");
    // The project windows' [Display] keys are among the savers.
    EXPECT_EQ(Value(u"Display", u"AARatio"), "1.750000");
    SetSubPixelZoomRatio(1.5);
}

TEST_F(MainSettingsTest, ThePlayersSettingsAreReadClampedAndWrittenAsNumbers) {
    GetPlayerSettings() = cPlayerSettings{};
    GetPlayerSettings().reqX = 70;
    GetPlayerSettings().reqY = 80;
    // A missing section keeps the current position and turns the switches off.
    Start("[Main]\n");
    GetPlayerSettings().loop = 1;
    LoadPlayerSettings();
    EXPECT_EQ(GetPlayerSettings().reqX, 70);
    EXPECT_EQ(GetPlayerSettings().reqY, 80);
    EXPECT_EQ(GetPlayerSettings().loop, 0);

    SetConfigString(u"InternalPlayer", u"REQX", u"300");
    SetConfigString(u"InternalPlayer", u"REQY", u"-4");
    SetConfigString(u"InternalPlayer", u"SHOWNUM", u"5");
    SetConfigString(u"InternalPlayer", u"LOOP", u"-2");
    SetConfigString(u"InternalPlayer", u"ALLFRAME", u"1");
    LoadPlayerSettings();
    EXPECT_EQ(GetPlayerSettings().reqX, 300);
    EXPECT_EQ(GetPlayerSettings().reqY, -4);
    EXPECT_EQ(GetPlayerSettings().showNumbers, 1);
    EXPECT_EQ(GetPlayerSettings().loop, 0);
    EXPECT_EQ(GetPlayerSettings().allFrames, 1);

    GetPlayerSettings().reqX = 12;
    SavePlayerSettings();
    EXPECT_EQ(Value(u"InternalPlayer", u"REQX"), "12");
    EXPECT_EQ(Value(u"InternalPlayer", u"SHOWNUM"), "1");
    EXPECT_EQ(Value(u"InternalPlayer", u"LOOP"), "0");
    GetPlayerSettings() = cPlayerSettings{};
}

} // namespace
