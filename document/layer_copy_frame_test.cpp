/*
 * Checks how a layer takes over a single frame from another layer of a different size. Source
 * builds a layer with two colour halves and Target one filled with a plain colour; the tests call
 * CopyFrameFrom between them and read the pixels, the range, the mark and the name back from the
 * target. One test runs through the accepted pairs of layer types, the other through pairs that
 * must be refused without a trace.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "document/image_list.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer.h"
#include "image/rgba_block.h"

namespace {

// The channels are in the order blue, green, red, alpha: the left colour is red 200, the right one
// blue 180 with green 40. The old colour differs from both, so a pixel shows whether it was
// replaced.
constexpr cRGBAPixel kLeft{0, 0, 200, 255};
constexpr cRGBAPixel kRight{180, 40, 0, 255};
constexpr cRGBAPixel kOld{90, 90, 90, 90};

// Left half one colour, right half the other.
std::unique_ptr<cRGBABlock> Halves(int32_t size, cRGBAPixel left, cRGBAPixel right) {
    // For an odd size the division rounds down, so the right half is one column wider: size 5 has
    // columns 0-1 left and 2-4 right.
    auto image = std::make_unique<cRGBABlock>(size, size);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            image->At(x, y) = x < size / 2 ? left : right;
        }
    }
    return image;
}

// Every row shows left up to column 33 and right from column 36 (the two columns at the edge may mix), within 1.
::testing::AssertionResult ShowsHalves(const cRGBABlock& image, cRGBAPixel left, cRGBAPixel right) {
    // Scaling may round a channel up or down by one, so an exact comparison would be too strict.
    auto near = [](cRGBAPixel p, cRGBAPixel q) {
        return std::abs(p.b - q.b) <= 1 && std::abs(p.g - q.g) <= 1 && std::abs(p.r - q.r) <= 1 &&
               std::abs(p.a - q.a) <= 1;
    };
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            if ((x <= 33 && !near(image.At(x, y), left)) || (x >= 36 && !near(image.At(x, y), right))) {
                const cRGBAPixel p = image.At(x, y);
                // The channels are cast to int so that the message shows numbers instead of
                // characters.
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p.b) << " "
                                                     << int(p.g) << " " << int(p.r) << " " << int(p.a);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class LayerCopyFrame : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no layer is built without an open
    // map.
    void SetUp() override { ASSERT_TRUE(mDiskMap.IsOpen()); }

    // A one-frame layer of the type and size showing Halves(kLeft, kRight) at frame 0, marked 5 and named "N". A
    // Scribbles layer shows that as its result and keeps the colours the other way round as its source image.
    static std::unique_ptr<cLayer> Source(int32_t type, int32_t size) {
        auto layer = std::make_unique<cLayer>(nullptr, size, size, type);
        if (type == cLayer::kTypeScribbles) {
            // With the colours swapped between the two lists, the halves seen in the target tell
            // which list the copy read.
            EXPECT_EQ(layer->mScribblesResult->SetImage(*Halves(size, kLeft, kRight), 0), 1);
            EXPECT_EQ(layer->SetImage(*Halves(size, kRight, kLeft), 0, nullptr), 1);
        } else {
            EXPECT_EQ(layer->SetImage(*Halves(size, kLeft, kRight), 0, nullptr), 1);
        }
        // Every source gets a mark and a name, so a target without them shows that the copy left
        // them out, not that they were missing.
        layer->SetImageMark(0, 5);
        layer->SetImageName(0, cWString(u"N"));
        return layer;
    }

    // A layer of kSize with frames 0 and 1 (one frame for an Image layer) holding kOld.
    static std::unique_ptr<cLayer> Target(int32_t type) {
        auto layer = std::make_unique<cLayer>(nullptr, kTwoTileSide, kTwoTileSide, type);
        cRGBABlock old(kTwoTileSide, kTwoTileSide);
        FillPixel(old, kOld);
        EXPECT_EQ(layer->SetImage(old, 0, nullptr), 1);
        // An Image layer holds a single picture, so the second frame is added to the other types
        // only.
        if (type != cLayer::kTypeImage) {
            EXPECT_TRUE(layer->InsertEmptyFrame(0));
            EXPECT_EQ(layer->SetImage(old, 1, nullptr), 1);
        }
        return layer;
    }

    // As a fixture member it is constructed before the test body builds its layers and destroyed
    // after they are gone.
    cScopedDiskMap mDiskMap;
};

TEST_F(LayerCopyFrame, FramesOfAnotherSizeAreScaledToTheLayer) {
    constexpr int32_t I = cLayer::kTypeImage, S = cLayer::kTypeSequence, B = cLayer::kTypeScribbles;
    struct cCase {
        const char* name;
        int32_t targetType, sourceType, sourceSize;
        bool markAndName;
    };
    // Each row gives the target, the source and its size. The last column is false as soon as
    // either side is an Image layer, and true for every other pair here.
    const cCase cases[] = {
        {"Image from a larger Sequence", I, S, 2 * kTwoTileSide, false},
        {"Image from a smaller Image", I, I, kTwoTileSide / 2 + 1, false},
        {"Image from a larger Scribbles result", I, B, 2 * kTwoTileSide, false},
        {"Sequence from a larger Sequence", S, S, 2 * kTwoTileSide, true},
        {"Sequence from a smaller Sequence", S, S, kTwoTileSide / 2 + 1, true},
        {"Sequence from a larger Image", S, I, 2 * kTwoTileSide, false},
        {"Sequence from a larger Scribbles result", S, B, 2 * kTwoTileSide, true},
        {"Scribbles from a larger Scribbles source image", B, B, 2 * kTwoTileSide, true},
        {"Scribbles from a smaller Scribbles source image", B, B, kTwoTileSide / 2 + 1, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<cLayer> source = Source(c.sourceType, c.sourceSize);
        std::unique_ptr<cLayer> target = Target(c.targetType);
        // An Image layer has its one picture replaced at frame 0. The others get the new frame at
        // 1, between two old frames, so that an insertion differs visibly from an overwrite.
        const int32_t frame = c.targetType == I ? 0 : 1;
        const int32_t lastBefore = target->mLastFrame;
        ASSERT_TRUE(target->CopyFrameFrom(frame, *source, 0));

        cRGBABlock image(kTwoTileSide, kTwoTileSide);
        if (c.targetType == B) {
            // The source image is scaled in; the result list gets an empty entry beside it.
            ASSERT_EQ(target->GetEditImage(image, frame), 1);
            // The halves appear swapped because Scribbles to Scribbles copies the source image,
            // whereas the other targets receive the result picture.
            EXPECT_TRUE(ShowsHalves(image, kRight, kLeft));
            ASSERT_EQ(target->mScribblesResult->Count(), target->mScribblesSource->Count());
            EXPECT_TRUE(target->mScribblesResult->IsImageEmpty(frame));
        } else {
            ASSERT_EQ(target->GetImage(image, frame), 1);
            EXPECT_TRUE(ShowsHalves(image, kLeft, kRight));
        }
        if (c.targetType != I) {
            // Inserted: the former frame moved one on.
            EXPECT_EQ(target->mLastFrame, lastBefore + 1);
            ASSERT_EQ(target->GetEditImage(image, frame + 1), 1);
            // The bottom-right pixel lies in the half that a scaled picture would paint blue, so
            // the old colour proves that frame 1 moved to 2 untouched.
            EXPECT_EQ(image.At(kTwoTileSide - 1, kTwoTileSide - 1), kOld);
        }
        EXPECT_EQ(target->GetImageMark(frame), c.markAndName ? 5u : 0u);
        EXPECT_EQ(target->GetImageName(frame), c.markAndName ? cWString(u"N") : cWString());
    }
}

TEST_F(LayerCopyFrame, SourcesWithoutImagesOfAnotherSizeChangeNothing) {
    // The refusal has to come from the type: the first test shows that the same doubled size is
    // accepted from layers with pictures.
    cLayer video(nullptr, 2 * kTwoTileSide, 2 * kTwoTileSide, cLayer::kTypeVideo);
    std::unique_ptr<cLayer> largerSequence = Source(cLayer::kTypeSequence, 2 * kTwoTileSide);
    for (int32_t type : {cLayer::kTypeImage, cLayer::kTypeSequence}) {
        SCOPED_TRACE(type);
        std::unique_ptr<cLayer> target = Target(type);
        const int32_t last = target->mLastFrame;
        EXPECT_FALSE(target->CopyFrameFrom(0, video, 0));
        EXPECT_EQ(target->mLastFrame, last);
        cRGBABlock image(kTwoTileSide, kTwoTileSide);
        // A refused copy must leave the pixels alone as well as the range.
        ASSERT_EQ(target->GetImage(image, 0), 1);
        EXPECT_EQ(image.At(0, 0), kOld);
    }
    // A Scribbles layer takes frames of Scribbles layers only.
    std::unique_ptr<cLayer> scribbles = Target(cLayer::kTypeScribbles);
    // The same kind of source is accepted by Image and Sequence targets above, so the refusal
    // depends on the target. The last frame stays at 1, so no empty frame was inserted either.
    EXPECT_FALSE(scribbles->CopyFrameFrom(0, *largerSequence, 0));
    EXPECT_EQ(scribbles->mLastFrame, 1);
}

} // namespace
