// The rows of the view, display and playback family that switch the sound, cycle the project windows and hide the
// toolkit's windows, run through the dispatcher on a real clip.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/clip_views.h"
#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "mainwindow/action_table.h"
#include "shell/input_queue.h"
#include "sound/track_mixer.h"
#include "timeline/timeline_audio.h"

namespace {

class cPanelRecorder : public nMainWindow::cMainWindowObserver {
public:
    void RedrawLayerPanels(bool) override { ++redraws; }
    int32_t redraws = 0;
};

// A project window as the clip sees it: a zoom window that records becoming active.
class cZoomView : public cClipView {
public:
    cZoomView() {
        mKind = kKindZoomWindow;
        mEventMask = kEventActivated;
    }
};

int64_t IgnoreEvent(cAIRequester*, uint32_t, void*) {
    return 1;
}

class ViewPlaybackActions : public cClipTest {
protected:
    void SetUp() override {
        nMainWindow::InstallHooks(&mPanels);
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 16, u"clip"));
        RebuildActionTable();
        mScrubMode = GetScrubMode();
    }
    void TearDown() override {
        SetScrubMode(mScrubMode);
        SetActiveView(nullptr);
        FreeActionTable();
        cClipTest::TearDown();
        nMainWindow::InstallHooks(nullptr);
    }

    cPanelRecorder mPanels;
    int32_t mScrubMode = 1;
};

// The scrub mode is set by each row; the toggle turns scrubbing on from never and off from scrub or always.
TEST_F(ViewPlaybackActions, AudioScrubRowsSetAndToggleTheMode) {
    struct cCase {
        int32_t before;
        const char* row;
        int32_t after;
    };
    const cCase cases[] = {
        {1, "AudioScrubNever", 0},  {0, "AudioScrubScrub", 1},  {0, "AudioScrubAlways", 2},
        {0, "AudioScrubToggle", 1}, {1, "AudioScrubToggle", 0}, {2, "AudioScrubToggle", 0},
    };
    for (const cCase& c : cases) {
        SetScrubMode(c.before);
        RunActionList(c.row);
        EXPECT_EQ(GetScrubMode(), c.after) << c.row << " from " << c.before;
    }
}

// The mute rows act on the current clip's mixer and redraw the layer panels; without a mixer they do nothing.
TEST_F(ViewPlaybackActions, AudioMuteRowsSwitchTheCurrentClipsMixer) {
    mClip->SetTrackMixer(nullptr);
    RunActionList("AudioMuteOn,AudioMuteToggle");
    EXPECT_EQ(mPanels.redraws, 0);

    mClip->SetTrackMixer(new nSound::cTrackMixer());
    struct cCase {
        bool before;
        const char* row;
        bool after;
    };
    const cCase cases[] = {
        {false, "AudioMuteOn", true},   {true, "AudioMuteOn", true},      {true, "AudioMuteOff", false},
        {false, "AudioMuteOff", false}, {false, "AudioMuteToggle", true}, {true, "AudioMuteToggle", false},
    };
    for (const cCase& c : cases) {
        mClip->mAudioMixer->SetMute(c.before);
        const int32_t redraws = mPanels.redraws;
        RunActionList(c.row);
        EXPECT_EQ(mClip->mAudioMixer->IsMuted(), c.after) << c.row << " from " << c.before;
        EXPECT_EQ(mPanels.redraws, redraws + 1) << c.row;
    }
}

// The next and previous rows step through the clip's project windows, round at either end; with one window the
// active one stays.
TEST_F(ViewPlaybackActions, ZoomWindowRowsCycleTheClipsProjectWindows) {
    cZoomView a, b, c;
    for (cZoomView* view : {&a, &b, &c}) {
        view->mClip = mClip;
        AttachView(view, true);
    }
    SetActiveView(&a);
    struct cCase {
        const char* row;
        const cClipView* active;
    };
    const cCase cases[] = {
        {"NextZoomWindows", &b}, {"NextZoomWindows", &c}, {"NextZoomWindows", &a},
        {"PrevZoomWindows", &c}, {"PrevZoomWindows", &b},
    };
    for (const cCase& step : cases) {
        RunActionList(step.row);
        EXPECT_EQ(GetActiveView(), step.active) << step.row;
    }
    DetachView(&a, 0);
    DetachView(&c, 0);
    SetActiveView(&b);
    RunActionList("NextZoomWindows,PrevZoomWindows");
    EXPECT_EQ(GetActiveView(), &b);
    DetachView(&b, 0);
}

// The row hides the toolkit's shown windows, and shows them again when it runs with all of them hidden.
TEST_F(ViewPlaybackActions, HideShowWindowsHidesThenShowsTheToolkitsWindows) {
    ResetInputQueue();
    SetUiScale(1);
    cAIRequester* window = CreateChildRequesterAt(10, 10, 80, 60, 0, cWString(), IgnoreEvent);
    ASSERT_NE(window, nullptr);
    window->Open();
    ASSERT_TRUE(window->mShown);
    RunActionList("HideShowWindows");
    EXPECT_FALSE(window->mShown);
    RunActionList("HideShowWindows");
    EXPECT_TRUE(window->mShown);
    cAIRequester::Delete(window);
    ResetInputQueue();
}

} // namespace
