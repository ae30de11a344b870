#pragma once
// Helpers of the tests that compare wide text: UTF-8 in and out of cWString, and bytes written as hexadecimal.
#include <string>

#include "foundation/guid.h"
#include "foundation/wide_string.h"

inline cWString Wide(const std::string& utf8) {
    return MultiByteToWString(utf8.c_str(), 1);
}

inline std::string Narrow(const cWString& text) {
    return std::string(cNarrowText(text, true).View());
}

// The text's UTF-16 units.
inline std::u16string Units(const cWString& text) {
    return std::u16string(text.View());
}

// Bytes from hexadecimal pairs; spaces are ignored.
inline std::string Hex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(char(HexDigitValue(text[i]) * 16 + HexDigitValue(text[i + 1])));
        i += 2;
    }
    return out;
}
