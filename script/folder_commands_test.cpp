#include "script/folder_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_manager.h"
#include "formats/probe/alpha_modes.h"
#include "foundation/disk_block_store.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/system_folders.h"
#include "image/alpha_load_mode.h"
#include "script/command_dispatcher.h"

namespace {

namespace fs = std::filesystem;

std::string RunScript(const std::string& text) {
    return Narrow(RunCommandToString(Wide(text)));
}

// A folder as scripts get it: back slashes and one trailing back slash.
std::string Back(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path + "\\";
}

// An installation, a configuration set and a plug-ins folder in a temporary folder, with the manager using them.
class FolderCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        mInstall = mFolder / "install";
        ASSERT_TRUE(WriteTestFile(mInstall + "/Default Config/config.ini", "[Main]\n"));
        fs::create_directories(mFolder / "root");
        cConfigManager::Get()->Initialise(PathOf(mInstall), Wide(mFolder / "root"));
        cConfigManager::Get()->SetPluginsFolder(PathOf(mFolder / "base/plugins"));
        mSet = Narrow(cConfigManager::Get()->GetSetFolder().GetText());
        ASSERT_FALSE(mSet.empty());
        mTemp = GetPreferredTempFolder();
        mLoadMode = GetAlphaLoadMode();
        mSaveMode = GetAlphaSaveMode();
    }
    void TearDown() override {
        SetPreferredTempFolder(mTemp);
        SetAlphaLoadMode(mLoadMode);
        SetAlphaSaveMode(mSaveMode);
        cConfigManager::Destroy();
    }

    cTempFolder mFolder;
    std::string mInstall;
    std::string mSet;
    cWString mTemp;
    int32_t mLoadMode = 0;
    int32_t mSaveMode = 0;
};

TEST_F(FolderCommands, FolderWordsAnswerTheFoldersInScriptForm) {
    // Separators at the end of the configured folder are folded into one.
    SetPreferredTempFolder(Wide(mFolder / "scratch//"));
    const std::string home = Narrow(cFilePath(GetDocumentsFolder()).GetText());
    struct cCase {
        std::string command;
        std::string answer;
    };
    const cCase cases[] = {
        {"cv_getpath config", Back(mSet)},
        {"cv_getpath Plugins", Back(mFolder / "base")}, // six characters compared
        {"cv_getpath Homework", home},                  // the documents folder keeps its own form
        {"cv_getpath TEMP", Back(mFolder / "scratch")},
        {"cv_getpath Tolvex", Back(mInstall + "/tolvex")},
        {"cv_getpath Elements", Back(mInstall + "/tolvex")},
        {"cv_getpath Conf", Back(mInstall)}, // too short for a word
        {"cv_getpath nothing", Back(mInstall)},
        {"cv_getpath", Back(mInstall)},
        {"cv_gethostpath config", Back(mInstall)},
        {"cv_gettemppath", Back(mFolder / "scratch")},
        {"[cv_gethostpath]", "[" + Back(mInstall) + "]"},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(RunScript(c.command), c.answer) << c.command;
}

TEST_F(FolderCommands, CopyToConfigCopiesFilesAndFoldersUnderTheGivenName) {
    ASSERT_TRUE(WriteTestFile(mFolder / "my brush.txt", "brush"));
    ASSERT_TRUE(WriteTestFile(mFolder / "kit/a.txt", "a"));
    ASSERT_TRUE(WriteTestFile(mFolder / "kit/sub/b.txt", "b"));

    EXPECT_EQ(RunScript("cv_copytoconfig \"" + (mFolder / "my brush.txt") + "\" copied.txt"), "");
    EXPECT_EQ(ReadTestFile(mSet + "/copied.txt"), "brush");
    EXPECT_EQ(RunScript("cv_copytoconfig " + (mFolder / "kit") + " Kit"), "");
    EXPECT_EQ(ReadTestFile(mSet + "/Kit/a.txt"), "a");
    EXPECT_EQ(ReadTestFile(mSet + "/Kit/sub/b.txt"), "b");

    // Without a destination name, or from a source that is not there, nothing is made and nothing answered.
    EXPECT_EQ(RunScript("cv_copytoconfig " + (mFolder / "kit")), "");
    EXPECT_EQ(RunScript("cv_copytoconfig " + (mFolder / "none.txt") + " none.txt"), "");
    EXPECT_FALSE(fs::exists(mSet + "/kit"));
    EXPECT_FALSE(fs::exists(mSet + "/none.txt"));

    // The destination is one name inside the set: folders in it are dropped, and "." or ".." copies nothing.
    const std::string parent = fs::path(mSet).parent_path().string();
    struct cCase {
        const char* name;
        const char* landsAs; // under the set, or nullptr when nothing is copied
    };
    const cCase cases[] = {
        {"../escaped.txt", "escaped.txt"},
        {"sub/../../up.txt", "up.txt"},
        {"\\\\x\\y.txt", "y.txt"},
        {"..", nullptr},
        {".", nullptr},
        {"a/", nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunScript("cv_copytoconfig \"" + (mFolder / "my brush.txt") + "\" \"" + c.name + "\""), "");
        if (c.landsAs != nullptr) {
            EXPECT_EQ(ReadTestFile(mSet + "/" + c.landsAs), "brush");
        }
    }
    EXPECT_FALSE(fs::exists(parent + "/escaped.txt"));
    EXPECT_FALSE(fs::exists(parent + "/up.txt"));
    EXPECT_FALSE(fs::exists(parent + "/my brush.txt"));
}

TEST_F(FolderCommands, AlphaModesAnswerTheOldNameAndTakeTheNewOne) {
    SetAlphaLoadMode(0);
    SetAlphaSaveMode(2);
    struct cCase {
        const char* command;
        const char* answer;
        int32_t loadMode;
        int32_t saveMode;
    };
    const cCase cases[] = {
        {"cv_alphaloadmode", "Guess", 0, 2},
        {"cv_alphaloadmode noalpha", "Guess", 3, 2},
        {"cv_alphaloadmode NoPreMultiply", "NoAlpha", 2, 2},
        {"cv_alphaloadmode AlphaOnlyPlease", "NoPreMultiply", 4, 2}, // the keyword's length is compared
        {"cv_alphaloadmode Alpha", "AlphaOnly", 4, 2},
        {"[cv_alphaloadmode premultiply]", "[AlphaOnly]", 1, 2},
        {"cv_alphasavemode", "NoPreMultiply", 1, 2},
        {"cv_alphasavemode AlphaBinar", "NoPreMultiply", 1, 5}, // ten characters of AlphaBinary
        {"cv_alphasavemode UnMultiply", "AlphaBinary", 1, 2},
        {"cv_alphasavemode noalpha", "NoPreMultiply", 1, 3},
        {"cv_alphasavemode guess", "NoAlpha", 1, 0},
        {"cv_alphasavemode whatever", "Guess", 1, 0},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(RunScript(c.command), c.answer) << c.command;
        EXPECT_EQ(GetAlphaLoadMode(), c.loadMode) << c.command;
        EXPECT_EQ(GetAlphaSaveMode(), c.saveMode) << c.command;
    }
}

// The hold count shows as what one more hold makes of it.
int32_t FlushHolds() {
    const int32_t holds = cDiskMap::SuspendBackground() - 1;
    cDiskMap::ResumeBackground();
    return holds;
}

TEST_F(FolderCommands, CacheFlushHoldsCountUpAndDownButNotBelowNone) {
    ASSERT_EQ(FlushHolds(), 0);
    EXPECT_EQ(RunScript("cv_unlockcacheflush"), "");
    EXPECT_EQ(FlushHolds(), 0);
    EXPECT_EQ(RunScript("cv_lockcacheflush"), "");
    EXPECT_EQ(RunScript("cv_lockcacheflush"), "");
    EXPECT_EQ(FlushHolds(), 2);
    RunScript("cv_unlockcacheflush");
    RunScript("cv_unlockcacheflush");
    RunScript("cv_unlockcacheflush");
    EXPECT_EQ(FlushHolds(), 0);
}

} // namespace
