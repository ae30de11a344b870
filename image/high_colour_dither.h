#pragma once
// The 16-bit screen conversion: 32-bit pixels to 5-6-5 words (masks 0xF800, 0x07E0, 0x001F) with a position-dependent
// offset from a 16 x 16 ordered-dither matrix added to each channel before it is quantised, so that gradients do not
// band. The screen output builds the tables when it sets up a 16-bit screen and converts every row it draws.
// User-interface thread only: the tables are process-wide.
#include <cstdint>

struct cRGBAPixel;

namespace nHighColour {

// The 16 x 16 ordered-dither matrix of the values 0 to 255 (first row 0, 192, 48, 240, ...); row and column mod 16.
uint8_t DitherMatrix(int32_t row, int32_t column);

// Builds the level tables for the given levels and shifts (32, 64, 32 levels shifted by 11, 5, 0 on a 5-6-5 screen)
// and the offset rows for `width` columns. 1, or 0 when the offset rows cannot be allocated (the tables are then
// left freed).
int32_t BuildDitherTables(int32_t width, int32_t redLevels, int32_t greenLevels, int32_t blueLevels, int32_t redShift,
                          int32_t greenShift, int32_t blueShift);
// Converts `count` pixels drawn at (x, y) of the screen: alpha is ignored. Nothing without tables.
void ConvertRowDithered(const cRGBAPixel* source, uint16_t* destination, int32_t count, int32_t x, int32_t y);
// Frees the offset rows.
void FreeDitherTables();
bool AreDitherTablesBuilt();

} // namespace nHighColour
