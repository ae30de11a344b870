/*
 * Presents V4L2 output nodes as listeners whose function pointers the program calls.
 * FindVideoOutputs probes the nodes and fills a closed record for each usable one; OpenOutput then
 * settles the format with the driver and allocates the frame. Sending and clearing change only
 * that frame in memory and set the changed flag, and FlushOutput writes the whole frame once the
 * flag is set. A node has to be open before regions are sent or flushed, otherwise those calls
 * answer 0.
 */
#include "videodevice/video_output.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "videodevice/capture_io.h"

namespace {

// Bounds each side of the frame; with the stride limit in SetFrameFormat a frame takes at most
// 16384 x 8 x 16384 bytes, which is 2 GiB.
constexpr int32_t kMaxOutputDimension = 16384;

// Valid only for a listener that is the base of a cV4L2Output, and only while base stays the first
// member.
cV4L2Output* Of(cVideoListener* listener) {
    return reinterpret_cast<cV4L2Output*>(listener);
}

// The length is capped at the array's size, so a name that fills it without a terminating zero is
// still read within bounds.
std::string CardName(const v4l2_capability& caps) {
    const char* card = reinterpret_cast<const char*>(caps.card);
    return std::string(card, strnlen(card, sizeof caps.card));
}

// The node's output format, asked for in 32-bit B, G, R, X at its present size.
bool SetFrameFormat(cV4L2Output& output) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    format.fmt.pix.width = uint32_t(output.base.width);
    format.fmt.pix.height = uint32_t(output.base.height);
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_XBGR32;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    format.fmt.pix.bytesperline = uint32_t(output.base.width) * 4;
    // A driver may change the request and still report success, so the pixel format is checked
    // again; the copying code writes four bytes per pixel and cannot serve another layout.
    if (output.io->Ioctl(output.fd, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_XBGR32)
        return false;
    const int64_t width = format.fmt.pix.width, height = format.fmt.pix.height;
    // A driver that reports a shorter line, or 0, gets tightly packed rows: a width of 640 gives
    // at least 2560 bytes.
    const int64_t stride = std::max<int64_t>(format.fmt.pix.bytesperline, width * 4);
    if (width <= 0 || height <= 0 || width > kMaxOutputDimension || height > kMaxOutputDimension ||
        stride > width * 8)
        return false;
    // The driver's size replaces the one found by probing, so the listener may change size when it
    // is opened.
    output.base.width = int32_t(width);
    output.base.height = int32_t(height);
    output.bytesPerLine = uint32_t(stride);
    try {
        output.frame.assign(size_t(stride * height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int64_t OpenOutput(cVideoListener* listener, int32_t, int32_t) {
    cV4L2Output& output = *Of(listener);
    // Opening twice is harmless: the node and the frame already drawn are kept.
    if (output.fd >= 0)
        return 1;
    output.fd = output.io->Open(output.path);
    if (output.fd < 0)
        return 0;
    if (!SetFrameFormat(output)) {
        output.io->Close(output.fd);
        output.fd = -1;
        return 0;
    }
    // Marks the new black frame as unsent, so a flush straight after opening writes it.
    output.changed = true;
    return 1;
}

int64_t CloseOutput(cVideoListener* listener) {
    cV4L2Output& output = *Of(listener);
    if (output.fd >= 0)
        output.io->Close(output.fd);
    // Resetting the descriptor lets CloseOutput be called again and lets OpenOutput start afresh.
    // The frame stays allocated until the next opening replaces it.
    output.fd = -1;
    return 1;
}

// The pixel at (x, y) of the frame, or null outside it.
uint8_t* FramePixel(cV4L2Output& output, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= output.base.width || y >= output.base.height || output.frame.empty())
        return nullptr;
    return output.frame.data() + y * output.bytesPerLine + x * 4;
}

bool Readable(const cVideoOutImage* image) {
    return image != nullptr && image->pixels != nullptr && image->bytesPerPixel == 4 && image->width > 0 &&
           image->height > 0 && image->bytesPerRow >= image->width * 4;
}

int64_t SendRegion(cVideoListener* listener, const cVideoOutImage* image, int32_t sourceX, int32_t sourceY,
                   int32_t destX, int32_t destY, int32_t width, int32_t height) {
    cV4L2Output& output = *Of(listener);
    if (!Readable(image) || output.fd < 0)
        return 0;
    // Only what both the picture and the frame hold is copied.
    for (int64_t row = 0; row < height; ++row) {
        // Widened to 64 bits before adding, so a large position plus a row cannot overflow.
        const int64_t sy = int64_t(sourceY) + row, dy = int64_t(destY) + row;
        if (sy < 0 || sy >= image->height || dy < 0 || dy >= output.base.height)
            continue;
        int64_t first = 0, last = width; // columns [first, last)
        // Clips columns on both sides at once. With sourceX -2, destX 0, width 4 and a picture and
        // frame 4 wide, first is 2 and last is min(4, 6, 4) = 4, so output columns 2 and 3 take
        // picture columns 0 and 1.
        first = std::max({first, -int64_t(sourceX), -int64_t(destX)});
        last = std::min({last, int64_t(image->width) - sourceX, int64_t(output.base.width) - destX});
        if (first >= last)
            continue;
        // The clipping above keeps this position inside the frame, and an open node has a frame,
        // so FramePixel does not return null here.
        std::memcpy(FramePixel(output, destX + first, dy),
                    image->pixels + sy * image->bytesPerRow + (sourceX + first) * 4, size_t(last - first) * 4);
    }
    output.changed = true;
    return 1;
}

// The ratios are picture pixels per output pixel, so 0.5 enlarges twofold: output columns 0 to 3
// take picture columns 0, 0, 1, 1. Writing the ratio tests as !(ratio > 0) also turns away
// not-a-number.
int64_t SendScaledRegion(cVideoListener* listener, const cVideoOutImage* image, double sourceX, double sourceY,
                         int32_t destX, int32_t destY, int32_t width, int32_t height, double ratioX, double ratioY) {
    cV4L2Output& output = *Of(listener);
    if (!Readable(image) || output.fd < 0 || !(ratioX > 0) || !(ratioY > 0) || !std::isfinite(sourceX) ||
        !std::isfinite(sourceY))
        return 0;
    // Each output pixel takes the picture's pixel under its position.
    for (int64_t j = 0; j < height; ++j) {
        // Rounding down, not toward zero, keeps a position of -0.5 outside the picture as -1. The
        // range is tested before the conversion to an integer, because converting a value out of
        // range is undefined.
        const double y = std::floor(sourceY + double(j) * ratioY);
        if (!(y >= 0 && y < image->height))
            continue;
        const uint8_t* sourceRow = image->pixels + int64_t(y) * image->bytesPerRow;
        for (int64_t i = 0; i < width; ++i) {
            const double x = std::floor(sourceX + double(i) * ratioX);
            uint8_t* target = FramePixel(output, destX + i, destY + j);
            if (target != nullptr && x >= 0 && x < image->width)
                std::memcpy(target, sourceRow + int64_t(x) * 4, 4);
        }
    }
    output.changed = true;
    return 1;
}

// A new picture follows: the frame starts black.
int64_t ClearOutput(cVideoListener* listener, int64_t, cVideoListener*) {
    cV4L2Output& output = *Of(listener);
    std::fill(output.frame.begin(), output.frame.end(), uint8_t(0));
    output.changed = true;
    return 1;
}

int64_t FlushOutput(cVideoListener* listener) {
    cV4L2Output& output = *Of(listener);
    if (output.fd < 0 || !output.changed || output.frame.empty())
        return 0;
    // Cleared before writing, so a second flush without a new change answers 0. A write of fewer
    // bytes than the frame holds counts as failure.
    output.changed = false;
    return output.io->Write(output.fd, output.frame.data(), output.frame.size()) == long(output.frame.size()) ? 1 : 0;
}

} // namespace

std::vector<cV4L2Output*> FindVideoOutputs(cCaptureIO& io) {
    std::vector<cV4L2Output*> outputs;
    for (const std::string& path : io.ListDevices()) {
        const int fd = io.Open(path);
        if (fd < 0)
            continue;
        v4l2_capability caps{};
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
        // When V4L2_CAP_DEVICE_CAPS is set, capabilities describes the whole device and
        // device_caps this node alone, so the node's own set decides. The format query supplies
        // the size for the listener.
        const bool output = io.Ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0 &&
                            ((caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities) &
                                V4L2_CAP_VIDEO_OUTPUT &&
                            io.Ioctl(fd, VIDIOC_G_FMT, &format) == 0;
        // The node is opened only for the queries; the record starts with fd at -1 until the
        // program opens it.
        io.Close(fd);
        if (!output || format.fmt.pix.width == 0 || format.fmt.pix.height == 0 ||
            format.fmt.pix.width > uint32_t(kMaxOutputDimension) || format.fmt.pix.height > uint32_t(kMaxOutputDimension))
            continue;
        auto* record = new (std::nothrow) cV4L2Output();
        if (record == nullptr)
            continue;
        std::memset(&record->base, 0, sizeof record->base);
        // Only the address is kept, so the I/O object must outlive the records.
        record->io = &io;
        record->path = path;
        record->name = CardName(caps);
        if (record->name.empty())
            record->name = path;
        // Points into the record's own string, so name must not change after this line.
        record->base.name = record->name.c_str();
        record->base.width = int32_t(format.fmt.pix.width);
        record->base.height = int32_t(format.fmt.pix.height);
        record->base.pixelAspect = 1.0;
        record->base.Open = &OpenOutput;
        record->base.Close = &CloseOutput;
        record->base.SendRegion = &SendRegion;
        record->base.Clear = &ClearOutput;
        record->base.SendScaledRegion = &SendScaledRegion;
        record->base.Flush = &FlushOutput;
        outputs.push_back(record);
    }
    return outputs;
}

void DestroyVideoOutput(cV4L2Output* output) {
    if (output == nullptr)
        return;
    // Closing goes through the record's I/O object, so it has to come before the delete.
    CloseOutput(&output->base);
    delete output;
}
