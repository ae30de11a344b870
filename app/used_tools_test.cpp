#include "app/used_tools.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/internal/tool_seams_test_support.h"
#include "app/pen_colors.h"
#include "app/tool_snapshot.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "gui/input_state.h"
#include "image/rgba_block.h"

// The history runs against the fake tool framework of the test support: a state is the brush's one setting.
namespace {

using cUsedToolsFakeTool = cFakeToolFramework::cFakeTool;

class UsedTools : public cToolSeamsTest {
protected:
    void SetUp() override {
        cToolSeamsTest::SetUp();
        mBrush = mFramework.AddKind(2);
        mEraser = mFramework.AddKind(13);
    }
    void TearDown() override {
        FreeUsedToolsHistory();
        cToolSeamsTest::TearDown();
    }

    // Paints with the brush at a setting: the state is pushed as the canvas does at the end of a stroke.
    void PaintWith(int32_t setting) {
        mFramework.MakeCurrent(2);
        mFramework.Current()->setting = setting;
        PushUsedToolState(nullptr);
    }
    int32_t SettingAt(int32_t index) { return cFakeToolFramework::Fake(GetUsedToolAt(index)->GetTool())->setting; }

    cUsedToolsFakeTool* mBrush = nullptr;
    cUsedToolsFakeTool* mEraser = nullptr;
};

TEST_F(UsedTools, AStateIsRecordedOnce) {
    PaintWith(1);
    const int32_t id = GetFirstUsedToolId();
    EXPECT_NE(id, 0);
    PaintWith(1);
    EXPECT_EQ(GetUsedToolCount(), 1);
    EXPECT_EQ(GetFirstUsedToolId(), id);

    // Returning to an older state moves it to the front.
    for (int32_t setting = 2; setting <= 5; setting++) {
        PaintWith(setting);
    }
    ASSERT_EQ(GetUsedToolCount(), 5);
    EXPECT_EQ(SettingAt(4), 1);
    PaintWith(1);
    EXPECT_EQ(GetUsedToolCount(), 5);
    EXPECT_EQ(GetFirstUsedToolId(), id);
    EXPECT_EQ(SettingAt(1), 5);
}

TEST_F(UsedTools, TheOldestStateGoesPastTheLimit) {
    for (int32_t setting = 1; setting <= kUsedToolsLimit + 1; setting++) {
        PaintWith(setting);
    }
    ASSERT_EQ(GetUsedToolCount(), kUsedToolsLimit);
    EXPECT_EQ(SettingAt(0), kUsedToolsLimit + 1);
    EXPECT_EQ(SettingAt(kUsedToolsLimit - 1), 2);
}

TEST_F(UsedTools, ToolsThatCannotBeComparedOrCopiedAreNotRecorded) {
    mBrush->canCompare = false;
    PaintWith(1);
    EXPECT_EQ(GetUsedToolCount(), 0);
    mBrush->canCompare = true;
    mFramework.mFailClones = true;
    PaintWith(1);
    EXPECT_EQ(GetUsedToolCount(), 0);
    EXPECT_EQ(GetFirstUsedToolId(), 0);
}

TEST_F(UsedTools, PreviousUsedToolSwapsBetweenTheLastTwoStates) {
    // Only one state: nothing to go back to.
    PaintWith(4);
    SelectPreviousUsedTool();
    EXPECT_EQ(mFramework.CurrentKind(), 2);
    EXPECT_EQ(mFramework.Current()->setting, 4);

    mFramework.MakeCurrent(13);
    mEraser->setting = 9;
    SelectPreviousUsedTool(); // records the eraser, then goes back to the brush
    EXPECT_EQ(mFramework.CurrentKind(), 2);
    EXPECT_EQ(mFramework.Current()->setting, 4);
    SelectPreviousUsedTool();
    EXPECT_EQ(mFramework.CurrentKind(), 13);
    EXPECT_EQ(mFramework.Current()->setting, 9);
    SelectPreviousUsedTool();
    EXPECT_EQ(mFramework.CurrentKind(), 2);
    EXPECT_EQ(GetUsedToolCount(), 2);
}

} // namespace

TEST_F(UsedTools, TheHistoryIconIsTheNewestStatesAfterRecordingTheCurrentOne) {
    const cRGBABlock icon(3, 2, 0);
    PaintWith(1);
    PushUsedToolState(&icon);
    const int32_t count = GetUsedToolCount();
    const cRGBABlock* shown = GetUsedToolIcon();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Width(), 3);
    EXPECT_EQ(GetUsedToolCount(), count);
    // A state not recorded yet is recorded first; it has no icon of its own here.
    mFramework.Current()->setting = 2;
    EXPECT_EQ(GetUsedToolIcon(), nullptr);
    EXPECT_EQ(GetUsedToolCount(), count + 1);
    EXPECT_EQ(SettingAt(0), 2);
}

namespace {

// The image-choice popup: answers with a set choice and keeps what it was shown.
class cHistoryPopup : public nSetupPanels::cSetupPanelHooks {
public:
    bool ShowImagePopup(const cPointerArray& images, int32_t width, int32_t& chosen, int32_t x, int32_t y) override {
        mShown++;
        mWidths.clear();
        for (int32_t i = 0; i < images.Count(); i++) {
            const auto* image = static_cast<const cRGBABlock*>(images[i]);
            mWidths.push_back(image != nullptr ? image->Width() : -1);
        }
        mWidth = width;
        mX = x;
        mY = y;
        chosen = mAnswer;
        return mAnswer >= 0;
    }
    int32_t mAnswer = -1;
    int32_t mShown = 0;
    // The width of each image shown, -1 for none.
    std::vector<int32_t> mWidths;
    int32_t mWidth = 0;
    int32_t mX = 0;
    int32_t mY = 0;
};

bool gClearAnswer = false;
bool gClearAsked = false;
bool AnswerClear(const cWString&, const cWString&, const cWString&) {
    gClearAsked = true;
    return gClearAnswer;
}

class UsedToolsPopup : public UsedTools {
protected:
    void SetUp() override {
        UsedTools::SetUp();
        nSetupPanels::InstallHooks(&mPopup);
        nBase::nUserInteraction::SetYesNoHook(AnswerClear);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        nSetupPanels::InstallHooks(nullptr);
        GetInputState().windowX = 0;
        GetInputState().windowY = 0;
        UsedTools::TearDown();
    }
    cHistoryPopup mPopup;
};

// The popup lists the states' icons newest first (the current state recorded first), then the clearing icon, at
// the pointer moved left by one and a half of the widest icon; a choice makes that state current, the last entry
// empties the history after the question, and cancelling changes nothing.
TEST_F(UsedToolsPopup, ItemsAndChoices) {
    struct cCase {
        const char* name;
        int32_t answer;
        bool yes;
        int32_t count;
        int32_t setting;
        bool asked;
    };
    const std::vector<cCase> cases = {
        {"cancelled", -1, false, 3, 3, false},
        {"the oldest state chosen", 2, false, 3, 1, false},
        {"clearing refused", 3, false, 3, 3, true},
        {"clearing accepted", 3, true, 0, 3, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreeUsedToolsHistory();
        const cRGBABlock narrow(10, 4, 0);
        const cRGBABlock wide(30, 4, 0);
        PaintWith(1);
        PushUsedToolState(&narrow);
        PaintWith(2);
        PushUsedToolState(&wide);
        mFramework.Current()->setting = 3;
        GetInputState().windowX = 200;
        GetInputState().windowY = 100;
        mPopup.mAnswer = c.answer;
        gClearAnswer = c.yes;
        gClearAsked = false;

        PopupUsedTools();
        // The current state has no icon here; the clearing icon is the theme's, which the test set lacks.
        EXPECT_EQ(mPopup.mWidths, (std::vector<int32_t>{-1, 30, 10, -1}));
        EXPECT_EQ(mPopup.mWidth, 960);
        EXPECT_EQ(mPopup.mX, 200 - (3 * 30 / 2 + 3));
        EXPECT_EQ(mPopup.mY, 102);

        EXPECT_EQ(GetUsedToolCount(), c.count);
        EXPECT_EQ(mFramework.CurrentKind(), 2);
        EXPECT_EQ(mFramework.Current()->setting, c.setting);
        EXPECT_EQ(gClearAsked, c.asked);
    }

    // Near the main window's left edge the popup stays on it; an empty history after the push shows nothing.
    GetInputState().windowX = 5;
    mPopup.mAnswer = -1;
    PopupUsedTools();
    EXPECT_EQ(mPopup.mX, 0);
    const int32_t shown = mPopup.mShown;
    mFramework.Current()->canCompare = false; // (a chosen state replaced the brush record)
    FreeUsedToolsHistory();
    PopupUsedTools();
    EXPECT_EQ(mPopup.mShown, shown);
}

} // namespace
