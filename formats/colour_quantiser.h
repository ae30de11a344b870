#pragma once
// Colour quantisation and palette mapping for paletted output: a variance-splitting quantiser over an RGB histogram
// that chooses up to 256 colours for an image, and the mapping of an image's pixels onto any palette, by nearest
// colour or by error diffusion. Palettes are arrays of four-byte entries (blue, green, red, alpha); index images are
// one byte per pixel, row after row. Pixels are taken as the image stores them (premultiplied), whatever their
// alpha. One quantisation runs at a time, from one thread.
#include <cstdint>
#include <memory>

class cRGBABlock;
struct cRGBAPixel;

// An index image: one byte per pixel, row after row, in a buffer of (height + 1) x width bytes (the last row is a
// zero guard).
using tIndexImage = std::unique_ptr<uint8_t[]>;

// The quantiser: at most n colours chosen from a histogram of histogramBits bits per axis (2 to 8; below 2: 6 for n
// up to 1024, else 5), written into palette entries 0 .. k-1 with alpha 255. The entries the caller's zeroed buffer
// holds beyond k stay as they were. n is capped at 256, the entries a palette buffer holds. The number of colours k,
// 0 when the image is empty or memory runs out (after the default warning).
// With `map` non-null the image is also mapped onto the k colours into a new index image: by error diffusion when
// dither is set, else through an inverse table of the histogram's cells, each cell taking its own box or, with
// refine, the nearest box mean among the boxes near its box. *map stays null when nothing was mapped.
int32_t QuantizeImage(const cRGBABlock& image, int32_t n, int32_t histogramBits, bool dither, bool refine,
                      cRGBAPixel* palette, tIndexImage* map);
int32_t QuantizeImage(const cRGBABlock& image, int32_t n, int32_t histogramBits, cRGBAPixel* palette);
// QuantizeImage with 6 bits per axis: the number of entries written.
int32_t BuildPaletteFromImage(const cRGBABlock& image, int32_t n, cRGBAPixel* palette);
// A new zeroed palette of 256 entries holding n colours (n clamped to 2 .. 256) from 6 bits per axis, owned by the
// caller (delete[]); null when no palette could be built.
cRGBAPixel* BuildOptimalPalette(const cRGBABlock& image, int32_t n);
// n colours (n clamped to 2 .. 255) from 7 bits per axis with refined mapping: the index image, and a new palette of
// 256 entries in *palette (delete[]); null (and no palette) on failure.
tIndexImage BuildOptimalPaletteAndMap(const cRGBABlock& image, int32_t n, cRGBAPixel** palette, bool dither);

// The palette entry among the first n nearest to the colour: the smallest sum of squared differences of red, green
// and blue, the first entry on ties.
int32_t FindNearestPaletteColour(const cRGBAPixel* palette, int32_t n, int32_t red, int32_t green, int32_t blue);
// Maps every pixel of the image onto the first n palette entries into the index buffer (width x height bytes): by
// error diffusion when dither is set (serpentine rows, 7-3-5-1 sixteenths), else by nearest colour. Both decide the
// index once per 4 x 4 x 4 colour cell: the first pixel to reach a cell decides it. True, or false when memory runs
// out (after the default warning).
bool MapImage(const cRGBABlock& image, uint8_t* indices, const cRGBAPixel* palette, int32_t n, bool dither);
// The image mapped onto the first n entries of the palette (MapImage) into a new index image; null when memory runs
// out or the image has no pixels.
tIndexImage MapImageToGivenPalette(const cRGBABlock& image, int32_t n, const cRGBAPixel* palette, bool dither);
// Every pixel whose alpha is below 5 gets index t.
void MarkTransparentPixels(const cRGBABlock& image, uint8_t* indices, uint8_t t);

// Palette kinds of MapImageToPalette.
enum ePaletteKind : int32_t {
    kPaletteKindUniform = 0, // a uniform colour cube
    kPaletteKindUser = 1,    // the colour panels' current palette
    kPaletteKindGiven = 2,   // the given palette, or an optimal one when none is given
    kPaletteKindOptimal = 3, // computed from the image
};
// Dither kinds of MapImageToPalette: none, error diffusion, and (uniform cube only) a 16 x 16 ordered dither.
enum eDitherKind : int32_t { kDitherNone = 0, kDitherDiffusion = 1, kDitherOrdered = 2 };

// Chooses a palette of colourCount - 1 colours (255 when colourCount is 0; clamped to 1 .. 255) by the palette kind,
// maps the image onto it by the dither kind, gives pixels whose alpha is below 5 the index t and sets the entry after
// the colours (the transparent entry) to the current clip's first background colour when the clip shows a plain or
// checkerboard background, else to 0. The index image, and a new palette of 256 entries in *palette (delete[]);
// null (and no palette) for an unknown kind, a refused cube or memory failure.
tIndexImage MapImageToPalette(const cRGBABlock& image, cRGBAPixel** palette, uint8_t t, const cRGBAPixel* given,
                              int32_t colourCount, int32_t paletteKind, int32_t ditherKind);
