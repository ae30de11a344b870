/*
 * Checks the mark edits and searches of cMultiProject, mostly by comparing a layer's marks with an
 * expected list. The fixture builds on cLayerPatternTest for the clip and its layers and installs
 * mNotices as the main-window hooks, so a test can count announcements. Two tables drive the broad
 * tests, one for edits with undo and redo, one for searches under the four settings of LoopX and
 * LoopY; short tests cover the remaining rules. Selection, loop options and hooks are
 * program-wide, so TearDown resets them.
 */
#include "document/layers/image_marks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/color_groups.h"
#include "document/frame_scope.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"

namespace {

using tMarks = std::vector<uint32_t>;

// Counts just the mark notices, so a test can tell one announcement from none or two.
class cMarkNotices : public nMainWindow::cMainWindowObserver {
public:
    void NotifyImageMarksChanged() override { ++mCount; }
    int32_t mCount = 0;
};

class ImageMarks : public cLayerPatternTest {
protected:
    void SetUp() override {
        cLayerPatternTest::SetUp();
        nMainWindow::InstallHooks(&mNotices);
    }
    void TearDown() override {
        // Resets the program-wide state, so no option or selection reaches the next test. The loop
        // setters announce, and mNotices is still installed at that point; the hooks are cleared
        // before the fixture, which owns mNotices, is destroyed.
        SetSelectionKind(kSelectionNone);
        SetImageMarkLoopX(false);
        SetImageMarkLoopY(false);
        nMainWindow::InstallHooks(nullptr);
        cLayerPatternTest::TearDown();
    }

    // Entry i is the mark of frame mFirstFrame + i, so the lists compare by position with the
    // expected ones.
    static tMarks Marks(const cLayer* layer) {
        tMarks marks;
        for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
            marks.push_back(layer->GetImageMark(f));
        }
        return marks;
    }
    // Writes straight to the layer, not through cMultiProject, so preparing a case makes no
    // cMUDImageMarks record.
    static void PutMarks(cLayer* layer, const tMarks& marks) {
        for (size_t i = 0; i < marks.size(); ++i) {
            layer->SetImageMark(layer->mFirstFrame + int32_t(i), marks[i]);
        }
    }
    // Gives a Scribbles layer of one frame `count` frames (its images are not laid out by a pattern).
    static void AddFrames(cLayer* layer, int32_t count) {
        // Starts at 1 because one frame exists already. For count 4 it makes three insertions,
        // naming mFirstFrame, mFirstFrame + 1 and mFirstFrame + 2, each time the last frame so
        // far.
        for (int32_t f = 1; f < count; ++f) {
            ASSERT_TRUE(layer->InsertEmptyFrame(layer->mFirstFrame + f - 1));
        }
        ASSERT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, count);
    }
    static void SelectImages(int32_t start, int32_t end) {
        SetSelectionKind(kSelectionImages);
        SetImageSelectionStart(start);
        SetImageSelectionEnd(end);
    }

    cMarkNotices mNotices;
};

// Stands for a case without a selection: SelectImages is then not called and selEnd has no effect.
// It is no frame that a case selects.
constexpr int32_t kNoSelection = -100;

// Each edit on the current layer "ab-cd" (frame 2 an instance frame of frame 1) or on a second, Scribbles layer of four
// frames: the marks after it, whether it was announced, and one undo step that restores the marks exactly (and its
// redo).
TEST_F(ImageMarks, EditsChangeMarksInOneUndoStep) {
    struct cCase {
        const char* name;
        tMarks before;
        int32_t selStart;
        int32_t selEnd;
        bool onOther; // the edit names the second layer, not the current one
        std::function<void(cMultiProject*, cLayer*)> run;
        tMarks after;
        // Separate from whether the marks change: SetImageMark and ToggleImageMark announce in any
        // case, RemoveImageMark only after a change.
        bool announced;
    };
    // Lists have one entry per frame: five for mLayer, four for the Scribbles layer. In the
    // backward selection case, start 3 and end 1 become frames 1 to 3, which get 12; frame 4,
    // named by the call, is ignored and keeps 7. On the second layer, which is not current,
    // setting and removing use the named frame instead. Toggling differs: with selection 2 to 1
    // there, marks 0, 3, 0, 0 become 0, 0, 1, 0 although the call names frame 3.
    const std::vector<cCase> cases = {
        {"set one frame",
         {0, 0, 0, 0, 0},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->SetImageMark(l, 1, 5); },
         {0, 5, 0, 0, 0},
         true},
        {"an instance frame has its own mark",
         {0, 4, 0, 0, 0},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->SetImageMark(l, 2, 9); },
         {0, 4, 9, 0, 0},
         true},
        {"set over a backward selection",
         {0, 0, 0, 0, 7},
         3,
         1,
         false,
         [](cMultiProject* c, cLayer* l) { c->SetImageMark(l, 4, 12); },
         {0, 12, 12, 12, 7},
         true},
        {"set outside the layer",
         {0, 0, 0, 0, 0},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->SetImageMark(l, 9, 3); },
         {0, 0, 0, 0, 0},
         true},
        {"set on another layer ignores the selection",
         {0, 0, 0, 0},
         0,
         3,
         true,
         [](cMultiProject* c, cLayer* l) { c->SetImageMark(l, 2, 3); },
         {0, 0, 3, 0},
         true},
        {"remove any mark over the selection",
         {1, 2, 3, 4, 5},
         1,
         3,
         false,
         [](cMultiProject* c, cLayer* l) { c->RemoveImageMark(l, 0, kAnyImageMark); },
         {1, 0, 0, 0, 5},
         true},
        {"remove a given mark over the selection",
         {4, 5, 4, 4, 5},
         4,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->RemoveImageMark(l, 0, 4); },
         {0, 5, 0, 0, 5},
         true},
        {"remove leaves another mark unannounced",
         {0, 0, 5, 0, 0},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->RemoveImageMark(l, 2, 4); },
         {0, 0, 5, 0, 0},
         false},
        {"remove on another layer ignores the selection",
         {6, 6, 6, 6},
         0,
         3,
         true,
         [](cMultiProject* c, cLayer* l) { c->RemoveImageMark(l, 1, 6); },
         {6, 0, 6, 6},
         true},
        {"toggle clears a mark",
         {0, 0, 0, 7, 0},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->ToggleImageMark(l, 3); },
         {0, 0, 0, 0, 0},
         true},
        {"toggle an unmarked frame gives mark 1",
         {0, 0, 0, 0, 0},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->ToggleImageMark(l, 3); },
         {0, 0, 0, 1, 0},
         true},
        {"toggle a selection frame by frame",
         {0, 7, 0, 2, 0},
         0,
         3,
         false,
         [](cMultiProject* c, cLayer* l) { c->ToggleImageMark(l, 4); },
         {1, 0, 1, 0, 0},
         true},
        {"toggle takes the selection on any layer",
         {0, 3, 0, 0},
         2,
         1,
         true,
         [](cMultiProject* c, cLayer* l) { c->ToggleImageMark(l, 3); },
         {0, 0, 1, 0},
         true},
        {"mark all marks the first frame of each exposure",
         {0, 0, 6, 0, 0},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->MarkAllImages(l, 2); },
         {2, 2, 6, 2, 2},
         true},
        {"mark the unmarked",
         {0, 3, 0, 0, 8},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->MarkUnmarkedImages(l, 6); },
         {6, 3, 0, 6, 8},
         true},
        {"clear a given mark of the layer",
         {3, 5, 3, 0, 3},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->ClearLayerImageMarks(l, 3); },
         {0, 5, 0, 0, 0},
         true},
        {"clear every mark of the layer",
         {3, 5, 3, 0, 3},
         0,
         1,
         false,
         [](cMultiProject* c, cLayer* l) { c->ClearLayerImageMarks(l, kAnyImageMark); },
         {0, 0, 0, 0, 0},
         true},
        {"clear with nothing matching",
         {3, 5, 3, 0, 3},
         kNoSelection,
         0,
         false,
         [](cMultiProject* c, cLayer* l) { c->ClearLayerImageMarks(l, 11); },
         {3, 5, 3, 0, 3},
         false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture for each case. Google Test has already run SetUp once and runs
        // TearDown after the body, so tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "ab-cd"));
        cLayer* other = AddLayer(cLayer::kTypeScribbles);
        ASSERT_NO_FATAL_FAILURE(AddFrames(other, 4));
        cLayer* layer = c.onOther ? other : mLayer;
        PutMarks(layer, c.before);
        if (c.selStart != kNoSelection) {
            SelectImages(c.selStart, c.selEnd);
        }
        const tMarks untouched = Marks(c.onOther ? mLayer : other);
        const int32_t counter = History().GetChangeCounter();
        // Zeroed after the preparation, so that only the edit's own notice is counted and not
        // those the option setters send during TearDown.
        mNotices.mCount = 0;
        c.run(mClip, layer);
        EXPECT_EQ(Marks(layer), c.after);
        EXPECT_EQ(Marks(c.onOther ? mLayer : other), untouched);
        EXPECT_EQ(mNotices.mCount, c.announced ? 1 : 0);
        // Derived from the marks, not from `announced`: setting frame 9 of a five-frame layer
        // sends a notice but must add no history entry.
        const bool changed = c.after != c.before;
        EXPECT_EQ(History().GetChangeCounter(), counter + (changed ? 1 : 0));
        EXPECT_EQ(State(mLayer), "ab-cd");
        if (!changed) {
            continue;
        }
        // Two rounds show that the record keeps both old and new values: the second undo works on
        // the same list as the first.
        for (int32_t round = 0; round < 2; ++round) {
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(Marks(layer), c.before);
            ASSERT_EQ(RedoLastChange(), 1);
            EXPECT_EQ(Marks(layer), c.after);
        }
    }
}

// Image, XSheet and Video layers carry no marks: every edit leaves them without one and records nothing.
TEST_F(ImageMarks, LayersWithoutMarksIgnoreEdits) {
    for (int32_t type : {cLayer::kTypeImage, cLayer::kTypeXSheet, cLayer::kTypeVideo}) {
        SCOPED_TRACE(type);
        cLayer* layer = AddLayer(type);
        mClip->mCurrentLayer = layer;
        const int32_t counter = History().GetChangeCounter();
        mClip->SetImageMark(layer, 0, 4);
        mClip->ToggleImageMark(layer, 0);
        mClip->MarkAllImages(layer, 4);
        mClip->MarkUnmarkedImages(layer, 4);
        mClip->MarkEmptyImages(layer, 4);
        EXPECT_EQ(layer->GetImageMark(0), 0u);
        EXPECT_EQ(History().GetChangeCounter(), counter);
        // A value no search would return here, so the check below shows that a miss does not write
        // to `found`. FindImageMark has no test for the layer type; the miss depends on the marks
        // these layers report.
        int32_t found = -7;
        EXPECT_FALSE(mClip->FindNextImageMark(layer, kAnyImageMark, found));
        EXPECT_EQ(found, -7);
    }
}

TEST_F(ImageMarks, MarkAllSkipsHeldFramesAndMarkEmptyOnlyEmptyImages) {
    // Exposures start at frames 0 and 3, so only these get mark 4; the frames held after them keep
    // 0.
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "a--b-"));
    mClip->MarkAllImages(mLayer, 4);
    EXPECT_EQ(Marks(mLayer), (tMarks{4, 0, 0, 4, 0}));

    ASSERT_NO_FATAL_FAILURE(Lay(AddLayer(cLayer::kTypeSequence), "abcd"));
    cLayer* layer = GetLastLayer(mClip);
    // Only frame 2 becomes empty, so of the four exposures MarkEmptyImages takes just that one.
    ASSERT_TRUE(layer->ClearImage(2));
    mClip->MarkEmptyImages(layer, 10);
    EXPECT_EQ(Marks(layer), (tMarks{0, 0, 10, 0}));
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Marks(layer), (tMarks{0, 0, 0, 0}));
}

TEST_F(ImageMarks, ClearAllTakesEveryLayerInOneStep) {
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "abc"));
    cLayer* second = AddLayer(cLayer::kTypeScribbles);
    ASSERT_NO_FATAL_FAILURE(AddFrames(second, 3));
    PutMarks(mLayer, {2, 0, 3});
    PutMarks(second, {3, 3, 1});
    const int32_t counter = History().GetChangeCounter();
    // Takes mark 3 from one frame of the first layer and two of the second: three changes in one
    // cMarkEdit, so the change counter rises by one.
    mClip->ClearAllImageMarks(3);
    EXPECT_EQ(Marks(mLayer), (tMarks{2, 0, 0}));
    EXPECT_EQ(Marks(second), (tMarks{0, 0, 1}));
    EXPECT_EQ(History().GetChangeCounter(), counter + 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(Marks(mLayer), (tMarks{2, 0, 3}));
    EXPECT_EQ(Marks(second), (tMarks{3, 3, 1}));
}

// Three Sequence layers of ten frames; layer 0 "abc-efghij" (frame 3 held) with mark 3 at 2 and 5 at 7, layer 1 mark
// 3 at 4, layer 2 mark 9 at 1.
TEST_F(ImageMarks, SearchesFollowTheWrapOptions) {
    struct cCase {
        const char* name;
        bool loopX;
        bool loopY;
        bool forward;
        int32_t start;
        int32_t current;
        uint32_t wanted;
        bool hit;
        int32_t found;
        // Can differ from `start` only with LoopY on, since only that path selects the layer and
        // frame of the hit.
        int32_t layerAfter; // the current layer after the search
        int32_t frameAfter; // the current frame after the search
    };
    constexpr uint32_t kAny = kAnyImageMark;
    // In the case that moves to the next layer, the search from frame 8 tests frame 9 of layer 0,
    // then layer 1 from frame 0, and stops at 4. With both options, from layer 2 at frame 1
    // wanting 9, frames 2 to 9 fail, then layers 0 and 1, and the last pass over frames 0 to 1
    // finds frame 1 itself. Backwards from layer 0, the index wraps to (0 - 1 + 3) % 3 = 2, and
    // that layer is walked from 9 down to 1.
    const cCase kCases[] = {
        {"next any mark", false, false, true, 0, 0, kAny, true, 2, 0, 0},
        {"next from the last mark fails", false, false, true, 0, 7, kAny, false, -1, 0, 7},
        {"next from the last frame fails", false, false, true, 0, 9, kAny, false, -1, 0, 9},
        {"next given mark", false, false, true, 0, 0, 5, true, 7, 0, 0},
        {"previous given mark fails past the start", false, false, false, 0, 2, 3, false, -1, 0, 2},
        {"previous any mark", false, false, false, 0, 9, kAny, true, 7, 0, 9},
        {"next unmarked is a held frame", false, false, true, 0, 2, 0, true, 3, 0, 2},
        {"loop x wraps from the last frame", true, false, true, 0, 9, kAny, true, 2, 0, 9},
        {"loop x from before the layer starts at its first frame", true, false, true, 0, -5, kAny, true, 2, 0, -5},
        {"loop x from after the layer starts at its first frame", true, false, true, 0, 20, kAny, true, 2, 0, 20},
        {"loop x finds the current frame last", true, false, true, 0, 7, 5, true, 7, 0, 7},
        {"loop x backwards wraps to the end", true, false, false, 0, 2, kAny, true, 7, 0, 2},
        {"loop x stays on the layer", true, false, true, 0, 0, 9, false, -1, 0, 0},
        {"loop y moves to the next layer", false, true, true, 0, 8, 3, true, 4, 1, 4},
        {"loop y stops at the end of the list", false, true, true, 1, 5, 3, false, -1, 1, 5},
        {"loop y backwards to the layer before", false, true, false, 1, 3, 5, true, 7, 0, 7},
        {"both wrap the list", true, true, true, 2, 5, 3, true, 2, 0, 2},
        {"both find the current frame in the last pass", true, true, true, 2, 1, 9, true, 1, 2, 1},
        {"both backwards wrap to the last layer", true, true, false, 0, 1, 9, true, 1, 2, 1},
        {"both without a match", true, true, true, 0, 4, 12, false, -1, 0, 4},
    };
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "abc-efghij"));
    cLayer* layers[3] = {mLayer, AddLayer(cLayer::kTypeSequence), AddLayer(cLayer::kTypeSequence)};
    ASSERT_NO_FATAL_FAILURE(Lay(layers[1], "abcdefghij"));
    ASSERT_NO_FATAL_FAILURE(Lay(layers[2], "abcdefghij"));
    mLayer->SetImageMark(2, 3);
    mLayer->SetImageMark(7, 5);
    layers[1]->SetImageMark(4, 3);
    layers[2]->SetImageMark(1, 9);
    for (const cCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SetImageMarkLoopX(c.loopX);
        SetImageMarkLoopY(c.loopY);
        // Set again for each case, because a hit with LoopY on moves the current layer and frame,
        // and the search counts from mCurrentFrame.
        mClip->mCurrentLayer = layers[c.start];
        mClip->mCurrentFrame = c.current;
        int32_t found = -1;
        const bool hit = c.forward ? mClip->FindNextImageMark(layers[c.start], c.wanted, found)
                                   : mClip->FindPreviousImageMark(layers[c.start], c.wanted, found);
        EXPECT_EQ(hit, c.hit);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(mClip->mCurrentLayer, layers[c.layerAfter]);
        EXPECT_EQ(mClip->mCurrentFrame, c.frameAfter);
    }
}

TEST_F(ImageMarks, ClipWithoutColourGroupsHasNoSearch) {
    ASSERT_NO_FATAL_FAILURE(Lay(mLayer, "abc"));
    mLayer->SetImageMark(2, 1);
    cLayerColorGroups* groups = mClip->mColorGroups;
    mClip->mColorGroups = nullptr;
    int32_t found = -1;
    EXPECT_FALSE(mClip->FindNextImageMark(mLayer, kAnyImageMark, found));
    mClip->mColorGroups = groups;
    EXPECT_EQ(found, -1);
    // The same search now succeeds, which shows that the earlier miss came from the absent groups
    // and not from the marks.
    EXPECT_TRUE(mClip->FindNextImageMark(mLayer, kAnyImageMark, found));
    EXPECT_EQ(found, 2);
}

TEST_F(ImageMarks, OptionSettersAnnounce) {
    mNotices.mCount = 0;
    SetImageMarkLoopX(true);
    SetImageMarkLoopY(true);
    EXPECT_TRUE(GetImageMarkLoopX());
    EXPECT_TRUE(GetImageMarkLoopY());
    // One notice for each setter, sent after the flag is stored.
    EXPECT_EQ(mNotices.mCount, 2);
}

} // namespace
