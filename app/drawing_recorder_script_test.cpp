// Tolvex scripts handed to the headless first instance drive the current clip's drawing recorder with "cv_recorder":
// its words choose the source and the state, strokes drawn while it records add at most one frame per frame period,
// and "save" makes a new drawing whose Sequence layer ends in the final canvas.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/internal/airbrush_script_test_support.h"
#include "app/internal/headless_script_test_support.h"
#include "document/document.h"
#include "document/drawing_recorder.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"
#include "platform/instance_link.h"

namespace {

// The drawing commands get their handlers from the tool framework; "cv_recorder" is the table's own.
constexpr const char* kRecorderScriptCommands[] = {"cv_line", "cv_airbrush"};

// Time in seconds as the recorder sees it. It moves only when a test adds to it, so the real time
// a script takes can't open a new frame period.
double gRecorderScriptNow = 1000.01;

// Handed over as a plain function pointer, which can't carry state of its own, so the time it
// returns lives in a global.
double RecorderScriptClock() {
    return gRecorderScriptNow;
}

class DrawingRecorderScriptTest : public cAirbrushScriptTest {
protected:
    void SetUp() override {
        // A fatal failure in the base only returns from the base's own function; the wrapper makes
        // this one stop as well.
        ASSERT_NO_FATAL_FAILURE(cAirbrushScriptTest::SetUp());
        cDrawingRecorder::SetClockForTesting(&RecorderScriptClock);
        // The global outlives each test, so the time a former test added is dropped here.
        gRecorderScriptNow = 1000.01;
    }
    // Runs even when SetUp or the test body failed fatally. The clock and the source are set
    // outside the fixture object and would reach later tests if they weren't put back.
    void TearDown() override {
        cDrawingRecorder::SetClockForTesting(nullptr);
        SetDrawingRecorderSource(cDrawingRecorder::kSourceDisplay);
        TearDownDrawing(kRecorderScriptCommands);
    }

    // Writes the text to a file under the test's folder and hands that over as a second start
    // would. The checks after a call count on the script having run by the time the answer
    // arrives. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, because an assertion in here ends
    // only this helper.
    void RunScript(const std::string& name, const std::string& text) {
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        ASSERT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    }
};

// Exact comparison without tolerance, row by row through the row pointers. The sizes must match
// first, or memcmp could read past the end of the smaller block's row.
bool SameRecorderBytes(const cRGBABlock& a, const cRGBABlock& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.Row(y), b.Row(y), sizeof(cRGBAPixel) * a.Width()) != 0)
            return false;
    }
    return true;
}

TEST_F(DrawingRecorderScriptTest, TheWordsChooseTheSourceAndTheState) {
    struct cCase {
        const char* script;
        int32_t source;
        bool recording;
        bool paused;
    };
    // "layer" counts in any letter case and also after another word; other words, or none, give
    // the display. "mode" sets the source without starting a recording.
    const cCase cases[] = {
        {"cv_recorder start display\n", cDrawingRecorder::kSourceDisplay, true, false},
        {"cv_recorder start layer\n", cDrawingRecorder::kSourceLayer, true, false},
        {"cv_recorder start other layer\n", cDrawingRecorder::kSourceLayer, true, false},
        {"cv_recorder start other thing\n", cDrawingRecorder::kSourceDisplay, true, false},
        {"cv_recorder start\n", cDrawingRecorder::kSourceDisplay, true, false},
        {"cv_recorder START Layer\n", cDrawingRecorder::kSourceLayer, true, false},
        {"cv_recorder mode layer\n", cDrawingRecorder::kSourceLayer, false, false},
        {"cv_recorder mode anything\n", cDrawingRecorder::kSourceDisplay, false, false},
        {"cv_recorder start\ncv_recorder pause\n", cDrawingRecorder::kSourceDisplay, true, true},
        {"cv_recorder start\ncv_recorder pause\ncv_recorder resume\n", cDrawingRecorder::kSourceDisplay, true, false},
        {"cv_recorder start\ncv_recorder pause\ncv_recorder Unpause\n", cDrawingRecorder::kSourceDisplay, true, false},
        {"cv_recorder start\ncv_recorder pause\ncv_recorder continue\n", cDrawingRecorder::kSourceDisplay, true,
         false},
        {"cv_recorder start\ncv_recorder stop\n", cDrawingRecorder::kSourceDisplay, false, false},
    };
    cMultiProject* clip = GetCurrentProject();
    int32_t row = 0;
    // A recording left by the row before would make the "mode" rows fail, so it is stopped first;
    // the very first row may find no recorder yet. Taking the source from 1 swaps the two
    // constants, which needs their values to be 0 and 1.
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.script);
        if (cDrawingRecorder* recorder = clip->PeekDrawingRecorder())
            recorder->Stop();
        // The opposite source first, so that each row shows its own choice.
        SetDrawingRecorderSource(1 - test.source);
        ASSERT_NO_FATAL_FAILURE(RunScript("words" + std::to_string(row++), test.script));
        cDrawingRecorder* recorder = clip->PeekDrawingRecorder();
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(GetDrawingRecorderSource(), test.source);
        EXPECT_EQ(recorder->GetRecording() != nullptr, test.recording);
        // The paused column means something only while a recording exists; in the other rows it is
        // a filler.
        if (test.recording) {
            EXPECT_EQ(recorder->IsPaused(), test.paused);
        }
    }
}

// Starting gives one frame. With the clock standing still, five strokes bring the count to 2; with
// 0.5 s before each, the times run from 1010.51 to 1012.51 and the count reaches 6.
TEST_F(DrawingRecorderScriptTest, FiveStrokesAddAtMostOneFrameEachPeriod) {
    struct cCase {
        const char* what;
        double step; // seconds between strokes
        int32_t added;
    };
    const cCase cases[] = {
        {"five strokes in one period", 0.0, 1},
        {"five strokes each in its own period", 0.5, 5},
    };
    cMultiProject* clip = GetCurrentProject();
    int32_t run = 0;
    for (const cCase& test : cases) {
        SCOPED_TRACE(test.what);
        // "stop" ends the recording the former run left, so that "start" begins again at a single
        // frame.
        ASSERT_NO_FATAL_FAILURE(RunScript("start" + std::to_string(run), "cv_airbrush 3\ncv_recorder stop\n"
                                                                         "cv_recorder start display\n"));
        cDrawingRecorder* recorder = clip->PeekDrawingRecorder();
        ASSERT_NE(recorder, nullptr);
        ASSERT_EQ(recorder->FrameCount(), 1);
        for (int32_t stroke = 0; stroke < 5; ++stroke) {
            gRecorderScriptNow += test.step;
            // Run 0 draws at y 20, 50, 80, 110 and 140, run 1 ten lower, so no line repeats an
            // earlier one.
            const std::string y = std::to_string(20 + 30 * stroke + run * 10);
            ASSERT_NO_FATAL_FAILURE(RunScript("stroke" + std::to_string(run) + "_" + std::to_string(stroke),
                                              "cv_line 20 " + y + " 200 " + y + " 0 0\n"));
        }
        EXPECT_EQ(recorder->FrameCount(), 1 + test.added);
        // Moves the next run's start well clear of the period of the last stroke.
        gRecorderScriptNow += 10.0;
        ++run;
    }
}

TEST_F(DrawingRecorderScriptTest, SavingAddsASequenceDrawingEndingInTheFinalCanvas) {
    cStoryboard* document = GetCurrentStoryboard();
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NO_FATAL_FAILURE(RunScript("start", "cv_airbrush 3\ncv_recorder start display\n"));
    for (int32_t stroke = 0; stroke < 5; ++stroke) {
        // Time moves before the hand-over, so its update captures the canvas as it stood before
        // this stroke; the stroke itself first shows in the next frame.
        gRecorderScriptNow += 0.5;
        const std::string y = std::to_string(20 + 30 * stroke);
        ASSERT_NO_FATAL_FAILURE(
            RunScript("stroke" + std::to_string(stroke), "cv_line 20 " + y + " 200 " + y + " 0 0\n"));
    }
    cDrawingRecorder* recorder = clip->PeekDrawingRecorder();
    ASSERT_NE(recorder, nullptr);
    // Copied before the save, which makes another drawing current.
    cRGBABlock canvas(clip->mWidth, clip->mHeight);
    clip->GetDisplayBuffer()->CopyTo(&canvas);
    const int32_t drawings = document->GetDrawingCount();

    // The first update of each period is captured, here the one before each stroke; the update of the hand-over in
    // the next period captures the final canvas before the save runs.
    gRecorderScriptNow += 0.5;
    ASSERT_NO_FATAL_FAILURE(RunScript("save", "cv_recorder save\n"));
    const int32_t frames = recorder->FrameCount();
    // One frame from the start, five from the strokes' hand-overs and one from the save's: 1 + 5 +
    // 1 = 7.
    ASSERT_EQ(frames, 7);
    EXPECT_EQ(document->GetDrawingCount(), drawings + 1);
    cStoryboard::cDrawing* made = document->GetCurrentDrawing();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->GetContent(), clip);
    EXPECT_EQ(made->mShot->GetDrawingIndex(made), 1);
    cLayer* layer = made->GetContent()->FirstLayer();
    ASSERT_EQ(layer->mType, cLayer::kTypeSequence);
    // Both frame numbers are inclusive, so seven frames end six after the first.
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, frames);
    cRGBABlock first(clip->mWidth, clip->mHeight);
    cRGBABlock last(clip->mWidth, clip->mHeight);
    ASSERT_EQ(layer->GetImage(first, layer->mFirstFrame), 1);
    ASSERT_EQ(layer->GetImage(last, layer->mLastFrame), 1);
    EXPECT_TRUE(SameRecorderBytes(last, canvas));
    // Without this, a recording that held the final canvas in every frame would pass too.
    EXPECT_FALSE(SameRecorderBytes(first, canvas)) << "the strokes are missing from the recording";
    // The recording stays for the next save.
    EXPECT_EQ(recorder->FrameCount(), frames);
}

} // namespace
