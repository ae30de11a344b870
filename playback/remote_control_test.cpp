#include "playback/remote_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "config/system_message.h"
#include "document/clip_views.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/internal/proxy_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/proxy_clip.h"
#include "document/undo.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"

namespace {

constexpr double kRate = 24.0;
constexpr int32_t kClipSize = 16;
constexpr int32_t kFrames = 48;

// The clock the transport is paced by: a sleep moves it on.
double gNow = 500.0;
double TestClock() {
    return gNow;
}
void TestSleep(double seconds) {
    gNow += seconds;
}

// Every frame presented, with the clock's time.
std::vector<std::pair<int32_t, double>> gPresented;
void RecordPresented(int32_t frame, double time) {
    gPresented.emplace_back(frame, time);
}

int32_t gWarnings = 0;
int32_t CountWarning(const cWString&) {
    ++gWarnings;
    return 1;
}

// The flip's input poll: answers true from the given call on.
int32_t gPolls = 0;
int32_t gPollEndsAt = 1 << 30;
bool TestPoll() {
    return ++gPolls >= gPollEndsAt;
}

// A panel that counts the notices it gets.
struct cCountingPanel : cRemoteUI {
    explicit cCountingPanel(cRemoteControl* remote) : cRemoteUI(remote) {}
    void OnPlaybackStarted() override { ++started; }
    void OnPlaybackStopped() override { ++stopped; }
    void OnPaused() override { ++pausedCount; }
    void OnSpeedChanged() override { ++speed; }
    int32_t started = 0;
    int32_t stopped = 0;
    int32_t pausedCount = 0;
    int32_t speed = 0;
};

class RemoteControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInputQueue();
        gNow = 500.0;
        gPresented.clear();
        gWarnings = 0;
        gPolls = 0;
        gPollEndsAt = 1 << 30;
        nPlayback::SetRemoteClock(TestClock, TestSleep);
        // These cases play directly, paced by the test clock; buffered playback has its own cases.
        cRemoteControl::SetDirectMode(true);
        nPlayback::SetFramePresentedHook(RecordPresented);
        nPlayback::SetFlipInputPoll(TestPoll);
        nPlayback::SetFlipDuration(1.0);
        nPlayback::SetPlayAllFrames(false);
        SetSystemWarningHook(CountWarning);

        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(kClipSize, kClipSize, kRate, 1.0, 0, 0);
        mClip = new cMultiProject(kClipSize, kClipSize, cWString(u"clip"), kRate, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mClip->mCurrentLayer = nullptr;
        RemoveAllLayers(mClip);
        cLayer* layer = NewTestLayer(
            mClip, kClipSize, cLayer::kTypeSequence, "frames", 0, kFrames - 1,
            [](int32_t f) {
                auto image = std::make_unique<cRGBABlock>(kClipSize, kClipSize);
                const uint32_t value = 0xff000000u | uint32_t(f * 5);
                image->Fill(&value);
                return image;
            },
            [] { return std::make_unique<cRGBABlock>(kClipSize, kClipSize); });
        layer->mPreBehaviour = layer->mPostBehaviour = cLayer::kBehaviourNone;
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        mClip->mCurrentLayer = layer;
        mRemote = std::make_unique<cRemoteControl>(mDocument.get());
        mRemote->SetLoop(false);
        mWindow = CreateChildRequesterAt(0, 0, 2, 2, 0x1000E, cWString(), cRemoteControl::HandlePlaybackEvent);
        ASSERT_NE(mWindow, nullptr);
        cAIRequester::SetUserData(mWindow, mRemote.get());
    }
    void TearDown() override {
        if (IsRequesterValid(mWindow)) {
            cAIRequester::Delete(mWindow);
        }
        mRemote.reset();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        SetSystemWarningHook(nullptr);
        nPlayback::SetRemoteClock(nullptr, nullptr);
        cRemoteControl::SetDirectMode(false);
        nPlayback::SetFramePresentedHook(nullptr);
        nPlayback::SetFlipInputPoll(nullptr);
        ResetInputQueue();
    }

    void GoTo(int32_t frame) {
        mRemote->BeginScrub();
        mRemote->GotoPosition(frame);
        gPresented.clear();
    }
    // Runs the playback window's idle events until playback ends (or a bound of ticks).
    void RunTicks(int32_t bound = 10000) {
        for (int32_t i = 0; i < bound && mRemote->IsPlaying(); ++i) {
            mRemote->DisplayTick();
        }
    }
    void Key(int32_t keyCode, const char16_t* text, int32_t modifiers = 0) {
        cAITypedText typed;
        typed.keyCode = keyCode;
        typed.text = cWString(text);
        typed.modifiers = modifiers;
        EXPECT_EQ(cRemoteControl::HandlePlaybackEvent(mWindow, 230, &typed), 1);
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    std::unique_ptr<cRemoteControl> mRemote;
    cAIRequester* mWindow = nullptr;
};

} // namespace

TEST_F(RemoteControlTest, SpeedIsClampedToTheRateRange) {
    const std::pair<double, double> cases[] = {{0.4, 0.5}, {250.0, 200.0}, {200.0, 200.0}, {12.5, 12.5}};
    for (const auto& [asked, stored] : cases) {
        mRemote->SetSpeed(asked);
        EXPECT_EQ(mRemote->GetPlaybackRate(), stored) << asked;
        EXPECT_EQ(mRemote->GetEffectiveRate(), stored);
    }
    mRemote->ResetSpeed();
    EXPECT_EQ(mRemote->GetEffectiveRate(), kRate);
}

TEST_F(RemoteControlTest, SteppingMovesTheClipToTheFrameTheOperationNames) {
    struct cCase {
        const char* name;
        void (cRemoteControl::*step)();
        int32_t expected;
    };
    const cCase cases[] = {
        {"next", &cRemoteControl::GotoNextImage, 11},  {"previous", &cRemoteControl::GotoPrevImage, 9},
        {"first", &cRemoteControl::GotoFirstImage, 0}, {"last", &cRemoteControl::GotoLastImage, kFrames - 1},
        {"mark in", &cRemoteControl::GotoMarkIn, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        GoTo(10);
        ASSERT_EQ(mClip->mCurrentFrame, 10);
        (mRemote.get()->*c.step)();
        EXPECT_EQ(mClip->mCurrentFrame, c.expected);
        EXPECT_EQ(mRemote->GetCurrentFrame(), c.expected);
        EXPECT_EQ(mRemote->holdRefresh, 0);
    }
}

TEST_F(RemoteControlTest, FlipShowsTheWindowAroundTheFrameOnceAndReturns) {
    struct cCase {
        const char* name;
        int32_t from;
        int32_t pollEndsAt;
        int32_t first;
        int32_t last;
    };
    const cCase cases[] = {
        {"around frame 24", 24, 1 << 30, 12, 36},
        {"near the start", 3, 1 << 30, 0, 15},
        {"a release ends it at once", 24, 1, 12, 12},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        GoTo(c.from);
        gPolls = 0;
        gPollEndsAt = c.pollEndsAt;
        mRemote->PlayFlip();
        ASSERT_FALSE(gPresented.empty());
        // The flip's frames in order, each once, paced by the clock; then the frame the flip started on.
        std::vector<int32_t> frames;
        for (const auto& [frame, time] : gPresented) {
            frames.push_back(frame);
        }
        EXPECT_EQ(frames.back(), c.from);
        frames.pop_back();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), c.first);
        EXPECT_EQ(frames.back(), c.last);
        for (size_t i = 1; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i], frames[i - 1] + 1);
        }
        EXPECT_EQ(mClip->mCurrentFrame, c.from);
    }
}

TEST_F(RemoteControlTest, PlaybackPresentsFramesThatFollowTheClockAndStopsAtTheEnd) {
    GoTo(5);
    ASSERT_TRUE(mRemote->BeginPlayback(mRemote->GetPlayStart()));
    const double start = gNow;
    RunTicks();
    EXPECT_FALSE(mRemote->IsPlaying());
    // Every frame of the 48 is presented once in order, within one frame of the clock; playback then stays on the
    // last frame.
    ASSERT_GE(gPresented.size(), size_t(kFrames));
    for (int32_t i = 0; i < kFrames; ++i) {
        const auto& [frame, time] = gPresented[size_t(i)];
        EXPECT_EQ(frame, i);
        EXPECT_LE(std::fabs(frame - (time - start) * kRate), 1.0) << frame;
    }
    EXPECT_EQ(mClip->mCurrentFrame, kFrames - 1);
}

TEST_F(RemoteControlTest, ReturnHomeStopsOnTheFrameWherePlaybackBegan) {
    GoTo(7);
    mRemote->stayAtStop = 0;
    ASSERT_TRUE(mRemote->BeginPlayback(mRemote->GetPlayStart()));
    RunTicks();
    EXPECT_FALSE(mRemote->IsPlaying());
    EXPECT_EQ(mClip->mCurrentFrame, 7);
    EXPECT_EQ(mRemote->stayAtStop, 1);
}

TEST_F(RemoteControlTest, LoopWrapsToTheStartAndAStopStaysWherePlaybackIs) {
    mRemote->SetLoop(true);
    GoTo(0);
    ASSERT_TRUE(mRemote->BeginPlayback(0));
    const double start = gNow;
    // Two and a half rounds of the range.
    while (gNow - start < 2.5 * kFrames / kRate) {
        mRemote->DisplayTick();
    }
    EXPECT_TRUE(mRemote->IsPlaying());
    int32_t wraps = 0;
    for (size_t i = 1; i < gPresented.size(); ++i) {
        if (gPresented[i].first < gPresented[i - 1].first) {
            ++wraps;
            EXPECT_EQ(gPresented[i - 1].first, kFrames - 1);
            EXPECT_EQ(gPresented[i].first, 0);
        }
    }
    EXPECT_EQ(wraps, 2);
    const int32_t shown = gPresented.back().first;
    mRemote->Stop(true);
    EXPECT_EQ(mClip->mCurrentFrame, shown);
}

TEST_F(RemoteControlTest, ASingleFrameRangeWarnsAndPlaysNothing) {
    cCountingPanel panel(mRemote.get());
    RemoveAllLayers(mClip);
    mClip->mCurrentLayer = nullptr;
    ASSERT_EQ(mRemote->GetPlayStart(), mRemote->GetPlayEnd());
    mRemote->PlayPreview();
    EXPECT_EQ(gWarnings, 1);
    EXPECT_FALSE(mRemote->IsPlaying());
    EXPECT_EQ(panel.started, 0);
}

TEST_F(RemoteControlTest, KeysOfThePlaybackWindowPauseSeekBookmarkAndStop) {
    cCountingPanel panel(mRemote.get());
    GoTo(4);
    ASSERT_TRUE(mRemote->BeginPlayback(0));
    EXPECT_EQ(panel.started, 1);
    for (int32_t i = 0; i < 20; ++i) {
        mRemote->DisplayTick();
    }
    const int32_t at = mRemote->GetPosition();
    // Space pauses; Shift+Right moves 10 frames on, within the range; a key without text does nothing.
    Key(32, u" ");
    EXPECT_TRUE(mRemote->IsPaused());
    EXPECT_EQ(panel.pausedCount, 1);
    Key(39, u"", 2);
    EXPECT_EQ(mRemote->GetPosition(), at + 10);
    Key(16, u"");
    EXPECT_TRUE(mRemote->IsPlaying());
    // Enter bookmarks the frame once.
    Key(13, u"\r");
    Key(13, u"\r");
    ASSERT_EQ(mClip->mMarks.Count(), 1);
    EXPECT_EQ(mClip->mMarks[0], at + 10);
    // Space resumes; Escape ends on the frame where playback began.
    Key(32, u" ");
    EXPECT_FALSE(mRemote->IsPaused());
    mRemote->DisplayTick();
    Key(27, u"\x1b");
    EXPECT_FALSE(mRemote->IsPlaying());
    EXPECT_EQ(panel.stopped, 1);
    EXPECT_EQ(mClip->mCurrentFrame, 4);
}

TEST_F(RemoteControlTest, TheModalRunPlaysUntilTheEndOfTheRange) {
    GoTo(0);
    mRemote->PlayPreview();
    EXPECT_FALSE(mRemote->IsPlaying());
    EXPECT_EQ(mRemote->playbackWindow, nullptr);
    ASSERT_GE(gPresented.size(), size_t(kFrames));
    EXPECT_EQ(gPresented.back().first, kFrames - 1);
    EXPECT_EQ(mClip->mCurrentFrame, kFrames - 1);
}

TEST_F(RemoteControlTest, ADocumentReleasedWhileAPanelRemainsGoesWithThePanel) {
    auto* remote = new cRemoteControl(mDocument.get());
    auto* panel = new cCountingPanel(remote);
    remote->ReleaseByDocument();
    EXPECT_EQ(remote->CountRemoteUIs(), 1);
    // The panel's unregistering deletes the controller (the sanitiser reports a leak otherwise).
    delete panel;
}

namespace {

// What the clip's views are sent during buffered playback: the record codes, and for each frame record the first
// pixel of the image it carries.
class cPlaybackRecorder : public cClipView {
public:
    cPlaybackRecorder() { mEventMask = kEventPlayback; }
    void Notify(uint32_t event, intptr_t parameter) override {
        if ((event & kEventPlayback) == 0 || parameter == 0)
            return;
        const auto* notice = reinterpret_cast<const cPlaybackNotice*>(parameter);
        codes.push_back(notice->code);
        if (notice->code == 1 && notice->frame != nullptr) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, notice->frame->Pixels(), 4);
            firstPixels.push_back(pixel);
        }
    }
    std::vector<int32_t> codes;
    std::vector<uint32_t> firstPixels;
};

// Buffered playback on the real clock: the reader thread fetches the frames from the document's proxies (coded by a
// lossless stand-in coder) and the display shows them when due.
class BufferedPlayback : public RemoteControlTest {
protected:
    void SetUp() override {
        RemoteControlTest::SetUp();
        nPlayback::SetRemoteClock(nullptr, nullptr);
        cRemoteControl::SetDirectMode(false);
        SetClipProxyFactory(&NewProxyClipRender);
        RebuildAllProxies(true);
        ASSERT_NE(dynamic_cast<cProxyClipRender*>(mClip->mProxy), nullptr);
        mView.mClip = mClip;
        AttachView(&mView, true);
    }
    void TearDown() override {
        DetachView(&mView, 0);
        SetClipProxyFactory(nullptr);
        SetProxyRenderingMode(1);
        RebuildAllProxies(true);
        RemoteControlTest::TearDown();
    }
    // The colour the test layer gives frame f.
    static uint32_t FrameColour(int32_t f) { return 0xff000000u | uint32_t(f * 5); }

    cRawProxyCodec mCodec;
    cPlaybackRecorder mView;
};

// Every frame shown comes from the proxies, in order, with the colour of its frame; the views are told when
// playback starts and ends, and the stop leaves the clip on the last frame.
TEST_F(BufferedPlayback, FramesShownComeFromTheProxies) {
    GoTo(0);
    ASSERT_TRUE(mRemote->BeginPlayback(0));
    EXPECT_TRUE(mRemote->IsBuffered());
    EXPECT_TRUE(mRemote->IsRunning()); // the reader thread
    RunTicks(100000);
    EXPECT_FALSE(mRemote->IsPlaying());
    EXPECT_FALSE(mRemote->IsRunning());

    ASSERT_GE(mView.codes.size(), 3u);
    EXPECT_EQ(mView.codes.front(), 0);
    EXPECT_EQ(mView.codes.back(), 3);
    // Frames the display dropped on a busy machine are skipped; those shown are in order and end on the last.
    ASSERT_FALSE(gPresented.empty());
    ASSERT_EQ(mView.firstPixels.size() + 1, gPresented.size()); // the stop shows the last frame once more
    for (size_t i = 0; i < mView.firstPixels.size(); ++i) {
        const int32_t frame = gPresented[i].first;
        EXPECT_EQ(mView.firstPixels[i], FrameColour(frame)) << "frame " << frame;
        if (i > 0) {
            EXPECT_GT(frame, gPresented[i - 1].first);
        }
    }
    EXPECT_EQ(gPresented[mView.firstPixels.size() - 1].first, kFrames - 1);
    EXPECT_EQ(mClip->mCurrentFrame, kFrames - 1);
    // Each frame the reader asked for was composed once and coded into the proxies: none was composed on demand.
    EXPECT_GE(mCodec.compressed, int32_t(mView.firstPixels.size()));
    EXPECT_LE(mCodec.compressed, kFrames);
    EXPECT_EQ(mClip->mProxy->GetReadyCount(), mCodec.compressed);
}

// With the proxy mode's second bit the play range is built before playback starts; a seek while paused shows the
// frame sought, read from the proxies again.
TEST_F(BufferedPlayback, TheRangeIsBuiltFirstAndAPausedSeekShowsItsFrame) {
    SetProxyRenderingMode(3);
    GoTo(0);
    ASSERT_TRUE(mRemote->BeginPlayback(0));
    EXPECT_EQ(mCodec.compressed, kFrames);
    mRemote->Pause();
    mRemote->Seek(30);
    mView.firstPixels.clear();
    for (int32_t i = 0; i < 1000 && mView.firstPixels.empty(); ++i)
        mRemote->DisplayTick();
    ASSERT_FALSE(mView.firstPixels.empty());
    EXPECT_EQ(mView.firstPixels.back(), FrameColour(30));
    EXPECT_EQ(mRemote->GetPosition(), 30);
    mRemote->Stop(true);
    EXPECT_FALSE(mRemote->IsRunning());
    EXPECT_EQ(mCodec.compressed, kFrames); // nothing composed again
}

} // namespace
