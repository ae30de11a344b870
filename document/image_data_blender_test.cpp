#include "document/image_data_blender.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/internal/image_store_test_support.h"
#include "foundation/disk_block_store.h"
#include "foundation/process_lock.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

// Where the paint modes' run kernels are meant to differ from their span kernels (plain path): Hue and Inside at
// every opacity, Erase and Color below full opacity, Value at full opacity.
bool RunKernelDiffersFromSpan(int32_t mode, int32_t opacity) {
    if (mode == kBlendHue || mode == kBlendInside) {
        return true;
    }
    if (opacity < 255) {
        return mode == kBlendErase || mode == kBlendColor;
    }
    return mode == kBlendValue;
}

class ImageDataBlender : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDiskMap.IsOpen()); }

    cScopedDiskMap mDiskMap;
    std::mt19937 mRandom{11};
};

// Blending the coded tiles gives what decoding the image and composing it with the span kernel gives, for the paint
// modes whose run and span kernels agree, at full and partial opacity, on images whose edge tiles are narrower and
// shorter. Plain kernels on both sides, since some vector twins round differently by design.
TEST_F(ImageDataBlender, BlendEqualsDecodeThenSpanKernel) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    struct cSize {
        int32_t width;
        int32_t height;
    };
    const cSize sizes[] = {{100, 70}, {192, 64}};
    const int32_t opacities[] = {255, 128, 1};
    for (const cSize& size : sizes) {
        cImageList list("blend", size.width, size.height, 1.0);
        cRGBABlock source(size.width, size.height);
        FillRandom(source, mRandom);
        // A transparent band and a flat band give repeat runs.
        for (int32_t x = 0; x < size.width; ++x) {
            source.At(x, 1) = cRGBAPixel{0, 0, 0, 0};
            source.At(x, 2) = cRGBAPixel{10, 20, 30, 40};
        }
        ASSERT_NE(list.InsertImage(&source, 0), 0u);
        ASSERT_NE(list.InsertLink(0), 0u);
        cRGBABlock background(size.width, size.height);
        FillRandom(background, mRandom);
        for (int32_t mode = 0; mode <= 29; ++mode) {
            for (int32_t opacity : opacities) {
                if (RunKernelDiffersFromSpan(mode, opacity)) {
                    continue;
                }
                SCOPED_TRACE(testing::Message()
                             << size.width << "x" << size.height << " mode " << mode << " opacity " << opacity);
                cRGBABlock expected(size.width, size.height);
                cRGBABlock::CopyPixelsTo(&background, &expected);
                for (int32_t y = 0; y < size.height; ++y) {
                    if (opacity >= 255 && mode != kBlendValue) {
                        ApplyBlendingModeSpan(source.Row(y), expected.Row(y), size.width, mode);
                    } else {
                        ApplyBlendingModeSpanWithOpacity(source.Row(y), expected.Row(y), size.width, opacity, mode);
                    }
                }
                cRGBABlock target(size.width, size.height);
                cRGBABlock::CopyPixelsTo(&background, &target);
                // Position 1 is a link to the image: it blends what it resolves to.
                ASSERT_EQ(list.BlendImage(&target, 1, opacity, mode), 1);
                ASSERT_TRUE(SamePixels(target, expected));
            }
        }
    }
}

TEST_F(ImageDataBlender, WrongSizeEmptyAndMissingEntries) {
    cImageList list("blend", 80, 80, 1.0);
    ASSERT_NE(list.InsertImage(nullptr, 0), 0u);
    cRGBABlock target(80, 80);
    FillRandom(target, mRandom);
    cRGBABlock before(80, 80);
    cRGBABlock::CopyPixelsTo(&target, &before);
    EXPECT_EQ(list.BlendImage(&target, 0, 255, kBlendColor), 1);
    EXPECT_TRUE(SamePixels(target, before));
    EXPECT_EQ(list.BlendImage(&target, 1, 255, kBlendColor), 0);
    cRGBABlock wrong(81, 80);
    FillRandom(wrong, mRandom);
    cRGBABlock wrongBefore(81, 80);
    cRGBABlock::CopyPixelsTo(&wrong, &wrongBefore);
    EXPECT_EQ(list.BlendImage(&wrong, 0, 255, kBlendColor), 0);
    EXPECT_TRUE(SamePixels(wrong, wrongBefore));
}

// With the vector kernels on, the blend of a whole frame matches decoding and the normal span kernel at full
// opacity (where the twins agree byte for byte).
TEST_F(ImageDataBlender, VectorKernelsAtFullOpacity) {
    cSwitchGuard guard;
    nOS::SetUseSSE(true);
    cImageList list("blend", 130, 100, 1.0);
    cRGBABlock source(130, 100);
    FillRandom(source, mRandom);
    ASSERT_NE(list.InsertImage(&source, 0), 0u);
    for (int32_t mode : {int32_t(kBlendColor), int32_t(kBlendAdd), int32_t(kBlendScreen)}) {
        SCOPED_TRACE(mode);
        cRGBABlock expected(130, 100);
        FillPixel(expected, cRGBAPixel{5, 6, 7, 8});
        cRGBABlock target(130, 100);
        FillPixel(target, cRGBAPixel{5, 6, 7, 8});
        for (int32_t y = 0; y < 100; ++y) {
            ApplyBlendingModeSpanWithOpacity(source.Row(y), expected.Row(y), 130, 255, mode);
        }
        ASSERT_EQ(list.BlendImage(&target, 0, 255, mode), 1);
        EXPECT_TRUE(SamePixels(target, expected));
    }
}

// The pool run (coded bytes staged before the workers start, tiles sharing one entry staged once, the tiles past the
// staging limit read by the workers) and the blender called directly on this thread (every tile read through the
// disk map, a run of equal tiles read once) both give what decoding and the span kernel give. The large image codes
// to more bytes than the run stages.
TEST_F(ImageDataBlender, StagedAndDirectBlendsAgree) {
    cSwitchGuard guard;
    nOS::SetUseSSE(false);
    struct cCase {
        int32_t width;
        int32_t height;
        bool sparse; // pairs of transparent and of flat tiles (neighbours sharing a node) between random ones
    };
    const cCase cases[] = {{300, 200, true}, {1088, 1040, false}};
    for (const cCase& test : cases) {
        SCOPED_TRACE(testing::Message() << test.width << "x" << test.height);
        cImageList list("blend", test.width, test.height, 1.0);
        cRGBABlock source(test.width, test.height);
        FillRandom(source, mRandom);
        if (test.sparse) {
            for (int32_t y = 0; y < test.height; ++y) {
                for (int32_t x = 0; x < test.width; ++x) {
                    const int32_t tile = (x / 64) + (y / 64) * 5;
                    if ((tile / 2) % 3 == 1) {
                        source.At(x, y) = cRGBAPixel{0, 0, 0, 0};
                    } else if ((tile / 2) % 3 == 2) {
                        source.At(x, y) = cRGBAPixel{10, 20, 30, 40};
                    }
                }
            }
        }
        ASSERT_NE(list.InsertImage(&source, 0), 0u);
        cRGBABlock background(test.width, test.height);
        FillRandom(background, mRandom);
        cRGBABlock expected(test.width, test.height);
        cRGBABlock::CopyPixelsTo(&background, &expected);
        for (int32_t y = 0; y < test.height; ++y) {
            ApplyBlendingModeSpanWithOpacity(source.Row(y), expected.Row(y), test.width, 200, kBlendMultiply);
        }
        // Staged for the workers on four processors; read tile by tile on the calling thread alone on one.
        for (int32_t processors : {4, 1}) {
            SCOPED_TRACE(testing::Message() << processors << " processors");
            nOS::SetProcessorOverride(processors);
            cRGBABlock pooled(test.width, test.height);
            cRGBABlock::CopyPixelsTo(&background, &pooled);
            ASSERT_EQ(list.BlendImage(&pooled, 0, 200, kBlendMultiply), 1);
            EXPECT_TRUE(SamePixels(pooled, expected));
        }
        nOS::SetProcessorOverride(0);
        cRGBABlock direct(test.width, test.height);
        cRGBABlock::CopyPixelsTo(&background, &direct);
        {
            nOS::cProcessLockGuard hold(GetImageStoreLock());
            const cImageTiles* tiles = list.GetEntry(0)->mTiles;
            ASSERT_NE(tiles, nullptr);
            cImageDataBlender blender(&direct, tiles, GetBlendingModeRunKernel(kBlendMultiply), 200);
            blender.ProcessRange(0, tiles->TileCount() - 1);
        }
        EXPECT_TRUE(SamePixels(direct, expected));
    }
}

// Blending several layers at once gives the bytes and the count that BlendImage gives layer by layer: layers from
// two lists, a link, an empty entry, a missing entry, a list of another size, modes and opacities mixed, edge tiles
// narrower and shorter; and layers whose coded tiles do not fit in one run (the large frame, four times over). On one
// processor the run reads each tile as it blends it; on four it copies the tiles out first.
TEST_F(ImageDataBlender, LayersBlendAsImagesInTurn) {
    struct cCase {
        const char* name;
        int32_t width;
        int32_t height;
        bool sparse;
    };
    const cCase cases[] = {{"small, sparse", 300, 200, true}, {"large, more than one run", 1088, 1040, false}};
    for (const cCase& test : cases) {
        cImageList first("first", test.width, test.height, 1.0);
        cImageList second("second", test.width, test.height, 1.0);
        cImageList other("other", test.width + 1, test.height, 1.0);
        cRGBABlock image(test.width, test.height);
        for (int32_t i = 0; i < 2; ++i) {
            FillRandom(image, mRandom);
            if (test.sparse) {
                for (int32_t y = 0; y < test.height; ++y) {
                    for (int32_t x = 0; x < test.width; ++x) {
                        if (((x / 64) + (y / 64) + i) % 3 != 0) {
                            image.At(x, y) = cRGBAPixel{0, 0, 0, 0};
                        }
                    }
                }
            }
            ASSERT_NE(first.InsertImage(&image, i), 0u);
        }
        FillRandom(image, mRandom);
        ASSERT_NE(second.InsertImage(&image, 0), 0u);
        ASSERT_NE(second.InsertImage(nullptr, 1), 0u);
        ASSERT_NE(second.InsertLink(0), 0u);
        cRGBABlock wide(test.width + 1, test.height);
        ASSERT_NE(other.InsertImage(&wide, 0), 0u);
        const std::vector<cImageBlendLayer> layers = {
            {&first, 0, 255, kBlendColor},   {&second, 2, 128, kBlendMultiply}, {&other, 0, 255, kBlendColor},
            {&first, 1, 200, kBlendColor},   {&second, 1, 255, kBlendAdd},      {&first, 7, 255, kBlendColor},
            {&second, 0, 255, kBlendScreen}, {&first, 0, 90, kBlendDifference},
        };
        cRGBABlock background(test.width, test.height);
        FillRandom(background, mRandom);
        cRGBABlock expected(test.width, test.height);
        cRGBABlock::CopyPixelsTo(&background, &expected);
        int32_t expectedCount = 0;
        for (const cImageBlendLayer& layer : layers) {
            expectedCount += layer.list->BlendImage(&expected, layer.position, layer.opacity, layer.mode) != 0;
        }
        EXPECT_EQ(expectedCount, 6);
        for (int32_t processors : {1, 4}) {
            SCOPED_TRACE(testing::Message() << test.name << " on " << processors << " processors");
            nOS::SetProcessorOverride(processors);
            cRGBABlock target(test.width, test.height);
            cRGBABlock::CopyPixelsTo(&background, &target);
            EXPECT_EQ(BlendImageLayers(&target, layers.data(), int32_t(layers.size())), expectedCount);
            EXPECT_TRUE(SamePixels(target, expected));
        }
        nOS::SetProcessorOverride(0);
    }
}

// Layers whose tiles the disk map's cache cannot hold while a blend holds it (a cache of 128 blocks for hundreds of
// tiles): the tiles that cannot be located in the cache are copied out instead, and the frame is the one blending the
// images in turn gives.
TEST_F(ImageDataBlender, LayersBlendAsImagesWhenTheCacheCannotHoldThem) {
    const int32_t width = 640, height = 384;
    std::vector<std::unique_ptr<cImageList>> lists;
    std::vector<cImageBlendLayer> layers;
    const int32_t modes[] = {kBlendColor, kBlendMultiply, kBlendColor};
    for (int32_t mode : modes) {
        lists.push_back(std::make_unique<cImageList>("uncached", width, height, 1.0));
        cRGBABlock image(width, height);
        FillRandom(image, mRandom);
        ASSERT_NE(lists.back()->InsertImage(&image, 0), 0u);
        layers.push_back(cImageBlendLayer{lists.back().get(), 0, 230, mode});
    }
    cDiskMap::SetBudget(int64_t(cDiskMap::kChunkBlocks) * cDiskMap::kCacheBlockBytes);
    cDiskMap::ResizeCache();
    cRGBABlock background(width, height);
    FillRandom(background, mRandom);
    cRGBABlock expected(width, height);
    cRGBABlock::CopyPixelsTo(&background, &expected);
    for (const cImageBlendLayer& layer : layers) {
        ASSERT_EQ(layer.list->BlendImage(&expected, 0, layer.opacity, layer.mode), 1);
    }
    for (int32_t processors : {1, 4}) {
        SCOPED_TRACE(testing::Message() << processors << " processors");
        nOS::SetProcessorOverride(processors);
        cRGBABlock target(width, height);
        cRGBABlock::CopyPixelsTo(&background, &target);
        EXPECT_EQ(BlendImageLayers(&target, layers.data(), int32_t(layers.size())), 3);
        EXPECT_TRUE(SamePixels(target, expected));
        EXPECT_LE(cDiskMap::Statistics(2), int64_t(cDiskMap::kChunkBlocks) * cDiskMap::kCacheBlockBytes);
    }
    nOS::SetProcessorOverride(0);
}

// Layers of flat tiles (runs of tiles that share one short entry) in different colours, blended together on one
// processor, where each run of tiles is located once per layer: each layer lays its own colour.
TEST_F(ImageDataBlender, FlatLayersKeepTheirOwnTiles) {
    const cRGBAPixel colours[] = {{200, 10, 10, 255}, {0, 60, 0, 128}, {30, 0, 90, 180}};
    std::vector<std::unique_ptr<cImageList>> lists;
    std::vector<cImageBlendLayer> layers;
    for (const cRGBAPixel& colour : colours) {
        lists.push_back(std::make_unique<cImageList>("flat", 300, 200, 1.0));
        cRGBABlock image(300, 200);
        FillPixel(image, colour);
        ASSERT_NE(lists.back()->InsertImage(&image, 0), 0u);
        layers.push_back(cImageBlendLayer{lists.back().get(), 0, 255, kBlendColor});
    }
    cRGBABlock expected(300, 200);
    FillPixel(expected, cRGBAPixel{1, 2, 3, 255});
    cRGBABlock target(300, 200);
    FillPixel(target, cRGBAPixel{1, 2, 3, 255});
    for (const cImageBlendLayer& layer : layers) {
        ASSERT_EQ(layer.list->BlendImage(&expected, 0, layer.opacity, layer.mode), 1);
    }
    nOS::SetProcessorOverride(1);
    EXPECT_EQ(BlendImageLayers(&target, layers.data(), int32_t(layers.size())), 3);
    nOS::SetProcessorOverride(0);
    EXPECT_TRUE(SamePixels(target, expected));
}

} // namespace
