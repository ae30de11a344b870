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

} // namespace
