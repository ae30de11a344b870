#pragma once
#include <cstdint>
#include <string>

class cRGBABlock;

// Windows BMP images. Readers take files with the 12-byte core header or an information header of 40 bytes or
// more (only its first 40 bytes are used), uncompressed, RLE8 or bit fields (masks not used), at 1, 2, 4, 8, 16
// (5-5-5), 24 and 32 bits per pixel. Numbers are little-endian. Every size, count and offset the file declares is
// checked against the bytes it holds before use: colour tables of more than 256 entries, RLE8 moves past the row or
// the picture, a pixel offset beyond the file and sizes beyond kBmpMaxPixels refuse the file.
//
// Where a reader refuses a file and reason is given, *reason is set to a short English text saying why.

// The largest width x height a file may declare.
constexpr int64_t kBmpMaxPixels = int64_t(1) << 28;
// Larger files are not read.
constexpr int64_t kBmpMaxFileBytes = int64_t(1) << 31;

// 0 with the picture's width, height (positive) and bits per pixel (each may be null), or -1 when the file is no
// BMP or declares a size beyond the limit or beyond what it holds.
int32_t ProbeBMP(const char* path, int32_t* width, int32_t* height, int32_t* bits);
// Reads the picture into the caller's image (sized from the probe): min(image, picture) rows and columns, filled
// from the image's bottom row upwards for a bottom-up file. 0 read; -1 refused or ended early (rows not reached
// are left as they were; an RLE8 picture clears the image to transparent black first).
int32_t ReadBMP(const char* path, cRGBABlock* image, std::string* reason = nullptr);

// Writers: the file is written beside the target and renamed over it only when complete, so a failed save leaves
// the old file. A file that cannot be made shows a warning (localised text 2364 and the path), a failed write
// another (2365). Rows are written from the bottom up, each padded to a multiple of 4 bytes.
// Blue, green, red as the image holds them (premultiplied), alpha dropped. Non-zero written, 0 failed.
int32_t WriteBMP24(const char* path, const cRGBABlock* image);
// The pixels unchanged (blue, green, red, premultiplied alpha). 1 written, 0 failed.
int32_t WriteBMP32(const char* path, const cRGBABlock* image);
// An 8-bit palette image: width x height index bytes with rows from the top, a palette of 256 four-byte entries
// (blue, green, red, unused) all written, colourCount stored as the colours used. 1 written, 0 failed.
int32_t WriteBMP8(const char* path, const uint8_t* indices, int32_t width, int32_t height, const uint8_t* palette,
                  int32_t colourCount);

// The reader the detector uses for format 8 (extension ".bmp" and a readable header). Its load shows the
// refused-file warning with the file and the reason, except for a file that cannot be read.
void RegisterBmpFormat();
