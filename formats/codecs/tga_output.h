#pragma once
#include <cstdint>

class cRGBABlock;
struct cRGBAPixel;

// Writes the image as a Targa file, top row first: 32 bits with alpha, or 24 bits when alpha is dropped, run-length
// encoded when compress is set. The pixels are written as given (the caller converts the alpha for saving). 0
// written, -1 failed (the file may be partly written; callers write to a temporary file).
int32_t WriteTgaFile(const char* path, const cRGBABlock& image, bool withAlpha, bool compress);

// Writes a colour-mapped Targa file (image type 1, or 9 run-length encoded): a map of 256 entries of four bytes
// (blue, green, red, alpha) from the table's first count entries (the rest zero), then one index byte per pixel,
// top row first. 0 written, -1 failed.
int32_t WriteTgaIndexedFile(const char* path, const uint8_t* indices, int32_t width, int32_t height,
                            const cRGBAPixel* table, int32_t count, bool compress);
// Writes the image as a grey Targa file: colour-mapped through a ramp of 256 greys, each pixel's index
// (blue + 4 x green + 2 x red) / 7. 0 written, -1 failed.
int32_t WriteTgaGreyFile(const char* path, const cRGBABlock& image, bool compress);
