/*
 * Checks the functions that read and write settings, either in the manager's current set or
 * through a handle to another file, by running them against a real cConfigManager and real files
 * in a temporary folder. A handle points to a cell that holds a cConfigFile pointer; a null
 * handle, or a cell holding null, leads to the current set. The tests therefore compare three
 * views of a setting: the value the functions return, the cConfigFile object in memory, and the
 * text on disk after a save or close. The manager is one object for the whole process, so the
 * fixture builds it up and destroys it around each test.
 */
#include "config/config_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

namespace {

namespace fs = std::filesystem;

// A configuration root under a private $XDG_CONFIG_HOME, started from a fake installation's "Default Config".
class ConfigAccessTest : public ::testing::Test {
protected:
    // The root folder must exist before Initialise, which accepts an override only when it is a
    // directory. Since it is empty, Initialise finds no "system.ini" and no set folders, copies
    // the template to "root/default" and selects that set, so each test starts from
    // Origin=template and an empty Empty key.
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\nEmpty=\n");
        fs::create_directories(mBase + "/root");
        mManager = cConfigManager::Get();
        mManager->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(mManager->ConfigFile(), nullptr);
    }

    // Destroy frees the configuration without saving it, and the next Get makes an empty manager,
    // so no setting leaks into the following test.
    void TearDown() override { cConfigManager::Destroy(); }

    // Members are initialised in declaration order: mBase needs mFolder, and mConfigHome needs
    // mBase.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    cConfigManager* mManager = nullptr;
};

TEST_F(ConfigAccessTest, CurrentSetValues) {
    EXPECT_EQ(Narrow(GetConfigString(u"Main", u"Origin", u"dflt")), "template");
    EXPECT_EQ(Narrow(GetConfigString(u"Main", u"Missing", u"dflt")), "dflt");
    EXPECT_EQ(Narrow(GetConfigString(u"Nosection", u"Origin", u"dflt")), "dflt");
    // A key stored with an empty value reads as empty, not as the default.
    EXPECT_EQ(Narrow(GetConfigString(u"Main", u"Empty", u"dflt")), "");

    EXPECT_EQ(SetConfigString(u"Main", u"Colour", u"red"), 1);
    EXPECT_EQ(Narrow(mManager->ConfigFile()->GetString(u"Main", u"Colour", u"")), "red");
    EXPECT_TRUE(SaveConfiguration());
    // The key was set as "Colour" but is looked for in lower case, the form in which it is written
    // to disk.
    EXPECT_NE(ReadTestFile(mBase + "/root/default/config.ini").find("colour=red"), std::string::npos);

    // Every call goes to the set current at that moment.
    ASSERT_EQ(mManager->CreateSet(u"second"), 0);
    // CreateSet also selects the new set, after saving "default". The new set is a fresh template
    // copy, which has no Colour.
    EXPECT_EQ(Narrow(GetConfigString(u"Main", u"Colour", u"none")), "none");
    SetConfigString(u"Main", u"Colour", u"blue");
    // Section names match whatever their case: "main" removes the section the template spells
    // "Main".
    RemoveConfigSection(u"main");
    EXPECT_EQ(Narrow(GetConfigString(u"Main", u"Origin", u"gone")), "gone");
    ASSERT_TRUE(mManager->SelectSet(u"default"));
    EXPECT_EQ(Narrow(GetConfigString(u"Main", u"Colour", u"none")), "red");

    // A save that fails is reported.
    SetConfigString(u"Main", u"Colour", u"green");
    // With a plain file where the set folder was, "default/config.ini" cannot be created, whatever
    // rights the user running the test has.
    fs::remove_all(mBase + "/root/default");
    WriteTestFile(mBase + "/root/default", "not a folder");
    EXPECT_FALSE(SaveConfiguration());
}

TEST_F(ConfigAccessTest, NarrowCopiesAreAlwaysTerminated) {
    SetConfigString(u"Main", u"Word", u"abcdef");
    SetConfigString(u"Main", u"Accent", u"caf\u00e9");
    struct cCase {
        const char16_t* key;
        int32_t size;
        std::string text;
    };
    // The size counts the terminating zero, so "abcdef" needs 7 and is cut to "abcde" at 6. The
    // accented word takes 5 bytes in UTF-8: at size 5 only 4 bytes are free, which would split the
    // two-byte letter, so the whole letter is dropped and 3 bytes remain. A default is cut in the
    // same way.
    const std::vector<cCase> cases = {
        {u"Word", 100, "abcdef"}, {u"Word", 7, "abcdef"},        {u"Word", 6, "abcde"}, {u"Word", 2, "a"},
        {u"Word", 1, ""},         {u"Accent", 6, "caf\xC3\xA9"}, {u"Accent", 5, "caf"}, {u"Accent", 4, "caf"},
        {u"Missing", 10, "dflt"}, {u"Missing", 3, "df"},
    };
    // The buffer is this much larger than the size passed on, and filled with 'X', so a write past
    // the stated end shows up.
    constexpr int32_t kGuard = 8;
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.key)) + " " + std::to_string(c.size));
        for (int32_t withHandle = 0; withHandle < 2; ++withHandle) {
            std::vector<char> buffer(size_t(c.size + kGuard), 'X');
            const int32_t length = withHandle != 0
                                       ? GetConfigFileStringA(nullptr, u"Main", c.key, buffer.data(), u"dflt", c.size)
                                       : GetConfigStringA(u"Main", c.key, buffer.data(), u"dflt", c.size);
            EXPECT_EQ(length, int32_t(c.text.size()));
            EXPECT_EQ(std::string(buffer.data(), c.text.size()), c.text);
            // Zero bytes up to the end of the buffer, nothing written past it.
            for (int32_t i = length; i < c.size; ++i) {
                EXPECT_EQ(buffer[size_t(i)], '\0') << i;
            }
            for (int32_t i = c.size; i < c.size + kGuard; ++i) {
                EXPECT_EQ(buffer[size_t(i)], 'X') << i;
            }
        }
    }
    char untouched = 'X';
    EXPECT_EQ(GetConfigStringA(u"Main", u"Word", nullptr, u"dflt", 10), 0);
    // A size of 0 leaves no room even for the terminator, so the byte must stay as it was.
    EXPECT_EQ(GetConfigStringA(u"Main", u"Word", &untouched, u"dflt", 0), 0);
    EXPECT_EQ(untouched, 'X');
}

TEST_F(ConfigAccessTest, HandlesOnOtherFiles) {
    const std::string path = mBase + "/files/tools.ini";
    WriteTestFile(path, "[Tool]\nSize=3\n");
    tConfigFileHandle handle = OpenConfigFile(Wide(path));
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(*handle, nullptr);
    EXPECT_EQ(GetConfigFile(handle), *handle);
    EXPECT_EQ(Narrow(GetConfigFileString(handle, u"Tool", u"Size", u"0")), "3");
    char buffer[16];
    EXPECT_EQ(GetConfigFileStringA(handle, u"Tool", u"Size", buffer, u"0", sizeof buffer), 1);
    EXPECT_STREQ(buffer, "3");
    EXPECT_EQ(SetConfigFileString(handle, u"Tool", u"Shape", u"round"), 1);
    EXPECT_EQ(AddConfigFileString(handle, u"Tool", u"Blank", u""), 1);
    EXPECT_TRUE((*handle)->HasKey(u"Tool", u"Blank"));
    int32_t count = 0;
    // The callback returns 0 to let the enumeration go on; a count of 3 means that Size, Shape and
    // the empty Blank were all visited.
    EXPECT_EQ(EnumerateConfigFileKeys(
                  handle, u"Tool",
                  [](const cWString&, const cWString&, const cWString&, void* data) {
                      ++*static_cast<int32_t*>(data);
                      return 0;
                  },
                  &count),
              0);
    EXPECT_EQ(count, 3);
    // Flushing writes nothing; closing saves (an empty value is not written).
    FlushConfigFile(handle);
    EXPECT_EQ(ReadTestFile(path).find("round"), std::string::npos);
    EXPECT_EQ(CloseConfigFile(handle), 1);
    const std::string saved = ReadTestFile(path);
    EXPECT_NE(saved.find("shape=round"), std::string::npos);
    EXPECT_EQ(saved.find("blank"), std::string::npos);
    // The current set's file was not touched.
    EXPECT_FALSE(mManager->ConfigFile()->HasSection(u"Tool"));

    // Dispose saves and frees the file; the cell then means the current set's file.
    handle = OpenConfigFile(Wide(mBase + "/files/new.ini"));
    ASSERT_NE(handle, nullptr);
    SetConfigFileString(handle, u"A", u"b", u"c");
    DisposeConfigFile(handle);
    // Only the file is gone; the cell itself stays allocated, so it may still be read here and
    // still has to be closed.
    EXPECT_EQ(*handle, nullptr);
    EXPECT_NE(ReadTestFile(mBase + "/files/new.ini").find("b=c"), std::string::npos);
    EXPECT_EQ(GetConfigFile(handle), mManager->ConfigFile());
    EXPECT_EQ(CloseConfigFile(handle), 1); // frees the cell only
    EXPECT_NE(mManager->ConfigFile(), nullptr);
    EXPECT_EQ(CloseConfigFile(nullptr), 1);

    // Removing a section of a handle's file.
    handle = OpenConfigFile(Wide(path));
    RemoveConfigFileSection(handle, u"tool");
    EXPECT_FALSE((*handle)->HasSection(u"Tool"));
    CloseConfigFile(handle);
    EXPECT_EQ(ReadTestFile(path).find("shape"), std::string::npos);
}

TEST_F(ConfigAccessTest, NullHandlesMeanTheCurrentSet) {
    cConfigFile* current = mManager->ConfigFile();
    cConfigFile* nullCell = nullptr;
    // The cast gives both elements of the braced list the same type, without which the loop would
    // not compile.
    for (tConfigFileHandle handle : {static_cast<tConfigFileHandle>(nullptr), &nullCell}) {
        SCOPED_TRACE(handle == nullptr ? "null handle" : "cell holding null");
        EXPECT_EQ(GetConfigFile(handle), current);
        EXPECT_EQ(Narrow(GetConfigFileString(handle, u"Main", u"Origin", u"dflt")), "template");
        SetConfigFileString(handle, u"Main", u"Set", u"yes");
        EXPECT_EQ(Narrow(GetConfigString(u"Main", u"Set", u"")), "yes");
        RemoveConfigFileSection(handle, u"Scratch");
        EnumerateConfigFileKeys(handle, u"Main", nullptr, nullptr);
        DisposeConfigFile(handle); // never frees the manager's file
        EXPECT_EQ(mManager->ConfigFile(), current);
        // Removes the key again so that the second pass cannot pass on the value stored by the
        // first.
        current->RemoveKey(u"Main", u"Set");
    }
    struct cCase {
        const char* name;
        bool nullHandle;
        const char16_t* value;
        int32_t result;
        bool stored;
    };
    // This file and its cell belong to the test: the cell is a local variable and the file is
    // deleted below, so neither goes through CloseConfigFile.
    cConfigFile* other = new cConfigFile();
    cConfigFile* otherCell = other;
    // An empty value is turned down only when adding to the current set through a null handle; a
    // real handle stores the empty key.
    const std::vector<cCase> cases = {
        {"null handle, empty value", true, u"", 0, false},
        {"null handle, value", true, u"v", 1, true},
        {"handle, empty value", false, u"", 1, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigFile* target = c.nullHandle ? current : other;
        target->RemoveSection(u"Added");
        EXPECT_EQ(AddConfigFileString(c.nullHandle ? nullptr : &otherCell, u"Added", u"key", c.value), c.result);
        EXPECT_EQ(target->HasKey(u"Added", u"key"), c.stored);
    }
    delete other;
}

// A value the file refuses is reported as 0 by every writing function, and nothing is stored.
TEST_F(ConfigAccessTest, RefusedValuesGiveZero) {
    // Well above the 32765 bytes that a line of a settings file holds.
    const std::u16string longValue(40000, u'x');
    struct cCase {
        const char* name;
        cWString section;
        cWString key;
        cWString value;
        int32_t result;
    };
    // The NUL case passes its length, because a string built from the pointer alone would end at
    // the NUL. The key "a=b" with value "v" would be written as "a=b=v", which reads back as key
    // "a".
    const std::vector<cCase> cases = {
        {"plain value", u"Main", u"Fine", u"yes", 1},
        {"line feed in the value", u"Main", u"Key", u"a\nb", 0},
        {"carriage return in the section", u"Ma\rin", u"Key", u"v", 0},
        {"NUL in the value", u"Main", u"Key", cWString(u"a\0b", 3), 0},
        {"key that reads back as another line", u"Main", u"a=b", u"v", 0},
        {"line too long", u"Main", u"Key", cWString(longValue.c_str()), 0},
    };
    cConfigFile* current = mManager->ConfigFile();
    tConfigFileHandle handle = OpenConfigFile(Wide(mBase + "/files/refuse.ini"));
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(*handle, nullptr);
    cConfigFile* other = *handle;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool stored = c.result == 1;
        // The section is emptied before each of the five writes, so HasKey tells what that one
        // call did and not what an earlier one left.
        current->RemoveSection(c.section);
        EXPECT_EQ(SetConfigString(c.section, c.key, c.value), c.result);
        EXPECT_EQ(current->HasKey(c.section, c.key), stored);

        current->RemoveSection(c.section);
        EXPECT_EQ(SetConfigFileString(nullptr, c.section, c.key, c.value), c.result);
        EXPECT_EQ(current->HasKey(c.section, c.key), stored);

        current->RemoveSection(c.section);
        EXPECT_EQ(AddConfigFileString(nullptr, c.section, c.key, c.value), c.result);
        EXPECT_EQ(current->HasKey(c.section, c.key), stored);

        other->RemoveSection(c.section);
        EXPECT_EQ(SetConfigFileString(handle, c.section, c.key, c.value), c.result);
        EXPECT_EQ(other->HasKey(c.section, c.key), stored);

        other->RemoveSection(c.section);
        EXPECT_EQ(AddConfigFileString(handle, c.section, c.key, c.value), c.result);
        EXPECT_EQ(other->HasKey(c.section, c.key), stored);
    }
    CloseConfigFile(handle);
}

TEST_F(ConfigAccessTest, NoSelectedSet) {
    // A manager that was never initialised has no configuration file at all, unlike one whose set
    // is merely empty.
    cConfigManager::Destroy();
    mManager = cConfigManager::Get();
    char buffer[8];
    EXPECT_EQ(Narrow(GetConfigString(u"Main", u"Origin", u"dflt")), "dflt");
    // The result is 1 although nothing is kept, as the default read back below shows: 0 stands for
    // a refused value, and here there is no file to refuse it.
    EXPECT_EQ(SetConfigString(u"Main", u"Origin", u"x"), 1);
    EXPECT_EQ(GetConfigStringA(u"Main", u"Origin", buffer, u"dflt", sizeof buffer), 4);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(AddConfigFileString(nullptr, u"Main", u"Origin", u"x"), 1);
    EXPECT_FALSE(SaveConfiguration());
    EXPECT_EQ(GetConfigFile(nullptr), nullptr);
}

} // namespace
