#pragma once
#include <cstdint>

class cRGBABlock;

// 6RN images: a 1024-byte big-endian header, then for each row from the top records of red, green, blue, alpha and a
// little-endian 16-bit count of equal pixels; a run never crosses the end of a row. The writer stores the pixels as
// the image holds them (premultiplied); the reader premultiplies what it reads.

constexpr int32_t k6RNHeaderBytes = 1024;
// Larger declared pictures are not opened by the format detector.
constexpr int64_t k6RNMaxPixels = int64_t(1) << 28;

// 0 written; -1 failed after a warning: the file cannot be created (text 2363), a write failed (text 2365), the
// image is wider or higher than the header can say (32767 pixels; text 2365).
int32_t Write6RN(const char* path, const cRGBABlock* image);
// 0 with width and height (sign-extended; each may be null) when the header is a 6RN header, else -1.
int32_t Probe6RN(const char* path, int32_t* width, int32_t* height);
// Reads into the caller's image (sized from the probe): min(file, image) rows and columns. 0, also for a file that
// ends early (the rows not reached keep what they held); -1 after a warning when the file cannot be opened (text
// 2366) or has no 6RN header of a positive size.
int32_t Read6RN(const char* path, cRGBABlock* image);

// The reader of format 4 for the detector (any extension: a 6RN header whose rows the file can hold) and the writer
// of saver id 4.
void Register6RNFormat();
