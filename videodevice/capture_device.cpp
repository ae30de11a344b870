/*
 * Enumerates V4L2 capture nodes, turns their formats into text-keyed records, and runs a
 * memory-mapped streaming capture for a list of clients. The first AddClient opens the node, sets
 * the format, maps and queues the buffers and starts the thread; later clients with the same
 * format pointer just join. The thread dequeues a buffer, converts it, delivers the frame under
 * mLock and queues the buffer again. The descriptor, the buffers and the renderer are used by that
 * thread without a lock, so it has to be joined before ReleaseGraph takes them down. An mFd of -1
 * means that no node is open.
 */
#include "videodevice/capture_device.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/pointer_array.h"
#include "videodevice/capture_io.h"
#include "videodevice/frame_converter.h"

namespace {

// This is a request: the driver may grant another number, and BuildCaptureGraph works with the
// number it gets back.
constexpr uint32_t kBufferCount = 4;
// Bounds of what is read from a device's lists: a device that enumerates without end is cut off.
constexpr uint32_t kMaxFormatsListed = 256;
constexpr uint32_t kMaxSizesListed = 256;
constexpr uint32_t kMaxIntervalsListed = 64;
constexpr uint32_t kMaxControls = 256;
constexpr size_t kMaxNameBytes = 4095;
// Serves both as the longest wait for a frame and as the pause after a failed wait, so it sets how
// soon CaptureLoop notices mStop.
constexpr int kWaitMs = 50;

// Atomic because the page can be installed on one thread while a device reads it on another. Null
// means no page.
std::atomic<tDeviceSettingsPage> gSettingsPage{nullptr};

// One physical device can have several nodes, for instance one for video and one for metadata. The
// capabilities field covers the whole device, while device_caps covers just the opened node and is
// filled in when V4L2_CAP_DEVICE_CAPS is set, so it is preferred. Streaming is required as well
// because frames are taken through mapped buffers, not read().
bool IsCaptureNode(const v4l2_capability& caps) {
    const uint32_t flags = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
    return (flags & V4L2_CAP_VIDEO_CAPTURE) != 0 && (flags & V4L2_CAP_STREAMING) != 0;
}

// A fixed-size text field of a device's answer, up to its first NUL.
template <size_t N>
std::string FieldText(const uint8_t (&field)[N]) {
    const auto* text = reinterpret_cast<const char*>(field);
    // strnlen stops at N, so a field that is filled completely and has no NUL is not read past its
    // end.
    return std::string(text, strnlen(text, N));
}

} // namespace

void SetDeviceSettingsPage(tDeviceSettingsPage page) { gSettingsPage.store(page); }

// The node is open just for the probing. ProbeFormats already closes it when it ran, and the
// ReleaseGraph at the end does nothing the second time, so an idle device object holds no
// descriptor.
cCaptureDevice::cCaptureDevice(void* hostWindow, int32_t position, cPointerArray* formats)
    : mIO(CurrentCaptureIO()), mFormats(formats), mPosition(position), mHostWindow(hostWindow) {
    if (FindCaptureDevice(position))
        mValid = ProbeFormats();
    ReleaseGraph();
}

cCaptureDevice::~cCaptureDevice() {
    // The thread has to be gone before the clients are deleted, since DeliverFrame walks that
    // list. StopGraph returns early when nothing runs, which is why ReleaseGraph follows
    // separately below.
    StopGraph();
    {
        std::lock_guard guard(mLock);
        for (cCaptureClient* client : mClients)
            delete client;
        mClients.clear();
    }
    ReleaseGraph();
}

// Opens the node and leaves it in mFd for the caller. The position counts nodes that open and pass
// IsCaptureNode, in the order of ListDevices. With nodes A (does not open), B (capture), C
// (metadata) and D (capture), position 0 is B and position 1 is D. Returns false and leaves mFd as
// it was when the list ends first.
bool cCaptureDevice::FindCaptureDevice(int32_t position) {
    if (position < 0)
        return false;
    int32_t seen = 0;
    for (const std::string& path : mIO.ListDevices()) {
        const int fd = mIO.Open(path);
        if (fd < 0)
            continue;
        v4l2_capability caps{};
        if (mIO.Ioctl(fd, VIDIOC_QUERYCAP, &caps) != 0 || !IsCaptureNode(caps)) {
            mIO.Close(fd);
            continue;
        }
        // The increment happens for a skipped capture node too, so seen is the position of the
        // next capture node.
        if (seen++ != position) {
            mIO.Close(fd);
            continue;
        }
        // The name is read once, when the device is first found.
        if (!mHasName) {
            std::string name = FieldText(caps.card);
            if (name.size() > kMaxNameBytes)
                name.resize(kMaxNameBytes);
            mFriendlyName = name;
            // An empty name leaves mHasName false, so a later call tries to read it again.
            mHasName = !name.empty();
        }
        // A descriptor from an earlier call is replaced, not leaked.
        if (mFd >= 0)
            mIO.Close(mFd);
        mFd = fd;
        mPath = path;
        return true;
    }
    return false;
}

// Walks three nested lists: pixel formats, sizes of a format, intervals of a size. An ioctl that
// fails marks the end of its list. A false from visit leaves all three loops at once. mFd has to
// be open.
template <class tVisit>
void cCaptureDevice::ForEachFormat(tVisit visit) {
    for (uint32_t f = 0; f < kMaxFormatsListed; ++f) {
        v4l2_fmtdesc desc{};
        desc.index = f;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (mIO.Ioctl(mFd, VIDIOC_ENUM_FMT, &desc) != 0)
            return;
        // Only the formats the renderer can turn into the program's frames are offered.
        if ((desc.flags & V4L2_FMT_FLAG_COMPRESSED) != 0 || ConversionFor(desc.pixelformat) == kConversionUnsupported)
            continue;
        std::vector<std::pair<int32_t, int32_t>> sizes;
        for (uint32_t s = 0; s < kMaxSizesListed; ++s) {
            v4l2_frmsizeenum size{};
            size.index = s;
            size.pixel_format = desc.pixelformat;
            if (mIO.Ioctl(mFd, VIDIOC_ENUM_FRAMESIZES, &size) != 0)
                break;
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                // The driver's sizes are unsigned; without the clamp a value above INT32_MAX could
                // turn negative in the cast.
                sizes.emplace_back(int32_t(std::min<uint32_t>(size.discrete.width, INT32_MAX)),
                                   int32_t(std::min<uint32_t>(size.discrete.height, INT32_MAX)));
            } else {
                // A range of sizes: its smallest and largest.
                sizes.emplace_back(int32_t(std::min<uint32_t>(size.stepwise.min_width, INT32_MAX)),
                                   int32_t(std::min<uint32_t>(size.stepwise.min_height, INT32_MAX)));
                // A range from 160x120 to 1920x1080 gives these two entries and nothing between
                // them. The break follows because a range is described by a single entry at index
                // 0.
                sizes.emplace_back(int32_t(std::min<uint32_t>(size.stepwise.max_width, INT32_MAX)),
                                   int32_t(std::min<uint32_t>(size.stepwise.max_height, INT32_MAX)));
                break;
            }
        }
        if (sizes.empty()) {
            // No size list: the size the device has now.
            v4l2_format format{};
            format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (mIO.Ioctl(mFd, VIDIOC_G_FMT, &format) == 0 && format.fmt.pix.pixelformat == desc.pixelformat)
                sizes.emplace_back(int32_t(std::min<uint32_t>(format.fmt.pix.width, INT32_MAX)),
                                   int32_t(std::min<uint32_t>(format.fmt.pix.height, INT32_MAX)));
        }
        for (auto [width, height] : sizes) {
            if (width <= 0 || height <= 0 || width > kMaxFrameDimension || height > kMaxFrameDimension)
                continue;
            bool anyInterval = false;
            for (uint32_t i = 0; i < kMaxIntervalsListed; ++i) {
                v4l2_frmivalenum interval{};
                interval.index = i;
                interval.pixel_format = desc.pixelformat;
                interval.width = uint32_t(width);
                interval.height = uint32_t(height);
                if (mIO.Ioctl(mFd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) != 0)
                    break;
                anyInterval = true;
                if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
                    if (!visit(desc.pixelformat, width, height, interval.discrete.numerator,
                               interval.discrete.denominator))
                        return;
                } else {
                    // A range of intervals: its shortest, the fastest rate.
                    if (!visit(desc.pixelformat, width, height, interval.stepwise.min.numerator,
                               interval.stepwise.min.denominator))
                        return;
                    break;
                }
            }
            // A size without an interval list is still offered. The numerator 0 marks the missing
            // interval: DescribeFormat then shows 1.00 and ApplyStreamFormat sets no rate.
            if (!anyInterval && !visit(desc.pixelformat, width, height, 0u, 1u))
                return;
        }
    }
}

double cCaptureDevice::PixelAspect() {
    v4l2_cropcap crop{};
    crop.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // A failed query or a zero in either part falls back to square pixels, which also rules out a
    // division by zero.
    if (mIO.Ioctl(mFd, VIDIOC_CROPCAP, &crop) != 0 || crop.pixelaspect.numerator == 0 ||
        crop.pixelaspect.denominator == 0)
        return 1.0;
    return double(crop.pixelaspect.numerator) / double(crop.pixelaspect.denominator);
}

// The text built here is the identity of a format: AddFormatUnique and ApplyStreamFormat compare
// it and nothing else. Any change to its layout has to apply to both listing and matching, which
// holds as long as both go through this method.
void cCaptureDevice::DescribeFormat(cVideoInFormat& out, uint32_t fourcc, int32_t width, int32_t height,
                                    uint32_t intervalNumerator, uint32_t intervalDenominator, double pixelAspect) {
    std::memset(&out, 0, sizeof out);
    const cSubtypeInfo info = ClassifySubtype(fourcc);
    // The frame time is numerator / denominator seconds; without one the rate shows as 1.00.
    const double rate = intervalNumerator != 0 && intervalDenominator != 0
                            ? double(intervalDenominator) / double(intervalNumerator)
                            : 1.0;
    std::snprintf(out.text, sizeof out.text, "%d X %d %.2f %s", width, height, rate, info.label);
    out.width = width;
    out.height = height;
    out.pixelKind = info.pixelKind;
    out.bytesPerPixel = info.bytesPerPixel;
    out.pixelAspect = pixelAspect;
    out.frameRate = rate;
}

// Repeated probing appends just the texts that are not yet listed, so existing records keep their
// index and their address. The addresses matter because mCurrentFormat points at a record and
// AddClient compares pointers.
void cCaptureDevice::AddFormatUnique(const cVideoInFormat& format) {
    for (int32_t i = 0; i < mFormats->Count(); ++i)
        if (std::strcmp(static_cast<const cVideoInFormat*>((*mFormats)[i])->text, format.text) == 0)
            return;
    mFormats->Append(new cVideoInFormat(format));
}

void cCaptureDevice::ListStreamFormats() {
    std::printf("Available resolutions:\n");
    const double aspect = PixelAspect();
    ForEachFormat([&](uint32_t fourcc, int32_t width, int32_t height, uint32_t numerator, uint32_t denominator) {
        DescribeFormat(mScratch, fourcc, width, height, numerator, denominator, aspect);
        AddFormatUnique(mScratch);
        // Answering true lets the walk go through the whole list.
        return true;
    });
}

// Opens the node if needed and closes it again unless a capture is running, in which case the
// descriptor belongs to the capture thread's work and stays open.
bool cCaptureDevice::ProbeFormats() {
    if (mFd < 0 && !FindCaptureDevice(mPosition))
        return false;
    ListStreamFormats();
    if (!Running())
        ReleaseGraph();
    return true;
}

// Walks the device's formats again to find the one whose text equals that of mCurrentFormat,
// because the record itself does not supply the fourcc or the exact interval. With a null
// mCurrentFormat the first format the device accepts is taken. In the visitor, true means "try the
// next one" and false means "done".
bool cCaptureDevice::ApplyStreamFormat() {
    bool applied = false;
    const double aspect = PixelAspect();
    ForEachFormat([&](uint32_t fourcc, int32_t width, int32_t height, uint32_t numerator, uint32_t denominator) {
        DescribeFormat(mScratch, fourcc, width, height, numerator, denominator, aspect);
        if (mCurrentFormat != nullptr && std::strcmp(mCurrentFormat->text, mScratch.text) != 0)
            return true;
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.pixelformat = fourcc;
        format.fmt.pix.width = uint32_t(width);
        format.fmt.pix.height = uint32_t(height);
        format.fmt.pix.field = V4L2_FIELD_NONE;
        // VIDIOC_S_FMT may succeed and yet adjust the values to what the driver can do, so the
        // returned format is compared with the requested one. Asking for 640x480 and getting
        // 320x240 counts as a refusal.
        if (mIO.Ioctl(mFd, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != fourcc ||
            format.fmt.pix.width != uint32_t(width) || format.fmt.pix.height != uint32_t(height))
            return true;
        if (numerator != 0) {
            v4l2_streamparm parm{};
            parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            parm.parm.capture.timeperframe.numerator = numerator;
            parm.parm.capture.timeperframe.denominator = denominator;
            // The result is not checked: the interval is a wish, and the format counts as applied
            // whatever rate the driver settles on.
            mIO.Ioctl(mFd, VIDIOC_S_PARM, &parm);
        }
        applied = true;
        return false;
    });
    return applied;
}

// Leaves the node with its format set and its buffers mapped and queued, ready for Run. The format
// comes before the buffer request because drivers commonly refuse to change it once buffers are
// allocated. The failure paths after the node is open go through ReleaseGraph, so a false leaves
// nothing mapped or open.
bool cCaptureDevice::BuildCaptureGraph() {
    if (mFd >= 0 && mRenderer != nullptr)
        ReleaseGraph();
    if (mFd < 0 && !FindCaptureDevice(mPosition))
        return false;
    ApplyStreamFormat();
    // The renderer takes the format the device has now.
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (mIO.Ioctl(mFd, VIDIOC_G_FMT, &format) != 0) {
        ReleaseGraph();
        return false;
    }
    cDeviceFrameLayout layout;
    layout.fourcc = format.fmt.pix.pixelformat;
    layout.width = int32_t(std::min<uint32_t>(format.fmt.pix.width, INT32_MAX));
    layout.height = int32_t(std::min<uint32_t>(format.fmt.pix.height, INT32_MAX));
    layout.bytesPerLine = format.fmt.pix.bytesperline;
    // A zero from RequiredFrameBytes means that the layout cannot be used as it stands. At width
    // 640 the rows tried are 640, 1280, 1920 and 2560 bytes, and the first one accepted is kept.
    // If none fits, bytesPerLine stays 0 and SetFormat decides.
    if (layout.bytesPerLine == 0 && RequiredFrameBytes({layout.fourcc, layout.width, layout.height, 0}) == 0) {
        // Some drivers leave the row length to the reader: the tight one.
        for (uint32_t row : {uint32_t(layout.width), uint32_t(layout.width) * 2, uint32_t(layout.width) * 3,
                             uint32_t(layout.width) * 4})
            if (layout.bytesPerLine == 0 &&
                RequiredFrameBytes({layout.fourcc, layout.width, layout.height, row}) != 0)
                layout.bytesPerLine = row;
    }
    layout.pixelAspect = PixelAspect();
    mRenderer = std::make_unique<cFrameConverter>();
    if (!mRenderer->SetFormat(layout)) {
        ReleaseGraph();
        return false;
    }
    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver writes the granted count back into the request. Zero buffers could not stream,
    // and the upper bound keeps a wild answer from driving the loop below.
    if (mIO.Ioctl(mFd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0 || request.count > 64) {
        ReleaseGraph();
        return false;
    }
    for (uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (mIO.Ioctl(mFd, VIDIOC_QUERYBUF, &buffer) != 0 || buffer.length == 0) {
            ReleaseGraph();
            return false;
        }
        void* address = mIO.Map(mFd, buffer.length, int64_t(buffer.m.offset));
        if (address == nullptr) {
            ReleaseGraph();
            return false;
        }
        // Recorded before the buffer is queued, so that ReleaseGraph also unmaps this one if
        // queuing fails. The position in mBuffers equals the driver's buffer index, which
        // CaptureLoop relies on.
        mBuffers.push_back({address, buffer.length});
        // A driver fills just the buffers that are queued, so all of them are handed over before
        // streaming starts.
        if (mIO.Ioctl(mFd, VIDIOC_QBUF, &buffer) != 0) {
            ReleaseGraph();
            return false;
        }
    }
    return true;
}

// Can be called in any state short of a running capture thread, and a second call does nothing.
// The order matters: unmap first, since a driver may refuse to free buffers that are still mapped,
// then free them with a request whose count is 0, then close the descriptor. mBuffers is cleared
// after the request because its being filled is what tells that there is something to free.
void cCaptureDevice::ReleaseGraph() {
    for (const cMappedBuffer& buffer : mBuffers)
        mIO.Unmap(buffer.address, buffer.length);
    if (mFd >= 0 && !mBuffers.empty()) {
        v4l2_requestbuffers request{};
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        mIO.Ioctl(mFd, VIDIOC_REQBUFS, &request);
    }
    mBuffers.clear();
    if (mFd >= 0)
        mIO.Close(mFd);
    mFd = -1;
    mRenderer.reset();
}

// Needs a successful BuildCaptureGraph. On failure streaming is off again, but the graph is still
// there and the caller has to release it.
bool cCaptureDevice::Run() {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (mIO.Ioctl(mFd, VIDIOC_STREAMON, &type) != 0)
        return false;
    // Both flags are set before the thread exists: a leftover true in mStop would end the loop at
    // once, and a false mRunning would make DeliverFrame drop the first frames.
    mStop.store(false);
    mRunning.store(true);
    try {
        mThread = std::thread([this] { CaptureLoop(); });
    } catch (...) {
        mRunning.store(false);
        mIO.Ioctl(mFd, VIDIOC_STREAMOFF, &type);
        return false;
    }
    return true;
}

// Call it without holding mLock: the join waits for the capture thread, which may itself be
// waiting for mLock in DeliverFrame. Clearing mRunning first makes frames still in conversion get
// dropped. Streaming is switched off and the graph released after the join, when nothing uses the
// buffers any more.
void cCaptureDevice::StopGraph() {
    if (!mRunning.load())
        return;
    mRunning.store(false);
    mStop.store(true);
    if (mThread.joinable())
        mThread.join();
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (mFd >= 0)
        mIO.Ioctl(mFd, VIDIOC_STREAMOFF, &type);
    ReleaseGraph();
}

// Runs on mThread until mStop is set. An idle device still lets the loop check mStop about 20
// times a second, since a wait lasts at most kWaitMs.
void cCaptureDevice::CaptureLoop() {
    while (!mStop.load()) {
        const int ready = mIO.WaitForFrame(mFd, kWaitMs);
        if (ready < 0) {
            // The device went away or failed: wait for the stop rather than spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
            continue;
        }
        if (ready == 0)
            continue;
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (mIO.Ioctl(mFd, VIDIOC_DQBUF, &buffer) != 0)
            continue;
        // The index comes from the driver, so it is checked before it selects a mapped buffer.
        if (buffer.index < mBuffers.size()) {
            const cMappedBuffer& mapped = mBuffers[buffer.index];
            // The byte count comes from the device: never past the mapped buffer.
            const size_t used = std::min<size_t>(buffer.bytesused, mapped.length);
            if (const cVideoInFrame* frame = mRenderer->Convert(static_cast<const uint8_t*>(mapped.address), used))
                DeliverFrame(frame);
            // The buffer goes back after conversion and delivery, because once queued the driver
            // may overwrite it. It goes back as well when Convert yields no frame; otherwise the
            // driver would run out of buffers.
            mIO.Ioctl(mFd, VIDIOC_QBUF, &buffer);
        }
    }
}

void cCaptureDevice::DeliverFrame(const cVideoInFrame* frame) {
    if (!mRunning.load())
        return;
    // Held through the callbacks, so RemoveClient on another thread cannot delete a client while
    // its callback runs. A slow callback therefore delays the other clients and the next frame.
    // The mutex is recursive, so a callback can call ClientCount on this thread.
    std::lock_guard guard(mLock);
    for (cCaptureClient* client : mClients)
        if (client->callback != nullptr)
            client->callback(frame, client->userData);
}

cCaptureClient* cCaptureDevice::AddClient(VideoInFrameCallback callback, void* userData, cVideoInFormat* format) {
    std::lock_guard guard(mLock);
    // Formats are compared by address, not by text, so a joining client has to pass the same
    // record. With no clients left the previous mCurrentFormat does not matter.
    if (format != mCurrentFormat && !mClients.empty())
        return nullptr;
    auto* client = new cCaptureClient{callback, userData, this};
    // The client is listed before the capture starts, so the first frame already finds it. The
    // capture thread waits for mLock until this method returns.
    mClients.push_back(client);
    if (mClients.size() == 1) {
        mCurrentFormat = format;
        // After the settings page was shown the formats are listed again before the capture is
        // built. This happens while nothing runs, so ProbeFormats closes the node and
        // BuildCaptureGraph opens it afresh.
        if (mSettingsChanged && !Running()) {
            ProbeFormats();
            mSettingsChanged = false;
        }
        if (!Running() && !(BuildCaptureGraph() && Run())) {
            // Needed for a failed Run, which leaves the graph in place; after a failed build it
            // has nothing to do.
            ReleaseGraph();
            mClients.pop_back();
            delete client;
            return nullptr;
        }
    }
    return client;
}

int32_t cCaptureDevice::RemoveClient(cCaptureClient* client) {
    {
        std::lock_guard guard(mLock);
        // The pointer is just compared with the list, so one that is not in it is neither read nor
        // deleted.
        auto found = std::find(mClients.begin(), mClients.end(), client);
        if (found != mClients.end()) {
            mClients.erase(found);
            delete client;
        }
        if (!mClients.empty())
            return 1;
    }
    // Outside the block on purpose: the lock has to be free while StopGraph joins the capture
    // thread.
    StopGraph();
    return 0;
}

int32_t cCaptureDevice::ClientCount() {
    std::lock_guard guard(mLock);
    return int32_t(mClients.size());
}

// Rebuilds mControls from the device. With V4L2_CTRL_FLAG_NEXT_CTRL a query returns the first
// control whose id is above the given one, so the walk needs no list of known ids.
void cCaptureDevice::ReadControls() {
    mControls.clear();
    uint32_t id = 0;
    for (uint32_t n = 0; n < kMaxControls; ++n) {
        v4l2_queryctrl query{};
        query.id = id | V4L2_CTRL_FLAG_NEXT_CTRL;
        // After id 5 the next answer has to be above 5. An answer of 5 or less would make the walk
        // repeat itself, so it ends there.
        if (mIO.Ioctl(mFd, VIDIOC_QUERYCTRL, &query) != 0 || query.id <= id)
            break;
        // Taken over before the skip below, so that disabled controls and class headings are
        // stepped past.
        id = query.id;
        if ((query.flags & V4L2_CTRL_FLAG_DISABLED) != 0 || query.type == V4L2_CTRL_TYPE_CTRL_CLASS)
            continue;
        cDeviceControl control;
        control.id = query.id;
        control.name = FieldText(query.name);
        control.minimum = query.minimum;
        control.maximum = query.maximum;
        control.step = query.step;
        control.defaultValue = query.default_value;
        v4l2_control value{};
        value.id = query.id;
        // Some controls, such as buttons, have no readable value; the default stands in for it.
        control.value = mIO.Ioctl(mFd, VIDIOC_G_CTRL, &value) == 0 ? value.value : query.default_value;
        mControls.push_back(control);
    }
}

// Static with an untyped object so that it fits the plain function pointer of the settings page;
// the object is the pointer that ShowPropertyPages passes along. Returns false when the node is
// closed or the driver refuses the value.
bool cCaptureDevice::SetControl(void* object, uint32_t id, int32_t value) {
    auto* device = static_cast<cCaptureDevice*>(object);
    if (device == nullptr || device->mFd < 0)
        return false;
    v4l2_control control{};
    control.id = id;
    control.value = value;
    return device->mIO.Ioctl(device->mFd, VIDIOC_S_CTRL, &control) == 0;
}

void cCaptureDevice::ShowPropertyPages() {
    if (mFd < 0)
        return;
    ReadControls();
    // Loaded once, so the null test and the call use the same pointer even if another page is
    // installed meanwhile.
    const tDeviceSettingsPage page = gSettingsPage.load();
    if (page != nullptr && page(mControls, &cCaptureDevice::SetControl, this))
        mSettingsChanged = true;
}
