// File names without a folder in a Tolvex script handed to the headless first instance: the commands that write and
// read files take them in the program's working folder, never in the root folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/internal/headless_script_test_support.h"
#include "document/document.h"
#include "formats/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/instance_link.h"

namespace {

class RelativeFileNameScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallScriptCommands();
        std::filesystem::create_directories(mWork);
        mBefore = std::filesystem::current_path();
        std::filesystem::current_path(mWork);
    }
    void TearDown() override {
        std::filesystem::current_path(mBefore);
        SetMainWindowSeams({});
        cHeadlessScriptTest::TearDown();
    }

    const std::string mWork = mBase + "/work";
    std::filesystem::path mBefore;
};

TEST_F(RelativeFileNameScriptTest, ANameWithoutAFolderIsTakenInTheWorkingFolder) {
    const std::string script = mBase + "/names.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_saveimage new.png\n"
                                      "cv_writeprojectstring Check image 'x'result\n"
                                      "cv_fileinfo new.png\n"
                                      "cv_writeprojectstring Check info 'x'result\n"
                                      "cv_clipsavestructure sheet.csv CSV csvonly on\n"
                                      "cv_writeprojectstring Check sheet 'x'result\n"
                                      "cv_saveproject new.crvp\n"
                                      "cv_writeprojectstring Check project 'x'result\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);

    cConfigFile& settings = GetCurrentStoryboard()->GetSettings();
    struct cCase {
        const char16_t* key;
        std::string answer; // what the command answered, after "x"
        const char* file;   // the file it wrote in the working folder
    };
    const cCase cases[] = {
        {u"image", "x" + mWork + "/new.png", "new.png"},
        {u"info", "x320 200 1", nullptr},
        {u"sheet", "x", "sheet.csv"},
        {u"project", "x", "new.crvp"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Narrow(settings.GetString(u"Check", c.key, u"?")), c.answer) << Narrow(c.key);
        if (c.file != nullptr) {
            EXPECT_FALSE(FileBytes(mWork + "/" + c.file).empty()) << c.file;
        }
    }
    // The project now names its file where it was saved.
    EXPECT_EQ(Narrow(GetCurrentStoryboard()->GetPath().GetText()), mWork + "/new.crvp");
}

} // namespace
