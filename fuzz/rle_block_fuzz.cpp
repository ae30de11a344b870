// fuzz-deps: corvana_image corvana_foundation
// Tile blocks come from files: a block that passes validation must decode and compose without reading past its
// stored size, and re-encoding what it decodes must validate again. The store's own decoder takes any bytes: it
// stays inside them and, on a valid block, gives what the validating decoder gives. Whatever it decodes, pixels not
// premultiplied included (the store keeps them as they are), the run kernels compose to the same end. Reordering the
// bytes of stored pixels takes any bytes too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/blending_modes.h"
#include "image/rle_block.h"

namespace {

// Only fillers may follow the last row.
bool OnlyFillersLeft(const uint8_t* at, const uint8_t* end) {
    while (at < end && *at == kRLEFiller)
        ++at;
    return at == end;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 16))
        return 0;
    const int32_t width = 1 + data[0] % 64, height = 1 + data[1] % 64, mode = data[2] % 31;
    // An exact-size copy so any read past the block is caught.
    std::vector<uint8_t> block(data + 3, data + size);
    const uint8_t* end = block.data() + block.size();

    // Reordering the stored bytes of any block stays inside it and leaves the headers alone, so the inverse order
    // gives the block back.
    {
        const int32_t turn = data[2] % 4;
        std::vector<uint8_t> reordered(block);
        ReorderRunLengthRowBytes(reordered.data(), int64_t(reordered.size()), 0, 1, 2, 3, turn, (turn + 1) % 4,
                                 (turn + 2) % 4, (turn + 3) % 4);
        ReorderRunLengthRowBytes(reordered.data(), int64_t(reordered.size()), turn, (turn + 1) % 4, (turn + 2) % 4,
                                 (turn + 3) % 4, 0, 1, 2, 3);
        if (reordered != block)
            std::abort();
    }

    std::vector<cRGBAPixel> stored(size_t(width) * height);
    const uint8_t* storedAt = block.data();
    for (int32_t y = 0; y < height && storedAt != nullptr; ++y) {
        storedAt = RunLengthDecodeTileRow(stored.data() + size_t(y) * width, storedAt, end, width);
        if (storedAt != nullptr && (storedAt < block.data() || storedAt > end))
            std::abort();
    }

    const tBlendRunKernel kernel = GetBlendingModeRunKernel(mode);
    if (storedAt != nullptr) {
        std::vector<cRGBAPixel> frame(stored.size(), cRGBAPixel{10, 20, 30, 40});
        const uint8_t* composedAt = block.data();
        for (int32_t y = 0; y < height; ++y)
            composedAt = kernel(frame.data() + size_t(y) * width, composedAt, width, 200);
        if (composedAt != storedAt)
            std::abort();
    }

    if (!ValidateRLEBlock32(block.data(), block.size(), width, height))
        return 0;
    std::vector<cRGBAPixel> pixels(size_t(width) * height);
    const uint8_t* at = block.data();
    for (int32_t y = 0; y < height; ++y) {
        at = DecodeRLEBlock32(at, end, pixels.data() + size_t(y) * width, width);
        if (at == nullptr)
            std::abort();
    }
    if (!OnlyFillersLeft(at, end) || storedAt != at ||
        std::memcmp(stored.data(), pixels.data(), pixels.size() * sizeof(cRGBAPixel)) != 0)
        std::abort();
    std::vector<uint8_t> again;
    for (int32_t y = 0; y < height; ++y)
        EncodeRLEBlock32(pixels.data() + size_t(y) * width, width, again);
    if (!ValidateRLEBlock32(again.data(), again.size(), width, height))
        std::abort();
    return 0;
}
