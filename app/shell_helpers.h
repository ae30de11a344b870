#pragma once
// Small services the rest of the program calls by role: the screen grabber of the screen-capture recorder, the
// notification sounds, the Escape poll of long operations and opening a web address.
#include <cstdint>
#include <memory>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cRGBABlock;

// The pointer as the recorder keeps it with each grabbed frame.
struct cCaptureCursor {
    int32_t x = 0;
    int32_t y = 0;
    bool left = false;
    bool right = false;
};

// The screen grabber: copies the main window's picture (the framebuffer the program draws into) into the target
// image, one frame per call. The capture size is the framebuffer's when the grabber is made. One exists at a time.
class cWinCapture {
public:
    cWinCapture();
    virtual ~cWinCapture();
    cWinCapture(const cWinCapture&) = delete;
    cWinCapture& operator=(const cWinCapture&) = delete;

    // Runs the recorder's capture loop, which calls GrabFrame once per frame until it is stopped.
    virtual void Run();
    // Grabs one frame into the target image: the overlap of the framebuffer and the target from the top-left corner,
    // every pixel opaque; the cursor record gets the pointer position and the held buttons. Always true.
    virtual bool GrabFrame(cCaptureCursor& cursor);

    int32_t GetCaptureWidth() const { return mCaptureWidth; }
    int32_t GetCaptureHeight() const { return mCaptureHeight; }
    // The image each frame is grabbed into (capture size; no pixels when memory ran out).
    cRGBABlock* GetTarget() const { return mTarget.get(); }

private:
    int32_t mCaptureWidth = 0;
    int32_t mCaptureHeight = 0;
    std::unique_ptr<cRGBABlock> mTarget;
};

// The program's screen grabber, made on first use; deleting it forgets it.
cWinCapture* GetScreenCapture();
void DeleteScreenCapture();

// 1 the default beep; 3 "Metronome.wav" and 4 "ShareNotification.wav" of the installation's "audio" folder, played
// without waiting (the warning beep when the file is missing); any other kind the warning beep.
void PlayNotificationSound(int32_t kind);
// Makes the desktop's feedback sounds go through PlayNotificationSound.
void InstallNotificationSounds();
// True when the main window has the keyboard focus and Escape is held without Shift and without Ctrl. Any thread.
bool IsAbortKeyPressed();
// Opens an http or https address in the user's browser; any other text is refused. True when the browser started.
bool OpenInBrowser(const cWString& address);

// --- calls into subsystems built later ---
struct cShellHelperSeams {
    // Screen-capture recorder: the capture loop over GrabFrame until a stop is asked (default: one frame).
    void (*runCaptureLoop)(cWinCapture* grabber) = nullptr;
    // Sound: starts playing a sound file and returns at once; a later sound interrupts it. False when it cannot be
    // played (default: no player; the default beep stands in).
    bool (*playSoundFile)(const cFilePath& file) = nullptr;
};
void SetShellHelperSeams(const cShellHelperSeams& seams);
