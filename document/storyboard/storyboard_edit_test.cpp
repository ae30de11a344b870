/*
 * Drives the storyboard edits through the document's own operations and checks what each leaves
 * behind: the layout, the current clip, the change counter and the entry on the undo list. The
 * fixture builds a small named board and renders it as a short string, so a whole document state
 * is compared in one line. Tests mostly follow one path: build, edit, compare, undo, compare,
 * redo, compare. Undo and redo act on the current document's history, so a board has to be
 * activated before they are called. Object addresses are compared along with the text, since undo
 * must bring back the same shots and clips rather than equal new ones.
 */
#include "document/storyboard/storyboard_edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/clip_views.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace {

using cShot = cStoryboard::cShot;
using cDrawing = cStoryboard::cDrawing;

// Counts the frame-change events a clip's views get.
class cFrameEventView : public cClipView {
public:
    // Sets the mask to the same event kind that Notify counts.
    cFrameEventView() { mEventMask = kEventFrameOrLayer; }
    void Notify(uint32_t event, intptr_t data) override {
        (void)data;
        // The comparison is for equality, not for a bit, so an event value that combines this kind
        // with others is not counted.
        events += event == kEventFrameOrLayer ? 1 : 0;
    }
    int32_t events = 0;
};

// Records the sound tracks handed to the timeline.
class cTimelineTrackRecorder : public nTimeline::cTimelineHooks {
public:
    // Keeps the pointer and the shift and makes no copy, so a test can tell by address which track
    // was handed over. The recorder does not own the track.
    void AddShiftedTrackCopy(const nSound::cTrack* track, double seconds) override {
        added.emplace_back(track, seconds);
    }
    std::vector<std::pair<const nSound::cTrack*, double>> added;
};

// Installs a text hook and a timeline hook around each test. GoogleTest makes a new fixture object
// per test, so mTracks starts out empty every time.
class cStoryboardEdits : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        // Undo entries are named by their text ids, so the tests can tell them apart.
        nBase::nUserInteraction::SetLocalizedTextHook(&IdText);
        // The timeline gets the address of a fixture member, so TearDown has to take the hook out
        // again before this object goes.
        nTimeline::InstallHooks(&mTracks);
    }

    void TearDown() override {
        // Detached before the base class tears down, so that nothing done there can reach the
        // recorder through the hook.
        nTimeline::InstallHooks(nullptr);
        cProjectTest::TearDown();
    }

    static const cWString& IdText(uint32_t identifier) {
        // The hook returns a reference, so the strings must outlive the call. The static map keeps
        // them, and since a std::map does not move its nodes on insertion, references given out
        // earlier stay valid when other ids are added.
        static std::map<uint32_t, cWString> texts;
        auto found = texts.find(identifier);
        if (found == texts.end()) {
            // The text is the id in decimal: id 10085027 becomes "10085027", which is the form the
            // expected entry names in the tests take.
            found = texts.emplace(identifier, cWString::Format(u"%d", int32_t(identifier))).first;
        }
        return found->second;
    }

    // Shot "X" with clips a, b, c and shot "Y" with clip d; a is current. Each clip lasts 2 frames.
    cStoryboard* MakeBoard() {
        auto* document = NewDocument();
        cShot* x = document->GetShot(0);
        x->mName = cWString(u"X");
        // A new document already has one shot with one clip, so two insertions at 1 and 2 bring X
        // to three.
        x->InsertNewDrawing(1);
        x->InsertNewDrawing(2);
        // The new shot arrives with a clip of its own; index 3 in the loop below relies on it.
        cShot* y = document->InsertShot(1, true);
        y->mName = cWString(u"Y");
        const char16_t* names[] = {u"a", u"b", u"c", u"d"};
        for (int32_t i = 0; i < 4; ++i) {
            // The index runs through the shots in order: 0 to 2 are the clips of X, 3 is the clip
            // of Y.
            cDrawing* drawing = document->GetDrawingAt(i);
            drawing->mContent->mName = cWString(names[i]);
            SetLength(drawing, 2);
        }
        // Makes this the current document, whose history UndoLastChange and RedoLastChange work
        // on. The building steps above leave no entries, so a board starts with a change counter
        // of 0.
        document->Activate();
        return document;
    }

    static cDrawing* Clip(cStoryboard* document, const char* name) {
        // Returns the first match in document order. After a clip is duplicated the original is
        // found, because its copy stands behind it. The result is null when no clip has the name.
        for (int32_t i = 0; i < document->GetDrawingCount(); ++i) {
            cDrawing* drawing = document->GetDrawingAt(i);
            if (NarrowChars(drawing->mContent->mName) == name) {
                return drawing;
            }
        }
        return nullptr;
    }

    // "X:a b c|Y:d": shots with their names and clips (a new clip, named by the program, shows as _; a hidden one
    // ends with -).
    static std::string Layout(const cStoryboard* document) {
        // The check inside the loop is an EXPECT, so each call also verifies the links from clips
        // to their shots, and a failure there still lets the string be completed.
        std::string text;
        for (int32_t s = 0; s < document->CountShots(); ++s) {
            const cShot* shot = document->GetShot(s);
            text += (s > 0 ? "|" : "") + NarrowChars(shot->mName) + ":";
            for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
                const cDrawing* drawing = shot->GetDrawing(d);
                const std::string name = Shown(drawing);
                text += (d > 0 ? " " : "") + name + (drawing->IsHidden() ? "-" : "");
                // Every clip points at the shot that holds it.
                EXPECT_EQ(drawing->mShot, shot) << name;
            }
        }
        return text;
    }

    // The exact objects in place, to see that undo brings back the very shots and clips.
    static std::vector<const void*> Objects(const cStoryboard* document) {
        // Lists each shot followed by its clips, so a fresh MakeBoard gives six pointers: X, a, b,
        // c, Y, d. The order matters too: a clip put back in the wrong place makes the lists
        // differ.
        std::vector<const void*> objects;
        for (int32_t s = 0; s < document->CountShots(); ++s) {
            objects.push_back(document->GetShot(s));
            for (int32_t d = 0; d < document->GetShot(s)->CountDrawings(); ++d) {
                objects.push_back(document->GetShot(s)->GetDrawing(d));
            }
        }
        return objects;
    }

    static std::string NewestEntryName(cStoryboard* document) {
        // New entries go to the tail of the undo list. The cast needs the list node to lie at the
        // very start of the record. An empty list gives an empty string.
        cIntrusiveNode* tail = document->GetUndoHistory()->GetUndoList().Tail();
        return tail != nullptr ? NarrowChars(reinterpret_cast<cUndoRecord*>(tail)->name) : std::string();
    }

    static std::string CurrentName(const cStoryboard* document) {
        const cDrawing* current = document->GetCurrentDrawing();
        if (current == nullptr) {
            // Cannot be mistaken for a clip, as Shown gives either one character or an underscore.
            return "none";
        }
        return Shown(current);
    }

    // The test's one-letter names; anything else is a clip the program made and named.
    static std::string Shown(const cDrawing* drawing) {
        const std::string name = NarrowChars(drawing->mContent->mName);
        // A copy keeps the letter of its source, which is why duplicating b shows as "b b" and not
        // as "b _".
        return name.size() == 1 ? name : std::string("_");
    }

    cTimelineTrackRecorder mTracks;
};

// Each edit makes one entry (or none); undo brings back the very shots and clips and the current clip, redo the
// edited layout.
TEST_F(cStoryboardEdits, EachEditIsOneEntryThatUndoesAndRedoes) {
    using tEdit = std::function<void(cStoryboard*)>;
    // A target index counts the places after the clip has been taken out: moving a to 2 within "a
    // b c" first leaves "b c" and then gives "b c a". A shot that loses its last clip leaves the
    // document, as Y does when d is moved, removed or merged away. New shots are named by their
    // index, so splitting shot 0 gives "Shot 1", and it keeps that name even when the split at 0
    // empties X and the new shot ends up first.
    const struct {
        const char* what;
        tEdit edit;
        const char* layout; // after the edit; null: nothing changes and nothing is recorded
        const char* entry;
        const char* current;
    } cases[] = {
        {"new clip", [](cStoryboard* b) { b->NewDrawing(b->GetShot(0), 1, false); }, "X:a _ b c|Y:d", "10085027", "a"},
        {"new clip activated", [](cStoryboard* b) { b->NewDrawing(b->GetShot(1), 1, true); }, "X:a b c|Y:d _",
         "10085027", "_"},
        {"new shot", [](cStoryboard* b) { b->NewShot(1, false); }, "X:a b c|Shot 1:_|Y:d", "10085026", "a"},
        {"new shot activated", [](cStoryboard* b) { b->NewShot(0, true); }, "Shot 0:_|X:a b c|Y:d", "10085026", "_"},
        {"remove clip", [](cStoryboard* b) { EXPECT_EQ(b->RemoveDrawing(Clip(b, "b")), 0); }, "X:a c|Y:d", "10085028",
         "a"},
        {"remove only clip of a shot", [](cStoryboard* b) { EXPECT_EQ(b->RemoveDrawing(Clip(b, "d")), 0); }, "X:a b c",
         "10085028", "a"},
        {"remove shot", [](cStoryboard* b) { EXPECT_EQ(b->RemoveShot(b->GetShot(1)), 0); }, "X:a b c", "10085029", "a"},
        {"hide", [](cStoryboard* b) { b->HideDrawing(Clip(b, "b"), true); }, "X:a b- c|Y:d", "10085076", "a"},
        {"show a shown clip", [](cStoryboard* b) { b->HideDrawing(Clip(b, "b"), false); }, nullptr, "", "a"},
        {"duplicate clip", [](cStoryboard* b) { b->DuplicateDrawing(Clip(b, "b")); }, "X:a b b c|Y:d", "10085004", "a"},
        {"duplicate shot", [](cStoryboard* b) { b->DuplicateShot(b->GetShot(0)); }, "X:a b c|X:a b c|Y:d", "10085077",
         "a"},
        {"paste", [](cStoryboard* b) { EXPECT_EQ(b->PasteDrawing(Clip(b, "d"), b->GetShot(0), 0), 0); },
         "X:d a b c|Y:d", "10085024", "a"},
        {"move into another shot", [](cStoryboard* b) { b->MoveDrawing(Clip(b, "a"), b->GetShot(1), 1); },
         "X:b c|Y:d a", "10085079", "a"},
        {"move within the shot", [](cStoryboard* b) { b->MoveDrawing(Clip(b, "a"), b->GetShot(0), 2); }, "X:b c a|Y:d",
         "10085079", "a"},
        {"move the only clip of a shot", [](cStoryboard* b) { b->MoveDrawing(Clip(b, "d"), b->GetShot(0), 0); },
         "X:d a b c", "10085079", "a"},
        {"move to a new shot", [](cStoryboard* b) { EXPECT_EQ(b->MoveDrawingToNewShot(Clip(b, "b"), 2), 0); },
         "X:a c|Y:d|Shot 2:b", "10085030", "a"},
        {"move the only clip to a new shot",
         [](cStoryboard* b) { EXPECT_EQ(b->MoveDrawingToNewShot(Clip(b, "d"), 0), 0); }, "Shot 0:d|X:a b c", "10085030",
         "a"},
        {"move shot", [](cStoryboard* b) { b->MoveShot(b->GetShot(1), 0); }, "Y:d|X:a b c", "10085078", "a"},
        {"split", [](cStoryboard* b) { b->SplitShot(b->GetShot(0), 1); }, "X:a|Shot 1:b c|Y:d", "10085031", "a"},
        {"split at 0", [](cStoryboard* b) { b->SplitShot(b->GetShot(0), 0); }, "Shot 1:a b c|Y:d", "10085031", "a"},
        {"split past the end", [](cStoryboard* b) { b->SplitShot(b->GetShot(0), 3); }, nullptr, "", "a"},
        {"join", [](cStoryboard* b) { b->JoinShot(b->GetShot(0)); }, "X:a b c d", "10085032", "a"},
        {"join the last shot", [](cStoryboard* b) { b->JoinShot(b->GetShot(1)); }, nullptr, "", "a"},
        {"merge across shots", [](cStoryboard* b) { b->MergeDrawing(Clip(b, "c")); }, "X:a b c", "10085104", "c"},
        {"merge within a shot", [](cStoryboard* b) { b->MergeDrawing(Clip(b, "a")); }, "X:a c|Y:d", "10085104", "a"},
        {"merge the last clip", [](cStoryboard* b) { b->MergeDrawing(Clip(b, "d")); }, nullptr, "", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh board for each case, so no entry or activation of an earlier case can collapse
        // with this one.
        cStoryboard* board = MakeBoard();
        cUndoHistory* history = board->GetUndoHistory();
        const std::string before = Layout(board);
        const std::vector<const void*> objects = Objects(board);
        // Read before the edit, because the checks below are about the difference: one more for a
        // recorded edit, none for an edit that changes nothing.
        const int32_t counter = history->GetChangeCounter();

        c.edit(board);
        if (c.layout == nullptr) {
            EXPECT_EQ(Layout(board), before);
            EXPECT_EQ(history->GetChangeCounter(), counter);
            EXPECT_FALSE(board->IsModified());
            delete board;
            continue;
        }
        // Taken right after the edit, to be compared after the redo: redo must put back the
        // objects that the edit made, not build new ones.
        const std::vector<const void*> edited = Objects(board);
        EXPECT_EQ(Layout(board), c.layout);
        // One entry even for edits with several effects, such as a move that also drops the
        // emptied shot, so a single undo reverses the whole edit.
        EXPECT_EQ(history->GetChangeCounter(), counter + 1);
        EXPECT_EQ(NewestEntryName(board), c.entry);
        EXPECT_EQ(CurrentName(board), c.current);
        EXPECT_TRUE(board->IsModified());

        // An ASSERT, since the comparisons below mean nothing if no entry was undone.
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(Layout(board), before);
        EXPECT_EQ(Objects(board), objects);
        EXPECT_EQ(CurrentName(board), "a");
        // Undoing the one edit takes the document back to its unmodified state, so the flag
        // follows the history and does not simply stay set after a change.
        EXPECT_FALSE(board->IsModified());

        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(Layout(board), c.layout);
        EXPECT_EQ(Objects(board), edited);
        EXPECT_EQ(CurrentName(board), c.current);
        // Once more back, so that the document is deleted with its objects spread over the undo and redo lists.
        ASSERT_EQ(UndoLastChange(), 1);
        delete board;
    }
}

TEST_F(cStoryboardEdits, RemovingTheCurrentClipMakesANeighbourCurrent) {
    // Removing a clip prefers the next clip in the same shot and falls back to the previous one.
    // Removing a shot prefers the following shot and falls back to the preceding one, and takes
    // the last clip there: without Y, the choice in X is c and not a.
    const struct {
        const char* what;
        const char* current;
        bool wholeShot;
        const char* removed; // the clip, or the shot holding it
        const char* after;
    } cases[] = {
        {"clip: the next one", "b", false, "b", "c"},
        {"last clip of a shot: the previous one", "c", false, "c", "b"},
        {"shot: the last clip of the following shot", "b", true, "b", "d"},
        {"last shot: the last clip of the preceding shot", "d", true, "d", "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cStoryboard* board = MakeBoard();
        // Makes an activation entry of its own when the clip is not already current. The single
        // undo below must reverse the removal and leave this activation in place.
        ASSERT_EQ(board->ActivateDrawing(Clip(board, c.current)), 0);
        const std::string before = Layout(board);
        cDrawing* target = Clip(board, c.removed);
        // The shot is reached through the clip it holds, so the table can name both kinds of
        // target by a clip letter.
        EXPECT_EQ(c.wholeShot ? board->RemoveShot(target->mShot) : board->RemoveDrawing(target), 0);
        EXPECT_EQ(CurrentName(board), c.after);
        // The program-wide current project must move along with the document's current clip,
        // otherwise it would still point at the removed one.
        EXPECT_EQ(GetCurrentProject(), board->GetCurrentDrawing()->mContent);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(Layout(board), before);
        EXPECT_EQ(CurrentName(board), c.current);
        delete board;
    }
}

TEST_F(cStoryboardEdits, RemovingTheLastClipLeavesANewShotAndUndoBringsTheOldOneBack) {
    cStoryboard* board = NewDocument();
    board->GetShot(0)->mName = cWString(u"X");
    cDrawing* only = board->GetDrawingAt(0);
    only->mContent->mName = cWString(u"a");
    board->Activate();
    cShot* shot = board->GetShot(0);

    // The clip is the only one in the only shot, so its removal would leave the document without a
    // shot or a current clip. A new shot with a new clip takes their place.
    EXPECT_EQ(board->RemoveDrawing(only), 0);
    EXPECT_EQ(Layout(board), "Shot 0:_");
    // The removal and the replacement share one entry, so one undo takes the new shot away and
    // returns the old one.
    EXPECT_EQ(board->GetUndoHistory()->GetChangeCounter(), 1);
    EXPECT_EQ(board->GetCurrentDrawing(), board->GetDrawingAt(0));
    EXPECT_EQ(GetCurrentProject(), board->GetDrawingAt(0)->mContent);

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Layout(board), "X:a");
    // The same shot object is back, not a new one with the same name and clip.
    EXPECT_EQ(board->GetShot(0), shot);
    EXPECT_EQ(board->GetCurrentDrawing(), only);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(Layout(board), "Shot 0:_");
    // The removed shot, held by its record, goes with the history.
}

TEST_F(cStoryboardEdits, ClicksThroughClipsCollapseIntoOneEntry) {
    cStoryboard* board = MakeBoard();
    cUndoHistory* history = board->GetUndoHistory();

    // Clicking the current clip records nothing.
    EXPECT_EQ(board->ActivateDrawing(Clip(board, "a")), 0);
    EXPECT_EQ(history->GetChangeCounter(), 0);
    // The first click records a to b. The next two only change the target of that entry, to d and
    // then to c, so the counter ends at 1 and one undo leads straight back to a.
    for (const char* name : {"b", "d", "c"}) {
        EXPECT_EQ(board->ActivateDrawing(Clip(board, name)), 0);
        EXPECT_EQ(CurrentName(board), name);
    }
    EXPECT_EQ(history->GetChangeCounter(), 1);
    EXPECT_EQ(NewestEntryName(board), "10085075");
    EXPECT_TRUE(cStoryboard::IsActivationRecord(reinterpret_cast<cUndoRecord*>(history->GetUndoList().Tail())));
    // Changing the current clip alone does not modify the document.
    EXPECT_FALSE(board->IsModified());
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(CurrentName(board), "a");
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(CurrentName(board), "c");

    // A click right after an edit that made its new clip current retargets that edit's activation.
    board->NewDrawing(board->GetShot(0), 0, true);
    EXPECT_EQ(CurrentName(board), "_");
    // One entry for the clicks and one for the new clip with its activation.
    EXPECT_EQ(history->GetChangeCounter(), 2);
    EXPECT_EQ(board->ActivateDrawing(Clip(board, "b")), 0);
    EXPECT_EQ(history->GetChangeCounter(), 2);
    // The newest entry is still the one of the new clip. The click changed only which clip that
    // entry makes current.
    EXPECT_FALSE(cStoryboard::IsActivationRecord(reinterpret_cast<cUndoRecord*>(history->GetUndoList().Tail())));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Layout(board), "X:a b c|Y:d");
    // The clip that was current before the new one was added, not a, where the earlier clicks
    // began.
    EXPECT_EQ(CurrentName(board), "c");
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(Layout(board), "X:_ a b c|Y:d");
    // Redo brings the new clip back but makes b current, the clip of the later click.
    EXPECT_EQ(CurrentName(board), "b");
}

TEST_F(cStoryboardEdits, ClicksOnFramesCollapseAndUndoRestoresTheFrame) {
    cStoryboard* board = MakeBoard();
    cUndoHistory* history = board->GetUndoHistory();
    cDrawing* a = Clip(board, "a");
    cDrawing* c = Clip(board, "c");
    cDrawing* d = Clip(board, "d");
    // Six frames, numbered 0 to 5, so that the clicks on frames 4 and 5 below are in range.
    SetLength(c, 6);
    SetLength(d, 6);
    // Both views live on the stack while the clips outlive this function, so they are unlinked at
    // the end of the test.
    cFrameEventView aView;
    cFrameEventView dView;
    aView.mClip = a->mContent;
    a->mContent->mViews.Append(&aView);
    dView.mClip = d->mContent;
    d->mContent->mViews.Append(&dView);

    // On the current clip the frame changes without a record.
    EXPECT_EQ(board->ActivateDrawingFrame(a, 1), 0);
    EXPECT_EQ(a->mContent->mCurrentFrame, 1);
    EXPECT_EQ(history->GetChangeCounter(), 0);
    EXPECT_GE(aView.events, 1);
    EXPECT_NE(a->mContent->mRedrawPending, 0);

    EXPECT_EQ(board->ActivateDrawingFrame(c, 4), 0);
    EXPECT_EQ(board->ActivateDrawingFrame(d, 5), 0);
    // The clicks on c and d are one entry, from a at frame 1 to d at frame 5.
    EXPECT_EQ(history->GetChangeCounter(), 1);
    EXPECT_EQ(CurrentName(board), "d");
    EXPECT_EQ(d->mContent->mCurrentFrame, 5);
    // c keeps the frame it was clicked at, though the entry no longer mentions c.
    EXPECT_EQ(c->mContent->mCurrentFrame, 4);
    EXPECT_EQ(dView.events, 1);
    EXPECT_FALSE(board->IsModified());

    // Read just before the undo, so that only events sent by the undo itself can satisfy the
    // comparison below.
    const int32_t aEvents = aView.events;
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(CurrentName(board), "a");
    EXPECT_EQ(a->mContent->mCurrentFrame, 1);
    EXPECT_GT(aView.events, aEvents);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(CurrentName(board), "d");
    EXPECT_EQ(d->mContent->mCurrentFrame, 5);
    // One event from the click and one from the redo.
    EXPECT_EQ(dView.events, 2);

    // A click on another frame of the clip that the entry made current, then on the clip it came from: the entry
    // now goes from a at frame 1 to a at frame 0.
    EXPECT_EQ(board->ActivateDrawingFrame(a, 0), 0);
    EXPECT_EQ(history->GetChangeCounter(), 1);
    EXPECT_EQ(CurrentName(board), "a");
    EXPECT_EQ(a->mContent->mCurrentFrame, 0);
    ASSERT_EQ(UndoLastChange(), 1);
    // The frame before the entry, set by the very first click, which had no record of its own.
    EXPECT_EQ(a->mContent->mCurrentFrame, 1);
    a->mContent->mViews.Unlink(&aView);
    d->mContent->mViews.Unlink(&dView);
}

TEST_F(cStoryboardEdits, MergeAppendsLayersTracksAndBookmarksAndUndoTakesThemAllBack) {
    cStoryboard* board = MakeBoard();
    cDrawing* a = Clip(board, "a");
    cDrawing* b = Clip(board, "b");
    SetLength(a, 4);
    SetLength(b, 3);
    // a plays from its mark-in 1 to its end 3: the following clip starts 3 frames on.
    a->SetMarkInEnabled(true);
    // Of a's frames 0 to 3, playback now covers 1 to 3. That makes the shift for everything taken
    // from b 3 and not 4, the full length of a.
    a->SetMarkInFrame(1);
    a->mContent->mMarks.Append(2);
    a->mContent->mMarks.Append(5);
    b->mContent->mMarks.Append(0);
    b->mContent->mMarks.Append(2); // lands on a's 5
    b->mContent->mMarks.Append(7);
    auto* track = new nSound::cTrackSimple(nullptr);
    b->mContent->mAudioMixer->AddTrack(track);
    // Kept to tell a's own layer from the added one after the merge, and to see that the merge
    // leaves its range alone.
    cLayer* own = a->mContent->FirstLayer();
    const int32_t ownLast = own->mLastFrame;
    const std::vector<const void*> objects = Objects(board);

    board->MergeDrawing(a);
    EXPECT_EQ(Layout(board), "X:a c|Y:d");
    EXPECT_EQ(board->GetUndoHistory()->GetChangeCounter(), 1);
    ASSERT_EQ(a->mContent->mLayerCount, 2);
    cLayer* added = static_cast<cLayer*>(own->next);
    // The layer of b covers frames 0 to 2 there; moved on by 3 it covers 3 to 5.
    EXPECT_EQ(added->mFirstFrame, 3);
    EXPECT_EQ(added->mLastFrame, 5);
    EXPECT_EQ(added->mClip, a->mContent);
    EXPECT_EQ(own->mLastFrame, ownLast);
    // The merge hands the track to the timeline hook, so it is looked for in the recorder.
    ASSERT_EQ(mTracks.added.size(), 1u);
    EXPECT_EQ(mTracks.added[0].first, track);
    // The hook takes seconds: 3 frames at 24 per second are 0.125.
    EXPECT_DOUBLE_EQ(mTracks.added[0].second, 3.0 / 24.0);
    // The bookmarks of b at 0, 2 and 7 move on by 3 to 3, 5 and 10. Joined in order with a's 2 and
    // 5, and with the shared 5 kept once, they give these four.
    const std::vector<int32_t> merged = {2, 3, 5, 10};
    ASSERT_EQ(a->mContent->mMarks.Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a->mContent->mMarks[i], merged[size_t(i)]);
    }

    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Objects(board), objects);
    EXPECT_EQ(a->mContent->mLayerCount, 1);
    EXPECT_EQ(a->mContent->FirstLayer(), own);
    // Subtracting b's shifted bookmarks again would also lose a's own 5, so this checks that the
    // list from before the merge is restored.
    ASSERT_EQ(a->mContent->mMarks.Count(), 2);
    EXPECT_EQ(a->mContent->mMarks[0], 2);
    EXPECT_EQ(a->mContent->mMarks[1], 5);
    // The merge reads b's bookmarks without changing them, so b returns with its three.
    EXPECT_EQ(b->mContent->mMarks.Count(), 3);

    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(Layout(board), "X:a c|Y:d");
    EXPECT_EQ(a->mContent->mLayerCount, 2);
    EXPECT_EQ(a->mContent->mMarks.Count(), 4);
}

// A clip made current without a record (the clip's own Activate) and then taken out by an undo: the document moves
// its current clip elsewhere, and the clip can go with the redo list.
TEST_F(cStoryboardEdits, UndoNeverLeavesTheCurrentClipOutsideTheDocument) {
    const struct {
        const char* what;
        bool shot;
    } cases[] = {{"new clip", false}, {"new shot", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cStoryboard* board = MakeBoard();
        if (c.shot) {
            // Made without activation, so the entry knows nothing of the new clip becoming current
            // in the step below.
            board->NewShot(2, false);
        } else {
            board->NewDrawing(board->GetShot(1), 0, false);
        }
        cDrawing* made = c.shot ? board->GetShot(2)->GetDrawing(0) : board->GetShot(1)->GetDrawing(0);
        // Goes past the document's ActivateDrawing, which would have noted the change of clip in
        // the history.
        made->Activate();
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(Layout(board), "X:a b c|Y:d");
        ASSERT_NE(board->GetCurrentDrawing(), nullptr);
        EXPECT_NE(board->GetCurrentDrawing(), made);
        EXPECT_EQ(GetCurrentProject(), board->GetCurrentDrawing()->mContent);
        board->HideDrawing(Clip(board, "a"), true); // frees the undone clip
        // Checked again now that the undone clip is gone: a current project still pointing at it
        // would be a pointer to freed memory.
        EXPECT_EQ(GetCurrentProject(), board->GetCurrentDrawing()->mContent);
        delete board;
    }
}

TEST_F(cStoryboardEdits, CopiesStayWithTheirRecordUntilTheHistoryLetsGo) {
    cStoryboard* board = MakeBoard();
    // The starting count of clips, including those of any other open document, so the checks below
    // look at differences.
    const int32_t clips = GetClipList().Count();
    board->DuplicateDrawing(Clip(board, "b"));
    board->DuplicateShot(board->GetShot(1));
    // One copy of b, and one of d as the only clip of the duplicated shot Y.
    EXPECT_EQ(GetClipList().Count(), clips + 2);
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Layout(board), "X:a b c|Y:d");
    // Undone, the copies are out of the document but alive in the redo list...
    EXPECT_EQ(GetClipList().Count(), clips + 2);
    EXPECT_NE(board->GetUndoHistory()->GetRedoList().Head(), nullptr);
    // ...until a new edit clears it.
    board->HideDrawing(Clip(board, "a"), true);
    // Clearing the redo list frees its records, and each deletes the copy it owns.
    EXPECT_EQ(GetClipList().Count(), clips);
    EXPECT_EQ(board->GetUndoHistory()->GetRedoList().Head(), nullptr);
}

TEST_F(cStoryboardEdits, PastingAClipOfAnotherDocument) {
    cStoryboard* board = MakeBoard();
    cStoryboard* other = NewDocument();
    other->GetDrawingAt(0)->mContent->mName = cWString(u"e");
    // Hidden before the paste, so that the "-" after e in the layout shows that the copy takes
    // over this state as well.
    other->GetDrawingAt(0)->SetHidden(true);
    EXPECT_EQ(board->PasteDrawing(other->GetDrawingAt(0), board->GetShot(1), 1), 0);
    EXPECT_EQ(Layout(board), "X:a b c|Y:d e-");
    // The copy belongs to the document it was pasted into, not to the one its source is in.
    EXPECT_EQ(Clip(board, "e")->mContent->mDocument, board);

    // A clip of another size has no copy in this document: nothing is pasted.
    cStoryboard* wide = NewDocument(64, 16);
    // The failure comes back as a result code. The layout and the counter below stay as the first
    // paste left them, so no entry is made for a paste that fails.
    EXPECT_EQ(board->PasteDrawing(wide->GetDrawingAt(0), board->GetShot(0), 0), FourCC("clip"));
    EXPECT_EQ(Layout(board), "X:a b c|Y:d e-");
    EXPECT_EQ(board->GetUndoHistory()->GetChangeCounter(), 1);
}

TEST_F(cStoryboardEdits, AnEditOfAnotherDocumentGoesOnItsOwnHistory) {
    cStoryboard* first = MakeBoard();
    cStoryboard* second = NewDocument();
    second->Activate();
    first->Activate();
    // Confirms the starting point: the edit below is made on a document that is not the current
    // one.
    ASSERT_EQ(GetCurrentUndoHistory(), first->GetUndoHistory());

    second->NewShot(1, false);
    EXPECT_EQ(second->GetUndoHistory()->GetChangeCounter(), 1);
    EXPECT_EQ(first->GetUndoHistory()->GetChangeCounter(), 0);
    // Editing the second document makes it current, so the undo that follows takes back the new
    // shot there and leaves the first document alone.
    EXPECT_EQ(GetCurrentStoryboard(), second);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(second->CountShots(), 1);
    EXPECT_EQ(first->CountShots(), 2);
}

// A document whose saving is counted.
class cCountingStoryboard : public cStoryboard {
public:
    explicit cCountingStoryboard(int32_t result) : cStoryboard(16, 16, 24.0, 1.0, 0, 0, false), mResult(result) {}
    // Writes nothing: it counts the call and returns the result chosen at construction, so a
    // failing save can be staged.
    int32_t Save() override {
        ++mSaves;
        return mResult;
    }
    int32_t mResult;
    int32_t mSaves = 0;
};

TEST_F(cStoryboardEdits, SavingModifiedDocumentsStopsAtTheFirstFailure) {
    auto* failing = new cCountingStoryboard(FourCC("disk"));
    auto* clean = new cCountingStoryboard(0);
    auto* changed = new cCountingStoryboard(0);
    // None of the three is modified yet, so nothing is saved, and even the document set to fail
    // causes no error.
    EXPECT_EQ(SaveModifiedDocuments(), 0);
    EXPECT_EQ(failing->mSaves + clean->mSaves + changed->mSaves, 0);

    failing->Activate();
    failing->NewShot(0, false);
    changed->Activate();
    changed->NewShot(0, false);
    // Newest first: the changed document is saved, then the failing one ends the walk.
    EXPECT_EQ(SaveModifiedDocuments(), FourCC("disk"));
    // Created last, so it comes first in the walk and is saved before the failure is met.
    EXPECT_EQ(changed->mSaves, 1);
    EXPECT_EQ(failing->mSaves, 1);
    // Left out because it is not modified, wherever the walk meets it.
    EXPECT_EQ(clean->mSaves, 0);
}

} // namespace
