#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rgba_block.h"

class cFilePath;

// PNG files through libpng. Writers return 1 written, 0 failed; they write a temporary file beside the target and
// rename it over the target only when complete, so a failed save leaves the old file. The compression level goes
// to libpng unchanged (0 to 9, -1 zlib's default). Errors of libpng show a warning "PNG ERROR :" with libpng's
// message and the file's name.

// 8-bit RGB from the image's red, green and blue bytes as they are.
int32_t SavePng24(const cFilePath& path, const cRGBABlock* image, int32_t compressionLevel);
// 8-bit RGBA from the image's bytes as they are: the caller converts the alpha for saving (ApplyAlphaSaveMode) where
// it wants that.
int32_t SavePng32(const cFilePath& path, const cRGBABlock* image, int32_t compressionLevel);
// 8-bit RGBA with the alpha converted by the alpha save mode (ApplyAlphaSaveMode) one row at a time, so that no
// converted copy of the whole image is made.
int32_t SavePng32WithAlphaMode(const cFilePath& path, const cRGBABlock* image, int32_t compressionLevel,
                               int32_t alphaSaveMode);
// An 8-bit palette image: width x height index bytes row after row, and colourCount palette entries (1 to 256)
// written as PLTE (red, green, blue) and tRNS (every entry's alpha, also when all are 255).
int32_t SavePngIndexed(const cFilePath& path, const uint8_t* indices, int32_t width, int32_t height,
                       const cRGBAPixel* palette, int32_t colourCount, int32_t compressionLevel);

// 1 when the file starts with the PNG signature, else 0. Width, height and bits (bit depth x channels, channels 1
// for palette, 3 for grey and RGB, 4 for grey with alpha and RGBA) are read from the header when asked (each may be
// null; with all null only the signature is compared); 0 when that header cannot be read.
int32_t IsPngFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* bits);
// Reads the file into the caller's image (allocated at the probed size): the first rows and columns that both
// hold, each row converted by the alpha load mode; pixels outside the PNG's size are left alone. 1 loaded, 0
// refused: silently when the file cannot be opened, is no PNG or memory is short, else after the "PNG ERROR"
// warning with the reason (damaged data, a CRC failure, a declared size beyond the limits or beyond what the file
// can hold).
int32_t LoadPng(const cFilePath& path, cRGBABlock* image, int32_t alphaLoadMode);

// A PNG held in memory (as the clipboard's "image/png" carries it) to a new image of its size, premultiplied; null
// when it cannot be read (after the "PNG ERROR" warning for damaged data).
cRGBABlock* DecodePngBytes(const uint8_t* data, size_t size);
// The image as an 8-bit RGBA PNG in memory, with straight alpha. False when the image is empty or writing failed.
bool EncodePngBytes(const cRGBABlock* image, std::vector<uint8_t>& data);

// The largest width or height a PNG may declare to be read.
constexpr int32_t kPngMaxSide = 32768;

// The size the file's PNG header declares, read from its signature and IHDR chunk alone (nothing after them), to tell
// why a file the reader refuses is refused. False when the file does not start with such a header. tooLarge: the
// size is beyond the reader's side limit or beyond what an image in memory may hold.
bool ReadPngDeclaredSize(const cFilePath& path, int32_t* width, int32_t* height, bool* tooLarge);

// The reader the detector uses for format 11 (extension ".png" and a readable header); registered with the other
// built-in formats.
void RegisterPngFormat();
