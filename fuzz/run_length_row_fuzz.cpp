// fuzz-deps: corvana_document corvana_image corvana_foundation
// Single coded rows come from stored images without a block check at load time: every row reader must stay inside
// the bytes it is given, and a row that decodes must compose to the same end position.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/layers/run_length_row.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16))
        return 0;
    const int32_t count = 1 + (int32_t(data[0]) | int32_t(data[1] & 0x0F) << 8);
    const int32_t mode = data[2] % 31;
    const int32_t opacity = data[3];
    // An exact-size copy so any read past the row is caught.
    const std::vector<uint8_t> row(data + 4, data + size);
    const uint8_t* begin = row.data();
    const uint8_t* end = begin + row.size();
    const auto inside = [&](const uint8_t* at) { return at == nullptr || (at >= begin && at <= end); };

    std::vector<cRGBAPixel> pixels(static_cast<size_t>(count));
    const uint8_t* decoded = RunLengthDecodeRow(pixels.data(), begin, end, count);
    std::vector<cRGBAPixel> frame(static_cast<size_t>(count), cRGBAPixel{10, 20, 30, 40});
    const uint8_t* blended = BlendRunLengthRow(frame.data(), begin, end, count, opacity);
    const uint8_t* moded = BlendRunLengthRowMode(frame.data(), begin, end, count, opacity, mode);
    if (!inside(decoded) || !inside(blended) || !inside(moded))
        std::abort();
    // A row that decodes has a complete structure, so the composing readers reach the same position.
    if (decoded != nullptr && (blended != decoded || moded != decoded))
        std::abort();
    return 0;
}
