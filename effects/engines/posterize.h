#pragma once
// Posterize: each colour channel of an image is reduced to a number of evenly spaced levels, worked on the straight
// colour so that semi-transparent pixels keep their alpha.
#include <cstdint>

class cRGBABlock;

namespace nRender8 {

// The level of every byte value for the given level count: 2 levels map 0 .. 127 to 0 and 128 .. 255 to 255. Fewer
// than 2 levels are taken as 2 (one level has no spacing to divide by).
void BuildPosterizeTable(int32_t levels, uint8_t* table);

// A serial engine on the caller's thread. Each pixel of source goes into the same place of destination (same size;
// the same image may be passed as both): alpha 0 gives 0, alpha 255 maps the colour bytes through the table, other
// alphas map the straight colour and premultiply it back; the alpha is kept. field (0 all rows, 1 odd, 2 even) names
// the rows written; the other rows of destination are left as they are. Images of different sizes or without pixels
// are left alone.
void Posterize(const cRGBABlock* source, cRGBABlock* destination, int32_t field, int32_t levels);

} // namespace nRender8
