#include "document/run_length_row.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "image/blending_modes.h"
#include "image/rle_block.h"
#include "image/rle_compose.h"

namespace {

// Where count pixels of coded data end, and the run holding the last of them with the pixels before it.
struct cRowExtent {
    const uint8_t* stop;
    const uint8_t* lastRun;
    int32_t before;
};

// Walks the run headers of count > 0 pixels; false when the data ends before them.
bool MeasureRow(const uint8_t* data, const uint8_t* end, int32_t count, cRowExtent& extent) {
    int32_t done = 0;
    while (data < end) {
        const int32_t header = static_cast<int8_t>(*data);
        const int32_t used = std::min(header < 0 ? 1 - header : header + 1, count - done);
        const size_t bytes = header < 0 ? 5 : 1 + 4 * static_cast<size_t>(used);
        if (static_cast<size_t>(end - data) < bytes)
            return false;
        if (done + used == count) {
            extent = {data + bytes, data, done};
            return true;
        }
        data += bytes;
        done += used;
    }
    return false;
}

bool IsPremultiplied(const uint8_t* pixel) {
    return pixel[0] <= pixel[3] && pixel[1] <= pixel[3] && pixel[2] <= pixel[3];
}

// Stack room for the usual rows; wider ones take a heap buffer.
constexpr int32_t kStackPixels = 2048;

} // namespace

const uint8_t* RunLengthDecodeRow(cRGBAPixel* pixels, const uint8_t* data, const uint8_t* end, int32_t count) {
    if (count <= 0)
        return data;
    cRowExtent row;
    if (!MeasureRow(data, end, count, row))
        return nullptr;
    // The runs before the last one are whole: the block decoder takes them. The last run may be cut, so it is read
    // here, after its pixels are checked, so that a refused row writes nothing.
    const uint8_t* last = row.lastRun;
    const bool repeat = static_cast<int8_t>(*last) < 0;
    const int32_t wanted = count - row.before;
    for (int32_t i = 0; i < (repeat ? 1 : wanted); ++i)
        if (!IsPremultiplied(last + 1 + 4 * i))
            return nullptr;
    if (row.before > 0 && DecodeRLEBlock32(data, last, pixels, row.before) != last)
        return nullptr;
    cRGBAPixel* out = pixels + row.before;
    if (repeat) {
        cRGBAPixel pixel;
        std::memcpy(&pixel, last + 1, 4);
        std::fill(out, out + wanted, pixel);
    } else {
        std::memcpy(out, last + 1, 4 * static_cast<size_t>(wanted));
    }
    return row.stop;
}

const uint8_t* BlendRunLengthRow(cRGBAPixel* destination, const uint8_t* data, const uint8_t* end, int32_t count,
                                 int32_t opacity) {
    if (count <= 0)
        return data;
    cRowExtent row;
    if (!MeasureRow(data, end, count, row))
        return nullptr;
    // The kernel reads no pixel past the count; its own result would skip a cut literal run whole.
    BlendRunRowColor(destination, data, count, opacity);
    return row.stop;
}

const uint8_t* BlendRunLengthRowMode(cRGBAPixel* destination, const uint8_t* data, const uint8_t* end, int32_t count,
                                     int32_t opacity, int32_t mode) {
    if (count <= 0)
        return data;
    cRowExtent row;
    if (!MeasureRow(data, end, count, row))
        return nullptr;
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
