// fuzz-deps: corvana_platform
// A scanner's frames are bytes a device sends with a description of its own: every description and length must be
// read within the bytes, and a picture once made keeps its size. The input: three frames, each a 13-byte
// description (format, depth, pixels per line and bytes per line as 32-bit numbers) and a 2-byte length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    nPlatform::cScannedImage image;
    size_t at = 0;
    for (int frame = 0; frame < 3 && at + 15 <= size; ++frame) {
        nPlatform::cScanFrame description;
        description.format = data[at] % 7 - 1;
        std::memcpy(&description.depth, data + at + 1, 4);
        std::memcpy(&description.pixelsPerLine, data + at + 5, 4);
        std::memcpy(&description.bytesPerLine, data + at + 9, 4);
        size_t length = size_t(data[at + 13]) | size_t(data[at + 14]) << 8;
        at += 15;
        length = std::min(length, size - at);
        const int32_t width = image.width;
        const int32_t height = image.height;
        const bool had = !image.pixels.empty();
        const bool added = nPlatform::AddScanFrame(description, data + at, length, 1 << 16, image);
        if (had && (image.width != width || image.height != height))
            std::abort();
        if (added && image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
            std::abort();
        at += length;
    }
    return 0;
}
