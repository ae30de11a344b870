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

namespace {

// The main screen's size, as the back end's monitors give it; 0 x 0 without a back end.
nPlatform::cDisplayRect MainScreenArea() {
    nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    if (backend == nullptr)
        return nPlatform::cDisplayRect{};
    return nPlatform::PrimaryMonitor(backend->GetMonitors()).area;
}

} // namespace

cWinCapture::cWinCapture() : cScreenCapture(MainScreenArea().width, MainScreenArea().height) {}

cWinCapture::~cWinCapture() {
    // The thread uses the reader: it ends before the reader goes.
    StopCapture();
}

bool cWinCapture::HasScreen() {
    nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    return backend != nullptr && backend->OpenScreenGrabber() != nullptr;
}

void cWinCapture::Run() {
    nPlatform::cDisplayBackend* backend = GetDisplayBackend();
    if (backend == nullptr)
        return;
    mGrabber = backend->OpenScreenGrabber();
    cScreenCapture::Run();
    mGrabber.reset();
}

bool cWinCapture::GrabFrame(cCaptureCursor& cursor) {
    cRGBABlock* target = GetGrabImage();
    if (mGrabber == nullptr || target == nullptr || !target->HasPixels())
        return false;
    uint32_t buttons = 0;
    if (mGrabber->QueryPointer(cursor.x, cursor.y, buttons)) {
        cursor.left = (buttons & 1) != 0;
        cursor.right = (buttons & 2) != 0;
    }
    const int64_t stride = target->Height() > 1 ? reinterpret_cast<const uint8_t*>(target->Row(1)) -
                                                      reinterpret_cast<const uint8_t*>(target->Row(0))
                                                : int64_t(target->Width()) * 4;
    return mGrabber->Grab(0, 0, target->Width(), target->Height(), reinterpret_cast<uint8_t*>(target->Row(0)),
                          stride);
}

cWinCapture* GetScreenCapture() {
    if (auto* current = dynamic_cast<cWinCapture*>(PeekScreenCapture()))
        return current;
    delete PeekScreenCapture();
    return new cWinCapture();
}

void DeleteScreenCapture() {
    delete PeekScreenCapture();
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
