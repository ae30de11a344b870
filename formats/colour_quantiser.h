#pragma once
// Colour quantisation and palette mapping for paletted output: a variance-splitting quantiser over an RGB histogram
// that chooses up to 256 colours for an image, and the mapping of an image's pixels onto any palette, by nearest
// colour or by error diffusion. Palettes are arrays of four-byte entries (blue, green, red, alpha); index images are
// one byte per pixel, row after row. Pixels are taken as the image stores them (premultiplied), whatever their
// alpha. One quantisation runs at a time, from one thread.
#include <cstdint>

class cRGBABlock;
struct cRGBAPixel;

// The quantiser: at most n colours (n capped at 65535, at most 256 are written) chosen from a histogram of
// histogramBits bits per axis (2 to 8; below 2: 6 for n up to 1024, else 5), written into palette entries 0 .. k-1
// with alpha 255. The entries the caller's zeroed buffer holds beyond k stay as they were. The number of colours k,
// 0 when the image is empty or memory runs out (after the default warning).
int32_t QuantizeImage(const cRGBABlock& image, int32_t n, int32_t histogramBits, cRGBAPixel* palette);
// QuantizeImage with 6 bits per axis: the number of entries written.
int32_t BuildPaletteFromImage(const cRGBABlock& image, int32_t n, cRGBAPixel* palette);
// A new zeroed palette of 256 entries holding n colours (n clamped to 2 .. 256) from 6 bits per axis, owned by the
// caller (delete[]); null when no palette could be built.
cRGBAPixel* BuildOptimalPalette(const cRGBABlock& image, int32_t n);

// The palette entry among the first n nearest to the colour: the smallest sum of squared differences of red, green
// and blue, the first entry on ties.
int32_t FindNearestPaletteColour(const cRGBAPixel* palette, int32_t n, int32_t red, int32_t green, int32_t blue);
// Maps every pixel of the image onto the first n palette entries into the index buffer (width x height bytes): by
// error diffusion when dither is set (serpentine rows, 7-3-5-1 sixteenths), else by nearest colour. Both decide the
// index once per 4 x 4 x 4 colour cell: the first pixel to reach a cell decides it. True, or false when memory runs
// out (after the default warning).
bool MapImage(const cRGBABlock& image, uint8_t* indices, const cRGBAPixel* palette, int32_t n, bool dither);
// Every pixel whose alpha is below 5 gets index t.
void MarkTransparentPixels(const cRGBABlock& image, uint8_t* indices, uint8_t t);
