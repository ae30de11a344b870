#pragma once
// Test support for texts: localized-text hooks under which every text reads as its number, bare or as "#<id>" (so a
// test sees which text a step took), and a wide text narrowed character by character or taken as a UTF-16 string.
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

inline std::string NarrowChars(const cWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) {
        out += char(text.Text()[i]);
    }
    return out;
}

inline const cWString& HashNumberText(uint32_t identifier) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end()) {
        found = texts.emplace(identifier, cWString::Format(u"#%u", identifier)).first;
    }
    return found->second;
}

inline std::u16string Str(const cWString& text) {
    return std::u16string(text.View());
}
