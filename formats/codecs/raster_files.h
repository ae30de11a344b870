#pragma once
#include <cstdint>

class cRGBABlock;

// Three small raster formats, read with the run-time library's file calls from narrow paths: binary PPM ("P6"),
// IFF "FORM" files of type "RGB8" and Sun raster files (depths 8, 24 and 32; standard, run-length and RGB types),
// which are also written in 24 and 32 bits. Every reader fills min(file, image) rows and, in each, min(file, image)
// pixels; the rest of the image is left as it was. All numbers in RGB8 and Sun raster files are big-endian.
//
// The probes bound the declared size before the caller allocates for it: at most kRasterMaxPixels pixels, and no
// more than the file's bytes could fill.

constexpr int64_t kRasterMaxPixels = int64_t(1) << 28;
// The widest row the readers take from a file (its bytes are read even where the image is narrower).
constexpr int64_t kRasterMaxWidth = int64_t(1) << 20;

// Place numbers of the damaged-file warning of the Sun raster reader.
constexpr int32_t kSunDamageType = 1301;      // a type of 0, 4, 5, 0xFFFF or a colour-map type other than 0 and 1
constexpr int32_t kSunDamageColourMap = 1302; // the colour map cannot be read whole
constexpr int32_t kSunDamageDepth = 1303;     // a depth other than 8, 24 and 32, or a row wider than the limit
constexpr int32_t kSunDamageRow = 1304;       // a row cannot be read whole
// Of the RGB8 reader.
constexpr int32_t kRgb8DamageForm = 1311; // not a "FORM" of type "RGB8"
constexpr int32_t kRgb8DamageBody = 1312; // no "BMHD" before the "BODY", or no "BODY"

// PPM: 1 for a readable "P6" header (width and height filled), else 0.
int32_t IsPpmFile(const char* path, int32_t* width, int32_t* height);
// 1 once the header was understood (also when the pixels end early), else 0. A maximum other than 255 is scaled to
// 0 .. 255; the pixels are opaque.
int32_t LoadPpm(const char* path, cRGBABlock* image);

// RGB8: 0 after reading (also after a warning once the form was recognised), -1 when the file cannot be opened or is
// not a "FORM" of type "RGB8" (with a warning).
int32_t LoadIffRgb8(const char* path, cRGBABlock* image);

// Sun raster: 1 when the magic number matches (every out-parameter may be null; bits is the depth field), else 0.
int32_t IsSunRasterFile(const char* path, int32_t* width, int32_t* height, int32_t* bits);
// 1 read, 0 refused (after the damaged-file warning for a header or data the reader cannot take; silently for a file
// that does not open or has no Sun raster header). Depth 32 goes through the alpha load mode.
int32_t LoadSunRaster(const char* path, cRGBABlock* image);
// Header {magic, width, height, 24, length, 1, 0, 0}, rows of blue, green, red (a 0 byte after an odd width); the
// length counts the pad bytes. 1 written, 0 failed (with a warning).
int32_t SaveSunRaster24(const char* path, const cRGBABlock* image);
// Depth 32, rows of alpha, blue, green, red as the image holds them, no row padding.
int32_t SaveSunRaster32(const char* path, const cRGBABlock* image);

// The readers the detector uses for format 6 (".ppm" files with a "P6" header) and 7 (Sun raster by its magic
// number), and the Sun raster writer of saver id 7: 24 bits when the alpha save mode drops alpha, else 32 with the
// alpha the mode makes.
void RegisterPpmSunFormats();
