#pragma once
// Live previews: the picture of a capture device shown in a gadget of a toolkit window. A preview holds a capture of
// one device, input and mode; its frame callback (on the device's capture thread) converts the first delivery after
// each redraw into the preview's frame image and marks it new, and an idle callback draws the newest frame, turned by
// the rotation and fitted into the gadget keeping the mode's shape (its width and its height scaled by its pixel
// aspect ratio; the frame's own size for a mode that gives none), centred, and clears the mark. The mark is the only value
// the two threads share; the frame image belongs to the capture thread while the mark is clear and to the
// user-interface thread while it is set. User-interface thread only, apart from the frame callback.
#include <atomic>
#include <cstdint>
#include <memory>

class cAIRequester;
class cRGBABlock;
struct cCaptureClient;
struct cVideoInDriver;
struct cVideoInFrame;

class cLivePreview {
public:
    // What the idle callback runs in place of drawing each new frame (the video input panel's playback loop).
    using tIdle = void (*)(cLivePreview& preview);

    cLivePreview(cAIRequester* window, int32_t gadget, int32_t rotation);
    ~cLivePreview();
    cLivePreview(const cLivePreview&) = delete;
    cLivePreview& operator=(const cLivePreview&) = delete;

    // Starts the capture; false when the driver cannot capture or the capture does not start.
    bool Start(cVideoInDriver* driver, int32_t input, int32_t mode);
    // Stops the capture (when it is running) and the idle callback.
    void Stop();
    bool Capturing() const { return mClient != nullptr; }
    bool Shows(const cVideoInDriver* driver, int32_t input, int32_t mode) const;

    void SetRotation(int32_t degrees) { mRotation = degrees; }
    void SetIdle(tIdle idle) { mIdle = idle; }
    // Whether a frame came since the last one drawn.
    bool HasNewFrame() const;
    // Draws the new frame (when there is one), turned and fitted, into the gadget's image, and clears the mark.
    bool DrawNewFrame();
    // The gadget's image, and where the last live picture was drawn in it (the whole image before any).
    cRGBABlock* Target() const;
    void PictureRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const;
    // Shows the gadget's image again after a drawing into it.
    void Redraw() const;

private:
    static int32_t TakeFrame(const cVideoInFrame* frame, void* user);
    static void RunIdle(void* object);

    cAIRequester* mWindow;
    int32_t mGadget;
    int32_t mRotation;
    tIdle mIdle = nullptr;
    cVideoInDriver* mDriver = nullptr;
    cCaptureClient* mClient = nullptr;
    int32_t mInput = -1;
    int32_t mMode = -1;
    std::unique_ptr<cRGBABlock> mFrame;
    std::atomic<int32_t> mNew{0};
    bool mIdleInstalled = false;
    int32_t mFitX = 0, mFitY = 0, mFitWidth = 0, mFitHeight = 0;
    // The mode's picture shape; 0 when the mode gives no size.
    int32_t mShapeWidth = 0, mShapeHeight = 0;
};

// Attaches a live preview to a button gadget of a window: the gadget gets an image area of its size inside a
// one-unit border, and the preview captures the registered device (by index) at the input and mode, turned by the
// rotation in degrees. The preview, or null when the window has no such gadget, the device offers no such input and
// mode, or the capture does not start. A gadget holds one preview: a second one replaces the first.
cLivePreview* AddLivePreview(cAIRequester* window, int32_t gadget, int32_t device, int32_t input, int32_t mode,
                             int32_t rotation);
// The preview of a gadget, or null.
cLivePreview* FindLivePreview(cAIRequester* window, int32_t gadget);
// Removes the gadget's preview: its capture stops and its images are freed. A gadget that is deleted (alone or with
// its window) removes its preview the same way.
void RemoveLivePreview(cAIRequester* window, int32_t gadget);
