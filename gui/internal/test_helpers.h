#pragma once
// Test support: small conversions the toolkit's tests share (pixels as ARGB values, wide texts as std::string cut to
// chars or as std::u16string) and interface texts set for a test.
#include <cstdint>
#include <string>

#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

inline uint32_t Argb(const cRGBAPixel& p) {
    return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
}

// Each UTF-16 unit cut to a char: for texts the tests know to be ASCII.
inline std::string CutToChars(const cWString& text) {
    std::string narrow;
    for (int32_t i = 0; i < text.Length(); ++i)
        narrow += char(text[i]);
    return narrow;
}

inline std::u16string U16(const cWString& text) {
    return std::u16string(text.Text(), size_t(text.Length()));
}

// Gives the interface text `id` the ASCII `text` in the built-in table.
inline void SetText(uint32_t id, const char* text) {
    SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
}
