#pragma once
// Device-independent bitmaps (DIBs) into the program's 32-bit images, and the program's clipboard operations.
//
// A packed DIB is an information header (40 bytes or more; or the 12-byte core header), an optional colour table
// or three bit-field masks, and the pixel rows (each padded to 4 bytes; a positive height stores the bottom row
// first). The readers check every size against the data they are given: a DIB whose table or rows do not fit is
// refused, palette indices past the table read its last entry, and sizes are worked out in 64 bits.
//
// The clipboard holds UTF-8 text and images as "image/bmp" (a BMP file: a 14-byte file header before a packed DIB)
// and, when the image coder is installed, "image/png".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/wide_string.h"

class cRGBABlock;

// The colour table of a DIB header (`size` bytes available): 2, 4, 16 or 256 for 1, 2, 4 and 8 bits per pixel,
// -16 for 16 bits, -32 for 32 bits, 0 otherwise (24 bits, or a header that cannot be read). For the palette formats
// `count` becomes the header's count of colours used when it gives one, else the format's count when it was 0.
int32_t GetDibColorCount(const uint8_t* header, size_t size, int32_t& count);

// Converts a DIB into an existing image: the overlap of the two sizes, from the image's top-left corner. 32-bit
// pixels that are not valid premultiplied pixels make every pixel opaque unless `keepAlpha`. 1, or 0 when there is
// no data (after the warning "Error: GlobalLock") or the DIB cannot be read (the image is then unchanged).
int32_t ReadDibIntoImage(const uint8_t* dib, size_t size, cRGBABlock* image, bool keepAlpha);
int32_t ReadDibIntoImage(const uint8_t* dib, size_t size, cRGBABlock* image);
// A new image of the DIB's width and absolute height; null when the DIB cannot be read, or when memory runs out
// (after the out-of-memory warning). A YUY2 DIB gives a cleared image.
std::unique_ptr<cRGBABlock> ReadDibAsImage(const uint8_t* dib, size_t size);
// Converts an acquired DIB (the scanner's), frees it, and places the image in the document. 1 when it was placed.
int32_t PasteImageFromDib(std::vector<uint8_t> dib, int32_t index);

// BMP files (as the clipboard's "image/bmp" carries them): the DIB after the file header, its pixel rows where the
// file header says. The size of the picture: false when the file cannot be read.
int32_t ReadBmpFileIntoImage(const uint8_t* file, size_t size, cRGBABlock* image, bool keepAlpha);
bool GetBmpFileImageSize(const uint8_t* file, size_t size, int32_t& width, int32_t& height);
// The BMP file of an image: 32 bits per pixel, bottom row first, pixels as stored. Empty when the image has none.
std::vector<uint8_t> MakeBmpFile(const cRGBABlock* image);

// --- the clipboard (on the main window's display) ---
// Places the image on the clipboard. True when the clipboard took it.
bool CopyImageToClipboard(const cRGBABlock* image);
// Pastes the clipboard's image into the overlap of the image (opaque unless the BMP carries valid alpha). 1 when an
// image was pasted.
int32_t PasteClipboardIntoImage(cRGBABlock* image);
// The size of the clipboard's image: 0, or -1 when the clipboard holds no image that can be read.
int32_t GetClipboardImageSize(int32_t& width, int32_t& height);
// A picture taken from outside bytes (the clipboard's): the image of its own size, or none when it cannot be read;
// the size its header declares (0 when the header cannot be read); tooLarge when that size lies beyond what the image
// readers take (cRGBABlock::IsLoadableSize), in which case nothing was allocated for it.
struct cClipboardPicture {
    std::unique_ptr<cRGBABlock> image;
    int32_t width = 0;
    int32_t height = 0;
    bool tooLarge = false;
};
// The picture of clipboard data of a type ("image/bmp", or "image/png" when the PNG coder is installed), pixels
// opaque unless a BMP carries valid alpha.
cClipboardPicture DecodeClipboardPicture(const std::string& type, const uint8_t* data, size_t size);
// The clipboard's picture: its BMP when it offers one, else its PNG.
cClipboardPicture ReadClipboardPicture();
// The clipboard's text, or empty.
cWString GetClipboardText();
void SetClipboardText(const cWString& text);

// --- calls into subsystems built later ---
struct cClipboardSeams {
    // Main-loop routing: places an acquired image into the document; 1 when placed (default: not placed).
    int32_t (*placeAcquiredImage)(cRGBABlock* image, int32_t index) = nullptr;
    // Image formats: PNG to a new image (null when it cannot be read) and an image to PNG (false on failure).
    // Default: no PNG; the clipboard then offers and reads BMP only.
    cRGBABlock* (*decodePng)(const uint8_t* data, size_t size) = nullptr;
    bool (*encodePng)(const cRGBABlock* image, std::vector<uint8_t>& data) = nullptr;
};
void SetClipboardSeams(const cClipboardSeams& seams);
