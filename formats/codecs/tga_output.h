#pragma once
#include <cstdint>
#include <vector>

class cFilePath;
class cPalette;
class cRGBABlock;

// Targa writers: 24- and 32-bit true colour, 8-bit colour-mapped and 8-bit grey, each uncompressed or run-length
// encoded. Every file has an 18-byte header with descriptor 0 (origin at the bottom left, no alpha bits declared, also
// for 32 bits), no identifier, extension area or footer; rows are written from the bottom row up, pixels as blue,
// green, red (and alpha). They return true when the file was written.
//
// A file that cannot be made shows the cannot-create warning with the path and the system's error text; a failed
// write shows the write-failed warning with the system's error text; a buffer that cannot be had shows the
// out-of-memory warning.

// Run-length packets hold at most this many pixels (the format allows 128).
constexpr int32_t kTgaLongestPacket = 124;

// Appends one row of count pixels of `bytes` bytes each, taken `stride` bytes apart, as run-length packets: a repeat
// packet (0x80 | (n - 1), one pixel) for three or more equal pixels, or for two at the start of a packet, and raw
// packets (n - 1, n pixels) for the rest. Pixels are compared on their `bytes` bytes.
void EncodeTgaRow(const uint8_t* row, int32_t count, int32_t stride, int32_t bytes, std::vector<uint8_t>& out);

// The buffered true-colour writers. Only one runs at a time on a thread: the buffers and the file are the thread's
// from TgaBeginWrite (or the start of TgaWrite24) to TgaEndWrite.
bool TgaWrite24(const cFilePath& path, const cRGBABlock& image, bool compression);
bool TgaWrite32(const cFilePath& path, const cRGBABlock& image, bool compression);
// Opens the file, allocates the buffers and puts the 32-bit header into the output buffer: 0, or -1 (after the
// warning; the writer end has run).
int32_t TgaBeginWrite(const cFilePath& path, int32_t width, int32_t height, bool compression);
// Writes what the output buffer holds, closes the file and frees the buffers: true when everything was written.
bool TgaEndWrite();

// Colour-mapped: the palette's index bytes through its 256 entries of four bytes (blue, green, red, alpha),
// whatever its colour count.
bool TgaWritePaletted(const cFilePath& path, const cPalette& palette, bool compression);
// Grey: colour-mapped through the ramp (i, i, i), each pixel's index (blue + 4 x green + 2 x red) / 7.
bool TgaWriteGrey(const cFilePath& path, const cRGBABlock& image, bool compression);
