#pragma once
#include <cstdint>
#include <string>

class cRGBABlock;
struct cRGBAPixel;

// ZSoft PCX images (version 5, run-length coded, 8 bits per plane): 1 plane through the 256-colour palette at the
// end of the file, 3 planes red, green, blue, 4 planes with straight alpha. Numbers are little-endian. The declared
// size is checked against what the file's coded bytes can hold before use.
//
// Where a reader refuses a file and reason is given, *reason is set to a short English text saying why.

// The largest width x height a file may declare.
constexpr int64_t kPcxMaxPixels = int64_t(1) << 28;
// Larger files are not read.
constexpr int64_t kPcxMaxFileBytes = int64_t(1) << 31;

// 0 with width, height and the bits per plane (8) (each may be null), or -1.
int32_t ProbePCX(const char* path, int32_t* width, int32_t* height, int32_t* bits);
// Reads the picture into the caller's image (sized from the probe): min(image, picture) rows from the top and
// columns. 0 read; -1 refused or ended early (rows not reached are left as they were).
int32_t ReadPCX(const char* path, cRGBABlock* image, std::string* reason = nullptr);
// The 256-colour palette of a file as opaque pixels: 256, or 0.
int32_t ReadPCXPalette(const char* path, cRGBAPixel* palette);

// Writers: 1 written, 0 failed (no message). The file is written beside the target and renamed over it only when
// complete, so a failed save leaves the old file. Each byte above 62 is written as a run of one (193, value).
// 3 planes: red, green, blue as the image holds them (premultiplied).
int32_t WritePCX24(const char* path, const cRGBABlock* image);
// 4 planes: red, green, blue made straight again, then alpha.
int32_t WritePCX32(const char* path, const cRGBABlock* image);
// 1 plane of width x height index bytes (rows from the top), then the byte 12 and the 256 palette entries (given
// as blue, green, red, unused) as red, green, blue.
int32_t WritePCX8(const char* path, const uint8_t* indices, int32_t width, int32_t height, const uint8_t* palette);

// The reader the detector uses for format 9 (extension ".pcx" and a readable header). Its load shows the
// refused-file warning with the file and the reason, except for a file that cannot be read.
void RegisterPcxFormat();
