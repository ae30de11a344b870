#include "panels/quit_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/multiline_text.h"
#include "platform/display_headless.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/unattended_run.h"

namespace {

namespace nUI = nBase::nUserInteraction;

const cWString& Text(uint32_t identifier) {
    static const std::map<uint32_t, cWString> texts = {
        {9580100, u"Untitled"}, {28200, u"Quit"}, {28260, u"Not saved:"}, {28261, u"Save them?"},
        {28213, u"Don't Save"}, {28262, u"Save"}, {28214, u"Cancel"},
    };
    static const cWString none;
    const auto found = texts.find(identifier);
    return found != texts.end() ? found->second : none;
}

// What the question showed while it ran, and a key typed into it on the first idle tick that finds it.
struct cSeen {
    bool shown = false;
    std::vector<cWString> lines;
    cWString names;
    std::vector<int32_t> buttons;
};
cSeen gSeen;
nPlatform::cHeadlessDisplay* gDisplay = nullptr;
// How often the question forgot a close of the window that the main loop had not answered yet.
int32_t gCloseRequestsCleared = 0;
uint32_t gKeySym = 0;
std::string gKeyText;
int32_t gIdleTicks = 0;

void WatchQuestion(void*) {
    cAIRequester* window = FindModalRequester();
    // A question that never ends fails the test instead of hanging it.
    if (window != nullptr && ++gIdleTicks > 20000) {
        cAIRequester::Delete(window);
        return;
    }
    if (window == nullptr || gSeen.shown)
        return;
    gSeen.shown = true;
    for (const int32_t id : {5, 6})
        if (const cAIButton* line = cAIRequester::FindGadget(window, id))
            gSeen.lines.push_back(line->mLabel);
    if (const cAIGadgetMultiLineText* list = cAIGadgetMultiLineText::Find(window, 8))
        gSeen.names = list->GetText();
    for (const int32_t id : {50, 51, 52})
        if (cAIRequester::FindGadget(window, id) != nullptr)
            gSeen.buttons.push_back(id);
    gDisplay->PushKey(gKeySym, true, gKeyText);
    gDisplay->PushKey(gKeySym, false);
}

class QuitDialog : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gDisplay = mDisplay;
        gSeen = cSeen{};
        gIdleTicks = 0;
        nUI::SetLocalizedTextHook(&Text);
        ASSERT_TRUE(InitTextRenderer());
        AddIdleCallback(cCallbackFunctor{WatchQuestion, nullptr, nullptr}, true);
        SetQuitRequested(0);
        gCloseRequestsCleared = 0;
        cMainWindowSeams seams;
        seams.clearCloseRequest = [] { ++gCloseRequestsCleared; };
        SetMainWindowSeams(seams);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{WatchQuestion, nullptr, nullptr});
        SetMainWindowSeams(cMainWindowSeams{});
        SetUnattendedRun(false);
        SetQuitRequested(0);
        CloseDocumentsOpenedSince(mDocumentsBefore);
        nUI::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        gDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // A document with changes since it was last saved; with a name, saved once under it in the test's folder first.
    cStoryboard* ChangedDocument(const std::string& name = {}) {
        auto* document = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
        if (!name.empty()) {
            document->SetFilePath(PathOf(mFolder.Path() + "/" + name));
            EXPECT_EQ(document->WriteFile(), 0);
            mWritten[document] = std::filesystem::last_write_time(mFolder.Path() + "/" + name);
        }
        document->mSavedChangeCount = -1;
        EXPECT_TRUE(document->IsModified());
        return document;
    }
    bool Rewritten(cStoryboard* document, const std::string& name) {
        return std::filesystem::last_write_time(mFolder.Path() + "/" + name) != mWritten[document];
    }

    void Type(uint32_t keySym, const std::string& text) {
        gKeySym = keySym;
        gKeyText = text;
    }

    cTempFolder mFolder;
    cScopedDiskMap mDiskMap;
    const int32_t mDocumentsBefore = CountOpenDocuments();
    std::map<cStoryboard*, std::filesystem::file_time_type> mWritten;
};

TEST_F(QuitDialog, WithoutChangesItQuitsAtOnceAndShowsNothing) {
    ChangedDocument()->mSavedChangeCount = 0;
    EXPECT_EQ(ConfirmQuit(true), 1);
    EXPECT_FALSE(gSeen.shown);
    EXPECT_EQ(IsQuitRequested(), 1);
    EXPECT_EQ(gCloseRequestsCleared, 0);
}

// The question lists the changed documents; 'Q' quits without saving, Escape goes on with nothing changed. Each
// question answers a close of the window the main loop had not answered yet, so that it is not asked twice.
TEST_F(QuitDialog, QuitLeavesTheChangesAndEscapeGoesOnWithTheProjectAsItWas) {
    cStoryboard* saved = ChangedDocument("kept.crvp");
    ChangedDocument();
    ChangedDocument()->mSavedChangeCount = 0;

    Type('q', "q");
    EXPECT_EQ(ConfirmQuit(true), 1);
    EXPECT_TRUE(gSeen.shown);
    EXPECT_EQ(gSeen.lines, (std::vector<cWString>{u"Not saved:", u"Save them?"}));
    EXPECT_TRUE(gSeen.names == cWString(u"Untitled (1)\nkept\n")) << Narrow(gSeen.names);
    EXPECT_EQ(gSeen.buttons, (std::vector<int32_t>{50, 51, 52}));
    EXPECT_EQ(IsQuitRequested(), 1);
    EXPECT_TRUE(saved->IsModified());
    EXPECT_FALSE(Rewritten(saved, "kept.crvp"));

    SetQuitRequested(0);
    gSeen = cSeen{};
    Type(0xff1b, "\x1b");
    EXPECT_EQ(ConfirmQuit(true), -1);
    EXPECT_TRUE(gSeen.shown);
    EXPECT_EQ(IsQuitRequested(), 0);
    EXPECT_TRUE(saved->IsModified());
    EXPECT_EQ(FindModalRequester(), nullptr);
    EXPECT_EQ(gCloseRequestsCleared, 2);
}

// Enter saves every changed document in turn and then quits; a save that is cancelled (a document never saved, with
// no name chosen) stops there: the documents after it stay unsaved and the program goes on.
TEST_F(QuitDialog, SaveQuitsOnlyWhenEverySaveSucceeded) {
    cStoryboard* older = ChangedDocument("older.crvp");
    cStoryboard* newer = ChangedDocument("newer.crvp");
    Type(0xff0d, "\r");
    EXPECT_EQ(ConfirmQuit(true), 1);
    EXPECT_EQ(IsQuitRequested(), 1);
    EXPECT_FALSE(older->IsModified());
    EXPECT_FALSE(newer->IsModified());
    EXPECT_TRUE(Rewritten(older, "older.crvp") && Rewritten(newer, "newer.crvp"));

    SetQuitRequested(0);
    gSeen = cSeen{};
    older->mSavedChangeCount = -1;
    cStoryboard* never = ChangedDocument();
    ASSERT_EQ(GetOpenDocument(0), never);
    mWritten[older] = std::filesystem::last_write_time(mFolder.Path() + "/older.crvp");
    Type('s', "s");
    EXPECT_EQ(ConfirmQuit(true), -1);
    EXPECT_EQ(IsQuitRequested(), 0);
    EXPECT_TRUE(never->IsModified());
    EXPECT_TRUE(older->IsModified());
    EXPECT_FALSE(Rewritten(older, "older.crvp"));
}

// Nobody to answer: the question is not waited on, and the run ends as it was asked to.
TEST_F(QuitDialog, AnUnattendedRunQuitsWithoutWaiting) {
    cStoryboard* document = ChangedDocument("left.crvp");
    SetUnattendedRun(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ConfirmQuit(true), 1);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gSeen.shown) << "the question waited for an answer";
    EXPECT_EQ(IsQuitRequested(), 1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_NE(written.find("Not saved:"), std::string::npos) << written;
}

} // namespace
