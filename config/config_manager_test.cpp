/*
 * Runs cConfigManager against real folders: a test prepares files, starts the manager on them,
 * acts, and compares what the manager reports in memory with what is on disk. The fixture points
 * XDG_CONFIG_HOME and the installation into a scratch folder, so the default root resolves there.
 * The manager is one shared object reached through Get(), so a test that needs a new start calls
 * Destroy() first and fetches the pointer again. Warnings arrive through a hook in one global
 * list, which a test clears before the start it examines. Calls on sets answer 0 for success and a
 * four-character code for a failure.
 */
#include "config/config_manager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/product.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"

namespace {

namespace fs = std::filesystem;

// A value of a settings file on disk; nullopt when the key is absent.
std::optional<std::string> ValueOnDisk(const std::string& path, const char16_t* section, const char16_t* key) {
    // A separate cConfigFile is opened on the path, so the result shows what was saved and not
    // what the manager holds in memory. HasKey() comes first because GetString() with a default of
    // "" could not tell an absent key from an empty value.
    cConfigFile file(PathOf(path));
    if (!file.HasKey(section, key)) {
        return std::nullopt;
    }
    return Narrow(file.GetString(section, key, u""));
}

// The order of the list is kept, so comparing the result with a vector checks the order of the
// sets as well as their names.
std::vector<std::string> Names(const cWStringList& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i) {
        names.push_back(Narrow(list[i]));
    }
    return names;
}

// The messages shown through the warning hook.
std::vector<std::string> gWarnings;
// A free function has no fixture to write to, hence the global list. It just appends, so a test
// that counts messages must clear the list before the start it looks at.
void RecordWarning(const cWString& message, const cWString&) {
    gWarnings.push_back(Narrow(message));
}

// A private scratch folder holding $XDG_CONFIG_HOME ("xdg", not made in advance) and a fake installation whose
// "Default Config" holds a config.ini and a sub-folder.
class ConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty base the paths below would begin at the root of the file system, as in
        // "/install", so the test stops before anything is written.
        ASSERT_FALSE(mBase.empty());
        mInstall = mBase + "/install";
        WriteTestFile(mInstall + "/Default Config/config.ini", "[Main]\nOrigin=template\n");
        WriteTestFile(mInstall + "/Default Config/panels/layout.ini", "[Panel]\nx=1\n");
        // The expected root is put together here and not asked of the manager, so
        // PathsOfTheManager can check GetDefaultRootFolder() against it.
        mRoot = mBase + "/xdg/" + LowerProductName();
        nBase::nUserInteraction::SetWarningHook(&RecordWarning);
    }

    void TearDown() override {
        // TearDown() runs before the fixture's members are destroyed, so the scratch folder and
        // the changed environment are still in place while the manager goes. The hook is taken off
        // afterwards, so a message raised on the way out still lands in gWarnings.
        cConfigManager::Destroy();
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetRegistryInstallFolder(cFilePath());
    }

    static std::string LowerProductName() {
        std::string name = GetProductName();
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(c)); });
        return name;
    }

    // An empty override means the default root. An existing manager is not destroyed here: a test
    // that wants a real second start must call Destroy() first, and the pointer returned is good
    // until the next Destroy().
    cConfigManager* Start(const std::string& rootOverride = "") {
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mInstall), Wide(rootOverride));
        return manager;
    }

    // The set "system.ini" records, nullopt when the key is absent.
    std::optional<std::string> RecordedSet(const std::string& root) {
        return ValueOnDisk(root + "/system.ini", u"System", u"Config");
    }

    // The Origin key marks where a settings file came from: "template" for the fake installation,
    // another word for a file a test wrote, and "none" when the key is absent. It is read from
    // memory, so unsaved edits count, and ConfigFile() must not be null.
    std::string Origin(cConfigManager* manager) {
        return Narrow(manager->ConfigFile()->GetString(u"Main", u"Origin", u"none"));
    }

    // The order of these members matters: mBase is read from mFolder, and mConfigHome from mBase.
    // Destruction runs the other way, so the environment variable is dealt with before the folder
    // object goes.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    std::string mInstall;
    std::string mRoot;
};

// Shows how a start chooses its set. A usable name in system.ini wins, even if its folder has
// gone: "gamma" is then made from the template. Without a recorded name "default" is taken if
// present, else an existing set such as "alpha"; with no set at all "default" is made.
TEST_F(ConfigManagerTest, FirstStartAndExistingRoots) {
    struct cCase {
        const char* name;
        std::function<void(const std::string& root)> prepare;
        std::string rootOverride; // relative to the scratch folder
        std::string root;         // "" = the default root, else relative to the scratch folder
        std::string set;
        std::string origin;
        bool templateDefault; // "default" was made from the template
        bool warned = false;  // the user was told of a refused set name
    };
    // Builds a preparation step that writes a set whose Origin is its own name, so a set taken as
    // it stands can be told from one made from the template. The name is captured by value because
    // the step runs after this call has returned.
    const auto set = [](const std::string& name) {
        return [name](const std::string& root) {
            WriteTestFile(root + "/" + name + "/config.ini", "[Main]\nOrigin=" + name + "\n");
        };
    };
    // "alpha" is present in each of these cases, which separates two outcomes: a missing or empty
    // name falls back to "alpha" without a message, while a refused name leads to "default"
    // although "alpha" is there.
    const auto systemIni = [set](const std::string& text) {
        return [text, set](const std::string& root) {
            set("alpha")(root);
            WriteTestFile(root + "/system.ini", text);
        };
    };
    // The last three cases show that an override counts when it is an existing folder: "custom"
    // becomes the root, while "missing" and "plain", which is a file, leave the default root in
    // use.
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
        {"empty name in system.ini", systemIni("[System]\nConfig=\n"), "", "", "alpha", "alpha", false},
        // Names that cannot be a set folder are refused with a message, and "default" is used.
        {"parent reference in system.ini", systemIni("[System]\nConfig=../escape\n"), "", "", "default", "template",
         true, true},
        {"separator in system.ini", systemIni("[System]\nConfig=a/b\n"), "", "", "default", "template", true, true},
        {"backslash in system.ini", systemIni("[System]\nConfig=..\\escape\n"), "", "", "default", "template", true,
         true},
        {"dot in system.ini", systemIni("[System]\nConfig=.\n"), "", "", "default", "template", true, true},
        {"system.ini names a file", systemIni("[System]\nConfig=system.ini\n"), "", "", "default", "template", true,
         true},
        {"over-long name in system.ini", systemIni("[System]\nConfig=" + std::string(256, 'x') + "\n"), "", "",
         "default", "template", true, true},
        {"name of invalid UTF-8 in system.ini", systemIni("[System]\nConfig=set\xff\xfe\n"), "", "", "default",
         "template", true, true},
        {"existing override", [this](const std::string&) { fs::create_directories(mBase + "/custom"); }, "custom",
         "custom", "default", "template", true},
        {"missing override", [](const std::string&) {}, "missing", "", "default", "template", true},
        {"override names a file", [this](const std::string&) { WriteTestFile(mBase + "/plain", "x"); }, "plain", "",
         "default", "template", true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old manager goes before its folders do, so the next start cannot carry anything over
        // and sees just what prepare() makes.
        cConfigManager::Destroy();
        fs::remove_all(mBase + "/xdg");
        fs::remove_all(mBase + "/custom");
        c.prepare(mRoot);
        gWarnings.clear();
        cConfigManager* manager = Start(c.rootOverride.empty() ? "" : mBase + "/" + c.rootOverride);
        EXPECT_EQ(gWarnings.size(), c.warned ? 1u : 0u);
        if (c.warned && !gWarnings.empty()) {
            EXPECT_NE(gWarnings[0].find("system.ini"), std::string::npos) << gWarnings[0];
        }
        const std::string root = c.root.empty() ? mRoot : mBase + "/" + c.root;
        EXPECT_EQ(Narrow(manager->GetRootFolder().GetText()), root);
        EXPECT_EQ(Narrow(manager->GetSetName()), c.set);
        EXPECT_EQ(Narrow(manager->GetSetFolder().GetText()), root + "/" + c.set);
        ASSERT_NE(manager->ConfigFile(), nullptr);
        EXPECT_EQ(Origin(manager), c.origin);
        // A start writes its choice back: system.ini names the set in use afterwards, also where
        // the file was absent or held a refused name.
        EXPECT_EQ(RecordedSet(root), c.set);
        // No preparation step writes panels/layout.ini, so finding it in "default" proves a copy
        // from the template. For "gamma" it must be absent there, since that start fills "gamma"
        // and makes no "default".
        EXPECT_EQ(fs::is_regular_file(root + "/default/panels/layout.ini"), c.templateDefault);
        const std::vector<std::string> names = Names(manager->GetSetNames(false));
        EXPECT_NE(std::find(names.begin(), names.end(), c.set), names.end());
        // Nothing is made outside the root.
        EXPECT_FALSE(fs::exists(mBase + "/xdg/escape"));
        // Used as a path, "a/b" would leave a folder "a" in the root, just as "../escape" would
        // climb out of it into "xdg".
        EXPECT_FALSE(fs::exists(root + "/a"));
        EXPECT_EQ(fs::exists(mBase + "/missing"), false);
        // When an override is in use, the default root must not be made as a by-product.
        EXPECT_EQ(fs::exists(mRoot), c.root.empty());
        // Exactly the sets that were there, and "default" when it was made: no set of a refused name.
        size_t sets = 0;
        // Folders on disk are counted against the names listed. For "../escape" both sides must
        // give 2, "alpha" and "default"; system.ini is a file and adds 0.
        for (const auto& entry : fs::directory_iterator(root)) {
            sets += entry.is_directory() ? 1 : 0;
        }
        EXPECT_EQ(sets, names.size());
    }
}

TEST_F(ConfigManagerTest, PathsOfTheManager) {
    // Get() alone gives a manager without settings and with a root of zero components; both are
    // filled in by Start(). GetDefaultRootFolder() is static and answers before that.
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
    // The earlier pointer is dead after Destroy(), so it is fetched again, and the new object must
    // have kept neither the settings nor the set name.
    manager = cConfigManager::Get();
    EXPECT_EQ(manager->ConfigFile(), nullptr);
    EXPECT_TRUE(manager->GetSetName().IsEmpty());
}

TEST_F(ConfigManagerTest, CreateAndDuplicateSets) {
    cConfigManager* manager = Start();
    // Success means three things at once: the new folder is filled from the template with its
    // sub-folders, the set becomes current, and system.ini records it. The checks below take them
    // one by one.
    EXPECT_EQ(manager->CreateSet(u"second"), 0);
    EXPECT_EQ(Narrow(manager->GetSetName()), "second");
    EXPECT_EQ(Origin(manager), "template");
    EXPECT_TRUE(fs::is_regular_file(mRoot + "/second/panels/layout.ini"));
    EXPECT_EQ(RecordedSet(mRoot), "second");
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default", "second"}));

    // A duplicate carries the source's saved settings.
    manager->ConfigFile()->SetString(u"Main", u"Origin", u"edited");
    ASSERT_EQ(manager->ConfigFile()->Save(), 0);
    // The new name comes first and the source second. The duplicate becomes current just as a
    // created set does.
    EXPECT_EQ(manager->DuplicateSet(u"third", u"second"), 0);
    EXPECT_EQ(Narrow(manager->GetSetName()), "third");
    EXPECT_EQ(Origin(manager), "edited");
    EXPECT_TRUE(fs::is_regular_file(mRoot + "/third/panels/layout.ini"));
    EXPECT_EQ(RecordedSet(mRoot), "third");

    // Taken names, a folder present but not listed yet, and a missing source change nothing.
    fs::create_directories(mRoot + "/stray");
    // The Origin value lets each case below prove that a refused call left this folder's file
    // alone. The list is not rebuilt after the folder appears, so the refusal has to come from a
    // look at the disk.
    WriteTestFile(mRoot + "/stray/config.ini", "[Main]\nOrigin=stray\n");
    struct cCase {
        const char* name;
        std::function<int32_t()> call;
        int32_t result;
    };
    // "exis" answers a target name that is in the way, whether it is listed or just on disk.
    // "copy" answers a source that cannot be copied, and then the target "fourth" must not remain.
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
    EXPECT_EQ(manager->CreateSet(u"fifth"), FourCC("copy"));
    EXPECT_FALSE(fs::exists(mRoot + "/fifth"));
    EXPECT_EQ(Narrow(manager->GetSetName()), "third");
}

TEST_F(ConfigManagerTest, UnsafeSetNamesAreRefused) {
    cConfigManager* manager = Start();
    // With "second" current, a refused call that fell back to "default" would show up both in the
    // set name and in system.ini.
    ASSERT_EQ(manager->CreateSet(u"second"), 0);
    // The names cover the empty string, the dot names, both kinds of slash, an absolute path and
    // control characters including delete. Each must be refused by all the calls below that take a
    // name.
    const std::vector<std::u16string> names = {u"",       u".",    u"..",        u"a/b",  u"a\\b",  u"../up",
                                               u"..\\up", u"x\ny", u"tab\tname", u"/abs", u"\u007f"};
    for (const std::u16string& text : names) {
        const cWString name(text.c_str(), int32_t(text.size()));
        SCOPED_TRACE(Narrow(name));
        EXPECT_EQ(manager->CreateSet(name), FourCC("name"));
        EXPECT_EQ(manager->DuplicateSet(name, u"default"), FourCC("name"));
        // A good target does not excuse a bad source. Had "copy" been made, the count of entries
        // below would be 4 and not 3.
        EXPECT_EQ(manager->DuplicateSet(u"copy", name), FourCC("name"));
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
    EXPECT_EQ(entries, 3u);
    EXPECT_FALSE(fs::exists(mBase + "/xdg/up"));
    EXPECT_FALSE(fs::exists(mBase + "/xdg/copy"));
}

TEST_F(ConfigManagerTest, DeleteSets) {
    cConfigManager* manager = Start();
    ASSERT_EQ(manager->CreateSet(u"second"), 0);
    ASSERT_EQ(manager->CreateSet(u"third"), 0);
    // The code that means a taken name in CreateSet() here means that there is no such set to
    // delete.
    EXPECT_EQ(manager->DeleteSet(u"nosuch"), FourCC("exis"));

    // A set that is not current goes; the current set stays current with its unsaved changes.
    cConfigFile* current = manager->ConfigFile();
    current->SetString(u"Main", u"Unsaved", u"kept");
    EXPECT_EQ(manager->DeleteSet(u"second"), 0);
    EXPECT_FALSE(fs::exists(mRoot + "/second"));
    EXPECT_EQ(Narrow(manager->GetSetName()), "third");
    // The same pointer shows that the settings object was neither replaced nor reloaded, which
    // would have lost the unsaved value.
    EXPECT_EQ(manager->ConfigFile(), current);
    EXPECT_EQ(Narrow(current->GetString(u"Main", u"Unsaved", u"")), "kept");
    EXPECT_EQ(RecordedSet(mRoot), "third");
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default", "third"}));

    // The current set goes: the first set of the list becomes current, and nothing of the deleted set is written.
    EXPECT_EQ(manager->DeleteSet(u"third"), 0);
    // "third" still holds the unsaved value from above, and leaving a set normally saves its
    // changes. A save at this point could bring the deleted folder back.
    EXPECT_FALSE(fs::exists(mRoot + "/third"));
    EXPECT_EQ(Narrow(manager->GetSetName()), "default");
    EXPECT_EQ(RecordedSet(mRoot), "default");

    // The only set goes: a fresh "default" from the template replaces it.
    manager->ConfigFile()->SetString(u"Main", u"Origin", u"edited");
    ASSERT_EQ(manager->ConfigFile()->Save(), 0);
    // Together with the edited Origin this makes the old "default" differ from the template in two
    // places, so a set that was merely kept cannot pass for a fresh one.
    fs::remove(mRoot + "/default/panels/layout.ini");
    EXPECT_EQ(manager->DeleteSet(u"default"), 0);
    EXPECT_EQ(Narrow(manager->GetSetName()), "default");
    EXPECT_EQ(Origin(manager), "template");
    EXPECT_TRUE(fs::is_regular_file(mRoot + "/default/panels/layout.ini"));
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default"}));

    // A set folder that is a link: the link goes, never what it points to.
    WriteTestFile(mBase + "/outside/keep.ini", "[Main]\nx=1\n");
    fs::create_directory_symlink(mBase + "/outside", mRoot + "/linked");
    // The link was made behind the manager's back, so the list is rebuilt from disk before the set
    // is deleted by name.
    manager->GetSetNames(true);
    EXPECT_EQ(manager->DeleteSet(u"linked"), 0);
    // A plain exists() follows the link and would also be false if just the target had gone.
    // symlink_status() looks at the link itself.
    EXPECT_FALSE(fs::exists(fs::symlink_status(mRoot + "/linked")));
    EXPECT_TRUE(fs::is_regular_file(mBase + "/outside/keep.ini"));
}

// A "config.ini" that is there but cannot be read is reported, the set runs on defaults, and the file is left as it
// was, also when the set is left or the program ends.
TEST_F(ConfigManagerTest, UnreadableSettingsAreReportedAndNeverSavedOver) {
    struct cCase {
        const char* name;
        std::function<void(const std::string& file)> make; // makes the unreadable entry
        bool needsUnprivilegedUser;
    };
    // In the first case "config.ini" is a link to its own name, so opening it fails for any user,
    // the superuser included.
    const std::vector<cCase> cases = {
        {"a loop of links", [](const std::string& file) { fs::create_symlink("config.ini", file); }, false},
        {"no read permission",
         [](const std::string& file) {
             // If the file were read after all, Origin would come out as "stored" and not as
             // "none".
             WriteTestFile(file, "[Main]\nOrigin=stored\n");
             fs::permissions(file, fs::perms::none);
         },
         true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUnprivilegedUser && geteuid() == 0)
            continue; // the superuser reads the file all the same; the loop above covers the path
        cConfigManager::Destroy();
        fs::remove_all(mRoot);
        WriteTestFile(mRoot + "/system.ini", "[System]\nConfig=default\n");
        fs::create_directories(mRoot + "/default");
        // Gives the SelectSet() call at the end of the case a set to move to.
        fs::create_directories(mRoot + "/other");
        const std::string file = mRoot + "/default/config.ini";
        c.make(file);
        // The state of the entry itself is taken, without following a link. A save over it would
        // show as a changed type, a regular file in place of the link, or as changed permissions.
        const fs::file_status before = fs::symlink_status(file);
        gWarnings.clear();
        cConfigManager* manager = Start();
        ASSERT_EQ(gWarnings.size(), 1u);
        EXPECT_NE(gWarnings[0].find(file), std::string::npos) << gWarnings[0];
        EXPECT_NE(gWarnings[0].find("cannot be read"), std::string::npos) << gWarnings[0];
        EXPECT_EQ(Origin(manager), "none") << "defaults";
        // A config.ini that is present but unreadable does not count as a half-made set, so the
        // completion from the template must not start.
        EXPECT_FALSE(fs::exists(mRoot + "/default/panels")) << "nothing of the template is copied beside it";
        // A change is needed first, since SaveIfModified() has nothing to do without one and its
        // failure would not be seen. Leaving the set must still succeed, unlike in
        // SelectingKeepsTheChangesOfTheSetLeft, where a failed save keeps the set current.
        manager->ConfigFile()->SetString(u"Main", u"Origin", u"default");
        EXPECT_NE(manager->ConfigFile()->SaveIfModified(), 0);
        EXPECT_TRUE(manager->SelectSet(u"other")) << "the set can be left";
        const fs::file_status after = fs::symlink_status(file);
        EXPECT_EQ(after.type(), before.type());
        EXPECT_EQ(after.permissions(), before.permissions());
    }
}

// Temporary files left by interrupted saves are removed at start; fresh ones (a save may be running) and files of
// other names stay.
TEST_F(ConfigManagerTest, StaleTemporaryFilesOfSavesAreRemovedAtStart) {
    // The first start makes the root and a complete "default", into which the files are then
    // planted. Destroy() makes the later Start() a real one.
    Start();
    cConfigManager::Destroy();
    struct cCase {
        std::string path;
        bool old;
        bool removed;
    };
    // To be removed, a file must be old, lie directly in the root or the set folder, and be named
    // ".tmp" plus six letters or digits. "Ab3dE9" fits; "short" has five characters, and "Ab3-E9"
    // has a hyphen.
    const std::vector<cCase> cases = {
        {mRoot + "/default/.tmpAb3dE9", true, true},         {mRoot + "/.tmpzzzzzz", true, true},
        {mRoot + "/default/.tmpAb3dE8", false, false},       {mRoot + "/default/.tmpshort", true, false},
        {mRoot + "/default/.tmpAb3-E9", true, false},        {mRoot + "/default/keep.tmp123", true, false},
        {mRoot + "/default/panels/.tmpAb3dE9", true, false}, // only the set's own folder
    };
    for (const cCase& c : cases) {
        WriteTestFile(c.path, "half a save");
        if (c.old) {
            // The file's age is its last write time, so it is set back after the write, which
            // would otherwise make it new again. last_write_time() takes a time of the file clock,
            // hence that clock's now().
            const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
            fs::last_write_time(c.path, hourAgo);
        }
    }
    Start();
    for (const cCase& c : cases)
        EXPECT_EQ(fs::exists(c.path), !c.removed) << c.path;
}

// A value longer than a settings line holds is cut by the format; the user is told which line of which file.
TEST_F(ConfigManagerTest, OverlongLinesOfTheSettingsAreReported) {
    WriteTestFile(mRoot + "/system.ini", "[System]\nConfig=default\n");
    WriteTestFile(mRoot + "/default/config.ini", "[Main]\nLong=" + std::string(40000, 'v') + "\nOrigin=kept\n");
    gWarnings.clear();
    cConfigManager* manager = Start();
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_NE(gWarnings[0].find("Line 2 of " + mRoot + "/default/config.ini is longer than"), std::string::npos)
        << gWarnings[0];
    EXPECT_EQ(Origin(manager), "kept");
}

TEST_F(ConfigManagerTest, SelectingKeepsTheChangesOfTheSetLeft) {
    cConfigManager* manager = Start();
    ASSERT_EQ(manager->CreateSet(u"second"), 0);
    ASSERT_TRUE(manager->SelectSet(u"default"));
    manager->ConfigFile()->SetString(u"Main", u"Unsaved", u"default value");
    ASSERT_TRUE(manager->SelectSet(u"second"));
    EXPECT_EQ(ValueOnDisk(mRoot + "/default/config.ini", u"Main", u"Unsaved"), "default value");
    EXPECT_EQ(RecordedSet(mRoot), "second");
    // The value belongs to the set that was left: it must be saved there and not carried over into
    // the settings of "second".
    EXPECT_FALSE(manager->ConfigFile()->HasKey(u"Main", u"Unsaved"));
    ASSERT_TRUE(manager->SelectSet(u"default"));
    EXPECT_EQ(Narrow(manager->ConfigFile()->GetString(u"Main", u"Unsaved", u"")), "default value");

    // Changes that cannot be saved keep their set current.
    manager->ConfigFile()->SetString(u"Main", u"Unsaved", u"newer");
    cConfigFile* current = manager->ConfigFile();
    fs::remove_all(mRoot + "/default");
    // A plain file in place of the folder makes "default/config.ini" impossible to write for any
    // user, which taking away permissions would not do for the superuser.
    WriteTestFile(mRoot + "/default", "not a folder");
    EXPECT_FALSE(manager->SelectSet(u"second"));
    // The new folder is made before the current set is left, so this failure comes when "third" is
    // already on disk. A caller must not read a non-zero code as proof that nothing was made.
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
    // A backslash is legal in a folder name here but refused in a set name, so the rebuilt list
    // must leave this folder out, as it does the file notes.txt.
    fs::create_directories(mRoot + "/back\\slash");
    WriteTestFile(mRoot + "/notes.txt", "x");
    EXPECT_EQ(Names(manager->GetSetNames(false)), (std::vector<std::string>{"default"}));
    std::vector<std::string> names = Names(manager->GetSetNames(true));
    // Sorting keeps the check independent of the order in which a rebuild finds the folders.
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
    // Both files are written while the manager works in the other root. It last used "default"
    // here, so ending up on "named" proves that system.ini is read again and no remembered choice
    // is used.
    WriteTestFile(mRoot + "/system.ini", "[System]\nConfig=named\n");
    EXPECT_TRUE(manager->SetRootFolder(PathOf(mRoot)));
    EXPECT_EQ(Narrow(manager->GetSetName()), "named");
    EXPECT_EQ(Origin(manager), "named");

    // A root whose parent is missing stays missing.
    EXPECT_TRUE(manager->SetRootFolder(PathOf(mBase + "/no/parent")));
    EXPECT_FALSE(fs::exists(mBase + "/no"));
    ASSERT_NE(manager->ConfigFile(), nullptr);
}

// The umask for one scope.
class cScopedUmask {
public:
    // umask() installs the new mask and returns the old one, so a single call both sets and saves.
    // The mask belongs to the whole process, which is why it has to be put back.
    explicit cScopedUmask(mode_t mask) : mSaved(umask(mask)) {}
    ~cScopedUmask() { umask(mSaved); }
    // A copy would put the saved mask back a second time, perhaps while the original is still in
    // scope.
    cScopedUmask(const cScopedUmask&) = delete;
    cScopedUmask& operator=(const cScopedUmask&) = delete;

private:
    mode_t mSaved;
};

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    // The mask 07777 drops the file type, so a folder's 040700 becomes 0700. A failed stat() gives
    // mode_t(-1), which equals no masked value, so a missing path fails the comparison.
    return stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : mode_t(-1);
}

TEST_F(ConfigManagerTest, FoldersMadeForTheUserArePrivate) {
    // With mask 0 nothing is taken away, so private modes must come from the manager itself. With
    // 022 a folder asked for with 0777 would end up as 0755 and fail the check.
    for (mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        cConfigManager::Destroy();
        fs::remove_all(mBase + "/xdg");
        {
            cScopedUmask scoped(mask);
            cConfigManager* manager = Start();
            ASSERT_EQ(manager->CreateSet(u"second"), 0);
        }
        for (const std::string& folder : {mBase + "/xdg", mRoot, mRoot + "/default", mRoot + "/default/panels",
                                          mRoot + "/second", mRoot + "/second/panels"}) {
            EXPECT_EQ(ModeOf(folder), 0700u) << folder;
        }
        for (const std::string& file : {mRoot + "/default/config.ini", mRoot + "/second/panels/layout.ini"}) {
            EXPECT_EQ(ModeOf(file), 0600u) << file;
        }
    }
}

TEST_F(ConfigManagerTest, HalfMadeSetIsCompletedFromTheTemplate) {
    // What a first start that ran out of space leaves: the set folder with part of the template, no config.ini.
    WriteTestFile(mRoot + "/system.ini", "[System]\nConfig=default\n");
    // The template has x=1 here, so "kept" shows that completing a set adds the missing files and
    // does not overwrite those already present.
    WriteTestFile(mRoot + "/default/panels/layout.ini", "[Panel]\nx=kept\n");
    cConfigManager* manager = Start();
    EXPECT_EQ(Narrow(manager->GetSetName()), "default");
    EXPECT_EQ(Origin(manager), "template");
    EXPECT_EQ(ValueOnDisk(mRoot + "/default/config.ini", u"Main", u"Origin"), "template");
    EXPECT_EQ(ValueOnDisk(mRoot + "/default/panels/layout.ini", u"Panel", u"x"), "kept");
    cFilePath failed;
    EXPECT_EQ(manager->CheckWritable(failed), 0);

    // A set with its config.ini is taken as it is.
    cConfigManager::Destroy();
    WriteTestFile(mRoot + "/default/config.ini", "[Main]\nOrigin=user\n");
    // The presence of config.ini marks a set as finished. With it in place the missing sub-folder
    // must stay missing, since the user may have removed it.
    fs::remove_all(mRoot + "/default/panels");
    manager = Start();
    EXPECT_EQ(Origin(manager), "user");
    EXPECT_FALSE(fs::exists(mRoot + "/default/panels"));
}

// A start does not fail on these obstacles: it returns a manager, and CheckWritable() then tells
// which level cannot be kept and puts its path in the argument. A file in place of the config home
// is still reported against the root below it.
TEST_F(ConfigManagerTest, SettingsThatCannotBeKeptAreFound) {
    struct cCase {
        const char* name;
        std::function<void()> prepare;
        std::string rootOverride;
        // 0 when settings can be kept, else the level that failed; the code for a set is filled up
        // with a space to four characters.
        int32_t result;
        std::string failed; // relative to the scratch folder
    };
    const std::string root = "xdg/" + LowerProductName();
    const std::vector<cCase> cases = {
        {"usable", [] {}, "", 0, ""},
        {"a file in place of the root", [this] { WriteTestFile(mRoot, "x"); }, "", FourCC("root"), root},
        {"a file in place of the config home", [this] { WriteTestFile(mBase + "/xdg", "x"); }, "", FourCC("root"),
         root},
        {"a set folder that cannot be made",
         [this] {
             WriteTestFile(mRoot + "/system.ini", "[System]\nConfig=default\n");
             WriteTestFile(mRoot + "/default", "x");
         },
         "", FourCC("set "), root + "/default"},
        {"no template to make the set from", [this] { fs::remove_all(mInstall + "/Default Config"); }, "",
         FourCC("set "), root + "/default"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigManager::Destroy();
        fs::remove_all(mBase + "/xdg");
        // Written again for each case and before prepare(), because the case without a template
        // deletes it.
        WriteTestFile(mInstall + "/Default Config/config.ini", "[Main]\nOrigin=template\n");
        c.prepare();
        cConfigManager* manager = Start(c.rootOverride);
        cFilePath failed;
        EXPECT_EQ(manager->CheckWritable(failed), c.result);
        if (c.result != 0) {
            EXPECT_EQ(Narrow(failed.GetText()), mBase + "/" + c.failed);
        }
    }

    // A read-only file system: the root can never be made there.
    cConfigManager::Destroy();
    // The variable is changed between Destroy() and Start(), so the new start works out its
    // default root from it. /proc takes no new folder even from the superuser, so the result does
    // not depend on who runs the test.
    cScopedEnv readOnlyHome("XDG_CONFIG_HOME", "/proc");
    cConfigManager* manager = Start();
    cFilePath failed;
    EXPECT_EQ(manager->CheckWritable(failed), FourCC("root"));
    EXPECT_FALSE(fs::exists("/proc/" + LowerProductName()));
}

} // namespace
