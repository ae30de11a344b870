#include "app/used_tools.h"

#include <gtest/gtest.h>

#include "app/internal/tool_seams_test_support.h"
#include "app/tool_snapshot.h"
#include "image/rgba_block.h"

// The history runs against the fake tool framework of the test support: a state is the brush's one setting.
namespace {

using cFakeTool = cFakeToolFramework::cFakeTool;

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

    cFakeTool* mBrush = nullptr;
    cFakeTool* mEraser = nullptr;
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
