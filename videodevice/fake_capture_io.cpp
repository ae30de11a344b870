/*
 * Stores recorded camera frames as a text-and-bytes format and plays them back through an
 * in-memory imitation of V4L2 device nodes. A recording is parsed into a cRecordedDevice; Open
 * then makes a cNode for it, and Ioctl drives that node through the usual order: set the format,
 * request buffers, map and queue them, start the stream, dequeue frames. Play position, hand-out
 * count and last written frame belong to the device and outlive a Close, while format, buffers and
 * control values belong to one open node. The public calls that touch this state take mLock.
 */
#include "videodevice/fake_capture_io.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

// Writer and parser share this first line, which must match exactly, so a change to the format
// needs a change here.
constexpr const char* kMagicLine = "corvana recorded frames 1";
// Limits text lines only; the raw bytes of a frame are skipped by their count and may be far
// longer.
constexpr size_t kMaxLine = 1024;
constexpr size_t kMaxRecordedEntries = 4096;
// Distance between the offsets of two buffers. Ioctl multiplies by it and Map divides by it, so an
// offset is just a key for a buffer index; with at most 8 buffers the largest, 7 * 16777216 =
// 117440512, fits in 32 bits.
constexpr uint32_t kBufferOffsetStep = 1u << 24;
constexpr uint32_t kMaxBuffers = 8;

// The lowest byte is the first character: 0x56595559 gives 0x59 'Y', 0x55 'U', 0x59 'Y', 0x56 'V'.
// ParseFourcc puts the bytes back in the same order.
std::string FourccText(uint32_t fourcc) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((fourcc >> (8 * i)) & 0xff);
    return text;
}

bool ParseFourcc(const std::string& word, uint32_t& fourcc) {
    if (word.size() != 4)
        return false;
    fourcc = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(word[size_t(i)]);
        // Only printable ASCII is taken, which keeps control bytes out of the text lines and
        // descriptions made from the code.
        if (c < 0x20 || c > 0x7e)
            return false;
        fourcc |= uint32_t(c) << (8 * i);
    }
    return true;
}

// Succeeds only when the whole word is a number that fits T: an empty word, "12x", a value out of
// range or, for an unsigned T, a minus sign all fail.
template <class T>
bool ParseNumber(const std::string& word, T& value) {
    const char* end = word.data() + word.size();
    auto [ptr, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && ptr == end;
}

// Callers tell a wrong number of fields from the size of the result. Asking for one word more than
// a line may have exposes surplus words, while asking for the exact number lets the last field
// contain blanks.
std::vector<std::string> Words(const std::string& line, size_t count) {
    // The first count - 1 words split at blanks; the last takes the rest of the line.
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size() && words.size() + 1 < count) {
        const size_t blank = line.find(' ', at);
        if (blank == std::string::npos)
            break;
        words.push_back(line.substr(at, blank - at));
        at = blank + 1;
    }
    // Runs even when the line ends in a blank; at then equals line.size() and the last word is
    // empty, which ParseNumber refuses.
    words.push_back(line.substr(at));
    return words;
}

bool DimensionOk(int32_t value) { return value > 0 && value <= kRecordedMaxDimension; }

} // namespace

// Gives the tight length of a row without padding, for the first plane if there are several. Zero
// means a pixel format that is not known here, and RecordedImageBytes and the parser rely on that
// to refuse it.
uint32_t RecordedBytesPerLine(uint32_t fourcc, int32_t width) {
    const uint64_t w = width > 0 ? uint64_t(width) : 0;
    switch (fourcc) {
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY:
    case V4L2_PIX_FMT_YVYU:
        // Two pixels share four bytes, so an odd width is rounded up to a whole pair: width 5
        // gives (6 / 2) * 4 = 12 bytes.
        return uint32_t(((w + 1) / 2) * 4);
    case V4L2_PIX_FMT_RGB565:
        return uint32_t(w * 2);
    case V4L2_PIX_FMT_BGR24:
    case V4L2_PIX_FMT_RGB24:
        return uint32_t(w * 3);
    case V4L2_PIX_FMT_BGR32:
    case V4L2_PIX_FMT_XBGR32:
    case V4L2_PIX_FMT_ABGR32:
    case V4L2_PIX_FMT_RGBX32:
    case V4L2_PIX_FMT_RGBA32:
        return uint32_t(w * 4);
    case V4L2_PIX_FMT_YUV420:
    case V4L2_PIX_FMT_YVU420:
    case V4L2_PIX_FMT_NV12:
    case V4L2_PIX_FMT_NV21:
    case V4L2_PIX_FMT_GREY:
        return uint32_t(w);
    default:
        return 0;
    }
}

// Returns 0 for a size out of range or an unknown pixel format, so one test of the result covers
// both. A padded row counts in full: YUYV at 640x480 with 1344 bytes per line needs 1344 * 480 =
// 645120 bytes.
size_t RecordedImageBytes(uint32_t fourcc, int32_t width, int32_t height, uint32_t bytesPerLine) {
    if (!DimensionOk(width) || !DimensionOk(height))
        return 0;
    const uint64_t tight = RecordedBytesPerLine(fourcc, width);
    if (tight == 0)
        return 0;
    // A recorded length of 0, or one shorter than the pixels need, falls back to the tight row.
    const uint64_t stride = std::max<uint64_t>(tight, bytesPerLine);
    const uint64_t h = uint64_t(height);
    switch (fourcc) {
    case V4L2_PIX_FMT_YUV420:
    case V4L2_PIX_FMT_YVU420:
        // A full luma plane is followed by two chroma planes with half the stride and half the
        // rows, the rows rounded up: 640x480 gives 307200 + 2 * 320 * 240 = 460800.
        return size_t(stride * h + 2 * (stride / 2) * ((h + 1) / 2));
    case V4L2_PIX_FMT_NV12:
    case V4L2_PIX_FMT_NV21:
        // The two chroma parts are interleaved in one plane with full stride and half the rows, so
        // 640x480 gives the same 460800 bytes.
        return size_t(stride * h + stride * ((h + 1) / 2));
    default:
        return size_t(stride * h);
    }
}

// Writes the records that ParseRecordedFrames reads. Optional values are left out when they are
// zero or empty, and a reader then keeps the defaults of cRecordedDevice.
std::string FormatRecordedFrames(const cRecordedDevice& device) {
    std::ostringstream out;
    out << kMagicLine << '\n' << "name " << device.name << '\n';
    for (const cRecordedFormat& f : device.formats) {
        out << "format " << FourccText(f.fourcc) << ' ' << f.width << ' ' << f.height << ' ' << f.intervalNumerator
            << ' ' << f.intervalDenominator;
        // The optional seventh word; leaving it out means that rows are tight.
        if (f.bytesPerLine != 0)
            out << ' ' << f.bytesPerLine;
        out << '\n';
    }
    // The name comes last because it may contain blanks and the parser gives it the rest of the
    // line.
    for (const cRecordedControl& c : device.controls)
        out << "control " << c.id << ' ' << c.minimum << ' ' << c.maximum << ' ' << c.step << ' ' << c.defaultValue
            << ' ' << c.name << '\n';
    if (device.aspectNumerator != 0)
        out << "aspect " << device.aspectNumerator << ' ' << device.aspectDenominator << '\n';
    if (!device.sinkPath.empty())
        out << "output " << device.sinkPath << '\n';
    if (device.unplugAfter != 0)
        out << "unplug " << device.unplugAfter << '\n';
    for (const cRecordedFrame& f : device.frames) {
        out << "frame " << FourccText(f.fourcc) << ' ' << f.width << ' ' << f.height << ' ' << f.bytes.size() << '\n';
        // The bytes start right after the line break and nothing follows them; the count in the
        // line above is the only way to find the next record.
        out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
    }
    return out.str();
}

// Reads one keyword line at a time and takes the bytes of a frame by their count. The work is done
// in a local result, so on any failure the caller's device stays as it was. Records may come in
// any order after the first line, and a repeated name, aspect, output or unplug line replaces the
// earlier one.
bool ParseRecordedFrames(const std::string& text, cRecordedDevice& device) {
    cRecordedDevice result;
    size_t at = 0;
    auto nextLine = [&](std::string& line) {
        if (at >= text.size())
            return false;
        const size_t end = text.find('\n', at);
        // Each line needs its line break, the last one too, so a text cut off in the middle of a
        // line is refused.
        if (end == std::string::npos || end - at > kMaxLine)
            return false;
        line = text.substr(at, end - at);
        // at never passes text.size(), which the subtraction in the frame branch depends on.
        at = end + 1;
        return true;
    };
    std::string line;
    if (!nextLine(line) || line != kMagicLine)
        return false;
    while (at < text.size()) {
        if (!nextLine(line))
            return false;
        // Bounds the number of records, so that a long text of tiny lines cannot grow the lists
        // without end.
        if (result.formats.size() + result.controls.size() + result.frames.size() > kMaxRecordedEntries)
            return false;
        const std::string keyword = line.substr(0, line.find(' '));
        if (keyword == "name") {
            // "name " with nothing after it has five characters and gives an empty name; without
            // the blank the line is refused.
            if (line.size() < 5)
                return false;
            result.name = line.substr(5);
        } else if (keyword == "format") {
            // Six words, or seven with the bytes per line. Asking for eight makes a surplus word
            // show up as an eighth instead of being joined to the seventh.
            std::vector<std::string> w = Words(line, 8);
            cRecordedFormat f;
            if ((w.size() != 6 && w.size() != 7) || !ParseFourcc(w[1], f.fourcc) || !ParseNumber(w[2], f.width) ||
                !ParseNumber(w[3], f.height) || !ParseNumber(w[4], f.intervalNumerator) ||
                !ParseNumber(w[5], f.intervalDenominator) || (w.size() == 7 && !ParseNumber(w[6], f.bytesPerLine)))
                return false;
            // A zero image size means an unknown pixel format, so the formats kept from a
            // recording have a computable buffer size. A zero numerator is allowed; such an entry
            // just offers no frame interval.
            if (!DimensionOk(f.width) || !DimensionOk(f.height) || f.intervalDenominator == 0 ||
                RecordedImageBytes(f.fourcc, f.width, f.height, f.bytesPerLine) == 0 ||
                RecordedImageBytes(f.fourcc, f.width, f.height, f.bytesPerLine) > kRecordedMaxFrameBytes ||
                f.bytesPerLine > uint32_t(kRecordedMaxDimension) * 8)
                return false;
            result.formats.push_back(f);
        } else if (keyword == "control") {
            std::vector<std::string> w = Words(line, 7);
            cRecordedControl c;
            if (w.size() != 7 || !ParseNumber(w[1], c.id) || !ParseNumber(w[2], c.minimum) ||
                !ParseNumber(w[3], c.maximum) || !ParseNumber(w[4], c.step) || !ParseNumber(w[5], c.defaultValue) ||
                c.minimum > c.maximum || c.name.size() > 31)
                return false;
            c.name = w[6];
            if (c.name.size() > 31)
                return false;
            result.controls.push_back(c);
        } else if (keyword == "aspect") {
            std::vector<std::string> w = Words(line, 3);
            if (w.size() != 3 || !ParseNumber(w[1], result.aspectNumerator) ||
                !ParseNumber(w[2], result.aspectDenominator) || result.aspectDenominator == 0)
                return false;
        } else if (keyword == "output") {
            // Only an absolute path of a file: no folder of its own, no control characters.
            const std::string path = line.size() > 7 ? line.substr(7) : std::string();
            if (path.empty() || path[0] != '/' || path.back() == '/' ||
                std::any_of(path.begin(), path.end(), [](char c) { return (unsigned char)c < 32; }))
                return false;
            result.sinkPath = path;
        } else if (keyword == "unplug") {
            std::vector<std::string> w = Words(line, 2);
            if (w.size() != 2 || !ParseNumber(w[1], result.unplugAfter) || result.unplugAfter == 0)
                return false;
        } else if (keyword == "frame") {
            std::vector<std::string> w = Words(line, 5);
            cRecordedFrame f;
            size_t count = 0;
            // The count is compared with what is left, not added to at first, so a huge count
            // cannot wrap around and pass. The pixel format need not be one that
            // RecordedBytesPerLine knows.
            if (w.size() != 5 || !ParseFourcc(w[1], f.fourcc) || !ParseNumber(w[2], f.width) ||
                !ParseNumber(w[3], f.height) || !ParseNumber(w[4], count) || !DimensionOk(f.width) ||
                !DimensionOk(f.height) || count > kRecordedMaxFrameBytes || count > text.size() - at)
                return false;
            f.bytes.assign(text.begin() + std::ptrdiff_t(at), text.begin() + std::ptrdiff_t(at + count));
            // Frame bytes may contain line breaks, so they must be stepped over before nextLine
            // looks for one again.
            at += count;
            result.frames.push_back(std::move(f));
        } else {
            return false;
        }
    }
    device = std::move(result);
    return true;
}

bool SaveRecordedFrames(const std::string& path, const cRecordedDevice& device) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = FormatRecordedFrames(device);
    out.write(text.data(), std::streamsize(text.size()));
    // Closing flushes the stream, so a write error that shows only then, such as a full disk,
    // still makes the result false.
    out.close();
    return bool(out);
}

bool LoadRecordedFrames(const std::string& path, cRecordedDevice& device) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    char chunk[65536];
    // The last read usually comes up short and fails, yet gcount still tells how many bytes
    // arrived. The read after that delivers none and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, size_t(in.gcount()));
        // Checked after each chunk, so an oversized file is given up early and not read to its
        // end.
        if (text.size() > kRecordedMaxFrameBytes * 4)
            return false;
    }
    return ParseRecordedFrames(text, device);
}

// The state of one open descriptor. Two opens of the same device have their own format, buffers
// and controls, but draw from the same play position and unplug count.
struct cFakeCaptureIO::cNode {
    int fd = -1;
    int device = 0;
    cRecordedFormat format;
    // Kept in step with format by Open and VIDIOC_S_FMT. It sizes the buffers and is the exact
    // length that Write accepts.
    uint32_t sizeImage = 0;
    struct cBuffer {
        std::vector<uint8_t> data;
        uint32_t bytesUsed = 0;
        bool queued = false;
    };
    // Map hands out pointers into the data of these buffers, so the pointers hold only until the
    // next VIDIOC_REQBUFS or Close.
    std::vector<cBuffer> buffers;
    // Indices of the queued buffers, oldest first. An index is here exactly when its buffer has
    // queued set, so both must change together.
    std::deque<uint32_t> queue;
    bool streaming = false;
    uint32_t sequence = 0;
    std::map<uint32_t, int32_t> controlValues;
    std::chrono::steady_clock::time_point lastFrame;
};

// The parameter has been moved from, so the other lists take their size from mDevices; members are
// initialised in declaration order, so mDevices has to be declared before them. Each list has one
// entry per device, which lets a device number index all of them.
cFakeCaptureIO::cFakeCaptureIO(std::vector<cRecordedDevice> devices)
    : mDevices(std::move(devices)), mNotCapture(mDevices.size(), false), mNextFrame(mDevices.size(), 0),
      mHandedOut(mDevices.size(), 0),
      mLastWritten(mDevices.size()) {}

// Defined here because destroying the nodes needs the complete cNode type.
cFakeCaptureIO::~cFakeCaptureIO() = default;

std::vector<std::string> cFakeCaptureIO::ListDevices() {
    std::vector<std::string> paths;
    for (size_t i = 0; i < mDevices.size(); ++i)
        paths.push_back("fake:video" + std::to_string(i));
    return paths;
}

// The count belongs to the device, so closing and opening again does not bring it back. With
// unplugAfter 3, the third frame is still delivered and the next dequeue, wait or open fails with
// ENODEV. Call with mLock held and a valid device number.
bool cFakeCaptureIO::Unplugged(int device) const {
    const uint64_t after = mDevices[size_t(device)].unplugAfter;
    return after != 0 && mHandedOut[size_t(device)] >= after;
}

int cFakeCaptureIO::Fail(int error) {
    errno = error;
    return -1;
}

// Accepts just the names that ListDevices makes, such as "fake:video0". The node starts with the
// first recorded format and with every control at its default.
int cFakeCaptureIO::Open(const std::string& path) {
    std::lock_guard guard(mLock);
    const std::string prefix = "fake:video";
    size_t index = 0;
    if (path.compare(0, prefix.size(), prefix) != 0 || !ParseNumber(path.substr(prefix.size()), index) ||
        index >= mDevices.size())
        return Fail(ENOENT);
    if (Unplugged(int(index)))
        return Fail(ENODEV);
    auto node = std::make_unique<cNode>();
    node->fd = mNextFd++;
    node->device = int(index);
    const cRecordedDevice& device = mDevices[index];
    if (!device.formats.empty())
        node->format = device.formats[0];
    node->sizeImage = uint32_t(RecordedImageBytes(node->format.fourcc, node->format.width, node->format.height,
                                                  node->format.bytesPerLine));
    for (const cRecordedControl& c : device.controls)
        node->controlValues[c.id] = c.defaultValue;
    mNodes.push_back(std::move(node));
    return mNodes.back()->fd;
}

void cFakeCaptureIO::Close(int fd) {
    std::lock_guard guard(mLock);
    // Destroying the node frees its buffers, so mapped pointers are dead afterwards. An unknown
    // descriptor changes nothing.
    std::erase_if(mNodes, [fd](const std::unique_ptr<cNode>& node) { return node->fd == fd; });
}

// Call with mLock held and use the pointer only while holding it, because Close in another thread
// destroys the node.
cFakeCaptureIO::cNode* cFakeCaptureIO::Find(int fd) {
    for (auto& node : mNodes)
        if (node->fd == fd)
            return node.get();
    return nullptr;
}

// Answers a V4L2 request the way a driver would: 0, or -1 with errno set through Fail. The lock is
// held throughout, so a request sees and leaves the node in one consistent state.
int cFakeCaptureIO::Ioctl(int fd, unsigned long request, void* argument) {
    std::lock_guard guard(mLock);
    cNode* node = Find(fd);
    if (node == nullptr || argument == nullptr)
        return Fail(EBADF);
    const cRecordedDevice& device = mDevices[size_t(node->device)];
    // The distinct pixel formats, and the distinct sizes of one, in the order the recording lists them.
    auto fourccs = [&] {
        std::vector<uint32_t> list;
        for (const cRecordedFormat& f : device.formats)
            if (std::find(list.begin(), list.end(), f.fourcc) == list.end())
                list.push_back(f.fourcc);
        return list;
    };
    auto sizes = [&](uint32_t fourcc) {
        std::vector<std::pair<int32_t, int32_t>> list;
        for (const cRecordedFormat& f : device.formats)
            if (f.fourcc == fourcc && std::find(list.begin(), list.end(), std::pair(f.width, f.height)) == list.end())
                list.emplace_back(f.width, f.height);
        return list;
    };
    auto fillFormat = [&](v4l2_format& format) {
        format.fmt.pix.pixelformat = node->format.fourcc;
        format.fmt.pix.width = uint32_t(node->format.width);
        format.fmt.pix.height = uint32_t(node->format.height);
        format.fmt.pix.field = V4L2_FIELD_NONE;
        // The recorded row length may be 0 for tight rows, so the larger of the two is the length
        // that really applies.
        format.fmt.pix.bytesperline = std::max(node->format.bytesPerLine,
                                               RecordedBytesPerLine(node->format.fourcc, node->format.width));
        format.fmt.pix.sizeimage = node->sizeImage;
    };
    // An output device takes its formats for the output buffer type, every other device for capture.
    const uint32_t bufferType = device.sinkPath.empty() ? V4L2_BUF_TYPE_VIDEO_CAPTURE : V4L2_BUF_TYPE_VIDEO_OUTPUT;
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto& caps = *static_cast<v4l2_capability*>(argument);
        std::memset(&caps, 0, sizeof caps);
        std::snprintf(reinterpret_cast<char*>(caps.driver), sizeof caps.driver, "corvana-fake");
        std::snprintf(reinterpret_cast<char*>(caps.card), sizeof caps.card, "%s", device.name.c_str());
        // An output path takes precedence over SetNotCapture. A device marked by SetNotCapture
        // reports metadata capture only, which lets a test check that callers pass over such
        // nodes.
        caps.device_caps = !device.sinkPath.empty()           ? V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_READWRITE
                           : mNotCapture[size_t(node->device)] ? V4L2_CAP_META_CAPTURE
                                                               : V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps is filled in and describes this
        // node.
        caps.capabilities = caps.device_caps | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto& desc = *static_cast<v4l2_fmtdesc*>(argument);
        const std::vector<uint32_t> list = fourccs();
        if (desc.type != bufferType || desc.index >= list.size())
            return Fail(EINVAL);
        desc.pixelformat = list[desc.index];
        desc.flags = 0;
        std::snprintf(reinterpret_cast<char*>(desc.description), sizeof desc.description, "%s",
                      FourccText(desc.pixelformat).c_str());
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto& size = *static_cast<v4l2_frmsizeenum*>(argument);
        const auto list = sizes(size.pixel_format);
        if (size.index >= list.size())
            return Fail(EINVAL);
        size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
        size.discrete.width = uint32_t(list[size.index].first);
        size.discrete.height = uint32_t(list[size.index].second);
        return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto& interval = *static_cast<v4l2_frmivalenum*>(argument);
        uint32_t index = 0;
        for (const cRecordedFormat& f : device.formats) {
            // Entries with a zero numerator have no known interval and take no index. If 640x480
            // is recorded at 1/30 and 1/15, index 0 gives the first, index 1 the second, and index
            // 2 ends the list with EINVAL.
            if (f.fourcc != interval.pixel_format || uint32_t(f.width) != interval.width ||
                uint32_t(f.height) != interval.height || f.intervalNumerator == 0)
                continue;
            if (index++ == interval.index) {
                interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
                interval.discrete.numerator = f.intervalNumerator;
                interval.discrete.denominator = f.intervalDenominator;
                return 0;
            }
        }
        return Fail(EINVAL);
    }
    case VIDIOC_G_FMT: {
        auto& format = *static_cast<v4l2_format*>(argument);
        if (format.type != bufferType)
            return Fail(EINVAL);
        fillFormat(format);
        return 0;
    }
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT: {
        auto& format = *static_cast<v4l2_format*>(argument);
        if (format.type != bufferType || device.formats.empty())
            return Fail(EINVAL);
        // Existing buffers were sized for the old format, so the caller must stop the stream and
        // request zero buffers before it can set another one.
        if (request == VIDIOC_S_FMT && (node->streaming || !node->buffers.empty()))
            return Fail(EBUSY);
        // Like a driver, an unknown format or size is adjusted to one the device has.
        cRecordedFormat chosen = device.formats[0];
        for (const cRecordedFormat& f : device.formats)
            if (f.fourcc == format.fmt.pix.pixelformat && uint32_t(f.width) == format.fmt.pix.width &&
                uint32_t(f.height) == format.fmt.pix.height) {
                chosen = f;
                break;
            }
        if (request == VIDIOC_S_FMT) {
            // This replaces the interval as well, so a caller that wants a certain interval has to
            // send VIDIOC_S_PARM after setting the format.
            node->format = chosen;
            node->sizeImage =
                uint32_t(RecordedImageBytes(chosen.fourcc, chosen.width, chosen.height, chosen.bytesPerLine));
            fillFormat(format);
        }
        return 0;
    }
    case VIDIOC_S_PARM:
    case VIDIOC_G_PARM: {
        auto& parm = *static_cast<v4l2_streamparm*>(argument);
        if (parm.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return Fail(EINVAL);
        // A zero denominator leaves the interval alone and just reads it back. The interval is
        // only stored and reported; mFrameIntervalMs sets the pace of delivery.
        if (request == VIDIOC_S_PARM && parm.parm.capture.timeperframe.denominator != 0) {
            node->format.intervalNumerator = parm.parm.capture.timeperframe.numerator;
            node->format.intervalDenominator = parm.parm.capture.timeperframe.denominator;
        }
        parm.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        parm.parm.capture.timeperframe.numerator = node->format.intervalNumerator;
        parm.parm.capture.timeperframe.denominator = node->format.intervalDenominator;
        return 0;
    }
    case VIDIOC_CROPCAP: {
        auto& crop = *static_cast<v4l2_cropcap*>(argument);
        // A zero numerator stands for a recording without an aspect line.
        if (device.aspectNumerator == 0)
            return Fail(EINVAL);
        crop.pixelaspect.numerator = device.aspectNumerator;
        crop.pixelaspect.denominator = device.aspectDenominator;
        return 0;
    }
    case VIDIOC_QUERYCTRL: {
        auto& query = *static_cast<v4l2_queryctrl*>(argument);
        const bool next = (query.id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0;
        // The flags are stripped to get the plain id. It must be read before the structure is
        // cleared below.
        const uint32_t id = query.id & ~uint32_t(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
        const cRecordedControl* found = nullptr;
        for (const cRecordedControl& c : device.controls)
            if (next ? c.id > id && (found == nullptr || c.id < found->id) : c.id == id)
                found = &c;
        if (found == nullptr)
            return Fail(EINVAL);
        std::memset(&query, 0, sizeof query);
        query.id = found->id;
        query.type = V4L2_CTRL_TYPE_INTEGER;
        std::snprintf(reinterpret_cast<char*>(query.name), sizeof query.name, "%s", found->name.c_str());
        query.minimum = found->minimum;
        query.maximum = found->maximum;
        query.step = found->step;
        query.default_value = found->defaultValue;
        return 0;
    }
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL: {
        auto& control = *static_cast<v4l2_control*>(argument);
        // Open entered each recorded control here, so a missing entry means that the device does
        // not have it. A value set here lasts until this node is closed.
        auto value = node->controlValues.find(control.id);
        if (value == node->controlValues.end())
            return Fail(EINVAL);
        if (request == VIDIOC_S_CTRL)
            value->second = control.value;
        control.value = value->second;
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto& req = *static_cast<v4l2_requestbuffers*>(argument);
        if (req.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || req.memory != V4L2_MEMORY_MMAP)
            return Fail(EINVAL);
        if (node->streaming)
            return Fail(EBUSY);
        // The queue goes together with the buffers; an index left in it could point past the new
        // list. Pointers obtained from Map for the old buffers are no longer valid.
        node->buffers.clear();
        node->queue.clear();
        // The granted count is written back and may be smaller than requested: 12 becomes 8. Zero
        // frees all buffers, which allows a format change again.
        req.count = std::min(req.count, kMaxBuffers);
        node->buffers.resize(req.count);
        for (auto& buffer : node->buffers)
            buffer.data.assign(node->sizeImage, 0);
        return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF: {
        auto& buf = *static_cast<v4l2_buffer*>(argument);
        if (buf.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buf.memory != V4L2_MEMORY_MMAP)
            return Fail(EINVAL);
        if (request == VIDIOC_DQBUF) {
            // Tested before the stream state, so an unplugged device reports ENODEV even after its
            // stream was stopped.
            if (Unplugged(node->device))
                return Fail(ENODEV);
            if (!node->streaming)
                return Fail(EINVAL);
            const cRecordedFrame* frame = nullptr;
            // Looks at each recorded frame at most once, starting at the device's play position,
            // and wraps around so that the recording loops. With formats A, B, A, the node set to
            // A and the position at 1, it skips frame 1, takes frame 2 and moves the position to
            // (1 + 1 + 1) % 3 = 0. An empty recording never enters the loop, so there is no
            // division by zero.
            for (size_t tried = 0; tried < device.frames.size() && frame == nullptr; ++tried) {
                size_t& next = mNextFrame[size_t(node->device)];
                const cRecordedFrame& candidate = device.frames[(next + tried) % device.frames.size()];
                if (candidate.fourcc == node->format.fourcc && candidate.width == node->format.width &&
                    candidate.height == node->format.height) {
                    frame = &candidate;
                    next = (next + tried + 1) % device.frames.size();
                    break;
                }
            }
            if (frame == nullptr || node->queue.empty())
                return Fail(EAGAIN);
            // The oldest queued buffer is filled first. From here on it belongs to the caller, who
            // must queue it again before it can take another frame.
            const uint32_t index = node->queue.front();
            node->queue.pop_front();
            auto& buffer = node->buffers[index];
            buffer.queued = false;
            // A recorded frame may be longer or shorter than the buffer. The copy stops at the
            // smaller size, and bytesused tells the caller how much is new; the rest keeps older
            // data.
            buffer.bytesUsed = uint32_t(std::min(frame->bytes.size(), buffer.data.size()));
            std::memcpy(buffer.data.data(), frame->bytes.data(), buffer.bytesUsed);
            node->lastFrame = std::chrono::steady_clock::now();
            ++mDelivered;
            // Counted per device for Unplugged, while mDelivered counts over all devices.
            ++mHandedOut[size_t(node->device)];
            buf.index = index;
            buf.bytesused = buffer.bytesUsed;
            buf.length = uint32_t(buffer.data.size());
            buf.sequence = node->sequence++;
            buf.field = V4L2_FIELD_NONE;
            buf.flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_DONE;
            return 0;
        }
        if (buf.index >= node->buffers.size())
            return Fail(EINVAL);
        auto& buffer = node->buffers[buf.index];
        if (request == VIDIOC_QBUF) {
            // Queuing a buffer twice would put its index into the queue twice, and one buffer
            // would be handed out for two frames.
            if (buffer.queued)
                return Fail(EINVAL);
            buffer.queued = true;
            node->queue.push_back(buf.index);
            return 0;
        }
        buf.length = uint32_t(buffer.data.size());
        // Buffer 2 gets the offset 2 * 16777216 = 33554432, and Map turns it back into index 2.
        buf.m.offset = buf.index * kBufferOffsetStep;
        buf.flags = buffer.queued ? V4L2_BUF_FLAG_QUEUED : 0;
        return 0;
    }
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF: {
        if (*static_cast<int*>(argument) != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return Fail(EINVAL);
        node->streaming = request == VIDIOC_STREAMON;
        if (!node->streaming) {
            // Stopping gives all buffers back to the caller, so they must be queued again before
            // the next start. Starting leaves the queue alone, so buffers queued beforehand are
            // used.
            node->queue.clear();
            for (auto& buffer : node->buffers)
                buffer.queued = false;
        }
        return 0;
    }
    default:
        // The usual errno for a request that a device does not support.
        return Fail(ENOTTY);
    }
}

void* cFakeCaptureIO::Map(int fd, size_t length, int64_t offset) {
    std::lock_guard guard(mLock);
    cNode* node = Find(fd);
    // Only exact multiples of the step name a buffer; an offset into the middle of one is refused.
    if (node == nullptr || offset < 0 || offset % kBufferOffsetStep != 0)
        return nullptr;
    const size_t index = size_t(offset / kBufferOffsetStep);
    if (index >= node->buffers.size() || length > node->buffers[index].data.size())
        return nullptr;
    return node->buffers[index].data.data();
}

// Nothing to release: the memory belongs to the node and goes with VIDIOC_REQBUFS or Close.
void cFakeCaptureIO::Unmap(void*, size_t) {}

// Only tells whether a dequeue could succeed; it takes no frame and moves no position.
int cFakeCaptureIO::WaitForFrame(int fd, int timeoutMs) {
    bool ready = false;
    {
        std::lock_guard guard(mLock);
        cNode* node = Find(fd);
        if (node == nullptr)
            return -1;
        if (Unplugged(node->device))
            return Fail(ENODEV);
        const cRecordedDevice& device = mDevices[size_t(node->device)];
        // Ready needs a running stream, a queued buffer and a recorded frame of the set format,
        // the same conditions under which VIDIOC_DQBUF finds a frame.
        if (node->streaming && !node->queue.empty())
            for (const cRecordedFrame& f : device.frames)
                if (f.fourcc == node->format.fourcc && f.width == node->format.width &&
                    f.height == node->format.height)
                    ready = true;
    }
    if (!ready) {
        // Sleeps at most 20 ms even for a longer time-out: with 1000 it returns 0 after about 20
        // ms. A caller that loops thus soon notices a change but does not spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 20)));
        return 0;
    }
    // Imitates the frame rate of a camera by delaying each ready answer; this delay does not
    // depend on timeoutMs.
    if (mFrameIntervalMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(mFrameIntervalMs));
    return 1;
}

long cFakeCaptureIO::Write(int fd, const void* data, size_t length) {
    std::lock_guard guard(mLock);
    cNode* node = Find(fd);
    if (node == nullptr || data == nullptr)
        return Fail(EBADF);
    const cRecordedDevice& device = mDevices[size_t(node->device)];
    if (device.sinkPath.empty())
        return Fail(EINVAL);
    // Like an output driver, the node takes whole frames of the format that is set.
    if (length != node->sizeImage)
        return Fail(EINVAL);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copied because the caller's memory need not outlive the call; LastWritten serves this copy.
    mLastWritten[size_t(node->device)].assign(bytes, bytes + length);
    ++mWritten;
    // Writing beside the target and renaming means that a reader of the sink path finds a whole
    // frame, never a half-written one. Each frame replaces the one before, so the file holds the
    // latest only.
    const std::string part = device.sinkPath + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(length));
    out.close();
    if (out.good())
        std::rename(part.c_str(), device.sinkPath.c_str());
    return long(length);
}

int64_t cFakeCaptureIO::WrittenFrames() {
    std::lock_guard guard(mLock);
    return mWritten;
}

// Returns a copy, so the result stays valid while further frames are written. An unknown device,
// or one without a written frame, gives an empty list.
std::vector<uint8_t> cFakeCaptureIO::LastWritten(int device) {
    std::lock_guard guard(mLock);
    return device >= 0 && size_t(device) < mLastWritten.size() ? mLastWritten[size_t(device)] : std::vector<uint8_t>();
}

// Counts the nodes opened and not yet closed, so a test can tell whether every descriptor was
// given back.
int cFakeCaptureIO::OpenCount() {
    std::lock_guard guard(mLock);
    return int(mNodes.size());
}

int64_t cFakeCaptureIO::DeliveredFrames() {
    std::lock_guard guard(mLock);
    return mDelivered;
}

bool cFakeCaptureIO::AnyStreaming() {
    std::lock_guard guard(mLock);
    for (const auto& node : mNodes)
        if (node->streaming)
            return true;
    return false;
}

// Changes only what VIDIOC_QUERYCAP reports, also for nodes that are already open.
void cFakeCaptureIO::SetNotCapture(int device, bool notCapture) {
    std::lock_guard guard(mLock);
    if (device >= 0 && size_t(device) < mNotCapture.size())
        mNotCapture[size_t(device)] = notCapture;
}

std::unique_ptr<cFakeCaptureIO> FakeCaptureIOFromEnvironment() {
    const char* value = std::getenv(kFakeVideoDevicesVariable);
    // Null makes CurrentCaptureIO fall back to the system's devices, so an empty variable acts
    // like an unset one.
    if (value == nullptr || *value == 0)
        return nullptr;
    std::vector<cRecordedDevice> devices;
    std::stringstream list(value);
    std::string path;
    while (std::getline(list, path, ':')) {
        cRecordedDevice device;
        // A file that does not load gets no device, and the later ones move up: if the second of
        // three fails, the third becomes "fake:video1".
        if (!path.empty() && LoadRecordedFrames(path, device))
            devices.push_back(std::move(device));
    }
    // Not null even when no file could be loaded; the program then sees no devices at all instead
    // of the system's real ones.
    return std::make_unique<cFakeCaptureIO>(std::move(devices));
}
