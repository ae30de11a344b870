#pragma once
// Test support for texts: a localized-text hook under which every text reads as its number (so a test sees which
// text a step took), and a wide text narrowed character by character.
#include <cstdint>
#include <map>
#include <string>

#include "foundation/wide_string.h"

inline const cWString& NumberText(uint32_t identifier) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end()) {
        const std::string digits = std::to_string(identifier);
        found = texts.emplace(identifier, cWString(std::u16string(digits.begin(), digits.end()).c_str())).first;
    }
    return found->second;
}

inline std::string Narrow(const cWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) {
        out += char(text.Text()[i]);
    }
    return out;
}
