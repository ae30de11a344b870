/*
 * Scans and converts buffers of 32-bit pixels that lie row after row without gaps. Both box
 * searches go through one row scanner and differ only in the test they hand it for a pixel index.
 * Writing a PNG first turns the pixels into bytes, then gives libpng a pointer to each row.
 * Nothing is kept between calls, and the caller owns each buffer and must size it for the width
 * and rows it passes.
 */
#include "app/internal/picture_scan_test_support.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace nPictureScan {

// The stride counts bytes while `out` counts pixels: with width 3 and stride 16, row 1 is read
// from byte 16 and lands at out[3].
void CopyRowsWithoutAlpha(uint32_t* out, const char* in, int32_t width, int32_t height, size_t inStride) {
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = out + size_t(y) * size_t(width);
        std::memcpy(row, in + size_t(y) * inStride, size_t(width) * sizeof(uint32_t));
        for (int32_t x = 0; x < width; ++x)
            row[x] &= 0xFFFFFFu;
    }
}

namespace {

// Hits at (1,2), (3,2) and (2,5) give left 1, right 3, top 2, bottom 5 and count 3. A negative
// fromRow is raised to 0, but toRow is not limited, so it must not pass the picture's last row.
template <class tTake>
cPixelBox BoxOfRows(int32_t width, int32_t fromRow, int32_t toRow, const tTake& take) {
    cPixelBox box;
    for (int32_t y = std::max(fromRow, 0); y < toRow; ++y) {
        int32_t first = -1, last = -1;
        int64_t count = 0;
        for (int32_t x = 0; x < width; ++x) {
            if (take(size_t(y) * size_t(width) + size_t(x))) {
                if (first < 0)
                    first = x;
                last = x;
                ++count;
            }
        }
        // Without this skip, first = -1 would pull the box's left edge to -1.
        if (count == 0)
            continue;
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last);
        box.top = std::min(box.top, y);
        // Rows are visited downwards, so the latest row with a hit is the bottom.
        box.bottom = y;
        box.count += count;
    }
    return box;
}

} // namespace

cPixelBox BoxOfColour(const uint32_t* pixels, int32_t width, int32_t fromRow, int32_t toRow, uint32_t colour) {
    return BoxOfRows(width, fromRow, toRow, [&](size_t i) { return pixels[i] == colour; });
}

cPixelBox BoxOfDifference(const uint32_t* a, const uint32_t* b, int32_t width, int32_t fromRow, int32_t toRow) {
    return BoxOfRows(width, fromRow, toRow, [&](size_t i) { return a[i] != b[i]; });
}

// The casts keep the low eight bits: 0x123456 becomes 0x12, 0x34, 0x56, and a set top byte is
// ignored.
void ToRgbBytes(const uint32_t* pixels, size_t count, unsigned char* out) {
    for (size_t i = 0; i < count; ++i) {
        out[3 * i] = static_cast<unsigned char>(pixels[i] >> 16);
        out[3 * i + 1] = static_cast<unsigned char>(pixels[i] >> 8);
        out[3 * i + 2] = static_cast<unsigned char>(pixels[i]);
    }
}

namespace {

// libpng reports a failed write by jumping back to the writer.
void PngWriteFailed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Writes the rows; false when libpng or the file failed. Apart from WriteRgbPng so that nothing with a destructor
// lives in the frame setjmp returns to.
bool WritePngRows(FILE* file, png_bytep* rows, int32_t width, int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngWriteFailed, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 at first; a libpng error in a later call returns here with 1, so this branch
    // cleans up for all of them. Neither pointer changes after this line, so both still hold after
    // the jump.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // The fastest deflate level: a screenshot of flat gadgets packs to a small share of its pixels even so.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WriteRgbPng(const char* path, const uint32_t* pixels, int32_t width, int32_t height) {
    // Checked before the casts to size_t, which would turn a negative size into a huge one.
    if (width <= 0 || height <= 0)
        return false;
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    ToRgbBytes(pixels, size_t(width) * size_t(height), rgb.data());
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[size_t(y)] = rgb.data() + size_t(y) * size_t(width) * 3;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = WritePngRows(file, rows.data(), width, height);
    // fclose stands first so that the file is closed even after a failed write, and an error while
    // flushing also counts as failure. A partly written file stays on disk.
    return std::fclose(file) == 0 && written;
}

} // namespace nPictureScan
