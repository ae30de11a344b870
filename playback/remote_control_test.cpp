#include "playback/remote_control.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "document/notes_tile_table.h"
#include "document/proxy_clip.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/disk_block_store.h"
#include "foundation/time_code.h"
#include "gui/image_text_hooks.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"
#include "image/time_code_image.h"
#include "playback/internal/playback_test_support.h"
#include "shell/input_queue.h"
#include "timeline/timeline_notes.h"

namespace {

using nPlaybackTest::gNow;
using nPlaybackTest::gPresented;
using nPlaybackTest::kRate;
using nPlaybackTest::RecordPresented;
using nPlaybackTest::TestClock;
using nPlaybackTest::TestSleep;

constexpr int32_t kRemoteClipSize = 16;
constexpr int32_t kFrames = 48;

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
        const int32_t size = mSize;
        mDocument = std::make_unique<cStoryboard>(size, size, kRate, 1.0, 0, 0);
        mClip = new cMultiProject(size, size, cWString(u"clip"), kRate, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mClip->mCurrentLayer = nullptr;
        RemoveAllLayers(mClip);
        cLayer* layer = NewTestLayer(
            mClip, size, cLayer::kTypeSequence, "frames", 0, kFrames - 1,
            [size](int32_t f) {
                auto image = std::make_unique<cRGBABlock>(size, size);
                const uint32_t value = 0xff000000u | uint32_t(f * 5);
                image->Fill(&value);
                return image;
            },
            [size] { return std::make_unique<cRGBABlock>(size, size); });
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

    // The clip's width and height; a fixture may set it before SetUp.
    int32_t mSize = kRemoteClipSize;
    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    std::unique_ptr<cRemoteControl> mRemote;
    cAIRequester* mWindow = nullptr;
};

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

// Project scope: the transport plays the storyboard, so the reader takes each frame from the clip that covers it
// and playback runs on from the first clip into the second. The frames shown carry the colours of both clips in
// storyboard order and playback ends on the storyboard's last frame.
TEST_F(BufferedPlayback, ProjectScopePlaysAcrossTheClipsOfTheStoryboard) {
    constexpr int32_t kClipFrames = 12;
    auto work = std::make_unique<cStoryboard>(kRemoteClipSize, kRemoteClipSize, kRate, 1.0, 0, 0, false);
    work->InsertShot(1, true);
    cMultiProject* clips[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(work->GetDrawingAt(i), nullptr);
        clips[i] = work->GetDrawingAt(i)->GetContent();
        clips[i]->mCurrentLayer = nullptr;
        RemoveAllLayers(clips[i]);
        cLayer* layer = NewTestLayer(
            clips[i], kRemoteClipSize, cLayer::kTypeSequence, "frames", 0, kClipFrames - 1,
            [i](int32_t f) {
                auto image = std::make_unique<cRGBABlock>(kRemoteClipSize, kRemoteClipSize);
                const uint32_t value = 0xff000000u | uint32_t(i + 1) << 16 | uint32_t(f * 5);
                image->Fill(&value);
                return image;
            },
            [] { return std::make_unique<cRGBABlock>(kRemoteClipSize, kRemoteClipSize); });
        layer->mPreBehaviour = layer->mPostBehaviour = cLayer::kBehaviourNone;
        cMultiProject::InsertLayerAfter(clips[i], clips[i]->LastLayer(), layer);
        clips[i]->mCurrentLayer = layer;
    }
    RebuildAllProxies(true);
    ASSERT_EQ(work->GetTotalDuration(), 2 * kClipFrames);
    ASSERT_EQ(work->GetDrawingAt(1)->GetStoryboardPosition(), kClipFrames);
    ASSERT_NE(MakeProjectCurrent(clips[0]->mId), 0u);
    cPlaybackRecorder view;
    view.mClip = clips[0];
    AttachView(&view, true);
    nPlayback::SetPlayScopeQuery(+[] { return int32_t(0); });
    {
        cRemoteControl remote(work.get());
        remote.SetLoop(false);
        EXPECT_EQ(remote.GetPlayScope(), 0);
        EXPECT_EQ(remote.GetPlayEnd(), 2 * kClipFrames - 1);
        ASSERT_TRUE(remote.BeginPlayback(0));
        EXPECT_TRUE(remote.IsBuffered());
        for (int32_t i = 0; i < 100000 && remote.IsPlaying(); ++i)
            remote.DisplayTick();
        EXPECT_FALSE(remote.IsPlaying());
        EXPECT_FALSE(remote.IsRunning());
    }
    nPlayback::SetPlayScopeQuery(nullptr);
    DetachView(&view, 0);

    ASSERT_FALSE(view.firstPixels.empty());
    ASSERT_LE(view.firstPixels.size(), gPresented.size());
    bool sawFirst = false;
    bool sawSecond = false;
    for (size_t i = 0; i < view.firstPixels.size(); ++i) {
        const int32_t frame = gPresented[i].first;
        const int32_t clip = frame < kClipFrames ? 0 : 1;
        const int32_t clipFrame = frame - clip * kClipFrames;
        EXPECT_EQ(view.firstPixels[i], 0xff000000u | uint32_t(clip + 1) << 16 | uint32_t(clipFrame * 5))
            << "storyboard frame " << frame;
        (clip == 0 ? sawFirst : sawSecond) = true;
        if (i > 0) {
            EXPECT_GT(frame, gPresented[i - 1].first);
        }
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawSecond);
    EXPECT_EQ(gPresented[view.firstPixels.size() - 1].first, 2 * kClipFrames - 1);
    work.reset();
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
}

// The display of buffered playback tells the program: the timeline's cursor follows every frame shown, the video-out
// feed hears the start and the stop once each, and the stop puts the drop indicator out.
TEST_F(BufferedPlayback, TheDisplayMovesTheTimelineCursorAndTellsTheVideoOut) {
    static std::vector<int32_t> cursor;
    static int32_t starts = 0;
    static int32_t stops = 0;
    static double drop = -1.0;
    cursor.clear();
    starts = stops = 0;
    nPlayback::cPlaybackDisplayHooks hooks;
    hooks.moveTimelineCursor = [](int32_t frame) { cursor.push_back(frame); };
    hooks.videoOutPlayStart = [] { ++starts; };
    hooks.videoOutPlayStop = [] { ++stops; };
    hooks.setDropIndicator = [](double level) { drop = level; };
    nPlayback::SetPlaybackDisplayHooks(hooks);
    GoTo(0);
    ASSERT_TRUE(mRemote->BeginPlayback(0));
    EXPECT_EQ(starts, 1);
    RunTicks(100000);
    EXPECT_FALSE(mRemote->IsPlaying());
    nPlayback::SetPlaybackDisplayHooks(nPlayback::cPlaybackDisplayHooks());
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(cursor.size(), mView.firstPixels.size());
    for (size_t i = 0; i < cursor.size(); ++i)
        EXPECT_EQ(cursor[i], gPresented[i].first);
    EXPECT_EQ(cursor.back(), kFrames - 1);
    EXPECT_TRUE(drop == -1.0 || drop == 0.0) << drop;
}

// What the project windows take from the frame records: a copy of the last frame and of the last strip with its
// placement, the number of frames and strips; the strip-size question is answered with a 300 x 120 canvas.
class cOverlayRecorder : public cClipView {
public:
    cOverlayRecorder() { mEventMask = kEventPlayback | kEventOverlaySize; }
    void Notify(uint32_t event, intptr_t parameter) override {
        if (parameter == 0)
            return;
        if (event == kEventOverlaySize) {
            auto* size = reinterpret_cast<int32_t*>(parameter);
            size[0] = std::max(size[0], 300);
            size[1] = std::max(size[1], 120);
            ++sizeQueries;
            return;
        }
        const auto* notice = reinterpret_cast<const cPlaybackNotice*>(parameter);
        if (event != kEventPlayback || notice->code != 1 || notice->frame == nullptr)
            return;
        ++frames;
        Copy(*notice->frame, frame, frameWidth);
        if (notice->waveform != nullptr) {
            ++strips;
            stripHeight = notice->waveform->Height();
            placement = notice->waveformPlacement;
            Copy(*notice->waveform, strip, stripWidth);
        }
    }
    static void Copy(const cRGBABlock& image, std::vector<uint32_t>& to, int32_t& width) {
        width = image.Width();
        to.resize(size_t(image.Width()) * image.Height());
        std::memcpy(to.data(), image.Pixels(), to.size() * 4);
    }
    int32_t sizeQueries = 0;
    int32_t frames = 0;
    int32_t strips = 0;
    std::vector<uint32_t> frame;
    int32_t frameWidth = 0;
    std::vector<uint32_t> strip;
    int32_t stripWidth = 0;
    int32_t stripHeight = 0;
    int32_t placement = -1;
};

// Buffered playback of a 64 x 64 clip, its views watched by the recorder.
class PlaybackOverlays : public BufferedPlayback {
protected:
    void SetUp() override {
        mSize = 64;
        BufferedPlayback::SetUp();
        InstallImageTextRenderer();
        mRecorder.mClip = mClip;
        AttachView(&mRecorder, true);
        cTimelineNotes& notes = GetTimelineNotes();
        mSaved = {notes.mDisplayPreview, notes.mPlayerDisplayMode, notes.mPlayerDisplayOffset,
                  notes.mPlayerDisplaySize};
    }
    void TearDown() override {
        DetachView(&mRecorder, 0);
        cRemoteControl::SetDiagnostics(false);
        cTimelineNotes& notes = GetTimelineNotes();
        notes.mDisplayPreview = mSaved.preview;
        notes.mPlayerDisplayMode = mSaved.mode;
        notes.mPlayerDisplayOffset = mSaved.offset;
        notes.mPlayerDisplaySize = mSaved.size;
        BufferedPlayback::TearDown();
    }
    void Play() {
        mRecorder.frames = mRecorder.strips = mRecorder.sizeQueries = 0;
        GoTo(0);
        ASSERT_TRUE(mRemote->BeginPlayback(0));
        RunTicks(100000);
        ASSERT_FALSE(mRemote->IsPlaying());
        ASSERT_GT(mRecorder.frames, 0);
    }
    struct {
        bool preview;
        int32_t mode;
        int32_t offset;
        double size;
    } mSaved{};
    cOverlayRecorder mRecorder;
};

// With the playback trace on (the diagnostics menu's switch) every frame shown carries the reader's line at its top
// left: white text on a black box from x 4 and y 20 plus 8 interface units; without it the frame is untouched.
TEST_F(PlaybackOverlays, TheTraceLabelsEachFrameAtItsTopLeft) {
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace);
        cRemoteControl::SetDiagnostics(trace);
        Play();
        const int32_t top = 20 + UiScale(8);
        int32_t white = 0, black = 0, left = mSize, upper = mSize;
        for (int32_t y = 0; y < mSize; ++y) {
            for (int32_t x = 0; x < mSize; ++x) {
                const uint32_t pixel = mRecorder.frame[size_t(y) * mSize + x];
                if (pixel == 0xffffffffu || pixel == 0xff000000u) {
                    (pixel == 0xffffffffu ? white : black) += 1;
                    left = std::min(left, x);
                    upper = std::min(upper, y);
                }
            }
        }
        // The last frame shown is the range's last: its colour is neither black nor white.
        EXPECT_EQ(mRecorder.frame[0], FrameColour(kFrames - 1));
        if (!trace) {
            EXPECT_EQ(white + black, 0);
            continue;
        }
        EXPECT_GT(white, 0);
        EXPECT_GT(black, 0);
        EXPECT_EQ(left, 4);
        EXPECT_GE(upper, top - 8);
        EXPECT_LT(upper, top + 8);
    }
}

// While the timeline notes show in the playback preview, every frame record carries the notes strip around its frame:
// asked the canvas size (300 x 120), it is rendered 300 / k wide and 200 high (k the display scale 0.5) and scaled to
// 300 x 100, placed where the notes' display mode says. Off, no strip and no size question.
TEST_F(PlaybackOverlays, TheNotesStripGoesWithEachFrameWhileThePreviewShowsIt) {
    // Opaque red notes over the drawing's first 2560 columns (frames 0 to 63).
    cRGBABlock tile(cNotesTileTable::kTileWidth, cNotesTileTable::kTileHeight);
    const uint32_t red = 0xffff0000u;
    tile.Fill(&red);
    std::vector<uint8_t> coded;
    EncodeRLEBlock32(tile.Pixels(), tile.Width() * tile.Height(), coded);
    for (int32_t key = 0; key < 5; ++key)
        mClip->mNotesTiles.Set(key, cDiskMap::CreateEntry(coded.data(), int32_t(coded.size())));
    cTimelineNotes& notes = GetTimelineNotes();
    notes.mPlayerDisplayMode = 2;
    notes.mPlayerDisplayOffset = 1;
    notes.mPlayerDisplaySize = 0.5;

    notes.mDisplayPreview = false;
    Play();
    EXPECT_EQ(mRecorder.strips, 0);
    EXPECT_EQ(mRecorder.sizeQueries, 0);

    notes.mDisplayPreview = true;
    Play();
    EXPECT_EQ(mRecorder.strips, mRecorder.frames);
    EXPECT_EQ(mRecorder.sizeQueries, mRecorder.frames);
    const int32_t k = UiScale(1);
    ASSERT_EQ(mRecorder.stripWidth, 300);
    ASSERT_EQ(mRecorder.stripHeight, 100 * k);
    EXPECT_EQ(mRecorder.placement, 2);
    // The last frame (47) lies deep inside the notes: the whole strip is red.
    for (const int32_t x : {0, 150, 299}) {
        for (const int32_t y : {0, 50 * k}) {
            EXPECT_EQ(mRecorder.strip[size_t(y) * 300 + x], red) << x << ", " << y;
        }
    }
}

// The strip's size follows the display scale; a scale read from the settings that is 0, negative, not a number or so
// small that the strip would need more than 2^20 columns gives no strip instead of a division by zero or a huge image.
TEST(PlaybackPreviewStrip, FollowsTheDisplayScaleAndRefusesScalesWithoutASize) {
    cTimelineNotes& notes = GetTimelineNotes();
    const double saved = notes.mPlayerDisplaySize;
    const int32_t k = UiScale(1);
    const struct {
        double size;
        int32_t width; // 0: no strip
        int32_t height;
    } cases[] = {{1.0, 300, 200 * k}, {0.25, 300, 50 * k}, {0.0, 0, 0}, {-0.5, 0, 0}, {std::nan(""), 0, 0},
                 {1e-9, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        notes.mPlayerDisplaySize = c.size;
        const std::unique_ptr<cRGBABlock> strip = nPlayback::MakePreviewStrip(nullptr, 0, 300);
        if (c.width == 0) {
            EXPECT_EQ(strip, nullptr);
            continue;
        }
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->Width(), c.width);
        EXPECT_EQ(strip->Height(), c.height);
    }
    EXPECT_EQ(nPlayback::MakePreviewStrip(nullptr, 0, 0), nullptr);
    notes.mPlayerDisplaySize = saved;
}

// The drop indicator: out without a drop or a second after it; lit and fading over a second once the user has left
// the transport alone for a second; unchanged right after a user action (the start of playback among them).
TEST(PlaybackDropIndicator, FadesOutOverASecondAfterADrop) {
    const struct {
        double now;
        double lastDrop;
        double lastUserAction;
        double shown;
        double level;
    } cases[] = {
        // no drop recorded; the drop a second old; a drop now and a quarter second ago during steady playback
        {100.0, 0.0, 0.0, 0.7, 0.0},
        {100.0, 99.0, 10.0, 0.7, 0.0},
        {100.0, 100.0, 10.0, 0.0, 1.0},
        {100.0, 99.75, 10.0, 0.0, 0.75},
        // right after a user action the indicator stays as shown; an action more than a second old lets it show
        {100.0, 99.9, 99.5, 0.3, 0.3},
        {100.0, 99.9, 98.5, 0.3, 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastDrop);
        EXPECT_NEAR(cRemoteControl::DropIndicatorLevel(c.now, c.lastDrop, c.lastUserAction, c.shown), c.level, 1e-9);
    }
}

// The time code of a frame drawn into the picture: scaled by the whole factor of picture height / 15 / digits height,
// centred, its bottom 30 pixels above the picture's bottom; none on a picture too low for a factor of 1 or smaller
// than 32 x 32.
TEST(PlaybackTimeCode, IsDrawnScaledIntoTheBottomOfThePicture) {
    InstallTimeCodeImageHook();
    // Every glyph a white block 10 x 26: "12" composes to 4 + 20 + 2 = 26 wide and 2 + 26 + 2 = 30 high.
    SetTimeCodeGlyphHook([](const char*, cTimeCodePicture& glyph) {
        glyph.width = 10;
        glyph.height = 26;
        glyph.pixels.assign(size_t(10) * 26, 0xffffffffu);
        return true;
    });
    const uint32_t green = 0xff30a050u;
    const struct {
        int32_t width;
        int32_t height;
        int32_t factor; // 0: nothing drawn
    } cases[] = {{200, 900, 2}, {200, 450, 1}, {200, 400, 0}, {31, 900, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        cRGBABlock picture(c.width, c.height);
        picture.Fill(&green);
        nPlayback::DrawFrameTimeCode(&picture, 12, false, 24.0);
        int32_t changed = 0;
        int32_t left = c.width, right = -1, top = c.height, bottom = -1;
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, &picture.Pixels()[size_t(y) * c.width + x], 4);
                if (pixel != green) {
                    ++changed;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (c.factor == 0) {
            EXPECT_EQ(changed, 0);
            continue;
        }
        EXPECT_EQ(right - left + 1, 26 * c.factor);
        EXPECT_EQ(bottom - top + 1, 30 * c.factor);
        EXPECT_EQ(left, (c.width - 26 * c.factor) / 2);
        EXPECT_EQ(bottom, c.height - 30 - 1);
    }
    SetTimeCodeGlyphHook(nullptr);
}

} // namespace
