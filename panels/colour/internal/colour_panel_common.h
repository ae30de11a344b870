#pragma once
// What the colour panels share: the pens' colours, the colour panel's settings section, and conversions of colours.
// User-interface thread only.
#include <algorithm>
#include <cstdint>

#include "foundation/wide_string.h"
#include "panels/colour/current_color.h"

// The colour panel's section of the settings.
inline const cWString kPickerSection(u"ColorPicker");

// The flags of a swatch that shows a colour.
inline constexpr uint32_t kSwatchColorFlags = 4;
// The text of "Red"; green, blue, hue, saturation and lightness follow it.
inline constexpr uint32_t kTextRed = 21430;

inline constexpr double kTwoPi = 6.283185307179586;

// The colour of pen 0 (A) or 1 (B), to read or change.
inline cRGBAPixel* PenColor(int32_t pen) {
    return nCurrentColor::Hooks().PenColorAddress(pen);
}

// Announces a change of the pens: the A pen's colour, whichever pen is edited (the edited one has been written
// already).
inline void AnnounceAPenColor() {
    nCurrentColor::Hooks().SetAPenColor(*nCurrentColor::Hooks().PenColorAddress(0));
}

inline uint32_t ToArgb(cRGBAPixel color) {
    return (uint32_t(color.a) << 24) | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
}

// A channel from 0 to 1 as a byte, clamped.
inline uint8_t ChannelByte(double c) {
    return uint8_t(std::clamp(c * 255.0, 0.0, 255.0));
}
