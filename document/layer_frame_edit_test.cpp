/*
 * Checks the layer edits by writing a layer as a short pattern, running one edit and comparing the
 * resulting pattern. A letter stands for an image, "-" for an exposure of the image before it and
 * "." for an empty frame. Two table-driven tests cover accepted and refused edits, using the
 * history's change counter to see how many undo steps came about. The other tests deal with what a
 * pattern cannot show or set up by itself: a failing insertion, instance values, the current
 * image, user data and sheet cells.
 */
#include "document/layer_frame_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/pointer_array.h"
#include "foundation/user_data.h"

namespace {

// Adds nothing to its base, which supplies the clip, the layer and the pattern helpers; the name
// groups the tests.
class LayerFrameEdit : public cLayerPatternTest {};

// Each case must give the expected pattern as exactly one undo step, close its group, and survive
// undo and redo.
TEST_F(LayerFrameEdit, EditsUndoAndRedoExactly) {
    struct cCase {
        const char* name;
        const char* before;
        std::function<void(cMultiProject*, cLayer*)> run;
        const char* after;
        // The layer's first frame after the edit. The pattern does not show a moved layer:
        // deleting 3 of 10 frames with the gap closed reads "abcdhij", and only the first frame of
        // 3 tells that the layer shifted.
        int32_t firstAfter;
    };
    const std::vector<cCase> cases = {
        {"repeat a range", "abcd", [](cMultiProject*, cLayer*) { EXPECT_EQ(RepeatFramesInRange(1, 2, 3), 1); },
         "abccdd", 0},
        {"repeat from the first frame", "abc",
         [](cMultiProject*, cLayer*) { EXPECT_EQ(RepeatFramesInRange(1, 0, 2), 1); }, "aabbcc", 0},
        {"insert empty frames", "abc", [](cMultiProject*, cLayer*) { EXPECT_EQ(InsertEmptyFramesWithUndo(1, 2), 1); },
         "a..bc", 0},
        {"in-betweens after two frames", "abc",
         [](cMultiProject*, cLayer*) { EXPECT_EQ(InsertTweenFrames(0, 2, 1), 1); }, "a.b.c", 0},
        {"add exposures", "abc", [](cMultiProject*, cLayer* l) { AddExposuresAt(l, 1, 2); }, "ab--c", 0},
        {"remove exposures", "ab--c", [](cMultiProject* c, cLayer* l) { RemoveExposuresAt(c, l, 2, 2); }, "abc", 0},
        {"held image loses its exposure, not the drawing", "ab-c",
         [](cMultiProject*, cLayer*) { EXPECT_EQ(DeleteImagesAt(1, 1, true, false), 1); }, "abc", 0},
        {"exposure after the range keeps its picture", "abc-d",
         [](cMultiProject*, cLayer*) { EXPECT_EQ(DeleteImagesAt(2, 1, true, false), 1); }, "abcd", 0},
        {"a range reaching before the layer deletes its frames inside it", "abcd",
         [](cMultiProject*, cLayer*) { EXPECT_EQ(DeleteImagesAt(-2, 4, true, false), 1); }, "cd", 0},
        {"deleting every frame leaves one empty frame", "abc",
         [](cMultiProject*, cLayer*) { EXPECT_EQ(DeleteImagesAt(0, 5, true, false), 1); }, ".", 0},
        {"deleting with the gap closed keeps the last frame", "abcdefghij",
         [](cMultiProject*, cLayer*) { EXPECT_EQ(DeleteImagesAt(4, 3, true, true), 1); }, "abcdhij", 3},
        {"lengthen an exposure", "a-bc", [](cMultiProject* c, cLayer* l) { ChangeExposureLength(c, l, 1, 1); }, "a--c",
         0},
        {"shorten an exposure", "a--bc", [](cMultiProject* c, cLayer* l) { ChangeExposureLength(c, l, 2, -1); },
         "a-b-c", 0},
        {"reverse keeps exposures with their image", "a-bc",
         [](cMultiProject*, cLayer*) { ReverseFramesWithUndo(0, 3); }, "cba-", 0},
        {"reverse before an exposure of its last image", "abc-",
         [](cMultiProject*, cLayer*) { ReverseFramesWithUndo(0, 2); }, "cbac", 0},
        {"image keys become exposures", "abcd", [](cMultiProject*, cLayer* l) { RemoveInstanceKeys(l, 1, 2); }, "a--d",
         0},
        {"recompute links identical images only", "abbcb",
         [](cMultiProject*, cLayer* l) { RecomputeExposures(l, 0.0); }, "ab-cb", 0},
        {"recompute over a range", "aabb", [](cMultiProject*, cLayer* l) { RecomputeExposuresInRange(l, 2, 2, 0.0); },
         "aab-", 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Renews the fixture by hand, so that a case does not inherit the layer or history of the
        // one before. The pairs still balance, since the framework calls SetUp before the test
        // body and TearDown after it.
        TearDown();
        SetUp();
        // A fatal failure inside a helper ends only that helper. This wrapper ends the test as
        // well, so no edit runs on a half-laid pattern.
        ASSERT_NO_FATAL_FAILURE(Lay(mLayer, c.before));
        const int32_t counter = History().GetChangeCounter();
        c.run(mClip, mLayer);
        EXPECT_EQ(State(mLayer), c.after);
        EXPECT_EQ(mLayer->mFirstFrame, c.firstAfter);
        // One step is required even from edits that push several records: the tween case inserts
        // at two places, yet the counter may rise by 1 only.
        EXPECT_EQ(History().GetChangeCounter(), counter + 1);
        EXPECT_FALSE(IsUndoGroupOpen());
        // The second round starts from a redone state, so it also shows that undo and redo leave
        // their records fit for further use.
        for (int32_t round = 0; round < 2; ++round) {
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(State(mLayer), c.before);
            EXPECT_EQ(mLayer->mFirstFrame, 0);
            ASSERT_EQ(RedoLastChange(), 1);
            EXPECT_EQ(State(mLayer), c.after);
            EXPECT_EQ(mLayer->mFirstFrame, c.firstAfter);
        }
    }
}

// The pattern "ab-c" occupies frames 0..3, with the head b at 1 and its exposure at 2. Frame 4 is
// therefore the first one after the layer, and a deletion of 3 frames from -3 ends just before it.
TEST_F(LayerFrameEdit, RefusalsChangeAndRecordNothing) {
    struct cCase {
        const char* name;
        bool lock;
        std::function<int32_t(cMultiProject*, cLayer*)> run;
    };
    const std::vector<cCase> cases = {
        {"repeat on a locked layer", true, [](cMultiProject*, cLayer*) { return RepeatFramesInRange(1, 0, 1); }},
        {"insert on a locked layer", true, [](cMultiProject*, cLayer*) { return InsertEmptyFramesWithUndo(1, 1); }},
        {"tweens on a locked layer", true, [](cMultiProject*, cLayer*) { return InsertTweenFrames(0, 1, 1); }},
        {"delete on a locked layer", true, [](cMultiProject*, cLayer*) { return DeleteImagesAt(0, 1, true, false); }},
        {"delete after the layer", false, [](cMultiProject*, cLayer*) { return DeleteImagesAt(4, 1, true, false); }},
        {"delete before the layer", false, [](cMultiProject*, cLayer*) { return DeleteImagesAt(-3, 3, true, false); }},
        {"mode of an instance head", false,
         [](cMultiProject* c, cLayer* l) { return SetExposureInstanceMode(c, l, 1, kInstancePingPong); }},
        {"mode unchanged", false,
         [](cMultiProject* c, cLayer* l) { return SetExposureInstanceMode(c, l, 2, l->GetInstanceMode(2)); }},
        {"exposures on a locked layer", true,
         [](cMultiProject*, cLayer* l) {
             // The lambda itself supplies the 0, so this case is judged by the pattern, the
             // counter and the closed group.
             AddExposuresAt(l, 0, 1);
             return 0;
         }},
        {"exposures outside the layer", false,
         [](cMultiProject*, cLayer* l) {
             AddExposuresAt(l, 7, 1);
             return 0;
         }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "ab-c"));
        // The lock is set after the pattern has been laid, so it bears on the edit under test
        // alone.
        if (c.lock)
            mLayer->mFlags |= cLayer::kFlagLocked;
        const int32_t counter = History().GetChangeCounter();
        EXPECT_EQ(c.run(mClip, mLayer), 0);
        EXPECT_EQ(State(mLayer), "ab-c");
        EXPECT_EQ(History().GetChangeCounter(), counter);
        EXPECT_FALSE(IsUndoGroupOpen());
    }
}

// Exposures that could not go in leave no record behind, whose undo would delete real frames.
TEST_F(LayerFrameEdit, ExposuresThatDoNotGoInAreNotRecorded) {
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "ab-c"));
    // Taking the image list away makes the layer turn the exposures down after AddExposuresAt has
    // passed its own checks and opened a step. The pointer is kept and put back below.
    cImageList* images = mLayer->mSequenceImages;
    mLayer->mSequenceImages = nullptr;
    const int32_t counter = History().GetChangeCounter();
    EXPECT_EQ(AddExposuresAt(mLayer, 1, 2), 0);
    // The layer's length is checked directly while the list is away; the pattern is compared once
    // it is back.
    EXPECT_EQ(mLayer->mLastFrame, 3);
    EXPECT_EQ(History().GetChangeCounter(), counter);
    EXPECT_FALSE(IsUndoGroupOpen());
    mLayer->mSequenceImages = images;
    EXPECT_EQ(State(mLayer), "ab-c");
    // The same call now succeeds, which ties the earlier refusal to the absent list. Two exposures
    // after frame 1 turn "ab-c" into "ab---c".
    EXPECT_EQ(AddExposuresAt(mLayer, 1, 2), 1);
    EXPECT_EQ(State(mLayer), "ab---c");
}

TEST_F(LayerFrameEdit, InstanceModeAndCountOfAnExposureUndo) {
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "ab-c"));
    const int32_t mode = mLayer->GetInstanceMode(2);
    // If the exposure already had this mode, the edit would return 0 as unchanged and the test
    // would prove nothing.
    ASSERT_NE(mode, int32_t(kInstancePingPong));
    EXPECT_EQ(SetExposureInstanceMode(mClip, mLayer, 2, kInstancePingPong), 1);
    EXPECT_EQ(mLayer->GetInstanceMode(2), int32_t(kInstancePingPong));
    SetExposureInstanceCount(mClip, mLayer, 2, 5);
    EXPECT_EQ(mLayer->GetInstanceCount(2), 5);
    // Undo runs in reverse order: the first call takes back the count, the second the mode. The
    // redo then brings back the mode alone.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_NE(mLayer->GetInstanceCount(2), 5);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->GetInstanceMode(2), mode);
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(mLayer->GetInstanceMode(2), int32_t(kInstancePingPong));
}

TEST_F(LayerFrameEdit, PopImageFillsTheRangeWithTheCurrentImage) {
    struct cCase {
        bool autoBreak;
        bool asExposures;
        const char* after;
    };
    // The current image shows d; it goes into 0..2.
    for (const cCase& c : {cCase{true, true, "d---d"}, cCase{true, false, "ddddd"}, cCase{false, true, "dd-dd"}}) {
        SCOPED_TRACE(c.after);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "ab-cd"));
        // Selects the branch in PopImageIntoRange: set, the range is rebuilt as exposures or
        // copies; clear, the existing exposure at frame 2 survives and the asExposures argument
        // does not matter.
        mLayer->mAutoBreakInstance = c.autoBreak ? 1 : 0;
        // Frame 4 holds d, which makes d the current image before the range is filled.
        ASSERT_EQ(GoToFrame(mLayer, 4), 1);
        // The range 0..3 leaves out just the last frame, whose d shows that the layer kept its
        // length.
        EXPECT_EQ(PopImageIntoRange(0, 3, c.asExposures), 1);
        EXPECT_EQ(State(mLayer), c.after);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(State(mLayer), "ab-cd");
    }
}

TEST_F(LayerFrameEdit, UserDataReplacesByKeyAndUndoes) {
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "ab"));
    cPointerArray* list = mLayer->GetImageUserData(1);
    ASSERT_NE(list, nullptr);
    // Two separate elements share one key, so the checks compare pointers to tell which of them is
    // stored.
    nBase::cUserDataElement* first = nBase::cUserDataElement::Create(cWString(u"key"));
    nBase::cUserDataElement* second = nBase::cUserDataElement::Create(cWString(u"key"));
    SetImageUserData(mLayer, 1, first);
    SetImageUserData(mLayer, 1, second);
    // The second element took the place of the first instead of joining it.
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(UserDataFind(*list, cWString(u"key")), second);
    RemoveImageUserData(mLayer, 1, cWString(u"key"));
    EXPECT_EQ(UserDataFind(*list, cWString(u"key")), nullptr);
    // The three undos walk back through the removal, the replacement and the first insertion, so
    // the key shows second, then first, then nothing.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(UserDataFind(*list, cWString(u"key")), second);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(UserDataFind(*list, cWString(u"key")), first);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(UserDataFind(*list, cWString(u"key")), nullptr);
    // A missing key records nothing.
    const int32_t counter = History().GetChangeCounter();
    RemoveImageUserData(mLayer, 1, cWString(u"other"));
    EXPECT_EQ(History().GetChangeCounter(), counter);
    // The test holds its own references until here, which keeps both pointers valid for the
    // comparisons after the elements have left the list.
    nBase::cRefCountObject::Release(first);
    nBase::cRefCountObject::Release(second);
}

TEST_F(LayerFrameEdit, ReversingSheetCellsKeepsTheirRuns) {
    cLayer* sheet = new cLayer(mClip, kSize, kSize, cLayer::kTypeXSheet);
    cMultiProject::InsertLayerAfter(mClip, nullptr, sheet);
    // ReverseFramesWithUndo works on the current layer, so the sheet has to be made current.
    mClip->mCurrentLayer = sheet;
    sheet->mCells.Clear();
    for (const char16_t* cell : {u"A", u"-", u"B", u"C", u"-"})
        sheet->mCells.Append(cWString(cell));
    // Five cells need the frames 0..4; the layer's frame range is set by hand because the cells
    // were appended directly.
    sheet->mLastFrame = 4;
    const auto cells = [sheet] {
        std::u16string text;
        for (int32_t i = 0; i < sheet->mCells.Count(); ++i)
            text += std::u16string(sheet->mCells[i].Text());
        return text;
    };
    // The range ends on the C at frame 3, which the "-" at frame 4 repeats. After the reversal
    // frame 3 repeats A, so frame 4 has to spell out its C.
    ReverseFramesWithUndo(0, 3);
    // The frame after the range still shows C.
    EXPECT_EQ(cells(), u"CBA-C");
    // Undo brings back the original "-" cells, not the written-out form used during the reversal.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(cells(), u"A-BC-");
}

} // namespace
