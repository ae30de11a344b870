#pragma once
// The small I/O seam between the capture devices and the system's V4L2 device nodes: opening a node, its ioctls,
// mapping its buffers, waiting for a frame, and writing frames to an output node (v4l2loopback and the like). The plug-in uses the system's nodes, or a fake device that serves
// recorded frames when the environment names recording files (for tests: no camera is needed).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cCaptureIO {
public:
    virtual ~cCaptureIO() = default;
    // The device nodes in position order ("/dev/video0", "/dev/video1", ...).
    virtual std::vector<std::string> ListDevices() = 0;
    // A descriptor, or -1 (errno set).
    virtual int Open(const std::string& path) = 0;
    virtual void Close(int fd) = 0;
    // 0 or -1 (errno set), as ioctl(2).
    virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
    // The mapped buffer, or null.
    virtual void* Map(int fd, size_t length, int64_t offset) = 0;
    virtual void Unmap(void* address, size_t length) = 0;
    // 1 when a frame can be taken, 0 after the time-out, -1 on an error.
    virtual int WaitForFrame(int fd, int timeoutMs) = 0;
    // Hands one frame to an output node, as write(2): the bytes taken, or -1 (errno set).
    virtual long Write(int fd, const void* data, size_t length) = 0;
};

// The system's device nodes. ListDevices reads /dev for "video<number>" and sorts by number.
cCaptureIO& SystemCaptureIO();

// The names of the environment variable that, when set, replaces the system's devices with fake devices serving
// recorded frames: a list of recording files separated by ':' (one device per file, in that order).
inline constexpr const char* kFakeVideoDevicesVariable = "CORVANA_FAKE_VIDEO_DEVICES";

// The I/O the plug-in uses: the one installed by SetCaptureIO, else fake devices from the environment, else the
// system's. SetCaptureIO(nullptr) goes back to that choice; the caller keeps ownership of what it installs.
cCaptureIO& CurrentCaptureIO();
void SetCaptureIO(cCaptureIO* io);
