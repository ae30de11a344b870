// The auto-paint tool's painting of one frame: the reference scribbles of the pass colour, carried through the grid,
// replace that colour's old scribbles in the current image and leave its other colours alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/rgba_block.h"
#include "tools/deform/arap_deformer.h"
#include "tools/deform/deformation_tool.h"

namespace {

constexpr cRGBAPixel kPassRed{0, 0, 220, 255};   // b, g, r, a
constexpr cRGBAPixel kOtherBlue{200, 0, 0, 255};
constexpr uint32_t kPassColour = 0xFFDC0000u;     // the same red as ARGB

bool Is(const cRGBABlock& image, int32_t x, int32_t y, const cRGBAPixel& p) {
    return image.At(x, y) == p;
}

TEST(AutoPaintPass, TheCarriedScribblesReplaceTheColoursOldOnes) {
    const int32_t w = 96, h = 48;
    cRGBABlock reference(w, h);
    for (int32_t y = 10; y < 26; ++y)
        for (int32_t x = 10; x < 26; ++x)
            reference.At(x, y) = kPassRed;
    const struct {
        const char* name;
        double dx;
    } cases[] = {{"grid at rest", 0}, {"grid shifted by 30", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRGBABlock destination(w, h);
        nInkweave::cARAPGrid grid(&reference, &destination, 8, 25);
        ASSERT_FALSE(grid.mVertices.empty());
        for (nInkweave::cARAPVertex* v : grid.mVertices) {
            v->current = {v->rest.x + c.dx, v->rest.y, 0};
        }
        // The current image: old scribbles of the pass colour away from the carried ones, a scribble of another
        // colour away from them and one under them.
        cRGBABlock current(w, h);
        for (int32_t y = 36; y < 40; ++y)
            for (int32_t x = 60; x < 64; ++x)
                current.At(x, y) = kPassRed;
        current.At(80, 42) = kOtherBlue;
        const int32_t underX = 16 + int32_t(c.dx), underY = 16;
        current.At(underX, underY) = kOtherBlue;
        cRGBABlock result(w, h);
        PaintScribblesThroughGrid(&grid, &reference, &current, kPassColour, &result);

        for (int32_t y = 12; y < 24; ++y)
            for (int32_t x = 12; x < 24; ++x)
                ASSERT_TRUE(Is(result, x + int32_t(c.dx), y, kPassRed)) << x << "," << y;
        EXPECT_TRUE(Is(result, underX, underY, kPassRed)) << "the carried colour covers the other one under it";
        EXPECT_TRUE(Is(result, 62, 38, cRGBAPixel{})) << "the colour's old scribble is cleared";
        EXPECT_TRUE(Is(result, 80, 42, kOtherBlue)) << "another colour stays";
        EXPECT_TRUE(Is(result, 5, 5, cRGBAPixel{}));
        if (c.dx != 0) {
            EXPECT_TRUE(Is(result, 14, 14, cRGBAPixel{})) << "nothing is left where the scribble was";
        }
    }
}

TEST(AutoPaintPass, WithoutAGridTheColourIsOnlyCleared) {
    cRGBABlock current(8, 8);
    current.At(1, 1) = kPassRed;
    current.At(2, 2) = kOtherBlue;
    cRGBABlock result(8, 8);
    PaintScribblesThroughGrid(nullptr, nullptr, &current, kPassColour, &result);
    EXPECT_TRUE(Is(result, 1, 1, cRGBAPixel{}));
    EXPECT_TRUE(Is(result, 2, 2, kOtherBlue));
}

} // namespace

// --- the walk over the frames ---

#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"

namespace {

// Line art on frames 0 to 8: one drawing on frame 0, one held over 1 to 3, one held over 4 to 6, one on 7 and one on
// 8, under a scribbles layer of frames 0 to 8 that follows it.
class AutoPaintWalk : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(8, 8, u"clip"));
        cLayer* lines = mLines = mClip->FirstLayer();
        lines->mPreBehaviour = cLayer::kBehaviourNone;
        lines->mPostBehaviour = cLayer::kBehaviourNone;
        ASSERT_TRUE(lines->AddExposures(0, 8));
        for (int32_t f = 0; f <= 8; ++f) {
            lines->BreakExposure(f);
            cRGBABlock drawing(8, 8);
            drawing.At(f % 8, 0) = kOtherBlue;
            ASSERT_EQ(lines->SetImage(drawing, f, nullptr), 1);
        }
        for (int32_t f : {2, 3, 5, 6}) {
            lines->MakeExposure(f);
        }
        mScribbles = new cLayer(mClip, 8, 8, cLayer::kTypeScribbles);
        ASSERT_TRUE(mScribbles->AddExposures(0, 8));
        mScribbles->AddScribblesSource(lines->mId);
        cMultiProject::InsertLayerAfter(mClip, nullptr, mScribbles);
        mTool.layer = mScribbles;
    }

    std::vector<int32_t> Walk(int32_t from, bool forward) {
        std::vector<int32_t> stops;
        mTool.currentFrame = from;
        while (forward ? AutoPaintStepForward(&mTool, mClip) : AutoPaintStepBackward(&mTool, mClip)) {
            stops.push_back(mTool.currentFrame);
        }
        return stops;
    }

    cLayer* mLines = nullptr;
    cLayer* mScribbles = nullptr;
    cAutoPaintTool mTool;
};

TEST_F(AutoPaintWalk, ThePassStopsOnTheFirstFrameOfEachDrawing) {
    ASSERT_EQ(mLines->GetSourceFrame(5), 4) << "frames 4 to 6 show one drawing";
    EXPECT_EQ(Walk(3, true), (std::vector<int32_t>{4, 7, 8}));
    EXPECT_EQ(Walk(0, true), (std::vector<int32_t>{1, 4, 7, 8}));
    EXPECT_EQ(Walk(7, false), (std::vector<int32_t>{4, 1, 0}));
    EXPECT_EQ(Walk(8, true), (std::vector<int32_t>{}));
    // A layer that follows no source shows no new drawing anywhere.
    mScribbles->mScribbles->mSourceIds = cValueArray<int32_t>();
    EXPECT_EQ(Walk(0, true), (std::vector<int32_t>{}));
}

// A pass carrying the red of frame 0: frame 4 already has red and is passed over, the walk forward ends at 8 and the
// walk backward from 0 finds nothing. A layer whose every drawing has the colour gives no pass.
TEST_F(AutoPaintWalk, APassVisitsTheDrawingsThatLackTheColour) {
    for (int32_t f = 0; f <= 8; ++f) {
        mScribbles->BreakExposure(f);
        cRGBABlock scribbles(8, 8);
        if (f == 0 || f == 4) {
            for (int32_t y = 2; y < 6; ++y)
                for (int32_t x = 2; x < 6; ++x)
                    scribbles.At(x, y) = kPassRed;
        }
        scribbles.At(7, 7) = kOtherBlue;
        ASSERT_EQ(mScribbles->SetImage(scribbles, f, nullptr), 1);
    }
    cAutoPaintTool tool;
    ASSERT_TRUE(StartAutoPaintPass(&tool, mClip, mScribbles, kPassColour, 0));
    std::vector<int32_t> stops = {tool.currentFrame};
    ASSERT_NE(tool.grid, nullptr);
    ASSERT_NE(tool.referenceScribbles, nullptr);
    EXPECT_TRUE(Is(*tool.referenceScribbles, 3, 3, kPassRed));
    EXPECT_TRUE(Is(*tool.referenceScribbles, 7, 7, cRGBAPixel{})) << "only the pass colour is carried";
    EXPECT_EQ(tool.params.display.model, tool.grid);
    EXPECT_EQ(tool.params.display.reference, tool.targetDrawing);
    while (AutoPaintNextFrame(&tool, mClip)) {
        if (AutoPaintPrepare(&tool)) {
            stops.push_back(tool.currentFrame);
        }
    }
    EXPECT_EQ(stops, (std::vector<int32_t>{1, 7, 8}));
    EXPECT_EQ(tool.phase, 2);
    delete tool.grid;
    tool.grid = nullptr;
    for (cRGBABlock* image : {tool.referenceDrawing, tool.deformedDrawing, tool.targetDrawing, tool.referenceScribbles,
                              tool.preview})
        delete image;

    cAutoPaintTool none;
    cRGBABlock red(8, 8);
    red.At(0, 0) = kPassRed;
    for (int32_t f = 1; f <= 8; ++f) {
        ASSERT_EQ(mScribbles->SetImage(red, f, nullptr), 1);
    }
    EXPECT_FALSE(StartAutoPaintPass(&none, mClip, mScribbles, kPassColour, 0));
    EXPECT_EQ(none.grid, nullptr);
    EXPECT_EQ(none.layer, nullptr);
}

} // namespace

// --- the steps of a pass, as undo steps ---

#include "document/undo.h"
#include "document/frame_commands.h"
#include "tools/framework/tool_registry.h"

namespace {

// Line art of three different drawings on frames 0 to 2 and a scribbles layer following it whose frame 0 holds a
// red square (large enough for the warp to follow the grid); the pass runs with the program's own auto-paint tool.
class AutoPaintSteps : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(96, 64, u"clip"));
        RegisterDeformationTools();
        cLayer* lines = mClip->FirstLayer();
        lines->mPreBehaviour = cLayer::kBehaviourNone;
        lines->mPostBehaviour = cLayer::kBehaviourNone;
        ASSERT_TRUE(lines->AddExposures(0, 2));
        for (int32_t f = 0; f <= 2; ++f) {
            lines->BreakExposure(f);
            cRGBABlock drawing(96, 64);
            drawing.At(f, 0) = kOtherBlue;
            ASSERT_EQ(lines->SetImage(drawing, f, nullptr), 1);
        }
        mScribbles = new cLayer(mClip, 96, 64, cLayer::kTypeScribbles);
        ASSERT_TRUE(mScribbles->AddExposures(0, 2));
        mScribbles->AddScribblesSource(lines->mId);
        cMultiProject::InsertLayerAfter(mClip, nullptr, mScribbles);
        cRGBABlock scribbles(96, 64);
        for (int32_t y = 16; y < 48; ++y)
            for (int32_t x = 8; x < 40; ++x)
                scribbles.At(x, y) = kPassRed;
        mScribbles->BreakExposure(0);
        ASSERT_EQ(mScribbles->SetImage(scribbles, 0, nullptr), 1);
        for (int32_t f : {1, 2}) {
            mScribbles->BreakExposure(f);
            ASSERT_EQ(mScribbles->SetImage(cRGBABlock(96, 64), f, nullptr), 1);
        }
        mClip->mCurrentLayer = mScribbles;
        mTool = AsAutoPaintTool(GetToolOfKind(kToolKindAutoPaint));
        ASSERT_NE(mTool, nullptr);
    }
    void TearDown() override {
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindAutoPaint, nullptr);
        RegisterToolFactory(kToolKindGrid, nullptr);
        RegisterToolFactory(kToolKindTexturizer, nullptr);
        cClipTest::TearDown();
    }

    bool RedAt(int32_t frame, int32_t x, int32_t y) const {
        cRGBABlock image(96, 64);
        mScribbles->GetEditImage(image, frame);
        return image.At(x, y) == kPassRed;
    }
    void MoveGrid(double dx) {
        for (nInkweave::cARAPVertex* v : mTool->grid->mVertices)
            v->current.x += dx;
    }

    cLayer* mScribbles = nullptr;
    cAutoPaintTool* mTool = nullptr;
};

TEST_F(AutoPaintSteps, ApplyAndSkipAreUndoneStepByStep) {
    ASSERT_TRUE(StartAutoPaintPass(mTool, mClip, mScribbles, kPassColour, 0));
    ASSERT_EQ(mTool->currentFrame, 1);
    ASSERT_NE(mTool->grid, nullptr);
    MoveGrid(30);

    // Apply: frame 1 gets the red square shifted by the grid, and the pass waits on frame 2.
    ASSERT_TRUE(AutoPaintApplyStep(mTool));
    EXPECT_TRUE(RedAt(1, 55, 30));
    EXPECT_FALSE(RedAt(1, 12, 30)) << "nothing where the square was";
    EXPECT_EQ(mTool->currentFrame, 2);
    ASSERT_NE(GetAutoPaintLastRecord(), nullptr);
    EXPECT_EQ(GetAutoPaintLastRecord()->before.currentFrame, 1);
    EXPECT_EQ(GetAutoPaintLastRecord()->after.currentFrame, 2);

    // Skip: frame 2 stays empty and the pass has run out.
    ASSERT_TRUE(AutoPaintSkipStep(mTool));
    EXPECT_FALSE(RedAt(2, 55, 30));
    EXPECT_EQ(mTool->grid, nullptr);
    EXPECT_EQ(mTool->layer, nullptr);
    EXPECT_EQ(GetAutoPaintLastRecord(), nullptr);

    // Undoing the skip puts the pass back on frame 2, with the grid as the skip found it.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mTool->layer, mScribbles);
    EXPECT_EQ(mTool->currentFrame, 2);
    ASSERT_NE(mTool->grid, nullptr);
    EXPECT_NEAR(mTool->grid->mVertices[0]->current.x - mTool->grid->mVertices[0]->rest.x, 30, 1e-6);

    // Undoing the apply takes the square off frame 1 and puts the pass back there.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_FALSE(RedAt(1, 55, 30));
    EXPECT_EQ(mTool->currentFrame, 1);
    ASSERT_NE(mTool->grid, nullptr);

    // Redo paints it again and moves on.
    ASSERT_EQ(RedoLastChange(), 1);
    EXPECT_TRUE(RedAt(1, 55, 30));
    EXPECT_EQ(mTool->currentFrame, 2);

    // Undoing everything down to the start closes the pass.
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mTool->grid, nullptr);
    EXPECT_FALSE(RedAt(1, 55, 30));
}

} // namespace

// --- the scribbles layer growing with the pass ---

namespace {

// Line art of three drawings over frames 0 to 5 (frame 0; frames 1 to 3 one drawing; frames 4 and 5 another) under a
// scribbles layer of frame 0 alone, holding a red square.
class AutoPaintLayerRange : public AutoPaintSteps {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Build(5, {0, 1, 4})); }

    // Line art of frames 0 to last whose drawings begin at the given frames.
    void Build(int32_t last, std::initializer_list<int32_t> drawings) {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(96, 64, u"clip"));
        RegisterDeformationTools();
        cLayer* lines = mClip->FirstLayer();
        lines->mPreBehaviour = cLayer::kBehaviourNone;
        lines->mPostBehaviour = cLayer::kBehaviourNone;
        ASSERT_TRUE(lines->AddExposures(0, last));
        for (int32_t f = 1; f <= last; ++f)
            lines->MakeExposure(f);
        for (int32_t f : drawings) {
            lines->BreakExposure(f);
            cRGBABlock drawing(96, 64);
            drawing.At(f, 0) = kOtherBlue;
            ASSERT_EQ(lines->SetImage(drawing, f, nullptr), 1);
        }
        mScribbles = new cLayer(mClip, 96, 64, cLayer::kTypeScribbles);
        mScribbles->mPostBehaviour = cLayer::kBehaviourNone;
        mScribbles->AddScribblesSource(lines->mId);
        cMultiProject::InsertLayerAfter(mClip, nullptr, mScribbles);
        cRGBABlock scribbles(96, 64);
        for (int32_t y = 16; y < 48; ++y)
            for (int32_t x = 8; x < 40; ++x)
                scribbles.At(x, y) = kPassRed;
        ASSERT_EQ(mScribbles->SetImage(scribbles, 0, nullptr), 1);
        ASSERT_EQ(mScribbles->mLastFrame, 0);
        mClip->mCurrentLayer = mScribbles;
        mTool = AsAutoPaintTool(GetToolOfKind(kToolKindAutoPaint));
        ASSERT_NE(mTool, nullptr);
    }
};

TEST_F(AutoPaintLayerRange, TheLayerGrowsOverTheFramesThePassPaintsAndWalksPast) {
    ASSERT_TRUE(StartAutoPaintPass(mTool, mClip, mScribbles, kPassColour, 0));
    ASSERT_EQ(mTool->currentFrame, 1) << "a frame beyond the layer is prepared";
    MoveGrid(30);

    // Frame 1 is brought into the layer and painted; its drawing is held over 2 and 3, which show the same line art.
    ASSERT_TRUE(AutoPaintApplyStep(mTool));
    EXPECT_EQ(mTool->currentFrame, 4);
    EXPECT_EQ(mScribbles->mFirstFrame, 0);
    EXPECT_EQ(mScribbles->mLastFrame, 3);
    EXPECT_EQ(mScribbles->GetSourceFrame(3), 1);
    for (int32_t f : {1, 2, 3}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(RedAt(f, 55, 30));
        EXPECT_FALSE(RedAt(f, 12, 30));
    }

    // Frame 4 painted, the pass ends: the layer reaches the end of its source layer, the last drawing held.
    ASSERT_TRUE(AutoPaintApplyStep(mTool));
    EXPECT_EQ(mTool->grid, nullptr) << "the pass ended";
    EXPECT_EQ(mScribbles->mLastFrame, 5);
    EXPECT_EQ(mScribbles->GetSourceFrame(5), 4);
    EXPECT_TRUE(RedAt(5, 55, 30));
    EXPECT_TRUE(RedAt(0, 12, 30)) << "the reference frame is untouched";

    // Ctrl+Z takes the last step back with the layer's growth.
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mScribbles->mLastFrame, 3);
    EXPECT_EQ(mTool->currentFrame, 4);
    ASSERT_NE(mTool->grid, nullptr);
    EXPECT_TRUE(RedAt(3, 55, 30));
}

} // namespace

namespace {

class AutoPaintOneStepPass : public AutoPaintLayerRange {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Build(2, {0, 1})); }
};

// A pass of one step beyond a layer of one frame: the step paints frame 1, holds it over frame 2 and ends the pass;
// Ctrl+Z takes all of it back and the pass waits on frame 1 again.
TEST_F(AutoPaintOneStepPass, UndoingTheOnlyStepShrinksTheLayerBack) {
    ASSERT_TRUE(StartAutoPaintPass(mTool, mClip, mScribbles, kPassColour, 0));
    ASSERT_EQ(mTool->currentFrame, 1);
    MoveGrid(30);
    ASSERT_TRUE(AutoPaintApplyStep(mTool));
    EXPECT_EQ(mTool->grid, nullptr);
    EXPECT_EQ(mScribbles->mLastFrame, 2);
    EXPECT_EQ(mScribbles->GetSourceFrame(2), 1);
    EXPECT_TRUE(RedAt(2, 55, 30));
    // The held frame shown when the step is taken back; going there records nothing.
    const int32_t changes = History().GetChangeCounter();
    ASSERT_NE(SetCurrentLayerAndFrame(mScribbles, 2), 0);
    ReloadCurrentImageBuffer();
    EXPECT_EQ(History().GetChangeCounter(), changes);
    ASSERT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(mScribbles->mLastFrame, 0);
    EXPECT_FALSE(RedAt(1, 55, 30));
    EXPECT_EQ(mTool->currentFrame, 1);
    EXPECT_NE(mTool->grid, nullptr);
}

} // namespace
