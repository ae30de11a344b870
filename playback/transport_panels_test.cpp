// The transport panels on a controller of a clip of 100 frames: the timeline strip's scale, bars and presses, the
// main panel's buttons reaching the controller, and the compact strip's layout by width and its buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "config/system_message.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "document/undo.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "playback/internal/playback_test_support.h"
#include "playback/remote_control.h"
#include "playback/remote_panel.h"
#include "playback/simple_remote.h"
#include "playback/timeline_button.h"
#include "shell/input_queue.h"

namespace {

using nPlaybackTest::gNow;
using nPlaybackTest::kRate;
using nPlaybackTest::TestClock;
using nPlaybackTest::TestSleep;

constexpr int32_t kPanelClipSize = 8;
constexpr int32_t kPanelFrames = 100;
constexpr int32_t kStripWidth = 300;
constexpr int32_t kStripHeight = 20;

std::vector<int32_t> gPresentedFrames;
void RecordPresentedFrame(int32_t frame, double) {
    gPresentedFrames.push_back(frame);
}
int32_t IgnoreWarning(const cWString&) {
    return 1;
}
int64_t HostEvent(cAIRequester*, uint32_t, void*) {
    return 1;
}
bool gMenuAnswer = true;
bool TestBookmarkMenu() {
    return gMenuAnswer;
}

TEST(TimeLineScale, MapsColumnsAndFramesAndWidensNarrowBars) {
    struct cCase {
        int32_t first, last;
        bool field;
        int32_t width;
        int32_t pixelsPerFrame;
        int32_t column, position; // a press at column stands for position
        int32_t frame, left, right; // frame's bar
    };
    const cCase cases[] = {
        {0, 99, false, 300, 3, 0, 0, 0, -2, 5},        // 3 pixels per frame: bars widen to 7
        {0, 99, false, 300, 3, 2, 0, 99, 295, 302},    // the last frame's bar reaches past the edge
        {0, 99, false, 300, 3, 299, 99, 50, 148, 155},
        {0, 9, false, 100, 10, 35, 3, 3, 30, 40},      // wide bars stay as they are
        {10, 19, false, 100, 10, 5, 10, 12, 20, 30},   // the range starts at frame 10
        {0, 19, true, 100, 10, 35, 6, 3, 30, 40},      // fields: 20 positions are 10 frames; a column gives a position
        {0, 599, false, 300, 0, 150, 300, 0, -2, 2},   // more frames than columns: the columns spread over the range
    };
    for (const cCase& c : cases) {
        const cTimeLineScale scale{c.first, c.last, c.field, c.width};
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " width " << c.width);
        EXPECT_EQ(scale.PixelsPerFrame(), c.pixelsPerFrame);
        EXPECT_EQ(scale.PositionAtColumn(c.column), c.position);
        int32_t left = 0, right = 0;
        scale.Bar(c.frame, &left, &right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

class TransportPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInputQueue();
        SetUiScale(1);
        gNow = 100.0;
        gPresentedFrames.clear();
        gMenuAnswer = true;
        nPlayback::SetRemoteClock(TestClock, TestSleep);
        // These cases play directly, paced by the test clock; buffered playback has its own cases.
        cRemoteControl::SetDirectMode(true);
        nPlayback::SetFramePresentedHook(RecordPresentedFrame);
        nPlayback::SetBookmarkMenu(TestBookmarkMenu);
        SetSystemWarningHook(IgnoreWarning);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(kPanelClipSize, kPanelClipSize, kRate, 1.0, 0, 0);
        mClip = new cMultiProject(kPanelClipSize, kPanelClipSize, cWString(u"clip"), kRate, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mClip->mCurrentLayer = nullptr;
        RemoveAllLayers(mClip);
        cLayer* layer = NewTestLayer(
            mClip, kPanelClipSize, cLayer::kTypeSequence, "frames", 0, kPanelFrames - 1,
            [](int32_t f) {
                auto image = std::make_unique<cRGBABlock>(kPanelClipSize, kPanelClipSize);
                const uint32_t value = 0xff000000u | uint32_t(f);
                image->Fill(&value);
                return image;
            },
            [] { return std::make_unique<cRGBABlock>(kPanelClipSize, kPanelClipSize); });
        layer->mPreBehaviour = layer->mPostBehaviour = cLayer::kBehaviourNone;
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        mClip->mCurrentLayer = layer;
        mDrawing = new cStoryboard::cDrawing(nullptr, mClip); // the clip's marks live on its drawing
        mRemote = std::make_unique<cRemoteControl>(mDocument.get());
        mRemote->SetLoop(false);
    }
    void TearDown() override {
        DeleteRemotePanel();
        if (mHost != nullptr && IsRequesterValid(mHost))
            cAIRequester::Delete(mHost);
        mRemote.reset();
        delete mDrawing; // and the clip with it
        mDocument.reset();
        FreeAllUndoRecords();
        SetSystemWarningHook(nullptr);
        nPlayback::SetRemoteClock(nullptr, nullptr);
        cRemoteControl::SetDirectMode(false);
        nPlayback::SetFramePresentedHook(nullptr);
        nPlayback::SetBookmarkMenu(nullptr);
        ResetInputQueue();
    }

    // A strip of 300 x 20 pixels on its own window.
    cTimeLineButton* MakeStrip(int32_t mode = 1) {
        mHost = CreateChildRequesterAt(0, 0, kStripWidth + 20, kStripHeight + 20, 0, cWString(), HostEvent);
        EXPECT_NE(mHost, nullptr);
        cAIRequester* area = mHost->AddAreaWithCallbacksAt(13, 0, 0, kStripWidth, kStripHeight,
                                                           cTimeLineButton::HandleTimelineStripEvent, nullptr);
        EXPECT_NE(area, nullptr);
        return new cTimeLineButton(mRemote.get(), area, mode);
    }
    static void Strip(cTimeLineButton* strip, uint32_t code, int32_t x, int32_t y, int32_t buttons = 1,
                      int32_t modifiers = 0) {
        cAIPointerEvent event;
        event.gadget = 1;
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        event.modifiers = modifiers;
        cTimeLineButton::HandleTimelineStripEvent(strip->window, code, &event);
    }
    void GoTo(int32_t frame) {
        mRemote->BeginScrub();
        mRemote->GotoPosition(frame);
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cStoryboard::cDrawing* mDrawing = nullptr;
    std::unique_ptr<cRemoteControl> mRemote;
    cAIRequester* mHost = nullptr;
};

TEST_F(TransportPanelsTest, TheStripDrawsWidenedBarsAndSharesAFrameBetweenEqualMarks) {
    mRemote->SetMarkIn(10);
    mRemote->SetMarkOut(10);
    mRemote->SetMarkInEnabled(true);
    mRemote->SetMarkOutEnabled(true);
    GoTo(50);
    cTimeLineButton* strip = MakeStrip();
    ASSERT_NE(strip->Image(), nullptr);
    ASSERT_EQ(strip->Image()->Width(), kStripWidth);
    EXPECT_EQ(strip->pixelsPerFrame, 3);
    EXPECT_EQ(strip->cursorLeft, 148);
    EXPECT_EQ(strip->cursorRight, 155);
    // Frame 10 covers columns 30 to 33, widened to 28 to 35: the green half, then the red half.
    EXPECT_EQ(strip->markInLeft, 28);
    EXPECT_EQ(strip->markInRight, 31);
    EXPECT_EQ(strip->markOutLeft, 31);
    EXPECT_EQ(strip->markOutRight, 35);
    const cRGBABlock& image = *strip->Image();
    EXPECT_EQ(image.At(29, kStripHeight - 1), ArgbPixel(0xFF00FF00u));
    EXPECT_EQ(image.At(34, kStripHeight - 1), ArgbPixel(0xFFFF0000u));
    EXPECT_EQ(image.At(40, 0).a, 0); // nothing drawn away from the bars and the ruler
    EXPECT_EQ(mRemote->CountRemoteUIs(), 1);
    // The strip goes with its window, and leaves its controller.
    cAIRequester::Delete(mHost);
    mHost = nullptr;
    EXPECT_EQ(mRemote->CountRemoteUIs(), 0);
}

TEST_F(TransportPanelsTest, PressesOnTheStripScrubDragMarksAndToggleBookmarks) {
    cTimeLineButton* strip = MakeStrip();
    // A press and release go to the frame under the pointer.
    struct cCase {
        int32_t x, frame;
    };
    for (const cCase& c : {cCase{0, 0}, cCase{2, 0}, cCase{3, 1}, cCase{150, 50}, cCase{299, 99}}) {
        Strip(strip, 200, c.x, 8);
        Strip(strip, 201, c.x, 8);
        EXPECT_EQ(mRemote->GetCurrentPosition(), c.frame) << c.x;
    }
    // A right-button scrub returns to where it began; while held it shows the frames under the pointer.
    GoTo(20);
    gPresentedFrames.clear();
    Strip(strip, 200, 90, 8, 2);
    Strip(strip, 209, 120, 8, 2);
    Strip(strip, 201, 120, 8, 2);
    ASSERT_GE(gPresentedFrames.size(), size_t(2));
    EXPECT_EQ(gPresentedFrames[0], 30);
    EXPECT_EQ(gPresentedFrames[1], 40);
    EXPECT_EQ(mRemote->GetCurrentPosition(), 20);
    // Shift moves one frame towards the pointer.
    Strip(strip, 200, 200, 8, 1, 1);
    Strip(strip, 201, 63, 8, 1, 1);
    EXPECT_EQ(mRemote->GetCurrentPosition(), 21);
    // A press inside the mark-in bar of the bottom band drags the mark; the release sets it.
    mRemote->SetMarkIn(10);
    mRemote->SetMarkOut(40);
    mRemote->SetMarkInEnabled(true);
    mRemote->SetMarkOutEnabled(true);
    const int32_t current = mRemote->GetCurrentPosition();
    Strip(strip, 200, 31, kStripHeight - 1);
    Strip(strip, 209, 60, kStripHeight - 1);
    EXPECT_EQ(mRemote->GetMarkIn(), 20);
    Strip(strip, 201, 45, kStripHeight - 1);
    EXPECT_EQ(mRemote->GetMarkIn(), 15);
    EXPECT_EQ(mRemote->GetMarkOut(), 40);
    // The mark-out bar wins where the bars meet; the position did not move.
    Strip(strip, 200, 121, kStripHeight - 1);
    Strip(strip, 201, 150, kStripHeight - 1);
    EXPECT_EQ(mRemote->GetMarkOut(), 50);
    EXPECT_EQ(mRemote->GetCurrentPosition(), current);
    // A right press on the top band offers the bookmark: chosen twice it adds, then removes it.
    Strip(strip, 200, 30, 1, 2);
    ASSERT_EQ(mClip->mMarks.Count(), 1);
    EXPECT_EQ(mClip->mMarks[0], 10);
    EXPECT_EQ(strip->Image()->At(31, 0), ArgbPixel(0xFF4040FFu));
    Strip(strip, 200, 30, 1, 2);
    EXPECT_EQ(mClip->mMarks.Count(), 0);
    gMenuAnswer = false;
    Strip(strip, 200, 30, 1, 2);
    EXPECT_EQ(mClip->mMarks.Count(), 0);
}

class MainPanelTest : public TransportPanelsTest {
protected:
    void SetUp() override {
        TransportPanelsTest::SetUp();
        OpenRemotePanel(mRemote.get());
        mPanel = GetRemotePanel();
        ASSERT_NE(mPanel, nullptr);
        ASSERT_NE(mPanel->window, nullptr);
    }
    void Button(uint32_t code, int32_t gadget, int32_t buttons = 1, int32_t modifiers = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.buttons = buttons;
        event.modifiers = modifiers;
        cRemoteMainUI::HandleRemotePanelEvent(mPanel->window, code, &event);
    }
    void Click(int32_t gadget, int32_t buttons = 1, int32_t modifiers = 0) {
        Button(200, gadget, buttons, modifiers);
        Button(201, gadget, buttons, modifiers);
    }
    cRemoteMainUI* mPanel = nullptr;
};

TEST_F(MainPanelTest, ButtonsStepLoopPlayAndStop) {
    using namespace nRemotePanel;
    // The panel and its strip follow the controller.
    EXPECT_EQ(mRemote->CountRemoteUIs(), 2);
    EXPECT_TRUE(mPanel->window->mOpen);
    GoTo(5);
    Click(kNext);
    EXPECT_EQ(mRemote->GetCurrentPosition(), 6);
    Click(kPrevious);
    Click(kPrevious);
    EXPECT_EQ(mRemote->GetCurrentPosition(), 4);
    Click(kLast);
    EXPECT_EQ(mRemote->GetCurrentPosition(), kPanelFrames - 1);
    Click(kFirst);
    EXPECT_EQ(mRemote->GetCurrentPosition(), 0);
    EXPECT_EQ(cAIRequester::GetGadgetText(mPanel->window, kPosition), cWString(u"0"));

    Click(kLoop);
    EXPECT_TRUE(mRemote->IsLoopOn());
    EXPECT_TRUE(mPanel->window->IsGadgetSelected(kLoop));
    Click(kLoop);
    EXPECT_FALSE(mRemote->IsLoopOn());
    EXPECT_FALSE(mPanel->window->IsGadgetSelected(kLoop));

    // Play runs the clip to its end (the loop is off) and leaves the play button deselected.
    gPresentedFrames.clear();
    Click(kPlay);
    EXPECT_FALSE(mRemote->IsPlaying());
    ASSERT_FALSE(gPresentedFrames.empty());
    EXPECT_EQ(gPresentedFrames.back(), kPanelFrames - 1);
    EXPECT_FALSE(mPanel->window->IsGadgetSelected(kPlay));

    // During playback: the play button pauses; a left click on stop stays, a right click goes back home.
    GoTo(10);
    ASSERT_TRUE(mRemote->BeginPlayback(mRemote->GetCurrentFrame()));
    EXPECT_TRUE(mPanel->window->IsGadgetSelected(kPlay));
    for (int32_t i = 0; i < 30; ++i) {
        gNow += 1.0 / kRate;
        mRemote->DisplayTick();
    }
    Click(kPlay);
    EXPECT_TRUE(mRemote->IsPaused());
    const int32_t pausedAt = mRemote->GetPosition();
    EXPECT_GT(pausedAt, 10);
    Click(kStop, 2);
    EXPECT_FALSE(mRemote->IsPlaying());
    EXPECT_EQ(mRemote->GetCurrentPosition(), 10);
    ASSERT_TRUE(mRemote->BeginPlayback(mRemote->GetCurrentFrame()));
    for (int32_t i = 0; i < 5; ++i) {
        gNow += 1.0 / kRate;
        mRemote->DisplayTick();
    }
    const int32_t at = mRemote->GetPosition();
    Click(kStop);
    EXPECT_EQ(mRemote->GetCurrentPosition(), at);
}

TEST_F(MainPanelTest, RateButtonsAndFieldShowTheEffectiveRate) {
    using namespace nRemotePanel;
    struct cCase {
        double rate;
        int32_t button;
    };
    for (const cCase& c : {cCase{12.5, 27}, cCase{24, 29}, cCase{29.97, 0}, cCase{3.005, 22}}) {
        EXPECT_EQ(RateButtonFor(c.rate), c.button) << c.rate;
    }
    Click(27);
    EXPECT_DOUBLE_EQ(mRemote->GetEffectiveRate(), 12.5);
    EXPECT_TRUE(mPanel->window->IsGadgetSelected(27));
    EXPECT_FALSE(mPanel->window->IsGadgetSelected(29));
    EXPECT_TRUE(FormatRemoteRate(12.5, kRate).EndsWithNoCase(cWString(u" !")));
    Click(29);
    EXPECT_FALSE(FormatRemoteRate(24, kRate).EndsWithNoCase(cWString(u" !")));
    // The marks: the here-buttons set and enable them; the switches turn them off again.
    GoTo(30);
    Click(kMarkInHere);
    EXPECT_EQ(mRemote->GetMarkIn(), 30);
    EXPECT_TRUE(mRemote->IsMarkInEnabled());
    EXPECT_TRUE(mPanel->window->IsGadgetSelected(kMarkInSwitch));
    EXPECT_EQ(cAIRequester::GetGadgetText(mPanel->window, kMarkInField), cWString(u"30"));
    Click(kMarkInSwitch);
    EXPECT_FALSE(mRemote->IsMarkInEnabled());
    // A typed mark-out is read back as a frame.
    cAIRequester::SetStringGadgetText(mPanel->window, kMarkOutField, cWString(u"42"));
    Button(201, kMarkOutField);
    EXPECT_EQ(mRemote->GetMarkOut(), 42);
    EXPECT_TRUE(mRemote->IsMarkOutEnabled());
}


class SimpleStripTest : public TransportPanelsTest {
protected:
    // A strip whose middle area is `middle` units wide, on a window of its own; at scale 1 a unit is a pixel.
    cSimpleRemoteUI* MakeSimpleStrip(int32_t middle) {
        const int32_t width = middle + 88 + 89;
        mHost = CreateChildRequesterAt(0, 0, width + 20, GetStripHeight() + 20, 0, cWString(), HostEvent);
        EXPECT_NE(mHost, nullptr);
        cAIRequester* area = mHost->AddAreaWithCallbacksAt(18, 0, 0, width, GetStripHeight(), nullptr, nullptr);
        EXPECT_NE(area, nullptr);
        mStrip = new cSimpleRemoteUI(mRemote.get(), area);
        return mStrip;
    }
    void Button(uint32_t code, int32_t gadget, int32_t buttons = 1, int32_t modifiers = 0, int32_t x = 0) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.buttons = buttons;
        event.modifiers = modifiers;
        event.x = x;
        cSimpleRemoteUI::HandleStripEvent(mStrip->window, code, &event);
    }
    void Click(int32_t gadget, int32_t buttons = 1, int32_t modifiers = 0) {
        Button(200, gadget, buttons, modifiers);
        Button(201, gadget, buttons, modifiers);
    }
    cAIButton* Gadget(int32_t id) const { return cAIRequester::FindGadget(mStrip->window, id); }
    cSimpleRemoteUI* mStrip = nullptr;
};

TEST_F(SimpleStripTest, TheMiddleShowsTheGroupsThatFitCentredAndTheMarksAlwaysStay) {
    namespace S = nSimpleRemote;
    struct cCase {
        int32_t middle;
        int32_t groups; // the width of the groups shown
        std::vector<int32_t> shown, hidden;
    };
    const cCase cases[] = {
        {56, 0, {}, {S::kSound, S::kRate, S::kPlay}},
        {57, 57, {S::kSound, S::kLoop, S::kCamera}, {S::kRate}},
        {144, 57, {S::kCamera}, {S::kRate}},
        {145, 145, {S::kRate}, {S::kFlip, S::kPlay, S::kStop}},
        {300, 250, {S::kRate, S::kFlip, S::kPlay, S::kStop}, {S::kFirst, S::kLast}},
        {391, 321, {S::kFirst, S::kLast}, {S::kPrevInstance, S::kNextInstance}},
        {462, 392, {S::kPrevInstance, S::kNextInstance}, {S::kPrevious, S::kNext}},
        {600, 463, {S::kPrevious, S::kNext}, {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "middle " << c.middle);
        EXPECT_EQ(cSimpleRemoteUI::MiddleWidth(c.middle), c.groups);
        MakeSimpleStrip(c.middle);
        for (int32_t id : c.shown)
            EXPECT_NE(Gadget(id), nullptr) << id;
        for (int32_t id : c.hidden)
            EXPECT_EQ(Gadget(id), nullptr) << id;
        // The marks and the timeline strip whatever the width.
        for (int32_t id : {S::kMarkInHere, S::kMarkInSwitch, S::kMarkInField, S::kMarkOutHere, S::kMarkOutSwitch, S::kMarkOutField})
            EXPECT_NE(Gadget(id), nullptr) << id;
        ASSERT_NE(mStrip->timeLineButton, nullptr);
        EXPECT_EQ(mStrip->timeLineButton->mode, 2);
        const int32_t left = Gadget(S::kMarkInHere)->mX1;
        if (c.groups > 0) {
            // Centred: the set begins half the spare width into the middle area, and ends as far from its end.
            const int32_t margin = (c.middle - c.groups) / 2;
            EXPECT_EQ(Gadget(S::kSound)->mX1 - left, 88 + margin);
            const int32_t lastId = c.groups == 57 ? S::kCamera : c.groups == 145 ? S::kRate : c.groups == 250 ? S::kStop
                                 : c.groups == 321 ? S::kLast : c.groups == 392 ? S::kNextInstance : S::kNext;
            EXPECT_EQ(Gadget(lastId)->mX2 + 1 - left, 88 + margin + c.groups);
        }
        cAIRequester::Delete(mHost);
        mHost = nullptr;
    }
}

TEST_F(SimpleStripTest, ButtonsReachTheControllerAndTheStripFollowsIt) {
    namespace S = nSimpleRemote;
    MakeSimpleStrip(600);
    EXPECT_EQ(mRemote->CountRemoteUIs(), 2); // the strip and its timeline strip

    // The switches toggle the controller's state, and their buttons follow.
    for (int32_t id : {S::kSound, S::kLoop, S::kCamera}) {
        const auto on = [&] {
            return id == S::kSound ? mRemote->IsAudioOn() : id == S::kLoop ? mRemote->IsLoopOn() : mRemote->IsCameraOn();
        };
        const bool before = on();
        Click(id);
        EXPECT_NE(on(), before) << id;
        EXPECT_EQ(mStrip->window->IsGadgetSelected(id), on()) << id;
        Click(id);
        EXPECT_EQ(on(), before) << id;
    }
    mRemote->SetLoop(false);

    // Stepping acts on the press.
    GoTo(5);
    Button(200, S::kNext);
    EXPECT_EQ(mRemote->GetCurrentPosition(), 6);
    Button(200, S::kPrevious);
    Button(200, S::kPrevious);
    EXPECT_EQ(mRemote->GetCurrentPosition(), 4);
    Click(S::kLast);
    EXPECT_EQ(mRemote->GetCurrentPosition(), kPanelFrames - 1);
    Click(S::kFirst);
    EXPECT_EQ(mRemote->GetCurrentPosition(), 0);

    // Play from the start of the range; a right click, or Shift, plays from the current frame.
    mRemote->SetMarkIn(10);
    mRemote->SetMarkInEnabled(true);
    struct cPlay {
        int32_t buttons, modifiers, firstShown;
    };
    for (const cPlay& p : {cPlay{1, 0, 10}, cPlay{2, 0, 40}, cPlay{1, 1, 40}}) {
        GoTo(40);
        gPresentedFrames.clear();
        Click(S::kPlay, p.buttons, p.modifiers);
        EXPECT_FALSE(mRemote->IsPlaying());
        ASSERT_FALSE(gPresentedFrames.empty());
        EXPECT_EQ(gPresentedFrames.front(), p.firstShown) << p.buttons << " " << p.modifiers;
        EXPECT_FALSE(mStrip->window->IsGadgetSelected(S::kPlay));
    }

    // During playback play pauses; a right click on stop goes back to where playback began.
    GoTo(20);
    ASSERT_TRUE(mRemote->BeginPlayback(mRemote->GetCurrentFrame()));
    EXPECT_TRUE(mStrip->window->IsGadgetSelected(S::kPlay));
    for (int32_t i = 0; i < 10; ++i) {
        gNow += 1.0 / kRate;
        mRemote->DisplayTick();
    }
    Click(S::kPlay);
    EXPECT_TRUE(mRemote->IsPaused());
    Click(S::kStop, 2);
    EXPECT_FALSE(mRemote->IsPlaying());
    EXPECT_FALSE(mStrip->window->IsGadgetSelected(S::kPlay));
    EXPECT_EQ(mRemote->GetCurrentPosition(), 20);

    // The rate field shows the effective rate, marked when it is not the document's.
    mRemote->SetSpeed(12);
    EXPECT_EQ(Gadget(S::kRate)->mLabel, FormatRemoteRate(12, kRate));
    EXPECT_TRUE(Gadget(S::kRate)->mLabel.EndsWithNoCase(cWString(u" !")));
    mRemote->SetSpeed(kRate);
    EXPECT_EQ(Gadget(S::kRate)->mLabel, FormatRemoteRate(kRate, kRate));
}

TEST_F(SimpleStripTest, MarksFlipAndTheWindowsGoing) {
    namespace S = nSimpleRemote;
    MakeSimpleStrip(56); // no middle groups: the marks work alone
    mRemote->SetMarkInEnabled(false);
    mRemote->SetMarkOutEnabled(false);
    GoTo(30);
    Click(S::kMarkInHere);
    EXPECT_EQ(mRemote->GetMarkIn(), 30);
    EXPECT_TRUE(mRemote->IsMarkInEnabled());
    EXPECT_TRUE(mStrip->window->IsGadgetSelected(S::kMarkInSwitch));
    EXPECT_EQ(cAIRequester::GetGadgetText(mStrip->window, S::kMarkInField), cWString(u"30"));
    Click(S::kMarkInSwitch);
    EXPECT_FALSE(mRemote->IsMarkInEnabled());
    EXPECT_FALSE(mStrip->window->IsGadgetSelected(S::kMarkInSwitch));
    GoTo(60);
    Click(S::kMarkOutHere);
    EXPECT_EQ(mRemote->GetMarkOut(), 60);
    EXPECT_TRUE(mStrip->window->IsGadgetSelected(S::kMarkOutSwitch));
    // A typed mark keeps only its digits and is read back as a frame, then enabled.
    mRemote->SetMarkOutEnabled(false);
    cAIRequester::SetStringGadgetText(mStrip->window, S::kMarkOutField, cWString(u"4x2"));
    cAIPointerEvent edited;
    edited.gadget = S::kMarkOutField;
    cSimpleRemoteUI::HandleStripEvent(mStrip->window, 106, &edited);
    EXPECT_EQ(cAIRequester::GetGadgetText(mStrip->window, S::kMarkOutField), cWString(u"42"));
    Button(201, S::kMarkOutField);
    EXPECT_EQ(mRemote->GetMarkOut(), 42);
    EXPECT_TRUE(mRemote->IsMarkOutEnabled());
    cAIRequester::Delete(mHost);
    mHost = nullptr;

    // The flip drag shows a frame per 30 pixels and springs back to where it began; the spring-back runs on the
    // clock, which each poll of the input moves on here.
    nPlayback::SetFlipInputPoll([] {
        gNow += 0.01;
        return false;
    });
    MakeSimpleStrip(300);
    GoTo(50);
    gPresentedFrames.clear();
    Button(200, S::kFlip, 1, 0, 100);
    Button(209, S::kFlip, 1, 0, 190);
    ASSERT_FALSE(gPresentedFrames.empty());
    EXPECT_EQ(gPresentedFrames.back(), 53);
    const size_t dragged = gPresentedFrames.size();
    Button(202, S::kFlip, 1, 0, 190);
    nPlayback::SetFlipInputPoll(nullptr);
    // The spring-back passes through the frames between.
    EXPECT_NE(std::find(gPresentedFrames.begin() + dragged, gPresentedFrames.end(), 52), gPresentedFrames.end());
    EXPECT_EQ(mRemote->GetCurrentPosition(), 50);

    // The strip goes with its window, and leaves its controller.
    EXPECT_EQ(mRemote->CountRemoteUIs(), 2);
    cAIRequester::Delete(mHost);
    mHost = nullptr;
    EXPECT_EQ(mRemote->CountRemoteUIs(), 0);
}

} // namespace
