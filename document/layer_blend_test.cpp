#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "document/image_list.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

// Four by three tiles, the last column and row partial.
constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

class LayerBlend : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDiskMap.IsOpen()); }

    // A drawing whose tiles differ in kind: random pixels, an opaque flat tile, a half-transparent flat tile, a
    // random partial edge tile, and the rest left transparent (empty tiles).
    void Draw(cRGBABlock& image) {
        cRGBABlock noise(kWidth, kHeight);
        FillRandom(noise, mRandom);
        noise.CopyRectTo(0, 0, &image, 0, 0, 64, 64);
        noise.CopyRectTo(128, 64, &image, 128, 64, 64, 64);
        noise.CopyRectTo(192, 128, &image, 192, 128, 8, 22);
        const cRGBAPixel opaque{200, 40, 90, 255};
        const cRGBAPixel half{50, 60, 10, 128};
        image.FillRect(64, 0, 127, 63, &opaque);
        image.FillRect(0, 128, 63, 149, &half);
    }
    // A layer whose frame holds a fresh drawing.
    void SetDrawing(cLayer& layer, int32_t frame) {
        cRGBABlock image(kWidth, kHeight);
        Draw(image);
        ASSERT_EQ(layer.SetImage(image, frame, nullptr), 1);
    }

    static bool SameBytes(const cRGBABlock& a, const cRGBABlock& b) {
        for (int32_t y = 0; y < kHeight; ++y) {
            if (std::memcmp(a.Row(y), b.Row(y), sizeof(cRGBAPixel) * size_t(kWidth)) != 0) {
                return false;
            }
        }
        return true;
    }

    cScopedDiskMap mDiskMap;
    std::mt19937 mRandom{14};
};

// A layer blends onto a target exactly as its image list's single-image blend does, for Image and Sequence layers,
// frames holding a drawing, an empty image or nothing (outside the layer), every listed paint mode and opacity.
TEST_F(LayerBlend, SameBytesAsTheImageListBlend) {
    cLayer image(nullptr, kWidth, kHeight, cLayer::kTypeImage);
    image.mLastFrame = 6;
    SetDrawing(image, 0);

    // Frames 2..4: a drawing, an empty image, another drawing.
    cLayer sequence(nullptr, kWidth, kHeight, cLayer::kTypeSequence);
    sequence.mFirstFrame = 2;
    sequence.mLastFrame = 2;
    SetDrawing(sequence, 2);
    ASSERT_TRUE(sequence.InsertEmptyFrame(2));
    ASSERT_TRUE(sequence.InsertEmptyFrame(3));
    SetDrawing(sequence, 4);
    ASSERT_EQ(sequence.mLastFrame, 4);

    struct cCase {
        int32_t mode;
        int32_t opacity;
    };
    const cCase cases[] = {
        {kBlendColor, 255}, {kBlendColor, 128}, {kBlendColor, 0},      {kBlendBehind, 200},    {kBlendErase, 255},
        {kBlendErase, 77},  {kBlendAdd, 255},   {kBlendMultiply, 128}, {kBlendDifference, 1},  {kBlendReplace, 255},
        {kBlendCopy, 90},   {kBlendHue, 255},   {kBlendDarken, 255},   {kBlendSoftLight, 160},
    };
    struct cShown {
        const cLayer* layer;
        int32_t frame;
    };
    const cShown shown[] = {{&image, 0},    {&image, 5},    {&sequence, 2}, {&sequence, 3},
                            {&sequence, 4}, {&sequence, 1}, {&sequence, 7}};
    cRGBABlock background(kWidth, kHeight);
    FillRandom(background, mRandom);
    for (const cShown& entry : shown) {
        cLayer& layer = const_cast<cLayer&>(*entry.layer);
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << layer.mType << " frame " << entry.frame << " mode " << c.mode
                                            << " opacity " << c.opacity);
            layer.SetBlendingMode(c.mode);
            cRGBABlock viaLayer = cRGBABlock::CopyConstruct(background);
            cRGBABlock viaList = cRGBABlock::CopyConstruct(background);
            const int32_t index = layer.mType == cLayer::kTypeImage ? 0 : entry.frame - layer.mFirstFrame;
            const int32_t expected = layer.GetShownList()->BlendImage(&viaList, index, c.opacity, c.mode);
            EXPECT_EQ(layer.BlendImageInto(viaLayer, entry.frame, c.opacity), expected);
            EXPECT_TRUE(SameBytes(viaLayer, viaList));
        }
    }
}

// A target the layer does not fit is left alone and reported as not blended.
TEST_F(LayerBlend, TargetsOfAnotherSize) {
    cLayer layer(nullptr, kWidth, kHeight, cLayer::kTypeImage);
    SetDrawing(layer, 0);
    cRGBABlock small(kWidth - 1, kHeight);
    EXPECT_EQ(layer.BlendImageInto(small, 0, 255), 0);
    EXPECT_TRUE(small.IsEmpty());
}

} // namespace
