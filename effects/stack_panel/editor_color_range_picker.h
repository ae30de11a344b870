#pragma once
// What the colour range picker's editor does with a colour clicked on the canvas: the five kinds of pick, the
// colour's three channels in the picker's colour model, and the change each kind makes to the linked channel ranges.
#include <cstdint>

#include "image/rgba_block.h"

namespace nFilterStack {

class cParameterColorRangePicker;

// The five picks, one for each of the editor's buttons.
enum class eRangePick : int32_t {
    kExact,              // the pick button: a narrow band around the colour
    kIncludeTolerance,   // the fully selected part grows to take the colour in
    kExcludeTolerance,   // the nearer end of the fully selected part moves in to the colour
    kIncludeSoftness,    // the soft edges grow to take the colour in
    kExcludeSoftness,    // the nearer soft edge moves in to the colour
};

// Samples whose alpha byte is below this are too transparent to tell a colour and change nothing.
constexpr int32_t kRangePickMinAlpha = 16;
// Half the width of the band an exact pick sets.
constexpr double kExactPickMargin = 0.02;

// The colour's three channels in the colour model, each 0 to 1: red, green, blue; Y, U, V by the studio-range
// BT.601 conversion in 12-bit fixed point; or hue, saturation, lightness. A model outside the three reads as RGB.
void RangePickChannels(int32_t colorModel, cRGBAPixel color, double channels[3]);

// Applies a premultiplied sample of the canvas to the picker's linked ranges: each existing range gets its new
// value through its SetValue (its enabled flag kept). False, changing nothing, for a sample below the minimum alpha;
// otherwise true, with the straight opaque colour the sample stands for in straight when it is not null.
bool ApplyRangePick(cParameterColorRangePicker& picker, eRangePick pick, cRGBAPixel sample, cRGBAPixel* straight);

} // namespace nFilterStack
