#pragma once
// Small services the rest of the program calls by role: the screen grabber of the screen-capture recorder, the
// notification sounds, the Escape poll of long operations and opening a web address.
#include <cstdint>
#include <memory>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "mainwindow/screen_capture.h"
#include "platform/display.h"

// The screen grabber of the screen capture: reads the screen (the X server's root window) through a connection of
// its own while the capture thread runs, at the main screen's size. A headless run has no screen: HasScreen is then
// false and no frame is grabbed. One exists at a time.
class cWinCapture : public cScreenCapture {
public:
    cWinCapture();
    ~cWinCapture() override;

    // Opens the screen reader, runs the capture loop, closes the reader.
    void Run() override;
    // Grabs the screen from its top-left corner at the capture size into the grab image, every pixel opaque; the
    // cursor record gets the pointer's screen position and the held buttons. False without a screen reader.
    bool GrabFrame(cCaptureCursor& cursor) override;
    bool HasScreen() override;

private:
    std::unique_ptr<nPlatform::cScreenGrabber> mGrabber;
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
    // Sound: starts playing a sound file and returns at once; a later sound interrupts it. False when it cannot be
    // played. The program's start installs the sound engine's player (nSound::PlaySoundFile); without one the default
    // beep stands in.
    bool (*playSoundFile)(const cFilePath& file) = nullptr;
};
void SetShellHelperSeams(const cShellHelperSeams& seams);
