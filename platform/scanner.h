#pragma once
// Scanners and cameras through SANE (libsane, linked). The program's acquisition protocol (manager, source, enable,
// transfers) lives in the shell; this is the device side: the device list, one open device, and scans delivered as
// 32-bit pixels.
//
// Everything here runs on the user-interface thread.
#include <cstdint>
#include <string>
#include <vector>

namespace nPlatform {

// One scanned picture: blue, green, red, alpha bytes (alpha 255), rows top first, width * 4 bytes each.
struct cScannedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The result of one scan.
enum eScanResult : int32_t {
    kScanDone = 0,        // a picture was read
    kScanNoDocuments = 1, // the feeder is empty: no more pictures
    kScanCancelled = 2,
    kScanFailed = 3,
};

// One frame as a device describes it: grey, RGB, or one colour of a three-pass scan, its bits per sample (1, 8 or
// 16; 1 is line art, a set bit black), pixels per line and bytes per line.
enum eScanFrameFormat : int32_t {
    kFrameGray = 0,
    kFrameRGB = 1,
    kFrameRed = 2,
    kFrameGreen = 3,
    kFrameBlue = 4,
};
struct cScanFrame {
    int32_t format = kFrameGray;
    int32_t depth = 8;
    int32_t pixelsPerLine = 0;
    int32_t bytesPerLine = 0;
};
// Adds a frame's bytes (whole lines; a part line at the end is left out) to the picture: the first frame sets its
// size, a colour frame fills its channel of the picture it adds to. False, the picture unchanged, for a frame that
// does not fit its description, does not match the picture, or would exceed `maxPixels`.
bool AddScanFrame(const cScanFrame& frame, const uint8_t* data, size_t size, int64_t maxPixels, cScannedImage& image);

// Starts the SANE library (true when it answered); the devices are asked for only after this. `ScannerExit` ends it
// (and closes an open device).
bool ScannerInit();
void ScannerExit();
bool IsScannerLibraryOpen();
// The names of the devices SANE finds ("test:0", "genesys:libusb:001:004"), in its order. Empty before `ScannerInit`.
std::vector<std::string> ListScanners();

// One open device.
class cScanner {
public:
    cScanner() = default;
    ~cScanner() { Close(); }
    cScanner(const cScanner&) = delete;
    cScanner& operator=(const cScanner&) = delete;

    // Opens the device by name (empty: the first device SANE lists). False when it cannot be opened.
    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return mHandle != nullptr; }
    const std::string& GetName() const { return mName; }
    // Sets the device's scan source (its "source" option, e.g. "Automatic Document Feeder"). False when the device
    // has no such option or refuses the value.
    bool SetSource(const std::string& source);
    // True while the device's current source is a document feeder, which holds any number of pages.
    bool IsFeeder();
    // Scans one picture (one or three passes). `maxPixels` bounds the picture's size.
    int32_t Scan(cScannedImage& image, int64_t maxPixels = int64_t(1) << 28);

private:
    void* mHandle = nullptr;
    std::string mName;
};

} // namespace nPlatform
