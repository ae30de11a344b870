#include "document/layers/run_length_row.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "image/blending_modes.h"
#include "image/rle_block.h"
#include "image/rle_compose.h"

namespace {

// Walks the run headers of count > 0 pixels, skipping fillers. False when the data ends before them or, when
// premultipliedOnly is set, when a pixel used has a colour byte above its alpha. stop: the position after the run
// holding the last pixel, inside it when that run is a literal cut short.
bool MeasureRow(const uint8_t* data, const uint8_t* end, int32_t count, bool premultipliedOnly, const uint8_t*& stop) {
    while (count > 0) {
        if (data >= end)
            return false;
        const int32_t header = static_cast<int8_t>(*data);
        if (header == -128) {
            ++data;
            continue;
        }
        const int32_t used = std::min(header < 0 ? 1 - header : header + 1, count);
        const size_t bytes = header < 0 ? 5 : 1 + 4 * static_cast<size_t>(used);
        if (static_cast<size_t>(end - data) < bytes)
            return false;
        if (premultipliedOnly) {
            for (const uint8_t* p = data + 1; p < data + bytes; p += 4)
                if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])
                    return false;
        }
        data += bytes;
        count -= used;
    }
    stop = data;
    return true;
}

// Stack room for the usual rows; wider ones take a heap buffer.
constexpr int32_t kStackPixels = 2048;

} // namespace

const uint8_t* RunLengthDecodeRow(cRGBAPixel* pixels, const uint8_t* data, const uint8_t* end, int32_t count) {
    if (count <= 0)
        return data;
    // Checked in full first, so that a refused row writes nothing.
    const uint8_t* stop = nullptr;
    if (!MeasureRow(data, end, count, true, stop))
        return nullptr;
    while (count > 0) {
        const int32_t header = static_cast<int8_t>(*data++);
        if (header == -128)
            continue;
        const int32_t used = std::min(header < 0 ? 1 - header : header + 1, count);
        if (header < 0) {
            cRGBAPixel pixel;
            std::memcpy(&pixel, data, 4);
            std::fill(pixels, pixels + used, pixel);
            data += 4;
        } else {
            std::memcpy(pixels, data, 4 * static_cast<size_t>(used));
            data += 4 * static_cast<size_t>(used);
        }
        pixels += used;
        count -= used;
    }
    return stop;
}

const uint8_t* BlendRunLengthRow(cRGBAPixel* destination, const uint8_t* data, const uint8_t* end, int32_t count,
                                 int32_t opacity) {
    if (count <= 0)
        return data;
    const uint8_t* stop = nullptr;
    if (!MeasureRow(data, end, count, false, stop))
        return nullptr;
    // The kernel reads no pixel past the count; its own result would skip a cut literal run whole.
    BlendRunRowColor(destination, data, count, opacity);
    return stop;
}

const uint8_t* BlendRunLengthRowMode(cRGBAPixel* destination, const uint8_t* data, const uint8_t* end, int32_t count,
                                     int32_t opacity, int32_t mode) {
    if (count <= 0)
        return data;
    cRGBAPixel stackPixels[kStackPixels];
    std::unique_ptr<cRGBAPixel[]> heapPixels;
    cRGBAPixel* decoded = stackPixels;
    if (count > kStackPixels) {
        heapPixels.reset(new (std::nothrow) cRGBAPixel[static_cast<size_t>(count)]);
        if (heapPixels == nullptr)
            return nullptr;
        decoded = heapPixels.get();
    }
    const uint8_t* stop = RunLengthDecodeRow(decoded, data, end, count);
    if (stop == nullptr)
        return nullptr;
    if (opacity >= 255)
        ApplyBlendingModeSpan(decoded, destination, count, mode);
    else
        ApplyBlendingModeSpanWithOpacity(decoded, destination, count, std::max(opacity, 0), mode);
    return stop;
}
