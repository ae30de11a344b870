#include "document/storyboard/project_crop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/image_list.h"
#include "document/internal/layer_test_constants.h"
#include "document/internal/project_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/value_array.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

constexpr cRGBAPixel kLeftMark{'l', 'l', 'l', 255};
constexpr cRGBAPixel kRightMark{'r', 'r', 'r', 255};

class ProjectCrop : public cProjectTest {
protected:
    // A 16 x 8 document whose clip holds a Sequence "ab-c": frame 0 is 'l' on its left half and 'r' on its right
    // half, the others plain letters; frame 2 holds frame 1's drawing.
    cStoryboard* Source() {
        auto* document = new cStoryboard(16, 8, 24.0, 1.0, 0, 0, false);
        mDrawing = document->GetShot(0)->GetDrawing(0);
        mContent = mDrawing->mContent;
        mLayer = mContent->mCurrentLayer;
        LayPattern(mLayer, "ab-c");
        cRGBABlock halves(16, 8);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x)
                halves.At(x, y) = x < 8 ? kLeftMark : kRightMark;
        EXPECT_EQ(mLayer->SetImage(halves, 0, nullptr), 1);
        mLayer->SetImageMark(3, 5);
        document->Activate();
        return document;
    }

    cStoryboard::cDrawing* mDrawing = nullptr;
    cMultiProject* mContent = nullptr;
    cLayer* mLayer = nullptr;
};

// Every image is the rectangle cut out of the source, outside the source transparent, multiplied by the selection
// when one is given; exposures stay exposures and marks go along; the source project is left as it was and its
// history gets no step that would change it.
TEST_F(ProjectCrop, ImagesAreCutOutAndMasked) {
    struct cCase {
        const char* name;
        int32_t width, height, x, y;
        int32_t mask; // -1: no selection; else the coverage of the selection's left 10 columns (0 right of them)
        cRGBAPixel first;     // at (1, 1) of the first image
        cRGBAPixel firstLast; // at (width - 1, height - 1) of the first image
    };
    const cCase cases[] = {
        {"right half", 8, 4, 8, 2, -1, kRightMark, kRightMark},
        {"left half", 8, 8, 0, 0, -1, kLeftMark, kLeftMark},
        {"past the left edge", 8, 8, -4, 0, -1, kClearPixel, kLeftMark},
        {"half covered", 8, 4, 4, 2, 128, cRGBAPixel{54, 54, 54, 128}, kClearPixel},
        {"fully covered", 8, 4, 4, 2, 255, kLeftMark, kClearPixel},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cStoryboard* source = Source();
        mContent->mCameraPath.mPoints.push_back(cPlacement{10.0, 6.0, 0.0, 1.0});
        cMask8Block selection(16, 8, 1);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 10; ++x)
                selection.Row(y)[x] = uint8_t(c.mask);
        const int32_t counter = source->GetUndoHistory()->GetChangeCounter();

        cStoryboard* cropped = source->CropToNewProject(c.width, c.height, c.x, c.y, c.mask < 0 ? nullptr : &selection);
        ASSERT_NE(cropped, nullptr);
        EXPECT_EQ(cropped->GetWidth(), c.width);
        EXPECT_EQ(cropped->GetHeight(), c.height);
        ASSERT_EQ(cropped->GetDrawingCount(), 1);
        const cMultiProject* content = cropped->GetDrawingAt(0)->GetContent();
        const cLayer* layer = content->mCurrentLayer;
        ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
        EXPECT_EQ(layer->mWidth, c.width);
        EXPECT_EQ(layer->mFirstFrame, 0);
        EXPECT_EQ(layer->mLastFrame, 3);
        EXPECT_FALSE(layer->IsExposure(1));
        EXPECT_TRUE(layer->IsExposure(2));
        EXPECT_EQ(layer->GetImageMark(3), 5u);
        cRGBABlock image(c.width, c.height);
        ASSERT_EQ(layer->GetImage(image, 0), 1);
        EXPECT_EQ(image.At(1, 1), c.first);
        EXPECT_EQ(image.At(c.width - 1, c.height - 1), c.firstLast);
        ASSERT_EQ(content->mCameraPath.mPoints.size(), 1u);
        EXPECT_DOUBLE_EQ(content->mCameraPath.mPoints[0].x, 10.0 - c.x);
        EXPECT_DOUBLE_EQ(content->mCameraPath.mPoints[0].y, 6.0 - c.y);

        // The source is unchanged, and undoing whatever the crop left on its history changes nothing.
        EXPECT_LE(source->GetUndoHistory()->GetChangeCounter(), counter + 1);
        UndoLastChange();
        EXPECT_EQ(PatternOf(mLayer), "lb-c");
        cRGBABlock original(16, 8);
        ASSERT_EQ(mLayer->GetImage(original, 0), 1);
        EXPECT_EQ(original.At(15, 7), kRightMark);
        EXPECT_DOUBLE_EQ(mContent->mCameraPath.mPoints[0].x, 10.0);
        EXPECT_EQ(cropped->GetDrawingAt(0)->GetContent()->mCurrentLayer->mWidth, c.width);
        CloseDocumentsOpenedSince(mDocumentsBefore);
    }
}

// The layers keep their order and kinds; a Scribbles layer takes its source from the copy of the layer it drew
// from, two places above it.
TEST_F(ProjectCrop, LayersKeepTheirOrderAndScribblesTheirSources) {
    cStoryboard* source = Source();
    cLayer* middle = CreateLayer(mContent, nullptr, cLayer::kTypeImage);
    cLayer* top = CreateLayer(mContent, nullptr, cLayer::kTypeSequence);
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(top, nullptr);
    auto* scribbles = new cLayer(mContent, 16, 8, cLayer::kTypeScribbles);
    cMultiProject::InsertLayerAfter(mContent, mLayer, scribbles);
    scribbles->AddScribblesSource(middle->mId);
    top->mName = cWString(u"top");
    scribbles->mName = cWString(u"scribbles");

    cStoryboard* cropped = source->CropToNewProject(8, 4, 2, 2, nullptr);
    ASSERT_NE(cropped, nullptr);
    const cMultiProject* content = cropped->GetDrawingAt(0)->GetContent();
    std::string order;
    for (const cLayer* layer = content->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next))
        order += std::to_string(layer->mType);
    const std::string expected = std::to_string(cLayer::kTypeSequence) + std::to_string(cLayer::kTypeImage) +
                                 std::to_string(cLayer::kTypeSequence) + std::to_string(cLayer::kTypeScribbles);
    EXPECT_EQ(order, expected);
    const cLayer* copiedMiddle = cMultiProject::GetLayerAt(content, 1);
    const cLayer* copiedScribbles = cMultiProject::GetLayerAt(content, 3);
    ASSERT_NE(copiedScribbles, nullptr);
    EXPECT_TRUE(copiedScribbles->mName == cWString(u"scribbles"));
    cValueArray<int32_t> sources;
    copiedScribbles->GetScribblesSources(sources);
    ASSERT_EQ(sources.Count(), 1);
    EXPECT_EQ(sources[0], copiedMiddle->mId);
    EXPECT_NE(sources[0], middle->mId);
    EXPECT_EQ(copiedScribbles->mScribblesResult->Width(), 8);
}

// What lies over the picture moves with the rectangle: the guides by (-x, -y); the spare image kept with the clip is
// cut out like the layers' images; a Scribbles layer keeps its background entry.
TEST_F(ProjectCrop, GuidesSpareImageAndScribblesBackgroundFollowTheRectangle) {
    // The guide lists are stand-in addresses that are never read; their moves are recorded.
    struct cGuideLists : nGuidelines::cGuidelineHooks {
        cGuidelines* CreateList(cMultiProject* clip) override {
            (void)clip;
            return reinterpret_cast<cGuidelines*>(&token);
        }
        char token = 0;
    };
    // Static: the clips that hold the stand-in lists may be closed after this function returns.
    static cGuideLists guides;
    static std::vector<std::pair<double, double>> moves;
    moves.clear();
    nGuidelines::InstallHooks(&guides);
    SetCropGuidelineMover([](cGuidelines& list, double dx, double dy) {
        (void)list;
        moves.push_back({dx, dy});
    });
    cStoryboard* source = Source();
    mContent->mGuidelines = guides.CreateList(mContent);
    cRGBABlock halves(16, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            halves.At(x, y) = x < 8 ? kLeftMark : kRightMark;
    mContent->mStoredSpareImage = new cImageList("", 16, 8, 1.0);
    ASSERT_NE(mContent->mStoredSpareImage->InsertImage(&halves, -1), 0u);
    auto* scribbles = new cLayer(mContent, 16, 8, cLayer::kTypeScribbles);
    cMultiProject::InsertLayerAfter(mContent, mLayer, scribbles);
    cScribblesColor background = *scribbles->GetScribblesBackground();
    background.mColor = 0xff123456;
    background.mName = cWString(u"Paper");
    scribbles->SetScribblesBackground(background);

    cStoryboard* cropped = source->CropToNewProject(8, 4, 6, 2, nullptr);
    ASSERT_NE(cropped, nullptr);
    cMultiProject* content = cropped->GetDrawingAt(0)->mContent;
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_DOUBLE_EQ(moves[0].first, -6.0);
    EXPECT_DOUBLE_EQ(moves[0].second, -2.0);
    ASSERT_NE(content->mStoredSpareImage, nullptr);
    EXPECT_NE(content->mStoredSpareImage, mContent->mStoredSpareImage);
    ASSERT_EQ(content->mStoredSpareImage->Count(), 1);
    cRGBABlock spare(8, 4);
    ASSERT_EQ(content->mStoredSpareImage->GetImage(&spare, 0), 1);
    EXPECT_EQ(spare.At(1, 0), kLeftMark);
    EXPECT_EQ(spare.At(2, 3), kRightMark);
    const cLayer* copiedScribbles = cMultiProject::GetLayerAt(content, 1);
    ASSERT_NE(copiedScribbles, nullptr);
    ASSERT_NE(copiedScribbles->GetScribblesBackground(), nullptr);
    EXPECT_EQ(copiedScribbles->GetScribblesBackground()->mColor, 0xff123456u);
    EXPECT_TRUE(copiedScribbles->GetScribblesBackground()->mName == cWString(u"Paper"));
    // The source's own spare image and guides are as they were.
    ASSERT_EQ(mContent->mStoredSpareImage->GetImage(&halves, 0), 1);
    EXPECT_EQ(halves.At(15, 7), kRightMark);

    CloseDocumentsOpenedSince(mDocumentsBefore);
    nGuidelines::InstallHooks(nullptr);
    SetCropGuidelineMover(nullptr);
}

} // namespace
