#pragma once
// Clip streams whose clip would exceed a million pixels are not read by the fuzz targets: the work images alone would
// exceed the fuzzer's memory limit.
#include <cstddef>
#include <cstdint>
#include <cstring>

// True when some "DLOC" record of the bytes names a clip of more than a million pixels.
inline bool NamesHugeClip(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 12 <= size; ++at) {
        if (std::memcmp(data + at, "DLOC", 4) == 0) {
            const int64_t width = int64_t(data[at + 8]) << 8 | data[at + 9];
            const int64_t height = int64_t(data[at + 10]) << 8 | data[at + 11];
            if (width * height > (int64_t(1) << 20)) {
                return true;
            }
        }
    }
    return false;
}
