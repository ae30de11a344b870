#pragma once
// Small helpers several of the toolkit's sources share: colour shifts for bevels and embossed text, the modifier
// bits of pointer events, and interface texts with their drawn widths.
#include <algorithm>
#include <cstdint>

#include "foundation/user_interaction.h"
#include "gui/input_state.h"
#include "gui/interface_text.h"

// Adds delta to R, G and B, clamped to 0..255; alpha unchanged.
inline uint32_t ShiftColor(uint32_t color, int32_t delta) {
    uint32_t result = color & 0xff000000;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t channel = std::clamp(int32_t((color >> shift) & 0xff) + delta, 0, 255);
        result |= uint32_t(channel) << shift;
    }
    return result;
}

// Each colour channel raised by 64, clamped; alpha kept.
inline uint32_t Lighter(uint32_t color) {
    return ShiftColor(color, 64);
}

// Shift 1, Control 2, Alt 4, as pointer events carry them.
inline int32_t PointerModifiers() {
    const cInputState& state = GetInputState();
    return (state.shiftDown != 0 ? 1 : 0) | (state.ctrlDown != 0 ? 2 : 0) | (state.altDown != 0 ? 4 : 0);
}

inline const cWString& LocalText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

// The drawn width of a text in the interface font, in pixels.
inline int32_t TextWidth(const cWString& text) {
    return MeasureText(text.Text(), text.Length());
}
