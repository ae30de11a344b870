// The drawing recorder of a clip: frames at most once per frame period of the document's rate, pausing, and the
// recording turned into a new drawing with a Sequence layer.
#include "document/drawing_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/image_list.h"
#include "document/internal/project_test_support.h"
#include "image/rgba_block.h"

namespace {

double gRecorderTestNow = 0.0;

double RecorderTestClock() {
    return gRecorderTestNow;
}

class DrawingRecorderTest : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        cDrawingRecorder::SetClockForTesting(&RecorderTestClock);
        SetDrawingRecorderSource(cDrawingRecorder::kSourceDisplay);
        mDocument = NewDocument(32, 16);
        mClip = mDocument->GetShot(0)->GetDrawing(0)->GetContent();
        mDocument->ActivateDrawing(mDocument->GetShot(0)->GetDrawing(0));
    }
    void TearDown() override {
        cDrawingRecorder::SetClockForTesting(nullptr);
        cProjectTest::TearDown();
    }

    // Paints the whole display in one colour and tells the recorder at that time, as a paint flush does.
    void Flush(double time, uint32_t colour) {
        gRecorderTestNow = time;
        mClip->GetDisplayBuffer()->Fill(&colour);
        mClip->GetDrawingRecorder()->OnImageChanged(0, 0, mClip->mWidth, mClip->mHeight, 1);
    }

    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
};

bool SameBytes(const cRGBABlock& a, const cRGBABlock& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.Row(y), b.Row(y), sizeof(cRGBAPixel) * a.Width()) != 0)
            return false;
    }
    return true;
}

TEST_F(DrawingRecorderTest, AddsAtMostOneFramePerFramePeriod) {
    struct cCase {
        const char* what;
        std::vector<double> flushes;
        int32_t added;
    };
    // At 24 frames per second a period is 41.7 ms; 100.01 s lies in period 2400.
    const cCase cases[] = {
        {"no update", {}, 0},
        {"two flushes 10 ms apart in one period", {100.01, 100.02}, 1},
        {"a flush in the next period adds another", {100.01, 100.02, 100.05}, 2},
        {"five strokes in five periods", {100.01, 100.06, 100.11, 100.16, 100.21}, 5},
        {"five strokes in one period", {100.001, 100.002, 100.003, 100.004, 100.005}, 1},
    };
    cDrawingRecorder* recorder = mClip->GetDrawingRecorder();
    ASSERT_NE(recorder, nullptr);
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.what);
        recorder->Stop();
        recorder->Start();
        ASSERT_NE(recorder->GetRecording(), nullptr);
        EXPECT_STREQ(recorder->GetRecording()->Name(), "Record");
        EXPECT_EQ(recorder->GetRecording()->Width(), 32);
        EXPECT_EQ(recorder->GetRecording()->Height(), 16);
        ASSERT_EQ(recorder->FrameCount(), 1); // the frame of the start
        uint32_t colour = 0xff000010;
        for (double time : test.flushes)
            Flush(time, colour++);
        EXPECT_EQ(recorder->FrameCount(), 1 + test.added);
    }
}

TEST_F(DrawingRecorderTest, PausedRecordsNothingAndResumingCapturesTheNextUpdate) {
    cDrawingRecorder* recorder = mClip->GetDrawingRecorder();
    recorder->Start();
    Flush(100.01, 0xff0000ff);
    ASSERT_EQ(recorder->FrameCount(), 2);
    recorder->Pause();
    EXPECT_TRUE(recorder->IsPaused());
    Flush(200.01, 0xff00ff00);
    EXPECT_EQ(recorder->FrameCount(), 2);
    // Start on a paused recording resumes it; the same period as the last capture still adds a frame.
    recorder->Start();
    EXPECT_FALSE(recorder->IsPaused());
    Flush(100.01, 0xffff0000);
    EXPECT_EQ(recorder->FrameCount(), 3);
    recorder->Stop();
    EXPECT_EQ(recorder->GetRecording(), nullptr);
    Flush(300.01, 0xff00ff00);
    EXPECT_EQ(recorder->FrameCount(), 0);
}

TEST_F(DrawingRecorderTest, SavingWithoutFramesMakesNoDrawing) {
    cDrawingRecorder* recorder = mClip->GetDrawingRecorder();
    const int32_t drawings = mDocument->GetDrawingCount();
    EXPECT_EQ(recorder->SaveAsDrawing(), kRecorderNoFrames);
    EXPECT_EQ(mDocument->GetDrawingCount(), drawings);
}

TEST_F(DrawingRecorderTest, SavingMakesASequenceDrawingAfterTheCurrentOneEndingInTheFinalCanvas) {
    cDrawingRecorder* recorder = mClip->GetDrawingRecorder();
    recorder->Start();
    Flush(100.01, 0xff102030);
    Flush(100.06, 0xff405060);
    Flush(100.07, 0xff708090); // same period: not captured
    Flush(100.11, 0xffa0b0c0);
    ASSERT_EQ(recorder->FrameCount(), 4);
    cRGBABlock canvas(32, 16);
    const uint32_t finalColour = 0xffa0b0c0;
    canvas.Fill(&finalColour);

    ASSERT_EQ(recorder->SaveAsDrawing(), 0);
    cStoryboard::cDrawing* made = mDocument->GetCurrentDrawing();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(mDocument->GetShot(0)->GetDrawingIndex(made), 1);
    cLayer* layer = made->GetContent()->FirstLayer();
    ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 4);
    cRGBABlock last(32, 16);
    ASSERT_EQ(layer->GetImage(last, layer->mLastFrame), 1);
    EXPECT_TRUE(SameBytes(last, canvas));
    // The recording stays, and a clip deletes its recorder with itself.
    EXPECT_EQ(recorder->FrameCount(), 4);
}

void RecorderTestPointer(int32_t& x, int32_t& y) {
    x = 5;
    y = 3;
}

int32_t RecorderTestScale() {
    return 2;
}

// With pointer lines a frame shows a contrast line across the image through the pointer: black over light pixels,
// white over dark ones; the rest of the frame is the display.
TEST_F(DrawingRecorderTest, PointerLinesCrossTheFrameInTheContrastingShade) {
    cDrawingRecorderHooks hooks;
    hooks.pointerPosition = RecorderTestPointer;
    SetDrawingRecorderHooks(hooks);
    SetDrawingRecorderPointerLines(true);
    struct cCase {
        const char* what;
        uint32_t background;
        uint32_t line;
    };
    const cCase cases[] = {
        {"white image, black lines", 0xffffffff, 0xff000000},
        {"dark image, white lines", 0xff202020, 0xffffffff},
    };
    cDrawingRecorder* recorder = mClip->GetDrawingRecorder();
    double time = 100.01;
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.what);
        recorder->Stop();
        recorder->Start();
        Flush(time += 1.0, test.background);
        ASSERT_EQ(recorder->FrameCount(), 2);
        cRGBABlock frame(32, 16);
        ASSERT_NE(recorder->GetRecording()->GetImage(&frame, 1), 0);
        const auto word = [&](int32_t x, int32_t y) {
            uint32_t value = 0;
            std::memcpy(&value, frame.Row(y) + x, sizeof(value));
            return value;
        };
        // Where the lines cross, the second takes the contrast of the first.
        for (int32_t y : {0, 2, 15})
            EXPECT_EQ(word(5, y), test.line) << y;
        for (int32_t x : {0, 6, 31})
            EXPECT_EQ(word(x, 3), test.line) << x;
        EXPECT_EQ(word(4, 2), test.background);
        EXPECT_EQ(word(31, 15), test.background);
        // The display itself is untouched.
        uint32_t shown = 0;
        std::memcpy(&shown, mClip->GetDisplayBuffer()->Row(3) + 5, sizeof(shown));
        EXPECT_EQ(shown, test.background);
    }
    SetDrawingRecorderPointerLines(false);
    SetDrawingRecorderHooks(cDrawingRecorderHooks());
}

// The thumbnail keeps the clip's shape inside the preview square at the interface scale and shows the last frame.
TEST_F(DrawingRecorderTest, TheThumbnailFitsThePreviewAndFollowsTheLastFrame) {
    cDrawingRecorderHooks hooks;
    hooks.interfaceScale = RecorderTestScale;
    SetDrawingRecorderHooks(hooks);
    cDrawingRecorder* recorder = mClip->GetDrawingRecorder();
    EXPECT_EQ(recorder->GetThumbnail(), nullptr);
    int32_t width = 0;
    int32_t height = 0;
    recorder->ThumbnailSize(width, height);
    EXPECT_EQ(width, 302); // 151 units at scale 2
    EXPECT_EQ(height, 151); // a 32 x 16 clip
    mClip->mPixelAspect = 4.0; // taller than wide on the screen
    recorder->ThumbnailSize(width, height);
    EXPECT_EQ(width, 151);
    EXPECT_EQ(height, 302);
    mClip->mPixelAspect = 1.0;
    recorder->Start();
    Flush(100.01, 0xff336699);
    const cRGBABlock* thumbnail = recorder->GetThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->Width(), 302);
    uint32_t middle = 0;
    std::memcpy(&middle, thumbnail->Row(75) + 150, sizeof(middle));
    EXPECT_EQ(middle, 0xff336699u);
    SetDrawingRecorderHooks(cDrawingRecorderHooks());
}

} // namespace
