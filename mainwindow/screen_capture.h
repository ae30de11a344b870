#pragma once
// The screen capture: records the screen on a thread of its own at the capture frame rate, with the pointer and the
// program's last keyboard event beside every frame, and renders the recording into a new project of four layers (the
// screen, the pointer marks, the key bar and the key texts). The grab itself belongs to a derived class; the words
// "capture fps", "capture start", "capture reset", "capture stop" and "capture render" of the diagnostics selector
// drive it. Everything but the capture loop runs on the user-interface thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/thread.h"
#include "gui/input_state.h"

class cImageList;
class cRGBABlock;

// The pointer as the capture keeps it with each grabbed frame.
struct cCaptureCursor {
    int32_t x = 0;
    int32_t y = 0;
    bool left = false;
    bool right = false;
    bool operator==(const cCaptureCursor&) const = default;
};

class cScreenCapture : public nOS::cThread {
public:
    // A capture of width x height pixels (the main screen's size); it becomes the program's current capture.
    cScreenCapture(int32_t width, int32_t height);
    // Stops a running capture and forgets it as the current one.
    ~cScreenCapture() override;

    // Makes the frame list "ScreenCapture" and the grab image when missing and starts the thread; nothing when
    // running. True.
    bool StartCapture();
    // When running: stops the thread (waiting for it), links the repeated images of the frame list. True.
    bool StopCapture();
    // The capture loop on the capture thread: one grab per period of the capture frame rate; a late grab is followed
    // by repeats of its image so that every frame stands for one period.
    void Run() override;
    // Grabs one frame into the grab image and fills the pointer record. False when nothing was grabbed.
    virtual bool GrabFrame(cCaptureCursor& cursor) = 0;
    // Whether there is a screen to grab in this run (a headless run has none).
    virtual bool HasScreen() { return true; }
    // Turns the recording into a new project and deletes this capture object: true, or false (and nothing made)
    // without frames or when the project cannot be made.
    bool Render();

    int32_t GetCaptureWidth() const { return mWidth; }
    int32_t GetCaptureHeight() const { return mHeight; }
    bool IsCapturing() const { return mRunning; }
    // The image each frame is grabbed into (made by StartCapture; null before).
    cRGBABlock* GetGrabImage() const { return mGrab.get(); }
    cImageList* GetFrames() const { return mFrames.get(); }
    // The records of the frames; read them only while the capture is stopped.
    const std::vector<cCaptureCursor>& GetCursorRecords() const { return mCursors; }
    const std::vector<cKeyEventRecord>& GetKeyRecords() const { return mKeys; }

private:
    int32_t mWidth;
    int32_t mHeight;
    bool mRunning = false;
    std::unique_ptr<cImageList> mFrames;
    std::unique_ptr<cRGBABlock> mGrab;
    std::vector<cCaptureCursor> mCursors;
    std::vector<cKeyEventRecord> mKeys;
};

// The capture frame rate, 30 at first; SetScreenCaptureRate keeps it within 1 to 60. Not stored in the settings.
double GetScreenCaptureRate();
void SetScreenCaptureRate(double rate);

// The program's capture object, or null.
cScreenCapture* PeekScreenCapture();
// How the program makes its capture object (the grabber of its platform); the words below use it.
void SetScreenCaptureMaker(cScreenCapture* (*make)());

// The text of a key record as the key text layer shows it: "[<binding>] - <action>", the binding left out (" - "
// first) for a key without one.
cWString ScreenCaptureKeyText(const cKeyEventRecord& record);

// The capture words of the diagnostics selector (the text contains them): "capture fps" [rate] (alone: asks the rate),
// "capture start", "capture reset", "capture stop", "capture render". True when the text held one of them. A run
// without a screen is told so at "capture start".
bool RunScreenCaptureWords(const cWString& text);
