/*
 * Exercises the custom brush of the context, its reference-counted record and the bounds helper.
 * The fixture opens a 16 x 12 clip and installs a tool-selection hook whose call count and answer
 * live in file-level variables, so a test can make the tool refuse. Brushes given to the setters
 * belong to the context and go in TearDown, while a record from Create that stays with a test is
 * released by that test. Generated animation frames differ in colour, so one pixel tells which
 * frame was decoded.
 */
#include "document/custom_brush.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

void Fill(cRGBABlock& image, uint32_t value) {
    image.Fill(&value);
}

// A list of `count` frames of width x height, frame n filled with 0xFF000000 + n + 1.
cImageList* MakeFrames(int32_t width, int32_t height, int32_t count) {
    auto* list = new cImageList("frames", width, height, 1.0);
    cRGBABlock frame(width, height);
    for (int32_t n = 0; n < count; ++n) {
        Fill(frame, 0xFF000000u + uint32_t(n + 1));
        // The position passed is that of the frame before, so the first frame goes in at -1. One
        // block is refilled for every frame, so the tests rely on the list keeping the pixels as
        // they are at the call.
        EXPECT_NE(list->InsertImage(&frame, n - 1), 0u);
    }
    return list;
}

int32_t gLoads = 0;
int32_t gSelects = 0;
// What the hook answers to the brush setters; false plays a tool that refuses to be selected.
bool gSelectAnswer = true;

class CustomBrush : public cClipTest {
protected:
    void SetUp() override {
        // A fatal failure inside a helper only leaves the helper; the macro makes SetUp stop too,
        // instead of going on without a clip.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 12, u"clip"));
        gLoads = 0;
        gSelects = 0;
        gSelectAnswer = true;
        SetSelectCustomBrushToolHook([] {
            ++gSelects;
            return gSelectAnswer;
        });
    }
    void TearDown() override {
        ReleaseCustomBrush();
        // The hooks are set through free functions and would otherwise carry over into the next
        // test.
        SetSelectCustomBrushToolHook(nullptr);
        SetCustomBrushFrameLoader(nullptr);
        cClipTest::TearDown();
    }
};

TEST_F(CustomBrush, NullRecordsAnswerTheSafeValues) {
    EXPECT_EQ(GetCustomBrushFrame(nullptr, -1), nullptr);
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(nullptr), 1);
    EXPECT_EQ(cCustomBrushImage::AppendFrame(nullptr), 0u);
    EXPECT_EQ(cCustomBrushImage::AddRef(nullptr), nullptr);
    cCustomBrushImage::Release(nullptr);
    // No brush has a size of -5, so the value shows that a failed query leaves its output alone.
    int32_t width = -5;
    int32_t height = -5;
    EXPECT_FALSE(GetCustomBrushSize(width, height));
    EXPECT_EQ(width, -5);
    EXPECT_EQ(GetCustomBrushImageCount(), 1);
    EXPECT_EQ(FindCustomBrushImage(), nullptr);
    EXPECT_EQ(GetContextCustomBrush(), nullptr);
}

TEST_F(CustomBrush, AStillImageBecomesTheBrushPlacedByItsCentre) {
    auto* image = new cRGBABlock(10, 7);
    Fill(*image, 0xFF102030u);
    ASSERT_TRUE(SetCustomBrushFromImage(image, 40, 50));
    EXPECT_EQ(gSelects, 1);
    cCustomBrushImage* brush = GetContextCustomBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush, FindCustomBrushImage());
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 7);
    EXPECT_EQ(GetCustomBrushImageCount(), 1);
    // The same pointer comes back: the setter took the block over without copying it, so the test
    // must not delete it.
    EXPECT_EQ(GetCustomBrushFrame(brush, -1), image);
    EXPECT_EQ(brush->FrameRate(), 24.0);
    int32_t x = 0, y = 0, hx = 0, hy = 0;
    GetCustomBrushPlacement(x, y, hx, hy);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    // The offsets are the size halved in whole numbers: 10 gives 5 and 7 gives 3.
    EXPECT_EQ(hx, 5);
    EXPECT_EQ(hy, 3);
    // A still brush keeps its picture through Unload and takes no frames.
    brush->Unload();
    EXPECT_EQ(GetCustomBrushFrame(brush, -1), image);
    // The result is nonzero although nothing was added, so it does not prove that the brush grew.
    EXPECT_EQ(cCustomBrushImage::AppendFrame(brush), 1u);
    EXPECT_EQ(cCustomBrushImage::GetFrameCount(brush), 1);
}

TEST_F(CustomBrush, ARefusedToolKeepsTheOldBrushAndFreesTheNewImage) {
    ASSERT_TRUE(SetCustomBrushFromImage(new cRGBABlock(4, 4)));
    cCustomBrushImage* old = FindCustomBrushImage();
    gSelectAnswer = false;
    // Freed by the refusal (the sanitizer reports a leak otherwise).
    EXPECT_FALSE(SetCustomBrushFromImage(new cRGBABlock(8, 8)));
    EXPECT_FALSE(SetCustomBrushAnimation(MakeFrames(4, 4, 2)));
    EXPECT_EQ(FindCustomBrushImage(), old);
    gSelectAnswer = true;
    // With the tool willing again, the arguments themselves cause the refusals: null, a block
    // without area and a list without frames.
    EXPECT_FALSE(SetCustomBrushFromImage(nullptr));
    EXPECT_FALSE(SetCustomBrushFromImage(new cRGBABlock(0, 0)));
    EXPECT_FALSE(SetCustomBrushAnimation(new cImageList("empty", 4, 4, 1.0)));
    EXPECT_EQ(FindCustomBrushImage(), old);
}

TEST_F(CustomBrush, AnAnimationDecodesAFrameOnlyWhenTheFrameChanges) {
    ASSERT_TRUE(SetCustomBrushAnimation(MakeFrames(6, 5, 3), 1, 2));
    cCustomBrushImage* brush = FindCustomBrushImage();
    EXPECT_EQ(GetCustomBrushImageCount(), 3);
    // -1 on a brush that holds no frame yet decodes frame 0.
    cRGBABlock* image = GetCustomBrushFrame(brush, -1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelAt(*image, 3, 3), 0xFF000001u);
    EXPECT_EQ(brush->CurrentFrame(), 0);
    EXPECT_EQ(PixelAt(*GetCustomBrushFrame(brush, 2), 0, 0), 0xFF000003u);
    // The same frame again is not decoded: a painted pixel stays.
    image->At(0, 0) = cRGBAPixel{1, 2, 3, 4};
    EXPECT_EQ(PixelAt(*GetCustomBrushFrame(brush, 2), 0, 0), PixelAt(*image, 0, 0));
    EXPECT_EQ(PixelAt(*GetCustomBrushFrame(brush, -1), 0, 0), PixelAt(*image, 0, 0));
    // A copy of another frame leaves the current one; a copy to another size is scaled.
    cRGBABlock copy(12, 10);
    EXPECT_TRUE(brush->CopyFrameTo(1, &copy));
    // Pixel 11, 9 lies outside the 6 x 5 source, so its colour shows that the picture was
    // stretched over the whole copy.
    EXPECT_EQ(PixelAt(copy, 11, 9), 0xFF000002u);
    EXPECT_EQ(brush->CurrentFrame(), 2);
    // Appending the current image adds a fourth frame and makes it current.
    EXPECT_NE(cCustomBrushImage::AppendFrame(brush), 0u);
    EXPECT_EQ(GetCustomBrushImageCount(), 4);
    EXPECT_EQ(brush->CurrentFrame(), 3);
}

TEST_F(CustomBrush, FramesOfAFileAreReadOnFirstUseAndAgainAfterUnload) {
    SetCustomBrushFrameLoader([](const char* path) -> cImageList* {
        ++gLoads;
        EXPECT_STREQ(path, "/brushes/walk.gif");
        return MakeFrames(4, 4, 2);
    });
    cCustomBrushImage* brush = cCustomBrushImage::Create(4, 4, 1.0, false);
    ASSERT_NE(brush, nullptr);
    brush->SetFrames(nullptr, "/brushes/walk.gif");
    EXPECT_EQ(gLoads, 0);
    // From here the context holds the record, so the test does not release it.
    ASSERT_TRUE(SetCustomBrush(brush));
    EXPECT_EQ(GetCustomBrushImageCount(), 2);
    EXPECT_EQ(gLoads, 1);
    EXPECT_EQ(PixelAt(*GetCustomBrushFrame(brush, 1), 0, 0), 0xFF000002u);
    brush->Unload();
    EXPECT_EQ(brush->Frames(), nullptr);
    // After an Unload -1 decodes the frame that was current.
    EXPECT_EQ(PixelAt(*GetCustomBrushFrame(brush, -1), 0, 0), 0xFF000002u);
    // One load came before the Unload and one after it; the request for frame 1 in between used
    // the list already read.
    EXPECT_EQ(gLoads, 2);
}

TEST_F(CustomBrush, UnloadKeepsTheFramesOfAnAnimationWithoutAFile) {
    ASSERT_TRUE(SetCustomBrushAnimation(MakeFrames(4, 4, 2)));
    cCustomBrushImage* brush = FindCustomBrushImage();
    GetCustomBrushFrame(brush, 1);
    brush->Unload();
    // A list handed over in memory has no file to be read from again, so Unload has to leave it in
    // place.
    EXPECT_NE(brush->Frames(), nullptr);
    EXPECT_EQ(PixelAt(*GetCustomBrushFrame(brush, -1), 0, 0), 0xFF000002u);
}

TEST_F(CustomBrush, DiffersBySizeAndKindButNotByStillPixels) {
    cCustomBrushImage* a = cCustomBrushImage::Create(10, 10, 1.0, false);
    cCustomBrushImage* b = cCustomBrushImage::Create(10, 10, 1.0, false);
    cCustomBrushImage* c = cCustomBrushImage::Create(10, 11, 1.0, false);
    cCustomBrushImage* d = cCustomBrushImage::Create(10, 10, 1.0, true);
    auto* pixels = new cRGBABlock(10, 10);
    Fill(*pixels, 0xFFFFFFFFu);
    a->SetStillImage(pixels);
    EXPECT_FALSE(cCustomBrushImage::Differs(a, a));
    // Only a has a picture, yet the two count as equal.
    EXPECT_FALSE(cCustomBrushImage::Differs(a, b));
    EXPECT_TRUE(cCustomBrushImage::Differs(a, c));
    EXPECT_TRUE(cCustomBrushImage::Differs(a, d));
    EXPECT_TRUE(cCustomBrushImage::Differs(nullptr, a));
    for (cCustomBrushImage* brush : {a, b, c, d})
        cCustomBrushImage::Release(brush);
}

TEST_F(CustomBrush, TheLastReleaseFreesTheBrushAndDeletesItsTemporaryFile) {
    cTempFolder folder;
    const std::string path = folder.Path() + "/brush.tmp";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    cCustomBrushImage* brush = cCustomBrushImage::Create(2, 2, 1.0, false);
    brush->SetFileToDelete(path.c_str());
    // Create gives the first reference and this adds a second, so the file must survive the first
    // Release.
    cCustomBrushImage::AddRef(brush);
    cCustomBrushImage::Release(brush);
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    cCustomBrushImage::Release(brush);
    // Read mode does not create a missing file, so a null stream shows that the file is gone.
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
}

TEST(CustomBrushBounds, TheBoxHoldsEveryNonZeroPixel) {
    struct cCase {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> pixels;
        uint32_t value;
        // The edges are inclusive: a single pixel at 5, 7 gives the box 5, 7, 5, 7. An image
        // without any nonzero pixel gives four zeros, the same box as a single pixel at 0, 0.
        int32_t left, top, right, bottom;
    };
    const cCase cases[] = {
        {"transparent", {}, 0, 0, 0, 0, 0},
        {"one pixel", {{5, 7}}, 0xFF102030u, 5, 7, 5, 7},
        // A colour byte alone counts: the test is on the whole 32-bit value.
        {"no alpha", {{3, 2}}, 0x00000001u, 3, 2, 3, 2},
        {"spread", {{9, 1}, {2, 8}, {6, 4}}, 0x80000000u, 2, 1, 9, 8},
        {"corners", {{0, 0}, {11, 9}}, 0xFFFFFFFFu, 0, 0, 11, 9},
    };
    for (const cCase& c : cases) {
        // The transparent case relies on a new block starting with zero pixels.
        cRGBABlock image(12, 10);
        for (const auto& [x, y] : c.pixels)
            image.Row(y)[x] = ArgbPixel(c.value);
        // Starting at -1 shows that the zeros of the transparent case are written and not just
        // left over.
        int32_t left = -1, top = -1, right = -1, bottom = -1;
        GetNonZeroBounds(&image, left, top, right, bottom);
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(top, c.top) << c.name;
        EXPECT_EQ(right, c.right) << c.name;
        EXPECT_EQ(bottom, c.bottom) << c.name;
    }
}

// Uses TEST and not the fixture, so no clip is opened and the record falls back on its defaults.
TEST(CustomBrushWithoutClip, ARecordMadeWithoutAClipRunsAtTwentyFourFrames) {
    cCustomBrushImage* brush = cCustomBrushImage::Create(3, 3, 1.0, false);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->FrameRate(), 24.0);
    EXPECT_EQ(brush->FieldOrder(), 0);
    cCustomBrushImage::Release(brush);
}

} // namespace
