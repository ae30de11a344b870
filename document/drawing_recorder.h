#pragma once
#include <cstdint>
#include <vector>

#include "foundation/result_code.h"

class cImageList;
class cMultiProject;
class cRGBABlock;

// Results of cDrawingRecorder::SaveAsDrawing.
constexpr int32_t kRecorderNoFrames = FourCC("anim");
constexpr int32_t kRecorderNoStoryboard = FourCC("stbd");
constexpr int32_t kRecorderNoDrawing = FourCC("drwg");

// The time-lapse of the drawing work on one clip: while it records, an update of the clip's image adds a frame to
// the in-memory image list "Record", at most one per frame period of the document's frame rate. Made by the clip on
// its first request and deleted with it; everything runs on the user-interface thread.
class cDrawingRecorder {
public:
    // Frames are added at most once per frame period.
    static constexpr int32_t kTriggerPerFramePeriod = 1;
    // Frame sources.
    static constexpr int32_t kSourceLayer = 0;
    static constexpr int32_t kSourceDisplay = 1;

    explicit cDrawingRecorder(cMultiProject* clip);
    ~cDrawingRecorder();
    cDrawingRecorder(const cDrawingRecorder&) = delete;
    cDrawingRecorder& operator=(const cDrawingRecorder&) = delete;

    // The clip's image changed in the rectangle (kind 1: a paint flush, 0: the whole area): arms the recorder and,
    // when the frame period has moved on since the last capture, captures a frame.
    void OnImageChanged(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind);
    // Starts a recording (its first frame captured at once) or resumes a paused one.
    void Start();
    void Pause();
    void Resume();
    // Discards the recording.
    void Stop();
    // A new drawing after the storyboard's current one whose first layer is a Sequence of the recorded frames, made
    // current; the recording stays. 0, or kRecorderNoFrames, kRecorderNoStoryboard, kRecorderNoDrawing with nothing
    // changed.
    int32_t SaveAsDrawing();
    // Appends the source image when recording, not paused and armed: 1 when a frame was added, else 0.
    int32_t CaptureFrame();

    cImageList* GetRecording() const { return mRecording; }
    bool IsPaused() const { return mPaused; }
    int32_t FrameCount() const;

    // The clock of the frame periods, in seconds (null: the wall clock); for tests.
    static void SetClockForTesting(double (*clock)());

private:
    cMultiProject* mClip;
    cImageList* mRecording = nullptr; // owned
    int32_t mTrigger = kTriggerPerFramePeriod;
    // One byte per 64 x 64 tile of the clip.
    std::vector<uint8_t> mTileMap;
    bool mArmed = false;
    int64_t mLastTick = 0;
    bool mPaused = true;
};

// The program-wide source of the recorders' frames: kSourceLayer (the image being painted) or kSourceDisplay (the
// clip's composed display, the initial choice).
void SetDrawingRecorderSource(int32_t source);
int32_t GetDrawingRecorderSource();
