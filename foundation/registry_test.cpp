/*
 * Runs the registry functions on real settings files in a temporary folder and checks both what
 * the reads return and the text left on disk. The fixture redirects the machine and the user path,
 * which are process-wide, and restores the default places after each test. The last test removes
 * the redirection step by step to reach those default places, through environment variables and a
 * file placed beside the test program.
 */
#include "foundation/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/system_folders.h"
#include "foundation/wide_string.h"
#include "platform/file_ops.h"

namespace {

const int32_t kUser = FourCC("cuch");
const int32_t kAny = FourCC("auch");
const int32_t kDefault = FourCC("defo");

// The two settings files in a private folder.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        mRoot = mFolder.Path();
        mMachine = mRoot + "/install/data/registry.ini";
        mUser = mRoot + "/config/corvana/registry.ini";
        // SetRegistryFiles copies both paths, so these locals may end with SetUp.
        const cFilePath machine = PathOf(mMachine);
        const cFilePath user = PathOf(mUser);
        SetRegistryFiles(&machine, &user);
    }
    void TearDown() override { SetRegistryFiles(nullptr, nullptr); }

    cTempFolder mFolder;
    std::string mRoot;
    std::string mMachine;
    std::string mUser;
};

TEST_F(RegistryTest, ReadingChoosesBetweenTheFiles) {
    struct cCase {
        const char* name;
        const char* machine; // nullptr: no machine file
        const char* user;    // nullptr: no user file
        int32_t hive;
        const char* expected;
    };
    // The key is written Language here and asked for as language, so a match also shows that case
    // is ignored.
    const char* kBoth = "[Software\\Corvana Ateliers\\CRV Studio 11]\nLanguage=machine\n";
    const char* kUserOnly = "[Software\\Corvana Ateliers\\CRV Studio 11]\nlanguage=user\n";
    // The section exists but lacks the value, so the lookup enters the machine file and then falls
    // back; kOtherKey lacks the section itself and takes the other branch to the user's file.
    const char* kKeyWithoutValue = "[Software\\Corvana Ateliers\\CRV Studio 11]\nother=1\n";
    const char* kOtherKey = "[Software\\Corvana Ateliers\\Other]\nlanguage=elsewhere\n";
    const std::vector<cCase> cases = {
        {"user hive ignores the machine file", kBoth, nullptr, kUser, "(default)"},
        {"user hive", kBoth, kUserOnly, kUser, "user"},
        {"machine first", kBoth, kUserOnly, kDefault, "machine"},
        {"'auch' as 'defo'", kBoth, kUserOnly, kAny, "machine"},
        {"machine key without the value falls back", kKeyWithoutValue, kUserOnly, kDefault, "user"},
        {"no machine key", kOtherKey, kUserOnly, kDefault, "user"},
        {"no machine file", nullptr, kUserOnly, kDefault, "user"},
        {"only the machine file", kBoth, nullptr, kDefault, "machine"},
        {"neither has it", kKeyWithoutValue, kKeyWithoutValue, kDefault, "(default)"},
        {"no files", nullptr, nullptr, kDefault, "(default)"},
        {"an empty value is a value", "[software\\corvana ateliers\\crv studio 11]\nLANGUAGE=\n", kUserOnly, kDefault,
         ""},
    };
    for (const cCase& c : cases) {
        // The cases share two paths, so files of the previous case go first; otherwise a nullptr
        // case would still find one.
        nPlatform::RemoveTree(mMachine.c_str());
        nPlatform::RemoveTree(mUser.c_str());
        if (c.machine != nullptr) {
            WriteTestFile(mMachine, c.machine);
        }
        if (c.user != nullptr) {
            WriteTestFile(mUser, c.user);
        }
        EXPECT_EQ(Narrow(GetRegistryString(c.hive, "CRV Studio 11", "language", u"(default)")), c.expected) << c.name;
    }
    WriteTestFile(mMachine, kBoth);
    EXPECT_EQ(Narrow(GetRegistryStringDefault("crv studio 11", "LANGUAGE", u"(default)")), "machine");
}

TEST_F(RegistryTest, WritesGoToTheUserFile) {
    const std::string machine = "[Software\\Corvana Ateliers\\CRV Studio 11]\nlanguage=machine\n";
    WriteTestFile(mMachine, machine);

    SetRegistryStringDefault("CRV Studio 11", "Language", u"fran\u00E7ais");
    SetRegistryString(kAny, "CRV Studio 11", "ConfigsDir", u"/home/me/sets");
    SetRegistryString(kUser, "CRV Studio 11", "Empty", u"");
    // The length 12 covers before, the NUL and after (6 + 1 + 5), so the NUL lies inside the text
    // and the function has to cut there.
    SetRegistryString(kUser, "Other", "Cut", cWString(u"before\0after", 12));

    EXPECT_EQ(ReadTestFile(mMachine), machine); // never written
    // The machine file still wins for 'defo'; the user hive sees what was written.
    EXPECT_EQ(Narrow(GetRegistryStringDefault("CRV Studio 11", "Language", u"")), "machine");
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // break the a of ais would join \xA7.
    EXPECT_EQ(Narrow(GetRegistryString(kUser, "CRV Studio 11", "Language", u"")), "fran\xC3\xA7"
                                                                                  "ais");
    EXPECT_EQ(Narrow(GetRegistryStringDefault("CRV Studio 11", "ConfigsDir", u"")), "/home/me/sets");
    EXPECT_EQ(Narrow(GetRegistryString(kUser, "CRV Studio 11", "Empty", u"(default)")), "");
    EXPECT_EQ(Narrow(GetRegistryString(kUser, "Other", "Cut", u"")), "before");
    // Each stored value means a load and a save of the whole file. In the expected text section
    // names keep their case, value names are lowered, and the value written last comes first in
    // its section.
    EXPECT_EQ(ReadTestFile(mUser), "\xEF\xBB\xBF[Software\\Corvana Ateliers\\CRV Studio 11]\n"
                                   "empty=\nconfigsdir=/home/me/sets\nlanguage=fran\xC3\xA7"
                                   "ais\n\n"
                                   "[Software\\Corvana Ateliers\\Other]\ncut=before\n\n");

    // A text with a line break cannot be stored and is dropped; nothing else changes.
    const std::string before = ReadTestFile(mUser);
    // Saved as it is, this text would come back as a shorter value followed by a section and key
    // of its own.
    SetRegistryString(kUser, "CRV Studio 11", "Language", u"x\n[Software\\Corvana Ateliers\\Evil]\nk=v");
    EXPECT_EQ(ReadTestFile(mUser), before);
    EXPECT_EQ(Narrow(GetRegistryString(kUser, "CRV Studio 11", "Language", u"")), "fran\xC3\xA7"
                                                                                  "ais");
}

TEST_F(RegistryTest, DeletingReachesTheUserFileOnlyWithTheUserHive) {
    WriteTestFile(mMachine, "[Software\\Corvana Ateliers\\S]\nv=machine\n");
    SetRegistryString(kUser, "S", "v", u"user");
    SetRegistryString(kUser, "S", "w", u"kept");

    DeleteRegistryValue(kDefault, "S", "v"); // names the machine file, which cannot change
    EXPECT_EQ(Narrow(GetRegistryString(kUser, "S", "v", u"(default)")), "user");
    EXPECT_EQ(Narrow(GetRegistryStringDefault("S", "v", u"(default)")), "machine");

    DeleteRegistryValue(kUser, "S", "V");
    EXPECT_EQ(Narrow(GetRegistryString(kUser, "S", "v", u"(default)")), "(default)");
    EXPECT_EQ(Narrow(GetRegistryString(kUser, "S", "w", u"(default)")), "kept");
    DeleteRegistryValue(kUser, "Missing", "v"); // nothing there: nothing happens
}

TEST_F(RegistryTest, AnUnreadableUserFileIsNotReplaced) {
    std::string notSettings;
    for (int i = 0; i < 40; ++i) {
        notSettings += "line " + std::to_string(i) + "\n";
    }
    WriteTestFile(mUser, notSettings);
    // The write stops when Reload gives a code other than 0 or 'open'; the deletion needs exactly
    // 0. Neither gets as far as Save, which would have replaced the forty lines.
    SetRegistryString(kUser, "S", "v", u"x");
    DeleteRegistryValue(kUser, "S", "v");
    EXPECT_EQ(ReadTestFile(mUser), notSettings);
}

TEST_F(RegistryTest, DefaultPlacesFollowTheConfigHomeAndTheProgramFolder) {
    const cFilePath machine = PathOf(mMachine);
    // Null for the user's file brings back its default place; the machine file stays redirected
    // until the program folder is tested.
    SetRegistryFiles(&machine, nullptr);
    {
        const cScopedEnv config("XDG_CONFIG_HOME", (mRoot + "/xdg").c_str());
        SetRegistryString(kUser, "S", "v", u"in xdg");
        EXPECT_EQ(Narrow(GetRegistryString(kUser, "S", "v", u"")), "in xdg");
    }
    EXPECT_EQ(ReadTestFile(mRoot + "/xdg/corvana/registry.ini"),
              "\xEF\xBB\xBF[Software\\Corvana Ateliers\\S]\nv=in xdg\n\n");
    {
        // A relative XDG_CONFIG_HOME is not used: the home folder's .config is.
        const cScopedEnv home("HOME", (mRoot + "/home").c_str());
        const cScopedEnv config("XDG_CONFIG_HOME", "relative/config");
        SetRegistryString(kUser, "S", "v", u"in home");
    }
    EXPECT_EQ(ReadTestFile(mRoot + "/home/.config/corvana/registry.ini"),
              "\xEF\xBB\xBF[Software\\Corvana Ateliers\\S]\nv=in home\n\n");

    // The machine file's default place is data/registry.ini beside the program.
    const std::string dataFolder = Narrow(GetProgramFolder().GetText()) + "/data";
    const std::string programMachine = dataFolder + "/registry.ini";
    // A file already there belongs to an installation, and the test would overwrite it and delete
    // it at the end.
    if (PathOf(programMachine).ExistsOnDisk()) {
        GTEST_SKIP() << "a machine file is installed beside the test program";
    }
    // Has to be asked before the file is written: it decides whether the clean-up removes the
    // whole data folder or just the file in it.
    const bool madeFolder = !PathOf(dataFolder).ExistsOnDisk();
    WriteTestFile(programMachine, "[Software\\Corvana Ateliers\\S]\nv=installed\n");
    SetRegistryFiles(nullptr, nullptr);
    const cScopedEnv config("XDG_CONFIG_HOME", (mRoot + "/xdg").c_str());
    EXPECT_EQ(Narrow(GetRegistryStringDefault("S", "v", u"")), "installed");
    // The value comes from the file that the first block of this test saved, found again by
    // setting the same XDG_CONFIG_HOME.
    EXPECT_EQ(Narrow(GetRegistryString(kUser, "S", "v", u"")), "in xdg");
    nPlatform::RemoveTree(madeFolder ? dataFolder.c_str() : programMachine.c_str());
}

} // namespace
