/*
 * Runs the menu's functions against the real configuration manager on folders in a temporary
 * place, without popping up a menu: choices are passed as identifiers. The fixture points
 * XDG_CONFIG_HOME at its own folder before it initialises the manager, so the default root and the
 * earlier roots are found there. The tests then compare the manager's root, set list and current
 * set with what lies on the disk.
 */
#include "app/configuration_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string_list.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Sorted because a folder listing has no fixed order. The comparison goes by character code, so
// capitals come first: "Zephra Studio" stands before "crv studio".
std::vector<std::string> SortedSetNames(const cWStringList& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i)
        names.push_back(Narrow(list[i]));
    std::sort(names.begin(), names.end());
    return names;
}

// An application-data folder of its own, an installation with its default settings, and the product's root in it.
class ConfigurationMenuTest : public ::testing::Test {
protected:
    // The installation and the application-data folder must exist before Initialise. The last
    // check makes sure the redirected folder is really in use; if it fails, the test body does not
    // run and so creates no sets elsewhere.
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        fs::create_directories(mInstall + "/Default Config");
        std::ofstream(mInstall + "/Default Config/config.ini") << "[Main]\n";
        fs::create_directories(mAppData);
        cConfigManager::Get()->Initialise(PathOf(mInstall), cWString());
        ASSERT_EQ(Narrow(cConfigManager::Get()->GetRootFolder().GetText()), mAppData + "/crv studio 11");
    }
    // The manager is shared by the whole process, so it is dropped for the next test to initialise
    // it on its own folder. This runs before the fixture's members, the temporary folder among
    // them, are destroyed.
    void TearDown() override { cConfigManager::Destroy(); }

    // A set folder of an earlier root with its settings file.
    void EarlierSet(const std::string& root, const std::string& set) const {
        // The PageWidth of 77 is a mark by which a test can tell that these settings, and not
        // default ones, arrived with the set.
        fs::create_directories(mAppData + "/" + root + "/" + set);
        std::ofstream(mAppData + "/" + root + "/" + set + "/config.ini") << "[Config]\nPageWidth=77\n";
    }

    std::vector<std::string> Sets() const { return SortedSetNames(cConfigManager::Get()->GetSetNames(false)); }

    // The order of these members matters: both paths are built from mFolder, and the environment
    // variable from mAppData. All of them are set before SetUp runs.
    cTempFolder mFolder;
    const std::string mAppData = mFolder / "xdg";
    const std::string mInstall = mFolder / "install";
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mAppData};
};

TEST_F(ConfigurationMenuTest, EarlierRootsAreTheKnownNamesButNeverTheCurrentProducts) {
    for (const char* name : {"CRV Studio 10", "zephra", "Crv Studio 11", "crv studio 9 beta", "gimp", "crv studio"})
        fs::create_directories(mAppData + "/" + name);
    // Any entry of a known name counts, a file too.
    std::ofstream(mAppData + "/Zephra Studio") << "x";
    // Starts with an entry in it, so the comparison below fails if the function only appends.
    cWStringList roots;
    roots.AppendDoubling(cWString(u"left over"));
    FindEarlierConfigurationRoots(roots);
    // The names come back as spelled on the disk. "Crv Studio 11" is missing because it equals the
    // product's name when case is ignored, and "gimp" because it is not in the table.
    EXPECT_EQ(SortedSetNames(roots), (std::vector<std::string>{"CRV Studio 10", "Zephra Studio", "crv studio",
                                                               "crv studio 9 beta", "zephra"}));
}

TEST_F(ConfigurationMenuTest, TakenOverSetsGetFreeNamesCaseIgnored) {
    EarlierSet("alpha", "default");
    EarlierSet("alpha", "work");
    std::ofstream(mAppData + "/alpha/notes.txt") << "a file is no set";
    cConfigManager* manager = cConfigManager::Get();
    // Differs from the coming "alpha default" only in case, which is enough to push that one to
    // "(2)". The new set is also the current one from here on.
    ASSERT_EQ(manager->CreateSet(cWString(u"Alpha Default")), 0);
    const cFilePath alpha = PathOf(mAppData + "/alpha");
    CopyConfigurationSetsFrom(alpha);
    EXPECT_EQ(Sets(), (std::vector<std::string>{"Alpha Default", "alpha default (2)", "alpha work", "default"}));
    EXPECT_EQ(Narrow(manager->GetSetName()), "Alpha Default") << "the current set stays";
    EXPECT_TRUE(fs::exists(mAppData + "/crv studio 11/alpha work/config.ini"));
    EXPECT_TRUE(fs::exists(mAppData + "/alpha/work/config.ini")) << "a copy leaves the earlier root as it was";
    // The copy left the sources in place, so the same two folders are taken over again: "alpha
    // default" and its "(2)" are taken, which gives "(3)", and "alpha work" becomes "alpha work
    // (2)".
    MoveConfigurationSetsFrom(alpha);
    EXPECT_EQ(Sets(), (std::vector<std::string>{"Alpha Default", "alpha default (2)", "alpha default (3)", "alpha work",
                                                "alpha work (2)", "default"}));
    EXPECT_FALSE(fs::exists(mAppData + "/alpha/work")) << "a move takes the folders away";
    EXPECT_TRUE(fs::exists(mAppData + "/alpha/notes.txt"));
    // The moved set is a set like any other.
    ASSERT_TRUE(manager->SelectSet(cWString(u"alpha work (2)")));
    // Reads the mark written by EarlierSet, so the file came along with the folder.
    EXPECT_EQ(manager->ConfigFile()->GetInt(u"Config", u"PageWidth", 0), 77);
}

TEST_F(ConfigurationMenuTest, AChosenFolderBecomesTheRootOrGetsOneInside) {
    fs::create_directories(mFolder / "holds");
    std::ofstream(mFolder / "holds/system.ini") << "[System]\nConfig=default\n";
    fs::create_directories(mFolder / "plain");
    fs::create_directories(mFolder / "named/crv studio 11");
    struct cCase {
        std::string chosen;
        std::string root; // the root afterwards
        bool taken;
    };
    const std::vector<cCase> cases = {
        {mFolder / "holds", mFolder / "holds", true},
        {mFolder / "plain", mFolder / "plain/crv studio 11", true},
        {mFolder / "named/crv studio 11", mFolder / "named/crv studio 11", true},
        {mFolder / "missing/deeper", mFolder / "named/crv studio 11", false},
    };
    // The cases run in order on one manager, and the last relies on this: its folder cannot be
    // made, so the root must still be the one the third case set.
    for (const cCase& c : cases) {
        EXPECT_EQ(UseChosenConfigurationRoot(PathOf(c.chosen)), c.taken) << c.chosen;
        EXPECT_EQ(Narrow(cConfigManager::Get()->GetRootFolder().GetText()), c.root) << c.chosen;
        // Holds for the "plain" case as well, whose new root starts without any set: the current
        // set has a folder there by then.
        EXPECT_TRUE(fs::is_directory(c.root + "/" + Narrow(cConfigManager::Get()->GetSetName()))) << c.chosen;
    }
}

TEST_F(ConfigurationMenuTest, MenuChoicesSelectSetsAndRoots) {
    cConfigManager* manager = cConfigManager::Get();
    ASSERT_EQ(manager->CreateSet(cWString(u"second")), 0);
    // Creating a set also selects it, so the selection is put back; otherwise choosing "second"
    // below would prove nothing.
    ASSERT_TRUE(manager->SelectSet(cWString(u"default")));
    EarlierSet("crv studio 10", "old");
    cWStringList earlier;
    FindEarlierConfigurationRoots(earlier);
    ASSERT_EQ(SortedSetNames(earlier), std::vector<std::string>{"crv studio 10"});
    // Looked up, since the place of "second" in the list is not fixed. Sets are numbered from 1,
    // so 0 stands for not found.
    int32_t second = 0; // its menu identifier
    for (int32_t i = 0; i < manager->GetSetNames(false).Count(); ++i)
        if (manager->GetSetNames(false)[i] == u"second")
            second = i + 1;
    ASSERT_GT(second, 0);

    RunConfigurationMenuChoice(second, earlier);
    EXPECT_EQ(Narrow(manager->GetSetName()), "second");
    // The base itself is index 0, the only earlier root in the list.
    RunConfigurationMenuChoice(kConfigMenuUseEarlier, earlier);
    EXPECT_EQ(Narrow(manager->GetRootFolder().GetText()), mAppData + "/crv studio 10");
    EXPECT_EQ(Narrow(manager->GetSetName()), "old") << "the earlier root's only set";
    EXPECT_FALSE(fs::exists(mAppData + "/crv studio 11/crv studio 10 old")) << "used in place, nothing copied";
    RunConfigurationMenuChoice(kConfigMenuDefaultRoot, earlier);
    EXPECT_EQ(Narrow(manager->GetRootFolder().GetText()), mAppData + "/crv studio 11");
    EXPECT_EQ(Narrow(manager->GetSetName()), "second") << "the set the root's system.ini names";
    // Copies into the default root chosen just before; "old" from "crv studio 10" arrives as "crv
    // studio 10 old".
    RunConfigurationMenuChoice(kConfigMenuCopyEarlier, earlier);
    EXPECT_EQ(Sets(), (std::vector<std::string>{"crv studio 10 old", "default", "second"}));
    // Identifiers past the lists do nothing.
    RunConfigurationMenuChoice(kConfigMenuCopyEarlier + 1, earlier);
    // With three sets this is 4, one past the last set and far below the other identifiers. The
    // call before it gives k = 1 for a list of one root.
    RunConfigurationMenuChoice(manager->GetSetNames(false).Count() + 1, earlier);
    EXPECT_EQ(Sets(), (std::vector<std::string>{"crv studio 10 old", "default", "second"}));
    EXPECT_EQ(Narrow(manager->GetSetName()), "second");
}

} // namespace
