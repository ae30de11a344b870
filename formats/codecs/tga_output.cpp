#include "formats/codecs/tga_output.h"

#include <cstdio>
#include <vector>

#include "image/rgba_block.h"

namespace {

// Appends one row's pixels in run-length packets: a run of equal pixels (2 to 128) as one packet, the rest as raw
// packets of up to 128 pixels.
void EncodeRow(const cRGBAPixel* row, int32_t width, int32_t bytes, std::vector<uint8_t>& out) {
    auto put = [&](const cRGBAPixel& p) {
        out.push_back(p.b);
        out.push_back(p.g);
        out.push_back(p.r);
        if (bytes == 4)
            out.push_back(p.a);
    };
    auto same = [&](const cRGBAPixel& a, const cRGBAPixel& b) {
        return a.b == b.b && a.g == b.g && a.r == b.r && (bytes == 3 || a.a == b.a);
    };
    int32_t x = 0;
    while (x < width) {
        int32_t run = 1;
        while (x + run < width && run < 128 && same(row[x + run], row[x]))
            ++run;
        if (run > 1) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            put(row[x]);
            x += run;
            continue;
        }
        int32_t raw = 1;
        while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(row[x + raw], row[x + raw + 1])))
            ++raw;
        out.push_back(static_cast<uint8_t>(raw - 1));
        for (int32_t i = 0; i < raw; ++i)
            put(row[x + i]);
        x += raw;
    }
}

} // namespace

int32_t WriteTgaFile(const char* path, const cRGBABlock& image, bool withAlpha, bool compress) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (path == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || !image.HasPixels())
        return -1;
    const int32_t bytes = withAlpha ? 4 : 3;
    uint8_t header[18] = {};
    header[2] = compress ? 10 : 2;
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = static_cast<uint8_t>(bytes * 8);
    // Top-left origin, and the number of alpha bits.
    header[17] = static_cast<uint8_t>(0x20 | (withAlpha ? 8 : 0));
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return -1;
    bool sound = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    std::vector<uint8_t> row;
    row.reserve(size_t(width) * (bytes + 1) + 1);
    for (int32_t y = 0; y < height && sound; ++y) {
        row.clear();
        const cRGBAPixel* pixels = &image.At(0, y);
        if (compress) {
            EncodeRow(pixels, width, bytes, row);
        } else {
            for (int32_t x = 0; x < width; ++x) {
                row.push_back(pixels[x].b);
                row.push_back(pixels[x].g);
                row.push_back(pixels[x].r);
                if (withAlpha)
                    row.push_back(pixels[x].a);
            }
        }
        sound = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    sound = std::fclose(file) == 0 && sound;
    return sound ? 0 : -1;
}
