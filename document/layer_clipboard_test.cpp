#include "document/layer_clipboard.h"

#include <gtest/gtest.h>

#include "document/internal/layer_clipboard_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "foundation/pointer_array.h"
#include "image/mask_block.h"

namespace {

using namespace nClipboardTest;

using LayerClipboard = cLayerClipboardTest;

// Frames copied from a source layer (red 10, 20, 30 at frames 1-3) pasted into a Sequence layer at a frame before,
// inside and after it: the frames it then shows, from its first one.
TEST_F(LayerClipboard, PastedFramesLandAtTheCurrentFrame) {
    struct cCase {
        const char* what;
        int32_t targetFirst;
        int32_t targetLast;
        int32_t frame;
        int32_t first;
        std::vector<int32_t> reds;
    };
    // The target shows 100 + 10 x frame.
    const std::vector<cCase> cases = {
        {"gap before the layer", 8, 9, 2, 2, {10, 20, 30, 30, 30, 30, 180, 190}},
        {"just before the layer", 5, 6, 2, 2, {10, 20, 30, 150, 160}},
        {"inside", 0, 1, 1, 0, {100, 10, 20, 30, 110}},
        {"after the end", 0, 1, 4, 0, {100, 110, 110, 110, 10, 20, 30}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        Layers({{"S", kSequence, 1, 3}, {"T", kSequence, c.targetFirst, c.targetLast, 100}}, 0, 1);
        ASSERT_TRUE(CopyImagesToClipboard(1, 3));
        mClip->mCurrentLayer = GetLastLayer(mClip);
        mClip->mCurrentFrame = c.frame;
        EXPECT_EQ(PasteImagesIntoCurrentLayer(), 3);
        const cLayer* target = mClip->mCurrentLayer;
        EXPECT_EQ(target->mFirstFrame, c.first);
        EXPECT_EQ(Reds(target), c.reds);
        // One step that undoes to the layer before and redoes to the pasted one.
        EXPECT_EQ(NarrowChars(GetNthNewestUndoRecord(0)->name), "25182");
        EXPECT_EQ(UndoLastChange(), 1);
        EXPECT_EQ(mClip->mCurrentLayer->mFirstFrame, c.targetFirst);
        EXPECT_EQ(mClip->mCurrentLayer->mLastFrame, c.targetLast);
        EXPECT_EQ(RedoLastChange(), 1);
        EXPECT_EQ(Reds(mClip->mCurrentLayer), c.reds);
        // The clipboard keeps its content for the next paste.
        EXPECT_EQ(GetClipboardKind(), kClipboardKindImages);
    }
}

TEST_F(LayerClipboard, PastesIgnoreContentOfAnotherKind) {
    Layers({{"S", kSequence, 0, 1}, {"T", kSequence, 0, 1}}, 0, 0);
    ASSERT_TRUE(SetClipboardData(kClipboardKindSheetCells, nullptr, nullptr));
    EXPECT_EQ(PasteImagesIntoCurrentLayer(), 0);
    EXPECT_EQ(PasteLayers(), 0);
    ASSERT_TRUE(CopyLayerToClipboard(mClip->mCurrentLayer));
    EXPECT_EQ(PasteImagesIntoCurrentLayer(), 0);
    EXPECT_EQ(State(), "S 0-1 | T 0-1");
}

// A half-grey stencil halves every channel of the copied drawings; the layer itself keeps its pixels.
TEST_F(LayerClipboard, CopyUnderStencilMultipliesByTheMask) {
    Layers({{"S", kSequence, 0, 1, 100}}, 0, 0);
    cMask8Block mask(kSize, kSize, 1);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            mask.Row(y)[x] = x < 4 ? 128 : 0;
        }
    }
    SetStencilMasks(&mask, nullptr);
    ASSERT_TRUE(CopyImagesToClipboard(0, 1));
    SetStencilMasks(nullptr, nullptr);
    const cLayer* copy = GetClipboardImages();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RedAt(copy, 0, 0, 0), 50);
    EXPECT_EQ(RedAt(copy, 1, 1, 0), 55);
    EXPECT_EQ(RedAt(copy, 1, 5, 0), 0);
    EXPECT_EQ(RedAt(mClip->mCurrentLayer, 1, 0, 0), 110);
}

// Copies of the selected layers go above the current layer, top first; a layer of another size keeps its top-left
// part at the clip's size.
TEST_F(LayerClipboard, PastedLayersGoAboveTheCurrentLayer) {
    Layers({{"A", kSequence, 0, 1, 0, 1}, {"B", kImage, 0, 2, 40, 1}, {"C", kSequence, 0, 0}}, 2, 0);
    ASSERT_TRUE(CopySelectedLayersToClipboard());
    ASSERT_EQ(GetClipboardLayers()->Count(), 2);
    EXPECT_EQ(PasteLayers(), 1);
    EXPECT_EQ(State(), "A 0-1 | B 0-2 | A 0-1 | B 0-2 | C 0-0");
    EXPECT_EQ(NarrowChars(GetNthNewestUndoRecord(0)->name), "10085024");
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(State(), "A 0-1 | B 0-2 | C 0-0");

    // A 16 x 16 layer whose left half is red 90 and right half red 200 becomes an 8 x 8 layer of red 90.
    auto* big = MakeLayer(mClip, {"Big", kSequence, 3, 4, 0}, 16);
    cRGBABlock image(16, 16);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            image.At(x, y) = cRGBAPixel{0, 0, uint8_t(x < 8 ? 90 : 200), 255};
        }
    }
    big->SetImage(image, 4, nullptr);
    ASSERT_TRUE(CopyLayerToClipboard(big));
    DeleteLayer(big);
    EXPECT_EQ(PasteLayers(), 1);
    const cLayer* pasted = GetPreviousLayer(mClip, mClip->mCurrentLayer);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(NarrowChars(pasted->mName), "Big");
    EXPECT_EQ(pasted->mWidth, kSize);
    EXPECT_EQ(pasted->mFirstFrame, 3);
    EXPECT_EQ(pasted->mLastFrame, 4);
    EXPECT_EQ(RedAt(pasted, 3, 7, 7), 30);
    EXPECT_EQ(RedAt(pasted, 4, 7, 7), 90);
}

} // namespace
