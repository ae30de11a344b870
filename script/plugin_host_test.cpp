#include "script/plugin_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/wide_string_list.h"
#include "gui/messages.h"
#include "script/internal/plugin_test_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

using PluginLoading = cPluginHostTest;

TEST_F(PluginLoading, ScanWalksBothFoldersAndGivesSubFoldersMenuPaths) {
    PutPlugin("plain", mPlugins + "/plain.so");
    PutPlugin("named", mPlugins + "/fx/named.SO");
    PutPlugin("underscore", mSetPlugins + "/set.so");
    ASSERT_TRUE(WriteTestFile(mPlugins + "/notes.txt", "not a library"));
    // The script library is found by name in the installation's data folder.
    PutPlugin("plain", mInstall + "/data/Tolvex.so");

    EXPECT_EQ(ScanPlugins(), 1);

    ASSERT_EQ(CountLoadedPlugins(), 4);
    // Loading order: the plug-in folder (its sub-folder walked where it is listed), the set's folder, the script
    // library; sub-folder order is the listing's, so only the set and script library positions are fixed.
    EXPECT_STREQ(GetLoadedPlugin(2)->libraryPath, (mSetPlugins + "/set.so").c_str());
    EXPECT_STREQ(GetLoadedPlugin(3)->libraryPath, (mInstall + "/data/Tolvex.so").c_str());
    const cPluginRecord* named = FindPluginByPath((mPlugins + "/fx/named.SO").c_str());
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->menuFolder, "/fx");
    EXPECT_STREQ(named->name, "Fancy Filter");
    EXPECT_EQ(named->pluginMajorVersion, 1);
    EXPECT_EQ(named->hostMajorVersion, 9);
    EXPECT_EQ(named->loadMark, 2);
    EXPECT_EQ(named->interfaceVersion, kPluginInterfaceVersion);
    EXPECT_EQ(named->hostCallback, &PluginHostCallback);
    EXPECT_EQ(named->callDepth, 0);

    cWStringList paths;
    ListPluginMenuPaths(paths);
    std::vector<std::string> menu = Texts(paths);
    std::sort(menu.begin(), menu.end());
    EXPECT_THAT(menu, ElementsAre("Tolvex.so", "fx/Fancy Filter", "plain.so", "set.so"));

    // Every PI_Open ran with the call depth raised and could call the host from there.
    std::vector<std::string> log = TakeLog();
    std::sort(log.begin(), log.end());
    EXPECT_THAT(log,
                ElementsAre("Fancy Filter open host=1 version=9 depth=1", "Tolvex.so open host=1 version=9 depth=1",
                            "plain.so open host=1 version=9 depth=1", "set.so open host=1 version=9 depth=1"));
}

TEST_F(PluginLoading, LibrariesThatLackEntryPointsOrDeclineAreRefusedAndNeverListed) {
    PutPlugin("refuse", mPlugins + "/refuse.so");
    PutPlugin("noclose", mPlugins + "/noclose.so");
    ASSERT_TRUE(WriteTestFile(mPlugins + "/broken.so", "this is no library"));
    PutPlugin("plain", mPlugins + "/good.so");

    testing::internal::CaptureStderr();
    ScanPlugins();
    const std::string notices = testing::internal::GetCapturedStderr();

    ASSERT_EQ(CountLoadedPlugins(), 1);
    EXPECT_STREQ(GetLoadedPlugin(0)->name, "good.so");
    EXPECT_EQ(FindPluginByPath("refuse"), nullptr);
    EXPECT_EQ(FindPluginByPath("noclose.so"), nullptr);
    // The refusing plug-in was opened once and then only unloaded; the one without PI_Close was never called.
    std::vector<std::string> log = TakeLog();
    std::sort(log.begin(), log.end());
    EXPECT_THAT(log, ElementsAre("good.so open host=1 version=9 depth=1", "refuse.so open host=1 version=9 depth=1"));
    EXPECT_NE(notices.find(mPlugins + "/refuse.so"), std::string::npos) << notices;
    EXPECT_NE(notices.find(mPlugins + "/noclose.so"), std::string::npos) << notices;
}

// The program's plug-in folder keeps its loader and saver modules in "loader" and "saver": the scan leaves those two
// folders unopened (a PI_ plug-in put there shows it), and folders of those names anywhere else are walked as usual.
TEST_F(PluginLoading, TheModuleFoldersOfTheProgramsPluginFolderAreNotScanned) {
    PutPlugin("plain", mPlugins + "/loader/in_loader.so");
    PutPlugin("plain", mPlugins + "/saver/in_saver.so");
    PutPlugin("plain", mPlugins + "/fx/loader/deeper.so");
    PutPlugin("plain", mSetPlugins + "/saver/in_set.so");

    ScanPlugins();

    cWStringList names;
    ListPluginNames(names);
    std::vector<std::string> loaded = Texts(names);
    std::sort(loaded.begin(), loaded.end());
    EXPECT_THAT(loaded, ElementsAre("deeper.so", "in_set.so"));
    EXPECT_EQ(TakeLog().size(), 2u);
}

TEST_F(PluginLoading, OnlyPluginFoldersAndNamesBelowTheProgramFoldersAreLoaded) {
    PutPlugin("plain", mPlugins + "/inside.so");
    PutPlugin("plain", mFolder / "elsewhere/outside.so");
    fs::create_symlink(mFolder / "elsewhere/outside.so", mPlugins + "/link.so");

    struct cCase {
        std::string path;
        int32_t loaded;
    };
    const cCase cases[] = {
        {mFolder / "elsewhere/outside.so", 0},         // a full path outside the plug-in folders
        {mPlugins + "/../../elsewhere/outside.so", 0}, // climbing out of the plug-in folder
        {"../elsewhere/outside.so", 0},                // a relative name climbing out of the installation
        {"plugins/../../elsewhere/outside.so", 0},
        {mPlugins + "/link.so", 0}, // a link in the plug-in folder to a library outside
        {"relative/missing.so", 0},
        {mPlugins + "/inside.so", 1},
        {"inside.so", 1}, // already loaded, found by its file name
    };
    for (const cCase& test : cases)
        EXPECT_EQ(LoadPlugin(test.path.c_str(), cWString()), test.loaded) << test.path;
    EXPECT_EQ(CountLoadedPlugins(), 1);

    // A name relative to a program folder is looked for there.
    PutPlugin("plain", mSetPlugins + "/sub/found.so");
    EXPECT_EQ(LoadPlugin("sub/found.so", cWString()), 1);
    EXPECT_STREQ(GetLoadedPlugin(1)->libraryPath, (mSetPlugins + "/sub/found.so").c_str());
}

TEST_F(PluginLoading, TheSameLibraryIsLoadedOnceAndNothingLoadsAfterQuitting) {
    PutPlugin("plain", mPlugins + "/once.so");
    ScanPlugins();
    ScanPlugins();
    EXPECT_EQ(LoadPlugin("once", cWString()), 1);
    EXPECT_EQ(LoadPlugin((mPlugins + "/ONCE.so").c_str(), cWString()), 1);
    EXPECT_EQ(CountLoadedPlugins(), 1);
    EXPECT_EQ(TakeLog().size(), 1u);

    PutPlugin("plain", mPlugins + "/late.so");
    SetQuitRequested(1);
    EXPECT_EQ(LoadPlugin("late.so", cWString()), 0);
    SetQuitRequested(0);
    EXPECT_EQ(LoadPlugin("late.so", cWString()), 1);
}

TEST_F(PluginLoading, AHiddenPluginStaysCallableByNameButIsListedNowhere) {
    PutPlugin("hidden", mPlugins + "/hidden.so");
    PutPlugin("named", mPlugins + "/named.so");
    ScanPlugins();
    ASSERT_EQ(CountLoadedPlugins(), 2);
    cWStringList names;
    ListPluginNames(names);
    EXPECT_THAT(Texts(names), ElementsAre("Fancy Filter"));
    EXPECT_EQ(Narrow(FindPluginPathByName(Wide("HIDDEN.SO")).GetText()), mPlugins + "/hidden.so");
    EXPECT_EQ(Narrow(FindPluginPathByName(Wide("fancy filter")).GetText()), mPlugins + "/named.so");
    EXPECT_EQ(FindPluginPathByName(Wide("nothing")).GetComponentCount(), 0);
}

TEST_F(PluginLoading, TheRecordIsRefreshedBeforeEveryCallAndItsAreaKeptInTheClip) {
    PutPlugin("plain", mPlugins + "/plain.so");
    ScanPlugins();
    cPluginRecord* record = GetLoadedPlugin(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->areaX2, 399);
    EXPECT_EQ(record->areaY2, 199);

    // Outside the clip and with its corners swapped.
    record->areaX1 = -5;
    record->areaY1 = 500;
    record->areaX2 = 900;
    record->areaY2 = -3;
    record->refreshed = 0;
    EXPECT_TRUE(CallPluginAbout(record));
    EXPECT_EQ(record->areaX1, 0);
    EXPECT_EQ(record->areaY1, 0);
    EXPECT_EQ(record->areaX2, 399);
    EXPECT_EQ(record->areaY2, 199);
    EXPECT_EQ(record->refreshed, 1);
    EXPECT_EQ(record->clipWidth, 400);
    EXPECT_EQ(record->clipHeight, 200);
    EXPECT_EQ(record->currentImage, GetCurrentImage());
    EXPECT_STREQ(record->installFolder, mInstall.c_str());
    ASSERT_NE(record->tempFolder, nullptr);
    EXPECT_EQ(record->callDepth, 0);
    TakeLog();

    record->areaX1 = 50;
    record->areaX2 = 10;
    ResetPluginAreas();
    EXPECT_EQ(record->areaX1, 0);
    EXPECT_EQ(record->areaX2, 399);
}

TEST_F(PluginLoading, ExportsUsedLaterAreLookedUpOnceAndSkippedWhenMissing) {
    PutPlugin("minimal", mPlugins + "/minimal.so");
    PutPlugin("underscore", mPlugins + "/underscore.so");
    ScanPlugins();
    cPluginRecord* minimal = FindPluginByPath("minimal");
    cPluginRecord* underscore = FindPluginByPath("underscore");
    ASSERT_NE(minimal, nullptr);
    ASSERT_NE(underscore, nullptr);
    TakeLog();

    EXPECT_EQ(minimal->lookupDone[kPluginLazyAbout], 0);
    EXPECT_FALSE(CallPluginAbout(minimal));
    EXPECT_EQ(minimal->lookupDone[kPluginLazyAbout], 1);
    bool present = true;
    EXPECT_EQ(CallPluginMsg(minimal, 300, nullptr, nullptr, &present), 0);
    EXPECT_FALSE(present);
    EXPECT_EQ(minimal->callDepth, 0);

    // The leading-underscore spelling binds.
    EXPECT_TRUE(CallPluginAbout(underscore));
    EXPECT_NE(underscore->exports[kPluginExportAbout], nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("underscore.so about depth=1"));
}

TEST_F(PluginLoading, BroadcastsReachEveryPluginInLoadingOrderAndShutDownClosesThemAll) {
    PutPlugin("plain", mPlugins + "/first.so");
    PutPlugin("minimal", mPlugins + "/quiet.so");
    PutPlugin("plain", mSetPlugins + "/second.so");
    ScanPlugins();
    ASSERT_EQ(CountLoadedPlugins(), 3);
    const std::string first = GetLoadedPlugin(0)->name;
    const std::string middle = GetLoadedPlugin(1)->name;
    TakeLog();

    BroadcastClipChanged();
    BroadcastKeyboardSet(Wide("Animator"));
    const std::string talker = first == "quiet.so" ? middle : first;
    EXPECT_THAT(TakeLog(), ElementsAre(talker + " msg 300 depth=1", "second.so msg 300 depth=1",
                                       talker + " msg 320 [Animator]", "second.so msg 320 [Animator]"));

    UnloadAllPlugins();
    EXPECT_EQ(CountLoadedPlugins(), 0);
    EXPECT_THAT(TakeLog(), ElementsAre(first + " close", middle + " close", "second.so close"));
}

} // namespace
