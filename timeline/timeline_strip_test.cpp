/*
 * Drives the timeline strip base class through a small concrete strip attached to a requester
 * window. The tests change it with setters or hand-made events and read back its scroll, zoom,
 * dirty mark and build counts. Horizontal pans leave the strip through a global hook that the
 * fixture installs, while vertical scrolling comes back through the strip's own row callback.
 * Redraws happen in the idle pass, so idle callbacks must run before they are counted.
 */
#include "timeline/timeline_strip.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"

namespace {

// A strip whose content is a fixed height; it counts its builds and redraws and records where its rows went.
class cTestStrip : public cTimelineStrip {
public:
    explicit cTestStrip(bool scroller, int32_t contentHeight) : cTimelineStrip(scroller), mHeight(contentHeight) {}
    void ScrollRowsTo(int32_t verticalScroll) override { mRowsAt.push_back(verticalScroll); }
    // The height goes into mContentHeight as well as the result; with 300 the tests expect the
    // scroll to end at 300 less the window's inner height.
    int32_t BuildHeaders() override {
        ++mHeaderBuilds;
        mContentHeight = mHeight;
        return mHeight;
    }
    void BuildTimeAreas() override { ++mTimeBuilds; }
    void Redraw() override { ++mRedraws; }

    int32_t mHeight;
    int32_t mHeaderBuilds = 0;
    int32_t mTimeBuilds = 0;
    int32_t mRedraws = 0;
    std::vector<int32_t> mRowsAt;
};

// The hook's lambda captures nothing and records here, so SetUp has to empty the list or one
// test's pans would count in the next.
std::vector<int32_t> gTimelineScrolls;

class TimelineStrip : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        mWindow = CreateRequesterXY(50, 50, 400, 100, 0, cWString(u"Strip"), Accept);
        ASSERT_NE(mWindow, nullptr);
        gTimelineScrolls.clear();
        SetTimelineScrollHook([](int32_t dx, int32_t dy) {
            EXPECT_EQ(dy, 0);
            gTimelineScrolls.push_back(dx);
        });
    }
    void TearDown() override {
        SetTimelineScrollHook(nullptr);
        cRequesterScreenTest::TearDown();
    }
    int32_t Visible() const {
        int32_t width = 0;
        int32_t height = 0;
        mWindow->GetInnerSize(&width, &height);
        return height;
    }
    // Calls the strip directly rather than through the window, so the result is the strip's own
    // answer. The codes used are 160 press, 161 move, 162 release and 260 wheel, with value
    // holding the wheel steps.
    static int64_t Send(cTimelineStrip& strip, cAIRequester* window, uint32_t code, double x, double y,
                        int32_t modifiers = 0, int32_t value = 0) {
        cAIPointerEvent event;
        event.x = x;
        event.y = y;
        event.modifiers = modifiers;
        event.value = value;
        return strip.HandleEvent(window, code, &event);
    }

    cAIRequester* mWindow = nullptr;
};

TEST_F(TimelineStrip, AttachBuildsTheBandAndMarksItDirty) {
    cTestStrip strip(true, 300);
    EXPECT_DOUBLE_EQ(strip.mFramesPerPixel, 8.0);
    EXPECT_EQ(strip.mSplitX, 100);
    strip.Attach(nullptr, mWindow, 120, 33.0, 40.0);
    EXPECT_EQ(cAIRequester::GetUserData(mWindow), &strip);
    EXPECT_EQ(strip.mHeaderBuilds, 1);
    EXPECT_EQ(strip.mTimeBuilds, 1);
    EXPECT_EQ(strip.mContentHeight, 300);
    EXPECT_DOUBLE_EQ(strip.mFramesPerPixel, 1.0 / 40.0);
    EXPECT_EQ(strip.mDirty, 1);
    // The idle pass redraws an attached dirty strip once.
    RunIdleCallbacks();
    RunIdleCallbacks();
    EXPECT_EQ(strip.mRedraws, 1);
    EXPECT_EQ(strip.mDirty, 0);
    // Pixels and frames on the one axis: frame f starts at f x 40 - 33.
    EXPECT_DOUBLE_EQ(strip.PixelOfFrame(3), 87.0);
    EXPECT_DOUBLE_EQ(strip.FrameAtPixel(87.0), 3.0);
    // The closing window detaches the strip; a detached dirty strip is not drawn.
    EXPECT_EQ(mWindow->SendEvent(101, nullptr), cTimelineStrip::kNotConsumed);
    EXPECT_EQ(strip.mWindow, nullptr);
    EXPECT_EQ(cAIRequester::GetUserData(mWindow), nullptr);
    // The scroll changes from 33 to 10, which marks even a detached strip dirty; the idle pass
    // then has to clear the mark without calling Redraw.
    strip.SetHorizontalScroll(10.0);
    RunIdleCallbacks();
    EXPECT_EQ(strip.mRedraws, 1);
    EXPECT_EQ(strip.mDirty, 0);
}

TEST_F(TimelineStrip, ViewSettersMarkDirtyOnlyOnAChange) {
    cTestStrip strip(false, 10);
    strip.mDirty = 0;
    // The setter takes pixels per frame but stores and returns the inverse: 1 / 0.125 is the 8.0
    // the strip starts with, so nothing changes, while 20 gives 0.05.
    EXPECT_DOUBLE_EQ(strip.SetPixelsPerFrame(0.125), 8.0);
    EXPECT_EQ(strip.mDirty, 0);
    EXPECT_DOUBLE_EQ(strip.SetPixelsPerFrame(20.0), 0.05);
    EXPECT_EQ(strip.mDirty, 1);
    strip.mDirty = 0;
    strip.SetHorizontalScroll(0.0);
    EXPECT_EQ(strip.mDirty, 0);
    strip.SetHorizontalScroll(-4.0);
    EXPECT_EQ(strip.mDirty, 1);
    // Detached, SetView only stores.
    strip.SetView(nullptr, 12.0, 10.0);
    EXPECT_EQ(strip.mHeaderBuilds, 0);
    EXPECT_DOUBLE_EQ(strip.mFramesPerPixel, 0.1);
    // Attached, it builds the band again.
    strip.Attach(nullptr, mWindow, 100, 0.0, 10.0);
    strip.SetView(nullptr, 5.0, 20.0);
    EXPECT_EQ(strip.mHeaderBuilds, 2);
    EXPECT_DOUBLE_EQ(strip.mHorizontalScroll, 5.0);
    EXPECT_EQ(cAIRequester::GetUserData(mWindow), &strip);
}

TEST_F(TimelineStrip, WheelAndScrollerStayInsideTheContent) {
    cTestStrip strip(true, 300);
    strip.Attach(nullptr, mWindow, 100, 0.0, 40.0);
    const int32_t limit = 300 - Visible();
    ASSERT_GT(limit, 20);
    struct cCase {
        int32_t steps;
        int32_t scroll;
    };
    // The cases run in order, each from the scroll the last one left. A step is 10 pixels and a
    // negative count scrolls down: from 10, -1000 steps ask for 10010 and stop at limit.
    const cCase cases[] = {{1, 0}, {-1, 10}, {-1, 20}, {1, 10}, {-1000, limit}, {-1, limit}, {1000, 0}};
    for (const cCase& c : cases) {
        EXPECT_EQ(Send(strip, mWindow, 260, 0, 0, 0, c.steps), cTimelineStrip::kConsumed);
        EXPECT_EQ(strip.mVerticalScroll, c.scroll) << c.steps;
        EXPECT_EQ(strip.mRowsAt.back(), c.scroll);
    }
    int32_t total = 0;
    int32_t visible = 0;
    int32_t position = 0;
    // Wrong values go in first, so that the 300 and 30 read back must have been written by the
    // wheel event.
    mWindow->SetScrollerValues(cTimelineStrip::kScrollerId, 1, 1, 1);
    Send(strip, mWindow, 260, 0, 0, 0, -3);
    mWindow->GetScrollerValues(cTimelineStrip::kScrollerId, &total, &visible, &position);
    EXPECT_EQ(total, 300);
    EXPECT_EQ(position, 30);
    // The scroller's own moves position the rows.
    cAIScrollEvent moved;
    moved.gadget = cTimelineStrip::kScrollerId;
    moved.valueY = 55;
    EXPECT_EQ(strip.HandleEvent(mWindow, 213, &moved), cTimelineStrip::kNotConsumed);
    EXPECT_EQ(strip.mVerticalScroll, 55);
    EXPECT_EQ(strip.mRowsAt.back(), 55);
    // Content shorter than the window never scrolls.
    cTestStrip small(false, 20);
    small.Attach(nullptr, mWindow, 100, 0.0, 40.0);
    // Five steps ask for 50, but the content's 20 less the window's height is below 0, so the
    // range shrinks to 0 alone.
    Send(small, mWindow, 260, 0, 0, 0, -5);
    EXPECT_EQ(small.mVerticalScroll, 0);
}

TEST_F(TimelineStrip, AltDragPansTheTimelineAndTheRows) {
    cTestStrip strip(true, 500);
    strip.Attach(nullptr, mWindow, 100, 0.0, 40.0);
    // A press without Alt starts nothing.
    EXPECT_EQ(Send(strip, mWindow, 160, 200, 50), cTimelineStrip::kNotConsumed);
    EXPECT_EQ(Send(strip, mWindow, 161, 170, 40), cTimelineStrip::kNotConsumed);
    EXPECT_TRUE(gTimelineScrolls.empty());
    // 30 pixels left and 25 up over several moves: the timeline scrolls by +30 in all, the rows follow the
    // distance from the press.
    strip.mVerticalScroll = 10;
    // Modifier 4 is Alt and is needed for the press alone; the moves that follow send none. The
    // rows end at 10 + (50 - 25) = 35.
    EXPECT_EQ(Send(strip, mWindow, 160, 200, 50, 4), cTimelineStrip::kConsumed);
    EXPECT_EQ(Send(strip, mWindow, 161, 190, 45), cTimelineStrip::kConsumed);
    EXPECT_EQ(Send(strip, mWindow, 161, 181, 35), cTimelineStrip::kConsumed);
    EXPECT_EQ(Send(strip, mWindow, 162, 170, 25), cTimelineStrip::kConsumed);
    int32_t sum = 0;
    for (int32_t dx : gTimelineScrolls) {
        sum += dx;
    }
    EXPECT_EQ(sum, 30);
    EXPECT_EQ(strip.mVerticalScroll, 35);
    // The release ended the pan.
    EXPECT_EQ(Send(strip, mWindow, 161, 100, 0), cTimelineStrip::kNotConsumed);
    EXPECT_EQ(strip.mVerticalScroll, 35);
    // A pan above the top stops at 0.
    Send(strip, mWindow, 160, 0, 0, 4);
    Send(strip, mWindow, 162, 0, 500);
    EXPECT_EQ(strip.mVerticalScroll, 0);
}

TEST_F(TimelineStrip, EventsOfAWindowWithoutAStripAreNotConsumed) {
    cTestStrip strip(false, 10);
    strip.Attach(nullptr, mWindow, 100, 0.0, 40.0);
    strip.Detach();
    cAIPointerEvent wheel;
    wheel.value = 1;
    // Goes through the window, because Send would reach the detached strip directly.
    EXPECT_EQ(mWindow->SendEvent(260, &wheel), cTimelineStrip::kNotConsumed);
}

} // namespace
