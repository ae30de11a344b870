#include "script/file_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "document/project_file.h"
#include "foundation/file_path.h"
#include "platform/testing/temp_folder.h"
#include "shell/program_entry.h"

namespace {

std::vector<std::string> gWarnings;
bool gPromptsSuppressed = false;

class LoadProjectCommand : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        gWarnings.clear();
        nBase::nUserInteraction::SetWarningHook([](const cWString& message, const cWString&) {
            gWarnings.push_back(std::string(cNarrowText(message.Text()).View()));
            gPromptsSuppressed = IsGlobalNoPrompt();
        });
    }

    // A saved project of two shots, closed again; returns its path.
    std::string SaveProject(const std::string& name, cGUID& id) {
        const std::string path = mFolder.Path() + "/" + name;
        cStoryboard* document = NewDocument(40, 24);
        document->InsertShot(1, true);
        document->SetFilePath(cFilePath(Wide(path).c_str()));
        document->Activate();
        EXPECT_EQ(document->WriteFile(), 0);
        id = document->GetUniqueId();
        delete document;
        return path;
    }

    static std::u16string Run(const std::u16string& text) {
        return std::u16string(RunCommandToString(cWString(text.c_str())).View());
    }
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    cTempFolder mFolder;
};

TEST_F(LoadProjectCommand, OpensASavedProjectAsTheCommandLineDoes) {
    cGUID id;
    const std::string path = SaveProject("scene one.crvp", id);
    ASSERT_EQ(GetCurrentStoryboard(), nullptr);

    // Sent as a second instance sends it: the name quoted, blanks and all.
    const std::u16string answer =
        Run(u"cv_loadproject " + std::u16string(QuoteCommandName(cWString(Wide(path).c_str())).View()));
    EXPECT_EQ(answer, std::u16string(id.ToText().View()));
    EXPECT_EQ(answer.size(), 36u);
    cStoryboard* opened = GetCurrentStoryboard();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetUniqueId(), id);
    EXPECT_EQ(opened->CountShots(), 2);
    EXPECT_TRUE(gWarnings.empty());

    // Asked again, the open document answers; nothing new is opened.
    const int32_t open = CountOpenDocuments();
    EXPECT_EQ(Run(u"[cv_loadproject \"" + Wide(path) + u"\" silent on]"), u"[" + answer + u"]");
    EXPECT_EQ(CountOpenDocuments(), open);
    EXPECT_FALSE(IsGlobalNoPrompt());
}

TEST_F(LoadProjectCommand, RefusalsAndFailures) {
    EXPECT_EQ(Run(u"cv_loadproject"), u"ERROR -1");
    EXPECT_EQ(Run(u"[cv_loadproject \"\"]"), u"[ERROR -1]");
    EXPECT_TRUE(gWarnings.empty());

    // A project that cannot be read is told to the user, silent or not; the command answers -1.
    const std::string damaged = mFolder.Path() + "/damaged.crvp";
    ASSERT_TRUE(WriteTestFile(damaged, "not a project"));
    struct cCase {
        std::u16string options;
        bool silent;
    };
    const cCase cases[] = {
        {u"", false}, {u" silent on", true}, {u" SILENT 1", true}, {u" silent", false}, {u" silent off", false}};
    for (const cCase& c : cases) {
        gWarnings.clear();
        EXPECT_EQ(Run(u"cv_loadproject \"" + Wide(damaged) + u"\"" + c.options), u"-1");
        ASSERT_EQ(gWarnings.size(), 1u);
        EXPECT_NE(gWarnings[0].find("damaged.crvp"), std::string::npos) << gWarnings[0];
        EXPECT_EQ(gPromptsSuppressed, c.silent) << std::string(c.options.begin(), c.options.end());
        EXPECT_FALSE(IsGlobalNoPrompt());
    }

    // Only project files are opened by this command.
    gWarnings.clear();
    const std::string other = mFolder.Path() + "/notes.txt";
    ASSERT_TRUE(WriteTestFile(other, "text"));
    EXPECT_EQ(Run(u"cv_loadproject " + Wide(other)), u"-1");
    EXPECT_EQ(GetCurrentStoryboard(), nullptr);
}

} // namespace
