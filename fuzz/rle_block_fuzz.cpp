// fuzz-deps: corvana_image corvana_foundation
// Tile blocks come from files: a block that passes validation must decode and compose without reading past its
// stored size, and re-encoding what it decodes must validate again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/blending_modes.h"
#include "image/rle_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 16))
        return 0;
    const int32_t width = 1 + data[0] % 64, height = 1 + data[1] % 64, mode = data[2] % 31;
    // An exact-size copy so any read past the block is caught.
    std::vector<uint8_t> block(data + 3, data + size);
    if (!ValidateRLEBlock32(block.data(), block.size(), width, height))
        return 0;
    std::vector<cRGBAPixel> pixels(size_t(width) * height);
    const uint8_t* at = block.data();
    const uint8_t* end = block.data() + block.size();
    for (int32_t y = 0; y < height; ++y) {
        at = DecodeRLEBlock32(at, end, pixels.data() + size_t(y) * width, width);
        if (at == nullptr)
            std::abort();
    }
    if (at != end)
        std::abort();
    std::vector<cRGBAPixel> frame(pixels.size(), cRGBAPixel{10, 20, 30, 40});
    const tBlendRunKernel kernel = GetBlendingModeRunKernel(mode);
    at = block.data();
    for (int32_t y = 0; y < height; ++y)
        at = kernel(frame.data() + size_t(y) * width, at, width, 200);
    if (at != end)
        std::abort();
    std::vector<uint8_t> again;
    for (int32_t y = 0; y < height; ++y)
        EncodeRLEBlock32(pixels.data() + size_t(y) * width, width, again);
    if (!ValidateRLEBlock32(again.data(), again.size(), width, height))
        std::abort();
    return 0;
}
