#pragma once
#include <cstdint>
#include <memory>

class cRGBABlock;

// Uniform colour-cube palettes (nR x nG x nB levels) and the conversion of a colour image to 8-bit indices into
// such a palette, by nearest level or with a 16 x 16 ordered dither. A palette is 256 entries of B, G, R, A
// (1024 bytes); cube entries have alpha 255.

constexpr int32_t kColorCubePaletteBytes = 1024;

// Builds the process-wide level and dither tables for rows of the given width and writes the cube for n colours
// into the palette from entry `first` on. Returns the number of entries, or 0 when n is refused (7 or less, a
// level count below 2, or a cube that does not fit the palette from `first`) or memory runs out; then every
// table is freed.
int32_t BuildColorCube(int32_t width, int32_t n, int32_t first, uint8_t* palette);
// Frees the process-wide tables.
void FreeColorCube();

// Width x height palette indices (rows top to bottom) and a new palette; null (and no palette) when n is refused,
// the image has no pixels or memory runs out.
std::unique_ptr<uint8_t[]> ToPaletteDithered(const cRGBABlock& image, int32_t n,
                                             std::unique_ptr<uint8_t[]>* outPalette);
std::unique_ptr<uint8_t[]> ToPaletteUndithered(const cRGBABlock& image, int32_t n,
                                               std::unique_ptr<uint8_t[]>* outPalette);

// The palette alone; null when n is refused.
std::unique_ptr<uint8_t[]> MakeColorCubePalette(int32_t n);
