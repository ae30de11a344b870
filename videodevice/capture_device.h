#pragma once
// One capture device that the video-input driver offers: it finds its V4L2 device node by position among the capture
// nodes, describes the formats the device can deliver as format records, and, while at least one consumer has started
// a capture, streams from the device on its own thread and hands every frame to each consumer's callback.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formats/video_in_driver.h"

class cCaptureIO;
class cFrameConverter;
class cPointerArray;

// A control of the device (brightness, contrast, ...), as the device describes it.
struct cDeviceControl {
    uint32_t id = 0;
    std::string name;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    int32_t defaultValue = 0;
    int32_t value = 0;
};

// The device's settings page: shown with the controls of a capturing device; it changes values through the setter
// (false when the device refuses) and answers true when it was shown. No page is installed by default (a device then
// shows nothing); the plug-in installs the page that goes through the program's requesters (settings_page.h).
using tDeviceSettingsPage = bool (*)(std::vector<cDeviceControl>& controls,
                                     bool (*setter)(void* device, uint32_t id, int32_t value), void* device);
void SetDeviceSettingsPage(tDeviceSettingsPage page);

class cCaptureDevice {
public:
    // Finds the device at the position and probes its formats into the list (owned cVideoInFormat records, in the
    // order of the program's format numbers); Valid() tells whether both succeeded.
    cCaptureDevice(void* hostWindow, int32_t position, cPointerArray* formats);
    ~cCaptureDevice();
    cCaptureDevice(const cCaptureDevice&) = delete;
    cCaptureDevice& operator=(const cCaptureDevice&) = delete;

    bool Valid() const { return mValid; }
    const char* FriendlyName() const { return mFriendlyName.c_str(); }
    bool HasFriendlyName() const { return mHasName; }

    // Starts a capture for a consumer, or joins the running one: null when another format is capturing or the
    // capture cannot start.
    cCaptureClient* AddClient(VideoInFrameCallback callback, void* userData, cVideoInFormat* format);
    // Ends a consumer: 1 while other consumers remain, 0 after the capture stopped. When it returns the consumer's
    // callback is not running and is never called again.
    int32_t RemoveClient(cCaptureClient* client);
    // Shows the settings page of the device while it captures; otherwise nothing.
    void ShowPropertyPages();
    // Probes the formats again (new ones are appended; the list only grows).
    bool ProbeFormats();
    // Hands a frame to every consumer, oldest first (on the capture thread).
    void DeliverFrame(const cVideoInFrame* frame);

    bool SettingsChanged() const { return mSettingsChanged; }
    void ClearSettingsChanged() { mSettingsChanged = false; }
    bool Running() const { return mRunning.load(); }
    bool Capturing() const { return mFd >= 0; }
    const std::vector<cDeviceControl>& Controls() const { return mControls; }
    int32_t ClientCount();

    // The formats as the records describe them: "%d X %d %.2f %s" and the fields of the record.
    static void DescribeFormat(cVideoInFormat& out, uint32_t fourcc, int32_t width, int32_t height,
                               uint32_t intervalNumerator, uint32_t intervalDenominator, double pixelAspect);

private:
    struct cMappedBuffer {
        void* address = nullptr;
        size_t length = 0;
    };
    // Calls visit(fourcc, width, height, interval numerator, denominator) for each format the device can deliver,
    // in the device's order; stops when visit answers false.
    template <class tVisit>
    void ForEachFormat(tVisit visit);
    bool FindCaptureDevice(int32_t position);
    void ListStreamFormats();
    void AddFormatUnique(const cVideoInFormat& format);
    double PixelAspect();
    bool ApplyStreamFormat();
    bool BuildCaptureGraph();
    void ReleaseGraph();
    bool Run();
    void StopGraph();
    void CaptureLoop();
    void ReadControls();
    static bool SetControl(void* device, uint32_t id, int32_t value);

    cCaptureIO& mIO;
    std::atomic<bool> mRunning{false};
    cPointerArray* mFormats;
    cVideoInFormat* mCurrentFormat = nullptr;
    std::vector<cCaptureClient*> mClients;
    std::recursive_mutex mLock;
    int32_t mPosition;
    bool mValid = false;
    int mFd = -1;
    std::string mPath;
    std::string mFriendlyName;
    bool mHasName = false;
    cVideoInFormat mScratch{};
    void* mHostWindow;
    bool mSettingsChanged = false;
    std::vector<cDeviceControl> mControls;
    std::vector<cMappedBuffer> mBuffers;
    std::unique_ptr<cFrameConverter> mRenderer;
    std::thread mThread;
    std::atomic<bool> mStop{false};
};
