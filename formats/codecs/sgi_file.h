#pragma once
// SGI images ("rgb" files): a 512-byte big-endian header, then one byte plane per channel (red, green, blue, alpha),
// bottom row first, stored verbatim or run-length coded behind two tables of row offsets and lengths. The reader
// takes one-channel (grey), three- and four-channel files of one byte per sample; the writer writes three channels
// when the alpha save mode is 3, else four. The codec is the image-library module "SGI imagelib" (format code 16).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cRGBABlock;
struct cImageLibInstance;
struct cImageLibImageInfo;

constexpr int32_t kSgiHeaderSize = 512;
constexpr int32_t kSgiMagic = 474;
// The largest xsize x ysize a file may declare.
constexpr int64_t kSgiMaxPixels = int64_t(1) << 28;
// Larger files are not read.
constexpr int64_t kSgiMaxFileBytes = int64_t(1) << 32;

// The module's settings, made by its InitInstance.
struct cSgiSettings {
    // 0 verbatim, 1 run-length.
    int32_t storage = 1;
    char imageName[80] = {};
};

// The header fields the reader uses.
struct cSgiHeader {
    int32_t storage = 0;
    int32_t bpc = 0;
    int32_t dimension = 0;
    int32_t xsize = 0;
    int32_t ysize = 0;
    int32_t zsize = 0;
    int32_t colormap = 0;
};

// Reads and checks a header from the file's first bytes: null when the reader takes it, else why not (a refused
// field, or a size that is empty or beyond kSgiMaxPixels).
const char* ParseSgiHeader(const uint8_t* data, size_t size, cSgiHeader& header);
// Null when a file of fileSize bytes holds what the header declares: the planes (verbatim) or both row tables
// (run-length); else why not.
const char* CheckSgiDataFits(const cSgiHeader& header, uint64_t fileSize);

// Reads the planes of an SGI file held in memory into the image (min(image, file) rows from the bottom and columns),
// then fills what the channel count leaves (grey into green and blue, alpha 255) or converts four channels with the
// current alpha load mode. 0 read; otherwise the localised text of the failure (2350 refused header, 2366 short
// data) and *reason says why.
int32_t DecodeSgi(const uint8_t* data, size_t size, cRGBABlock* image, std::string* reason = nullptr);

// One row run-length coded: greedy packets of at most 127 bytes (count byte with the top bit set and that many
// literal bytes, or a count and the byte it repeats), ending with a zero byte.
void EncodeSgiRow(const uint8_t* row, int32_t count, std::vector<uint8_t>& out);

// The module's operations (0 success, -1 failure); Load and Save report failures as warnings "SGI Image: <text>".
int32_t SgiInitInstance(cImageLibInstance* instance);
int32_t SgiIdentify(cImageLibInstance* instance, const char* path, cImageLibImageInfo* info);
int32_t SgiLoad(cImageLibInstance* instance, const char* path, cRGBABlock* image);
int32_t SgiSave(cImageLibInstance* instance, const char* path, const cRGBABlock* image, const cRGBABlock* thumbnail);
// The storage choice (verbatim, run-length) of the instance's settings.
void SgiOptionsDialog(cImageLibInstance* instance);
