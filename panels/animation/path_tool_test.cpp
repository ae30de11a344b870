// The path tool on a point parameter's track: the pen picks the key whose handle is nearest within 8 pixels and a
// drag moves that key's point only; a press away from the keys moves nothing; the second button ends the tool; a
// track that is no point track is refused; and the parameter going away ends the tool that edits its track.
#include "panels/animation/path_tool.h"

#include <gtest/gtest.h>

#include "document/internal/clip_test_support.h"
#include "effects/filters/center_blur_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_test_support.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/path_menu.h"
#include "foundation/internal/text_test_support.h"
#include "shell/input_queue.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/shape.h"

namespace {

struct cToolKey {
    double time, x, y;
};
constexpr cToolKey kToolKeys[] = {{0, 100, 150}, {10, 240, 220}, {20, 250, 225}};

class PathToolTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(400, 300, u"clip");
        mBlur = new nFilterStack::cFSFCenterBlur(&mStack);
        mStack.AddFilter(mBlur);
        for (const cToolKey& key : kToolKeys)
            nParameterTest::KeyAt(*mBlur->Centre(), key.time, nFilterStack::cPathPoint2D{key.x, key.y, 0});
        mTrack = mBlur->Centre()->KeyTrackIds()[0];
        cPathMenuHooks hooks;
        hooks.releasePathTool = ForgetPathToolTrack;
        SetPathMenuHooks(hooks);
    }
    void TearDown() override {
        EndCallbackTool();
        SetPathMenuHooks({});
        mStack.DeleteAllFilters();
        cClipTest::TearDown();
    }

    // A pen event handed to the current shape as the canvas hands it (the clip has no view: canvas pixels are
    // screen pixels).
    static void Pen(double x, double y, uint32_t buttons) {
        cPenEvent event(x, y);
        event.buttons = buttons;
        CallShapePenEvent(GetCurrentShape(), event);
    }
    cToolKey Key(int32_t index) const {
        cKeyList* keys = mBlur->KeyList();
        const double time = keys->KeyTime(mTrack, index);
        cKeyArgs point;
        keys->EvaluateTrack(mTrack, time, &point);
        return {time, point.d[0], point.d[1]};
    }
    void ExpectKeys(const cToolKey (&expected)[3]) const {
        ASSERT_EQ(mBlur->KeyList()->KeyCount(mTrack), 3);
        for (int32_t i = 0; i < 3; ++i) {
            const cToolKey key = Key(i);
            EXPECT_EQ(key.time, expected[i].time) << i;
            EXPECT_DOUBLE_EQ(key.x, expected[i].x) << i;
            EXPECT_DOUBLE_EQ(key.y, expected[i].y) << i;
        }
    }

    cFilterStack mStack{cWString(u"stack")};
    nFilterStack::cFSFCenterBlur* mBlur = nullptr;
    int32_t mTrack = 0;
};

TEST_F(PathToolTest, ThePenPicksTheNearestKeyAndADragMovesItsPointOnly) {
    ASSERT_TRUE(StartPathTool(mBlur->KeyList(), mTrack, "CenterBlur - centre"));
    ASSERT_TRUE(IsPathToolActive());
    EXPECT_EQ(GetPathToolKeyList(), mBlur->KeyList());
    EXPECT_EQ(GetPathToolTrack(), mTrack);

    // 9 pixels from the first key is too far: nothing is picked and the drag moves nothing.
    Pen(109, 150, 1);
    EXPECT_EQ(GetPathToolPickedKey(), -1);
    Pen(150, 100, 1);
    Pen(150, 100, 0);
    ExpectKeys(kToolKeys);

    // Between the second key (5 pixels away) and the third (6.3 away) the second is picked; the drag carries it by
    // the pen's travel, without jumping to the pen.
    Pen(244, 223, 1);
    EXPECT_EQ(GetPathToolPickedKey(), 1);
    Pen(264, 203, 1);
    Pen(284, 193, 1);
    Pen(284, 193, 0);
    ExpectKeys({kToolKeys[0], {10, 280, 190}, kToolKeys[2]});
    EXPECT_TRUE(IsPathToolActive());

    // The second button ends it.
    Pen(10, 10, 2);
    EXPECT_FALSE(IsPathToolActive());
    EXPECT_EQ(GetPathToolKeyList(), nullptr);
}

TEST_F(PathToolTest, OnlyAPointTrackIsEditedAndItsParameterGoingAwayEndsTheTool) {
    ASSERT_TRUE(StartPathTool(mBlur->KeyList(), mTrack, "CenterBlur - centre"));
    // A track the list does not hold, or one that holds no points, is refused; the running tool goes on.
    const int32_t amount =
        mBlur->KeyList()->TrackIdAt(1) != mTrack ? mBlur->KeyList()->TrackIdAt(1) : mBlur->KeyList()->TrackIdAt(0);
    ASSERT_NE(amount, 0);
    EXPECT_FALSE(StartPathTool(mBlur->KeyList(), amount, "CenterBlur - amount"));
    EXPECT_FALSE(StartPathTool(mBlur->KeyList(), 12345678, "none"));
    EXPECT_TRUE(IsPathToolActive());
    EXPECT_EQ(GetPathToolTrack(), mTrack);

    // The filter deleted with its centre: the tool ends rather than keep the list it edited.
    mStack.RemoveFilter(mBlur);
    delete mBlur;
    mBlur = nullptr;
    EXPECT_FALSE(IsPathToolActive());
    Pen(240, 220, 1);
}

} // namespace
