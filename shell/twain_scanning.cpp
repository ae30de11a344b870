/*
 * Runs a scan from opening the scanner library to handing over the pictures, with one static state
 * shared by all functions. TwainStartAcquire goes through the whole chain in a single call:
 * library, device, enabled flag, then a loop that packs each scanned picture as a DIB for
 * PasteImageFromDib, and the same steps undone. The closing functions enforce the order: a source
 * does not close while enabled, nor the manager while a source is open. The user's chosen device
 * outlives each run, so the next one opens it again.
 */
#include "shell/twain_scanning.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "platform/scanner.h"
#include "shell/clipboard.h"
#include "shell/narrow_text.h"

namespace {

constexpr uint32_t kTextChooseScanner = 26990;
// The transfer mode of the acquisition the menu starts.
constexpr int32_t kMenuTransferMode = 3;

// All of it on the user-interface thread.
struct cScanState {
    nPlatform::cDisplayBackend* window = nullptr;
    bool managerOpen = false;
    bool sourceEnabled = false;
    int32_t transferMode = 0;
    nPlatform::cScanner source;
    std::string defaultSource;  // the user's choice: device, optionally '#' and its scan source
    std::string sourceIdentity; // the source to open; cleared so that the default is opened
};

cScanState& ScanState() {
    static cScanState state;
    return state;
}

cWString Wide(const std::string& text) {
    return MultiByteToWString(text.c_str(), 1);
}

// Safe to repeat: with the library already open it returns 1 without a second ScannerInit, so one
// ScannerExit is enough.
int32_t TwainLoadManager() {
    cScanState& s = ScanState();
    if (!s.managerOpen)
        s.managerOpen = nPlatform::ScannerInit();
    return s.managerOpen ? 1 : 0;
}

bool TwainOpenSource() {
    cScanState& s = ScanState();
    if (s.managerOpen && !s.source.IsOpen()) {
        const std::string identity = s.sourceIdentity.empty() ? s.defaultSource : s.sourceIdentity;
        // "test:1#Automatic Document Feeder" has its mark at 6: device "test:1" is opened, then
        // the rest is set as its scan source. Without a '#', substr takes the whole text and
        // SetSource is not called.
        const size_t mark = identity.find('#');
        if (s.source.Open(identity.substr(0, mark)) && mark != std::string::npos)
            s.source.SetSource(identity.substr(mark + 1));
    }
    return s.source.IsOpen();
}

// Here 0 means enabled and 1 refused, the reverse of the other functions' results.
int32_t TwainEnableSource(bool showUI) {
    (void)showUI; // SANE devices have no dialog
    cScanState& s = ScanState();
    if (!s.source.IsOpen() || s.sourceEnabled)
        return 1;
    s.sourceEnabled = true;
    return 0;
}

// Returns 1 even when nothing was enabled, so TakeDown goes on to the closing steps.
int32_t TwainDisableSource() {
    ScanState().sourceEnabled = false;
    return 1;
}

int32_t TwainCloseSource() {
    cScanState& s = ScanState();
    if (!s.source.IsOpen() || s.sourceEnabled)
        return 0;
    s.source.Close();
    s.sourceIdentity.clear();
    return 1;
}

// An already closed manager counts as success; 0 means that a source is still open.
int32_t TwainCloseManager() {
    cScanState& s = ScanState();
    if (!s.managerOpen)
        return 1;
    if (s.source.IsOpen())
        return 0;
    nPlatform::ScannerExit();
    s.managerOpen = false;
    s.sourceIdentity.clear();
    return 1;
}

// Takes the enabled source down: disabled, closed, and the manager closed after it.
void TakeDown() {
    // The chain stops at the first refusal. With no source open TwainCloseSource returns 0 and the
    // manager stays open, so this suits only a state with an open source.
    if (TwainDisableSource() && TwainCloseSource())
        TwainCloseManager();
    ScanState().transferMode = 0;
}

// A packed DIB of the picture: a 40-byte header, 32 bits per pixel, rows top first (negative height).
std::vector<uint8_t> MakeDib(const nPlatform::cScannedImage& image) {
    // The pixels must already be 4 bytes each. A 157 x 196 picture has 123088 bytes, giving a DIB
    // of 123128. Rows of 32-bit pixels need no padding, and header fields left at zero mean
    // uncompressed.
    const size_t bytes = image.pixels.size();
    std::vector<uint8_t> dib(40 + bytes, 0);
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(dib.data() + at, &value, 4); };
    put32(0, 40);
    put32(4, uint32_t(image.width));
    put32(8, uint32_t(-image.height));
    dib[12] = 1;  // planes
    dib[14] = 32; // bits per pixel
    put32(20, uint32_t(bytes));
    std::memcpy(dib.data() + 40, image.pixels.data(), bytes);
    return dib;
}

void TwainTransferAll() {
    cScanState& s = ScanState();
    // Counts delivered pictures, not scans: one without width or height uses up no index.
    int32_t index = 0;
    for (;;) {
        nPlatform::cScannedImage image;
        const int32_t result = s.source.Scan(image);
        if (result == nPlatform::kScanDone && image.width > 0 && image.height > 0)
            PasteImageFromDib(MakeDib(image), index++);
        // Pages are pending only while a feeder gives them.
        if (result != nPlatform::kScanDone || !s.source.IsFeeder())
            break;
    }
    // Reached after a failed scan too, so the device and library are released either way.
    TakeDown();
}

// Returns 1 once the source was enabled, even if no picture came out of it.
int32_t TwainAcquire(bool showUI, int32_t mode) {
    cScanState& s = ScanState();
    s.transferMode = 0;
    if (!TwainLoadManager())
        return 0;
    if (!TwainOpenSource()) {
        // TakeDown would stop at the unopened source, so the library is closed directly.
        TwainCloseManager();
        return 0;
    }
    if (!s.sourceEnabled && TwainEnableSource(showUI) == 0) {
        s.transferMode = mode;
        // The source is ready at once: its images are transferred now.
        TwainTransferAll();
        return 1;
    }
    TakeDown();
    return 0;
}

} // namespace

void TwainInit(nPlatform::cDisplayBackend* window, const cWString& className, const cWString& productName) {
    (void)className;
    (void)productName;
    ScanState().window = window;
}

// Each step checks its own flag, so this works from any state. The order matters, as each close
// refuses while the step before it is still pending. The chosen device is kept.
void TwainShutdown() {
    cScanState& s = ScanState();
    if (s.sourceEnabled)
        TwainDisableSource();
    if (s.source.IsOpen() && !s.sourceEnabled)
        TwainCloseSource();
    if (s.managerOpen)
        TwainCloseManager();
    s.window = nullptr;
}

int32_t TwainProcessMessage(const nPlatform::cPlatformEvent& event) {
    (void)event;
    return 0;
}

int32_t TwainStartAcquire() {
    cScanState& s = ScanState();
    if (!s.source.IsOpen())
        s.sourceIdentity.clear();
    if (!TwainLoadManager())
        return 0;
    return TwainAcquire(true, kMenuTransferMode);
}

int32_t TwainSelectSource() {
    if (!TwainLoadManager())
        return 0;
    cScanState& s = ScanState();
    const std::vector<std::string> names = nPlatform::ListScanners();
    if (names.empty()) {
        // An open source still needs the library, so it is closed only without one.
        if (!s.source.IsOpen())
            TwainCloseManager();
        return 0;
    }
    // With a source open the user is not asked and the choice stays, yet the result is 1.
    if (!s.source.IsOpen()) {
        std::string list;
        for (const std::string& name : names)
            list += "\n" + name;
        cWString question = nBase::nUserInteraction::LocalizedText(kTextChooseScanner);
        question += Wide(list);
        // The answer field starts with the earlier choice, else with the first device found.
        cWString answer = Wide(s.defaultSource.empty() ? names.front() : s.defaultSource);
        if (nBase::nUserInteraction::AskText(question, answer)) {
            // A blank answer keeps the earlier choice. The name is not compared with the list, so
            // an unknown device shows up only when TwainStartAcquire fails to open it.
            const std::string chosen = Trimmed(Narrow(answer));
            if (!chosen.empty())
                s.defaultSource = chosen;
        }
        TwainCloseManager();
    }
    return 1;
}

bool TwainIsSourceOpen() {
    return ScanState().source.IsOpen();
}

bool TwainIsSourceEnabled() {
    return ScanState().sourceEnabled;
}

bool TwainIsManagerOpen() {
    return ScanState().managerOpen;
}

cWString TwainGetSelectedSource() {
    return Wide(ScanState().defaultSource);
}
