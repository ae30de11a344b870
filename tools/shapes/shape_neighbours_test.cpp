// The shapes' own neighbours as the program has them (no recorder installed): a shape's apply paints the current
// image, or every image of the frames selected for the layer, as one undo step under the shape's name.
#include "tools/shapes/shape_neighbours.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/frame_commands.h"
#include "document/frame_scope.h"
#include "document/image_change.h"
#include "document/image_operation.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kShapeSide = 8;

class ShapeApplyRange : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kShapeSide, kShapeSide, u"Shapes");
        mLayer = mClip->mCurrentLayer;
        ASSERT_EQ(mLayer->mType, cLayer::kTypeSequence);
        ASSERT_TRUE(mLayer->InsertEmptyFrame(0));
        ASSERT_TRUE(mLayer->InsertEmptyFrame(0));
        cRGBABlock flat(kShapeSide, kShapeSide);
        const uint32_t paper = 0xFF000010u;
        flat.Fill(&paper);
        for (int32_t f = mLayer->mFirstFrame; f <= mLayer->mLastFrame; ++f)
            ASSERT_EQ(mLayer->SetImage(flat, f, nullptr), 1);
        ReloadCurrentImageBuffer();
    }
    void TearDown() override {
        SetSelectionKind(0);
        cClipTest::TearDown();
    }

    // The blue byte of each frame's top-left pixel.
    std::string State() {
        std::string text;
        for (int32_t f = mLayer->mFirstFrame; f <= mLayer->mLastFrame; ++f) {
            cRGBABlock image(kShapeSide, kShapeSide);
            EXPECT_EQ(mLayer->GetImage(image, f), 1);
            text += (text.empty() ? "" : " ") + std::to_string(image.At(0, 0).b);
        }
        return text;
    }

    // The apply of a shape that paints its pixel: the current image's top-left pixel turns 0xF0.
    std::vector<int32_t> Apply() {
        std::vector<int32_t> frames;
        nShapeNeighbours::Hooks().RunLayerPaintOperation(cWString(u"Dots"), cWString(u"Dots applying"), [&] {
            frames.push_back(mClip->mCurrentFrame);
            cRGBABlock* image = GetCurrentImage();
            ASSERT_NE(image, nullptr);
            image->At(0, 0) = ArgbPixel(0xFF0000F0u);
            MarkDirtyTiles(0, 0, 0, 0);
        });
        return frames;
    }

    cLayer* mLayer = nullptr;
};

TEST_F(ShapeApplyRange, TheApplyPaintsTheCurrentImageOrEveryImageOfTheSelectedFrames) {
    const struct {
        const char* name;
        int32_t current;
        int32_t selectFirst; // -1: no selection
        int32_t selectLast;
        std::vector<int32_t> frames;
        const char* after;
    } cases[] = {
        {"the current frame", 1, -1, -1, {1}, "16 240 16"},
        {"the selected frames", 0, 0, 2, {0, 1, 2}, "240 240 240"},
        {"part of the layer", 2, 1, 2, {1, 2}, "16 240 240"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetCurrentLayerAndFrame(mLayer, c.current);
        if (c.selectFirst >= 0)
            SelectImageRange(c.selectFirst, c.selectLast);
        else
            SetSelectionKind(0);
        ASSERT_EQ(State(), "16 16 16");
        EXPECT_EQ(Apply(), c.frames);
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(mClip->mCurrentFrame, c.current);
        // One undo step takes the whole apply back.
        ASSERT_NE(UndoLastChange(), 0);
        EXPECT_EQ(State(), "16 16 16");
        SetCurrentLayerAndFrame(mLayer, c.current);
    }
}

TEST_F(ShapeApplyRange, ALockedLayerIsNotPainted) {
    mLayer->mFlags |= cLayer::kFlagLocked;
    EXPECT_TRUE(Apply().empty());
    EXPECT_EQ(State(), "16 16 16");
}

} // namespace
