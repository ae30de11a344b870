#pragma once
// Turns the buffers a capture device fills into the frames the program receives (the renderer of a capture). The
// device's pixel format decides the way: 32-bit B, G, R, A and packed 4:2:2 frames are handed over in place (the
// frame points into the device's buffer); 24-bit B, G, R rows become 32-bit pixels with a fourth byte 255; planar
// 4:2:0 (I420) becomes packed U Y V Y; a few other uncompressed formats go through libswscale to 32-bit B, G, R, A.
// Conversion buffers are made once per format, never per frame. libswscale reads and writes whole vectors past the
// ends of rows: it gets a padded copy of the device's planes and a padded destination, both laid out by FFmpeg's
// own image allocation, so that the frame's rows are then that destination's (wider than the width x 4).
//
// A device's buffer is outside input: its format, sizes and the byte count of every buffer are checked, and a buffer
// shorter than its image is dropped.

#include <cstddef>
#include <cstdint>

#include "formats/video_in_driver.h"

struct SwsContext;

// Label, pixel kind and bytes per pixel that a format record gives a device's pixel format.
struct cSubtypeInfo {
    const char* label;
    int32_t pixelKind;
    int32_t bytesPerPixel;
};
cSubtypeInfo ClassifySubtype(uint32_t fourcc);

enum eFrameConversion : int32_t {
    kConversionUnsupported = 0,
    kConversionInPlace,     // 32-bit B, G, R, A / X; Y U Y V; U Y V Y
    kConversionRGB24,       // 24-bit B, G, R to 32-bit
    kConversionI420,        // planar 4:2:0 to U Y V Y
    kConversionScale,       // libswscale to 32-bit B, G, R, A
};
// How frames of the pixel format reach the program.
eFrameConversion ConversionFor(uint32_t fourcc);

// What the device reported for the format that is set.
struct cDeviceFrameLayout {
    uint32_t fourcc = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bytesPerLine = 0;
    double pixelAspect = 1.0;
};

inline constexpr int32_t kMaxFrameDimension = 16384;

// The bytes a buffer of the layout must hold (0 when the layout is not usable: unknown format, sizes out of range,
// rows shorter than the image's width, odd widths of 4:2:0 formats).
uint64_t RequiredFrameBytes(const cDeviceFrameLayout& layout);

// The two conversions of the program's own, on whole images. Output rows are dstStride bytes apart.
// I420: Y plane (yStride bytes a row), then U and V planes (cStride bytes a row, half width, half height rounded up).
// Pairs of rows share one chroma row; the width is even.
void ConvertI420ToUYVY(const uint8_t* y, int32_t yStride, const uint8_t* u, const uint8_t* v, int32_t cStride,
                       int32_t width, int32_t height, uint8_t* dst, int32_t dstStride);
// Rows of width x 3 bytes B, G, R, srcStride apart; a bottom-up source's first row goes to the last output row.
void ConvertRGB24ToRGB32(const uint8_t* src, int32_t srcStride, int32_t width, int32_t height, bool bottomUp,
                         uint8_t* dst, int32_t dstStride);

class cFrameConverter {
public:
    cFrameConverter() = default;
    ~cFrameConverter();
    cFrameConverter(const cFrameConverter&) = delete;
    cFrameConverter& operator=(const cFrameConverter&) = delete;

    // Prepares the conversion for one connection: false when the layout is unusable or a buffer cannot be made.
    // A converter takes one format in its life.
    bool SetFormat(const cDeviceFrameLayout& layout);
    bool FormatSet() const { return mFormatSet; }
    // Fills the frame from a buffer that holds bytesUsed bytes: null when the buffer is too short (the frame is
    // dropped). The frame and its pixels stay valid until the next call or until the converter is deleted.
    const cVideoInFrame* Convert(const uint8_t* data, size_t bytesUsed);
    const cVideoInFrame& Frame() const { return mFrame; }

private:
    // The padded planes and the scaler of a format that goes through libswscale; false when they cannot be made.
    bool SetScaler(const cDeviceFrameLayout& layout);

    cDeviceFrameLayout mLayout;
    eFrameConversion mConversion = kConversionUnsupported;
    uint64_t mRequired = 0;
    bool mFormatSet = false;
    uint8_t* mBuffer = nullptr;
    SwsContext* mScaler = nullptr;
    // libswscale's source: the device's planes copied into padded planes, row by row.
    uint8_t* mScaleSource[4] = {};
    int mScaleSourceLines[4] = {};
    int mScaleRowBytes[4] = {}; // bytes of one row of each plane as the device and libswscale both hold it
    int mScaleRows[4] = {};
    // libswscale's destination (the frame's pixels).
    uint8_t* mScaleOut[4] = {};
    int mScaleOutLines[4] = {};
    cVideoInFrame mFrame{};
};
