/*
 * Runs the start and exit steps against a real configuration manager, registry file and disk block
 * store, kept apart from the user's own by a scratch folder and redirected environment variables.
 * The fixture records the warnings, so a test can check both the returned code and what the user
 * would have been told. Tests call Start() themselves, because some must first prepare or spoil
 * the files that the manager reads.
 */
#include "app/start_up.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/product.h"
#include "foundation/config_file.h"
#include "foundation/disk_block_store.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "shell/program_entry.h"

namespace {

namespace fs = std::filesystem;

// The warning hook is a free function with no context argument, so the messages collect in a
// global; SetUp empties it for each test.
std::vector<std::string> gStartUpWarnings;
void StartUpRecordWarning(const cWString& message, const cWString&) {
    gStartUpWarnings.push_back(Narrow(message));
}

// Looks for a part of a message, so a test can name just the path or phrase it cares about.
bool AnyWarningHolds(const std::string& text) {
    for (const std::string& warning : gStartUpWarnings) {
        if (warning.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string RegistrySection() {
    return std::string("[Software\\Corvana Ateliers\\") + GetProductName() + "]\n";
}

// A scratch folder with $XDG_CONFIG_HOME, $TMPDIR, the user's registry file and an installation whose template
// holds a config.ini; the configuration manager started on it.
class StartUpTest : public ::testing::Test {
protected:
    // A fatal assertion here makes googletest skip the test body, so no test runs on an empty
    // scratch path.
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mInstall + "/Default Config/config.ini", "[Main]\nOrigin=template\n");
        fs::create_directories(mBase + "/tmp");
        const cFilePath user = PathOf(mBase + "/user/registry.ini");
        // No machine-wide file is given, and the user's file need not exist yet: a missing one is
        // the "none stored" case.
        SetRegistryFiles(nullptr, &user);
        gStartUpWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(&StartUpRecordWarning);
    }
    // The store is shut down and the global hooks are reset while the scratch folder object still
    // lives, since googletest destroys the fixture's members only after TearDown.
    void TearDown() override {
        cDiskMap::Shutdown();
        cDiskMap::SetBudget(cDiskMap::kAutomaticBudget);
        SetPreferredTempFolder(cWString());
        cConfigManager::Destroy();
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetRegistryFiles(nullptr, nullptr);
        SetRegistryInstallFolder(cFilePath());
    }

    void Start() { cConfigManager::Get()->Initialise(PathOf(mInstall), cWString()); }
    std::string SetFolder() { return Narrow(cConfigManager::Get()->GetSetFolder().GetText()); }

    // The declaration order matters: mBase is initialised from mFolder, and the members below from
    // mBase. Destruction runs the other way, so mFolder goes last.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    const std::string mInstall = mBase + "/install";
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cScopedEnv mTemp{"TMPDIR", mBase + "/tmp"};
};

TEST_F(StartUpTest, TemporaryFolderFromTheSettings) {
    struct cCase {
        const char* name;
        const char* registryValue; // null: none stored
        const char* configValue;   // null: no key
        std::string folder;        // "@" stands for the scratch folder
    };
    const std::vector<cCase> cases = {
        {"system folder", nullptr, nullptr, "@/tmp/"},
        {"registry value", "@/reg", nullptr, "@/reg/"},
        {"setting over the registry", "@/reg", "@/conf", "@/conf/"},
        {"setting with its separator", nullptr, "@/conf/", "@/conf/"},
        {"setting with a backslash", nullptr, "D:\\work\\", "D:\\work\\"},
        {"empty setting", "@/reg", "", ""},
    };
    // Replaces the first "@" only; a text without one, such as the backslash path, passes through
    // unchanged.
    const auto expand = [this](std::string text) {
        const size_t at = text.find('@');
        return at == std::string::npos ? text : text.replace(at, 1, mBase);
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing: the manager and both folders go, so a value stored by the
        // case before cannot decide this one.
        cConfigManager::Destroy();
        fs::remove_all(mBase + "/xdg");
        fs::remove_all(mBase + "/user");
        if (c.registryValue != nullptr)
            WriteTestFile(mBase + "/user/registry.ini", RegistrySection() + "temp=" + expand(c.registryValue) + "\n");
        Start();
        // Null and "" differ: "" stores an empty key, which beats the registry value and leaves
        // the folder empty with no separator added.
        if (c.configValue != nullptr)
            SetConfigString(u"Main", u"temp", Wide(expand(c.configValue)));
        LoadTempFolder();
        EXPECT_EQ(Narrow(GetPreferredTempFolder()), expand(c.folder));
    }
}

TEST_F(StartUpTest, DiskBlockStoreOpensWithTheConfiguredSize) {
    struct cCase {
        const char* cacheSize; // null: no key
        int64_t budget;
    };
    // The row without a key must stay first, as nothing removes CacheSize between rows.
    // "12345678.9" loses its fraction, and "1e30" exceeds 9.0e18 and is capped there.
    const std::vector<cCase> cases = {
        {nullptr, cDiskMap::kAutomaticBudget},
        {"-1.000000", cDiskMap::kAutomaticBudget},
        {"-7", cDiskMap::kAutomaticBudget},
        {"12345678.9", 12345678},
        {"0", 0},
        {"1e30", int64_t(9.0e18)},
    };
    Start();
    SetConfigString(u"Main", u"temp", Wide(mBase + "/store"));
    fs::create_directories(mBase + "/store");
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.cacheSize != nullptr ? c.cacheSize : "none");
        // The present budget serves as the default size, so it is reset as well; otherwise the
        // last row's budget could show through.
        cDiskMap::Shutdown();
        cDiskMap::SetBudget(cDiskMap::kAutomaticBudget);
        if (c.cacheSize != nullptr)
            SetConfigString(u"Main", u"CacheSize", Wide(c.cacheSize));
        ASSERT_EQ(OpenDiskBlockStore(), 0);
        EXPECT_TRUE(cDiskMap::IsOpen());
        EXPECT_EQ(cDiskMap::Budget(), c.budget);
        EXPECT_EQ(Narrow(GetPreferredTempFolder()), mBase + "/store/");
        // The store takes entries now; without an open store every image tile store fails.
        const char bytes[] = "tile";
        // The length 4 leaves out the literal's terminating zero.
        cDiskMapEntry* entry = cDiskMap::CreateEntry(bytes, 4);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(cDiskMapEntry::Equals(entry, bytes, 4));
        cDiskMap::ReleaseEntry(entry);
    }
    EXPECT_TRUE(gStartUpWarnings.empty());
}

TEST_F(StartUpTest, DiskBlockStoreThatCannotOpenIsReported) {
    // Neither the configured folder nor the system's takes a file.
    cScopedEnv noTemp("TMPDIR", "/proc");
    Start();
    // Linux's /proc takes no new files, and TMPDIR points there too for this test, so the fallback
    // folder fails like the configured one.
    SetConfigString(u"Main", u"temp", u"/proc/");
    EXPECT_EQ(OpenDiskBlockStore(), FourCC("cach"));
    EXPECT_FALSE(cDiskMap::IsOpen());
    EXPECT_TRUE(AnyWarningHolds("disk cache cannot be opened in /proc/")) << ::testing::PrintToString(gStartUpWarnings);
    EXPECT_EQ(cDiskMap::CreateEntry("x", 1), nullptr);
}

TEST_F(StartUpTest, SettingsFoldersThatCannotBeKeptAreReported) {
    Start();
    EXPECT_EQ(CheckConfigurationFolders(), 0);
    EXPECT_TRUE(gStartUpWarnings.empty());

    // The manager is destroyed before its folder is replaced, so the next Start() has to look at
    // the disk again. A plain file where the root folder belongs prevents the folder from being
    // made.
    cConfigManager::Destroy();
    const std::string root = mBase + "/xdg/" + "crv studio 11";
    fs::remove_all(mBase + "/xdg");
    WriteTestFile(root, "a file in place of the folder");
    Start();
    EXPECT_EQ(CheckConfigurationFolders(), FourCC("conf"));
    EXPECT_TRUE(AnyWarningHolds(root)) << ::testing::PrintToString(gStartUpWarnings);
}

TEST_F(StartUpTest, SettingsThatCannotBeSavedAtTheEndAreReported) {
    Start();
    EXPECT_EQ(SaveSettingsAtExit(), 0); // nothing changed
    SetConfigString(u"Main", u"Changed", u"1");
    EXPECT_EQ(SaveSettingsAtExit(), 0);
    EXPECT_TRUE(gStartUpWarnings.empty());

    // The set folder went away and a file took its place: the save fails and the user hears of it.
    SetConfigString(u"Main", u"Changed", u"2");
    const std::string set = SetFolder();
    fs::remove_all(set);
    WriteTestFile(set, "x");
    EXPECT_EQ(SaveSettingsAtExit(), FourCC("save"));
    EXPECT_TRUE(AnyWarningHolds(set + "/config.ini")) << ::testing::PrintToString(gStartUpWarnings);
}

// The three layouts differ in where the data folder lies relative to the program's folder; the
// search must return the installation folder, not the program's.
TEST_F(StartUpTest, MachineFileIsFoundInEveryInstallationLayout) {
    struct cCase {
        const char* name;
        std::string program; // the program's folder, relative to the scratch folder
        std::string base;    // the installation folder found for it
    };
    const std::vector<cCase> cases = {
        {"data beside the program", "beside", "beside"},
        {"resources one level up", "up1/bin", "up1/resources"},
        {"resources three levels up", "up3/a/b/c", "up3/resources"},
    };
    char working[4096];
    ASSERT_NE(getcwd(working, sizeof working), nullptr);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigManager::Destroy();
        fs::create_directories(mBase + "/" + c.program);
        // The stored value is the case's own name, so reading it back proves that this layout's
        // file was used and not one left from an earlier case.
        WriteTestFile(mBase + "/" + c.base + "/data/registry.ini", RegistrySection() + "probe=" + c.name + "\n");
        const cFilePath base = FindBaseFolder(PathOf(mBase + "/" + c.program));
        // Puts the working folder back after the search, whatever the search did to it, so that
        // later cases and tests run from the same place.
        EXPECT_EQ(chdir(working), 0);
        EXPECT_EQ(Narrow(base.GetText()), mBase + "/" + c.base);
        EXPECT_EQ(Narrow(GetRegistryString(FourCC("auch"), GetProductName(), "probe", u"none")), c.name);
    }
}

} // namespace
