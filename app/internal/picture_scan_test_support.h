#pragma once
// The pixel loops the tests that read the program's window run most: copying the window's rows, the box of a colour
// or of a change, the pixels as bytes or as a PNG file. The test programs' own sources are compiled unoptimised; these are
// compiled with the optimiser into a library of their own (still with the sanitizers), as a waiting test runs them on
// every picture it takes.
#include <cstddef>
#include <cstdint>

namespace nPictureScan {

// A box of pixels (right and bottom inclusive) and how many pixels it counts; empty when count is 0.
struct cPixelBox {
    int32_t left = 1 << 30;
    int32_t top = 1 << 30;
    int32_t right = -1;
    int32_t bottom = -1;
    int64_t count = 0;
};

// Rows of 32-bit pixels `inStride` bytes apart copied into `out` (`width` pixels a row, no gap), each pixel's top
// byte cleared.
void CopyRowsWithoutAlpha(uint32_t* out, const char* in, int32_t width, int32_t height, size_t inStride);

// The box of the pixels equal to `colour` in rows [fromRow, toRow) of pixels `width` a row.
cPixelBox BoxOfColour(const uint32_t* pixels, int32_t width, int32_t fromRow, int32_t toRow, uint32_t colour);

// The box of the pixels where two pictures of `width` pixels a row differ, in rows [fromRow, toRow).
cPixelBox BoxOfDifference(const uint32_t* a, const uint32_t* b, int32_t width, int32_t fromRow, int32_t toRow);

// Pixels 0xRRGGBB as red, green and blue bytes (three a pixel).
void ToRgbBytes(const uint32_t* pixels, size_t count, unsigned char* out);

// Pixels 0xRRGGBB, `width` a row, written as an 8-bit RGB PNG file; false when it cannot be written whole.
bool WriteRgbPng(const char* path, const uint32_t* pixels, int32_t width, int32_t height);

} // namespace nPictureScan
