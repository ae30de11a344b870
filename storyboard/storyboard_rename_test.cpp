// Renaming the current clip through the name dialog, answered with keys on the headless display.
#include <gtest/gtest.h>

#include <string>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "platform/display.h"
#include "shell/input_queue.h"
#include "storyboard/storyboard_actions.h"

namespace {

// Counts the main window's title updates.
class cRenameNeighbours : public cProjectNeighbours {
public:
    void UpdateMainTitle() override { ++titleUpdates; }
    // Counts from the fixture's start, so the test sets it to 0 before each rename it checks.
    int32_t titleUpdates = 0;
};

class StoryboardRename : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        // Keys left over from an earlier test would otherwise answer this test's dialog.
        ResetInputQueue();
        InstallProjectNeighbours(&mNeighbours);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        mDocument = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        // Differs from both texts typed below, so a rename that did nothing can't pass.
        GetCurrentProject()->mName = cWString(u"before");
    }

    void TearDown() override {
        // Documents are closed while the neighbours are still installed. The neighbours are
        // removed before the fixture, which owns them, goes away.
        CloseDocumentsOpenedSince(mDocumentsBefore);
        InstallProjectNeighbours(nullptr);
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // Initialised before SetUp creates the storyboard, so that one counts as opened since.
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cRenameNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
};

// Enter stores the typed name and the title follows; Escape keeps the old name and leaves the title alone.
TEST_F(StoryboardRename, TheDialogsAnswerNamesTheCurrentClip) {
    QueueFieldText(*mDisplay, "Opening");
    // The keys are queued before the call because the result is checked as soon as it returns.
    QueueKey(*mDisplay, nPlatform::kKeyReturn, "\r");
    mNeighbours.titleUpdates = 0;
    RenameCurrentClip();
    EXPECT_EQ(NarrowChars(GetCurrentProject()->mName), "Opening");
    EXPECT_EQ(mNeighbours.titleUpdates, 1);
    // Nothing from the first answer may reach the second dialog.
    ResetInputQueue();

    QueueFieldText(*mDisplay, "Ignored");
    QueueKey(*mDisplay, nPlatform::kKeyEscape, "\x1b");
    mNeighbours.titleUpdates = 0;
    RenameCurrentClip();
    // The name from the first half must survive, which shows that the typed text was dropped.
    EXPECT_EQ(NarrowChars(GetCurrentProject()->mName), "Opening");
    EXPECT_EQ(mNeighbours.titleUpdates, 0);
}

} // namespace
