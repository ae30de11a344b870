/*
 * Runs the frame edits on small layers whose images stand for single letters and compares each
 * layer, written as its first frame and pattern, before and after. The table tests rebuild the
 * fixture or add a new layer for each row, so one row cannot lean on the state left by another.
 * Edits that have an undo record run inside an undo group and are then undone and redone, which
 * checks the record as well as the edit. The remaining tests look at the result alone and, where
 * the edit reloads it, at the global current image.
 */
#include "document/frame_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "image/rgba_block.h"

namespace {

// State reads the layer and so shows what was stored, while CurrentImageLetter reads the global
// current image and so shows whether the edit or frame change also reloaded it.
class FrameCommands : public cLayerPatternTest {
protected:
    // The layer's pattern with its first frame, e.g. "3:abc".
    static std::string State(const cLayer* layer) {
        return std::to_string(layer->mFirstFrame) + ":" + PatternOf(layer);
    }

    // The grey level the current image shows.
    static char CurrentImageLetter() {
        // Alpha 0 reads as '.', the sign the patterns use for an empty frame, so the result can be
        // compared directly with a character of a pattern.
        const cRGBAPixel pixel = GetCurrentImage()->At(0, 0);
        return pixel.a == 0 ? '.' : char(pixel.r);
    }
};

// Edits of the current layer that record themselves: the result, then undo and redo restore both states exactly.
TEST_F(FrameCommands, CurrentLayerEditsUndoAndRedoExactly) {
    struct cCase {
        const char* name;
        const char* before;
        int32_t current;
        std::function<int32_t()> run;
        const char* after;
    };
    // Each copy follows its own frame: duplicating frames 2 to 3 of abcd once gives abccdd, not
    // abcdcd.
    const std::vector<cCase> cases = {
        {"duplicate a range", "abcd", 0, [] { return DuplicateFrameRange(1, 2, 3); }, "0:abccdd"},
        {"duplicate a range twice each", "ab", 0, [] { return DuplicateFrameRange(2, 0, 1); }, "0:aaabbb"},
        {"copies of the current frame", "abc", 1, [] { return InsertFramesAtCurrent(2, true); }, "0:abbbc"},
        {"empty frames after the current frame", "abc", 1, [] { return InsertFramesAtCurrent(2, false); }, "0:ab..c"},
        {"empty frames at a frame", "abc", 0, [] { return InsertEmptyFramesAt(1, 2); }, "0:a..bc"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest builds the fixture once per test, so each row rebuilds it by hand; mLayer and
        // mClip are read only after this.
        TearDown();
        SetUp();
        Lay(mLayer, c.before);
        // Written straight into the clip, so that the edit is the only command that runs.
        mClip->mCurrentFrame = c.current;
        const std::string before = State(mLayer);
        // The edit puts its record into this open group; closing the group makes it one step,
        // which the single undo below takes back whole.
        ASSERT_TRUE(BeginUndoGroup());
        EXPECT_EQ(c.run(), 1);
        EndUndoGroup(cWString(u"edit"));
        EXPECT_EQ(State(mLayer), c.after);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(State(mLayer), before);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(State(mLayer), c.after);
    }
}

// Edits that leave recording to their caller: the result only, and the current image reloaded from the layer.
TEST_F(FrameCommands, CurrentLayerEditsWithoutRecords) {
    struct cCase {
        const char* name;
        const char* before;
        std::function<int32_t()> run;
        const char* after;
    };
    // The range deletion works on the shrinking layer from the lower frame up: at frame 0 of abcd
    // a goes and leaves bcd, then at frame 1 c goes and leaves bd.
    const std::vector<cCase> cases = {
        {"delete at a frame", "abcd", [] { return DeleteFramesAt(1, 2); }, "0:ad"},
        {"delete at each frame of a range", "abcd", [] { return DeleteFrameRange(1, 0, 1); }, "0:bd"},
        {"delete past the end stops at the end", "abcd", [] { return DeleteFramesAt(2, 5); }, "0:ab"},
        {"deleting every frame leaves one empty frame", "abc", [] { return DeleteFramesAt(0, 9); }, "0:."},
        {"delete outside the layer changes nothing", "abc", [] { return DeleteFramesAt(7, 2); }, "0:abc"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Lay(mLayer, c.before);
        mClip->mCurrentFrame = 0;
        EXPECT_EQ(c.run(), 1);
        EXPECT_EQ(State(mLayer), c.after);
        // Every expected state begins with "0:", so index 2 is the sign at frame 0, the current
        // frame; when all frames are deleted it is '.' and the current image must be cleared.
        EXPECT_EQ(CurrentImageLetter(), c.after[2]);
    }
}

// A refusal shows in two ways, the result 0 and a pattern left as it was.
TEST_F(FrameCommands, DuplicateFrameRangeRefusesALockedLayer) {
    Lay(mLayer, "abcd");
    mLayer->mFlags |= cLayer::kFlagLocked;
    EXPECT_EQ(DuplicateFrameRange(1, 2, 3), 0);
    EXPECT_EQ(State(mLayer), "0:abcd");
}

TEST_F(FrameCommands, InsertImagesFromListPlacesEntriesInOrder) {
    cLayer* source = AddLayer(cLayer::kTypeSequence);
    Lay(source, "xy");
    struct cCase {
        const char* name;
        int32_t first;
        int32_t frame;
        bool shift;
        const char* after;
    };
    // In the second row abc covers frames 2 to 4. The shift takes it to 0 to 2, and x and y go in
    // at 0 and 1, which pushes a back to frame 2 where it was before.
    const std::vector<cCase> cases = {
        {"inside the layer", 0, 1, false, "0:axybc"},
        {"at the front with the range moved down", 2, 0, true, "0:xyabc"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the source layer, so each gets a fresh target layer instead of a rebuilt
        // fixture.
        cLayer* layer = AddLayer(cLayer::kTypeSequence);
        Lay(layer, "abc", c.first);
        // The insertion takes no layer argument and works on the current one, hence the
        // assignment.
        mClip->mCurrentLayer = layer;
        EXPECT_EQ(InsertImagesFromList(source->mSequenceImages, c.frame, 2, c.shift), 1);
        EXPECT_EQ(State(layer), c.after);
        // The entries must still be in the list they were read from.
        EXPECT_EQ(State(source), "0:xy");
    }
}

TEST_F(FrameCommands, SetCurrentFrameLoadsTheImageThere) {
    Lay(mLayer, "abc");
    mClip->mCurrentFrame = 0;
    EXPECT_EQ(SetCurrentFrame(2), 1);
    EXPECT_EQ(mClip->mCurrentFrame, 2);
    EXPECT_EQ(CurrentImageLetter(), 'c');
    // Beyond the layer the hold behaviour shows its last image; with none, nothing.
    mLayer->mPostBehaviour = cLayer::kBehaviourNone;
    // Frame 5 lies past the last frame, 2, so without a behaviour after the layer there is nothing
    // to load; the call still gives 1 and leaves a cleared image.
    EXPECT_EQ(SetCurrentFrameKeeping(5, false), 1);
    EXPECT_EQ(CurrentImageLetter(), '.');
}

TEST_F(FrameCommands, SetCurrentLayerAndFrameSwitchesLayer) {
    Lay(mLayer, "ab");
    cLayer* other = AddLayer(cLayer::kTypeSequence);
    Lay(other, "xyz");
    EXPECT_NE(SetCurrentLayerAndFrame(other, 1), 0);
    EXPECT_EQ(mClip->mCurrentLayer, other);
    EXPECT_EQ(mClip->mCurrentFrame, 1);
    EXPECT_EQ(CurrentImageLetter(), 'y');
    // Null keeps the layer chosen above. Its frame 2 is z, while mLayer ends at frame 1, so the
    // letter also tells the two layers apart.
    EXPECT_EQ(SetCurrentLayerAndFrame(nullptr, 2), 1);
    EXPECT_EQ(mClip->mCurrentLayer, other);
    EXPECT_EQ(CurrentImageLetter(), 'z');
}

TEST_F(FrameCommands, MoveLayerStartKeepsLengthAndUndoes) {
    Lay(mLayer, "abc");
    mClip->mCurrentFrame = 1;
    ASSERT_TRUE(BeginUndoGroup());
    // The start moves by 5, and the current frame goes from 1 to 6 with it.
    EXPECT_EQ(MoveLayerStart(mLayer, 5), 1);
    EndUndoGroup(cWString(u"move"));
    EXPECT_EQ(State(mLayer), "5:abc");
    // The current frame moves with the current layer, so it still shows the same image.
    EXPECT_EQ(mClip->mCurrentFrame, 6);
    EXPECT_EQ(CurrentImageLetter(), 'b');
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(State(mLayer), "0:abc");
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(State(mLayer), "5:abc");
    // Moving a layer to the start it already has is accepted and changes nothing.
    EXPECT_EQ(MoveLayerStart(mLayer, 5), 1);
    EXPECT_EQ(State(mLayer), "5:abc");
}

// The set-of-layers edits, each paired with the record its callers push, so that undo and redo must replay the same
// rule the edit applied.
TEST_F(FrameCommands, ListedLayerEditsMatchTheirRecords) {
    struct cCase {
        const char* name;
        const char* first;
        int32_t firstStart;
        const char* second;
        int32_t secondStart;
        std::function<void(const cValueArray<int32_t>&)> run;
        const char* firstAfter;
        const char* secondAfter;
    };
    const std::vector<cCase> cases = {
        {"exposures after the frame; a later layer moves", "abc", 0, "xy", 4,
         [](const cValueArray<int32_t>& p) {
             // b at frame 1 is held for two more frames, so c goes from 2 to 4; xy starts after
             // frame 1 and moves from 4 to 6. The edit is given the held frame 1, the record frame
             // 2, where the first added exposure lands.
             AddExposuresInLayers(1, 2, p);
             PushListedLayersAddExposuresUndo(2, 2, p);
         },
         "0:ab--c", "6:xy"},
        {"empty frames at last + 1 append", "abc", 0, "xy", 1,
         [](const cValueArray<int32_t>& p) {
             // Frame 3 is one past the end of both layers, as abc covers 0 to 2 and xy covers 1 to
             // 2, so both grow at the end and neither moves.
             InsertEmptyFramesInLayers(3, 2, p);
             PushListedLayersInsertEmptyUndo(3, 2, p);
         },
         "0:abc..", "1:xy.."},
        {"empty frames before a layer move it", "abc", 0, "xy", 5,
         [](const cValueArray<int32_t>& p) {
             InsertEmptyFramesInLayers(1, 1, p);
             PushListedLayersInsertEmptyUndo(1, 1, p);
         },
         "0:a.bc", "6:xy"},
        {"duplicates of the frame", "abc", 0, "xyz", 0,
         [](const cValueArray<int32_t>& p) {
             // Edit and record are both given frame 2, the frame that is copied.
             DuplicateFramesInLayers(2, 1, p);
             PushListedLayersDuplicateUndo(2, 1, p);
         },
         "0:abcc", "0:xyzz"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Lay(mLayer, c.first, c.firstStart);
        cLayer* second = AddLayer(cLayer::kTypeSequence);
        Lay(second, c.second, c.secondStart);
        const std::string before1 = State(mLayer);
        const std::string before2 = State(second);
        cValueArray<int32_t> positions;
        positions.Append(0);
        positions.Append(1);
        ASSERT_TRUE(BeginUndoGroup());
        c.run(positions);
        EndUndoGroup(cWString(u"edit"));
        EXPECT_EQ(State(mLayer), c.firstAfter);
        EXPECT_EQ(State(second), c.secondAfter);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(State(mLayer), before1);
        EXPECT_EQ(State(second), before2);
        // Redo runs from the record alone, so a record with other numbers than the edit would show
        // here.
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(State(mLayer), c.firstAfter);
        EXPECT_EQ(State(second), c.secondAfter);
    }
}

TEST_F(FrameCommands, ListedLayerEditsSkipWhatTheyMust) {
    Lay(mLayer, "abc");
    cLayer* locked = AddLayer(cLayer::kTypeSequence);
    Lay(locked, "xyz");
    locked->mFlags |= cLayer::kFlagLocked;
    cValueArray<int32_t> positions;
    positions.Append(0);
    positions.Append(1);
    positions.Append(7); // names no layer
    // Position 0 is edited although the list also names a locked layer and no layer at all: a
    // skipped entry does not stop the others.
    DuplicateFramesInLayers(0, 1, positions);
    EXPECT_EQ(State(mLayer), "0:aabc");
    EXPECT_EQ(State(locked), "0:xyz");
}

TEST_F(FrameCommands, DeleteFramesInLayersNeverLeavesALayerEmpty) {
    Lay(mLayer, "abc", 2);
    cLayer* later = AddLayer(cLayer::kTypeSequence);
    Lay(later, "xy", 9);
    cLayer* longer = AddLayer(cLayer::kTypeSequence);
    Lay(longer, "pqrstuv", 0);
    cValueArray<int32_t> positions;
    positions.Append(0);
    positions.Append(1);
    positions.Append(2);
    // Frames 2 to 6 go. The first layer covers 2 to 4 and loses all, so one empty frame stays at
    // 2; the second starts at 9 and moves to 4; the third covers 0 to 6 and keeps its first two.
    DeleteFramesInLayers(2, 5, positions);
    EXPECT_EQ(State(mLayer), "2:.");
    EXPECT_EQ(State(later), "4:xy");
    EXPECT_EQ(State(longer), "0:pq");
}

} // namespace
