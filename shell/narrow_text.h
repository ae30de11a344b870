#pragma once
#include <string>

#include "foundation/wide_string.h"

// Texts exchanged with the system's printing and scanning services, which speak narrow text.

// The program's text as narrow text.
inline std::string Narrow(const cWString& text) {
    const cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

// The text without blanks and line ends around it.
inline std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}
