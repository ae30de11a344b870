#pragma once
#include <cstdint>

// Operation results are 0 for success or a four-character code packed big-endian, the first letter in the high
// byte: FourCC("open") == 0x6F70656E. The codes are ASCII, so they are positive as int32_t.
constexpr int32_t FourCC(const char (&s)[5]) {
    return int32_t((uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
                   uint32_t(uint8_t(s[3])));
}
