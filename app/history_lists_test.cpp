#include "app/history_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

namespace {

namespace fs = std::filesystem;

// A configuration root under a private $XDG_CONFIG_HOME; Restart saves the set's file and starts again from disk,
// as the next run of the program would.
class HistoryListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        fs::create_directories(mBase + "/root");
        Start();
    }
    void TearDown() override {
        // Saving empties both lists for the next test.
        SaveRecentProjects();
        SaveTextHistory();
        cConfigManager::Destroy();
    }

    void Start() {
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(GetConfigFile(nullptr), nullptr);
    }
    void Restart() {
        ASSERT_TRUE(SaveConfiguration());
        cConfigManager::Destroy();
        Start();
    }
    std::string ConfigText() { return ReadTestFile(mBase + "/root/default/config.ini"); }

    static std::vector<std::string> RecentProjects() {
        std::vector<std::string> paths;
        for (int32_t i = 0; !GetRecentProject(i).IsEmpty(); ++i)
            paths.push_back(Narrow(GetRecentProject(i)));
        return paths;
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (int32_t i = 0; GetTextHistoryEntry(i) != nullptr; ++i)
            texts.push_back(Narrow(*GetTextHistoryEntry(i)));
        return texts;
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(HistoryListsTest, RecentProjectsMoveToTheFrontIgnoringCase) {
    AddRecentProject(u"/work/Alpha.crvp");
    AddRecentProject(u"/work/beta.crvp");
    AddRecentProject(u"/work/gamma.crvp");
    // The entry that differs only in case moves to the front and keeps the case it was first added with.
    AddRecentProject(u"/WORK/ALPHA.CRVP");
    EXPECT_EQ(RecentProjects(), (std::vector<std::string>{"/work/Alpha.crvp", "/work/gamma.crvp", "/work/beta.crvp"}));
    EXPECT_TRUE(GetRecentProject(3).IsEmpty());
    EXPECT_TRUE(GetRecentProject(-1).IsEmpty());

    SaveRecentProjects();
    EXPECT_TRUE(RecentProjects().empty());
    Restart();
    LoadRecentProjects();
    EXPECT_EQ(RecentProjects(), (std::vector<std::string>{"/work/Alpha.crvp", "/work/gamma.crvp", "/work/beta.crvp"}));
    EXPECT_NE(ConfigText().find("project 0=/work/Alpha.crvp"), std::string::npos);
}

TEST_F(HistoryListsTest, OnlyTheMostRecentSixtyFourAreKept) {
    std::vector<std::string> expected;
    for (int32_t i = 0; i < 70; ++i)
        AddRecentProject(Wide("/p/" + std::to_string(i) + ".crvp"));
    for (int32_t i = 69; i > 69 - 64; --i)
        expected.push_back("/p/" + std::to_string(i) + ".crvp");
    SaveRecentProjects();
    Restart();
    LoadRecentProjects();
    EXPECT_EQ(RecentProjects(), expected);
    EXPECT_FALSE(GetConfigFile(nullptr)->HasKey(u"FileHisto", u"Project 64"));
}

TEST_F(HistoryListsTest, ReadingStopsAtTheFirstGapOrEmptyValue) {
    const struct {
        std::vector<int32_t> numbers;
        const char16_t* emptyKey;
        size_t expected;
    } cases[] = {
        {{0, 1, 3}, nullptr, 2},
        {{1, 2}, nullptr, 0},
        {{0, 1, 2, 3}, u"Project 2", 2},
    };
    for (const auto& c : cases) {
        RemoveConfigSection(u"FileHisto");
        for (int32_t number : c.numbers)
            SetConfigString(u"FileHisto", cWString::Format(u"Project %d", number), u"/x.crvp");
        if (c.emptyKey != nullptr)
            SetConfigString(u"FileHisto", c.emptyKey, u"");
        LoadRecentProjects();
        EXPECT_EQ(RecentProjects().size(), c.expected) << c.numbers.size();
        SaveRecentProjects();
    }
}

TEST_F(HistoryListsTest, SavingEndsTheStoredListAfterItsLastEntry) {
    // An older key beyond a gap must not join the list once the gap is filled by a later save.
    SetConfigString(u"FileHisto", u"Project 0", u"/a.crvp");
    SetConfigString(u"FileHisto", u"Project 2", u"/stale.crvp");
    LoadRecentProjects();
    AddRecentProject(u"/b.crvp");
    SaveRecentProjects();
    LoadRecentProjects();
    EXPECT_EQ(RecentProjects(), (std::vector<std::string>{"/b.crvp", "/a.crvp"}));
}

TEST_F(HistoryListsTest, TypedTextsCompareExactlyAndKeepTheirOrder) {
    AddTextHistory(u"C");
    AddTextHistory(u"B");
    AddTextHistory(u"A");
    AddTextHistory(u"a");
    AddTextHistory(u"A");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "a", "B", "C"}));
    EXPECT_EQ(GetTextHistoryEntry(-1), nullptr);
    EXPECT_EQ(GetTextHistoryEntry(4), nullptr);

    SaveTextHistory();
    EXPECT_TRUE(Texts().empty());
    Restart();
    LoadTextHistory();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "a", "B", "C"}));
}

TEST_F(HistoryListsTest, StoredTextsReadBackOnceEachWithinTheirBuffer) {
    // A text stored twice is listed once, at its first (most recent) place.
    SetConfigString(u"TextHisto", u"Text 0", u"A");
    SetConfigString(u"TextHisto", u"Text 1", u"B");
    SetConfigString(u"TextHisto", u"Text 2", u"A");
    SetConfigString(u"TextHisto", u"Text 3", u"caf\u00e9");
    LoadTextHistory();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B", "caf\xC3\xA9"}));
    SaveTextHistory();

    // At most 4,095 bytes of a long text arrive.
    SetConfigString(u"TextHisto", u"Text 0", Wide(std::string(5000, 'x')));
    LoadTextHistory();
    ASSERT_NE(GetTextHistoryEntry(0), nullptr);
    EXPECT_EQ(GetTextHistoryEntry(0)->Length(), kTypedTextReadBuffer - 1);
}

TEST_F(HistoryListsTest, TextsTheFileCannotHoldDoNotCutTheList) {
    // A text with a line break cannot be a line of the file: it is left out, and the texts after it still arrive.
    AddTextHistory(u"last");
    AddTextHistory(u"two\nlines");
    AddTextHistory(u"first");
    for (int32_t i = 0; i < 70; ++i)
        AddTextHistory(Wide("t" + std::to_string(i)));
    SaveTextHistory();
    Restart();
    LoadTextHistory();
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 64u);
    EXPECT_EQ(texts.front(), "t69");
    EXPECT_EQ(texts.back(), "t6");

    SaveTextHistory();
    AddTextHistory(u"last");
    AddTextHistory(u"two\nlines");
    AddTextHistory(u"first");
    SaveTextHistory();
    LoadTextHistory();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"first", "last"}));
}

} // namespace
