#pragma once
// Changing the saturation of straight-colour pixels through a table, keeping their lightness.
#include <cstdint>

class cRGBABlock;

namespace nFilterStack {
class cFilter;
}

// For every pixel whose 32-bit value is not 0 and whose largest and smallest colour bytes differ, the table entry at
// the pixel's saturation x 255 gives the new saturation; the three colour bytes are rebuilt around the same
// lightness in integer arithmetic. Alpha is kept; grey pixels are left alone. The filter argument is not used.
void ApplySaturationTable(nFilterStack::cFilter* filter, cRGBABlock* image, const uint8_t table[256]);
