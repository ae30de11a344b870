/*
 * Runs the undo script commands as script text against a real 64 by 64 document and checks their
 * answers, the history lists and the messages shown. The fixture swaps in recorders for sounds,
 * tool context changes and the info bar, and takes them out again afterwards. The undo log gives
 * the order in which the changes were undone and redone, while the list counts show how groups
 * fold into single records.
 */
#include "script/undo_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/undo_log_test_support.h"
#include "document/layer.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/intrusive_list.h"
#include "foundation/user_interaction.h"

namespace {

struct cInfoBar {
    std::u16string text;
    bool highlight = false;
};
// Lives at file level so that the hook, a lambda without captures, can write it. Each message
// replaces the one before, and SetUp does not reset it, so a test has to cause a message before
// reading it.
cInfoBar gInfoBar;

class cSoundRecorder : public nToolkit::cToolkitHooks {
public:
    // Only kind 0 counts as a beep; other kinds add nothing.
    void PlayFeedbackSound(int32_t kind) override { beeps += kind == 0; }
    int32_t beeps = 0;
};

class cContextRecorder : public nTools::cToolHooks {
public:
    void ToolContextChanged(uint32_t reason) override { reasons.push_back(reason); }
    std::vector<uint32_t> reasons;
};

int32_t Count(cIntrusiveList& list) {
    int32_t n = 0;
    for (cIntrusiveNode* node = list.Head(); node; node = node->next)
        ++n;
    return n;
}

class UndoCommands : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(64, 64, u"clip");
        gUndoLog.clear();
        nToolkit::InstallHooks(&mSounds);
        nTools::InstallHooks(&mContext);
        nBase::nUserInteraction::SetLocalizedTextHook(UndoLogNumberText);
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = [](const cWString& text, const cWString&, bool highlight) {
            gInfoBar = {std::u16string(text.View()), highlight};
        };
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
    }
    // Groups nest and outlive a failed assertion, so open levels are cancelled one by one before
    // the next test starts. The hooks come out before the base class takes the document down.
    void TearDown() override {
        while (IsUndoGroupOpen())
            CancelUndoGroup();
        SetReapplyCurrentToolHook(nullptr);
        nBase::nUserInteraction::SetMainWindowHooks({});
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nTools::InstallHooks(nullptr);
        nToolkit::InstallHooks(nullptr);
        cClipTest::TearDown();
    }

    // A command in brackets answers in brackets and a bare one answers bare: "[cv_undo]" gives
    // "[1]" where "cv_undo" gives "1".
    static std::u16string Run(const char16_t* text) {
        return std::u16string(RunCommandToString(cWString(text)).View());
    }
    int32_t UndoCount() { return Count(History().GetUndoList()); }
    int32_t RedoCount() { return Count(History().GetRedoList()); }

    cSoundRecorder mSounds;
    cContextRecorder mContext;
};

TEST_F(UndoCommands, UndoAndRedoStepThroughTheHistory) {
    EXPECT_EQ(Run(u"cv_undo"), u"0");
    EXPECT_EQ(mSounds.beeps, 1);
    // The localised text hook answers with "T" and the text's number, so the checks don't depend
    // on any language.
    EXPECT_EQ(gInfoBar.text, u"T21000");
    EXPECT_TRUE(gInfoBar.highlight);
    EXPECT_EQ(Run(u"[cv_redo]"), u"[0]");
    EXPECT_EQ(gInfoBar.text, u"T21001");
    EXPECT_EQ(mSounds.beeps, 2);

    Change("a");
    Change("b");
    // Two changes allow two undos; the third finds an empty list and answers 0. The log shows the
    // newest change undone first.
    EXPECT_EQ(Run(u"[cv_undo][cv_undo][cv_undo]"), u"[1][1][0]");
    EXPECT_EQ(gUndoLog, (std::vector<std::string>{"ub", "ua"}));
    EXPECT_EQ(Run(u"cv_redo"), u"1");
    EXPECT_EQ(gInfoBar.text, u"T1301");
    EXPECT_FALSE(gInfoBar.highlight);
    EXPECT_EQ(gUndoLog.back(), "ra");
    // Two changes, two undos and one redo leave the counter at 1.
    EXPECT_EQ(History().GetChangeCounter(), 1);
    // The paint context hears of each step before and after it.
    EXPECT_NE(std::find(mContext.reasons.begin(), mContext.reasons.end(), nTools::kToolContextUndo),
              mContext.reasons.end());
}

TEST_F(UndoCommands, GroupsCommitOnTheOutermostClose) {
    EXPECT_EQ(Run(u"[cv_undoopenstack][cv_undoopenstack]"), u"[][]");
    Change("a");
    Change("b");
    // The name given to an inner close is dropped; the record takes its name from the close that
    // ends the outermost level.
    EXPECT_EQ(Run(u"cv_undoclosestack first"), u"");
    EXPECT_TRUE(IsUndoGroupOpen());
    EXPECT_EQ(UndoCount(), 0);
    Run(u"cv_undoclosestack my group");
    EXPECT_FALSE(IsUndoGroupOpen());
    ASSERT_EQ(UndoCount(), 1);
    EXPECT_EQ(std::u16string(GetNthNewestUndoRecord(0)->name.View()), u"my group");

    // One undo takes the whole group back.
    EXPECT_EQ(Run(u"cv_undo"), u"1");
    EXPECT_EQ(gUndoLog, (std::vector<std::string>{"ub", "ua"}));

    // A close without an open group does nothing.
    Run(u"cv_undoclosestack");
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(RedoCount(), 1);
}

TEST_F(UndoCommands, RedoClosesEveryOpenLevelFirst) {
    struct cCase {
        const char16_t* redo;
        const char16_t* name;
    };
    // The second case has two blanks before the name, and the record's name must come out without
    // them.
    const cCase cases[] = {{u"cv_redo", u"T10085035"}, {u"cv_redo  named", u"named"}};
    for (const cCase& c : cases) {
        Run(u"[cv_undoopenstack][cv_undoopenstack][cv_undoopenstack]");
        Change("x");
        // The redo list is looked at only after the group went onto the undo list, which left nothing to redo.
        EXPECT_EQ(Run(c.redo), u"0");
        EXPECT_FALSE(IsUndoGroupOpen());
        EXPECT_EQ(std::u16string(GetNthNewestUndoRecord(0)->name.View()), c.name);
    }
    // Each case opened three levels around one change and still left a single record, hence 2.
    EXPECT_EQ(UndoCount(), 2);
}

TEST_F(UndoCommands, ReapplyAnswersWhetherTheHistoryChanged) {
    EXPECT_EQ(Run(u"cv_reapply"), u"0"); // no current tool

    SetReapplyCurrentToolHook([] { return true; });
    EXPECT_EQ(Run(u"cv_reapply"), u"0"); // a tool that makes no new step

    // The answer comes from comparing the change counter before and after the hook, not from the
    // hook's own return value: both hooks return true, but only this one adds a record.
    SetReapplyCurrentToolHook([] {
        Change("again");
        return true;
    });
    EXPECT_EQ(Run(u"[cv_reapply]"), u"[1]");
    EXPECT_EQ(UndoCount(), 1);
}

TEST_F(UndoCommands, UpdateUndoRecordsTheCurrentImageOnlyWhenEditable) {
    Run(u"cv_updateundo");
    EXPECT_EQ(UndoCount(), 1);
    // The context change with reason 0 is the first one heard, ahead of anything the saving itself
    // reports.
    EXPECT_EQ(mContext.reasons.front(), 0u);

    // A locked layer makes the image not editable, so the command returns before recording and the
    // count stays at 1.
    mClip->mCurrentLayer->mFlags |= cLayer::kFlagLocked;
    EXPECT_EQ(Run(u"[cv_updateundo]"), u"[]");
    EXPECT_EQ(UndoCount(), 1);
}

} // namespace
