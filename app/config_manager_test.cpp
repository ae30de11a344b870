/*
 * Runs the configuration manager on real folders in a scratch directory and checks both what it
 * reports and what it leaves on disk. SetUp writes a fake installation with a template, and Start
 * initialises the singleton from it. The Origin value in a config.ini tells which set was opened,
 * or that it was made from the template. Most tests then change sets or files and compare the
 * current set, the list of names and the set recorded in system.ini.
 */
#include "app/config_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/product.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"

namespace {

namespace fs = std::filesystem;

// A value of a settings file on disk; nullopt when the key is absent.
std::optional<std::string> ValueOnDisk(const std::string& path, const char16_t* section, const char16_t* key) {
    // A separate cConfigFile reads the file itself, so changes the manager holds only in memory do
    // not show here.
    cConfigFile file(PathOf(path));
    if (!file.HasKey(section, key)) {
        return std::nullopt;
    }
    return Narrow(file.GetString(section, key, u""));
}

// Keeps the list's order, so comparing the result also checks the position of each name.
std::vector<std::string> Names(const cWStringList& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i) {
        names.push_back(Narrow(list[i]));
    }
    return names;
}

// A private scratch folder holding $XDG_CONFIG_HOME ("xdg", not made in advance) and a fake installation whose
// "Default Config" holds a config.ini and a sub-folder.
class ConfigManagerTest : public ::testing::Test {
protected:
    // An empty mBase would put the fake installation directly under "/", hence the assertion
    // first. mRoot is only worked out here, not made, so that a first start can be tested.
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        mInstall = mBase + "/install";
        WriteTestFile(mInstall + "/Default Config/config.ini", "[Main]\nOrigin=template\n");
        WriteTestFile(mInstall + "/Default Config/panels/layout.ini", "[Panel]\nx=1\n");
        mRoot = mBase + "/xdg/" + LowerProductName();
    }

    // The manager is a process-wide singleton and would carry its root and open file into the next
    // test. TearDown runs before the fixture's members are destroyed, so the scratch folder still
    // exists at this point.
    void TearDown() override { cConfigManager::Destroy(); }

    // Repeats the lower-casing in GetDefaultRootFolder, byte by byte, which is enough for a plain
    // ASCII product name.
    static std::string LowerProductName() {
        std::string name = GetProductName();
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(c)); });
        return name;
    }

    // An empty override selects the default root, which lies in the scratch folder through
    // XDG_CONFIG_HOME.
    cConfigManager* Start(const std::string& rootOverride = "") {
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mInstall), Wide(rootOverride));
        return manager;
    }

    // The set "system.ini" records, nullopt when the key is absent.
    std::optional<std::string> RecordedSet(const std::string& root) {
        return ValueOnDisk(root + "/system.ini", u"System", u"Config");
    }

    std::string Origin(cConfigManager* manager) {
        return Narrow(manager->ConfigFile()->GetString(u"Main", u"Origin", u"none"));
    }

    // The order of these members matters: mBase is read from mFolder, and mConfigHome is built
    // from mBase, and members are initialised in the order of declaration.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    std::string mInstall;
    std::string mRoot;
};

// Each row prepares a root, starts a new manager on it and states which root and set must result.
TEST_F(ConfigManagerTest, FirstStartAndExistingRoots) {
    struct cCase {
        const char* name;
        std::function<void(const std::string& root)> prepare;
        std::string rootOverride; // relative to the scratch folder
        std::string root;         // "" = the default root, else relative to the scratch folder
        std::string set;
        std::string origin;
        bool templateDefault; // "default" was made from the template
    };
    // Returns a preparer that writes a set whose Origin equals its own name, so a set that was
    // already there can be told from one copied from the template.
    const auto set = [](const std::string& name) {
        return [name](const std::string& root) {
            WriteTestFile(root + "/" + name + "/config.ini", "[Main]\nOrigin=" + name + "\n");
        };
    };
    // Adds "alpha" beside the given system.ini, so a name that is refused has exactly one set to
    // fall back to.
    const auto systemIni = [set](const std::string& text) {
        return [text, set](const std::string& root) {
            set("alpha")(root);
            WriteTestFile(root + "/system.ini", text);
        };
    };
    // The "gamma" row differs from the refused names: it is a legal name with nothing on disk, so
    // it is made from the template and becomes current. "system.ini" is legal too, but a file has
    // that name, so "alpha" opens. A missing override is not created; the default root is used
    // instead.
    const std::vector<cCase> cases = {
        {"first start", [](const std::string&) {}, "", "", "default", "template", true},
        {"root without system.ini and default", set("alpha"), "", "", "alpha", "alpha", false},
        {"root without sub-folders", [](const std::string& root) { fs::create_directories(root); }, "", "", "default",
         "template", true},
        {"root with default and others",
         [set](const std::string& root) {
             set("zeta")(root);
             set("default")(root);
         },
         "", "", "default", "default", false},
        {"system.ini names a set", systemIni("[System]\nConfig=alpha\n"), "", "", "alpha", "alpha", false},
        {"system.ini without the key", systemIni("[System]\nOther=1\n"), "", "", "alpha", "alpha", false},
        {"named set has gone", systemIni("[System]\nConfig=gamma\n"), "", "", "gamma", "template", false},
        {"parent reference in system.ini", systemIni("[System]\nConfig=../escape\n"), "", "", "alpha", "alpha", false},
        {"separator in system.ini", systemIni("[System]\nConfig=a/b\n"), "", "", "alpha", "alpha", false},
        {"backslash in system.ini", systemIni("[System]\nConfig=..\\escape\n"), "", "", "alpha", "alpha", false},
        {"dot in system.ini", systemIni("[System]\nConfig=.\n"), "", "", "alpha", "alpha", false},
        {"empty name in system.ini", systemIni("[System]\nConfig=\n"), "", "", "alpha", "alpha", false},
        {"system.ini names a file", systemIni("[System]\nConfig=system.ini\n"), "", "", "alpha", "alpha", false},
        {"existing override", [this](const std::string&) { fs::create_directories(mBase + "/custom"); }, "custom",
         "custom", "default", "template", true},
        {"missing override", [](const std::string&) {}, "missing", "", "default", "template", true},
        {"override names a file", [this](const std::string&) { WriteTestFile(mBase + "/plain", "x"); }, "plain", "",
         "default", "template", true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old manager goes before its folders are wiped, so each row starts with no root, no
        // list and no open file.
        cConfigManager::Destroy();
        fs::remove_all(mBase + "/xdg");
        fs::remove_all(mBase + "/custom");
        c.prepare(mRoot);
        cConfigManager* manager = Start(c.rootOverride.empty() ? "" : mBase + "/" + c.rootOverride);
        const std::string root = c.root.empty() ? mRoot : mBase + "/" + c.root;
        EXPECT_EQ(Narrow(manager->GetRootFolder().GetText()), root);
        EXPECT_EQ(Narrow(manager->GetSetName()), c.set);
        EXPECT_EQ(Narrow(manager->GetSetFolder().GetText()), root + "/" + c.set);
        ASSERT_NE(manager->ConfigFile(), nullptr);
        EXPECT_EQ(Origin(manager), c.origin);
        // OpenSet writes the name back, so after a fallback system.ini holds "alpha" and no longer
        // the refused name.
        EXPECT_EQ(RecordedSet(root), c.set);
        // No preparer writes layout.ini, so its presence shows that "default" was copied from the
        // template.
        EXPECT_EQ(fs::is_regular_file(root + "/default/panels/layout.ini"), c.templateDefault);
        const std::vector<std::string> names = Names(manager->GetSetNames(false));
        EXPECT_NE(std::find(names.begin(), names.end(), c.set), names.end());
        // Nothing is made outside the root.
        EXPECT_FALSE(fs::exists(mBase + "/xdg/escape"));
        EXPECT_FALSE(fs::exists(root + "/a"));
        EXPECT_EQ(fs::exists(mBase + "/missing"), false);
        // With a usable override the default root must not be created as a side effect.
        EXPECT_EQ(fs::exists(mRoot), c.root.empty());
    }
}

// Covers the state before Initialise, the paths after it, and the return to the first state after
// Destroy.
TEST_F(ConfigManagerTest, PathsOfTheManager) {
    cConfigManager* manager = cConfigManager::Get();
    EXPECT_EQ(manager->ConfigFile(), nullptr);
    EXPECT_EQ(manager->GetRootFolder().GetComponentCount(), 0);
    EXPECT_EQ(Narrow(cConfigManager::GetDefaultRootFolder().GetText()), mRoot);
    Start();
    EXPECT_EQ(Narrow(manager->GetInstallFolder().GetText()), mInstall);
    EXPECT_EQ(Narrow(manager->GetSetFolderFile(u"panels/layout.ini").GetText()), mRoot + "/default/panels/layout.ini");
    manager->SetPluginsFolder(PathOf(mInstall + "/plugins"));
    EXPECT_EQ(Narrow(manager->GetPluginsFolder().GetText()), mInstall + "/plugins");
    cConfigManager::Destroy();
    // Destroy deleted the object behind the old pointer, so it has to be fetched again.
    manager = cConfigManager::Get();
    EXPECT_EQ(manager->ConfigFile(), nullptr);
    EXPECT_TRUE(manager->GetSetName().IsEmpty());
}

TEST_F(ConfigManagerTest, CreateAndDuplicateSets) {
    cConfigManager* manager = Start();
    EXPECT_EQ(manager->CreateSet(u"second"), 0);
    EXPECT_EQ(Narrow(manager->GetSetName()), "second");
    EXPECT_EQ(Origin(manager), "template");
    EXPECT_TRUE(fs::is_regular_file(mRoot + "/second/panels/layout.ini"));
    EXPECT_EQ(RecordedSet(mRoot), "second");
    // New sets are appended, so "default" from the first start stays in front.
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default", "second"}));

    // A duplicate carries the source's saved settings.
    manager->ConfigFile()->SetString(u"Main", u"Origin", u"edited");
    // Saved by hand because DuplicateSet copies the folder before the current set is saved;
    // without this the copy would still read "template".
    ASSERT_EQ(manager->ConfigFile()->Save(), 0);
    EXPECT_EQ(manager->DuplicateSet(u"third", u"second"), 0);
    EXPECT_EQ(Narrow(manager->GetSetName()), "third");
    EXPECT_EQ(Origin(manager), "edited");
    EXPECT_TRUE(fs::is_regular_file(mRoot + "/third/panels/layout.ini"));
    EXPECT_EQ(RecordedSet(mRoot), "third");

    // Taken names, a folder present but not listed yet, and a missing source change nothing.
    fs::create_directories(mRoot + "/stray");
    WriteTestFile(mRoot + "/stray/config.ini", "[Main]\nOrigin=stray\n");
    struct cCase {
        const char* name;
        std::function<int32_t()> call;
        int32_t result;
    };
    // "exis" is returned before any copying starts, and a missing source gives "copy" before the
    // destination is touched. The loop can therefore expect the same state after each call.
    const std::vector<cCase> cases = {
        {"create a listed name", [manager] { return manager->CreateSet(u"default"); }, FourCC("exis")},
        {"create over an unlisted folder", [manager] { return manager->CreateSet(u"stray"); }, FourCC("exis")},
        {"duplicate onto a listed name", [manager] { return manager->DuplicateSet(u"second", u"default"); },
         FourCC("exis")},
        {"duplicate onto an unlisted folder", [manager] { return manager->DuplicateSet(u"stray", u"default"); },
         FourCC("exis")},
        {"duplicate a missing set", [manager] { return manager->DuplicateSet(u"fourth", u"nosuch"); }, FourCC("copy")},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(Narrow(manager->GetSetName()), "third");
        EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default", "second", "third"}));
        EXPECT_EQ(ValueOnDisk(mRoot + "/stray/config.ini", u"Main", u"Origin"), "stray");
        EXPECT_FALSE(fs::exists(mRoot + "/fourth"));
    }

    // A missing template fails the copy and leaves no partial set behind.
    fs::remove_all(mInstall + "/Default Config");
    // CopyTemplate finds no source folder and makes nothing, and CreateSet returns before
    // SelectAdded, so "third" stays open.
    EXPECT_EQ(manager->CreateSet(u"fifth"), FourCC("copy"));
    EXPECT_FALSE(fs::exists(mRoot + "/fifth"));
    EXPECT_EQ(Narrow(manager->GetSetName()), "third");
}

TEST_F(ConfigManagerTest, UnsafeSetNamesAreRefused) {
    cConfigManager* manager = Start();
    // With "second" current, an unwanted fall back to "default" would show in the checks below.
    ASSERT_EQ(manager->CreateSet(u"second"), 0);
    // Covers the empty name, both dot names, both separators, and control characters including
    // 0x7F.
    const std::vector<std::u16string> names = {u"",       u".",    u"..",        u"a/b",  u"a\\b",  u"../up",
                                               u"..\\up", u"x\ny", u"tab\tname", u"/abs", u"\u007f"};
    for (const std::u16string& text : names) {
        const cWString name(text.c_str(), int32_t(text.size()));
        SCOPED_TRACE(Narrow(name));
        EXPECT_EQ(manager->CreateSet(name), FourCC("name"));
        EXPECT_EQ(manager->DuplicateSet(name, u"default"), FourCC("name"));
        // "copy" is a legal new name, so the refusal here comes from the source name alone.
        EXPECT_EQ(manager->DuplicateSet(u"copy", name), FourCC("name"));
        // The name is checked before the list, which is why the code is "name" and not "exis".
        EXPECT_EQ(manager->DeleteSet(name), FourCC("name"));
        EXPECT_FALSE(manager->SelectSet(name));
        EXPECT_EQ(Narrow(manager->GetSetName()), "second");
        EXPECT_EQ(RecordedSet(mRoot), "second");
    }
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default", "second"}));
    // Only the two sets and system.ini are in the root, nothing beside it.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(mRoot)) {
        (void)entry;
        ++entries;
    }
    // The three entries are "default", "second" and system.ini.
    EXPECT_EQ(entries, 3u);
    EXPECT_FALSE(fs::exists(mBase + "/xdg/up"));
    EXPECT_FALSE(fs::exists(mBase + "/xdg/copy"));
}

TEST_F(ConfigManagerTest, DeleteSets) {
    cConfigManager* manager = Start();
    ASSERT_EQ(manager->CreateSet(u"second"), 0);
    // CreateSet also selects, so "third" is the current set from here on.
    ASSERT_EQ(manager->CreateSet(u"third"), 0);
    EXPECT_EQ(manager->DeleteSet(u"nosuch"), FourCC("exis"));

    // A set that is not current goes; the current set stays current with its unsaved changes.
    cConfigFile* current = manager->ConfigFile();
    current->SetString(u"Main", u"Unsaved", u"kept");
    EXPECT_EQ(manager->DeleteSet(u"second"), 0);
    EXPECT_FALSE(fs::exists(mRoot + "/second"));
    EXPECT_EQ(Narrow(manager->GetSetName()), "third");
    // The same pointer shows that the file was neither saved and reopened nor replaced.
    EXPECT_EQ(manager->ConfigFile(), current);
    EXPECT_EQ(Narrow(current->GetString(u"Main", u"Unsaved", u"")), "kept");
    EXPECT_EQ(RecordedSet(mRoot), "third");
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default", "third"}));

    // The current set goes: the first set of the list becomes current, and nothing of the deleted set is written.
    EXPECT_EQ(manager->DeleteSet(u"third"), 0);
    EXPECT_FALSE(fs::exists(mRoot + "/third"));
    EXPECT_EQ(Narrow(manager->GetSetName()), "default");
    EXPECT_EQ(RecordedSet(mRoot), "default");

    // The only set goes: a fresh "default" from the template replaces it.
    manager->ConfigFile()->SetString(u"Main", u"Origin", u"edited");
    ASSERT_EQ(manager->ConfigFile()->Save(), 0);
    fs::remove(mRoot + "/default/panels/layout.ini");
    EXPECT_EQ(manager->DeleteSet(u"default"), 0);
    EXPECT_EQ(Narrow(manager->GetSetName()), "default");
    EXPECT_EQ(Origin(manager), "template");
    EXPECT_TRUE(fs::is_regular_file(mRoot + "/default/panels/layout.ini"));
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default"}));

    // A set folder that is a link: the link goes, never what it points to.
    WriteTestFile(mBase + "/outside/keep.ini", "[Main]\nx=1\n");
    fs::create_directory_symlink(mBase + "/outside", mRoot + "/linked");
    // DeleteSet accepts only listed names, so the link made outside the manager must first get
    // into the list. It counts as a set because it leads to a folder.
    manager->GetSetNames(true);
    EXPECT_EQ(manager->DeleteSet(u"linked"), 0);
    // symlink_status looks at the link itself, so even a dangling link left behind would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(mRoot + "/linked")));
    EXPECT_TRUE(fs::is_regular_file(mBase + "/outside/keep.ini"));
}

TEST_F(ConfigManagerTest, SelectingKeepsTheChangesOfTheSetLeft) {
    cConfigManager* manager = Start();
    ASSERT_EQ(manager->CreateSet(u"second"), 0);
    ASSERT_TRUE(manager->SelectSet(u"default"));
    manager->ConfigFile()->SetString(u"Main", u"Unsaved", u"default value");
    ASSERT_TRUE(manager->SelectSet(u"second"));
    // No explicit save was made: SelectSet wrote the change while leaving "default".
    EXPECT_EQ(ValueOnDisk(mRoot + "/default/config.ini", u"Main", u"Unsaved"), "default value");
    EXPECT_EQ(RecordedSet(mRoot), "second");
    EXPECT_FALSE(manager->ConfigFile()->HasKey(u"Main", u"Unsaved"));
    ASSERT_TRUE(manager->SelectSet(u"default"));
    EXPECT_EQ(Narrow(manager->ConfigFile()->GetString(u"Main", u"Unsaved", u"")), "default value");

    // Changes that cannot be saved keep their set current.
    manager->ConfigFile()->SetString(u"Main", u"Unsaved", u"newer");
    cConfigFile* current = manager->ConfigFile();
    // With a plain file in place of the folder, config.ini has no place to be written. Unlike
    // removed permissions, this also makes the save fail for the root user.
    fs::remove_all(mRoot + "/default");
    WriteTestFile(mRoot + "/default", "not a folder");
    // "second" is a usable name, so the refusal comes from the failed save of "default".
    EXPECT_FALSE(manager->SelectSet(u"second"));
    // CreateSet copies and lists the new set before it tries to leave the old one, so "third"
    // exists in spite of the error.
    EXPECT_EQ(manager->CreateSet(u"third"), FourCC("writ"));
    EXPECT_EQ(Narrow(manager->GetSetName()), "default");
    EXPECT_EQ(manager->ConfigFile(), current);
    EXPECT_EQ(Narrow(current->GetString(u"Main", u"Unsaved", u"")), "newer");
    EXPECT_EQ(RecordedSet(mRoot), "default");
    // The set made meanwhile is listed and can be selected later.
    EXPECT_TRUE(fs::is_directory(mRoot + "/third"));
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default", "second", "third"}));
}

TEST_F(ConfigManagerTest, SetNamesAreRebuiltFromTheRootsFolders) {
    cConfigManager* manager = Start();
    fs::create_directories(mRoot + "/extra");
    // A backslash is an ordinary file name character on Linux, so the folder can be made, but
    // IsSafeSetName keeps it out of the list.
    fs::create_directories(mRoot + "/back\\slash");
    WriteTestFile(mRoot + "/notes.txt", "x");
    // Without refresh the cached list comes back, and the new folders do not show yet.
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default"}));
    std::vector<std::string> names = Names(manager->GetSetNames(true));
    // The folder listing has no fixed order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"default", "extra"}));
}

TEST_F(ConfigManagerTest, ChangingTheRoot) {
    cConfigManager* manager = Start();
    cConfigFile* current = manager->ConfigFile();
    current->SetString(u"Main", u"Unsaved", u"old root");

    // The same root: nothing happens, not even a save.
    EXPECT_TRUE(manager->SetRootFolder(PathOf(mRoot)));
    EXPECT_EQ(manager->ConfigFile(), current);
    // An absent key gives nullopt, which counts as false: the change is still only in memory.
    EXPECT_FALSE(ValueOnDisk(mRoot + "/default/config.ini", u"Main", u"Unsaved"));

    // A new root whose parent exists: made with a default set; the old set's changes are saved where they belong.
    EXPECT_TRUE(manager->SetRootFolder(PathOf(mBase + "/other")));
    EXPECT_EQ(Narrow(manager->GetRootFolder().GetText()), mBase + "/other");
    EXPECT_EQ(Narrow(manager->GetSetName()), "default");
    EXPECT_EQ(Origin(manager), "template");
    EXPECT_EQ(RecordedSet(mBase + "/other"), "default");
    EXPECT_EQ(ValueOnDisk(mRoot + "/default/config.ini", u"Main", u"Unsaved"), "old root");

    // Back to a root with sets: the set its system.ini names.
    ASSERT_EQ(manager->CreateSet(u"second"), 0);
    WriteTestFile(mRoot + "/named/config.ini", "[Main]\nOrigin=named\n");
    // Replaces the recorded "default" while another root is in use; the manager reads the file
    // again when it returns to this root.
    WriteTestFile(mRoot + "/system.ini", "[System]\nConfig=named\n");
    EXPECT_TRUE(manager->SetRootFolder(PathOf(mRoot)));
    EXPECT_EQ(Narrow(manager->GetSetName()), "named");
    EXPECT_EQ(Origin(manager), "named");

    // A root whose parent is missing stays missing.
    EXPECT_TRUE(manager->SetRootFolder(PathOf(mBase + "/no/parent")));
    EXPECT_FALSE(fs::exists(mBase + "/no"));
    ASSERT_NE(manager->ConfigFile(), nullptr);
}

} // namespace
