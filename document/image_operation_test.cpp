#include "document/image_operation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/frame_commands.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/random.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kSide = 8;

// What a run did, for the callbacks: the frames processed in order and whether the operation was the running one
// and allowed a refresh meanwhile.
struct cOperationLog {
    std::vector<int32_t> frames;
    std::vector<int32_t> indexes;
    int32_t lastIndex = -1;
    bool sawRunning = false;
    bool refreshAllowed = true;
    int32_t stopAfter = -1; // process answers false at this index
    bool noise = false;     // the image is filled with run-time random draws instead of a colour
};

// Fills the current image with a colour of its frame (0xFF0000F0 + frame), or with random draws.
bool PaintFrame(cImageOperation* op, int32_t index, int32_t lastIndex) {
    auto* log = static_cast<cOperationLog*>(op->userData);
    log->frames.push_back(op->currentFrame);
    log->indexes.push_back(index);
    log->lastIndex = lastIndex;
    log->sawRunning = GetRunningImageOperation() == op;
    log->refreshAllowed = ShouldRefreshAfterImageEdit();
    cRGBABlock* image = GetCurrentImage();
    if (image != nullptr && image->HasPixels()) {
        for (int32_t y = 0; y < image->Height(); ++y) {
            for (int32_t x = 0; x < image->Width(); ++x) {
                const uint32_t value =
                    log->noise ? 0xFF000000u | uint32_t(RuntimeRand()) : 0xFF0000F0u + uint32_t(op->currentFrame);
                image->At(x, y) = ArgbPixel(value);
            }
        }
        MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
    }
    return index != log->stopAfter;
}

bool RefusePrepare(cImageOperation* /*op*/) {
    return false;
}

// A gauge that asks to stop once it reaches position 2.
class cStoppingGauge : public nBase::nUserInteraction::cProgressBarDefault {
public:
    bool SetPosition(int32_t position) override { return position >= 2; }
};
nBase::nUserInteraction::cProgressBarInterface* MakeStoppingGauge() {
    return new cStoppingGauge();
}

// A clip whose Sequence layer holds four frames: frames 0 and 1 images of their own (flat 0xFF000010 and 0xFF000011),
// frames 2 and 3 held exposures of frame 1.
class ImageOperationRun : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kSide, kSide, u"Runs");
        mLayer = mClip->mCurrentLayer;
        ASSERT_EQ(mLayer->mType, cLayer::kTypeSequence);
        ASSERT_TRUE(mLayer->InsertEmptyFrame(0));
        cRGBABlock flat(kSide, kSide);
        for (int32_t f = 0; f < 2; ++f) {
            const uint32_t value = 0xFF000010u + uint32_t(f);
            flat.Fill(&value);
            ASSERT_EQ(mLayer->SetImage(flat, f, nullptr), 1);
        }
        ASSERT_TRUE(mLayer->AddExposures(1, 2));
        ASSERT_EQ(mLayer->mLastFrame, 3);
        ReloadCurrentImageBuffer();
    }
    void TearDown() override {
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        SetSelectionKind(0);
        cClipTest::TearDown();
    }

    // The blue byte of the frame's top-left pixel, "=" after a held frame.
    std::string State() {
        std::string text;
        for (int32_t f = mLayer->mFirstFrame; f <= mLayer->mLastFrame; ++f) {
            cRGBABlock image(kSide, kSide);
            EXPECT_EQ(mLayer->GetImage(image, f), 1);
            text += (text.empty() ? "" : " ") + std::to_string(image.At(0, 0).b) + (mLayer->IsExposure(f) ? "=" : "");
        }
        return text;
    }

    cImageOperation Painting(cOperationLog& log) {
        cImageOperation op;
        op.name = "Paint";
        op.gaugeTitle = "Painting";
        op.process = PaintFrame;
        op.userData = &log;
        return op;
    }

    cLayer* mLayer = nullptr;
};

} // namespace

// The range by the run's choices: the whole layer, the selection, or the current frame; with exposure mode each
// exposure once from its first frame, without it held frames made images of their own. Every run is one undo step
// that restores the images and the exposures; the current frame stays where it was.
TEST_F(ImageOperationRun, RangesByTheChoicesAreOneUndoStep) {
    const struct {
        const char* name;
        int32_t current;
        int32_t selectFirst; // -1: no selection
        int32_t selectLast;
        bool exposureMode;
        bool wholeLayer;
        int32_t count;
        std::vector<int32_t> frames;
        const char* after;
    } cases[] = {
        {"whole layer, each exposure once", 0, -1, -1, true, true, 4, {0, 1}, "240 241 241= 241="},
        {"whole layer, held frames of their own", 0, -1, -1, false, true, 4, {0, 1, 2, 3}, "240 241 242 243"},
        {"the selection", 0, 1, 2, false, false, 2, {1, 2}, "16 241 242 242="},
        {"held current frame: its exposure's first frame", 3, -1, -1, true, false, 1, {1}, "16 241 241= 241="},
        {"the current frame alone", 1, -1, -1, false, false, 1, {1}, "16 241 241= 241="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetCurrentLayerAndFrame(mLayer, c.current);
        if (c.selectFirst >= 0)
            SelectImageRange(c.selectFirst, c.selectLast);
        else
            SetSelectionKind(0);
        const std::string before = State();
        ASSERT_EQ(before, "16 17 17= 17=");
        cOperationLog log;
        cImageOperation op = Painting(log);
        EXPECT_EQ(RunImageOperation(op, c.exposureMode, c.wholeLayer, false), c.count);
        EXPECT_EQ(log.frames, c.frames);
        EXPECT_EQ(log.lastIndex, c.count - 1);
        EXPECT_TRUE(log.sawRunning);
        EXPECT_EQ(GetRunningImageOperation(), nullptr);
        EXPECT_FALSE(op.stopped);
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(mClip->mCurrentFrame, c.current);
        ASSERT_NE(UndoLastChange(), 0);
        EXPECT_EQ(State(), before) << "after the undo";
        SetCurrentLayerAndFrame(mLayer, c.current);
    }
}

// An Image layer holds one image over its frames: whatever wholeLayer says, one image is processed with index 0 of 0
// (with exposure mode from the layer's first frame), as one undo step.
TEST_F(ImageOperationRun, ImageLayersWorkOnTheCurrentFrameOnly) {
    cLayer* image = CreateLayer(mClip, mLayer, cLayer::kTypeImage);
    ASSERT_NE(image, nullptr);
    image->mLastFrame = image->mFirstFrame + 3;
    for (const bool exposureMode : {false, true}) {
        for (const bool wholeLayer : {false, true}) {
            SCOPED_TRACE(std::to_string(exposureMode) + std::to_string(wholeLayer));
            SetCurrentLayerAndFrame(image, image->mFirstFrame + 2);
            cOperationLog log;
            cImageOperation op = Painting(log);
            EXPECT_EQ(RunImageOperation(op, exposureMode, wholeLayer, false), 1);
            EXPECT_EQ(log.indexes, std::vector<int32_t>{0});
            EXPECT_EQ(log.lastIndex, 0);
            EXPECT_EQ(op.first, image->mFirstFrame + (exposureMode ? 0 : 2));
            EXPECT_EQ(op.last, op.first);
            EXPECT_EQ(mClip->mCurrentLayer, image);
            EXPECT_EQ(mClip->mCurrentFrame, image->mFirstFrame + 2);
            EXPECT_EQ(GetCurrentImage()->At(0, 0).b, uint8_t(0xF0 + op.currentFrame));
            ASSERT_NE(UndoLastChange(), 0);
            EXPECT_NE(GetCurrentImage()->At(0, 0).b, uint8_t(0xF0 + op.currentFrame)) << "after the undo";
        }
    }
}

// Layers that rule the run out answer 0 and change nothing; a prepare that refuses changes nothing but the range is
// still counted.
TEST_F(ImageOperationRun, RefusedRunsChangeNothing) {
    const struct {
        const char* name;
        int32_t type;
        bool locked;
        bool allowScribbles;
        bool refuse;
        int32_t current;
        bool wholeLayer;
        int32_t count;
    } cases[] = {
        {"locked", cLayer::kTypeSequence, true, false, false, 0, true, 0},
        {"x-sheet", cLayer::kTypeXSheet, false, false, false, 0, true, 0},
        {"scribbles not allowed", cLayer::kTypeScribbles, false, false, false, 0, true, 0},
        {"current frame after the layer", cLayer::kTypeSequence, false, false, false, 6, false, 0},
        {"prepare refuses", cLayer::kTypeSequence, false, false, true, 0, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cLayer* layer = mLayer;
        if (c.type != cLayer::kTypeSequence) {
            layer = CreateLayer(mClip, mLayer, c.type);
            ASSERT_NE(layer, nullptr);
        }
        SetCurrentLayerAndFrame(layer, c.current);
        if (c.locked)
            layer->mFlags |= cLayer::kFlagLocked;
        cOperationLog log;
        cImageOperation op = Painting(log);
        if (c.refuse)
            op.prepare = RefusePrepare;
        EXPECT_EQ(RunImageOperation(op, false, c.wholeLayer, c.allowScribbles), c.count);
        EXPECT_TRUE(log.frames.empty());
        EXPECT_EQ(State(), "16 17 17= 17=");
        EXPECT_EQ(GetRunningImageOperation(), nullptr);
        layer->mFlags &= ~cLayer::kFlagLocked;
    }
}

// A process that answers false, or a cancel from the gauge, stops the run: the images processed so far keep their
// change, the others are untouched, and the one undo step takes back what was done.
TEST_F(ImageOperationRun, AStoppedRunKeepsTheImagesDoneAsOneUndoStep) {
    for (const bool byGauge : {false, true}) {
        SCOPED_TRACE(byGauge ? "gauge" : "process");
        nBase::nUserInteraction::SetProgressBarFactory(byGauge ? MakeStoppingGauge : nullptr);
        SetCurrentLayerAndFrame(mLayer, 0);
        SetSelectionKind(0);
        cOperationLog log;
        if (!byGauge)
            log.stopAfter = 1;
        cImageOperation op = Painting(log);
        EXPECT_EQ(RunImageOperation(op, false, true, false), 4);
        EXPECT_TRUE(op.stopped);
        EXPECT_EQ(log.frames, (std::vector<int32_t>{0, 1}));
        // The held frames were made images of their own before the first image was processed.
        EXPECT_EQ(State(), "240 241 17 17");
        EXPECT_EQ(mClip->mCurrentFrame, 0);
        ASSERT_NE(UndoLastChange(), 0);
        EXPECT_EQ(State(), "16 17 17= 17=");
    }
}

// With reseed every image of the range gets the same random draws; without it each image its own.
TEST_F(ImageOperationRun, ReseedRepeatsTheRandomPatternOnEveryImage) {
    for (const bool reseed : {true, false}) {
        SCOPED_TRACE(reseed);
        SetCurrentLayerAndFrame(mLayer, 0);
        cOperationLog log;
        log.noise = true;
        cImageOperation op = Painting(log);
        op.reseed = reseed;
        ASSERT_EQ(RunImageOperation(op, false, true, false), 4);
        cRGBABlock first(kSide, kSide);
        ASSERT_EQ(mLayer->GetImage(first, 0), 1);
        for (int32_t f = 1; f <= 3; ++f) {
            cRGBABlock other(kSide, kSide);
            ASSERT_EQ(mLayer->GetImage(other, f), 1);
            bool same = true;
            for (int32_t y = 0; y < kSide; ++y)
                for (int32_t x = 0; x < kSide; ++x)
                    same = same && other.At(x, y) == first.At(x, y);
            EXPECT_EQ(same, reseed) << f;
        }
        ASSERT_NE(UndoLastChange(), 0);
    }
}

// Script commands redraw after their change unless a run that asked for no display update is under way.
TEST_F(ImageOperationRun, RefreshIsAllowedUnlessTheRunAsksForNoDisplayUpdate) {
    EXPECT_TRUE(ShouldRefreshAfterImageEdit());
    for (const bool noDisplayUpdate : {false, true}) {
        SCOPED_TRACE(noDisplayUpdate);
        cOperationLog log;
        cImageOperation op = Painting(log);
        op.noDisplayUpdate = noDisplayUpdate;
        ASSERT_EQ(RunImageOperation(op, true, true, false), 4);
        EXPECT_EQ(log.refreshAllowed, !noDisplayUpdate);
        EXPECT_TRUE(ShouldRefreshAfterImageEdit());
        ASSERT_NE(UndoLastChange(), 0);
    }
}
