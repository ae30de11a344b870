/*
 * Turns the raw frames of a capture device into packed pixels: 32-bit BGR, YUYV or UYVY. SetFormat
 * has to succeed first; it checks the geometry, picks one of four routes and allocates what that
 * route needs, and Convert then follows the route for each frame. Frames already in a usable
 * layout are passed on by pointer, BGR24 and I420 are rewritten by the loops here, and the
 * remaining supported formats go through libswscale, the one route that loads FFmpeg. Convert
 * returns the same frame object each time, so a result holds only until the next call.
 */
#include "videodevice/frame_converter.h"

#include <linux/videodev2.h>

#include <cstdlib>
#include <cstring>

#include "platform/ffmpeg_library.h"

using nPlatform::FFmpeg;

namespace {

// The first character lands in the lowest byte, as in V4L2's own codes: 'H', 'D', 'Y', 'C' gives
// 0x43594448. Going through uint8_t first keeps a negative char from spreading its sign over the
// upper bytes.
constexpr uint32_t Fourcc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// The pixel format libswscale reads for the formats it converts here.
AVPixelFormat ScaleSource(uint32_t fourcc) {
    // A format added here becomes supported through ConversionFor, so its row size in TightRow and
    // its planes in DevicePlanes must be right as well.
    switch (fourcc) {
    case V4L2_PIX_FMT_NV12:
        return AV_PIX_FMT_NV12;
    case V4L2_PIX_FMT_NV21:
        return AV_PIX_FMT_NV21;
    // libswscale has the same planar layout with U before V; DevicePlanes swaps the two offsets to
    // match.
    case V4L2_PIX_FMT_YVU420:
        return AV_PIX_FMT_YUV420P;
    case V4L2_PIX_FMT_RGB24:
        return AV_PIX_FMT_RGB24;
    case V4L2_PIX_FMT_RGB565:
        return AV_PIX_FMT_RGB565LE;
    case V4L2_PIX_FMT_GREY:
        return AV_PIX_FMT_GRAY8;
    case V4L2_PIX_FMT_YVYU:
        return AV_PIX_FMT_YVYU422;
    case V4L2_PIX_FMT_RGBX32:
        return AV_PIX_FMT_RGB0;
    case V4L2_PIX_FMT_RGBA32:
        return AV_PIX_FMT_RGBA;
    default:
        return AV_PIX_FMT_NONE;
    }
}

// Bytes of one row of the first plane without padding.
uint64_t TightRow(uint32_t fourcc, int32_t width) {
    // The width must be positive, which RequiredFrameBytes checks before it calls; a negative one
    // would become a huge number here.
    const uint64_t w = uint64_t(width);
    switch (fourcc) {
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY:
    case V4L2_PIX_FMT_YVYU:
        // Two pixels share four bytes, so an odd width is rounded up to a full pair: 5 pixels take
        // 12 bytes.
        return ((w + 1) / 2) * 4;
    case V4L2_PIX_FMT_RGB565:
        return w * 2;
    case V4L2_PIX_FMT_BGR24:
    case V4L2_PIX_FMT_RGB24:
        return w * 3;
    case V4L2_PIX_FMT_BGR32:
    case V4L2_PIX_FMT_XBGR32:
    case V4L2_PIX_FMT_ABGR32:
    case V4L2_PIX_FMT_RGBX32:
    case V4L2_PIX_FMT_RGBA32:
        return w * 4;
    default:
        return w; // planar formats and grey: one byte of luma a pixel
    }
}

// A 4:2:0 format missing from this list would be sized by its luma alone, and Convert would read
// its chroma beyond the length it had checked.
bool IsPlanar420(uint32_t fourcc) {
    return fourcc == V4L2_PIX_FMT_YUV420 || fourcc == V4L2_PIX_FMT_YVU420 || fourcc == V4L2_PIX_FMT_NV12 ||
           fourcc == V4L2_PIX_FMT_NV21;
}

// Alignment of the rows and planes handed to libswscale: enough for its widest vectors.
constexpr int kScaleAlign = 64;

// Where in the device's buffer the planes libswscale reads begin (-1: no such plane), in libswscale's plane order,
// and their row lengths.
void DevicePlanes(const cDeviceFrameLayout& layout, int64_t offsets[4], int strides[4]) {
    const int stride = int(layout.bytesPerLine);
    const int64_t lumaBytes = int64_t(stride) * layout.height;
    // An odd height keeps a chroma row for its last luma row: 5 rows have 3.
    const int64_t chromaRows = (int64_t(layout.height) + 1) / 2;
    for (int p = 0; p < 4; ++p) {
        offsets[p] = -1;
        strides[p] = 0;
    }
    offsets[0] = 0;
    strides[0] = stride;
    // One plane of interleaved chroma pairs: half as many samples across, two bytes each, hence
    // the same stride as luma.
    if (layout.fourcc == V4L2_PIX_FMT_NV12 || layout.fourcc == V4L2_PIX_FMT_NV21) {
        offsets[1] = lumaBytes;
        strides[1] = stride;
    } else if (layout.fourcc == V4L2_PIX_FMT_YVU420) {
        // Y, then V, then U: swscale's planar 4:2:0 takes U before V.
        offsets[2] = lumaBytes;
        // With a stride of 8 and 4 rows, luma takes 32 bytes, V starts at 32 and U at 32 + 4 * 2 =
        // 40.
        offsets[1] = lumaBytes + int64_t(stride / 2) * chromaRows;
        strides[1] = strides[2] = stride / 2;
    }
}

} // namespace

// Describes the pixels that are handed on, not those of the device: BGR24 is given 4 bytes a pixel
// and I420 counts as UYVY. Having a name here does not make a format convertible; ConversionFor
// decides that, and it refuses the DV codes.
cSubtypeInfo ClassifySubtype(uint32_t fourcc) {
    switch (fourcc) {
    case V4L2_PIX_FMT_BGR32:
    case V4L2_PIX_FMT_XBGR32:
    case V4L2_PIX_FMT_ABGR32:
        return {"RGB32", kVideoInPixelBGRX, 4};
    case V4L2_PIX_FMT_BGR24:
        return {"RGB24", kVideoInPixelBGRX, 4};
    case V4L2_PIX_FMT_YUYV:
        return {"YUY2", kVideoInPixelYUYV, 2};
    case Fourcc('H', 'D', 'Y', 'C'):
        return {"HDYC", kVideoInPixelUYVY, 2};
    case V4L2_PIX_FMT_UYVY:
        return {"UYVY", kVideoInPixelUYVY, 2};
    case V4L2_PIX_FMT_YUV420:
        return {"I420", kVideoInPixelUYVY, 2};
    case Fourcc('d', 'v', 's', 'd'):
    case Fourcc('d', 'v', 'h', 'd'):
    case Fourcc('d', 'v', 'h', '1'):
        return {"DVSD", kVideoInPixelBGRX, 4};
    case Fourcc('d', 'v', 's', 'l'):
        return {"DVSL", kVideoInPixelBGRX, 4};
    case Fourcc('d', 'v', '2', '5'):
        return {"DV25", kVideoInPixelBGRX, 4};
    case Fourcc('d', 'v', '5', '0'):
        return {"DV50", kVideoInPixelBGRX, 4};
    default:
        return {"Unknow", kVideoInPixelBGRX, 4};
    }
}

// In-place formats need no buffer of the converter. Whatever has no route of its own is left to
// libswscale if ScaleSource knows it.
eFrameConversion ConversionFor(uint32_t fourcc) {
    switch (fourcc) {
    case V4L2_PIX_FMT_BGR32:
    case V4L2_PIX_FMT_XBGR32:
    case V4L2_PIX_FMT_ABGR32:
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY:
        return kConversionInPlace;
    case V4L2_PIX_FMT_BGR24:
        return kConversionRGB24;
    case V4L2_PIX_FMT_YUV420:
        return kConversionI420;
    default:
        return ScaleSource(fourcc) != AV_PIX_FMT_NONE ? kConversionScale : kConversionUnsupported;
    }
}

// The fewest bytes a frame of this layout must hold, or 0 if the layout is refused. SetFormat
// relies on the 0, and Convert compares each frame with the stored result before reading it.
uint64_t RequiredFrameBytes(const cDeviceFrameLayout& layout) {
    if (ConversionFor(layout.fourcc) == kConversionUnsupported || layout.width <= 0 || layout.height <= 0 ||
        layout.width > kMaxFrameDimension || layout.height > kMaxFrameDimension)
        return 0;
    const uint64_t tight = TightRow(layout.fourcc, layout.width);
    const uint64_t stride = layout.bytesPerLine;
    // A stride shorter than a row would make rows overlap, and padding of more than 65536 bytes is
    // taken as a bad value.
    if (stride < tight || stride > tight + 65536)
        return 0;
    const uint64_t h = uint64_t(layout.height);
    if (IsPlanar420(layout.fourcc)) {
        // The chroma planes use half the width and half the stride, which must come out whole.
        if (layout.width % 2 != 0 || stride % 2 != 0)
            return 0;
        const uint64_t chromaRows = (h + 1) / 2;
        // For a stride of 8 and 5 rows this is 40 + 8 * 3 = 64 bytes.
        return stride * h + stride * chromaRows; // two half-width planes or one interleaved plane
    }
    // The last row may end without padding: YUYV at 6 x 4 with a stride of 16 needs 16 * 3 + 12 =
    // 60 bytes, not 64.
    return stride * (h - 1) + tight;
}

// Works on two rows at a time, since they share one row of chroma, and repeats each chroma sample
// for both without blending. The width must be even, as a last odd pixel would not be written;
// RequiredFrameBytes refuses such widths.
void ConvertI420ToUYVY(const uint8_t* y, int32_t yStride, const uint8_t* u, const uint8_t* v, int32_t cStride,
                       int32_t width, int32_t height, uint8_t* dst, int32_t dstStride) {
    for (int32_t row = 0; row < height; row += 2) {
        const uint8_t* y0 = y + int64_t(row) * yStride;
        // With an odd height the last row stands alone, and nothing may be written through out1,
        // which then lies past the image.
        const bool pair = row + 1 < height;
        const uint8_t* y1 = pair ? y0 + yStride : y0;
        const uint8_t* cu = u + int64_t(row / 2) * cStride;
        const uint8_t* cv = v + int64_t(row / 2) * cStride;
        uint8_t* out0 = dst + int64_t(row) * dstStride;
        uint8_t* out1 = out0 + dstStride;
        for (int32_t x = 0; x + 1 < width; x += 2) {
            const uint8_t cb = cu[x / 2];
            const uint8_t cr = cv[x / 2];
            uint8_t* p0 = out0 + int64_t(x) * 2;
            p0[0] = cb;
            p0[1] = y0[x];
            p0[2] = cr;
            p0[3] = y0[x + 1];
            if (pair) {
                uint8_t* p1 = out1 + int64_t(x) * 2;
                p1[0] = cb;
                p1[1] = y1[x];
                p1[2] = cr;
                p1[3] = y1[x + 1];
            }
        }
    }
}

void ConvertRGB24ToRGB32(const uint8_t* src, int32_t srcStride, int32_t width, int32_t height, bool bottomUp,
                         uint8_t* dst, int32_t dstStride) {
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* in = src + int64_t(row) * srcStride;
        // Bottom-up input is turned over while copying: with 4 rows, input row 0 goes to output
        // row 3.
        uint8_t* out = dst + int64_t(bottomUp ? height - 1 - row : row) * dstStride;
        for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            // The source has no fourth byte; 255 reads as opaque where it is taken for alpha.
            out[3] = 255;
        }
    }
}

cFrameConverter::~cFrameConverter() {
    std::free(mBuffer);
    // Nothing was allocated by the libraries when they could not be loaded.
    if (nPlatform::LoadedFFmpeg() == nullptr)
        return;
    FFmpeg().sws_freeContext(mScaler);
    // av_image_alloc puts the planes of an image in one block that starts at the first pointer, so
    // freeing that one releases them all.
    FFmpeg().av_freep(&mScaleSource[0]);
    FFmpeg().av_freep(&mScaleOut[0]);
}

// Can succeed once per converter; later calls return false and leave the working format alone.
// After a failure it may be called again with another layout, because the members Convert uses are
// stored only when no step can fail any more.
bool cFrameConverter::SetFormat(const cDeviceFrameLayout& layout) {
    if (mFormatSet)
        return false;
    const uint64_t required = RequiredFrameBytes(layout);
    if (required == 0)
        return false;
    const eFrameConversion conversion = ConversionFor(layout.fourcc);
    const cSubtypeInfo info = ClassifySubtype(layout.fourcc);
    int32_t bytesPerPixel = info.bytesPerPixel;
    int32_t kind = info.pixelKind;
    int64_t stride = 0;
    switch (conversion) {
    case kConversionInPlace:
        // The pixels stay in the device's buffer, so its row length is kept, padding included.
        stride = int64_t(layout.bytesPerLine);
        break;
    case kConversionRGB24:
    case kConversionScale:
        bytesPerPixel = 4;
        kind = conversion == kConversionScale ? kVideoInPixelBGRA : kVideoInPixelBGRX;
        stride = int64_t(layout.width) * 4;
        break;
    case kConversionI420:
        bytesPerPixel = 2;
        kind = kVideoInPixelUYVY;
        stride = int64_t(layout.width) * 2;
        break;
    default:
        return false;
    }
    if (stride > INT32_MAX)
        return false;
    if (conversion == kConversionRGB24 || conversion == kConversionI420) {
        // No later step on these two routes can fail, so a repeated call never overwrites a live
        // buffer.
        mBuffer = static_cast<uint8_t*>(std::malloc(size_t(stride) * size_t(layout.height)));
        if (mBuffer == nullptr)
            return false;
    }
    if (conversion == kConversionScale) {
        if (!SetScaler(layout))
            return false;
        // The aligned row length replaces the computed one: at a width of 6, 24 bytes become 64.
        stride = mScaleOutLines[0];
    }
    mLayout = layout;
    mConversion = conversion;
    mRequired = required;
    std::memset(&mFrame, 0, sizeof mFrame);
    mFrame.width = layout.width;
    mFrame.height = layout.height;
    mFrame.bytesPerPixel = bytesPerPixel;
    mFrame.stride = int32_t(stride);
    mFrame.pixelKind = kind;
    mFrame.pixelAspect = layout.pixelAspect;
    mFormatSet = true;
    return true;
}

// May return false with some of its buffers already allocated; the next call or the destructor
// frees them.
bool cFrameConverter::SetScaler(const cDeviceFrameLayout& layout) {
    if (nPlatform::LoadFFmpeg() == nullptr)
        return false;
    // What a refused format left behind.
    FFmpeg().av_freep(&mScaleSource[0]);
    FFmpeg().av_freep(&mScaleOut[0]);
    FFmpeg().sws_freeContext(mScaler);
    // av_freep clears the pointer it frees but sws_freeContext does not. Without this line an
    // early return below would leave a stale pointer to be freed a second time.
    mScaler = nullptr;
    const AVPixelFormat source = ScaleSource(layout.fourcc);
    const AVPixFmtDescriptor* description = FFmpeg().av_pix_fmt_desc_get(source);
    if (description == nullptr || FFmpeg().av_image_fill_linesizes(mScaleRowBytes, source, layout.width) < 0)
        return false;
    // Every row libswscale reads must lie inside the device's row.
    int64_t offsets[4];
    int strides[4];
    DevicePlanes(layout, offsets, strides);
    for (int p = 0; p < 4; ++p) {
        // Unused planes have 0 in both arrays and pass.
        if (mScaleRowBytes[p] > strides[p])
            return false;
        // Planes 1 and 2 may have fewer rows: 4:2:0 at a height of 5 gives 3, while a shift of 0
        // keeps the full height.
        mScaleRows[p] =
            p == 1 || p == 2 ? AV_CEIL_RSHIFT(layout.height, int(description->log2_chroma_h)) : layout.height;
    }
    // Frames are copied into this image first, because the rows in a device's buffer need not be
    // aligned.
    if (FFmpeg().av_image_alloc(mScaleSource, mScaleSourceLines, layout.width, layout.height, source, kScaleAlign) < 0)
        return false;
    if (FFmpeg().av_image_alloc(mScaleOut, mScaleOutLines, layout.width, layout.height, AV_PIX_FMT_BGRA, kScaleAlign) <
        0)
        return false;
    mScaler = FFmpeg().sws_getContext(layout.width, layout.height, source, layout.width, layout.height, AV_PIX_FMT_BGRA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
    return mScaler != nullptr;
}

// Returns null before a format is set and for a frame shorter than the layout needs, so a
// truncated capture is dropped before any byte is read.
const cVideoInFrame* cFrameConverter::Convert(const uint8_t* data, size_t bytesUsed) {
    if (!mFormatSet || data == nullptr || bytesUsed < mRequired)
        return nullptr;
    const int32_t width = mLayout.width;
    const int32_t height = mLayout.height;
    const int32_t stride = int32_t(mLayout.bytesPerLine);
    switch (mConversion) {
    case kConversionInPlace:
        // Nothing is copied: the result is valid only while the caller keeps the device's buffer
        // unchanged.
        mFrame.pixels = data;
        break;
    case kConversionRGB24:
        ConvertRGB24ToRGB32(data, stride, width, height, false, mBuffer, mFrame.stride);
        mFrame.pixels = mBuffer;
        break;
    case kConversionI420: {
        // I420 stores U before V, the reverse of the YVU420 order handled in DevicePlanes.
        const uint8_t* u = data + int64_t(stride) * height;
        const uint8_t* v = u + int64_t(stride / 2) * ((height + 1) / 2);
        ConvertI420ToUYVY(data, stride, u, v, stride / 2, width, height, mBuffer, mFrame.stride);
        mFrame.pixels = mBuffer;
        break;
    }
    case kConversionScale: {
        int64_t offsets[4];
        int strides[4];
        DevicePlanes(mLayout, offsets, strides);
        for (int p = 0; p < 4; ++p) {
            // Absent planes have an offset of -1 and must not be turned into a pointer.
            if (offsets[p] >= 0 && mScaleRowBytes[p] > 0)
                FFmpeg().av_image_copy_plane(mScaleSource[p], mScaleSourceLines[p], data + offsets[p], strides[p],
                                             mScaleRowBytes[p], mScaleRows[p]);
        }
        FFmpeg().sws_scale(mScaler, mScaleSource, mScaleSourceLines, 0, height, mScaleOut, mScaleOutLines);
        // BGRA is packed, so the first plane holds the whole picture.
        mFrame.pixels = mScaleOut[0];
        break;
    }
    default:
        return nullptr;
    }
    return &mFrame;
}
