#include "formats/codecs/tga_output.h"

#include <algorithm>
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

// Appends one row of index bytes in run-length packets of at most 124 bytes: three or more equal bytes as a repeat
// packet, the others as raw packets.
void EncodeIndexRow(const uint8_t* row, int32_t width, std::vector<uint8_t>& out) {
    constexpr int32_t kLongestPacket = 124;
    int32_t x = 0;
    while (x < width) {
        int32_t run = 1;
        while (x + run < width && run < kLongestPacket && row[x + run] == row[x])
            ++run;
        if (run >= 3 || (run == 2 && x + run == width)) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        int32_t raw = run;
        // A raw packet ends where three equal bytes begin.
        while (x + raw < width && raw < kLongestPacket &&
               !(x + raw + 2 < width && row[x + raw] == row[x + raw + 1] && row[x + raw] == row[x + raw + 2]))
            ++raw;
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), row + x, row + x + raw);
        x += raw;
    }
}

// The colour-mapped file: header, map, rows of index bytes from the top down; row(y) gives the bytes of row y.
template <typename tRow>
int32_t WriteMappedFile(const char* path, int32_t width, int32_t height, const std::vector<uint8_t>& map,
                        int32_t entryBits, bool compress, tRow row) {
    if (path == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return -1;
    uint8_t header[18] = {};
    header[1] = 1;
    header[2] = compress ? 9 : 1;
    header[5] = 0;
    header[6] = 1; // 256 entries
    header[7] = static_cast<uint8_t>(entryBits);
    header[12] = static_cast<uint8_t>(width);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 8;
    // Top-left origin, as the true-colour files: readers differ in how they honour a bottom-left one.
    header[17] = 0x20;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return -1;
    bool sound = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                 std::fwrite(map.data(), 1, map.size(), file) == map.size();
    std::vector<uint8_t> line(static_cast<size_t>(width));
    std::vector<uint8_t> packed;
    packed.reserve(size_t(width) * 2 + 2);
    for (int32_t y = 0; y < height && sound; ++y) {
        row(y, line.data());
        if (compress) {
            packed.clear();
            EncodeIndexRow(line.data(), width, packed);
            sound = std::fwrite(packed.data(), 1, packed.size(), file) == packed.size();
        } else {
            sound = std::fwrite(line.data(), 1, line.size(), file) == line.size();
        }
    }
    sound = std::fclose(file) == 0 && sound;
    return sound ? 0 : -1;
}

} // namespace

int32_t WriteTgaIndexedFile(const char* path, const uint8_t* indices, int32_t width, int32_t height,
                            const cRGBAPixel* table, int32_t count, bool compress) {
    if (indices == nullptr || table == nullptr)
        return -1;
    std::vector<uint8_t> map(256 * 4, 0);
    const int32_t used = count < 0 ? 0 : (count > 256 ? 256 : count);
    for (int32_t i = 0; i < used; ++i) {
        map[size_t(i) * 4] = table[i].b;
        map[size_t(i) * 4 + 1] = table[i].g;
        map[size_t(i) * 4 + 2] = table[i].r;
        map[size_t(i) * 4 + 3] = table[i].a;
    }
    return WriteMappedFile(path, width, height, map, 32, compress, [&](int32_t y, uint8_t* line) {
        const uint8_t* source = indices + int64_t(y) * width;
        std::copy(source, source + width, line);
    });
}

int32_t WriteTgaGreyFile(const char* path, const cRGBABlock& image, bool compress) {
    if (!image.HasPixels())
        return -1;
    std::vector<uint8_t> map(256 * 3);
    for (int32_t i = 0; i < 256; ++i)
        map[size_t(i) * 3] = map[size_t(i) * 3 + 1] = map[size_t(i) * 3 + 2] = static_cast<uint8_t>(i);
    const int32_t width = image.Width();
    return WriteMappedFile(path, width, image.Height(), map, 24, compress, [&](int32_t y, uint8_t* line) {
        const cRGBAPixel* pixels = &image.At(0, y);
        for (int32_t x = 0; x < width; ++x)
            line[x] = static_cast<uint8_t>((pixels[x].b + 4 * pixels[x].g + 2 * pixels[x].r) / 7);
    });
}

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
