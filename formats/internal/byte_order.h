#pragma once
#include <cstdint>

// Integers stored in file bytes: big-endian (most significant byte first) and little-endian.

inline uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline uint16_t LittleEndian16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
