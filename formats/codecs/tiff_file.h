#pragma once
// TIFF images through libtiff: the image-library module "Tiff" (format code 15). The reader takes the main image of
// a file (the first directory that is not a reduced-resolution image) of 1 sample (grey or palette), 3 samples (RGB)
// or 4 samples (RGB and alpha) of 8, 16 or 32 bits, in strips or tiles, contiguous or in separate planes, in any of
// the eight orientations. The writer writes 8-bit RGB or RGBA strips in big-endian byte order, uncompressed or LZW,
// PackBits or JPEG coded, and a thumbnail directory when the host gives one.
#include <cstddef>
#include <cstdint>

class cRGBABlock;
struct cImageLibInstance;
struct cImageLibImageInfo;

// The largest width x height a file may declare, and the most pixel bytes it may declare per byte it holds (no codec
// the reader takes packs more).
constexpr int64_t kTiffMaxPixels = int64_t(1) << 28;
constexpr int64_t kTiffMaxBytesPerFileByte = 4096;

// The module's settings, made by its InitInstance.
struct cTiffSettings {
    // 0 none, 1 LZW, 2 PackBits, 3 JPEG.
    int32_t compression = 1;
    char artist[64] = {};
};

// The module's operations (0 success, -1 failure). Load and Save report failures as warnings, most of them
// "Tiff 6.0: <text>"; Identify never reports.
int32_t TiffInitInstance(cImageLibInstance* instance);
int32_t TiffIdentify(cImageLibInstance* instance, const char* path, cImageLibImageInfo* info);
int32_t TiffLoad(cImageLibInstance* instance, const char* path, cRGBABlock* image);
int32_t TiffSave(cImageLibInstance* instance, const char* path, const cRGBABlock* image, const cRGBABlock* thumbnail);
// The compression choice of the instance's settings.
void TiffOptionsDialog(cImageLibInstance* instance);

// Identify and Load on a file held in memory (for readers of outside bytes that have no file).
int32_t IdentifyTiffBytes(const uint8_t* data, size_t size, cImageLibImageInfo* info);
int32_t LoadTiffBytes(const uint8_t* data, size_t size, cRGBABlock* image);
