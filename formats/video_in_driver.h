#pragma once
// The video-input driver interface between the program and its video-device plug-ins. A plug-in fills a driver
// record and registers it with host message 1528; the program then lists devices and formats and starts and stops
// captures through the record's five operations, always on the user-interface thread. The plug-in calls the frame
// callback on its own capture thread and lends the frame and its pixels for the duration of the call.
//
// The plug-ins are built apart from the program, so every record here is fixed to the byte (64-bit, little-endian);
// the static checks below keep each field at its offset. Records are plain data: no constructors, no virtuals.

#include <cstddef>
#include <cstdint>

struct cVideoInDriver;
struct cVideoInFormat;
struct cVideoInFrame;
struct cCaptureClient;
class cCaptureDevice;

// Pixel kinds of delivered frames (cVideoInFrame::pixelKind, cVideoInFormat::pixelKind).
enum eVideoInPixelKind : int32_t {
    kVideoInPixelBGRA = 0,  // 32-bit B, G, R, A
    kVideoInPixelUYVY = 1,  // packed 4:2:2: U Y V Y for each pair of pixels
    kVideoInPixelYUYV = 2,  // packed 4:2:2: Y U Y V for each pair of pixels
    kVideoInPixelBGRX = 3,  // 32-bit B, G, R and a fourth byte the reader ignores
};

inline constexpr int32_t kVideoInDriverVersion = 2;
inline constexpr size_t kVideoInDriverSize = 4160;
inline constexpr size_t kVideoInFormatSize = 1320;
inline constexpr size_t kVideoInFormatTextSize = 1024;
inline constexpr size_t kVideoInFrameSize = 344;

// Called by the plug-in on its capture thread for every delivered frame; the result is not used.
using VideoInFrameCallback = int32_t (*)(const cVideoInFrame* frame, void* userData);

// A format a device can deliver, filled by GetFormat. The caller zero-fills the record before the call.
struct cVideoInFormat {
    char text[kVideoInFormatTextSize];  // 0: "%d X %d %.2f %s": width, height, frames per second, subtype label
    int32_t width;                      // 1024
    int32_t height;                     // 1028
    int32_t bytesPerPixel;              // 1032: of the delivered frames
    int32_t pixelKind;                  // 1036: eVideoInPixelKind of the delivered frames
    double pixelAspect;                 // 1040
    double frameRate;                   // 1048
    int32_t zero;                       // 1056: always 0
    uint8_t reserved[260];              // 1060: zero
};

// One delivery: a whole frame (field 0) or one field (field 1 or 2) of an interlaced frame.
struct cVideoInFrame {
    int32_t width;            // 0: pixels
    int32_t height;           // 4: rows delivered (the lines of one field for field deliveries)
    int32_t field;            // 8: 0 whole frame, 1 or 2 one field
    int32_t bytesPerPixel;    // 12
    int32_t stride;           // 16: bytes from one row to the next, negative when rows run upward in memory
    int32_t pixelKind;        // 20: eVideoInPixelKind
    const uint8_t* pixels;    // 24: the top row
    int32_t alphaStride;      // 32: stride of the optional alpha planes
    int32_t spare36;          // 36
    const uint8_t* alpha;     // 40: optional 8-bit alpha plane of the rows at 24 (or of field buffer A)
    const uint8_t* alphaB;    // 48: optional alpha plane of field buffer B
    const uint8_t* fieldA;    // 56: both fields of a frame in one delivery: buffer A
    const uint8_t* fieldB;    // 64: and buffer B
    int32_t fieldOrder;       // 72: 0 progressive, otherwise 1 or 2
    int32_t spare76;          // 76
    double pixelAspect;       // 80
    uint8_t reserved[256];    // 88: zero
};

// The handle of one consumer of a capture, owned by the plug-in; the program only passes it back to StopCapture.
struct cCaptureClient {
    VideoInFrameCallback callback;
    void* userData;
    cCaptureDevice* device;
};

// The driver record, and each of a plug-in's per-device records, which share its public layout. A plug-in appends
// its own fields after these 4160 bytes.
struct cVideoInDriver {
    int32_t version;  // 0: kVideoInDriverVersion
    int32_t spare4;   // 4
    const char* name; // 8: NUL-terminated ANSI text
    // 16: the name of device index, or null past the last device.
    const char* (*GetDeviceName)(cVideoInDriver* driver, int32_t index);
    // 24: fills out with format number format of the device; non-zero while that format exists.
    int32_t (*GetFormat)(cVideoInDriver* driver, int32_t device, int32_t format, cVideoInFormat* out);
    // 32: starts (or joins) a capture; the handle, or null on failure.
    cCaptureClient* (*StartCapture)(cVideoInDriver* driver, int32_t device, int32_t format,
                                    VideoInFrameCallback callback, void* userData);
    // 40: ends one consumer's capture; non-zero while other consumers of the same device remain. When it returns,
    // the consumer's callback is not running and is never called again.
    uint8_t (*StopCapture)(cVideoInDriver* driver, cCaptureClient* client);
    // 48: opens the settings of the device that is capturing (or of every device).
    void (*Configure)(cVideoInDriver* driver);
    void* reserved56;  // 56: not read
    // 64: optional direct still grab (driver, 0), read only when the version is above 1; the plug-ins leave it null.
    void* (*GrabStill)(cVideoInDriver* driver, int32_t zero);
    uint8_t reserved[kVideoInDriverSize - 72];  // 72: zero
};

static_assert(sizeof(cVideoInFormat) == kVideoInFormatSize);
static_assert(offsetof(cVideoInFormat, width) == 1024);
static_assert(offsetof(cVideoInFormat, height) == 1028);
static_assert(offsetof(cVideoInFormat, bytesPerPixel) == 1032);
static_assert(offsetof(cVideoInFormat, pixelKind) == 1036);
static_assert(offsetof(cVideoInFormat, pixelAspect) == 1040);
static_assert(offsetof(cVideoInFormat, frameRate) == 1048);
static_assert(offsetof(cVideoInFormat, zero) == 1056);
static_assert(sizeof(cVideoInFrame) == kVideoInFrameSize);
static_assert(offsetof(cVideoInFrame, field) == 8);
static_assert(offsetof(cVideoInFrame, bytesPerPixel) == 12);
static_assert(offsetof(cVideoInFrame, stride) == 16);
static_assert(offsetof(cVideoInFrame, pixelKind) == 20);
static_assert(offsetof(cVideoInFrame, pixels) == 24);
static_assert(offsetof(cVideoInFrame, alphaStride) == 32);
static_assert(offsetof(cVideoInFrame, alpha) == 40);
static_assert(offsetof(cVideoInFrame, alphaB) == 48);
static_assert(offsetof(cVideoInFrame, fieldA) == 56);
static_assert(offsetof(cVideoInFrame, fieldB) == 64);
static_assert(offsetof(cVideoInFrame, fieldOrder) == 72);
static_assert(offsetof(cVideoInFrame, pixelAspect) == 80);
static_assert(sizeof(cVideoInDriver) == kVideoInDriverSize);
static_assert(offsetof(cVideoInDriver, name) == 8);
static_assert(offsetof(cVideoInDriver, GetDeviceName) == 16);
static_assert(offsetof(cVideoInDriver, GetFormat) == 24);
static_assert(offsetof(cVideoInDriver, StartCapture) == 32);
static_assert(offsetof(cVideoInDriver, StopCapture) == 40);
static_assert(offsetof(cVideoInDriver, Configure) == 48);
static_assert(offsetof(cVideoInDriver, GrabStill) == 64);

// The program's list of registered drivers, in order of registration, never shrunk (a plug-in's record stays valid
// until the program closes the plug-in at shutdown).
//
// Host message 1528 (HostAddVideoInDriver): appends the record; answers 0. A null record, a record whose version is
// below 1 or one already in the list is not added (the answer is still 0: the plug-in gets no other answer).
int64_t RegisterVideoDevice(cVideoInDriver* driver);
// Host message 1529 (HostGetVideoInDriver): the record at index, null when the index is negative or past the end.
cVideoInDriver* GetVideoDeviceByIndex(int32_t index);
int32_t GetVideoDeviceCount();

// The selected device, input (the driver's device index) and mode (its format index), shared by the whole program.
// The device index starts at 0; a negative index selects none.
int32_t GetVideoDeviceIndex();
int32_t GetVideoInput();
int32_t GetVideoMode();
void SetVideoDeviceIndex(int32_t index);
void SetVideoInput(int32_t input);
void SetVideoMode(int32_t mode);
// The selected driver record, or null when none is selected or the index is past the registered drivers.
cVideoInDriver* GetCurrentVideoDevice();
// The overlay choice kept with the selection ("VideoDevOverlay"); a plain store.
int32_t GetVideoOverlay();
void SetVideoOverlay(int32_t overlay);

// Whether a selection can be made: a negative device selects none (always possible); otherwise the driver must be
// registered, offer a device at the input, and that device a format numbered mode.
bool IsVideoSourceAvailable(int32_t device, int32_t input, int32_t mode);
// Selects a video source: nothing happens when all three equal the present selection or the selection is not
// available; otherwise the clips' live feeds stop, the three values are stored and the feeds start again over the new
// source. Answers the device index selected afterwards.
int32_t SelectVideoSource(int32_t device, int32_t input, int32_t mode);
// The clips' live video feeds: StopVideoFeeds ends the capture of every open clip that shows live video (the current
// clip first) and StartVideoFeeds starts them again over the selection; the two come in pairs. RestartVideoFeeds runs
// both with the wait cursor.
void StopVideoFeeds();
void StartVideoFeeds();
// Told when the feeds stop (after the clips, before a change of source and before the plug-ins close) and start again
// (before the clips): the program switches the video-out keyer off for the moment and on again, and tells the
// toolkit's windows (the live previews among them) the source. One observer pair; null members do nothing.
struct cVideoFeedObserver {
    void (*stopped)() = nullptr;
    void (*started)() = nullptr;
};
void SetVideoFeedObserver(const cVideoFeedObserver& observer);
void RestartVideoFeeds();
// Opens the selected driver's own settings of its capturing device, when it has any.
void ShowVideoDeviceSettings();

// Forgets every registered driver and resets the selection (for the program's shutdown, after the plug-ins are
// closed, and for tests).
void ClearVideoDevices();
