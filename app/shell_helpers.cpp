#include "app/shell_helpers.h"

#include <algorithm>
#include <string>

#include "config/config_manager.h"
#include "gui/input_state.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"

namespace {

cShellHelperSeams gShellSeams;
cWinCapture* gCapture = nullptr;

void BeepOn(nPlatform::eBeepKind kind) {
    if (nPlatform::cDisplayBackend* backend = GetDisplayBackend())
        backend->Beep(kind);
}

// The installation's sound file of a notification kind; null for the kinds without one.
const char16_t* SoundFileName(int32_t kind) {
    switch (kind) {
    case 3:
        return u"Metronome.wav";
    case 4:
        return u"ShareNotification.wav";
    default:
        return nullptr;
    }
}

} // namespace

// ---- The screen grabber --------------------------------------------------------------------------------------------

cWinCapture::cWinCapture() {
    if (nPlatform::cDisplayBackend* backend = GetMainWindowHandle()) {
        const nPlatform::cFrameBuffer frame = backend->GetFrameBuffer();
        if (frame.pixels != nullptr) {
            mCaptureWidth = frame.width;
            mCaptureHeight = frame.height;
        }
    }
    mTarget = std::make_unique<cRGBABlock>(mCaptureWidth, mCaptureHeight);
}

cWinCapture::~cWinCapture() {
    if (gCapture == this)
        gCapture = nullptr;
}

void cWinCapture::Run() {
    if (gShellSeams.runCaptureLoop != nullptr) {
        gShellSeams.runCaptureLoop(this);
        return;
    }
    cCaptureCursor cursor;
    GrabFrame(cursor);
}

bool cWinCapture::GrabFrame(cCaptureCursor& cursor) {
    GetPointerPosition(cursor.x, cursor.y);
    const int32_t buttons = GetHeldButtons();
    cursor.left = (buttons & 1) != 0;
    cursor.right = (buttons & 2) != 0;
    nPlatform::cDisplayBackend* backend = GetMainWindowHandle();
    if (backend == nullptr || mTarget == nullptr || !mTarget->HasPixels())
        return true;
    // The window may have changed size since the recording began: the overlap is grabbed.
    const nPlatform::cFrameBuffer frame = backend->GetFrameBuffer();
    if (frame.pixels == nullptr)
        return true;
    const int32_t width = std::min(frame.width, mTarget->Width());
    const int32_t height = std::min(frame.height, mTarget->Height());
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = frame.Row(y);
        cRGBAPixel* target = mTarget->Row(y);
        for (int32_t x = 0; x < width; ++x, source += 4)
            target[x] = {source[0], source[1], source[2], 255};
    }
    return true;
}

cWinCapture* GetScreenCapture() {
    if (gCapture == nullptr)
        gCapture = new cWinCapture();
    return gCapture;
}

void DeleteScreenCapture() {
    delete gCapture;
}

// ---- Sounds, the Escape poll and web addresses --------------------------------------------------------------------

void PlayNotificationSound(int32_t kind) {
    if (kind == 1) {
        BeepOn(nPlatform::kBeepDefault);
        return;
    }
    const char16_t* name = SoundFileName(kind);
    if (name == nullptr) {
        BeepOn(nPlatform::kBeepWarning);
        return;
    }
    cFilePath file = cConfigManager::Get()->GetInstallFolder();
    if (file.GetComponentCount() == 0) {
        BeepOn(nPlatform::kBeepWarning);
        return;
    }
    file.AppendComponent(u"audio");
    file.AppendComponent(name);
    if (!file.IsFile()) {
        BeepOn(nPlatform::kBeepWarning);
        return;
    }
    // Without a sound player the file's presence is told by the plain beep.
    if (gShellSeams.playSoundFile == nullptr || !gShellSeams.playSoundFile(file))
        BeepOn(nPlatform::kBeepDefault);
}

void InstallNotificationSounds() {
    cDesktopSeams seams = GetDesktopSeams();
    seams.playSystemSound = PlayNotificationSound;
    SetDesktopSeams(seams);
}

bool IsAbortKeyPressed() {
    return IsUserBreak();
}

bool OpenInBrowser(const cWString& address) {
    // Local documents, which the shell would open too, are not for the browser.
    const cNarrowText narrow(address, true);
    return nPlatform::IsWebAddress(std::string(narrow.View())) && OpenWithShell(address);
}

void SetShellHelperSeams(const cShellHelperSeams& seams) {
    gShellSeams = seams;
}
