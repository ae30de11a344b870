#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class cRGBABlock;

// VPB pictures of a video paint board. All numbers are big-endian. The first 1024 bytes hold tagged records (tag,
// second byte, length, data), padded with 0xFF; among them the region descriptors (20 bytes each: type 16 colour or
// 17 key, a flag, width, height, 3 x width, 4 x height, the data's offset from byte 1024 and its size). The colour
// region from byte 2048 holds rows of pixel pairs Cb, Y0, Cr, Y1 (8-bit studio range, no chroma averaging: Cb from
// the first pixel, Cr from the second); the key region after it rows of 0, A0, 0, A1.
//
// A row of an odd width ends with its unpaired pixel as Cb, Y (the key as 0, A): every file row holds 2 bytes per
// pixel. The reader gives that pixel the Cr of the pair before it (128 when there is none).
//
// Readers walk the records from byte 0 within the first kVpbMaxHeadBytes bytes and check every region against the
// file's size before reading it: a region whose data the file does not hold is refused, as is a picture larger than
// kVpbMaxPixels or than 2 bytes per pixel of the file could fill.

constexpr int32_t kVpbHeaderSize = 1024;
constexpr int32_t kVpbPictureOffset = 2048;
constexpr int32_t kVpbMaxHeadBytes = 64 * 1024;
constexpr int64_t kVpbMaxPixels = int64_t(1) << 28;

// Writes the records from the current place (the start of the file) and the 0xFF padding up to byte 1024. The
// picture's name is the file name of namePath without folder and short extension, at most 127 bytes.
void WriteVpbHeader(std::FILE* file, const char* namePath, const cRGBABlock& image, bool withKey);
// Seeks to byte 2048 and writes the colour region.
void WriteVpbPicture(std::FILE* file, const cRGBABlock& image);

// The colour region only, or colour and key. The picture's name comes from namePath (the path itself when null).
// True when the file was opened; failed writes of the records or pixels are not reported.
bool VpbSave(const char* path, const cRGBABlock& image, const char* namePath = nullptr);
bool VpbSaveWithKey(const char* path, const cRGBABlock& image, const char* namePath = nullptr);

// 0 with the largest width and height of the picture's regions when the file is a VPB picture; -1 otherwise.
int32_t VpbReadInfo(const char* path, int32_t* width, int32_t* height);
// Decodes every region into the caller's image (of the size VpbReadInfo gives); 0 loaded, -1 refused (the reason,
// when asked for, says why).
int32_t VpbLoad(const char* path, cRGBABlock* image, std::string* reason = nullptr);
// The same on bytes held in memory (the whole file).
int32_t VpbReadInfoFromBytes(const uint8_t* data, size_t size, int64_t fileSize, int32_t* width, int32_t* height);
int32_t VpbLoadFromBytes(const uint8_t* data, size_t size, cRGBABlock* image, std::string* reason = nullptr);

// The reader of format 14 (".vpb") for the detector and the writer of its save word "vpb" (colour only).
void RegisterVpbFormat();
