// The program's answers to the project file's questions: Save As asks for a file only while someone can answer,
// replaces an existing file only when the user agrees, and every opened or saved project becomes the most recent one.
#include "app/project_file_hooks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/history_lists.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "platform/testing/temp_folder.h"
#include "shell/program_settings.h"

namespace {

namespace nUI = nBase::nUserInteraction;

bool gCanAsk = false;
std::string gProjectFileHooksAnswer; // the path typed into the save dialog
bool gReplace = false; // the answer to the overwrite question
std::vector<std::string> gProjectFileHooksQuestions;

bool ProjectFileHooksAnswerText(const cWString& message, cWString& value) {
    gProjectFileHooksQuestions.push_back("text: " + Narrow(message));
    value = MultiByteToWString(gProjectFileHooksAnswer.c_str(), 1);
    return true;
}

bool ProjectFileHooksAnswerYesNo(const cWString& message, const cWString&, const cWString&) {
    gProjectFileHooksQuestions.push_back("yes/no: " + Narrow(message));
    return gReplace;
}

class ProjectFileHooks : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nUI::SetLocalizedTextHook(&Texts);
        nUI::SetTextHook(&ProjectFileHooksAnswerText);
        nUI::SetYesNoHook(&ProjectFileHooksAnswerYesNo);
        nProjectFile::InstallHooks(&mHooks);
        gCanAsk = true;
        gReplace = false;
        gProjectFileHooksQuestions.clear();
        SetRazud(0);
    }
    void TearDown() override {
        SetRazud(0);
        nProjectFile::InstallHooks(nullptr);
        nUI::SetYesNoHook(nullptr);
        cProjectTest::TearDown();
    }

    static const cWString& Texts(uint32_t identifier) {
        static const std::map<uint32_t, cWString> texts = {{2369, cWString(u"replace %s?")},
                                                           {9580065, cWString(u"Save project as")}};
        const auto found = texts.find(identifier);
        return found != texts.end() ? found->second : cProjectTest::Text(identifier);
    }

    cProgramProjectFileHooks mHooks{[] { return gCanAsk; }};
    cTempFolder mFolder;
};

TEST_F(ProjectFileHooks, SaveAsAsksOnlyWhenSomeoneCanAnswer) {
    cStoryboard* document = NewDocument();
    // Headless: nobody can answer, so nothing is asked (a console question would wait for ever) and nothing saved.
    gCanAsk = false;
    gProjectFileHooksAnswer = mFolder / "never";
    EXPECT_EQ(document->Save(), nProjectFile::kResultCancelled);
    EXPECT_TRUE(gProjectFileHooksQuestions.empty());
    EXPECT_FALSE(PathOf(mFolder / "never.crvp").ExistsOnDisk());

    // With a window the dialog asks, and the new project is saved under the answer with its extension.
    gCanAsk = true;
    gProjectFileHooksAnswer = mFolder / "first";
    ASSERT_EQ(document->Save(), 0);
    ASSERT_EQ(gProjectFileHooksQuestions.size(), 1u);
    EXPECT_EQ(gProjectFileHooksQuestions[0].rfind("text: Save project as", 0), 0u) << gProjectFileHooksQuestions[0];
    EXPECT_TRUE(PathOf(mFolder / "first.crvp").ExistsOnDisk());
    EXPECT_EQ(Narrow(GetRecentProject(0)), mFolder / "first.crvp");
    // Saved again, it keeps its file without asking.
    gProjectFileHooksQuestions.clear();
    ASSERT_EQ(document->Save(), 0);
    EXPECT_TRUE(gProjectFileHooksQuestions.empty());
}

TEST_F(ProjectFileHooks, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    cStoryboard* first = NewDocument();
    first->SetFilePath(PathOf(mFolder / "taken.crvp"));
    ASSERT_EQ(first->WriteFile(), 0);
    delete first;
    const std::string taken = mFolder / "taken.crvp";

    struct cCase {
        const char* name;
        bool replace;
        int32_t razud;
        int32_t result;
        size_t questions; // the dialog, and the overwrite question unless "Razud" is set
    };
    const cCase cases[] = {
        {"declined", false, 0, nProjectFile::kResultNoOverwrite, 2},
        {"agreed", true, 0, 0, 2},
        {"never asked with Razud", false, 1, 0, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStoryboard* document = NewDocument();
        gProjectFileHooksQuestions.clear();
        gProjectFileHooksAnswer = taken;
        gReplace = c.replace;
        SetRazud(c.razud);
        EXPECT_EQ(document->Save(), c.result);
        ASSERT_EQ(gProjectFileHooksQuestions.size(), c.questions);
        if (c.questions == 2) {
            EXPECT_EQ(gProjectFileHooksQuestions[1], "yes/no: replace " + taken + "?");
        }
        delete document;
    }
}

TEST_F(ProjectFileHooks, OpeningAProjectMakesItTheMostRecent) {
    cStoryboard* document = NewDocument();
    document->SetFilePath(PathOf(mFolder / "opened.crvp"));
    ASSERT_EQ(document->WriteFile(), 0);
    delete document;
    AddRecentProject(cWString(u"/elsewhere/other.crvp"));
    ASSERT_NE(OpenProject(PathOf(mFolder / "opened.crvp")), nullptr);
    EXPECT_EQ(Narrow(GetRecentProject(0)), mFolder / "opened.crvp");
    EXPECT_EQ(Narrow(GetRecentProject(1)), "/elsewhere/other.crvp");
}

} // namespace
