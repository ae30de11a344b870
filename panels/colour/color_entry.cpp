/*
 * Turns typed colour text into channel values and back; hexadecimal text is filtered, cut and
 * upper-cased before its digits are read.
 */
#include "panels/colour/color_entry.h"

#include <algorithm>

#include "foundation/guid.h"
#include "foundation/wide_string.h"
#include "gui/text_filter.h"

namespace {} // namespace

void KeepHexColorEntry(cWString& text) {
    // Filtering comes before the cut, so "#12 34 56" keeps all six digits.
    KeepHexDigits(text);
    if (text.Length() > kHexColorDigits) {
        text = cWString(text.Text(), kHexColorDigits);
    }
}

void CleanHexColorEntry(cWString& text) {
    KeepHexColorEntry(text);
    cWString upper;
    text.ToUpper(upper);
    text = upper;
}

cRGBAPixel HexColorEntryValue(const cWString& text, uint8_t alpha) {
    cWString clean = text;
    CleanHexColorEntry(clean);
    uint32_t value = 0;
    for (int32_t i = 0; i < clean.Length(); ++i) {
        const int32_t digit = HexDigitValue(clean[i]);
        if (digit >= 0) {
            value = value << 4 | uint32_t(digit);
        }
    }
    // A short entry fills from the blue end: "F80" gives red 0, green 15, blue 128.
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), alpha};
}

cWString FormatHexColor(cRGBAPixel color) {
    return cWString::Format(u"%02X%02X%02X", int32_t(color.r), int32_t(color.g), int32_t(color.b));
}

// The maximum must not be negative: std::clamp needs ordered bounds.
int32_t ChannelEntryValue(const cWString& text, int32_t maximum) {
    return std::clamp(text.ToInt(), 0, maximum);
}
