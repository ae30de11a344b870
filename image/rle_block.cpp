#include "image/rle_block.h"

#include <cstring>

namespace {

uint32_t PixelBits(const cRGBAPixel& pixel) {
    uint32_t bits;
    std::memcpy(&bits, &pixel, 4);
    return bits;
}

// Steps over fillers; the first byte of the next run, or end.
const uint8_t* SkipFillers(const uint8_t* data, const uint8_t* end) {
    while (data < end && *data == kRLEFiller)
        ++data;
    return data;
}

// Walks one row of count pixels; returns the position after it or null if malformed or truncated.
const uint8_t* SkipRow(const uint8_t* data, const uint8_t* end, int32_t count) {
    while (count > 0) {
        data = SkipFillers(data, end);
        if (data >= end)
            return nullptr;
        const int32_t header = static_cast<int8_t>(*data);
        const int32_t pixels = header < 0 ? 1 - header : header + 1;
        const size_t bytes = header < 0 ? 5 : 1 + 4 * static_cast<size_t>(pixels);
        if (pixels > count || static_cast<size_t>(end - data) < bytes)
            return nullptr;
        // Stored pixels are premultiplied: a colour byte above its alpha marks a corrupt block.
        for (const uint8_t* p = data + 1; p < data + bytes; p += 4) {
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])
                return nullptr;
        }
        data += bytes;
        count -= pixels;
    }
    return data;
}

} // namespace

size_t RLEBlock32MaxBytes(int64_t count) {
    if (count <= 0)
        return 0;
    const auto n = static_cast<size_t>(count);
    return 4 * n + (n + kRLEMaxRunPixels - 1) / kRLEMaxRunPixels;
}

size_t RunLengthEncodePixels(const cRGBAPixel* pixels, uint8_t* destination, int64_t count) {
    uint8_t* out = destination;
    int64_t i = 0;
    while (count - i >= 2) {
        const int64_t n = count - i < kRLEMaxRunPixels ? count - i : kRLEMaxRunPixels;
        const uint32_t first = PixelBits(pixels[i]);
        if (first == PixelBits(pixels[i + 1])) {
            int64_t length = 2;
            while (length < n && PixelBits(pixels[i + length]) == first)
                ++length;
            *out++ = static_cast<uint8_t>(static_cast<int8_t>(1 - length));
            std::memcpy(out, &pixels[i], 4);
            out += 4;
            i += length;
        } else {
            // A literal run stops just before a pixel equal to its successor (the row's last pixel has none).
            int64_t length = 1;
            while (length < n) {
                const int64_t at = i + length;
                if (at + 1 < count && PixelBits(pixels[at]) == PixelBits(pixels[at + 1]))
                    break;
                ++length;
            }
            *out++ = static_cast<uint8_t>(length - 1);
            std::memcpy(out, &pixels[i], 4 * static_cast<size_t>(length));
            out += 4 * length;
            i += length;
        }
    }
    if (count - i == 1) {
        *out++ = 0;
        std::memcpy(out, &pixels[i], 4);
        out += 4;
    }
    return static_cast<size_t>(out - destination);
}

int32_t RunLengthEncodeRow(const cRGBAPixel* pixels, uint8_t* destination, int32_t count) {
    return static_cast<int32_t>(RunLengthEncodePixels(pixels, destination, count));
}

void EncodeRLEBlock32(const cRGBAPixel* pixels, int32_t count, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    out.resize(start + RLEBlock32MaxBytes(count));
    out.resize(start + RunLengthEncodePixels(pixels, out.data() + start, count));
}

const uint8_t* DecodeRLEBlock32(const uint8_t* data, const uint8_t* end, cRGBAPixel* pixels, int32_t count) {
    const uint8_t* stop = SkipRow(data, end, count);
    if (stop == nullptr)
        return nullptr;
    while (data < stop) {
        const int32_t header = static_cast<int8_t>(*data++);
        if (header == -128)
            continue;
        if (header < 0) {
            cRGBAPixel pixel;
            std::memcpy(&pixel, data, 4);
            data += 4;
            for (int32_t j = 0; j < 1 - header; ++j)
                *pixels++ = pixel;
        } else {
            std::memcpy(pixels, data, 4 * static_cast<size_t>(header + 1));
            data += 4 * static_cast<size_t>(header + 1);
            pixels += header + 1;
        }
    }
    return stop;
}

const uint8_t* RunLengthDecodeTileRow(cRGBAPixel* destination, const uint8_t* source, const uint8_t* end,
                                      int32_t count) {
    while (count > 0) {
        if (source >= end)
            return nullptr;
        const int32_t header = static_cast<int8_t>(*source);
        if (header == -128) {
            ++source;
            continue;
        }
        const int32_t pixels = header < 0 ? 1 - header : header + 1;
        const size_t bytes = header < 0 ? 5 : 1 + 4 * static_cast<size_t>(pixels);
        if (static_cast<size_t>(end - source) < bytes)
            return nullptr;
        const int32_t used = pixels < count ? pixels : count;
        if (header < 0) {
            cRGBAPixel pixel;
            std::memcpy(&pixel, source + 1, 4);
            for (int32_t j = 0; j < used; ++j)
                destination[j] = pixel;
        } else {
            std::memcpy(destination, source + 1, 4 * static_cast<size_t>(used));
        }
        source += bytes;
        destination += used;
        count -= used;
    }
    return source;
}

bool ValidateRLEBlock32(const uint8_t* data, size_t size, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        return width >= 0 && height >= 0 && size == 0;
    if (data == nullptr)
        return false;
    const uint8_t* end = data + size;
    for (int32_t y = 0; y < height; ++y) {
        data = SkipRow(data, end, width);
        if (data == nullptr)
            return false;
    }
    return SkipFillers(data, end) == end;
}
