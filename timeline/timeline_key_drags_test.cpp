/*
 * Runs the three key drags against an in-memory panel and checks the keys they leave behind. The
 * panel counts its change brackets and counts key edits made outside one as faults. A typical test
 * makes the panel active, builds a drag, feeds it pointer positions and compares the tracks after
 * the moves, after the release or cancel, and after Undo. The fixture fixes scale, zoom and scroll
 * so that 40 pixels are one frame, which turns the pixel values in the tables into key times.
 */
#include "timeline/timeline_key_drags.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_build_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "gui/interface_scale.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_notes.h"
#include "timeline/timeline_view_state.h"

namespace {

struct cKey {
    double time;
    bool selected;
    bool operator==(const cKey& other) const { return time == other.time && selected == other.selected; }
};
using tTracks = std::vector<std::vector<cKey>>;

// An animation panel over tracks of keys held in time order. Its change bracket is its undo step: the keys at the
// opening bracket are what Undo (and RevertUpdate, inside the bracket) brings back. Every key edit outside an open
// bracket is counted as a fault.
class cKeyPanel : public nAnimPanels::cAnimPanel {
public:
    explicit cKeyPanel(tTracks tracks) : mTracks(std::move(tracks)) {}

    double GetTime() override { return mTime; }
    void SetTime(double time) override { mTime = time; }
    int32_t GetTrackCount() override { return int32_t(mTracks.size()); }
    int32_t GetKeyCount(int32_t track) override {
        if (track == 0) {
            int32_t count = 0;
            for (const auto& keys : mTracks) {
                count += int32_t(keys.size());
            }
            return count;
        }
        return int32_t(Keys(track).size());
    }
    double GetKeyTime(int32_t track, int32_t key) override { return Keys(track).at(size_t(key)).time; }
    bool IsKeySelected(int32_t track, int32_t key) override { return Keys(track).at(size_t(key)).selected; }
    void SelectKey(int32_t, int32_t, int32_t) override {}
    void BeginUpdate() override {
        // Only the outermost opening takes the snapshot and counts a bracket. Brackets opened
        // inside it belong to the same undo step, so several drags alive at once leave mBrackets
        // at 1.
        if (mDepth++ == 0) {
            mUndo = mTracks;
            ++mBrackets;
        }
    }
    void EndUpdate() override {
        if (mDepth == 0) {
            ++mFaults;
            return;
        }
        --mDepth;
    }
    // Track 0: whether the panel hides its tracks from the timeline.
    bool IsTrackHidden(int32_t track) override {
        if (track == 0) {
            return mHideAll;
        }
        return size_t(track) <= mHidden.size() && mHidden[track - 1];
    }
    bool GetTrackFlag(int32_t track) override {
        // True unless mSkipped marks the track; track 0 and tracks past the end of mSkipped answer
        // true.
        return !(track > 0 && size_t(track) <= mSkipped.size() && mSkipped[track - 1]);
    }
    void ShiftKeys(int32_t track, double delta) override {
        Edit(track, [&](cKey& key) { key.time += delta; });
    }
    void ShiftSelectedKeys(int32_t track, double delta) override {
        Edit(track, [&](cKey& key) {
            if (key.selected) {
                key.time += delta;
            }
        });
    }
    void ScaleKeys(int32_t track, double fixedTime, double factor) override {
        Edit(track, [&](cKey& key) { key.time = fixedTime + (key.time - fixedTime) * factor; });
    }

    void RevertUpdate() override {
        if (mDepth == 0) {
            ++mFaults;
            return;
        }
        // The bracket stays open and the snapshot is kept, so each move of a drag can edit, revert
        // and edit again from the same start.
        mTracks = mUndo;
    }

    void Undo() { mTracks = mUndo; }

    tTracks mTracks;
    tTracks mUndo;
    std::vector<bool> mHidden;
    bool mHideAll = false;
    std::vector<bool> mSkipped;
    double mTime = 0.0;
    int32_t mDepth = 0;
    int32_t mBrackets = 0;
    int32_t mFaults = 0;

private:
    std::vector<cKey>& Keys(int32_t track) { return mTracks.at(size_t(track - 1)); }
    // Changes one track or, for 0, all of them. An edit outside a bracket is counted and still
    // carried out, so a test sees both the fault and its effect. The keys are not sorted again
    // afterwards.
    template <typename tChange> void Edit(int32_t track, tChange change) {
        if (mDepth == 0) {
            ++mFaults;
        }
        for (size_t t = 0; t < mTracks.size(); ++t) {
            if (track == 0 || size_t(track - 1) == t) {
                for (cKey& key : mTracks[t]) {
                    change(key);
                }
            }
        }
    }
};

class cFrameRecorder : public nMainWindow::cMainWindowObserver {
public:
    void NotifyActiveAnimPanel(int32_t frame) override { frames.push_back(frame); }
    std::vector<int32_t> frames;
};

// Times of the track's keys.
std::vector<double> Times(const cKeyPanel& panel, int32_t track) {
    std::vector<double> times;
    for (const cKey& key : panel.mTracks.at(size_t(track - 1))) {
        times.push_back(key.time);
    }
    return times;
}

// The current clip with one layer over [0, 99], its rows attached in a column 400 pixels wide, at zoom 1 (40 pixels
// a frame) without scrolling: x = 40 * frame.
class TimelineKeyDrags : public cClipTest {
protected:
    void SetUp() override {
        mScale = GetUiScale();
        SetUiScale(1);
        OpenDocument(8, 8, u"key drags");
        RemoveAllLayers(mClip);
        mLayer = AddSpanLayer(mClip, 8, cLayer::kTypeSequence, 0, 99);
        mClip->mCurrentLayer = mLayer;
        mClip->mCurrentFrame = 2;
        // No window is given, so the rows have a position and an image but no row windows are
        // opened.
        GetTimelineLayers().Attach(nullptr, 400, 200);
        GetTimelineViewState(mClip)->mZoom = 1.0;
        GetTimelineViewState(mClip)->mHorizontalScroll = 0;
        nMainWindow::InstallHooks(&mRecorder);
    }
    void TearDown() override {
        // The recorder and the panels belong to the test, while the hooks, the active panel and
        // the layers object are global. Whatever refers to this test is taken out here so the next
        // one starts without it.
        nMainWindow::InstallHooks(nullptr);
        nAnimPanels::SetActiveAnimPanel(nullptr);
        GetTimelineLayers().TakeRedrawRequests();
        GetTimelineLayers().Detach();
        GetTimelineNotes().SetClip(nullptr);
        ForgetTimelineViewState(mClip);
        cClipTest::TearDown();
        SetUiScale(mScale);
    }
    // One bracket, closed, and no edit outside it.
    static void ExpectOneClosedStep(const cKeyPanel& panel) {
        EXPECT_EQ(panel.mBrackets, 1);
        EXPECT_EQ(panel.mDepth, 0);
        EXPECT_EQ(panel.mFaults, 0);
    }

    int32_t mScale = 1;
    cLayer* mLayer = nullptr;
    cFrameRecorder mRecorder;
};

// The room on a side is the distance to the nearest unselected key less 0.0001; without toggle the
// shift is then cut towards zero. Track 1 moved by 10 has 10 - 5 - 0.0001 = 4.9999 of room, which
// gives 4 without toggle and 4.9999 with it. Track 2 has no unselected key on its left, so -5 goes
// through whole.
TEST_F(TimelineKeyDrags, SelectedKeysStopShortOfUnselectedNeighbours) {
    struct cCase {
        int32_t track;
        double delta;
        int32_t modifiers;
        double applied;
    };
    // Track 1: 0, [5], 10 (selected in brackets); track 2: [2], [3], 4; track 3 (left out of the search): 3.5, [4].
    const cCase cases[] = {
        {1, 10.0, 0, 4.0},  {1, 10.0, 2, 5.0 - 0.0001}, {1, -10.0, 0, -4.0}, {1, -10.0, 2, -4.9999},
        {1, 2.6, 0, 2.0},   {1, 2.6, 2, 2.6},           {1, -0.7, 0, 0.0},   {2, 5.0, 2, 0.9999},
        {2, -5.0, 2, -5.0}, {0, 5.0, 2, 0.9999},        {0, -5.0, 0, -4.0},  {1, 0.0, 2, 0.0},
    };
    for (const cCase& c : cases) {
        cKeyPanel panel(
            {{{0, false}, {5, true}, {10, false}}, {{2, true}, {3, true}, {4, false}}, {{3.5, false}, {4, true}}});
        // Track 3 is left out of the search for neighbours. Counted in, its 3.5 just before the
        // selected 4 would hold the leftward shift of all tracks at 0.4999 instead of letting it
        // reach 4 frames.
        panel.mSkipped = {false, false, true};
        panel.BeginUpdate();
        const tTracks before = panel.mTracks;
        const double applied = MoveSelectedKeys(panel, c.delta, c.modifiers, c.track);
        EXPECT_NEAR(applied, c.applied, 1e-12) << c.track << " " << c.delta << " " << c.modifiers;
        // Only selected keys move, each by the shift applied.
        for (size_t t = 0; t < before.size(); ++t) {
            for (size_t k = 0; k < before[t].size(); ++k) {
                // A skipped track does not limit the shift, yet its selected keys still move with
                // track 0.
                const bool moves = before[t][k].selected && (c.track == 0 || size_t(c.track) == t + 1);
                EXPECT_EQ(panel.mTracks[t][k].time, before[t][k].time + (moves ? applied : 0.0));
            }
        }
    }
}

// Released at 200, the pointer has gone (200 - 80) / 40 = 3 frames, which takes 2 to 5 and 7.5 to
// 10.5. Far right, key 0 has 3.9999 of room before 6, so 3 whole frames. Far left, key 7.5 stops
// the move with 1.4999 of room, so 1 frame. INT_MIN - 80 does not fit in 32 bits, which makes that
// case a check on the subtraction too.
TEST_F(TimelineKeyDrags, MovingSelectedKeysIsOneStepThatUndoRestoresExactly) {
    struct cCase {
        std::vector<int32_t> moves; // pointer x of each move
        int32_t releaseX;
        int32_t releaseModifiers;
        bool cancel;
        std::vector<double> after; // track 1 after the release
        double time;               // the panel's time after the release
    };
    // Track 1: [2], 6, [7.5], 20; pressed on key 0 at x 80 (frame 2).
    const cCase cases[] = {
        {{120, 160}, 200, 0, false, {5, 6, 10.5, 20}, 5},
        {{120}, 190, 2, false, {4.75, 6, 10.25, 20}, 4.75}, // toggle at the release: no rounding
        {{120}, 100000, 0, false, {5, 6, 10.5, 20}, 5},     // released far right: stops before key 6
        {{0}, INT_MIN, 0, false, {1, 6, 6.5, 20}, 1},       // far left: stops short of key 6, whole frames
        {{120, 160}, 200, 0, true, {2, 6, 7.5, 20}, 0},     // cancelled after moving
    };
    for (const cCase& c : cases) {
        cKeyPanel panel({{{2, true}, {6, false}, {7.5, true}, {20, false}}});
        nAnimPanels::SetActiveAnimPanel(&panel);
        const tTracks original = panel.mTracks;
        cTimelineDragKeys drag(80, 30, 1, 1, 0, false);
        for (const int32_t x : c.moves) {
            drag.Move(x, 30, 1, 0);
            // Between moves the keys are as they were.
            EXPECT_EQ(panel.mTracks, original) << x;
        }
        if (c.cancel) {
            EXPECT_TRUE(drag.Cancel());
        } else {
            drag.End(c.releaseX, 30, 1, c.releaseModifiers);
        }
        EXPECT_EQ(Times(panel, 1), c.after) << c.releaseX;
        // The panel's time follows the grabbed key to where the release leaves it. After a cancel
        // it is 0, the value it started with.
        EXPECT_EQ(panel.mTime, c.time) << c.releaseX;
        ExpectOneClosedStep(panel);
        panel.Undo();
        EXPECT_EQ(panel.mTracks, original);
    }
}

// The pointer goes 30 pixels, 0.75 of a frame: no shift when cut to whole frames, 2.75 when taken
// as it is. The blocks can share the panel because the first two leave the keys unchanged.
TEST_F(TimelineKeyDrags, ToggleHeldSinceThePressRoundsUntilReleased) {
    cKeyPanel panel({{{2, true}, {30, false}}});
    nAnimPanels::SetActiveAnimPanel(&panel);
    {
        cTimelineDragKeys drag(80, 30, 1, 1, 0, true);
        drag.Move(110, 30, 1, 2);
        drag.End(110, 30, 1, 2); // toggle still held: whole frames
        EXPECT_EQ(Times(panel, 1), (std::vector<double>{2, 30}));
    }
    {
        cTimelineDragKeys drag(80, 30, 1, 1, 0, true);
        drag.Move(110, 30, 1, 2);
        drag.Move(110, 30, 1, 0); // released: the flag is gone for good
        drag.End(110, 30, 1, 2);
        // The release still rounds because toggle was held at the press.
        EXPECT_EQ(Times(panel, 1), (std::vector<double>{2, 30}));
    }
    {
        cTimelineDragKeys drag(80, 30, 1, 1, 0, false);
        drag.Move(110, 30, 1, 2);
        drag.End(110, 30, 1, 2);
        EXPECT_EQ(Times(panel, 1), (std::vector<double>{2.75, 30}));
    }
    EXPECT_EQ(panel.mDepth, 0);
    EXPECT_EQ(panel.mFaults, 0);
}

// Frame 7 lies at x = 280, so press, move and release are on the same pixel. No bracket may open,
// and the grabbed key's frame is reported once.
TEST_F(TimelineKeyDrags, AReleaseWithoutMovingMakesTheGrabbedKeyCurrent) {
    cKeyPanel panel({{{2, false}, {7, true}}});
    nAnimPanels::SetActiveAnimPanel(&panel);
    cTimelineDragKeys drag(280, 30, 1, 1, 1, false);
    drag.Move(280, 30, 1, 0);
    drag.End(280, 30, 1, 0);
    EXPECT_EQ(panel.mBrackets, 0);
    EXPECT_EQ(panel.mFaults, 0);
    EXPECT_EQ(mRecorder.frames, std::vector<int32_t>{7});
    EXPECT_EQ(Times(panel, 1), (std::vector<double>{2, 7}));
}

// From 400 to 200 is -5 frames. The earliest key at 3 would land on -2, so the shift is held at -3
// for every key and their spacing is kept. With 350 the distance is -1.25, cut to -1, which takes
// 3 to 2.
TEST_F(TimelineKeyDrags, TheKeySummaryBarStopsAtTimeZero) {
    struct cCase {
        double first;     // the earliest key (track 1); track 2 holds a key at first + 4
        int32_t releaseX; // pressed at x 400
        int32_t modifiers;
        bool hideSecond;
        double firstAfter;
    };
    const cCase cases[] = {
        {3, 200, 0, false, 0},     // would reach -2: held at 0
        {3, 200, 1, false, -2},    // shift: not held
        {-1, 200, 0, false, -6},   // already before 0: not held
        {3, 340, 2, false, 1.5},   // toggle: exact
        {3, 350, 0, false, 2},     // whole frames
        {3, INT_MIN, 0, false, 0}, // released far outside: held at 0
        {6, 200, 0, true, 1},      // a hidden track's earlier key does not hold the others
    };
    for (const cCase& c : cases) {
        cKeyPanel panel({{{c.first, false}, {c.first + 10, false}}, {{c.first + 4, false}}});
        if (c.hideSecond) {
            // The hidden key at 0.5 would hold the shift at -0.5 if it counted. It does not count,
            // yet it moves along: the check below expects it shifted by the same -5.
            panel.mTracks[1][0].time = 0.5;
            panel.mHidden = {false, true};
        }
        nAnimPanels::SetActiveAnimPanel(&panel);
        const tTracks original = panel.mTracks;
        cTimelineDragKeyRange drag(mLayer, 400, 30, 100, 500, 0);
        drag.Move(300, 30, 1, c.modifiers);
        drag.Move(c.releaseX, 30, 1, c.modifiers);
        EXPECT_EQ(panel.mTracks, original);
        drag.End(c.releaseX, 30, 1, c.modifiers);
        const double shift = c.firstAfter - c.first;
        EXPECT_EQ(Times(panel, 1), (std::vector<double>{c.first + shift, c.first + 10 + shift})) << c.first;
        EXPECT_EQ(panel.mTracks[1][0].time, original[1][0].time + shift) << c.first;
        ExpectOneClosedStep(panel);
        panel.Undo();
        EXPECT_EQ(panel.mTracks, original);
    }
    // Cancel leaves the keys as they were and closes the step.
    cKeyPanel panel({{{3, false}, {13, false}}});
    nAnimPanels::SetActiveAnimPanel(&panel);
    cTimelineDragKeyRange drag(mLayer, 400, 30, 100, 500, 1);
    drag.Move(600, 30, 1, 0);
    EXPECT_TRUE(drag.Cancel());
    EXPECT_EQ(Times(panel, 1), (std::vector<double>{3, 13}));
    ExpectOneClosedStep(panel);
}

// The factor is (c - fixed) / (moving - fixed): for 10, 20 and 30 that is 20 / 10 = 2. Where c
// passes the fixed end the range is held at one frame on its original side, so c = 5 gives 1 / 10
// and not -0.5. A range of no length has nothing to divide by and gets factor 1.
TEST_F(TimelineKeyDrags, ScalingNeverMakesTheRangeShorterThanAFrame) {
    struct cCase {
        double fixed;
        double moving;
        double c;
        double factor;
    };
    const cCase cases[] = {
        {10, 20, 30, 2.0}, {10, 20, 15, 0.5}, {10, 20, 11, 0.1}, {10, 20, 5, 0.1},  {20, 10, 0, 2.0},
        {20, 10, 15, 0.5}, {20, 10, 19, 0.1}, {20, 10, 40, 0.1}, {10, 10, 30, 1.0},
    };
    for (const cCase& c : cases) {
        EXPECT_DOUBLE_EQ(cTimelineDragScaleKeys::Factor(c.fixed, c.moving, c.c), c.factor)
            << c.fixed << " " << c.moving << " " << c.c;
    }
}

// Released at 360 the pointer has gone 4 frames, so the moving end 8 goes to 12 and the factor is
// (12 - 4) / (8 - 4) = 2. Past the fixed end the range shrinks from 4 frames to 1, factor 0.25,
// and 6 becomes 4 + 2 * 0.25 = 4.5.
TEST_F(TimelineKeyDrags, ScalingKeysIsOneStepThatUndoRestoresExactly) {
    struct cCase {
        bool rightCap;
        int32_t releaseX; // pressed at x 200
        bool cancel;
        std::vector<double> after;
    };
    // Keys at 4, 6 and 8; the right cap moves 8 about 4, the left cap moves 4 about 8.
    const cCase cases[] = {
        {true, 360, false, {4, 8, 12}},                                    // 8 to 12: factor 2
        {true, 120, false, {4, 5, 6}},                                     // 8 to 6: factor 0.5
        {true, -100000, false, {4, 4.5, 5}},                               // past the fixed end: one frame
        {false, 40, false, {0, 4, 8}},                                     // 4 to 0
        {false, 100000, false, {7, 7.5, 8}}, {true, 360, true, {4, 6, 8}}, // cancelled
    };
    for (const cCase& c : cases) {
        cKeyPanel panel({{{4, true}, {6, false}, {8, false}}});
        nAnimPanels::SetActiveAnimPanel(&panel);
        const tTracks original = panel.mTracks;
        cTimelineDragScaleKeys drag(1, 200, &panel);
        drag.SetFixedEnd(c.rightCap ? 4 : 8);
        drag.SetMovingEnd(c.rightCap ? 8 : 4);
        drag.Move(280, 30, 1, 0);
        drag.Move(c.releaseX, 30, 1, 0);
        EXPECT_EQ(panel.mTracks, original);
        if (c.cancel) {
            EXPECT_TRUE(drag.Cancel());
        } else {
            drag.End(c.releaseX, 30, 1, 0);
        }
        EXPECT_EQ(Times(panel, 1), c.after) << c.releaseX;
        ExpectOneClosedStep(panel);
        panel.Undo();
        EXPECT_EQ(panel.mTracks, original);
    }
}

// The keys drag has moved and opened its bracket when the panel goes; the scale drag has only been
// made; the range drag is made afterwards, with no active panel. None of the later calls may
// change a key or open a second bracket.
TEST_F(TimelineKeyDrags, ADragWhosePanelWentAwayTouchesItNoMore) {
    cKeyPanel panel({{{2, true}, {30, false}}});
    nAnimPanels::SetActiveAnimPanel(&panel);
    cTimelineDragKeys keys(80, 30, 1, 1, 0, false);
    keys.Move(200, 30, 1, 0);
    cTimelineDragScaleKeys scale(1, 80, &panel);
    scale.SetFixedEnd(2);
    scale.SetMovingEnd(30);
    nAnimPanels::SetActiveAnimPanel(nullptr);
    cTimelineDragKeyRange range(mLayer, 80, 30, 0, 100, 0);
    keys.End(400, 30, 1, 0);
    scale.Move(400, 30, 1, 0);
    scale.End(400, 30, 1, 0);
    range.End(400, 30, 1, 0);
    EXPECT_EQ(Times(panel, 1), (std::vector<double>{2, 30}));
    EXPECT_EQ(panel.mBrackets, 1);
}

// Leaving the scope destroys the drags in reverse order of their declaration, without End or
// Cancel. Each destructor has to close the bracket its own drag opened, or mDepth would stay above
// 0.
TEST_F(TimelineKeyDrags, ADragDroppedWithoutReleaseLeavesNothingHalfDone) {
    cKeyPanel panel({{{2, true}, {30, false}}});
    nAnimPanels::SetActiveAnimPanel(&panel);
    {
        cTimelineDragKeys keys(80, 30, 1, 1, 0, false);
        keys.Move(-5000, 30, 1, 0);
        cTimelineDragKeyRange range(mLayer, 80, 30, 0, 100, 0);
        range.Move(5000, 30, 1, 0);
        cTimelineDragScaleKeys scale(1, 80, &panel);
        scale.SetFixedEnd(2);
        scale.SetMovingEnd(30);
        scale.Move(5000, 30, 1, 0);
    }
    EXPECT_EQ(Times(panel, 1), (std::vector<double>{2, 30}));
    EXPECT_EQ(panel.mBrackets, 1); // the three nested in one
    EXPECT_EQ(panel.mDepth, 0);
    EXPECT_EQ(panel.mFaults, 0);
}

// The expected view is taken from FitRange itself, so the test checks the chosen range and not the
// zoom arithmetic. The start 2.3 comes from the hidden track: hiding drops a track's end (50) but
// not its earliest key.
TEST_F(TimelineKeyDrags, FittingTheKeysShowsFromTheEarliestKeyToTheLatestShownTrackEnd) {
    cTimelineViewState& view = *GetTimelineViewState(mClip);
    // The keys' frames [floor(2.3 + 0.5), ceil(10.2 + 0.5)): the hidden track's later end does not count.
    GetTimelineLayers().FitRange(2, 11, false);
    const double zoom = view.mZoom;
    const int32_t scroll = view.mHorizontalScroll;
    struct cCase {
        bool panel;
        bool hideAll;
        bool fits;
    };
    const cCase cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const cCase& c : cases) {
        cKeyPanel panel({{{4, false}, {10.2, false}}, {{2.3, false}, {50, false}}, {}});
        panel.mHidden = {false, true, false};
        panel.mHideAll = c.hideAll;
        nAnimPanels::SetActiveAnimPanel(c.panel ? &panel : nullptr);
        // Set anew for each case, so a view that was left alone can be told from a fitted one.
        view.mZoom = 0.5;
        view.mHorizontalScroll = 7;
        FitKeysIntoView();
        EXPECT_DOUBLE_EQ(view.mZoom, c.fits ? zoom : 0.5);
        EXPECT_EQ(view.mHorizontalScroll, c.fits ? scroll : 7);
    }
}

} // namespace
