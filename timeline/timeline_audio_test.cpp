#include "timeline/timeline_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/disk_block_store.h"
#include "foundation/result_code.h"
#include "gui/color_scheme.h"
#include "gui/event_routing.h"
#include "gui/internal/screen_test_support.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"
#include "shell/unattended_run.h"
#include "sound/internal/sound_test_support.h"
#include "sound/sound_data.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "timeline/internal/xsheet_test_support.h"
#include "timeline/timeline_audio_undo.h"
#include "timeline/timeline_hooks.h"

namespace {

// The headless screen the strip's windows live on, brought up beside the document fixture.
class cScreen : public cRequesterScreenTest {
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    static int64_t Accepting(cAIRequester* window, uint32_t code, void* event) { return Accept(window, code, event); }
};

// A current clip whose mixer holds simple tracks, and the program's sound strip attached to a window over it.
class TimelineAudio : public cXSheetTest {
protected:
    void SetUp() override {
        mScreen.Up();
        cXSheetTest::SetUp();
        SetUiScale(1);
        mWindow = CreateRequesterXY(50, 50, 500, 60, 0, cWString(u"Sound"), cScreen::Accepting);
        ASSERT_NE(mWindow, nullptr);
        ASSERT_NE(mClip->mAudioMixer, nullptr);
    }
    void TearDown() override {
        GetTimelineAudio().Detach();
        GetTimelineAudio().mOwner = nullptr;
        cXSheetTest::TearDown();
        mScreen.Down();
    }

    // A simple track starting at `start` with the envelope (0, 0, length, length).
    nSound::cTrackSimple* AddTrack(double start, double length) {
        auto* track = new nSound::cTrackSimple(nullptr);
        track->SetEnvelope(new nSound::cEnvelopeSimple(0, 0, length, length));
        track->SetStartTime(start);
        mClip->mAudioMixer->AddTrack(track);
        return track;
    }
    void Attach() { GetTimelineAudio().Attach(mClip, mWindow, 120, 0.0, 10.0); }
    static const nSound::cEnvelopeSimple* Envelope(const nSound::cTrack* track) {
        return dynamic_cast<const nSound::cEnvelopeSimple*>(track->GetEnvelope());
    }

    // The tracks of the strip's rows after the master row, and the tracks of the clip's mixer, in order.
    std::vector<const nSound::cTrack*> RowTracks() const {
        std::vector<const nSound::cTrack*> tracks;
        const cTimelineAudioMultiTrack& strip = GetTimelineAudio();
        for (int32_t i = 1; i < strip.CountRows(); ++i) {
            tracks.push_back(strip.GetRow(i)->GetTrack());
        }
        return tracks;
    }
    std::vector<const nSound::cTrack*> MixerTracks() const {
        std::vector<const nSound::cTrack*> tracks;
        for (int32_t i = 0; i < mClip->mAudioMixer->CountTracks(); ++i) {
            tracks.push_back(mClip->mAudioMixer->GetTrack(i));
        }
        return tracks;
    }
    // The strip shows exactly the mixer's tracks, with the master row first.
    void ExpectRowsFollowMixer(const std::string& what) const {
        const cTimelineAudioMultiTrack& strip = GetTimelineAudio();
        ASSERT_GE(strip.CountRows(), 1) << what;
        EXPECT_TRUE(strip.GetRow(0)->IsMaster()) << what;
        EXPECT_EQ(RowTracks(), MixerTracks()) << what;
    }

    cScreen mScreen;
    cAIRequester* mWindow = nullptr;
};

TEST_F(TimelineAudio, RowsFollowTheMixerWithTheMasterRowFirst) {
    for (const int32_t count : {0, 1, 3}) {
        GetTimelineAudio().Detach();
        while (mClip->mAudioMixer->CountTracks() > 0) {
            nSound::cTrack* track = mClip->mAudioMixer->GetTrack(0);
            mClip->mAudioMixer->RemoveTrack(track);
            delete track;
        }
        for (int32_t i = 0; i < count; ++i) {
            AddTrack(i, 2.0);
        }
        Attach();
        const std::string what = std::to_string(count) + " tracks";
        EXPECT_EQ(GetTimelineAudio().CountRows(), count + 1) << what;
        ExpectRowsFollowMixer(what);
        for (int32_t i = 0; i < GetTimelineAudio().CountRows(); ++i) {
            EXPECT_NE(GetTimelineAudio().GetRow(i)->GetHeaderWindow(), nullptr) << what;
            EXPECT_NE(GetTimelineAudio().GetRow(i)->GetImage(), nullptr) << what;
        }
    }
    // Without a window there are no rows; detaching deletes them.
    GetTimelineAudio().Detach();
    EXPECT_EQ(GetTimelineAudio().CountRows(), 0);
}

// Rows share their frame lines: the master row (19), a disclosed track (38) and a closed one (19), less two shared
// lines, are 74 pixels at scale 1; the scroll stays inside content height less the visible height, and rows move
// with it.
TEST_F(TimelineAudio, LayoutSharesLinesAndTheScrollStaysInsideTheContent) {
    AddTrack(0.0, 1.0)->SetDisclosed(true);
    AddTrack(1.0, 1.0);
    Attach();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    ASSERT_EQ(strip.CountRows(), 3);
    EXPECT_EQ(strip.GetRow(0)->GetHeight(), 19);
    EXPECT_EQ(strip.GetRow(1)->GetHeight(), 38);
    EXPECT_EQ(strip.GetRow(2)->GetHeight(), 19);
    EXPECT_EQ(strip.mContentHeight, 74);
    int32_t width = 0;
    int32_t visible = 0;
    mWindow->GetInnerSize(&width, &visible);
    ASSERT_LT(visible, 74);

    struct cCase {
        int32_t asked;
        int32_t want;
    };
    const cCase cases[] = {{-30, 0}, {5, 5}, {74, 74 - visible}, {1000, 74 - visible}};
    for (const cCase& c : cases) {
        strip.mVerticalScroll = c.asked;
        strip.ClampScroll();
        EXPECT_EQ(strip.mVerticalScroll, c.want) << c.asked;
        // Row i starts at its predecessors' heights less one shared line each, less the scroll.
        const int32_t tops[] = {0, 18, 55};
        for (int32_t i = 0; i < 3; ++i) {
            cAIRequester* header = strip.GetRow(i)->GetHeaderWindow();
            cAIRequester* time = strip.GetRow(i)->GetTimeWindow();
            ASSERT_NE(header, nullptr);
            ASSERT_NE(time, nullptr);
            EXPECT_EQ(header->mY + header->mInnerTop, tops[i] - c.want) << c.asked << " row " << i;
            EXPECT_EQ(time->mY + time->mInnerTop, tops[i] - c.want) << c.asked << " row " << i;
        }
    }
    // The wheel scrolls by ten pixels a notch and never past the ends.
    strip.mVerticalScroll = 0;
    cAIPointerEvent wheel;
    wheel.value = -1;
    strip.HandleEvent(mWindow, 260, &wheel);
    EXPECT_EQ(strip.mVerticalScroll, std::min(10, 74 - visible));
    wheel.value = 50;
    strip.HandleEvent(mWindow, 260, &wheel);
    EXPECT_EQ(strip.mVerticalScroll, 0);
}

// Each track operation is one undo step: undo gives back the mixer's order (the same track objects) and the rows,
// redo makes the change again.
TEST_F(TimelineAudio, TrackOperationsUndoAndRedoExactly) {
    nSound::cTrackSimple* a = AddTrack(0.0, 2.0);
    nSound::cTrackSimple* b = AddTrack(1.0, 3.0);
    nSound::cTrackSimple* c = AddTrack(2.0, 1.0);
    Attach();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    using tTracks = std::vector<const nSound::cTrack*>;
    const tTracks start = {a, b, c};
    ASSERT_EQ(MixerTracks(), start);

    struct cCase {
        const char* what;
        std::function<void()> run;
        // The mixer after the change; null entries stand for the new copy.
        tTracks after;
    };
    auto rowOf = [&strip](const nSound::cTrack* track) { return strip.FindRow(track); };
    const cCase cases[] = {
        {"delete the middle one", [&] { strip.DeleteTrack(rowOf(b)); }, {a, c}},
        {"duplicate the first", [&] { strip.DuplicateTrack(rowOf(a)); }, {a, nullptr, b, c}},
        {"move the last up", [&] { strip.MoveTrackUp(rowOf(c)); }, {a, c, b}},
        {"move the first down", [&] { strip.MoveTrackDown(rowOf(a)); }, {b, a, c}},
        {"split the middle one", [&] { strip.SplitTrackAt(rowOf(b), 1.5); }, {a, b, nullptr, c}},
    };
    for (const cCase& k : cases) {
        k.run();
        tTracks after = MixerTracks();
        ASSERT_EQ(after.size(), k.after.size()) << k.what;
        for (size_t i = 0; i < after.size(); ++i) {
            if (k.after[i] != nullptr) {
                EXPECT_EQ(after[i], k.after[i]) << k.what << " at " << i;
            } else {
                EXPECT_TRUE(after[i] != a && after[i] != b && after[i] != c) << k.what << " copy at " << i;
            }
        }
        ExpectRowsFollowMixer(k.what);
        for (int32_t round = 0; round < 2; ++round) {
            ASSERT_EQ(UndoLastChange(), 1) << k.what;
            EXPECT_EQ(MixerTracks(), start) << k.what << " undone";
            ExpectRowsFollowMixer(std::string(k.what) + " undone");
            ASSERT_EQ(RedoLastChange(), 1) << k.what;
            EXPECT_EQ(MixerTracks(), after) << k.what << " redone";
            ExpectRowsFollowMixer(std::string(k.what) + " redone");
        }
        ASSERT_EQ(UndoLastChange(), 1) << k.what;
        ASSERT_EQ(MixerTracks(), start) << k.what;
    }
    // The split left the source's envelope as it was.
    const nSound::cEnvelopeSimple* envelope = Envelope(b);
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetFadeInStart(), 0.0);
    EXPECT_EQ(envelope->GetFadeOutStart(), 3.0);
    EXPECT_EQ(envelope->GetFadeOutEnd(), 3.0);
}

// Merging clips hands the following clip's tracks to the timeline: each becomes a copy in the current clip's mixer,
// moved by the merged clip's length, and one undo step; the source track is left as it was.
TEST_F(TimelineAudio, ShiftedTrackCopiesJoinTheClipMixerAsOneStep) {
    InstallTimelineHooks();
    nSound::cTrackSimple* own = AddTrack(0.5, 2.0);
    nSound::cTrackMixer following;
    auto* source = new nSound::cTrackSimple(nullptr);
    source->SetEnvelope(new nSound::cEnvelopeSimple(0.25, 0.5, 1.5, 2.0));
    source->SetStartTime(1.0);
    source->SetVolume(0.5);
    following.AddTrack(source);
    struct cCase {
        bool rows;
        double seconds;
        double start;
    };
    const cCase cases[] = {{true, 2.5, 3.5}, {false, 2.5, 3.5}, {true, -1.0, 0.0}, {false, 0.0, 1.0}};
    for (const cCase& k : cases) {
        const std::string what = std::string(k.rows ? "rows " : "no rows ") + std::to_string(k.seconds);
        GetTimelineAudio().Detach();
        if (k.rows) {
            Attach();
        }
        const int32_t changes = mClip->GetUndoHistory()->GetChangeCounter();
        nTimeline::Hooks().AddShiftedTrackCopy(source, k.seconds);
        EXPECT_EQ(mClip->GetUndoHistory()->GetChangeCounter(), changes + 1) << what;
        const std::vector<const nSound::cTrack*> after = MixerTracks();
        ASSERT_EQ(after.size(), 2u) << what;
        EXPECT_EQ(after[0], own) << what;
        const auto* copy = dynamic_cast<const nSound::cTrackSimple*>(after[1]);
        ASSERT_NE(copy, nullptr) << what;
        EXPECT_NE(copy, source) << what;
        EXPECT_DOUBLE_EQ(copy->GetStartTime(), k.start) << what;
        EXPECT_EQ(copy->GetVolume(), 0.5) << what;
        ASSERT_NE(Envelope(copy), nullptr) << what;
        EXPECT_EQ(Envelope(copy)->GetFadeInEnd(), 0.5) << what;
        EXPECT_EQ(Envelope(copy)->GetFadeOutEnd(), 2.0) << what;
        EXPECT_EQ(source->GetStartTime(), 1.0) << what;
        if (k.rows) {
            ExpectRowsFollowMixer(what);
        }
        ASSERT_EQ(UndoLastChange(), 1) << what;
        EXPECT_EQ(MixerTracks(), std::vector<const nSound::cTrack*>{own}) << what;
        ASSERT_EQ(RedoLastChange(), 1) << what;
        EXPECT_EQ(MixerTracks(), after) << what;
        ASSERT_EQ(UndoLastChange(), 1) << what;
        if (k.rows) {
            ExpectRowsFollowMixer(what + " undone");
        }
    }
    // A shift that is not a number, or no track, adds nothing and records nothing.
    const int32_t changes = mClip->GetUndoHistory()->GetChangeCounter();
    nTimeline::Hooks().AddShiftedTrackCopy(source, std::nan(""));
    nTimeline::Hooks().AddShiftedTrackCopy(nullptr, 1.0);
    EXPECT_EQ(MixerTracks(), std::vector<const nSound::cTrack*>{own});
    EXPECT_EQ(mClip->GetUndoHistory()->GetChangeCounter(), changes);
    nTimeline::InstallHooks(nullptr);
}

// A split cuts the source's fade-out and the copy's fade-in at the time; outside the envelope nothing happens and
// nothing is recorded, and a move at the end of the list does nothing.
TEST_F(TimelineAudio, SplitAndMovesAtTheEdgesOfTheirRange) {
    nSound::cTrackSimple* a = AddTrack(0.0, 2.0);
    nSound::cTrackSimple* b = AddTrack(0.0, 2.0);
    Attach();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    for (const double outside : {-0.5, 2.5}) {
        strip.SplitTrackAt(strip.FindRow(a), outside);
        EXPECT_EQ(mClip->mAudioMixer->CountTracks(), 2) << outside;
    }
    strip.MoveTrackUp(strip.FindRow(a));
    strip.MoveTrackDown(strip.FindRow(b));
    strip.DuplicateTrack(nullptr);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{a, b}));

    strip.SplitTrackAt(strip.FindRow(a), 0.5);
    ASSERT_EQ(mClip->mAudioMixer->CountTracks(), 3);
    nSound::cTrack* copy = mClip->mAudioMixer->GetTrack(1);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetEnvelope(), nullptr);
    EXPECT_DOUBLE_EQ(Envelope(a)->GetFadeOutStart(), 0.5 - 0.0001);
    EXPECT_DOUBLE_EQ(Envelope(a)->GetFadeOutEnd(), 0.5);
    EXPECT_DOUBLE_EQ(Envelope(copy)->GetFadeInStart(), 0.5);
    EXPECT_DOUBLE_EQ(Envelope(copy)->GetFadeInEnd(), 0.5 + 0.0001);
    EXPECT_DOUBLE_EQ(Envelope(copy)->GetFadeOutEnd(), 2.0);
    EXPECT_TRUE(CanUndo());
}

// The start-and-fades record, made by each of the clip's sound operations: it applies the new state, undo gives back
// exactly the old one and redo the new one. A record of a change made beforehand (a gesture) keeps the track's state.
TEST_F(TimelineAudio, StartAndFadesRecordsApplyAndTakeBackExactly) {
    nSound::cTrackSimple* a = AddTrack(1.0, 2.0);
    Attach();
    struct cState {
        double start;
        double times[4];
    };
    auto stateOf = [this](const nSound::cTrackSimple* track) {
        const nSound::cEnvelopeSimple* e = Envelope(track);
        return cState{track->GetStartTime(),
                      {e->GetFadeInStart(), e->GetFadeInEnd(), e->GetFadeOutStart(), e->GetFadeOutEnd()}};
    };
    auto expectState = [](const cState& got, const cState& want, const std::string& what) {
        EXPECT_DOUBLE_EQ(got.start, want.start) << what;
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(got.times[i], want.times[i]) << what << " t" << i;
        }
    };
    struct cCase {
        const char* what;
        std::function<void()> run;
        cState after;
    };
    const cCase cases[] = {
        {"set the start", [&] { SetSoundStart(mClip, a, -0.5); }, {-0.5, {0, 0, 2, 2}}},
        {"set start and envelope",
         [&] { SetSoundStartAndEnvelope(mClip, a, 3.0, nSound::cEnvelopeSimple(0.25, 0.5, 1.0, 1.5)); },
         {3.0, {0.25, 0.5, 1.0, 1.5}}},
        {"a gesture's change",
         [&] {
             const nSound::cEnvelopeSimple before = *Envelope(a);
             const double start = a->GetStartTime();
             a->SetStartTime(4.0);
             GetSimpleEnvelope(a)->SetFadeInEnd(0.75);
             auto* record = new cMoveSoundUndo(mClip, a, start, before);
             ASSERT_TRUE(record->WasPushed());
         },
         {4.0, {0, 0.75, 2, 2}}},
    };
    const cState start = stateOf(a);
    for (const cCase& k : cases) {
        const int32_t changes = mClip->GetUndoHistory()->GetChangeCounter();
        k.run();
        EXPECT_EQ(mClip->GetUndoHistory()->GetChangeCounter(), changes + 1) << k.what;
        expectState(stateOf(a), k.after, k.what);
        ASSERT_EQ(UndoLastChange(), 1) << k.what;
        expectState(stateOf(a), start, std::string(k.what) + " undone");
        ASSERT_EQ(RedoLastChange(), 1) << k.what;
        expectState(stateOf(a), k.after, std::string(k.what) + " redone");
        ASSERT_EQ(UndoLastChange(), 1) << k.what;
    }
    EXPECT_EQ(GetSoundBegin(a), 1.0);
    GetSimpleEnvelope(a)->SetFadeIn(0.5, 0.75);
    EXPECT_EQ(GetSoundBegin(a), 1.5);
}

// Shifting the clip's sounds moves the unlocked tracks (of one colour, or all with -1) as one undo step.
TEST_F(TimelineAudio, ShiftingSoundsMovesTheUnlockedTracksOfTheColourAsOneStep) {
    nSound::cTrackSimple* red = AddTrack(0.0, 1.0);
    nSound::cTrackSimple* redLocked = AddTrack(1.0, 1.0);
    nSound::cTrackSimple* blue = AddTrack(2.0, 1.0);
    red->SetColorIndex(2);
    redLocked->SetColorIndex(2);
    redLocked->SetLocked(true);
    blue->SetColorIndex(3);
    struct cCase {
        int32_t color;
        double want[3];
    };
    const cCase cases[] = {{2, {1.5, 1.0, 2.0}}, {-1, {1.5, 1.0, 3.5}}, {5, {0.0, 1.0, 2.0}}};
    for (const cCase& k : cases) {
        const int32_t changes = mClip->GetUndoHistory()->GetChangeCounter();
        ShiftSounds(mClip, k.color, 1.5);
        const double got[3] = {red->GetStartTime(), redLocked->GetStartTime(), blue->GetStartTime()};
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(got[i], k.want[i]) << k.color << " track " << i;
        }
        if (k.color == 5) {
            continue; // nothing of that colour
        }
        EXPECT_EQ(mClip->GetUndoHistory()->GetChangeCounter(), changes + 1) << k.color;
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(red->GetStartTime(), 0.0) << k.color;
        EXPECT_EQ(blue->GetStartTime(), 2.0) << k.color;
    }
}

// The clip's sound from outside the strip: a file that cannot be opened answers 'file' and records nothing; an
// existing track joins the mixer and leaves it, each as one undo step, and the strip shows it.
TEST_F(TimelineAudio, ClipSoundOperationsGoThroughTheirRecords) {
    nSound::cTrackSimple* a = AddTrack(0.0, 1.0);
    Attach();
    cTempFolder folder;
    const std::string missing = folder / "missing.wav";
    EXPECT_EQ(NewSoundClipFromFile(cFilePath(MultiByteToWString(missing.c_str(), 1))), FourCC("file"));
    EXPECT_FALSE(CanUndo());

    auto* b = new nSound::cTrackSimple(nullptr);
    EXPECT_EQ(AddTrackWithUndo(b), 0);
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{a, b}));
    ExpectRowsFollowMixer("added");
    EXPECT_EQ(RemoveSoundClip(a), 0);
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{b}));
    ExpectRowsFollowMixer("removed");
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{a, b}));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{a}));
    ExpectRowsFollowMixer("both undone");
    // The history holds the only reference to the added track now: dropping it deletes the track (the sanitiser
    // reports a leak otherwise). A duplicate undone goes the same way.
    GetTimelineAudio().DuplicateTrack(GetTimelineAudio().FindRow(a));
    ASSERT_EQ(UndoLastChange(), 1);
    GetCurrentUndoHistory()->Clear();
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{a}));
}

// The row menu's items, run as when chosen: the lock, the moves and the start items refuse a locked track, the
// first track cannot move up nor the last one down, and "move sound here" puts the sound's first audible time at the
// clicked time.
TEST_F(TimelineAudio, RowMenuItemsFollowTheLockAndThePlaceOfTheTrack) {
    nSound::cTrackSimple* a = AddTrack(0.0, 2.0);
    nSound::cTrackSimple* b = AddTrack(1.0, 2.0);
    GetSimpleEnvelope(b)->SetFadeIn(0.5, 0.75);
    Attach();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    auto run = [&strip](nSound::cTrack* track, int32_t id, double time = 0.0, double clicked = 0.0) {
        auto* row = dynamic_cast<cTimelineAudioTrackSimple*>(strip.FindRow(track));
        return row != nullptr && row->RunMenuItem(id, time, clicked);
    };
    using R = cTimelineAudioTrack;
    EXPECT_FALSE(run(a, R::kItemMoveUp));
    EXPECT_FALSE(run(b, R::kItemMoveDown));
    EXPECT_FALSE(CanUndo());

    ASSERT_TRUE(run(b, R::kItemLock));
    EXPECT_TRUE(b->IsLocked());
    for (const int32_t id : {R::kItemDelete, R::kItemMoveUp, R::kItemSetStart}) {
        EXPECT_FALSE(run(b, id)) << id;
    }
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{a, b}));
    ASSERT_TRUE(run(b, R::kItemLock));
    EXPECT_FALSE(b->IsLocked());

    // The start time's question, unanswered in a run without a screen, is cancelled: the start stays, nothing to undo.
    SetUnattendedRun(true);
    const bool asked = run(b, R::kItemSetStart);
    SetUnattendedRun(false);
    ASSERT_TRUE(asked);
    EXPECT_DOUBLE_EQ(b->GetStartTime(), 1.0);
    EXPECT_FALSE(CanUndo());

    // Heard from 3.0: the start goes to 3.0 - 0.5.
    ASSERT_TRUE(run(b, R::kItemMoveHere, 0.0, 3.0));
    EXPECT_DOUBLE_EQ(b->GetStartTime(), 2.5);
    EXPECT_DOUBLE_EQ(GetSoundBegin(b), 3.0);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_DOUBLE_EQ(b->GetStartTime(), 1.0);

    ASSERT_TRUE(run(b, R::kItemMoveUp));
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{b, a}));
    ExpectRowsFollowMixer("moved up");
    ASSERT_TRUE(run(a, R::kItemSplit, 1.0));
    ASSERT_EQ(mClip->mAudioMixer->CountTracks(), 3);
    ASSERT_TRUE(run(a, R::kItemDelete));
    ASSERT_EQ(mClip->mAudioMixer->CountTracks(), 2);
    ASSERT_TRUE(run(b, R::kItemDuplicate));
    ASSERT_EQ(mClip->mAudioMixer->CountTracks(), 3);
    ExpectRowsFollowMixer("after the menu's changes");
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_EQ(UndoLastChange(), 1) << i;
    }
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{a, b}));
    EXPECT_DOUBLE_EQ(Envelope(a)->GetFadeOutStart(), 2.0);
}

// The header: a hidden colour group makes the row a 7-unit band with no buttons; the disclosure button switches a
// row between 19 and 38 units and rebuilds the rows; the mute button and the volume slider reach the track.
TEST_F(TimelineAudio, HeaderButtonsReachTheTrack) {
    nSound::cTrackSimple* a = AddTrack(0.0, 1.0);
    nSound::cTrackSimple* hidden = AddTrack(0.0, 1.0);
    hidden->SetColorIndex(4);
    ASSERT_NE(mClip->mColorGroups, nullptr);
    mClip->mColorGroups->SetVisible(4, false);
    Attach();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    ASSERT_EQ(strip.CountRows(), 3);
    EXPECT_EQ(strip.FindRow(hidden)->GetHeight(), 7);
    EXPECT_FALSE(strip.FindRow(hidden)->IsShown());
    cAIRequester* band = strip.FindRow(hidden)->GetHeaderWindow();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->HasGadget(cTimelineAudioTrack::kHiddenGadget));
    EXPECT_FALSE(band->HasGadget(cTimelineAudioTrack::kMuteGadget));

    auto release = [&strip](const nSound::cTrack* track, int32_t gadget) {
        cTimelineAudioTrack* row = strip.FindRow(track);
        cAIPointerEvent pointer;
        pointer.gadget = gadget;
        return row->HandleEvent(row->GetHeaderWindow(), 201, &pointer);
    };
    cAIRequester* header = strip.FindRow(a)->GetHeaderWindow();
    for (const int32_t id :
         {cTimelineAudioTrack::kColorGadget, cTimelineAudioTrack::kDisclosureGadget, cTimelineAudioTrack::kNameGadget,
          cTimelineAudioTrack::kLockGadget, cTimelineAudioTrack::kMuteGadget, cTimelineAudioTrack::kMenuGadget}) {
        EXPECT_TRUE(header->HasGadget(id)) << id;
    }
    EXPECT_FALSE(header->HasGadget(cTimelineAudioTrack::kVolumeGadget));
    EXPECT_EQ(strip.FindRow(a)->GetHeight(), 19);
    EXPECT_NE(release(a, cTimelineAudioTrack::kDisclosureGadget), cTimelineStrip::kNotConsumed);
    EXPECT_TRUE(a->IsDisclosed());
    EXPECT_EQ(strip.FindRow(a)->GetHeight(), 38);
    header = strip.FindRow(a)->GetHeaderWindow();
    EXPECT_TRUE(header->HasGadget(cTimelineAudioTrack::kVolumeGadget));
    EXPECT_TRUE(header->HasGadget(cTimelineAudioTrack::kSecondColorGadget));

    release(a, cTimelineAudioTrack::kMuteGadget);
    EXPECT_TRUE(a->IsMuted());
    release(a, cTimelineAudioTrack::kLockGadget);
    EXPECT_TRUE(a->IsLocked());
    cAIScrollEvent slider;
    slider.gadget = cTimelineAudioTrack::kVolumeGadget;
    slider.valueX = 40;
    cTimelineAudioTrack* row = strip.FindRow(a);
    row->HandleEvent(row->GetHeaderWindow(), 214, &slider);
    EXPECT_DOUBLE_EQ(a->GetVolume(), 0.4);
    release(a, cTimelineAudioTrack::kDisclosureGadget);
    EXPECT_EQ(strip.FindRow(a)->GetHeight(), 19);
}

// A clip track's mute, lock and volume set on its row are no undo step, but the project file stores them: each marks
// the clip's project changed without moving its undo history.
TEST_F(TimelineAudio, RowMixingMarksTheProjectWithoutAnUndoStep) {
    nSound::cTrackSimple* a = AddTrack(0.0, 1.0);
    Attach();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    cStoryboard* document = mClip->GetStoryboard();
    ASSERT_NE(document, nullptr);
    auto release = [&strip, a](int32_t gadget) {
        cTimelineAudioTrack* row = strip.FindRow(a);
        cAIPointerEvent pointer;
        pointer.gadget = gadget;
        row->HandleEvent(row->GetHeaderWindow(), 201, &pointer);
    };
    const struct {
        const char* name;
        std::function<void()> action;
    } cases[] = {
        {"muted", [&] { release(cTimelineAudioTrack::kMuteGadget); }},
        {"locked", [&] { release(cTimelineAudioTrack::kLockGadget); }},
        {"unlocked from the row menu",
         [&] {
             auto* row = dynamic_cast<cTimelineAudioTrackSimple*>(strip.FindRow(a));
             ASSERT_NE(row, nullptr);
             row->RunMenuItem(cTimelineAudioTrack::kItemLock, 0.0, 0.0);
         }},
        {"a volume",
         [&] {
             cAIScrollEvent slider;
             slider.gadget = cTimelineAudioTrack::kVolumeGadget;
             slider.valueX = 40;
             cTimelineAudioTrack* row = strip.FindRow(a);
             row->HandleEvent(row->GetHeaderWindow(), 214, &slider);
         }},
    };
    cUndoHistory* history = document->GetUndoHistory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document->mSavedChangeCount = history->GetChangeCounter();
        ASSERT_FALSE(document->IsModified());
        const int32_t counter = history->GetChangeCounter();
        c.action();
        EXPECT_TRUE(document->IsModified());
        EXPECT_EQ(history->GetChangeCounter(), counter);
    }
    EXPECT_TRUE(a->IsMuted());
    EXPECT_FALSE(a->IsLocked());
    EXPECT_DOUBLE_EQ(a->GetVolume(), 0.4);
}

// A left drag on a sound's time image moves the sound and records one undo step; with Ctrl the unlocked sounds of
// its colour that are heard from its time on move along (with Shift those of every colour), still as one step.
TEST_F(TimelineAudio, DraggingASoundMovesItOrItsGroupAsOneStep) {
    nSound::cTrackSimple* first = AddTrack(0.0, 2.0);
    nSound::cTrackSimple* later = AddTrack(1.0, 2.0);
    nSound::cTrackSimple* earlier = AddTrack(-1.0, 2.0);
    nSound::cTrackSimple* other = AddTrack(1.0, 2.0);
    for (nSound::cTrackSimple* track : {first, later, earlier}) {
        track->SetColorIndex(2);
    }
    other->SetColorIndex(3);
    Attach();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    // 10 pixels a frame at 24 frames a second: 240 pixels a second; the press lies half a second into the sound.
    auto drag = [&strip](nSound::cTrack* track, int32_t modifiers, double dx) {
        cTimelineAudioTrack* row = strip.FindRow(track);
        cAIPointerEvent pointer;
        pointer.gadget = cTimelineAudioTrack::kImageGadget;
        pointer.buttons = 1;
        pointer.modifiers = modifiers;
        pointer.x = row->TimeToPixel(track->GetStartTime() + 0.5);
        pointer.y = 4;
        EXPECT_NE(row->HandleEvent(row->GetTimeWindow(), 200, &pointer), cTimelineStrip::kNotConsumed);
        pointer.x += dx / 2;
        row->HandleEvent(row->GetTimeWindow(), 209, &pointer);
        pointer.x += dx / 2;
        row->HandleEvent(row->GetTimeWindow(), 209, &pointer);
        row->HandleEvent(row->GetTimeWindow(), 201, &pointer);
    };
    auto starts = [&] {
        return std::vector<double>{first->GetStartTime(), later->GetStartTime(), earlier->GetStartTime(),
                                   other->GetStartTime()};
    };
    const std::vector<double> before = starts();
    struct cCase {
        const char* what;
        int32_t modifiers;
        std::vector<double> after;
    };
    const cCase cases[] = {
        {"alone", 0, {0.5, 1.0, -1.0, 1.0}},
        {"Ctrl: its colour from its time on", 2, {0.5, 1.5, -1.0, 1.0}},
        {"Ctrl+Shift: every colour from its time on", 3, {0.5, 1.5, -1.0, 1.5}},
    };
    for (const cCase& k : cases) {
        const int32_t changes = mClip->GetUndoHistory()->GetChangeCounter();
        drag(first, k.modifiers, 120.0);
        EXPECT_EQ(starts(), k.after) << k.what;
        EXPECT_EQ(mClip->GetUndoHistory()->GetChangeCounter(), changes + 1) << k.what;
        ASSERT_EQ(UndoLastChange(), 1) << k.what;
        EXPECT_EQ(starts(), before) << k.what << " undone";
    }
    // A locked sound does not move, alone or in a group.
    later->SetLocked(true);
    drag(first, 2, 120.0);
    EXPECT_EQ(starts(), (std::vector<double>{0.5, 1.0, -1.0, 1.0}));
    ASSERT_EQ(UndoLastChange(), 1);
    drag(later, 0, 120.0);
    EXPECT_EQ(later->GetStartTime(), 1.0);
    EXPECT_FALSE(CanUndo());
}

// A file that cannot be opened is refused with '!snd': no track, no undo step, the recent list unchanged.
TEST_F(TimelineAudio, ASoundFileThatCannotBeOpenedAddsNothing) {
    AddTrack(0.0, 1.0);
    Attach();
    ResetSoundHistory();
    const size_t recent = GetSoundHistory().size();
    cTempFolder folder;
    const std::string missing = folder / "missing.wav";
    const std::string garbage = folder / "garbage.wav";
    std::ofstream(garbage) << "not a sound";
    for (const std::string& name : {missing, garbage}) {
        EXPECT_EQ(GetTimelineAudio().AddSoundFile(cFilePath(MultiByteToWString(name.c_str(), 1))), FourCC("!snd"))
            << name;
    }
    EXPECT_EQ(mClip->mAudioMixer->CountTracks(), 1);
    EXPECT_EQ(GetTimelineAudio().CountRows(), 2);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(GetSoundHistory().size(), recent);
    ResetSoundHistory();
}

// A WAV file becomes a file track at the end of the clip's mixer, named after the file, whose row draws the tone's
// waveform where the sound lies and nothing after it; one undo takes track and row away again, redo brings them back.
TEST_F(TimelineAudio, ASoundFileAddsATrackWhoseRowDrawsItsWaveform) {
    cTempFolder folder;
    SetPreferredTempFolder(MultiByteToWString(folder.Path().c_str(), 1));
    const bool opened = !cDiskMap::IsOpen();
    if (opened) {
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(64) * cDiskMap::kChunkBlocks * cDiskMap::kCacheBlockBytes));
    }
    const std::string name = folder / "tone.wav";
    // Half a second of a 440 Hz tone at 44100 frames a second.
    std::ofstream(name, std::ios::binary) << nSoundTest::SimpleWave(22050, 1, 44100);
    nSound::cTrackSimple* old = AddTrack(0.0, 1.0);
    Attach();
    ResetSoundHistory();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();

    ASSERT_EQ(strip.AddSoundFile(cFilePath(MultiByteToWString(name.c_str(), 1))), 0);
    ASSERT_EQ(mClip->mAudioMixer->CountTracks(), 2);
    nSound::cTrack* added = mClip->mAudioMixer->GetTrack(1);
    ASSERT_NE(dynamic_cast<nSound::cTrackSimple*>(added), nullptr);
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{old, added}));
    ExpectRowsFollowMixer("added");
    EXPECT_EQ(strip.GetRow(2)->GetName(), cWString(u"tone.wav"));
    ASSERT_NE(Envelope(added), nullptr);
    EXPECT_DOUBLE_EQ(Envelope(added)->GetFadeOutEnd(), 0.5);
    EXPECT_EQ(GetSoundHistory().front(), cFilePath(MultiByteToWString(name.c_str(), 1)));

    cTimelineAudioTrack* row = strip.GetRow(2);
    row->Redraw();
    const cRGBABlock* image = row->GetImage();
    ASSERT_NE(image, nullptr);
    const cRGBAPixel wave = ArgbPixel(GetSchemeColor(34));
    auto waveInColumn = [&](double seconds) {
        const int32_t x = int32_t(row->TimeToPixel(seconds));
        int32_t painted = 0;
        for (int32_t y = 0; x >= 0 && x < image->mWidth && y < image->mHeight; ++y) {
            painted += image->mPixels[y * image->mWidth + x] == wave ? 1 : 0;
        }
        return painted;
    };
    // The tone is the loudest part of the sound: its columns reach close to the row's edges (the envelope's lines
    // cross them).
    EXPECT_GE(waveInColumn(0.25), image->mHeight - 6);
    EXPECT_EQ(waveInColumn(0.75), 0);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{old}));
    ExpectRowsFollowMixer("undone");
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(MixerTracks(), (std::vector<const nSound::cTrack*>{old, added}));
    ExpectRowsFollowMixer("redone");

    // The sample data goes with the track and its undo record.
    ASSERT_EQ(UndoLastChange(), 1);
    GetCurrentUndoHistory()->Clear();
    EXPECT_EQ(nSound::CountSoundDataCaches(), 0);
    ResetSoundHistory();
    if (opened) {
        cDiskMap::Shutdown();
    }
    SetPreferredTempFolder(cWString());
}

// The master row's peaks are built a second of the mix at a time, by the idle steps and by the master row's
// drawing: a mix of 2.5 s is done after at most four steps, the row then shows the wave of the normalised peaks, and
// a change of the mix starts the steps over.
TEST_F(TimelineAudio, TheMasterRowsPeaksAreBuiltStepByStep) {
    const int32_t rate = 44100;
    const int32_t frames = rate * 5 / 2;
    std::vector<int16_t> samples;
    for (int32_t f = 0; f < frames; ++f) {
        const int16_t value = int16_t(f % 100 < 50 ? 9000 : -9000);
        samples.push_back(value);
        samples.push_back(value);
    }
    mClip->mAudioMixer->AddTrack(new nSound::cTrackSimple(new nSound::cDataCache(
        cFilePath(u"/sounds/square.wav"), samples.data(), nSound::kChannelLayoutStereo, 2, 16, rate, frames)));
    Attach();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    ASSERT_EQ(strip.GetMasterMixer(), mClip->mAudioMixer);
    cTimelineAudioTrack* master = strip.GetRow(0);
    const cRGBAPixel wave = ArgbPixel(GetSchemeColor(34));
    auto wavePixels = [&] {
        const cRGBABlock* image = master->GetImage();
        int32_t painted = 0;
        for (int32_t i = 0; image != nullptr && i < image->mWidth * image->mHeight; ++i) {
            painted += image->mPixels[i] == wave ? 1 : 0;
        }
        return painted;
    };
    int32_t steps = 0;
    while (BuildTimelineAudioPeaksStep() && steps < 10) {
        ++steps;
    }
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 4);
    master->Redraw();
    EXPECT_GT(wavePixels(), 0);
    int32_t loudest = 0;
    for (int32_t i = 0; i < mClip->mAudioMixer->GetPeaksLeft().Count(); ++i) {
        loudest = std::max<int32_t>(loudest, mClip->mAudioMixer->GetPeaksLeft()[i]);
    }
    EXPECT_EQ(loudest, nSound::kPeakMaximum);
    mClip->mAudioMixer->Changed();
    EXPECT_TRUE(BuildTimelineAudioPeaksStep());
}

// Dropped names are added one by one up to the first that fails; a quoted name is added without its quotes.
class cCountingStrip : public cTimelineAudio {
public:
    int32_t AddSoundFile(const cFilePath& path) override {
        paths.push_back(path.GetText());
        return paths.size() == size_t(failAt) ? FourCC("!snd") : 0;
    }
    std::vector<cWString> paths;
    int32_t failAt = 0;
};

TEST_F(TimelineAudio, DroppedFilesAreAddedUpToTheFirstFailure) {
    static const char kFiles[] = "\"/tmp/a b.wav\"\0/tmp/c.wav\0/tmp/d.wav\0";
    cDropRecord drop;
    drop.files = kFiles;
    cCountingStrip all;
    EXPECT_EQ(all.HandleEvent(mWindow, 218, &drop), cTimelineStrip::kConsumed);
    ASSERT_EQ(all.paths.size(), 3u);
    EXPECT_EQ(all.paths[0], cWString(u"/tmp/a b.wav"));
    EXPECT_EQ(all.paths[2], cWString(u"/tmp/d.wav"));
    cCountingStrip stops;
    stops.failAt = 2;
    stops.HandleEvent(mWindow, 218, &drop);
    EXPECT_EQ(stops.paths.size(), 2u);
}

// Alt with the right button zooms about the frame under the pointer, Alt with another button pans as every strip
// does; the zoom asks the clip panel for each step of the pointer.
std::vector<std::pair<double, int32_t>> gZooms;

TEST_F(TimelineAudio, AltRightDragZoomsAboutTheFrameUnderThePointer) {
    Attach();
    cTimelineAudioMultiTrack& strip = GetTimelineAudio();
    gZooms.clear();
    SetTimelineZoomHook([](double frame, int32_t dx) { gZooms.emplace_back(frame, dx); });
    int32_t left = 0;
    mWindow->GetGadgetGeometry(cTimelineStrip::kTimeAreaId, &left, nullptr, nullptr, nullptr, false);
    auto send = [&](uint32_t code, double x, int32_t buttons) {
        cAIPointerEvent pointer;
        pointer.x = x;
        pointer.y = 10;
        pointer.modifiers = 4;
        pointer.buttons = buttons;
        return strip.HandleEvent(mWindow, code, &pointer);
    };
    // 10 pixels a frame from frame 0: 35 pixels into the time area is frame 3.
    EXPECT_EQ(send(160, left + 35.0, 2), cTimelineStrip::kConsumed);
    EXPECT_EQ(send(161, left + 45.0, 2), cTimelineStrip::kConsumed);
    EXPECT_EQ(send(162, left + 40.0, 2), cTimelineStrip::kConsumed);
    EXPECT_EQ(gZooms, (std::vector<std::pair<double, int32_t>>{{3.0, 10}, {3.0, -5}}));
    // After the release a move is no longer a zoom; an Alt press with the left button pans and never zooms.
    EXPECT_EQ(send(161, left + 60.0, 0), cTimelineStrip::kNotConsumed);
    EXPECT_EQ(send(160, left + 35.0, 1), cTimelineStrip::kConsumed);
    send(162, left + 50.0, 1);
    EXPECT_EQ(gZooms.size(), 2u);
    SetTimelineZoomHook(nullptr);
}

// The recent sound files live in the settings: one entry per path, the newest first, at most ten.
class SoundHistory : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string install = mFolder / "install";
        const std::string root = mFolder / "root";
        std::filesystem::create_directories(install + "/Default Config");
        std::filesystem::create_directories(root);
        std::ofstream(install + "/Default Config/config.ini")
            << "[Audio]\nHistoryCount=3\nHistory_0=/s/zero.wav\nHistory_1=/s/one.wav\nScrubMode=2\n";
        cConfigManager::Get()->Initialise(cFilePath(MultiByteToWString(install.c_str(), 1)),
                                          MultiByteToWString(root.c_str(), 1));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        ResetSoundHistory();
    }
    void TearDown() override {
        ResetSoundHistory();
        cConfigManager::Destroy();
    }
    static std::vector<std::u16string> Texts() {
        std::vector<std::u16string> texts;
        for (const cFilePath& path : GetSoundHistory()) {
            texts.emplace_back(path.GetText().View());
        }
        return texts;
    }
    static cWString Setting(const char16_t* key) {
        return GetConfigString(cWString(u"Audio"), cWString(key), cWString(u"-"));
    }

    cTempFolder mFolder;
};

TEST_F(SoundHistory, KeepsOneEntryPerPathNewestFirstAndAtMostTen) {
    // A count above the keys present gives empty paths for the missing ones.
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"/s/zero.wav", u"/s/one.wav",
                                                    std::u16string(cFilePath(u"").GetText().View())}));
    EXPECT_TRUE(IsSoundHistoryLoaded());

    AddToSoundHistory(cFilePath(u"/s/one.wav"));
    EXPECT_EQ(Texts()[0], std::u16string(u"/s/one.wav"));
    EXPECT_EQ(Texts()[1], std::u16string(u"/s/zero.wav"));
    EXPECT_EQ(Texts().size(), 3u);
    for (int32_t i = 0; i < 11; ++i) {
        AddToSoundHistory(cFilePath(cWString::Format(u"/s/new%d.wav", i)));
    }
    ASSERT_EQ(Texts().size(), size_t(kSoundHistoryLimit));
    EXPECT_EQ(Texts().front(), std::u16string(u"/s/new10.wav"));
    EXPECT_EQ(Texts().back(), std::u16string(u"/s/new1.wav"));
    // Written back whole, and read back the same.
    EXPECT_EQ(Setting(u"HistoryCount"), cWString(u"10"));
    EXPECT_EQ(Setting(u"History_0"), cWString(u"/s/new10.wav"));
    EXPECT_EQ(Setting(u"History_9"), cWString(u"/s/new1.wav"));
    const std::vector<std::u16string> written = Texts();
    ResetSoundHistory();
    EXPECT_EQ(Texts(), written);
}

TEST_F(SoundHistory, AudioSettingsReadWithTheCurrentValuesAsDefaults) {
    SetScrubMode(1);
    SetAudioScrubDuration(0.25);
    LoadAudioSettings();
    EXPECT_EQ(GetScrubMode(), 2);
    EXPECT_DOUBLE_EQ(GetAudioScrubDuration(), 0.25);
    SetAudioScrubDuration(0.5);
    SaveAudioSettings();
    EXPECT_EQ(Setting(u"ScrubMode"), cWString(u"2"));
    EXPECT_EQ(Setting(u"ScrubDuration"), cWString(u"0.500000"));
    EXPECT_NE(Setting(u"SamplingRate"), cWString(u"-"));
    SetScrubMode(1);
    SetAudioScrubDuration(0.1);
}

} // namespace
