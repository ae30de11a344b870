#pragma once
#include <cstdint>
#include <memory>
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
    // The last captured frame scaled into the preview size (made on the first capture; null before).
    const cRGBABlock* GetThumbnail() const { return mThumbnail.get(); }
    // The thumbnail's size for this clip: the preview size times the interface scale, keeping the clip's shape with
    // its height times the pixel aspect ratio (the longer side full, the other at least 1).
    void ThumbnailSize(int32_t& width, int32_t& height) const;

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
    std::unique_ptr<cRGBABlock> mThumbnail;
    // The frame with the pointer lines drawn over a copy of the source.
    std::unique_ptr<cRGBABlock> mWorkImage;
};

// The program-wide source of the recorders' frames: kSourceLayer (the image being painted) or kSourceDisplay (the
// clip's composed display, the initial choice).
void SetDrawingRecorderSource(int32_t source);
int32_t GetDrawingRecorderSource();
// With pointer lines on, each frame shows a vertical and a horizontal contrast line through the pointer (off at
// first).
void SetDrawingRecorderPointerLines(bool on);
bool GetDrawingRecorderPointerLines();
// The side of the panel's preview square in interface units (151 at first).
void SetDrawingRecorderPreviewSize(int32_t units);
int32_t GetDrawingRecorderPreviewSize();

// What the recorder needs of the windowing layer; the program installs them. Without them the panel is never told,
// the pointer is at (0, 0) and the interface scale is 1.
struct cDrawingRecorderHooks {
    // The recorder's state changed: the panel refreshes.
    void (*refreshPanel)() = nullptr;
    // The last position of the pointer over the canvas, in image coordinates.
    void (*pointerPosition)(int32_t& x, int32_t& y) = nullptr;
    // The interface scale (1, 2 or 3).
    int32_t (*interfaceScale)() = nullptr;
};
void SetDrawingRecorderHooks(const cDrawingRecorderHooks& hooks);
