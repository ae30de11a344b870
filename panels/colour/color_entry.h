#pragma once
// The colour entries of the colour sliders: the six-digit hexadecimal field and the decimal channel fields. A typed
// text is cleaned (characters that cannot belong to the entry removed, the hexadecimal text cut to six digits) before
// it is read, so an entry can neither wrap nor run past its channel: a decimal value beyond the channel's range is
// held at its end, a hexadecimal text can only hold six digits.
#include <cstdint>

#include "image/rgba_block.h"

class cWString;

// The longest hexadecimal colour entry: two digits each of red, green and blue.
inline constexpr int32_t kHexColorDigits = 6;

// Keeps the hexadecimal digits of the text and cuts it to its first six (while typing).
void KeepHexColorEntry(cWString& text);
// The confirmed form: as KeepHexColorEntry, in upper case.
void CleanHexColorEntry(cWString& text);
// The colour a hexadecimal entry names: the cleaned text read as a number (an empty text gives 0), red in bits 16-23,
// green in 8-15, blue in 0-7; the alpha is the one given.
cRGBAPixel HexColorEntryValue(const cWString& text, uint8_t alpha);
// "%02X%02X%02X" of red, green and blue.
cWString FormatHexColor(cRGBAPixel color);
// A decimal entry held within 0..maximum: the number at the start of the text (0 when there is none); a value too
// large for an integer counts as the largest one, so it holds at maximum instead of wrapping.
int32_t ChannelEntryValue(const cWString& text, int32_t maximum);
