/*
 * Runs edits of a layer's frame timing on a small clip and checks the outcome from outside: the
 * frames read back as a letter pattern, the current frame, the return value and the undo history.
 * A test lays a pattern, places the current frame and, if needed, an image selection, notes the
 * history's change counter and then calls the action. Accepted edits are expected to return 1 and
 * add one step, refusals to return 0 and add none. Selection, history and the toolkit's hooks are
 * reached through free functions rather than the fixture, so tests set the selection themselves
 * and take their hooks out again at the end.
 */
#include "document/exposure_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/frame_scope.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/text_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// One clip of 32 x 32 whose current layer is a Sequence laid out by a pattern: a letter is an image of its own
// (filled with the letter's code as grey level), "-" repeats the frame before.
class ExposureActions : public cClipTest {
protected:
    // The table tests call this again for each case, so the layer pointer is fetched anew from the
    // clip just opened. Clearing the selection kind lets a case without a selection act on the
    // current frame alone.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(32, 32, u"clip"));
        mLayer = mClip->mCurrentLayer;
        SetSelectionKind(kSelectionNone);
        ASSERT_EQ(mLayer->mType, cLayer::kTypeSequence);
    }

    // Reads the pattern back straight away, so that a mistake in laying it out stops the test here
    // and is not blamed on the edit that follows.
    void Lay(const std::string& pattern) {
        ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, pattern));
        ASSERT_EQ(State(), pattern);
    }

    // The layer read back the same way; an empty image is ".".
    std::string State() const { return PatternOf(mLayer); }

    // The bounds are stored as given and may run backwards: several tests pass the later frame
    // first, and the actions are expected to treat 3 to 0 like 0 to 3.
    static void SelectImages(int32_t start, int32_t end) {
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(start);
        SetImageSelectionEnd(end);
    }

    // Belongs to the clip opened by the latest SetUp; a pointer kept from before a TearDown must
    // not be used.
    cLayer* mLayer = nullptr;
};

// One row of the edit table: the layer and position before, the call, and the layer and position
// after. The fields before the call also serve as the expected state after an undo.
struct cEditCase {
    const char* name;
    const char* before;
    // Frame numbers count from 0 and may lie past the pattern's end, as in the rows that start at
    // frame 4 of "abc".
    int32_t current;
    int32_t selectFrom; // -1: no image selection
    int32_t selectTo;
    // Takes no arguments because the actions work on the current layer, frame and selection; a
    // return of 1 means that the edit was made.
    std::function<int32_t()> run;
    const char* after;
    int32_t currentAfter;
    // Number of the localized text that the newest undo record must carry as its name.
    uint32_t step;
};

// Checks for each row that the edit gives the expected frames and position, records a single step
// under the right name, and can be undone and redone repeatedly.
TEST_F(ExposureActions, EditsRecordOneStepThatUndoesAndRedoes) {
    // Two rows worth tracing. Removing one frame from each instance of "a--b-c" shortens a from 3
    // frames to 2 and b from 2 to 1 but leaves c, which has no repeat; c moves from frame 5 to 3
    // and the current frame goes with it. Appending one image at frame 4 of "abc" first fills
    // frames 3 and 4 with empty images, then adds the new one at frame 5, giving "abc..." as one
    // step.
    const std::vector<cEditCase> cases = {
        {"duplicate the selection", "pqrabcst", 0, 3, 5, [] { return InsertImagesAtCurrent(1, true); }, "pqraabbccst",
         3, 10085006},
        {"duplicate the current frame twice", "abc", 1, -1, -1, [] { return InsertImagesAtCurrent(2, true); }, "abbbc",
         1, 10085006},
        {"duplicate range goes to the last copy", "pqrabcst", 0, 3, 5, [] { return DuplicateRangeImages(1); },
         "pqraabbccst", 8, 10085006},
        {"append empty images", "abc", 1, -1, -1, [] { return InsertImagesAtCurrent(2, false); }, "ab..c", 2, 10085006},
        {"insert before the current frame", "abc", 1, -1, -1, [] { return InsertEmptyImages(2); }, "a..bc", 1,
         10085006},
        {"insert before the first frame", "abc", 0, -1, -1, [] { return InsertEmptyImages(1); }, ".abc", 0, 10085006},
        {"tweens double the range", "abcde", 0, 0, 4, [] { return InsertTweenImages(1); }, "a.b.c.d.e", 0, 10085006},
        {"tween after a single frame", "abc", 1, -1, -1, [] { return InsertTweenImages(2); }, "ab..c", 1, 10085006},
        {"add instance to a repeat", "ab-c", 2, -1, -1, [] { return AddInstanceFrames(1); }, "ab--c", 2, 10085016},
        {"add instances over a selection", "ab-c", 0, 0, 3, [] { return AddInstanceFrames(2); }, "a--b---c--", 0,
         10085016},
        {"break repeats", "a--bc-", 0, 1, 5, [] { return BreakInstances(); }, "aaabcc", 0, 10085017},
        {"remove one frame from each instance", "a--b-c", 5, 0, 5, [] { return RemoveInstance(); }, "a-bc", 3,
         10085018},
        {"remove up to two repeats", "a---b", 0, -1, -1, [] { return RemoveInstances(2); }, "a-b", 0, 10085018},
        {"remove all repeats", "a--b--c", 4, 0, 6, [] { return RemoveAllInstances(); }, "abc", 2, 10085018},
        {"delete the current frame", "abcd", 1, -1, -1, [] { return DeleteImages(false); }, "acd", 1, 10085040},
        {"delete a selection at the layer's end", "abcd", 0, 2, 3, [] { return DeleteImages(false); }, "ab", 1,
         10085040},
        {"a repeat after the deleted frames keeps its image", "ab--c", 0, 1, 2, [] { return DeleteImages(false); },
         "abc", 1, 10085040},
        {"a repeat of an image begun before the range stays a repeat", "ab---c", 0, 2, 3,
         [] { return DeleteImages(false); }, "ab-c", 2, 10085040},
        {"remove whole instances", "a--b-c", 4, -1, -1, [] { return RemoveHeadInstances(); }, "a--c", 3, 10085040},
        {"lengthen an exposure", "a-bc", 0, -1, -1, [] { return SetFrameRepeat(1, 4); }, "a---bc", 0, 10085016},
        {"shorten an exposure", "a--b", 0, -1, -1, [] { return SetFrameRepeat(2, 1); }, "ab", 0, 10085018},
        {"append after the layer's end reaches the current frame first", "abc", 4, -1, -1,
         [] { return InsertImagesAtCurrent(1, false); }, "abc...", 5, 10085006},
        {"insert after the layer's end reaches the current frame first", "abc", 4, -1, -1,
         [] { return InsertEmptyImages(2); }, "abc....", 4, 10085006},
        {"an edit after the layer's end reaches the current frame", "abc", 4, -1, -1,
         [] { return SelectImagesToCurrent(); }, "abc..", 4, 10085006},
        {"reverse the selected images", "ab-cd", 0, 3, 0, [] { return ReverseSelectedImages(); }, "cb-ad", 0, 10085047},
    };
    for (const cEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once per test, not per row, so the loop opens a new
        // clip itself. Otherwise frames, selection and history of one row would leak into the
        // next.
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Lay(c.before));
        ASSERT_EQ(GoToFrame(mLayer, c.current, 0, false), 1);
        if (c.selectFrom >= 0)
            SelectImages(c.selectFrom, c.selectTo);
        // Taken after the preparation, so that only what the edit itself records is counted.
        const int32_t counter = History().GetChangeCounter();

        ASSERT_EQ(c.run(), 1);
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(mClip->mCurrentFrame, c.currentAfter);
        EXPECT_EQ(History().GetChangeCounter(), counter + 1);
        // Must stop the test when there is no record, since the next line reads through the
        // pointer.
        ASSERT_NE(GetNthNewestUndoRecord(0), nullptr);
        EXPECT_TRUE(GetNthNewestUndoRecord(0)->name == nBase::nUserInteraction::LocalizedText(c.step));

        // The second round shows that a redo leaves a state that can itself be undone, including
        // the current frame, not just one that looks right once.
        for (int32_t round = 0; round < 2; ++round) {
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(State(), c.before);
            EXPECT_EQ(mClip->mCurrentFrame, c.current);
            ASSERT_EQ(RedoLastChange(), 1);
            EXPECT_EQ(State(), c.after);
            EXPECT_EQ(mClip->mCurrentFrame, c.currentAfter);
        }
    }
}

// A refused edit must return 0, keep the frames and the change counter as they were, and leave no
// undo group open that would swallow later edits.
TEST_F(ExposureActions, RefusalsChangeAndRecordNothing) {
    struct cCase {
        const char* name;
        const char* pattern;
        int32_t current;
        bool lock;
        std::function<int32_t()> run;
    };
    // The refusals come from a locked layer, a count of 0, a frame outside the layer, or an edit
    // with nothing to do. For example, frame 1 of "a-c" lies in an exposure that is already 2
    // frames long, so asking for 2 changes nothing. Deleting frames 0 to 2 of "abc" would empty
    // the only layer of the clip.
    const std::vector<cCase> cases = {
        {"insert on a locked layer", "abc", 1, true, [] { return InsertImagesAtCurrent(1, false); }},
        {"duplicate on a locked layer", "abc", 1, true, [] { return InsertImagesAtCurrent(1, true); }},
        {"insert count 0", "abc", 1, false, [] { return InsertEmptyImages(0); }},
        {"duplicate outside the layer", "abc", 5, false, [] { return DuplicateRangeImages(1); }},
        {"add instances on a locked layer", "abc", 1, true, [] { return AddInstanceFrames(1); }},
        {"break without repeats", "abc", 1, false, [] { return BreakInstances(); }},
        {"remove from an instance of one frame", "abc", 1, false, [] { return RemoveInstance(); }},
        {"remove on a locked layer", "a-c", 1, true, [] { return RemoveAllInstances(); }},
        {"exposure length unchanged", "a-c", 1, false, [] { return SetFrameRepeat(1, 2); }},
        {"exposure length outside the layer", "a-c", 1, false, [] { return SetFrameRepeat(9, 2); }},
        {"delete the clip's only layer", "abc", 1, false, [] { return DeleteLayerImages(0, 2, false); }},
        {"delete outside the layer", "abc", 1, false, [] { return DeleteLayerImages(2, 3, false); }},
        {"ref count on an instance start", "a-c", 0, false, [] { return SetInstanceRefCount(3); }},
        {"reach the current frame on a locked layer", "abc", 5, true, [] { return SelectImagesToCurrent(); }},
        {"reach a current frame inside the layer", "abc", 1, false, [] { return SelectImagesToCurrent(); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Lay(c.pattern));
        GoToFrame(mLayer, c.current, 0, false);
        // The lock comes after the pattern is laid and the frame is chosen, so it can affect only
        // the action under test.
        if (c.lock)
            mLayer->mFlags |= cLayer::kFlagLocked;
        const int32_t counter = History().GetChangeCounter();
        EXPECT_EQ(c.run(), 0);
        EXPECT_EQ(State(), c.pattern);
        EXPECT_EQ(History().GetChangeCounter(), counter);
        EXPECT_FALSE(IsUndoGroupOpen());
    }
}

// Deleting with the flag set closes the gap from the left: the earlier frames move one later and
// the layer's end stays where it was.
TEST_F(ExposureActions, DeleteShiftingEarlierFramesKeepsLaterOnesInTime) {
    ASSERT_NO_FATAL_FAILURE(Lay("abcdefghijklmnop"));
    // Both ends move by the same amount, which keeps the 16 frames and places them at 5 to 20. The
    // layer then no longer starts at frame 0, so a mix-up of clip frames and positions within the
    // layer would show.
    mLayer->mFirstFrame += 5;
    mLayer->mLastFrame += 5;
    ASSERT_EQ(GoToFrame(mLayer, 10, 0, false), 1);
    // Clip frame 10 is position 5 in the layer, the letter f. Once it is gone, a to e fill frames
    // 6 to 10 and g to p stay at 11 to 20, so the current frame now shows e.
    ASSERT_EQ(DeleteImages(true), 1);
    EXPECT_EQ(mLayer->mFirstFrame, 6);
    EXPECT_EQ(mLayer->mLastFrame, 20);
    EXPECT_EQ(State(), "abcdeghijklmnop");
    EXPECT_EQ(mClip->mCurrentFrame, 10);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mFirstFrame, 5);
    EXPECT_EQ(State(), "abcdefghijklmnop");
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mLayer->mFirstFrame, 6);
    EXPECT_EQ(State(), "abcdeghijklmnop");
}

// Selecting all frames of a layer and deleting them removes the layer itself, provided that
// another one remains; the refusal table covers the clip with a single layer.
TEST_F(ExposureActions, DeletingEveryFrameDeletesTheLayer) {
    auto* other = new cLayer(mClip, 32, 32, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mLayer, other);
    ASSERT_NO_FATAL_FAILURE(Lay("abc"));
    SelectImages(0, 2);
    ASSERT_EQ(DeleteImages(false), 1);
    EXPECT_EQ(cMultiProject::GetLayerAt(mClip, 0), other);
    EXPECT_EQ(cMultiProject::GetLayerAt(mClip, 1), nullptr);
    EXPECT_EQ(mClip->mCurrentLayer, other);
    EXPECT_TRUE(GetNthNewestUndoRecord(0)->name == nBase::nUserInteraction::LocalizedText(10085040));
    ASSERT_EQ(UndoLastChange(), 1);
    // Compares addresses: the undo must bring back the same layer object, not an equal copy, and
    // the pattern is then read through the old pointer.
    EXPECT_EQ(cMultiProject::GetLayerAt(mClip, 0), mLayer);
    EXPECT_EQ(State(), "abc");
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(cMultiProject::GetLayerAt(mClip, 0), other);
}

// The selection grows with the frames it covers. Three instances in "ab-c" gain 2 frames each, so
// 4 frames become 10 and the selection ends at frame 9; it was given backwards but comes out in
// ascending order.
TEST_F(ExposureActions, AddInstancesWidenTheSelection) {
    ASSERT_NO_FATAL_FAILURE(Lay("ab-c"));
    SelectImages(3, 0);
    ASSERT_EQ(AddInstanceFrames(2), 1);
    EXPECT_EQ(GetImageSelectionStart(), 0);
    EXPECT_EQ(GetImageSelectionEnd(), 9);
}

TEST_F(ExposureActions, InstanceRefCountOnARepeat) {
    ASSERT_NO_FATAL_FAILURE(Lay("a-b"));
    // Frame 1 is the repeat of a. On frame 0, where the instance starts, the same call is refused.
    GoToFrame(mLayer, 1, 0, false);
    // Read from the layer instead of assumed, so the undo check does not depend on what count a
    // freshly laid repeat has.
    const int32_t before = mLayer->GetInstanceCount(1);
    ASSERT_EQ(SetInstanceRefCount(4), 1);
    EXPECT_EQ(mLayer->GetInstanceCount(1), 4);
    EXPECT_TRUE(GetNthNewestUndoRecord(0)->name == nBase::nUserInteraction::LocalizedText(10085054));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->GetInstanceCount(1), before);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mLayer->GetInstanceCount(1), 4);
}

// An image layer has one exposure that spans it entirely, so a new length moves the layer's end: 6
// frames from frame 0 end at frame 5. The step has a different name from the one used for a
// sequence layer.
TEST_F(ExposureActions, ImageLayerExposureIsTheWholeLayer) {
    auto* layer = new cLayer(mClip, 32, 32, cLayer::kTypeImage);
    cMultiProject::InsertLayerAfter(mClip, mLayer, layer);
    ASSERT_EQ(GoToFrame(layer, 0, 0, false), 1);
    const int32_t counter = History().GetChangeCounter();
    ASSERT_EQ(SetFrameRepeat(0, 6), 1);
    EXPECT_EQ(layer->mLastFrame, 5);
    EXPECT_EQ(History().GetChangeCounter(), counter + 1);
    EXPECT_TRUE(GetNthNewestUndoRecord(0)->name == nBase::nUserInteraction::LocalizedText(10085005));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(layer->mLastFrame, 0);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(layer->mLastFrame, 5);
}

// Frame 3 lies inside the run that B starts at frame 1. A length of 5 leaves B with four repeats,
// so the layer grows from 5 cells to 7 and ends at frame 6, and the current frame moves to the
// run's start. The undo must restore the position as well as the cells.
TEST_F(ExposureActions, XSheetRunTakesItsNewLengthAndUndoRestoresTheCells) {
    auto* layer = new cLayer(mClip, 32, 32, cLayer::kTypeXSheet);
    cMultiProject::InsertLayerAfter(mClip, mLayer, layer);
    // The cells are emptied first so that the layer holds just the five appended below, whatever
    // it was created with.
    layer->mCells.Clear();
    for (const char16_t* cell : {u"A", u"B", u"-", u"-", u"C"})
        layer->mCells.Append(cWString(cell));
    // Appending straight to the cell list bypasses the actions, so the last frame is set by hand
    // to match five cells.
    layer->mLastFrame = 4;
    ASSERT_EQ(GoToFrame(layer, 3, 0, false), 1);
    // Reads the live cells on each call and puts a space after every one, the last included; that
    // is why the expected text also ends in a space.
    auto cells = [layer] {
        std::u16string text;
        for (int32_t i = 0; i < layer->mCells.Count(); ++i)
            text += std::u16string(layer->mCells[i].Text(), size_t(layer->mCells[i].Length())) + u" ";
        return text;
    };
    const std::u16string before = cells();

    ASSERT_EQ(SetFrameRepeat(3, 5), 1);
    const std::u16string after = u"A B - - - - C ";
    EXPECT_EQ(cells(), after);
    EXPECT_EQ(layer->mLastFrame, 6);
    EXPECT_EQ(mClip->mCurrentFrame, 1);
    EXPECT_TRUE(GetNthNewestUndoRecord(0)->name == nBase::nUserInteraction::LocalizedText(10085005));
    for (int32_t round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(cells(), before);
        EXPECT_EQ(layer->mLastFrame, 4);
        EXPECT_EQ(mClip->mCurrentFrame, 3);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(cells(), after);
        EXPECT_EQ(layer->mLastFrame, 6);
    }
}

// With no layer selection a switch changes only the layer passed in; with one, it changes the
// selected layers together. Neither call records an undo step.
TEST_F(ExposureActions, AutoSwitchesFollowTheLayerSelection) {
    auto* other = new cLayer(mClip, 32, 32, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mLayer, other);
    // Both switches are turned off explicitly, so the test does not rely on the defaults of a new
    // layer.
    for (cLayer* layer : {mLayer, other}) {
        layer->SetAutoBreakInstance(false);
        layer->SetAutoCreateInstance(false);
    }
    const int32_t counter = History().GetChangeCounter();
    SetAutoBreakInstance(mLayer, true);
    EXPECT_TRUE(mLayer->IsAutoBreakInstance());
    EXPECT_FALSE(other->IsAutoBreakInstance());
    SetSelectionKind(kSelectionLayers);
    mLayer->mSelected = 1;
    other->mSelected = 1;
    // The setter has another name than the getter, but it is the auto-create state that it changes
    // on both layers.
    SetAutoStretchLayer(mLayer, true);
    EXPECT_TRUE(mLayer->IsAutoCreateInstance());
    EXPECT_TRUE(other->IsAutoCreateInstance());
    EXPECT_EQ(History().GetChangeCounter(), counter);
}

// The integer requester of the toolkit: answers with `answer` (or cancels when it is negative) and keeps what it was
// asked.
class cCountRequester : public nToolkit::cToolkitHooks {
public:
    // Counts the request and keeps its arguments before deciding, so a cancelled question can be
    // checked too. On cancelling, the value is left as offered and false is returned.
    bool RequestInteger(const cWString& title, int32_t& value, int32_t minimum, int32_t maximum) override {
        ++asked;
        this->title = title;
        offered = value;
        this->minimum = minimum;
        this->maximum = maximum;
        if (answer < 0)
            return false;
        value = answer;
        return true;
    }
    int32_t answer = 1;
    int32_t asked = 0;
    cWString title;
    int32_t offered = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
};

// Each asking action asks its number with its own text, default and limits, then edits with the answer; a
// cancelled requester changes and records nothing; a refused action does not ask.
TEST_F(ExposureActions, AskingActionsAskTheirNumberFirst) {
    // The expected title, default and maximum are compared only when a question is expected; a row
    // with answer 0 leaves them at 0.
    struct cCase {
        const char* action;
        const char* before;
        int32_t current;
        int32_t selectFrom; // -1: no image selection
        int32_t selectTo;
        int32_t answer; // -1: cancelled; 0: not asked
        uint32_t title;
        int32_t offered;
        int32_t maximum;
        const char* after;
    };
    // For SetFrameRepeat the offered number is the present exposure: frame 1 of "a--b" belongs to
    // an exposure of 3 frames. Setting a reference count does not show in the pattern, so that row
    // expects the same letters but still one step. UserAppendImage at frame 5 of "abc" is refused
    // without asking, although InsertImagesAtCurrent called directly extends the layer up to the
    // current frame.
    const cCase cases[] = {
        {"UserAppendImage", "abc", 1, -1, -1, 2, 25201, 1, 300000, "ab..c"},
        {"UserDuplicateImage", "abc", 1, -1, -1, 2, 25164, 1, 300000, "abbbc"},
        {"UserAppendImage", "abc", 1, -1, -1, -1, 25201, 1, 300000, "abc"},
        {"UserAppendImage", "abc", 5, -1, -1, 0, 0, 0, 0, "abc"},
        {"UserInsertImage", "abc", 1, -1, -1, 1, 25202, 1, 65536, "a.bc"},
        {"InsertTweenImages", "abc", 0, 0, 2, 1, 25202, 1, 100000, "a.b.c"},
        {"SetFrameRepeat", "a--b", 1, -1, -1, 1, 25146, 3, 300000, "ab"},
        {"SetFrameRepeat", "a--b", 1, -1, -1, -1, 25146, 3, 300000, "a--b"},
        {"InstanceRefCount", "a-b", 1, -1, -1, 5, 25208, 1, 65536, "a-b"},
        {"InstanceRefCount", "a-b", 0, -1, -1, 0, 0, 0, 0, "a-b"},
    };
    cCountRequester requester;
    nToolkit::InstallHooks(&requester);
    // Makes a localized text out of its number, so a title can be matched by number whatever
    // language is set.
    nBase::nUserInteraction::SetLocalizedTextHook(&NumberText);
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.answer));
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Lay(c.before));
        GoToFrame(mLayer, c.current, 0, false);
        if (c.selectFrom >= 0)
            SelectImages(c.selectFrom, c.selectTo);
        // Assigns over the same object to reset its counters; the toolkit holds its address, so
        // the installed hook stays valid.
        requester = cCountRequester();
        requester.answer = c.answer;
        const int32_t counter = History().GetChangeCounter();

        // True says only that the name is a known action; it is also expected when the question is
        // cancelled or the action refuses. An unknown name gives false, as checked at the end.
        EXPECT_TRUE(RunExposureAction(c.action));
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(requester.asked, c.answer == 0 ? 0 : 1);
        if (c.answer != 0) {
            EXPECT_TRUE(requester.title == NumberText(c.title));
            EXPECT_EQ(requester.offered, c.offered);
            EXPECT_EQ(requester.minimum, 1);
            EXPECT_EQ(requester.maximum, c.maximum);
        }
        // Only a positive answer leads to an edit here; -1 was cancelled and 0 was refused before
        // asking.
        EXPECT_EQ(History().GetChangeCounter(), counter + (c.answer > 0 ? 1 : 0));
        EXPECT_FALSE(IsUndoGroupOpen());
    }
    nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    // The requester is a local object, so it must be uninstalled before the test returns.
    nToolkit::InstallHooks(nullptr);
    EXPECT_FALSE(RunExposureAction("NoSuchAction"));
}

TEST_F(ExposureActions, InstanceRefCountAsksWithThePresentCount) {
    cCountRequester requester;
    nToolkit::InstallHooks(&requester);
    ASSERT_NO_FATAL_FAILURE(Lay("a-b"));
    GoToFrame(mLayer, 1, 0, false);
    // Set directly on the layer to a number unlike the usual default of 1, which shows that the
    // question offers the stored count.
    mLayer->SetInstanceCount(1, 7);
    requester.answer = 5;
    EXPECT_TRUE(RunExposureAction("InstanceRefCount"));
    EXPECT_EQ(requester.offered, 7);
    EXPECT_EQ(mLayer->GetInstanceCount(1), 5);
    EXPECT_TRUE(RunExposureAction("InstanceRefCountReset"));
    EXPECT_EQ(mLayer->GetInstanceCount(1), 0);
    nToolkit::InstallHooks(nullptr);
}

// Tries no selection, then one image, then a valid range on a locked layer, and expects each to be
// refused without a step. The selection stays in place when the lock is lifted, so the final
// success shows that the lock alone caused the third refusal.
TEST_F(ExposureActions, ReversingNeedsASelectionOfSeveralImages) {
    ASSERT_NO_FATAL_FAILURE(Lay("abc"));
    const int32_t counter = History().GetChangeCounter();
    EXPECT_EQ(ReverseSelectedImages(), 0);
    SelectImages(1, 1);
    EXPECT_EQ(ReverseSelectedImages(), 0);
    SelectImages(2, 0);
    mLayer->mFlags |= cLayer::kFlagLocked;
    EXPECT_EQ(ReverseSelectedImages(), 0);
    EXPECT_EQ(History().GetChangeCounter(), counter);
    mLayer->mFlags &= ~cLayer::kFlagLocked;
    EXPECT_EQ(ReverseSelectedImages(), 1);
    EXPECT_EQ(State(), "cba");
}

// The project forms edit every unlocked layer at the current frame (or the image selection) as one step.
TEST_F(ExposureActions, ProjectFormsEditEveryUnlockedLayer) {
    // Here answer 0 marks an action that edits without a question, unlike the table above, where
    // it marks a refusal.
    struct cCase {
        const char* action;
        int32_t answer; // -1: cancelled; 0: not asked
        const char* after;
    };
    const cCase cases[] = {
        {"UserInsertImageProject", 2, "a..bc"},   {"UserAppendImageProject", 2, "ab..c"},
        {"UserDuplicateImageProject", 1, "abbc"}, {"UserAddInstanceProject", 2, "ab--c"},
        {"DeleteImageProject", 0, "ac"},          {"UserInsertImageProject", -1, "abc"},
    };
    cCountRequester requester;
    nToolkit::InstallHooks(&requester);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.action);
        TearDown();
        SetUp();
        auto* other = new cLayer(mClip, 32, 32, cLayer::kTypeSequence);
        auto* locked = new cLayer(mClip, 32, 32, cLayer::kTypeSequence);
        cMultiProject::InsertLayerAfter(mClip, mLayer, other);
        cMultiProject::InsertLayerAfter(mClip, other, locked);
        ASSERT_NO_FATAL_FAILURE(Lay("abc"));
        ASSERT_NO_FATAL_FAILURE(LayPattern(other, "abc"));
        ASSERT_NO_FATAL_FAILURE(LayPattern(locked, "abc"));
        // Locked after its pattern is laid; this layer is the control that must still read "abc"
        // after every action.
        locked->mFlags |= cLayer::kFlagLocked;
        GoToFrame(mLayer, 1, 0, false);
        requester = cCountRequester();
        requester.answer = c.answer;
        const int32_t counter = History().GetChangeCounter();

        EXPECT_TRUE(RunExposureAction(c.action));
        EXPECT_EQ(requester.asked, c.answer == 0 ? 0 : 1);
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(PatternOf(other), c.after);
        EXPECT_EQ(PatternOf(locked), "abc");
        // A cancelled action has recorded nothing, so there is no step of its own to undo and the
        // row ends here.
        if (c.answer < 0) {
            EXPECT_EQ(History().GetChangeCounter(), counter);
            continue;
        }
        // Two layers have changed but the counter rises by one, and a single undo must therefore
        // restore both.
        EXPECT_EQ(History().GetChangeCounter(), counter + 1);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(State(), "abc");
        EXPECT_EQ(PatternOf(other), "abc");
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(PatternOf(other), c.after);
    }
    nToolkit::InstallHooks(nullptr);
}

// With an image selection a locked current layer refuses the project deletion; the other layers keep their frames.
TEST_F(ExposureActions, ProjectDeletionOfASelectionNeedsAnUnlockedCurrentLayer) {
    auto* other = new cLayer(mClip, 32, 32, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mLayer, other);
    ASSERT_NO_FATAL_FAILURE(Lay("abcd"));
    ASSERT_NO_FATAL_FAILURE(LayPattern(other, "abcd"));
    // Given backwards, it covers frames 1 and 2, so the deletion leaves "ad" in both layers once
    // the current one is unlocked.
    SelectImages(2, 1);
    mLayer->mFlags |= cLayer::kFlagLocked;
    EXPECT_EQ(DeleteImagesInProject(), 0);
    // The other layer is unlocked and could have been edited; its unchanged frames show that the
    // refusal stops the whole action, not just the current layer's part.
    EXPECT_EQ(PatternOf(other), "abcd");
    mLayer->mFlags &= ~cLayer::kFlagLocked;
    EXPECT_EQ(DeleteImagesInProject(), 1);
    EXPECT_EQ(State(), "ad");
    EXPECT_EQ(PatternOf(other), "ad");
}

} // namespace
