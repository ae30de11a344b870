#include "effects/filters/page_flip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "document/frame_commands.h"
#include "document/frame_scope.h"
#include "document/image_operation.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// A 4 x 4 image of one colour with a marker pixel at (x, y).
std::unique_ptr<cRGBABlock> Marked(int32_t x, int32_t y, uint32_t marker) {
    auto image = std::make_unique<cRGBABlock>(4, 4);
    const uint32_t green = kGreen;
    image->Fill(&green);
    image->At(x, y) = ArgbPixel(marker);
    return image;
}

} // namespace

// One image mirrored by each mode; with a field order the top-to-bottom flip keeps every row in its own field, so a
// picture of red even rows and blue odd rows keeps them, where the progressive flip swaps them.
TEST(PageFlip, ImagesAreMirroredByTheModeAndFieldsStayFields) {
    const struct {
        int32_t mode;
        int32_t x;
        int32_t y;
    } marks[] = {{kFlipPageLeftToRight, 3, 0}, {kFlipPageTopToBottom, 0, 3}, {3, 3, 3}};
    for (const auto& c : marks) {
        SCOPED_TRACE(c.mode);
        const std::unique_ptr<cRGBABlock> image = Marked(0, 0, kRed);
        ASSERT_EQ(FlipPageImage(*image, c.mode, 0), 1);
        EXPECT_EQ(image->At(c.x, c.y), ArgbPixel(kRed));
        EXPECT_EQ(image->At(0, 0), ArgbPixel(kGreen));
    }
    for (const int32_t fieldOrder : {0, 1, 2}) {
        SCOPED_TRACE(fieldOrder);
        cRGBABlock rows(4, 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                rows.At(x, y) = ArgbPixel(y % 2 == 0 ? kRed : kBlue);
        ASSERT_EQ(FlipPageImage(rows, kFlipPageTopToBottom, fieldOrder), 1);
        for (int32_t y = 0; y < 4; ++y) {
            const bool red = (y % 2 == 0) == (fieldOrder != 0);
            EXPECT_EQ(rows.At(1, y), ArgbPixel(red ? kRed : kBlue)) << y;
        }
    }
}

namespace {

// A clip whose Sequence layer holds frame 0 and frame 1, frame 2 holding frame 1's image; each image has its marker
// pixel at the top left.
class PageFlipRun : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(4, 4, u"Flips");
        mLayer = mClip->mCurrentLayer;
        ASSERT_EQ(mLayer->mType, cLayer::kTypeSequence);
        ASSERT_TRUE(mLayer->InsertEmptyFrame(0));
        for (int32_t f = 0; f < 2; ++f)
            ASSERT_EQ(mLayer->SetImage(*Marked(0, 0, f == 0 ? kRed : kBlue), f, nullptr), 1);
        ASSERT_TRUE(mLayer->AddExposures(1, 1));
        ASSERT_EQ(mLayer->mLastFrame, 2);
        ASSERT_TRUE(mLayer->IsExposure(2));
        // The images went into the layer directly: the current image is read from it again.
        ReloadCurrentImageBuffer();
    }
    void TearDown() override {
        SetSelectionKind(0);
        cClipTest::TearDown();
    }
    // Where the frame's marker is: 0 top left, 1 top right.
    int32_t MarkerAt(int32_t frame) {
        cRGBABlock image(4, 4);
        EXPECT_EQ(mLayer->GetImage(image, frame), 1);
        const cRGBAPixel marker = ArgbPixel(frame == 0 ? kRed : kBlue);

        return image.At(0, 0) == marker ? 0 : image.At(3, 0) == marker ? 1 : -1;
    }

    cLayer* mLayer = nullptr;
};

} // namespace

// The flip runs over the selected frames, each exposure once (the held frame is not flipped back), as one undo step;
// without a selection over the exposure of the current frame; the current frame stays where it was.
TEST_F(PageFlipRun, FlipsEachExposureOfTheRangeOnceAsOneUndoStep) {
    const struct {
        const char* name;
        bool select;
        int32_t current;
        int32_t count;
        int32_t markers[3]; // after the flip
    } cases[] = {
        {"selection of all frames", true, 0, 3, {1, 1, 1}},
        {"the current frame", false, 0, 1, {1, 0, 0}},
        {"a held frame: its exposure", false, 2, 1, {0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mClip->mCurrentFrame = c.current;
        if (c.select)
            SelectImageRange(0, 2);
        else
            SetSelectionKind(0);
        EXPECT_TRUE(ShouldRefreshAfterImageEdit());
        EXPECT_EQ(FlipPagesX(), c.count);
        EXPECT_EQ(mClip->mCurrentFrame, c.current);
        for (int32_t f = 0; f < 3; ++f)
            EXPECT_EQ(MarkerAt(f), c.markers[f]) << f;
        ASSERT_NE(UndoLastChange(), 0);
        for (int32_t f = 0; f < 3; ++f)
            EXPECT_EQ(MarkerAt(f), 0) << "after the undo " << f;
    }
}

// A locked layer is left alone.
TEST_F(PageFlipRun, ALockedLayerIsNotFlipped) {
    mLayer->mFlags |= cLayer::kFlagLocked;
    SelectImageRange(0, 2);
    EXPECT_EQ(FlipPagesXY(), 0);
    mLayer->mFlags &= ~cLayer::kFlagLocked;
    for (int32_t f = 0; f < 3; ++f)
        EXPECT_EQ(MarkerAt(f), 0) << f;
}
