#pragma once
// Test support for the clip content readers: big-endian numbers and texts appended to a stream made by hand.
#include <cstdint>
#include <string>
#include <vector>

using tBytes = std::vector<uint8_t>;

inline void Put32(tBytes& out, uint32_t value) {
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// The low 16 bits of the value.
inline void Put16(tBytes& out, uint32_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// The text's bytes without a terminating zero.
inline void PutText(tBytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}
