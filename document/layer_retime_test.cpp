/*
 * Checks resizing, reversing and stretching of a layer's frames against short text patterns. In a
 * pattern a letter is a drawing, a hyphen repeats the frame before it and a dot is an empty image.
 * LayPattern writes a pattern into a layer, the call being tested changes the layer, and PatternOf
 * reads the result back for comparison. The table tests rebuild the document for each case, so no
 * case sees the layer or the undo history of another. Undo is checked by the change counter, which
 * grows by one per recorded action, and by comparing patterns after undo and redo.
 */
#include "document/layer_retime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/frame_composition.h"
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
    // The table tests also call this by hand after TearDown to get a fresh document per case, so
    // it must set everything a case relies on, mLayer included, because the old layer pointer no
    // longer counts after TearDown.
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
        // The cells are emptied first so that the sheet holds exactly the given ones, whatever the
        // constructor put there.
        layer->mCells.Clear();
        for (const char16_t* cell : cells)
            layer->mCells.Append(cWString(cell));
        // The range has to match the cells: three cells starting at frame 0 end at frame 2.
        layer->mLastFrame = int32_t(cells.size()) - 1;
        return layer;
    }

    // Each cell is followed by one space, so an empty cell shows up as a space of its own: A and
    // then an empty cell give "A  ". Characters are narrowed to char, which suits the plain
    // letters and hyphens used here.
    static std::string Cells(const cLayer* layer) {
        std::string text;
        for (int32_t i = 0; i < layer->mCells.Count(); ++i) {
            for (int32_t k = 0; k < layer->mCells[i].Length(); ++k)
                text += char(layer->mCells[i].Text()[k]);
            text += ' ';
        }
        return text;
    }

    // The Sequence layer that SetUp finds in the new clip. The clip holds it; the fixture keeps
    // only the pointer.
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
    // A stretch picks entry floor(i x old / new) for new frame i. For "ab" on three frames that is
    // 0, 0, 1, and the entry picked twice becomes a repeat: "a-b". For "ab--" on two frames it is
    // 0 and 2; entry 2 repeats b, whose drawing was dropped, so b itself must appear there.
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
        // Starting over gives each case a one-frame layer at frame 0 and leaves nothing of the
        // case before.
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, c.before));
        ASSERT_TRUE(ResizeFrames(mLayer, c.mode, c.first, c.last));
        EXPECT_EQ(mLayer->mFirstFrame, c.first);
        EXPECT_EQ(mLayer->mLastFrame, c.last);
        EXPECT_EQ(PatternOf(mLayer), c.after);
        // The list must hold one entry per frame of the range; a mismatch would leave frames
        // without an entry even though the pattern looks right.
        EXPECT_EQ(mLayer->GetEditList()->Count(), c.last - c.first + 1);
    }
}

TEST_F(LayerRetime, ResizeOtherLayerTypes) {
    cLayer* sheet = XSheet({u"A", u"-", u"B"});
    ASSERT_TRUE(ResizeFrames(sheet, kResizeStretch, 0, 5));
    // Six frames pick cells 0, 0, 1, 1, 2, 2. Cell 1 is itself a repeat of A, so A is followed by
    // three hyphens before B appears.
    EXPECT_EQ(Cells(sheet), "A - - - B - ");
    EXPECT_EQ(sheet->mLastFrame, 5);

    sheet->mCells.Clear();
    for (const char16_t* cell : {u"A", u"B", u"-", u"C"})
        sheet->mCells.Append(cWString(cell));
    sheet->mLastFrame = 3;
    ASSERT_TRUE(ResizeFrames(sheet, kResizeStretch, 0, 1));
    // Two frames pick cells 0 and 2. Cell 2 is a hyphen standing for B, and B's own cell is
    // dropped, so the text B has to take the hyphen's place; a bare hyphen would show A.
    EXPECT_EQ(Cells(sheet), "A B ");

    auto* image = new cLayer(mClip, 8, 8, cLayer::kTypeImage);
    cMultiProject::InsertLayerAfter(mClip, mLayer, image);
    // An Image layer has a single picture, so only its range can change.
    ASSERT_TRUE(ResizeFrames(image, kResizeStretch, 3, 9));
    EXPECT_EQ(image->mFirstFrame, 3);
    EXPECT_EQ(image->mLastFrame, 9);

    // Refused: an empty range, an unknown mode, a layer without frames of its own.
    EXPECT_FALSE(ResizeFrames(mLayer, kResizeStretch, 4, 3));
    // 5 is neither of the two resize modes, 1 and 9. It is a valid mode of cLayer::Stretch, which
    // has a separate set of numbers.
    EXPECT_FALSE(ResizeFrames(mLayer, 5, 0, 3));
    // The type is changed in place just to reach the refusal and is put back right after it, so
    // that the layer's type and its image list agree again.
    mLayer->mType = cLayer::kTypeVideo;
    EXPECT_FALSE(ResizeFrames(mLayer, kResizeStretch, 0, 3));
    mLayer->mType = cLayer::kTypeSequence;
    // The layer still has its single frame 0, so none of the refused calls moved the range.
    EXPECT_EQ(mLayer->mLastFrame, 0);
}

TEST_F(LayerRetime, RetimeIsOneRecordThatUndoesAndRedoes) {
    ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, "ab-c"));
    // Four pattern frames already cover 0 to 3, so this asks for the range the layer has. The
    // counter is read only after this call; what is counted below is the real change alone.
    EXPECT_FALSE(RetimeLayer(mLayer, kResizeStretch, 0, 3));
    const int32_t counter = History().GetChangeCounter();
    ASSERT_TRUE(RetimeLayer(mLayer, kResizeStretch, 2, 9));
    EXPECT_EQ(History().GetChangeCounter(), counter + 1);
    const std::string after = PatternOf(mLayer);
    // Eight frames pick entries 0, 0, 1, 1, 2, 2, 3, 3. Entry 2 repeats b, which makes b four
    // frames long. The range also moves to start at 2, and undo must bring that back too.
    EXPECT_EQ(after, "a-b---c-");
    // The second round shows that undo and redo leave the record usable, not just that each works
    // once.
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
    // Reversal works on what the frames show. "ab-c" shows a, b, b, c, turned round c, b, b, a,
    // hence "cb-a". In "ab-" with frames 0 to 1 reversed, frame 2 would now repeat a, so it must
    // get b as a drawing of its own: "bab".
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
    // A single frame has nothing to trade places with.
    EXPECT_EQ(ReverseFrames(1, 1), 0);
    // The layer covers 0 to 2, so clipping leaves nothing of 5 to 8.
    EXPECT_EQ(ReverseFrames(5, 8), 0);
    mLayer->mFlags |= cLayer::kFlagLocked;
    EXPECT_EQ(ReverseFrames(0, 2), 0);
    mLayer->mFlags &= ~cLayer::kFlagLocked;
    // ReverseFrames takes the clip's current layer and no layer argument, so the sheet must be
    // made current for its type to be refused.
    mClip->mCurrentLayer = XSheet({u"A", u"B"});
    EXPECT_EQ(ReverseFrames(0, 1), 0);
    EXPECT_EQ(PatternOf(mLayer), "abc");
    // The counter shows that none of the refusals left a record behind, which comparing images
    // alone could not tell.
    EXPECT_EQ(History().GetChangeCounter(), counter);
}

} // namespace

namespace {

// The Sequence layer laid out by a pattern, stretched to a new range in each mode. Each case gives the
// pattern before, the mode, the new range and the pattern after (with the range it ends with).
TEST_F(LayerRetime, StretchFillsTheNewFramesAsTheModeSays) {
    struct cCase {
        const char* name;
        const char* before;
        int32_t mode;
        int32_t first;
        int32_t last;
        const char* after;
        // The resulting range is listed apart from the requested one because they can differ: a
        // cut never grows, the growing modes never shrink, and a cut beyond the end leaves the
        // last frame.
        int32_t newFirst;
        int32_t newLast;
    };
    // Loop counts on from the run at both ends: for "a-b" from -2, frame -2 falls on the hold and
    // shows a as a drawing, frame -1 shows b. Ping-pong does not double the turning images, so
    // "abc" has a period of four: a, b, c, b. A single frame has nothing to cycle through and is
    // held.
    const cCase cases[] = {
        {"loop after", "abc", kStretchLoop, 0, 6, "abcabca", 0, 6},
        {"loop before", "abc", kStretchLoop, -3, 2, "abcabc", -3, 2},
        {"loop before keeps holds", "a-b", kStretchLoop, -3, 2, "a-ba-b", -3, 2},
        {"loop before ending on a hold shows its drawing", "a-b", kStretchLoop, -2, 2, "aba-b", -2, 2},
        {"loop at both ends", "abc", kStretchLoop, -1, 4, "cabcab", -1, 4},
        {"ping-pong after", "abc", kStretchPingPong, 0, 7, "abcbabcb", 0, 7},
        {"ping-pong before", "abc", kStretchPingPong, -4, 2, "abcbabc", -4, 2},
        {"ping-pong resolves holds", "a-b", kStretchPingPong, 0, 4, "a-ba-", 0, 4},
        {"last", "abc", kStretchLast, -2, 4, "aaabccc", -2, 4},
        {"clear", "abc", kStretchClear, -1, 3, ".abc.", -1, 3},
        {"hold", "abc", kStretchHold, -2, 3, "a--bc-", -2, 3},
        {"exposure after", "abc", kStretchExposure, 0, 5, "abc.--", 0, 5},
        {"exposure before", "abc", kStretchExposure, -2, 2, ".-abc", -2, 2},
        {"cut keeps a held drawing at the new first frame", "a-----bcde", kStretchCut, 3, 9, "a--bcde", 3, 9},
        {"cut at the end", "abcde", kStretchCut, 0, 2, "abc", 0, 2},
        {"cut leaves one frame at least", "abc", kStretchCut, 7, 9, "c", 2, 2},
        {"growing modes do not shrink", "abcd", kStretchLoop, 1, 2, "abcd", 0, 3},
        {"cut does not grow", "abc", kStretchCut, -2, 4, "abc", 0, 2},
        {"an inward end stays in a growing mode", "abcd", kStretchClear, 1, 5, "abcd..", 0, 5},
        {"one frame is held for loop", "a", kStretchLoop, 0, 3, "a---", 0, 3},
        {"one frame is held for ping-pong", "a", kStretchPingPong, -2, 0, "a--", -2, 0},
        {"one frame is held for last", "a", kStretchLast, 0, 2, "a--", 0, 2},
        {"one frame cleared", "a", kStretchClear, 0, 2, "a..", 0, 2},
        {"fast time stretch", "abc", kStretchFast, 0, 5, "a-b-c-", 0, 5},
        {"fast time stretch shrinks", "abcd", kStretchFast, 2, 3, "ac", 2, 3},
        {"fast shrink shows a dropped hold's drawing", "ab--", kStretchFast, 0, 1, "ab", 0, 1},
        {"an unknown mode is a time stretch", "ab", 42, 0, 3, "a-b-", 0, 3},
        {"a reversed range changes nothing", "abc", kStretchLoop, 4, 1, "abc", 0, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, c.before));
        // The result is 1 even for cases that leave the layer as it was, such as the reversed
        // range, so the pattern and range checks have to tell whether anything happened.
        EXPECT_EQ(mLayer->Stretch(c.mode, c.first, c.last), 1);
        EXPECT_EQ(PatternOf(mLayer), c.after);
        EXPECT_EQ(mLayer->mFirstFrame, c.newFirst);
        EXPECT_EQ(mLayer->mLastFrame, c.newLast);
        EXPECT_EQ(mLayer->GetEditList()->Count(), c.newLast - c.newFirst + 1);
    }
}

// Every stretch is one undo record: undo brings back the range and the images, redo the stretched ones.
TEST_F(LayerRetime, StretchIsOneUndoRecord) {
    const int32_t modes[] = {kStretchTime, kStretchFast, kStretchLoop, kStretchPingPong, kStretchCut, kStretchExposure};
    for (int32_t mode : modes) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, "ab-c"));
        const int32_t counter = History().GetChangeCounter();
        // A cut can only shorten and the other modes here are tried growing, so the new last frame
        // is 1 for a cut and 7 for the rest. Both differ from the original 3.
        const int32_t last = mode == kStretchCut ? 1 : 7;
        ASSERT_EQ(mLayer->Stretch(mode, 0, last), 1);
        const std::string after = PatternOf(mLayer);
        EXPECT_EQ(History().GetChangeCounter(), counter + 1);
        for (int32_t round = 0; round < 2; ++round) {
            ASSERT_EQ(UndoLastChange(), 1);
            EXPECT_EQ(PatternOf(mLayer), "ab-c");
            EXPECT_EQ(mLayer->mLastFrame, 3);
            ASSERT_EQ(RedoLastChange(), 1);
            EXPECT_EQ(PatternOf(mLayer), after);
            EXPECT_EQ(mLayer->mLastFrame, last);
        }
    }
}

// The blending time stretch: a longer run interpolates between the two nearest images, a shorter one averages the
// images each new frame covers (grey levels at a probe pixel).
TEST_F(LayerRetime, TimeStretchBlendsNeighbouringImages) {
    struct cCase {
        const char* before;
        int32_t last;
        std::vector<double> levels;
    };
    // The letters' codes serve as grey levels: A is 65 and Z is 90, 25 apart. Three frames from
    // two images land at weights 0, 127/256 and 255/256. Four images on two frames are averaged in
    // pairs, (65 + 90) / 2 = 77.5.
    const cCase cases[] = {
        {"AZ", 2, {65.0, 65.0 + 25.0 * 127 / 256, 65.0 + 25.0 * 255 / 256}},
        {"AZAZ", 1, {77.5, 77.5}},
        {"AZ", 1, {65.0, 90.0}}, // the same length picks
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.before);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, c.before));
        ASSERT_EQ(mLayer->Stretch(kStretchTime, 0, c.last), 1);
        ASSERT_EQ(mLayer->mLastFrame, c.last);
        cRGBABlock image(8, 8);
        for (int32_t f = 0; f <= c.last; ++f) {
            ASSERT_EQ(mLayer->GetImage(image, f), 1);
            // Pixels hold whole numbers, so 77.5 can only come out as a neighbour; the tolerance
            // of one level allows for such rounding.
            EXPECT_NEAR(image.At(3, 5).r, c.levels[size_t(f)], 1.0) << f;
            EXPECT_EQ(image.At(3, 5).a, 255) << f;
        }
    }
}

// Image, exposure-sheet and scribbles layers.
TEST_F(LayerRetime, StretchOtherLayerTypes) {
    struct cCase {
        const char* name;
        std::vector<const char16_t*> cells;
        int32_t mode;
        int32_t first;
        int32_t last;
        const char* after;
    };
    // Added cells are written as text: a hyphen for a hold, an empty cell for clear. When a lone
    // cell is held backwards to frame -1, the cell itself moves to the new first frame and the
    // hyphen follows it.
    const cCase cases[] = {
        {"time stretch keeps every other cell", {u"A", u"B", u"C", u"D"}, kStretchTime, 0, 1, "A C "},
        {"loop", {u"A", u"B"}, kStretchLoop, 0, 4, "A B A B A "},
        {"ping-pong before", {u"A", u"B", u"C"}, kStretchPingPong, -2, 2, "C B A B C "},
        {"clear", {u"A"}, kStretchClear, 0, 1, "A  "},
        {"hold", {u"A", u"B"}, kStretchHold, 0, 3, "A B - - "},
        {"one cell is held for loop", {u"A"}, kStretchLoop, -1, 0, "A - "},
        {"cut", {u"A", u"B", u"C"}, kStretchCut, 1, 2, "B C "},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds another sheet to the same clip, and the undo at the end of the case takes
        // back only that case's stretch.
        cLayer* sheet = XSheet(c.cells);
        ASSERT_EQ(sheet->Stretch(c.mode, c.first, c.last), 1);
        EXPECT_EQ(Cells(sheet), c.after);
        EXPECT_EQ(sheet->mFirstFrame, c.first);
        EXPECT_EQ(sheet->mLastFrame, c.last);
        ASSERT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(sheet->mLastFrame, int32_t(c.cells.size()) - 1);
    }

    // A scribbles layer repeats its drawings with a result entry for each; a time stretch leaves it as it is.
    auto* scribbles = new cLayer(mClip, 8, 8, cLayer::kTypeScribbles);
    cMultiProject::InsertLayerAfter(mClip, mLayer, scribbles);
    ASSERT_NO_FATAL_FAILURE(LayPattern(scribbles, "ab"));
    ASSERT_EQ(scribbles->Stretch(kStretchLoop, 0, 3), 1);
    EXPECT_EQ(scribbles->mLastFrame, 3);
    // Source and result lists are read with the same frame index, so both must grow to four
    // entries.
    EXPECT_EQ(scribbles->mScribblesSource->Count(), 4);
    EXPECT_EQ(scribbles->mScribblesResult->Count(), 4);
    cRGBABlock drawing(8, 8);
    ASSERT_EQ(scribbles->GetEditImage(drawing, 2), 1);
    // Two drawings looped over four frames put drawing 2 mod 2 = 0, the letter a, at frame 2.
    EXPECT_EQ(drawing.At(1, 1).r, uint8_t('a'));
    // The call still returns 1, so the unchanged last frame is what shows that the time stretch
    // did nothing.
    ASSERT_EQ(scribbles->Stretch(kStretchTime, 0, 7), 1);
    EXPECT_EQ(scribbles->mLastFrame, 3);

    // An image layer takes the range; the current frame moves into it.
    auto* image = new cLayer(mClip, 8, 8, cLayer::kTypeImage);
    cMultiProject::InsertLayerAfter(mClip, mLayer, image);
    mClip->mCurrentLayer = image;
    mClip->mCurrentFrame = 0;
    ASSERT_EQ(image->Stretch(kStretchLoop, 3, 9), 1);
    EXPECT_EQ(image->mFirstFrame, 3);
    EXPECT_EQ(image->mLastFrame, 9);
    // Frame 0 lies before the new range 3 to 9, so the current frame becomes its first frame.
    EXPECT_EQ(mClip->mCurrentFrame, 3);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(image->mFirstFrame, 0);
    EXPECT_EQ(image->mLastFrame, 0);
}

// The composed frames show what the stretch put there, and the layer's behaviour after it still applies: a loop
// repeats the images in the new frames, and a hold after the new last frame shows that frame.
TEST_F(LayerRetime, ComposedFramesShowTheStretchedImages) {
    ASSERT_NO_FATAL_FAILURE(LayPattern(mLayer, "abc"));
    mLayer->mPostBehaviour = cLayer::kBehaviourHold;
    ASSERT_EQ(mLayer->Stretch(kStretchLoop, 0, 4), 1);
    // The loop makes the run "abcab", with b at frame 4. Frame 9 lies past the end and shows the
    // held last frame, again b; a hold still tied to the old end would show c.
    const struct {
        int32_t frame;
        char shows;
    } probes[] = {{0, 'a'}, {3, 'a'}, {4, 'b'}, {9, 'b'}};
    cRGBABlock image(8, 8);
    for (const auto& probe : probes) {
        ASSERT_EQ(ComposeProjectFrame(image, mClip, probe.frame, 0), 1) << probe.frame;
        EXPECT_EQ(image.At(4, 4).r, uint8_t(probe.shows)) << probe.frame;
        EXPECT_EQ(image.At(4, 4).a, 255) << probe.frame;
    }
}

} // namespace
