#pragma once
#include <cstdint>
#include <cstring>

// Raw memory helpers. A count of 0 or less does nothing (the addresses are not touched and may be null).

inline void ZeroBytes(void* address, int64_t count) {
    if (count > 0) {
        std::memset(address, 0, size_t(count));
    }
}

// Sets count bytes to the low 8 bits of value.
inline void FillBytes(void* address, int32_t value, int64_t count) {
    if (count > 0) {
        std::memset(address, value & 0xFF, size_t(count));
    }
}

// The areas should not overlap; if they do, the source bytes are still copied as they were before the copy. Apart
// areas go through memcpy: the memmove of AddressSanitizer copies byte by byte, slowing the sanitized program.
inline void CopyBytes(void* destination, const void* source, int64_t count) {
    if (count > 0) {
        const uintptr_t to = reinterpret_cast<uintptr_t>(destination);
        const uintptr_t from = reinterpret_cast<uintptr_t>(source);
        if (to + uint64_t(count) <= from || from + uint64_t(count) <= to) {
            std::memcpy(destination, source, size_t(count));
        } else {
            std::memmove(destination, source, size_t(count));
        }
    }
}

// True when the count bytes are equal (always for a count of 0 or less).
inline bool BytesEqual(const void* a, const void* b, int64_t count) {
    return count <= 0 || std::memcmp(a, b, size_t(count)) == 0;
}
