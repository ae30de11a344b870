// The screen capture over a screen that stands still (the edge of the system: a grabber that serves one picture and
// a pointer that never moves): the capture words, the recording's pace and the four layers of the rendered project.
#include "mainwindow/screen_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "document/document.h"
#include "document/image_list.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "image/rgba_block.h"

namespace {

// A still screen: every grab is the same pattern, the pointer rests at (5, 4) with no button down.
class cStillScreenCapture : public cScreenCapture {
public:
    cStillScreenCapture() : cScreenCapture(40, 80) {}
    ~cStillScreenCapture() override { StopCapture(); }
    bool GrabFrame(cCaptureCursor& cursor) override {
        cursor.x = 5;
        cursor.y = 4;
        cRGBABlock* grab = GetGrabImage();
        for (int32_t y = 0; y < grab->Height(); ++y)
            for (int32_t x = 0; x < grab->Width(); ++x)
                grab->At(x, y) = cRGBAPixel{uint8_t(x * 6), uint8_t(y * 3), 0x80, 255};
        return true;
    }
};

class ScreenCaptureTest : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        SetScreenCaptureMaker([]() -> cScreenCapture* { return new cStillScreenCapture(); });
        SetScreenCaptureRate(30.0);
    }
    void TearDown() override {
        RunScreenCaptureWords(cWString(u"capture reset"));
        SetScreenCaptureMaker(nullptr);
        SetScreenCaptureRate(30.0);
        cProjectTest::TearDown();
    }
};

TEST_F(ScreenCaptureTest, TheRateWordsKeepTheRateWithinOneToSixty) {
    struct cCase {
        const char16_t* words;
        double rate;
    };
    const cCase cases[] = {
        {u"capture fps 120", 60.0}, {u"capture fps 0", 60.0}, {u"capture fps 12", 12.0},
        {u"capture fps -4", 1.0},   {u"capture fps x", 1.0},
    };
    for (const cCase& test : cases) {
        EXPECT_TRUE(RunScreenCaptureWords(cWString(test.words)));
        EXPECT_EQ(GetScreenCaptureRate(), test.rate) << cNarrowText(cWString(test.words)).View();
    }
    EXPECT_FALSE(RunScreenCaptureWords(cWString(u"capture nothing")));
}

TEST_F(ScreenCaptureTest, RenderingWithoutARecordingMakesNothing) {
    const int32_t documents = CountOpenDocuments();
    EXPECT_TRUE(RunScreenCaptureWords(cWString(u"capture render")));
    ASSERT_NE(PeekScreenCapture(), nullptr) << "an empty capture object is made";
    EXPECT_FALSE(PeekScreenCapture()->Render());
    EXPECT_EQ(CountOpenDocuments(), documents);
}

// A still screen recorded for a moment: frames at the capture rate, repeats linked; the rendered project has the
// screen, the pointer marks in Difference (one picture, then repeats), the orange bar at half opacity over the whole
// length and the key texts.
TEST_F(ScreenCaptureTest, AStillScreenRendersIntoFourLayers) {
    ASSERT_TRUE(RunScreenCaptureWords(cWString(u"capture start")));
    cScreenCapture* capture = PeekScreenCapture();
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(capture->IsCapturing());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(RunScreenCaptureWords(cWString(u"capture stop")));
    EXPECT_FALSE(capture->IsCapturing());
    const int32_t frames = capture->GetFrames()->Count();
    // 30 frames a second: about 12 in 400 ms, however the grabs were paced.
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 16);
    EXPECT_EQ(int32_t(capture->GetCursorRecords().size()), frames);
    EXPECT_EQ(int32_t(capture->GetKeyRecords().size()), frames);
    // The screen stood still: every frame after the first shows the first.
    EXPECT_NE(capture->GetFrames()->IsLink(1), 0);

    ASSERT_TRUE(RunScreenCaptureWords(cWString(u"capture render")));
    EXPECT_EQ(PeekScreenCapture(), nullptr) << "rendering deletes the capture";
    cStoryboard* made = GetCurrentStoryboard();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetFrameRate(), 30.0);
    cMultiProject* clip = made->GetShot(0)->GetDrawing(0)->GetContent();
    ASSERT_EQ(clip->mWidth, 40);
    ASSERT_EQ(clip->mHeight, 80);
    // From the top: key texts, key bar, pointer marks, screen.
    cLayer* text = clip->FirstLayer();
    ASSERT_NE(text, nullptr);
    auto* bar = static_cast<cLayer*>(text->next);
    ASSERT_NE(bar, nullptr);
    auto* pointer = static_cast<cLayer*>(bar->next);
    ASSERT_NE(pointer, nullptr);
    auto* screen = static_cast<cLayer*>(pointer->next);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->next, nullptr);

    EXPECT_EQ(screen->mLastFrame - screen->mFirstFrame + 1, frames);
    cRGBABlock picture(40, 80);
    ASSERT_EQ(screen->GetImage(picture, screen->mLastFrame), 1);
    EXPECT_EQ(picture.At(7, 11), (cRGBAPixel{42, 33, 0x80, 255}));

    EXPECT_EQ(pointer->GetBlendingMode(), 15);
    EXPECT_EQ(pointer->mLastFrame - pointer->mFirstFrame + 1, frames);
    ASSERT_EQ(pointer->GetImage(picture, pointer->mFirstFrame), 1);
    EXPECT_EQ(picture.At(5, 60), (cRGBAPixel{255, 255, 255, 255})) << "the vertical line through the pointer";
    EXPECT_EQ(picture.At(30, 4), (cRGBAPixel{255, 255, 255, 255})) << "the horizontal line";
    EXPECT_EQ(picture.At(20, 40).a, 0);

    EXPECT_EQ(bar->mDensity, 127);
    EXPECT_EQ(bar->mPostBehaviour, 1);
    ASSERT_EQ(bar->GetImage(picture, bar->mFirstFrame), 1);
    EXPECT_EQ(picture.At(10, 79), (cRGBAPixel{0x40, 0x80, 0xFF, 0xFF}));
    EXPECT_EQ(picture.At(10, 79 - 60).a, 0);

    EXPECT_EQ(text->mLastFrame - text->mFirstFrame + 1, frames);
}

TEST(ScreenCaptureKeyTexts, AKeyWithoutBindingShowsTheSeparatorAlone) {
    EXPECT_EQ(ScreenCaptureKeyText(cKeyEventRecord{}), cWString(u" - "));
}

} // namespace
