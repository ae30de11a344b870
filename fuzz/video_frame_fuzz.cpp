// fuzz-deps: corvana_videodevice
// A capture device reports its format and fills its buffers: the frame converter must check the reported layout and
// every buffer's byte count, and never read or write past the buffer or its own conversion buffer.
// Input: a format choice, width and height (two bytes each), extra row bytes, then the buffer.
#include <linux/videodev2.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "videodevice/frame_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint32_t kFormats[] = {
        V4L2_PIX_FMT_YUYV,   V4L2_PIX_FMT_UYVY,  V4L2_PIX_FMT_BGR32, V4L2_PIX_FMT_BGR24,  V4L2_PIX_FMT_YUV420,
        V4L2_PIX_FMT_NV12,   V4L2_PIX_FMT_NV21,  V4L2_PIX_FMT_YVU420, V4L2_PIX_FMT_RGB565, V4L2_PIX_FMT_GREY,
        V4L2_PIX_FMT_RGB24,  V4L2_PIX_FMT_YVYU,  V4L2_PIX_FMT_RGBA32, V4L2_PIX_FMT_MJPEG,  V4L2_PIX_FMT_ABGR32,
    };
    if (size < 7 || size > (1u << 22))
        return 0;
    cDeviceFrameLayout layout;
    layout.fourcc = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    layout.width = int32_t(data[1] | data[2] << 8) - 8;
    layout.height = int32_t(data[3] | data[4] << 8) - 8;
    // The row length the device reports: the tight length of the widest pixel plus some, or any value at all.
    const uint32_t extra = data[5];
    layout.bytesPerLine = (data[6] & 1) != 0 ? uint32_t(layout.width) * (data[6] >> 1 & 3) + extra
                                             : uint32_t(data[6]) << 24 | extra;
    std::vector<uint8_t> buffer(data + 7, data + size);
    cFrameConverter converter;
    if (!converter.SetFormat(layout))
        return 0;
    const cVideoInFrame* frame = converter.Convert(buffer.data(), buffer.size());
    if (frame == nullptr)
        return 0;
    if (frame->width != layout.width || frame->height != layout.height || frame->stride <= 0)
        std::abort();
    // Every row the frame announces must be readable.
    uint32_t sum = 0;
    for (int32_t y = 0; y < frame->height; ++y)
        for (int32_t x = 0; x < frame->width * frame->bytesPerPixel; ++x)
            sum += frame->pixels[int64_t(y) * frame->stride + x];
    return int(sum & 0);
}
