#include "document/camera/camera_render.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

#include "document/storyboard/document_conversion.h"
#include "document/image_list.h"
#include "document/internal/project_test_support.h"
#include "document/internal/timing_pattern_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "image/rgba_block.h"

namespace {

class CameraRender : public cProjectTest {
protected:
    // A 16 x 8 document at 24 frames a second whose one clip holds a Sequence laid out by the pattern from frame
    // first on; its camera films at cameraRate.
    cStoryboard* Source(const std::string& pattern, int32_t first, double cameraRate) {
        auto* document = new cStoryboard(16, 8, 24.0, 1.0, 0, 0, false);
        document->GetCamera().frameRate = cameraRate;
        mDrawing = document->GetShot(0)->GetDrawing(0);
        mContent = mDrawing->mContent;
        mLayer = mContent->mCurrentLayer;
        LayPattern(mLayer, pattern);
        mLayer->mLastFrame += first - mLayer->mFirstFrame;
        mLayer->mFirstFrame = first;
        return document;
    }

    // The letters the images of a list show at their centres ('.' for a transparent one).
    static std::string Letters(cImageList& list) {
        std::string letters;
        cRGBABlock image(list.Width(), list.Height());
        for (int32_t i = 0; i < list.Count(); ++i) {
            list.GetImage(&image, i);
            const cRGBAPixel centre = image.At(list.Width() / 2, list.Height() / 2);
            letters += centre.a == 0 ? '.' : char(centre.r);
        }
        return letters;
    }

    cStoryboard::cDrawing* mDrawing = nullptr;
    cMultiProject* mContent = nullptr;
    cLayer* mLayer = nullptr;
};

// Each clip's layers are filmed at the camera's rate over their whole span, at least one image; the frame numbers
// that point into the clip (its marks, bookmarks and the layer's start) move with the new timing.
TEST_F(CameraRender, ClipsAreFilmedAtTheCameraRate) {
    struct cCase {
        double cameraRate;
        const char* pattern;
        int32_t first;
        const char* filmed;
        int32_t filmedFirst;
        int32_t bookmark;
        int32_t markIn;
        int32_t markOut;
    };
    const cCase cases[] = {
        {24.0, "abcd", 2, "abcd", 2, 3, 1, 4},
        {48.0, "abcd", 2, "aabbccdd", 4, 6, 2, 8},
        {12.0, "abcd", 2, "ac", 1, 2, 1, 2},
        // A layer of one frame gives one image even when the new rate rounds its length to 0.
        {12.0, "a", 0, "a", 0, 2, 1, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.cameraRate);
        cStoryboard* source = Source(c.pattern, c.first, c.cameraRate);
        mContent->mMarks.Append(3);
        mDrawing->SetMarkInEnabled(true);
        mDrawing->SetMarkInFrame(1);
        mDrawing->SetMarkOutEnabled(true);
        mDrawing->SetMarkOutFrame(4);
        mDrawing->SetNote(cWString(u"note"));

        cStoryboard* filmed = source->RenderThroughCamera(true);
        ASSERT_NE(filmed, nullptr);
        EXPECT_DOUBLE_EQ(filmed->GetFrameRate(), c.cameraRate);
        ASSERT_EQ(filmed->GetDrawingCount(), 1);
        const cStoryboard::cDrawing* drawing = filmed->GetDrawingAt(0);
        const cMultiProject* content = drawing->GetContent();
        const cLayer* layer = content->FirstLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->mType, cLayer::kTypeSequence);
        EXPECT_EQ(layer->mFirstFrame, c.filmedFirst);
        EXPECT_EQ(Letters(*layer->mSequenceImages), c.filmed);
        ASSERT_EQ(content->mMarks.Count(), 1);
        EXPECT_EQ(content->mMarks[0], c.bookmark);
        EXPECT_EQ(drawing->GetMarkInPosition(), c.markIn);
        EXPECT_EQ(drawing->GetMarkOutFrame(), c.markOut);
        EXPECT_TRUE(drawing->GetNote() == cWString(u"note"));
        CloseDocumentsOpenedSince(mDocumentsBefore);
    }
}

// The camera's key places and scales what it sees: a camera of half the size centred on the right half of the clip
// fills the output with that half.
TEST_F(CameraRender, TheCameraKeyChoosesWhatIsSeen) {
    cStoryboard* source = Source("a", 0, 24.0);
    cRGBABlock image(16, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            image.At(x, y) = x < 8 ? cRGBAPixel{'l', 'l', 'l', 255} : cRGBAPixel{'r', 'r', 'r', 255};
    ASSERT_EQ(mLayer->SetImage(image, 0, nullptr), 1);
    cPoint2D corners[4];
    EXPECT_FALSE(GetClipCameraCorners(mContent, 0.0, corners));
    EXPECT_DOUBLE_EQ(corners[0].x, 0.0);
    EXPECT_DOUBLE_EQ(corners[2].x, 16.0);
    EXPECT_DOUBLE_EQ(corners[2].y, 8.0);

    mContent->mCameraPath.mPoints.push_back(cPlacement{12.0, 4.0, 0.0, 0.5});
    ASSERT_TRUE(GetClipCameraCorners(mContent, 0.0, corners));
    EXPECT_DOUBLE_EQ(corners[0].x, 8.0);
    EXPECT_DOUBLE_EQ(corners[0].y, 2.0);
    EXPECT_DOUBLE_EQ(corners[2].x, 16.0);
    EXPECT_DOUBLE_EQ(corners[2].y, 6.0);

    cRGBABlock output(16, 8);
    ASSERT_EQ(mDrawing->RenderCamera(24.0, 0, output, 0.0, false, 0), 0);
    for (int32_t x = 1; x < 15; ++x)
        EXPECT_EQ(output.At(x, 4).r, 'r') << x;

    cStoryboard* filmed = source->RenderThroughCamera(true);
    ASSERT_NE(filmed, nullptr);
    cImageList* list = filmed->GetDrawingAt(0)->GetContent()->FirstLayer()->mSequenceImages;
    cRGBABlock frame(16, 8);
    ASSERT_EQ(list->Count(), 1);
    list->GetImage(&frame, 0);
    for (int32_t x = 1; x < 15; ++x)
        EXPECT_EQ(frame.At(x, 4).r, 'r') << x;
}

// The whole storyboard becomes one image sequence covering every clip: one image per storyboard frame at the same
// rate, two at twice the rate.
TEST_F(CameraRender, TheStoryboardBecomesOneSequence) {
    struct cCase {
        double cameraRate;
        const char* filmed;
    };
    const cCase cases[] = {{24.0, "abcxy"}, {48.0, "aabbccxxyy"}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.cameraRate);
        cStoryboard* source = Source("abc", 0, c.cameraRate);
        cStoryboard::cDrawing* second = source->GetShot(0)->InsertNewDrawing(1);
        LayPattern(second->mContent->mCurrentLayer, "xy");

        cStoryboard* filmed = source->RenderThroughCamera(false);
        ASSERT_NE(filmed, nullptr);
        ASSERT_EQ(filmed->GetDrawingCount(), 1);
        const cLayer* layer = filmed->GetDrawingAt(0)->GetContent()->mCurrentLayer;
        EXPECT_EQ(layer->mFirstFrame, 0);
        EXPECT_EQ(Letters(*layer->mSequenceImages), c.filmed);
        CloseDocumentsOpenedSince(mDocumentsBefore);
    }
}

// Drawings of one row each (frame k a line across row 3 + 64k, so that each lies in tiles of its own and leaves the
// others empty) retimed from 24 to 12 frames a second blend in pairs, and filming the result at 24 frames a second
// shows each blend twice: film image i holds the lines of drawings 2 (i / 2) and 2 (i / 2) + 1 at half their
// opacity, and no trace of any other drawing (images reused from frame to frame once kept the lines of earlier
// frames where the next frame's tiles were empty).
TEST_F(CameraRender, RetimedDrawingsAreFilmedAsTheirBlendedPairsOnly) {
    constexpr int32_t kDrawings = 8;
    constexpr int32_t kSpacing = 64;
    constexpr int32_t kWidth = 64;
    constexpr int32_t kHeight = kDrawings * kSpacing;
    auto* source = new cStoryboard(kWidth, kHeight, 24.0, 1.0, 0, 0, false);
    cLayer* layer = source->GetShot(0)->GetDrawing(0)->mContent->mCurrentLayer;
    LayPattern(layer, "abcdefgh");
    for (int32_t k = 0; k < kDrawings; ++k) {
        cRGBABlock drawing(kWidth, kHeight);
        drawing.Clear();
        for (int32_t x = 2; x < 62; ++x)
            drawing.At(x, 3 + kSpacing * k) = cRGBAPixel{0, 0, 0, 255};
        ASSERT_EQ(layer->SetImage(drawing, k, nullptr), 1);
    }
    cStoryboard* retimed =
        CreateConvertedCopy(source, kWidth, kHeight, 0, 1.0, 12.0, kConvertTimeStretch | kConvertBlend);
    ASSERT_NE(retimed, nullptr);
    EXPECT_EQ(retimed->GetDrawingAt(0)->GetContent()->mCurrentLayer->mLastFrame, 3);
    retimed->GetCamera().frameRate = 24.0;
    cStoryboard* filmed = retimed->RenderThroughCamera(true);
    ASSERT_NE(filmed, nullptr);
    cImageList* list = filmed->GetDrawingAt(0)->GetContent()->FirstLayer()->mSequenceImages;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), kDrawings);
    cRGBABlock image(kWidth, kHeight);
    for (int32_t i = 0; i < kDrawings; ++i) {
        ASSERT_EQ(list->GetImage(&image, i), 1);
        for (int32_t k = 0; k < kDrawings; ++k) {
            const int32_t alpha = image.At(32, 3 + kSpacing * k).a;
            if (k / 2 == i / 2) {
                EXPECT_NEAR(alpha, 128, 2) << "image " << i << " drawing " << k;
            } else {
                EXPECT_EQ(alpha, 0) << "image " << i << " drawing " << k;
            }
        }
        // Between the lines nothing is drawn.
        EXPECT_EQ(image.At(32, 35).a, 0) << i;
    }
}

} // namespace
