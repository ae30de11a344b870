#pragma once
#include <cstdint>

class cRGBABlock;

// Writes the image as a Targa file, top row first: 32 bits with alpha, or 24 bits when alpha is dropped, run-length
// encoded when compress is set. The pixels are written as given (the caller converts the alpha for saving). 0
// written, -1 failed (the file may be partly written; callers write to a temporary file).
int32_t WriteTgaFile(const char* path, const cRGBABlock& image, bool withAlpha, bool compress);
