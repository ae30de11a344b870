#pragma once
// Reading what a plug-in hands over: its texts, bounded, and the 8-byte slots of its argument blocks.
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/wide_string.h"

namespace nPluginBlocks {

// The longest text read from a plug-in (its texts must be terminated; this bounds the damage when one is not).
constexpr size_t kPluginTextBound = 65536;

inline cWString WideText(const char* text, size_t limit = kPluginTextBound) {
    if (text == nullptr)
        return cWString();
    return MultiByteToWString(std::string(text, strnlen(text, limit)).c_str(), 1);
}

inline int64_t Slot(const void* block, int index) {
    int64_t value = 0;
    std::memcpy(&value, static_cast<const char*>(block) + 8 * index, sizeof value);
    return value;
}

template <typename T> T* Pointer(const void* block, int index) {
    return reinterpret_cast<T*>(uintptr_t(Slot(block, index)));
}

} // namespace nPluginBlocks
