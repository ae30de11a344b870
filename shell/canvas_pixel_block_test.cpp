#include "shell/canvas_pixel_block.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "image/rgba_block.h"
#include "shell/internal/shell_test_support.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

using nPlatform::cDisplayRect;

// An image whose pixel (x, y) is opaque with blue x, green y and red `tag`.
std::unique_ptr<cRGBABlock> Tagged(int32_t width, int32_t height, uint8_t tag) {
    auto image = std::make_unique<cRGBABlock>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image->At(x, y) = {uint8_t(x), uint8_t(y), tag, 255};
    return image;
}

class CanvasPixelBlockTest : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        mBlock.reset(CreateCanvasPixelBlock(16, 12));
        ASSERT_NE(mBlock, nullptr);
    }
    void TearDown() override {
        if (mRecord)
            CloseHeadlessWindow();
        SetCanvasPixelSeams({});
    }
    void OpenWindow() {
        ASSERT_TRUE(OpenHeadlessWindow());
        ASSERT_EQ(DisplayResized(mRecord), 1);
        mDisplay->ClearRecords();
    }
    cRGBAPixel Surface(int32_t x, int32_t y) { return mBlock->GetImage()->At(x, y); }

    std::unique_ptr<cPCPixelBlock> mBlock;
};

TEST_F(CanvasPixelBlockTest, StartsClearedAtItsSize) {
    EXPECT_EQ(mBlock->mWidth, 16);
    EXPECT_EQ(mBlock->mHeight, 12);
    EXPECT_EQ(mBlock->mReserved, 0);
    ASSERT_NE(mBlock->GetImage(), nullptr);
    EXPECT_EQ(mBlock->GetImage()->Width(), 16);
    EXPECT_TRUE(mBlock->GetImage()->IsEmpty());
}

TEST_F(CanvasPixelBlockTest, CopyAndBlendShiftNegativeOriginsAndClip) {
    auto source = Tagged(8, 8, 50);
    // Starting two left of and one above the surface: the source shifts with it.
    mBlock->CopyRect(source.get(), 0, 0, -2, -1, 8, 8);
    EXPECT_EQ(Surface(0, 0), (cRGBAPixel{2, 1, 50, 255}));
    EXPECT_EQ(Surface(5, 6), (cRGBAPixel{7, 7, 50, 255}));
    EXPECT_EQ(Surface(6, 0), (cRGBAPixel{0, 0, 0, 0}));
    // Cut at the surface's right edge.
    mBlock->CopyRect(source.get(), 0, 0, 12, 0, 8, 1);
    EXPECT_EQ(Surface(15, 0), (cRGBAPixel{3, 0, 50, 255}));

    // Composing a translucent image over the surface.
    cRGBABlock half(2, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            half.At(x, y) = {0, 0, 64, 128};
    mBlock->BlendRect(&half, 0, 0, -1, -1, 2, 2);
    const cRGBAPixel blended = Surface(0, 0);
    EXPECT_EQ(blended.a, 255);
    EXPECT_GT(blended.r, 50 / 2);
    EXPECT_EQ(Surface(1, 0), (cRGBAPixel{3, 1, 50, 255})) << "only one pixel lay inside";
}

TEST_F(CanvasPixelBlockTest, BlendTwoDrawsOnlyInsideAllThreeImages) {
    auto first = Tagged(6, 6, 10);
    auto second = Tagged(4, 4, 20);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            if (x == 0)
                second->At(x, y) = {0, 0, 0, 0}; // a transparent column shows the first image through
    // From left of and above all three: shifted by 2 and 3.
    mBlock->BlendTwo(first.get(), -2, -3, second.get(), -2, -3, -2, -3, 10, 10);
    EXPECT_EQ(Surface(0, 0), (cRGBAPixel{0, 0, 10, 255}));
    EXPECT_EQ(Surface(1, 0), (cRGBAPixel{1, 0, 20, 255}));
    EXPECT_EQ(Surface(3, 3), (cRGBAPixel{3, 3, 20, 255}));
    EXPECT_EQ(Surface(4, 0), (cRGBAPixel{0, 0, 0, 0})) << "the second image ends at 4";
    // An origin beyond an image's right edge draws nothing.
    mBlock->BlendTwo(first.get(), 6, 0, second.get(), 0, 0, 8, 8, 2, 2);
    EXPECT_EQ(Surface(8, 8), (cRGBAPixel{0, 0, 0, 0}));
}

TEST_F(CanvasPixelBlockTest, ComposeOverIntoPutsTheTopOverTheBottom) {
    auto bottom = Tagged(4, 4, 200);
    cRGBABlock top(4, 4);
    top.At(1, 0) = {0, 0, 255, 255};
    top.At(2, 0) = {0, 0, 100, 128};
    mBlock->ComposeOverInto(bottom.get(), 0, 0, &top, 0, 0, 5, 5, 4, 1);
    EXPECT_EQ(Surface(5, 5), (cRGBAPixel{0, 0, 200, 255}));
    EXPECT_EQ(Surface(6, 5), (cRGBAPixel{0, 0, 255, 255}));
    // 100 + 200 x 127 / 256 = 199; alpha 128 + 255 x 127 / 256 = 254.
    EXPECT_EQ(Surface(7, 5), (cRGBAPixel{2 * 127 / 256, 0, 199, 254}));
    // A rectangle reaching past the images is cut to them.
    mBlock->ComposeOverInto(bottom.get(), 2, 0, &top, 2, 0, 14, 0, 8, 8);
    EXPECT_EQ(Surface(15, 3), (cRGBAPixel{3, 3, 200, 255}));
}

TEST_F(CanvasPixelBlockTest, PutImageCopiesTheSameSizeAndScalesOtherSizesThroughTheImageLibrary) {
    auto same = Tagged(16, 12, 7);
    mBlock->PutImage(same.get());
    EXPECT_EQ(Surface(15, 11), (cRGBAPixel{15, 11, 7, 255}));
    auto halfSize = Tagged(8, 6, 9);
    mBlock->PutImage(halfSize.get());
    EXPECT_EQ(Surface(15, 11), (cRGBAPixel{15, 11, 7, 255})) << "no scaler installed: unchanged";
    static int32_t scaled = 0;
    scaled = 0;
    cCanvasPixelSeams seams;
    seams.blitRectTo = [](const cRGBABlock*, double, double, double width, double, cRGBABlock* destination, int32_t,
                          int32_t, int32_t destWidth, int32_t) {
        EXPECT_EQ(width, 8.0);
        EXPECT_EQ(destWidth, 16);
        ++scaled;
    };
    SetCanvasPixelSeams(seams);
    mBlock->PutImage(halfSize.get());
    EXPECT_EQ(scaled, 1);
    // Reading a whole-pixel rectangle of the same size copies it.
    cRGBABlock target(4, 4);
    mBlock->ReadRect(2, 3, 4, 4, &target, 0, 0, 4, 4);
    EXPECT_EQ(target.At(0, 0), (cRGBAPixel{2, 3, 7, 255}));
}

TEST_F(CanvasPixelBlockTest, MappingChoosesTheMappersQualityAndTheWholeSource) {
    struct cCall {
        int32_t sourceWidth;
        double sourceRight;
        int32_t quality;
    };
    static std::vector<cCall> calls;
    calls.clear();
    cCanvasPixelSeams seams;
    seams.mapQuad = [](const cRGBABlock* source, const cPoint2D(&sourceCorners)[4], cRGBABlock*, const cPoint2D(&)[4],
                       int32_t quality) {
        calls.push_back({source->Width(), sourceCorners[2].x, quality});
    };
    SetCanvasPixelSeams(seams);
    auto source = Tagged(5, 4, 1);
    const cPoint2D corners[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    const cPoint2D area[4] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    mBlock->MapQuadArea(source.get(), area, corners, 0);
    mBlock->MapQuadArea(source.get(), area, corners, 1);
    mBlock->MapQuadArea(source.get(), area, corners, 7);
    mBlock->MapImage(source.get(), corners, 1);
    std::unique_ptr<cPCPixelBlock> other(CreateCanvasPixelBlock(6, 2));
    mBlock->MapBlock(other.get(), corners);
    mBlock->MapBlock(nullptr, corners);
    ASSERT_EQ(calls.size(), 5u);
    const int32_t qualities[5] = {0, 2, 1, 2, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(calls[i].quality, qualities[i]) << i;
    EXPECT_EQ(calls[3].sourceRight, 5.0) << "the whole source image";
    EXPECT_EQ(calls[4].sourceWidth, 6) << "the other block's image";
}

TEST_F(CanvasPixelBlockTest, FlushCopiesRectanglesToTheWindow) {
    OpenWindow();
    auto picture = Tagged(16, 12, 99);
    mBlock->PutImage(picture.get());
    cFlushRect rects[2] = {{2, 3, 100, 200, 4, 5}, {0, 11, 0, 0, 16, 1}};
    EXPECT_TRUE(mBlock->Flush(cFlushRectList{0, 2, rects}));
    EXPECT_TRUE(mDisplay->GetPresentedRects().empty()) << "an empty list draws nothing";
    EXPECT_TRUE(mBlock->Flush(cFlushRectList{2, 2, rects}));
    ASSERT_EQ(mDisplay->GetPresentedRects().size(), 2u);
    EXPECT_EQ(mDisplay->GetPresentedRects()[0], (cDisplayRect{100, 200, 4, 5}));
    EXPECT_EQ(mDisplay->GetScreenValue(100, 200), (99u << 16) | (3u << 8) | 2u);
    EXPECT_EQ(mDisplay->GetScreenValue(103, 204), (99u << 16) | (7u << 8) | 5u);
    EXPECT_EQ(mDisplay->GetScreenValue(15, 0), (99u << 16) | (11u << 8) | 15u) << "a one-row rectangle";
    // Stretched twice as wide and high.
    EXPECT_TRUE(mBlock->FlushScaled(1.99999999, 0, 2, 2, 50, 50, 4, 4));
    EXPECT_EQ(mDisplay->GetScreenValue(50, 50), (99u << 16) | 2u);
    EXPECT_EQ(mDisplay->GetScreenValue(53, 53), (99u << 16) | (1u << 8) | 3u);
}

} // namespace
