#include "timeline/timeline_view_drags.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "gui/interface_scale.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_view_state.h"

namespace {

namespace nG = nTimelineGeometry;

// The current clip with layers over [0, 9], [0, 0] and [-5, 49] (the pointer's frames are -5 to 49) and the rows'
// area attached: a time-bar column 400 pixels wide, 30 pixels of rows.
class TimelineViewDrags : public cClipTest {
protected:
    void SetUp() override {
        mScale = GetUiScale();
        SetUiScale(1);
        OpenDocument(8, 8, u"view drags");
        RemoveAllLayers(mClip);
        mA = AddSpanLayer(mClip, 8, cLayer::kTypeSequence, 0, 9);
        AddSpanLayer(mClip, 8, cLayer::kTypeImage, 0, 0);
        AddSpanLayer(mClip, 8, cLayer::kTypeSequence, -5, 49);
        mClip->mCurrentLayer = mA;
        GetTimelineLayers().Attach(nullptr, 400, kAreaHeight);
    }
    void TearDown() override {
        SetTimelineTransport(nullptr);
        GetTimelineLayers().TakeRedrawRequests();
        GetTimelineLayers().Detach();
        GetTimelineNotes().SetClip(nullptr);
        ForgetTimelineViewState(mClip);
        cClipTest::TearDown();
        SetUiScale(mScale);
    }
    cTimelineViewState& View() { return *GetTimelineViewState(mClip); }

    static constexpr int32_t kAreaHeight = 30;
    int32_t mScale = 1;
    cLayer* mA = nullptr;
};

TEST_F(TimelineViewDrags, PanFollowsThePointerWithinItsLimits) {
    const int32_t total = nG::TotalRowHeight(mClip, GetTimelineLayers().GetTracks());
    ASSERT_GT(total, kAreaHeight + 20);
    const int32_t lowest = total - kAreaHeight;
    struct cCase {
        bool horizontal;
        bool vertical;
        int32_t x;
        int32_t y;
        int32_t scroll;
        int32_t verticalScroll;
    };
    // Pressed at (200, 10) with the scrolls at 100 and 10; horizontal limits [-34, 2000].
    const cCase cases[] = {
        {true, true, 150, 10, 150, 10},
        {true, true, 500, 10, -34, 10},              // held at the lowest scroll
        {true, true, -5000, 10, 2000, 10},           // held at the highest scroll
        {true, true, 200, -1000, 100, lowest},       // held at total - area height
        {true, true, 200, 15, 100, 5},               //
        {true, true, 200, 500, 100, 0},              // never above the first row
        {true, true, INT_MIN, INT_MAX, 2000, 0},     // released far outside: no overflow, both held
        {true, true, INT_MAX, INT_MIN, -34, lowest}, //
        {false, true, 0, 0, 100, 20},                // the horizontal switch off
        {true, false, 0, 0, 300, 10},                // the vertical switch off
    };
    for (const cCase& c : cases) {
        for (const bool end : {false, true}) {
            View().mHorizontalScroll = 100;
            View().mVerticalScroll = 10;
            cTimelineDragPan drag(c.horizontal, c.vertical, 200, 10, 100, 10, 400, kAreaHeight, total, -34, 2000);
            if (end) {
                drag.End(c.x, c.y, 1, 0);
            } else {
                drag.Move(c.x, c.y, 1, 0);
            }
            EXPECT_EQ(View().mHorizontalScroll, c.scroll) << c.x << "," << c.y << " end " << end;
            EXPECT_EQ(View().mVerticalScroll, c.verticalScroll) << c.x << "," << c.y << " end " << end;
            EXPECT_TRUE(drag.Cancel());
            EXPECT_EQ(View().mHorizontalScroll, c.scroll);
        }
    }
}

TEST_F(TimelineViewDrags, ZoomKeepsTheAnchorUnderThePressWithinItsLimits) {
    struct cCase {
        double zoom;    // at the press
        int32_t scroll; // at the press
        int32_t pressX;
        int32_t dx; // pointer from the press
        bool toggle;
        int32_t expected; // scroll after the move
    };
    const cCase cases[] = {
        {1.0, 100, 200, 0, false, 100},
        {1.0, 100, 200, 100, false, 100}, // 1.005^100 would pass 1: held at 1, nothing moves
        {1.0, 100, 200, -100, false, -18},
        {1.0, 100, 200, -600, true, -185},
        {1.0, 100, 200, -600, false, -44}, // no further left than the layers need (frame -5 and 34 pixels)
        {0.5, -100, 200, 100, false, -36},
        {0.5, -100, 200, -1000, true, -199},
        {0.5, -100, 200, -1000, false, -100}, // already further left: kept
        {0.02, 0, 40, 300, false, 138},
    };
    for (const cCase& c : cases) {
        View().mZoom = c.zoom;
        View().mHorizontalScroll = c.scroll;
        const double anchor = (c.pressX + c.scroll) / (40.0 * c.zoom);
        cTimelineDragZoom drag(c.pressX, anchor, c.zoom);
        drag.Move(c.pressX + c.dx, 5, 2, c.toggle ? 2 : 0);
        const double zoom = std::fmin(std::fmax(c.zoom * std::pow(1.005, c.dx), 0.005), 1.0);
        EXPECT_DOUBLE_EQ(View().mZoom, zoom) << c.zoom << " " << c.dx;
        EXPECT_EQ(View().mHorizontalScroll, c.expected) << c.zoom << " " << c.dx;
        // The notes strip follows the frame width.
        EXPECT_DOUBLE_EQ(GetTimelineNotes().mScale, 1.0 / zoom) << c.zoom << " " << c.dx;
        if (c.toggle) {
            EXPECT_NEAR(nG::FrameAtXReal(c.pressX, nG::FrameWidth(zoom), View().mHorizontalScroll), anchor,
                        1.0 / nG::FrameWidth(zoom));
        }
        EXPECT_TRUE(drag.Cancel());
    }
    // Dragging 100 pixels right multiplies the zoom by about 1.647; the release acts as a move.
    View().mZoom = 0.25;
    View().mHorizontalScroll = 0;
    cTimelineDragZoom drag(100, 10.0, 0.25);
    drag.End(200, 0, 2, 0);
    EXPECT_NEAR(View().mZoom, 0.25 * 1.647, 0.001);
    // A pointer far outside the window neither overflows nor leaves the limits.
    drag.Move(INT_MIN, 0, 2, 0);
    EXPECT_DOUBLE_EQ(View().mZoom, 0.005);
    drag.Move(INT_MAX, 0, 2, 0);
    EXPECT_DOUBLE_EQ(View().mZoom, 1.0);
}

TEST_F(TimelineViewDrags, ScrubMakesThePointersFrameCurrentHeldToTheClip) {
    struct cCase {
        int32_t x;
        int32_t frame;
    };
    // Zoom 1 (40 pixels a frame) scrolled 200 pixels left: frame -5 starts at x 0.
    const cCase cases[] = {
        {200, 0}, {239, 0}, {240, 1}, {1160, 24},  {2159, 48},    {2160, 49},    {40000, 49},
        {80, -3}, {0, -5},  {-1, -5}, {-3000, -5}, {INT_MIN, -5}, {INT_MAX, 49},
    };
    View().mZoom = 1.0;
    View().mHorizontalScroll = -200;
    mClip->mCurrentFrame = 3;
    cTimelineDragScrub* drag = StartScrubDrag(200, 5);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(mClip->mCurrentFrame, 0);
    for (const cCase& c : cases) {
        drag->Move(c.x, 5, 1, 0);
        EXPECT_EQ(mClip->mCurrentFrame, c.frame) << c.x;
    }
    // Released outside the panel: the frame there, held to the clip.
    drag->End(INT_MAX, -400, 1, 0);
    EXPECT_EQ(mClip->mCurrentFrame, 49);
    delete drag;
    // Cancel and a release with button 2 go back to the frame of the press.
    drag = StartScrubDrag(400, 5);
    drag->Move(1000, 5, 1, 0);
    EXPECT_EQ(mClip->mCurrentFrame, 20);
    EXPECT_TRUE(drag->Cancel());
    EXPECT_EQ(mClip->mCurrentFrame, 49);
    delete drag;
    drag = StartScrubDrag(400, 5);
    EXPECT_EQ(mClip->mCurrentFrame, 5);
    drag->End(1000, 5, 2, 0);
    EXPECT_EQ(mClip->mCurrentFrame, 49);
    delete drag;
}

// The transport as the playback controller would be: play frames are the clip's frames counted from 1000.
class cRecordingTransport : public cTimelineTransport {
public:
    void StopPlayers() override { calls.push_back("stop"); }
    int32_t GetPlayScope() override { return 2; }
    int32_t ToPlayFrame(int32_t frame) override { return frame + 1000; }
    void SetFrame(int32_t playFrame) override { shown.push_back(playFrame); }
    void Seek(int32_t playFrame) override { sought.push_back(playFrame); }
    void ResetPlayers(int32_t playScope) override { calls.push_back("reset " + std::to_string(playScope)); }
    std::vector<std::string> calls;
    std::vector<int32_t> shown;
    std::vector<int32_t> sought;
};

TEST_F(TimelineViewDrags, ScrubDrivesTheTransportAndResetsItsPlayers) {
    cRecordingTransport transport;
    SetTimelineTransport(&transport);
    View().mZoom = 1.0;
    View().mHorizontalScroll = 0;
    mClip->mCurrentFrame = 7;
    struct cCase {
        int32_t fieldMode;
        int32_t x;
        int32_t button;
        int32_t pressFrame;
        int32_t shown; // at the press and after the move to x
        int32_t sought;
    };
    const cCase cases[] = {
        {0, 100, 1, 1007, 1002, 1002},  {0, 100, 2, 1007, 1002, 1007}, // button 2: back to the press
        {1, 100, 1, 2014, 2005, 2005},  // fields: frame 2's right half is its second field
        {1, 90, 1, 2014, 2004, 2004},   // its left half the first
        {2, 90, 2, 2015, 2004, 2015},   // pressed on the second field of frame 7
        {0, 5000, 1, 1007, 1049, 1049}, // past the clip's end
    };
    for (const cCase& c : cases) {
        mClip->mFieldDisplayMode = c.fieldMode;
        transport = cRecordingTransport();
        cTimelineDragScrub* drag = StartScrubDrag(c.x, 5);
        ASSERT_NE(drag, nullptr);
        ASSERT_EQ(transport.shown.size(), 1u);
        EXPECT_EQ(transport.shown[0], c.shown) << c.x;
        drag->End(c.x, 5, c.button, 0);
        ASSERT_EQ(transport.sought.size(), 1u);
        EXPECT_EQ(transport.sought[0], c.sought) << c.x << " button " << c.button;
        EXPECT_EQ(transport.calls, (std::vector<std::string>{"stop", "reset 2"}));
        delete drag;
        // Cancel goes back to the frame of the press.
        transport = cRecordingTransport();
        drag = StartScrubDrag(c.x, 5);
        EXPECT_TRUE(drag->Cancel());
        EXPECT_EQ(transport.sought, std::vector<int32_t>{c.pressFrame});
        EXPECT_EQ(transport.calls, (std::vector<std::string>{"stop", "reset 2"}));
        delete drag;
    }
    mClip->mFieldDisplayMode = 0;
}

} // namespace
