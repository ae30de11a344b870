#pragma once
// Fake V4L2 devices that serve recorded frames. A recording file describes one device: its name, the formats it
// offers (pixel format, size, frame interval), its controls, its pixel aspect and the frames it delivers, each with
// the pixel format and size it was recorded in. While streaming, the device hands out the recorded frames of the
// format that is set, in order and over again, going on where its last capture stopped (like a camera that keeps
// running); a format with no recorded frame delivers nothing.
//
// Recording files (text lines, each frame's bytes right after its line):
//   corvana recorded frames 1
//   name <friendly name>
//   format <fourcc> <width> <height> <interval numerator> <interval denominator> [<bytes per line>]
//   control <id> <minimum> <maximum> <step> <default> <name>
//   aspect <numerator> <denominator>
//   frame <fourcc> <width> <height> <byte count>
//   <byte count bytes>
//   output <absolute path>
//   unplug <frame count>
// A recording with an output line describes an output device instead (a video output node such as v4l2loopback
// offers): it takes the frames written to it in its first format, and keeps the last one in the file at the path
// (written beside it and renamed over it, so that a reader never sees half a frame).
// A recording with an unplug line is a device that goes away once it has handed out that many frames (counted over
// all of its captures): from then on it cannot be opened, and a node open on it answers "no such device" to every
// wait and dequeue, as a camera pulled from its socket does.
// A format with interval numerator 0 enumerates no frame interval. A recording is outside input: every count and size
// is checked, and a file that breaks a rule is refused as a whole.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "videodevice/capture_io.h"

struct cRecordedFormat {
    uint32_t fourcc = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t intervalNumerator = 0;
    uint32_t intervalDenominator = 1;
    uint32_t bytesPerLine = 0;  // 0: the tight row length
};

struct cRecordedControl {
    uint32_t id = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    int32_t defaultValue = 0;
    std::string name;
};

struct cRecordedFrame {
    uint32_t fourcc = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;
};

struct cRecordedDevice {
    std::string name;
    std::vector<cRecordedFormat> formats;
    std::vector<cRecordedControl> controls;
    uint32_t aspectNumerator = 0;  // 0: the device answers no pixel aspect
    uint32_t aspectDenominator = 0;
    std::vector<cRecordedFrame> frames;
    std::string sinkPath; // an output device when set
    uint64_t unplugAfter = 0; // the frames handed out before the device goes away; 0: it stays
};

// Limits of a recording: larger values are refused.
inline constexpr int32_t kRecordedMaxDimension = 16384;
inline constexpr size_t kRecordedMaxFrameBytes = size_t(256) << 20;

// The text form of a recording, and back. ParseRecordedFrames answers false for anything malformed.
std::string FormatRecordedFrames(const cRecordedDevice& device);
bool ParseRecordedFrames(const std::string& text, cRecordedDevice& device);
bool SaveRecordedFrames(const std::string& path, const cRecordedDevice& device);
bool LoadRecordedFrames(const std::string& path, cRecordedDevice& device);

// The bytes of a tightly packed image of the format (0 for a pixel format the fake does not know).
size_t RecordedImageBytes(uint32_t fourcc, int32_t width, int32_t height, uint32_t bytesPerLine = 0);
// The tight row length of the first plane.
uint32_t RecordedBytesPerLine(uint32_t fourcc, int32_t width);

class cFakeCaptureIO : public cCaptureIO {
public:
    explicit cFakeCaptureIO(std::vector<cRecordedDevice> devices);
    ~cFakeCaptureIO() override;

    std::vector<std::string> ListDevices() override;
    int Open(const std::string& path) override;
    void Close(int fd) override;
    int Ioctl(int fd, unsigned long request, void* argument) override;
    void* Map(int fd, size_t length, int64_t offset) override;
    void Unmap(void* address, size_t length) override;
    int WaitForFrame(int fd, int timeoutMs) override;
    long Write(int fd, const void* data, size_t length) override;

    // For tests: descriptors open now, frames handed out so far, and whether a node is streaming.
    int OpenCount();
    int64_t DeliveredFrames();
    bool AnyStreaming();
    // A node answers "not a capture device" to its capability query.
    void SetNotCapture(int device, bool notCapture);
    // The frames written to output devices so far, and the last one written to a device.
    int64_t WrittenFrames();
    std::vector<uint8_t> LastWritten(int device);
    // Frames are handed out at most this often (0: as fast as they are asked for).
    void SetFrameIntervalMs(int milliseconds) { mFrameIntervalMs = milliseconds; }

private:
    struct cNode;
    cNode* Find(int fd);
    int Fail(int error);

    std::mutex mLock;
    std::vector<cRecordedDevice> mDevices;
    std::vector<bool> mNotCapture;
    std::vector<size_t> mNextFrame;  // per device: the recorded frame to look at next
    std::vector<uint64_t> mHandedOut; // per device: the frames handed out so far
    bool Unplugged(int device) const;
    std::vector<std::unique_ptr<cNode>> mNodes;
    int mNextFd = 1000;
    int64_t mDelivered = 0;
    int64_t mWritten = 0;
    std::vector<std::vector<uint8_t>> mLastWritten; // per device
    int mFrameIntervalMs = 2;
};

// Fake devices from the files the environment variable names, or null when it is unset or empty. A file that cannot
// be read or parsed gives no device (the devices after it keep their positions shifted up).
std::unique_ptr<cFakeCaptureIO> FakeCaptureIOFromEnvironment();
