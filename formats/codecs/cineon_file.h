#pragma once
#include <cstdint>

class cRGBABlock;
class cWString;

// Cineon film scans: 10-bit logarithmic red, green and blue codes packed in big-endian 32-bit words behind a
// 2048-byte header. Reading converts the codes through a table built from the settings below; writing converts bytes
// to codes through a fixed table.

// The settings, kept for the whole program in section "CINEON" of the configuration.
struct cCineonSettings {
    // 0: reference white becomes 255; 1: it becomes 225 (any other value reads as 0).
    int32_t mode = 0;
    int32_t referenceBlack = 95;
    int32_t referenceWhite = 685;
    int32_t softClip = 0;
    double gamma = 1.0;
};

constexpr int32_t kCineonHeaderBytes = 2048;
// Larger declared pictures are not opened by the format detector.
constexpr int64_t kCineonMaxPixels = int64_t(1) << 28;

const cCineonSettings& GetCineonSettings();
// Takes the settings and rebuilds the reading table.
void SetCineonSettings(const cCineonSettings& settings);
// Reads "mode", "rblack", "rwhite", "sclip" and "gamma" (defaults 0, 95, 685, 0, 1.00), then builds both tables.
void LoadCineonSettings();
// Writes the five keys: the integers in decimal, the gamma with two decimals.
void SaveCineonSettings();

// The byte a 10-bit code reads as under the current settings, and the code a byte is written as.
uint8_t CineonCodeToByte(uint32_t code);
uint16_t CineonByteToCode(uint8_t value);

// 0 with width and height (each may be null) when the header is a Cineon header, else -1.
int32_t ProbeCineon(const char* path, int32_t* width, int32_t* height);
// Reads the picture into the caller's image (sized from the probe): min(file, image) rows and columns. 0, or -1 when
// the file is refused. A file that ends before its rows are complete gives rows made of the last word read.
int32_t ReadCineon(const char* path, cRGBABlock* image);
// Writes the image's colours (as it holds them; alpha is not stored). The path fields of the header hold the path,
// or recordedName when given (the target of a file written under a temporary name). 0, or -1 when the file cannot
// be created or written.
int32_t WriteCineon(const char* path, const cRGBABlock* image, const cWString* recordedName = nullptr);

// The reader of format 13 for the detector (extension ".cin", a Cineon header whose pixels the file holds) and the
// writer of saver id 13.
void RegisterCineonFormat();
