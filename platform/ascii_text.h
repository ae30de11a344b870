#pragma once
#include <string>

// Case-blind matching of lower-case ASCII words in names and addresses that devices and the system give.
namespace nPlatform {

// ASCII letters in lower case; every other byte unchanged.
inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether text starts with prefix (lower case), ignoring the case of text.
inline bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i] != 0; ++i)
        if (i >= text.size() || AsciiLower(text[i]) != prefix[i])
            return false;
    return true;
}

// Whether text contains word (lower case), ignoring the case of text.
inline bool ContainsNoCase(const std::string& text, const char* word) {
    std::string lower(text);
    for (char& c : lower)
        c = AsciiLower(c);
    return lower.find(word) != std::string::npos;
}

} // namespace nPlatform
