#include "document/layer_retime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/frame_scope.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"

namespace {

// The clip's current layer is a Sequence of 8 x 8 laid out by a pattern.
class LayerRetime : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(8, 8, u"clip"));
        mLayer = mClip->mCurrentLayer;
        SetSelectionKind(kSelectionNone);
        ASSERT_EQ(mLayer->mType, cLayer::kTypeSequence);
    }

    // An XSheet layer below the current one holding the cells from frame 0.
    cLayer* XSheet(const std::vector<const char16_t*>& cells) {
        auto* layer = new cLayer(mClip, 8, 8, cLayer::kTypeXSheet);
        cMultiProject::InsertLayerAfter(mClip, mLayer, layer);
        layer->mCells.Clear();
        for (const char16_t* cell : cells)
            layer->mCells.Append(cWString(cell));
        layer->mLastFrame = int32_t(cells.size()) - 1;
        return layer;
    }

    static std::string Cells(const cLayer* layer) {
        std::string text;
        for (int32_t i = 0; i < layer->mCells.Count(); ++i) {
            for (int32_t k = 0; k < layer->mCells[i].Length(); ++k)
                text += char(layer->mCells[i].Text()[k]);
            text += ' ';
        }
        return text;
    }

    cLayer* mLayer = nullptr;
};

// Stretching spreads the frames over the new length (repeats stay repeats, a dropped image passes to the repeat
// after it); filling keeps the frames at their clip frames and adds empty ones.
TEST_F(LayerRetime, ResizeGivesTheFramesTheirNewPlaces) {
    struct cCase {
        const char* name;
        const char* before;
        int32_t mode;
        int32_t first;
        int32_t last;
        const char* after;
    };
    const cCase cases[] = {
        {"stretch to twice", "abc", kResizeStretch, 0, 5, "a-b-c-"},
        {"stretch keeps repeats", "a-b", kResizeStretch, 0, 5, "a---b-"},
        {"stretch by one and a half", "ab", kResizeStretch, 0, 2, "a-b"},
        {"shrink to half", "abcd", kResizeStretch, 0, 1, "ac"},
        {"shrink hands a dropped image to its repeat", "ab--", kResizeStretch, 0, 1, "ab"},
        {"same length elsewhere", "abc", kResizeStretch, 5, 7, "abc"},
        {"one frame", "abc", kResizeStretch, 0, 0, "a"},
        {"fill later", "abc", kResizeFill, 1, 4, "bc.."},
        {"fill earlier", "abc", kResizeFill, -2, 1, "..ab"},
        {"fill drops an image its repeat keeps", "a-b", kResizeFill, 1, 2, "ab"},
        {"fill far away", "abc", kResizeFill, 10, 11, ".."},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, c.before));
        ASSERT_TRUE(ResizeFrames(mLayer, c.mode, c.first, c.last));
        EXPECT_EQ(mLayer->mFirstFrame, c.first);
        EXPECT_EQ(mLayer->mLastFrame, c.last);
        EXPECT_EQ(PatternOf(mLayer), c.after);
        EXPECT_EQ(mLayer->GetEditList()->Count(), c.last - c.first + 1);
    }
}

TEST_F(LayerRetime, ResizeOtherLayerTypes) {
    cLayer* sheet = XSheet({u"A", u"-", u"B"});
    ASSERT_TRUE(ResizeFrames(sheet, kResizeStretch, 0, 5));
    EXPECT_EQ(Cells(sheet), "A - - - B - ");
    EXPECT_EQ(sheet->mLastFrame, 5);

    sheet->mCells.Clear();
    for (const char16_t* cell : {u"A", u"B", u"-", u"C"})
        sheet->mCells.Append(cWString(cell));
    sheet->mLastFrame = 3;
    ASSERT_TRUE(ResizeFrames(sheet, kResizeStretch, 0, 1));
    EXPECT_EQ(Cells(sheet), "A B ");

    auto* image = new cLayer(mClip, 8, 8, cLayer::kTypeImage);
    cMultiProject::InsertLayerAfter(mClip, mLayer, image);
    ASSERT_TRUE(ResizeFrames(image, kResizeStretch, 3, 9));
    EXPECT_EQ(image->mFirstFrame, 3);
    EXPECT_EQ(image->mLastFrame, 9);

    // Refused: an empty range, an unknown mode, a layer without frames of its own.
    EXPECT_FALSE(ResizeFrames(mLayer, kResizeStretch, 4, 3));
    EXPECT_FALSE(ResizeFrames(mLayer, 5, 0, 3));
    mLayer->mType = cLayer::kTypeVideo;
    EXPECT_FALSE(ResizeFrames(mLayer, kResizeStretch, 0, 3));
    mLayer->mType = cLayer::kTypeSequence;
    EXPECT_EQ(mLayer->mLastFrame, 0);
}

TEST_F(LayerRetime, RetimeIsOneRecordThatUndoesAndRedoes) {
    ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, "ab-c"));
    EXPECT_FALSE(RetimeLayer(mLayer, kResizeStretch, 0, 3));
    const int32_t counter = History().GetChangeCounter();
    ASSERT_TRUE(RetimeLayer(mLayer, kResizeStretch, 2, 9));
    EXPECT_EQ(History().GetChangeCounter(), counter + 1);
    const std::string after = PatternOf(mLayer);
    EXPECT_EQ(after, "a-b---c-");
    for (int32_t round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(PatternOf(mLayer), "ab-c");
        EXPECT_EQ(mLayer->mFirstFrame, 0);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(PatternOf(mLayer), after);
        EXPECT_EQ(mLayer->mFirstFrame, 2);
    }
}

// Reversal shows the range's images in the opposite order; frames outside it show what they showed.
TEST_F(LayerRetime, ReverseFramesTurnsTheRangeAround) {
    struct cCase {
        const char* name;
        const char* before;
        int32_t first;
        int32_t last;
        const char* after;
    };
    const cCase cases[] = {
        {"inner range", "abcde", 1, 3, "adcbe"},
        {"repeats move with their image", "ab-c", 3, 0, "cb-a"},
        {"a range starting on a repeat", "a--b", 1, 3, "aba-"},
        {"a repeat after the range keeps its image", "ab-", 0, 1, "bab"},
        {"clipped to the layer", "abc", -4, 9, "cba"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, c.before));
        const int32_t counter = History().GetChangeCounter();
        ASSERT_EQ(ReverseFrames(c.first, c.last), 1);
        EXPECT_EQ(PatternOf(mLayer), c.after);
        EXPECT_EQ(History().GetChangeCounter(), counter + 1);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(PatternOf(mLayer), c.before);
        ASSERT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(PatternOf(mLayer), c.after);
    }
}

TEST_F(LayerRetime, ReverseFramesRefusals) {
    ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, "abc"));
    const int32_t counter = History().GetChangeCounter();
    EXPECT_EQ(ReverseFrames(1, 1), 0);
    EXPECT_EQ(ReverseFrames(5, 8), 0);
    mLayer->mFlags |= cLayer::kFlagLocked;
    EXPECT_EQ(ReverseFrames(0, 2), 0);
    mLayer->mFlags &= ~cLayer::kFlagLocked;
    mClip->mCurrentLayer = XSheet({u"A", u"B"});
    EXPECT_EQ(ReverseFrames(0, 1), 0);
    EXPECT_EQ(PatternOf(mLayer), "abc");
    EXPECT_EQ(History().GetChangeCounter(), counter);
}

} // namespace
