#pragma once
#include <cstdint>

class cRGBABlock;

// Softimage PIC images: a 104-byte big-endian header, 4-byte channel packets, then for each row the values of each
// packet (3 bytes red, green, blue for the colour packet, 1 byte for the alpha packet), uncompressed or in mixed
// run-length coding. Only 8-bit colour packets that are uncompressed or mixed run-length are read.

constexpr int32_t kPicHeaderBytes = 104;
constexpr uint32_t kPicMagic = 0x5380F634;
// Larger declared pictures are not opened by the format detector.
constexpr int64_t kPicMaxPixels = int64_t(1) << 28;

// 1 with width, height and bits (24, or 32 with an alpha packet; each may be null) for a supported file, else 0.
int32_t IsSoftimagePicFile(const char* path, int32_t* width, int32_t* height, int32_t* bits);
// Reads into the caller's image (of the probed size); rows and columns beyond it are dropped. 1 when all rows were
// read; 0 otherwise (the rows decoded before an early end of the data are kept).
int32_t LoadSoftimagePic(const char* path, cRGBABlock* image);
// Writes the image with the alpha the save mode gives (mode 3: colour only). 0 written, -1 failed.
int32_t SaveSoftimagePic(const char* path, const cRGBABlock* image);

// The reader of format 10 for the detector (any extension) and the writer of saver id 10.
void RegisterSoftimagePicFormat();
