/*
 * Runs the frame edits on small layers and compares the outcome with patterns that have one
 * character per frame: a letter for an image, "-" for an exposure and "." for an empty frame. The
 * fixture lays the patterns, and the tests check frame ranges, State strings, cells or bookmarks
 * after an edit. Most of them then undo it, and some redo it, to see that the earlier and later
 * states come back exactly.
 */
#include "document/frame_edit_across.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"

namespace {

// mPatterns keeps the pattern laid on each entry of mLayers, so a test can compare against it
// after an undo.
class FrameEditAcross : public cLayerPatternTest {
protected:
    struct cRange {
        int32_t first;
        int32_t last;
        bool operator==(const cRange&) const = default;
    };

    // Three Sequence layers of the given ranges, the clip's first layer being the first of them.
    void LayThree(cRange a, cRange b, cRange c) {
        // The clip already holds mLayer, so two added layers make three.
        mLayers = {mLayer, AddLayer(cLayer::kTypeSequence), AddLayer(cLayer::kTypeSequence)};
        const cRange ranges[] = {a, b, c};
        for (size_t i = 0; i < 3; ++i) {
            // The pattern is as long as the range: 6..20 gets the 15 letters "a" to "o". A range
            // can have 26 frames at most.
            const std::string pattern =
                std::string("abcdefghijklmnopqrstuvwxyz").substr(0, size_t(ranges[i].last - ranges[i].first + 1));
            ASSERT_NO_FATAL_FAILURE(Lay(mLayers[i], pattern, ranges[i].first));
            mPatterns.push_back(pattern);
        }
    }

    // Read from the clip and not from mLayers, so a removed layer is missing from the result and a
    // restored one must be back in its old place.
    std::vector<cRange> Ranges() const {
        std::vector<cRange> ranges;
        for (cLayer* layer = GetFirstLayer(mClip); layer; layer = GetNextLayer(mClip, layer))
            ranges.push_back({layer->mFirstFrame, layer->mLastFrame});
        return ranges;
    }

    std::vector<cLayer*> mLayers;
    std::vector<std::string> mPatterns;
};

TEST_F(FrameEditAcross, AllLayersEditsUndoAndRedoExactly) {
    struct cCase {
        const char* name;
        std::function<void()> run;
        std::vector<cRange> after;
        std::vector<std::string> patterns; // empty: not compared
    };
    // Deleting 4..13 cuts the first layer to 0..3, moves the second from 6 to 4 and takes its
    // first 8 letters, and removes the third, which lies inside the range. The empty frames at 10
    // still join the layer that ends at 9, while 4..7 ends too early to change. The exposure after
    // 5 and the copies of 6 push on the layers that start later, and 0..5 does not hold frame 6,
    // so it gets no copies.
    const std::vector<cCase> cases = {
        {"delete across three layers", [] { DeleteFramesInAllLayers(4, 10); }, {{0, 3}, {4, 10}}, {"abcd", "ijklmno"}},
        {"insert empty frames",
         [] { InsertEmptyFramesInAllLayers(10, 2); },
         {{0, 11}, {14, 17}, {4, 7}},
         {"abcdefghij..", "abcd", "abcd"}},
        {"add exposures",
         [] { AddExposuresInAllLayers(5, 1); },
         {{0, 6}, {7, 21}, {7, 10}},
         {"abcdef-", "abcdefghijklmno", "abcd"}},
        {"duplicate frames",
         [] { DuplicateFramesInAllLayers(6, 2); },
         {{0, 5}, {6, 22}, {6, 11}},
         {"abcdef", "aaabcdefghijklmno", "aaabcd"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new clip and history. The vectors must be emptied too, because LayThree
        // appends to mPatterns and the old layer pointers belong to the previous clip.
        TearDown();
        SetUp();
        mLayers.clear();
        mPatterns.clear();
        // Layers 0..9, 12..15 and 4..7 for the insertion, 0..5, 6..20 and 6..9 for the others.
        if (std::string(c.name) == "insert empty frames")
            ASSERT_NO_FATAL_FAILURE(LayThree({0, 9}, {12, 15}, {4, 7}));
        else
            ASSERT_NO_FATAL_FAILURE(LayThree({0, 5}, {6, 20}, {6, 9}));
        const std::vector<cRange> before = Ranges();
        const int32_t counter = History().GetChangeCounter();
        c.run();
        // The marks and the layers are recorded separately, yet the group must count as one
        // change.
        EXPECT_EQ(History().GetChangeCounter(), counter + 1);
        EXPECT_FALSE(IsUndoGroupOpen());
        // The second round checks the state reached by redo, and that it can be undone again.
        for (int32_t round = 0; round < 2; ++round) {
            EXPECT_EQ(Ranges(), c.after);
            int32_t i = 0;
            for (cLayer* layer = GetFirstLayer(mClip); layer && i < int32_t(c.patterns.size());
                 layer = GetNextLayer(mClip, layer), ++i)
                EXPECT_EQ(State(layer), c.patterns[size_t(i)]);
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(Ranges(), before);
            i = 0;
            for (cLayer* layer = GetFirstLayer(mClip); layer; layer = GetNextLayer(mClip, layer), ++i)
                EXPECT_EQ(State(layer), mPatterns[size_t(i)]);
            ASSERT_EQ(RedoLastChange(), 1);
        }
    }
}

TEST_F(FrameEditAcross, LockedLayersAndMarksFollowTheEdit) {
    ASSERT_NO_FATAL_FAILURE(LayThree({0, 5}, {0, 5}, {8, 9}));
    // The locked layer has the same range as the first one, so only the lock can explain why it
    // stays at 0..5.
    mLayers[1]->mFlags |= cLayer::kFlagLocked;
    mClip->mMarks.Append(1);
    mClip->mMarks.Append(4);
    InsertEmptyFramesInAllLayers(2, 3);
    EXPECT_EQ(Ranges(), (std::vector<cRange>{{0, 8}, {0, 5}, {11, 12}}));
    EXPECT_EQ(State(mLayers[0]), "ab...cdef");
    ASSERT_EQ(mClip->mMarks.Count(), 2);
    // The bookmark at 4 lies behind the insertion at 2 and moves on by 3, while the one at 1
    // stays.
    EXPECT_EQ(mClip->mMarks[1], 7);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Ranges(), (std::vector<cRange>{{0, 5}, {0, 5}, {8, 9}}));
    EXPECT_EQ(State(mLayers[0]), "abcdef");
    EXPECT_EQ(mClip->mMarks[1], 4);
    // Deleting frames 0..1 removes the bookmark at 1 and brings it back on undo.
    DeleteFramesInAllLayers(0, 2);
    ASSERT_EQ(mClip->mMarks.Count(), 1);
    // The remaining bookmark is the one from 4, moved back by the two deleted frames.
    EXPECT_EQ(mClip->mMarks[0], 2);
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(mClip->mMarks.Count(), 2);
    EXPECT_EQ(mClip->mMarks[0], 1);
}

TEST_F(FrameEditAcross, MoveInsideOneLayerLeavesExposuresBehind) {
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "abcdef"));
    // "c" and "d" overwrite "e" and "f". The vacated frames 2 and 3 become exposures of "b", and
    // the layer keeps its length.
    ASSERT_TRUE(PutFramesIntoLayer(mLayer, 2, mLayer, 4, 2, false));
    EXPECT_EQ(State(mLayer), "ab--cd");
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(State(mLayer), "abcdef");
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(State(mLayer), "ab--cd");
}

TEST_F(FrameEditAcross, PutBeforeTheTargetGrowsItToTheLeft) {
    // The start at 0 puts the target frame at -3, so negative frame numbers are covered as well.
    for (const int32_t start : {0, 5}) {
        SCOPED_TRACE(start);
        TearDown();
        SetUp();
        cLayer* source = AddLayer(cLayer::kTypeSequence);
        ASSERT_NO_FATAL_FAILURE(Lay(source, "xy"));
        ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "abcde", start));
        ASSERT_TRUE(PutFramesIntoLayer(source, 0, mLayer, start - 3, 2, true));
        EXPECT_EQ(mLayer->mFirstFrame, start - 3);
        EXPECT_EQ(mLayer->mLastFrame, start + 4);
        // The layer grows by three frames but the run fills only two. The third stays an exposure
        // of "y", and the old frames keep their times.
        EXPECT_EQ(State(mLayer), "xy-abcde");
        EXPECT_EQ(State(source), "xy");
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(mLayer->mFirstFrame, start);
        EXPECT_EQ(State(mLayer), "abcde");
    }
}

TEST_F(FrameEditAcross, PutIntoAnImageLayerReplacesItsImage) {
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "pq"));
    cLayer* target = AddLayer(cLayer::kTypeImage);
    ASSERT_NO_FATAL_FAILURE(Lay(target, "z"));
    ASSERT_TRUE(PutFramesIntoLayer(mLayer, 1, target, 3, 2, true));
    EXPECT_EQ(target->mFirstFrame, 0);
    // Two frames are asked for but an Image layer takes one, so the layer reaches to 3 and not to
    // 4.
    EXPECT_EQ(target->mLastFrame, 3);
    EXPECT_EQ(State(target), "q---");
}

TEST_F(FrameEditAcross, InsertPushesTheTargetsLaterFramesOn) {
    cLayer* source = AddLayer(cLayer::kTypeSequence);
    ASSERT_NO_FATAL_FAILURE(Lay(source, "xyz"));
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "abcd"));
    // Frames 1 and 2 of the source, "y" and "z", go in before "c".
    ASSERT_TRUE(InsertFramesIntoLayer(source, 1, mLayer, 2, 2));
    EXPECT_EQ(State(mLayer), "abyzcd");
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(State(mLayer), "abcd");
}

TEST_F(FrameEditAcross, MismatchedTypesAreRefused) {
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles);
    cLayer* sheet = AddLayer(cLayer::kTypeXSheet);
    const int32_t counter = History().GetChangeCounter();
    EXPECT_FALSE(PutFramesIntoLayer(mLayer, 0, scribbles, 0, 1, true));
    EXPECT_FALSE(PutFramesIntoLayer(mLayer, 0, sheet, 0, 1, true));
    EXPECT_FALSE(InsertFramesIntoLayer(mLayer, 0, scribbles, 0, 1));
    EXPECT_FALSE(InsertFramesIntoLayer(scribbles, 0, sheet, 0, 1));
    // A refusal must come before anything is recorded, so the counter stands still over all four
    // calls.
    EXPECT_EQ(History().GetChangeCounter(), counter);
}

TEST_F(FrameEditAcross, InsertedCellsPushTheOldCellOn) {
    cLayer* source = AddLayer(cLayer::kTypeXSheet);
    cLayer* target = AddLayer(cLayer::kTypeXSheet);
    // The cells are replaced by hand, so mLastFrame has to be set to match them below.
    source->mCells.Clear();
    target->mCells.Clear();
    for (const char16_t* cell : {u"S0", u"S1", u"S2"})
        source->mCells.Append(cWString(cell));
    for (const char16_t* cell : {u"T0", u"T1", u"T2", u"T3", u"T4", u"T5", u"T6"})
        target->mCells.Append(cWString(cell));
    source->mLastFrame = 2;
    target->mLastFrame = 6;
    ASSERT_TRUE(InsertFramesIntoLayer(source, 1, target, 5, 2));
    ASSERT_EQ(target->mCells.Count(), 9);
    // "S1" and "S2" take frames 5 and 6, and the old cell "T5" moves on by two to frame 7. Seven
    // cells become nine, so the last frame is 8.
    EXPECT_TRUE(target->mCells[5] == u"S1");
    EXPECT_TRUE(target->mCells[6] == u"S2");
    EXPECT_TRUE(target->mCells[7] == u"T5");
    EXPECT_EQ(target->mLastFrame, 8);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(target->mCells.Count(), 7);
    EXPECT_TRUE(target->mCells[5] == u"T5");
}

TEST_F(FrameEditAcross, TheClipsOnlyLayerKeepsOneEmptyFrame) {
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "abcdef", 2));
    // The layer at 2..7 lies inside 0..9 and would be removed if another layer existed. Instead it
    // loses its six frames and keeps one empty frame at its old start.
    DeleteFramesInAllLayers(0, 10);
    EXPECT_EQ(GetFirstLayer(mClip), mLayer);
    EXPECT_EQ(mLayer->mFirstFrame, 2);
    EXPECT_EQ(State(mLayer), ".");
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mLayer->mFirstFrame, 2);
    EXPECT_EQ(State(mLayer), "abcdef");
}

TEST_F(FrameEditAcross, MovingCellsInsideOneSheetEmptiesTheSourceCells) {
    cLayer* sheet = AddLayer(cLayer::kTypeXSheet);
    sheet->mCells.Clear();
    for (const char16_t* cell : {u"A", u"B", u"C", u"D", u"E", u"F"})
        sheet->mCells.Append(cWString(cell));
    sheet->mLastFrame = 5;
    // The lambda joins the cells anew at each call, so the same check serves after the edit, the
    // undo and the redo.
    const auto cells = [sheet] {
        std::u16string text;
        for (int32_t i = 0; i < sheet->mCells.Count(); ++i)
            text += std::u16string(sheet->mCells[i].Text());
        return text;
    };
    ASSERT_TRUE(PutFramesIntoLayer(sheet, 0, sheet, 3, 2, false));
    // "A" and "B" overwrite "D" and "E". Unlike an image layer, the sheet does not lose its
    // vacated first frames: they stay as repeat cells and the text keeps six characters.
    EXPECT_EQ(cells(), u"--CABF");
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(cells(), u"ABCDEF");
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(cells(), u"--CABF");
}

} // namespace
